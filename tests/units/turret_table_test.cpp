// The capital ships' guns by their firing table: every turret kind's cycle, the frames it fires on, what it
// fires and how far it reaches; the frigate core's laser, the laser turret and the protector's main laser; and
// the arm-wielding Brond's wreck thrown away from the player.
#include "tests/units/capital_ship_support.h"

#include "fx/effects.h"
#include "fx/fx_local.h"
#include "units/units_local.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using unitstest::CapitalShipWorldTest;
using unitstest::kShipX;
using unitstest::kShipY;

// What a frame of a turret put into the world: which pool and how many.
struct Shot {
    int update; // the update of the run, 0 first
    char pool;  // 'M' missile, 'F' flak shell, 'R' fast round, 'B' bullet, 'L' laser
    int count;
    bool operator==(const Shot&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Shot& s)
{
    return os << "{" << s.update << " " << s.pool << "x" << s.count << "}";
}

int RingAdvance(int before, int after, int size) { return (after - before + size) % size; }

int LiveLasers()
{
    int n = 0;
    for (const UnitLaser& l : gUnitLasers) n += l.state != LaserStateFree;
    return n;
}

class TurretTableTest : public CapitalShipWorldTest {
protected:
    // Runs `updates` frames of `step` and lists what each frame put into the projectile pools.
    template <typename Step> static std::vector<Shot> Record(int updates, Step step)
    {
        std::vector<Shot> shots;
        for (int n = 0; n < updates; ++n) {
            const int missiles = gMissileNext, flak = gFlakNext, rounds = gFastBulletNext;
            const int bullets = gEnemyBulletNext, lasers = LiveLasers();
            step();
            if (int c = RingAdvance(missiles, gMissileNext, kEnemyMissileCount)) shots.push_back({n, 'M', c});
            if (int c = RingAdvance(flak, gFlakNext, kFlakShellCount)) shots.push_back({n, 'F', c});
            if (int c = RingAdvance(rounds, gFastBulletNext, kFastBulletCount)) shots.push_back({n, 'R', c});
            if (int c = RingAdvance(bullets, gEnemyBulletNext, kEnemyBulletCount)) shots.push_back({n, 'B', c});
            if (int c = LiveLasers() - lasers) shots.push_back({n, 'L', c});
        }
        return shots;
    }

    // The same frames each cycle: `frames` of a cycle `period` updates long, `cycles` times over.
    static std::vector<Shot> Cycles(std::vector<int> frames, int period, int cycles, char pool, int count)
    {
        std::vector<Shot> shots;
        for (int c = 0; c < cycles; ++c)
            for (int f : frames) shots.push_back({c * period + f, pool, count});
        return shots;
    }

