// The intro card: its contents by stage and character, its slide and fade by drawn frame, the four lines'
// starts and lifetimes, the early close two chained posts start, and the card on screen.
#include "story/story_local.h"

#include "services/services.h"
#include "shell/shell.h"
#include "tests/shell/ingame_test_support.h"

#include <cstring>

namespace {

// Each test starts from the reset card StartIntroCard leaves, with character 0, but marked
// inactive so only tests that call StartIntroCard themselves see it run.
class IntroCardTest : public ingametest::GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        gPlayerCharacter = 0;
        StartIntroCard(); // a clean card, then idle
        // Clearing the flag keeps the reset timers but gives UpdateAndDrawIntroCard nothing to
        // step, which the idle-card test relies on.
        gIntroCardActive = 0;
    }

    // Each call is one drawn frame, so while the card is active Draw(n) moves gIntroCardFrame by
    // n.
    static void Draw(int frames)
    {
        for (int i = 0; i < frames; ++i) UpdateAndDrawIntroCard();
    }
};

TEST_F(IntroCardTest, TheCardFadesAndSlidesByItsFrame)
{
    // An alpha of -1 means the frame is drawn unblended. The rows fit a slide-in over frames 1 to
    // 59 (slide frame - 60, alpha int(frame * 4.3), 59 giving 253), a still card from 60 to 470,
    // and a fade-out to 500 (alpha int((500 - frame) * 2.15), 471 giving 62). While closing, alpha
    // is int((30 - closing) * 2.15) and slide gains 2 per closing step: frame 30 with closing 5
    // gives 25 * 2.15 = 53 and -30 + 10 = -20.
    struct Case {
        int frame, closing;
        int alpha, slide;
    } cases[] = {
        {1, 0, 4, -59},   {59, 0, 253, -1}, {60, 0, -1, 0},  {470, 0, -1, 0},
        {471, 0, 62, 2},  {500, 0, 0, 60},  {200, 2, 60, 4}, {200, 31, -2, 62},
        {30, 5, 53, -20},
    };
    for (const Case& c : cases) {
        const IntroCardLook look = IntroCardFrameLook(c.frame, c.closing);
        // Only a blended row has its alpha compared; slide is checked in every row.
        EXPECT_EQ(look.blend, c.alpha != -1) << "frame " << c.frame << " closing " << c.closing;
        if (look.blend) {
            EXPECT_EQ(look.alpha, c.alpha) << "frame " << c.frame << " closing " << c.closing;
        }
        EXPECT_EQ(look.slide, c.slide) << "frame " << c.frame << " closing " << c.closing;
    }
}

TEST_F(IntroCardTest, ALineFadesInHoldsAndFadesOutOver140Frames)
{
    // Pairs of line timer and alpha, -1 for unblended: a line fades in before timer 30, is opaque
    // from 30 to 120, and fades to 0 by 140.
    const int cases[][2] = {{2, 17}, {29, 246}, {30, -1}, {120, -1}, {121, 239}, {140, 0}};
    for (const auto& c : cases) {
        const IntroCardLook look = IntroCardLineLook(c[0]);
        EXPECT_EQ(look.blend, c[1] != -1) << "line frame " << c[0];
        if (look.blend) {
            EXPECT_EQ(look.alpha, c[1]) << "line frame " << c[0];
        }
        EXPECT_TRUE(look.shown);
    }
    // 140 is the last timer at which a line is still shown.
    EXPECT_FALSE(IntroCardLineLook(141).shown);
}

TEST_F(IntroCardTest, LinesStartOneAfterAnotherAndTheCardEndsAfter500Frames)
{
    // SetUp left the card idle, so it is started again here.
    StartIntroCard();
    Draw(59);
    for (int line = 0; line < 4; ++line) EXPECT_EQ(gIntroCardLineTimers[line], 0);
    Draw(1);
    EXPECT_EQ(gIntroCardLineTimers[0], 2) << "lines 0 and 1 start at frame 60 and draw at once";
    EXPECT_EQ(gIntroCardLineTimers[1], 2);
    EXPECT_EQ(gIntroCardLineTimers[2], 0);
    EXPECT_DOUBLE_EQ(gIntroCardLineOffsets[0], -2.0) << "line 0 drifts left";
    EXPECT_DOUBLE_EQ(gIntroCardLineOffsets[1], 2.0) << "line 1 drifts right";
    Draw(30);
    EXPECT_EQ(gIntroCardLineTimers[2], 2);
    Draw(12);
    EXPECT_EQ(gIntroCardLineTimers[3], 2);
    Draw(198 - 102);
    EXPECT_EQ(gIntroCardLineTimers[0], 140);
    Draw(1);
    EXPECT_EQ(gIntroCardLineTimers[0], 0) << "the timer passing 140 hides the line";
    EXPECT_DOUBLE_EQ(gIntroCardLineOffsets[1], 28 * 2.0 + 91 * 0.5 + 20 * 2.0);
    // Moves the card to frame 500, its last active frame.
    Draw(500 - 199);
    EXPECT_EQ(gIntroCardActive, 1);
    Draw(1);
    EXPECT_EQ(gIntroCardActive, 0) << "frame 501 ends the card";
    Draw(5);
    EXPECT_EQ(gIntroCardFrame, 501) << "an ended card is not stepped";
}

