// The ending and the credits roll: the fade-in and the first line at frame 180, a line per click (a held
// button counts once), each route's picture changes and silent beats, the dimmed older panel, the closing
// into the credits, the credits' page timeline with and without clicks, the second track, and the scene the
// roll leaves for.
#include "story/story_local.h"

#include "kit/kit_test.h"
#include "services/services.h"
#include "stage/stage.h"
#include "shell/shell.h"
#include "tests/shell/ingame_test_support.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

class EndingTest : public ingametest::GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        gPlayerCharacter = 0;
        gMeleeChoice[0] = gMeleeChoice[1] = gMeleeChoice[2] = 0;
        gBgmVolume = 100;
        gBgmVolumePercent = 100;
        ResetAllMessageSlots();
    }

    // One main-loop pass of scene 10 with the left button down or up.
    static void Frame(bool down = false)
    {
        KitTestSetMouse(400, 300, down ? 1 : 0);
        KitClearScreen();
        RunEndingScene();
    }
    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i) Frame();
    }
    static int Lines() { return gMessageSlots[0].noiseFlag; }

    // The ending as the tally starts it.
    static void Start(int character, int variant)
    {
        gPlayerCharacter = uint8_t(character);
        gMeleeChoice[character] = uint8_t(variant);
        StartEnding();
    }

    // The ending's state as StartEnding leaves it, without loading its music and pictures again (decoding a
    // minute of music for every case would slow the suite down).
    static void Restart(int character, int variant)
    {
        gPlayerCharacter = uint8_t(character);
        gMeleeChoice[character] = uint8_t(variant);
        ResetAllMessageSlots();
        for (int i = 0; i < 3; ++i) gEventCounters[i] = gEventFlags[i] = 0;
        gSceneId = SceneEnding;
        gEndingPictureIndex = kEndingPictureNone;
    }

    // The credits from their first frame, as the ending hands them over, with a short sound as the second
    // track.
    static void StartCredits()
    {
        Restart(0, 0);
        gBgmCurrent = KitLoadSound("RES\\se\\ammo_ok.wav", 3);
        gBgmNext = KitLoadSound("RES\\se\\ammo_ok.wav", 3);
        gEventCounters[0] = 300;
        gEventCounters[2] = 121;
    }
    static int Page() { return gMessageSlots[0].noiseFlag; }
    // The roll just turned to page p: its timer at 400 (p - 1), the white veil long gone.
    static void AtPageTurn(int p)
    {
        gEventCounters[0] = -181;
        gMessageSlots[0].noiseFlag = uint8_t(p);
        gEventCounters[1] = 400 * (p - 1);
    }
};

TEST_F(EndingTest, ClicksBeforeTheFirstLineDoNothingAndAPressOnItsFramePutsUpTheNext)
{
    Start(1, 0);
    EXPECT_EQ(gSceneId, SceneEnding);
    EXPECT_EQ(gEndingPictureIndex, kEndingPictureNone);
    for (int f = 1; f < 180; ++f) Frame(f % 2 == 1);
    EXPECT_EQ(gEventCounters[1], 0) << "the dialogue has not started";
    EXPECT_EQ(gMessageSlots[0].messageId, -1);
    EXPECT_EQ(gMessageSlots[1].messageId, -1);
    Frame(false);
    Frame(true); // frame 181: the first click
    EXPECT_EQ(Lines(), 2);

    Restart(1, 0);
    gEventCounters[0] = 170; // the fade-in counts the frames
    for (int f = 171; f < 179; ++f) Frame(false);
    Frame(true); // frame 179: a press the ending does not take
    Frame(false);
    EXPECT_EQ(Lines(), 1);
    Restart(1, 0);
    gEventCounters[0] = 170;
    for (int f = 171; f < 180; ++f) Frame(false);
    Frame(true); // frame 180
    EXPECT_EQ(Lines(), 2) << "line 0 goes up at 180 and the press puts up line 1 at once";
    EXPECT_EQ(gMessageSlots[0].messageId, 0);
    EXPECT_EQ(gMessageSlots[1].messageId, 1);
}

TEST_F(EndingTest, TheEndingTrackPlaysFromFrame40AndTheSecondWaits)
{
    Start(0, 0);
    EXPECT_STREQ(KitTestSoundPath(gBgmCurrent), "PA090\\n_room.ogg");
    EXPECT_STREQ(KitTestSoundPath(gBgmNext), "PA090\\01_miagerusora.mp3");
    Frames(39);
    EXPECT_EQ(KitIsSoundPlaying(gBgmCurrent), 0);
    Frame();
    EXPECT_EQ(KitIsSoundPlaying(gBgmCurrent), 1);
    EXPECT_EQ(KitIsSoundPlaying(gBgmNext), 0);
}

