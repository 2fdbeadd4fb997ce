// Where the intro card puts its picture and each of its four lines, frame by frame: the slide, the lines' own
// drift, the shadow one pixel down-right, the scale and the alpha each is drawn with.
#include "story/story_local.h"

#include "services/services.h"
#include "shell/shell.h"
#include "tests/shell/ingame_test_support.h"
#include "tests/support/draw_records.h"

#include <vector>

namespace {

using vqtest::FindText;
using vqtest::Rgb;

class IntroCardPlacesTest : public ingametest::GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        CreateMenuFonts();
        gPlayerCharacter = 0;
        SetupIntroCard(5);
        ASSERT_GT(gIntroCardImage, 0);
        StartIntroCard();
    }

    static void DrawUntil(int frame)
    {
        while (gIntroCardFrame < frame - 1) UpdateAndDrawIntroCard();
    }
};

struct LinePlace {
    int line, x, y, alpha; // alpha -1: drawn without blending
};

struct CardPlace {
    int frame, pictureX, alpha;
    std::vector<LinePlace> lines;
};

void ExpectCard(const CardPlace& c)
{
    const auto pictures = vqtest::ImageDraws(gIntroCardImage);
    ASSERT_EQ(pictures.size(), 1u) << "frame " << c.frame;
    EXPECT_EQ(pictures[0].kind, 'R');
    EXPECT_EQ(pictures[0].x, c.pictureX) << "frame " << c.frame;
    EXPECT_EQ(pictures[0].y, 450);
    EXPECT_DOUBLE_EQ(pictures[0].scaleX, 1.0);
    EXPECT_EQ(pictures[0].fill, 1) << "mirrored";
    if (c.alpha < 0) {
        EXPECT_EQ(pictures[0].blendMode, BlendModeNone) << "frame " << c.frame;
    } else {
        EXPECT_EQ(pictures[0].blendMode, BlendModeAlpha) << "frame " << c.frame;
        EXPECT_EQ(pictures[0].blendParam, c.alpha) << "frame " << c.frame;
    }
    int texts = 0;
    for (const KitDrawRecord& r : KitTestDrawRecords()) texts += r.kind == 'T';
    EXPECT_EQ(texts, int(2 * c.lines.size())) << "frame " << c.frame;
    for (const LinePlace& l : c.lines) {
        const KitDrawRecord* text = FindText(gIntroCardTexts[l.line], Rgb(255, 255, 255));
        const KitDrawRecord* shadow = FindText(gIntroCardTexts[l.line], 0);
        ASSERT_NE(text, nullptr) << "frame " << c.frame << " line " << l.line;
        ASSERT_NE(shadow, nullptr) << "frame " << c.frame << " line " << l.line;
        EXPECT_EQ(text->x, l.x) << "frame " << c.frame << " line " << l.line;
        EXPECT_EQ(text->y, l.y) << "frame " << c.frame << " line " << l.line;
        EXPECT_EQ(shadow->x, l.x + 1) << "frame " << c.frame << " line " << l.line;
        EXPECT_EQ(shadow->y, l.y + 1) << "frame " << c.frame << " line " << l.line;
        EXPECT_DOUBLE_EQ(text->scaleX, 0.9);
        EXPECT_DOUBLE_EQ(text->scaleY, 0.8);
        EXPECT_EQ(text->image, l.line == 0 ? gCaptionFont36 : gCaptionFont16) << "line " << l.line;
        if (l.alpha < 0) {
            EXPECT_EQ(text->blendMode, BlendModeNone) << "frame " << c.frame << " line " << l.line;
        } else {
            EXPECT_EQ(text->blendMode, BlendModeAlpha) << "frame " << c.frame << " line " << l.line;
            EXPECT_EQ(text->blendParam, l.alpha) << "frame " << c.frame << " line " << l.line;
        }
    }
}

TEST_F(IntroCardPlacesTest, PictureAndLinesStandWhereTheirFrameAndDriftPutThem)
{
    // Line 0 drifts left and lines 1 and 3 right by 2 a frame while fading in (line frames 2..29) and 0.5 in the
    // middle; line 2 drifts left like line 0. x = trunc(base + slide part + drift).
    const CardPlace cases[] = {
        {55, 595, 236, {}},                                       // trunc(55 x 4.3), 5 left of its place
        {61, 600, -1, {{0, 336, 500, 25}, {1, 304, 530, 25}}},    // line frame 3: drift 4, alpha trunc(3 x 8.5)
        {120, 600, -1,
         {{0, 267, 500, -1}, {1, 372, 530, -1}, {2, 302, 450, -1}, {3, 368, 470, 170}}}, // 72.5, 57.5, 38
        {475, 610, 53, {}},                                       // slide 2f - 940, trunc(25 x 2.15)
    };
    vqtest::DrawRecording recording;
    for (const CardPlace& c : cases) {
        DrawUntil(c.frame);
        recording.Restart();
        UpdateAndDrawIntroCard();
        ASSERT_EQ(gIntroCardFrame, c.frame);
        ExpectCard(c);
    }
}

TEST_F(IntroCardPlacesTest, AnEarlyCloseSlidesTheLinesTwoAndAHalfTimesAsFarAsThePicture)
{
    vqtest::DrawRecording recording;
    DrawUntil(101);
    CloseIntroCardOnChain();
    CloseIntroCardOnChain();
    recording.Restart();
    UpdateAndDrawIntroCard();
    // Closing step 2: slide 4, alpha trunc(28 x 2.15); lines 0..2 jump to their fade-out (line frame 121,
    // alpha trunc(19 x 12.6)); line 3 has not started.
    ExpectCard({101, 604, 60, {{0, 340 + 8 - 64 - 1, 500, 239}, {1, 310 + 64, 530, 239}, {2, 370 - 24, 450, 239}}});
}

} // namespace
