// BMP of our own: 1/4/8-bit palettes, 16-bit, 24-bit, 32-bit (the fourth byte is never alpha), RLE8 and
// RLE4, bottom-up and top-down, Windows and OS/2 headers. BMPs carry no alpha: black is their key colour.
#include "kit/image/image_decode.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace kit {
namespace {

static_assert(std::endian::native == std::endian::little, "24-bit rows are read four bytes at a time");

constexpr uint32_t kRgb = 0;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitFields = 3;

uint16_t Le16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint32_t Opaque(uint32_t r, uint32_t g, uint32_t b)
{
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// One colour channel of a bit-field pixel, widened to 8 bits.
struct Channel {
    int shift = 0;
    int bits = 0;

    explicit Channel(uint32_t mask)
    {
        if (!mask) return;
        shift = std::countr_zero(mask);
        const int run = std::countr_one(mask >> shift);
        bits = std::min(run, 8);
        shift += run - bits; // only the top 8 bits of a wider field matter
    }

    uint32_t operator()(uint32_t v) const
    {
        if (bits == 0) return 0;
        const uint32_t x = (v >> shift) & ((1u << bits) - 1);
        return bits == 8 ? x : (x * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1);
    }
};

struct BmpInfo {
    int w = 0;
    int h = 0;
    bool topDown = false;
    int bpp = 0;
    uint32_t compression = kRgb;
    uint32_t palette[256] = {};
    int paletteCount = 0;
    uint32_t masks[3] = {};
    size_t dataOffset = 0;
};

// Pixels outside the palette read as black rather than past its end.
uint32_t PaletteColour(const BmpInfo& info, uint32_t index)
{
    return index < uint32_t(info.paletteCount) ? info.palette[index] : 0xFF000000u;
}

bool ReadHeader(const uint8_t* data, size_t size, BmpInfo& info)
{
    if (size < 14 + 12 || data[0] != 'B' || data[1] != 'M') return false;
    const uint32_t offBits = Le32(data + 10);
    const uint32_t headerSize = Le32(data + 14);
    const bool core = headerSize == 12;
    if (!core && (headerSize < 40 || headerSize > size - 14)) return false;
    if (core && size < 14 + 12) return false;

    const uint8_t* h = data + 14;
    int64_t width, height;
    if (core) {
        width = Le16(h + 4);
        height = Le16(h + 6);
        info.bpp = Le16(h + 10);
    } else {
        width = int32_t(Le32(h + 4));
        height = int32_t(Le32(h + 8));
        info.bpp = Le16(h + 14);
        info.compression = Le32(h + 16);
    }
    if (height < 0) {
        info.topDown = true;
        height = -height;
    }
    if (!ImageSizeAllowed(width, height)) return false;
    info.w = int(width);
    info.h = int(height);

    switch (info.compression) {
    case kRgb:
        if (info.bpp != 1 && info.bpp != 4 && info.bpp != 8 && info.bpp != 16 && info.bpp != 24 && info.bpp != 32)
            return false;
        if (core && (info.bpp == 16 || info.bpp == 32)) return false;
        break;
    case kRle8:
        if (info.bpp != 8 || core || info.topDown) return false;
        break;
    case kRle4:
        if (info.bpp != 4 || core || info.topDown) return false;
        break;
    case kBitFields:
        if ((info.bpp != 16 && info.bpp != 32) || core) return false;
        break;
    default:
        return false;
    }

    // Bit-field masks follow a 40-byte header, or sit inside the longer ones.
    size_t afterHeader = 14 + size_t(headerSize);
    if (info.compression == kBitFields) {
        if (headerSize == 40) {
            if (size - afterHeader < 12) return false;
            for (int i = 0; i < 3; ++i) info.masks[i] = Le32(data + afterHeader + 4 * size_t(i));
            afterHeader += 12;
        } else {
            if (headerSize < 52) return false;
            for (int i = 0; i < 3; ++i) info.masks[i] = Le32(h + 40 + 4 * i);
        }
    } else if (info.bpp == 16) {
        info.masks[0] = 0x7C00; // 5-5-5
        info.masks[1] = 0x03E0;
        info.masks[2] = 0x001F;
    } else if (info.bpp == 32) {
        info.masks[0] = 0x00FF0000;
        info.masks[1] = 0x0000FF00;
        info.masks[2] = 0x000000FF;
    }

    if (info.bpp <= 8) {
        const uint32_t used = core ? 0 : Le32(h + 32);
        const uint32_t full = 1u << info.bpp;
        info.paletteCount = int((used == 0 || used > full) ? full : used);
        const size_t entry = core ? 3 : 4;
        // A palette cut short by the pixel data keeps the entries that are there.
        size_t end = std::min<size_t>(size, offBits > afterHeader ? offBits : size);
        const size_t available = end > afterHeader ? (end - afterHeader) / entry : 0;
        info.paletteCount = int(std::min<size_t>(size_t(info.paletteCount), available));
        for (int i = 0; i < info.paletteCount; ++i) {
            const uint8_t* e = data + afterHeader + size_t(i) * entry;
            info.palette[i] = Opaque(e[2], e[1], e[0]);
        }
    }

    if (offBits < afterHeader || offBits >= size) return false;
    info.dataOffset = offBits;
    return true;
}

// Row y of the picture as the image shows it (row 0 at the top).
uint32_t* OutputRow(Pixels& out, const BmpInfo& info, int fileRow)
{
    return out.Row(info.topDown ? fileRow : info.h - 1 - fileRow);
}

uint64_t RowStride(const BmpInfo& info)
{
    return (uint64_t(info.w) * uint64_t(info.bpp) + 31) / 32 * 4;
}

bool DecodeUncompressed(const uint8_t* data, const BmpInfo& info, Pixels& out)
{
    const uint64_t stride = RowStride(info);

    const Channel red(info.masks[0]), green(info.masks[1]), blue(info.masks[2]);
    for (int row = 0; row < info.h; ++row) {
        const uint8_t* src = data + info.dataOffset + stride * uint64_t(row);
        uint32_t* dst = OutputRow(out, info, row);
        switch (info.bpp) {
        case 1:
        case 4:
        case 8: {
            const int perByte = 8 / info.bpp;
            const uint32_t mask = (1u << info.bpp) - 1;
            for (int x = 0; x < info.w; ++x) {
                const int shift = 8 - info.bpp * (x % perByte + 1);
                dst[x] = PaletteColour(info, (src[x / perByte] >> shift) & mask);
            }
            break;
        }
        case 16:
            for (int x = 0; x < info.w; ++x) {
                const uint32_t v = Le16(src + 2 * x);
                dst[x] = Opaque(red(v), green(v), blue(v));
            }
            break;
        case 24: {
            // B, G, R bytes read four at a time (the fourth belongs to the next pixel and is masked off); the
            // last pixel of a row is read alone, so no read passes the row.
            int x = int(SpreadThreeBytePixels(src, dst, size_t(info.w), true));
            for (; x + 1 < info.w; ++x) {
                uint32_t v;
                std::memcpy(&v, src + 3 * x, 4);
                dst[x] = 0xFF000000u | (v & 0x00FFFFFFu);
            }
            if (x < info.w) dst[x] = Opaque(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
            break;
        }
        case 32:
            // X8R8G8B8: whatever the fourth byte holds, the pixel is opaque.
            for (int x = 0; x < info.w; ++x) {
                const uint32_t v = Le32(src + 4 * x);
                dst[x] = Opaque(red(v), green(v), blue(v));
            }
            break;
        default:
            return false;
        }
    }
    return true;
}

// RLE8 and RLE4: runs and literal groups, with end-of-line, end-of-bitmap and delta escapes. Pixels a
// stream never reaches stay black; runs past the right edge are clipped.
bool DecodeRle(const uint8_t* data, size_t size, const BmpInfo& info, Pixels& out)
{
    const bool four = info.compression == kRle4;
    const uint8_t* p = data + info.dataOffset;
    const uint8_t* end = data + size;
    int x = 0, row = 0;

    auto put = [&](uint32_t index) {
        if (x < info.w && row < info.h) OutputRow(out, info, row)[x] = PaletteColour(info, index);
        ++x;
    };

    for (;;) {
        // A stream without its end mark is accepted only once every row is done.
        if (end - p < 2) return row >= info.h;
        const int count = p[0];
        const int value = p[1];
        p += 2;
        if (count > 0) {
            for (int i = 0; i < count; ++i) put(four ? ((i & 1) ? (value & 0x0F) : (value >> 4)) : uint32_t(value));
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ++row;
            break;
        case 1: // end of bitmap
            return true;
        case 2: // delta
            if (end - p < 2) return false;
            x += p[0];
            row += p[1];
            p += 2;
            break;
        default: { // literal group, padded to a 16-bit boundary
            const int bytes = four ? (value + 1) / 2 : value;
            const int padded = (bytes + 1) & ~1;
            if (end - p < padded) return false;
            for (int i = 0; i < value; ++i) put(four ? ((i & 1) ? (p[i / 2] & 0x0F) : (p[i / 2] >> 4)) : p[i]);
            p += padded;
            break;
        }
        }
        // Past the edges nothing is drawn; keep the cursor from overflowing on a long hostile stream.
        x = std::min(x, info.w + 0x10000);
        row = std::min(row, info.h + 0x10000);
    }
}

} // namespace

bool DecodeBmp(const uint8_t* data, size_t size, Pixels& out)
{
    out = Pixels();
    BmpInfo info;
    if (!data || !ReadHeader(data, size, info)) return false;
    const bool rle = info.compression == kRle8 || info.compression == kRle4;
    // Uncompressed pixel data must all be there before the store is allocated.
    if (!rle && RowStride(info) * uint64_t(info.h) > size - info.dataOffset) return false;
    // Uncompressed data sets every pixel; a run-length stream may skip some, which stay opaque black.
    Pixels pixels;
    if (rle) {
        pixels = Pixels(info.w, info.h, false);
    } else {
        pixels.w = info.w;
        pixels.h = info.h;
        pixels.px.resize(size_t(info.w) * size_t(info.h));
    }
    const bool ok = rle ? DecodeRle(data, size, info, pixels) : DecodeUncompressed(data, info, pixels);
    if (!ok) return false;
    out = std::move(pixels);
    return true;
}

#if defined(__SSE2__)
namespace {
// The sixteen bytes read at pixel k hold k .. k+3 and a little of k+4 and k+5, so the loop stops while all
// sixteen still lie inside the row's own pixels.
__attribute__((target("ssse3"))) size_t SpreadThreeBytePixelsSsse3(const uint8_t* src, uint32_t* dst, size_t pixels,
                                                                   __m128i spread)
{
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    size_t k = 0;
    for (; k + 6 <= pixels; k += 4) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), _mm_or_si128(_mm_shuffle_epi8(bytes, spread), opaque));
    }
    return k;
}
} // namespace

size_t SpreadThreeBytePixels(const uint8_t* src, uint32_t* dst, size_t pixels, bool bgr)
{
    static const bool present = __builtin_cpu_supports("ssse3");
    if (!present) return 0;
    const __m128i spread = bgr ? _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1)
                               : _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    return SpreadThreeBytePixelsSsse3(src, dst, pixels, spread);
}
#else
size_t SpreadThreeBytePixels(const uint8_t*, uint32_t*, size_t, bool)
{
    return 0;
}
#endif

} // namespace kit
