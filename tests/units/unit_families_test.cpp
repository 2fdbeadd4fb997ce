// The tailed wisps, jets and carriers, tanks, bayonet pairs and chains against a scripted player: their fire
// rhythms and salvos, the state changes of their runs, turret aim, the blade's strike and chain following.
#include "fx/effects.h"
#include "player/player.h"
#include "stage/stage.h"
#include "tests/shell/ingame_test_support.h"
#include "tests/units/unit_world_support.h"
#include "units/units_local.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using ingametest::GameTest;

// One launch as the salvo tests compare it.
struct Launch {
    // In a list from Launches this is the missile's own heading; in a wanted list it is an offset
    // that ExpectLaunches adds to the base it is given.
    double heading;
    // The missile's launchKind, copied unchanged, so the salvo tables can tell the 0, 1, 16 and
    // 122 launches apart.
    int kind;
    int shape; // -1 where the pool does not say
};

// Test fixture. Each test starts from an empty unit world at the origin, with enemy fire enabled,
// no missile lock, stage 1 at frame 0, no invulnerability and a fire rest of 60 frames.
class FamilyTest : public GameTest {
protected:
    // Resets the globals the unit updates read, so one test's difficulty, stage or timers cannot
    // leak into the next.
    void SetUp() override
    {
        GameTest::SetUp();
        unitstest::EmptyUnitWorld(0.0, 0.0);
        // 60 is the rest the normal-difficulty wisp case expects. Tests that change difficulty set
        // their own rest.
        gFireRestFrames = 60;
        gStageCounters[5] = 4;
        gEnemyFireEnabled = 1;
        gMissileLaunchLock = 0;
        gStageNumber = 1;
        gInvulnerableTicks = 0;
        gOverboostLevel = 0;
        gStageFrame = 0;
    }

    // Places a unit of `type` with 100 hit points at (x, y) facing `heading`, sets variant 0 and
    // fills its position history. It returns the live record, so later writes through the
    // reference change the unit the updates see.
    static UnitRecord& Place(int i, uint8_t type, double x, double y, double heading = 0.0)
    {
        UnitRecord& u = unitstest::PlaceUnit(i, type, x, y, 100);
        u.heading = heading;
        u.variant = 0;
        FillUnitHistory(i);
        return u;
    }

    // Shots `step` put into the bullet ring or the fast-bullet ring, read from how far its index moved.
    template <typename Step>
    static int BulletsFired(Step&& step)
    {
        // The ring index is read before and after the step. Adding the ring size before the modulo
        // keeps the count non-negative when the index wraps. A step that fills exactly one whole
        // ring reads as 0.
        const int32_t before = gEnemyBulletNext;
        step();
        return (gEnemyBulletNext - before + kEnemyBulletCount) % kEnemyBulletCount;
    }
    template <typename Step>
    static int FastBulletsFired(Step&& step)
    {
        // Same count for the fast ring. For example, one shot from index 127 wraps to 0, and (0 -
        // 127 + 128) % 128 gives 1.
        const int32_t before = gFastBulletNext;
        step();
        return (gFastBulletNext - before + kFastBulletCount) % kFastBulletCount;
    }

    // The missiles `step` launched for `unit`, in launch order.
    template <typename Step>
    static std::vector<Launch> Launches(int unit, Step&& step)
    {
        // An empty pool, but the launcher keeps the count it was given (the pool's reset zeroes every count).
        const uint8_t inFlight = gUnits[unit].missilesInFlight;
        ResetEnemyMissiles(0);
        gUnits[unit].missilesInFlight = inFlight;
        // The step runs against an empty pool, so every active missile afterwards comes from this
        // step.
        step();
        std::vector<Launch> out;
        // Only active missiles whose launcherUnit is `unit` are kept. Launches by other units in
        // the same step are left out, and pool order stands for launch order.
        for (const EnemyMissile& m : gEnemyMissiles)
            if (m.active && m.launcherUnit == unit) out.push_back({m.heading, m.launchKind, ShapeOf(m)});
        return out;
    }

    // The shape a missile was launched with, read from the guidance it set off on; a carrier's own guidance
    // hides it.
    static int ShapeOf(const EnemyMissile& m)
    {
        switch (m.guidance) {
        case MissileGuidanceLaunch: return 0;
        case MissileGuidanceLaunchFast: return 1;
        case MissileGuidanceLaunchSlow: return 2;
        // -1 tells ExpectLaunches to skip the shape check for this missile.
        default: return -1;
        }
    }

    // Checks the count first with ASSERT, so the loop never indexes past the end of `got`. Each
    // heading must then lie within 1e-9 of base plus the wanted offset, each kind must match, and
    // shape is compared only where ShapeOf could read it.
    static void ExpectLaunches(const std::vector<Launch>& got, const std::vector<Launch>& want, double base,
                               const char* what)
    {
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t k = 0; k < want.size(); ++k) {
            EXPECT_NEAR(got[k].heading, base + want[k].heading, 1e-9) << what << " missile " << k;
            EXPECT_EQ(got[k].kind, want[k].kind) << what << " missile " << k;
            if (got[k].shape >= 0) {
                EXPECT_EQ(got[k].shape, want[k].shape) << what << " missile " << k;
            }
        }
    }
};

