// Stage 6 played to its clear by a player's hand: the eight waves of portals, the finale (event 6) and the
// rival it brings in. The run's replay is kept and must play back as it ran.
#include "tests/play/play_driver.h"

#include "fx/effects.h"
#include "player/player.h"
#include "shell/shell_local.h"
#include "stage/stage.h"
#include "story/story.h"
#include "units/units.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace playdriver;
using playthrough::Hand;
using playthrough::PlayedRun;
using playthrough::Point;
using playthrough::ScreenOf;

constexpr int kRival = 1; // record 1, type 85
constexpr int kFlyingBrond = 2;

// A hand that plays by what the screen shows.
struct Stage6Hand {
    int pass = 0;
    int scenePresses = 0;

    int NearestEnemy() const
    {
        int best = -1;
        double bestD = 1e18;
        for (int i = 0; i < kUnitCount; ++i) {
            const UnitRecord& u = gUnits[i];
            if (!Live(u) || !u.targetable) continue;
            double d = DistanceToPlayer(u.worldX, u.worldY);
            if (!playthrough::OnScreen(u.worldX, u.worldY, -20)) d += 100000;
            if (d < bestD) bestD = d, best = i;
        }
        return best;
    }

    Hand operator()()
    {
        Hand h;
        ++pass;
        if (gSceneId == SceneEvent) {
            // an impatient player: a press every second frame, whether a line is up to skip or not
            h.buttons = (pass + 1) % 2;
            scenePresses += h.buttons;
            return h;
        }
        if (gSceneId != SceneInGame) return h;
        const Point me = ScreenOf(gPlayer.worldX, gPlayer.worldY);
        const StageInfo& map = CurrentStageInfo();
        const double margin = 700;
        const int aimAt = NearestEnemy();
        auto steerTo = [&](double wx, double wy, int len) {
            const double a = std::atan2(wy - gPlayer.worldY, wx - gPlayer.worldX);
            h.x = me.x + int(len * std::cos(a)), h.y = me.y + int(len * std::sin(a));
        };
        const UnitRecord& brond = gUnits[kFlyingBrond];
        const bool brondAttacks = brond.alive && brond.behaviourType == 81 && (brond.variant == 1 || brond.variant == 2) &&
                                  playthrough::OnScreen(brond.worldX, brond.worldY, 100) &&
                                  DistanceToPlayer(brond.worldX, brond.worldY) < 700;
        if (brondAttacks) {
            steerTo(2 * gPlayer.worldX - brond.worldX, 2 * gPlayer.worldY - brond.worldY, 250);
            if (pass % 20 == 0) h.keys.push_back(kDashKey);
        } else if (gPlayer.worldX < margin || gPlayer.worldY < margin || gPlayer.worldX > map.mapWidth - margin ||
                   gPlayer.worldY > map.mapHeight - margin) {
            steerTo(map.mapWidth / 2.0, map.mapHeight / 2.0, 200);
        } else if (aimAt >= 0) {
            const UnitRecord& u = gUnits[aimAt];
            const Point p = ScreenOf(u.worldX, u.worldY);
            if (!playthrough::OnScreen(u.worldX, u.worldY, -20)) {
                steerTo(u.worldX, u.worldY, 200);
            } else {
                const bool bursts = u.behaviourType == UnitTypeWand || u.behaviourType == UnitTypeScroll;
                const double d = DistanceToPlayer(u.worldX, u.worldY);
                if (bursts && d < 300) {
                    const double a = std::atan2(me.y - p.y, me.x - p.x) + 0.6;
                    h.x = me.x + int(200 * std::cos(a)), h.y = me.y + int(200 * std::sin(a));
                } else {
                    steerTo(u.worldX, u.worldY, 150);
                }
                const int phase = pass % 150;
                if (phase < 90) h.buttons = (pass % 2) ? 1 : 0;
                else if (phase == 149 && gLockOnCount > 0) h.buttons = 1;
            }
        } else {
            const double a = pass * 0.01;
            h.x = me.x + int(150 * std::cos(a)), h.y = me.y + int(150 * std::sin(a));
        }
        if (gMissileWarnCount > 0 && pass % 10 == 0) h.keys.push_back(kFlareKey);
        h.x = std::clamp(h.x, 110, 690), h.y = std::clamp(h.y, 30, 570);
        return h;
    }
};

class Stage6PlayThroughTest : public playthrough::PlayThroughTest {};

// Stage 6 on easy with Lion: each wave is cleared before the next opens, the finale (event 6) follows the last,
// and the rival it brings in is shot down; then the replay kept from the run plays back frame for frame.
// The finale's seventy-odd lines are clicked every second frame, as fast as a button goes: the replay keeps
// only the presses that skipped a line, and its playback must follow the run line for line.
TEST_F(Stage6PlayThroughTest, StageSixIsClearedByPlayAndPlaysBackAsItRan)
{
    StartTheRun(6, kEasy, kLion, false);
    PlayedRun run;
    Stage6Hand hand;
    const auto play = [&](const std::function<bool()>& until, int maxPasses) { Play(std::ref(hand), run, until, maxPasses); };
    play([] { return gStageCounters[0] >= 100; }, 30000);
    ASSERT_EQ(gStageCounters[0], 100) << "all eight waves opened";
    play([] { return gSceneId == SceneEvent; }, 3000);
    ASSERT_EQ(gSceneId, SceneEvent);
    EXPECT_EQ(gEventId, EventStage6Finale);
    EXPECT_EQ(gStageCounters[0], 101);
    const int pressesBefore = hand.scenePresses;
    play([] { return gSceneId != SceneEvent; }, 6000);
    ASSERT_EQ(gSceneId, SceneInGame);
    EXPECT_LT(gEventClickLog.count, hand.scenePresses - pressesBefore)
        << "the presses that skipped no line are not kept";
    const UnitRecord& rival = gUnits[kRival];
    EXPECT_TRUE(rival.alive);
    EXPECT_EQ(rival.behaviourType, 85);
    EXPECT_EQ(rival.hitPoints, 1000);
    EXPECT_EQ(gStageGoalType, 0) << "after the finale the stage clears when no target is left";
    EXPECT_EQ(gStageTargetsLeft, 1) << "the rival is the last target";

    ASSERT_TRUE(PlayToTheClear(std::ref(hand), run, 30000))
        << "life " << gLife << ", rival " << rival.hitPoints << ", stage frame " << gStageFrame;
    std::printf("stage 6 cleared at stage frame %d\n", run.clearedAtStageFrame[6]);
    LeaveTheTally();
    KeepTheReplay();
    ASSERT_FALSE(HasFatalFailure());
    ExpectThePlaybackMatches(6, run);
}

} // namespace
