// Strips, mirrored loads, images from memory, the life of loaded handles and pictures read ahead.
#include "kit/kit_internal.h"
#include "tests/kit/image_test_files.h"
#include "tests/support/harness.h"

#include <gtest/gtest.h>

namespace {

using namespace imagetest;
using KitImageLoaders = vqtest::HeadlessTest;

// Every pixel of the sheet tells where it is.
uint32_t SheetPixel(int x, int y)
{
    return 0xFF000000u | uint32_t(x * 6 + 1) << 16 | uint32_t(y * 8 + 1) << 8 | 0x40;
}

constexpr int kSheetW = 40;
constexpr int kSheetH = 30;

std::string WriteSheet(const char* name)
{
    BmpLayout s;
    s.w = kSheetW;
    s.h = kSheetH;
    s.value = [](int x, int y) { return SheetPixel(x, y) & 0xFFFFFF; };
    const std::string path = vqtest::OutputPath(name);
    EXPECT_TRUE(WriteFile(path, EncodeBmp(s)));
    return path;
}

struct Cut {
    int cells, perRow, rows, w, h;
};

// The cell shows the sheet's rectangle at ((k mod perRow) w, (k div perRow) h), flipped when mirrored.
void ExpectCells(const Cut& cut, const ImageHandle* handles, bool mirrored)
{
    for (int k = 0; k < cut.cells; ++k) {
        ASSERT_GT(handles[k], 0) << "cell " << k;
        int w = 0, h = 0;
        EXPECT_EQ(KitGetImageSize(handles[k], &w, &h), 0);
        EXPECT_EQ(w, cut.w);
        EXPECT_EQ(h, cut.h);
        const int x0 = (k % cut.perRow) * cut.w;
        const int y0 = (k / cut.perRow) * cut.h;
        int wrong = 0;
        for (int y = 0; y < cut.h; ++y)
            for (int x = 0; x < cut.w; ++x) {
                const int sx = mirrored ? x0 + cut.w - 1 - x : x0 + x;
                if (PixelAt(handles[k], x, y) != SheetPixel(sx, y0 + y)) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << "cell " << k;
    }
}

TEST_F(KitImageLoaders, OneFileCutThreeWays)
{
    const std::string path = WriteSheet("image_sheet.bmp");
    const Cut cuts[] = {
        {8, 4, 2, 10, 15}, // covers the sheet exactly
        {5, 2, 3, 8, 8},   // a corner only, last row half full
        {1, 1, 1, 16, 16}, // one cell
        {3, 1, 8, 40, 10}, // a vertical strip; `rows` larger than the cells need
        {2, 5, 1, 10, 30}, // fewer cells than one row holds
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(testing::Message() << cut.cells << " cells " << cut.w << "x" << cut.h);
        std::vector<ImageHandle> handles(size_t(cut.cells), 0);
        ASSERT_EQ(KitLoadImageStrip(path.c_str(), cut.cells, cut.perRow, cut.rows, cut.w, cut.h, handles.data()), 0);
        ExpectCells(cut, handles.data(), false);
        EXPECT_FALSE(HasAlpha(handles[0]));
    }
}

TEST_F(KitImageLoaders, MirroredStripFlipsEachCell)
{
    const std::string path = WriteSheet("image_sheet_mirrored.bmp");
    const Cut cut = {6, 3, 2, 12, 10}; // leaves 4 columns uncovered on the right
    std::vector<ImageHandle> handles(6, 0);
    ASSERT_EQ(KitLoadMirroredImageStrip(path.c_str(), cut.cells, cut.perRow, cut.rows, cut.w, cut.h, handles.data()), 0);
    ExpectCells(cut, handles.data(), true);

    const ImageHandle whole = KitLoadMirroredImage(path.c_str());
    ASSERT_GT(whole, 0);
    EXPECT_EQ(PixelAt(whole, 0, 5), SheetPixel(kSheetW - 1, 5));
    EXPECT_EQ(PixelAt(whole, kSheetW - 1, 29), SheetPixel(0, 29));
}

TEST_F(KitImageLoaders, ACellOutsideTheImageFailsTheWholeLoad)
{
    const std::string path = WriteSheet("image_sheet_bad_cuts.bmp");
    const Cut bad[] = {
        {9, 4, 3, 10, 15},  // the ninth cell starts a third row below the sheet
        {2, 2, 1, 21, 10},  // two cells side by side are wider than the sheet
        {1, 1, 1, 41, 1},   // one cell too wide
        {1, 1, 1, 1, 31},   // one cell too tall
        {0, 1, 1, 8, 8},    // no cells
        {4, 0, 1, 8, 8},    // no cells per row
        {4, 4, 1, 0, 8},    // empty cells
        {4, 4, 1, 8, -8},
        {3, 1, 3, 8, 0x40000000}, // rows whose offsets overflow an int
    };
    const int before = kit::Images().LiveCount();
    for (const Cut& cut : bad) {
        SCOPED_TRACE(testing::Message() << cut.cells << " cells, " << cut.perRow << " per row, " << cut.w << "x" << cut.h);
        std::vector<ImageHandle> handles(size_t(std::max(cut.cells, 1)), 12345);
        EXPECT_EQ(KitLoadImageStrip(path.c_str(), cut.cells, cut.perRow, cut.rows, cut.w, cut.h, handles.data()), -1);
        if (cut.cells > 0) {
            for (ImageHandle h : handles) EXPECT_EQ(h, -1);
        }
    }
    EXPECT_EQ(kit::Images().LiveCount(), before) << "a failed strip leaves no handles behind";

    ImageHandle handles[4] = {1, 2, 3, 4};
    EXPECT_EQ(KitLoadImageStrip(vqtest::OutputPath("image_missing.bmp").c_str(), 4, 4, 1, 8, 8, handles), -1);
    for (ImageHandle h : handles) EXPECT_EQ(h, -1);
    EXPECT_EQ(KitLoadImageStrip(path.c_str(), 4, 4, 1, 8, 8, nullptr), -1);
}

// The shield picture arrives as a bottom-up 32-bit BMP whose fourth byte is undefined.
Bytes ShieldBmp(int fourthByteSeed)
{
    BmpLayout s;
    s.w = 240;
    s.h = 240;
    s.bpp = 32;
    s.value = [fourthByteSeed](int x, int y) {
        const uint32_t junk = uint32_t(x * 31 + y * 17 + fourthByteSeed) & 0xFF;
        return (junk << 24) | (SheetPixel(x % 40, y % 30) & 0xFFFFFF);
    };
    return EncodeBmp(s);
}

TEST_F(KitImageLoaders, MemoryBmpIgnoresTheFourthByte)
{
    const Bytes bmp = ShieldBmp(0);
    ASSERT_EQ(bmp.size(), 230454u);
    const ImageHandle img = KitCreateImageFromMemory(bmp.data(), int(bmp.size()), nullptr, 0);
    ASSERT_GT(img, 0);
    EXPECT_FALSE(HasAlpha(img)) << "drawn with transparency, its black background is keyed";
    int wrong = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 240; ++x) wrong += PixelAt(img, x, y) != SheetPixel(x % 40, y % 30);
    EXPECT_EQ(wrong, 0);

    // The same picture with other junk is the same image.
    const Bytes other = ShieldBmp(99);
    const ImageHandle img2 = KitCreateImageFromMemory(other.data(), int(other.size()), nullptr, 0);
    ASSERT_GT(img2, 0);
    EXPECT_EQ(PixelAt(img2, 17, 201), PixelAt(img, 17, 201));
}

TEST_F(KitImageLoaders, MemoryImageTakesAlphaFromASecondImage)
{
    BmpLayout picture;
    picture.w = 3;
    picture.h = 2;
    picture.value = [](int x, int y) { return SheetPixel(x, y) & 0xFFFFFF; };
    BmpLayout mask = picture;
    mask.bpp = 8;
    for (uint32_t i = 0; i < 256; ++i) mask.palette.push_back(i * 0x010101u);
    mask.value = [](int x, int y) { return uint32_t(x * 100 + y * 20); };
    const Bytes p = EncodeBmp(picture), m = EncodeBmp(mask);

    const ImageHandle img = KitCreateImageFromMemory(p.data(), int(p.size()), m.data(), int(m.size()));
    ASSERT_GT(img, 0);
    EXPECT_TRUE(HasAlpha(img));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(PixelAt(img, x, y), (uint32_t(x * 100 + y * 20) << 24) | (SheetPixel(x, y) & 0xFFFFFF));

    BmpLayout wrongSize = mask;
    wrongSize.w = 4;
    const Bytes bad = EncodeBmp(wrongSize);
    EXPECT_EQ(KitCreateImageFromMemory(p.data(), int(p.size()), bad.data(), int(bad.size())), -1);
    EXPECT_EQ(KitCreateImageFromMemory(p.data(), int(p.size()), p.data(), 10), -1) << "a broken alpha image";
}

TEST_F(KitImageLoaders, StaleAndDeletedHandlesReachNothing)
{
    const std::string path = WriteSheet("image_sheet_handles.bmp");
    ImageHandle cells[4];
    ASSERT_EQ(KitLoadImageStrip(path.c_str(), 4, 4, 1, 10, 10, cells), 0);
    const ImageHandle whole = KitLoadImage(path.c_str());
    ASSERT_GT(whole, 0);

    // Deleting one cell leaves its neighbours, which share the pixels, intact.
    EXPECT_EQ(KitDeleteHandle(cells[1]), 0);
    EXPECT_EQ(KitDeleteHandle(cells[1]), -1);
    int w = -1, h = -1;
    EXPECT_EQ(KitGetImageSize(cells[1], &w, &h), -1);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(PixelAt(cells[2], 3, 4), SheetPixel(23, 4));

    // A sub-image keeps its pixels after its parent is gone.
    const ImageHandle sub = KitCreateSubImage(2, 3, 4, 4, cells[3]);
    ASSERT_GT(sub, 0);
    EXPECT_EQ(KitDeleteHandle(cells[3]), 0);
    EXPECT_EQ(PixelAt(sub, 1, 1), SheetPixel(33, 4));

    // After "delete every image" no old number reaches the images loaded next.
    const std::vector<ImageHandle> old = {cells[0], cells[2], whole, sub};
    EXPECT_EQ(KitDeleteAllImages(), 0);
    std::vector<ImageHandle> fresh;
    for (int i = 0; i < 8; ++i) fresh.push_back(KitLoadImage(path.c_str()));
    for (ImageHandle o : old) {
        EXPECT_EQ(KitGetImageSize(o, &w, &h), -1);
        EXPECT_EQ(KitDeleteHandle(o), -1);
        for (ImageHandle f : fresh) EXPECT_NE(o, f);
    }
    for (ImageHandle f : fresh) EXPECT_GT(f, 0);
}

// A stage start loads its pictures again over themselves: the picture a handle still shows is not decoded nor
// held a second time, while a file written anew under the same name is.
TEST_F(KitImageLoaders, APictureLoadedAgainWhileShownSharesItsPixels)
{
    const std::string path = WriteSheet("image_sheet_again.bmp");
    const ImageHandle first = KitLoadImage(path.c_str());
    ImageHandle cells[4];
    ASSERT_EQ(KitLoadImageStrip(path.c_str(), 4, 4, 1, 10, 10, cells), 0);
    const ImageHandle again = KitLoadImage(path.c_str());
    const ImageHandle mirrored = KitLoadMirroredImage(path.c_str());
    ASSERT_GT(first, 0);
    ASSERT_GT(again, 0);
    ASSERT_NE(first, again);
    EXPECT_EQ(kit::GetImage(again)->store, kit::GetImage(first)->store);
    EXPECT_EQ(kit::GetImage(cells[2])->store, kit::GetImage(first)->store);
    EXPECT_NE(kit::GetImage(mirrored)->store, kit::GetImage(first)->store) << "a mirrored load is its own picture";
    EXPECT_EQ(PixelAt(mirrored, 0, 0), SheetPixel(kSheetW - 1, 0));

    EXPECT_EQ(KitDeleteHandle(first), 0);
    EXPECT_EQ(PixelAt(again, 7, 9), SheetPixel(7, 9)) << "the other handle keeps the pixels";

    // The same name with other bytes: the new picture, while the old one still shows the old.
    BmpLayout other;
    other.w = 8;
    other.h = 8;
    other.value = [](int, int) { return 0x123456u; };
    ASSERT_TRUE(WriteFile(path, EncodeBmp(other)));
    const ImageHandle rewritten = KitLoadImage(path.c_str());
    ASSERT_GT(rewritten, 0);
    EXPECT_EQ(PixelAt(rewritten, 3, 3), 0xFF123456u);
    EXPECT_EQ(PixelAt(again, 7, 9), SheetPixel(7, 9));
    // Written anew at the same size, only the bytes tell the pictures apart.
    other.value = [](int x, int) { return x == 5 ? 0x654321u : 0x123456u; };
    ASSERT_TRUE(WriteFile(path, EncodeBmp(other)));
    const ImageHandle sameSize = KitLoadImage(path.c_str());
    ASSERT_GT(sameSize, 0);
    EXPECT_EQ(PixelAt(sameSize, 5, 2), 0xFF654321u);
    EXPECT_EQ(PixelAt(rewritten, 5, 2), 0xFF123456u);

    // A loaded picture is read-only: a screen capture into it is refused.
    EXPECT_EQ(KitCaptureScreen(0, 0, 8, 8, rewritten), -1);
    EXPECT_EQ(PixelAt(rewritten, 3, 3), 0xFF123456u);
}

} // namespace

