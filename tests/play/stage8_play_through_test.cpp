// Survival (stage 8, DEFENCE CAVE) played to its own end through the player's hand alone: the sleeping dragon
// kept alive through the waves, the rival that enters at the wave script's step 80 brought down, the tally left,
// the replay kept, and its playback held to the run frame by frame.
#include "tests/play/play_driver.h"

#include "fx/effects.h"
#include "stage/stage.h"
#include "units/units.h"

#include <cmath>
#include <random>

namespace {

using namespace playdriver;
using playthrough::Point;

constexpr int kAimAssistKey = 31;
constexpr double kDragonX = 9000, kDragonY = 9000;

// What a survival player does, from what the screen and the HUD show. The dragon's spot is home: an enemy
// missile that comes near the dragon bursts there, so the player waits there. Foes that come near the dragon
// are fought, the gunners first (their missile volleys are what the dragon pays for), and once the later waves
// hold their posts farther out, the gunners there too: the player gun under the aim assist from a distance
// (survival's guns fire only so), the blade up close. A flare meets a volley when the gauge pays for one. The
// rival, once it has come, is RivalFight's.
class SurvivalDriver {
public:
    // A new attempt (after a setback, when a fixture is made) tries other choices: how far from the dragon
    // foes are fought, from which step the gunners at the far posts are, and from which side a foe is met.
    void Try(int attempt)
    {
        if (attempt == attempt_) return;
        attempt_ = attempt;
        if (attempt == 0) {
            choice_ = Choices{};
            return;
        }
        std::mt19937 random{uint32_t(attempt)};
        choice_.guard = std::uniform_real_distribution<double>(1400, 2200)(random);
        choice_.farGuard = std::uniform_real_distribution<double>(2200, 2900)(random);
        choice_.farGuardFromStep = std::uniform_int_distribution<int>(44, 72)(random);
        choice_.side = std::uniform_real_distribution<double>(-0.6, 0.6)(random);
        choice_.gunRange = std::uniform_real_distribution<double>(380, 600)(random);
        const double homeAngle = std::uniform_real_distribution<double>(-3.14159, 3.14159)(random);
        const double homeDistance = std::uniform_real_distribution<double>(0, 500)(random);
        choice_.homeX = kDragonX + homeDistance * std::cos(homeAngle);
        choice_.homeY = kDragonY + homeDistance * std::sin(homeAngle);
        choice_.swingPhase = std::uniform_int_distribution<int>(0, 5)(random);
        choice_.bladeTurn = std::uniform_real_distribution<double>(-0.6, 0.6)(random);
    }

    // The hand is thought over once every kHoldPasses passes and held in between (more than one pass, or the
    // mouse on a coarse grid, keeps a fixture smaller but plays worse: measured, the dragon or the player fell
    // near stage frame 3000 instead of 12867).
    Hand Next()
    {
        if (pass_++ % kHoldPasses == 0) held_ = Decide(pass_);
        return held_;
    }

    static constexpr int kHoldPasses = 1;

    // Driver constants, chosen by play.
    static constexpr double kBladeReach = 180;
    static constexpr double kFlareRadius = 350;
    static constexpr int kFlareMissiles = 3;

private:
    struct Choices {
        double guard = 1800;       // foes this near the dragon are fought
        double farGuard = 2400;    // gunners this near, once the later waves hold their posts
        int farGuardFromStep = 70;
        double side = 0;           // radians off the line to a foe the player closes in along
        double gunRange = 500;
        double homeX = kDragonX, homeY = kDragonY; // where the player waits for the next foe
        int swingPhase = 0;    // when in the blade's rhythm a press comes
        double bladeTurn = 0;  // radians off the foe the blade is swung
    };