    static void PutPlayer(const UnitRecord& from, double angle, double distance)
    {
        gPlayer.worldX = from.worldX + distance * std::cos(angle);
        gPlayer.worldY = from.worldY + distance * std::sin(angle);
    }
};

// The fast-round and burst guns: frame 0 of a cycle fires, the reload pause follows it, then frames 1..89;
// they fire every fifth frame below `below`.
std::vector<Shot> GunCycles(int pause, int below, int cycles)
{
    std::vector<Shot> shots;
    for (int c = 0; c < cycles; ++c) {
        const int start = c * (90 + pause);
        shots.push_back({start, 'R', 1});
        for (int f = 5; f < below; f += 5) shots.push_back({start + pause + f, 'R', 1});
    }
    return shots;
}

std::vector<int> Every(int step, int from, int below)
{
    std::vector<int> frames;
    for (int f = from; f < below; f += step) frames.push_back(f);
    return frames;
}

TEST_F(TurretTableTest, EachTurretKindFiresOnItsCycleWithinItsReach)
{
    struct Row {
        const char* name;
        int slot;          // frigate turret record after the hull
        int drawKind;      // -1 keeps the mount's
        int typeValue;     // 100 keeps the mount's
        int difficulty;
        bool offScreen;
        int startTimer;    // the cycle frame before the first update
        double reach;      // 0: the kind has no reach test
        int updates;
        std::vector<Shot> expected;
    };
    const Row rows[] = {
        {"heavy flak gun (66)", 4, 66, 100, DifficultyNormal, false, 139, 2000.0, 281, Cycles({8}, 140, 2, 'F', 1)},
        {"heavy flak gun (101)", 4, 101, 100, DifficultyNormal, false, 139, 2000.0, 281, Cycles({8}, 140, 2, 'F', 1)},
        {"limited heavy flak gun (69)", 1, -1, 100, DifficultyNormal, false, 139, 2000.0, 281,
         Cycles({8}, 140, 2, 'F', 1)},
        {"missile battery (70)", 2, -1, 100, DifficultyNormal, false, 959, 3000.0, 1060,
         Cycles({8, 98}, 960, 2, 'M', 3)},
        {"missile launcher (71)", 6, -1, 100, DifficultyNormal, false, 743, 3000.0, 860,
         Cycles({0, 55, 110}, 744, 2, 'M', 1)},
        {"plate (73)", 4, 73, 100, DifficultyNormal, false, 0, 0.0, 300, {}},
        {"tracer gun (1)", 5, -1, 100, DifficultyNormal, false, 53, 0.0, 108, Cycles(Every(4, 0, 31), 54, 2, 'R', 1)},
        {"tracer gun for negative angles (11)", 5, -1, 11, DifficultyNormal, false, 53, 0.0, 108,
         Cycles(Every(4, 0, 31), 54, 2, 'R', 1)},
        // The volley leaves at counts 1, 16 and 32; the counter returns to 0 above 800 - 200 x difficulty.
        {"timed-missile launcher (2), normal", 4, -1, 2, DifficultyNormal, false, 0, 1200.0, 640,
         Cycles({0, 15, 31}, 601, 2, 'M', 1)},
        {"timed-missile launcher (2), hard", 4, -1, 2, DifficultyHard, false, 0, 1200.0, 440,
         Cycles({0, 15, 31}, 401, 2, 'M', 1)},
        // Frames 0..60 in fives (0..50 on easy), then the reload pause of 60 - 30 x difficulty.
        {"fast-round gun (3), easy", 4, -1, 3, DifficultyEasy, false, 89, 0.0, 300, GunCycles(60, 51, 2)},
        {"fast-round gun (3), normal", 4, -1, 3, DifficultyNormal, false, 89, 0.0, 240, GunCycles(30, 61, 2)},
        {"fast-round gun (3), hard", 4, -1, 3, DifficultyHard, false, 89, 0.0, 180, GunCycles(0, 61, 2)},
        {"burst gun (-1), normal", 3, -1, 100, DifficultyNormal, false, 89, 0.0, 240, GunCycles(30, 61, 2)},
        {"burst gun (-1), very hard", 3, -1, 100, DifficultyVeryHard, false, 89, 0.0, 180, GunCycles(0, 61, 2)},
        // Frame 16 of 0..854 - 100 x difficulty, while fewer than two of its missiles fly.
        {"missile pod (-4), normal", 4, -1, -4, DifficultyNormal, true, 854 - 100, 4000.0, 1600,
         Cycles({16}, 755, 2, 'M', 1)},
        {"missile pod (-4), hard", 4, -1, -4, DifficultyHard, true, 854 - 200, 1400.0, 700, Cycles({16}, 655, 1, 'M', 2)},
    };
    for (const Row& row : rows) {
        for (bool beyond : {false, true}) {
            if (beyond && row.reach == 0.0) continue;
            PrepareStageUnits(0, 0);
            ResetEnemyMissiles(0);
            gDifficultyCode = row.difficulty;
            const int hull = SpawnShipType65(kShipX, kShipY, kGamePi);
            ASSERT_GE(hull, 0);
            const int unit = hull + row.slot;
            UnitRecord& t = gUnits[unit];
            if (row.drawKind >= 0) t.drawKind = uint8_t(row.drawKind);
            if (row.typeValue != 100) t.typeValue = row.typeValue;
            t.onScreen = row.offScreen ? 0 : 1;
            t.stateTimer = row.startTimer;
            t.auxTimer = 0;
            const double distance = row.reach == 0.0 ? 800.0 : row.reach + (beyond ? 5.0 : -5.0);
            // The player where the gun already points, so the aim never holds the fire back.
            PutPlayer(t, t.steerTargetX, distance);
            const std::vector<Shot> shots = Record(row.updates, [&] { UpdateUnitType80(unit); });
            if (beyond) {
                // The hard pod fires one missile beyond 1400 px as long as the player is within 4000.
                const bool hardPod = row.typeValue == -4 && row.difficulty == DifficultyHard;
                EXPECT_EQ(shots, hardPod ? Cycles({16}, 655, 2, 'M', 1) : std::vector<Shot>{})
                    << row.name << " with the player " << distance << " px away";
            } else {
                EXPECT_EQ(shots, row.expected) << row.name;
            }
        }
    }
}

TEST_F(TurretTableTest, TheBatterySpreadsThreeMissilesAndTheBurstGunAlternatesBarrels)
{
    const int hull = SpawnShipType65(kShipX, kShipY, kGamePi);
    UnitRecord& battery = gUnits[hull + 2];
    battery.stateTimer = 7;
    PutPlayer(battery, battery.steerTargetX, 1000.0);
    const int first = gMissileNext;
    UpdateUnitType80(hull + 2);
    const double aim = battery.steerTargetX;
    const double spread[] = {-0.3, 0.0, 0.3};
    for (int k = 0; k < 3; ++k) {
        const EnemyMissile& m = gEnemyMissiles[first + k];
        EXPECT_DOUBLE_EQ(m.heading, aim + spread[k]) << k;
        EXPECT_NEAR(m.worldX, battery.worldX + 20.0 * std::cos(aim + spread[k]), 1e-9) << "20 px out";
        EXPECT_NEAR(m.worldY, battery.worldY + 20.0 * std::sin(aim + spread[k]), 1e-9) << "20 px out";
        EXPECT_EQ(m.launchKind, 0);
        EXPECT_EQ(m.guidance, MissileGuidanceLaunch) << "shape 0";
    }

    // Two barrels, 0.2 rad either side of the aim: the left on even frames, the right on odd ones.
    UnitRecord& burst = gUnits[hull + 3];
    burst.stateTimer = 89;
    PutPlayer(burst, burst.steerTargetX, 800.0);
    std::vector<FastBullet> rounds;
    for (int n = 0; n < 80 && rounds.size() < 2; ++n) {
        const int before = gFastBulletNext;
        UpdateUnitType80(hull + 3);
        if (gFastBulletNext != before) rounds.push_back(gFastBullets[before]);
    }
    ASSERT_EQ(rounds.size(), 2u);
    const double a = burst.steerTargetX;
    for (int k = 0; k < 2; ++k) {
        const double barrel = a + (k == 0 ? 0.2 : -0.2); // frames 0 and 5
        EXPECT_NEAR(rounds[k].worldX, burst.worldX + 27.75 * std::cos(barrel) + 18.5 * std::cos(a), 1e-9) << k;
        EXPECT_NEAR(rounds[k].worldY, burst.worldY + 27.75 * std::sin(barrel) + 18.5 * std::sin(a), 1e-9) << k;
        EXPECT_DOUBLE_EQ(rounds[k].angle, a);
        EXPECT_EQ(rounds[k].life, 96);
    }
}

TEST_F(TurretTableTest, FrigateCoreFiresItsLaserAtFrame50WithinReachOrRestartsWhenOffAim)
{
    struct Case {
        double distance;
        double aimError; // of the core's gun from the player at the start
        std::vector<Shot> expected;
        const char* rule;
    };
    const Case cases[] = {
        {2790.0, 0.0, {{50, 'L', 1}, {302, 'L', 1}}, "a laser at frame 50 of every 252-frame cycle"},
        {2810.0, 0.0, {}, "beyond 2800 px it holds"},
    };
    for (const Case& c : cases) {
        PrepareStageUnits(0, 0);
        ResetUnitLasers();
        const int hull = SpawnShipType65(kShipX, kShipY, kGamePi);
        UnitRecord& core = gUnits[hull];
        core.stateTimer = 251;
        PutPlayer(core, core.steerTargetX + c.aimError, c.distance);
        // Lasers are freed each frame so that every shot counts, whatever the record pool holds.
        std::vector<Shot> fired;
        for (int n = 0; n < 310; ++n) {
            UpdateUnitType65(hull);
            if (LiveLasers() > 0) fired.push_back({n, 'L', LiveLasers()});
            ResetUnitLasers();
        }
        EXPECT_EQ(fired, c.expected) << c.rule;
    }

    // 1.5 rad off: the turn of at most 0.03 a frame cannot close it by frame 40, so the cycle starts over.
    PrepareStageUnits(0, 0);
    const int hull = SpawnShipType65(kShipX, kShipY, kGamePi);
    UnitRecord& core = gUnits[hull];
    core.stateTimer = 251;
    PutPlayer(core, core.steerTargetX + 1.5, 2000.0);
    for (int n = 0; n <= 40; ++n) UpdateUnitType65(hull);
    EXPECT_EQ(core.stateTimer, 0);
    for (int n = 41; n <= 60; ++n) UpdateUnitType65(hull);
    EXPECT_EQ(LiveLasers(), 0) << "no laser at the old frame 50";
}

TEST_F(TurretTableTest, LaserTurretChargesWhenOnAimWithin4200)
{
    struct Case {
        double distance;
        double aimError;
        std::vector<Shot> expected;
        const char* rule;
    };
    // From frame 0 the turret turns 0.02 rad a frame; within 0.02 it jumps to frame 50 and charges.
    const Case cases[] = {
        {4190.0, 0.0, {{0, 'L', 1}, {142, 'L', 1}}, "on aim: frame 0 jumps to 50, then every 192 frames"},
        {4210.0, 0.0, {}, "beyond 4200 px it never charges"},
        {3000.0, 0.31, {{15, 'L', 1}, {157, 'L', 1}}, "0.31 rad off: 15 turns of 0.02 bring it within 0.02"},
    };
    for (const Case& c : cases) {
        PrepareStageUnits(0, 0);
        ResetUnitLasers();
        UnitRecord& u = gUnits[20];
        ResetUnit(20);
        u.alive = 1;
        u.behaviourType = UnitTypeLaserTurret;
        u.worldX = kShipX;
        u.worldY = kShipY;
        u.steerTargetX = 1.0;
        u.stateTimer = 191;
        PutPlayer(u, 1.0 + c.aimError, c.distance);
        std::vector<Shot> fired;
        for (int n = 0; n < 200; ++n) {
            UpdateUnitType64(20);
            if (LiveLasers() > 0) fired.push_back({n, 'L', LiveLasers()});
            ResetUnitLasers();
        }
        EXPECT_EQ(fired, c.expected) << c.rule;
    }
}

TEST_F(TurretTableTest, ProtectorMainLaserChargesFrom190PxOutAndRestsBetweenShots)
{
    struct Case {
        int difficulty;
        int period; // from one charge to the next: the counter runs from 61 to 380 + 42 x difficulty
    };
    for (const Case c : {Case{DifficultyEasy, 320}, Case{DifficultyNormal, 362}, Case{DifficultyVeryHard, 446}}) {
        PrepareStageUnits(0, 0);
        ResetUnitLasers();
        gDifficultyCode = c.difficulty;
        const int hull = SpawnShipType70(12, kShipX, kShipY, 0.0, 1, -1);
        ASSERT_GE(hull, 0);
        UnitRecord& h = gUnits[hull];
        h.variant = 1; // held in place: no steering
        PutPlayer(h, h.steerTargetX, 3000.0);
        std::vector<int> charges;
        for (int n = 0; n < 2 * c.period + 10; ++n) {
            gUnits[hull].worldX = kShipX;
            gUnits[hull].worldY = kShipY;
            UpdateUnitType70(hull);
            for (const UnitLaser& l : gUnitLasers) {
                if (l.state == LaserStateFree) continue;
                charges.push_back(n);
                EXPECT_EQ(l.muzzleOffset, 190);
                EXPECT_NEAR(l.muzzleX, h.worldX + 190.0 * std::cos(l.angle), 1e-9);
                EXPECT_EQ(h.auxTimer, 61);
            }
            ResetUnitLasers();
            EXPECT_GE(h.steerTargetX, 2.0);
            EXPECT_LE(h.steerTargetX, 3.2);
        }
        ASSERT_GE(charges.size(), 3u) << "difficulty " << c.difficulty;
        EXPECT_EQ(charges[0], 3) << "the first counter value that is a multiple of 4";
        EXPECT_EQ(charges[1] - charges[0], c.period) << "difficulty " << c.difficulty;
        EXPECT_EQ(charges[2] - charges[1], c.period) << "difficulty " << c.difficulty;
    }

    // Beyond 4000 px the main laser never charges.
    PrepareStageUnits(0, 0);
    ResetUnitLasers();
    const int hull = SpawnShipType70(12, kShipX, kShipY, 0.0, 1, -1);
    gUnits[hull].variant = 1;
    PutPlayer(gUnits[hull], gUnits[hull].steerTargetX, 4010.0);
    for (int n = 0; n < 400; ++n) {
        UpdateUnitType70(hull);
        ASSERT_EQ(LiveLasers(), 0) << n;
    }
}

TEST_F(TurretTableTest, ABrondWreckFliesAwayFromThePlayerAtThree)
{
    // Whatever its own heading and speed, the body's wreck leaves at 3 along the line from the player.
    struct Case {
        double dx, dy, heading, speed;
    };
    for (const Case c : {Case{300.0, 0.0, kGamePi, 5.0}, Case{-200.0, -200.0, 0.3, 0.0}, Case{0.0, 500.0, -1.0, 12.0}}) {
        ResetUnit(7);
        UnitRecord& b = gUnits[7];
        b.alive = 1;
        b.behaviourType = UnitTypeBrond;
        b.drawKind = UnitDrawKindBrondBody;
        b.worldX = gPlayer.worldX + c.dx;
        b.worldY = gPlayer.worldY + c.dy;
        b.heading = c.heading;
        b.speed = c.speed;
        b.hitPoints = 10;
        DamageUnit(7, 40, 0, 0, 99.0);
        EXPECT_EQ(DestroyUnit(7, 1), 0);
        const double away = std::atan2(c.dy, c.dx);
        EXPECT_EQ(b.behaviourType, UnitTypeWreck);
        EXPECT_DOUBLE_EQ(b.speed, 3.0);
        EXPECT_NEAR(b.velocityX, 3.0 * std::cos(away), 1e-9) << c.dx << "," << c.dy;
        EXPECT_NEAR(b.velocityY, 3.0 * std::sin(away), 1e-9) << c.dx << "," << c.dy;
    }
}

} // namespace
