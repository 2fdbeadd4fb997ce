// Warp-in portals and summon circles: the frame a portal lets its unit through and where that unit heads,
// the scroll and wand by slot parity, the portal gun's turning, bullets, flak and flares, the drift, and the
// portal a summon circle opens.
#include "tests/fx/gunfire_test_support.h"

#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;

class PortalTest : public gunfiretest::GunfireTest {
protected:
    void SetUp() override
    {
        GunfireTest::SetUp();
        gSpawnByClassOnly = 0;
        gFlightSpeed = 0.0;
        gFlightAngle = 0.0;
        gPlayerLeadPoint[0] = gPlayer.worldX;
        gPlayerLeadPoint[1] = gPlayer.worldY;
    }

    // Steps only the slot pass of the effects, as often as asked.
    static void Step(int frames)
    {
        for (int k = 0; k < frames; ++k) UpdateEffects();
    }

    static int LiveUnitsOfType(int type)
    {
        int n = 0;
        for (const UnitRecord& u : gUnits) n += u.alive != 0 && u.behaviourType == type;
        return n;
    }

    static int FastBullets()
    {
        int n = 0;
        for (const FastBullet& b : gFastBullets) n += b.active == 1;
        return n;
    }

    static int FlakShells()
    {
        int n = 0;
        for (const FlakShell& f : gFlakShells) n += f.state == FlakStateFlying;
        return n;
    }
};

TEST_F(PortalTest, APortalLetsItsUnitThroughOnFrame16HeadingForThePlayersLeadPoint)
{
    // The player at (1000, 1000) moves down 2 px a frame past the portal at (1500, 1000).
    PutPlayer(1000.0, 1000.0, 0.0, 2.0);
    gPlayerLeadPoint[0] = 1000.0;
    gPlayerLeadPoint[1] = 1002.0;
    const double d1 = 500.0;
    const double d0 = std::sqrt(500.0 * 500.0 + 2.0 * 2.0);
    const int n = int(d1 * 8.0 / (d1 - d0 + 6.0) * 0.125 + 0.5);
    ASSERT_EQ(n, 83);
    gEffectSlotNext = 5;
    SpawnWarpInEffect(4, 1500.0, 1000.0);
    EXPECT_EQ(gEffectSlots[5].effectType, EffectTypeWarpIn);
    EXPECT_EQ(gEffectSlots[5].timer, 124);
    EXPECT_EQ(gEffectSlots[5].scale, 3.0);
    EXPECT_EQ(gEffectSlotNext, 6);

    Step(124 - 17);
    EXPECT_EQ(gEffectSlots[5].timer, 17);
    EXPECT_EQ(LiveUnitsOfType(3), 0);
    Step(1);
    ASSERT_EQ(LiveUnitsOfType(3), 1) << "the tailed wisp comes through when the timer reads 16";
    for (const UnitRecord& u : gUnits) {
        if (!u.alive || u.behaviourType != 3) continue;
        EXPECT_EQ(u.worldX, 1500.0);
        EXPECT_EQ(u.worldY, 1000.0);
        EXPECT_NEAR(u.heading, std::atan2(2.0 * n, -500.0), 1e-9) << "from the portal toward the lead point";
    }
    // Fading: full opacity and the smallest circle while the timer is above 12, then fading out.
    EXPECT_EQ(gEffectSlots[5].alphaParam, 100);
    EXPECT_EQ(gEffectSlots[5].scale, 1.0);
    Step(4);
    EXPECT_EQ(gEffectSlots[5].timer, 12);
    EXPECT_EQ(gEffectSlots[5].alphaParam, 92);
    Step(11);
    EXPECT_EQ(gEffectSlots[5].effectType, EffectTypeWarpIn);
    Step(1);
    EXPECT_EQ(gEffectSlots[5].effectType, EffectTypeFree) << "cleared when the timer reaches 0";
}

