// The control hints: who gets them, the way through the hints as the player acts (map, search, shooting,
// sword, ram, lock-on and held-item interruptions, roll, the end), which successes count, and what is drawn
// with the full map open, for a mouse key and for a long key name.
#include "kit/kit_test.h"
#include "player/player_local.h"
#include "shell/shell.h"
#include "stage/stage.h"
#include "tests/shell/ingame_test_support.h"
#include "units/units.h"

#include <algorithm>

namespace {

using ingametest::GameTest;

uint32_t PixelAt(int x, int y) { return KitTestGetCanvas()[size_t(y) * kKitScreenWidth + size_t(x)] & 0xFFFFFFu; }

// Lit pixels in the half-open box.
int LitIn(int x1, int y1, int x2, int y2)
{
    int n = 0;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) n += PixelAt(x, y) != 0;
    return n;
}

class ControlHintsTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        PrepareStageUnits(0, 0);
        gDifficultyCode = DifficultyNormal;
        gSceneId = SceneInGame;
        gStageFrame = 0;
        for (auto& c : gStageCounters) c = 0;
        gPlayer.worldX = gPlayer.worldY = 90000.0; // far from every record
        gHeldItem.alive = 0;
        gLockOnCount = 0;
        gPressFullMap = 0;
        gSwordAttackFrames = 0;
        gShieldHitCircles[0].radius = 30.0;
        gPlayerPoseCode = 0;
        gFullMapFrames = 0;
        gCursorFar = 0;
        gCursorFarFrames = 10;
        ResetControlHints();
    }

    static void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            ++gStageFrame;
            UpdateControlHints();
        }
    }
    // Runs until the hint has been shown long enough for a success to count.
    static void ReadHint() { Step(std::max(0, 130 - gControlHints.hintFrames)); }

    static void UnitOnScreen(bool on)
    {
        gUnits[40].alive = on ? 1 : 0;
        gUnits[40].onScreen = on ? 1 : 0;
    }
    static void UnitNear()
    {
        gUnits[40].worldX = gPlayer.worldX + 1500.0;
        gUnits[40].worldY = gPlayer.worldY;
    }
};

TEST_F(ControlHintsTest, OnlyEasyAndNormalPlayGetTheHintsButEveryStartIsCounted)
{
    struct Case {
        uint8_t difficulty, scene;
        int state;
    } cases[] = {{DifficultyEasy, SceneInGame, 1},    {DifficultyNormal, SceneInGame, 1},
                 {DifficultyHard, SceneInGame, 0},    {DifficultyVeryHard, SceneInGame, 0},
                 {DifficultyNormal, SceneReplay, 0}};
    for (const Case& c : cases) {
        ResetControlHints();
        gControlHints.swordHints = 5;
        gDifficultyCode = c.difficulty;
        gSceneId = c.scene;
        const uint8_t before = gStageCounters[1];
        StartControlHints();
        EXPECT_EQ(gStageCounters[1], before + 1);
        EXPECT_EQ(gControlHintState, c.state) << int(c.difficulty) << " / " << int(c.scene);
        if (c.state == 1) {
            EXPECT_EQ(gControlHints.fade, 1);
            EXPECT_EQ(gControlHints.swordHints, 0) << "the counters start again";
        }
    }
}

