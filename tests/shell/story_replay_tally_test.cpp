// A story replay goes on past a stage clear through the tally, which the replay does not hold: a playback's
// tally runs on the viewer's clicks, as the run's ran on the player's. The next stage must start from the
// same state however long either tally was shown, and with what the clear credited (the gauge's points still on
// their way included).
#include "tests/shell/ingame_test_support.h"
#include "tests/shell/stage_two_player.h"

#include "player/player.h"
#include "shell/shell_local.h"
#include "stage/stage.h"
#include "story/story.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class StoryReplayTallyTest : public ingametest::FrontEndPathTest {
protected:
    // The stage's goal reached by its own logic at this stage frame of stage 1 (as a stage timer running out
    // reaches it), in the run and in its playbacks alike.
    static constexpr int kGoalStageFrame = 320;
    // How long the player and the viewer leave the tally up: stage 1's opening lines, posted as the clear
    // began, chain on in the tally and wait for a click, so a line shows at either time.
    static constexpr int kRunTallyWait = 600;
    static constexpr int kViewerTallyWait = 320;
    // What the tally leaves behind shows from a stage's first frames; the run's state is kept for these to
    // name the fields that differ (a snapshot of every frame would cost more than the rest of the test).
    static constexpr int kNamedFrames = 60;

    static void ReachTheGoalOfStageOne()
    {
        if (gStageNumber == 1 && gStageFrame == kGoalStageFrame && gStageClearFrame < 0 &&
            (gSceneId == SceneInGame || gSceneId == SceneReplay))
            ResetAndCheckStageGoal();
    }

    // Points on their way to the gauge as the clear ends: a pickup released toward it 50 frames before the
    // tally, as a hit releases one, in the run and in its playbacks alike.
    static constexpr int kPickupAmount = 100; // kind 2 pays ten times its amount (less under 360 s left)
    static void ReleaseAPickupBeforeTheTally()
    {
        if (gStageNumber != 1 || gStageClearFrame < 1 || gStageFrame != gStageClearFrame + 250) return;
        if (gSceneId != SceneInGame && gSceneId != SceneReplay) return;
        gGaugePickups[gGaugePickupNext] =
            GaugePickup{kGaugePickupAnchorFree, kPickupAmount, 90, 2, 0.0, gPlayer.worldX + 40.0, gPlayer.worldY};
        gGaugePickupNext = uint8_t((gGaugePickupNext + 1) % kGaugePickupCount);
    }

    // The player's hand in play: the mouse sweeps, the gun fires now and then.
    static void PlayInput(int pass)
    {
        const int x = 400 + (pass * 37) % 360 - 180;
        const int y = 300 + (pass * 53) % 240 - 120;
        KitTestSetMouse(x, y, pass % 23 == 7 || pass % 31 == 3 ? 1 : 0);
    }

    // The right button pressed every other pass until the tally is left (it takes no line of the dialogue, so
    // the lines showing still show then); the next pass is the next stage's first frame.
    static void RightClickTheTallyOn()
    {
        ASSERT_GT(gMessageSlots[0].framesLeft + gMessageSlots[1].framesLeft, 0) << "a line shows as the tally is left";
        for (int i = 0; i < 20 && gSceneId == SceneStageClear; ++i) Pass(400, 300, i % 2 ? 2 : 0);
    }

    struct StageTwo {
        std::vector<uint64_t> digests;     // every game frame's
        std::vector<StateSnapshot> states; // the first kNamedFrames
    };

    // The stage just begun played past its opening dialogue (every game frame's digest kept, and the state of
    // the first kNamedFrames), left from the pause menu and kept in slot 1.
    static void PlayPastTheOpeningAndKeep(StageTwo& run)
    {
        for (int pass = 0; pass < 1000 && gStageFrame < 420; ++pass) {
            PlayInput(pass);
            bool gameFrame = false;
            vqrunner::RunOneFrame(gameFrame);
            if (!gameFrame) continue;
            run.digests.push_back(vqrunner::PlayedStateDigest());
            if (run.states.size() < size_t(kNamedFrames)) {
                run.states.emplace_back();
                vqrunner::CapturePlayedState(run.states.back());
            }
        }
        LeaveFromThePauseMenu();
        KeepInSlotOne();
    }

    // Lisette's story run: stage 1 cleared with a pickup still flying to the gauge, its tally shown for
    // kRunTallyWait passes and left; stage 2 played past its opening dialogue, left from the pause menu and
    // kept in slot 1. The clear pays what was on its way, so stage 2 starts (and its replay keeps) the gauge
    // with the pickup's points and the charge's in it.
    static void RecordTheRun(StageTwo& run)
    {
        vqrunner::StageSetup setup;
        setup.stage = 1;
        setup.storyMode = 1;
        setup.character = 0;
        vqrunner::StartRun(setup);
        int32_t gauge = 0, charge = 0, seconds = 0, flying = 0;
        for (int pass = 0; gSceneId != SceneStageClear && pass < 800; ++pass) {
            PlayInput(pass);
            ReachTheGoalOfStageOne();
            ReleaseAPickupBeforeTheTally();
            vqrunner::RunOneFrame();
            if (gSceneId != SceneInGame) continue;
            gauge = gGaugeValue;
            charge = gGaugeCharge;
            seconds = gStageTimeLeft;
            flying = 0;
            for (const GaugePickup& p : gGaugePickups) flying += p.anchor == kGaugePickupAnchorFree && p.countdown > 1;
        }
        ASSERT_EQ(gSceneId, SceneStageClear) << "stage 1 was cleared";
        ASSERT_EQ(flying, 1) << "the pickup is on its way as the clear ends";
        const int32_t pickup = int32_t(kPickupAmount * std::min(1.0, seconds / 360.0) * 10);
        const int32_t converted = int32_t(charge * 20 * std::min(1.0, seconds / 240.0));
        const int32_t kept = std::min(65535, gauge + converted + pickup);
        EXPECT_EQ(gGaugeValue, kept) << "the charge converted and the pickup paid at the clear";
        for (int i = 0; i < kRunTallyWait; ++i) Pass(400, 300);
        ASSERT_EQ(gSceneId, SceneStageClear);
        RightClickTheTallyOn();
        ASSERT_EQ(gSceneId, SceneInGame);
        ASSERT_EQ(gStageNumber, 2);
        EXPECT_EQ(gStageGaugeSnapshot[2], kept) << "what the replay keeps for stage 2";
        EXPECT_EQ(gGaugeValue, kept) << "what stage 2 starts with";
        PlayPastTheOpeningAndKeep(run);
    }

    // The kept run watched from the list: stage 1 to its clear, the tally shown for `wait` passes and left;
    // stage 2 must then digest as the run did at every game frame, to its end.
    static void WatchPastTheTally(int wait, const StageTwo& run)
    {
        PlayFromTheList(1);
        for (int pass = 0; gSceneId == SceneReplay && pass < 800; ++pass) {
            ReachTheGoalOfStageOne();
            ReleaseAPickupBeforeTheTally();
            Pass(13 + pass % 700, 590 - pass % 500);
        }
        ASSERT_EQ(gSceneId, SceneStageClear) << "the playback cleared stage 1";
        for (int i = 0; i < wait; ++i) Pass(13 + i % 700, 590 - i % 500);
        RightClickTheTallyOn();
        ASSERT_EQ(gSceneId, SceneReplay);
        ASSERT_EQ(gStageNumber, 2);

        const int frames = gStageFrameCounts[2];
        ASSERT_GT(frames, 300);
        ASSERT_LE(size_t(frames), run.digests.size());
        for (int f = 0; f < frames; ++f) {
            bool gameFrame = false;
            KitTestSetMouse(13 + f % 700, 590 - f % 500, f % 5 == 0 ? 1 : 0);
            vqrunner::RunOneFrame(gameFrame);
            ASSERT_TRUE(gameFrame);
            if (vqrunner::PlayedStateDigest() == run.digests[f]) continue;
            std::string text;
            if (size_t(f) < run.states.size()) {
                StateSnapshot now;
                vqrunner::CapturePlayedState(now);
                for (const std::string& line : DescribeStateDifferences(run.states[f], now)) text += "\n  " + line;
            }
            FAIL() << "stage 2 parts from the run at game frame " << f + 1 << ":" << text;
        }
        KitTestSetMouse(700, 150, 0);
        for (int i = 0; i < 300 && gSceneId == SceneReplay; ++i) Pass(700, 150);
        ASSERT_EQ(gSceneId, SceneReplayList);
    }
};

