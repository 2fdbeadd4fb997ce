// Replays played back: a run recorded with scripted input (pauses, clicks at odd times, an event scene
// skipped by click and by the skip key) is saved to a slot, loaded as the replay list loads it and played
// by the replay scene; the state digest must agree at every game frame, and a mismatch names the first bad
// frame and the fields. Also the playback frame's own rules: fast-forward, the end of the recording, and the
// demo's click.
#include "tests/shell/ingame_test_support.h"
#include "tests/shell/stage_two_player.h"

#include "fx/effects.h"
#include "player/player.h"
#include "shell/shell_local.h"
#include "stage/stage.h"
#include "story/story.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

namespace {

constexpr int kLeftControl = 29;
constexpr int kDashKey = 17;

// The digest as play reads it: the replay's own bookkeeping set aside (the runner's played digest).
uint64_t PlayDigest() { return vqrunner::PlayedStateDigest(); }

void CapturePlayedState(StateSnapshot& out) { vqrunner::CapturePlayedState(out); }

// The player's input while recording: the mouse sweeps, clicks fall at odd frames, a key is held for a
// while; the skip key is held for a few frames.
void ApplyRecordingInput(int pass)
{
    const int x = 400 + (pass * 37) % 360 - 180;
    const int y = 300 + (pass * 53) % 240 - 120;
    // in an event scene the player clicks the dialogue on more often, so the scene ends within the run
    const bool left = pass % 23 == 7 || pass % 31 == 3 || (gSceneId == SceneEvent && pass % 6 == 1);
    const bool right = pass % 41 == 11;
    KitTestSetMouse(x, y, (left ? 1 : 0) | (right ? 2 : 0));
    KitTestSetKey(kDashKey, pass >= 90 && pass < 97 ? 1 : 0);
    // the skip key, now and then, and mostly held through an event scene
    KitTestSetKey(kLeftControl, pass % 50 >= 44 || (gSceneId == SceneEvent && pass % 4 != 0) ? 1 : 0);
}

struct Recording {
    std::vector<uint64_t> digests; // one per game frame (paused frames give none)
    int sawEventFrames = 0;
};

// The stage's own event, asked for on stage 2 at this stage frame as its script would ask: the script's
// request is game logic, so the playback asks at the same frame.
constexpr int kEventStageFrame = 54;
void AskForTheEvent(int stage)
{
    if (stage == 2 && gStageFrame == kEventStageFrame && gSceneId != SceneEvent)
        TriggerEventScene(EventStage2);
}

class ReplayPlaybackTest : public ingametest::GameTest,
                           public ::testing::WithParamInterface<int> {
protected:
    // Stage 2 runs longer: its event scene takes about 190 frames clicked through, and its clicks travel in
    // the frames after it.
    static int Passes(int stage) { return stage == 2 ? 360 : 240; }

    // Records Passes(stage) passes of the stage and saves them in slot 1. With stopAt > 0 the run stops after
    // that many game frames and leaves its state for a snapshot.
    static Recording Record(int stage, int stopAt = 0)
    {
        Recording r;
        gFadeMode = 0;
        KitSetCRandState(1);
        vqrunner::StageSetup setup;
        setup.stage = stage;
        setup.storyMode = stage == 8 ? 0 : 1;
        vqrunner::StartRun(setup);
        for (int pass = 0; pass < Passes(stage); ++pass) {
            ApplyRecordingInput(pass);
            // the pause key works in play only, not in an event scene
            const bool pausing = (pass >= 30 && pass < 36) || (pass >= 150 && pass < 153) || (pass >= 300 && pass < 304);
            gPaused = pausing && gSceneId != SceneEvent ? 1 : 0;
            if (!gPaused) AskForTheEvent(stage);
            vqrunner::RunOneFrame();
            if (gSceneId == SceneEvent) ++r.sawEventFrames;
            if (gPaused) continue;
            r.digests.push_back(PlayDigest());
            if (stopAt > 0 && int(r.digests.size()) == stopAt) return r;
        }
        gPaused = 0;
        StoreStageFrameCount(gStageFrame, 1, 0);
        std::strcpy(gReplayTitle, "PROOF");
        EXPECT_EQ(WriteReplayFile(1), 0);
        return r;
    }

    // Plays slot 1 back as the replay list starts it, for `frames` game frames, with a viewer whose own
    // mouse and keys wander elsewhere.
    static std::vector<uint64_t> PlayBack(int stage, int frames, bool viewerKeys = true)
    {
        // From the state a fresh game starts with, as the run was recorded: what a stage start leaves of
        // earlier play is the stage start's own matter, tested with it.
        EXPECT_TRUE(RestoreStateSnapshot(ingametest::PristineState::snapshot));
        ScanReplaySlots();
        EXPECT_TRUE(gReplayList[0].present);
        KitSetCRandState(1);
        gSceneId = SceneReplay;
        gStoryMode = gReplayList[0].storyFlag;
        gStageNumber = uint8_t(stage);
        gSurvivalMode = stage == 8 && !gStoryMode ? 1 : 0;
        ResetScores(stage, 1);
        EXPECT_EQ(LoadReplay(0, stage, gStoryMode), 1);
        BeginStage(gDifficultyCode, 1);
        std::vector<uint64_t> digests;
        for (int pass = 0; int(digests.size()) < frames && pass < 4 * frames; ++pass) {
            KitTestSetMouse(13 + pass % 700, 590 - pass % 500, 0);
            KitTestSetKey(kLeftControl, viewerKeys && pass % 3 == 0 ? 1 : 0);
            AskForTheEvent(stage);
            vqrunner::RunOneFrame();
            if (gSceneId != SceneReplay && gSceneId != SceneEvent) {
                ADD_FAILURE() << "the playback left for scene " << int(gSceneId) << " at pass " << pass;
                break;
            }
            digests.push_back(PlayDigest());
        }
        KitTestSetKey(kLeftControl, 0);
        return digests;
    }

    static std::string Differences(const StateSnapshot& a, const StateSnapshot& b)
    {
        std::string text;
        for (const std::string& line : DescribeStateDifferences(a, b)) text += "\n  " + line;
        return text;
    }
};

TEST_P(ReplayPlaybackTest, PlaysBackWithTheRecordedDigestAtEveryFrame)
{
    const int stage = GetParam();
    const Recording run = Record(stage);
    ASSERT_GT(run.digests.size(), 200u);
    if (stage == 2) {
        EXPECT_GT(run.sawEventFrames, 0) << "the run went through the event scene";
    }
    const std::vector<uint64_t> played = PlayBack(stage, int(run.digests.size()));
    ASSERT_EQ(played.size(), run.digests.size()) << "the playback ran as many game frames as the run";
    for (size_t f = 0; f < played.size(); ++f) {
        if (played[f] == run.digests[f]) continue;
        // Both again up to the bad frame, to name the fields.
        StateSnapshot recorded, replayed;
        Record(stage, int(f + 1));
        CapturePlayedState(recorded);
        Record(stage);
        PlayBack(stage, int(f + 1));
        CapturePlayedState(replayed);
        FAIL() << "stage " << stage << ": the playback parts from the run at game frame " << f + 1 << ":"
               << Differences(recorded, replayed);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryStage, ReplayPlaybackTest, ::testing::Range(1, 9),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return "Stage" + std::to_string(param.param);
                         });

// The player's own path through the game's screens: a run left from the pause menu and kept in a slot,
// other play in the same sitting, then the title's replay list plays the kept stage. Every game frame of
// the playback must digest as its recording did.
class ReplayFromTheListTest : public ingametest::FrontEndPathTest {
protected:
    // A run's first stage, played for `passes` passes with the recording input; the played digest of every
    // game frame.
    static std::vector<uint64_t> PlayRun(int stage, int storyMode, int passes, std::vector<StateSnapshot>* states = nullptr)
    {
        vqrunner::StageSetup setup;
        setup.stage = stage;
        setup.storyMode = storyMode;
        vqrunner::StartRun(setup);
        std::vector<uint64_t> digests;
        for (int pass = 0; pass < passes; ++pass) {
            ApplyRecordingInput(pass);
            bool gameFrame = false;
            vqrunner::RunOneFrame(gameFrame);
            if (gameFrame) digests.push_back(PlayDigest());
            if (gameFrame && states) {
                states->emplace_back();
                CapturePlayedState(states->back());
            }
        }
        KitTestSetKey(kLeftControl, 0);
        KitTestSetKey(kDashKey, 0);
        return digests;
    }

