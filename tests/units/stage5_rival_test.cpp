// The stage 5 rival: its set-up, the blade guard by hit direction and cooldown, the waiting state, the warp
// strike through the player and what follows it, the rivals' duel (clash and parted clash) and the strike
// at another unit.
#include "fx/effects.h"
#include "player/player.h"
#include "stage/stage.h"
#include "tests/shell/ingame_test_support.h"
#include "units/units_local.h"

#include <cmath>

namespace {

using ingametest::GameTest;

constexpr int kRival = 3;
constexpr int kOther = 1;

class Stage5RivalTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        PrepareStageUnits(0, 0);
        for (int i = 0; i < kUnitCount; ++i) ResetUnit(i);
        gStageNumber = 5;
        gDifficultyCode = DifficultyNormal;
        gUnitSpeedFactor = 1.0;
        gEnemyFireEnabled = 1;
        gInvulnerableTicks = 0;
        gSlowdownRequest = 0;
        gSkipNextIndicator = 0;
        gSpawnByClassOnly = 0;
        gStageTargetsLeft = 0;
        gPlayerVelocity[0] = gPlayerVelocity[1] = 0.0;
        gShieldStates[0] = gShieldStates[1] = ShieldStateIdle;
        gShields[0].worldX = gShields[0].worldY = -9000.0;
        gPlayer = PlayerPose{9000, 9000, 0.0, 0.0, 0.0};
        for (auto& c : gStageCounters) c = 0;
    }

    // Records 0 and 1 taken, so that the set-up finds record 2 free first.
    static void SetUpRivals()
    {
        gUnits[0].alive = 1;
        gUnits[1].alive = 1;
        SetUpStage5Rivals();
        gUnits[kRival].maxHitPoints = gUnits[kRival].hitPoints;
    }

    static PilotRecord& RivalPilot() { return gPilots[gUnits[kRival].pilotIndex]; }

    // The recurring rival in record 1 with pilot record 0, as on stage 5.
    static void PlaceOtherRival(double x, double y)
    {
        SpawnRivalType78(0, 0);
        UnitRecord& o = gUnits[kOther];
        o.worldX = x;
        o.worldY = y;
        o.hitPoints = 2600;
    }
};

TEST_F(Stage5RivalTest, SetUpPlacesTheBladeAndTheWaitingRivalByDifficulty)
{
    const struct {
        DifficultyCode code;
        int hitPoints;
    } cases[] = {{DifficultyEasy, 1500}, {DifficultyNormal, 1600}, {DifficultyHard, 1700}, {DifficultyVeryHard, 1700}};
    for (const auto& c : cases) {
        for (int i = 0; i < kUnitCount; ++i) ResetUnit(i);
        gStageTargetsLeft = 0;
        gRivalGuardCount = 9;
        gRivalGuardMarks[2] = 5;
        gDifficultyCode = c.code;
        SetUpRivals();
        const UnitRecord& u = gUnits[kRival];
        EXPECT_EQ(u.hitPoints, c.hitPoints);
        EXPECT_EQ(u.behaviourType, UnitTypeStage5Rival);
        EXPECT_EQ(u.variant, 99);
        EXPECT_EQ(u.drawKind, UnitDrawKindStage5Rival);
        EXPECT_EQ(u.scoreValue, 4000000);
        EXPECT_EQ(u.historyEnabled, 1);
        EXPECT_EQ(u.worldX, 5000.0);
        EXPECT_EQ(u.pilotIndex, 1);
        EXPECT_EQ(gPilots[1].rivalId, 3);
        EXPECT_EQ(gPilots[1].hitPoints, 100);
        EXPECT_EQ(gPilots[1].ownerUnit, kRival);
        const UnitRecord& b = gUnits[2];
        EXPECT_EQ(b.behaviourType, UnitTypeBladeTwin);
        EXPECT_EQ(b.parentUnit, kRival);
        EXPECT_EQ(b.drawKind, UnitDrawKindRivalModel);
        EXPECT_EQ(b.slotClass, 7);
        EXPECT_EQ(b.targetable, 0);
        EXPECT_EQ(gStageTargetsLeft, 1);
        EXPECT_EQ(gRivalGuardCount, 0);
        EXPECT_EQ(gRivalGuardMarks[2], 0);
    }

    // When record 2 is not the first free record nothing is placed.
    for (int i = 0; i < kUnitCount; ++i) ResetUnit(i);
    gUnits[0].alive = 1;
    SetUpStage5Rivals();
    EXPECT_EQ(gUnits[kRival].alive, 0);
    EXPECT_EQ(gUnits[1].alive, 0);
}