TEST_F(StoryReplayTallyTest, TheNextStagePlaysAsRecordedHoweverLongTheTallyWasShown)
{
    OpenTheTitle();
    StageTwo run;
    RecordTheRun(run);
    ASSERT_FALSE(HasFatalFailure());

    // The viewer clicks the tally on at once; then watches again and leaves after another wait.
    WatchPastTheTally(0, run);
    ASSERT_FALSE(HasFatalFailure());
    WatchPastTheTally(kViewerTallyWait, run);
}

// Stage 2 cleared by play, its tally shown to the end of its count and left, stage 3 played and kept; stage 3
// watched from the list after it.
// Both start stage 3 as a fresh process would: the clear's rumble countdown (99 at the clear, then one less a
// frame) is idle again at 100, and the coins the clear flew in leave no ammunition popup up (they step only
// in survival). The HUD's missile counters are the run's running totals, which a story stage carries on and
// its replay takes from the stage before: both show what stage 2 stored at its end. Every game frame of the
// playback then digests as the run's.
TEST_F(StoryReplayTallyTest, AStageAfterAClearByPlayStartsAsItsReplayDoes)
{
    OpenTheTitle();
    vqrunner::StartRun(stagetwo::StorySetup());
    const int32_t startLife = gLife;
    bool sawClearBegin = false;
    stagetwo::LifeAtClear atClear;
    for (int pass = 0; pass < 9000 && gSceneId != SceneStageClear; ++pass) {
        stagetwo::PlayerInput(pass, 4);
        vqrunner::RunOneFrame();
        atClear.Note();
        if (!sawClearBegin && gStageClearFrame >= 0) {
            sawClearBegin = true;
            EXPECT_EQ(gRumbleStopCountdown, 99) << "the goal reached";
        }
    }
    ASSERT_EQ(gSceneId, SceneStageClear) << "stage 2 was cleared";
    ASSERT_EQ(gStageNumber, 2);
    ASSERT_GT(gAmmoPopupTimer[0] + gAmmoPopupTimer[1], 0) << "the clear's coins raised the ammunition popups";
    ASSERT_GT(gAvoidCount[2] + gDestroyCount[2], 0) << "stage 2 stored missile counts";

    // The rescues took the player's life down, and the wave script never asked for one: the clear credits the
    // life the player had, then gives back the life stage 2 began with, which stage 3 starts from. The tally
    // shows the credited life and counts to the score the clear kept.
    ASSERT_EQ(gStageCounters[4], 0) << "no rescue asked for by the wave script";
    ASSERT_LT(atClear.life, startLife);
    EXPECT_EQ(gLife, startLife) << "the life stage 2 began with";
    const stagetwo::TallyFigures tally = stagetwo::WatchTheTallyCountUp();
    EXPECT_EQ(tally.lifePercent, stagetwo::LifePercentText(atClear.life, atClear.max));
    EXPECT_EQ(tally.lifePoints, stagetwo::EasyLifePointsText(atClear.life, atClear.max));
    EXPECT_EQ(tally.score, stagetwo::ScoreText(10 * gScore[2])) << "the score stage 2 kept, shown times ten";
    // clicked on; the press that leaves the tally is the pass before stage 3's first frame
    for (int i = 0; i < 900 && gSceneId == SceneStageClear; ++i) Pass(400, 300, i % 2);
    ASSERT_EQ(gSceneId, SceneInGame);
    ASSERT_EQ(gStageNumber, 3);
    ASSERT_EQ(gStageFrame, 0);
    auto expectAFreshStart = [](const char* who) {
        EXPECT_EQ(gRumbleStopCountdown, 100) << who;
        EXPECT_EQ(gAmmoPopupTimer[0], 0) << who;
        EXPECT_EQ(gAmmoPopupTimer[1], 0) << who;
        EXPECT_EQ(gAvoidCount[0], gAvoidCount[2]) << who;
        EXPECT_EQ(gDestroyCount[0], gDestroyCount[2]) << who;
    };
    expectAFreshStart("the run");

    StageTwo run;
    PlayPastTheOpeningAndKeep(run);
    ASSERT_FALSE(HasFatalFailure());

    auto expectAsTheRun = [&](const char* who) {
        const int frames = gStageFrameCounts[3];
        ASSERT_GT(frames, 300) << who;
        ASSERT_LE(size_t(frames), run.digests.size()) << who;
        for (int f = 0; f < frames; ++f) {
            bool gameFrame = false;
            KitTestSetMouse(13 + f % 700, 590 - f % 500, f % 5 == 0 ? 1 : 0);
            vqrunner::RunOneFrame(gameFrame);
            ASSERT_TRUE(gameFrame) << who;
            if (vqrunner::PlayedStateDigest() == run.digests[size_t(f)]) continue;
            std::string text;
            if (size_t(f) < run.states.size()) {
                StateSnapshot now;
                vqrunner::CapturePlayedState(now);
                for (const std::string& line : DescribeStateDifferences(run.states[size_t(f)], now))
                    text += "\n  " + line;
            }
            FAIL() << who << ": stage 3 parts from the run at game frame " << f + 1 << ":" << text;
        }
    };
    const std::filesystem::path kept = std::filesystem::absolute("Replay/Rre01.rpl");
    PlayFromTheList(3);
    ASSERT_FALSE(HasFatalFailure());
    expectAFreshStart("the playback from the list");
    expectAsTheRun("the playback from the list");
    ASSERT_FALSE(HasFatalFailure());

    // The kept file in a fresh process, as the headless runner plays a stage of it.
    ASSERT_TRUE(RestoreStateSnapshot(ingametest::PristineState::snapshot));
    std::string error;
    ASSERT_TRUE(vqrunner::StartReplayRun(kept.string(), 3, 0, error)) << error;
    expectAFreshStart("the playback in a fresh process");
    expectAsTheRun("the playback in a fresh process");
}

} // namespace
