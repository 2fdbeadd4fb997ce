// Story stage 1 played to its clear through the player's hand alone, on easy with Lisette: the opening targets
// fall, the hidden wisps wake, the boss comes in with event 1, its seized wisp is cut by the shield's swing and
// the boss itself grabbed and thrown; its burst counts it down, the reserve (the last Brond and the protector
// hull) wakes at two targets left and the stage clears. The run then leaves the tally, plays into stage 2, is
// left from the pause menu and kept, and both stages play back from the replay list as they ran.
#include "tests/play/play_driver.h"

#include "stage/stage.h"
#include "units/units.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using playdriver::Hand;

// How the driver fights (found by playing; none is a rule of the game).
constexpr double kStandOff = 230;     // from a Brond while its seized wisp is cut
constexpr int kHealBelow = 75;        // life per cent below which healing coins come first
constexpr double kLead = 20;          // frames of a unit's motion a shield launch leads it by
constexpr int kShieldNeeded = 50;     // shield per cent without which a Brond or the hull is left alone
constexpr double kHullNear = 300;     // the protector's body is circled at this distance

class Stage1Driver {
public:
    Hand Next()
    {
        ++pass_;
        Observe();
        if (gSceneId == SceneEvent) return playdriver::ClickThroughDialogue(pass_);
        if (gSceneId != SceneInGame) return Hand{};
        Hand h;
        const int t = NearestTarget();
        double d = 1e9;
        if (t >= 0) d = playdriver::DistanceToPlayer(gUnits[t]);
        const bool brond = t >= 0 && gUnits[t].behaviourType == UnitTypeBrond;
        fleeing_ = false;
        const bool hull = t >= 0 && gUnits[t].behaviourType == UnitTypeProtectorBody;
        // chains that circle close by are shot down on the way, but never while a Brond is fought
        const int threat = brond || d > 1200 ? -1 : NearestThreat(450);
        if ((gShieldRecovery > 0 || ((brond || hull) && gShield * 100 < gShieldMax * kShieldNeeded)) && d < 1600) {
            // the shield spent: away from what is fought, and its missiles, until the shield stands again
            const UnitRecord& u = gUnits[t];
            const double a = std::atan2(gPlayer.worldY - u.worldY, gPlayer.worldX - u.worldX);
            h = playdriver::FlyAt(gPlayer.worldX + 600 * std::cos(a), gPlayer.worldY + 600 * std::sin(a), false, pass_);
            fleeing_ = true;
        } else if (threat >= 0) {
            const UnitRecord& c = gUnits[threat];
            const playthrough::Point p = playdriver::AimPoint(c.worldX, c.worldY, 100);
            h.x = p.x;
            h.y = p.y;
            if (pass_ % 24 != 0) h.buttons = playdriver::kLeftButton;
        } else if (brond) {
            // stand off on this side of the Brond, where the shield reaches its seized wisp
            const UnitRecord& u = gUnits[t];
            const double a = std::atan2(gPlayer.worldY - u.worldY, gPlayer.worldX - u.worldX);
            const playthrough::Point p = playdriver::SteerPoint(u.worldX + kStandOff * std::cos(a), u.worldY + kStandOff * std::sin(a));
            h.x = p.x;
            h.y = p.y;
        } else if (t >= 0) {
            const UnitRecord& u = gUnits[t];
            if (t != lastTarget_) retreating_ = false;
            lastTarget_ = t;
            if (d < (hull ? kHullNear : 150)) retreating_ = true;
            if (d > (hull ? kHullNear + 250 : 350)) retreating_ = false;
            if (retreating_) {
                const double a = std::atan2(gPlayer.worldY - u.worldY, gPlayer.worldX - u.worldX) + 0.8;
                h = playdriver::FlyAt(gPlayer.worldX + 200 * std::cos(a), gPlayer.worldY + 200 * std::sin(a), false, pass_);
            } else {
                const playthrough::Point p = playdriver::SteerPoint(u.worldX, u.worldY);
                h.x = p.x;
                h.y = p.y;
                if (d < 900 && pass_ % 24 != 0) h.buttons = playdriver::kLeftButton;
            }
        }
        // low on life: the healing coins first, unless a Brond is close
        if (gLife * 100 < gLifeMax * kHealBelow && (!brond || d > 1500))
            if (const Coin* c = playdriver::NearestCoin(900, true)) {
                const playthrough::Point p = playdriver::SteerPoint(c->worldX, c->worldY);
                h.x = p.x;
                h.y = p.y;
                h.buttons = 0;
            }
        if (brond && d < 1500) playdriver::UseFlaresAndDashes(h, pass_, d);
        else playdriver::UseFlaresAndDashes(h, pass_, d, false);
        if (playdriver::DodgeBeam(h)) {
            shield_.Apply(h);
            return h;
        }
        if (shield_.Apply(h)) return h;
        if (!playdriver::ShieldReady() || gStageFrame < 300) return h;
        if (gHeldItem.alive) {
            double x = gPlayer.worldX + 150 * std::cos(gPlayer.facing), y = gPlayer.worldY + 150 * std::sin(gPlayer.facing);
            if (t >= 0 && d < 400) x = gUnits[t].worldX, y = gUnits[t].worldY;
            shield_.Launch(x, y, false);
            shield_.Apply(h);
            return h;
        }
        if (t < 0 || fleeing_ || d > (brond ? kStandOff + 140 : 380)) return h;
        const UnitRecord& u = gUnits[t];
        if (!playthrough::OnScreen(u.worldX, u.worldY, -20)) return h;
        if (u.behaviourType != UnitTypeBrond) {
            shield_.Launch(u.worldX + kLead * (u.worldX - prevX_[t]), u.worldY + kLead * (u.worldY - prevY_[t]), true);
        } else if (u.parentUnit >= 0 && playdriver::Standing(u.parentUnit)) {
            const UnitRecord& w = gUnits[u.parentUnit];
            const int k = u.parentUnit;
            shield_.Launch(w.worldX + kLead * (w.worldX - prevX_[k]), w.worldY + kLead * (w.worldY - prevY_[k]), true);
        } else {
            shield_.Launch(u.worldX, u.worldY, false);
        }
        shield_.Apply(h);
        return h;
    }