    Hand Decide(int pass) const
    {
        Hand h;
        if (gSceneId != SceneInGame) return h;
        const int foe = ChooseFoe();
        if (foe < 0) {
            const Point p = playdriver::SteerPoint(choice_.homeX, choice_.homeY);
            h.x = p.x;
            h.y = p.y;
        } else {
            const UnitRecord& u = gUnits[foe];
            const double d = playdriver::DistanceToPlayer(u);
            const double a = std::atan2(u.worldY - gPlayer.worldY, u.worldX - gPlayer.worldX);
            if (d < kBladeReach) {
                // the cursor just off the player toward the foe: a press swings the blade
                const Point me = playdriver::PlayerOnScreen();
                h.x = me.x + int(40 * std::cos(a + choice_.bladeTurn));
                h.y = me.y + int(40 * std::sin(a + choice_.bladeTurn));
                if ((pass + choice_.swingPhase) % 6 < 3) h.buttons = playdriver::kLeftButton;
            } else {
                // closing in from a side (the foe's volleys come along the straight line)
                const double s = d > 2 * choice_.gunRange ? choice_.side : 0;
                const Point p = playdriver::AimPoint(gPlayer.worldX + d * std::cos(a + s),
                                                     gPlayer.worldY + d * std::sin(a + s), 200);
                h.x = p.x;
                h.y = p.y;
                if (d < choice_.gunRange && (gGunRounds[1] > 0 || gAmmoGauges[1] >= 1)) {
                    h.keys.push_back(kAimAssistKey);
                    if (pass % 8 != 0) h.buttons = playdriver::kLeftButton;
                }
            }
        }
        if (MissilesNear(kFlareRadius) >= kFlareMissiles && gGaugeValue >= 10000 && gFlareSkillTimer <= 0 && pass % 2 == 0)
            h.keys.push_back(kFlareKey);
        return h;
    }

    static int MissilesNear(double radius)
    {
        int n = 0;
        for (const EnemyMissile& m : gEnemyMissiles)
            if (m.active && std::hypot(m.worldX - gPlayer.worldX, m.worldY - gPlayer.worldY) < radius) ++n;
        return n;
    }

    // The nearest foe near the dragon, leaving alone the frigate and its turrets, which the player cannot bring
    // down with the blade.
    int ChooseFoe() const
    {
        int best = -1;
        double bestDistance = 1e18;
        for (int i = 3; i < kUnitCount; ++i) {
            const UnitRecord& u = gUnits[i];
            if (!playdriver::Standing(i) || !u.targetable || u.slotClass == 1) continue;
            if (u.behaviourType == UnitTypeFrigateCore || u.behaviourType == UnitTypeHullTurret) continue;
            const bool gunner = u.behaviourType == UnitTypeTailedWispGunner;
            const double guard =
                gunner && gStageCounters[3] >= choice_.farGuardFromStep ? choice_.farGuard : choice_.guard;
            if (std::hypot(u.worldX - kDragonX, u.worldY - kDragonY) > guard) continue;
            const double d = playdriver::DistanceToPlayer(u);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        return best;
    }

    Choices choice_;
    int attempt_ = 0;
    int pass_ = 0;
    Hand held_;
};

// The rival's fight, from what the screen shows: the cursor on the rival builds locks, and each lock is loosed
// from the shield gun as soon as the shield rests on the player (three missiles a lock for Lion); a flare meets
// every missile warning (its pellets hurt the rival too); the rival's twin-blade rush, when it comes near, is
// flown away from, off its line. Measured from the rival's entrance on easy: this fight brought it down in four
// tries of six with about 1000 of the player's 1520 life left; the blade and the aim-assisted gun did not.
class RivalFight {
public:
    void Try(int attempt)
    {
        if (attempt == attempt_) return;
        attempt_ = attempt;
        std::mt19937 random{uint32_t(attempt) + 1000u};
        phase_ = attempt == 0 ? 0 : std::uniform_int_distribution<int>(0, 9)(random);
        dodgeTurn_ = attempt == 0 ? 2.2 : std::uniform_real_distribution<double>(1.6, 2.6)(random) *
                                              (std::uniform_int_distribution<int>(0, 1)(random) ? 1 : -1);
    }

