// Stage 5 played to its clear by a driver that plays by what the screen shows: it flies at the nearest marked
// target and fires while it is in range, turns on whoever launches the missiles that come at it, flares when
// they close in, backs off while its shield is broken, keeps inside the map, and reads the scenes' lines
// through with a click now and then. The run's replay, kept through the game's question, must play back
// frame for frame.
#include "tests/play/play_driver.h"

#include "fx/effects.h"
#include "player/player.h"
#include "stage/stage.h"
#include "units/units.h"

#include <cmath>
#include <cstdio>

namespace {

using namespace playdriver;
using playthrough::Hand;
using playthrough::PlayedRun;
using playthrough::Point;

constexpr int kStageRival = 3;
constexpr double kMapSize = 18000;

struct StageDriver {
    int pass = 0;

    int PickUnit() const
    {
        int best = NearestMissileLauncher(900);
        if (best >= 0) return best;
        double bestDistance = 1e18;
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
            hand.buttons = ReadThenClick(pass);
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
        const bool inView = target >= 0 && WellInView(at);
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
        KeepWellInView(hand);
        return hand;
    }
};

class Stage5PlayThroughTest : public playthrough::PlayThroughTest {
protected:
    static constexpr int kMaxPasses = 30000;

    static int LifePercent() { return int(gLife * 100.0 / gLifeMax); }
};

// Stage 5 on easy with Lion: his 1600 life and quick main gun outlast the tanks' fire (Lisette's single
// rifle, tried first, had three targets left when the 300-s timer ran out). Seven targets fall; at two left
// the rival (record 3) enters, waiting; seen, its lines ask for event 5, which restarts the timer at 120 s
// and fixes the stage state at the life percentage; the duel ends in event 51 (the rival felled) or event 52
// (life below half that state, or 10 s left), which restart the timer at 120 s; fewer than 10 s left then
// clear the stage. The kept replay plays back frame for frame.
TEST_F(Stage5PlayThroughTest, StageFiveClearsByPlayAndItsReplayPlaysBackFrameForFrame)
{
        StartTheRun(5, kEasy, kLion, false);
    ASSERT_EQ(gStageNumber, 5);
    EXPECT_EQ(gStageTargetsLeft, 9) << "seven placed targets, the sleeping rival and record 1";
    EXPECT_EQ(gStageTimeLeft, 300);
    EXPECT_EQ(gUnits[kStageRival].alive, 0);

    StageDriver driver;
    PlayedRun run;
    bool rivalEarly = false;
    int timeAtClear = -1;
    const auto hand = [&] {
        if (gSceneId == SceneInGame && gStageTargetsLeft > 2 && gUnits[kStageRival].alive != 0) rivalEarly = true;
        if (timeAtClear < 0 && gStageClearFrame >= 0) timeAtClear = gStageTimeLeft;
        return driver();
    };

    Play(hand, run, [] { return gStageTargetsLeft <= 2 || gSceneId != SceneInGame; }, kMaxPasses);
    ASSERT_EQ(gStageTargetsLeft, 2) << "stage frame " << gStageFrame << ", life " << gLife;
    EXPECT_FALSE(rivalEarly) << "the rival sleeps while more than two targets are left";
    const UnitRecord& rival = gUnits[kStageRival];
    EXPECT_NE(rival.alive, 0) << "two left: the rival enters";
    EXPECT_EQ(rival.variant, 99) << "and waits";
    const DarkZone& zone = gDarkZones[7];
    const double fromEntry = std::hypot(rival.worldX - 16000, rival.worldY - 7000);
    const double fromZone = std::hypot(rival.worldX - zone.worldX, rival.worldY - zone.worldY);
    EXPECT_LT(std::min(fromEntry, fromZone), 12.0) << "at (16000, 7000) or dark zone 7's point";
    const int twoLeftAt = gStageFrame;

    Play(hand, run, [] { return gSceneId == SceneEvent || gSceneId != SceneInGame; }, kMaxPasses);
    ASSERT_TRUE(InEvent(EventStage5)) << "scene " << int(gSceneId) << ", event " << gEventId;
    EXPECT_EQ(gStageCounters[2], 1) << "the rival was seen";
    const int event5At = gStageFrame;
    Play(hand, run, [] { return gSceneId != SceneEvent; }, kMaxPasses);
    ASSERT_EQ(gSceneId, SceneInGame);
    EXPECT_EQ(gStageTimeLeft, 120);
    EXPECT_EQ(gStageCounters[4], std::max(LifePercent(), 2)) << "the stage state is the life percentage";
    EXPECT_NE(gUnits[kStageRival].variant, 99) << "the rival fights";
    const int state = gStageCounters[4];

    Play(hand, run, [] { return gSceneId != SceneInGame; }, kMaxPasses);
    ASSERT_EQ(gSceneId, SceneEvent) << "life " << gLife;
    const int endEvent = gEventId;
    if (endEvent == EventStage5LowLife) {
        EXPECT_TRUE(state * 0.5 > LifePercent() || gStageTimeLeft <= 10) << "life " << gLife << ", time " << gStageTimeLeft;
    } else {
        EXPECT_EQ(endEvent, EventStage5Scripted);
    }
    if (endEvent == EventStage5Scripted) {
        EXPECT_LE(gUnits[kStageRival].hitPoints, 0) << "the rival fell";
    }
    Play(hand, run, [] { return gSceneId != SceneEvent; }, kMaxPasses);
    ASSERT_EQ(gSceneId, SceneInGame);
    EXPECT_EQ(gStageCounters[4], 101);
    EXPECT_EQ(gStageTimeLeft, 120);

    ASSERT_TRUE(PlayToTheClear(hand, run, kMaxPasses)) << "stage frame " << gStageFrame << ", life " << gLife;
    EXPECT_EQ(timeAtClear, 9) << "the stage clears as soon as fewer than 10 s are left";
    std::printf("stage 5: two left at %d, event 5 at %d, event %d, cleared at stage frame %d\n", twoLeftAt, event5At,
                endEvent, run.clearedAtStageFrame[5]);
    LeaveTheTally();
    KeepTheReplay();
    ExpectThePlaybackMatches(5, run);
}

} // namespace