    int pass_ = 0;
    int lastCount_ = -1;
    int lastTarget_ = -1;
    bool retreating_ = false;
    bool fleeing_ = false;
    int lastLife_ = 0, lastShieldValue_ = 0;

private:
    // The nearest chain member flying on the screen close by: they circle the player and shoot.
    static int NearestThreat(double bestD)
    {
        int best = -1;
        for (int i = 0; i < kUnitCount; ++i) {
            const UnitRecord& u = gUnits[i];
            if (!playdriver::Standing(i) || u.behaviourType != UnitTypeChain || !u.onScreen) continue;
            const double d = playdriver::DistanceToPlayer(u);
            if (d < bestD) {
                bestD = d;
                best = i;
            }
        }
        return best;
    }

    // The nearest stage target still standing; a hull that no weapon can hit is fought through its body.
    static int NearestTarget()
    {
        int best = -1;
        double bestD = 1e18;
        for (int i = 0; i < kUnitCount; ++i) {
            const UnitRecord& u = gUnits[i];
            if (!playdriver::Standing(i) || u.targetClass != 1) continue;
            int aim = i;
            if (!u.targetable) {
                for (int j = 0; j < kUnitCount; ++j)
                    if (playdriver::Standing(j) && gUnits[j].parentUnit == i && gUnits[j].targetable &&
                        gUnits[j].behaviourType == UnitTypeProtectorBody)
                        aim = j;
            }
            const double d = playdriver::DistanceToPlayer(gUnits[aim]);
            if (d < bestD) {
                bestD = d;
                best = aim;
            }
        }
        return best;
    }

    void Observe()
    {
        for (int i = 0; i < kUnitCount; ++i) {
            prevX_[i] = curX_[i];
            prevY_[i] = curY_[i];
            curX_[i] = gUnits[i].worldX;
            curY_[i] = gUnits[i].worldY;
        }
    }

    playdriver::ShieldHand shield_;
    double prevX_[kUnitCount] = {}, prevY_[kUnitCount] = {}, curX_[kUnitCount] = {}, curY_[kUnitCount] = {};
};

// What the road of stage 1 showed, read after every pass.
struct Stage1Road {
    int countAtStart = -1;
    int countWhenEvent1Began = -1;
    bool bossSeizedAWisp = false;
    int seizedWisp = -1;
    bool seizedWispCutBySwing = false;
    bool bossGrabbedAsTarget = false;
    bool thrownTargetFlying = false;
    std::vector<int> countsAtThrownBursts; // the count left as each thrown target Brond burst
    int countWhenReserveWoke = -1;
    double reserveBrondX = 0, reserveBrondY = 0, reserveHullY = 0;
    int reserveBrondType = -1, reserveHullType = -1;

