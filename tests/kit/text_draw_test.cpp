// Text draws: golden frames of every kind of text, and the draw state, widths and bad bytes.
#include "tests/kit/text_test_util.h"

#include <cmath>
#include <limits>
#include <string>

namespace {

using texttest::CanvasAt;
using texttest::FillCanvas;
using texttest::Ink;
using texttest::InkOn;
using texttest::Sjis;
using texttest::TextTest;

constexpr uint32_t kSlate = 0x304050;

// Every handle here is made with the argument order face, size, thickness, type, then optional
// edge and spacing. The two vertical handles take the same face names with a leading '@'.
struct Faces {
    FontHandle menu12, menu14, menu16, menu20, menu36, gothic20, vertical20, pVertical20;
};

// The game's menu and dialogue fonts.
Faces MakeFaces()
{
    // Face names go through Sjis just as the drawn text does, because the Kit calls take Shift-JIS
    // bytes for both.
    std::string p = Sjis("HGPｺﾞｼｯｸE"), g = Sjis("ＭＳ ゴシック");
    Faces f;
    f.menu12 = KitCreateFont(p.c_str(), 12, 1, 2);
    f.menu14 = KitCreateFont(p.c_str(), 14, 1, 2);
    f.menu16 = KitCreateFont(p.c_str(), 16, 4, 2);
    f.menu20 = KitCreateFont(p.c_str(), 20, 4, 2);
    f.menu36 = KitCreateFont(p.c_str(), 36, 4, 2);
    f.gothic20 = KitCreateFont(g.c_str(), 20, 1, 2);
    // The '@' is prefixed to the UTF-8 bytes that Sjis returns, so that ASCII byte leads the
    // converted name.
    f.vertical20 = KitCreateFont(("@" + g).c_str(), 20, 1, 2);
    f.pVertical20 = KitCreateFont(("@" + p).c_str(), 20, 1, 2);
    return f;
}

// The line is kept in UTF-8 and is converted with Sjis at each use.
const char* const kLine = "リプレイ保存 Stage 3 目標：敵を全滅せよ。「ABC」";

TEST_F(TextTest, GoldenPlainText)
{
    Faces f = MakeFaces();
    FillCanvas(kSlate);
    std::string line = Sjis(kLine);
    int y = 10;
    for (FontHandle h : {f.menu12, f.menu14, f.menu16, f.menu20, f.menu36, f.gothic20}) {
        ASSERT_GT(h, 0);
        EXPECT_EQ(KitDrawText(10, y, line.c_str(), KitPackColor(205, 205, 205), h), 0);
        // A 44-pixel step is larger than the biggest of these sizes (36), so rows never overlap.
        // The default-font row starts at 10 + 6 × 44 = 274.
        y += 44;
    }
    KitDrawText(10, y, line.c_str(), KitPackColor(255, 255, 125), kKitDefaultFont);
    KitDrawText(10, y + 40, Sjis("0123456789 ＡＢＣ ｱｲｳｴｵ ぁぃぅぇぉ ─━│┃").c_str(), 0x55FF55, f.gothic20);
    // Mono (type 0) text, as a non-antialiased font draws it.
    FontHandle mono = KitCreateFont(Sjis("HGPｺﾞｼｯｸE").c_str(), 20, 4, 0);
    KitDrawText(10, y + 80, line.c_str(), 0xFFFFFF, mono);
    // The whole canvas is compared with the stored "text_plain" frame, so a one-pixel change in
    // any row fails the test.
    EXPECT_TRUE(vqtest::MatchesGoldenFrame("text", "text_plain"));
}

TEST_F(TextTest, GoldenEdgedText)
{
    FillCanvas(0x8090A0);
    std::string line = Sjis("縁取り Edge 文字の縁、ふち。");
    std::string p = Sjis("HGPｺﾞｼｯｸE"), g = Sjis("ＭＳ ゴシック");
    int y = 10;
    // Each edge width gets one row: the proportional face with white text on a black edge at the
    // left, and the fixed face with red text on a yellow edge at x = 410.
    for (int edge : {1, 2, 4}) {
        FontHandle pe = KitCreateFont(p.c_str(), 28, 4, 3, edge);
        FontHandle ge = KitCreateFont(g.c_str(), 28, 4, 3, edge);
        KitDrawText(10, y, line.c_str(), 0xFFFFFF, pe, 0x000000);
        KitDrawText(410, y, line.c_str(), 0xFF4040, ge, 0xFFFF00);
        y += 50;
    }
    // Type 1 with edge 2, drawn as black text on a white edge.
    FontHandle monoEdge = KitCreateFont(p.c_str(), 28, 4, 1, 2);
    KitDrawText(10, y, line.c_str(), 0x000000, monoEdge, 0xFFFFFF);
    // Type 2 with an edge size: the size is kept but no edge is drawn.
    FontHandle plain = KitCreateFont(p.c_str(), 28, 4, 2, 4);
    KitDrawText(410, y, line.c_str(), 0xFFFFFF, plain, 0x000000);
    // The default font, as the glow text draws it: faded, then dark passes in bands.
    KitSetDrawBlendMode(BlendModeAlpha, 200);
    // With no font argument the draw uses the default font.
    KitDrawText(10, y + 60, "DEMO PLAY", KitPackColor(255, 182, 122));
    KitSetDrawBlendMode(BlendModeAlpha, 10);
    for (int i = 0; i < 5; ++i) {
        // The bands shrink by one row on each side per pass. At i = 0 the clip spans rows y+66 to
        // y+80, and at i = 4 it spans y+70 to y+76. At alpha 10 the middle rows get five dark
        // passes and the outer rows only one.
        KitSetClipRect(10, y + 60 + i + 6, 800, y + 60 - i + 20);
        KitDrawText(10, y + 60, "DEMO PLAY", 0);
    }
    // The clip returns to the full 800×600 canvas and blending is switched off before the frame is
    // compared.
    KitSetClipRect(0, 0, 800, 600);
    KitSetDrawBlendMode(BlendModeNone, 255);
    EXPECT_TRUE(vqtest::MatchesGoldenFrame("text", "text_edged"));
}

TEST_F(TextTest, GoldenScaledText)
{
    Faces f = MakeFaces();
    KitSetFilterMode(1); // as the game sets it at start-up
    FillCanvas(kSlate);
    struct Scale {
        double sx, sy;
    };
    // The list mixes shrinking, growing and unequal horizontal and vertical factors, so both axes
    // are checked apart.
    const Scale scales[] = {{1.0, 0.6}, {0.9, 0.8}, {0.9, 0.65}, {0.8, 0.48}, {0.75, 1.5},
                            {1.44, 0.864}, {0.45, 0.4}, {0.54, 0.48}, {2.0, 2.0}};
    std::string line = Sjis("PERK SET 目標：撃破 12/30");
    int y = 10;
    for (const Scale& s : scales) {
        EXPECT_EQ(KitDrawScaledText(10, y, s.sx, s.sy, line.c_str(), 0x00FF00, f.menu20), 0);
        EXPECT_EQ(KitDrawScaledText(410, y, s.sx, s.sy, line.c_str(), 0xFFFFFF, f.menu36), 0);
        // The row advance is menu36's height after scaling plus an 8-pixel gap. For sy = 0.864,
        // ceil(31.104) = 32, giving a step of 40.
        y += int(std::ceil(36 * s.sy)) + 8;
    }
    std::string format = Sjis("Stage %d  目標:%s");
    // The formatted calls take colour and font before the printf-style format and its arguments.
    EXPECT_EQ(KitDrawScaledFormattedText(10, y, 0.6, 0.5, 0xFFFFFF, f.menu36, format.c_str(), 4, "GOAL"), 0);
    EXPECT_EQ(KitDrawScaledFormattedText(410, y, 0.75, 0.6, 0xFFFFFF, kKitDefaultFont, "velquorine ver%s", "1.04c"), 0);
    EXPECT_TRUE(vqtest::MatchesGoldenFrame("text", "text_scaled"));
}

TEST_F(TextTest, GoldenVerticalText)
{
    Faces f = MakeFaces();
    FillCanvas(kSlate);
    std::string line1 = Sjis("「了解、すぐに向かう……」");
    std::string line2 = Sjis("ちょっと待ってー！（ＡＢＣ）abc 123");
    // Dialogue panels: a white box with two black columns, as the message panels draw them.
    for (int i = 0; i < 2; ++i) {
        // The two panels start at x = 14 and x = 134, 120 pixels apart. Within a panel, line1 is
        // drawn in the right column (x+52) and line2 in the left (x+18).
        int x = 14 + i * 120;
        FontHandle font = i == 0 ? f.vertical20 : f.pVertical20;
        KitSetDrawBlendMode(BlendModeAlpha, 200);
        KitDrawBox(x, 120, x + 90, 560, 0xFFFFFF, 1);
        // Blending stays in alpha mode, but at 255 the text lands opaque over the half-faded box.
        KitSetDrawBlendMode(BlendModeAlpha, 255);
        EXPECT_EQ(KitDrawVerticalText(x + 52, 140, line1.c_str(), 0x000000, font), 0);
        EXPECT_EQ(KitDrawVerticalText(x + 18, 140, line2.c_str(), 0x000000, font), 0);
    }
    KitSetDrawBlendMode(BlendModeNone, 255);
    // Ending rows: black 2 px right and down, then the speaker's colour; an edged column; the default font.
    std::string row = Sjis("ありがとう。ぁぃぅぇぉっゃゅょ、ー～…");
    // The black pass comes first and is offset by (+2, +2), so the coloured pass at (400, 40)
    // covers all but the shadow.
    KitDrawVerticalText(402, 42, row.c_str(), 0x000000, f.vertical20);
    KitDrawVerticalText(400, 40, row.c_str(), KitPackColor(155, 155, 255), f.vertical20);
    FontHandle edged = KitCreateFont(Sjis("@ＭＳ ゴシック").c_str(), 28, 4, 3, 2);
    KitDrawVerticalText(450, 40, row.c_str(), 0xFFFFFF, edged, 0xFF0000);
    KitDrawVerticalText(520, 40, line1.c_str(), 0xFFFF80, kKitDefaultFont);
    // A column in a horizontal face turns the same way.
    KitDrawVerticalText(580, 40, line2.c_str(), 0xFFFFFF, f.menu20);
    EXPECT_TRUE(vqtest::MatchesGoldenFrame("text", "text_vertical"));
}

TEST_F(TextTest, GoldenPrivateFontText)
{
    ASSERT_EQ(KitAddPrivateFont(vqtest::DataPath("text/velq-test-a.ttf").c_str()), 0);
    std::string caption = Sjis("しねきゃぷしょん");
    FillCanvas(kSlate);
    // Type 2 ignores the edge of 4, and spacing -6 pulls each character 6 pixels closer.
    FontHandle c36 = KitCreateFont(caption.c_str(), 36, 4, 2, 4, -6);
    FontHandle c16 = KitCreateFont(caption.c_str(), 16, 4, 2);
    FontHandle e36 = KitCreateFont(caption.c_str(), 36, 4, 3, 3);
    // 0xFF is never a Shift-JIS byte, so every line here ends in the replacement glyph.
    std::string text = Sjis("AB Cあい") + "\xFF";
    KitDrawText(10, 10, text.c_str(), 0xFFFFFF, c36);
    KitDrawText(10, 60, text.c_str(), 0xFFFF00, c16);
    KitDrawText(10, 90, text.c_str(), 0xFFFFFF, e36, 0x0000FF);
    KitSetFilterMode(1);
    KitDrawScaledText(10, 140, 0.9, 0.8, text.c_str(), 0x000000, c36); // the shadowed caption: black, then white
    KitDrawScaledText(9, 139, 0.9, 0.8, text.c_str(), 0xFFFFFF, c36);
    // Registering the second file after c36 is drawn changes only fonts created from now on, such
    // as b36.
    ASSERT_EQ(KitAddPrivateFont(vqtest::DataPath("text/velq-test-b.ttf").c_str()), 0);
    FontHandle b36 = KitCreateFont(caption.c_str(), 36, 4, 2);
    KitDrawText(10, 200, text.c_str(), 0xFF8080, b36);
    KitDrawVerticalText(400, 10, text.c_str(), 0x80FF80, b36);
    EXPECT_TRUE(vqtest::MatchesGoldenFrame("text", "text_private_font"));
}

// ---- the draw state applies to text as to pictures ------------------------------------------------------------

TEST_F(TextTest, BlendColourScaleAndClipApplyToText)
{
    Faces f = MakeFaces();
    std::string text = Sjis("ＷＷＷ■■");

    FillCanvas(0x000000);
    KitDrawText(100, 100, text.c_str(), 0xFFFFFF, f.menu36);
    // InkOn gives the count and bounding box of pixels that differ from the given background. The
    // loop at 355 treats x2 and y2 as exclusive.
    Ink full = InkOn(0x000000);
    ASSERT_GT(full.count, 100);
    EXPECT_GE(full.x1, 100);
    EXPECT_GE(full.y1, 100);
    // 136 is the draw y of 100 plus the 36-pixel size.
    EXPECT_LE(full.y2, 136) << "the text stays in its cell";

    FillCanvas(0x000000);
    // A colour scale of 0 turns white text black, which matches the black background, so no pixel
    // differs.
    KitSetDrawBright(0, 0, 0);
    KitDrawText(100, 100, text.c_str(), 0xFFFFFF, f.menu36);
    KitSetDrawBright(255, 255, 255);
    EXPECT_EQ(InkOn(0x000000).count, 0) << "colour scale 0 blacks text out";

    FillCanvas(0x000000);
    KitSetDrawBright(255, 0, 0);
    KitDrawText(100, 100, text.c_str(), 0xFFFFFF, f.menu36);
    KitSetDrawBright(255, 255, 255);
    Ink red = InkOn(0x000000);
    // Scaling green and blue to 0 keeps red, so every text pixel still differs from black and the
    // count matches the unscaled draw.
    EXPECT_EQ(red.count, full.count);
    bool onlyRed = true;
    for (int y = red.y1; y < red.y2; ++y)
        for (int x = red.x1; x < red.x2; ++x) onlyRed = onlyRed && (CanvasAt(x, y) & 0x00FFFF) == 0;
    EXPECT_TRUE(onlyRed);

    FillCanvas(0x000000);
    // The clip's right and bottom (150, 118) bound the ink box checked below.
    KitSetClipRect(0, 0, 150, 118);
    KitDrawText(100, 100, text.c_str(), 0xFFFFFF, f.menu36);
    KitSetClipRect(0, 0, 800, 600);
    Ink clipped = InkOn(0x000000);
    EXPECT_GT(clipped.count, 0);
    EXPECT_LE(clipped.x2, 150);
    EXPECT_LE(clipped.y2, 118);

    // Alpha 128: the solid square lands half way.
    FillCanvas(0x000000);
    KitSetDrawBlendMode(BlendModeAlpha, 128);
    std::string square = Sjis("■");
    KitDrawText(100, 100, square.c_str(), 0xFFFFFF, f.menu36);
    KitSetDrawBlendMode(BlendModeNone, 255);
    // (118, 118) lies inside the solid square drawn at 100. White at alpha 128 over black leaves
    // about 128 in the low (blue) byte, with ±1 allowed for rounding.
    EXPECT_NEAR(int(CanvasAt(118, 118) & 0xFF), 128, 1);

    // Additive text over a colour adds to it.
    FillCanvas(0x404040);
    KitSetDrawBlendMode(BlendModeAdd, 255);
    KitDrawText(100, 100, square.c_str(), 0x102030, f.menu36);
    KitSetDrawBlendMode(BlendModeNone, 255);
    // Additive blending adds each channel without saturating: 0x40 + 0x10, 0x40 + 0x20 and 0x40 +
    // 0x30 give 0x506070.
    EXPECT_EQ(CanvasAt(118, 118), 0x506070u);
}

TEST_F(TextTest, EdgeLiesBeneathTheText)
{
    FontHandle edged = KitCreateFont(Sjis("HGPｺﾞｼｯｸE").c_str(), 36, 4, 3, 3);
    std::string square = Sjis("■");
    FillCanvas(0xFFFFFF);
    KitDrawText(100, 100, square.c_str(), 0xFF0000, edged, 0x0000FF);
    Ink ink = InkOn(0xFFFFFF);
    ASSERT_GT(ink.count, 0);
    // The centre of the ink box lies inside the square glyph, where the text colour must win.
    int cx = (ink.x1 + ink.x2) / 2, cy = (ink.y1 + ink.y2) / 2;
    EXPECT_EQ(CanvasAt(cx, cy), 0xFF0000u) << "the text covers its edge";
    // One pixel inside the ink's left and top bounds is still outside the glyph, so the 3-pixel
    // edge shows there in blue.
    EXPECT_EQ(CanvasAt(ink.x1 + 1, cy), 0x0000FFu) << "the edge shows outside the glyph";
    EXPECT_EQ(CanvasAt(cx, ink.y1 + 1), 0x0000FFu);
}

TEST_F(TextTest, ScaledTextScalesAboutItsTopLeft)
{
    Faces f = MakeFaces();
    std::string text = Sjis("■■■■");
    FillCanvas(0);
    KitDrawScaledText(200, 200, 1.0, 1.0, text.c_str(), 0xFFFFFF, f.menu36);
    Ink one = InkOn(0);
    FillCanvas(0);
    KitDrawScaledText(200, 200, 2.0, 0.5, text.c_str(), 0xFFFFFF, f.menu36);
    Ink scaled = InkOn(0);
    // A factor of 2 doubles the ink width and 0.5 halves its height. A few pixels are allowed for
    // rounding and antialiasing.
    EXPECT_NEAR(scaled.width(), one.width() * 2, 3);
    EXPECT_NEAR(scaled.height(), one.height() / 2, 2);
    // The ink's offset from the draw point (200, 200) scales by the same factors, so the draw
    // point stays fixed.
    EXPECT_NEAR(scaled.x1 - 200, (one.x1 - 200) * 2, 2);
    EXPECT_NEAR(scaled.y1 - 200, (one.y1 - 200) / 2, 2);

    FillCanvas(0);
    EXPECT_EQ(KitDrawScaledText(200, 200, 0.0, 1.0, text.c_str(), 0xFFFFFF, f.menu36), 0);
    EXPECT_EQ(KitDrawScaledText(200, 200, -1.0, 1.0, text.c_str(), 0xFFFFFF, f.menu36), 0);
    double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(KitDrawScaledText(200, 200, nan, 1.0, text.c_str(), 0xFFFFFF, f.menu36), -1);
    EXPECT_EQ(InkOn(0).count, 0);

    // Formatted text is the same picture as the string it formats to.
    FillCanvas(0);
    KitDrawScaledText(10, 10, 0.75, 0.6, "Stage 3 / 45%", 0xFFFFFF, f.menu20);
    // KitTestHashCanvas reduces the canvas to one number, so two draws compare by hash.
    uint64_t plain = KitTestHashCanvas();
    FillCanvas(0);
    KitDrawScaledFormattedText(10, 10, 0.75, 0.6, 0xFFFFFF, f.menu20, "Stage %d / %d%%", 3, 45);
    EXPECT_EQ(KitTestHashCanvas(), plain);
}

TEST_F(TextTest, FormattedTextIsCutToItsBufferWithoutHalfCharacters)
{
    std::string many;
    // 700 two-byte characters plus "x" make 1401 bytes of formatted text. The draw must still
    // succeed and show ink.
    for (int i = 0; i < 700; ++i) many += Sjis("あ");
    FillCanvas(0);
    EXPECT_EQ(KitDrawScaledFormattedText(0, 0, 0.1, 0.1, 0xFFFFFF, kKitDefaultFont, "x%s", many.c_str()), 0);
    EXPECT_GT(InkOn(0).count, 0);
    // A null format is rejected with -1.
    EXPECT_EQ(KitDrawScaledFormattedText(0, 0, 1, 1, 0xFFFFFF, kKitDefaultFont, nullptr), -1);
}

// ---- vertical writing ---------------------------------------------------------------------------------------

// Ink of one character drawn alone at (100, 100).
Ink InkOfCharacter(const char* utf8, FontHandle font, bool vertical)
{
    // The canvas is cleared to black before each draw, so InkOn(0) sees only this character.
    FillCanvas(0);
    std::string s = Sjis(utf8);
    if (vertical)
        KitDrawVerticalText(100, 100, s.c_str(), 0xFFFFFF, font);
    else
        KitDrawText(100, 100, s.c_str(), 0xFFFFFF, font);
    return InkOn(0);
}

TEST_F(TextTest, VerticalWritingTurnsAndShiftsWhatJapaneseColumnsTurn)
{
    FontHandle across40 = KitCreateFont(Sjis("ＭＳ ゴシック").c_str(), 40, 1, 2);
    FontHandle down40 = KitCreateFont(Sjis("@ＭＳ ゴシック").c_str(), 40, 1, 2);
    // Long vowel mark, ellipsis, wave dash and brackets turn with the column: wide ones become tall and
    // tall ones wide.
    for (const char* c : {"ー", "…", "～", "「", "（"}) {
        SCOPED_TRACE(c);
        Ink across = InkOfCharacter(c, across40, false);
        Ink down = InkOfCharacter(c, down40, true);
        ASSERT_GT(across.count, 0);
        ASSERT_GT(down.count, 0);
        // The test requires that which side is longer flips between the across and down draws.
        EXPECT_NE(across.width() > across.height(), down.width() > down.height());
    }
    // Small kana and the full stop and comma move to the upper right of their cell.
    for (const char* c : {"、", "。", "っ", "ゃ"}) {
        SCOPED_TRACE(c);
        Ink across = InkOfCharacter(c, across40, false);
        Ink down = InkOfCharacter(c, down40, true);
        // The sums of bounds stand for twice the centre. The column draw's centre must lie further
        // right (larger x) and higher (smaller y).
        EXPECT_GT(down.x1 + down.x2, across.x1 + across.x2);
        EXPECT_LT(down.y1 + down.y2, across.y1 + across.y2);
    }
    // Half-width letters lie on their side: a tall 'l' becomes wide.
    Ink l = InkOfCharacter("l", down40, true);
    EXPECT_GT(l.count, 0);
    EXPECT_LT(l.height(), l.width());
    // Full-width ideographs stay upright and centred in the 40-pixel column.
    Ink kanji = InkOfCharacter("目", down40, true);
    // A 40-pixel column drawn from x = 100 has its centre at 120.
    EXPECT_NEAR((kanji.x1 + kanji.x2) / 2.0, 120.0, 2.0);
    EXPECT_GE(kanji.y1, 100);
}

TEST_F(TextTest, VerticalColumnRunsDownFromItsTop)
{
    FontHandle v = KitCreateFont(Sjis("@ＭＳ ゴシック").c_str(), 20, 1, 2);
    std::string text = Sjis("あいうえお");
    FillCanvas(0);
    KitDrawVerticalText(300, 50, text.c_str(), 0xFFFFFF, v);
    Ink ink = InkOn(0);
    EXPECT_GE(ink.x1, 300);
    // At size 20 the column spans x 300 to 320. Five characters of 20 pixels end by y = 150.
    EXPECT_LE(ink.x2, 320);
    EXPECT_GE(ink.y1, 50);
    EXPECT_LE(ink.y2, 150);
    EXPECT_GT(ink.height(), 80);
    // For a vertical font the width call returns the column length: 5 × 20 = 100.
    EXPECT_EQ(KitGetTextWidth(text.c_str(), -1, v), 100) << "a vertical font measures its column";
}

// ---- widths and bad bytes -------------------------------------------------------------------------------------

TEST_F(TextTest, TextWidthCountsBytesAndWholeCharacters)
{
    FontHandle g = KitCreateFont(Sjis("ＭＳ ゴシック").c_str(), 20, 1, 2);
    FontHandle spaced = KitCreateFont(Sjis("ＭＳ ゴシック").c_str(), 20, 1, 2, -1, 3);
    std::string mixed = Sjis("AB目標CD"); // 2 + 4 + 2 bytes
    struct Case {
        const char* what;
        const char* text;
        int bytes;
        FontHandle font;
        int width;
    };
    // At size 20 in the fixed face, half-width characters advance 10 and full-width ones 20. A
    // byte count of -1 means the whole string, and a count past the end stops at the terminator.
    const Case cases[] = {
        {"whole string", mixed.c_str(), -1, g, 10 + 10 + 20 + 20 + 10 + 10},
        {"past the end", mixed.c_str(), 100, g, 80},
        {"nothing", mixed.c_str(), 0, g, 0},
        {"empty string", "", -1, g, 0},
        {"first two", mixed.c_str(), 2, g, 20},
        {"through the first kanji", mixed.c_str(), 4, g, 40},
        {"half a kanji is not counted", mixed.c_str(), 3, g, 20},
        {"spacing after every character", "ABC", -1, spaced, 3 * (10 + 3)},
        {"bad byte count", "ABC", -2, g, -1},
        {"bad font", "ABC", -1, 0, -1},
        {"null text", nullptr, -1, g, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(KitGetTextWidth(c.text, c.bytes, c.font), c.width) << c.what;
    // "Half the width of its first six bytes in the default font."
    EXPECT_EQ(KitGetTextWidth(Sjis("難易度ＥＡＳＹ").c_str(), 6, kKitDefaultFont), 3 * 24);
}

TEST_F(TextTest, InvalidShiftJisDrawsTheReplacementGlyph)
{
    FontHandle g = KitCreateFont(Sjis("ＭＳ ゴシック").c_str(), 20, 1, 2);
    // A byte that is never Shift-JIS, an unassigned double-byte code, a lead byte at the very end.
    std::vector<uint64_t> hashes;
    // The three inputs are a single invalid byte, an unassigned double-byte code and a lone lead
    // byte before the terminator.
    for (const char* bad : {"\xFF", "\x85\x40", "\x81"}) {
        FillCanvas(0);
        EXPECT_EQ(KitDrawText(100, 100, bad, 0xFFFFFF, g), 0);
        Ink ink = InkOn(0);
        EXPECT_GT(ink.count, 10) << "something visible for " << int(uint8_t(bad[0]));
        EXPECT_GT(KitGetTextWidth(bad, -1, g), 0);
        hashes.push_back(KitTestHashCanvas());
    }
    // Equal canvas hashes mean all three inputs draw the same glyph at the same place.
    EXPECT_EQ(hashes[0], hashes[1]);
    EXPECT_EQ(hashes[0], hashes[2]);
    // The text around a bad byte still draws.
    EXPECT_EQ(KitGetTextWidth("A\xFF" "B", -1, g), 2 * 10 + KitGetTextWidth("\xFF", -1, g));
    EXPECT_EQ(KitDrawText(0, 0, nullptr, 0xFFFFFF, g), -1);
    EXPECT_EQ(KitDrawVerticalText(0, 0, nullptr, 0xFFFFFF, g), -1);
}

TEST_F(TextTest, TextFarOffScreenOrHugeDrawsNothingAndSurvives)
{
    // Size 256 is the largest accepted (257 is rejected in the fonts test). Edge 16 and spacing
    // 256 push each glyph's size further.
    FontHandle big = KitCreateFont(Sjis("HGPｺﾞｼｯｸE").c_str(), 256, 4, 3, 16, 256);
    std::string longText(4000, 'W');
    FillCanvas(0);
    // Coordinates near the int limits must not wrap into view or fail the call.
    EXPECT_EQ(KitDrawText(-2000000000, 0, "W", 0xFFFFFF, big), 0);
    EXPECT_EQ(KitDrawText(0, 2000000000, "W", 0xFFFFFF, big), 0);
    EXPECT_EQ(KitDrawScaledText(0, 0, 1e-9, 1e-9, longText.c_str(), 0xFFFFFF, big), 0);
    EXPECT_EQ(KitDrawScaledText(0, 0, 1e9, 1e9, "W", 0xFFFFFF, big), 0);
    EXPECT_EQ(KitDrawText(0, 0, longText.c_str(), 0xFFFFFF, big), 0);
    EXPECT_EQ(KitDrawVerticalText(0, 0, longText.c_str(), 0xFFFFFF, big), 0);
    // Each W advances its own width plus 256 spacing, so 4000 of them exceed 4000 × 256.
    EXPECT_GT(KitGetTextWidth(longText.c_str(), -1, big), 4000 * 256);
}

} // namespace
