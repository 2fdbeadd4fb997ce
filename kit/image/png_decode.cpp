// PNG through libpng, read from bytes in memory. Every colour type and depth ends as ARGB8888.
#include "kit/image/image_decode.h"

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

} // namespace

bool DecodePng(const uint8_t* data, size_t size, Pixels& out)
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
