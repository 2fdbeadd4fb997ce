// Stages played to their end through the player's hand alone: a driver reads what the screen shows and
// decides the mouse, its buttons and the keys for each pass; every game frame's digest is kept, and the run's
// replay, kept through the game's own question, must play back with the same digest at every game frame.
#pragma once

#include "tests/shell/ingame_test_support.h"

#include "services/services.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace playthrough {

struct Point {
    int x = 0;
    int y = 0;
};

// The player's hand for one pass: the mouse in 800x600 screen pixels, its buttons (bit 0 left, bit 1 right,
// bit 2 middle) and the DirectInput key codes held down.
struct Hand {
    int x = 400;
    int y = 300;
    int buttons = 0;
    std::vector<int> keys;
};

// Where the game draws a world point on the screen, through the camera and its zoom.
inline Point ScreenOf(double worldX, double worldY)
{
    return {WorldToScreenX(int(worldX)), WorldToScreenY(int(worldY))};
}

inline bool OnScreen(double worldX, double worldY, int margin = 0)
{
    const Point p = ScreenOf(worldX, worldY);
    return p.x >= -margin && p.x < 800 + margin && p.y >= -margin && p.y < 600 + margin;
}

// Hands kept as a fixture, one line per run of passes with the same hand: "COUNT X Y BUTTONS [KEY ...]";
// '#' starts a comment. False with a message for a line that does not read so.
inline bool LoadHands(const std::string& path, std::vector<Hand>& hands, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    hands.clear();
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        int count = 0;
        Hand hand;
        if (!(fields >> count)) continue;
        if (count <= 0 || !(fields >> hand.x >> hand.y >> hand.buttons)) {
            error = path + ":" + std::to_string(number) + ": expected COUNT X Y BUTTONS [KEY ...]";
            return false;
        }
        for (int key; fields >> key;) hand.keys.push_back(key);
        if (!fields.eof()) {
            error = path + ":" + std::to_string(number) + ": a key is not a number";
            return false;
        }
        hands.insert(hands.end(), size_t(count), hand);
    }
    return true;
}

inline bool SameHand(const Hand& a, const Hand& b)
{
    return a.x == b.x && a.y == b.y && a.buttons == b.buttons && a.keys == b.keys;
}

inline bool SaveHands(const std::string& path, const std::vector<Hand>& hands, const std::string& heading)
{
    std::ofstream out(path, std::ios::trunc);
    out << "# " << heading << "\n# COUNT X Y BUTTONS [KEY ...]: the hand held for COUNT passes\n";
    for (size_t i = 0; i < hands.size();) {
        size_t j = i + 1;
        while (j < hands.size() && SameHand(hands[j], hands[i])) ++j;
        out << j - i << ' ' << hands[i].x << ' ' << hands[i].y << ' ' << hands[i].buttons;
        for (int key : hands[i].keys) out << ' ' << key;
        out << '\n';
        i = j;
    }
    return bool(out.flush());
}

// Whether this run of the test program is asked to record its play-throughs' fixtures anew (only ever on
// purpose, as golden frames are).
inline bool RecordingFixtures() { return std::getenv("VQ_RECORD_PLAY") != nullptr; }

// A run as played: every game frame's played digest in order, the stage each belongs to, per stage the stage
// frame on which its goal was met (0 while it has not), and the whole state of each stage's first frames, so
// that a playback parting there names the fields.
struct PlayedRun {
    static constexpr int kNamedFrames = 30;
    std::vector<uint64_t> digests;
    std::vector<int> stageOfFrame;
    std::vector<int> stageFrameOf; // gStageFrame after each game frame
    int clearedAtStageFrame[9] = {};
    std::vector<StateSnapshot> firstStates[9];

    // The stage's game frames up to and including stage frame `last` (a replay keeps a stage to the frame
    // count it stored, which can fall short of the frames played).
    std::vector<uint64_t> DigestsOfStage(int stage, int last = 1 << 30) const
    {
        std::vector<uint64_t> out;
        for (size_t i = 0; i < digests.size(); ++i)
            if (stageOfFrame[i] == stage && stageFrameOf[i] <= last) out.push_back(digests[i]);
        return out;
    }
};

class PlayThroughTest : public ingametest::FrontEndPathTest {
protected:
    void TearDown() override
    {
        Hold({});
        FrontEndPathTest::TearDown();
    }

    // The title, then a run begun as the runner begins one, with the loadout and difficulty given.
    static void StartTheRun(int stage, int difficultyCode, int character, bool story)
    {
        OpenTheTitle();
        vqrunner::StageSetup setup;
        setup.stage = stage;
        setup.difficultyCode = difficultyCode;
        setup.character = character;
        setup.storyMode = story ? 1 : 0;
        vqrunner::StartRun(setup);
    }