    // Play that flies at the nearest of the stage's targets with the gun held and, every third pass, the
    // shield gun on the middle button, until its hits have just lit the gauge dial's flash while a barrel
    // flash is still lit. False when the passes run out first.
    static bool HuntTillTheDialFlashes(int maxPasses)
    {
        for (int pass = 0; pass < maxPasses && gSceneId == SceneInGame; ++pass) {
            int x = 400, y = 300;
            double nearest = 1e18;
            for (const UnitRecord& u : gUnits) {
                if (u.alive == 0 || u.hitPoints <= 0 || u.targetClass != 1) continue;
                const double dx = u.worldX - gPlayer.worldX, dy = u.worldY - gPlayer.worldY;
                const double d = std::hypot(dx, dy);
                if (d >= nearest) continue;
                nearest = d;
                // the cursor leads the flight, nearer the centre as the target comes close
                const double reach = std::min(250.0, d * 0.5);
                x = 400 + int(reach * dx / std::max(d, 1.0));
                y = 300 + int(reach * dy / std::max(d, 1.0));
            }
            KitTestSetMouse(x, y, pass % 3 == 0 ? 4 : 1);
            vqrunner::RunOneFrame();
            if (gGaugeChargeFlash > 0 && gBarrelFlash[0] + gBarrelFlash[1] > 0) return true;
        }
        return false;
    }

    // Plays on from the list's start a game frame a pass; the first frame whose digest is not its recording's
    // fails, naming the fields that differ.
    static void ExpectPlaybackAsRecorded(int frames, const std::vector<uint64_t>& recorded,
                                         const std::vector<StateSnapshot>& states)
    {
        for (int f = 0; f < frames; ++f) {
            bool gameFrame = false;
            vqrunner::RunOneFrame(gameFrame);
            ASSERT_TRUE(gameFrame);
            if (PlayDigest() == recorded[f]) continue;
            StateSnapshot now;
            CapturePlayedState(now);
            std::string text;
            for (const std::string& line : DescribeStateDifferences(states[f], now)) text += "\n  " + line;
            FAIL() << "the playback parts from its recording at game frame " << f + 1 << ":" << text;
        }
    }

