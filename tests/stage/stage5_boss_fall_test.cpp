// Stage 5 after its boss falls: whether the player saw it or it fell before it was ever on screen, the
// sighting's lines ask for event 5 and the stage goes on along its road to the clear.
#include "tests/stage/stage_world_support.h"

#include "player/player_local.h"
#include "tools/runner/headless_runner.h"

#include <cmath>

namespace {

using stagetest::StageWorldTest;

class Stage5BossFallTest : public StageWorldTest {
protected:
    static constexpr int kBoss = 3;
    static constexpr int kDashKey = 17; // W

    static void SetKey(bool down) { KitTestSetKey(kDashKey, down ? 1 : 0); }

    static void Frame(int x, int y, int buttons = 0)
    {
        KitTestSetMouse(x, y, buttons);
        vqrunner::RunOneFrame();
    }

    // Stage 5 on easy with Lion, played until combat is on.
    static void BeginStage5()
    {
        vqrunner::StageSetup setup;
        setup.stage = 5;
        setup.character = PlayerCharacterLion;
        setup.difficultyCode = DifficultyEasy;
        vqrunner::StartStage(setup);
        while (gEnemyFireEnabled == 0 && gStageFrame < 400) Frame(400, 300);
    }

    // What weapons do to a unit until it dies: the damage, then the death (a rival's barrier takes a hit first).
    static void KillAsWeaponsDo(int unit)
    {
        for (int n = 0; n < 4 && gUnits[unit].deathMarker != 99; ++n) {
            DamageUnit(unit, 30000, 0, 1, 99.0);
            DestroyUnit(unit, 1);
        }
        ASSERT_EQ(gUnits[unit].deathMarker, 99);
    }

    // The targets other than the two rivals are shot down until two are left: the boss enters.
    static void ShootTargetsDownToTheBoss()
    {
        while (gStageTargetsLeft > 2) {
            int unit = -1;
            for (int i = 4; i < kUnitCount && unit < 0; ++i) {
                const UnitRecord& u = gUnits[i];
                if (u.alive && u.targetClass == 1 && u.hitPoints > 0 && u.behaviourType < 98) unit = i;
            }
            ASSERT_GE(unit, 0) << "a live target at " << int(gStageTargetsLeft) << " left";
            KillAsWeaponsDo(unit);
            Frame(400, 300);
        }
        ASSERT_EQ(gUnits[kBoss].alive, 1);
    }

    // Play on, the left button clicking the lines away now and then, until the event scene of the id has
    // been played; false when it never comes.
    static bool PlayThroughEvent(int id, int limit)
    {
        bool seen = false;
        for (int n = 0; n < limit; ++n) {
            Frame(400, 300, n % 20 == 10 ? 1 : 0);
            if (gSceneId == SceneEvent && gEventId == id) seen = true;
            if (seen && gSceneId == SceneInGame) return true;
        }
        return false;
    }
};

TEST_F(Stage5BossFallTest, ABossSeenThenFelledBringsEvent5)
{
    BeginStage5();
    ShootTargetsDownToTheBoss();
    // the player flies to the boss, dashing, until it is on screen and the lines about it come up
    for (int n = 0; n < 3000 && gStageCounters[2] == 0; ++n) {
        const UnitRecord& b = gUnits[kBoss];
        const double a = std::atan2(b.worldY - gPlayer.worldY, b.worldX - gPlayer.worldX);
        SetKey(n % 40 < 20);
        Frame(gPlayer.screenX + int(250 * std::cos(a)), gPlayer.screenY + int(250 * std::sin(a)));
    }
    SetKey(false);
    ASSERT_EQ(gStageCounters[2], 1) << "the boss was seen";
    KillAsWeaponsDo(kBoss);
    EXPECT_EQ(gStageTargetsLeft, 1);
    EXPECT_TRUE(PlayThroughEvent(EventStage5, 3000));
    EXPECT_GT(gStageCounters[4], 0) << "the stage state after event 5";
}

TEST_F(Stage5BossFallTest, ABossFelledBeforeItWasEverOnScreenStillLeadsToTheClear)
{
    BeginStage5();
    ShootTargetsDownToTheBoss();
    ASSERT_EQ(gUnits[kBoss].onScreen, 0);
    KillAsWeaponsDo(kBoss);
    EXPECT_EQ(gStageTargetsLeft, 1);
    EXPECT_EQ(gStageTimerRunning, 0) << "the last target but one stopped the timer";
    ASSERT_TRUE(PlayThroughEvent(EventStage5, 3000));
    ASSERT_TRUE(PlayThroughEvent(EventStage5Scripted, 3000));
    EXPECT_EQ(gStageCounters[4], 101);
    // the player keeps flying round while the clock runs down
    for (int n = 0; n < 9000 && gStageClearFrame < 0; ++n)
        Frame(400 + int(280 * std::cos(n * 0.03)), 300 + int(250 * std::sin(n * 0.03)));
    EXPECT_GE(gStageClearFrame, 0) << "the stage cleared under ten seconds left";
}

} // namespace
