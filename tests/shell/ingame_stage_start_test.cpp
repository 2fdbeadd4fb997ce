// Stage start: the order of the resets, the seeding after every load, the difficulty tables and the small
// stage functions.
#include "fx/effects.h"
#include "player/player.h"
#include "stage/stage.h"
#include "tests/shell/ingame_test_support.h"
#include "units/units.h"

#include <cstring>

namespace {

using ingametest::GameTest;
using ingametest::NotedOf;
using ingametest::OnlyNamed;
using ingametest::TracedSteps;

// Each test starts from the pristine state the base fixture restores, then sets the same start for
// BeginStage: the in-game scene and a practice (non-story) run of stage 2 with character 0 at
// normal difficulty. Tests that need another scene, stage or story flag change these globals
// themselves before beginning.
class StageStartTest : public GameTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first because it restores the pristine state and changes into this
        // test's own folder. The settings load and the globals set below then come after that
        // restore, so it cannot replace them.
        GameTest::SetUp();
        LoadSettings();
        gSceneId = SceneInGame;
        gStageNumber = 2;
        gStoryMode = 0;
        gPlayerCharacter = 0;
        gDifficultyCode = DifficultyNormal;
    }

    // Runs one BeginStage with the fixture's difficulty code and returns the step names noted
    // while it ran. In these tests flag 1 begins a run's first stage and flag 0 a following stage.
    static std::vector<std::string> Begin(int flag)
    {
        return TracedSteps([flag] { BeginStage(gDifficultyCode, flag); });
    }

    // True if the name occurs anywhere in the log; neither its position nor how often it occurs is
    // checked.
    static bool Noted(const std::vector<std::string>& log, const char* name)
    {
        return std::find(log.begin(), log.end(), name) != log.end();
    }
};

TEST_F(StageStartTest, BothGeneratorsStartEveryStageFromTheSameState)
{
    // whatever the session played before: a replay of the stage must start from what its recording started from
    KitSetCRandState(987654321u);
    // Draws from the kit generator as well, so its state has also moved away from any seeded one
    // before the begin.
    for (int k = 0; k < 5; ++k) KitGetRandom(100);
    BeginStage(gDifficultyCode, 0);
    // The C-style generator is read back directly and must hold state 1.
    EXPECT_EQ(KitGetCRandState(), 1u);
    // The kit generator's state just after the begin is saved, then compared byte for byte with
    // the state a plain KitSeedRandom(1) leaves. Equal bytes mean the begin seeded it with 1 and
    // drew nothing afterwards.
    KitRandomState fresh{};
    KitGetRandomState(&fresh);
    KitSeedRandom(1);
    KitRandomState seeded{};
    KitGetRandomState(&seeded);
    EXPECT_EQ(std::memcmp(&fresh, &seeded, sizeof fresh), 0);
}

TEST_F(StageStartTest, AFollowingStageLoadsNothingShared)
{
    gEnemyMissiles[5].active = 1; // left flying by the last stage
    gGaugePerks[9] = 0;
    // A following stage (flag 0): none of the image, caption, renderer or recording steps of a
    // first stage may appear in its trace.
    auto log = Begin(0);
    for (const char* load : {"LoadTargetImages", "SetDifficultyCaption", "LoadEnemyGunfireImages",
                             "InitShieldRenderer", "LoadGaugeImages", "LoadCarryImages", "ResetReplayRecording"})
        EXPECT_FALSE(Noted(log, load)) << load;
    // Set again because the begin above already reset both. The second begin is the one the checks
    // below measure, and its trace must show the replay buffer being cleared.
    gEnemyMissiles[5].active = 1;
    gGaugePerks[9] = 0;
    EXPECT_TRUE(Noted(TracedSteps([] { BeginStage(gDifficultyCode, 0); }), "ClearReplayBuffer"));
    EXPECT_EQ(gEnemyMissiles[5].active, 0) << "the missile pool is reset at every begin";
    EXPECT_EQ(gGaugePerks[9], 1) << "every begin derives the perks again (Lisette's own)";
}