// ---- tailed wisps ---------------------------------------------------------------------------------------------

TEST_F(FamilyTest, TailedWispFiresItsFansOnScreenByDifficulty)
{
    // ticks lists the auxTimer values, read after each update, on frames that put at least one
    // shot into the bullet ring.
    const struct {
        uint8_t code;
        int rest;
        std::vector<int> ticks;
    } cases[] = {
        {DifficultyEasy, 120, {96, 112, 128, 144}},
        {DifficultyNormal, 60, {96, 108, 120, 132, 144, 204, 208, 212}},
        {DifficultyVeryHard, 0, {96, 108, 120, 132, 144, 204, 208, 212}},
    };
    for (const auto& c : cases) {
        gDifficultyCode = c.code;
        gFireRestFrames = c.rest;
        // The same record is placed again for each case, so earlier cases do not carry over
        // timers.
        UnitRecord& u = Place(5, UnitTypeTailedWisp, 0.0, 0.0);
        u.speed = 2.0;
        u.onScreen = 1;
        gPlayer.worldX = 1000.0;
        std::vector<int> ticks;
        // Easy fires four fans, 16 ticks apart from tick 96. Normal and very hard fire every 12
        // ticks from 96 to 144, then a quick three at 204, 208 and 212. Difficulty changes the
        // pattern only through the easy case, and the rest length through gFireRestFrames.
        for (int f = 0; f < 214; ++f)
            if (BulletsFired([] { UpdateUnitType3(5); }) > 0) ticks.push_back(u.auxTimer);
        EXPECT_EQ(ticks, c.ticks) << int(c.code);
        UpdateUnitType3(5);
        // The update after the 214 counted frames sets the timer to minus the rest: -120 on easy,
        // -60 on normal, and 0 on very hard, which has no rest.
        EXPECT_EQ(u.auxTimer, -c.rest) << "past 214 the rhythm rests";
    }

    UnitRecord& u = Place(5, UnitTypeTailedWisp, 0.0, 0.0);
    u.auxTimer = 95;
    u.onScreen = 0;
    // An off-screen wisp fires nothing, even one tick before its first fan at 96.
    EXPECT_EQ(BulletsFired([] { UpdateUnitType3(5); }), 0);
    EXPECT_EQ(u.auxTimer, 95) << "off screen the rhythm stands still";
}

TEST_F(FamilyTest, TailedWispSlowsNearThePlayerAndStopsWhenItsLeaderDies)
{
    UnitRecord& u = Place(5, UnitTypeTailedWisp, 0.0, 0.0, 0.0);
    for (int k = 0; k < kUnitCount; ++k)
        if (k != 5) gUnits[k].worldX = -90000.0; // nobody near: the wisp avoids itself, side 1
    // Speed 10 on the first update must come down to 2 with the player 1100 px away.
    u.speed = 10.0;
    gPlayer.worldX = 1100.0;
    UpdateUnitType3(5); // stateTimer 1
    EXPECT_EQ(u.speed, 2.0);
    // The velocity is taken from the new speed of 2 along 0.5 rad, not along the 0 heading the
    // wisp was placed with.
    EXPECT_NEAR(u.velocityX, 2.0 * std::cos(0.5), 1e-12);
    const double vx = u.velocityX;
    // Moves the timer from the first step to 10, so the next update runs at 11. The unchanged
    // velocity shows that this step recomputes nothing.
    u.stateTimer = 10;
    UpdateUnitType3(5); // 11: speed is 2, nothing recomputed
    EXPECT_EQ(u.velocityX, vx);

    // Leader at (500, 0) with speed 4. The follower's home (0, 300) is an offset from the leader,
    // so it aims at (500, 300): atan2(300, 500), about 0.54 rad.
    UnitRecord& leader = Place(7, UnitTypeTailedWisp, 500.0, 0.0);
    leader.speed = 4.0;
    UnitRecord& w = Place(6, UnitTypeTailedWisp, 0.0, 0.0);
    w.parentUnit = 7;
    w.homeX = 0.0;
    w.homeY = 300.0;
    // Both follower updates start from stateTimer 9, so they run at the same point in the timer's
    // cycle.
    w.stateTimer = 9;
    UpdateUnitType3(6);
    EXPECT_NEAR(w.heading, std::atan2(300.0, 500.0), 1e-6);
    EXPECT_EQ(w.speed, 6.0) << "one and a half times the leader's speed";
    // With the leader dead, the next update drops the link (parentUnit -1), sets speed to 0, and
    // makes the current x the new home.
    leader.hitPoints = 0;
    w.stateTimer = 9;
    const double x = w.worldX;
    UpdateUnitType3(6);
    EXPECT_EQ(w.parentUnit, -1);
    EXPECT_EQ(w.speed, 0.0);
    EXPECT_EQ(w.homeX, x);
    EXPECT_EQ(w.worldX, x) << "it stops where its leader died";
}