TEST_F(Stage5RivalTest, BladeGuardsAReadyDirectionThenLetsTheCooldownAndOtherDirectionsThrough)
{
    SetUpRivals();
    UnitRecord& u = gUnits[kRival];
    u.speed = 4.0;
    const int hp = u.hitPoints;

    // Source 5 is direction 1, ready at the start: the whole hit is cancelled.
    DamageUnit(kRival, 10, 5, 1, 0.7);
    EXPECT_EQ(u.hitPoints, hp);
    EXPECT_EQ(RivalPilot().hitPoints, 100);
    EXPECT_EQ(gRivalGuardMarks[0], 60);
    EXPECT_EQ(gRivalGuardMarks[1], 0);
    EXPECT_EQ(gRivalGuardMarks[2], 60);
    EXPECT_EQ(gRivalGuardMarks[3], 30);
    EXPECT_EQ(gRivalGuardCooldown, 5) << "6 - the normal difficulty's index";
    EXPECT_EQ(gRivalGuardCount, 1);
    EXPECT_EQ(gSkipNextIndicator, 1);
    EXPECT_DOUBLE_EQ(RivalPilot().swingBaseAngle, 0.7);
    EXPECT_DOUBLE_EQ(u.speed, 3.6);

    // Within the cooldown the same direction lands (the barrier takes it).
    DamageUnit(kRival, 10, 1, 1, 0.0);
    EXPECT_EQ(RivalPilot().hitPoints, 85);
    EXPECT_EQ(gRivalGuardCooldown, 4);
    EXPECT_EQ(gRivalGuardCount, 1);

    // After the cooldown a direction whose mark is not ready lands and becomes the ready one.
    gRivalGuardCooldown = 0;
    DamageUnit(kRival, 10, 2, 1, 0.0);
    EXPECT_EQ(RivalPilot().hitPoints, 70);
    EXPECT_EQ(gRivalGuardMarks[2], 0);
    EXPECT_EQ(gRivalGuardMarks[1], 60);
    EXPECT_EQ(gRivalGuardCount, 1);
    DamageUnit(kRival, 10, 6, 1, 0.0);
    EXPECT_EQ(RivalPilot().hitPoints, 70);
    EXPECT_EQ(gRivalGuardCount, 2);

    // A broken barrier guards nothing.
    gRivalGuardCooldown = 0;
    RivalPilot().hitPoints = -700;
    DamageUnit(kRival, 10, 2, 1, 0.0);
    EXPECT_EQ(u.hitPoints, hp - 10);
    EXPECT_EQ(gRivalGuardCount, 2);
}

TEST_F(Stage5RivalTest, GuardMarksCountDownToReady)
{
    gRivalGuardMarks[0] = 2;
    gRivalGuardMarks[3] = 0;
    TickRivalGuardMarks();
    EXPECT_EQ(gRivalGuardMarks[0], 1);
    EXPECT_EQ(gRivalGuardMarks[3], 0);
}

