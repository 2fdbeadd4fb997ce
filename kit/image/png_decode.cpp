// PNG from bytes in memory. Every colour type and depth ends as ARGB8888. The game's own pictures are nearly all
// plain 8-bit RGB or RGBA: those are inflated whole by libdeflate and unfiltered here, which takes well under
// half of libpng's time. Every other file, and any plain one whose chunks, checksums or data are less than
// clean, is left to libpng, so it decodes or fails exactly as libpng decides.
#include "kit/image/image_decode.h"

#include <immintrin.h>
#include <libdeflate.h>
#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstring>

namespace kit {
namespace {

// The rows are written straight into the uint32_t store as B, G, R, A bytes.
static_assert(std::endian::native == std::endian::little, "pixel stores are read as little-endian ARGB");

struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

void ReadFromMemory(png_structp png, png_bytep dest, png_size_t length)
{
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > src->size - src->pos) png_error(png, "truncated");
    std::memcpy(dest, src->data + src->pos, length);
    src->pos += length;
}

[[noreturn]] void FailPng(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// The kit shows no messages; a damaged ancillary chunk is simply skipped.
void IgnoreWarning(png_structp, png_const_charp) {}

// Chunks the kit never uses: skipping them keeps text, profiles and the like out of memory.
const png_byte kSkippedChunks[] =
    "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0sRGB\0tEXt\0tIME\0zTXt";
constexpr int kSkippedChunkCount = 17;

// zlib never inflates more than about 1032 bytes from one compressed byte: a header that promises more
// pixels than its file could hold is refused before the store is allocated.
constexpr uint64_t kMaxInflateRatio = 1032;

// Everything libpng may longjmp out of lives here; this frame holds no object with a destructor (the
// pixels and the row table belong to the caller).
bool ReadPng(png_structp png, png_infop info, PngSource* src, Pixels* out, std::vector<png_bytep>* rows)
{
    if (setjmp(png_jmpbuf(png))) return false;

    png_set_read_fn(png, src, ReadFromMemory);
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_set_chunk_malloc_max(png, 8u << 20);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, kSkippedChunkCount);
    png_read_info(png, info);

    png_uint_32 w = 0, h = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colourType, &interlace, nullptr, nullptr);
    if (!ImageSizeAllowed(w, h)) return false;
    const uint64_t rawBytes = (uint64_t(w) * uint64_t(depth) * png_get_channels(png, info) + 7) / 8 * h;
    if (rawBytes > uint64_t(src->size) * kMaxInflateRatio) return false;

    const bool hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);

    png_set_expand(png); // palette to RGB, low-bit grey to 8 bits, tRNS to an alpha channel
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    if (!hasAlpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(w) * 4) return false;

    out->w = int(w);
    out->h = int(h);
    out->hasAlpha = hasAlpha;
    out->px.resize(size_t(w) * size_t(h)); // libpng writes every row; a failed read drops the picture

    // Interlaced images are read whole; libpng fills the rows pass by pass.
    rows->resize(h);
    for (png_uint_32 y = 0; y < h; ++y) (*rows)[y] = reinterpret_cast<png_bytep>(out->Row(int(y)));
    png_read_image(png, rows->data());
    png_read_end(png, nullptr);
    return true;
}


// ---- plain 8-bit RGB and RGBA ------------------------------------------------------------------------------

uint32_t ReadBe32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// What one thread keeps between decodes: the joined IDAT data, the inflated rows and the inflater.
struct PlainScratch {
    UnsetBytes compressed;
    UnsetBytes rows;
    std::vector<uint8_t> zeroRow;
    libdeflate_decompressor* inflater = nullptr;
    ~PlainScratch()
    {
        if (inflater) libdeflate_free_decompressor(inflater);
    }
};

bool IsChunkLetter(uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// One pixel of Bpp bytes in the low lanes of a register, and back.
template <int Bpp> __m128i LoadPixel(const uint8_t* p)
{
    uint32_t v = 0;
    std::memcpy(&v, p, Bpp);
    return _mm_cvtsi32_si128(int(v));
}

template <int Bpp> void StorePixel(uint8_t* p, __m128i v)
{
    const uint32_t x = uint32_t(_mm_cvtsi128_si32(v));
    std::memcpy(p, &x, Bpp);
}

// Each undoes one row's filter in place; `prior` is the row above, already undone (zeros above the first).
void UndoUp(uint8_t* row, const uint8_t* prior, size_t n)
{
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prior + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_add_epi8(x, b));
    }
    for (; i < n; ++i) row[i] = uint8_t(row[i] + prior[i]);
}