    // A survival run started as a player starts one: the title's GAME START; on the loadout screen the
    // portrait clicked round to the character (the first click of each pair waits out the portrait's turn);
    // "決定"; the survival panel's list, its DEFENCE CAVE row, and START on the page that opens. The menus
    // choose the difficulty themselves. Ends as the stage comes up, before its first game frame.
    static void StartSurvivalFromTheMenus(int character)
    {
        OpenTheTitle();
        ASSERT_FALSE(HasFatalFailure());
        ClickAt(90, 348); // GAME START
        for (int i = 0; i < 40 && gSceneId != SceneLoadout; ++i) Pass(700, 150);
        ASSERT_EQ(gSceneId, SceneLoadout);
        for (int i = 0; i < 20; ++i) Pass(700, 150);
        // the portrait turns backwards round the three: 0, 2, 1, 0
        for (int turns = 0; turns < 3 && gPlayerCharacter != character; ++turns) {
            ClickAt(300, 150);
            for (int i = 0; i < 20; ++i) Pass(700, 150);
        }
        ASSERT_EQ(gPlayerCharacter, character);
        ClickAt(650, 540); // "決定"
        ASSERT_EQ(gLoadoutPage, 2);
        for (int i = 0; i < 21; ++i) Pass(600, 300);
        ClickAt(600, 355); // the survival panel's header
        for (int i = 0; i < 10; ++i) Pass(600, 355);
        ClickAt(600, 400); // DEFENCE CAVE
        for (int i = 0; i < 19; ++i) Pass(600, 400);
        ClickAt(400, 359); // START
        for (int i = 0; i < 200 && gSceneId != SceneInGame; ++i) Pass(400, 300);
        ASSERT_EQ(gSceneId, SceneInGame);
    }

    // Passes of the frame loop with the driver's hand, asked before every pass (play, event scenes and tally
    // alike), until `until` holds or maxPasses have run. Each game frame's digest goes into `run`. The passes
    // run.
    static int Play(const std::function<Hand()>& driver, PlayedRun& run, const std::function<bool()>& until,
                    int maxPasses)
    {
        int pass = 0;
        for (; pass < maxPasses && !until(); ++pass) {
            const Hand hand = driver();
            Hold(hand.keys);
            KitTestSetMouse(hand.x, hand.y, hand.buttons);
            bool gameFrame = false;
            vqrunner::RunOneFrame(gameFrame);
            const int stage = std::clamp<int>(gStageNumber, 0, 8);
            if (gameFrame) {
                run.digests.push_back(vqrunner::PlayedStateDigest());
                run.stageOfFrame.push_back(stage);
                run.stageFrameOf.push_back(gStageFrame);
                if (run.firstStates[stage].size() < size_t(PlayedRun::kNamedFrames)) {
                    run.firstStates[stage].emplace_back();
                    vqrunner::CapturePlayedState(run.firstStates[stage].back());
                }
            }
            if (gStageClearFrame >= 0 && run.clearedAtStageFrame[stage] == 0 && gSceneId == SceneInGame)
                run.clearedAtStageFrame[stage] = gStageFrame;
        }
        Hold({});
        KitTestSetMouse(400, 300, 0);
        return pass;
    }

    // Kept hands played back as the player's, one a pass; then the mouse rests and nothing is held.
    static std::function<Hand()> HandsOf(const std::vector<Hand>& hands)
    {
        return [&hands, pass = size_t(0)]() mutable { return pass < hands.size() ? hands[pass++] : Hand{}; };
    }

    // For making a fixture, never in a test's own run: plays as Play does and keeps every pass's hand, and
    // when `setback` holds (life run low, say) puts the whole game back to the state kept two checkpoints
    // before and lets the driver try again with a new attempt number. A checkpoint is kept every
    // `checkpointPasses` passes of play; none reaches back over an event scene or a stage start, whose
    // loads a kept state does not hold. The kept hands are the road that got through: played from the
    // stage's start they must reach the same end, which the test that reads them proves.
    static int RecordWithRewinds(const std::function<Hand(int attempt)>& driver, std::vector<Hand>& hands,
                                 const std::function<bool()>& until, const std::function<bool()>& setback,
                                 int maxPasses, int checkpointPasses = 600)
    {
        // The press counters tell a key held on from a fresh press; the state digest leaves input out, so they
        // are kept beside it, or a press after a rewind would read as held (or the other way) and the kept
        // hands, played from the start, would part from the road they recorded.
        struct Checkpoint {
            StateSnapshot state;
            std::array<uint8_t, sizeof gActionCounters> presses{};
            size_t hands = 0;
            int tries = 0;
        };
        std::vector<Checkpoint> checkpoints;
        int attempt = 0, sinceCheckpoint = 0, pass = 0;
        const int stage = gStageNumber;
        hands.clear();
        for (; pass < maxPasses && !until(); ++pass) {
            if (gSceneId != SceneInGame || gStageNumber != stage) checkpoints.clear();
            if (gSceneId == SceneInGame && !checkpoints.empty() && setback()) {
                // back two checkpoints (the last may already be lost), and further back after many tries
                size_t back = checkpoints.size() >= 2 ? checkpoints.size() - 2 : 0;
                while (back > 0 && checkpoints[back].tries >= 8) --back;
                Checkpoint& to = checkpoints[back];
                ++to.tries;
                EXPECT_TRUE(RestoreStateSnapshot(to.state));
                std::copy(to.presses.begin(), to.presses.end(), gActionCounters);
                hands.resize(to.hands);
                checkpoints.resize(back + 1);
                ++attempt;
                sinceCheckpoint = 0;
                continue;
            }
            if (gSceneId == SceneInGame && !gPaused && ++sinceCheckpoint >= checkpointPasses) {
                checkpoints.push_back({});
                CaptureStateSnapshot(checkpoints.back().state);
                std::copy(std::begin(gActionCounters), std::end(gActionCounters), checkpoints.back().presses.begin());
                checkpoints.back().hands = hands.size();
                sinceCheckpoint = 0;
            }
            const Hand hand = driver(attempt);
            hands.push_back(hand);
            Hold(hand.keys);
            KitTestSetMouse(hand.x, hand.y, hand.buttons);
            vqrunner::RunOneFrame();
        }
        Hold({});
        KitTestSetMouse(400, 300, 0);
        return attempt;
    }

