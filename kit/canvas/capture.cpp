// Reading the canvas back: screen captures into images, screenshots as BMP files, and the harness's view.
#include "kit/canvas/canvas.h"
#include "kit/kit_test.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

// Copies screen pixels into the image's own rectangle of its backing store. Pending screen draws
// are flushed first so that the back buffer holds everything drawn so far. It returns -1 for a
// missing or non-drawable image or an empty rectangle, and 0 otherwise, even when nothing lies on
// screen.
int KitCaptureScreen(int x1, int y1, int x2, int y2, ImageHandle image)
{
    kit::FlushScreenDraws();
    kit::Image* img = kit::GetImage(image);
    if (!img || !img->drawable || x2 <= x1 || y2 <= y1) return -1; // loaded pictures are shared, never written
    kit::Pixels* store = img->store.get();
    // The image's rectangle must lie wholly inside its store; writing the test as x > w - img->w
    // keeps x + img->w from overflowing int.
    if (!store || img->x < 0 || img->y < 0 || img->w <= 0 || img->h <= 0 || img->x > store->w - img->w ||
        img->y > store->h - img->h)
        return -1;
    // The store is marked unsettled before any of its pixels change.
    store->settled = false;
    const kit::Pixels& back = kit::BackBuffer();
    // Image pixel (i, j) takes screen pixel (x1 + i, y1 + j); what lies off the screen is left alone.
    int64_t left = std::max<int64_t>(x1, 0), top = std::max<int64_t>(y1, 0);
    // Example: x1 = -5, x2 = 20, a 10-wide image, a 640-wide screen: left = 0, right = min(20,
    // 640, 5) = 5, so screen columns 0..4 fill image columns 5..9. 64-bit sums keep x1 + w from
    // overflowing.
    int64_t right = std::min<int64_t>({int64_t(x2), int64_t(back.w), int64_t(x1) + img->w});
    int64_t bottom = std::min<int64_t>({int64_t(y2), int64_t(back.h), int64_t(y1) + img->h});
    for (int64_t y = top; y < bottom; ++y) {
        const uint32_t* src = back.Row(int(y));
        uint32_t* dst = store->Row(img->y + int(y - y1)) + img->x;
        // Captured pixels are always stored fully opaque, whatever alpha the back buffer held.
        for (int64_t x = left; x < right; ++x) dst[x - x1] = src[x] | 0xFF000000u;
    }
    return 0;
}

// The last three arguments are ignored.
int KitSaveScreenshot(int x1, int y1, int x2, int y2, const char* fileName, int saveType, int, int, int)
{
    if (!fileName || saveType != 0) return -1; // BMP is the only format the game saves
    kit::FlushScreenDraws();
    const kit::Pixels& back = kit::BackBuffer();
    int left = std::max(x1, 0), top = std::max(y1, 0);
    int right = std::min(x2, back.w), bottom = std::min(y2, back.h);
    if (left >= right || top >= bottom) return -1;
    const uint32_t w = uint32_t(right - left), h = uint32_t(bottom - top);
    // BMP rows are padded to a multiple of 4 bytes: w = 5 gives 15 bytes, rounded up to 16.
    const uint32_t rowBytes = (w * 3 + 3) & ~3u;
    // 54 bytes is the 14-byte file header plus the 40-byte info header; the pixel data follows at
    // once.
    const uint32_t imageBytes = rowBytes * h, fileBytes = 54 + imageBytes;
    std::vector<uint8_t> file(fileBytes, 0);
    auto put16 = [&](size_t at, uint32_t v) {
        file[at] = uint8_t(v);
        file[at + 1] = uint8_t(v >> 8);
    };
    auto put32 = [&](size_t at, uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    file[0] = 'B';
    file[1] = 'M';
    // Fields left at zero (compression, palette counts) come from the zero-filled vector, which
    // makes the file uncompressed 24-bit with no palette.
    put32(2, fileBytes);
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h); // positive: rows bottom-up
    put16(26, 1);
    put16(28, 24);
    put32(34, imageBytes);
    put32(38, 2835); // 72 dpi
    put32(42, 2835);
    for (uint32_t row = 0; row < h; ++row) {
        // The first stored row is the bottom row of the clipped screen area.
        const uint32_t* src = back.Row(bottom - 1 - int(row)) + left;
        uint8_t* dst = file.data() + 54 + size_t(row) * rowBytes;
        for (uint32_t x = 0; x < w; ++x) {
            // Bytes go blue, green, red, taken from bits 0-7, 8-15 and 16-23, so a pixel holds red
            // in its third byte.
            dst[3 * x] = uint8_t(src[x]);
            dst[3 * x + 1] = uint8_t(src[x] >> 8);
            dst[3 * x + 2] = uint8_t(src[x] >> 16);
        }
    }
    // Any nonzero result from the write becomes -1.
    return KitWriteFileAtomic(fileName, file.data(), file.size()) == 0 ? 0 : -1;
}