TEST_F(FamilyTest, TailedGunnerSalvoBySpanAndDifficulty)
{
    const double pi = kGamePi;
    // Span limits: 300 px still counts as close and 301 as middle; 2000 px is still middle and
    // 2001 is far. A close salvo leaves the timer at 10 and a middle one at 300. Far launches
    // nothing and clears the timer to 0. Hard is checked at 200 px, inside the close span.
    const struct {
        const char* what;
        uint8_t code;
        double distance;
        std::vector<Launch> want;
        int auxAfter;
    } cases[] = {
        {"close, easy", DifficultyEasy, 300.0, {{-1.5, 0, 2}, {1.5, 0, 2}}, 10},
        {"close, normal", DifficultyNormal, 300.0,
         {{-2.8, 0, 0}, {2.8, 0, 0}, {-1.5, 0, 2}, {1.5, 0, 2}, {pi, 1, 0}, {pi, 1, 0}}, 10},
        {"close, hard", DifficultyHard, 200.0,
         {{-3.0, 0, 1}, {3.0, 0, 1}, {-2.3, 0, 0}, {2.3, 0, 0}, {-1.5, 0, 2}, {1.5, 0, 2},
          {pi, 1, 0}, {pi, 1, 0}, {pi + 0.1, 1, 1}, {pi - 0.1, 1, 1}}, 10},
        {"close, very hard", DifficultyVeryHard, 300.0,
         {{-1.5, 0, 2}, {1.5, 0, 2}, {pi, 1, 0}, {pi, 1, 0}, {pi + 0.1, 1, 1}, {pi - 0.1, 1, 1},
          {pi + 0.2, 1, 0}, {pi - 0.2, 1, 0}}, 10},
        {"middle, normal", DifficultyNormal, 301.0, {{0.0, 122, 0}, {pi, 1, 2}, {0.0, 1, 1}, {0.0, 1, 1}}, 300},
        {"middle, easy", DifficultyEasy, 2000.0, {{0.0, 122, 0}, {pi, 1, 2}}, 300},
        {"far", DifficultyVeryHard, 2001.0, {}, 0},
    };
    for (const auto& c : cases) {
        gDifficultyCode = c.code;
        UnitRecord& u = Place(5, UnitTypeTailedWispGunner, 0.0, 0.0);
        // Every case starts from auxTimer 9 and stateTimer 50, so the auxAfter values compare
        // outcomes from the same point.
        u.auxTimer = 9;
        u.stateTimer = 50;
        // The player lies on the +x axis, so the base heading is 0 and the wanted offsets are
        // absolute headings.
        gPlayer.worldX = c.distance;
        const auto got = Launches(5, [] { UpdateUnitType5(5); });
        ExpectLaunches(got, c.want, 0.0, c.what);
        EXPECT_EQ(u.auxTimer, c.auxAfter) << c.what;
    }

    // Variant 1 shoots at record 0 instead while the player is between 800 and 2000 px away.
    gDifficultyCode = DifficultyNormal;
    // Record 0 sits 1000 px straight down -y, giving a base of atan2(-1, 0) = -pi/2. The two
    // kind-16 missiles leave 1 rad either side of it, and the timer is set to 240.
    UnitRecord& target = Place(0, UnitTypeTank, 0.0, -1000.0);
    UnitRecord& u = Place(5, UnitTypeTailedWispGunner, 0.0, 0.0);
    u.variant = 1;
    u.auxTimer = 9;
    gPlayer.worldX = 1500.0;
    ExpectLaunches(Launches(5, [] { UpdateUnitType5(5); }), {{1.0, 16, 0}, {-1.0, 16, 0}}, std::atan2(-1.0, 0.0), "at record 0");
    EXPECT_EQ(u.auxTimer, 240);
    // At 2600 px, record 0 is out of reach. The four launches then match the normal middle salvo
    // above.
    target.worldY = -2600.0;
    u.auxTimer = 9;
    const auto got = Launches(5, [] { UpdateUnitType5(5); });
    EXPECT_EQ(got.size(), 4u) << "record 0 out of reach: the player's salvo";
}

// ---- jets ------------------------------------------------------------------------------------------------------

