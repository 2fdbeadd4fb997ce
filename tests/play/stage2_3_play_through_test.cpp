// Stages 2 and 3 played to their clear by a driver that plays by what the screen shows: it flies at the
// nearest marked target, fires while it is in range, turns on whoever launches the missiles that come at it,
// flares and dashes when they close in, keeps out of the dark, and reads the scenes' lines through with a
// click now and then; stage 3's boss it runs down (leading it, round the shade, dashing when it is far) and
// shoots with both guns. Each run's replay, kept through the game's question, must play back frame for frame.
#include "tests/play/play_driver.h"

#include "fx/effects.h"
#include "player/player.h"
#include "stage/stage.h"
#include "units/units.h"

#include <cmath>

namespace {

using namespace playdriver;
using playthrough::Hand;
using playthrough::PlayedRun;
using playthrough::Point;

// The shade deepens while the player is in it; past this the player keeps out (the boss warps away from a
// player who comes at it out of deep dark).
constexpr int kDarknessToAvoid = 12;

// The driver's state from pass to pass: what it counts and what it has seen.
struct StageDriver {
    int pass = 0;
    // stage 2: the hulls' bodies are what is left to fight once the rival flies at the player's side
    bool huntHulls = false;

    // The unit the player turns on: the launcher of the nearest missile in flight when it is near enough to
    // fight, else the nearest marked target.
    int PickUnit() const
    {
        int best = NearestMissileLauncher(900);
        if (best >= 0) return best;
        double bestDistance = 1e18;
        for (int i = 0; i < kUnitCount; ++i) {
            const UnitRecord& u = gUnits[i];
            if (!Live(u)) continue;
            const bool wanted = huntHulls ? u.behaviourType == UnitTypeProtectorBody : u.targetClass == 1;
            if (!wanted) continue;
            const double d = DistanceToPlayer(u.worldX, u.worldY);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        return best;
    }

    // A heading toward (dx, dy) bent away from the dark zones ahead, as a player flies round the shade.
    static double SteerAroundTheDark(double dx, double dy)
    {
        const double a = std::atan2(dy, dx);
        for (double turn : {0.0, 0.5, -0.5, 1.0, -1.0, 1.6, -1.6, 2.4, -2.4}) {
            const double b = a + turn;
            if (gDarknessLevel < kDarknessToAvoid || !IsPointInDarkZone(gPlayer.worldX + 260 * std::cos(b), gPlayer.worldY + 260 * std::sin(b)))
                return b;
        }
        return a;
    }

    // Stage 3's boss: run down out of the dark (a player in growing shade near it makes it warp away),
    // both guns on it from close by, a dash when it is far.
    bool chaseBoss = false;

    static bool DarkAt(double a, double distance)
    {
        return IsPointInDarkZone(gPlayer.worldX + distance * std::cos(a), gPlayer.worldY + distance * std::sin(a)) != 0;
    }

    static bool DarkAhead(double a, int reach)
    {
        for (int step = 60; step <= reach; step += 60)
            if (DarkAt(a, step)) return true;
        return false;
    }

    // The heading nearest to a that keeps clear of the shade; out of the shade by the shortest way when in it.
    static double ClearHeading(double a)
    {
        if (IsPointInDarkZone(gPlayer.worldX, gPlayer.worldY)) {
            double best = a;
            int bestSteps = 1 << 30;
            for (int k = 0; k < 16; ++k) {
                const double b = a + k * kGamePi / 8;
                for (int step = 1; step <= 20; ++step)
                    if (!DarkAt(b, 50 * step)) {
                        if (step < bestSteps) {
                            bestSteps = step;
                            best = b;
                        }
                        break;
                    }
            }
            return best;
        }
        for (double turn : {0.0, 0.3, -0.3, 0.6, -0.6, 0.9, -0.9, 1.3, -1.3, 1.7, -1.7, 2.2, -2.2, 2.8, -2.8})
            if (!DarkAhead(a + turn, 300)) return a + turn;
        return a;
    }

    Hand ChaseBoss(const Point& me)
    {
        Hand hand;
        const UnitRecord& b = gUnits[0];
        const double d = DistanceToPlayer(b.worldX, b.worldY);
        // where it will be when the player gets there
        const double lead = std::min(d / 6.0, 150.0);
        const double v = b.speed * gUnitSpeedFactor;
        const double tx = b.worldX + std::cos(b.heading) * v * lead, ty = b.worldY + std::sin(b.heading) * v * lead;
        const double a = std::atan2(ty - gPlayer.worldY, tx - gPlayer.worldX);
        const double h = ClearHeading(a);
        const Point at = playthrough::ScreenOf(b.worldX, b.worldY);
        const bool inView = at.x > 110 && at.x < 690 && at.y > 30 && at.y < 570;
        if (inView && h == a && d * gCameraZoom > 80) {
            hand.x = at.x;
            hand.y = at.y;
        } else {
            hand.x = me.x + int(150 * std::cos(h));
            hand.y = me.y + int(150 * std::sin(h));
        }
        if (inView && d < 650) hand.buttons = 1 | 4;
        if (d > 1400 && gMagic >= 1000 && pass % 30 == 0) hand.keys.push_back(kDashKey);
        KeepWellInView(hand);
        return hand;
    }

    Hand operator()()
    {
        ++pass;
        Hand hand;
        if (gSceneId == SceneEvent) {
            // the lines are read, then clicked on
            hand.buttons = ReadThenClick(pass);
            return hand;
        }
        if (gSceneId != SceneInGame) return hand;
        if (chaseBoss && Live(gUnits[0])) {
            Hand chase = ChaseBoss(playthrough::ScreenOf(gPlayer.worldX, gPlayer.worldY));
            for (const EnemyMissile& m : gEnemyMissiles)
                if (m.active && DistanceToPlayer(m.worldX, m.worldY) < 350 && pass % 8 < 2) {
                    chase.keys.push_back(kFlareKey);
                    break;
                }
            return chase;
        }

        const Point me = playthrough::ScreenOf(gPlayer.worldX, gPlayer.worldY);
        bool missileNear = false;
        for (const EnemyMissile& m : gEnemyMissiles)
            if (m.active && DistanceToPlayer(m.worldX, m.worldY) < 350) missileNear = true;
        if (missileNear && pass % 8 < 2) hand.keys.push_back(kFlareKey);
        if (missileNear && pass % 30 < 2) hand.keys.push_back(kDashKey);

        const int target = PickUnit();
        if (target < 0) {
            hand.x = me.x + 150;
            hand.y = me.y;
            return hand;
        }
        const UnitRecord& u = gUnits[target];
        const double dx = u.worldX - gPlayer.worldX, dy = u.worldY - gPlayer.worldY;
        const double d = std::hypot(dx, dy);
        // a fleeing boss is run down with dashes
        if (u.behaviourType == UnitTypeStage3Rival && d > 600 && pass % 40 < 2) hand.keys.push_back(kDashKey);
        const Point at = playthrough::ScreenOf(u.worldX, u.worldY);
        const bool inView = WellInView(at);
        const bool darkAhead = gDarknessLevel >= kDarknessToAvoid && IsPointInDarkZone(u.worldX, u.worldY);
        if (inView && d * gCameraZoom > 90 && !darkAhead) {
            hand.x = at.x;
            hand.y = at.y;
        } else {
            const double a = SteerAroundTheDark(dx, dy);
            hand.x = me.x + int(150 * std::cos(a));
            hand.y = me.y + int(150 * std::sin(a));
        }
        hand.buttons = d < 700 ? 1 : 0;
        if (d < 140) {
            // at arm's length the blade: the cursor close by, a press now and then
            const double a = std::atan2(dy, dx);
            hand.x = me.x + int(40 * std::cos(a));
            hand.y = me.y + int(40 * std::sin(a));
            hand.buttons = pass % 16 < 8 ? 1 : 0;
        }
        KeepWellInView(hand);
        return hand;
    }
};

class StagePlayThroughTest : public playthrough::PlayThroughTest {
protected:
    static constexpr int kMaxPasses = 40000;