    void Observe()
    {
        if (countAtStart < 0 && gSceneId == SceneInGame) countAtStart = gStageTargetsLeft;
        if (countWhenEvent1Began < 0 && gSceneId == SceneEvent && gEventId == EventStage1Boss)
            countWhenEvent1Began = gStageTargetsLeft;
        // the boss's seized wisp, and whether the shield's swing is what cut it down
        const UnitRecord& boss = gUnits[0];
        if (boss.alive && boss.behaviourType == UnitTypeBrond && boss.parentUnit >= 0 &&
            gUnits[boss.parentUnit].behaviourType == UnitTypeBrondHeld && gUnits[boss.parentUnit].hitPoints > 0) {
            bossSeizedAWisp = true;
            seizedWisp = boss.parentUnit;
        } else if (seizedWisp >= 0) {
            if (gUnits[seizedWisp].hitPoints <= 0 && gShieldStates[0] == ShieldStateStrike2) seizedWispCutBySwing = true;
            seizedWisp = -1;
        }
        if (gHeldItem.alive && gHeldItem.behaviourType == HeldItemKindBrond && gHeldItem.targetClass == 1 &&
            gHeldItem.pilotIndex == 0)
            bossGrabbedAsTarget = true;
        bool flying = false;
        for (const UnitRecord& o : gThrownObjects)
            if (o.alive && o.targetClass == 1 && (o.behaviourType == 10 || o.behaviourType == 12)) flying = true;
        if (thrownTargetFlying && !flying) countsAtThrownBursts.push_back(gStageTargetsLeft);
        thrownTargetFlying = flying;
        if (countWhenReserveWoke < 0 && gUnits[66].alive && gUnits[77].alive) {
            countWhenReserveWoke = gStageTargetsLeft;
            reserveBrondX = gUnits[66].worldX;
            reserveBrondY = gUnits[66].worldY;
            reserveHullY = gUnits[77].worldY;
            reserveBrondType = gUnits[66].behaviourType;
            reserveHullType = gUnits[77].behaviourType;
        }
    }
};

class Stage1PlayThroughTest : public playthrough::PlayThroughTest {
protected:
    // Story stage 1's targets on easy (d = 0): the boss (record 0), a wisp of row 6, a tank of row 7, the
    // wisps of rows 9 and 10, the three tanks of row 13, the two Bronds of row 21 and the hull of row 22.
    static constexpr int kEasyTargets = 1 + 1 + 1 + 1 + 1 + 3 + 2 + 1;
    static constexpr int kMapSize = 18000;
    static constexpr int kStage2Frames = 400;
};

TEST_F(Stage1PlayThroughTest, TheBossThrownWakesTheReserveAndTheStageClearsThenItsReplayPlaysBackThroughStageTwo)
{
    StartTheRun(1, DifficultyEasy, 0, true);
    playthrough::PlayedRun run;
    Stage1Driver driver;
    Stage1Road road;
    const bool cleared = PlayToTheClear(
        [&] {
            road.Observe();
            return driver.Next();
        },
        run, 16000);
    EXPECT_EQ(road.countAtStart, kEasyTargets);
    EXPECT_EQ(road.countWhenEvent1Began, 4) << "event 1 comes when four targets are left";
    EXPECT_TRUE(road.bossSeizedAWisp);
    EXPECT_TRUE(road.seizedWispCutBySwing) << "the boss's seized wisp falls to the shield's swing";
    EXPECT_TRUE(road.bossGrabbedAsTarget) << "the freed boss is grabbed as a stage target";
    EXPECT_NE(std::find(road.countsAtThrownBursts.begin(), road.countsAtThrownBursts.end(), 2),
              road.countsAtThrownBursts.end())
        << "a thrown Brond's burst leaves two targets";
    // The hook wakes the last Brond (record 66, after the boss's and the first Brond's arms) and the hull
    // (record 77) on the death that leaves two.
    ASSERT_EQ(road.countWhenReserveWoke, 2) << "the reserve wakes at two targets left";
    EXPECT_EQ(road.reserveBrondType, UnitTypeBrond);
    EXPECT_NEAR(road.reserveBrondX, kMapSize - 2000, 20);
    EXPECT_NEAR(road.reserveBrondY, kMapSize / 2, 20);
    EXPECT_EQ(road.reserveHullType, UnitTypeProtectorHull);
    EXPECT_NEAR(road.reserveHullY, 1800, 20);
    ASSERT_TRUE(cleared) << "stage 1 clears by play; targets left " << int(gStageTargetsLeft);
    EXPECT_EQ(gStageTargetsLeft, 0);
    EXPECT_GT(run.clearedAtStageFrame[1], 0);
    std::printf("stage 1 cleared at stage frame %d\n", run.clearedAtStageFrame[1]);

    // On to stage 2 as a player goes, a few hundred frames of it, then out through the pause menu.
    LeaveTheTally();
    ASSERT_EQ(gStageNumber, 2);
    Stage1Driver stage2Hand;
    Play([&] { return stage2Hand.Next(); }, run, [] { return gStageFrame >= kStage2Frames && gSceneId == SceneInGame; },
         kStage2Frames * 3);
    ASSERT_EQ(gStageNumber, 2);
    ASSERT_GE(gStageFrame, kStage2Frames);
    LeaveFromThePauseMenu();
    ASSERT_FALSE(HasFatalFailure());
    KeepTheReplay();
    ASSERT_FALSE(HasFatalFailure());

    ExpectThePlaybackMatches(1, run);
    ASSERT_FALSE(HasFatalFailure());
    ExpectThePlaybackMatches(2, run);
}

} // namespace