TEST_F(FamilyTest, JetRunMovesFromApproachToGunRunAndThroughItsTimedStates)
{
    struct Case {
        const char* what;
        int variant;
        double distance;
        int after;
    } cases[] = {{"approach at 899", 1, 899.0, 2},     {"approach at 901", 1, 901.0, 1},
                 {"missile approach at 1499", 11, 1499.0, 12}, {"missile approach at 1501", 11, 1501.0, 11}};
    for (const Case& c : cases) {
        UnitRecord& u = Place(5, UnitTypeJet, 0.0, 0.0, kGamePi); // flying away: it stays out of range
        u.variant = uint8_t(c.variant);
        // Speed 0 holds the jet in place, so the distance stays exactly the one given.
        u.speed = 0.0;
        gPlayer.worldX = c.distance;
        UpdateUnitType7(5);
        EXPECT_EQ(u.variant, c.after) << c.what;
    }
    // On hard, variant 11 at 1000 px launches seven kind-0 missiles: pairs at ±0.7, ±0.3 and ±1.1
    // around the heading, then one straight ahead.
    gDifficultyCode = DifficultyHard;
    UnitRecord& u = Place(5, UnitTypeJet, 0.0, 0.0, 0.0);
    u.variant = 11;
    u.speed = 0.0;
    gPlayer.worldX = 1000.0;
    ExpectLaunches(Launches(5, [] { UpdateUnitType7(5); }),
                   {{0.7, 0, 0}, {-0.7, 0, 0}, {0.3, 0, 0}, {-0.3, 0, 0}, {1.1, 0, 0}, {-1.1, 0, 0}, {0.0, 0, 0}},
                   u.heading, "the missile fan on hard");

    // 110 frames in sight move the approach on, whatever the distance.
    UnitRecord& j = Place(6, UnitTypeJet, 0.0, 0.0);
    j.variant = 1;
    j.speed = 0.0;
    // onScreen is set and the player is 5000 px away, beyond both approach distances, so only the
    // frames in sight can move the variant on.
    j.onScreen = 1;
    gPlayer.worldX = 5000.0;
    // After 110 frames it is still variant 1; the 111th update moves it to 2 and clears auxTimer.
    for (int f = 0; f < 110; ++f) UpdateUnitType7(6);
    EXPECT_EQ(j.variant, 1);
    UpdateUnitType7(6);
    EXPECT_EQ(j.variant, 2);
    EXPECT_EQ(j.auxTimer, 0);

    // The break-away lasts 30 frames, the cruise 40.
    j.onScreen = 0;
    j.auxTimer = 0;
    j.variant = 12;
    j.stateTimer = 0;
    // Through the 30 break-away frames the turn rate stays within 0.026. The 31st update changes
    // variant 12 to 3, the cruise.
    for (int f = 0; f < 30; ++f) UpdateUnitType7(6);
    EXPECT_EQ(j.variant, 12);
    EXPECT_LE(std::fabs(j.turnRate), 0.026);
    UpdateUnitType7(6);
    EXPECT_EQ(j.variant, 3);
    // The cruise holds variant 3 for 40 updates; the 41st moves it to 4.
    for (int f = 0; f < 40; ++f) UpdateUnitType7(6);
    EXPECT_EQ(j.variant, 3);
    UpdateUnitType7(6);
    EXPECT_EQ(j.variant, 4);
}

TEST_F(FamilyTest, RearGunFiresTwelveShotsAtAPlayerBehindAndKeepsTimeOutOfSight)
{
    UnitRecord& u = Place(5, UnitTypeJet, 0.0, 0.0, 0.0);
    u.onScreen = 1;
    gPlayer.worldX = 500.0; // dead ahead: no burst
    // With the player straight ahead, the gun does not start and the timer stays at 0.
    FireRearGunBurst(5);
    EXPECT_EQ(u.auxTimer, 0);
    gPlayer.worldX = -500.0;
    gPlayer.worldY = 10.0; // behind, more than 2.1 rad off the nose
    FireRearGunBurst(5);
    // A timer of 1 marks a burst that has started.
    ASSERT_EQ(u.auxTimer, 1);
    std::vector<int> ticks;
    // Over 79 more calls the timer climbs from 1 to 80. Shots fall when it reaches 13 and every 4
    // ticks after that, up to 57: twelve shots.
    for (int f = 0; f < 79; ++f)
        if (FastBulletsFired([] { FireRearGunBurst(5); }) > 0) ticks.push_back(u.auxTimer);
    const std::vector<int> want = {13, 17, 21, 25, 29, 33, 37, 41, 45, 49, 53, 57};
    EXPECT_EQ(ticks, want);
    // The call after the timer reaches 80 ends the burst.
    FireRearGunBurst(5);
    EXPECT_EQ(u.auxTimer, 0) << "past 80 the burst ends";

    // Out of sight, the timer starts at 70 and runs 20 calls to 90, past 80, without the burst
    // ending.
    u.auxTimer = 70;
    u.onScreen = 0;
    for (int f = 0; f < 20; ++f) FireRearGunBurst(5);
    EXPECT_EQ(u.auxTimer, 90) << "out of sight the timer runs on";
    u.onScreen = 1;
    FireRearGunBurst(5);
    EXPECT_EQ(u.auxTimer, 0) << "the first frame in sight ends it";
}

TEST_F(FamilyTest, CarrierFiresOneSalvoMoreThanTheDifficultyIndexAndStopsAtItsLimit)
{
    const struct {
        uint8_t code;
        int salvos, limit, perSalvo;
    } cases[] = {{DifficultyEasy, 1, 12, 7}, {DifficultyNormal, 2, 18, 11}, {DifficultyVeryHard, 4, 30, 15}};
    for (const auto& c : cases) {
        gDifficultyCode = c.code;
        UnitRecord& u = Place(5, UnitTypeMissileCarrier, 0.0, 0.0);
        u.speed = 0.0;
        u.stateTimer = 59;
        gPlayer.worldX = 1999.0;
        int salvos = 0;
        // The loop runs one 44-frame span more than the salvos expected, so an extra salvo would
        // be counted and fail the test.
        for (int f = 0; f < 44 * (c.salvos + 1); ++f) {
            const size_t n = Launches(5, [] { UpdateUnitType8(5); }).size();
            u.missilesInFlight = 1; // keeps it from starting another round
            if (n == 0) continue;
            ++salvos;
            EXPECT_EQ(int(n), c.perSalvo) << int(c.code);
        }
        EXPECT_EQ(salvos, c.salvos) << int(c.code);

        // With typeValue 44, a launch happens at one below the limit and none at the limit, so the
        // in-flight count must stay under it.
        u.typeValue = 44;
        u.missilesInFlight = uint8_t(c.limit);
        EXPECT_TRUE(Launches(5, [] { UpdateUnitType8(5); }).empty()) << "at the limit of " << c.limit;
        u.typeValue = 44;
        u.missilesInFlight = uint8_t(c.limit - 1);
        EXPECT_FALSE(Launches(5, [] { UpdateUnitType8(5); }).empty());
    }
}

