// Stage 5 played to its clear by a driver that plays by what the screen shows: it flies at the nearest marked
// target and fires while it is in range, turns on whoever launches the missiles that come at it, flares when
// they close in, backs off while its shield is broken, keeps inside the map, and reads the scenes' lines
// through with a click now and then. The target Brond falls three ways: shot through the unit it holds, cut
// free and grabbed with the shield and thrown, or grabbed and carried until it bursts in the shield. Each
// run's replay, kept through the game's question, must play back frame for frame.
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

// The stage's target Brond body while it stands (the last placed target: it wakes with three targets left).
int StandingTargetBrond()
{
    for (int i = 0; i < kUnitCount; ++i) {
        const UnitRecord& u = gUnits[i];
        if (Live(u) && u.behaviourType == UnitTypeBrond && u.steerTargetY == 0 && u.targetClass == 1) return i;
    }
    return -1;
}

bool HoldingTargetBrond()
{
    return gHeldItem.alive != 0 && gHeldItem.behaviourType == HeldItemKindBrond && gHeldItem.targetClass == 1;
}

bool TargetBrondThrown()
{
    for (const UnitRecord& o : gThrownObjects)
        if (o.alive && o.targetClass == 1 && (o.behaviourType == 10 || o.behaviourType == 12)) return true;
    return false;
}

// The hand the grab prompt asks for on the target Brond: from a stand-off, where the gun stays quiet, the
// shield's swing cuts the unit the Brond seized and the shield's ram grabs the freed body; held, it is thrown
// at once, or with `throwIt` off carried on until the shield loses it. Everything else is the stage's hand.
class BrondHand {
public:
    explicit BrondHand(bool throwIt) : throwIt_(throwIt) {}

    Hand operator()()
    {
        Hand h = stage_();
        if (gSceneId != SceneInGame) return h;
        const int b = StandingTargetBrond();
        if (b >= 0) StandOff(h, gUnits[b]);
        if (DodgeBeam(h)) {
            shield_.Apply(h);
            return h;
        }
        if (shield_.Apply(h) || !ShieldReady()) return h;
        if (HoldingTargetBrond()) {
            if (throwIt_) {
                shield_.Launch(gPlayer.worldX + 200 * std::cos(gPlayer.facing), gPlayer.worldY + 200 * std::sin(gPlayer.facing),
                               false);
                shield_.Apply(h);
            }
            return h;
        }
        if (b < 0) return h;
        const UnitRecord& u = gUnits[b];
        if (DistanceToPlayer(u) > kStandOff + 140 || !playthrough::OnScreen(u.worldX, u.worldY, -20)) return h;
        if (u.parentUnit >= 0 && Standing(u.parentUnit)) {
            shield_.Launch(gUnits[u.parentUnit].worldX, gUnits[u.parentUnit].worldY, true);
        } else {
            shield_.Launch(u.worldX, u.worldY, false);
        }
        shield_.Apply(h);
        return h;
    }

private:
    static constexpr double kStandOff = 230; // where the shield reaches the seized unit (found by playing)

    static void StandOff(Hand& h, const UnitRecord& u)
    {
        const double a = std::atan2(gPlayer.worldY - u.worldY, gPlayer.worldX - u.worldX);
        const Point p = SteerPoint(u.worldX + kStandOff * std::cos(a), u.worldY + kStandOff * std::sin(a));
        h.x = p.x;
        h.y = p.y;
        h.buttons = 0;
        KeepWellInView(h);
    }

    StageDriver stage_;
    ShieldHand shield_;
    bool throwIt_;
};

// What became of the target Brond, read before every pass.
struct BrondRoad {
    int seized = -1;
    bool seizedUnitCutBySwing = false;
    bool grabbed = false;
    int framesHeld = 0;
    bool thrownFlying = false;
    int countWhileFlying = -1, countAtBurst = -1;
    int lostAtFramesHeld = -1, countWhileHeld = -1, countWhenLost = -1;
    bool lostToABrokenShield = false;