namespace {

// A few bytes of run-length data may declare any size: every decoder refuses a size past the kit's limits
// (4096 on a side, 4096 x 2048 pixels) from the header alone, and takes one at the limits.
TEST_F(KitImageLoaders, SizesPastTheLimitsAreRefusedFromTheHeader)
{
    struct Case {
        int w, h;
        bool allowed;
    };
    const Case cases[] = {
        {4096, 2048, true}, {2048, 4096, true}, {4097, 1, false}, {1, 4097, false},
        {4096, 2049, false}, {2049, 4096, false}, {8192, 8192, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        BmpLayout bmp;
        bmp.w = c.w;
        bmp.h = c.h;
        bmp.bpp = 8;
        bmp.compression = 1;
        bmp.palette = {0x000000, 0xFFFFFF};
        bmp.rle = {0, 1}; // end of bitmap at once: the rest stays black
        const ImageHandle fromBmp = FromMemory(EncodeBmp(bmp));
        EXPECT_EQ(fromBmp > 0, c.allowed) << "RLE8 BMP";
        if (fromBmp > 0) KitDeleteHandle(fromBmp);

        PngFile png;
        png.w = c.allowed ? c.w : 1;
        png.h = c.allowed ? c.h : 1;
        png.colourType = 0;
        png.depth = 1;
        png.sample = [](int, int) { return Samples{0, 0, 0, 0}; };
        Bytes file = EncodePng(png);
        // Past the limits only the header says so; the tiny pixel data is left as it is.
        for (int i = 0; i < 4; ++i) {
            file[16 + size_t(i)] = uint8_t(uint32_t(c.w) >> (24 - 8 * i));
            file[20 + size_t(i)] = uint8_t(uint32_t(c.h) >> (24 - 8 * i));
        }
        const uint32_t crc = Crc32(file.data() + 12, 17);
        for (int i = 0; i < 4; ++i) file[29 + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
        const ImageHandle fromPng = FromMemory(file);
        EXPECT_EQ(fromPng > 0, c.allowed) << "PNG";
        if (fromPng > 0) KitDeleteHandle(fromPng);
    }
}

} // namespace

namespace {

// The start-up reads its pictures ahead on worker threads; what the loads hand out must not change: the same
// pixels, the same handle slots in the same order, the same -1 and the same words for a missing and a damaged
// file, and nothing told before the load that meets the problem.
struct LoadRun {
    std::vector<ImageHandle> handles;
    std::vector<std::vector<uint32_t>> pixels;
    std::string told;      // what the loads reported
    std::string toldAhead; // what was reported before the first load
};

class KitImagePreload : public KitImageLoaders {
protected:
    void SetUp() override
    {
        KitImageLoaders::SetUp();
        sheet_ = WriteSheet("preload_sheet.bmp");
        PngFile png;
        png.w = 23;
        png.h = 17;
        png.colourType = 6;
        png.sample = [](int x, int y) { return Samples{uint16_t(x * 11), uint16_t(y * 15), 77, uint16_t(x + y * 9)}; };
        glow_ = vqtest::OutputPath("preload_glow.png");
        ASSERT_TRUE(WriteFile(glow_, EncodePng(png)));
        Bytes damaged = EncodePng(png);
        damaged[damaged.size() - 20] ^= 0x5A; // inside the image data: its checksum no longer fits
        damaged_ = vqtest::OutputPath("preload_damaged.png");
        ASSERT_TRUE(WriteFile(damaged_, damaged));
        missing_ = vqtest::OutputPath("preload_missing.png");
        unused_ = vqtest::OutputPath("preload_unused.bmp");
        BmpLayout small;
        small.w = 4;
        small.h = 4;
        small.value = [](int, int) { return 0x334455u; };
        ASSERT_TRUE(WriteFile(unused_, EncodeBmp(small)));
    }

    // A start-up's pattern: a probe loaded and dropped, a picture loaded again over itself, strips, and the two
    // files that fail between good ones.
    LoadRun Run(bool ahead)
    {
        LoadRun run;
        KitDeleteAllImages();
        KitResetAssetProblems();
        testing::internal::CaptureStderr();
        if (ahead) {
            const char* const list[] = {damaged_.c_str(), sheet_.c_str(), missing_.c_str(), glow_.c_str(),
                                        unused_.c_str()};
            EXPECT_EQ(KitPreloadImages(list, 5), 0);
        }
        const ImageHandle probe = KitLoadImage(glow_.c_str());
        run.toldAhead = testing::internal::GetCapturedStderr();
        testing::internal::CaptureStderr();
        run.handles.push_back(probe);
        KitDeleteHandle(probe);
        run.handles.push_back(KitLoadImage(missing_.c_str()));
        ImageHandle cells[4];
        KitLoadImageStrip(sheet_.c_str(), 4, 2, 2, 20, 15, cells);
        run.handles.insert(run.handles.end(), cells, cells + 4);
        run.handles.push_back(KitLoadImage(damaged_.c_str()));
        const ImageHandle first = KitLoadImage(glow_.c_str());
        run.handles.push_back(first);
        run.handles.push_back(KitLoadImage(glow_.c_str()));
        KitDeleteHandle(first);
        run.handles.push_back(KitLoadImage(sheet_.c_str()));
        if (ahead) KitEndImagePreload();
        run.told = testing::internal::GetCapturedStderr();
        for (ImageHandle h : run.handles) {
            std::vector<uint32_t> px;
            int w = 0, hgt = 0;
            if (KitGetImageSize(h, &w, &hgt) == 0)
                for (int y = 0; y < hgt; ++y)
                    for (int x = 0; x < w; ++x) px.push_back(PixelAt(h, x, y));
            run.pixels.push_back(std::move(px));
        }
        return run;
    }

    static int Slot(ImageHandle h)
    {
        kit::HandleKind kind;
        int generation = 0, slot = -1;
        return kit::SplitHandle(h, &kind, &generation, &slot) ? slot : -1;
    }

    std::string sheet_, glow_, damaged_, missing_, unused_;
};

TEST_F(KitImagePreload, LoadsHandOutWhatTheyWouldOneByOne)
{
    // Twice each way in one sitting: a second preload starts from what the first left. The first run only
    // brings the handle table to the state every later run starts from (its free slots, in their order).
    Run(false);
    const LoadRun alone = Run(false);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const LoadRun ahead = Run(true);
        const KitImagePreloadCounts counts = KitTestImagePreloadCounts();
        EXPECT_EQ(counts.readHere, 2) << "only the missing and the damaged file are read by their loads";
        EXPECT_EQ(counts.readAhead, 5);
        EXPECT_EQ(counts.unused, 1) << "the file no load asked for";
        EXPECT_EQ(ahead.toldAhead, "") << "a problem is told by the load that meets it, not ahead of it";
        EXPECT_EQ(ahead.told, alone.told);
        ASSERT_EQ(ahead.handles.size(), alone.handles.size());
        for (size_t i = 0; i < alone.handles.size(); ++i) {
            SCOPED_TRACE("load " + std::to_string(i));
            EXPECT_EQ(ahead.handles[i] == -1, alone.handles[i] == -1);
            EXPECT_EQ(Slot(ahead.handles[i]), Slot(alone.handles[i]));
            EXPECT_EQ(ahead.pixels[i], alone.pixels[i]);
        }
        const LoadRun again = Run(false);
        EXPECT_EQ(again.told, alone.told) << "after the preload the loads read their files themselves";
        EXPECT_EQ(again.pixels, alone.pixels);
    }
    EXPECT_NE(alone.told.find("preload_missing.png: the file cannot be found or read"), std::string::npos) << alone.told;
    EXPECT_NE(alone.told.find("preload_damaged.png: damaged or unsupported image data"), std::string::npos) << alone.told;
    EXPECT_EQ(alone.handles[1], -1);
    EXPECT_EQ(alone.handles[6], -1);
    EXPECT_EQ(alone.pixels[2].size(), 20u * 15u);
    EXPECT_EQ(alone.pixels[2][0], SheetPixel(0, 0));
}

} // namespace