TEST_F(FamilyTest, EscortJetVolleysByIndexAndStageAndVeersInsteadOfFiringClose)
{
    const struct {
        const char* what;
        uint8_t code;
        int unit, stage;
        size_t missiles;
    } cases[] = {{"normal, even jet", DifficultyNormal, 4, 1, 0},   {"normal, odd jet", DifficultyNormal, 5, 1, 3},
                 {"hard, even jet", DifficultyHard, 4, 1, 5},       {"easy, odd jet", DifficultyEasy, 5, 1, 1},
                 {"very hard on stage 2", DifficultyVeryHard, 5, 2, 0}};
    for (const auto& c : cases) {
        gDifficultyCode = c.code;
        gStageNumber = uint8_t(c.stage);
        Place(c.unit, UnitTypeEscortJet, 0.0, 0.0, 0.0);
        gPlayer.worldX = 1000.0;
        // The index is copied into a local, so the lambda captures it by value.
        const int unit = c.unit;
        EXPECT_EQ(Launches(unit, [unit] { LaunchJetVolley(unit); }).size(), c.missiles) << c.what;
    }

    gStageNumber = 1;
    UnitRecord& u = Place(5, UnitTypeEscortJet, 0.0, 0.0, 0.0);
    // At about 112 px, the close gun does not fire. The jet veers instead, with a turn rate of 0.3
    // on this side of the player.
    gPlayer.worldX = 100.0;
    gPlayer.worldY = -50.0; // sin(heading - angle to the player) > 0
    EXPECT_EQ(FastBulletsFired([] { FireJetGunShot(5, 0.0); }), 0);
    EXPECT_EQ(u.turnRate, 0.3);
    // On the other side, the turn rate is left at 0.
    gPlayer.worldY = 50.0;
    FireJetGunShot(5, 0.0);
    EXPECT_EQ(u.turnRate, 0.0);

    // Farther off the shot is written straight into the fast-bullet ring, which wraps after 127.
    gPlayer.worldX = 1000.0;
    // A flight angle of pi means the player flies against the gun line, which points along the
    // jet's 0 heading.
    gFlightAngle = kGamePi;
    gFastBulletNext = 127;
    FireJetGunShot(5, 0.0);
    EXPECT_EQ(gFastBulletNext, 0);
    // The shot sits in the last slot, 127, and lives 96 frames. Its x of 18.5 is two steps of its
    // 9.25 velocity ahead of the jet at x = 0.
    const FastBullet& b = gFastBullets[127];
    EXPECT_EQ(b.life, 96);
    EXPECT_NEAR(b.velocityX, 9.25, 1e-12) << "no bonus while the player flies against the gun line";
    EXPECT_NEAR(b.worldX, 18.5, 1e-12);
}

// ---- tanks -----------------------------------------------------------------------------------------------------

TEST_F(FamilyTest, TankChoosesItsWeaponByDistanceAndRefillsItsMagazine)
{
    const struct {
        double distance;
        int weapon;
    } cases[] = {{2601.0, -1}, {2600.0, 0}, {260.0, 0}, {259.0, 1}};
    for (const auto& c : cases) {
        UnitRecord& u = Place(5, UnitTypeTank, 0.0, 0.0);
        u.typeValue = 7; // off screen and standing: the distance is exactly the one given
        // stateTimer 59 makes the weapon choice happen on this update.
        u.stateTimer = 59;
        gPlayer.worldX = c.distance;
        UpdateUnitType2(5);
        EXPECT_EQ(u.typeValue, c.weapon) << c.distance;
        if (c.weapon == 0) {
            EXPECT_EQ(u.wreckCarryKind, 25) << "flak refills the magazine";
        }
    }

    UnitRecord& u = Place(5, UnitTypeTank, 0.0, 0.0);
    u.onScreen = 1;
    u.typeValue = 1;
    u.auxTimer = 200;
    u.wreckCarryKind = 0;
    // With fire disabled, no shot drains the magazine while the refill delay runs.
    gEnemyFireEnabled = 0;
    // Thirty updates leave the magazine empty; the 31st refills it to 25 and clears
    // missilesInFlight.
    for (int f = 0; f < 30; ++f) UpdateUnitType2(5);
    EXPECT_EQ(u.wreckCarryKind, 0);
    UpdateUnitType2(5);
    EXPECT_EQ(u.wreckCarryKind, 25) << "an empty magazine refills 31 frames later";
    EXPECT_EQ(u.missilesInFlight, 0);
}