    // Play until the stage's tally comes up. False when it did not within maxPasses (or the run ended
    // another way).
    static bool PlayToTheClear(const std::function<Hand()>& driver, PlayedRun& run, int maxPasses)
    {
        Play(driver, run, [] { return gSceneId != SceneInGame && gSceneId != SceneEvent; }, maxPasses);
        return gSceneId == SceneStageClear;
    }

    // The right button, pressed every other pass, leaves the tally as a player leaves it: on to the story's
    // next stage, or to the question whether to keep the replay.
    static void LeaveTheTally()
    {
        ASSERT_EQ(gSceneId, SceneStageClear);
        for (int i = 0; i < 40 && gSceneId == SceneStageClear; ++i) Pass(400, 300, i % 2 ? 2 : 0);
        ASSERT_NE(gSceneId, SceneStageClear) << "the tally is left with a click";
    }

    // Yes when the game asks whether to keep the replay, slot 1, a title; back on the title.
    static void KeepTheReplay()
    {
        for (int i = 0; i < 300 && gSceneId != SceneAskSaveReplay; ++i) Pass(700, 150);
        ASSERT_EQ(gSceneId, SceneAskSaveReplay) << "the game asks whether to keep the replay";
        KeepInSlotOne();
    }

    // Slot 1's stage played from the replay list: every game frame must digest as the run's frames of that
    // stage did, to the recording's end, and a stage the run cleared is cleared on the same stage frame. The
    // viewer's mouse wanders and clicks meanwhile, which a playback must not follow.
    static void ExpectThePlaybackMatches(int stage, const PlayedRun& run)
    {
        ASSERT_FALSE(run.DigestsOfStage(stage).empty()) << "the run played stage " << stage;
        PlayFromTheList(stage);
        ASSERT_FALSE(HasFatalFailure());
        const std::vector<uint64_t> expected = run.DigestsOfStage(stage, gStageFrameCounts[stage]);
        int clearedAt = 0;
        size_t frame = 0;
        for (int pass = 0; pass < int(expected.size()) * 2 + 600 && !vqrunner::ReplayRunOver(); ++pass) {
            KitTestSetMouse(13 + pass % 700, 590 - pass % 500, pass % 5 == 0 ? 1 : 0);
            bool gameFrame = false;
            vqrunner::RunOneFrame(gameFrame);
            if (!gameFrame) continue;
            ASSERT_LT(frame, expected.size()) << "the playback of stage " << stage << " runs past the run's frames";
            if (vqrunner::PlayedStateDigest() != expected[frame]) {
                std::string fields;
                if (frame < run.firstStates[stage].size()) {
                    StateSnapshot now;
                    vqrunner::CapturePlayedState(now);
                    for (const std::string& line : DescribeStateDifferences(run.firstStates[stage][frame], now))
                        fields += "\n  " + line;
                }
                FAIL() << "the playback of stage " << stage << " parts from the run at game frame " << frame + 1
                       << " of " << expected.size() << " (stage frame " << gStageFrame << ", scene "
                       << int(gSceneId) << ")" << fields;
            }
            ++frame;
            if (gStageClearFrame >= 0 && clearedAt == 0) clearedAt = gStageFrame;
        }
        EXPECT_EQ(frame, expected.size()) << "the playback of stage " << stage << " shows every frame the replay kept";
        EXPECT_EQ(clearedAt, run.clearedAtStageFrame[stage]) << "the playback of stage " << stage
                                                             << " meets the goal where the run did";
        KitTestSetMouse(700, 150, 0);
        for (int i = 0; i < 600 && (gSceneId == SceneReplay || gSceneId == SceneEvent || gSceneId == SceneStageClear); ++i)
            Pass(700, 150, gSceneId == SceneStageClear && i % 2 ? 2 : 0);
    }

private:
    // The keys held for the coming pass; every other key is let go.
    static void Hold(const std::vector<int>& keys)
    {
        for (int key : held_)
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) KitTestSetKey(key, 0);
        for (int key : keys) KitTestSetKey(key, 1);
        held_ = keys;
    }

    static inline std::vector<int> held_;
};

} // namespace playthrough