// Compares each start's whole trace with an exact list, so a step that is added, dropped or moved
// fails with the case's name. KitSeedRandom comes last in all four, except that a story replay
// restores its snapshot after it.
TEST_F(StageStartTest, EveryStepRunsInTheFixedOrderBuiltOrNot)
{
    using Steps = std::vector<std::string>;
    // The common middle of every start, from the player set-up to the effects.
    auto with = [](Steps head, std::initializer_list<const char*> tail) {
        for (const char* step : tail) head.push_back(step);
        return head;
    };
    // One start: the scene, story flag and stage number to set, the begin flag, and the full trace
    // it must produce.
    struct Case {
        const char* name;
        uint8_t scene, story, stage;
        int flag;
        Steps expected;
    } cases[] = {
        {"first stage of a run", SceneInGame, 0, 2, 1,
         {"ResetReplayRecording", "LoadTargetImages", "InitPlayerForStage", "LoadWeaponImages", "ResetWeapons",
          "LoadStage", "SetDifficultyCaption", "LoadHud", "PrepareStageUnits", "ResetEnemyMissiles",
          "ResetEnemyGunfire", "LoadEnemyGunfireImages", "ResetEffectsForStage", "LoadMouseCursor",
          "InitShieldRenderer", "LoadRedTrailImages", "ResetPlayerShieldSystem", "FreeGaugePickups",
          "InitGaugeForStage", "LoadGaugeImages", "ResetGaugePerks", "KitSeedRandom"}},
        {"a following stage", SceneInGame, 0, 2, 0,
         {"ClearReplayBuffer", "InitPlayerForStage", "LoadWeaponImages", "ResetWeapons", "LoadStage", "LoadHud",
          "ResetAllMessageSlots", "PrepareStageUnits", "ResetEnemyMissiles", "ResetEnemyGunfire",
          "ResetEffectsForStage", "ResetPlayerShieldSystem", "ResetGaugePerks", "KitSeedRandom"}},
        {"a story run's first stage counts the attempt", SceneInGame, 1, 1, 1,
         with({"ResetReplayRecording", "WriteStoryCounters", "LoadTargetImages"},
              {"InitPlayerForStage", "LoadWeaponImages", "ResetWeapons", "LoadStage", "SetDifficultyCaption",
               "LoadHud", "PrepareStageUnits", "ResetEnemyMissiles", "ResetEnemyGunfire", "LoadEnemyGunfireImages",
               "ResetEffectsForStage", "LoadMouseCursor", "InitShieldRenderer", "LoadRedTrailImages",
               "ResetPlayerShieldSystem", "FreeGaugePickups", "InitGaugeForStage", "LoadGaugeImages",
               "ResetGaugePerks", "KitSeedRandom"})},
        {"a story replay restores its snapshot after the seed", SceneReplay, 1, 3, 0,
         {"InitPlayerForStage", "LoadWeaponImages", "ResetWeapons", "LoadStage", "LoadHud", "ResetAllMessageSlots",
          "PrepareStageUnits", "ResetEnemyMissiles", "ResetEnemyGunfire", "ResetEffectsForStage",
          "ResetPlayerShieldSystem", "ResetGaugePerks", "KitSeedRandom", "RestoreStageSnapshot"}},
    };
    // The story first stage differs from the plain first stage only by WriteStoryCounters after
    // ResetReplayRecording. The following stage and the story replay drop the first-stage-only
    // loads and set-ups and add ResetAllMessageSlots after LoadHud.
    for (const Case& c : cases) {
        gSceneId = c.scene;
        gStoryMode = c.story;
        gStageNumber = c.stage;
        EXPECT_EQ(TracedSteps([&] { BeginStage(gDifficultyCode, c.flag); }), c.expected) << c.name;
    }
}

