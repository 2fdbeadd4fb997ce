// The avatar's frame choice (booster flame, hand swap, roll frames, the blade sheets), the cursor fading over
// the character, and the HUD: its shake, the full-map count, the paused frame that changes nothing, the vital
// gauges' pixels and the overboost gauge's phases.
#include "tests/player/player_test_support.h"

#include "kit/kit_test.h"
#include "services/asset_layouts.h"

#include <vector>

namespace {

using playertest::PlayerTest;

// Checks how the player's avatar picks its frames and how the HUD counts and draws, through a
// fixture that starts each test with Lisette and clears the pose, melee cue and hand-swap globals.
// Each test then sets only the globals its case needs. Most checks are table rows that map an
// input (flame, count, step, distance) to a cell or frame, or they call a per-frame function a
// counted number of times and read the globals it advances. The gauge test draws the vital gauges
// twice on the kit's test canvas, once through the game and once by hand from the crosshair cells,
// and compares every pixel.
class AvatarTest : public PlayerTest {
protected:
    // The frame-choice functions read these globals, so each test starts from one known state:
    // swing side -1 is the side the swap test counts from, and cue 255 is the value HandSwapFrame
    // leaves once a swap ends.
    void SetUp() override
    {
        PlayerTest::SetUp();
        BeginWith(PlayerCharacterLisette);
        gPlayerMoveState = 0;
        gPlayerPoseCode = 0;
        gMeleeCue = 255;
        gHandSwapAnim = 0;
        gHandSwapFrames = 0;
        gSwingSide = -1;
    }
};

TEST_F(AvatarTest, TheBoosterCellFollowsTheFlameAndFlickersAtZero)
{
    // Flame 0 takes its cell from the step (0→3, 1→1, 2→2, 3→3). Other flames ignore the step:
    // 3→6, 2 and 1→7, -1 and -2→4, -3 and -4→5, -5→0.
    const struct {
        int flame, step, cell;
    } cases[] = {{3, 0, 6}, {2, 0, 7}, {1, 0, 7}, {-1, 0, 4}, {-2, 0, 4}, {-3, 0, 5}, {-4, 0, 5}, {-5, 0, 0},
                 {0, 0, 3}, {0, 1, 1},  {0, 2, 2},  {0, 3, 3}};
    for (const auto& c : cases) {
        gBoosterFlame = c.flame;
        EXPECT_EQ(BoosterFrameFor(c.step), c.cell) << "flame " << c.flame << " step " << c.step;
    }
}

TEST_F(AvatarTest, HoldingAnExtremeFacingFor120FramesSwapsTheHand)
{
    gPlayer.facing = 2.5; // straight left: |facing| > 2.3 on the left side
    // 119 frames leave the side unchanged. The 120th frame flips the side to 1, starts the swap
    // count at 1 and sets the melee cue to 0.
    for (int i = 0; i < 119; ++i) StepHandSwap();
    EXPECT_EQ(gSwingSide, -1);
    StepHandSwap();
    EXPECT_EQ(gSwingSide, 1);
    EXPECT_EQ(gHandSwapAnim, 1);
    EXPECT_EQ(gMeleeCue, 0);

    // On the right side the count needs |facing| < 0.84; a facing between resets it.
    gPlayer.facing = 1.0;
    // 1.0 lies between 0.84 and 2.3, so the count stays at 0 for all 200 frames and the side stays
    // at 1.
    for (int i = 0; i < 200; ++i) StepHandSwap();
    EXPECT_EQ(gSwingSide, 1);
    EXPECT_EQ(gHandSwapFrames, 0);

    // A melee move stops the count and folds the wings.
    gPlayer.facing = 0.0;
    gPlayerMoveState = 5;
    gWingSpread = 3.0;
    StepHandSwap();
    EXPECT_EQ(gHandSwapFrames, 0);
    EXPECT_DOUBLE_EQ(gWingSpread, 2.0);
}

TEST_F(AvatarTest, TheSwapAnimationRunsItsEightFramesAndSpreadsTheWings)
{
    const struct {
        int anim, frame;
    } cases[] = {{0, 0}, {4, 0}, {5, 1}, {8, 1}, {9, 2}, {24, 5}, {25, 6}, {28, 6}};
    for (const auto& c : cases) {
        gHandSwapAnim = c.anim;
        EXPECT_EQ(HandSwapFrame(), c.frame) << "count " << c.anim;
    }
    // At count 10 the wings stand at 2.0 plus 10 steps of the spread increment. By count 23 they
    // are back at 2.0.
    gHandSwapAnim = 10;
    HandSwapFrame();
    EXPECT_DOUBLE_EQ(gWingSpread, 2.0 + 10 * 0.10377272727272727);
    gHandSwapAnim = 23;
    HandSwapFrame();
    EXPECT_DOUBLE_EQ(gWingSpread, 2.0);
    // Count 29 is past the last frame. The call returns gHandSwapFrames (7) and resets the count,
    // the frames and the cue.
    gHandSwapAnim = 29;
    gMeleeCue = 3;
    gHandSwapFrames = 7;
    EXPECT_EQ(HandSwapFrame(), 7);
    EXPECT_EQ(gMeleeCue, 255);
    EXPECT_EQ(gHandSwapAnim, 0);
    EXPECT_EQ(gHandSwapFrames, 0);
}

TEST_F(AvatarTest, RollFramesFollowTheRollStep)
{
    // Indexed by step, so entry 0 is never read. Steps 1–10 climb to cell 4 in pairs, step 11
    // restarts at 0, and steps 25–29 hold cells 6 and 7.
    const int expected[30] = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 6, 7, 7, 7, 7};
    for (int t = 1; t <= 29; ++t) EXPECT_EQ(RollFrameFor(t), expected[t]) << "step " << t;
}

