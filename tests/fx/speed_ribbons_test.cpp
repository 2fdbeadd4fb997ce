// Speed ribbons: a pair born each tick at the zoom floor with one generator draw each, alternating sides,
// heads sweeping back against the flight and dying 700 px out, the ring of 40, and a still player's ribbons
// standing dark.
#include "tests/fx/fx_test_support.h"

#include <cmath>
#include <cstring>

namespace {

using fxtest::EffectTest;
using fxtest::LitPixels;

constexpr double kPi = 3.141592653589793;

class RibbonTest : public EffectTest {
protected:
    void SetUp() override
    {
        EffectTest::SetUp();
        gZoomFloor = 0.88;
        gCameraZoom = 0.88;
        gFlightAngle = 0.0;
        gFlightSpeed = 20.0;
    }

    // The side offset a spawn takes from the generator draw r.
    static int SideOffset(int r) { return int(-280.0 - std::sin(r * 0.031415926535897934) * 240.0); }
};

TEST_F(RibbonTest, RibbonsFollowAScriptedFlight)
{
    KitSeedRandom(9);
    const int r0 = KitGetRandom(100);
    const int r1 = KitGetRandom(100);
    KitRandomState after;
    KitGetRandomState(&after);
    KitSeedRandom(9);

    UpdateRibbons(0);
    KitRandomState now;
    KitGetRandomState(&now);
    EXPECT_EQ(std::memcmp(&now, &after, sizeof now), 0) << "one draw per ribbon";
    EXPECT_EQ(gRibbonNext, 2);
    EXPECT_EQ(gRibbonSide, -1);

    // Ribbon 0, factor 20, on side +1: born 450 px ahead of the centre and s px to the side (down, for a
    // flight to the right), then already swept back by 20 x 2 px in the same update.
    const Ribbon& a = gRibbons[0];
    const Ribbon& b = gRibbons[1];
    EXPECT_EQ(a.kind, 20);
    EXPECT_EQ(b.kind, 40);
    const double ay = 300.0 + SideOffset(r0);
    const double by = 300.0 + SideOffset(r1);
    EXPECT_NEAR(a.pointX[0], 850.0 - 40.0, 1e-9);
    EXPECT_NEAR(a.pointY[0], ay, 1e-9);
    EXPECT_NEAR(b.pointX[0], 850.0 - 80.0, 1e-9);
    EXPECT_NEAR(b.pointY[0], by, 1e-9);
    // The birth point moved down the keys: 5 took the head, 10 took 5.
    EXPECT_NEAR(a.pointX[5], 850.0, 1e-9);
    EXPECT_NEAR(a.pointX[10], 850.0, 1e-9);
    EXPECT_EQ(a.pointX[15], -1000.0);
    // The points after a key trail it by 0.8, 0.6, 0.4, 0.2 of the frame's sweep.
    EXPECT_NEAR(a.pointX[1], a.pointX[0] - 0.8 * 40.0, 1e-9);
    EXPECT_NEAR(a.pointX[4], a.pointX[0] - 0.2 * 40.0, 1e-9);
    EXPECT_NEAR(a.pointX[6], a.pointX[5] - 0.8 * 40.0, 1e-9);

    // The head of factor 40 sweeps 80 px a frame and dies once more than 700 px from the centre.
    int deathFrame = 0;
    for (int k = 2; k < 40 && deathFrame == 0; ++k) {
        const double hx = 850.0 - 80.0 * k - 400.0;
        const double hy = by - 300.0;
        if (hx * hx + hy * hy > 490000.0) deathFrame = k;
    }
    ASSERT_GT(deathFrame, 2);
    // The next frame every key takes the one ahead of it: 5 the swept head, 10 and 15 the birth point.
    UpdateRibbons(1);
    EXPECT_NEAR(a.pointX[0], 850.0 - 80.0, 1e-9);
    EXPECT_NEAR(a.pointX[5], 850.0 - 40.0, 1e-9);
    EXPECT_NEAR(a.pointX[10], 850.0, 1e-9);
    EXPECT_NEAR(a.pointX[15], 850.0, 1e-9);
    EXPECT_EQ(a.pointX[20], -1000.0);
    for (int k = 3; k < deathFrame; ++k) UpdateRibbons(k % 6);
    EXPECT_EQ(b.active, 1);
    EXPECT_NEAR(b.pointX[0], 850.0 - 80.0 * (deathFrame - 1), 1e-9);
    UpdateRibbons(deathFrame % 6);
    EXPECT_EQ(b.active, 0);
    EXPECT_EQ(b.pointX[0], -1000.0);
    EXPECT_EQ(b.pointY[20], -1000.0);
}

TEST_F(RibbonTest, AboveTheZoomFloorNoneAreBornButLiveOnesMoveAndThe41stTakesSlot0)
{
    UpdateRibbons(0);
    gCameraZoom = 0.9;
    const double x = gRibbons[0].pointX[0];
    for (int k = 0; k < 6; ++k) UpdateRibbons(0);
    EXPECT_EQ(gRibbonNext, 2);
    EXPECT_NEAR(gRibbons[0].pointX[0], x - 6 * 40.0, 1e-9);

    ResetRibbons();
    gCameraZoom = 0.88;
    gFlightSpeed = 0.0; // nobody dies of distance
    for (int k = 0; k < 20; ++k) UpdateRibbons(0);
    EXPECT_EQ(gRibbonNext, 0);
    SpawnRibbon(40);
    EXPECT_EQ(gRibbonNext, 1);
    EXPECT_EQ(gRibbonSide, 1) << "20 pairs flipped the side an even number of times";
}

TEST_F(RibbonTest, AStillPlayersRibbonsStandAndDrawDark)
{
    LoadImages();
    gCameraZoom = 1.0;
    gZoomFloor = 1.0;
    gFlightSpeed = 0.0;
    gFlightAngle = kPi;
    UpdateRibbons(0);
    const double x = gRibbons[0].pointX[0];
    const double y = gRibbons[0].pointY[0];
    for (int k = 1; k < 6; ++k) UpdateRibbons(k);
    EXPECT_EQ(gRibbons[0].pointX[0], x);
    EXPECT_EQ(gRibbons[0].pointY[0], y);
    // They are born off screen; put one in the middle to see it.
    for (int p = 0; p < kRibbonPoints; ++p) {
        gRibbons[0].pointX[p] = 300.0 + 10 * p;
        gRibbons[0].pointY[p] = 300.0;
    }
    fxtest::ClearCanvas();
    DrawRibbons();
    EXPECT_EQ(LitPixels(0, 0, 800, 600), 0);
    // Moving, the same ribbons show.
    gFlightSpeed = 10.0;
    DrawRibbons();
    EXPECT_GT(LitPixels(0, 0, 800, 600), 0);
}

} // namespace
