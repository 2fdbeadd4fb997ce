// The ramming shield eating enemy fire: with the absorbing perk the eaten bullet lights the sparkle ring around
// the shield, which widens for 30 frames, holds until 36 frames have passed and closes by two a frame; without
// the perk the same fire passes. A stage begun again draws no ring left from the one before.
#include "tests/player/player_test_support.h"

#include "fx/effects.h"
#include "tests/support/draw_records.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using playertest::PlayerTest;

class ShieldSparkleTest : public PlayerTest {
protected:
    // The sparkle count n a frame drew, read off its white pixels: each lies (2n + 60) x zoom from the zoomed
    // screen point of shield 0. 0 when none was drawn; -1 when the pixels are not 64 on one such ring (rings
    // of neighbouring counts lie 2 px apart).
    static int DrawnSparkleCount()
    {
        std::vector<double> radii;
        const double cx = ZoomScreenX(TruncToInt(gShields[0].screenX));
        const double cy = ZoomScreenY(TruncToInt(gShields[0].screenY));
        for (const KitDrawRecord& r : vqtest::KindDraws('X'))
            if (r.colour == vqtest::Rgb(255, 255, 255)) radii.push_back(std::hypot(r.x - cx, r.y - cy));
        if (radii.empty()) return 0;
        if (radii.size() != 64) return -1;
        double sum = 0.0;
        for (double d : radii) sum += d;
        const int n = int(std::lround((sum / 64.0 / gCameraZoom - 60.0) / 2.0));
        // A pixel is its ring point truncated, and the shield may have moved a pixel since it was drawn.
        for (double d : radii)
            if (std::abs(d - (2 * n + 60) * gCameraZoom) > 2.5) return -1;
        return n;
    }

    static int LiveEnemyBullets()
    {
        int n = 0;
        for (const EnemyBullet& b : gEnemyBullets) n += b.active != 0;
        return n;
    }

    // Launches the shield with a right click 250 px right of the player and, once it strikes, fires one enemy
    // bullet at it from 300 px further right. Returns the sparkle count drawn on each frame from the launch
    // on, the frame (index into it) the bullet vanished far from the shield, or -1, and whether the bullet
    // was seen within 240 px of the ramming shield. The run ends after `frames` frames, or `afterEaten`
    // frames past the eating one.
    struct Run {
        std::vector<int> drawn;
        int eatenAt = -1;
        bool withinReach = false;
    };
    static Run RamThroughFire(vqtest::DrawRecording& recording, int frames, int afterEaten = 1000)
    {
        Run run;
        const int px = gPlayer.screenX, py = gPlayer.screenY;
        bool fired = false;
        int bullet = 0;
        for (int f = 0; f < frames && (run.eatenAt < 0 || f <= run.eatenAt + afterEaten); ++f) {
            // The click launches; the cursor then stays on the player so it does not fly after the shield.
            if (f == 0) KitTestSetMouse(px + 250, py, playertest::kRightButton);
            else KitTestSetMouse(px, py, 0);
            const double bulletX = gEnemyBullets[bullet].worldX, bulletY = gEnemyBullets[bullet].worldY;
            const bool bulletLive = fired && gEnemyBullets[bullet].active != 0;
            recording.Restart();
            vqrunner::RunOneFrame();
            run.drawn.push_back(DrawnSparkleCount());
            const double reach = std::hypot(bulletX - gShieldHitCircles[0].x, bulletY - gShieldHitCircles[0].y);
            if (bulletLive && reach < 240.0 && gShieldHitCircles[0].radius == 70.0) run.withinReach = true;
            if (bulletLive && gEnemyBullets[bullet].active == 0 && reach > 150.0) run.eatenAt = f;
            if (!fired && gShieldStates[0] == ShieldStateStrike) {
                EXPECT_EQ(gShieldHitCircles[0].radius, 70.0) << "the strike rams";
                EXPECT_EQ(LiveEnemyBullets(), 0) << "nothing else in the air";
                bullet = gEnemyBulletNext;
                FireEnemyBullet(0, 0, gShieldHitCircles[0].x + 300.0, gShieldHitCircles[0].y, std::numbers::pi, 1);
                fired = true;
            }
        }
        EXPECT_TRUE(fired) << "the shield struck";
        return run;
    }
};

TEST_F(ShieldSparkleTest, TheRammingShieldEatsABulletAndTheSparkleRingWidensHoldsAndCloses)
{
    BeginWith(2); // Corona, who brings the absorbing perk
    ASSERT_EQ(gGaugePerks[0], 1);
    vqtest::DrawRecording recording;
    const Run run = RamThroughFire(recording, 120);
    ASSERT_GE(run.eatenAt, 0) << "the bullet was eaten far from the shield";
    EXPECT_TRUE(run.withinReach);
    for (int f = 0; f < run.eatenAt; ++f) EXPECT_EQ(run.drawn[f], 0) << "frame " << f << ": no ring before";
    // From the eating frame k = 0: n = k + 1 up to 30, held to k = 35 (the 36 frames run out), then 2 less a
    // frame: 28 at k = 36 ... 2 at k = 49, and none from k = 50.
    for (int k = 0; k <= 52 && run.eatenAt + k < int(run.drawn.size()); ++k) {
        const int expected = k <= 35 ? std::min(k + 1, 30) : std::max(0, 30 - 2 * (k - 35));
        EXPECT_EQ(run.drawn[run.eatenAt + k], expected) << "k " << k;
    }
    ASSERT_LT(run.eatenAt + 52, int(run.drawn.size()));
}

TEST_F(ShieldSparkleTest, WithoutTheAbsorbingPerkTheFireIsNotEatenAndNoRingShows)
{
    BeginWith(0); // Lisette's perks leave the absorbing one out
    ASSERT_EQ(gGaugePerks[0], 0);
    vqtest::DrawRecording recording;
    const Run run = RamThroughFire(recording, 60);
    EXPECT_TRUE(run.withinReach) << "the bullet passed through the ram's reach";
    EXPECT_EQ(run.eatenAt, -1);
    for (int f = 0; f < int(run.drawn.size()); ++f) EXPECT_EQ(run.drawn[f], 0) << "frame " << f;
}

TEST_F(ShieldSparkleTest, AStageBegunAgainDrawsNoRingFromTheRunBefore)
{
    BeginWith(2);
    vqtest::DrawRecording recording;
    Run run = RamThroughFire(recording, 80, 10);
    ASSERT_GE(run.eatenAt, 0);
    ASSERT_EQ(run.drawn.back(), 11) << "the ring is still widening when the run is left";

    BeginWith(2);
    for (int f = 0; f < 3; ++f) {
        recording.Restart();
        Frame(gPlayer.screenX, gPlayer.screenY);
        EXPECT_EQ(DrawnSparkleCount(), 0) << "frame " << f;
    }
    // And the new run's ram lights it from its own first frame again.
    run = RamThroughFire(recording, 80);
    ASSERT_GE(run.eatenAt, 0);
    EXPECT_EQ(run.drawn[run.eatenAt], 1);
    EXPECT_EQ(run.drawn[run.eatenAt + 29], 30);
}

} // namespace