TEST_F(Stage5RivalTest, WaitingRivalHoldsItsHitPointsAndKeepsItsDistance)
{
    SetUpRivals();
    UnitRecord& u = gUnits[kRival];
    u.worldX = gPlayer.worldX + 200.0; // within 300 px: it backs away
    u.worldY = gPlayer.worldY;
    u.speed = 0.0;
    u.hitPoints = 5;
    for (int f = 0; f < 60; ++f) UpdateStage5Rival(kRival);
    EXPECT_EQ(u.hitPoints, u.maxHitPoints);
    EXPECT_EQ(u.variant, 99);
    EXPECT_GT(u.worldX, gPlayer.worldX + 200.0) << "backed away from the player";
    EXPECT_LT(u.speed, 0.0);

    u.worldX = gPlayer.worldX + 2000.0; // afar it closes in, at most at 6
    u.speed = 5.95;
    UpdateStage5Rival(kRival);
    UpdateStage5Rival(kRival);
    EXPECT_DOUBLE_EQ(u.speed, 6.0);
    EXPECT_LT(u.worldX, gPlayer.worldX + 2000.0);
}

TEST_F(Stage5RivalTest, WarpStrikeGoesThroughInTenRecordedStepsAndRecoversAfter49Frames)
{
    SetUpRivals();
    UnitRecord& u = gUnits[kRival];
    u.variant = 0;
    u.worldX = 8000.0;
    u.worldY = 9000.0;
    RivalPilot().spriteSide = 1;
    WarpStrikeStage5Rival(kRival, 9000.0, 9000.0);
    EXPECT_NEAR(u.worldX, 9000.0, 1e-9);
    for (int k = 0; k < 10; ++k) EXPECT_NEAR(u.historyX[k], 9000.0 - 100.0 * k, 1e-9) << "history entry " << k;
    EXPECT_EQ(u.variant, 14);
    EXPECT_DOUBLE_EQ(u.speed, 12.0);
    EXPECT_EQ(gSlowdownRequest, 156);
    EXPECT_EQ(gInvulnerableTicks, 2);
    EXPECT_EQ(gRivalStrikeFacing, 44);
    EXPECT_EQ(RivalPilot().spriteSide, 0);
    EXPECT_NEAR(RivalPilot().swingBaseAngle, 0.6 * kGamePi, 1e-12) << "+0.6 pi from an odd side";

    // Only the stage 5 rival warps.
    gUnits[kOther].behaviourType = UnitTypeRival;
    gUnits[kOther].pilotIndex = 0;
    gUnits[kOther].worldX = 100.0;
    WarpStrikeStage5Rival(kOther, 9000.0, 9000.0);
    EXPECT_EQ(gUnits[kOther].worldX, 100.0);

    for (int t = 1; t < 49; ++t) RunStage5RivalAfterWarp(kRival);
    EXPECT_EQ(u.variant, 14);
    EXPECT_LT(u.speed, 12.0 * std::pow(0.95, 35)) << "slowing from frame 13";
    RunStage5RivalAfterWarp(kRival);
    EXPECT_EQ(u.variant, 0);
    EXPECT_EQ(u.stateTimer, 0);
}

TEST_F(Stage5RivalTest, WarpStrikeOnlyWhenTheBladeHitsThePlayer)
{
    SetUpRivals();
    UnitRecord& u = gUnits[kRival];
    u.variant = 0;
    u.onScreen = 1;
    u.worldX = gPlayer.worldX + 100.0;
    u.worldY = gPlayer.worldY;
    ExtendStage5RivalMelee(kRival, u.pilotIndex);
    EXPECT_EQ(u.variant, 14) << "within the extended reach of 140 px on normal";
    EXPECT_EQ(RivalPilot().meleeArmed, 0);

    u.variant = 0;
    u.worldX = gPlayer.worldX + 100.0;
    RivalPilot().hitPoints = 0; // a broken barrier makes no extended strike
    ExtendStage5RivalMelee(kRival, u.pilotIndex);
    EXPECT_EQ(u.variant, 0);
}