    static void PlayOther()
    {
        vqrunner::StageSetup setup;
        setup.stage = 2;
        setup.extraUnits = 30;
        vqrunner::StartRun(setup);
        bool sawEvent = false;
        for (int pass = 0; pass < 470; ++pass) {
            Pass(400 + int(150 * std::cos(pass * 0.02)), 300 + int(150 * std::sin(pass * 0.02)), 1);
            sawEvent = sawEvent || gSceneId == SceneEvent;
        }
        for (int pass = 0; gSceneId == SceneEvent && pass < 400; ++pass) Pass(400, 300, pass % 2);
        EXPECT_TRUE(sawEvent);
        ASSERT_EQ(gSceneId, SceneInGame);
        for (int i = 0; i < 30; ++i) Pass(400, 300);
    }
};

TEST_F(ReplayFromTheListTest, AStagePlaysBackAsRecordedAfterOtherPlayAndThePauseMenu)
{
    constexpr int kStage = 7;
    // The recorded run: free play of a stage, left from the pause menu and kept.
    gFadeMode = 0;
    InitFrontEnd();
    for (int i = 0; i < 50; ++i) Pass(700, 150);
    std::vector<StateSnapshot> states;
    const std::vector<uint64_t> recorded = PlayRun(kStage, 0, 420, &states);
    LeaveFromThePauseMenu();
    KeepInSlotOne();

    // Other play: stage 2 with wisps around the start, the gun held: coins are taken (the drop level rises)
    // and an event scene runs, clicked through. Left from the pause menu without keeping it.
    PlayOther();
    EXPECT_GT(int(gCoinBonusCounter), 0) << "the other play raised the coin drop level";
    LeaveFromThePauseMenu();
    DiscardTheReplay();

    PlayFromTheList(kStage);
    const int frames = gStageFrameCounts[kStage];
    ASSERT_GT(frames, 300);
    ASSERT_LE(size_t(frames), recorded.size());
    ExpectPlaybackAsRecorded(frames, recorded, states);
}

// A run lost as a player loses one: the cursor held in the corner flies the character off the map, whose drain
// breaks the shield and then takes the life. The defeat stores the stage's frames when its timer reaches 60 and,
// its fade done, the game asks whether to keep the replay. Kept, the replay plays from the list: every game
// frame digests as the run's did, up to the frame the defeat stored, where the playback fades back to the list.
TEST_F(ReplayFromTheListTest, ALostRunIsOfferedAndItsReplayPlaysToWhereTheDefeatStoredIt)
{
    constexpr int kStoredAtDefeatTimer = 60;
    constexpr int kFadeFrames = 25; // the fade rises by 5 a frame and acts once it passes 120
    OpenTheTitle();
    vqrunner::StartRun(vqrunner::StageSetup{});
    std::vector<uint64_t> recorded;
    int defeatStageFrame = -1, defeatTimer = 0;
    for (int pass = 0; pass < 6000 && gSceneId == SceneInGame; ++pass) {
        KitTestSetMouse(0, 0, 0);
        bool gameFrame = false;
        vqrunner::RunOneFrame(gameFrame);
        if (gameFrame) recorded.push_back(PlayDigest());
        if (defeatStageFrame < 0 && gDefeatTimer != 0) {
            defeatStageFrame = gStageFrame;
            defeatTimer = gDefeatTimer;
        }
    }
    ASSERT_GT(defeatStageFrame, 0) << "the drain off the map shot the player down";
    ASSERT_EQ(gSceneId, SceneAskSaveReplay) << "the game asks whether to keep the lost run's replay";
    // The defeat step runs before the frame's stage frame count rises: the frame whose step takes the timer to
    // 60 stores the count the frame before it left.
    const int stored = defeatStageFrame + (kStoredAtDefeatTimer - defeatTimer) - 1;
    EXPECT_EQ(gStageFrameCounts[1], stored);
    ASSERT_GT(int(recorded.size()), stored + 200) << "the run went on through the defeat's fall and fade";
    KeepInSlotOne();
    ASSERT_FALSE(HasFatalFailure());

    PlayFromTheList(1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(gStageFrameCounts[1], stored) << "the kept replay holds the frames the defeat stored";
    for (int f = 0; f < stored; ++f) {
        KitTestSetMouse(13 + f % 700, 590 - f % 500, f % 5 == 0 ? 1 : 0);
        bool gameFrame = false;
        vqrunner::RunOneFrame(gameFrame);
        ASSERT_TRUE(gameFrame);
        ASSERT_EQ(PlayDigest(), recorded[size_t(f)]) << "the playback parts from the run at game frame " << f + 1;
    }
    int passes = 0;
    for (; passes < 100 && gSceneId == SceneReplay; ++passes) Pass(700, 150);
    EXPECT_EQ(gSceneId, SceneReplayList) << "the playback ends back on the list";
    EXPECT_LE(passes, kFadeFrames);
}

TEST_F(ReplayFromTheListTest, ARunLeftMidPauseStartsTheNextAsAFreshProcessDoes)
{
    PlayRun(1, 1, 60);
    StateSnapshot fresh;
    CapturePlayedState(fresh);

    // Play among stage 2's props, the pause opened, its question faded in part way, and the pause key
    // again: the menu is closing when a new run starts.
    PlayRun(2, 0, 500);
    KitTestSetKey(kPauseKey, 1);
    Pass(400, 300);
    KitTestSetKey(kPauseKey, 0);
    for (int i = 0; i < 5; ++i) Pass(400, 300);
    KitTestSetKey(kPauseKey, 1);
    Pass(400, 300);
    KitTestSetKey(kPauseKey, 0);
    ASSERT_EQ(gPaused, 1);
    ASSERT_GT(gMenuAnimFrames, 0) << "the pause menu is closing";

    PlayRun(1, 1, 60);
    StateSnapshot again;
    CapturePlayedState(again);
    std::string text;
    for (const std::string& line : DescribeStateDifferences(fresh, again)) text += "\n  " + line;
    EXPECT_TRUE(text.empty()) << "the new run differs at its 60th frame:" << text;
}

// Other play in one sitting, each part on the path a player takes: story stage 2 cleared by play, its tally
// left and stage 3 begun and left; stage 4 on easy hunted with Lisette's gun
// and twin shield gun, left from the pause menu and kept; that run watched from the replay list to its end;
// the hunt again, left from the pause menu the moment a hit lights the gauge dial's flash, not kept. Every
// stage then starts, and runs its first frames, as it does in a fresh process. (RADIUS's volley and the
// stage 4 rival's tracer rounds lie beyond such play: RADIUS alerts its like only from stage 5 on, where
// none flies, and the rival comes once every other target of its stage is down.)
TEST_F(ReplayFromTheListTest, EveryStageStartsAfterOtherPlayAsInAFreshProcess)
{
    constexpr int kFrames = 40;
    // Each of the stage's first frames (what the first frame rebuilds before reading, the radar arrows and
    // the cursor's alpha, may differ before it).
    auto startAndRun = [](int stage, std::vector<StateSnapshot>& out) {
        vqrunner::StageSetup setup;
        setup.stage = stage;
        vqrunner::StartRun(setup);
        out.assign(kFrames + 1, StateSnapshot{});
        for (int pass = 0; pass < kFrames; ++pass) {
            Pass(400 + pass, 300 - pass);
            CapturePlayedState(out[pass + 1]);
        }
    };
    std::vector<std::vector<StateSnapshot>> fresh(9);
    for (int stage = 1; stage <= 8; ++stage) {
        ASSERT_TRUE(RestoreStateSnapshot(ingametest::PristineState::snapshot));
        KitSetCRandState(1);
        startAndRun(stage, fresh[stage]);
    }

    vqrunner::StageSetup other;
    other.stage = 4;
    other.difficultyCode = DifficultyEasy;
    OpenTheTitle();

    // A story run of stage 2 cleared by play, its tally left, and stage 3 left from the pause menu: what a
    // clear and a tally leave behind must reach no later stage start.
    vqrunner::StartRun(stagetwo::StorySetup());
    for (int pass = 0; pass < 9000 && gSceneId != SceneStageClear; ++pass) {
        stagetwo::PlayerInput(pass, 4);
        vqrunner::RunOneFrame();
    }
    ASSERT_EQ(gSceneId, SceneStageClear) << "stage 2 was cleared by play";
    ASSERT_NE(gRumbleStopCountdown, 100) << "the clear's rumble countdown ran down past its idle value";
    for (int i = 0; i < 900 && gSceneId == SceneStageClear; ++i) Pass(400, 300, i % 2);
    ASSERT_EQ(gStageNumber, 3);
    for (int pass = 0; pass < 400; ++pass) Pass(400 + pass % 50, 300);
    LeaveFromThePauseMenu();
    DiscardTheReplay();
    ASSERT_FALSE(HasFatalFailure());

    vqrunner::StartRun(other);
    ASSERT_TRUE(HuntTillTheDialFlashes(4000)) << "the hunt's hits light the gauge dial";
    LeaveFromThePauseMenu();
    KeepInSlotOne();
    ASSERT_FALSE(HasFatalFailure());

    PlayFromTheList(4);
    ASSERT_FALSE(HasFatalFailure());
    for (int pass = 0; pass < 5000 && gSceneId == SceneReplay; ++pass) Pass(700, 150);
    ASSERT_EQ(gSceneId, SceneReplayList) << "the replay plays to its end";
    for (int pass = 0; pass < 200 && gSceneId != SceneTitle; ++pass) Pass(700, 150, pass % 20 == 10 ? 2 : 0);
    ASSERT_EQ(gSceneId, SceneTitle);

    vqrunner::StartRun(other);
    ASSERT_TRUE(HuntTillTheDialFlashes(4000)) << "the hunt's hits light the gauge dial";
    LeaveFromThePauseMenu();
    DiscardTheReplay();
    ASSERT_FALSE(HasFatalFailure());
    // What the stage starts below must put out: the flashes the pause froze as they were.
    ASSERT_GT(gGaugeChargeFlash, 0) << "the gauge dial's flash is lit when the run is left";
    ASSERT_GT(gBarrelFlash[0] + gBarrelFlash[1], 0) << "the twin shield gun's barrel flash is lit when the run is left";

    for (int stage = 1; stage <= 8; ++stage) {
        std::vector<StateSnapshot> again;
        startAndRun(stage, again);
        for (int f = 1; f <= kFrames; ++f) {
            std::string text;
            for (const std::string& line : DescribeStateDifferences(fresh[stage][f], again[f])) text += "\n  " + line;
            if (text.empty()) continue;
            ADD_FAILURE() << "stage " << stage << " after other play, at its frame " << f << ":" << text;
            break;
        }
    }
}

// The playback scene's own rules, each on a replay the game saved from a run and started as the player
// starts it: the title's REPLAY, slot 1 and the stage's row, or the title's idle time for the demo.
// The stage's goal reached by its own logic at this stage frame of stage 1 (as a stage timer running out
// reaches it), in the run and in its playback alike.
constexpr int kGoalStageFrame = 320;
void ReachTheGoalOfStageOne()
{
    if (gStageNumber == 1 && gStageFrame == kGoalStageFrame && gStageClearFrame < 0 &&
        (gSceneId == SceneInGame || gSceneId == SceneReplay))
        ResetAndCheckStageGoal();
}

class ReplaySceneTest : public ReplayFromTheListTest {
protected:
    // The fast-forward flag as the pass's flip step sees it: the step clears it once it has flipped.
    static inline uint8_t flipFlagAtPace = 0;
    static void PaceNotingTheFlipFlag(int32_t frameStartMs)
    {
        flipFlagAtPace = gFlipOneInSix;
        DecideFrameSkip(frameStartMs);
        gFlipOneInSix = 0;
        const int32_t used = ElapsedMillis(frameStartMs, KitGetMillis());
        if (used < gFramePeriodMs) KitTestAdvanceClock(gFramePeriodMs - used);
    }

    // From the title: a run of `setup` for `passes` passes (with the recording input when `withInput`), left
    // from the pause menu and kept in slot 1, or not kept; back on the title. The run's game frames.
    // A run of Lisette begun at stage 1 (a story run unless told), played with the recording input until its
    // clear's tally is up.
    static void PlayStageOneToItsTally(int storyMode = 1)
    {
        vqrunner::StageSetup setup;
        setup.stage = 1;
        setup.storyMode = storyMode;
        setup.character = 0;
        vqrunner::StartRun(setup);
        for (int pass = 0; gSceneId != SceneStageClear && pass < 800; ++pass) {
            ApplyRecordingInput(pass);
            ReachTheGoalOfStageOne();
            vqrunner::RunOneFrame();
        }
        KitTestSetKey(kLeftControl, 0);
        KitTestSetKey(kDashKey, 0);
        ASSERT_EQ(gSceneId, SceneStageClear) << "stage 1 was cleared";
    }

    static int PlayAndLeave(const vqrunner::StageSetup& setup, int passes, bool withInput, bool keep = true)
    {
        vqrunner::StartRun(setup);
        for (int pass = 0; pass < passes; ++pass) {
            if (withInput) ApplyRecordingInput(pass);
            vqrunner::RunOneFrame();
        }
        KitTestSetKey(kLeftControl, 0);
        KitTestSetKey(kDashKey, 0);
        const int frames = gStageFrame;
        LeaveFromThePauseMenu();
        if (keep) KeepInSlotOne();
        else DiscardTheReplay();
        return frames;
    }
};

// A pause opened with the pause key on the frame where the stage posts its opening dialogue, held open,
// closed with the key again: the run is kept and played back from the list, and every game frame of the
// playback digests as its recording did, those after the pause included.
class PauseAtTheOpeningDialogueTest : public ReplaySceneTest,
                                      public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(PauseAtTheOpeningDialogueTest, PlaysBackAsRecorded)
{
    constexpr int kOpeningDialogueFrame = 359;
    const auto [stage, storyMode] = GetParam();
    OpenTheTitle();
    vqrunner::StageSetup setup;
    setup.stage = stage;
    setup.storyMode = storyMode;
    vqrunner::StartRun(setup);
    std::vector<uint64_t> recorded;
    std::vector<StateSnapshot> states;
    bool paused = false;
    for (int pass = 0; pass < 1500 && !(gSceneId == SceneInGame && gStageFrame >= 440); ++pass) {
        ApplyRecordingInput(pass);
        KitTestSetKey(kDashKey, 0);
        if (!paused && gSceneId == SceneInGame && gStageFrame == kOpeningDialogueFrame) {
            // the pause key, held a pass, the question open for a while, the key again: the pause closes
            KitTestSetKey(kPauseKey, 1);
            Pass(400, 300);
            KitTestSetKey(kPauseKey, 0);
            ASSERT_EQ(gPaused, 1) << "the pause opens at stage frame " << gStageFrame;
            paused = true;
            for (int i = 0; i < 10; ++i) Pass(400, 300);
            KitTestSetKey(kPauseKey, 1);
            Pass(400, 300);
            KitTestSetKey(kPauseKey, 0);
            for (int i = 0; i < 60 && gPaused; ++i) Pass(400, 300);
            ASSERT_EQ(gPaused, 0);
            ASSERT_EQ(gStageFrame, kOpeningDialogueFrame) << "a paused pass does not move the stage on";
            continue;
        }
        bool gameFrame = false;
        vqrunner::RunOneFrame(gameFrame);
        if (!gameFrame) continue;
        recorded.push_back(PlayDigest());
        states.emplace_back();
        CapturePlayedState(states.back());
    }
    KitTestSetKey(kLeftControl, 0);
    ASSERT_TRUE(paused);
    LeaveFromThePauseMenu();
    KeepInSlotOne();
    ASSERT_FALSE(HasFatalFailure());

    PlayFromTheList(stage);
    ASSERT_FALSE(HasFatalFailure());
    const int frames = gStageFrameCounts[stage];
    ASSERT_GT(frames, kOpeningDialogueFrame + 8);
    ASSERT_LE(size_t(frames), recorded.size());
    ExpectPlaybackAsRecorded(frames, recorded, states);
}

INSTANTIATE_TEST_SUITE_P(EveryStageInBothModes, PauseAtTheOpeningDialogueTest,
                         ::testing::Combine(::testing::Range(1, 8), ::testing::Values(0, 1)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& param) {
                             return "Stage" + std::to_string(std::get<0>(param.param)) +
                                    (std::get<1>(param.param) ? "Story" : "Select");
                         });

// Watching a story replay that goes on past a stage clear leaves the player's loadout as it was when the
// playback started, in the settings file and in play, whether the list or the title's demo started it. The
// player first changes it on the loadout screen and backs out, so the loadout in play is not the saved one.
class ReplayKeepsTheLoadoutTest : public ReplaySceneTest, public ::testing::WithParamInterface<bool> {
protected:
    // The player's saved loadout: Corona; weapon codes 4, 5 and 7 (no third digit, so a save writes them
    // back as they are); melee choices 3, 0 and 2 packed as 35.
    static constexpr uint8_t kPlayerLoadout[5] = {2, 4, 5, 7, 35};
    // The same after turning to Lion and cycling his main shot 2 -> 0, shield shot 1 -> 0 and guardian
    // 0 -> 1: his weapon code 0, the guardians packed as 3 + 4 * 1 + 16 * 2.
    static constexpr uint8_t kBackedOutLoadout[5] = {1, 4, 0, 7, 39};

    static void WritePlayersSettings()
    {
        uint8_t image[kSettingsFileSize];
        BuildDefaultSettingsImage(image);
        std::copy(std::begin(kPlayerLoadout), std::end(kPlayerLoadout), image + kSettingsCharacter);
        image[kSettingsDemoIdleSeconds] = uint8_t(int8_t(-4)); // the demos walk the saved replays
        std::ofstream(kSettingsFileName, std::ios::binary).write(reinterpret_cast<const char*>(image), sizeof image);
    }

    static std::vector<uint8_t> SavedLoadout()
    {
        std::ifstream in(kSettingsFileName, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.size() < size_t(kSettingsFileSize)) return {};
        return {bytes.begin() + kSettingsCharacter, bytes.begin() + kSettingsMeleePacked + 1};
    }

    // GAME START on the title; on the loadout screen the portrait turns Corona to Lion, his main shot, shield
    // shot and guardian are each clicked once, and a right click goes back to the title without starting a
    // run.
    static void ChangeTheLoadoutAndBackOut()
    {
        ClickAt(90, 348);
        for (int i = 0; i < 30; ++i) Pass(700, 150);
        ASSERT_EQ(gSceneId, SceneLoadout);
        for (int i = 0; i < 20; ++i) Pass(700, 150);
        for (const auto& [x, y] : {std::pair{300, 150}, {480, 120}, {480, 180}, {480, 250}}) ClickAt(x, y);
        ASSERT_EQ(gPlayerCharacter, 1);
        ClickAt(700, 550, 2);
        for (int i = 0; i < 50; ++i) Pass(700, 150);
        ASSERT_EQ(gSceneId, SceneTitle);
    }

    // A story run of Lisette: stage 1 cleared, its tally clicked on, stage 2 played into combat, left from
    // the pause menu and kept in slot 1.
    static void RecordAStoryRunAcrossAClear()
    {
        PlayStageOneToItsTally();
        ASSERT_FALSE(HasFatalFailure());
        for (int i = 0; i < 300 && gSceneId == SceneStageClear; ++i) ClickAt(400, 300);
        ASSERT_EQ(gSceneId, SceneInGame);
        ASSERT_EQ(gStageNumber, 2);
        for (int i = 0; i < 1000 && !(gSceneId == SceneInGame && gStageFrame >= 300); ++i) Pass(400, 300, i % 2);
        LeaveFromThePauseMenu();
        KeepInSlotOne();
    }
};

TEST_P(ReplayKeepsTheLoadoutTest, AStoryReplayPastAStageClearLeavesThePlayersLoadout)
{
    const bool demo = GetParam();
    WritePlayersSettings();
    OpenTheTitle();
    RecordAStoryRunAcrossAClear();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(gReplayList[0].character, 0);

    // The game started again: the title reads the player's own loadout, which the player then changes
    // without starting a run.
    OpenTheTitle();
    ASSERT_EQ(gPlayerCharacter, 2);
    ChangeTheLoadoutAndBackOut();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(SavedLoadout(), std::vector<uint8_t>(std::begin(kPlayerLoadout), std::end(kPlayerLoadout)))
        << "backing out of the loadout screen saves nothing";
    if (demo) {
        for (int idle = 0; gSceneId == SceneTitle && idle < 400; ++idle) Pass(700, 150);
        ASSERT_EQ(gPlaybackMode, 1);
    } else {
        PlayFromTheList(1);
        ASSERT_FALSE(HasFatalFailure());
    }
    ASSERT_EQ(gSceneId, SceneReplay);
    ASSERT_EQ(gStageNumber, 1);
    EXPECT_EQ(gPlayerCharacter, 0) << "the replay plays with its own loadout";

    // The playback clears stage 1, the viewer clicks the tally on, stage 2 plays to its end; then the list
    // (or the title after the demo) comes back.
    bool playedStageTwo = false;
    for (int pass = 0; pass < 4000 && (gSceneId == SceneReplay || gSceneId == SceneStageClear ||
                                       gSceneId == SceneEvent); ++pass) {
        ReachTheGoalOfStageOne();
        if (gSceneId == SceneStageClear) ClickAt(400, 300);
        else Pass(13 + pass % 700, 590 - pass % 500);
        playedStageTwo = playedStageTwo || (gSceneId == SceneReplay && gStageNumber == 2);
    }
    // The demo ends at its tally; a replay from the list goes on to the next stage.
    EXPECT_EQ(playedStageTwo, !demo);
    EXPECT_EQ(gSceneId, demo ? SceneTitle : SceneReplayList);

    EXPECT_EQ(SavedLoadout(), std::vector<uint8_t>(std::begin(kBackedOutLoadout), std::end(kBackedOutLoadout)));
    EXPECT_EQ(gPlayerCharacter, 1);
    const int mainShots[3] = {1, 0, 1}, shieldShots[3] = {1, 0, 2}, melee[3] = {3, 1, 2};
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(gMainShotChoice[c], mainShots[c]) << "character " << c;
        EXPECT_EQ(gShieldShotChoice[c], shieldShots[c]) << "character " << c;
        EXPECT_EQ(gMeleeChoice[c], melee[c]) << "character " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(FromTheListAndTheDemo, ReplayKeepsTheLoadoutTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "Demo" : "List");
                         });

TEST_F(ReplaySceneTest, FastForwardPacesAtThreeMillisecondsAndTheRecordingsEndLeadsBack)
{
    OpenTheTitle();
    const int recorded = PlayAndLeave(vqrunner::StageSetup{}, 300, true);
    ASSERT_FALSE(HasFatalFailure());
    PlayFromTheList(1);
    ASSERT_FALSE(HasFatalFailure());
    // The pause menu's "yes" keeps the frame count 60 short of the frame it was left at.
    const int frames = recorded - 60;
    ASSERT_EQ(gStageFrameCounts[1], frames);

    KitTestSetKey(kDashKey, 1); // the viewer's dash key fast-forwards
    RunFrameWork(PaceNotingTheFlipFlag);
    EXPECT_EQ(gFramePeriodMs, 3);
    EXPECT_EQ(gSleepTargetMs, 2);
    EXPECT_EQ(flipFlagAtPace, 1);
    KitTestSetKey(kDashKey, 0);
    RunFrameWork(PaceNotingTheFlipFlag);
    EXPECT_EQ(gFramePeriodMs, 17);
    EXPECT_EQ(gSleepTargetMs, 16);
    EXPECT_EQ(flipFlagAtPace, 0);

    // The fade starts at the recording's end and the replay list comes back.
    int passes = 0;
    while (gSceneId == SceneReplay && passes < frames + 200) {
        vqrunner::RunOneFrame();
        ++passes;
    }
    EXPECT_EQ(gSceneId, SceneReplayList);
    // The recorded frames but the two played above; the fade steps 5 from the last of them and passes 120
    // on its 25th step.
    EXPECT_EQ(passes, frames - 2 + 24);
}

// A saved replay whose stream holds no record of an event scene's clicks (the run had no event there) has
// nothing to follow: its dialogue takes the playback time of 130 frames a line, not the 3600 that wait for
// the skip input.
TEST_F(ReplaySceneTest, ASavedReplayWithoutTheScenesClicksTakesThePlaybackTime)
{
    vqrunner::StageSetup setup;
    setup.stage = 2;
    setup.storyMode = 1;
    OpenTheTitle();
    PlayAndLeave(setup, 300, false);
    ASSERT_FALSE(HasFatalFailure());
    // A stage-select run of stage 1 after it, not kept: the list, not the last run, sets the stage and mode.
    PlayAndLeave(vqrunner::StageSetup{}, 300, false, false);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(gStoryMode, 0);
    PlayFromTheList(2);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(gStoryMode, 1);
    ASSERT_EQ(gPlaybackMode, 0) << "a saved replay, not the demo";

    int opened = -1;
    for (int pass = 0; pass < 400 && opened < 0; ++pass) {
        AskForTheEvent(2);
        vqrunner::RunOneFrame();
        for (int panel = 0; panel < 2; ++panel)
            if (gSceneId == SceneEvent && gMessageSlots[panel].openCounter > 0) opened = panel;
    }
    ASSERT_GE(opened, 0) << "the event's dialogue opens";
    EXPECT_EQ(gEventClicksReplayed, 0);
    EXPECT_LE(gMessageSlots[opened].framesLeft, 130);
    EXPECT_GT(gMessageSlots[opened].framesLeft, 120);
}

TEST_F(ReplaySceneTest, ADemoIgnoresPauseAndDashAndEndsOnAClick)
{
    // A story run from stage 2: the demo plays the lowest stage with a score above 0, stage 2 when none has.
    vqrunner::StageSetup setup;
    setup.stage = 2;
    setup.storyMode = 1;
    OpenTheTitle();
    PlayAndLeave(setup, 300, true);
    ASSERT_FALSE(HasFatalFailure());
    // The options' negative idle time: the demos walk the saved replays, slot 1 first.
    gDemoIdleSeconds = -4;
    SaveSettings();
    for (int idle = 0; gSceneId == SceneTitle && idle < 400; ++idle) Pass(700, 150);
    ASSERT_EQ(gSceneId, SceneReplay);
    ASSERT_EQ(gPlaybackMode, 1);
    ASSERT_EQ(gStageNumber, 2);
    ASSERT_GT(gStageFrameCounts[2], 200) << "slot 1's stage 2 plays";

    KitTestSetKey(kDashKey, 1);
    KitTestSetKey(1, 1); // Esc, the pause key
    RunFrameWork(PaceNotingTheFlipFlag);
    EXPECT_EQ(gPaused, 0);
    EXPECT_EQ(flipFlagAtPace, 0) << "no fast-forward in the demo";
    EXPECT_EQ(gFramePeriodMs, 17);
    KitTestSetKey(kDashKey, 0);
    KitTestSetKey(1, 0);
    EXPECT_EQ(gReplayEndRequest, 0);
    KitTestSetMouse(400, 300, 1);
    vqrunner::RunOneFrame();
    EXPECT_EQ(gReplayEndRequest, 1);
    KitTestSetMouse(400, 300, 0);
    int passes = 0;
    while (gSceneId == SceneReplay && passes < 100) {
        vqrunner::RunOneFrame();
        ++passes;
    }
    EXPECT_EQ(gSceneId, SceneTitle) << "the demo goes back to the title";
    EXPECT_LT(passes, 30);
}

} // namespace

