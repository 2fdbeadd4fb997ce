// Stage 4 played to its clear through the player's hand alone: a driver that goes by what the screen shows
// (the stage's targets, the shield at rest, the held item, the missile warning, the map's edge). It locks its
// missiles on the target under the cursor and looses them from the shield, fires the guns while the launcher
// refills, rams a drifting Brond with the shield to grab it and throws it, and clicks the scenes' lines on.
// Then the kept replay must play back frame for frame from the replay list.
#include "tests/shell/play_driver.h"

#include "fx/effects.h"
#include "player/player.h"
#include "stage/stage.h"
#include "units/units.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace stagefour {

using playthrough::Hand;
using playthrough::PlayedRun;
using playthrough::Point;

constexpr int kEasy = 117;
constexpr int kLisette = 0;
constexpr int kFlareKey = 47;
constexpr int kDashKey = 17;
constexpr int kMapSize = 18000; // stage 4's map is 18000 x 18000
constexpr int kEdgeMargin = 700;

bool Live(const UnitRecord& u) { return u.alive != 0 && u.hitPoints > 0; }

double DistanceToPlayer(double x, double y) { return std::hypot(x - gPlayer.worldX, y - gPlayer.worldY); }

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
            h.buttons = gEventFade == 0 && pass_ % 40 == 0 ? playdriver::kLeftButton : 0;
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

        const Point at = playthrough::ScreenOf(u.worldX, u.worldY);
        const bool inView = at.x > 100 && at.x < 700 && at.y > 20 && at.y < 580;
        if (inView && d * gCameraZoom > 90) {
            h.x = at.x;
            h.y = at.y;
        } else {
            const Point p = playdriver::AimPoint(u.worldX, u.worldY, 150);
            h.x = p.x;
            h.y = p.y;
        }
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
    int lastRivalType_ = -1;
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
        if (std::getenv("VQ_DEBUG") && pass_ % 1000 == 0)
            std::printf("pass %d sf %d scene %d paused %d at %.0f %.0f rival %d at %.0f %.0f\n", pass_, gStageFrame, int(gSceneId), int(gPaused),
                        gPlayer.worldX, gPlayer.worldY, gUnits[1].hitPoints, gUnits[1].worldX, gUnits[1].worldY);
        if (std::getenv("VQ_DEBUG") && gSceneId == SceneInGame && gStageFrame % 500 == 0)
            for (int i = 0; i < kUnitCount; ++i)
                if (gUnits[i].behaviourType == UnitTypeProtectorHull)
                    std::printf("sf %d hull %d at %.0f %.0f home %.0f %.0f heading %.3f variant %d route %d speed %.2f v %.2f %.2f on %d cycle %d\n",
                                gStageFrame, i, gUnits[i].worldX, gUnits[i].worldY, gUnits[i].homeX, gUnits[i].homeY,
                                gUnits[i].heading, gUnits[i].variant, gUnits[i].routeIndex, gUnits[i].speed,
                                gUnits[i].velocityX, gUnits[i].velocityY, gUnits[i].onScreen, gUnits[i].stateTimer);
        if (std::getenv("VQ_DEBUG") && gUnits[1].behaviourType + 256 * gUnits[1].targetClass + 4096 * (gUnits[1].hitPoints > 0) != lastRivalType_) {
            std::printf("sf %d scene %d rec1 type %d -> %d alive %d hp %d class %d\n", gStageFrame, int(gSceneId), lastRivalType_,
                        gUnits[1].behaviourType, gUnits[1].alive, gUnits[1].hitPoints, gUnits[1].targetClass);
            lastRivalType_ = gUnits[1].behaviourType + 256 * gUnits[1].targetClass + 4096 * (gUnits[1].hitPoints > 0);
        }
        if (gStageTargetsLeft == lastCount_) return;
        lastCount_ = gStageTargetsLeft;
        road.push_back({gStageFrame, lastCount_, int(gLife)});
        if (std::getenv("VQ_DEBUG"))
            for (int i = 0; i < kUnitCount; ++i)
                if (gUnits[i].targetClass == 1 && gUnits[i].hitPoints > 0)
                    std::printf("  target %d type %d alive %d hp %d at %.0f %.0f\n", i, gUnits[i].behaviourType, gUnits[i].alive,
                                gUnits[i].hitPoints, gUnits[i].worldX, gUnits[i].worldY);
        if (std::getenv("VQ_DEBUG"))
            std::printf("sf %d targets %d life %d at %.0f %.0f\n", gStageFrame, lastCount_, int(gLife), gPlayer.worldX,
                        gPlayer.worldY);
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
    static bool InEvent(int id) { return gSceneId == SceneEvent && gEventId == id; }
};

// Stage 4 starts with 13 targets (the sleeping rival, four drifting Bronds, seven gem-holding wisps, the hull);
// at one left the rival comes down from the map's top and event 4 opens as it shows; after it the goal is 7,
// and the rival's fall clears the stage.
TEST_F(StageFourPlayThroughTest, StageFourClearsByPlayAndItsReplayPlaysBackFrameForFrame)
{
    StartTheRun(4, kEasy, kLisette, false);
    ASSERT_EQ(gStageNumber, 4);
    EXPECT_EQ(gStageTargetsLeft, 13);

    StageFourDriver driver;
    PlayedRun run;
    const auto hand = [&] { return driver(); };
    Play(hand, run, [] { return gSceneId != SceneInGame; }, kMaxPasses);
    for (int i = 0; i < kUnitCount; ++i)
        if (gUnits[i].targetClass == 1 && gUnits[i].hitPoints > 0)
            std::printf("left %d type %d alive %d hp %d at %.0f %.0f targetable %d parent %d\n", i, gUnits[i].behaviourType,
                        gUnits[i].alive, gUnits[i].hitPoints, gUnits[i].worldX, gUnits[i].worldY, gUnits[i].targetable,
                        gUnits[i].parentUnit);
    std::printf("scene %d clear %d timer %d stageframe %d\n", int(gSceneId), gStageClearFrame, int(gStageTimeLeft), gStageFrame);
    for (int i = 0; i < 2; ++i)
        std::printf("rec %d type %d alive %d hp %d class %d at %.0f %.0f\n", i, gUnits[i].behaviourType, gUnits[i].alive,
                    gUnits[i].hitPoints, gUnits[i].targetClass, gUnits[i].worldX, gUnits[i].worldY);
    std::printf("counters %d %d %d %d %d thrown:", gStageCounters[0], gStageCounters[1], gStageCounters[2], gStageCounters[3], gStageCounters[4]);
    for (const UnitRecord& t : gThrownObjects) std::printf(" [alive %d class %d kind %d]", t.alive, t.targetClass, t.behaviourType);
    std::printf("\n");
    std::printf("held %d kind %d src %d\n", gHeldItem.alive, gHeldItem.behaviourType, gHeldItem.targetClass);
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
                                                       << gUnits[1].hitPoints << ", life " << gLife << ", scene " << int(gSceneId) << " event " << gEventId << " seated " << int(gStageCounters[2]);
    EXPECT_EQ(gStageTargetsLeft, 0);
    std::printf("stage 4 cleared at stage frame %d\n", run.clearedAtStageFrame[4]);

    LeaveTheTally();
    KeepTheReplay();
    ExpectThePlaybackMatches(4, run);
}

} // namespace stagefour