const uint32_t* KitTestGetCanvas()
{
    kit::FlushScreenDraws();
    return kit::BackBuffer().px.data();
}

uint64_t KitTestHashCanvas()
{
    kit::FlushScreenDraws();
    // FNV-1a, 64-bit, over the red, green and blue bytes of each pixel; alpha never affects the
    // hash.
    uint64_t hash = 0xcbf29ce484222325ull;
    for (uint32_t p : kit::BackBuffer().px) {
        for (int shift = 16; shift >= 0; shift -= 8) {
            hash ^= (p >> shift) & 0xFF;
            hash *= 0x100000001b3ull;
        }
    }
    return hash;
}

namespace {

// libpng's write callback appends each block to the vector handed to png_set_write_fn.
void AppendPngBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Bytes are appended as they come, so there is nothing to flush.
void NoFlush(png_structp) {}

// libpng reports errors by longjmp, so nothing here owns memory that a jump would leak.
int WritePngRows(std::vector<uint8_t>* out, int w, int h, png_bytepp rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return -1;
    png_infop info = png_create_info_struct(png);
    // setjmp returns nonzero when libpng longjmps back on an error; both structs are then
    // destroyed and -1 returned.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return -1;
    }
    png_set_write_fn(png, out, AppendPngBytes, NoFlush);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    // Each row pointer must address w * 3 bytes of 8-bit RGB.
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return 0;
}

} // namespace

int KitTestCanvasPng(std::vector<uint8_t>& out)
{
    // Cleared first, so a failure always leaves out empty.
    out.clear();
    kit::FlushScreenDraws();
    const kit::Pixels& back = kit::BackBuffer();
    std::vector<uint8_t> rgb(size_t(back.w) * size_t(back.h) * 3);
    std::vector<png_bytep> rows(size_t(back.h));
    for (int y = 0; y < back.h; ++y) {
        uint8_t* dst = rgb.data() + size_t(y) * size_t(back.w) * 3;
        rows[size_t(y)] = dst;
        const uint32_t* src = back.Row(y);
        for (int x = 0; x < back.w; ++x) {
            // The PNG order is red, green, blue, the reverse of the BMP byte order.
            dst[3 * x] = uint8_t(src[x] >> 16);
            dst[3 * x + 1] = uint8_t(src[x] >> 8);
            dst[3 * x + 2] = uint8_t(src[x]);
        }
    }
    if (WritePngRows(&out, back.w, back.h, rows.data()) != 0) {
        out.clear();
        return -1;
    }
    return 0;
}

int KitTestSaveCanvasPng(const char* hostPath)
{
    if (!hostPath) return -1;
    std::vector<uint8_t> png;
    if (KitTestCanvasPng(png) != 0) return -1;
    std::FILE* f = std::fopen(hostPath, "wb");
    if (!f) return -1;
    int result = std::fwrite(png.data(), 1, png.size(), f) == png.size() ? 0 : -1;
    // A failed close also counts as a failure, since buffered bytes may not have reached the file.
    if (std::fclose(f) != 0) result = -1;
    return result;
}
