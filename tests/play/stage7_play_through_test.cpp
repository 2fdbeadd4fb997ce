// Stage 7 played to its clear by a player's hand, as a story run from its start: the meteor broken, the core
// destroyed, then the ending and the credits back to the title. The run's replay is kept and must play back as
// it ran.
#include "tests/shell/play_through_support.h"

#include "player/player.h"
#include "shell/shell_local.h"
#include "stage/stage.h"
#include "story/story.h"
#include "fx/effects.h"
#include "units/units.h"

#include <cmath>
#include <cstdio>

namespace {

using playthrough::Hand;
using playthrough::PlayedRun;
using playthrough::Point;
using playthrough::ScreenOf;

// The player's screen point.
Point PlayerOnScreen() { return ScreenOf(gPlayer.worldX, gPlayer.worldY); }

// The enemy nearest the player that shots can hit: one on screen first, else the nearest the radar shows.
int NearestEnemy()
{
    int best = -1;
    double bestD = 1e18;
    for (int i = 0; i < kUnitCount; ++i) {
        const UnitRecord& u = gUnits[i];
        if (!u.alive || u.hitPoints <= 0 || !u.targetable) continue;
        if (u.behaviourType == UnitTypeWand || u.behaviourType == UnitTypeScroll) continue; // they burst: keep off
        double d = std::hypot(u.worldX - gPlayer.worldX, u.worldY - gPlayer.worldY);
        if (!playthrough::OnScreen(u.worldX, u.worldY, -20)) d += 100000;
        if (gStageNumber == 7 && u.behaviourType != UnitTypeMeteorPiece && u.behaviourType != UnitTypeMeteor) d += 1000000;
        if (d < bestD) bestD = d, best = i;
    }
    return best;
}

// A hand that flies at the nearest enemy, fires both guns in short pulls (a fresh pull launches the missiles
// once something is locked), keeps a little way off what it shoots and inside the map, and drops flares when
// the missile alert sounds.
struct Gunner {
    int pass = 0;
    int aimAt = -1;
    int standOff = 200; // from the rivals, whose strikes and slashes reach 140 and 200 px
    Hand operator()()
    {
        Hand h;
        ++pass;
        const Point me = PlayerOnScreen();
        const StageInfo& map = CurrentStageInfo();
        const double margin = 700;
        aimAt = NearestEnemy();
        auto steerTo = [&](double wx, double wy, int len) {
            const double a = std::atan2(wy - gPlayer.worldY, wx - gPlayer.worldX);
            h.x = me.x + int(len * std::cos(a)), h.y = me.y + int(len * std::sin(a));
        };
        // The flying Brond on its attack run or firing its fan: get out of its way, at full speed.
        const UnitRecord& brond = gUnits[2];
        const bool brondAttacks = gStageNumber == 6 && brond.alive && brond.behaviourType == 81 &&
                                  (brond.variant == 1 || brond.variant == 2) &&
                                  playthrough::OnScreen(brond.worldX, brond.worldY, 100) &&
                                  std::hypot(brond.worldX - gPlayer.worldX, brond.worldY - gPlayer.worldY) < 700;
        if (brondAttacks) {
            steerTo(2 * gPlayer.worldX - brond.worldX, 2 * gPlayer.worldY - brond.worldY, 250);
            if (pass % 20 == 0) h.keys.push_back(17);
        } else if (gPlayer.worldX < margin || gPlayer.worldY < margin || gPlayer.worldX > map.mapWidth - margin ||
            gPlayer.worldY > map.mapHeight - margin) {
            steerTo(map.mapWidth / 2.0, map.mapHeight / 2.0, 200);
        } else if (aimAt >= 0) {
            const UnitRecord& u = gUnits[aimAt];
            const Point p = ScreenOf(u.worldX, u.worldY);
            if (!playthrough::OnScreen(u.worldX, u.worldY, -20)) {
                steerTo(u.worldX, u.worldY, 200);
            } else if (std::hypot(p.x - me.x, p.y - me.y) < (aimAt <= 2 ? standOff : 140)) {
                const double a = std::atan2(me.y - p.y, me.x - p.x) + 0.6;
                h.x = me.x + int(200 * std::cos(a)), h.y = me.y + int(200 * std::sin(a));
            } else {
                // Guns for a while, then the cursor held still on the enemy until it locks, then one pull of
                // the player gun launches the missiles at what is locked (a shot would delay the lock).
                h.x = p.x, h.y = p.y;
                const int phase = pass % 150;
                if (phase < 90) h.buttons = (pass % 2) ? 1 | 4 : 0;
                else if (phase == 149 && gLockOnCount > 0) h.buttons = 1;
            }
        } else {
            const double a = pass * 0.01;
            h.x = me.x + int(150 * std::cos(a)), h.y = me.y + int(150 * std::sin(a));
        }
        if (gSceneId == SceneEvent) {
            h.x = 400, h.y = 300;
            h.buttons = pass % 16 == 0 ? 1 : 0; // a click moves the dialogue on
            return h;
        }
        if (gMissileWarnCount > 0 && pass % 10 == 0) h.keys.push_back(47);
        h.x = std::clamp(h.x, 110, 690), h.y = std::clamp(h.y, 30, 570);
        return h;
    }
};

class Stage7PlayThroughTest : public playthrough::PlayThroughTest {
protected:
    static constexpr int kEasy = 117;
    static constexpr int kLion = 1;
    static constexpr int kStage7Rival = 1;
    static constexpr int kPhaseRivalShown = 10, kRivalDied = 1, kAfterEvent71 = 1;