template <int Bpp> void UndoSub(uint8_t* row, size_t pixels)
{
    __m128i a = _mm_setzero_si128();
    for (size_t k = 0; k < pixels; ++k, row += Bpp) {
        a = _mm_add_epi8(LoadPixel<Bpp>(row), a);
        StorePixel<Bpp>(row, a);
    }
}

template <int Bpp> void UndoAverage(uint8_t* row, const uint8_t* prior, size_t pixels)
{
    const __m128i one = _mm_set1_epi8(1);
    __m128i a = _mm_setzero_si128();
    for (size_t k = 0; k < pixels; ++k, row += Bpp, prior += Bpp) {
        const __m128i b = LoadPixel<Bpp>(prior);
        // floor((a + b) / 2): the rounded-up average less the bit it rounded.
        const __m128i mean = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
        a = _mm_add_epi8(LoadPixel<Bpp>(row), mean);
        StorePixel<Bpp>(row, a);
    }
}

template <int Bpp> void UndoPaeth(uint8_t* row, const uint8_t* prior, size_t pixels)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i a = zero, c = zero; // 16-bit lanes
    for (size_t k = 0; k < pixels; ++k, row += Bpp, prior += Bpp) {
        const __m128i b = _mm_unpacklo_epi8(LoadPixel<Bpp>(prior), zero);
        const __m128i bc = _mm_sub_epi16(b, c);
        const __m128i ac = _mm_sub_epi16(a, c);
        const __m128i abc = _mm_add_epi16(bc, ac);
        const __m128i pa = _mm_max_epi16(bc, _mm_sub_epi16(zero, bc));
        const __m128i pb = _mm_max_epi16(ac, _mm_sub_epi16(zero, ac));
        const __m128i pc = _mm_max_epi16(abc, _mm_sub_epi16(zero, abc));
        const __m128i least = _mm_min_epi16(pa, _mm_min_epi16(pb, pc));
        // a where pa is least, else b where pb is, else c: the predictor's own order on ties.
        const __m128i useA = _mm_cmpeq_epi16(pa, least);
        const __m128i useB = _mm_cmpeq_epi16(pb, least);
        const __m128i bOrC = _mm_or_si128(_mm_and_si128(useB, b), _mm_andnot_si128(useB, c));
        const __m128i predictor = _mm_or_si128(_mm_and_si128(useA, a), _mm_andnot_si128(useA, bOrC));
        const __m128i x = _mm_add_epi8(LoadPixel<Bpp>(row), _mm_packus_epi16(predictor, zero));
        StorePixel<Bpp>(row, x);
        a = _mm_unpacklo_epi8(x, zero);
        c = b;
    }
}

template <int Bpp> bool UndoFilter(uint8_t filter, uint8_t* row, const uint8_t* prior, size_t pixels)
{
    switch (filter) {
    case 0: return true;
    case 1: UndoSub<Bpp>(row, pixels); return true;
    case 2: UndoUp(row, prior, pixels * Bpp); return true;
    case 3: UndoAverage<Bpp>(row, prior, pixels); return true;
    case 4: UndoPaeth<Bpp>(row, prior, pixels); return true;
    default: return false; // libpng names the bad filter
    }
}

// Four pixels at a time where SSSE3 is there; returns the pixel it stopped at.
__attribute__((target("ssse3"))) size_t RgbaToArgbSsse3(const uint8_t* src, uint32_t* dst, size_t pixels)
{
    const __m128i swap = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    size_t k = 0;
    for (; k + 4 <= pixels; k += 4) {
        const __m128i rgba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), _mm_shuffle_epi8(rgba, swap));
    }
    return k;
}

bool HasSsse3()
{
    static const bool present = __builtin_cpu_supports("ssse3");
    return present;
}

void RgbToArgb(const uint8_t* src, uint32_t* dst, size_t pixels)
{
    size_t k = SpreadThreeBytePixels(src, dst, pixels, false);
    for (; k < pixels; ++k)
        dst[k] = 0xFF000000u | (uint32_t(src[3 * k]) << 16) | (uint32_t(src[3 * k + 1]) << 8) | uint32_t(src[3 * k + 2]);
}

void RgbaToArgb(const uint8_t* src, uint32_t* dst, size_t pixels)
{
    for (size_t k = HasSsse3() ? RgbaToArgbSsse3(src, dst, pixels) : 0; k < pixels; ++k) {
        uint32_t v; // R, G, B, A bytes: B and R trade places
        std::memcpy(&v, src + 4 * k, 4);
        dst[k] = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
    }
}