TEST_F(IntroCardTest, TwoChainedPostsCloseTheCardIn30Frames)
{
    StartIntroCard();
    Draw(100);
    CloseIntroCardOnChain();
    EXPECT_EQ(gIntroCardClosing, 0) << "the post that leads to the card's own message does not count";
    CloseIntroCardOnChain();
    // Only the second post starts the close, at count 1, and moves every started line to timer
    // 120.
    EXPECT_EQ(gIntroCardClosing, 1);
    EXPECT_EQ(gIntroCardLineTimers[0], 120) << "a line in its middle jumps to its fade-out";
    EXPECT_EQ(gIntroCardLineTimers[2], 120) << "so does one fading in";
    EXPECT_EQ(gIntroCardLineTimers[3], 0) << "a line not yet started stays hidden";
    Draw(1);
    // One draw takes the close count to 2, the same look as the closing row for frame 200 in the
    // first test.
    EXPECT_EQ(IntroCardFrameLook(gIntroCardFrame, gIntroCardClosing).alpha, 60) << "int(28 * 2.15)";
    // After these draws the close count is 30, the last count at which the card stays active.
    Draw(28);
    EXPECT_EQ(gIntroCardActive, 1);
    Draw(1);
    EXPECT_EQ(gIntroCardActive, 0) << "the 30th draw after the close began is the last";
}

TEST_F(IntroCardTest, ChainedPostsDoNothingToAnIdleCard)
{
    // The card was left inactive, so neither post starts a close or brings the card back.
    CloseIntroCardOnChain();
    CloseIntroCardOnChain();
    EXPECT_EQ(gIntroCardClosing, 0);
    EXPECT_EQ(gIntroCardActive, 0);
}

TEST_F(IntroCardTest, EachStageWithAGuestHasItsCard)
{
    struct Case {
        int type, character;
        const char* name;
        const char* title;
    } cases[] = {
        {3, 0, "Yadorigi", "Spriggan Watcher"},
        {4, 0, "Lion", "Pyromancer, Enchanter"},
        {4, 1, "Lisette", "GravitonMagi"},
        {4, 2, "Lisette", "GravitonMagi"},
        {5, 1, "Kinosakii", "Fighter - Samurai - SwordMaster"},
        {6, 2, "Syurogayatsuri", "Undead 'true'Lich"},
    };
    for (const Case& c : cases) {
        // The character picks among a stage's guests: stage 4 shows one card for character 0 and
        // another for characters 1 and 2.
        gPlayerCharacter = uint8_t(c.character);
        SetupIntroCard(c.type);
        EXPECT_STREQ(gIntroCardTexts[0], c.name) << c.type;
        EXPECT_STREQ(gIntroCardTexts[3], c.title) << c.type;
        // A positive handle means the guest's picture was loaded.
        EXPECT_GT(gIntroCardImage, 0) << c.type;
    }
    // After the loop, the second text is the one the last case, stage 6, set.
    EXPECT_STREQ(gIntroCardTexts[1], "\x83\x56\x83\x85\x83\x8d\x83\x4b\x83\x84\x83\x63\x83\x8a");
}

TEST_F(IntroCardTest, AStageWithoutAGuestKeepsNoStaleHandle)
{
    SetupIntroCard(3);
    const ImageHandle loaded = gIntroCardImage;
    ASSERT_GT(loaded, 0);
    // Stage 1 has no guest, so its set-up frees the loaded picture and sets the handle to -1.
    SetupIntroCard(1);
    EXPECT_EQ(gIntroCardImage, -1);
    EXPECT_STREQ(gIntroCardTexts[0], "Yadorigi") << "the texts stay as they were";
    // Deleting the old handle again returns -1, showing it is no longer live.
    EXPECT_EQ(KitDeleteHandle(loaded), -1) << "the picture was freed";
}

// A card that ran in one stage (closing early on two chained posts) is gone at the next stage's set-up, which
// leaves it as a fresh process has it: a replay of that stage starts from the state its run started from.
TEST_F(IntroCardTest, AStageSetUpLeavesNoCardRunning)
{
    SetupIntroCard(5);
    StartIntroCard();
    // By frame 105 all four lines have started, so the close leaves every one with a running
    // timer.
    Draw(105);
    CloseIntroCardOnChain();
    CloseIntroCardOnChain();
    Draw(5);
    // These guards make sure the set-up below has a closing card and a started fourth line to
    // clear.
    ASSERT_GT(gIntroCardClosing, 0);
    ASSERT_GT(gIntroCardLineTimers[3], 0);
    // Set-up for another stage must zero every field of the card that was running.
    SetupIntroCard(4);
    EXPECT_EQ(gIntroCardActive, 0);
    EXPECT_EQ(gIntroCardFrame, 0);
    EXPECT_EQ(gIntroCardChainCount, 0);
    EXPECT_EQ(gIntroCardClosing, 0);
    for (int line = 0; line < 4; ++line) {
        EXPECT_EQ(gIntroCardLineTimers[line], 0) << line;
        EXPECT_EQ(gIntroCardLineOffsets[line], 0.0) << line;
    }
}

TEST_F(IntroCardTest, TheCardShowsThePictureAndTheLines)
{
    // Fonts are made first so the line texts have a font to draw with.
    CreateMenuFonts();
    SetupIntroCard(5);
    StartIntroCard();
    // Each frame is drawn on a cleared screen, so the canvas holds frame 120 alone, after the
    // slide-in, with every line started.
    for (int f = 0; f < 120; ++f) {
        KitClearScreen();
        UpdateAndDrawIntroCard();
    }
    KitTestSaveCanvasPng(vqtest::OutputPath("intro_card.png").c_str());
    const uint32_t* canvas = KitTestGetCanvas();
    int lit = 0;
    // Counts non-black pixels in a 200 by 120 box, ignoring each pixel's top byte.
    for (int y = 440; y < 560; ++y)
        for (int x = 250; x < 450; ++x) lit += (canvas[y * kKitScreenWidth + x] & 0xFFFFFF) != 0 ? 1 : 0;
    EXPECT_GT(lit, 200) << "the lines are drawn left of the picture";
}

} // namespace
