// Stage 1's road to its boss: the boss Brond counts once, whether it is grabbed alive and thrown, or killed and
// its wreck grabbed and thrown, and a thrown target Brond still counts when four more thrown objects take its
// slot in the ring before it bursts. A unit a missile kills while an event scene is asked for dies when the
// scene ends: a stage target's death is then counted and runs the stage's hook, and survival lost in that
// frame stays lost though the death of its rival, the goal, follows the scene. A stage an event has ended stays
// lost whatever falls during its failure end; a stage timed out is cleared by its last target falling then.
#include "tests/player/player_test_support.h"

#include "fx/effects.h"

#include <algorithm>
#include <cmath>

namespace {

using playertest::kLeftButton;
using playertest::kRightButton;
using playertest::PlayerTest;

class StageTargetCarryTest : public PlayerTest {
protected:
    // The stage on easy with Lion (outside the story: stage 8 is survival), played until combat is on.
    static void BeginStage(int stage)
    {
        vqrunner::StageSetup setup;
        setup.stage = stage;
        setup.character = PlayerCharacterLion;
        setup.difficultyCode = DifficultyEasy;
        vqrunner::StartStage(setup);
        while (gEnemyFireEnabled == 0 && gStageFrame < 400) Frame(400, 300);
    }

    static void BeginStage1() { BeginStage(1); }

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

    // A player-side volley missile launched at the unit from the player, as a volley launches it: state 2,
    // speed 4, the launch power.
    static PlayerMissile& LaunchVolleyMissileAt(int unit)
    {
        InitPlayerMissile(0, unit, 0);
        PlayerMissile& m = gPlayerMissiles[0];
        m.state = 2;
        m.speed = 4.0;
        m.power = int8_t(gMissileLaunchValue);
        return m;
    }

    // That missile as it is after its flight: homing, a few pixels short of the unit and heading for it, so
    // that the missiles' step of the coming frame strikes.
    static void MissileAboutToStrike(int unit)
    {
        PlayerMissile& m = LaunchVolleyMissileAt(unit);
        const UnitRecord& u = gUnits[unit];
        m.launchTimer = 0;
        m.hitAge = 20;
        m.angle = 0.0;
        m.x = u.worldX - 12.0;
        m.y = u.worldY;
    }

    // Survival from stage frame `from` on: the player beside the dragon, and the dragon's rival (record 2, the
    // goal) 300 px beyond the player. Set up by hand: the rival let in as the wave script's step 80 lets it in
    // (some 14000 frames of waves on) and worn down as weapons wear it (its barrier broken, then 8 points left:
    // a missile's blow on it, max(8, power x 0.1)).
    static void WearTheRivalDownBesideTheDragon(int from)
    {
        ASSERT_EQ(gSurvivalMode, 1);
        ASSERT_EQ(gStageGoalType, 1) << "survival's goal is record 2's fall";
        UnitRecord& dragon = gUnits[0];
        UnitRecord& rival = gUnits[2];
        ASSERT_EQ(rival.behaviourType, 92);

        while (gStageFrame < from) Frame(400, 300);
        PlacePlayerAt(dragon.worldX + 150.0, dragon.worldY);
        Frame(400, 300);
        gUnits[1].alive = 1;
        rival.alive = 1;
        rival.worldX = gPlayer.worldX + 300.0;
        rival.worldY = gPlayer.worldY;
        DamageUnit(2, 30000, 0, 1, 99.0); // the barrier takes it and breaks
        DamageUnit(2, rival.hitPoints - 8, 0, 1, 99.0);
        DestroyUnit(2, 1);
        ASSERT_EQ(rival.hitPoints, 8);
    }

    // The frames a volley missile launched now at the rival flies before it strikes, timed from a kept state
    // that is then put back.
    static int TimeAMissileAtTheRival()
    {
        StateSnapshot now;
        CaptureStateSnapshot(now);
        LaunchVolleyMissileAt(2);
        int flight = 0;
        while (gUnits[2].hitPoints > 0 && flight < 300) {
            Frame(400, 300);
            ++flight;
        }
        EXPECT_LE(gUnits[2].hitPoints, 0) << "the missile strikes";
        EXPECT_TRUE(RestoreStateSnapshot(now));
        return flight;
    }