TEST_F(AvatarTest, ARollFlipsTheWeaponSideOnItsFirstFrameOnly)
{
    gPlayerPoseCode = 29; // step 1
    UpdatePlayerState(1);
    EXPECT_EQ(gSwingSide, 1);
    EXPECT_EQ(gAvatarMode, 9);
    // The second roll step keeps side 1, which shows that only the first frame flips it.
    gPlayerPoseCode = 28;
    UpdatePlayerState(1);
    EXPECT_EQ(gSwingSide, 1);
}

TEST_F(AvatarTest, TheBladeCellStaysOnASheetWithFourCells)
{
    LoadPlayerSprites(PlayerCharacterCorona);
    gPlayerMoveState = 5;
    gMeleeStartTick = 0;
    gMeleeCue = 3;
    // Cues 3 and 4 must give the same positive cell. The four-cell sheet stays on its last cell
    // instead of running past it.
    const int third = UpdatePlayerState(1);
    EXPECT_EQ(gAvatarMode, 13);
    gMeleeCue = 4;
    const int fourth = UpdatePlayerState(1);
    EXPECT_GT(third, 0);
    EXPECT_EQ(fourth, third) << "the cue's fifth count shows the four-cell sheet's last cell";
}

TEST_F(AvatarTest, TheCursorFadesOverTheAvatar)
{
    gAvatarMode = 1;
    gCameraZoom = 1.0;
    const int x = gPlayer.screenX, y = gPlayer.screenY;
    const struct {
        int dx, alpha;
    } cases[] = {{150, 100}, {121, 100}, {70, 50}, {20, 0}, {10, 0}};
    for (const auto& c : cases) {
        gMouseX = int16_t(x + c.dx);
        gMouseY = int16_t(y);
        DrawPlayer(0);
        EXPECT_EQ(gCursorAlpha, c.alpha) << "mouse " << c.dx << " px away";
    }
}