TEST_F(PortalTest, ALeadPointWithNoClosingSpeedLeadsByNothing)
{
    // The player draws away at 7 px a frame (den below 0), then at exactly 6 (den 0, which would divide by
    // zero): no lead, so the wisp heads at the player as it stands, whatever the velocity says.
    for (double away : {7.0, 6.0}) {
        for (UnitRecord& u : gUnits) u = UnitRecord{};
        ResetEffectsForStage(0, 1);
        PutPlayer(1000.0, 1000.0, 0.0, 5.0);
        gPlayerLeadPoint[0] = 1000.0 - away;
        gPlayerLeadPoint[1] = 1000.0;
        SpawnWarpInEffect(2, 1500.0, 1000.0);
        Step(124 - 16);
        int found = 0;
        for (const UnitRecord& u : gUnits) {
            if (!u.alive || u.behaviourType != 7) continue;
            ++found;
            EXPECT_NEAR(std::fabs(u.heading), kPi, 1e-6) << "away " << away;
        }
        EXPECT_EQ(found, 1) << "away " << away;
    }
    // A closing speed of a hair would put the lead past the int range; it is held, and the unit still comes.
    for (UnitRecord& u : gUnits) u = UnitRecord{};
    ResetEffectsForStage(0, 1);
    PutPlayer(1000.0, 1000.0, 0.0, 1e-12);
    gPlayerLeadPoint[0] = 1000.0 - 6.0 + 1e-10;
    gPlayerLeadPoint[1] = 1000.0;
    gDarknessLevel = 50;
    SpawnWarpInEffect(2, 1500.0, 1000.0);
    Step(124 - 16);
    EXPECT_EQ(LiveUnitsOfType(7), 1);
}

TEST_F(PortalTest, KindFiveDropsAScrollOnAnEvenSlotAndAWandOnAnOddOne)
{
    gFlightAngle = 2.7; // the heading is the flight angle cut to whole radians
    gEffectSlotNext = 12;
    SpawnWarpInEffect(5, 300.7, 400.2);
    SpawnWarpInEffect(5, 600.0, 400.0);
    Step(124 - 16);
    int scrolls = 0, wands = 0;
    for (const UnitRecord& u : gUnits) {
        if (!u.alive) continue;
        if (u.behaviourType == 39) {
            ++scrolls;
            EXPECT_EQ(u.worldX, 300.0);
            EXPECT_EQ(u.worldY, 400.0);
            EXPECT_EQ(u.heading, 2.0);
            EXPECT_EQ(u.stateTimer, -46);
        }
        if (u.behaviourType == 38) {
            ++wands;
            EXPECT_EQ(u.variant, 1);
        }
    }
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(wands, 1);
}

TEST_F(PortalTest, APortalRidesWithThePlayersFlightUnlessItOnlyAnimates)
{
    gFlightSpeed = 4.0;
    gFlightAngle = kPi / 2;
    SpawnWarpInEffect(6, 100.0, 100.0);
    SpawnWarpInEffect(uint8_t(-3), 100.0, 100.0);
    Step(10);
    EXPECT_NEAR(gEffectSlots[0].worldY, 100.0 + 10 * 0.5 * 4.0, 1e-9);
    EXPECT_EQ(gEffectSlots[1].worldY, 100.0) << "a negative kind neither drifts";
    EXPECT_EQ(gFragmentCount, 0) << "kinds above 5 and negative kinds shed no fragments";

    gFlightSpeed = 0.0;
    ResetEffectsForStage(0, 1);
    SpawnWarpInEffect(1, 100.0, 100.0);
    Step(10);
    EXPECT_EQ(gEffectSlots[0].worldY, 100.0) << "a standing player: no drift";
    EXPECT_EQ(gFragmentCount, 10);
}