TEST_F(FamilyTest, TurretAcceleratesSnapsAndLeans)
{
    const struct {
        const char* what;
        uint8_t type;
        int recoil;
        double step, limit;
    } cases[] = {{"tank", UnitTypeTank, 0, 0.0005, 0.09},
                 {"trio tank in a dash", UnitTypeTrioTank, 1, 0.0015, 0.09},
                 {"missile tank", UnitTypeMissileTank, 0, 0.001, 0.15},
                 {"missile tank in a dash", UnitTypeMissileTank, 1, 0.003, 0.15}};
    for (const auto& c : cases) {
        UnitRecord& u = Place(5, c.type, 0.0, 0.0);
        // A pilot record is needed so recoilTimer can be set.
        AttachPilotRecord(5, 0);
        gPilots[u.pilotIndex].recoilTimer = int8_t(c.recoil);
        u.chainFlag = 1; // holds the trio tanks still off screen
        u.typeValue = 1;
        u.auxTimer = 0;
        u.stateTimer = 1;
        u.steerTargetX = 0.0;
        gPlayer.worldX = 0.0;
        gPlayer.worldY = 200.0; // the target lies at +pi/2
        gEnemyFireEnabled = 0;
        // Plain tanks run UpdateUnitType2; trio and missile tanks run UpdateUnitType6.
        auto step = [&] { c.type == UnitTypeTank ? UpdateUnitType2(5) : UpdateUnitType6(5); };
        step();
        // On the first step the turret starts from angle 0, so its angle equals the first step and
        // the lean rises to 0.006.
        EXPECT_NEAR(u.turnRate, c.step, 1e-12) << c.what;
        EXPECT_NEAR(u.steerTargetX, c.step, 1e-12) << c.what;
        EXPECT_NEAR(u.typeDouble, 0.006, 1e-12) << c.what;
        // The loop stops once the turn rate reaches 0, which marks the snap onto the target. The
        // 400-frame cap keeps a turret that never snaps from hanging the test.
        for (int f = 0; f < 400 && u.turnRate != 0.0; ++f) {
            step();
            ASSERT_LE(u.turnRate, c.limit + 1e-12) << c.what;
            EXPECT_LE(u.typeDouble, 0.5) << c.what;
        }
        EXPECT_NEAR(u.steerTargetX, kGamePi / 2, 1e-6) << c.what << ": it snaps onto the target";
        const double lean = u.typeDouble;
        step();
        // After the snap, a lean above 0.006 drops by 0.006 per step, and a smaller one goes
        // straight to 0.
        EXPECT_NEAR(u.typeDouble, lean > 0.006 ? lean - 0.006 : 0.0, 1e-12) << c.what << ": the lean settles";
    }
}

TEST_F(FamilyTest, TanksOnTopOfEachOtherDriveApartAtTheCycleStart)
{
    UnitRecord& a = Place(5, UnitTypeTank, 1000.0, 1000.0);
    UnitRecord& b = Place(6, UnitTypeTank, 1000.0, 1000.0);
    a.onScreen = b.onScreen = 1;
    // Both tanks start at stateTimer 107. Ten frames are then enough for them to part by more than
    // 40 px, with the first driving at 3.2.
    a.stateTimer = b.stateTimer = 107;
    gPlayer.worldX = 3000.0;
    for (int f = 0; f < 10; ++f) {
        UpdateUnitType2(5);
        UpdateUnitType2(6);
    }
    EXPECT_GT(PointDistance(a.worldX, a.worldY, b.worldX, b.worldY), 40.0);
    EXPECT_EQ(a.speed, 3.2);
}

TEST_F(FamilyTest, TankDashTurnsInFromTheEdgeOrPastThePlayerAndNeedsAPilot)
{
    UnitRecord& u = Place(5, UnitTypeTrioTank, 1000.0, 9000.0);
    StartTankDash(5, u.pilotIndex); // no pilot record: nothing to start
    EXPECT_EQ(u.speed, 0.0);
    // AttachPilotRecord returns the pilot index that the dash writes pilotParam and dodgeSide
    // into.
    const int pilot = AttachPilotRecord(5, 0);
    StartTankDash(5, pilot);
    // At y = 9000 the tank is near the map edge, so it dashes at heading 0 with speed 8,
    // pilotParam 110 and dodgeSide -1.
    EXPECT_NEAR(u.heading, 0.0, 1e-12) << "near the map edge it dashes for the middle";
    EXPECT_EQ(u.speed, 8.0);
    EXPECT_EQ(gPilots[pilot].pilotParam, 110);
    EXPECT_EQ(gPilots[pilot].dodgeSide, -1);
    // Now the player is 1000 px straight up +y, a bearing of pi/2. The dash heads 2.2933626 rad
    // off that bearing, with dodgeSide 1.
    u.worldX = 9000.0;
    gPlayer.worldX = 9000.0;
    gPlayer.worldY = 10000.0;
    StartTankDash(5, pilot);
    EXPECT_NEAR(u.heading, std::atan2(1.0, 0.0) - 2.2933626, 1e-9) << "past the player, on the side given";
    EXPECT_EQ(gPilots[pilot].dodgeSide, 1);

    // A drop flight whose carrier counter names no record keeps its home and flies on.
    UnitRecord& m = Place(6, UnitTypeMissileTank, 5000.0, 5000.0);
    AttachPilotRecord(6, 0);
    // Variant 7 is the drop flight. gStageCounters[4] is set to 200 for the carrier counter.
    m.variant = 7;
    m.homeX = 5000.0;
    m.homeY = 4000.0;
    gStageCounters[4] = 200;
    RunMissileTankWeapons(6);
    EXPECT_EQ(m.homeY, 4000.0);
    EXPECT_EQ(gPilots[m.pilotIndex].pilotParam, 120);
    // Home lies 1000 px up -y, so y goes from 5000 to 5000 - 24 + 1 = 4977.
    EXPECT_NEAR(m.worldY, 5000.0 - 24.0 + 1.0, 1e-9) << "24 px toward home, one down";
}

