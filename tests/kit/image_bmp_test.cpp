// BMP loading: palette depths, 16/24/32-bit, RLE8/RLE4, both row orders, OS/2 headers, damaged files.
#include "tests/kit/image_test_files.h"
#include "tests/support/harness.h"

#include <gtest/gtest.h>

namespace {

using namespace imagetest;
using KitBmpImages = vqtest::HeadlessTest;

// Gives each pixel a colour that changes with x, y and their product, each channel masked to a
// byte; Rgb(1, 2) is red 28, green 89, blue 15, that is 0x1C590F.
uint32_t Rgb(int x, int y)
{
    return (uint32_t((x * 23 + 5) & 0xFF) << 16) | (uint32_t((y * 41 + 7) & 0xFF) << 8) | uint32_t((x * y * 3 + 9) & 0xFF);
}

// Entry i is Rgb(i, 3i), so entry 0 is 0x050709.
std::vector<uint32_t> Palette(int n)
{
    std::vector<uint32_t> p;
    for (int i = 0; i < n; ++i) p.push_back(Rgb(i, i * 3));
    return p;
}

// The palette index of a pixel; with 1 bit it is (x + y) mod 2, a checkerboard, since 5 and 3 are
// both odd.
int Index(int x, int y, int colours)
{
    return (x * 5 + y * 3) % colours;
}

// expectedRgb is the 24-bit colour the decoder must give; the test adds the opaque alpha byte
// itself.
struct BmpCase {
    const char* name;
    BmpLayout layout;
    std::function<uint32_t(int x, int y)> expectedRgb;
};

std::vector<BmpCase> Cases(int w, int h)
{
    std::vector<BmpCase> cases;
    // Captures w, h and cases by reference, so it is called only inside Cases; colours is 2, 16 or
    // 256, a full palette for each depth.
    auto palettised = [&](const char* name, int bpp, bool core, bool topDown) {
        const int colours = 1 << bpp;
        BmpLayout s;
        s.w = w;
        s.h = h;
        s.bpp = bpp;
        s.coreHeader = core;
        s.topDown = topDown;
        s.palette = Palette(colours);
        // The layout stores indices, while the expectation looks each one up in its own copy of
        // the palette.
        s.value = [colours](int x, int y) { return uint32_t(Index(x, y, colours)); };
        const std::vector<uint32_t> pal = s.palette;
        cases.push_back({name, s, [pal, colours](int x, int y) { return pal[size_t(Index(x, y, colours))]; }});
    };
    palettised("1-bit", 1, false, false);
    palettised("4-bit", 4, false, false);
    palettised("8-bit", 8, false, false);
    palettised("8-bit top-down", 8, false, true);
    palettised("8-bit OS/2 header", 8, true, false);

    BmpLayout s24;
    s24.w = w;
    s24.h = h;
    s24.bpp = 24;
    // 24-bit rows hold the colour itself, so it is expected back unchanged.
    s24.value = Rgb;
    cases.push_back({"24-bit", s24, Rgb});
    // The bottom-up case was already copied into the list, so changing s24 now adds a second,
    // top-down case.
    s24.topDown = true;
    cases.push_back({"24-bit top-down", s24, Rgb});

    // 32-bit BI_RGB: the fourth byte holds junk that must not become alpha.
    BmpLayout s32 = s24;
    // s24 is top-down at this point, so the copy is set back to bottom-up.
    s32.topDown = false;
    s32.bpp = 32;
    // At (1, 0) the fourth byte is 97, yet the expected colour is plain Rgb.
    s32.value = [](int x, int y) { return Rgb(x, y) | uint32_t((x * 97 + y * 13) & 0xFF) << 24; };
    cases.push_back({"32-bit", s32, Rgb});

    auto to5 = [](uint32_t v) { return v >> 3; };
    // from5 and from6 scale 0..31 and 0..63 back to 0..255 rounding to nearest: from5(31) is 7920
    // / 31 = 255, from5(16) is 4095 / 31 = 132, from6(63) is 255.
    auto from5 = [](uint32_t v) { return (v * 255 + 15) / 31; };
    auto from6 = [](uint32_t v) { return (v * 255 + 31) / 63; };
    // Copied from s24 after it became top-down, so both 16-bit cases have top-down rows.
    BmpLayout s16 = s24;
    s16.bpp = 16;
    // Red fills bits 10 to 14, green 5 to 9, blue 0 to 4; the expectation expands each with from5,
    // so the decoder must round the same way: Rgb(1, 2) stores red 28 >> 3 = 3, expected back as
    // from5(3) = 25.
    s16.value = [to5](int x, int y) {
        const uint32_t c = Rgb(x, y);
        return (to5(c >> 16) << 10) | (to5((c >> 8) & 0xFF) << 5) | to5(c & 0xFF);
    };
    cases.push_back({"16-bit 5-5-5", s16, [to5, from5](int x, int y) {
                         const uint32_t c = Rgb(x, y);
                         return (from5(to5(c >> 16)) << 16) | (from5(to5((c >> 8) & 0xFF)) << 8) | from5(to5(c & 0xFF));
                     }});
    BmpLayout s565 = s16;
    // Compression 3 is BI_BITFIELDS, where the masks say where each channel lies; here green has
    // six bits.
    s565.compression = 3;
    s565.masks = {0xF800, 0x07E0, 0x001F};
    s565.value = [to5](int x, int y) {
        const uint32_t c = Rgb(x, y);
        // Green drops only its low two bits before taking bits 5 to 10.
        return (to5(c >> 16) << 11) | ((((c >> 8) & 0xFF) >> 2) << 5) | to5(c & 0xFF);
    };
    cases.push_back({"16-bit 5-6-5 bit fields", s565, [to5, from5, from6](int x, int y) {
                         const uint32_t c = Rgb(x, y);
                         return (from5(to5(c >> 16)) << 16) | (from6(((c >> 8) & 0xFF) >> 2) << 8) |
                                from5(to5(c & 0xFF));
                     }});
    BmpLayout s32bf = s32;
    // Copied from s32, so this case stays bottom-up unlike the 16-bit ones.
    s32bf.compression = 3;
    s32bf.masks = {0x0000FF00, 0x00FF0000, 0xFF000000}; // R, G, B in bytes 1, 2, 3; byte 0 is junk
    s32bf.value = [](int x, int y) {
        const uint32_t c = Rgb(x, y);
        // Blue fills the top byte, green byte 2 and red byte 1, matching the masks, while the low
        // byte is always 0x5A.
        return ((c & 0xFF) << 24) | (((c >> 8) & 0xFF) << 16) | ((c >> 16) << 8) | 0x5A;
    };
    cases.push_back({"32-bit bit fields", s32bf, Rgb});
    return cases;
}

TEST_F(KitBmpImages, EveryDepthDecodesOpaqueWithoutAlpha)
{
    // 13: rows padded differently at every depth. The others put the row's end at each point of a run of four
    // pixels, at a row of fewer than six and at one of exactly six (where the 24-bit rows' wide reads stop).
    const int h = 5;
    for (const int w : {13, 1, 5, 6, 7, 8, 9, 42}) {
        // The cases are rebuilt for each width because their layouts carry w.
        for (const BmpCase& c : Cases(w, h)) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(w) + " wide");
            // A handle above 0 means the load succeeded.
            const ImageHandle img = FromMemory(EncodeBmp(c.layout));
            ASSERT_GT(img, 0);
            int iw = 0, ih = 0;
            EXPECT_EQ(KitGetImageSize(img, &iw, &ih), 0);
            EXPECT_EQ(iw, w);
            EXPECT_EQ(ih, h);
            EXPECT_FALSE(HasAlpha(img)) << "BMPs are keyed on black, never alpha-blended";
            int wrong = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const uint32_t want = 0xFF000000u | c.expectedRgb(x, y);
                    // The post-increment counts every wrong pixel but reports only the first three
                    // of each case.
                    if (PixelAt(img, x, y) != want && wrong++ < 3)
                        ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << std::hex << PixelAt(img, x, y)
                                      << " expected " << want;
                }
            EXPECT_EQ(wrong, 0);
            // Each case frees its handle before the next is loaded.
            KitDeleteHandle(img);
        }
    }
}

