// The event scene: its timeline (dialogue on the 71st frame, the closing only once the dialogue holds, 80
// frames of closing), the veil, the view restored, the music fade, after-actions, a request written while a
// scene runs, the key frames of the events' choreography, the gem search, and a scene recorded with clicks
// at odd times playing back to the same state.
#include "tests/stage/stage_world_support.h"

#include "fx/effects.h"
#include "shell/state_digest.h"
#include "stage/stage_scripts.h"
#include "story/story.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

namespace {

using stagetest::EventSceneTest;

// ---- the machine ---------------------------------------------------------------------------------------------

TEST_F(EventSceneTest, DialogueOpensOnThe71stFrameAndTheSceneEnds80FramesAfterTheClose)
{
    Enter(99); // no case of its own: the common machine and the fallback line
    for (int f = 1; f <= 70; ++f) {
        Frame(true); // clicks before the dialogue opens change nothing
        ASSERT_LT(gEventFade, 0) << "frame " << f;
        ASSERT_EQ(gMessageSlots[0].openCounter, 0) << "frame " << f;
    }
    Frame();
    EXPECT_EQ(gEventFade, 0);
    EXPECT_EQ(gEventFrames, 71);
    int closeFrame = -1;
    for (int f = 72; f < 4000 && closeFrame < 0; ++f) {
        Frame(f == 80);
        if (gEventFade == 40) closeFrame = f;
    }
    ASSERT_GT(closeFrame, 80);
    int ended = 0;
    for (int n = 1; n <= 100 && gSceneId == SceneEvent; ++n) {
        Frame();
        ended = n;
    }
    EXPECT_EQ(ended, 80);
    EXPECT_EQ(gSceneId, SceneInGame);
    EXPECT_EQ(gEventRequest, 0);
}

TEST_F(EventSceneTest, WithoutAnOpeningDialogueTheClosingStartsOnThe71stFrame)
{
    gEndSequenceCounter = 5; // nothing is posted while an end sequence runs
    Enter(99);
    for (int f = 1; f <= 70; ++f) Frame();
    EXPECT_LT(gEventFade, 0);
    Frame();
    EXPECT_EQ(gEventFade, 40);
}

// Event 81 clicks for the player after 600 frames; the click must reach the dialogue although the button is
// up when the next frame polls the input.
TEST_F(EventSceneTest, TheLostDefenceSceneEndsWithoutInput)
{
    gUnits[0].worldX = 5000.0;
    gUnits[0].worldY = 4000.0;
    Enter(EventDefenceLost);
    const int frames = RunToEnd(3000);
    EXPECT_GT(frames, 600 + 80);
    EXPECT_EQ(gSceneId, SceneInGame);
}

TEST_F(EventSceneTest, TheVeilIsFullBlackOnTheFirstFrameAndGoneByFrame60)
{
    Enter(99);
    KitSetClipRect(0, 0, 800, 600);
    KitDrawBox(0, 0, 800, 600, 0xFFFFFF, 1);
    Frame(); // parameter 737: saturated
    EXPECT_EQ(KitTestGetCanvas()[10 * 800 + 10] & 0xFFFFFF, 0u);
    for (int f = 2; f <= 60; ++f) Frame();
    KitSetClipRect(0, 0, 800, 600);
    KitDrawBox(0, 0, 800, 600, 0xFFFFFF, 1);
    Frame();
    EXPECT_EQ(KitTestGetCanvas()[10 * 800 + 10] & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(EventSceneTest, TheViewAndTheSceneComeBackExactly)
{
    for (int saved : {int(SceneInGame), int(SceneReplay)}) {
        gCameraCenterX = 1234.5;
        gCameraCenterY = 678.25;
        gFarBgScrollX = -33.5;
        gFarBgScrollY = 12.75;
        gCameraZoom = 0.8125;
        gPlayerKnockback.frames = 7;
        Enter(EventStage1Boss, saved); // its set-up pans the camera away
        Frame();
        EXPECT_EQ(gCameraZoom, 1.0);
        EXPECT_EQ(gPlayerKnockback.frames, 0);
        for (int f = 0; f < 30; ++f) Frame();
        EXPECT_NE(gCameraCenterX, 1234.5);
        gEventFade = 119;
        gEventId = 99; // the after-action of the boss event would place units: not under test here
        gEventRunningId = 99;
        Frame();
        EXPECT_EQ(gSceneId, saved);
        EXPECT_EQ(gEventRequest, 0);
        EXPECT_EQ(gCameraCenterX, 1234.5);
        EXPECT_EQ(gCameraCenterY, 678.25);
        EXPECT_EQ(gFarBgScrollX, -33.5);
        EXPECT_EQ(gFarBgScrollY, 12.75);
        EXPECT_EQ(gCameraZoom, 0.8125);
        EXPECT_EQ(gPlayerKnockback.frames, 7);
        EXPECT_EQ(gMissilePower, 42.0);
        EXPECT_EQ(gPlayer.worldX, 400 + 1234.5 - 400.0);
    }
}

TEST_F(EventSceneTest, AMusicFadeReachesSilenceAfter99FramesAndStays)
{
    Enter(99);
    Frame();
    EXPECT_EQ(gBgmFadeCounter, 100);
    StartBgmFadeOut();
    ASSERT_EQ(gBgmFadeCounter, 99);
    for (int f = 0; f < 98; ++f) Frame();
    EXPECT_EQ(gBgmFadeCounter, 1);
    Frame();
    EXPECT_EQ(gBgmFadeCounter, 0);
    for (int f = 0; f < 20; ++f) Frame();
    EXPECT_EQ(gBgmFadeCounter, 0);
}

// A request written while a scene runs (a stray script or hook) must not turn the running event into
// another one: its update, draw and after-action stay the set-up event's.
TEST_F(EventSceneTest, ARequestWrittenDuringTheSceneChangesNothing)
{
    Enter(99);
    for (int f = 0; f < 10; ++f) Frame();
    gEventId = EventDefenceLost;
    TriggerEventScene(EventStage5TargetDown);
    const int32_t score = gScore[0];
    gStageEndKind = 0;
    gEventFade = 119;
    Frame();
    EXPECT_EQ(gSceneId, SceneInGame);
    EXPECT_EQ(gEventId, 99);
    EXPECT_EQ(gStageEndKind, 0);   // no stage end of event 81
    EXPECT_EQ(gScore[0], score);   // no bonus of event 59
}

// ---- after-actions ---------------------------------------------------------------------------------------------

TEST_F(EventSceneTest, AfterActions)
{
    auto endOf = [](int id) {
        gSceneId = SceneEvent;
        gEventSavedScene = SceneInGame;
        gEventRequest = 1;
        gEventId = id;
        gEventRunningId = id;
        gEventFade = 119;
        RunEventScene();
        ASSERT_EQ(gSceneId, SceneInGame);
    };
    auto liveCoins = [] {
        int n = 0;
        for (const Coin& c : gCoins) n += c.active != 0;
        return n;
    };

    // the bonus goes through AddScore (and its factor); the goal is then met at once: the clear is pending
    gScore[0] = 100;
    const int32_t bonus = AddScore(4000000);
    gScore[0] = 100;
    gStageGoalType = 3;
    gStageTargetsLeft = 5;
    gStageClearFrame = -1;
    endOf(EventStage5TargetDown);
    EXPECT_EQ(gScore[0], 100 + bonus);
    EXPECT_GT(bonus, 0);
    EXPECT_EQ(gStageGoalType, 0);
    EXPECT_EQ(gStageTargetsLeft, 0);
    EXPECT_GE(gStageClearFrame, 0);

    struct Case {
        int counter4;
        uint8_t difficulty;
        bool coins;
    };
    for (const Case& c : {Case{0, DifficultyNormal, false}, Case{1, DifficultyEasy, false},
                          Case{1, DifficultyNormal, true}}) {
        ResetCoinsAndSparkles();
        gStageCounters[4] = uint8_t(c.counter4);
        gDifficultyCode = c.difficulty;
        gStageTargetsLeft = 2;
        endOf(EventStage2Rescue);
        EXPECT_EQ(liveCoins() > 0, c.coins) << c.counter4 << " " << int(c.difficulty);
        EXPECT_EQ(gStageTargetsLeft, 1);
    }

    gStageClearFrame = -1;
    gStageEndKind = 0;
    endOf(EventDefenceLost);
    EXPECT_EQ(gStageEndKind, 2);

    gStageCounters[4] = 0;
    endOf(EventStage4);
    EXPECT_EQ(gStageCounters[4], 88);
    endOf(EventStage4Second);
    EXPECT_EQ(gStageCounters[4], 99);
}

// ---- choreography ------------------------------------------------------------------------------------------------

TEST_F(EventSceneTest, Event3DashesStartAt4_34_64AfterTheFlag)
{
    UnitRecord& r0 = gUnits[0];
    r0.alive = 1;
    r0.worldX = 5300.0;
    r0.worldY = 4000.0;
    r0.heading = 2.0;
    gEventFlags[2] = 10;
    gEventCounters[0] = 50;
    UpdateEventScene(EventStage3);
    EXPECT_EQ(gEventFlags[2], 11);
    EXPECT_EQ(gEventCounters[0], 0);
    struct Dash {
        int frame;
        double heading;
    };
    const Dash dashes[3] = {{4, 1.3}, {34, -0.8}, {64, -0.1}};
    double heading = r0.heading;
    for (int c0 = 1; c0 <= 64; ++c0) {
        UpdateEventScene(EventStage3);
        for (const Dash& d : dashes)
            if (c0 == d.frame) heading = d.heading;
        ASSERT_EQ(r0.heading, heading) << "c0 " << c0;
        if (c0 == 4 || c0 == 34) {
            EXPECT_DOUBLE_EQ(r0.speed, 8.0 * 0.95) << c0;
        }
    }
    EXPECT_EQ(gEventFlags[2], 12);
    EXPECT_EQ(gEventCounters[0], 0);
    EXPECT_EQ(gEventZoomMode, -1);
}

TEST_F(EventSceneTest, Event21FollowsTheFall33FramesAfterTheFlag)
{
    gUnits[1].alive = 1;
    gUnits[1].speed = 5.0;
    gUnits[1].heading = -2.5;
    for (int f = 1; f <= 5; ++f) {
        gCameraPanFrames = 0;
        UpdateEventScene(EventStage2Rescue);
        EXPECT_TRUE(PanStarted()) << "before the flag " << f;
    }
    gEventFlags[0] = 1;
    for (int f = 1; f <= 40; ++f) {
        gCameraPanFrames = 0;
        UpdateEventScene(EventStage2Rescue);
        EXPECT_EQ(PanStarted(), f <= 33) << "frame " << f << " after the flag";
    }
}

TEST_F(EventSceneTest, Event81ClicksForThePlayerAfter600Frames)
{
    gUnits[0].worldX = 5000.0;
    gUnits[0].worldY = 4000.0;
    for (int f = 1; f <= 601; ++f) {
        gPressMouseLeft = 0;
        UpdateEventScene(EventDefenceLost);
        ASSERT_EQ(gPressMouseLeft, f > 600 ? 1 : 0) << f;
    }
    gPressMouseLeft = 2; // a held button is left alone
    UpdateEventScene(EventDefenceLost);
    EXPECT_EQ(gPressMouseLeft, 2);
}

TEST_F(EventSceneTest, Event41ClimbDoublesAt380AndTheCloseCounterNeverLowersIt)
{
    gEventCounters[2] = 500;
    RaiseEventCloseCounter();
    EXPECT_EQ(gEventCounters[2], 500);
    gEventCounters[2] = 10;
    RaiseEventCloseCounter();
    EXPECT_EQ(gEventCounters[2], 380);

    UnitRecord& r1 = gUnits[1];
    r1.worldY = 9000.0;
    gEventFlags[1] = 11;
    gEventCounters[2] = 378;
    UpdateEventScene(EventStage4Second); // c2 379
    EXPECT_EQ(r1.worldY, 9000.0 - 24.0);
    UpdateEventScene(EventStage4Second); // c2 380
    EXPECT_EQ(r1.worldY, 9000.0 - 48.0);
    UpdateEventScene(EventStage4Second); // c2 381
    EXPECT_EQ(r1.worldY, 9000.0 - 96.0);
}

TEST_F(EventSceneTest, Event2TourPansToEachStopInTurn)
{
    const int records[4] = {2, 13, 24, 35};
    for (int k = 0; k < 4; ++k) {
        gUnits[records[k]].worldX = 1000.0 * (k + 1);
        gUnits[records[k]].worldY = 7000.0;
    }
    gEventFlags[0] = 1; // the opening pan is over
    gEventFlags[2] = 2; // the dialogue starts the tour
    std::vector<int> stops;
    for (int f = 0; f < 4 * 81 + 5; ++f) {
        UpdateEventScene(EventStage2);
        if (gEventCounters[2] == 1) stops.push_back(gEventFlags[2]);
    }
    EXPECT_EQ(stops, (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(gEventFlags[2], 6);
    EXPECT_EQ(gEventCounters[2], 100);
}

TEST_F(EventSceneTest, DialogueLinesRaiseTheEventFlags)
{
    struct Case {
        int id;
        int flag;
        int before;
        int after;
    };
    for (const Case& c : {Case{170, 1, 0, 1}, Case{170, 1, 4, 5}, Case{903, 1, 1, 3}, Case{2116, 2, 5, 100},
                          Case{455, 2, 0, 1}, Case{525, 2, 1, 10}}) {
        gEventFlags[c.flag] = uint8_t(c.before);
        RunMessageScript(c.id);
        EXPECT_EQ(gEventFlags[c.flag], c.after) << c.id;
    }
}

TEST_F(EventSceneTest, FindGemUnitPicksByModeAndExclusion)
{
    EXPECT_EQ(FindGemUnit(0, -1), -1); // no gem alive
    auto gem = [](int i, double x, double y) {
        gUnits[i].alive = 1;
        gUnits[i].behaviourType = UnitTypeBigGem;
        gUnits[i].worldX = x;
        gUnits[i].worldY = y;
    };
    gem(10, 500.0, 900.0);
    gem(11, 100.0, 700.0);
    gem(12, 800.0, 300.0);
    gUnits[13] = gUnits[12]; // a dead gem further out counts for nothing
    gUnits[13].worldX = -50.0;
    gUnits[13].worldY = -50.0;
    gUnits[13].alive = 0;
    EXPECT_EQ(FindGemUnit(0, -1), 11);
    EXPECT_EQ(FindGemUnit(1, -1), 12);
    EXPECT_EQ(FindGemUnit(2, -1), 12);
    EXPECT_EQ(FindGemUnit(2, 12), 11);
    EXPECT_EQ(FindGemUnit(-1, -1), -1);
    EXPECT_EQ(FindGemUnit(3, -1), -1);
}

// With no gem alive, the struck gem is "none": no bolt, no pan, and nothing read past the unit table.
TEST_F(EventSceneTest, Event41WithoutGemsStrikesNothing)
{
    gUnits[1].worldX = 9000.0;
    gUnits[1].worldY = 9000.0;
    gEventFlags[0] = 1;
    const uint8_t boltsBefore = gLightningBoltNext;
    for (int f = 0; f < 49; ++f) {
        gCameraPanFrames = 0;
        UpdateEventScene(EventStage4Second);
        ASSERT_FALSE(PanStarted()) << f;
    }
    EXPECT_EQ(gEventChosenGem, -1);
    EXPECT_EQ(gLightningBoltNext, boltsBefore);
    EXPECT_EQ(gEventFlags[0], 2);
}

// ---- replays ----------------------------------------------------------------------------------------------------

// A scene run for a replay: from its entry at stage frame kEntryFrame to its end, clicked on the scene frames
// `clickAt` names; recorded (it returns to play), the in-game frames after it then record their input and
// the scene's clicks above it. What differs on purpose between a run and its playback (the scene each returns
// to, the stage frame, the recorder's queue and the playback's read point) is set alike before the state is
// taken.
class EventSceneRecordTest : public EventSceneTest {
protected:
    static constexpr int kEntryFrame = 1000;
    static constexpr int kWordFrames = 200; // room for the words of any scene's record

    void SetUp() override
    {
        EventSceneTest::SetUp();
        KitSeedRandom(1);
        stageFrame_ = gStageFrame;
        for (int f = kEntryFrame; f < kEntryFrame + kWordFrames; ++f) gReplayFrames[f] = ReplayFrame{-1, -1, -1};
        CaptureStateSnapshot(start_);
    }

    // The press counter and the event's own click, frame by frame, of the last Run.
    std::vector<std::pair<int, int>> presses_;

    StateSnapshot Run(int id, int savedScene, const std::function<bool(int)>& clickAt)
    {
        gStageFrame = kEntryFrame;
        Enter(id, savedScene);
        presses_.clear();
        for (int n = 1; n < 3000 && gSceneId == SceneEvent; ++n) {
            Frame(clickAt(n));
            presses_.emplace_back(gPressMouseLeft, gEventClickInjected);
        }
        if (savedScene == SceneInGame) {
            for (int f = kEntryFrame; f < kEntryFrame + kWordFrames; ++f) {
                gStageFrame = f;
                RecordReplayFrame();
            }
        }
        gSceneId = SceneInGame;
        gEventSavedScene = SceneInGame;
        gStageFrame = stageFrame_;
        gEventClickWords = EventClickWords{};
        gEventClickReadFrame = 0;
        gPlaybackMode = 0;
        StateSnapshot after;
        CaptureStateSnapshot(after);
        return after;
    }

    // The same scene played back from the start's state (the demo's playback clock on), with no input.
    StateSnapshot PlayBack(int id)
    {
        EXPECT_TRUE(RestoreStateSnapshot(start_));
        gPlaybackMode = 1;
        return Run(id, SceneReplay, [](int) { return false; });
    }

    int32_t stageFrame_ = 0;
    StateSnapshot start_;
};

// A scene recorded with clicks at odd times, played back: the recorded clicks are put back on their frames,
// so the dialogue, the flags and the scene's length, and with them the generator and every actor, match.
TEST_F(EventSceneRecordTest, ASceneRecordedWithOddClicksPlaysBackToTheSameState)
{
    gUnits[0].alive = 1;
    gUnits[0].worldX = 5000.0;
    gUnits[0].worldY = 4200.0;
    CaptureStateSnapshot(start_);
    const int clickFrames[] = {97, 143, 211, 389, 390, 517};
    const StateSnapshot recorded = Run(EventDefenceLost, SceneInGame, [&](int n) {
        return std::find(std::begin(clickFrames), std::end(clickFrames), n) != std::end(clickFrames);
    });
    const EventClickLog recordedClicks = gEventClickLog;
    ASSERT_GT(recordedClicks.count, 0);
    EXPECT_EQ(ReplayExtraWordAt(kEntryFrame), recordedClicks.count);
    EXPECT_EQ(ReplayExtraWordAt(kEntryFrame + 1), recordedClicks.frames[0]);
    EXPECT_EQ(ReplayExtraWordAt(kEntryFrame + recordedClicks.count + 1), -1);

    // played back with no input: the clicks come from the stream
    EXPECT_EQ(DescribeStateDifferences(recorded, PlayBack(EventDefenceLost)), std::vector<std::string>{});

    // a stream without them: the lines run on the playback clock, and the scene ends elsewhere
    ASSERT_TRUE(RestoreStateSnapshot(start_));
    for (int f = kEntryFrame; f < kEntryFrame + kWordFrames; ++f) gReplayFrames[f].pressDigits %= 19683;
    CaptureStateSnapshot(start_);
    EXPECT_FALSE(DescribeStateDifferences(recorded, PlayBack(EventDefenceLost)).empty());
}

// The finale (event 6), its seventy-odd lines clicked through as fast as a button goes: a press every second
// frame from the scene's first frame to its last, twice as many presses as lines. Its record keeps one press
// for each line the presses skipped, so no pace can fill it, and the playback ends in the run's state.
TEST_F(EventSceneRecordTest, AFinaleClickedAsFastAsTheButtonGoesKeepsAPressPerLineSkipped)
{
    int presses = 0;
    int linesOpened = 0;
    int shown[2] = {-1, -1};
    const StateSnapshot recorded = Run(EventStage6Finale, SceneInGame, [&](int n) {
        for (int p = 0; p < 2; ++p) {
            const int id = gMessageSlots[p].messageId;
            if (id >= 0 && id != shown[p]) ++linesOpened;
            shown[p] = id;
        }
        presses += n % 2 == 0 ? 1 : 0;
        return n % 2 == 0;
    });
    const EventClickLog recordedClicks = gEventClickLog;
    ASSERT_GT(linesOpened, 60) << "the finale's lines were shown";
    EXPECT_GT(presses, 2 * linesOpened);
    EXPECT_GT(recordedClicks.count, linesOpened / 2) << "a press skipped most lines";
    EXPECT_LE(recordedClicks.count, linesOpened) << "at most one press is kept for each line";
    EXPECT_EQ(ReplayExtraWordAt(kEntryFrame), recordedClicks.count);

    EXPECT_EQ(DescribeStateDifferences(recorded, PlayBack(EventStage6Finale)), std::vector<std::string>{});
}

// Event 81 clicks for a player who has not pressed, once 600 frames have passed, and so reads a press that
// skips nothing: its line skipped at frame 560, the player presses again on frame 601, in the closing fade.
// That press is kept, and played back the event holds its click back on frame 601 and clicks on 602, as in
// the run.
TEST_F(EventSceneRecordTest, APressEvent81ReadsIsKeptThoughItSkipsNothing)
{
    gUnits[0].alive = 1;
    gUnits[0].worldX = 5000.0;
    gUnits[0].worldY = 4200.0;
    CaptureStateSnapshot(start_);
    const StateSnapshot recorded = Run(EventDefenceLost, SceneInGame, [](int n) { return n == 560 || n == 601; });
    const std::vector<std::pair<int, int>> run = presses_; // (press counter, the event's click) after each frame
    ASSERT_GT(run.size(), 610u) << "the scene ran past frame 600";
    EXPECT_EQ(run[599], std::make_pair(0, 0)) << "frame 600: the event waits";
    EXPECT_EQ(run[600], std::make_pair(1, 0)) << "frame 601: the player's press holds the event's click back";
    EXPECT_EQ(run[601], std::make_pair(1, 1)) << "frame 602: the event clicks";
    EXPECT_EQ(DescribeStateDifferences(recorded, PlayBack(EventDefenceLost)), std::vector<std::string>{});
    EXPECT_EQ(presses_, run);
}

} // namespace

namespace {

// The scene on a real stage with the data set: the boss event of stage 1 once the veil has cleared shows the
// stage (backgrounds, props, the boss group) and, from the 71st frame, its dialogue. The frame is written as
// PNG beside the test output for a person to look at.
class EventSceneStageTest : public ingametest::GameTest {};

TEST_F(EventSceneStageTest, TheBossEventShowsTheStageAndItsDialogue)
{
#ifndef VQ_GAME_DATA_DIR
    GTEST_SKIP() << "no stand-in data set in this build";
#endif
    StartStage(1);
    gEventRequest = 1;
    gEventId = EventStage1Boss;
    gEventSavedScene = gSceneId;
    gSceneId = SceneEvent;
    gEventFade = -120;
    ResetAllMessageSlots();
    for (int f = 1; f <= 100; ++f) {
        KitClearScreen();
        RunEventScene();
    }
    EXPECT_GT(gMessageSlots[0].openCounter + gMessageSlots[1].openCounter, 0);
    KitTestSaveCanvasPng((dir_ + "/event1_frame100.png").c_str());
    const uint32_t* canvas = KitTestGetCanvas();
    const uint32_t corner = canvas[30 * 800 + 110] & 0xFFFFFF;
    int differing = 0;
    for (int y = 30; y < 570; y += 10)
        for (int x = 110; x < 690; x += 10) differing += (canvas[y * 800 + x] & 0xFFFFFF) != corner;
    EXPECT_GT(differing, 100) << "the play field is one flat colour";
}

} // namespace