template <int Bpp> bool UndoFiltersInto(uint8_t* rows, const uint8_t* zeroRow, Pixels& out)
{
    const size_t w = size_t(out.w);
    const size_t stride = w * Bpp + 1;
    const uint8_t* prior = zeroRow;
    for (int y = 0; y < out.h; ++y) {
        uint8_t* row = rows + size_t(y) * stride;
        if (!UndoFilter<Bpp>(row[0], row + 1, prior, w)) return false;
        if (Bpp == 3) RgbToArgb(row + 1, out.Row(y), w);
        else RgbaToArgb(row + 1, out.Row(y), w);
        prior = row + 1;
    }
    return true;
}

// Decodes a plain file into `out`, or returns false for libpng to read it: any other colour type, depth or
// interlacing, a transparency or palette chunk, an unknown critical chunk, a bad checksum, a stray byte or
// a missing end. A file this path decodes is one libpng decodes to the same pixels.
bool DecodePlainPng(const uint8_t* data, size_t size, Pixels& out)
{
    thread_local PlainScratch scratch;
    UnsetBytes& compressed = scratch.compressed;
    compressed.clear();
    uint32_t w = 0, h = 0;
    int channels = 0;
    bool idatSeen = false, idatOver = false, ended = false;
    for (size_t pos = 8; !ended;) {
        if (size - pos < 12) return false;
        const uint32_t length = ReadBe32(data + pos);
        if (length > 0x7FFFFFFFu || length > size - pos - 12) return false;
        const uint8_t* type = data + pos + 4;
        const uint8_t* body = type + 4;
        for (int k = 0; k < 4; ++k)
            if (!IsChunkLetter(type[k])) return false;
        if (uint32_t(libdeflate_crc32(0, type, size_t(length) + 4)) != ReadBe32(body + length)) return false;
        pos += size_t(length) + 12;
        if (channels == 0) {
            if (std::memcmp(type, "IHDR", 4) != 0 || length != 13) return false;
            w = ReadBe32(body);
            h = ReadBe32(body + 4);
            const uint8_t depth = body[8], colourType = body[9];
            if (depth != 8 || (colourType != 2 && colourType != 6) || body[10] != 0 || body[11] != 0 || body[12] != 0)
                return false;
            if (w == 0 || h == 0 || w > uint32_t(kMaxImageSide) || h > uint32_t(kMaxImageSide) ||
                int64_t(w) * h > kMaxImagePixels)
                return false;
            channels = colourType == 6 ? 4 : 3;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            if (idatOver) return false;
            idatSeen = true;
            compressed.insert(compressed.end(), body, body + length);
        } else {
            idatOver = idatSeen;
            if (std::memcmp(type, "IEND", 4) == 0) {
                if (length != 0 || !idatSeen) return false;
                ended = true;
            } else if (!(type[0] & 0x20) || std::memcmp(type, "tRNS", 4) == 0) {
                return false; // a critical chunk here (IHDR again, PLTE, unknown) or transparency
            }
        }
    }
    const size_t rowBytes = size_t(w) * size_t(channels);
    if (uint64_t(rowBytes) * h > uint64_t(size) * kMaxInflateRatio) return false;

    const size_t rawSize = (rowBytes + 1) * h;
    scratch.rows.resize(rawSize);
    if (!scratch.inflater) scratch.inflater = libdeflate_alloc_decompressor();
    if (!scratch.inflater) return false;
    size_t used = 0;
    // The stream must fill every row exactly and end with the last IDAT byte.
    if (libdeflate_zlib_decompress_ex(scratch.inflater, compressed.data(), compressed.size(), scratch.rows.data(),
                                      rawSize, &used, nullptr) != LIBDEFLATE_SUCCESS ||
        used != compressed.size())
        return false;
    if (scratch.zeroRow.size() < rowBytes) scratch.zeroRow.assign(rowBytes, 0);

    out.w = int(w);
    out.h = int(h);
    out.hasAlpha = channels == 4;
    out.px.resize(size_t(w) * size_t(h));
    const bool undone = channels == 4 ? UndoFiltersInto<4>(scratch.rows.data(), scratch.zeroRow.data(), out)
                                      : UndoFiltersInto<3>(scratch.rows.data(), scratch.zeroRow.data(), out);
    if (!undone) out = Pixels();
    return undone;
}

} // namespace

bool DecodePng(const uint8_t* data, size_t size, Pixels& out)
{
    out = Pixels();
    if (data && size >= 8 && png_sig_cmp(data, 0, 8) == 0 && DecodePlainPng(data, size, out)) return true;
    return DecodePngWithLibpng(data, size, out);
}

bool DecodePngWithLibpng(const uint8_t* data, size_t size, Pixels& out)
{
    out = Pixels();
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;

    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, FailPng, IgnoreWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngSource src{data, size, 0};
    std::vector<png_bytep> rows;
    const bool ok = ReadPng(png, info, &src, &out, &rows);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) out = Pixels();
    return ok;
}

} // namespace kit