TEST_F(StageStartTest, ThePlayersShieldStartsOnThePlayersStartPoint)
{
    // Stage 1 starts the player at (2300, 6000); its shield, with its rest point, target and trail, starts
    // there too, whatever the last stage left, and stays with the player on the first frames.
    gShields[0].worldX = gShields[0].anchorX = -777.0;
    gShieldTargets[0].y = 31337.0;
    StartStage(1);
    EXPECT_EQ(gPlayer.worldX, 2300.0);
    EXPECT_EQ(gPlayer.worldY, 6000.0);
    const ShieldRecord& shield = gShields[0];
    EXPECT_EQ(shield.worldX, 2300.0);
    EXPECT_EQ(shield.worldY, 6000.0);
    EXPECT_EQ(shield.anchorX, 2300.0);
    EXPECT_EQ(shield.anchorY, 6000.0);
    EXPECT_EQ(gShieldTargets[0].x, 2300.0);
    EXPECT_EQ(gShieldTargets[0].y, 6000.0);
    // Every entry of the shield's trail history must hold the start point as its x and y.
    for (const auto& entry : gShieldHistory[0]) {
        EXPECT_EQ(entry[0], 2300.0);
        EXPECT_EQ(entry[1], 6000.0);
    }
    // For thirty frames after the start, the shield must stay within 100 px of the player on each
    // one; the frame number names the failing frame.
    for (int f = 1; f <= 30; ++f) {
        vqrunner::RunOneFrame();
        EXPECT_LT(PointDistance(gPlayer.worldX, gPlayer.worldY, gShields[0].worldX, gShields[0].worldY), 100.0)
            << "frame " << f;
    }
}

TEST_F(StageStartTest, TheGeneratorIsSeededWithOneAfterEveryLoad)
{
    // The reference: the first eight draws of a generator seeded with 1.
    KitSeedRandom(1);
    int expected[8];
    for (int& v : expected) v = KitGetRandom(1000000);

    // A first stage (1) and a following stage (0) must both give back the same eight draws,
    // whatever state the generator had before the begin.
    for (int flag : {1, 0}) {
        KitSeedRandom(12345);
        for (int k = 0; k < 77; ++k) KitGetRandom(100); // whatever the run before left behind
        BeginStage(gDifficultyCode, flag);
        for (int v : expected) EXPECT_EQ(KitGetRandom(1000000), v) << "flag " << flag;
    }
}

TEST_F(StageStartTest, OnlyAPlayedRunTouchesTheReplayRecording)
{
    auto steps = [](int flag) { return TracedSteps([flag] { BeginStage(gDifficultyCode, flag); }); };
    // In a replay, even a first-stage begin (flag 1) neither resets the recording nor clears the
    // replay buffer.
    gSceneId = SceneReplay;
    auto log = steps(1);
    EXPECT_FALSE(Noted(log, "ResetReplayRecording"));
    EXPECT_FALSE(Noted(log, "ClearReplayBuffer"));
    EXPECT_FALSE(Noted(log, "RestoreStageSnapshot")) << "not story mode";

    // Story mode on stage 2, left from the fixture: a replay begin restores the stage snapshot,
    // while on stage 1 it does not.
    gStoryMode = 1;
    log = steps(0);
    EXPECT_TRUE(Noted(log, "RestoreStageSnapshot")) << "a story replay from stage 2 on";
    gStageNumber = 1;
    log = steps(0);
    EXPECT_FALSE(Noted(log, "RestoreStageSnapshot"));
}

TEST_F(StageStartTest, StoryAttemptsCountOnlyForAPlayedRunWithAKnownDifficulty)
{
    // One begin: the scene, the difficulty code, the attempts column that must go up by one (-1
    // for none) and whether any count is expected.
    struct Case {
        uint8_t scene;
        uint8_t code;
        int column;
        bool counted;
    } cases[] = {
        {SceneInGame, DifficultyHard, 2, true},
        {SceneReplay, DifficultyHard, 2, false},
        {SceneInGame, 2, -1, false},   // a header byte below 3 has no column
        {SceneInGame, 200, -1, false}, // nor one a signed byte reads as negative
    };
    // A story run's first stage is the start that wrote the story counters in the order test
    // above.
    gStageNumber = 1;
    gStoryMode = 1;
    for (const Case& c : cases) {
        gSceneId = c.scene;
        gDifficultyCode = c.code;
        // The table is copied before each begin. Only row 0 is compared: the expected column gains
        // exactly one and every other column is unchanged, so with column -1 no column may move.
        int32_t before[3][4];
        std::memcpy(before, gStoryAttempts, sizeof before);
        BeginStage(c.code, 1);
        for (int d = 0; d < 4; ++d)
            EXPECT_EQ(gStoryAttempts[0][d], before[0][d] + (c.counted && d == c.column ? 1 : 0))
                << "scene " << int(c.scene) << ", code " << int(c.code) << ", column " << d;
    }
}