// The title left idle with the demos walking the saved replays, the game in full screen: slot 1 holds a
// survival run (frames in stage 8 only), slot 2 a free run of stage 1 that scored nothing, slot 3 a file cut
// to its header. Each demo plays a stage its replay holds frames of, the cut file passes to the shipped demo,
// and no message box comes up or takes the full screen down to a window.
TEST_F(ReplaySceneTest, TheIdleDemoPlaysEachKindOfSavedReplayWithoutAMessageBox)
{
    OpenTheTitle();
    auto keep = [](const vqrunner::StageSetup& setup, int passes, const char* slot) {
        vqrunner::StartRun(setup);
        for (int pass = 0; pass < passes; ++pass) Pass(400, 300);
        std::string error;
        ASSERT_TRUE(vqrunner::SaveRecordedReplay(slot, error)) << error;
        std::filesystem::remove("Replay/Rre20.rpl"); // where the runner's save goes first
    };
    vqrunner::StageSetup survival;
    survival.stage = 8;
    keep(survival, 300, "Replay/Rre01.rpl");
    keep(vqrunner::StageSetup{}, 200, "Replay/Rre02.rpl");
    ASSERT_FALSE(HasFatalFailure());
    std::filesystem::copy_file("Replay/Rre02.rpl", "Replay/Rre03.rpl");
    std::filesystem::resize_file("Replay/Rre03.rpl", size_t(kReplayStreamOffset));

    OpenTheTitle(); // the game started again
    ScanReplaySlots();
    ASSERT_EQ(gReplayList[0].lastStage, 8);
    ASSERT_GT(gReplayList[0].frameCounts[8], 0);
    ASSERT_EQ(gReplayList[1].score[1], 0) << "the free run scored nothing";
    ASSERT_GT(gReplayList[2].frameCounts[1], 0) << "the cut file's header still gives frames";
    gDemoIdleSeconds = -4;
    SaveSettings();
    ChangeWindowMode(0);
    const int boxes = KitTestMessageBoxCount();

    // the third: the shipped demo, its stage 2
    const struct {
        int stage, survival, nextEntry;
    } demos[] = {{8, 1, 1}, {1, 0, 2}, {2, 0, kDemoEntry + 1}};
    for (const auto& d : demos) {
        for (int idle = 0; gSceneId == SceneTitle && idle < 400; ++idle) Pass(700, 150);
        ASSERT_EQ(gSceneId, SceneReplay) << "a demo plays, next entry " << d.nextEntry;
        EXPECT_EQ(gPlaybackMode, 1);
        EXPECT_EQ(gStageNumber, d.stage);
        EXPECT_EQ(gSurvivalMode, d.survival);
        EXPECT_EQ(gDemoNextEntry, d.nextEntry);
        for (int i = 0; i < 60; ++i) Pass(700, 150);
        ASSERT_EQ(gSceneId, SceneReplay) << "the demo goes on";
        ClickAt(700, 150);
        for (int i = 0; i < 100 && gSceneId != SceneTitle; ++i) Pass(700, 150);
        ASSERT_EQ(gSceneId, SceneTitle);
        for (int i = 0; i < 20; ++i) Pass(700, 150); // the title fades in
    }
    EXPECT_EQ(KitTestMessageBoxCount(), boxes);
    EXPECT_EQ(KitIsWindowed(), 0);
}

