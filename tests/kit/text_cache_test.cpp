// Text drawn again from kept runs: the very pixels of a first draw, never another font's or face's, and the
// kept runs stay within their bounds.
#include "tests/kit/text_test_util.h"
#include "kit/text/text_internal.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace textcache {
namespace {

using texttest::CanvasCopy;
using texttest::FillCanvas;
using texttest::Sjis;
using texttest::TextTest;

constexpr uint32_t kSlate = 0x304050;

struct DrawCase {
    const char* what;
    int x, y;
    double sx, sy;
    uint32_t colour, edgeColour;
    int clip[4];
    bool vertical;
    bool otherText;
    int alpha; // 255: no blending
};

// Each row differs from the one before in one thing a kept run could wrongly be reused across.
constexpr DrawCase kCases[] = {
    {"first draw", 100, 100, 1.0, 1.0, 0xFFFFFF, 0x000000, {0, 0, 800, 600}, false, false, 255},
    {"another colour", 100, 100, 1.0, 1.0, 0xFF4040, 0x000000, {0, 0, 800, 600}, false, false, 255},
    {"another edge colour", 100, 100, 1.0, 1.0, 0xFF4040, 0x00FFFF, {0, 0, 800, 600}, false, false, 255},
    {"another place", 237, 411, 1.0, 1.0, 0xFF4040, 0x00FFFF, {0, 0, 800, 600}, false, false, 255},
    {"shrunk", 237, 411, 0.6, 0.5, 0xFF4040, 0x00FFFF, {0, 0, 800, 600}, false, false, 255},
    {"grown", 240, 300, 1.44, 0.864, 0xFF4040, 0x00FFFF, {0, 0, 800, 600}, false, false, 255},
    {"clipped to a band of rows", 240, 300, 1.44, 0.864, 0xFF4040, 0x00FFFF, {0, 308, 800, 318}, false, false, 255},
    {"another band", 240, 300, 1.44, 0.864, 0xFF4040, 0x00FFFF, {0, 312, 800, 325}, false, false, 255},
    {"the band, moved down", 240, 303, 1.44, 0.864, 0xFF4040, 0x00FFFF, {0, 312, 800, 325}, false, false, 255},
    {"cut by the left edge", -30, 50, 1.0, 0.6, 0xFF4040, 0x00FFFF, {0, 0, 800, 600}, false, false, 255},
    {"another string", -30, 50, 1.0, 0.6, 0xFF4040, 0x00FFFF, {0, 0, 800, 600}, false, true, 255},
    {"written in a column", 600, 20, 1.0, 1.0, 0xFF4040, 0x00FFFF, {0, 0, 800, 600}, true, false, 255},
    {"faded", 100, 100, 1.0, 1.0, 0xFFFFFF, 0x000000, {0, 0, 800, 600}, false, false, 128},
};

FontHandle EdgedMenuFont()
{
    return KitCreateFont(Sjis("HGPｺﾞｼｯｸE").c_str(), 28, 4, 3, 2);
}

std::vector<uint32_t> DrawOnce(const DrawCase& c, FontHandle font)
{
    static const std::string text = Sjis("縁取り Edge ＷＷ 0123"), other = Sjis("縁取り Edgf ＷＷ 0123");
    const std::string& s = c.otherText ? other : text;
    FillCanvas(kSlate);
    KitSetClipRect(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
    KitSetDrawBlendMode(c.alpha == 255 ? BlendModeNone : BlendModeAlpha, c.alpha);
    if (c.vertical)
        KitDrawVerticalText(c.x, c.y, s.c_str(), c.colour, font, c.edgeColour);
    else
        KitDrawScaledText(c.x, c.y, c.sx, c.sy, s.c_str(), c.colour, font, c.edgeColour);
    KitSetDrawBlendMode(BlendModeNone, 255);
    KitSetClipRect(0, 0, kKitScreenWidth, kKitScreenHeight);
    return CanvasCopy();
}

TEST_F(TextTest, RepeatedDrawsMatchAFirstDrawPixelForPixel)
{
    KitSetFilterMode(1);
    FontHandle kept = EdgedMenuFont();
    ASSERT_GT(kept, 0);
    for (const DrawCase& c : kCases) {
        DrawOnce(c, kept);
        std::vector<uint32_t> repeated = DrawOnce(c, kept);
        // A font made just now has nothing kept: its draw is composed from the glyphs.
        FontHandle fresh = EdgedMenuFont();
        std::vector<uint32_t> first = DrawOnce(c, fresh);
        EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](uint32_t p) { return (p & 0xFFFFFFu) != kSlate; }))
            << c.what << ": the text shows";
        EXPECT_TRUE(repeated == first) << c.what;
        KitDeleteHandle(fresh);
    }
}