    void Observe()
    {
        const int b = StandingTargetBrond();
        if (b >= 0 && gUnits[b].parentUnit >= 0 && Standing(gUnits[b].parentUnit)) {
            seized = gUnits[b].parentUnit;
        } else if (seized >= 0) {
            if (gUnits[seized].hitPoints <= 0 && gShieldStates[0] == ShieldStateStrike2) seizedUnitCutBySwing = true;
            seized = -1;
        }
        const bool flying = TargetBrondThrown();
        if (flying) countWhileFlying = gStageTargetsLeft;
        if (thrownFlying && !flying && countAtBurst < 0) countAtBurst = gStageTargetsLeft;
        if (HoldingTargetBrond()) {
            grabbed = true;
            framesHeld = gHeldItem.stateTimer;
            countWhileHeld = gStageTargetsLeft;
        } else if (framesHeld > 0 && !flying && lostAtFramesHeld < 0) {
            lostAtFramesHeld = framesHeld;
            countWhenLost = gStageTargetsLeft;
            lostToABrokenShield = gShieldRecovery > 0;
        }
        if (flying) framesHeld = 0;
        thrownFlying = flying;
    }
};

// What every road of the stage is watched for.
struct StageWatch {
    bool rivalEarly = false;
    int timeAtClear = -1;

    void Observe()
    {
        if (gSceneId == SceneInGame && gStageTargetsLeft > 2 && gUnits[kStageRival].alive != 0) rivalEarly = true;
        if (timeAtClear < 0 && gStageClearFrame >= 0) timeAtClear = gStageTimeLeft;
    }
};

// One road of the target Brond: the hand, and what watches the stage and the Brond before every pass.
struct BrondRun {
    explicit BrondRun(bool throwIt) : driver(throwIt) {}
    BrondRun(const BrondRun&) = delete;
    BrondRun& operator=(const BrondRun&) = delete;

    BrondHand driver;
    PlayedRun run;
    StageWatch watch;
    BrondRoad brond;
    const std::function<Hand()> hand = [this] {
        watch.Observe();
        brond.Observe();
        return driver();
    };
};

class Stage5PlayThroughTest : public playthrough::PlayThroughTest {
protected:
    static constexpr int kMaxPasses = 30000;

    static int LifePercent() { return int(gLife * 100.0 / gLifeMax); }

    // Stage 5 on easy with Lion: his 1600 life and quick main gun outlast the tanks' fire (Lisette's single
    // rifle, tried first, had three targets left when the 300-s timer ran out).
    static void BeginTheStage()
    {
        StartTheRun(5, kEasy, kLion, false);
        ASSERT_EQ(gStageNumber, 5);
        EXPECT_EQ(gStageTargetsLeft, 9) << "seven placed targets, the sleeping rival and record 1";
        EXPECT_EQ(gStageTimeLeft, 300);
        EXPECT_EQ(gUnits[kStageRival].alive, 0);
    }

    // The placed targets fall until three are left: the target Brond wakes.
    static void PlayToTheTargetBrond(const std::function<Hand()>& hand, PlayedRun& run)
    {
        Play(hand, run, [] { return gStageTargetsLeft <= 3 || gSceneId != SceneInGame; }, kMaxPasses);
        ASSERT_EQ(gStageTargetsLeft, 3) << "stage frame " << gStageFrame << ", life " << gLife;
        EXPECT_GE(StandingTargetBrond(), 0) << "three left: the target Brond wakes";
    }

    // From the stage's start until the target Brond has fallen, on the Brond's road.
    static void PlayToTheBrondsFall(BrondRun& road)
    {
        PlayToTheTargetBrond(road.hand, road.run);
        if (HasFatalFailure()) return;
        Play(road.hand, road.run, [] { return gStageTargetsLeft <= 2 || gSceneId != SceneInGame; }, kMaxPasses);
        road.brond.Observe();
    }