    // The dragon falls in the `fall`th frame from now: a jet's shell (fuse 42, 3.5 px a frame) comes down past
    // the dragon's left, far enough from the player that its pass-by test leaves it be, and bursts by its fuse
    // 60 px left of the dragon and 53 px above it (the enemy gunfire's step, before the missiles' step), taking
    // its last 50 points (set by hand just before); event 81 is asked for. With `launch` 0 or more, a volley
    // missile leaves the player for the rival before that frame, flown by the game from then on.
    static void FellTheDragonIn(int fall, int launch)
    {
        ASSERT_GE(fall, 42) << "no shorter than the shell's fuse";
        UnitRecord& dragon = gUnits[0];
        const int fire = fall - 42;
        int shell = -1;
        for (int t = 0; t < fall; ++t) {
            if (t == launch) LaunchVolleyMissileAt(2);
            if (t == fire) {
                shell = gFlakNext; // the record the next shell takes
                ASSERT_LT(shell, kFlakShellCount);
                FireFlakShellFuse42(dragon.worldX - 60.0, dragon.worldY - 200.0, kGamePi / 2, 3.5);
            }
            if (t == fall - 1) {
                ASSERT_EQ(gFlakShells[shell].state, FlakStateFlying) << "still in flight, bursting in this frame";
                ASSERT_EQ(gEventRequest, 0);
                ASSERT_EQ(gUnits[2].hitPoints, 8);
                dragon.hitPoints = 50;
            }
            Frame(400, 300);
        }
        ASSERT_EQ(gEventRequest, 1);
        ASSERT_EQ(gEventId, EventDefenceLost);
        EXPECT_EQ(dragon.hitPoints, 0);
        ASSERT_EQ(gSceneId, SceneEvent);
    }

    // Event 81 clicks its own line away after 600 frames, and its end starts the event ending.
    static void PlayOutEvent81()
    {
        for (int n = 0; n < 2000 && gSceneId == SceneEvent; ++n) Frame(400, 300);
        ASSERT_EQ(gSceneId, SceneInGame) << "event 81 ends by itself";
        EXPECT_EQ(gStageEndKind, 2) << "the event ending's message";
    }