    void Report(int stage, const PlayedRun& run)
    {
        RecordProperty("stage" + std::to_string(stage) + "ClearStageFrame", run.clearedAtStageFrame[stage]);
        std::printf("stage %d cleared at stage frame %d\n", stage, run.clearedAtStageFrame[stage]);
    }
};

// Stage 2 beside the rival: the seven targets fall (the rival, asleep, is the eighth), event 2 comes with one
// left and puts the rival at the player's side as the last target, and the hulls it hunts bring the rescue
// that ends the stage.
TEST_F(StagePlayThroughTest, StageTwoClearsByPlayAndItsReplayPlaysBackFrameForFrame)
{
    StartTheRun(2, kEasy, kLion, false);
    ASSERT_EQ(gStageNumber, 2);
    EXPECT_EQ(gStageTargetsLeft, 8) << "seven placed targets and the sleeping rival";

    StageDriver driver;
    PlayedRun run;
    const auto hand = [&] { return driver(); };
    Play(hand, run, [] { return InEvent(EventStage2); }, kMaxPasses);
    ASSERT_TRUE(InEvent(EventStage2)) << "event 2 comes with one target left";
    EXPECT_EQ(gStageCounters[1], 1);
    EXPECT_EQ(gStageTargetsLeft, 1) << "only the sleeping rival is left";
    std::printf("event 2 at stage frame %d, rescues %d, hulls %d\n", gStageFrame, gStageCounters[4], gStageCounters[3]);

    Play(hand, run, [] { return gSceneId != SceneEvent; }, kMaxPasses);
    ASSERT_EQ(gSceneId, SceneInGame);
    EXPECT_EQ(gUnits[1].behaviourType, UnitTypeRival);
    EXPECT_NE(gUnits[1].alive, 0);
    EXPECT_EQ(gStageTargetsLeft, 1) << "the rival, placed again, is the last target";

    driver.huntHulls = true;
    ASSERT_TRUE(PlayToTheClear(hand, run, kMaxPasses)) << "stage frame " << gStageFrame;
    std::printf("cleared: rescues %d, hulls %d, targets %d\n", gStageCounters[4], gStageCounters[3], gStageTargetsLeft);
    EXPECT_EQ(gStageTargetsLeft, 0);
    Report(2, run);

    LeaveTheTally();
    KeepTheReplay();
    ExpectThePlaybackMatches(2, run);
}

// Stage 3 in the paper-screen hall: nine targets fall (the sleeping boss is the tenth), event 3 comes 54
// ticks after the last of them, the hall turns dark, and the boss, healed through its window, is run down out
// of the shade (a player in growing shade near it makes it warp away) and shot down from close by.
TEST_F(StagePlayThroughTest, StageThreeClearsByPlayAndItsReplayPlaysBackFrameForFrame)
{
    StartTheRun(3, kEasy, kLion, false);
    ASSERT_EQ(gStageNumber, 3);
    EXPECT_EQ(gStageTargetsLeft, 10) << "nine placed targets and the sleeping boss";

    StageDriver driver;
    PlayedRun run;
    const auto hand = [&] { return driver(); };
    Play(hand, run, [] { return gStageTargetsLeft <= 1 || gSceneId != SceneInGame; }, kMaxPasses);
    ASSERT_EQ(gStageTargetsLeft, 1);
    const int lastTargetFrame = gStageFrame;
    Play(hand, run, [] { return gSceneId == SceneEvent; }, kMaxPasses);
    ASSERT_TRUE(InEvent(EventStage3));
    // the hook starts the countdown at 1 and each six-frame tick raises it; past 54 the event is requested
    EXPECT_GE(gStageFrame - lastTargetFrame, 54 * 6 - 6);
    EXPECT_LE(gStageFrame - lastTargetFrame, 54 * 6 + 6);

    const int zonesBefore = gDarkZoneCount;
    Play(hand, run, [] { return gSceneId != SceneEvent; }, kMaxPasses);
    ASSERT_EQ(gSceneId, SceneInGame);
    EXPECT_EQ(gDarkZoneCount, zonesBefore + 38) << "the hall turns dark";
    EXPECT_EQ(gUnits[0].behaviourType, UnitTypeStage3Rival);

    // The boss wakes whole: 500 hit points behind a barrier of 200.
    EXPECT_EQ(gUnits[0].hitPoints, 500);
    EXPECT_EQ(gPilots[gUnits[0].pilotIndex].hitPoints, 200);
    EXPECT_EQ(gStageCounters[4], 0);

    // The first time its barrier falls below 100 the boss starts the stage state, and for 63 ticks the
    // script heals it whole.
    driver.chaseBoss = true;
    Play(hand, run, [] { return gStageCounters[4] != 0 || gSceneId != SceneInGame; }, kMaxPasses);
    ASSERT_EQ(gStageCounters[4], 1) << "stage frame " << gStageFrame;
    const int windowOpened = gStageFrame;
    Play(hand, run, [] { return gStageCounters[4] >= 64 || gSceneId != SceneInGame; }, kMaxPasses);
    ASSERT_EQ(gStageCounters[4], 64);
    EXPECT_GE(gStageFrame - windowOpened, 63 * 6 - 6);
    EXPECT_LE(gStageFrame - windowOpened, 63 * 6 + 6);
    EXPECT_EQ(gUnits[0].hitPoints, 500) << "the window's last tick left the boss whole";
    std::printf("heal window from stage frame %d to %d, boss at %d\n", windowOpened, gStageFrame, gUnits[0].hitPoints);

    ASSERT_TRUE(PlayToTheClear(hand, run, kMaxPasses)) << "stage frame " << gStageFrame;
    EXPECT_EQ(gStageTargetsLeft, 0);
    EXPECT_EQ(gStageCounters[4], 64) << "the heal window ran to its end";
    Report(3, run);

    LeaveTheTally();
    KeepTheReplay();
    ExpectThePlaybackMatches(3, run);
}

} // namespace