    Hand Next()
    {
        ++pass_;
        Hand h;
        if (gSceneId != SceneInGame) return h;
        const UnitRecord& rival = gUnits[kRival];
        const double d = playdriver::DistanceToPlayer(rival);
        if (rival.variant == kRushing && d < kRushDodgeRange) {
            const Point me = playdriver::PlayerOnScreen();
            const double away = std::atan2(rival.worldY - gPlayer.worldY, rival.worldX - gPlayer.worldX) + dodgeTurn_;
            h.x = me.x + int(250 * std::cos(away));
            h.y = me.y + int(250 * std::sin(away));
        } else {
            const Point at = playdriver::CursorOn(rival);
            h.x = at.x;
            h.y = at.y;
        }
        const bool powered = gMissilePowerEmpty == 0 && gMissilePower >= 10;
        if (powered && gLockOnCount >= 1 && gVolleyTimer <= 0 && playdriver::ShieldReady() && (pass_ + phase_) % 2 == 0)
            h.buttons |= playdriver::kMiddleButton;
        if (gMissileWarnCount > 0 && (pass_ + phase_) % 10 == 0) h.keys.push_back(playdriver::kFlareKey);
        h.x = std::clamp(h.x, playdriver::kEdge, 800 - playdriver::kEdge);
        h.y = std::clamp(h.y, playdriver::kEdge, 600 - playdriver::kEdge);
        return h;
    }