    // The failure end counts one a frame once the stage sequence reads stage frame 460 (a frame's sequence reads
    // the frame its update has counted; a scene does not move it); at count 360 the fade to the front end
    // starts, and its 25th step reaches it. Never the tally on the way.
    static void PlayOutTheFailureEndToTheTitle()
    {
        const int count = gEndSequenceCounter;
        const int waiting = std::max(0, 459 - gStageFrame);
        bool cleared = false;
        int frames = 0;
        while (frames < 1000 && gSceneId == SceneInGame) {
            Frame(400, 300);
            ++frames;
            cleared = cleared || gStageClearFrame >= 0 || gSceneId == SceneStageClear;
        }
        EXPECT_FALSE(cleared);
        EXPECT_EQ(gSceneId, SceneAskSaveReplay) << "the failure end leaves for the title, past the replay question";
        EXPECT_EQ(frames, waiting + (360 - count) + 24);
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

// Stage 2: the rescue (event 21) is asked for by the wave script as the clock runs short, and in that frame a
// homing missile takes a stage target's last points. Three targets are left before it: the rescue's own end
// takes one off (3 to 2), then the target's put-off death lowers the count to 1 and runs the stage's hook with
// one target left, which asks for event 2 and counts that request in counter 1. Set up by hand: the target
// worn down to its last 5 points as the weapons wear it, and the clock at 99 seconds, so that the rescue is
// asked for on the next tenth tick (the 500 seconds of play before it prove nothing here).
TEST_F(StageTargetCarryTest, AStageTargetPutOffForTheSceneIsCountedAndRunsTheStageHookWhenTheSceneEnds)
{
    BeginStage(2);
    ShootTargetsDownTo(3);
    int target = -1;
    for (int i = 2; i < kUnitCount && target < 0; ++i) {
        const UnitRecord& u = gUnits[i];
        if (u.alive && u.targetClass == 1 && u.hitPoints > 5 && u.behaviourType < 90 && u.drawKind < 64 &&
            u.pilotIndex < 0 && u.parentUnit < 0)
            target = i;
    }
    ASSERT_GE(target, 0);
    UnitRecord& u = gUnits[target];
    DamageUnit(target, u.hitPoints - 5, 0, 0, 99.0);
    DestroyUnit(target, 0);
    gStageTimeLeft = 99;
    // on to the frame whose six-frame work runs the wave script on a tenth tick
    while (gSixFrameTick != 0 || (gStageFrame / 6) % 10 != 0) Frame(400, 300);
    ASSERT_EQ(gEventRequest, 0);
    MissileAboutToStrike(target);

    Frame(400, 300);
    ASSERT_EQ(gEventRequest, 1);
    ASSERT_EQ(gEventId, EventStage2Rescue);
    EXPECT_EQ(u.hitPoints, -1);
    EXPECT_EQ(u.deathMarker, kDeathMarkerAfterEvent);
    EXPECT_EQ(gStageTargetsLeft, 3) << "not counted before the scene";
    ASSERT_EQ(gSceneId, SceneEvent);
    for (int n = 0; n < 3000 && gSceneId == SceneEvent; ++n) Frame(400, 300, n % 20 == 10 ? kLeftButton : 0);
    ASSERT_EQ(gSceneId, SceneInGame);
    EXPECT_EQ(u.deathMarker, 99) << "it died when the scene ended";
    EXPECT_EQ(u.behaviourType, UnitTypeWreck);
    EXPECT_EQ(gStageTargetsLeft, 1);
    EXPECT_EQ(gStageCounters[1], 1) << "the hook asked for event 2 once";
    EXPECT_EQ(gEventRequest, 1);
    EXPECT_EQ(gEventId, EventStage2);
}

// Survival: the dragon (record 0) falls and event 81 ends the stage; in the same frame a homing missile takes
// the rival's (record 2's) last points, the stage's goal. The frame is played by the game: a flak shell bursts
// by its fuse within 200 px of the dragon (the enemy gunfire's step, before the missiles' step) and takes its
// last 50 points, asking for event 81; then a volley missile, launched from the player and flown by the game,
// strikes the rival. The scene plays out by itself (event 81 clicks its own line away after 600 frames); the
// rival's death runs at its end, after the failure end began, and the run must go to the title, never to the
// tally.
TEST_F(StageTargetCarryTest, SurvivalLostInTheFrameItsRivalFallsGoesToTheTitleNotTheTally)
{
    BeginStage(8);
    WearTheRivalDownBesideTheDragon(0);
    // the missile strikes in the frame the dragon falls
    FellTheDragonIn(TimeAMissileAtTheRival(), 0);
    UnitRecord& rival = gUnits[2];
    EXPECT_EQ(rival.hitPoints, -1) << "struck down while the scene is asked for";
    EXPECT_EQ(rival.deathMarker, kDeathMarkerAfterEvent);
    EXPECT_EQ(gStageClearFrame, -1);

    PlayOutEvent81();
    EXPECT_EQ(rival.deathMarker, 99) << "its death ran when the scene ended";
    EXPECT_EQ(rival.behaviourType, UnitTypeWreck);
    EXPECT_EQ(gEndSequenceCounter, 1) << "the failure end began";
    EXPECT_EQ(gStageClearFrame, -1) << "the rival's death did not clear a stage already lost";
    PlayOutTheFailureEndToTheTitle();
}

// Survival lost as above, and the player's volley missile takes the rival while the failure end runs: an
// event's ending keeps the stage lost, where a time-out's failure end is cleared by its last target (below).
// The player waits beside the dragon until stage frame 440 first, so that the failure end counts from the
// scene's end.
TEST_F(StageTargetCarryTest, SurvivalLostStaysLostThoughItsRivalFallsDuringTheFailureEnd)
{
    BeginStage(8);
    WearTheRivalDownBesideTheDragon(440);
    FellTheDragonIn(42, -1);
    PlayOutEvent81();
    ASSERT_GE(gStageFrame, 460) << "the failure end counts from the scene's end";
    EXPECT_EQ(gEndSequenceCounter, 1);

    UnitRecord& rival = gUnits[2];
    LaunchVolleyMissileAt(2);
    int count = 0;
    for (int n = 0; n < 300 && rival.hitPoints > 0; ++n) {
        count = gEndSequenceCounter;
        Frame(400, 300);
    }
    EXPECT_LE(rival.hitPoints, 0) << "the missile took the rival";
    EXPECT_GT(count, 1) << "the failure end was under way as it struck";
    EXPECT_EQ(gStageClearFrame, -1) << "the rival's fall did not clear a stage already lost";
    PlayOutTheFailureEndToTheTitle();
}

// Stage 1 times out while its last target, a Brond the player threw, is in flight: the Brond bursts in the
// failure end's tenth frame, at count 10, and clears the stage, and a pending clear stops the failure end: the
// clear sequence runs from the burst's frame + 5, the tally follows 300 frames on, and the fade to the title
// never starts. Played up to the throw: the boss event, the other live Brond and then the boss shot down (two
// left, which wakes the last Brond and the hull), the hull shot down, the player put beside the last Brond
// (it wakes on the map's far side), where the shield grabs it, and the throw. The clock is then set by hand to
// its last frame, as ten minutes of play leave it: 36000 frames of waiting for it prove nothing more here.
TEST_F(StageTargetCarryTest, ABrondInFlightAsTimeRunsOutTakesTheLastTargetAndClearsTheStage)
{
    BeginStage1();
    PlayToTheBossEvent();
    ShootTargetsDownTo(3);
    KillAsAWeaponDoes(0);
    ASSERT_EQ(gStageTargetsLeft, 2);
    int hull = -1, brond = -1;
    for (int i = 1; i < kUnitCount; ++i) {
        const UnitRecord& u = gUnits[i];
        if (!u.alive || u.targetClass != 1 || u.hitPoints <= 0) continue;
        (u.behaviourType == UnitTypeBrond ? brond : hull) = i;
    }
    ASSERT_GE(hull, 0) << "the hull woke";
    ASSERT_GE(brond, 0) << "the last Brond woke";
    KillAsAWeaponDoes(hull);
    ASSERT_EQ(gStageTargetsLeft, 1);

    // The camera settles on the player beside the Brond before the shield reaches for it.
    PlacePlayerAt(gUnits[brond].worldX - 200.0, gUnits[brond].worldY);
    for (int n = 0; n < 60; ++n) Frame(400, 300);
    BashUntilTheShieldHolds(brond);
    const int thrown = ThrowTheHeldBrond();
    ASSERT_GE(thrown, 0);
    const UnitRecord& flying = gThrownObjects[thrown];
    // it bursts at its frame 124
    while (flying.stateTimer < 114 && gStageTargetsLeft == 1) Frame(600, 300);
    ASSERT_EQ(flying.stateTimer, 114);
    ASSERT_GE(gStageFrame, 460) << "the failure end runs from its first frame";

    gStageTimeLeft = 0;
    gStageTimerFrames = 0;
    Frame(600, 300);
    ASSERT_EQ(gEndSequenceCounter, 2) << "timed out, and the failure end's first frame ran";
    ASSERT_EQ(gStageEndKind, 4);
    for (int n = 0; n < 8; ++n) Frame(600, 300);
    EXPECT_EQ(gStageTargetsLeft, 1) << "still in flight";
    const int burstFrame = gStageFrame;
    Frame(600, 300);
    EXPECT_EQ(flying.alive, 0) << "it burst";
    EXPECT_EQ(gStageTargetsLeft, 0);
    EXPECT_EQ(gEndSequenceCounter, 10) << "the burst came at count 10 and the count stopped there";
    ASSERT_EQ(gStageClearFrame, burstFrame + 5) << "the burst cleared the stage";

    int frames = 0;
    bool faded = false;
    while (frames < 1000 && gSceneId == SceneInGame) {
        Frame(600, 300);
        ++frames;
        faded = faded || gFadeMode == 3;
    }
    EXPECT_EQ(gSceneId, SceneStageClear) << "the tally, not the title";
    EXPECT_FALSE(faded) << "the failure end's fade never started";
    EXPECT_EQ(gEndSequenceCounter, 10);
    // the sequence reads the stage frame after the update has counted it
    EXPECT_EQ(frames, 5 + 300 - 1);
}

} // namespace
