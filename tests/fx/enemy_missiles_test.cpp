// Enemy missiles: launches and the ring, the launcher's count of missiles in flight, the speed and turn scales,
// strikes on the shield and the body, the player's shots with signed hit points, scores, self-destruction,
// decay, the dodge test of timed missiles, the warning list and the flight-sound budget.
#include "tests/fx/missile_test_support.h"

#include <functional>
#include <string>

namespace {

using fxtest::MissileTest;

// The lock counts down by one on each update. Only when it reaches 0 can a launch succeed, and the
// first success gets record 0.
TEST_F(MissileTest, ALaunchIsRefusedWhileTheLockCountsDownOrFireIsOff)
{
    gMissileLaunchLock = 2;
    EXPECT_EQ(LaunchEnemyMissile(1, 0, 0.0, 0.0, 0.0, 0), -1);
    Update();
    EXPECT_EQ(LaunchEnemyMissile(1, 0, 0.0, 0.0, 0.0, 0), -1) << "the lock is 1 after one update";
    Update();
    EXPECT_EQ(gMissileLaunchLock, 0);
    EXPECT_EQ(ActiveMissiles(), 0);
    EXPECT_EQ(LaunchEnemyMissile(1, 0, 0.0, 0.0, 0.0, 0), 0);

    gEnemyFireEnabled = 0;
    EXPECT_EQ(LaunchEnemyMissile(1, 0, 0.0, 0.0, 0.0, 0), -1);
    // A launch refused with fire off leaves the cursor where the earlier successful launch put it.
    EXPECT_EQ(gMissileNext, 1);
}

TEST_F(MissileTest, TheLaunchShapeAndArgumentSetTheFirstGuidance)
{
    struct Case {
        int arg, shape;
        int guidance;
        double speedParam;
        int hitPoints, variant, life;
    } cases[] = {
        {0, 0, 64, 0.0, 6, 0, 860},
        {1, 1, 66, 8.0, 6, 0, 860},
        {16, 2, 67, 6.0, 6, 0, 860},
        {119, 1, 21, 8.0, 26, 1, 1360}, // the carrier keeps its kind whatever the shape
        {119, 0, 21, 0.0, 26, 1, 1360},
    };
    // The pool is reset and the launcher's timer zeroed in each row, so every row is a first
    // launch into record 0.
    for (const Case& c : cases) {
        ResetEnemyMissiles(0);
        gUnits[2].missileLaunchTimer = 0;
        const int i = LaunchEnemyMissile(2, c.arg, 10.0, 20.0, 0.5, c.shape);
        ASSERT_EQ(i, 0);
        const EnemyMissile& m = gEnemyMissiles[i];
        SCOPED_TRACE(testing::Message() << "arg " << c.arg << " shape " << c.shape);
        EXPECT_EQ(m.guidance, c.guidance);
        EXPECT_EQ(m.speedParam, c.speedParam);
        EXPECT_EQ(m.hitPoints, c.hitPoints);
        EXPECT_EQ(m.variant, c.variant);
        EXPECT_EQ(m.lifeFrames, c.life);
        EXPECT_EQ(m.launchKind, c.arg);
        EXPECT_EQ(m.active, 1);
        EXPECT_EQ(m.worldX, 10.0);
        EXPECT_EQ(m.heading, 0.5);
        EXPECT_EQ(m.launcherUnit, 2);
        // A launch sets the launcher's timer to 120 only when the timer stands at 0.
        EXPECT_EQ(gUnits[2].missileLaunchTimer, 120);
    }
    gUnits[2].missileLaunchTimer = 50;
    LaunchEnemyMissile(2, 0, 0.0, 0.0, 0.0, 0);
    EXPECT_EQ(gUnits[2].missileLaunchTimer, 50) << "a running timer is left alone";
}

TEST_F(MissileTest, The129thLaunchExplodesTheOldestMissileAndReusesItsSlot)
{
    for (int k = 0; k < 128; ++k) ASSERT_EQ(LaunchEnemyMissile(1, 0, 100.0 + k, 50.0, 0.0, 0), k);
    EXPECT_EQ(gMissileNext, 0);
    EXPECT_EQ(gUnits[1].missilesInFlight, 128);
    // The killed flag is set on the oldest missile, so the check below can show that replacing it
    // drops no coin.
    gEnemyMissiles[0].killed = 1; // a replaced missile drops no coin
    const uint8_t coinsBefore = gCoinNext;
    EXPECT_EQ(LaunchEnemyMissile(1, 0, 999.0, 50.0, 0.0, 0), 0);
    EXPECT_EQ(gEnemyMissiles[0].worldX, 999.0);
    EXPECT_EQ(gEnemyMissiles[0].killed, 0);
    EXPECT_EQ(gMissileNext, 1);
    // The oldest missile explodes at its own point, 100,50, before its record is reused.
    EXPECT_EQ(ExplosionsAt(100.0, 50.0), 1);
    EXPECT_EQ(gCoinNext, coinsBefore);
    for (const Coin& c : gCoins) EXPECT_EQ(c.active, 0) << "no coin drops from the replaced missile";
    // The count stays at 128: the forced explosion takes one off and the new launch adds one back.
    EXPECT_EQ(gUnits[1].missilesInFlight, 128);
}

// The steps share one state, so each expected count is cumulative over every step before it.
TEST_F(MissileTest, TheLaunchersCountFollowsEveryWayAMissileEnds)
{
    gUnits[3].alive = 1;
    const auto count = [] { return int(gUnits[3].missilesInFlight); };
    struct Step {
        const char* what;
        std::function<void()> act;
        int expected;
    } steps[] = {
        {"two launches", [] { LaunchEnemyMissile(3, 0, 0.0, 0.0, 0.0, 0); LaunchEnemyMissile(3, 0, 0.0, 0.0, 0.0, 0); }, 2},
        {"an explosion", [] { ExplodeEnemyMissile(0); }, 1},
        {"an uncounted one ends", [] { gEnemyMissiles[1].uncounted = 1; ExplodeEnemyMissile(1); }, 1},
        {"a count that is already 0 stays there",
         [] {
             gUnits[3].missilesInFlight = 0;
             const int i = LaunchEnemyMissile(3, 0, 0.0, 0.0, 0.0, 0);
             // The count is zeroed again after the launch, so that the explosion runs against a
             // count of 0. The expected 0 shows it does not go below zero.
             gUnits[3].missilesInFlight = 0; // the row was reused meanwhile
             ExplodeEnemyMissile(i);
         },
         0},
        {"a pair", [] { LaunchCurvingMissilePair(3, 0, 0.0); }, 2},
        {"the pair relaunches as two missiles", [] { for (int k = 0; k < 13; ++k) Update(); }, 2},
        {"a splitter splits into three",
         [] {
             ResetEnemyMissiles(0);
             gUnits[3].alive = 1;
             gUnits[3].missilesInFlight = 0;
             const int i = LaunchEnemyMissile(3, 0, gPlayer.worldX + 200.0, gPlayer.worldY, 0.0, 0);
             gEnemyMissiles[i].guidance = MissileGuidanceSplitter;
             // 40000 is 200 squared, matching the 200 px placement, so the splitter is at its
             // split distance.
             gEnemyMissiles[i].playerDistSq = 40000;
             GuideEnemyMissile(i);
         },
         3},
        {"an uncounted splitter gives nothing back",
         [] {
             const int i = LaunchEnemyMissile(3, 0, gPlayer.worldX + 200.0, gPlayer.worldY, 0.0, 0);
             gEnemyMissiles[i].guidance = MissileGuidanceSplitter;
             gEnemyMissiles[i].playerDistSq = 40000;
             gEnemyMissiles[i].uncounted = 1;
             // The split cooldown is cleared because the split in the previous step would
             // otherwise stop this one.
             gMissileSplitCooldown = 0;
             GuideEnemyMissile(i);
         },
         7},
        {"the launcher row is outside the table", [] { gEnemyMissiles[0].launcherUnit = 500; ExplodeEnemyMissile(0); }, 7},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(count(), s.expected) << s.what;
    }
}

TEST_F(MissileTest, TheSpeedFactorEasesTowardItsTargetAndTheTurnScalesFollowThePlayer)
{
    struct Case {
        const char* what;
        double zoom;
        int8_t dash;
        uint8_t idle, cooldown;
        int32_t lock;
        double before, after, limitScale, stepScale;
    } cases[] = {
        {"at rest the target is 5.5", 1.0, 0, 0, 0, 0, 6.0, 5.95, 1.0, 1.0},
        {"idle raises the target by 1", 1.0, 0, 1, 0, 0, 6.0, 6.007, 2.0, 2.0},
        {"no clamp at the target", 1.0, 0, 1, 0, 0, 6.498, 6.505, 2.0, 2.0},
        {"on the target it stays", 1.0, 0, 1, 0, 0, 6.5, 6.5, 2.0, 2.0},
        {"a dash rises faster", 1.0, 2, 0, 0, 0, 6.0, 6.047, 1.0, 1.0},
        {"zoomed out to 0.5 the target is 9.8", 0.5, 0, 0, 0, 0, 10.0, 9.95, 1.0, 1.0},
        {"the dash cooldown halves the limits", 1.0, 0, 0, 5, 0, 5.5, 5.5, 0.5, 1.0},
        {"halved, then doubled by idle", 1.0, 0, 1, 5, 0, 6.5, 6.5, 1.0, 2.0},
        {"a lock still running after its step", 1.0, 0, 0, 0, 2, 5.5, 5.5, 0.5, 1.0},
        {"a lock that ran out this frame", 1.0, 0, 0, 0, 1, 5.5, 5.5, 1.0, 1.0},
    };
    // The rows show the factor falling 0.05 a frame toward a lower target. It rises 0.007 toward a
    // higher one, or 0.047 at dash level 2, and a rise can pass the target.
    for (const Case& c : cases) {
        gEffectiveZoom = c.zoom;
        gOverboostLevel = c.dash;
        gSteadyFlight = c.idle;
        gOverboostOffCooldown = c.cooldown;
        // The lock rows show the lock is stepped down before the scales are chosen. A lock of 1
        // has run out in time to leave the limit at 1.0, while a lock of 2 still halves it.
        gMissileLaunchLock = c.lock;
        gMissileSpeedFactor = c.before;
        Update();
        EXPECT_NEAR(gMissileSpeedFactor, c.after, 1e-12) << c.what;
        EXPECT_EQ(gMissileTurnLimitScale, c.limitScale) << c.what;
        EXPECT_EQ(gMissileTurnStepScale, c.stepScale) << c.what;
    }
}

TEST_F(MissileTest, ShotsUseSignedHitPointsAndTheirReach)
{
    struct Case {
        const char* what;
        int reach, damage;
        double dx, dy, angle;
        int hit, hitPointsAfter; // -1: destroyed
    } cases[] = {
        {"10 damage on 6 hit points destroys (no wrap to 252)", 0, 10, 0.0, 0.0, 0.0, 1, -1},
        {"6 on 6 destroys", 0, 6, 0.0, 0.0, 0.0, 1, -1},
        {"5 on 6 leaves 1", 0, 5, 0.0, 0.0, 0.0, 1, 1},
        {"reach 0 reaches just under 10 px", 0, 1, 9.9, 0.0, 0.0, 1, 5},
        {"reach 0 misses at 10 px", 0, 1, 10.0, 0.0, 0.0, 0, 6},
        {"reach 30 reaches 39 px", 30, 1, 0.0, 39.0, 0.0, 1, 5},
        {"a blade reaches 11 px beside its line", -50, 1, -25.0, 11.0, 0.0, 1, 5},
        {"a blade misses 13 px beside its line", -50, 1, -25.0, 13.0, 0.0, 0, 6},
        {"a blade misses past its far end", -50, 1, -65.0, 0.0, 0.0, 0, 6},
    };
    for (const Case& c : cases) {
        ResetEnemyMissiles(0);
        EnemyMissile& m = Place(4, -1, 300.0, 0.0, 0.0);
        const int destroyedBefore = gDestroyCount[0];
        // The shot is taken from the missile's point minus the offset.
        EXPECT_EQ(DamageEnemyMissileByShot(4, c.reach, c.damage, m.worldX - c.dx, m.worldY - c.dy, c.angle), c.hit)
            << c.what;
        if (c.hitPointsAfter < 0) {
            EXPECT_EQ(m.active, 0) << c.what;
            EXPECT_EQ(gDestroyCount[0], destroyedBefore + 1) << c.what;
        } else {
            EXPECT_EQ(m.active, 1) << c.what;
            EXPECT_EQ(m.hitPoints, c.hitPointsAfter) << c.what;
        }
    }

    ResetEnemyMissiles(0);
    EnemyMissile& off = Place(5, -1, 2000.0, 0.0, 0.0);
    // At 2000 px the missile is off screen, and a shot at its exact point still misses.
    EXPECT_EQ(off.onScreen, 0);
    EXPECT_EQ(DamageEnemyMissileByShot(5, 0, 10, off.worldX, off.worldY, 0.0), 0) << "off screen";
}

TEST_F(MissileTest, ShotsNearAPointTestMissilesOnlyWhileTheWarningListHoldsOne)
{
    EnemyMissile& a = Place(0, -1, 200.0, 0.0, 0.0);
    EnemyMissile& b = Place(1, -1, 200.0, kGamePi / 2, 0.0);
    gMissileWarnCount = 0;
    // With an empty warning list the search is skipped, even for a shot on the missile's point.
    EXPECT_EQ(DamageEnemyMissilesNearShot(0, 10, a.worldX, a.worldY), 0);
    EXPECT_EQ(a.active, 1);

    gMissileWarnCount = 1;
    EXPECT_EQ(DamageEnemyMissilesNearShot(0, 10, a.worldX, a.worldY), 1);
    // Ten damage destroys the first missile, and the second, at a different bearing, is untouched.
    EXPECT_EQ(a.active, 0);
    EXPECT_EQ(b.active, 1);
    // A negative reach reaches along -x from the point.
    EXPECT_EQ(DamageEnemyMissilesNearShot(-40, 2, b.worldX + 30.0, b.worldY), 1);
    EXPECT_EQ(b.hitPoints, 4);
    EXPECT_EQ(DamageEnemyMissilesNearShot(-40, 2, b.worldX - 30.0, b.worldY), 0);
}

TEST_F(MissileTest, AvoidedAndDestroyedMissilesScoreFromTheirScoreBase)
{
    // The score services' own sums for the same base.
    AddAvoidedMissileScore(40);
    // The reference sums come from the score services themselves, so the checks do not depend on
    // their rates.
    const int avoided = gScore[0];
    gScore[0] = 0;
    AddDestroyedMissileScore(1, 40);
    const int destroyed = gScore[0];
    gScore[0] = gAvoidCount[0] = gDestroyCount[0] = 0;

    EnemyMissile& shot = Place(0, 0, 300.0, 0.0, 0.0);
    shot.scoreKind = 40;
    ScoreMissileShotDown(0);
    EXPECT_EQ(gScore[0], destroyed);
    EXPECT_EQ(gDestroyCount[0], 1);
    EXPECT_EQ(LiveCoins(), 1) << "a missile shot down drops a coin";

    gScore[0] = 0;
    EnemyMissile& run = Place(1, 0, 300.0, 0.0, 0.0);
    run.scoreKind = 40;
    MarkMissileAvoided(1, 0);
    EXPECT_EQ(gScore[0], avoided);
    EXPECT_EQ(gAvoidCount[0], 1);
    EXPECT_EQ(run.guidance, MissileGuidanceDrift);
    // Being avoided turns the missile into a drift with a life of 30 frames.
    EXPECT_EQ(run.lifeFrames, 30);

    // Cleared by a blast: the base (at least 1) times the gauge factor, straight into the score.
    struct Case {
        uint8_t scoreKind;
        int32_t gauge;
        int points;
    } cases[] = {{40, 0, 40}, {0, 0, 1}, {40, 60000, 20}, {200, 100000, 2}};
    for (const Case& c : cases) {
        ResetEnemyMissiles(0);
        gScore[0] = 0;
        gGaugeValue = c.gauge;
        EnemyMissile& m = Place(2, 0, 300.0, 0.0, 0.0);
        m.scoreKind = c.scoreKind;
        // The blast point is 19 px from the missile, close enough to catch it.
        ExplodeMissilesNearPoint(0, m.worldX + 19.0, m.worldY);
        EXPECT_EQ(gScore[0], c.points) << int(c.scoreKind) << " at gauge " << c.gauge;
        EXPECT_EQ(m.active, 0);
    }
}

TEST_F(MissileTest, AMissileWhoseLauncherDiedFliesOnForAtMost30FramesAndDropsACoin)
{
    gUnits[3].alive = 1;
    const int a = LaunchEnemyMissile(3, 0, gPlayer.worldX + 500.0, gPlayer.worldY, 0.0, 0);
    const int b = LaunchEnemyMissile(4, 0, gPlayer.worldX - 500.0, gPlayer.worldY, kGamePi, 0);
    gEnemyMissiles[a].guidance = gEnemyMissiles[b].guidance = MissileGuidanceStraight;
    SelfDestructMissilesOfUnit(3);
    // Only unit 3's missiles are switched off: guidance none, the killed flag set, and a life of
    // 30.
    EXPECT_EQ(gEnemyMissiles[a].guidance, MissileGuidanceNone);
    EXPECT_EQ(gEnemyMissiles[a].killed, 1);
    EXPECT_EQ(gEnemyMissiles[a].lifeFrames, 30);
    EXPECT_EQ(gEnemyMissiles[b].guidance, MissileGuidanceStraight) << "another unit's missile flies on";
    const double x = gEnemyMissiles[a].worldX;
    for (int k = 0; k < 29; ++k) Update();
    EXPECT_EQ(gEnemyMissiles[a].active, 1);
    // The missile was placed with no velocity, so without guidance it stays where it is.
    EXPECT_EQ(gEnemyMissiles[a].worldX, x) << "unguided: it keeps the velocity it had (none yet)";
    Update();
    // It explodes on the 30th update and leaves a coin. The other unit's missile is still flying.
    EXPECT_EQ(gEnemyMissiles[a].active, 0);
    EXPECT_EQ(gEnemyMissiles[b].active, 1);
    EXPECT_EQ(LiveCoins(), 1);

    SelfDestructAllMissiles();
    EXPECT_EQ(gEnemyMissiles[b].guidance, MissileGuidanceNone);
    // Destroying every missile at once does not set the killed flag.
    EXPECT_EQ(gEnemyMissiles[b].killed, 0);
    EXPECT_LE(gEnemyMissiles[b].lifeFrames, 30);
}

TEST_F(MissileTest, StrikesOnTheBodyAndTheShieldButNeverByAPairMember)
{
    gShieldBusy[0] = 1; // the shield is away: whatever comes close strikes the body
    // The pair member uses active 2 and variant 2, and it never strikes the player.
    EnemyMissile& pair = Place(0, MissileGuidanceCurvingPair, 5.0, 0.0, kGamePi);
    pair.variant = 2;
    pair.active = 2;
    EXPECT_EQ(TestMissileHitsPlayer(0), 0);
    EXPECT_EQ(DamageEnemyMissileByShot(0, 0, 1, pair.worldX, pair.worldY, 0.0), 1) << "but it can be shot";

    // The missile is below the player, at bearing pi/2, flying up. The knockback lasts 20 frames
    // and steps 6 px up, away from the missile.
    EnemyMissile& m = Place(1, 0, 10.0, kGamePi / 2, -kGamePi / 2); // below the player, flying up
    gPlayerKnockback = KnockbackStep{};
    EXPECT_EQ(TestMissileHitsPlayer(1), 1);
    EXPECT_EQ(gPlayerKnockback.frames, 20);
    EXPECT_NEAR(gPlayerKnockback.stepX, 0.0, 1e-6);
    EXPECT_NEAR(gPlayerKnockback.stepY, -6.0, 1e-6) << "pushed away from the missile";

    m.guidance = MissileGuidanceNone;
    EXPECT_EQ(TestMissileHitsPlayer(1), 0) << "an unguided missile does not strike";
    m.guidance = 0;
    // 300 is a squared distance, about 17.3 px, outside the normal strike radius but inside the
    // steady-flight one.
    m.playerDistSq = 300;
    EXPECT_EQ(TestMissileHitsPlayer(1), 0) << "17 px away";
    gSteadyFlight = 1; // a steady player is struck from further off
    EXPECT_EQ(TestMissileHitsPlayer(1), 1);
    gSteadyFlight = 0;

    gShieldBusy[0] = 0;
    gShieldGuarding[0] = 1;
    gShieldHitCircles[0] = ShieldHitCircle{gPlayer.worldX, gPlayer.worldY, 30.0}; // the shield at rest on the player
    gShieldRecoil[0].frames = 57;
    m.playerDistSq = 100;
    EXPECT_EQ(TestMissileHitsPlayer(1), 1) << "the guarding shield takes it";
    // A strike on the guarding shield sets its recoil to 60 frames, even though it was already at
    // 57.
    EXPECT_EQ(gShieldRecoil[0].frames, 60);

    // Collisions: the struck missile explodes, nothing while the player is guarded.
    Place(2, 0, 5.0, 0.0, kGamePi);
    gShieldGuarding[0] = 0;
    gShieldBusy[0] = 1;
    // While the player is invulnerable the collision pass explodes nothing. With the ticks at 0
    // the struck missile goes, and the pair member is left.
    gInvulnerableTicks = 1;
    CollideEnemyMissilesWithPlayer();
    EXPECT_EQ(gEnemyMissiles[2].active, 1);
    gInvulnerableTicks = 0;
    CollideEnemyMissilesWithPlayer();
    EXPECT_EQ(gEnemyMissiles[2].active, 0);
    EXPECT_EQ(gEnemyMissiles[0].active, 2) << "the pair member is still there";
}

TEST_F(MissileTest, AStrikeWhileZoomedOutCatchesTheMissilesAroundIt)
{
    Place(0, 0, 300.0, 0.0, 0.0);
    Place(5, 0, 300.0, 0.3, 0.0);   // 90 px away
    Place(6, 0, 300.0, 0.5, 0.0);   // 148 px away
    gCameraZoom = 1.0;
    // At zoom 1 nothing is caught. At 0.8 the struck missile gets 12 frames and the one 90 px away
    // gets 16. The one 148 px away keeps its guidance.
    CatchMissilesNear(0);
    EXPECT_EQ(gEnemyMissiles[5].guidance, 0) << "not at zoom 1";
    gCameraZoom = 0.8;
    CatchMissilesNear(0);
    EXPECT_EQ(gEnemyMissiles[0].guidance, MissileGuidanceNone);
    EXPECT_EQ(gEnemyMissiles[0].lifeFrames, 12);
    EXPECT_EQ(gEnemyMissiles[5].guidance, MissileGuidanceNone);
    EXPECT_EQ(gEnemyMissiles[5].lifeFrames, 16);
    EXPECT_EQ(gEnemyMissiles[6].guidance, 0);
}

TEST_F(MissileTest, ADecayingMissileSlowsAndExplodesPastItsTwentyFourthStep)
{
    EnemyMissile& m = Place(0, MissileGuidanceNone, 300.0, 0.0, 0.0);
    m.velocityX = 10.0;
    // At 49 px the missile is inside the 50 px radius and starts decaying with counter 1.
    MarkEnemyMissilesInRadius(50, m.worldX + 49.0, m.worldY);
    EXPECT_EQ(m.decayCounter, 1);
    MarkEnemyMissilesInRadius(50, m.worldX, m.worldY);
    EXPECT_EQ(m.decayCounter, 1) << "only a healthy missile is marked";
    const double x = m.worldX;
    Update();
    EXPECT_EQ(m.decayCounter, 2);
    // At counter 2 the velocity is scaled by 1 - 2 x 0.02, giving 9.6. The move uses the new
    // velocity.
    EXPECT_DOUBLE_EQ(m.velocityX, 10.0 * (1.0 - 2 * 0.02));
    EXPECT_DOUBLE_EQ(m.worldX, x + m.velocityX);
    for (int k = 0; k < 22; ++k) Update();
    EXPECT_EQ(m.active, 1);
    EXPECT_EQ(m.decayCounter, 24);
    // After 24 the next update explodes it.
    Update();
    EXPECT_EQ(m.active, 0);
}

TEST_F(MissileTest, ATimedMissileIsDodgedOnceThePointBehindItPassesThePlayer)
{
    LaunchTimedMissile(1, 0.0, 0.0, 0.0);
    EXPECT_EQ(gEnemyMissiles[0].timed, 1);
    EXPECT_EQ(gEnemyMissiles[0].lifeFrames, 300);
    // A timed launch starts with timed 1, a life of 300 and fast launch guidance.
    EXPECT_EQ(gEnemyMissiles[0].guidance, MissileGuidanceLaunchFast);

    struct Case {
        const char* what;
        double distance;
        int16_t life; // before the update's step
        uint8_t timedBefore;
        int exploded, avoided;
        uint8_t timedAfter;
    } cases[] = {
        {"tested on a fourth frame, 140 px past", 100.0, 301, 1, 1, 1, 0},
        {"not a fourth frame", 100.0, 302, 1, 0, 0, 2},
        {"too far behind: 260 px", 500.0, 301, 1, 0, 0, 2},
        {"an untimed missile is never tested", 100.0, 301, 0, 0, 0, 0},
        {"a timed missile that was on screen and left explodes", 3000.0, 302, 2, 1, 0, 0},
    };
    for (const Case& c : cases) {
        ResetEnemyMissiles(0);
        gAvoidCount[0] = 0;
        EnemyMissile& m = Place(0, MissileGuidanceNone, c.distance, 0.0, 0.0); // east of the player, flying away
        m.timed = c.timedBefore;
        m.lifeFrames = c.life;
        Update();
        EXPECT_EQ(m.active == 0, c.exploded == 1) << c.what;
        EXPECT_EQ(gAvoidCount[0], c.avoided) << c.what;
        EXPECT_EQ(m.timed, c.timedAfter) << c.what;
    }
}

TEST_F(MissileTest, ATimedMissileIsDodgedWhenThePointTwoHundredFortyPxBehindItIsWithinTwoHundredOfThePlayer)
{
    // The point behind the missile lies `offset` px from the player at `bearing`; any heading.
    struct Case {
        double heading, bearing, offset;
        bool dodged;
    } cases[] = {
        {0.0, kGamePi, 199.0, true},   {0.0, kGamePi, 201.0, false}, // past the player, flying on
        {0.0, 0.0, 199.0, true},       {0.0, 0.0, 201.0, false},     // flying away the other side
        {2.0, 3.6, 199.0, true},       {2.0, 3.6, 201.0, false},
        {-2.5, 0.3, 199.0, true},      {-2.5, 0.3, 201.0, false},
    };
    for (const Case& c : cases) {
        ResetEnemyMissiles(0);
        gAvoidCount[0] = 0;
        // The point behind is placed first, then the missile 240 px ahead of it along the heading.
        // Its distance and bearing are then fed to Place.
        const double bx = gPlayer.worldX + c.offset * std::cos(c.bearing);
        const double by = gPlayer.worldY + c.offset * std::sin(c.bearing);
        const double x = bx + 240.0 * std::cos(c.heading), y = by + 240.0 * std::sin(c.heading);
        const double distance = std::hypot(x - gPlayer.worldX, y - gPlayer.worldY);
        EnemyMissile& m = Place(0, MissileGuidanceNone, distance, std::atan2(y - gPlayer.worldY, x - gPlayer.worldX),
                                c.heading);
        // The missile must be on screen, because the off-screen rule in the test before this one
        // would decide the case otherwise.
        ASSERT_EQ(m.onScreen, 1);
        m.timed = 1;
        m.lifeFrames = 301; // a fourth frame once the update took its frame off
        Update();
        const std::string what = "heading " + std::to_string(c.heading) + ", " + std::to_string(c.offset) + " px";
        EXPECT_EQ(m.active == 0, c.dodged) << what;
        EXPECT_EQ(gAvoidCount[0], c.dodged ? 1 : 0) << what;
        if (!c.dodged) {
            EXPECT_EQ(m.timed, 2) << what;
        }
    }
}

TEST_F(MissileTest, TheWarningListHoldsTheMissilesNotFlyingAway)
{
    // Unguided, so that the headings stay as placed.
    Place(0, MissileGuidanceNone, 300.0, 0.0, kGamePi);            // east, flying at the player
    Place(1, MissileGuidanceNone, 300.0, 0.0, 0.0);                // east, flying away
    Place(2, MissileGuidanceNone, 300.0, 0.0, kGamePi / 2);        // east, flying across
    Place(3, MissileGuidanceNone, 300.0, 0.0, kGamePi / 3 + 0.01); // just over 60 degrees off away: listed
    Place(4, MissileGuidanceNone, 300.0, 0.0, kGamePi / 3 - 0.01); // just under: flying away
    Update();
    // Listed are the missile flying at the player, the one flying across, and the one just over 60
    // degrees off straight away. Records 1 and 4, flying away, are left out.
    ASSERT_EQ(gMissileWarnCount, 3);
    EXPECT_EQ(gMissileWarnList[0], 0);
    EXPECT_EQ(gMissileWarnList[1], 2);
    EXPECT_EQ(gMissileWarnList[2], 3);
    EXPECT_NEAR(gEnemyMissiles[0].targetAngle, 0.0, 1e-9);
}

TEST_F(MissileTest, FlightSoundsTakeAtMostThreeVoicesPerFrameParityWithThePlayersMissiles)
{
    // Parity 0 gives the even records a turn this frame. Of the eight missiles, only three of the
    // four even ones get a voice.
    gSixFrameTick = 2; // parity 0: the even missiles
    for (int k = 0; k < 8; ++k) Place(k, MissileGuidanceNone, 100.0 + 20.0 * k, 1.0, 0.0);
    Update();
    EXPECT_EQ(gPitchedVoiceNext, 3);

    ResetEnemyMissiles(0);
    Place(0, MissileGuidanceNone, 100.0, 1.0, 0.0);
    Place(1, MissileGuidanceNone, 100.0, 1.0, 0.0); // odd: not this frame
    // The player's missiles share the same three-voice budget and parity. Missile 1 is odd and
    // missile 4 comes after the budget is spent.
    for (int j : {0, 1, 2, 4}) {
        gPlayerMissiles[j].state = 2;
        gPlayerMissiles[j].x = gPlayer.worldX + 50.0;
        gPlayerMissiles[j].y = gPlayer.worldY;
    }
    Update();
    EXPECT_EQ(gPitchedVoiceNext, 3) << "one enemy missile and the player's missiles 0 and 2";

    gPitchedVoiceNext = 19;
    // 160000 is 400 squared, so this distance still plays. The cursor wraps from 19 to 0.
    PlayDistancePitchedSound(160000);
    EXPECT_EQ(gPitchedVoiceNext, 0) << "the twenty voices wrap";
    // One past 400 squared plays nothing and leaves the cursor at 0.
    PlayDistancePitchedSound(160001);
    EXPECT_EQ(gPitchedVoiceNext, 0) << "silent beyond 400 px";
}

} // namespace