TEST_F(ControlHintsTest, TheHintsLeadFromTheMapThroughTheFightToTheRollAndEnd)
{
    StartControlHints();
    Step(5);
    EXPECT_EQ(gControlHintState, 1);
    gPressFullMap = 2; // the map key held
    Step();
    EXPECT_EQ(gControlHintState, 2);
    EXPECT_EQ(gControlHints.mapKeyHeld, 1);
    gPressFullMap = 0;
    UnitNear();
    Step(4); // the nearby test runs on every fourth stage frame
    EXPECT_EQ(gControlHintState, 3);

    // Searching: after 180 frames a unit on screen brings the shooting hint.
    UnitOnScreen(true);
    Step(170);
    EXPECT_EQ(gControlHintState, 3);
    Step(20);
    EXPECT_EQ(gControlHintState, 8);

    // A shot success: the sword hint is due, and with the sword shown the ram (the shooting step's own pick).
    CountHintSuccess();
    EXPECT_EQ(gControlHints.shotHits, 0) << "too early to count";
    ReadHint();
    CountHintSuccess();
    EXPECT_EQ(gControlHints.shotHits, 1);
    EXPECT_EQ(gControlHintState, 5);
    EXPECT_EQ(gControlHints.swordHints, 1);

    // Ramming without a ram does not count; with the shield out at 70 it does, and the sword comes next.
    ReadHint();
    CountHintSuccess();
    EXPECT_EQ(gControlHints.bashHits, 0);
    gShieldHitCircles[0].radius = 70.0;
    CountHintSuccess();
    EXPECT_EQ(gControlHints.bashHits, 1);
    EXPECT_EQ(gControlHintState, 6);
    gShieldHitCircles[0].radius = 30.0;

    // A lock-on interrupts; once the list is empty after 180 frames the fight goes on.
    gLockOnCount = 1;
    Step();
    EXPECT_EQ(gControlHintState, 4);
    EXPECT_EQ(gControlHints.lockOnHints, 1);
    gLockOnCount = 0;
    Step(200);
    EXPECT_NE(gControlHintState, 4);

    // Nothing left on screen: with the sword, ram and lock-on hints all shown, the roll comes instead of the
    // search (the ram hint above came by the shooting step's own pick, which does not count it).
    gControlHints.bashHints = 1;
    UnitOnScreen(false);
    for (int i = 0; i < 200 && gControlHintState != 9; ++i) Step();
    EXPECT_EQ(gControlHintState, 9);
    EXPECT_EQ(gControlHints.rollHints, 1);
    gPlayerPoseCode = 3; // rolling
    Step(29);
    EXPECT_EQ(gControlHintState, 9) << "the roll hint stays its first 30 frames";
    EXPECT_EQ(gControlHints.rollHints, 1);
    Step();
    EXPECT_EQ(gControlHintState, 9) << "a second roll hint";
    EXPECT_EQ(gControlHints.rollHints, 2);
    Step(30);
    EXPECT_EQ(gControlHintState, 3) << "past two roll hints the search comes back";
    Step(200);
    EXPECT_EQ(gControlHintState, 0) << "and when it gives up, the hints end";
    EXPECT_EQ(gControlHints.fade, 0);
    Step(10);
    EXPECT_EQ(gControlHintState, 0);
}

TEST_F(ControlHintsTest, AHeldItemAndALockOnInterruptAtMostTwice)
{
    StartControlHints();
    gControlHintState = 8;
    UnitOnScreen(true);
    for (int round = 0; round < 4; ++round) {
        gHeldItem.alive = 1;
        Step();
        EXPECT_EQ(gControlHintState, round < 2 ? 7 : 8) << round;
        gHeldItem.alive = 0;
        Step(); // let go: back to the search
        gControlHintState = 8;
    }
    EXPECT_EQ(gControlHints.itemHints, 2);
    gLockOnCount = 1;
    Step(5);
    EXPECT_EQ(gControlHints.lockOnHints, 2);
    gControlHintState = 8;
    Step();
    EXPECT_EQ(gControlHintState, 8) << "no third lock-on hint";

    // The item does not interrupt the first map hint.
    gLockOnCount = 0;
    ResetControlHints();
    StartControlHints();
    gHeldItem.alive = 1;
    Step();
    EXPECT_EQ(gControlHintState, 1);
}

TEST_F(ControlHintsTest, SuccessesCountOnlyInTheirOwnHintAfter120Frames)
{
    StartControlHints();
    UnitOnScreen(true);
    struct Case {
        int state, sword;
        double radius;
        int frames;
        bool counts;
    } cases[] = {
        {6, 5, 30.0, 120, true},  {6, 0, 30.0, 120, false}, {6, 5, 30.0, 119, false},
        {8, 0, 30.0, 200, true},  {8, 5, 30.0, 200, false}, {8, 0, 70.0, 200, false},
        {5, 0, 70.0, 120, true},  {3, 0, 30.0, 200, false}, {1, 0, 30.0, 200, false},
    };
    for (const Case& c : cases) {
        gControlHintState = c.state;
        gControlHints.hintFrames = c.frames;
        gSwordAttackFrames = c.sword;
        gShieldHitCircles[0].radius = c.radius;
        const int hits = gControlHints.swordHits + gControlHints.shotHits + gControlHints.bashHits;
        const int calls = gControlHints.successCalls;
        CountHintSuccess();
        EXPECT_EQ(gControlHints.successCalls, calls + 1);
        EXPECT_EQ(gControlHints.swordHits + gControlHints.shotHits + gControlHints.bashHits - hits, c.counts ? 1 : 0)
            << c.state << " / " << c.frames;
        EXPECT_EQ(gControlHintState != c.state, c.counts) << c.state << ": a counted success moves on";
    }
}