    static constexpr int kRival = 2;
    static constexpr int kRushing = 2;            // the rival's state while its twin blades spin into a rush
    static constexpr double kRushDodgeRange = 400; // chosen by play

private:
    int attempt_ = 0;
    int pass_ = 0;
    int phase_ = 0;
    double dodgeTurn_ = 2.2;
};

// The whole stage: the waves, then the rival from the moment it has come.
class SurvivalHand {
public:
    Hand Next(int attempt)
    {
        waves_.Try(attempt);
        fight_.Try(attempt);
        return gUnits[RivalFight::kRival].alive != 0 ? fight_.Next() : waves_.Next();
    }

private:
    SurvivalDriver waves_;
    RivalFight fight_;
};

class Stage8PlayThrough : public playthrough::PlayThroughTest {};

// The stage as placed: the dragon with the difficulty's hit points, counting toward no goal; the rival hidden
// in record 2, its companion in record 1; the steps from 2; the goal is the defence's.
void ExpectTheStageAsPlaced(int dragonHitPoints)
{
    EXPECT_EQ(gUnits[0].behaviourType, 97);
    EXPECT_EQ(gUnits[0].hitPoints, dragonHitPoints);
    EXPECT_EQ(gUnits[0].targetClass, 2);
    EXPECT_EQ(gUnits[2].behaviourType, 92);
    EXPECT_EQ(gUnits[2].hitPoints, 1000);
    EXPECT_EQ(gUnits[2].alive, 0);
    EXPECT_EQ(gUnits[1].behaviourType, 93);
    EXPECT_EQ(gUnits[1].alive, 0);
    EXPECT_EQ(gStageCounters[3], 2);
    EXPECT_EQ(gStageGoalType, 1);
}

constexpr int kDragonHitPoints = 27000 - 4000 * 0; // easy

// Setbacks while a fixture is made: before the rival comes, the player's life below nine tenths (the rival's
// fight wants most of it) or the dragon's hit points fallen faster than an even share of them per frame over
// a stage of kBudgetFrames; in the rival's fight, the player's life below a quarter.
constexpr double kBudgetFrames = 21000;
constexpr int kRivalStep = 80; // the wave step the rival comes with
bool SurvivalSetback()
{
    if (gStageCounters[3] > kRivalStep) return gLife < gLifeMax / 4;
    return gLife < 0.9 * gLifeMax ||
           gUnits[0].hitPoints < kDragonHitPoints * (1.0 - gStageFrame / kBudgetFrames) - 1500;
}

// The hands come from the driver, made once with the recorder (VQ_RECORD_PLAY set): in the waves the outcome
// turns on small differences that the driver alone does not ride out (played straight with other choices, it
// falls between stage frames 5700 and 9300), and the kept hands play the same road on every run. Survival's
// menu sets hard; this run starts it on easy, where the recorder's driver holds the waves. On hard no road was
// found: this driver's player falls by stage frame 12867 with the dragon at about a quarter of its points, and
// a driver that hunts the gunners near the dragon first keeps the dragon (about 16000 of 19000 at the rival's
// entrance) but not the player, whose shield bleeds life on hard and whose life hardly comes back (on this
// stage only a shot-down missile's coin can heal, 2 to 14 points on hard): the recorder reached the rival with
// half of it at best and lost the fight with the rival at 900 of 1000.
TEST_F(Stage8PlayThrough, SurvivalIsClearedByPlayAndItsReplayPlaysBackAsTheRunWent)
{
    const std::string fixture = vqtest::DataPath("play/survival_hands.txt");
    if (playthrough::RecordingFixtures()) {
        StartTheRun(8, kEasy, kLion, false);
        ASSERT_FALSE(HasFatalFailure());
        SurvivalHand hand;
        std::vector<Hand> made;
        const int attempts = RecordWithRewinds([&](int attempt) { return hand.Next(attempt); }, made,
                                               [] { return gSceneId != SceneInGame && gSceneId != SceneEvent; },
                                               [] {
                                                   const bool back = SurvivalSetback();
                                                   if (back && std::getenv("VQ_RECORD_VERBOSE"))
                                                       std::printf("setback at stage frame %d: life %d, dragon %d, "
                                                                   "rival %d\n",
                                                                   int(gStageFrame), int(gLife),
                                                                   int(gUnits[0].hitPoints),
                                                                   int(gUnits[RivalFight::kRival].hitPoints));
                                                   return back;
                                               },
                                               3000000, 400);
        std::printf("recorded: %zu passes, %d attempts, scene %d, stage frame %d, dragon %d, life %d/%d\n",
                    made.size(), attempts, int(gSceneId), int(gStageFrame), int(gUnits[0].hitPoints), int(gLife),
                    int(gLifeMax));
        ASSERT_EQ(gSceneId, SceneStageClear) << "the recorder reached the tally";
        ASSERT_TRUE(playthrough::SaveHands(fixture, made,
                                           "survival (stage 8), easy, Lion: the hand of each pass to the tally"));
    }
    std::vector<Hand> hands;
    std::string error;
    ASSERT_TRUE(playthrough::LoadHands(fixture, hands, error)) << error;

    StartTheRun(8, kEasy, kLion, false);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(gSurvivalMode, 1) << "stage 8 outside the story is survival";
    ExpectTheStageAsPlaced(kDragonHitPoints);

    const auto kept = playthrough::PlayThroughTest::HandsOf(hands);
    playthrough::PlayedRun run;
    // Up to the rival's entrance: it stays hidden while the steps run to 80 and comes with step 80, taken on
    // the tick 30 x 78 (one step every 30 ticks of six frames from tick 0 at step 2). On the way the frigate
    // (the record of slot class 1) jumps at step 40 to (16100, 10000), heading -3.0 at speed 4, slows to 2 at
    // step 45 and stops at step 50, heading pi.
    bool hiddenTooLong = false, cameEarly = false;
    int frigate = -1;
    for (int i = 0; i < kUnitCount; ++i)
        if (gUnits[i].alive != 0 && gUnits[i].slotClass == 1) frigate = i;
    ASSERT_GE(frigate, 0);
    std::vector<std::pair<int, UnitRecord>> frigateAfterStep; // the frigate on the frame a step is taken
    int lastStep = gStageCounters[3];
    Play(kept, run,
         [&] {
             if (gUnits[2].alive != 0 && gStageCounters[3] <= 80) cameEarly = true;
             if (gUnits[2].alive == 0 && gStageCounters[3] > 80) hiddenTooLong = true;
             if (gStageCounters[3] != lastStep) {
                 lastStep = gStageCounters[3];
                 frigateAfterStep.emplace_back(lastStep - 1, gUnits[frigate]);
             }
             return gUnits[2].alive != 0 || gSceneId != SceneInGame;
         },
         int(hands.size()));
    const auto frigateAt = [&](int step) {
        for (const auto& [taken, u] : frigateAfterStep)
            if (taken == step) return u;
        ADD_FAILURE() << "step " << step << " was not taken";
        return UnitRecord{};
    };
    const UnitRecord jumped = frigateAt(40), slowed = frigateAt(45), stopped = frigateAt(50);
    EXPECT_NEAR(jumped.worldX, 16100, 8); // one frame of flight after the jump at most
    EXPECT_NEAR(jumped.worldY, 10000, 8);
    EXPECT_DOUBLE_EQ(jumped.heading, -3.0);
    EXPECT_DOUBLE_EQ(jumped.speed, 4.0);
    EXPECT_DOUBLE_EQ(slowed.speed, 2.0);
    EXPECT_DOUBLE_EQ(stopped.speed, 0.0);
    EXPECT_DOUBLE_EQ(stopped.heading, kGamePi);
    ASSERT_EQ(gSceneId, SceneInGame) << "the player and the dragon hold out to the rival's entrance (stage frame "
                                     << gStageFrame << ", step " << int(gStageCounters[3]) << ")";
    EXPECT_FALSE(cameEarly);
    EXPECT_FALSE(hiddenTooLong);
    EXPECT_EQ(gStageCounters[3], 81);
    EXPECT_EQ(gStageFrame / 6, 30 * 78);
    EXPECT_EQ(gUnits[1].alive, 1) << "its companion enters with it";
    EXPECT_EQ(gUnits[2].hitPoints, 1000);

    // On to the rival's fall: the goal is met on the frame its hit points are gone, not before.
    int rivalAtGoal = 1, rivalBeforeGoal = 0;
    Play(kept, run,
         [&] {
             if (gStageClearFrame < 0) rivalBeforeGoal = gUnits[2].hitPoints;
             else if (rivalAtGoal == 1) rivalAtGoal = gUnits[2].hitPoints;
             return gSceneId != SceneInGame && gSceneId != SceneEvent;
         },
         int(hands.size()) + 600);
    ASSERT_EQ(gSceneId, SceneStageClear) << "the rival falls (stage frame " << gStageFrame << ", its hit points "
                                         << gUnits[2].hitPoints << ", the dragon's " << gUnits[0].hitPoints << ")";
    EXPECT_GT(rivalBeforeGoal, 0);
    EXPECT_LE(rivalAtGoal, 0);
    EXPECT_GT(run.clearedAtStageFrame[8], 30 * 78 * 6);
    EXPECT_GT(gUnits[0].hitPoints, 50) << "the dragon lived";
    std::printf("survival cleared at stage frame %d\n", run.clearedAtStageFrame[8]);

    LeaveTheTally();
    KeepTheReplay();
    ASSERT_FALSE(HasFatalFailure());
    ExpectThePlaybackMatches(8, run);
}

// Survival as a player starts it, from the title through the loadout and the survival page: the menus choose
// hard themselves, and the stage comes up with hard's tuning and the dragon's hard hit points.
TEST_F(Stage8PlayThrough, SurvivalStartedFromTheMenusComesUpOnHard)
{
    StartSurvivalFromTheMenus(kLion);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(gStageNumber, 8);
    EXPECT_EQ(gSurvivalMode, 1);
    EXPECT_EQ(gStoryMode, 0);
    EXPECT_EQ(gDifficultyCode, DifficultyHard);
    EXPECT_EQ(gSurvivalAttempts[kLion], 1) << "START counts the attempt";
    // hard's tuning: bullets 8.6 + 6, life regeneration 0.5, fast bullets of style 4, no rest between fire
    // cycles, stage counter 5 at 0 and rivals at full speed
    EXPECT_DOUBLE_EQ(gBulletSpeedBonus, 14.6);
    EXPECT_DOUBLE_EQ(gLifeRegenRate, 0.5);
    EXPECT_EQ(gFastBulletStyle, 4);
    EXPECT_EQ(gFireRestFrames, 0);
    EXPECT_EQ(gStageCounters[5], 0);
    EXPECT_DOUBLE_EQ(gUnitSpeedFactor, 1.0);
    ExpectTheStageAsPlaced(27000 - 4000 * 2);
}

} // namespace
