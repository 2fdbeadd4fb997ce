// Stage 1's road to its boss: the boss Brond counts once, whether it is grabbed alive and thrown, or killed and
// its wreck grabbed and thrown, and a thrown target Brond still counts when four more thrown objects take its
// slot in the ring before it bursts; a unit a missile kills while the boss event is asked for dies when the
// scene ends.
#include "tests/player/player_test_support.h"

#include <cmath>

namespace {

using playertest::kLeftButton;
using playertest::kRightButton;
using playertest::PlayerTest;

class StageTargetCarryTest : public PlayerTest {
protected:
    // Stage 1 on easy with Lion, played until combat is on.
    static void BeginStage1()
    {
        vqrunner::StageSetup setup;
        setup.stage = 1;
        setup.character = PlayerCharacterLion;
        setup.difficultyCode = DifficultyEasy;
        vqrunner::StartStage(setup);
        while (gEnemyFireEnabled == 0 && gStageFrame < 400) Frame(400, 300);
    }

    // What a weapon does to a unit it kills: the damage, then the death.
    static void KillAsAWeaponDoes(int unit)
    {
        DamageUnit(unit, 30000, 0, 1, 99.0);
        DestroyUnit(unit, 1);
    }

    // The live targets are shot down, a frame between kills, until four are left and event 1 is asked for;
    // the scene's dialogue is clicked through and play comes back with the boss (record 0) on the field.
    static void PlayToTheBossEvent()
    {
        ShootTargetsDownTo(4);
        ASSERT_EQ(gEventRequest, 1);
        Frame(400, 300);
        ClickThroughTheBossEvent();
    }

    static void ShootTargetsDownTo(int left)
    {
        while (gStageTargetsLeft > left && gSceneId == SceneInGame) {
            int unit = -1;
            for (int i = 1; i < kUnitCount && unit < 0; ++i) {
                const UnitRecord& u = gUnits[i];
                if (u.alive && u.targetClass == 1 && u.hitPoints > 0 && u.behaviourType < 98) unit = i;
            }
            ASSERT_GE(unit, 0) << "a live target to shoot at " << int(gStageTargetsLeft) << " left";
            KillAsAWeaponDoes(unit);
            if (gStageTargetsLeft > left) Frame(400, 300);
        }
    }

    static void ClickThroughTheBossEvent()
    {
        ASSERT_EQ(gSceneId, SceneEvent);
        for (int n = 0; n < 3000 && gSceneId == SceneEvent; ++n) Frame(400, 300, n % 20 == 10 ? kLeftButton : 0);
        ASSERT_EQ(gSceneId, SceneInGame);
        ASSERT_EQ(gStageTargetsLeft, 4);
        ASSERT_EQ(gUnits[0].alive, 1);
    }

    // Where the player sees a world point, and so where the mouse goes to point at it.
    static int ScreenXOf(double worldX) { return int((worldX - gCameraCenterX) * gCameraZoom) + 400; }
    static int ScreenYOf(double worldY) { return int((worldY - gCameraCenterY) * gCameraZoom) + 300; }

    // The boss waits 4000 px to the right: the player flies there, dashing, until it is on screen.
    static void FlyToTheBoss()
    {
        for (int n = 0; n < 900 && gUnits[0].onScreen == 0; ++n) {
            SetKey(kDashKey, n % 40 < 20);
            Frame(690, 300);
        }
        SetKey(kDashKey, false);
        ASSERT_EQ(gUnits[0].onScreen, 1);
    }

    // The shield is bashed at the unit (where it will be a few frames on) each time it rests, until it holds
    // something.
    static void BashUntilTheShieldHolds(int unit)
    {
        for (int n = 0; n < 400 && gHeldItem.alive == 0; ++n) {
            const UnitRecord& u = gUnits[unit];
            const double x = u.worldX + 10.0 * u.velocityX;
            const double y = u.worldY + 10.0 * u.velocityY;
            const bool bash = gShieldStates[0] == ShieldStateIdle && n % 2 == 0;
            Frame(ScreenXOf(x), ScreenYOf(y), bash ? kRightButton : 0);
        }
        ASSERT_EQ(gHeldItem.alive, 1);
        ASSERT_EQ(gHeldItem.behaviourType, HeldItemKindBrond);
    }

    // Once the shield rests again, a bash ahead of the player uses the held Brond: it is thrown. The thrown
    // object's ring index.
    static int ThrowTheHeldBrond()
    {
        for (int n = 0; n < 200 && gShieldStates[0] != ShieldStateIdle; ++n) Frame(600, 300);
        Frame(600, 300, kRightButton);
        for (int n = 0; n < 100 && gHeldItem.alive; ++n) Frame(600, 300);
        for (int i = 0; i < kThrownObjectCount; ++i)
            if (gThrownObjects[i].alive && gThrownObjects[i].behaviourType == 10) return i;
        return -1;
    }

