// PNG loading: every colour type and depth, tRNS, interlacing, has-alpha, row filters, and damaged files.
#include "kit/image/image_decode.h"
#include "tests/kit/image_test_files.h"
#include "tests/support/harness.h"

#include <gtest/gtest.h>

namespace {

using namespace imagetest;
using KitPngImages = vqtest::HeadlessTest;

struct PngCase {
    const char* name;
    int colourType;
    int depth;
    bool interlace;
    bool trns;
    bool expectAlpha;
};

int PaletteSize(int depth)
{
    // Depths 1, 2 and 4 give full palettes of 2, 4 and 16 entries, while depth 8 gives 200
    // entries, fewer than its 256 possible indices.
    return depth == 8 ? 200 : 1 << depth; // 8-bit: a palette shorter than the index range
}

// Each channel's sample comes from one formula, so the encoder and Expected both see the same
// values. For example, at (1, 1) channel 0 is 37 + 91 + 11 = 139, which is 139 at depth 8, 3 at
// depth 2, and 139 * 257 = 0x8B8B at depth 16.
Samples Pattern(const PngCase& c, int x, int y)
{
    Samples s{};
    for (int ch = 0; ch < 4; ++ch) {
        const int raw = x * 37 + y * 91 + ch * 53 + 11;
        // Palette indices are taken modulo the palette size, so every index names an entry that
        // PLTE actually holds.
        if (c.colourType == 3) s[size_t(ch)] = uint16_t(raw % PaletteSize(c.depth));
        else if (c.depth == 16) s[size_t(ch)] = uint16_t((raw % 256) * 257);
        else s[size_t(ch)] = uint16_t(raw % (1 << c.depth));
    }
    return s;
}

uint32_t PaletteRgb(int i)
{
    // Each index gets its own RGB value, packed as 0x00RRGGBB from three multiples of the index
    // masked to a byte.
    return (uint32_t(i * 29 & 0xFF) << 16) | (uint32_t(i * 71 & 0xFF) << 8) | uint32_t(i * 113 & 0xFF);
}

// The tRNS alphas for the first palette entries; any index past the end of this table stays
// opaque.
const uint8_t kPaletteAlpha[] = {0, 64, 128, 200, 255};

// Builds the encoder input for one case: the pattern as its samples, a PLTE for palette types, and
// a tRNS chunk when the case asks for one.
PngFile MakePngFile(const PngCase& c, int w, int h)
{
    PngFile s;
    s.w = w;
    s.h = h;
    s.colourType = c.colourType;
    s.depth = c.depth;
    s.interlace = c.interlace;
    s.sample = [c](int x, int y) { return Pattern(c, x, y); };
    if (c.colourType == 3) {
        for (int i = 0; i < PaletteSize(c.depth); ++i) {
            const uint32_t rgb = PaletteRgb(i);
            s.plte.insert(s.plte.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
        }
        if (c.trns) {
            // The tRNS chunk cannot be longer than the palette: palette2 keeps 4 of the 5 alphas,
            // and palette8 keeps all 5.
            const size_t n = std::min<size_t>(sizeof kPaletteAlpha, size_t(PaletteSize(c.depth)));
            s.trns.assign(kPaletteAlpha, kPaletteAlpha + n);
        }
    } else if (c.trns) {
        // The colour of pixel (1, 1) is the transparent key, so at least one pixel is keyed.
        const Samples key = Pattern(c, 1, 1);
        // The tRNS key is one 16-bit big-endian sample for grey and three for RGB, always two
        // bytes per sample, so 8-bit keys have a zero high byte.
        for (int ch = 0; ch < (c.colourType == 0 ? 1 : 3); ++ch) {
            s.trns.push_back(uint8_t(key[size_t(ch)] >> 8));
            s.trns.push_back(uint8_t(key[size_t(ch)]));
        }
    }
    return s;
}

// Scales a sample to 8 bits. At depth 2, a value of 1 becomes 1 * 255 / 3 = 85, and at depth 4, a
// value of 7 becomes 119. At depth 16, dividing by 257 is exact because Pattern repeats its byte.
uint32_t To8(int depth, uint32_t v)
{
    if (depth == 16) return v / 257;
    if (depth == 8) return v;
    return v * 255 / ((1u << depth) - 1);
}

// Works out the straight ARGB that a decoder must produce for pixel (x, y) of a case, from the
// same pattern, key and palette the file was built from.
uint32_t Expected(const PngCase& c, int x, int y)
{
    const Samples v = Pattern(c, x, y);
    const Samples key = Pattern(c, 1, 1);
    uint32_t r = 0, g = 0, b = 0, a = 255;
    switch (c.colourType) {
    case 0:
        r = g = b = To8(c.depth, v[0]);
        // The key is compared on raw samples before scaling, as tRNS keys are matched at file
        // depth.
        if (c.trns && v[0] == key[0]) a = 0;
        break;
    case 2:
        r = To8(c.depth, v[0]);
        g = To8(c.depth, v[1]);
        b = To8(c.depth, v[2]);
        if (c.trns && v[0] == key[0] && v[1] == key[1] && v[2] == key[2]) a = 0;
        break;
    case 3: {
        const uint32_t rgb = PaletteRgb(v[0]);
        r = rgb >> 16;
        g = (rgb >> 8) & 0xFF;
        b = rgb & 0xFF;
        // The index is bounded by PaletteSize through Pattern, and only indices below 5 take a
        // table alpha.
        if (c.trns && v[0] < sizeof kPaletteAlpha) a = kPaletteAlpha[v[0]];
        break;
    }
    case 4:
        r = g = b = To8(c.depth, v[0]);
        a = To8(c.depth, v[1]);
        break;
    default:
        r = To8(c.depth, v[0]);
        g = To8(c.depth, v[1]);
        b = To8(c.depth, v[2]);
        a = To8(c.depth, v[3]);
        break;
    }
    // Alpha goes in the top byte, followed by red, green and blue.
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Every pixel of a w x h picture against the case's pattern; the first three that differ are named.
void ExpectPatternPixels(ImageHandle img, const PngCase& c, int w, int h)
{
    // Counts every mismatch; the short-circuit limits messages to the first three, and the final
    // check reports the total.
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (PixelAt(img, x, y) != Expected(c, x, y) && wrong++ < 3)
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << std::hex << PixelAt(img, x, y)
                              << " expected " << Expected(c, x, y);
    EXPECT_EQ(wrong, 0);
}

// expectAlpha is true exactly for cases with tRNS or with colour type 4 or 6.
const PngCase kCases[] = {
    {"grey1", 0, 1, false, false, false},
    {"grey2", 0, 2, false, false, false},
    {"grey4", 0, 4, false, false, false},
    {"grey8", 0, 8, false, false, false},
    {"grey16", 0, 16, false, false, false},
    {"grey8_trns", 0, 8, false, true, true},
    {"grey2_trns", 0, 2, false, true, true},
    {"grey16_trns", 0, 16, false, true, true},
    {"rgb8", 2, 8, false, false, false},
    {"rgb16", 2, 16, false, false, false},
    {"rgb8_trns", 2, 8, false, true, true},
    {"rgb16_trns", 2, 16, false, true, true},
    {"palette1", 3, 1, false, false, false},
    {"palette2", 3, 2, false, false, false},
    {"palette4", 3, 4, false, false, false},
    {"palette8", 3, 8, false, false, false},
    {"palette8_trns", 3, 8, false, true, true},
    {"palette2_trns", 3, 2, false, true, true},
    {"grey_alpha8", 4, 8, false, false, true},
    {"grey_alpha16", 4, 16, false, false, true},
    {"rgba8", 6, 8, false, false, true},
    {"rgba16", 6, 16, false, false, true},
    {"interlaced_rgba8", 6, 8, true, false, true},
    {"interlaced_palette4_trns", 3, 4, true, true, true},
    {"interlaced_grey1", 0, 1, true, false, false},
    {"interlaced_rgb16", 2, 16, true, false, false},
};

TEST_F(KitPngImages, EveryColourTypeDecodesToStraightArgb)
{
    // Odd sizes so sub-byte rows end mid-byte and every interlace pass has a ragged edge.
    const int w = 13, h = 11;
    // At width 13, the first Adam7 pass holds (13 + 7) / 8 = 2 pixels per row, and a grey1 row
    // fills one byte and 5 bits of the next.
    for (const PngCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const ImageHandle img = FromMemory(EncodePng(MakePngFile(c, w, h)));
        ASSERT_GT(img, 0);
        int iw = 0, ih = 0;
        EXPECT_EQ(KitGetImageSize(img, &iw, &ih), 0);
        EXPECT_EQ(iw, w);
        EXPECT_EQ(ih, h);
        // Only images with a tRNS chunk or an alpha channel should report alpha.
        EXPECT_EQ(HasAlpha(img), c.expectAlpha);
        ExpectPatternPixels(img, c, w, h);
        EXPECT_EQ(KitDeleteHandle(img), 0);
    }
}

// Every row filter, on rows of one pixel and longer, as the plain RGB and RGBA files and the others take them.
TEST_F(KitPngImages, EveryRowFilterDecodesToTheSamePixels)
{
    // One case of each layout the row filters act on differently: 1, 3, 4 and 6 bytes per pixel,
    // 16-bit samples, interlacing and a tRNS key.
    const PngCase cases[] = {
        {"rgb8", 2, 8, false, false, false},         {"rgba8", 6, 8, false, false, true},
        {"grey8", 0, 8, false, false, false},        {"palette8", 3, 8, false, false, false},
        {"rgb16", 2, 16, false, false, false},       {"interlaced_rgba8", 6, 8, true, false, true},
        {"rgb8_trns", 2, 8, false, true, true},
    };
    for (const PngCase& c : cases)
        for (int w : {1, 2, 5, 19}) {
            SCOPED_TRACE(std::string(c.name) + " width " + std::to_string(w));
            const int h = 11;
            PngFile file = MakePngFile(c, w, h);
            // Rows cycle through all five filter types. The offset by width starts each width on a
            // different type: width 1 starts on Sub, and width 5 starts on None.
            file.filter = [w](int row) { return (row + w) % 5; };
            const ImageHandle img = FromMemory(EncodePng(file));
            ASSERT_GT(img, 0);
            ExpectPatternPixels(img, c, w, h);
            KitDeleteHandle(img);
        }

    // Samples that jump about, so the Paeth and average predictors meet every tie, wrap and large step.
    PngFile noisy;
    // A 23 x 17 RGBA file at the default depth of 8 with no filter set, so each loop turn below
    // chooses one filter for every row.
    noisy.w = 23;
    noisy.h = 17;
    noisy.colourType = 6;
    auto noise = [](int x, int y, int ch) {
        uint32_t v = uint32_t(x * 73856093) ^ uint32_t(y * 19349663) ^ uint32_t(ch * 83492791);
        v ^= v >> 13;
        v *= 0x5bd1e995u;
        // On every third row, alpha is masked to 0 or 0x80, which leaves runs of equal bytes among
        // the random ones.
        return uint16_t((v ^ (v >> 15)) & (ch == 3 && y % 3 == 0 ? 0x80 : 0xFF));
    };
    // Captures noise by reference, which holds because the lambda is only called inside this test
    // while noise lives.
    noisy.sample = [&](int x, int y) { return Samples{noise(x, y, 0), noise(x, y, 1), noise(x, y, 2), noise(x, y, 3)}; };
    for (int filter = 0; filter < 5; ++filter) {
        SCOPED_TRACE("filter " + std::to_string(filter));
        noisy.filter = [filter](int) { return filter; };
        const ImageHandle img = FromMemory(EncodePng(noisy));
        ASSERT_GT(img, 0);
        int wrong = 0;
        for (int y = 0; y < noisy.h; ++y)
            for (int x = 0; x < noisy.w; ++x) {
                // At 8-bit RGBA the samples pass through unchanged, so the expected ARGB is built
                // straight from noise.
                const uint32_t want = (uint32_t(noise(x, y, 3)) << 24) | (uint32_t(noise(x, y, 0)) << 16) |
                                      (uint32_t(noise(x, y, 1)) << 8) | noise(x, y, 2);
                if (PixelAt(img, x, y) != want && wrong++ < 3)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << std::hex << PixelAt(img, x, y)
                                  << " expected " << want;
            }
        EXPECT_EQ(wrong, 0);
        KitDeleteHandle(img);
    }
}

// Files whose chunks or data are not quite clean end as libpng ends them, decoded alike or refused alike.
TEST_F(KitPngImages, UncleanFilesEndAsTheGeneralReaderEndsThem)
{
    const PngCase rgba = {"rgba8", 6, 8, false, false, true};
    PngFile layout = MakePngFile(rgba, 6, 5);
    // The five rows use filters 0 to 4, so the clean file exercises every row filter.
    layout.filter = [](int row) { return row % 5; };
    const Bytes good = EncodePng(layout);
    // Skips the 8-byte signature and the 25-byte IHDR chunk (4 length bytes, 4 type bytes, a
    // 13-byte body and a 4-byte CRC). An RGBA file without tRNS has no chunk between IHDR and
    // IDAT.
    const size_t afterHeader = 8 + 25;
    const size_t idatAt = afterHeader;
    const size_t idatLength = (size_t(good[idatAt]) << 24) | (size_t(good[idatAt + 1]) << 16) |
                              (size_t(good[idatAt + 2]) << 8) | good[idatAt + 3];
    // Skips the IDAT's length, type and CRC (12 bytes) plus its body, landing on IEND. So iendAt -
    // 1 is the last CRC byte and iendAt - 5 is the last Adler-32 byte.
    const size_t iendAt = idatAt + 12 + idatLength;
    auto chunk = [](const char* type, const Bytes& body) {
        Bytes b;
        PutChunk(b, type, body);
        return b;
    };
    auto spliced = [&](size_t at, const Bytes& insert) {
        Bytes b(good.begin(), good.begin() + long(at));
        b.insert(b.end(), insert.begin(), insert.end());
        b.insert(b.end(), good.begin() + long(at), good.end());
        return b;
    };
    // The IDAT's zlib stream rebuilt from changed rows, in a file of its own.
    auto withRows = [&](const std::function<void(Bytes&)>& change) {
        Bytes raw;
        PngFile plain = layout;
        plain.filter = nullptr;
        const Bytes file = EncodePng(plain);
        // Stored blocks: the rows follow the zlib header and the 5-byte block header.
        const Bytes z(file.begin() + long(idatAt + 8), file.begin() + long(idatAt + 8 + idatLength));
        // Two header bytes and five block-header bytes come off the front, and the Adler-32 comes
        // off the back. The 5 rows of 1 + 24 bytes make 125 bytes, which fit in one stored block.
        raw.assign(z.begin() + 7, z.end() - 4);
        change(raw);
        Bytes out(file.begin(), file.begin() + long(idatAt));
        PutChunk(out, "IDAT", ZlibStored(raw));
        PutChunk(out, "IEND", {});
        return out;
    };
    // A tEXt body with keyword "a", the zero separator and text "b". Flipping the lowest bit of
    // its CRC damages only this ancillary chunk.
    Bytes badAncillaryCrc = chunk("tEXt", {'a', 0, 'b'});
    badAncillaryCrc.back() ^= 1;
    Bytes badIdatCrc = good;
    badIdatCrc[iendAt - 1] ^= 1;
    Bytes badAdler = good;
    badAdler[iendAt - 5] ^= 1;
    Bytes splitIdat(good.begin(), good.begin() + long(idatAt));
    {
        const Bytes z(good.begin() + long(idatAt + 8), good.begin() + long(idatAt + 8 + idatLength));
        // z is the whole zlib stream, so the cut falls at an arbitrary byte inside the deflate
        // data.
        const size_t half = z.size() / 2;
        PutChunk(splitIdat, "IDAT", Bytes(z.begin(), z.begin() + long(half)));
        PutChunk(splitIdat, "IDAT", Bytes(z.begin() + long(half), z.end()));
        PutChunk(splitIdat, "IEND", {});
    }
    Bytes between = splitIdat;
    {
        // This is where the second IDAT starts in splitIdat, because z.size() equals idatLength.
        const size_t secondAt = idatAt + 12 + idatLength / 2;
        const Bytes text = chunk("tEXt", {'a', 0, 'b'});
        between.insert(between.begin() + long(secondAt), text.begin(), text.end());
    }
    struct Variant {
        const char* name;
        Bytes file;
    };
    // Each variant is built from the same clean file. The case-sensitive chunk names set whether a
    // chunk is critical, and PLTE and tRNS are added to an RGBA image, which needs neither.
    const Variant variants[] = {
        {"clean", good},
        {"IDAT in two chunks", splitIdat},
        {"ancillary chunk before the data", spliced(afterHeader, chunk("tIME", {7, 233, 1, 2, 3, 4, 5}))},
        {"ancillary chunk with a bad checksum", spliced(afterHeader, badAncillaryCrc)},
        {"unknown ancillary chunk after the data", spliced(iendAt, chunk("quIt", {1, 2, 3}))},
        {"unknown critical chunk", spliced(afterHeader, chunk("QUIT", {1}))},
        {"suggested palette", spliced(afterHeader, chunk("PLTE", {1, 2, 3, 4, 5, 6}))},
        {"transparency chunk", spliced(afterHeader, chunk("tRNS", {0, 1, 0, 2, 0, 3}))},
        {"ancillary chunk between data chunks", between},
        {"bad data checksum", badIdatCrc},
        {"bad zlib checksum", badAdler},
        {"no end chunk", Bytes(good.begin(), good.begin() + long(iendAt))},
        {"bytes after the end", spliced(good.size(), {1, 2, 3, 4})},
        {"filter type 5", withRows([](Bytes& raw) { raw[0] = 5; })},
        {"a row short", withRows([](Bytes& raw) { raw.resize(raw.size() - 25); })},
        {"a byte too many", withRows([](Bytes& raw) { raw.push_back(0); })},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        kit::Pixels general, chosen;
        const bool generalOk = kit::DecodePngWithLibpng(v.file.data(), v.file.size(), general);
        const bool chosenOk = kit::DecodePng(v.file.data(), v.file.size(), chosen);
        // Success must match in both directions, so a file libpng refuses must also be refused,
        // not just decoded alike.
        EXPECT_EQ(chosenOk, generalOk);
        EXPECT_EQ(chosen.w, general.w);
        EXPECT_EQ(chosen.h, general.h);
        EXPECT_EQ(chosen.hasAlpha, general.hasAlpha);
        EXPECT_TRUE(chosen.px == general.px);
    }
    // Ties the agreement above to known values: the clean file's pixel at column 5 of row 4, in a
    // 6-wide image, must match the pattern.
    kit::Pixels clean;
    ASSERT_TRUE(kit::DecodePng(good.data(), good.size(), clean));
    EXPECT_EQ(clean.px[size_t(4 * 6 + 5)], Expected(rgba, 5, 4));
}

TEST_F(KitPngImages, LoadsFromAFileByContentNotByName)
{
    const PngCase rgba = {"rgba8", 6, 8, false, false, true};
    const Bytes png = EncodePng(MakePngFile(rgba, 5, 4));
    // A PNG under a .bmp name is still a PNG.
    const std::string path = vqtest::OutputPath("image_png_named.bmp");
    ASSERT_TRUE(WriteFile(path, png));
    const ImageHandle img = KitLoadImage(path.c_str());
    ASSERT_GT(img, 0);
    EXPECT_TRUE(HasAlpha(img));
    EXPECT_EQ(PixelAt(img, 3, 2), Expected(rgba, 3, 2));

    // Mirroring flips each row, so column x of the 5-wide image shows column 4 - x.
    const ImageHandle mirrored = KitLoadMirroredImage(path.c_str());
    ASSERT_GT(mirrored, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(PixelAt(mirrored, x, y), Expected(rgba, 4 - x, y));

    // A missing file and a null path both give the -1 failure handle, for both loaders.
    EXPECT_EQ(KitLoadImage(vqtest::OutputPath("image_no_such_file.png").c_str()), -1);
    EXPECT_EQ(KitLoadImage(nullptr), -1);
    EXPECT_EQ(KitLoadMirroredImage(nullptr), -1);
}

// Cutting a valid file anywhere, or damaging it, fails cleanly.
TEST_F(KitPngImages, DamagedFilesFail)
{
    const PngCase rgb = {"rgb8", 2, 8, false, false, false};
    const Bytes good = EncodePng(MakePngFile(rgb, 9, 7));
    // Guards the cuts below, so their failures come from the truncation alone.
    ASSERT_GT(FromMemory(good), 0);

    // The cuts fall inside the signature, just after it, inside IHDR, just after IHDR, in the
    // middle, and just before IEND (missing the IDAT CRC's last byte) or one byte from the end.
    for (size_t cut : {size_t(0), size_t(7), size_t(8), size_t(20), size_t(33), good.size() / 2, good.size() - 13,
                       good.size() - 1}) {
        const Bytes part(good.begin(), good.begin() + long(cut));
        EXPECT_EQ(FromMemory(part), -1) << "cut at " << cut << " of " << good.size();
    }
    const std::string path = vqtest::OutputPath("image_png_truncated.png");
    // The same truncation must also fail through the file path, not only from memory.
    ASSERT_TRUE(WriteFile(path, Bytes(good.begin(), good.begin() + long(good.size() / 2))));
    EXPECT_EQ(KitLoadImage(path.c_str()), -1);

    Bytes badCrc = good;
    badCrc[29] ^= 0xFF; // the IHDR checksum
    EXPECT_EQ(FromMemory(badCrc), -1);

    struct Header {
        const char* name;
        int w, h;
    };
    for (const Header& bad : {Header{"zero width", 0, 4}, Header{"too wide", 16385, 1},
                              Header{"too many pixels", 9000, 9000}}) {
        // The file is encoded at 1 x 1, so only the IHDR claims the larger size, and the refusal
        // cannot come from missing data. The two assignments below change nothing.
        PngFile s = MakePngFile(rgb, 1, 1);
        s.w = 1;
        s.h = 1;
        Bytes png = EncodePng(s);
        // Rewrite the size in IHDR and fix its checksum, leaving the tiny pixel data as it is.
        for (int i = 0; i < 4; ++i) {
            // Width and height are big-endian at bytes 16 and 20, after the 8-byte signature and
            // the chunk's length and type.
            png[16 + size_t(i)] = uint8_t(uint32_t(bad.w) >> (24 - 8 * i));
            png[20 + size_t(i)] = uint8_t(uint32_t(bad.h) >> (24 - 8 * i));
        }
        // The checksum covers the type and the 13-byte body (17 bytes from offset 12), and is
        // stored at offset 29.
        const uint32_t crc = Crc32(png.data() + 12, 17);
        for (int i = 0; i < 4; ++i) png[29 + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
        EXPECT_EQ(FromMemory(png), -1) << bad.name;
    }

    const PngCase pal = {"palette8", 3, 8, false, false, false};
    PngFile noPalette = MakePngFile(pal, 4, 4);
    // EncodePng writes PLTE only when the palette is non-empty, so clearing it drops the chunk.
    noPalette.plte.clear();
    EXPECT_EQ(FromMemory(EncodePng(noPalette)), -1) << "a palette image without PLTE";

    // Null data, zero length and negative length are each refused with -1.
    EXPECT_EQ(KitCreateImageFromMemory(nullptr, 10, nullptr, 0), -1);
    EXPECT_EQ(KitCreateImageFromMemory(good.data(), 0, nullptr, 0), -1);
    EXPECT_EQ(KitCreateImageFromMemory(good.data(), -5, nullptr, 0), -1);
}

TEST_F(KitPngImages, PaletteIndexBeyondThePaletteDoesNotReadPastIt)
{
    const PngCase pal = {"palette4", 3, 4, false, false, false};
    PngFile s = MakePngFile(pal, 16, 1);
    // Twelve bytes keep four RGB entries, while the 16 pixels use indices 0 to 15.
    s.plte.resize(3 * 4); // four entries, indices up to 15
    s.sample = [](int x, int) { return Samples{uint16_t(x), 0, 0, 0}; };
    const ImageHandle img = FromMemory(EncodePng(s));
    // libpng may refuse such a file or show the missing entries as black; either way no crash.
    if (img > 0) {
        // Index 0 is inside the palette and there is no tRNS, so the pixel must be opaque with
        // PaletteRgb(0).
        EXPECT_EQ(PixelAt(img, 0, 0), 0xFF000000u | PaletteRgb(0));
    }
}

} // namespace