TEST_F(StageStartTest, BeginClearsTheFrameCountersAndTheGauge)
{
    // Every counter, flag and gauge value is set away from its start value, so each check below
    // shows that the begin reset it.
    gSixFrameTick = 4;
    gCycle12 = 9;
    gBlinkPhase = 1;
    gInvulnerableTicks = 7;
    gEventRequest = 1;
    gFlightStepX = 3.0;
    gPaused = 1;
    gHudVisible = 0;
    gGaugeCharge = 77;
    gGaugeSkill2Shown = 1;
    gGaugePickups[3].countdown = 40;
    BeginStage(gDifficultyCode, 1);
    EXPECT_EQ(gSixFrameTick, 0);
    EXPECT_EQ(gCycle12, 0);
    EXPECT_EQ(gBlinkPhase, 0);
    EXPECT_EQ(gInvulnerableTicks, 0);
    EXPECT_EQ(gEventRequest, 0);
    EXPECT_EQ(gFlightStepX, 0.0);
    EXPECT_EQ(gPaused, 0);
    // The HUD is switched back on, so this flag ends at 1, unlike the cleared values around it.
    EXPECT_EQ(gHudVisible, 1);
    EXPECT_EQ(gGaugeCharge, 0);
    EXPECT_EQ(gGaugeSkill2Shown, 0);
    EXPECT_EQ(gGaugePickups[3].countdown, 0) << "the pickups are freed with the gauge";
    EXPECT_EQ(gGaugeValue, 20000) << "practice stage 2 starts at 2 x 10000";
    EXPECT_EQ(gSpawnByClassOnly, 1) << "the stage's set-up ran";
}

TEST_F(StageStartTest, DifficultyIndexAndScoreFactor)
{
    struct Case {
        int code;
        int index;
        double factor;
    } cases[] = {{117, 0, 0.1}, {33, 1, 1.0}, {68, 2, 2.0}, {3, 3, 2.0},  {50, 1, 0.0},
                 {127, 1, 0.0}, {2, kDifficultyIndexInvalid, 0.0}, {0, kDifficultyIndexInvalid, 0.0},
                 {128, kDifficultyIndexInvalid, 0.0}, {255, kDifficultyIndexInvalid, 0.0}};
    // Four codes have full rows: 117, 33, 68 and 3 give indices 0 to 3 with factors 0.1, 1, 2 and
    // 2. Codes 50 and 127 still give index 1 but factor 0, and codes 0, 2, 128 and 255 give the
    // invalid index with factor 0.
    for (const Case& c : cases) {
        // Both getters take no argument and read gDifficultyCode, which is why it is set before
        // each pair of calls.
        gDifficultyCode = uint8_t(c.code);
        EXPECT_EQ(GetDifficultyIndex(), c.index) << "code " << c.code;
        EXPECT_EQ(GetDifficultyScoreMultiplier(), c.factor) << "code " << c.code;
        // DifficultyTableIndex agrees on valid codes and gives -1 for every invalid one, whatever
        // value kDifficultyIndexInvalid has.
        EXPECT_EQ(DifficultyTableIndex(), c.index >= 0 ? c.index : -1);
    }
}

