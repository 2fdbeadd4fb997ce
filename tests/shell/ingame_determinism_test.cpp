// Determinism end to end: a stage run twice with the same scripted input gives the same state digest at
// every frame, in one process, in a fresh one and after a lost run, and a mismatch names the fields that
// differ. Also the runner's input script.
#include "fx/effects.h"
#include "player/player.h"
#include "shell/state_digest.h"
#include "stage/stage.h"
#include "tests/shell/ingame_test_support.h"
#include "units/units.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

using ingametest::GameTest;

constexpr int kFrames = 600;

std::vector<vqrunner::InputEntry> SteeringScript()
{
    // The mouse sweeps round the screen, the left button taps, a key is held for a while.
    std::string text = "# frame x y buttons keys\n";
    for (int f = 0; f < kFrames; f += 15) {
        int x = 400 + (f * 37) % 360 - 180;
        int y = 300 + (f * 53) % 240 - 120;
        int buttons = (f / 15) % 4 == 1 ? 1 : 0;
        text += std::to_string(f) + " " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(buttons);
        if (f >= 300 && f < 360) text += " 17";
        text += "\n";
    }
    std::vector<vqrunner::InputEntry> entries;
    std::string error;
    EXPECT_TRUE(vqrunner::ParseInputScript(text, entries, error)) << error;
    return entries;
}

class DeterminismTest : public GameTest {
protected:
    // Runs stage 1 from its start for `frames` frames (paused for ten of them) and records the digests;
    // the snapshot is taken after the last frame.
    static std::vector<uint64_t> Run(int frames, StateSnapshot* last = nullptr)
    {
        // The game never seeds the C rand: each run starts it as a fresh game does (the missiles' hit effects
        // draw from it, and the runs compared here follow one another in one process).
        KitSetCRandState(1);
        vqrunner::StageSetup setup;
        setup.stage = 1;
        setup.extraUnits = 24;
        vqrunner::StartStage(setup);
        vqrunner::ScriptedInput input(SteeringScript());
        std::vector<uint64_t> digests;
        for (int f = 0; f < frames; ++f) {
            input.ApplyForFrame(f);
            gPaused = (f >= 200 && f < 210) ? 1 : 0;
            vqrunner::RunOneFrame();
            digests.push_back(ComputeStateDigest());
        }
        if (last) CaptureStateSnapshot(*last);
        return digests;
    }
};

TEST_F(DeterminismTest, SixHundredFramesOfStageOneGiveTheSameDigestEveryFrame)
{
    auto first = Run(kFrames);
    auto second = Run(kFrames);
    ASSERT_EQ(first.size(), second.size());
    for (int f = 0; f < kFrames; ++f) {
        if (first[f] == second[f]) continue;
        StateSnapshot a, b;
        Run(f + 1, &a);
        Run(f + 1, &b);
        std::string fields;
        for (const std::string& line : DescribeStateDifferences(a, b)) fields += "\n  " + line;
        FAIL() << "the runs part at frame " << f + 1 << ":" << fields;
    }
    EXPECT_NE(first.front(), first.back()) << "the run moves the state at all";
}

TEST_F(DeterminismTest, TheGamesPassAndTheRunnerGiveTheSameDigestsThroughSlowDowns)
{
    // The game's own pass on the manual clock, then the runner's, over the same input and the same
    // slow-down requests (as rival pilots make them): the request is game state, so a runner that left the
    // request alone, or ran a frame another way, would part from the game.
    auto run = [](bool game) {
        vqrunner::StageSetup setup;
        setup.extraUnits = 24;
        vqrunner::StartRun(setup);
        vqrunner::ScriptedInput input(SteeringScript());
        std::vector<uint64_t> digests;
        for (int f = 0; f < 300; ++f) {
            input.ApplyForFrame(f);
            if (f % 40 == 5) gSlowdownRequest = 20 + f % 7;
            if (f == 123) gSlowdownRequest = 1;
            EXPECT_EQ(game ? RunFramePass() : vqrunner::RunOneFrame(), 0) << "frame " << f;
            digests.push_back(ComputeStateDigest());
        }
        return digests;
    };
    const auto game = run(true);
    const auto runner = run(false);
    ASSERT_EQ(game.size(), runner.size());
    for (size_t f = 0; f < game.size(); ++f) ASSERT_EQ(game[f], runner[f]) << "frame " << f + 1;
}

TEST_F(DeterminismTest, PausedFramesLeaveTheStateAndTheGeneratorsAlone)
{
    Run(200);
    gPaused = 1;
    StateSnapshot before, after;
    CaptureStateSnapshot(before);
    for (int f = 0; f < 10; ++f) vqrunner::RunOneFrame();
    CaptureStateSnapshot(after);
    EXPECT_EQ(DescribeStateDifferences(before, after), std::vector<std::string>{});
    gPaused = 0;
    vqrunner::RunOneFrame();
    CaptureStateSnapshot(after);
    EXPECT_FALSE(DescribeStateDifferences(before, after).empty());
}

