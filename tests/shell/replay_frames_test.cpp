// A frame of replay input: the nine recorded counters as base-3 digits in their order, put back exactly, the
// counters that are not recorded left alone, the buffer's end, and the word above the digits that carries an
// event scene's clicks without disturbing the nine digits.
#include "tests/shell/ingame_test_support.h"

#include "stage/stage.h"

namespace {

class ReplayFramesTest : public ingametest::GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        for (uint8_t& c : gActionCounters) c = 0;
        gEventClickWords = EventClickWords{};
        gStageFrame = 10;
    }
};

TEST_F(ReplayFramesTest, CountersAreBase3DigitsInTheirOrder)
{
    gPressAimAssist = 2;
    gPressReload = 1;
    gMouseX = 123;
    gMouseY = 456;
    RecordReplayFrame();
    EXPECT_EQ(gReplayFrames[10].pressDigits, 15309); // 2 * 3^8 + 1 * 3^7
    EXPECT_EQ(gReplayFrames[10].mouseX, 123);
    EXPECT_EQ(gReplayFrames[10].mouseY, 456);

    uint8_t* const order[9] = {&gPressAttackPlayer, &gPressAttackShield, &gPressShieldBash, &gPressFlare,
                               &gPressDash,         &gPressRollLeft,     &gPressRollRight,  &gPressReload,
                               &gPressAimAssist};
    int place = 1;
    for (int digit = 0; digit < 9; ++digit, place *= 3) {
        for (uint8_t& c : gActionCounters) c = 0;
        *order[digit] = 2;
        RecordReplayFrame();
        EXPECT_EQ(gReplayFrames[10].pressDigits, 2 * place) << "digit " << digit;
    }
}

TEST_F(ReplayFramesTest, PlaybackPutsBackTheNineCountersOnly)
{
    for (int value : {0, 1, 15309, 19682, 7 * 19683 + 15309}) {
        gReplayFrames[10] = ReplayFrame{300, 200, value};
        for (uint8_t& c : gActionCounters) c = 1;
        gPressMouseLeft = 2;
        gPressPause = 1;
        PlaybackReplayFrame();
        RecordReplayFrame();
        EXPECT_EQ(gReplayFrames[10].pressDigits, value % 19683) << value;
        EXPECT_EQ(gMouseX, 300);
        EXPECT_EQ(gPressMouseLeft, 2) << "not recorded, not played back";
        EXPECT_EQ(gPressPause, 1);
    }
    // an empty frame changes nothing
    gReplayFrames[10] = ReplayFrame{-1, -1, -1};
    gPressDash = 2;
    PlaybackReplayFrame();
    EXPECT_EQ(gPressDash, 2);
}

TEST_F(ReplayFramesTest, TheBufferEndStopsRecordingAndPlayback)
{
    gReplayFrames[kReplayFrameCount - 1] = ReplayFrame{-1, -1, -1};
    gStageFrame = kReplayFrameCount;
    gPressDash = 1;
    RecordReplayFrame();
    PlaybackReplayFrame();
    EXPECT_EQ(gReplayFrames[kReplayFrameCount - 1].mouseX, -1);
    EXPECT_EQ(ReplayExtraWordAt(kReplayFrameCount), -1);
    EXPECT_EQ(ReplayExtraWordAt(-1), -1);
}

TEST_F(ReplayFramesTest, EventClickWordsRideAboveTheDigits)
{
    gEventClickWords.count = 3;
    gEventClickWords.words[0] = 2;
    gEventClickWords.words[1] = 97;
    gEventClickWords.words[2] = 200000; // beyond what fits: held at the largest word
    gPressFlare = 1;
    for (int f = 10; f < 14; ++f) {
        gStageFrame = f;
        RecordReplayFrame();
    }
    EXPECT_EQ(ReplayExtraWordAt(10), 2);
    EXPECT_EQ(ReplayExtraWordAt(11), 97);
    EXPECT_EQ(ReplayExtraWordAt(12), 109100);
    EXPECT_EQ(ReplayExtraWordAt(13), -1);
    EXPECT_GT(gReplayFrames[12].pressDigits, 0);
    for (int f = 10; f < 14; ++f) {
        gPressFlare = 0;
        gStageFrame = f;
        PlaybackReplayFrame();
        EXPECT_EQ(gPressFlare, 1) << f;
    }
}

// A scene that ends while the words of the one before are still being written queues its record behind
// them: the stream holds the records in the order the scenes ran, each whole. Scenes piling up past the
// queue's room get a count no log holds, and the records already queued stay as they were.
TEST_F(ReplayFramesTest, SceneRecordsQueueInTheOrderTheScenesRan)
{
    EventClickLog rescue{};
    rescue.count = 2;
    rescue.frames[0] = 97;
    rescue.frames[1] = 143;
    EventClickLog next{};
    next.count = 1;
    next.frames[0] = 75;
    QueueEventClickRecord(rescue);
    RecordReplayFrame(); // frame 10 carries the rescue's count; the next scene then runs and ends
    QueueEventClickRecord(next);
    for (int f = 11; f < 16; ++f) {
        gStageFrame = f;
        RecordReplayFrame();
    }
    const int words[] = {2, 97, 143, 1, 75, -1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(ReplayExtraWordAt(10 + i), words[i]) << i;

    EventClickLog full{};
    full.count = kEventClickLogCapacity;
    for (int i = 0; i < full.count; ++i) full.frames[i] = 1000 + i;
    for (int scene = 0; scene < 6; ++scene) QueueEventClickRecord(full);
    std::vector<int> taken;
    for (int word = TakeEventClickWord(); word >= 0; word = TakeEventClickWord()) taken.push_back(word);
    const size_t records = size_t(kEventClickWordCapacity / (kEventClickLogCapacity + 1) - 1);
    ASSERT_EQ(taken.size(), records * (kEventClickLogCapacity + 1) + 3);
    for (size_t r = 0; r < records; ++r) {
        EXPECT_EQ(taken[r * (kEventClickLogCapacity + 1)], kEventClickLogCapacity) << r;
        EXPECT_EQ(taken[r * (kEventClickLogCapacity + 1) + kEventClickLogCapacity], 1000 + kEventClickLogCapacity - 1);
    }
    for (size_t i = taken.size() - 3; i < taken.size(); ++i) EXPECT_GT(taken[i], kEventClickLogCapacity) << i;
}

} // namespace
