// Whole runs of stage 1 under scripted input: flying a mouse path, meleeing, bashing the shield out and
// rolling. The same input twice gives the same game state at every frame; and a frame of the run is saved as
// a picture to look at.
#include "shell/state_digest.h"
#include "tests/player/player_test_support.h"

#include <set>
#include <string>
#include <vector>

namespace {

using playertest::kLeftButton;
using playertest::kRightButton;
using playertest::PlayerTest;

constexpr int kKeyS = 31; // aim assist
constexpr int kKeyA = 30; // roll left
constexpr int kKeyD = 32; // roll right
constexpr int kRunFrames = 420;

class PlayerRunTest : public PlayerTest {
protected:
    struct Input {
        int x, y, buttons;
        std::vector<int> keys;
    };

    // The script: an arc of the mouse with the speed counter at its cap, two melee clicks on the character, a
    // bash at a far point, a held bash for the swing, a roll, and the aim assist.
    static Input InputFor(int f)
    {
        Input in{400 + TruncToInt(280 * std::cos(f * 0.015)), 300 + TruncToInt(220 * std::sin(f * 0.015)), 0, {}};
        if (f >= 45 && f < 110) {
            in.x = ZoomScreenX(gPlayer.screenX);
            in.y = ZoomScreenY(gPlayer.screenY);
            if (f == 50 || f == 62) in.buttons = kLeftButton;
        }
        if (f == 130) in.buttons = kRightButton;
        if (f >= 200 && f < 240) in.buttons = kRightButton;
        if (f >= 295 && f <= 300) in.keys.push_back(kKeyD);
        if (f == 300) in.keys.push_back(kKeyA);
        if (f >= 360 && f < 380) in.keys.push_back(kKeyS);
        return in;
    }

    static void Begin()
    {
        BeginWith(0);
        // The frame driver's radar countdown is not reset by a stage start; both runs start it alike.
        gRadarRefreshCountdown = 0;
        gSpeedCounter = 300;
    }

    static void RunFrame(int f)
    {
        const Input in = InputFor(f);
        for (int key : {kKeyS, kKeyA, kKeyD}) SetKey(key, false);
        for (int key : in.keys) SetKey(key, true);
        Frame(in.x, in.y, in.buttons);
    }

    static std::vector<uint64_t> Run(int frames, StateSnapshot* last = nullptr)
    {
        Begin();
        std::vector<uint64_t> digests;
        for (int f = 0; f < frames; ++f) {
            RunFrame(f);
            digests.push_back(ComputeStateDigest());
        }
        if (last) CaptureStateSnapshot(*last);
        return digests;
    }
};

// The player's own state at a stage start does not depend on what ran before it.
TEST_F(PlayerRunTest, AStageStartLeavesNothingOfThePlayerFromTheRunBefore)
{
    Begin();
    StateSnapshot fresh, again;
    CaptureStateSnapshot(fresh);
    for (int f = 0; f < kRunFrames; ++f) RunFrame(f);
    Begin();
    CaptureStateSnapshot(again);
    const char* const kOwn[] = {"gPlayer", "gShield", "gMelee", "gWing", "gBlade", "gSword", "gFlight", "gSpeed",
                                "gBoost", "gSteer", "gCameraZoom", "gEffectiveZoom", "gBaseZoom", "gBank",
                                "gTurnMomentum", "gSwingSide", "gHandSwap", "gHeldItem", "gCursorFar"};
    std::vector<std::string> own;
    for (const std::string& line : DescribeStateDifferences(fresh, again, 100000))
        for (const char* prefix : kOwn)
            if (line.rfind(prefix, 0) == 0) own.push_back(line);
    EXPECT_EQ(own, std::vector<std::string>{});
}

TEST_F(PlayerRunTest, TheSameInputTwiceGivesTheSameStateEveryFrame)
{
    // Other systems still keep a little of the stage before (until their resets are built), so both runs
    // follow one of the same script.
    Run(kRunFrames);
    Begin();
    std::vector<uint64_t> first;
    std::set<int> shieldStates, comboStates;
    int rollFrames = 0;
    double zoomLow = 1.0;
    for (int f = 0; f < kRunFrames; ++f) {
        RunFrame(f);
        first.push_back(ComputeStateDigest());
        shieldStates.insert(gShieldStates[0]);
        comboStates.insert(gPlayerMoveState);
        rollFrames += gPlayerPoseCode > 0 ? 1 : 0;
        zoomLow = std::min(zoomLow, gCameraZoom);
    }
    // The run went through what it is meant to cover.
    for (int s : {ShieldStateIdle, ShieldStateLaunched, ShieldStateStrike, ShieldStateStrike2})
        EXPECT_TRUE(shieldStates.count(s)) << "shield state " << s;
    for (int s : {88, 3, 4, 5, -30}) EXPECT_TRUE(comboStates.count(s)) << "combo state " << s;
    EXPECT_GT(rollFrames, 20);
    EXPECT_EQ(zoomLow, 0.75);

    const std::vector<uint64_t> second = Run(kRunFrames);
    ASSERT_EQ(first.size(), second.size());
    for (int f = 0; f < kRunFrames; ++f) {
        if (first[f] == second[f]) continue;
        StateSnapshot a, b;
        Run(f + 1, &a);
        Run(f + 1, &b);
        std::string fields;
        for (const std::string& line : DescribeStateDifferences(a, b)) fields += "\n  " + line;
        FAIL() << "the runs part at frame " << f << ":" << fields;
    }
}

TEST_F(PlayerRunTest, AFrameOfTheBashAsAPlayerSeesIt)
{
    Begin();
    int f = 0;
    for (; f < 150; ++f) RunFrame(f);
    ASSERT_EQ(gShieldStates[0], ShieldStateStrike) << "the bash of frame 130 is ramming";
    ASSERT_GT(gShieldGlow[0], 0);
    const std::string path = vqtest::OutputPath("player/shield_ram.png");
    std::filesystem::create_directories(vqtest::OutputPath("player"));
    EXPECT_EQ(KitTestSaveCanvasPng(path.c_str()), 0);

    // The rendered shield image is drawn, lit, at the shield.
    const uint32_t* canvas = KitTestGetCanvas();
    const int sx = ZoomScreenX(gShields[0].screenX);
    const int sy = ZoomScreenY(gShields[0].screenY);
    int lit = 0;
    for (int y = std::max(20, sy - 40); y < std::min(580, sy + 40); ++y)
        for (int x = std::max(100, sx - 40); x < std::min(700, sx + 40); ++x) {
            const uint32_t p = canvas[y * 800 + x];
            lit += ((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255) > 600 ? 1 : 0;
        }
    EXPECT_GT(lit, 500) << "the shield picture at (" << sx << ", " << sy << ")";
}

} // namespace