TEST_F(StageStartTest, TuningByDifficulty)
{
    struct Case {
        int code;
        double bulletBonus, regen, unitSpeed;
        int style, rest, dodge;
    } cases[] = {
        {117, 8.1, 1.0, 0.8, 2, 120, 10},
        {33, 8.6, 0.75, 0.9, 8, 60, 4},
        {68, 14.6, 0.5, 1.0, 4, 0, 0},
        {3, 14.6, 0.25, 1.0, 3, 0, 0},
    };
    for (const Case& c : cases) {
        // Sets all six tuned values for one code; stage counter 5 is compared as the dodge value.
        SetDifficultyTuningForCode(c.code);
        // Only the bullet speed bonus is compared with a tolerance; the other five values must
        // match exactly.
        EXPECT_NEAR(gBulletSpeedBonus, c.bulletBonus, 1e-12) << "code " << c.code;
        EXPECT_EQ(gLifeRegenRate, c.regen);
        EXPECT_EQ(gUnitSpeedFactor, c.unitSpeed);
        EXPECT_EQ(gFastBulletStyle, c.style);
        EXPECT_EQ(gFireRestFrames, c.rest);
        EXPECT_EQ(gStageCounters[5], c.dodge);
        EXPECT_EQ(gFastBulletStyle % 4 == 2, c.code == 117) << "only easy's fast bullets are tracers";
    }

    // Sentinels that a tuning would overwrite: ApplyDifficultyTuning with 47 must leave all three
    // untouched.
    gBulletSpeedBonus = 1.0;
    gFastBulletStyle = 99;
    gFireRestFrames = 7;
    ApplyDifficultyTuning(50 - 3); // a code outside the four
    EXPECT_EQ(gBulletSpeedBonus, 1.0);
    EXPECT_EQ(gFastBulletStyle, 99);
    EXPECT_EQ(gFireRestFrames, 7);
}

TEST_F(StageStartTest, OutOfBoundsTest)
{
    // Stage 1's cases show a box from -2000 to 18000 on both axes with its edges inside: (18000,
    // -2000) passes, and one more past either edge fails.
    struct Case {
        int stage;
        double x, y;
        int outside;
    } cases[] = {
        {1, -2001.0, 100.0, 1}, {1, 100.0, -2001.0, 1}, {1, 18001.0, 100.0, 1}, {1, 100.0, 18001.0, 1},
        {1, 18000.0, -2000.0, 0},
        {5, 9000.0, 9000.0, 0},  // far from the player, but stage 5 does not ask
        {6, 1001.0, 0.0, 1},     // 1001 px from the player
        {6, 1000.0, 0.0, 0},
        {7, 60000.0, 100.0, 1},
        {9, 100.0, 100.0, 0},    // no row: the fallback row, never past the table
    };
    // The player sits at the origin, so for stage 6 a point's distance from the player is its
    // distance from (0, 0): (1001, 0) is out and (1000, 0) is not.
    gPlayer.worldX = 0.0;
    gPlayer.worldY = 0.0;
    for (const Case& c : cases) {
        gStageNumber = uint8_t(c.stage);
        EXPECT_EQ(IsOutsideStageBounds(c.x, c.y), c.outside) << "stage " << c.stage << " (" << c.x << ", " << c.y << ")";
    }
}

TEST_F(StageStartTest, GoalTypeByStage)
{
    // Only stages 4 to 7 set a goal type (7, 6, 0 and 8); stages 0 to 3 and 8 leave the 42 written
    // before each call.
    const int expected[9] = {42, 42, 42, 42, 7, 6, 0, 8, 42};
    for (int stage = 0; stage < 9; ++stage) {
        gStageNumber = uint8_t(stage);
        gStageGoalType = 42;
        SetStageGoalTypeByStage();
        EXPECT_EQ(gStageGoalType, expected[stage]) << "stage " << stage;
    }
}

TEST_F(StageStartTest, ScrollingStripBackgroundAndScriptCounters)
{
    // Slot 80 is given a type and a timer first; afterwards it must hold the vertical scroll type
    // with its timer back at 0.
    gEffectSlots[80].effectType = 103;
    gEffectSlots[80].timer = 55;
    InitScrollingStageBackground();
    EXPECT_EQ(gBgScrollMode, 2);
    EXPECT_EQ(gFarBgImage, gSkyBgImage);
    EXPECT_EQ(gEffectSlots[80].effectType, EffectTypeVerticalScroll);
    EXPECT_EQ(gEffectSlots[80].timer, 0) << "the banner slot is cleared first";
    EXPECT_EQ(gFarBgScrollY, -1600.0);

    gStageCounters[3] = 255;
    IncrementScriptCounter(3);
    EXPECT_EQ(gStageCounters[3], 0) << "a byte counter";
    // Indices 8 and -1 are only called, with nothing checked afterwards: these calls need only
    // return.
    IncrementScriptCounter(8);
    IncrementScriptCounter(-1);
}

} // namespace