// A story run kept while its stage 1 tally was up (as the runner keeps one stopped there): its stream holds
// stage 2's marker but no frame of it. The playback clears stage 1 and, the tally clicked on, ends at the
// list as the run ended, without calling the file damaged.
TEST_F(ReplaySceneTest, AStoryReplayKeptAtItsTallyEndsThereWithoutAMessageBox)
{
    OpenTheTitle();
    PlayStageOneToItsTally();
    ASSERT_FALSE(HasFatalFailure());
    std::string error;
    ASSERT_TRUE(vqrunner::SaveRecordedReplay("Replay/Rre01.rpl", error)) << error;
    std::filesystem::remove("Replay/Rre20.rpl");

    OpenTheTitle();
    PlayFromTheList(1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(gStageFrameCounts[2], 0) << "the run kept no frame of stage 2";
    const int boxes = KitTestMessageBoxCount();
    bool tally = false;
    for (int pass = 0; pass < 3000 && (gSceneId == SceneReplay || gSceneId == SceneStageClear); ++pass) {
        ReachTheGoalOfStageOne();
        tally = tally || gSceneId == SceneStageClear;
        if (gSceneId == SceneStageClear) ClickAt(400, 300);
        else Pass(400, 300);
    }
    EXPECT_TRUE(tally) << "the playback cleared stage 1";
    EXPECT_EQ(gSceneId, SceneReplayList);
    EXPECT_EQ(KitTestMessageBoxCount(), boxes);
}

// Nobody at the screen: the config screen sets a negative idle time, so the demos walk the saved replays, and
// slot 1 holds a free run of stage 1 cleared and kept through the game's question. The idle title plays it into
// its tally, which leaves by itself once its score has counted up and the prompt has shown once with the total;
// the title comes back and the next demo starts. The same replay chosen from the list waits at its tally for the
// viewer's click. Leaving the config screen again starts the walk over, and the demo passes its tally again.
class DemoPastATallyTest : public ReplaySceneTest {
protected:
    static constexpr int kKeyDown = 208;
    static constexpr int kPromptShownFrom = 400;
    static constexpr int kPromptGoneFrame = 479; // the prompt's alpha, 2395 - 5f, reaches 0
    static constexpr int kTallyLoop = 97;        // frames 400..496 repeat

    // CONFIG on the title, the Down arrow held until the idle time reads -4, then the back button, which
    // saves the settings.
    static void SetANegativeIdleTimeOnTheConfigScreen()
    {
        ClickAt(110, 420);
        ASSERT_EQ(gSceneId, SceneConfig);
        KitTestSetKey(kKeyDown, 1);
        for (int i = 0; i < 100 && gDemoIdleSeconds != -4; ++i) Pass(200, 300);
        KitTestSetKey(kKeyDown, 0);
        ASSERT_EQ(gDemoIdleSeconds, -4);
        ClickAt(400, 566);
        for (int i = 0; i < 30; ++i) Pass(700, 150);
        ASSERT_EQ(gSceneId, SceneTitle);
    }

    // Stage 1 played back until its clear's tally is up, the mouse left where it is.
    static void PlayBackToTheTally()
    {
        for (int i = 0; i < 2000 && gSceneId == SceneReplay; ++i) {
            ReachTheGoalOfStageOne();
            vqrunner::RunOneFrame();
        }
        ASSERT_EQ(gSceneId, SceneStageClear) << "the playback cleared stage 1";
    }

    // The title left idle with no input at all: slot 1's demo plays into its tally, which leaves once the
    // total has been drawn for a showing of the prompt (from 400 to its fade-out at 479), and not before the
    // prompt has faded out; then the title's idle time starts the next demo, the shipped one. The tally's
    // frames until it left.
    static int WatchTheIdleDemoPassItsTally()
    {
        KitTestSetMouse(700, 150, 0);
        for (int i = 0; i < 400 && gSceneId == SceneTitle; ++i) vqrunner::RunOneFrame();
        EXPECT_EQ(gSceneId, SceneReplay) << "the idle title starts a demo";
        EXPECT_EQ(gPlaybackMode, 1);
        EXPECT_EQ(gDemoNextEntry, 1) << "slot 1's replay plays";
        EXPECT_EQ(gStageNumber, 1) << "the stage it scored in";
        PlayBackToTheTally();
        if (::testing::Test::HasFailure()) return 0;

        const int32_t total = 10 * gScore[1];
        int frames = 0, totalShownAt = -1;
        while (gSceneId == SceneStageClear && frames < 1500) {
            vqrunner::RunOneFrame();
            ++frames;
            if (totalShownAt < 0 && gSceneId == SceneStageClear && gTallyShownScore == total) totalShownAt = frames;
        }
        EXPECT_GT(totalShownAt, 0) << "the score counts up to what the stage kept";
        EXPECT_EQ(gSceneId, SceneTitle) << "the tally leaves by itself";
        const int promptShowing = kPromptGoneFrame - kPromptShownFrom + 1;
        EXPECT_EQ(frames, std::max(totalShownAt + promptShowing, kPromptGoneFrame));

        for (int i = 0; i < 400 && gSceneId == SceneTitle; ++i) vqrunner::RunOneFrame();
        EXPECT_EQ(gSceneId, SceneReplay) << "the next demo starts";
        EXPECT_EQ(gPlaybackMode, 1);
        EXPECT_EQ(gDemoNextEntry, kDemoEntry + 1) << "no other slot is kept: the shipped demo";
        return frames;
    }

    // The viewer comes back and clicks the demo away.
    static void EndTheDemo()
    {
        ClickAt(700, 150);
        for (int i = 0; i < 100 && gSceneId != SceneTitle; ++i) Pass(700, 150);
        ASSERT_EQ(gSceneId, SceneTitle);
    }
};

TEST_F(DemoPastATallyTest, TheDemosTallyLeavesByItselfAndTheListsWaitsForAClick)
{
    OpenTheTitle();
    PlayStageOneToItsTally(0);
    ASSERT_FALSE(HasFatalFailure());
    // the right button, which no line of the dialogue takes
    for (int i = 0; i < 10 && gSceneId == SceneStageClear; ++i) ClickAt(400, 300, 2);
    ASSERT_EQ(gSceneId, SceneAskSaveReplay);
    KeepInSlotOne();
    ASSERT_FALSE(HasFatalFailure());

    SetANegativeIdleTimeOnTheConfigScreen();
    ASSERT_FALSE(HasFatalFailure());
    const int demoTally = WatchTheIdleDemoPassItsTally();
    ASSERT_FALSE(HasFailure());
    EndTheDemo();
    ASSERT_FALSE(HasFatalFailure());

    PlayFromTheList(1);
    ASSERT_FALSE(HasFatalFailure());
    PlayBackToTheTally();
    ASSERT_FALSE(HasFatalFailure());
    // well past the frame the demo's tally left at, by a loop of the prompt
    for (int i = 0; i < demoTally + kTallyLoop; ++i) vqrunner::RunOneFrame();
    ASSERT_EQ(gSceneId, SceneStageClear) << "a replay from the list waits for the viewer";
    ClickAt(400, 300, 2);
    ASSERT_EQ(gSceneId, SceneReplayList) << "the click leaves the tally";
    for (int i = 0; i < 60 && gSceneId != SceneTitle; ++i) Pass(700, 150, i == 10 ? 2 : 0);
    ASSERT_EQ(gSceneId, SceneTitle);

    // The settings saved again: the demos walk the slots from the first once more.
    SetANegativeIdleTimeOnTheConfigScreen();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(WatchTheIdleDemoPassItsTally(), demoTally);
}