// A 5x3 RLE8 picture: runs, a literal group, a delta jump, a run clipped at the right edge, and one pixel
// the stream never reaches.
BmpLayout Rle8Picture()
{
    BmpLayout s;
    s.w = 5;
    s.h = 3;
    s.bpp = 8;
    // Compression 1 is BI_RLE8: a count above 0 repeats the next index, 0 0 ends a line, 0 1 the
    // bitmap, 0 2 dx dy jumps, and 0 n with n of 3 or more starts n literal indices padded to an
    // even length.
    s.compression = 1;
    // Index 0 is black, so the skipped pixel's expected opaque black holds whether it is filled
    // from index 0 or left empty.
    s.palette = {0x000000, 0x110000, 0x002200, 0x000033, 0x444444};
    s.rle = {
        3, 1, 1, 2, 1, 3, 0, 0,          // bottom row: 1 1 1 2 3, end of line
        2, 2, 0, 2, 1, 0, 2, 3, 0, 0,    // middle row: 2 2, skip one, 3 3
        0, 3, 1, 2, 3, 0, 10, 4, 0, 1,   // top row: literal 1 2 3 (padded), run of 4 clipped, end
    };
    return s;
}

TEST_F(KitBmpImages, RunLengthStreamsDecode)
{
    const uint32_t k = 0xFF000000u;
    const BmpLayout rle8 = Rle8Picture();
    // Rows are listed top first while the stream starts at the bottom, so its first line is
    // expected8[2], and the run of ten 4s is cut to the two pixels left in the top row.
    const uint32_t expected8[3][5] = {
        {k | 0x110000, k | 0x002200, k | 0x000033, k | 0x444444, k | 0x444444},
        {k | 0x002200, k | 0x002200, k, k | 0x000033, k | 0x000033},
        {k | 0x110000, k | 0x110000, k | 0x110000, k | 0x002200, k | 0x000033},
    };
    const ImageHandle img8 = FromMemory(EncodeBmp(rle8));
    ASSERT_GT(img8, 0);
    EXPECT_FALSE(HasAlpha(img8));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(PixelAt(img8, x, y), expected8[y][x]) << x << ", " << y;

    BmpLayout rle4;
    rle4.w = 6;
    rle4.h = 2;
    rle4.bpp = 4;
    // Compression 2 is BI_RLE4: a run byte 0x12 alternates nibbles 1 and 2 for its count, and
    // literal nibbles are read high first, so 0x34 0x50 gives 3 4 5.
    rle4.compression = 2;
    rle4.palette = Palette(16);
    rle4.rle = {
        5, 0x12, 0, 0,          // bottom row: 1 2 1 2 1, end of line
        0, 3, 0x34, 0x50, 0, 1, // top row: literal 3 4 5, end of bitmap
    };
    const ImageHandle img4 = FromMemory(EncodeBmp(rle4));
    ASSERT_GT(img4, 0);
    // -1 marks a pixel the stream never reaches; Palette(16)[0] is 0x050709, not black, so these
    // pixels must stay black rather than take index 0.
    const int bottom[6] = {1, 2, 1, 2, 1, -1};
    const int top[6] = {3, 4, 5, -1, -1, -1};
    for (int x = 0; x < 6; ++x) {
        // With a height of 2, image row 1 is the bottom line of the stream.
        EXPECT_EQ(PixelAt(img4, x, 1), bottom[x] < 0 ? k : k | rle4.palette[size_t(bottom[x])]) << x;
        EXPECT_EQ(PixelAt(img4, x, 0), top[x] < 0 ? k : k | rle4.palette[size_t(top[x])]) << x;
    }
}

