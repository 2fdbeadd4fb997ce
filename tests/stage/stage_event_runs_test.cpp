// Stages 2, 3, 4 and 5 played headless from their start to their first event scene, twice: both runs give the
// same digest on every frame. Each stage is brought to its event by the rule of its own script (time
// running short, the event-3 countdown near its end, the rival entering the view, stage 5's clock at its
// last ten seconds).
#include "tests/stage/stage_world_support.h"

#include "shell/state_digest.h"
#include "stage/stage_scripts.h"
#include "units/units.h"

#include <vector>

namespace {

using stagetest::StageWorldTest;

constexpr int kFrameCap = 200;

struct EventRun {
    std::vector<uint64_t> digests;
    int eventId = 0;
};

class StageEventRunTest : public StageWorldTest, public ::testing::WithParamInterface<int> {
protected:
    static void BringToEvent(int stage)
    {
        switch (stage) {
        case 2: gStageTimeLeft = 99; break; // the rescue is asked for on the next tenth tick
        case 3: gStageCounters[0] = 50; break; // four ticks before event 3
        case 4: {
            // one target left: the rival may enter, and it is in view
            gStageCounters[1] = 2;
            UnitRecord& rival = gUnits[1];
            rival.alive = 1;
            rival.hitPoints = 100;
            rival.worldX = gPlayer.worldX + 100;
            rival.worldY = gPlayer.worldY;
            break;
        }
        case 5:
            // after event 5 with the boss on the field, the clock at 10 seconds: the time-out event
            gStageCounters[4] = 50;
            gStageTimeLeft = 10;
            break;
        default: break;
        }
    }

    // Plays until the event scene starts (or `frames` frames); the snapshot is taken after the last frame.
    static EventRun PlayToEvent(int stage, int frames = kFrameCap, StateSnapshot* last = nullptr)
    {
        // Each run starts from the state a fresh game has: the stage start leaves the last event's id and
        // fade as they were, and they are in the digest.
        RestoreStateSnapshot(ingametest::PristineState::snapshot);
        KitSetCRandState(1);
        StartStage(stage);
        BringToEvent(stage);
        EventRun run;
        for (int f = 0; f < frames && gSceneId != SceneEvent; ++f) {
            vqrunner::RunOneFrame();
            run.digests.push_back(ComputeStateDigest());
        }
        run.eventId = gSceneId == SceneEvent ? gEventId : 0;
        if (last) CaptureStateSnapshot(*last);
        return run;
    }
};

TEST_P(StageEventRunTest, ReachesItsFirstEventTheSameWayTwice)
{
    if (!HasData()) GTEST_SKIP() << "the stage is played on the stand-in data set";
    const int stage = GetParam();
    const EventRun first = PlayToEvent(stage);
    const EventRun second = PlayToEvent(stage);
    const int expected[] = {0, 0, EventStage2Rescue, EventStage3, EventStage4, EventStage5LowLife};
    EXPECT_EQ(first.eventId, expected[stage]) << "stage " << stage;
    ASSERT_EQ(first.digests.size(), second.digests.size());
    for (size_t f = 0; f < first.digests.size(); ++f) {
        if (first.digests[f] == second.digests[f]) continue;
        StateSnapshot a, b;
        PlayToEvent(stage, int(f) + 1, &a);
        PlayToEvent(stage, int(f) + 1, &b);
        std::string fields;
        for (const std::string& line : DescribeStateDifferences(a, b)) fields += "\n  " + line;
        FAIL() << "the runs part at frame " << f + 1 << ":" << fields;
    }
}

INSTANTIATE_TEST_SUITE_P(MiddleStages, StageEventRunTest, ::testing::Values(2, 3, 4, 5));

} // namespace