    // From the last placed target's fall to the clear, and the kept replay played back. At two left the rival
    // (record 3) enters, waiting; seen, its lines ask for event 5, which restarts the timer at 120 s and fixes
    // the stage state at the life percentage; the duel ends in event 51 (the rival felled) or event 52 (life
    // below half that state, or 10 s left), which restart the timer at 120 s; fewer than 10 s left then clear
    // the stage.
    void PlayOnToTheClear(const std::function<Hand()>& hand, PlayedRun& run, const StageWatch& watch, const char* road)
    {
        Play(hand, run, [] { return gStageTargetsLeft <= 2 || gSceneId != SceneInGame; }, kMaxPasses);
        ASSERT_EQ(gStageTargetsLeft, 2) << "stage frame " << gStageFrame << ", life " << gLife;
        EXPECT_FALSE(watch.rivalEarly) << "the rival sleeps while more than two targets are left";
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
        EXPECT_EQ(watch.timeAtClear, 9) << "the stage clears as soon as fewer than 10 s are left";
        std::printf("stage 5, %s: two left at %d, event 5 at %d, event %d, cleared at stage frame %d\n", road, twoLeftAt,
                    event5At, endEvent, run.clearedAtStageFrame[5]);
        LeaveTheTally();
        KeepTheReplay();
        ExpectThePlaybackMatches(5, run);
    }
};

// The stage's own road: seven targets fall to the gun (the target Brond through the unit it holds), and the
// rival's duel leads to the clear. The kept replay plays back frame for frame.
TEST_F(Stage5PlayThroughTest, StageFiveClearsByPlayAndItsReplayPlaysBackFrameForFrame)
{
    BeginTheStage();
    StageDriver driver;
    PlayedRun run;
    StageWatch watch;
    const auto hand = [&] {
        watch.Observe();
        return driver();
    };
    PlayOnToTheClear(hand, run, watch, "shot");
}

// The prompted road: the target Brond's seized unit is cut by the shield's swing, the freed body grabbed by
// the shield's ram and thrown; its burst is the target's fall, and the stage goes on to its clear.
TEST_F(Stage5PlayThroughTest, TheTargetBrondCutFreeGrabbedAndThrownFallsAtItsBurstAndTheStageClears)
{
    BeginTheStage();
    BrondRun road(true);
    PlayToTheBrondsFall(road);
    ASSERT_FALSE(HasFatalFailure());
    const BrondRoad& brond = road.brond;
    EXPECT_TRUE(brond.seizedUnitCutBySwing) << "the unit the Brond seized falls to the shield's swing";
    EXPECT_TRUE(brond.grabbed) << "the freed Brond is grabbed as a stage target";
    EXPECT_EQ(brond.countWhileFlying, 3) << "thrown, it is still a target";
    EXPECT_EQ(brond.countAtBurst, 2) << "its burst is the target's fall";
    EXPECT_EQ(brond.lostAtFramesHeld, -1) << "it was thrown, not lost";
    PlayOnToTheClear(road.hand, road.run, road.watch, "thrown");
}

// The target Brond grabbed and carried, never thrown, until it bursts in the shield past 1200 frames held:
// lost from the shield, it is a target's fall all the same, the stage's hook wakes the rival and the stage
// goes on to its clear.
TEST_F(Stage5PlayThroughTest, TheTargetBrondLostFromTheShieldFallsAndTheStageGoesOnToItsClear)
{
    BeginTheStage();
    BrondRun road(false);
    PlayToTheBrondsFall(road);
    ASSERT_FALSE(HasFatalFailure());
    const BrondRoad& brond = road.brond;
    EXPECT_TRUE(brond.grabbed);
    EXPECT_EQ(brond.countWhileFlying, -1) << "it was never thrown";
    EXPECT_EQ(brond.countWhileHeld, 3) << "held, it is still a target";
    EXPECT_EQ(brond.countWhenLost, 2) << "lost, it has fallen";
    EXPECT_FALSE(brond.lostToABrokenShield);
    EXPECT_EQ(brond.lostAtFramesHeld, 1200) << "held through frame 1200, it bursts on the next";
    PlayOnToTheClear(road.hand, road.run, road.watch, "lost from the shield");
}

} // namespace
