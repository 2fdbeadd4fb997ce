// Stage 7 played headless, twice: every piece of the meteor is broken once the stage has hardened them, then worn
// down to its last level; the opened core is destroyed and the stage clears. Both runs give the same digest on
// every frame.
#include "tests/stage/stage_world_support.h"

#include "shell/state_digest.h"
#include "stage/stage_scripts.h"
#include "units/units.h"

#include <vector>

namespace {

using stagetest::StageWorldTest;

constexpr int kFrames = 30;
constexpr int kBreakFrame = 8;    // after tick 1 has set the pieces' points
constexpr int kWornFrame = 14;    // every piece at its last level
constexpr int kStrikeFrame = 18;  // the open core is destroyed

struct MeteorRun {
    std::vector<uint64_t> digests;
    int brokenPieces = 0;
    int coreOpened = 0;
    int phase = 0;
    int32_t clearFrame = -1;
};

class Stage7RunTest : public StageWorldTest {
protected:
    static int Core() { return gStageCounters[4]; }

    static MeteorRun Play(int frames = kFrames, StateSnapshot* last = nullptr)
    {
        RestoreStateSnapshot(ingametest::PristineState::snapshot);
        KitSetCRandState(1);
        StartStage(7);
        gEnemyFireEnabled = 1;
        MeteorRun run;
        for (int f = 1; f <= frames; ++f) {
            if (f == kBreakFrame)
                for (UnitRecord& u : gUnits)
                    if (u.alive != 0 && u.behaviourType == UnitTypeMeteorPiece) u.hitPoints = 9000;
            if (f == kWornFrame)
                for (UnitRecord& u : gUnits)
                    if (u.behaviourType == UnitTypeMeteorPiece) u.sizeClass = 4;
            if (f == kStrikeFrame && IsUnitIndex(Core()) && gUnits[Core()].targetable != 0) {
                gUnits[Core()].hitPoints = 0;
                DestroyUnit(Core(), 1);
            }
            vqrunner::RunOneFrame();
            run.digests.push_back(ComputeStateDigest());
            for (const UnitRecord& u : gUnits)
                run.brokenPieces += f == kBreakFrame && u.alive != 0 && u.behaviourType == UnitTypeMeteorPiece &&
                                    u.sizeClass == 1;
            if (IsUnitIndex(Core()) && gUnits[Core()].targetable != 0) run.coreOpened = 1;
        }
        run.clearFrame = gStageClearFrame;
        run.phase = gStageCounters[0];
        if (last) CaptureStateSnapshot(*last);
        return run;
    }
};

TEST_F(Stage7RunTest, MeteorBreaksOpensAndFallsTheSameWayTwice)
{
    if (!HasData()) GTEST_SKIP() << "the stage is played on the stand-in data set";
    const MeteorRun first = Play();
    EXPECT_EQ(first.brokenPieces, 12);
    EXPECT_GT(first.phase, 2) << "two breaks, then a tick at a time toward the rival's entry";
    EXPECT_EQ(first.coreOpened, 1);
    EXPECT_GE(first.clearFrame, 0) << "the core's fall clears the stage";
    const MeteorRun second = Play();
    ASSERT_EQ(first.digests.size(), second.digests.size());
    for (size_t f = 0; f < first.digests.size(); ++f) {
        if (first.digests[f] == second.digests[f]) continue;
        StateSnapshot a, b;
        Play(int(f) + 1, &a);
        Play(int(f) + 1, &b);
        std::string fields;
        for (const std::string& line : DescribeStateDifferences(a, b)) fields += "\n  " + line;
        FAIL() << "the runs part at frame " << f + 1 << ":" << fields;
    }
}

} // namespace