TEST_F(PortalTest, ThePortalGunTurnsFiresEveryThirdFrameAndSendsFlakAt60_48And36)
{
    // The player due east of the portal; a normal portal never aims directly and turns from angle 0.
    SpawnWarpInEffect(0, 700.0, 1000.0);
    const EffectSlot& p = gEffectSlots[0];
    Step(1);
    EXPECT_EQ(p.timer, 123);
    EXPECT_EQ(FastBullets(), 1) << "123 is a multiple of 3";
    // The player lies at angle 0 from the portal: the lead difference is 0, not negative, so the gun turns +.
    EXPECT_NEAR(p.angle, 0.05, 1e-12);
    Step(123 - 65);
    EXPECT_EQ(p.timer, 65);
    EXPECT_EQ(FastBullets(), 20) << "123, 120, ..., 66";
    EXPECT_EQ(FlakShells(), 0);
    Step(65 - 36);
    EXPECT_EQ(FastBullets(), 20);
    EXPECT_EQ(FlakShells(), 3) << "60, 48 and 36";
}

TEST_F(PortalTest, WithFireOffThePortalGunStillShootsButItsFlakIsOnlyFlares)
{
    gEnemyFireEnabled = 0;
    SpawnWarpInEffect(0, 700.0, 1000.0);
    std::vector<int> flareFrames;
    for (int k = 0; k < 124; ++k) {
        const int next = gSmallFlareNext;
        Step(1);
        if (gSmallFlareNext != next) {
            EXPECT_EQ(gSmallFlares[next].angle, 99.0);
            flareFrames.push_back(gEffectSlots[0].timer);
        }
    }
    EXPECT_EQ(FastBullets(), 20);
    EXPECT_EQ(FlakShells(), 0);
    EXPECT_EQ(flareFrames, (std::vector<int>{60, 48, 36}));
}

TEST_F(PortalTest, TheLongPortalAimsAtThePlayerAt124ThenTurns)
{
    PutPlayer(1000.0, 1000.0, 0.0, 0.0);
    gEffectSlotNext = 3;
    SpawnWarpInEffectLong(1000.0, 1500.0);
    const EffectSlot& p = gEffectSlots[3];
    EXPECT_EQ(p.frame, 1);
    EXPECT_EQ(p.timer, 180);
    EXPECT_EQ(p.subKind, 0);
    Step(55);
    EXPECT_EQ(p.angle, 0.0);
    EXPECT_EQ(FastBullets(), 0);
    Step(1);
    EXPECT_EQ(p.timer, 124);
    EXPECT_NEAR(p.angle, -kPi / 2, 1e-12) << "straight up at the player";
}

TEST_F(PortalTest, ASummonCircleOpensItsPortalOnFrame4)
{
    struct Case {
        int kindAndMode;
        int timer;
        int8_t kind;
    } cases[] = {{0, 180, 0}, {3, 124, 3}, {130, 124, -126}};
    for (const Case& c : cases) {
        ResetEffectsForStage(0, 1);
        SpawnEffectType31(1, c.kindAndMode, 500.0, 600.0, 100.5, 200.9);
        const EffectSlot& s = gEffectSlots[0];
        EXPECT_EQ(s.effectType, EffectTypeSummonCircle);
        EXPECT_EQ(s.paramA, 100);
        EXPECT_EQ(s.paramB, 200);
        Step(19);
        EXPECT_EQ(gEffectSlots[1].effectType, EffectTypeFree);
        Step(1);
        const EffectSlot& p = gEffectSlots[1];
        ASSERT_EQ(p.effectType, EffectTypeWarpIn) << c.kindAndMode;
        // The portal's slot comes after the circle's: the same slot pass gives it its first step.
        EXPECT_EQ(p.timer, c.timer - 1) << c.kindAndMode;
        EXPECT_EQ(int8_t(p.subKind), c.kind) << c.kindAndMode;
        EXPECT_EQ(p.frame, 1) << "the circle's model variant";
        Step(4);
        EXPECT_EQ(s.effectType, EffectTypeFree) << "the circle ends at 0, four frames after";
        EXPECT_EQ(p.effectType, EffectTypeWarpIn);
    }
    // The last, kind -126, only fades: no fragments, no drift.
    gFlightSpeed = 3.0;
    Step(20);
    EXPECT_EQ(gFragmentCount, 0);
    EXPECT_EQ(gEffectSlots[1].worldX, 500.0);
}

} // namespace