// The same handle, or the same font name, standing for another face or size after a reload.
TEST_F(TextTest, ReloadedFontsDrawTheirOwnGlyphs)
{
    std::string text = Sjis("AB Cあい");
    auto draw = [&](FontHandle font) {
        FillCanvas(kSlate);
        KitDrawScaledText(10, 10, 0.9, 0.8, text.c_str(), 0xFFFFFF, font);
        return CanvasCopy();
    };

    // The default font keeps its handle when its size changes.
    std::vector<uint32_t> size24 = draw(kKitDefaultFont);
    ASSERT_EQ(KitSetDefaultFontSize(16), 0);
    std::vector<uint32_t> size16 = draw(kKitDefaultFont);
    FontHandle same16 = KitCreateFont(Sjis("ＭＳ ゴシック").c_str(), 16, 4, 3, 1);
    EXPECT_TRUE(size16 == draw(same16)) << "the default font at its new size";
    EXPECT_FALSE(size16 == size24);

    // The caption face is replaced by one registered later; the new font may take the old one's slot.
    std::string caption = Sjis("しねきゃぷしょん");
    ASSERT_EQ(KitAddPrivateFont(vqtest::DataPath("text/velq-test-a.ttf").c_str()), 0);
    FontHandle a = KitCreateFont(caption.c_str(), 36, 4, 2);
    std::vector<uint32_t> faceA = draw(a);
    KitDeleteHandle(a);
    ASSERT_EQ(KitAddPrivateFont(vqtest::DataPath("text/velq-test-b.ttf").c_str()), 0);
    FontHandle b = KitCreateFont(caption.c_str(), 36, 4, 2);
    std::vector<uint32_t> faceB = draw(b);
    EXPECT_FALSE(faceB == faceA);
    FontHandle b2 = KitCreateFont(caption.c_str(), 36, 4, 2);
    EXPECT_TRUE(faceB == draw(b2)) << "the replacing face's glyphs";
}

TEST_F(TextTest, KeptRunsStayWithinTheirBoundsAndGoWithTheirFont)
{
    using kit::text::RunCacheUsageNow;
    FontHandle small = KitCreateFont(Sjis("HGPｺﾞｼｯｸE").c_str(), 12, 1, 2);
    FontHandle big = KitCreateFont(Sjis("HGPｺﾞｼｯｸE").c_str(), 36, 4, 3, 2);
    auto withinBounds = [] {
        kit::text::RunCacheUsage u = RunCacheUsageNow();
        return u.runs <= u.maxRuns && u.bytes <= u.maxBytes && u.layouts <= u.maxLayouts;
    };
    // Many short strings: a score counting up.
    kit::text::RunCacheUsage start = RunCacheUsageNow();
    char line[32];
    size_t strings = start.maxLayouts + 10;
    ASSERT_GT(strings, start.maxRuns);
    for (size_t i = 0; i < strings; ++i) {
        std::snprintf(line, sizeof line, "%010zu0", i);
        KitDrawScaledText(570, 36, 1.0, 0.6, line, 0xFFFFFF, small);
        ASSERT_TRUE(withinBounds()) << i;
    }
    EXPECT_EQ(RunCacheUsageNow().runs, start.maxRuns);

    // Fewer but wide lines: the bytes bound the kept runs first.
    std::string wide = Sjis("リプレイ保存 Stage 3 目標：敵を全滅せよ。");
    for (int i = 0; i < 60; ++i) {
        std::string s = wide + std::to_string(i);
        KitDrawText(0, 300, s.c_str(), 0xFFFFFF, big, 0);
        ASSERT_TRUE(withinBounds()) << i;
    }
    kit::text::RunCacheUsage full = RunCacheUsageNow();
    EXPECT_GT(full.bytes, full.maxBytes / 2);

    KitDeleteHandle(big);
    KitDeleteHandle(small);
    kit::text::RunCacheUsage after = RunCacheUsageNow();
    EXPECT_EQ(after.runs, 0u) << "a deleted font's runs go with it";
    EXPECT_EQ(after.bytes, 0u);
    EXPECT_EQ(after.layouts, 0u);
}

} // namespace
} // namespace textcache
