// Small PNG and BMP writers for the image tests. They are written from the file formats alone (stored
// deflate blocks, plain headers), so the decoders are checked against an independent encoder.
#pragma once

#include "kit/kit.h"
#include "kit/kit_internal.h"

#include <algorithm>
#include <cstdlib>
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace imagetest {

using Bytes = std::vector<uint8_t>;

// Big-endian, most significant byte first, as PNG lengths, CRCs and the Adler-32 need.
inline void PutBe32(Bytes& b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}

// Little-endian, as BMP header fields are stored.
inline void PutLe16(Bytes& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

inline void PutLe32(Bytes& b, uint32_t v)
{
    for (int s = 0; s < 32; s += 8) b.push_back(uint8_t(v >> s));
}

// Computes the CRC-32 that PNG chunks use, one bit at a time. 0u - (c & 1) is all ones when the
// low bit is set, which selects the polynomial without a branch. The register starts at all ones
// and is inverted at the end.
inline uint32_t Crc32(const uint8_t* p, size_t n)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// The CRC covers the type and the body but not the length, so start is taken after the length is
// written.
inline void PutChunk(Bytes& png, const char* type, const Bytes& body)
{
    PutBe32(png, uint32_t(body.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), body.begin(), body.end());
    PutBe32(png, Crc32(png.data() + start, png.size() - start));
}

// A zlib stream of stored blocks.
inline Bytes ZlibStored(const Bytes& raw)
{
    // The two-byte zlib header, with no preset dictionary.
    Bytes z = {0x78, 0x01};
    size_t pos = 0;
    // The do-while writes one block even for empty input, so an empty raw still yields a final
    // stored block of length 0.
    do {
        // A stored block holds at most 65535 bytes, so longer data is split across blocks.
        const size_t n = std::min<size_t>(raw.size() - pos, 65535);
        // This one byte is the block header: BFINAL is set only on the last block, and BTYPE 00
        // marks a stored block.
        z.push_back(pos + n == raw.size() ? 1 : 0);
        PutLe16(z, uint32_t(n));
        // NLEN is the one's complement of LEN.
        PutLe16(z, uint32_t(~n & 0xFFFF));
        z.insert(z.end(), raw.begin() + long(pos), raw.begin() + long(pos + n));
        pos += n;
    } while (pos < raw.size());
    // Adler-32 of the uncompressed bytes, with b in the high half, as zlib's trailer requires.
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    PutBe32(z, (b << 16) | a);
    return z;
}

using Samples = std::array<uint16_t, 4>;

struct PngFile {
    int w = 1, h = 1;
    int colourType = 2; // 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
    int depth = 8;
    bool interlace = false;
    Bytes plte; // RGB triples
    Bytes trns;
    // Only the first PngChannels(colourType) entries are written. A palette pixel's index is entry
    // 0, and samples are at file depth.
    std::function<Samples(int x, int y)> sample;
    // The filter type of each row of a pass (0 none, 1 sub, 2 up, 3 average, 4 Paeth); none when unset.
    std::function<int(int row)> filter;
};

// Picks whichever of left, above and upper-left is nearest to a + b - c. Ties go to a first, then
// b.
inline uint8_t PaethPredictor(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}

// Writes one row as the filter type makes it from the row and the row above (zeros above the first).
inline void PutFilteredRow(Bytes& raw, int type, const Bytes& row, const Bytes& above, size_t bpp)
{
    raw.push_back(uint8_t(type));
    for (size_t i = 0; i < row.size(); ++i) {
        // a and c are the bytes one pixel back, in this row and in the row above, and are zero
        // where the row starts. bpp is in bytes, so sub-byte depths look one byte back.
        const int a = i >= bpp ? row[i - bpp] : 0;
        const int b = above[i];
        const int c = i >= bpp ? above[i - bpp] : 0;
        int predicted = 0;
        switch (type) {
        case 1: predicted = a; break;
        case 2: predicted = b; break;
        // Average rounds down, because the sum of two bytes fits in an int and is divided without
        // rounding.
        case 3: predicted = (a + b) / 2; break;
        case 4: predicted = PaethPredictor(a, b, c); break;
        // Type 0 predicts zero. Any type outside 1 to 4 also predicts zero, yet its number is
        // still written as the filter byte.
        default: break;
        }
        // The difference wraps modulo 256, which a decoder undoes by adding the prediction back.
        raw.push_back(uint8_t(row[i] - predicted));
    }
}

inline int PngChannels(int colourType)
{
    switch (colourType) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    // Covers colour type 6 and any other type, giving four channels.
    default: return 4;
    }
}

inline Bytes EncodePng(const PngFile& s)
{
    const int channels = PngChannels(s.colourType);
    struct Pass {
        int x0, y0, dx, dy;
    };
    // The Adam7 passes, as origin and step in x and y. A plain image is one pass stepping by one.
    static const Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                   {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    static const Pass kWhole[1] = {{0, 0, 1, 1}};
    const Pass* passes = s.interlace ? kAdam7 : kWhole;
    const int passCount = s.interlace ? 7 : 1;

    Bytes raw;
    for (int p = 0; p < passCount; ++p) {
        const Pass& pass = passes[p];
        // The pixel count is a ceiling division. At width 13, the pass starting at x = 4 holds (13
        // - 4 + 7) / 8 = 2 pixels, at x = 4 and 12.
        const int pw = (s.w - pass.x0 + pass.dx - 1) / pass.dx;
        const int ph = (s.h - pass.y0 + pass.dy - 1) / pass.dy;
        // Empty passes write no rows and no filter bytes. At width 1, passes starting at x = 4, 2
        // or 1 are skipped.
        if (pw <= 0 || ph <= 0) continue;
        // Sub-byte depths still use a one-byte left distance: grey1 gives 1 * 1 / 8 = 0, which is
        // raised to 1.
        const size_t bpp = size_t(std::max(1, channels * s.depth / 8));
        Bytes above;
        for (int py = 0; py < ph; ++py) {
            Bytes row;
            uint32_t acc = 0;
            int bits = 0;
            for (int px = 0; px < pw; ++px) {
                const Samples v = s.sample(pass.x0 + px * pass.dx, pass.y0 + py * pass.dy);
                for (int c = 0; c < channels; ++c) {
                    if (s.depth == 16) {
                        row.push_back(uint8_t(v[size_t(c)] >> 8));
                        row.push_back(uint8_t(v[size_t(c)]));
                    } else if (s.depth == 8) {
                        row.push_back(uint8_t(v[size_t(c)]));
                    } else {
                        // Sub-byte samples are masked to the depth and packed with the most
                        // significant bits first.
                        acc = (acc << s.depth) | (v[size_t(c)] & ((1u << s.depth) - 1));
                        bits += s.depth;
                        if (bits == 8) {
                            row.push_back(uint8_t(acc));
                            acc = 0;
                            bits = 0;
                        }
                    }
                }
            }
            // A partial last byte is shifted to the top, leaving zero padding bits at the end of
            // the row.
            if (bits > 0) row.push_back(uint8_t(acc << (8 - bits)));
            // above is declared per pass, so the first row of each pass is filtered against zeros.
            if (above.empty()) above.assign(row.size(), 0);
            // The filter callback gets the row number within the pass, not the image row.
            PutFilteredRow(raw, s.filter ? s.filter(py) : 0, row, above, bpp);
            // Filters predict from the unfiltered row above, so the plain row is kept.
            above = row;
        }
    }

    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    PutBe32(ihdr, uint32_t(s.w));
    PutBe32(ihdr, uint32_t(s.h));
    ihdr.push_back(uint8_t(s.depth));
    ihdr.push_back(uint8_t(s.colourType));
    // The compression and filter method bytes are both 0.
    ihdr.push_back(0);
    ihdr.push_back(0);
    ihdr.push_back(s.interlace ? 1 : 0);
    PutChunk(png, "IHDR", ihdr);
    // PLTE and tRNS are written only when non-empty, before the single IDAT that holds every pass.
    if (!s.plte.empty()) PutChunk(png, "PLTE", s.plte);
    if (!s.trns.empty()) PutChunk(png, "tRNS", s.trns);
    PutChunk(png, "IDAT", ZlibStored(raw));
    PutChunk(png, "IEND", {});
    return png;
}

struct BmpLayout {
    int w = 1, h = 1;
    int bpp = 24;
    bool topDown = false;
    bool coreHeader = false;       // 12-byte OS/2 header
    uint32_t compression = 0;      // 0 RGB, 1 RLE8, 2 RLE4, 3 bit fields
    std::array<uint32_t, 3> masks{}; // for bit fields (R, G, B)
    std::vector<uint32_t> palette; // 0x00RRGGBB
    Bytes rle;                     // the RLE stream, when compressed
    // The stored value of a pixel: a palette index, a 16/32-bit word, or 0x00RRGGBB for 24-bit.
    std::function<uint32_t(int x, int y)> value;
};

inline Bytes EncodeBmp(const BmpLayout& s)
{
    Bytes body;
    if (s.compression == 1 || s.compression == 2) {
        body = s.rle;
    } else {
        // Each row is padded to a multiple of 4 bytes. At width 5 and 24 bits, 120 bits gives (120
        // + 31) / 32 * 4 = 16 bytes.
        const size_t stride = (size_t(s.w) * size_t(s.bpp) + 31) / 32 * 4;
        for (int row = 0; row < s.h; ++row) {
            // Rows are stored bottom-up unless topDown is set.
            const int y = s.topDown ? row : s.h - 1 - row;
            Bytes line;
            uint32_t acc = 0;
            int bits = 0;
            for (int x = 0; x < s.w; ++x) {
                const uint32_t v = s.value(x, y);
                if (s.bpp < 8) {
                    acc = (acc << s.bpp) | v;
                    bits += s.bpp;
                    if (bits == 8) {
                        line.push_back(uint8_t(acc));
                        acc = 0;
                        bits = 0;
                    }
                } else {
                    // Multi-byte values are written low byte first, so 24-bit 0x00RRGGBB comes out
                    // as blue, green, red.
                    for (int k = 0; k < s.bpp / 8; ++k) line.push_back(uint8_t(v >> (8 * k)));
                }
            }
            if (bits > 0) line.push_back(uint8_t(acc << (8 - bits)));
            line.resize(stride, 0);
            body.insert(body.end(), line.begin(), line.end());
        }
    }

    const uint32_t headerSize = s.coreHeader ? 12 : 40;
    const uint32_t maskBytes = s.compression == 3 ? 12 : 0;
    // Palette entries take 3 bytes after a 12-byte header and 4 bytes after a 40-byte one.
    const uint32_t paletteBytes = uint32_t(s.palette.size()) * (s.coreHeader ? 3 : 4);
    // Pixel data starts after the 14-byte file header, the info header, any masks and the palette.
    const uint32_t offBits = 14 + headerSize + maskBytes + paletteBytes;

    Bytes bmp = {'B', 'M'};
    PutLe32(bmp, offBits + uint32_t(body.size()));
    PutLe32(bmp, 0);
    PutLe32(bmp, offBits);
    PutLe32(bmp, headerSize);
    // The 12-byte header has 16-bit fields and no compression field.
    if (s.coreHeader) {
        PutLe16(bmp, uint32_t(s.w));
        PutLe16(bmp, uint32_t(s.h));
        PutLe16(bmp, 1);
        PutLe16(bmp, uint32_t(s.bpp));
    } else {
        PutLe32(bmp, uint32_t(s.w));
        // A negative height marks a top-down image.
        PutLe32(bmp, uint32_t(s.topDown ? -s.h : s.h));
        PutLe16(bmp, 1);
        PutLe16(bmp, uint32_t(s.bpp));
        PutLe32(bmp, s.compression);
        PutLe32(bmp, uint32_t(body.size()));
        // The horizontal and vertical resolution fields, followed by the count of colours used
        // (the palette size) and the count of important colours (0).
        PutLe32(bmp, 2835);
        PutLe32(bmp, 2835);
        PutLe32(bmp, uint32_t(s.palette.size()));
        PutLe32(bmp, 0);
    }
    // Bit-field masks follow the header, in R, G, B order.
    if (s.compression == 3)
        for (uint32_t m : s.masks) PutLe32(bmp, m);
    for (uint32_t c : s.palette) {
        // Palette entries are stored as blue, green, red, with a fourth zero byte except after the
        // 12-byte header.
        bmp.push_back(uint8_t(c));
        bmp.push_back(uint8_t(c >> 8));
        bmp.push_back(uint8_t(c >> 16));
        if (!s.coreHeader) bmp.push_back(0);
    }
    bmp.insert(bmp.end(), body.begin(), body.end());
    return bmp;
}

inline bool WriteFile(const std::string& path, const Bytes& bytes)
{
    // Returns false if the open, the full write or the close fails. Once the file is open, it is
    // always closed.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

inline ImageHandle FromMemory(const Bytes& bytes)
{
    // The size is passed as an int, and the two trailing arguments are null and zero.
    return KitCreateImageFromMemory(bytes.data(), int(bytes.size()), nullptr, 0);
}

// The pixel at (x, y) of an image as ARGB, through its view onto the shared store.
inline uint32_t PixelAt(ImageHandle image, int x, int y)
{
    // An image is a view at offset (x, y) into a shared store, so coordinates are shifted before
    // the row is read.
    const kit::Image* img = kit::GetImage(image);
    return img->store->Row(img->y + y)[img->x + x];
}

inline bool HasAlpha(ImageHandle image)
{
    const kit::Image* img = kit::GetImage(image);
    // Gives false when the handle does not resolve or has no store.
    return img && img->store && img->store->hasAlpha;
}

} // namespace imagetest
