// Ring bursts, small flares, the heat field's drifting particles and the screen flash with its blackout.
#include "tests/fx/fx_test_support.h"

#include <cmath>

namespace {

using fxtest::EffectTest;

// The spawn takes the slot at gRingBurstNext and fills all eight chips; chip i leaves at 5 + i
// radians with speed 1/(i + 1), and the burst runs on a 60-step timer.
TEST_F(EffectTest, ARingBurstSendsItsChipsAtItsSlotsAnglesAndEndsOnItsSixtyFirstStep)
{
    gRingBurstNext = 5;
    SpawnRingBurst(100.7, 200.2);
    const RingBurst& b = gRingBursts[5];
    EXPECT_EQ(gRingBurstNext, 6);
    EXPECT_EQ(b.timer, 60);
    for (int i = 0; i < 8; ++i) {
        // The spawn point is truncated to whole pixels, so 100.7 becomes 100 and 200.2 becomes
        // 200.
        EXPECT_EQ(b.chipX[i], 100);
        EXPECT_EQ(b.chipY[i], 200);
        // atan2 answers in (-pi, pi], so the slot angle 5 + i is folded into that range first; for
        // chip 0, 5 rad compares as about -1.283.
        EXPECT_NEAR(std::atan2(b.chipDirY[i], b.chipDirX[i]), std::remainder(5.0 + i, 2 * M_PI), 1e-12);
        EXPECT_NEAR(std::hypot(b.chipDirX[i], b.chipDirY[i]), 1.0 / (i + 1), 1e-12);
    }
    // Chip 0 leaves at 5 rad (cos > 0): first step moves it by 10 x cos 5, truncated.
    UpdateEffects();
    // cos 5 is about 0.2837, so the chip goes from 100 to int(102.837) = 102; movement is
    // truncated to whole pixels each step.
    EXPECT_EQ(b.chipX[0], int(100 + std::cos(5.0) * 10));
    EXPECT_EQ(b.timer, 59);
    for (int step = 2; step <= 55; ++step) UpdateEffects();
    // The position after step 55 is the one the chip must keep through the resting steps.
    const int restX = b.chipX[0];
    for (int step = 56; step <= 60; ++step) UpdateEffects();
    EXPECT_EQ(b.chipX[0], restX) << "the last five steps rest";
    // After 60 updates the timer has run down, yet the burst stays active until one more update
    // clears it.
    EXPECT_EQ(b.active, 1);
    UpdateEffects();
    EXPECT_EQ(b.active, 0);

    // The slot index wraps from 31 back to 0.
    gRingBurstNext = 31;
    SpawnRingBurst(0.0, 0.0);
    EXPECT_EQ(gRingBurstNext, 0);
}

// Each spawn call takes the next flare slot; kind and life come from the call used, and LoadImages
// must run first so the draw has pictures.
TEST_F(EffectTest, SmallFlaresLiveTheirFramesAndDrawWithTheirPivot)
{
    LoadImages();
    SpawnSmallFlareWithSound(300.0, 300.0, 0.0);
    SpawnSmallFlareKind2(500.0, 300.0, 0.0);
    // The first argument of the coloured spawn is stored as the pivot.
    SpawnSmallFlareColoured(-20.0, 400.0, 450.0, 0.0);
    EXPECT_EQ(gSmallFlares[0].kind, 1);
    EXPECT_EQ(gSmallFlares[0].life, 1);
    EXPECT_EQ(gSmallFlares[0].pivotX, -14);
    EXPECT_EQ(gSmallFlares[1].kind, 3);
    EXPECT_EQ(gSmallFlares[1].life, 2);
    EXPECT_EQ(gSmallFlares[2].pivotX, -20);

    fxtest::ClearCanvas();
    DrawEffects(0.0, 0.0);
    // The pivot lies left of the image, so a flare shows to the right of its point.
    EXPECT_GT(fxtest::LitPixels(305, 285, 345, 315), 0);
    EXPECT_EQ(fxtest::LitPixels(260, 285, 300, 315), 0);
    EXPECT_GT(fxtest::LitPixels(505, 270, 600, 330), 0);

    // Flare 0 (life 1) keeps its kind through one update and clears on the second; flare 1 (life
    // 2) clears on the third.
    struct Step {
        int kind0, kind1;
    } steps[] = {{1, 3}, {0, 3}, {0, 0}};
    for (const Step& s : steps) {
        UpdateEffects();
        EXPECT_EQ(gSmallFlares[0].kind, s.kind0);
        EXPECT_EQ(gSmallFlares[1].kind, s.kind1);
    }
    // The small flare index wraps from 15 back to 0.
    gSmallFlareNext = 15;
    SpawnSmallFlareKind2(0.0, 0.0, 0.0);
    EXPECT_EQ(gSmallFlareNext, 0);
}

TEST_F(EffectTest, DriftingParticlesRespawnBelowTheViewWithTwoGeneratorDraws)
{
    gCameraCenterX = 1000.0;
    gCameraCenterY = 2000.0;
    gCameraZoom = 0.5;
    KitSeedRandom(9);
    // The generator state is saved so the test can replay the same draws and rebuild each
    // particle's expected values.
    KitRandomState start;
    KitGetRandomState(&start);
    RunDriftSchedule(3); // particles 0, 1 and 15
    EXPECT_EQ(gDriftActive, 1);
    EXPECT_EQ(gDriftParticles[0].strength, 200);
    EXPECT_EQ(gDriftParticles[1].strength, 100);
    EXPECT_EQ(gDriftParticles[15].strength, 40);
    EXPECT_EQ(gDriftParticles[2].strength, 0);

    KitSetRandomState(&start);
    // Each respawn makes two draws in particle order, the angle first and then x; a first draw of
    // 16, for example, gives exactly 1.0 rad.
    for (int i : {0, 1, 15}) {
        const double angle = (KitGetRandom(32) - 16) * 0.02 + 1.0;
        const double x = 1000.0 + (KitGetRandom(800) - 300) / 0.5;
        EXPECT_EQ(gDriftParticles[i].angle, angle) << i;
        EXPECT_EQ(gDriftParticles[i].worldX, x) << i;
        EXPECT_EQ(gDriftParticles[i].worldY, 2700.0) << "700 world px below the centre at zoom 0.5";
    }

    // A particle that left the view up or left is respawned; the others only move.
    gDriftParticles[1].worldY = 2000.0 - 449.0;
    // 700 world px left of the centre, past the left edge at this zoom.
    gDriftParticles[15].worldX = 1000.0 - 700.0;
    const double y0 = gDriftParticles[0].worldY;
    UpdateDriftParticles();
    // A particle that stays in view only moves up by sin(angle) x 8 per step.
    EXPECT_NEAR(gDriftParticles[0].worldY, y0 - std::sin(gDriftParticles[0].angle) * 8.0, 1e-9);
    EXPECT_EQ(gDriftParticles[1].worldY, 2700.0) << "moved past the top edge: respawned in the same step";
    EXPECT_EQ(gDriftParticles[15].worldY, 2700.0);

    // The later schedule frames bring every remaining particle to a nonzero strength.
    for (int frame : {60, 120, 180, 240, 300, 360, 420, 480, 540}) RunDriftSchedule(frame);
    for (const DriftParticle& d : gDriftParticles) EXPECT_NE(d.strength, 0);
}

TEST_F(EffectTest, ScreenFlashRequestsHoldAndFade)
{
    // Code 1 sets the colour (255, 155, 155) and starts a hold of 20 steps at level 60.
    StartScreenFlash(60, 1);
    EXPECT_EQ(gScreenFlashLevel, 60);
    EXPECT_EQ(gScreenFlashStep, 20);
    EXPECT_EQ(gScreenFlashColour, KitPackColor(255, 155, 155));
    // Five updates take the hold from 20 down to 15.
    for (int k = 0; k < 5; ++k) UpdateEffects();
    StartScreenFlash(40, 0); // weaker: ignored
    EXPECT_EQ(gScreenFlashStep, 15);
    EXPECT_EQ(gScreenFlashColour, KitPackColor(255, 155, 155));
    StartScreenFlash(200, 7); // stronger: the hold restarts, the level is held to 120, code 7 keeps the colour
    EXPECT_EQ(gScreenFlashStep, 20);
    EXPECT_EQ(gScreenFlashLevel, 120);
    EXPECT_EQ(gScreenFlashColour, KitPackColor(255, 155, 155));
    // The 20 steps of the restarted hold keep the level; the fade of one per step starts on the
    // next update.
    for (int k = 0; k < 20; ++k) UpdateEffects();
    EXPECT_EQ(gScreenFlashLevel, 120);
    UpdateEffects();
    EXPECT_EQ(gScreenFlashLevel, 119);

    StartWeakScreenFlash(); // above 50: nothing
    EXPECT_EQ(gScreenFlashLevel, 119);
    EXPECT_EQ(gScreenFlashStep, 0);
    // The reset clears the flash, so the weak flash can start: level 50, hold 4, white.
    ResetEffectsForStage(0, 1);
    StartWeakScreenFlash();
    EXPECT_EQ(gScreenFlashLevel, 50);
    EXPECT_EQ(gScreenFlashStep, 4);
    EXPECT_EQ(gScreenFlashColour, KitPackColor(255, 255, 255));
}

TEST_F(EffectTest, TheBlackoutDrawsBlackAtTwiceItsFramesAndWhiteOverItEarly)
{
    struct Case {
        int frames;
        uint32_t expected; // the play field's grey level over a mid-grey ground
    } cases[] = {
        // 180: black 255 (360 held to the range), then white 255 (480 held): all white.
        {180, 0xFF},
        // 121: black 242, then white 8: 128 x 13/255 = 6, then + (255 - 6) x 8/255 = 13.
        {121, 0},
        {60, 128 - 128 * 120 / 255},
        {0, 128},
    };
    for (const Case& c : cases) {
        fxtest::ClearCanvas();
        KitDrawBox(0, 0, 800, 600, KitPackColor(128, 128, 128), 1);
        gBlackoutFrames = c.frames;
        // With the flash at zero, only the blackout changes the play field.
        gScreenFlashLevel = 0;
        DrawScreenFlash();
        const int inside = int(fxtest::PixelAt(400, 300) & 0xFF);
        if (c.frames == 121) {
            EXPECT_NEAR(inside, 13, 2);
        } else {
            EXPECT_NEAR(inside, int(c.expected), 2) << c.frames;
        }
        // The blackout covers only the play field, so x = 50 keeps the grey ground.
        EXPECT_EQ(fxtest::PixelAt(50, 300) & 0xFF, 128u) << "outside the play field";
    }
    // The flash veil over the play field in its colour.
    fxtest::ClearCanvas();
    gBlackoutFrames = 0;
    StartScreenFlash(100, 1);
    DrawScreenFlash();
    const uint32_t veil = fxtest::PixelAt(400, 300);
    EXPECT_NEAR(int((veil >> 16) & 0xFF), 100, 2);
    // Over black at level 100, each channel is scaled by 100/255: red 255 gives 100, blue 155
    // gives about 60.
    EXPECT_NEAR(int(veil & 0xFF), 155 * 100 / 255, 2);
}

// The burst chips must show in the front-layer draw and must not appear in the back-layer draw.
TEST_F(EffectTest, RingBurstChipsShowInTheFrontLayer)
{
    LoadImages();
    SpawnRingBurst(400.0, 300.0);
    fxtest::ClearCanvas();
    DrawEffects(0.0, 0.0);
    EXPECT_GT(fxtest::LitPixels(360, 260, 440, 340), 0);
    fxtest::ClearCanvas();
    DrawEffectsBackLayer(0.0, 0.0);
    EXPECT_EQ(fxtest::LitPixels(360, 260, 440, 340), 0);
}

} // namespace
