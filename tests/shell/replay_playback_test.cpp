// Replays played back: a run recorded with scripted input (pauses, clicks at odd times, an event scene
// skipped by click and by the skip key) is saved to a slot, loaded as the replay list loads it and played
// by the replay scene; the state digest must agree at every game frame, and a mismatch names the first bad
// frame and the fields. Also the playback frame's own rules: fast-forward, the end of the recording, and the
// demo's click.
#include "tests/shell/ingame_test_support.h"

#include "player/player.h"
#include "shell/shell_local.h"
#include "stage/stage.h"
#include "story/story.h"

namespace {

constexpr int kLeftControl = 29;
constexpr int kDashKey = 17;

// Runs `what` on the state as play reads it. The replay's own bookkeeping differs between the run and its
// playback by design and is set aside meanwhile: the scene (in-game against replay, and the scene an event
// returns to), the stage results and snapshots loaded from the file's header, the event clicks handed to the
// recorder or read back from the stream (the run logs a scene's clicks as they come, the playback reads them
// all at the scene's start), and the fade that ends the playback after its last frame.
template <typename What>
void AsPlayed(What what)
{
    const uint8_t scene = gSceneId;
    const auto saved = gEventSavedScene;
    const uint8_t playback = gPlaybackMode;
    const uint8_t replayed = gEventClicksReplayed;
    const EventClickWords words = gEventClickWords;
    const EventClickLog clicks = gEventClickLog;
    const uint8_t lastStored = gReplayLastStoredStage;
    const uint8_t fadeLevel = gFadeLevel;
    const uint8_t fadeMode = gFadeMode;
    int32_t counts[10], life[10], ticks[10], gauge[10], score[10], avoided[10], destroyed[10];
    uint8_t drop[10];
    for (int i = 0; i < 10; ++i) {
        counts[i] = gStageFrameCounts[i];
        life[i] = gStageLifeSnapshot[i];
        ticks[i] = gStageBonusTickSnapshot[i];
        gauge[i] = gStageGaugeSnapshot[i];
        drop[i] = gStageDropLevelSnapshot[i];
        score[i] = gScore[i];
        avoided[i] = gAvoidCount[i];
        destroyed[i] = gDestroyCount[i];
    }
    if (gSceneId == SceneReplay) gSceneId = SceneInGame;
    if (uint8_t(gEventSavedScene) == SceneReplay) gEventSavedScene = SceneInGame;
    gPlaybackMode = 0;
    gEventClicksReplayed = 0;
    gEventClickWords = EventClickWords{};
    gEventClickLog = EventClickLog{};
    gReplayLastStoredStage = 0;
    gFadeLevel = 0;
    gFadeMode = 0;
    for (int i = 0; i < 10; ++i) {
        gStageFrameCounts[i] = gStageLifeSnapshot[i] = gStageBonusTickSnapshot[i] = gStageGaugeSnapshot[i] = 0;
        gStageDropLevelSnapshot[i] = 0;
        if (i > 0) gScore[i] = gAvoidCount[i] = gDestroyCount[i] = -1;
    }
    what();
    gSceneId = scene;
    gEventSavedScene = saved;
    gPlaybackMode = playback;
    gEventClicksReplayed = replayed;
    gEventClickWords = words;
    gEventClickLog = clicks;
    gReplayLastStoredStage = lastStored;
    gFadeLevel = fadeLevel;
    gFadeMode = fadeMode;
    for (int i = 0; i < 10; ++i) {
        gStageFrameCounts[i] = counts[i];
        gStageLifeSnapshot[i] = life[i];
        gStageBonusTickSnapshot[i] = ticks[i];
        gStageGaugeSnapshot[i] = gauge[i];
        gStageDropLevelSnapshot[i] = drop[i];
        gScore[i] = score[i];
        gAvoidCount[i] = avoided[i];
        gDestroyCount[i] = destroyed[i];
    }
}

uint64_t PlayDigest()
{
    uint64_t digest = 0;
    AsPlayed([&] { digest = ComputeStateDigest(); });
    return digest;
}

void CapturePlayedState(StateSnapshot& out)
{
    AsPlayed([&] { CaptureStateSnapshot(out); });
}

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
        // A story stage after the first follows the marker of its stage in the run's stream, with the
        // snapshot of the state it starts from: as if the stage before had just ended.
        if (setup.storyMode && stage > 1) AppendStageToReplayTemp(stage);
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

class ReplaySceneTest : public ingametest::GameTest {};

TEST_F(ReplaySceneTest, FastForwardPacesAtThreeMillisecondsAndTheRecordingsEndLeadsBack)
{
    ResetReplayRecording();
    vqrunner::StageSetup setup;
    vqrunner::StartRun(setup);
    for (int pass = 0; pass < 40; ++pass) {
        ApplyRecordingInput(pass);
        vqrunner::RunOneFrame();
    }
    StoreStageFrameCount(gStageFrame, 1, 0);
    ASSERT_EQ(WriteReplayFile(1), 0);
    ScanReplaySlots();
    gSceneId = SceneReplay;
    gStageNumber = 1;
    ASSERT_EQ(LoadReplay(0, 1, 0), 1);
    BeginStage(gDifficultyCode, 1);

    KitTestSetKey(kDashKey, 1); // the viewer's dash key fast-forwards
    RunReplayFrame();
    EXPECT_EQ(gFramePeriodMs, 3);
    EXPECT_EQ(gSleepTargetMs, 2);
    EXPECT_EQ(gFlipOneInSix, 1);
    KitTestSetKey(kDashKey, 0);
    RunReplayFrame();
    EXPECT_EQ(gFramePeriodMs, 17);
    EXPECT_EQ(gSleepTargetMs, 16);
    EXPECT_EQ(gFlipOneInSix, 0);

    // The recording has 40 frames: the fade starts at its end and the replay list comes back.
    int passes = 0;
    while (gSceneId == SceneReplay && passes < 200) {
        vqrunner::RunOneFrame();
        ++passes;
    }
    EXPECT_EQ(gSceneId, SceneReplayList);
    // The last 38 recorded frames; the fade steps 5 from the last of them and passes 120 on its 25th step.
    EXPECT_EQ(passes, 38 + 24);
}

// A saved replay whose stream holds no record of an event scene's clicks (the run had no event there) has
// nothing to follow: its dialogue takes the playback time of 130 frames a line, not the 3600 that wait for
// the skip input.
TEST_F(ReplaySceneTest, ASavedReplayWithoutTheScenesClicksTakesThePlaybackTime)
{
    ResetReplayRecording();
    vqrunner::StageSetup setup;
    setup.stage = 2;
    setup.storyMode = 1;
    vqrunner::StartRun(setup);
    AppendStageToReplayTemp(2);
    for (int pass = 0; pass < 80; ++pass) vqrunner::RunOneFrame();
    StoreStageFrameCount(gStageFrame, 1, 0);
    ASSERT_EQ(WriteReplayFile(1), 0);
    ScanReplaySlots();
    gSceneId = SceneReplay;
    gStoryMode = 1;
    gStageNumber = 2;
    ResetScores(2, 1);
    ASSERT_EQ(LoadReplay(0, 2, 1), 1);
    BeginStage(gDifficultyCode, 1);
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
    ResetReplayRecording();
    vqrunner::StageSetup setup;
    vqrunner::StartRun(setup);
    for (int pass = 0; pass < 300; ++pass) vqrunner::RunOneFrame();
    StoreStageFrameCount(gStageFrame, 1, 0);
    ASSERT_EQ(WriteReplayFile(1), 0);
    ScanReplaySlots();
    gSceneId = SceneReplay;
    gStageNumber = 1;
    ASSERT_EQ(LoadReplay(0, 1, 0), 1);
    BeginStage(gDifficultyCode, 1);
    gPlaybackMode = 1;

    KitTestSetKey(kDashKey, 1);
    KitTestSetKey(1, 1); // Esc, the pause key
    vqrunner::RunOneFrame();
    EXPECT_EQ(gPaused, 0);
    EXPECT_EQ(gFlipOneInSix, 0) << "no fast-forward in the demo";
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