    // Passes while no event scene runs and `until` is false; the game frames go into run.
    static void PlayUntil(Gunner& hand, PlayedRun& run, const std::function<bool()>& until, int maxPasses)
    {
        Play(std::ref(hand), run, until, maxPasses);
    }
};

// Stage 7 as a story run starts it, on easy with Lion: the meteor's pieces break, the rival enters after the
// second break and its death drops the sword, event 71 follows the gauge's high mode, the core falls and the
// stage clears; the ending and the credits run on to the question about the replay, which is kept and played
// back. The hand so far only shoots: the pieces' rays and the edge tanks and hulls wear it down before the
// second break (and a piece's armour takes a sword's strike, not the guns), so the test waits for a hand
// that grabs the sword.
TEST_F(Stage7PlayThroughTest, DISABLED_StoryStageSevenIsClearedThroughTheEndingToTheTitle)
{
    StartTheRun(7, kEasy, kLion, true);
    PlayedRun run;
    Gunner hand;
    PlayUntil(hand, run, [] { return gStageCounters[0] >= kPhaseRivalShown; }, 20000);
    ASSERT_GE(gStageCounters[0], kPhaseRivalShown) << "two breaks bring the rival in";
    EXPECT_TRUE(gUnits[kStage7Rival].alive);
    PlayUntil(hand, run, [] { return gStageCounters[1] >= kRivalDied; }, 20000);
    ASSERT_GE(gStageCounters[1], kRivalDied) << "the rival was shot down";
    PlayUntil(hand, run, [] { return gStageCounters[3] >= kAfterEvent71; }, 20000);
    ASSERT_GE(gStageCounters[3], kAfterEvent71) << "event 71 ran once the sword was held";
    ASSERT_TRUE(PlayToTheClear(std::ref(hand), run, 30000));
    const UnitRecord& core = gUnits[gStageCounters[4]];
    EXPECT_LE(core.hitPoints, 0) << "the core's death clears the stage";
    std::printf("stage 7 cleared at stage frame %d\n", run.clearedAtStageFrame[7]);

    // The story's last tally leads to the ending; a click puts up each line, then the credits roll with a
    // click on each page once it may be skipped, and the game asks about the replay.
    LeaveTheTally();
    ASSERT_EQ(gSceneId, SceneEnding);
    for (int i = 0; i < 20000 && gSceneId == SceneEnding; ++i) Pass(400, 300, i % 30 == 0 ? 1 : 0);
    ASSERT_EQ(gSceneId, SceneAskSaveReplay);
    KeepTheReplay();
    ASSERT_FALSE(HasFatalFailure());
    ExpectThePlaybackMatches(7, run);
}

} // namespace