TEST_F(EndingTest, HoldingTheButtonAdvancesOneLine)
{
    Restart(2, 0);
    gEventCounters[0] = 170;
    Frames(10);
    for (int i = 0; i < 10; ++i) Frame(true);
    EXPECT_EQ(Lines(), 2);
    Frame(false);
    Frame(true);
    EXPECT_EQ(Lines(), 3);
}

TEST_F(EndingTest, EachRouteChangesItsPictureOnItsLines)
{
    struct Case {
        int character, variant, lines;
        int first, firstPicture, second, secondPicture;
    } cases[] = {
        {0, 0, 36, 2, 0, 8, 1},  {0, 1, 32, 5, 2, 12, 3}, {1, 0, 40, 6, 4, 26, 5},
        {1, 1, 34, 1, 6, 16, 7}, {2, 0, 38, 1, 8, 17, 9}, {2, 1, 39, 0, 10, 22, 11},
    };
    for (const Case& c : cases) {
        Restart(c.character, c.variant);
        EXPECT_EQ(CurrentEndingRoute()->count, c.lines);
        gMessageSlots[0].noiseFlag = 0;
        std::vector<int> shown;
        for (int n = 0; n < c.lines; ++n) {
            SwitchEndingPicture();
            shown.push_back(gEndingPictureIndex);
        }
        for (int n = 0; n < c.lines; ++n) {
            const int expected = n >= c.second ? c.secondPicture : n >= c.first ? c.firstPicture : kEndingPictureNone;
            EXPECT_EQ(shown[n], expected) << "route " << c.character << "/" << c.variant << " line " << n;
        }
        EXPECT_EQ(ShowEndingDialogueLine(c.lines - 1), c.lines - 1);
        EXPECT_EQ(ShowEndingDialogueLine(c.lines), -1) << "one past the route";
        EXPECT_EQ(ShowEndingDialogueLine(-1), -1) << "a reset panel";
    }
}

TEST_F(EndingTest, EveryRouteOpensWithItsFirstSpeakerAndKeepsItsSilentBeats)
{
    struct Case {
        int character, variant;
        const char* firstSpeaker; // row 1 of the first spoken line
        std::vector<int> silent;
    } cases[] = {
        {0, 0, "\x83\x41\x83\x4a", {0, 7}},        {0, 1, "\x8d\x63\x92\xe9", {12}},
        {1, 0, "\x83\x41\x83\x4a", {0, 6}},        {1, 1, "\x8d\x63\x92\xe9", {}},
        {2, 0, "\x83\x41\x83\x4a", {0, 17}},       {2, 1, "\x83\x52\x83\x8d\x83\x69", {0, 22}},
    };
    for (const Case& c : cases) {
        gPlayerCharacter = uint8_t(c.character);
        gMeleeChoice[c.character] = uint8_t(c.variant);
        const EndingRoute* route = CurrentEndingRoute();
        ASSERT_NE(route, nullptr);
        std::vector<int> silent;
        int firstSpoken = -1;
        for (int n = 0; n < route->count; ++n) {
            const EndingLine& line = route->lines[n];
            const bool quiet = !line.rows[0][0] && !line.rows[1][0] && !line.rows[2][0];
            if (quiet) silent.push_back(n);
            else if (firstSpoken < 0) firstSpoken = n;
            for (const char* row : line.rows) EXPECT_LE(std::strlen(row), 54u);
            if (!quiet) {
                EXPECT_NE(std::strstr(line.rows[0], "\x81\x75"), nullptr) << "row 1 opens the speech";
            }
        }
        EXPECT_EQ(silent, c.silent) << c.character << "/" << c.variant;
        ASSERT_GE(firstSpoken, 0);
        EXPECT_EQ(std::strncmp(route->lines[firstSpoken].rows[0], c.firstSpeaker, std::strlen(c.firstSpeaker)), 0)
            << c.character << "/" << c.variant;
    }
}

