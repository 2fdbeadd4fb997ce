// Determinism end to end: a stage run twice with the same scripted input gives the same state digest at
// every frame, and a mismatch names the fields that differ. Also the runner's input script.
#include "player/player.h"
#include "shell/state_digest.h"
#include "stage/stage.h"
#include "tests/shell/ingame_test_support.h"
#include "units/units.h"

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