TEST_F(ControlHintsTest, NearbyUnitsAreLookedForOnEveryFourthFrameAliveOrNot)
{
    UnitNear();
    gUnits[40].alive = 0;
    gStageFrame = 8;
    EXPECT_EQ(IsUnitNearPlayer(), 1);
    gStageFrame = 9;
    EXPECT_EQ(IsUnitNearPlayer(), 0);
    gStageFrame = 8;
    gUnits[40].worldX = gPlayer.worldX + 2000.0;
    EXPECT_EQ(IsUnitNearPlayer(), 0) << "2000 px is not within";
}

class ControlHintsDrawTest : public ControlHintsTest {
protected:
    void SetUp() override
    {
        ControlHintsTest::SetUp();
        CreateMenuFonts();
        const char* mouse[4] = {"RES\\sys\\Mouse_Green01.png", "RES\\sys\\Mouse_Green02.png",
                                "RES\\sys\\Mouse_Green03.png", "RES\\sys\\Mouse_Green04.png"};
        for (int k = 0; k < 4; ++k) ReplaceImage(gMouseGreenImages[k], mouse[k]);
        LoadRadarImages();
        KitSetDrawTarget(kKitBackBuffer);
        KitClearScreen();
        KitSetDrawBlendMode(BlendModeNone, 0);
    }
};

TEST_F(ControlHintsDrawTest, WithTheFullMapOpenOnlyTheRedDotIsExplained)
{
    StartControlHints();
    gControlHints.hintFrames = 40;
    DrawControlHints();
    const int hint = LitIn(200, 310, 700, 360);
    EXPECT_GT(hint, 0) << "the map hint in its place";
    KitClearScreen();
    gFullMapFrames = 16; // g = 0: the explanation at its rest
    DrawControlHints();
    EXPECT_EQ(LitIn(0, 0, 800, 330), 0) << "nothing above the explanation";
    EXPECT_EQ(LitIn(200, 310, 400, 360), 0) << "no map hint text or key cap";
    EXPECT_GT(LitIn(410, 336, 700, 376), 0) << "the explanation";
    EXPECT_NE(PixelAt(500, 356), 0u) << "the red dot";
}

TEST_F(ControlHintsDrawTest, MouseKeysShowTheMouseAndLongNamesAHalfCap)
{
    gActionKeys[KeyActionFullMap] = kKeyMouseRight;
    KitDrawBox(0, 0, 800, 600, 0, 1);
    DrawKeyCap(kKeyMouseRight, 400, 1.0, 300);
    const uint32_t grey = KitPackColor(170, 170, 170);
    int greyCount = 0;
    for (int y = 280; y < 340; ++y)
        for (int x = 340; x < 460; ++x) greyCount += PixelAt(x, y) == grey;
    EXPECT_EQ(greyCount, 0) << "no cap for a mouse button";
    EXPECT_GT(LitIn(380, 300, 420, 340), 0) << "the mouse picture at (x - 11, y + 4)";

    // The widest and narrowest key names: their caps' grey rims.
    int wide = -1, narrow = -1, wideWidth = 0, narrowWidth = 1 << 30;
    for (int key = 1; key < 230; ++key) {
        const int w = KitGetTextWidth(GetKeyName(key), -1, gMenuFont36);
        if (w > wideWidth) wideWidth = w, wide = key;
        if (w > 0 && w < narrowWidth) narrowWidth = w, narrow = key;
    }
    ASSERT_GT(wideWidth + 4, 80) << "the key names include a long one";
    ASSERT_LE(narrowWidth + 4, 80);
    struct Case {
        int key, width;
    } cases[] = {{wide, (wideWidth + 4) / 2}, {narrow, narrowWidth + 4}};
    for (const Case& c : cases) {
        KitClearScreen();
        DrawKeyCap(c.key, 400, 1.0, 300);
        int x1 = 800, x2 = -1;
        for (int x = 0; x < 800; ++x)
            if (PixelAt(x, 315) == grey) x1 = std::min(x1, x), x2 = std::max(x2, x);
        EXPECT_NEAR(x2 - x1, c.width, 1) << c.key;
        EXPECT_NEAR((x1 + x2) / 2, 400, 1) << "centred on x";
    }
}

} // namespace