TEST_F(EndingTest, ASilentLineDrawsNothingAndTheOlderPanelStaysDim)
{
    Restart(0, 0);
    gMessageSlots[0].noiseFlag = 1; // line 0 (silent) is the newest
    gMessageSlots[0].framesLeft = 0;
    KitClearScreen();
    const uint64_t blank = KitTestHashCanvas();
    EXPECT_EQ(ShowEndingDialogueLine(0), 0);
    EXPECT_EQ(KitTestHashCanvas(), blank);

    // Lion's second route has no silent line: "皇帝" (255, 204, 255) speaks line 0 on the right.
    CreateMenuFonts();
    Restart(1, 1);
    auto brightestRed = [] {
        const uint32_t* canvas = KitTestGetCanvas();
        int most = 0;
        for (int y = 30; y < 590; ++y)
            for (int x = 660; x < 790; ++x) most = std::max(most, int((canvas[y * kKitScreenWidth + x] >> 16) & 0xFF));
        return most;
    };
    gMessageSlots[0].framesLeft = 0;
    gMessageSlots[0].noiseFlag = 1;
    KitClearScreen();
    ShowEndingDialogueLine(0);
    const int newest = brightestRed();
    gMessageSlots[0].noiseFlag = 2; // line 1 went up on the left
    KitClearScreen();
    ShowEndingDialogueLine(0);
    const int older = brightestRed();
    EXPECT_GT(newest, 200);
    EXPECT_NEAR(older, newest * 0.3, 8.0) << "the older line at 30 %";
}

TEST_F(EndingTest, AVariantWithoutARouteGoesStraightToTheCredits)
{
    Restart(1, 2);
    gEventCounters[0] = 170;
    Frames(10);
    EXPECT_EQ(gEventCounters[2], 1) << "the closing starts with the first line";
    Frames(59);
    EXPECT_EQ(gEventCounters[2], 119);
    Frame();
    EXPECT_EQ(gEventCounters[2], 121);
    Frame();
    EXPECT_EQ(gEventCounters[0], -1) << "the credits took over: their veil counter runs";
}

TEST_F(EndingTest, TheLastClickClosesIntoWhite)
{
    Restart(1, 1);
    gEventCounters[0] = 170;
    Frames(10);
    for (int n = 1; n < 34; ++n) {
        Frame(true);
        Frame(false);
    }
    EXPECT_EQ(gEventCounters[2], 0) << "every line of the route is up";
    Frame(true);
    EXPECT_EQ(gEventCounters[2], 1);
    Frame(false);
    Frame(true);
    EXPECT_EQ(Lines(), 35) << "clicks during the closing do nothing";
}

TEST_F(EndingTest, TheEndingAndTheCreditsOnScreen)
{
    CreateMenuFonts();
    ReplaceImage(gFrameFullImage, "RES\\gra\\bg\\wak.png");
    Start(2, 1); // Corona's second route: a picture from line 0
    gEventCounters[0] = 170;
    Frames(15);
    Frame(true);
    Frames(20);
    KitTestSaveCanvasPng(vqtest::OutputPath("ending.png").c_str());
    const uint32_t* canvas = KitTestGetCanvas();
    auto lit = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += (canvas[y * kKitScreenWidth + x] & 0xFFFFFF) > 0x202020 ? 1 : 0;
        return n;
    };
    EXPECT_GT(lit(300, 200, 500, 400), 10000) << "the story picture in the centre";
    EXPECT_GT(lit(12, 30, 140, 300), 100) << "line 1 on the left";

    gEventCounters[2] = 121; // the credits take over
    Frame();
    AtPageTurn(4);
    gEventCounters[1] = 1599;
    Frames(61); // page 5: the thanks faded in, the makers faded out
    ASSERT_EQ(Page(), 5);
    KitTestSaveCanvasPng(vqtest::OutputPath("credits.png").c_str());
    canvas = KitTestGetCanvas();
    int blue = 0; // "Thank you for playing!" in (170, 170, 255) on the light backdrop
    for (int y = 210; y < 260; ++y)
        for (int x = 250; x < 550; ++x) {
            const uint32_t c = canvas[y * kKitScreenWidth + x];
            blue += (c & 0xFF) > ((c >> 16) & 0xFF) + 30 ? 1 : 0;
        }
    EXPECT_GT(blue, 100);

    // The caption face's black edge is what carries the letters over the white-washed picture: from a letter's full
    // colour, the darkest of the next three pixels outward stands at least 7:1 against it (the wash alone gives
    // about 2:1). Counters narrower than that, where the scaled edges of two strokes blend, are left out.
    auto luminance = [](uint32_t c) {
        auto lin = [](uint32_t v) {
            const double s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin((c >> 16) & 0xFF) + 0.7152 * lin((c >> 8) & 0xFF) + 0.0722 * lin(c & 0xFF);
    };
    auto at = [&](int x, int y) { return canvas[y * kKitScreenWidth + x]; };
    auto letter = [&](int x, int y) { return (at(x, y) & 0xFF) >= 240 && ((at(x, y) >> 16) & 0xFF) >= 150; };
    int steps = 0, weak = 0;
    for (int y = 200; y < 270; ++y)
        for (int x = 240; x < 560; ++x) {
            if (!letter(x, y)) continue;
            for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                if (letter(x + dx, y + dy)) continue;
                bool counter = false;
                double outside = 1.0;
                for (int k = 1; k <= 5; ++k) {
                    counter = counter || letter(x + k * dx, y + k * dy);
                    if (k <= 3) outside = std::min(outside, luminance(at(x + k * dx, y + k * dy)));
                }
                if (counter) continue;
                ++steps;
                weak += (luminance(at(x, y)) + 0.05) / (outside + 0.05) < 7.0;
            }
        }
    ASSERT_GT(steps, 200) << "the thanks row is on screen";
    EXPECT_LT(weak, steps / 10) << weak << " of " << steps << " letter edges stand out less than 7:1";
}

