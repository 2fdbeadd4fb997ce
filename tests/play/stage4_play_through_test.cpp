// Stage 4 played to its clear through the player's hand alone: a driver that goes by what the screen shows
// (the stage's targets, the shield at rest, the held item, the missile warning, the map's edge). It locks its
// missiles on the target under the cursor and looses them from the shield, fires the guns while the launcher
// refills, rams a drifting Brond with the shield to grab it and throws it, and clicks the scenes' lines on.
#include "tests/play/play_driver.h"

#include "fx/effects.h"
#include "player/player.h"
#include "stage/stage.h"
#include "units/units.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace stagefour {
namespace {

using namespace playdriver;
using playthrough::Hand;
using playthrough::PlayedRun;
using playthrough::Point;

constexpr int kMapSize = 18000; // stage 4's map is 18000 x 18000
constexpr int kEdgeMargin = 700;

class StageFourDriver {
public:
    struct Step {
        int stageFrame, targetsLeft, life;
    };
    std::vector<Step> road;

    Hand operator()()
    {
        ++pass_;
        Observe();
        Hand h;
        if (gSceneId == SceneEvent) {
            // the lines are read, then clicked on
            h.buttons = playdriver::ReadThenClick(pass_);
            return h;
        }
        if (gSceneId != SceneInGame) return h;
        if (gPaused) {
            // the tutorial page the lines open is read, then closed with the right button
            h.buttons = pass_ % 40 == 0 ? playdriver::kRightButton : 0;
            return h;
        }

        const Point me = playdriver::PlayerOnScreen();
        bool missileNear = false;
        for (const EnemyMissile& m : gEnemyMissiles)
            if (m.active && DistanceToPlayer(m.worldX, m.worldY) < 350) missileNear = true;
        if (missileNear && pass_ % 8 < 2) h.keys.push_back(kFlareKey);
        if (missileNear && pass_ % 30 < 2) h.keys.push_back(kDashKey);

        // Near the map's edge the player turns back inward before the out-of-area drain starts.
        const double inX = std::clamp(gPlayer.worldX, double(kEdgeMargin), double(kMapSize - kEdgeMargin));
        const double inY = std::clamp(gPlayer.worldY, double(kEdgeMargin), double(kMapSize - kEdgeMargin));
        if (inX != gPlayer.worldX || inY != gPlayer.worldY) {
            const Point p = playdriver::SteerPoint(kMapSize / 2.0, kMapSize / 2.0);
            h.x = p.x;
            h.y = p.y;
            shield_.Apply(h);
            return h;
        }

        const int t = PickTarget();
        if (shield_.Apply(h)) return h;
        if (t < 0) {
            h.x = me.x + 150;
            h.y = me.y;
            return h;
        }
        const UnitRecord& u = gUnits[t];
        const double d = DistanceToPlayer(u.worldX, u.worldY);
        const bool brond = u.behaviourType == UnitTypeBrond;

        // An item held: thrown along the shield's flight at the target.
        if (gHeldItem.alive && playdriver::ShieldReady() && gStageFrame > 300) {
            shield_.Launch(u.worldX, u.worldY, false);
            shield_.Apply(h);
            return h;
        }
        // A drifting Brond near at hand is rammed, and so grabbed.
        if (brond && !gHeldItem.alive && d < 320 && playdriver::ShieldReady() &&
            playthrough::OnScreen(u.worldX, u.worldY, -20)) {
            shield_.Launch(u.worldX, u.worldY, false);
            shield_.Apply(h);
            return h;
        }

        const Point at = playdriver::CursorOn(u);
        h.x = at.x;
        h.y = at.y;
        if (brond) return h;
        // The cursor on the target builds locks; with two on it the shield looses its volley. The player gun
        // fires only while the launcher has no power to spend, since every shot holds the locks back, and at
        // the rival, which dodges the missiles' path; the shield stays on guard.
        const bool powered = gMissilePowerEmpty == 0 && gMissilePower >= 10 && t != 1;
        if (powered) {
            if (gLockOnCount >= 2 && gVolleyTimer <= 0 && playdriver::ShieldReady() && pass_ % 2 == 0)
                h.buttons |= playdriver::kMiddleButton;
        } else if (d < 700) {
            h.buttons |= playdriver::kLeftButton;
        }
        return h;
    }

private:
    int pass_ = 0;
    int lastCount_ = -1;
    playdriver::ShieldHand shield_;