TEST_F(AvatarTest, TheHudShakeFollowsTheCLibraryNumbersAndTheSignRule)
{
    for (int a : {30, 29, 28, 27, 1}) {
        KitSetCRandState(12345);
        uint32_t s = 12345;
        // Replays the C library's rand recurrence from the same seed, so u and v are the two
        // numbers HudShakeFor draws.
        auto crand = [&s] {
            s = s * 214013u + 2531011u;
            return int((s >> 16) & 0x7FFF);
        };
        // Each offset is rand % a - a/2. For a = 30 that lies in -15..14.
        const int u = crand() % a - a / 2;
        const int v = crand() % a - a / 2;
        const HudShake shake = HudShakeFor(a);
        // Amplitudes with a % 4 of 0 or 1 negate x; those with 2 or 3 negate y. For example, 29
        // negates x and 30 negates y.
        if (a % 4 < 2) {
            EXPECT_EQ(shake.x, -u) << a;
            EXPECT_EQ(shake.y, v) << a;
        } else {
            EXPECT_EQ(shake.x, u) << a;
            EXPECT_EQ(shake.y, -v) << a;
        }
    }
    const HudShake none = HudShakeFor(0);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);

    gHitShake = 30;
    gPaused = 0;
    // Each unpaused DrawHud lowers the shake by one, so 30 frames take it from 30 to 0.
    for (int i = 0; i < 30; ++i) DrawHud(0);
    EXPECT_EQ(gHitShake, 0) << "thirty frames, one less each";
}

TEST_F(AvatarTest, TheFullMapOpensAfter16HeldFramesAndClosesBackThroughTheRadar)
{
    gPaused = 0;
    gFullMapFrames = 0;
    gPressFullMap = 1;
    // The count rises one per held frame and stops at 16.
    for (int i = 0; i < 15; ++i) DrawHud(0);
    EXPECT_EQ(gFullMapFrames, 15);
    for (int i = 0; i < 10; ++i) DrawHud(0);
    EXPECT_EQ(gFullMapFrames, 16) << "held at 16";
    const uint8_t mapBlink = gFullMapOpen;
    gPressFullMap = 0;
    // On release the count steps down one per frame: 16 to 15 here, then 15 more frames reach 0.
    DrawHud(0);
    EXPECT_EQ(gFullMapFrames, 15) << "one step back, not one more frame at 17";
    for (int i = 0; i < 15; ++i) DrawHud(0);
    EXPECT_EQ(gFullMapFrames, 0);
    EXPECT_EQ(gFullMapOpen, mapBlink) << "the full map's own count is not the HUD's";
}

TEST_F(AvatarTest, APausedHudFrameNeitherRegeneratesNorShakes)
{
    // Paused frames must leave shield, magic and shake untouched. The same 20 frames unpaused
    // raise the shield and bring the shake from 10 to 0.
    gShield = gShieldMax / 2;
    gShieldRecovery = 0;
    gMagic = gMagicMax / 2;
    gHitShake = 10;
    gPaused = 1;
    for (int i = 0; i < 20; ++i) DrawHud(0);
    EXPECT_EQ(gShield, gShieldMax / 2);
    EXPECT_EQ(gMagic, gMagicMax / 2);
    EXPECT_EQ(gHitShake, 10);
    gPaused = 0;
    for (int i = 0; i < 20; ++i) DrawHud(0);
    EXPECT_GT(gShield, gShieldMax / 2) << "the drawn HUD runs the shield's regeneration";
    EXPECT_EQ(gHitShake, 0);
}

