// Stage 5 played to its clear by a driver that plays by what the screen shows: it flies at the nearest marked
// target and fires while it is in range, turns on whoever launches the missiles that come at it, flares when
// they close in, backs off while its shield is broken, keeps inside the map, and reads the scenes' lines
// through with a click now and then. The run's replay, kept through the game's question, must play back
// frame for frame.
#include "tests/shell/play_through_support.h"

#include "fx/effects.h"
#include "player/player.h"
#include "stage/stage.h"
#include "units/units.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

using playthrough::Hand;
using playthrough::PlayedRun;
using playthrough::Point;

constexpr int kEasy = 117;
constexpr int kFlareKey = 47;
constexpr int kDashKey = 17;
constexpr int kStageRival = 3;
constexpr double kMapSize = 18000;

bool Live(const UnitRecord& u) { return u.alive != 0 && u.hitPoints > 0; }

double DistanceToPlayer(double x, double y) { return std::hypot(x - gPlayer.worldX, y - gPlayer.worldY); }

bool Logging() { return std::getenv("VQ_STAGE5_LOG") != nullptr; }

struct StageDriver {
    int pass = 0;
    int character = 1;

    int PickUnit() const
    {
        int best = -1;
        double bestDistance = 900;
        for (const EnemyMissile& m : gEnemyMissiles) {
            if (!m.active || m.launcherUnit < 0 || m.launcherUnit >= kUnitCount) continue;
            const UnitRecord& u = gUnits[m.launcherUnit];
            if (!Live(u) || u.targetClass == 2) continue;
            const double d = DistanceToPlayer(u.worldX, u.worldY);
            if (d < bestDistance) {
                bestDistance = d;
                best = m.launcherUnit;
            }
        }
        if (best >= 0) return best;
        bestDistance = 1e18;
        for (int i = 0; i < kUnitCount; ++i) {
            const UnitRecord& u = gUnits[i];
            if (!Live(u) || u.targetClass != 1) continue;
            // a Brond that holds a unit as its living shield is fought through that unit
            int aim = i;
            if (u.behaviourType == UnitTypeBrond && u.parentUnit >= 0 && u.parentUnit < kUnitCount &&
                Live(gUnits[u.parentUnit]))
                aim = u.parentUnit;
            const double d = DistanceToPlayer(gUnits[aim].worldX, gUnits[aim].worldY);
            if (d < bestDistance) {
                bestDistance = d;
                best = aim;
            }
        }
        return best;
    }

    Hand operator()()
    {
        ++pass;
        Hand hand;
        if (gSceneId == SceneEvent) {
            hand.buttons = gEventFade == 0 && pass % 40 == 0 ? 1 : 0;
            return hand;
        }
        if (gSceneId != SceneInGame) return hand;

        const Point me = playthrough::ScreenOf(gPlayer.worldX, gPlayer.worldY);
        double nearestMissile = 1e9;
        for (const EnemyMissile& m : gEnemyMissiles)
            if (m.active) nearestMissile = std::min(nearestMissile, DistanceToPlayer(m.worldX, m.worldY));
        // a flare costs a whole gauge bar: only for a missile about to strike, with the bar to pay it
        if (nearestMissile < 250 && pass % 8 < 2)
            hand.keys.push_back(kFlareKey);
        if (nearestMissile < 350 && pass % 30 < 2) hand.keys.push_back(kDashKey);

        const int target = PickUnit();
        double dx = 0, dy = 0, d = 1e9;
        if (target >= 0) {
            const UnitRecord& u = gUnits[target];
            dx = u.worldX - gPlayer.worldX;
            dy = u.worldY - gPlayer.worldY;
            d = std::hypot(dx, dy);
        }
        double a = target >= 0 ? std::atan2(dy, dx) : 0.0;
        const Point at = target >= 0 ? playthrough::ScreenOf(gUnits[target].worldX, gUnits[target].worldY) : me;
        const bool inView = target >= 0 && at.x > 100 && at.x < 700 && at.y > 20 && at.y < 580;
        if (inView && d * gCameraZoom > 90) {
            hand.x = at.x;
            hand.y = at.y;
        } else {
            hand.x = me.x + int(150 * std::cos(a));
            hand.y = me.y + int(150 * std::sin(a));
        }
        hand.buttons = d < 700 ? 1 : 0;
        // near the map's edge the flight turns back toward its middle
        const double margin = 700;
        if (gPlayer.worldX < margin || gPlayer.worldY < margin || gPlayer.worldX > kMapSize - margin ||
            gPlayer.worldY > kMapSize - margin) {
            const double c = std::atan2(kMapSize / 2 - gPlayer.worldY, kMapSize / 2 - gPlayer.worldX);
            hand.x = me.x + int(150 * std::cos(c));
            hand.y = me.y + int(150 * std::sin(c));
        }
        hand.x = std::clamp(hand.x, 101, 699);
        hand.y = std::clamp(hand.y, 21, 579);
        return hand;
    }
};

class Stage5PlayThroughTest : public playthrough::PlayThroughTest {
protected:
    static constexpr int kMaxPasses = 30000;
};

TEST_F(Stage5PlayThroughTest, StageFiveClearsByPlayAndItsReplayPlaysBackFrameForFrame)
{
    const int character = std::getenv("VQ_STAGE5_CHAR") ? std::atoi(std::getenv("VQ_STAGE5_CHAR")) : 1;
    StartTheRun(5, kEasy, character, false);
    ASSERT_EQ(gStageNumber, 5);
    EXPECT_EQ(gStageTargetsLeft, 9);

    StageDriver driver;
    driver.character = character;
    PlayedRun run;
    int lastTargets = -1, lastScene = -1;
    const auto hand = [&] {
        if (Logging()) {
            if (gStageTargetsLeft != lastTargets || int(gSceneId) != lastScene || gStageFrame % 500 == 0) {
                std::printf("f%d scene %d ev %d targets %d life %d shield %d rec %d pos %.0f,%.0f time %d c4 %d gauge %d\n",
                            gStageFrame, int(gSceneId), int(gEventId), int(gStageTargetsLeft), gLife, gShield,
                            gShieldRecovery, gPlayer.worldX, gPlayer.worldY, int(gStageTimeLeft),
                            int(gStageCounters[4]), int(gGaugeValue));
                lastTargets = gStageTargetsLeft;
                lastScene = int(gSceneId);
            }
        }
        return driver();
    };
    const bool cleared = PlayToTheClear(hand, run, kMaxPasses);
    ASSERT_TRUE(cleared) << "stage frame " << gStageFrame << " targets " << int(gStageTargetsLeft) << " life " << gLife;
    std::printf("stage 5 cleared at stage frame %d\n", run.clearedAtStageFrame[5]);
    LeaveTheTally();
    KeepTheReplay();
    ExpectThePlaybackMatches(5, run);
}

} // namespace