TEST_F(DeterminismTest, AMismatchNamesTheFieldsThatDiffer)
{
    StateSnapshot a, b;
    KitSeedRandom(1);
    KitGetRandom(10); // the generator's first draw regenerates its words; the next only moves its index
    CaptureStateSnapshot(a);
    const double x = gUnits[5].worldX;
    const int32_t score = gScore[3];
    gUnits[5].worldX = x + 0.5;
    gScore[3] = score + 1;
    KitGetRandom(10);
    CaptureStateSnapshot(b);
    auto lines = DescribeStateDifferences(a, b);
    auto has = [&](const std::string& prefix) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    EXPECT_TRUE(has("gUnits[5].worldX: ")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(has("gScore[3]: "));
    EXPECT_TRUE(has("random.index: "));
    EXPECT_LE(lines.size(), 20u + 1u);
    gUnits[5].worldX = x;
    gScore[3] = score;

    EXPECT_EQ(DescribeStateDifferences(a, a), std::vector<std::string>{});
    EXPECT_GT(StateDigestPoolCount(), 100);
}

// The digest reads a pool's array a word at a time under the masks of its listed fields: every byte a snapshot
// holds must count (a byte in every 997, the map cells and the records' last bytes among them), and the bytes
// no field lists (padding, handles) must not.
TEST_F(DeterminismTest, EveryListedByteCountsInTheDigestAndNoOtherByteDoes)
{
    Run(60);
    StateSnapshot state;
    CaptureStateSnapshot(state);
    const uint64_t digest = ComputeStateDigest();
    std::vector<size_t> bytes;
    for (size_t at = 0; at < state.bytes.size(); at += 997) bytes.push_back(at);
    bytes.push_back(state.bytes.size() - 1);
    for (size_t at : bytes) {
        state.bytes[at] ^= 0x5a;
        ASSERT_TRUE(RestoreStateSnapshot(state));
        EXPECT_NE(ComputeStateDigest(), digest) << "snapshot byte " << at << " of " << state.bytes.size();
        state.bytes[at] ^= 0x5a;
    }
    ASSERT_TRUE(RestoreStateSnapshot(state));
    ASSERT_EQ(ComputeStateDigest(), digest);

    // Every byte of two pools overwritten, then the listed fields written back: only unlisted bytes differ.
    std::vector<uint8_t> units(sizeof gUnits), missiles(sizeof gEnemyMissiles);
    std::memcpy(units.data(), gUnits, units.size());
    std::memcpy(missiles.data(), gEnemyMissiles, missiles.size());
    std::memset(static_cast<void*>(gUnits), 0xa5, units.size());
    std::memset(static_cast<void*>(gEnemyMissiles), 0xa5, missiles.size());
    ASSERT_TRUE(RestoreStateSnapshot(state));
    EXPECT_EQ(ComputeStateDigest(), digest);
    std::memcpy(static_cast<void*>(gUnits), units.data(), units.size());
    std::memcpy(static_cast<void*>(gEnemyMissiles), missiles.data(), missiles.size());
}

constexpr int kStageFrames = 250;
constexpr int kDigestEvery = 50;

// A stage from its start as vq-run runs it, with the steering input; the digest vq-run prints every
// kDigestEvery frames.
std::vector<uint64_t> RunStageInProcess(int stage, StateSnapshot* last = nullptr)
{
    // The front end's fade mode as a fresh game starts with it (the front-end tests leave theirs, and play
    // sets it before it reads it).
    gFadeMode = 0;
    KitSetCRandState(1); // never seeded by the game: as a fresh process starts it
    vqrunner::StageSetup setup;
    setup.stage = stage;
    vqrunner::StartRun(setup);
    vqrunner::ScriptedInput input(SteeringScript());
    std::vector<uint64_t> digests;
    for (int f = 0; f < kStageFrames; ++f) {
        input.ApplyForFrame(f);
        vqrunner::RunOneFrame();
        if ((f + 1) % kDigestEvery == 0) digests.push_back(vqrunner::PlayedStateDigest());
    }
    if (last) vqrunner::CapturePlayedState(*last);
    return digests;
}

std::string Differences(const StateSnapshot& a, const StateSnapshot& b)
{
    std::string text;
    for (const std::string& line : DescribeStateDifferences(a, b)) text += "\n  " + line;
    return text;
}

// The same run by vq-run in a fresh process on this test's folder.
std::vector<uint64_t> RunStageInFreshProcess(int stage, const std::string& dir, StateSnapshot& last,
                                             int frames = kStageFrames, int every = kDigestEvery)
{
    const std::string script = dir + "/steering.txt";
    {
        std::ofstream out(script);
        for (const vqrunner::InputEntry& e : SteeringScript()) {
            out << e.frame << ' ' << e.mouseX << ' ' << e.mouseY << ' ' << e.buttons;
            for (int key : e.keys) out << ' ' << key;
            out << '\n';
        }
    }
    const std::string command = std::string(VQ_RUNNER_EXE) + " --data '" + dir + "' --stage " +
                                std::to_string(stage) + " --frames " + std::to_string(frames) +
                                " --every " + std::to_string(every) + " --input '" + script + "' --snapshot '" +
                                dir + "/last.bin'";
    std::vector<uint64_t> digests;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return digests;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
        int frame = 0;
        uint64_t digest = 0;
        if (std::sscanf(line, "frame %d digest %" SCNx64, &frame, &digest) == 2) digests.push_back(digest);
    }
    EXPECT_EQ(pclose(pipe), 0) << command;
    std::ifstream in(dir + "/last.bin", std::ios::binary);
    last.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return digests;
}

