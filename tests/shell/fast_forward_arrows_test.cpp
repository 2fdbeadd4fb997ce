// The fast-forward arrows of a replay as the viewer sees them: a run saved as a replay and started as the
// replay list starts it; while the dash key is held three white arrows pulse under the playfield, at their
// places, each with the alpha of its phase of the blink counter; without the key there are none.
#include "tests/shell/ingame_test_support.h"

#include "player/player.h"
#include "tests/support/draw_records.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kFastForwardKey = 17; // the dash key

struct ArrowAlphas {
    int right, middle, left; // the arrows at x = 424, 380 and 336
    bool operator==(const ArrowAlphas&) const = default;
};

// The white arrows of the last frame, right to left; false when there were not exactly three.
bool ArrowsOfFrame(ArrowAlphas& out)
{
    const uint32_t white = vqtest::Rgb(255, 255, 255);
    std::vector<KitDrawRecord> arrows;
    for (const KitDrawRecord& r : vqtest::KindDraws('V'))
        if (r.colour == white && r.fill == 1) arrows.push_back(r);
    if (arrows.size() != 3) return false;
    std::sort(arrows.begin(), arrows.end(), [](const KitDrawRecord& a, const KitDrawRecord& b) { return a.x > b.x; });
    const int xs[3] = {424, 380, 336};
    int alphas[3] = {};
    for (int k = 0; k < 3; ++k) {
        const KitDrawRecord& a = arrows[size_t(k)];
        const int x = xs[k];
        EXPECT_EQ(a.x, x);
        EXPECT_EQ(a.y, 436);
        EXPECT_EQ(a.more[0], x + 40);
        EXPECT_EQ(a.more[1], 456);
        EXPECT_EQ(a.more[2], x);
        EXPECT_EQ(a.more[3], 476);
        EXPECT_EQ(a.blendMode, BlendModeAlpha);
        alphas[k] = a.blendParam;
    }
    out = {alphas[0], alphas[1], alphas[2]};
    return true;
}

class FastForwardArrowsTest : public ingametest::GameTest {};

TEST_F(FastForwardArrowsTest, ThreeArrowsPulseWithTheBlinkCounterWhileTheDashKeyIsHeld)
{
    // A practice run of stage 1, played for 420 passes and kept, then played back from its slot.
    vqrunner::StageSetup setup;
    vqrunner::StartRun(setup);
    for (int pass = 0; pass < 420; ++pass) {
        KitTestSetMouse(300 + pass % 200, 200 + pass % 150, pass % 40 == 7 ? 1 : 0);
        vqrunner::RunOneFrame();
    }
    KitTestSetMouse(400, 300, 0);
    std::string error;
    ASSERT_TRUE(vqrunner::SaveRecordedReplay("kept.rpl", error)) << error;
    ASSERT_TRUE(vqrunner::StartReplayRun("kept.rpl", 0, 0, error)) << error;
    ASSERT_EQ(gSceneId, SceneReplay);

    vqtest::DrawRecording recording;
    ArrowAlphas none{};
    for (int pass = 0; pass < 5; ++pass) {
        recording.Restart();
        vqrunner::RunOneFrame();
        EXPECT_FALSE(ArrowsOfFrame(none)) << "no arrows without the key";
    }

    // The blink counter (a signed byte) grows by 3 a frame, so 256 frames visit each of its values once.
    // The arrows take 2 x (blink + 64 k), k = -1, 0, 1 from the right, as a signed byte: a negative one
    // shows nothing. The middle one alone at alpha 2 marks blink = 1.
    KitTestSetKey(kFastForwardKey, 1);
    std::vector<ArrowAlphas> frames;
    for (int pass = 0; pass < 260; ++pass) {
        recording.Restart();
        vqrunner::RunOneFrame();
        ASSERT_EQ(gSceneId, SceneReplay) << "pass " << pass;
        ArrowAlphas a{};
        ASSERT_TRUE(ArrowsOfFrame(a)) << "pass " << pass;
        frames.push_back(a);
    }
    KitTestSetKey(kFastForwardKey, 0);
    recording.Restart();
    vqrunner::RunOneFrame();
    EXPECT_FALSE(ArrowsOfFrame(none)) << "the arrows go with the key";

    size_t blinkOne = frames.size();
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i] == ArrowAlphas{0, 2, 0}) blinkOne = i;
    ASSERT_LT(blinkOne, frames.size()) << "blink = 1 comes within 256 frames";
    const std::map<int, ArrowAlphas> expected = {
        {0, {0, 0, 0}},      {1, {0, 2, 0}},      {30, {0, 60, 0}},    {63, {0, 126, 0}},
        {64, {0, 0, 0}},     {65, {2, 0, 2}},     {100, {72, 0, 72}},  {127, {126, 0, 126}},
        {-128, {0, 0, 0}},   {-100, {0, 56, 0}}, {-64, {0, 0, 0}},    {-63, {2, 0, 2}},
        {-20, {88, 0, 88}},  {-1, {126, 0, 126}},
    };
    std::map<int, bool> seen;
    for (size_t i = 0; i < frames.size(); ++i) {
        const int blink = int(int8_t(uint8_t(1 + 3 * (int(i) - int(blinkOne)))));
        const auto row = expected.find(blink);
        if (row == expected.end()) continue;
        seen[blink] = true;
        const ArrowAlphas& a = frames[i];
        EXPECT_EQ(a.right, row->second.right) << "blink " << blink;
        EXPECT_EQ(a.middle, row->second.middle) << "blink " << blink;
        EXPECT_EQ(a.left, row->second.left) << "blink " << blink;
    }
    EXPECT_EQ(seen.size(), expected.size()) << "every listed phase was shown";
}

} // namespace