// ---- bayonet pair --------------------------------------------------------------------------------------------

TEST_F(FamilyTest, BladeStrikesOnlyAnUnguardedPlayerAndDiesWithItsHolder)
{
    // The bearer at record 11 holds the blade at record 10, 40 px away. The player stands 5 px
    // beyond the blade.
    UnitRecord& gunner = Place(11, UnitTypeBayonetBearer, 0.0, 0.0);
    gunner.variant = 1;
    gunner.steerTargetX = 0.0;
    UnitRecord& blade = Place(10, UnitTypeBayonetGuard, 40.0, 0.0);
    blade.parentUnit = 11;
    blade.hitPoints = 9999;
    blade.variant = 1;
    gPlayer.worldX = 45.0;
    gPlayer.worldY = 0.0;

    // One tick of invulnerability is enough to block the strike.
    gInvulnerableTicks = 1;
    UpdateUnitType15(10);
    EXPECT_EQ(blade.stateTimer, 0) << "an invulnerable player is not struck";
    gInvulnerableTicks = 0;
    // A strike sets the blade's timer to 144 and invulnerability to 2, with turnRate -1 and blade
    // variant 0. It also switches the bearer from variant 1 to 2 and clears its auxTimer.
    UpdateUnitType15(10);
    ASSERT_EQ(blade.stateTimer, 144);
    EXPECT_EQ(gInvulnerableTicks, 2);
    EXPECT_EQ(blade.turnRate, -1.0);
    EXPECT_EQ(blade.variant, 0);
    EXPECT_EQ(gunner.variant, 2) << "the lunge turns into its recovery";
    EXPECT_EQ(gunner.auxTimer, 0);
    // Afterwards the timer counts down by one per update, and the blade stays 40 px out along its
    // own heading.
    UpdateUnitType15(10);
    EXPECT_EQ(blade.stateTimer, 143);
    EXPECT_NEAR(blade.worldX, gunner.worldX + 40.0 * std::cos(blade.heading), 1e-9) << "held at 40 px";

    // A holder seized by a Brond (type 29) drops its blade at once; another dead holder keeps it.
    gunner.hitPoints = 0;
    // A holder at 0 hit points keeps its blade alive until its behaviourType becomes
    // UnitTypeBrondHeld.
    UpdateUnitType15(10);
    EXPECT_EQ(blade.alive, 1);
    gunner.behaviourType = UnitTypeBrondHeld;
    UpdateUnitType15(10);
    EXPECT_EQ(blade.alive, 0);
}

TEST_F(FamilyTest, LungeTellsOnlyItsOwnBladeToStrike)
{
    // The blade sits in record 10, just below bearer 11. Only when its parentUnit is 11 does the
    // lunge set its variant to 1; with owner 12 it stays 0.
    for (int owner : {11, 12}) {
        UnitRecord& gunner = Place(11, UnitTypeBayonetBearer, 0.0, 0.0);
        UnitRecord& blade = Place(10, UnitTypeBayonetGuard, 40.0, 0.0);
        blade.parentUnit = int8_t(owner);
        gunner.variant = 1;
        // auxTimer 29 makes this update the lunge frame, which sets speed 10 whatever the blade's
        // owner.
        gunner.auxTimer = 29;
        gPlayer.worldX = 500.0;
        RunBayonetLunge(11);
        EXPECT_EQ(gunner.speed, 10.0);
        EXPECT_EQ(blade.variant, owner == 11 ? 1 : 0) << "owner " << owner;
    }
    // The bearer in record 0 has no blade slot below it, and the lunge still sets speed 10.
    Place(0, UnitTypeBayonetBearer, 0.0, 0.0).auxTimer = 29;
    RunBayonetLunge(0); // no record before it: nothing to tell
    EXPECT_EQ(gUnits[0].speed, 10.0);
}

// ---- chains ------------------------------------------------------------------------------------------------------