    // The nearest stage target still standing; a hull that no weapon can hit is fought through its body, and
    // first of all, since it cruises off toward the map's edge.
    static int PickTarget()
    {
        int best = -1;
        double bestDistance = 1e18;
        for (int i = 0; i < kUnitCount; ++i) {
            const UnitRecord& u = gUnits[i];
            if (!Live(u) || u.targetClass != 1) continue;
            int aim = i;
            if (!u.targetable)
                for (int j = 0; j < kUnitCount; ++j)
                    if (Live(gUnits[j]) && gUnits[j].parentUnit == i && gUnits[j].targetable &&
                        gUnits[j].behaviourType == UnitTypeProtectorBody)
                        aim = j;
            double d = DistanceToPlayer(gUnits[aim].worldX, gUnits[aim].worldY);
            if (u.behaviourType == UnitTypeProtectorHull) d -= 1e6;
            if (d < bestDistance) {
                bestDistance = d;
                best = aim;
            }
        }
        return best;
    }

    void Observe()
    {
        if (gStageTargetsLeft == lastCount_) return;
        lastCount_ = gStageTargetsLeft;
        road.push_back({gStageFrame, lastCount_, int(gLife)});
    }
};

std::string RoadOf(const StageFourDriver& driver)
{
    std::string text;
    for (const StageFourDriver::Step& step : driver.road)
        text += " " + std::to_string(step.targetsLeft) + "@" + std::to_string(step.stageFrame) + "(life " +
                std::to_string(step.life) + ")";
    return text;
}

class StageFourPlayThroughTest : public playthrough::PlayThroughTest {
protected:
    static constexpr int kMaxPasses = 40000;
};

// Stage 4 starts with 13 targets (the sleeping rival, four drifting Bronds, seven gem-holding wisps, the hull);
// at one left the rival comes down from the map's top and event 4 opens as it shows; after it the goal is 7,
// and the rival's fall clears the stage (event 41, the other road, would have set counter 4 to 99).
// The lines after event 4 open the tutorial page, which stops the frame it opens in before the HUD's gauge
// steps run: its playback must stop that frame as the run did, and go on without waiting for the viewer.
TEST_F(StageFourPlayThroughTest, StageFourClearsByPlayAndItsReplayPlaysBackFrameForFrame)
{
    StartTheRun(4, kEasy, kLisette, false);
    ASSERT_EQ(gStageNumber, 4);
    EXPECT_EQ(gStageTargetsLeft, 13);

    StageFourDriver driver;
    PlayedRun run;
    const auto hand = [&] { return driver(); };
    Play(hand, run, [] { return gSceneId != SceneInGame; }, kMaxPasses);
    ASSERT_TRUE(InEvent(EventStage4)) << "targets left by stage frame:" << RoadOf(driver) << "; life " << gLife
                                      << " at " << gPlayer.worldX << ", " << gPlayer.worldY;
    EXPECT_EQ(gStageTargetsLeft, 1) << "only the rival is left";
    EXPECT_EQ(gUnits[1].behaviourType, UnitTypeStage4Rival);
    std::printf("event 4 at stage frame %d\n", gStageFrame);

    Play(hand, run, [] { return gSceneId != SceneEvent; }, kMaxPasses);
    ASSERT_EQ(gSceneId, SceneInGame);
    EXPECT_EQ(gStageGoalType, 7);
    EXPECT_EQ(gStageCounters[4], 88);

    ASSERT_TRUE(PlayToTheClear(hand, run, kMaxPasses)) << "stage frame " << gStageFrame << ", rival "
                                                       << gUnits[1].hitPoints << ", life " << gLife << ", scene " << int(gSceneId) << "; road:" << RoadOf(driver);
    EXPECT_EQ(gStageTargetsLeft, 0);
    EXPECT_LE(gUnits[1].hitPoints, 0) << "the rival fell";
    EXPECT_EQ(gStageCounters[4], 88) << "cleared by the rival's fall, not by event 41";
    std::printf("stage 4 cleared at stage frame %d\n", run.clearedAtStageFrame[4]);

    LeaveTheTally();
    KeepTheReplay();
    ExpectThePlaybackMatches(4, run);
}

} // namespace
} // namespace stagefour