// The three vital gauges as the stage start leaves them to draw, against their columns drawn one by one from
// the crosshair picture's cells: the backgrounds (cells 17, 18, 19) added at 120, the fill (cell 16) one pixel
// down and right, and the label after them, at their places and widths with a shake offset.
TEST_F(AvatarTest, TheVitalGaugesShowTheirColumnsPixelForPixel)
{
    ImageHandle fills[17], backs[22];
    // The same bitmap is loaded under two layouts. Fills use cell 16 of layout 0; backgrounds use
    // cells 17–19 of layout 1.
    ASSERT_EQ(LoadImageStripByLayout("RES\\sys\\crosshair.bmp", fills, 0), 0);
    ASSERT_EQ(LoadImageStripByLayout("RES\\sys\\crosshair.bmp", backs, 1), 0);
    // Draws backCount background columns added at 120, then fillCount fill columns unblended one
    // pixel down-right, then the green label at 1.0 × 0.6.
    auto columns = [&](int x, int y, int backCount, int backCell, int fillCount, const char* label, int labelX,
                       int labelY) {
        KitSetDrawBlendMode(BlendModeAdd, 120);
        for (int i = 0; i < backCount; ++i) KitDrawImage(x + i, y, backs[backCell], 1);
        KitSetDrawBlendMode(BlendModeNone, 0);
        for (int i = 0; i < fillCount; ++i) KitDrawImage(x + 1 + i, y + 1, fills[16], 1);
        KitDrawScaledText(labelX, labelY, 1.0, 0.6, label, KitPackColor(0, 255, 0), gMenuFont20);
    };
    const struct {
        int shield, life, magic, sx, sy;
    } cases[] = {{0, 0, 0, 0, 0}, {50, 70, 37, 3, -2}, {100, 140, 100, -4, 5}};
    gPaused = 0;
    gShieldRecovery = 0;
    gHitStun = 1; // no regeneration step between the set value and the drawn one
    for (const auto& c : cases) {
        gShield = gShieldMax * c.shield / 100;
        gLifeBarWidth = uint8_t(c.life);
        gMagic = gMagicMax * c.magic / 100;
        KitClearScreen();
        DrawShieldGauge(c.sx, c.sy);
        DrawLifeGauge(c.sx, c.sy);
        DrawMagicGauge(c.sx, c.sy);
        // The whole 800 × 600 canvas is copied before the hand-drawn version clears it.
        const std::vector<uint32_t> drawn(KitTestGetCanvas(), KitTestGetCanvas() + 800 * 600);

        KitClearScreen();
        // The product is taken in 64 bits so value × width cannot overflow int. A full shield
        // gives 140 columns and a full magic bar 400.
        const int shieldColumns = int(int64_t(gShield) * 140 / gShieldMax);
        const int magicColumns = int(int64_t(gMagic) * 400 / gMagicMax);
        columns(280 + c.sx, 35 + c.sy, 142, 17, shieldColumns, "SHIELD", 280 + c.sx, 22 + c.sy);
        // Life uses gLifeBarWidth directly as its column count, at most 140 inside the 142-column
        // background.
        columns(110 + c.sx, 35 + c.sy, 142, 18, c.life, "LIFE", 110 + c.sx, 22 + c.sy);
        columns(110 + c.sx, 563 + c.sy, 402, 19, magicColumns, "MAGIC", 110 + c.sx, 550 + c.sy);
        const std::vector<uint32_t> expected(KitTestGetCanvas(), KitTestGetCanvas() + 800 * 600);
        EXPECT_TRUE(drawn == expected) << "shield " << c.shield << "% life " << c.life << " magic " << c.magic << "%";
    }
    ReleaseImages(fills, 17);
    ReleaseImages(backs, 22);
}

TEST_F(AvatarTest, TheOverboostGaugePhaseReadsTheAnimationAsASignedByte)
{
    const struct {
        uint8_t anim;
        int phase;
    } cases[] = {{0, 0}, {1, 1}, {10, 1}, {11, 2}, {19, 2}, {20, 0}, {156, 3}, {176, 3}, {155, 0}, {177, 0}};
    for (const auto& c : cases) EXPECT_EQ(OverboostGaugePhase(int8_t(c.anim)), c.phase) << int(c.anim);
    // 30 and above give cell 0, 14 up to just under 30 give cell 1, and below 14 give cell 2.
    EXPECT_EQ(MagicRingFrameCell(30.0), 0);
    EXPECT_EQ(MagicRingFrameCell(29.9), 1);
    EXPECT_EQ(MagicRingFrameCell(14.0), 1);
    EXPECT_EQ(MagicRingFrameCell(13.9), 2);
}

} // namespace