TEST_F(FamilyTest, ChainFollowerTracksTheMemberAheadAndClosesUpWhenItDies)
{
    UnitRecord& head = Place(3, UnitTypeChain, 0.0, 0.0);
    UnitRecord& middle = Place(4, UnitTypeChain, 500.0, 500.0);
    middle.parentUnit = 3;
    // The tail faces pi at speed 4 and follows the middle link, which in turn follows the head.
    UnitRecord& tail = Place(5, UnitTypeChain, 1000.0, 0.0, kGamePi);
    tail.parentUnit = 4;
    tail.speed = 4.0;
    for (int k : {17, 19}) { // the neighbouring entries lie the other way round
        middle.historyX[k] = 0.0;
        middle.historyY[k] = 300.0;
    }
    middle.historyX[18] = 1000.0; // straight ahead of the tail 18 frames back
    middle.historyY[18] = -300.0;
    gPlayer.worldX = 50000.0;
    // One update sets variant 2, turns 0.04 rad and speeds up by 0.1 to 4.1.
    UpdateUnitType27(5);
    EXPECT_EQ(tail.variant, 2);
    EXPECT_NEAR(tail.heading, kGamePi + 0.04, 1e-9) << "four steering steps toward the point the member ahead passed";
    EXPECT_NEAR(tail.speed, 4.1, 1e-12);

    // When the link ahead dies, the tail takes that link's parent, the head at record 3.
    middle.hitPoints = 0;
    UpdateUnitType27(5);
    EXPECT_EQ(tail.parentUnit, 3) << "the member ahead of the dead one";
    // A dead head with no parent of its own leaves the tail unlinked (parentUnit -1) and back at
    // variant 0.
    head.hitPoints = 0;
    head.parentUnit = -1;
    UpdateUnitType27(5);
    EXPECT_EQ(tail.parentUnit, -1);
    EXPECT_EQ(tail.variant, 0);

    // Stage 7 wears down members that stray out of sight.
    gStageNumber = 7;
    UnitRecord& stray = Place(6, UnitTypeChain, 0.0, 0.0);
    stray.hitPoints = 2;
    gPlayer.worldX = 1500.0;
    int lost = 0;
    // Over 12 stage frames, the stray 1500 px from the player loses its 2 hit points. The
    // per-frame differences are summed, so losses on any frame count.
    for (int f = 0; f < 12; ++f) {
        gStageFrame = f;
        const int before = stray.hitPoints;
        UpdateUnitType27(6);
        lost += before - stray.hitPoints;
    }
    EXPECT_EQ(lost, 2);
    // At 0 hit points its behaviourType is no longer the chain's.
    EXPECT_NE(stray.behaviourType, UnitTypeChain) << "destroyed at 0";
}

} // namespace

namespace {

// ---- in a running stage ----------------------------------------------------------------------------------------

TEST_F(FamilyTest, StageOneForcesCloseInOnThePlayer)
{
    vqrunner::StageSetup setup;
    setup.stage = 1;
    // The stage is started first, so the spawns below land in a live stage around the player's
    // start point.
    vqrunner::StartStage(setup);
    gEnemyFireEnabled = 1;
    const double px = gPlayer.worldX, py = gPlayer.worldY;
    // A few of each family beside the player, as the waves bring them.
    gSpawnByClassOnly = 0;
    const int wisp = SpawnUnitType3(px + 220.0, py - 120.0, kGamePi, 0, -1);
    const int gunner = SpawnUnitType5(px - 220.0, py + 120.0, 0.0, 0, -1);
    const int tank = SpawnUnitType2(px + 150.0, py + 150.0, 0.0, 0);
    const int jet = SpawnUnitType7(px - 1500.0, py - 300.0, 0.0, 0);
    // The chain spawner takes its position in hundredths of world coordinates, truncated, here
    // offset by +3 and -3 from the player's cell, with a count of 4. It returns 1 on success.
    ASSERT_EQ(SpawnUnitChainType27(TruncToInt(px * 0.01) + 3, TruncToInt(py * 0.01) - 3, 4), 1);
    gSpawnByClassOnly = 1;
    ASSERT_TRUE(wisp >= 0 && gunner >= 0 && tank >= 0 && jet >= 0);
    // The tank's x is kept so the check after the frames can tell that it moved.
    const double tankX = gUnits[tank].worldX;

    // 150 frames of the full stage run, and the canvas is saved as a PNG under dir_.
    for (int f = 0; f < 150; ++f) vqrunner::RunOneFrame();
    KitTestSaveCanvasPng((dir_ + "/stage1_forces.png").c_str());

    EXPECT_EQ(gUnits[wisp].onScreen, 1);
    const UnitRecord& w = gUnits[wisp];
    // Within 0.3 rad, measured against the player's position after the frames.
    EXPECT_LT(std::fabs(AngleDifference(w.heading, AngleToPoint(gPlayer.worldX, gPlayer.worldY, w.worldX, w.worldY))), 0.3)
        << "a tailed wisp in sight heads for the (moving) player";
    EXPECT_EQ(w.speed, 2.0);
    EXPECT_GT(gUnits[wisp].auxTimer, 100) << "its fan rhythm runs while it is seen";
    EXPECT_NE(gUnits[tank].worldX, tankX) << "the tank drives in bursts";
    EXPECT_NE(gUnits[jet].variant, 0) << "the jet has begun its run";
    int tails = 0;
    // Counts the active segmented tails owned by the wisp or the gunner.
    for (const SegmentedTail& t : gSegmentedTails) tails += t.active == 1 && (t.ownerUnit == wisp || t.ownerUnit == gunner);
    EXPECT_GE(tails, 4) << "two tails each (a record reused from a sleeping unit keeps that unit's tails too)";
}

} // namespace