TEST_F(DeterminismTest, EveryStageGivesTheSameDigestsStartedTwiceAndInAFreshProcess)
{
    // Whatever ran before, a stage start gives the same run: the generator is seeded after every load, and
    // what the load drew before that (stage 3's screen images) is not game state.
    std::vector<std::vector<uint64_t>> first(9);
    std::vector<StateSnapshot> last(9);
    for (int stage = 1; stage <= 8; ++stage) {
        first[stage] = RunStageInProcess(stage, &last[stage]);
        ASSERT_EQ(first[stage].size(), size_t(kStageFrames / kDigestEvery)) << "stage " << stage;
    }
    for (int stage = 8; stage >= 1; --stage) {
        StateSnapshot again;
        EXPECT_EQ(RunStageInProcess(stage, &again), first[stage])
            << "stage " << stage << " started again after others; at its last frame:"
            << Differences(last[stage], again);
    }
    for (int stage = 1; stage <= 8; ++stage) {
        StateSnapshot fresh;
        EXPECT_EQ(RunStageInFreshProcess(stage, dir_, fresh), first[stage])
            << "stage " << stage << " in vq-run; at its last frame:" << Differences(last[stage], fresh);
    }
}

// A run lost to the clock, its replay not kept, and from the title the next run: its every frame digests as
// the same run in a fresh process does. The lost run's failure end (its count until combat starts, its kind
// for the whole run) must not reach into it. The lost run's clock is set by hand to its last frame once combat
// is on, as ten minutes of play leave it.
class RunAfterALostRunTest : public ingametest::FrontEndPathTest {};

TEST_F(RunAfterALostRunTest, TheRunAfterARunLostToTheClockDigestsAsInAFreshProcess)
{
    constexpr int kFramesAfter = 300; // past combat's start at stage frame 289
    StateSnapshot unused;
    const std::vector<uint64_t> fresh = RunStageInFreshProcess(1, dir_, unused, kFramesAfter, 1);
    ASSERT_EQ(fresh.size(), size_t(kFramesAfter));

    vqrunner::StageSetup setup;
    setup.stage = 1;
    OpenTheTitle();
    vqrunner::StartRun(setup);
    while (gEnemyFireEnabled == 0 && gStageFrame < 400) Pass(400, 300);
    gStageTimeLeft = 0;
    gStageTimerFrames = 0;
    for (int n = 0; n < 1000 && gSceneId == SceneInGame; ++n) Pass(400, 300);
    ASSERT_EQ(gSceneId, SceneAskSaveReplay) << "the run was lost";
    ASSERT_EQ(gStageEndKind, 4) << "to the clock";
    DiscardTheReplay();
    ASSERT_FALSE(HasFatalFailure());

    vqrunner::StartRun(setup);
    vqrunner::ScriptedInput input(SteeringScript());
    for (int f = 0; f < kFramesAfter; ++f) {
        input.ApplyForFrame(f);
        vqrunner::RunOneFrame();
        if (vqrunner::PlayedStateDigest() == fresh[f]) continue;
        StateSnapshot here, there;
        vqrunner::CapturePlayedState(here);
        RunStageInFreshProcess(1, dir_, there, f + 1, 1);
        FAIL() << "the run parts from a fresh process's at frame " << f + 1 << ":" << Differences(there, here);
    }
}

TEST(RunnerScriptTest, ReadsEntriesAndRejectsBadLines)
{
    std::vector<vqrunner::InputEntry> entries;
    std::string error;
    ASSERT_TRUE(vqrunner::ParseInputScript("0 400 300 0\n\n# a comment\n12 10 20 1 57 17 # keys\n", entries, error));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].frame, 12);
    EXPECT_EQ(entries[1].buttons, 1);
    EXPECT_EQ(entries[1].keys, (std::vector<int>{57, 17}));

    struct Case {
        const char* text;
        const char* why;
    } bad[] = {
        {"x 1 2 3\n", "not a number"},
        {"5 1 2\n", "a missing field"},
        {"5 1 2 0 300\n", "a key code past 255"},
        {"5 1 2 0 k\n", "a key that is not a number"},
        {"5 1 2 0\n5 1 2 0\n", "frames that do not rise"},
        {"-1 1 2 0\n", "a negative frame"},
    };
    for (const Case& c : bad) EXPECT_FALSE(vqrunner::ParseInputScript(c.text, entries, error)) << c.why;
}

} // namespace