    static constexpr int kDashKey = 17; // W
};

TEST_F(StageTargetCarryTest, TheBossKilledCountsOnceThoughItsWreckIsGrabbedAndThrown)
{
    BeginStage1();
    PlayToTheBossEvent();
    FlyToTheBoss();
    KillAsAWeaponDoes(0);
    EXPECT_EQ(gStageTargetsLeft, 3);
    ASSERT_EQ(gUnits[0].behaviourType, UnitTypeWreck);
    BashUntilTheShieldHolds(0);
    EXPECT_EQ(gUnits[0].alive, 0) << "the wreck went into the shield";
    const int thrown = ThrowTheHeldBrond();
    ASSERT_GE(thrown, 0);
    for (int n = 0; n < 200 && gThrownObjects[thrown].alive; ++n) Frame(600, 300);
    EXPECT_EQ(gThrownObjects[thrown].alive, 0) << "it burst";
    EXPECT_EQ(gStageTargetsLeft, 3) << "the boss was counted when it died, not again when its wreck burst";
}

// The thrown object ring holds four: the boss Brond thrown, then three or four fragment sprays before its burst.
// With three its own burst counts it; the fourth takes its slot, and then the taking counts it. Once either way.
TEST_F(StageTargetCarryTest, TheBossGrabbedAliveAndThrownCountsOnceWhetherItBurstsOrLosesItsSlot)
{
    for (const int sprays : {3, 4}) {
        SCOPED_TRACE(sprays);
        BeginStage1();
        PlayToTheBossEvent();
        FlyToTheBoss();
        // the wisp the boss holds is cut, and the boss is free to be grabbed
        ASSERT_GE(gUnits[0].parentUnit, 0);
        KillAsAWeaponDoes(gUnits[0].parentUnit);
        BashUntilTheShieldHolds(0);
        EXPECT_EQ(gStageTargetsLeft, 4) << "held, it is not gone yet";
        const int thrown = ThrowTheHeldBrond();
        ASSERT_GE(thrown, 0);
        EXPECT_EQ(gStageTargetsLeft, 4) << "thrown, it is not gone yet";
        for (int k = 0; k < sprays; ++k) {
            Frame(600, 300);
            SpawnFragments(gPlayer.worldX, gPlayer.worldY, 0.0);
        }
        EXPECT_EQ(gStageTargetsLeft, sprays == 4 ? 3 : 4);
        for (int n = 0; n < 200; ++n) Frame(600, 300);
        EXPECT_EQ(gStageTargetsLeft, 3);
    }
}

// A missile that strikes while the boss event is asked for: the unit it kills keeps its death for the scene's
// end, where it dies; the unit it only hurts keeps its hit points less the damage, and both can still be hit.
TEST_F(StageTargetCarryTest, AUnitAMissileKillsWhileTheBossEventIsAskedForDiesWhenTheSceneEnds)
{
    BeginStage1();
    ShootTargetsDownTo(5);
    int units[2] = {-1, -1};
    for (int i = 1, n = 0; i < kUnitCount && n < 2; ++i) {
        const UnitRecord& u = gUnits[i];
        if (u.alive && u.targetClass == 0 && u.hitPoints > 20 && u.behaviourType < 90 && u.drawKind < 64 &&
            u.pilotIndex < 0 && u.parentUnit < 0)
            units[n++] = i;
    }
    ASSERT_GE(units[1], 0);
    UnitRecord& dying = gUnits[units[0]];
    UnitRecord& hurt = gUnits[units[1]];
    const int dyingType = dying.behaviourType;
    DamageUnit(units[0], dying.hitPoints - 5, 0, 0, 99.0); // shot down to its last 5 points
    DestroyUnit(units[0], 0);
    const int hurtPoints = hurt.hitPoints;

    ShootTargetsDownTo(4);
    ASSERT_EQ(gEventRequest, 1) << "the last live target asked for the boss event";
    // A guided missile (power 0) hits for 8.
    InitPlayerMissile(0, units[0], 0);
    MissileHit(0, 0);
    InitPlayerMissile(1, units[1], 0);
    MissileHit(1, 0);
    EXPECT_EQ(dying.behaviourType, dyingType) << "no death while the event is asked for";
    EXPECT_EQ(hurt.hitPoints, hurtPoints - 8);

    Frame(400, 300);
    ClickThroughTheBossEvent();
    EXPECT_EQ(dying.deathMarker, 99) << "it died when the scene ended";
    EXPECT_EQ(dying.behaviourType, UnitTypeWreck);
    EXPECT_EQ(hurt.hitPoints, hurtPoints - 8);
    EXPECT_EQ(hurt.deathMarker, 0);
    KillAsAWeaponDoes(units[1]);
    EXPECT_EQ(hurt.deathMarker, 99) << "the hurt one can still be killed";
}

} // namespace