TEST_F(KitBmpImages, DamagedAndHostileFilesFail)
{
    BmpLayout s24;
    s24.w = 7;
    s24.h = 3;
    s24.value = Rgb;
    // The untouched file must load, so each failure below comes from the change made to it.
    const Bytes good = EncodeBmp(s24);
    ASSERT_GT(FromMemory(good), 0);
    // Cuts at 14 and 54 end the 14-byte file header and the 40-byte info header after it; the last
    // cut drops one pixel byte.
    for (size_t cut : {size_t(0), size_t(1), size_t(2), size_t(14), size_t(30), size_t(54), good.size() - 1}) {
        const Bytes part(good.begin(), good.begin() + long(cut));
        EXPECT_EQ(FromMemory(part), -1) << "cut at " << cut << " of " << good.size();
    }
    const std::string path = vqtest::OutputPath("image_bmp_truncated.bmp");
    // The same damage through a file on disk: four bytes short, KitLoadImage fails too.
    ASSERT_TRUE(WriteFile(path, Bytes(good.begin(), good.end() - 4)));
    EXPECT_EQ(KitLoadImage(path.c_str()), -1);

    const Bytes rle = EncodeBmp(Rle8Picture());
    EXPECT_EQ(FromMemory(Bytes(rle.begin(), rle.end() - 12)), -1) << "an RLE stream cut before its last row";
    EXPECT_EQ(FromMemory(Bytes(rle.begin(), rle.end() - 6)), -1) << "an RLE literal group cut short";

    // Each call patches a fresh copy of the good file, so every hostile case carries only its own
    // change.
    auto patched = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        Bytes b = good;
        size_t i = at;
        for (uint8_t v : bytes) b[i++] = v;
        return b;
    };
    struct Hostile {
        const char* name;
        Bytes bytes;
    };
    // Fields are little-endian: 18 width, 22 height, 10 pixel offset, 14 header size, 28 bits per
    // pixel, 30 compression; so 01 40 is 16385, 28 23 is 9000, F9 FF FF FF is -7, and 00 00 00 80
    // is -2^31, whose negation does not fit an int.
    const Hostile hostile[] = {
        {"width 0", patched(18, {0, 0, 0, 0})},
        {"width 16385", patched(18, {0x01, 0x40, 0, 0})},
        {"height -2^31", patched(22, {0, 0, 0, 0x80})},
        {"9000 x 9000", patched(18, {0x28, 0x23, 0, 0, 0x28, 0x23, 0, 0})},
        {"negative width", patched(18, {0xF9, 0xFF, 0xFF, 0xFF})},
        {"pixel offset past the end", patched(10, {0xFF, 0xFF, 0, 0})},
        {"pixel offset inside the header", patched(10, {20, 0, 0, 0})},
        {"header size past the end", patched(14, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"2 bits per pixel", patched(28, {2, 0})},
        {"RLE8 on a 24-bit image", patched(30, {1, 0, 0, 0})},
        {"unknown compression", patched(30, {9, 0, 0, 0})},
        {"not a BMP", patched(0, {'B', 'N'})},
    };
    for (const Hostile& c : hostile) EXPECT_EQ(FromMemory(c.bytes), -1) << c.name;

    // Indices past a short palette read as black, never past its end.
    BmpLayout shortPalette;
    // The values are x * 80, giving 0, 80, 160 and 240; only index 0 lies in the two-entry
    // palette, so pixel 3 reads as black.
    shortPalette.w = 4;
    shortPalette.h = 1;
    shortPalette.bpp = 8;
    shortPalette.palette = {0x123456, 0x654321};
    shortPalette.value = [](int x, int) { return uint32_t(x * 80); };
    const ImageHandle img = FromMemory(EncodeBmp(shortPalette));
    ASSERT_GT(img, 0);
    EXPECT_EQ(PixelAt(img, 0, 0), 0xFF123456u);
    EXPECT_EQ(PixelAt(img, 3, 0), 0xFF000000u);
}

} // namespace