TEST_F(EndingTest, TheVeilClearsAndTheFirstPageComesAtFrame180)
{
    StartCredits();
    Frame();
    gEventCounters[0] = -170; // the veil has counted 170 frames
    Frames(9);
    EXPECT_EQ(Page(), 0);
    Frame(true);
    Frame(false);
    EXPECT_EQ(Page(), 1) << "clicks during the veil do nothing";
    EXPECT_EQ(gEventCounters[1], 1);
}

TEST_F(EndingTest, APageLasts400FramesAndTheSecondTrackStartsOnce)
{
    StartCredits();
    Frame();
    const SoundHandle second = gBgmNext;
    AtPageTurn(1);
    Frames(399);
    EXPECT_EQ(Page(), 1);
    Frame();
    EXPECT_EQ(Page(), 2);
    EXPECT_EQ(gBgmCurrent, second) << "the ending's second track became the current one";
    EXPECT_EQ(KitIsSoundPlaying(second), 1);
    EXPECT_EQ(gMessageSlots[0].framesLeft, 2) << "fader A starts with the music page";
    AtPageTurn(2);
    gEventCounters[1] = 799;
    Frame();
    EXPECT_EQ(Page(), 3);
    EXPECT_EQ(gBgmCurrent, second) << "no second advance";
    EXPECT_EQ(KitIsSoundPlaying(second), 1);
}

TEST_F(EndingTest, TwoFadersCrossFadeTheBlocksAtEveryPageTurn)
{
    StartCredits();
    Frame();
    AtPageTurn(1);
    gEventCounters[1] = 399;
    Frame(); // page 2: fader A starts
    EXPECT_EQ(gMessageSlots[0].framesLeft, 2);
    Frames(48);
    EXPECT_EQ(gMessageSlots[0].framesLeft, 50) << "faded in over 50 frames";
    Frames(10);
    EXPECT_EQ(gMessageSlots[0].framesLeft, 50) << "and held";
    gEventCounters[1] = 799;
    Frame(); // page 3: B fades in, A turns to its fade-out
    EXPECT_EQ(gMessageSlots[1].framesLeft, 2);
    EXPECT_EQ(gMessageSlots[0].framesLeft, 52);
    Frames(47);
    EXPECT_EQ(gMessageSlots[0].framesLeft, 99);
    Frame();
    EXPECT_EQ(gMessageSlots[0].framesLeft, 0) << "gone 50 frames after the turn";
}

TEST_F(EndingTest, AClickEndsAPageOnlyPastItsTwentySecondFrame)
{
    StartCredits();
    Frame();
    AtPageTurn(3);
    for (int k = 1; k < 21; ++k) Frame();
    Frame(true); // frame 21 of the page
    Frame();
    EXPECT_EQ(Page(), 3);

    AtPageTurn(3);
    for (int k = 1; k < 22; ++k) Frame();
    Frame(true); // frame 22
    EXPECT_EQ(Page(), 4);

    // a click on every frame the button can go down again: 22 frames a page
    AtPageTurn(4);
    std::vector<int> turns;
    for (int k = 1; k <= 66; ++k) {
        const int before = Page();
        Frame(k % 2 == 0);
        if (Page() != before) turns.push_back(k);
    }
    EXPECT_EQ(turns, (std::vector<int>{22, 44, 66}));
}

TEST_F(EndingTest, TheRollFadesOutIntoTheAskToSaveScreen)
{
    StartCredits();
    Frame();
    const ImageHandle backdrop = gEndingEndImage;
    ASSERT_GT(backdrop, 0);
    gUnits[5].hitPoints = 40;
    AtPageTurn(7);
    Frames(120);
    EXPECT_EQ(gSceneId, SceneEnding);
    Frame();
    EXPECT_EQ(gSceneId, SceneAskSaveReplay);
    EXPECT_EQ(gFadeMode, 2);
    EXPECT_EQ(gUnits[5].hitPoints, 0) << "the unit table was cleared";
    EXPECT_EQ(KitDeleteHandle(backdrop), -1) << "the backdrop was freed with the scene";
    EXPECT_EQ(gRequestedScene, SceneTitle) << "the title assets were loaded";
}

} // namespace