TEST_F(Stage5RivalTest, DuelClashHurtsBothRivalsAndAPartedClashBouncesThemApart)
{
    SetUpRivals();
    gPlayer.worldX = 9000.0; // f = 0: a clash needs the counter at 1 or less
    UnitRecord& u = gUnits[kRival];
    u.worldX = 9000.0;
    u.worldY = 9500.0;
    u.targetClass = 2;
    u.variant = 0;
    PlaceOtherRival(9050.0, 9500.0);
    const int hp = u.hitPoints;

    UpdateStage5Rival(kRival);
    EXPECT_EQ(u.hitPoints, hp - 40);
    EXPECT_EQ(gUnits[kOther].hitPoints, 2600 - 20);
    EXPECT_EQ(gRivalDuelCounter, 1);
    EXPECT_EQ(gRivalStrikeFacing, 44);
    EXPECT_EQ(u.variant, 4) << "knocked back";
    EXPECT_EQ(gUnits[kOther].variant, 4);
    EXPECT_EQ(gPilots[0].swingTimer, 150) << "the other rival swings";

    // The counter above f + 1 parts them instead: no damage, the counter goes to -60.
    gRivalDuelCounter = 2;
    u.variant = 0;
    gUnits[kOther].variant = 0;
    u.worldX = 9000.0;
    gUnits[kOther].worldX = 9050.0;
    u.worldY = gUnits[kOther].worldY = 9500.0;
    RivalPilot().poseCode = -120;
    gPilots[0].poseCode = -120;
    UpdateStage5Rival(kRival);
    EXPECT_EQ(u.hitPoints, hp - 40);
    EXPECT_EQ(gRivalDuelCounter, -60);
    EXPECT_EQ(RivalPilot().poseCode, 96);
    EXPECT_EQ(gPilots[0].poseCode, 96);

    // Without enemy fire a clash throws them apart but hurts nobody.
    gEnemyFireEnabled = 0;
    gRivalDuelCounter = 0;
    u.variant = 0;
    gUnits[kOther].variant = 0;
    u.worldX = 9000.0;
    gUnits[kOther].worldX = 9050.0;
    u.worldY = gUnits[kOther].worldY = 9500.0;
    UpdateStage5Rival(kRival);
    EXPECT_EQ(u.hitPoints, hp - 40);
    EXPECT_EQ(gRivalDuelCounter, 0);
    EXPECT_EQ(u.variant, 4);
}

TEST_F(Stage5RivalTest, StrikeAtUnitChoosesByTheHundredthsOfY)
{
    SetUpRivals();
    PlaceOtherRival(9000.0, 9100.0);
    UnitRecord& u = gUnits[kRival];
    // k = int(y x 100) mod 9; the other unit straight below (angle pi/2), the player within 300 px.
    struct Case {
        int k;
        int poseCode;
        int chargeTimer;
    };
    // y = 9000 + k / 100 gives int(y x 100) = 900000 + k and 900000 mod 9 = 0.
    const Case table[] = {{2, -120, 1}, {3, 96, 0}, {4, 96, 0}, {5, 36, 0}, {8, 36, 0}};
    for (const Case& c : table) {
        u.worldX = 9000.0;
        u.worldY = 9000.0 + c.k / 100.0 + 1e-7;
        gPlayer.worldX = 9000.0;
        gPlayer.worldY = 9000.0;
        RivalPilot().poseCode = -120;
        RivalPilot().chargeTimer = 0;
        u.heading = 0.0;
        StrikeAtUnit(kRival, kOther);
        EXPECT_EQ(RivalPilot().poseCode, c.poseCode) << "k " << c.k;
        EXPECT_EQ(RivalPilot().chargeTimer, c.chargeTimer) << "k " << c.k;
        if (c.k >= 3) {
            EXPECT_NEAR(u.heading, kGamePi / 2, 1e-3) << "k " << c.k;
        }
    }

    // With the player far away the plain slash comes whatever k is.
    gPlayer.worldX = 2000.0;
    u.worldY = 9000.02 + 1e-7;
    RivalPilot().poseCode = -120;
    StrikeAtUnit(kRival, kOther);
    EXPECT_EQ(RivalPilot().poseCode, 36);

    // A running charge holds every strike.
    RivalPilot().poseCode = -120;
    RivalPilot().chargeTimer = 5;
    StrikeAtUnit(kRival, kOther);
    EXPECT_EQ(RivalPilot().poseCode, -120);
}

} // namespace
