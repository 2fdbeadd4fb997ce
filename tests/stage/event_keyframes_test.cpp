// The key frames of the event scenes of stages 1, 4, 5, 6 and 7: each event is requested on its stage as the
// script asks for it, entered by the in-game frame and played by the scene frame by frame; the flags the
// dialogue raises come from the lines that raise them. Positions, headings, spawns and camera aims are
// compared with the events' choreography.
#include "tests/stage/stage_world_support.h"

#include "fx/effects.h"
#include "kit/model/model.h"
#include "stage/stage_scripts.h"
#include "tests/support/draw_records.h"
#include "story/story.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using stagetest::StageWorldTest;

// The angle from (ax, ay) toward (bx, by), and a turn of a toward b by k, as the choreography writes them.
double Toward(double ax, double ay, double bx, double by) { return std::atan2(by - ay, bx - ax); }
double Wrap(double d)
{
    while (d > kGamePi) d -= 2 * kGamePi;
    while (d < -kGamePi) d += 2 * kGamePi;
    return d;
}
double Turned(double a, double b, double k) { return a + k * Wrap(b - a); }

struct Point {
    double x, y;
};

class EventKeyFrameTest : public StageWorldTest {
protected:
    void SetUp() override
    {
        StageWorldTest::SetUp();
        if (!HasData()) GTEST_SKIP() << "needs the stand-in data set";
    }

    // The stage begun as a run begins it; its script asks for the event, and the in-game frame enters the
    // scene after its update.
    static void BeginEvent(int stage, int id)
    {
        RestoreStateSnapshot(ingametest::PristineState::snapshot);
        KitSetCRandState(1);
        StartStage(stage);
        TriggerEventScene(id);
        vqrunner::RunOneFrame();
        ASSERT_EQ(gSceneId, SceneEvent);
        ASSERT_EQ(gEventFade, -120) << "the scene has not run a frame yet";
    }

    // One scene frame. A quick pan set in it is the event aiming the camera: `aim` is where it arrives.
    struct Frame {
        bool quickPan = false;
        bool slowPan = false;
        Point aim{0, 0};
    };
    static Frame Step()
    {
        const double cx = gCameraCenterX;
        const double cy = gCameraCenterY;
        RunEventScene();
        Frame f;
        f.quickPan = gCameraPanFrames == 10;
        f.slowPan = gCameraPanFrames == 100;
        const double k = f.slowPan ? 100.0 : 10.0;
        f.aim = {cx + k * gCameraPan.x, cy + k * gCameraPan.y};
        return f;
    }

    static void ExpectAim(const Frame& f, double x, double y, const std::string& what)
    {
        EXPECT_TRUE(f.quickPan) << what;
        EXPECT_NEAR(f.aim.x, x, 1e-6) << what;
        EXPECT_NEAR(f.aim.y, y, 1e-6) << what;
    }

    // The darkening of events 6 and 41 in the frame just drawn: the black veil over the play field at twice
    // the darkness counter (none while it is 0), and the magic circle 240 px right of and 48 px below the
    // player on screen, turned by the counter c3.
    static void ExpectDarkeningDrawn(const std::string& what)
    {
        const int c1 = gEventCounters[1];
        std::vector<KitDrawRecord> veils;
        for (const KitDrawRecord& r : vqtest::KindDraws('B'))
            if (r.x == 100 && r.y == 20 && r.more[0] == 700 && r.more[1] == 580) veils.push_back(r);
        if (c1 == 0) {
            EXPECT_TRUE(veils.empty()) << what;
        } else {
            ASSERT_EQ(veils.size(), 1u) << what;
            EXPECT_EQ(veils[0].colour, 0u) << what;
            EXPECT_EQ(veils[0].fill, 1) << what;
            EXPECT_EQ(veils[0].blendMode, BlendModeAlpha) << what;
            EXPECT_EQ(veils[0].blendParam, 2 * c1) << what;
        }

        // where the frame left the circle, against the circle drawn by hand at the player + (240, 48) on screen
        // (that second draw lands on the canvas too: a frame to look at is saved before this)
        const ModelHandle circle = gMagicCircleModels[0];
        ASSERT_GT(circle, 0) << what;
        const kit::model::Model drawn = *kit::model::GetModel(circle);
        const double viewX = gCameraCenterX - 400.0;
        const double viewY = gCameraCenterY - 300.0;
        const int x = int(gPlayer.worldX + 240.0 - viewX);
        const int y = int(gPlayer.worldY - viewY + 48.0);
        DrawMagicCircleModelAt(0, x, gMagicCircleMeshRate, y, gEventCounters[3] * -0.03, 1.0);
        const kit::model::Model& expected = *kit::model::GetModel(circle);
        EXPECT_EQ(drawn.position.x, expected.position.x) << what << ": screen x " << x;
        EXPECT_EQ(drawn.position.y, expected.position.y) << what << ": screen y " << y;
        EXPECT_EQ(drawn.rotation.y, expected.rotation.y) << what;
        EXPECT_EQ(drawn.scale.x, expected.scale.x) << what;
    }

    // The shield's sparkle ring in the frame just drawn: 64 lone white pixels at (2n + 60) x zoom from its
    // centre. Counts the white pixels with no white neighbour (a lightning bolt is a line) whose distance from
    // (cx, cy) lies within 1.5 px of r.
    static int LoneWhitePixelsAt(int cx, int cy, double r)
    {
        const uint32_t* canvas = KitTestGetCanvas();
        auto white = [canvas](int x, int y) {
            return x >= 0 && x < 800 && y >= 0 && y < 600 && (canvas[y * 800 + x] & 0xFFFFFFu) == 0xFFFFFFu;
        };
        int n = 0;
        const int reach = int(r) + 2;
        for (int y = cy - reach; y <= cy + reach; ++y)
            for (int x = cx - reach; x <= cx + reach; ++x) {
                if (!white(x, y) || std::abs(std::hypot(x - cx, y - cy) - r) > 1.5) continue;
                bool alone = true;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if ((dx != 0 || dy != 0) && white(x + dx, y + dy)) alone = false;
                n += alone;
            }
        return n;
    }

    static const PilotRecord& PilotOf(int unit)
    {
        static PilotRecord none{};
        const int p = gUnits[unit].pilotIndex;
        return IsPilotIndex(p) ? gPilots[p] : none;
    }
};

// Event 1: the boss sways about the heading pi and flies at 3 px a frame; the camera starts 400 px above it,
// settles on it by frame 200 and slides 100 px in x between frames 220 and 320.
TEST_F(EventKeyFrameTest, Event1BossSwaysAndTheCameraSettlesThenSlides)
{
    BeginEvent(1, EventStage1Boss);
    const UnitRecord& r0 = gUnits[0];
    Point p{11500.0, 3000.0}; // where the set-up puts the boss
    for (int c0 = 1; c0 <= 340; ++c0) {
        const Frame f = Step();
        const double h = kGamePi + 0.2 * std::cos(0.01 * c0);
        p.x += 3 * std::cos(h);
        p.y += 3 * std::sin(h);
        ASSERT_EQ(gEventCounters[0], c0);
        ASSERT_NEAR(r0.worldX, p.x, 1e-6) << "frame " << c0;
        ASSERT_NEAR(r0.worldY, p.y, 1e-6) << "frame " << c0;
        EXPECT_DOUBLE_EQ(r0.heading, h);
        EXPECT_DOUBLE_EQ(r0.steerTargetX, h + kGamePi);
        const double slide = std::clamp(c0 - 220, 0, 100);
        const double above = 400 - std::min(2 * c0, 400);
        ExpectAim(f, p.x + slide - 160, p.y - above, "frame " + std::to_string(c0));
        if (c0 == 1) { EXPECT_NEAR(f.aim.y, p.y - 398, 1e-6); }
    }
}

// Event 4: the rival walks at 2 px a frame to 200 px right of the player and stops there, drawn facing pi; the
// player's facing dies away by a tenth a frame.
TEST_F(EventKeyFrameTest, Event4RivalWalksUpBesideThePlayer)
{
    BeginEvent(4, EventStage4);
    const UnitRecord& r1 = gUnits[1];
    const double facing0 = gPlayer.facing;
    Step();
    const Point target{gPlayer.worldX + 200, gPlayer.worldY};
    double facing = facing0 * 0.9;
    EXPECT_DOUBLE_EQ(gPlayer.facing, facing);
    double before = std::hypot(r1.worldX - target.x, r1.worldY - target.y);
    int arrived = 0;
    for (int n = 2; n <= 400; ++n) {
        const double x = r1.worldX, y = r1.worldY;
        Step();
        facing *= 0.9;
        ASSERT_DOUBLE_EQ(gPlayer.facing, facing) << n;
        EXPECT_EQ(r1.steerTargetY, kGamePi);
        const double d = std::hypot(r1.worldX - target.x, r1.worldY - target.y);
        if (before > 2.0) {
            ASSERT_NEAR(std::hypot(r1.worldX - x, r1.worldY - y), 2.0, 1e-9) << "frame " << n;
            EXPECT_NEAR(r1.heading, Toward(x, y, target.x, target.y), 1e-12);
        } else {
            ASSERT_EQ(r1.worldX, x) << "arrived: it stays";
            ASSERT_EQ(r1.worldY, y);
            if (!arrived) arrived = n;
        }
        before = d;
    }
    EXPECT_GT(arrived, 0);
    EXPECT_LE(before, 2.0);
}

// Event 5: the companion (record 3) walks at 1.2 toward 200 px right of the player until level with it, the
// blade (record 2) floating 24 px to its left; the line that raises flag 1 brings the blade out with its
// glow, then it turns toward -4.0 and, 64 frames on, winds down.
TEST_F(EventKeyFrameTest, Event5CompanionComesLevelAndTheBladeAppearsOnItsLine)
{
    BeginEvent(5, EventStage5);
    const UnitRecord& r2 = gUnits[2];
    const UnitRecord& r3 = gUnits[3];
    Step(); // the set-up places the player, the companion and the view
    int level = 0;
    for (int n = 2; n <= 400 && !level; ++n) {
        const double x = r3.worldX, y = r3.worldY;
        const Frame f = Step();
        const std::string at = "frame " + std::to_string(n);
        ExpectAim(f, (x + gPlayer.worldX) * 0.5, (y + gPlayer.worldY) * 0.5, at);
        EXPECT_NEAR(r3.steerTargetY, Toward(x, y, gPlayer.worldX, gPlayer.worldY), 1e-12) << at;
        EXPECT_NEAR(r2.worldX, x - 24, 1e-9) << at;
        EXPECT_NEAR(r2.worldY, y + 6 * std::cos(0.03 * gEventFrames), 1e-9) << at;
        if (gPlayer.worldY - y < 0.5) {
            level = n;
            EXPECT_EQ(gEventFlags[0], 1) << at;
            EXPECT_EQ(r3.speed, 0.0);
            EXPECT_EQ(r3.worldX, x) << "it stops where it came level";
        } else {
            const double h = Toward(x, y, gPlayer.worldX + 200, gPlayer.worldY);
            EXPECT_EQ(r3.speed, 1.2) << at;
            ASSERT_NEAR(r3.worldX, x + 1.2 * std::cos(h), 1e-9) << at;
            ASSERT_NEAR(r3.worldY, y + 1.2 * std::sin(h), 1e-9) << at;
        }
    }
    ASSERT_GT(level, 0) << "the companion comes level with the player";

    RunMessageScript(1182);
    ASSERT_EQ(gEventFlags[1], 1);
    const int next = gEffectSlotNext;
    Step();
    EXPECT_EQ(gEventFlags[1], 2);
    EXPECT_EQ(r2.alive, 1);
    EXPECT_EQ(r2.heading, -1.0);
    const EffectSlot& glow = gEffectSlots[next];
    EXPECT_EQ(glow.effectType, EffectTypeExpandingGlow);
    EXPECT_EQ(glow.timer, 10);
    EXPECT_EQ(glow.scale, 1.25);
    EXPECT_EQ(glow.frame, 2);
    double heading = -1.0;
    double wind = 0.0;
    for (int c1 = 1; c1 <= 400 && gEventFlags[1] == 2; ++c1) {
        const double before = r2.typeDouble;
        Step();
        heading += 0.1 * (-4.0 - heading);
        ASSERT_NEAR(r2.heading, heading, 1e-12) << "c1 " << c1;
        ASSERT_EQ(gEventCounters[1], c1);
        if (c1 <= 64) {
            ASSERT_EQ(r2.typeDouble, before) << "c1 " << c1;
        } else {
            ASSERT_NEAR(r2.typeDouble, before - 0.15, 1e-12) << "c1 " << c1;
            EXPECT_EQ(gEventFlags[1], r2.typeDouble < -1.5 * kGamePi ? 3 : 2) << "c1 " << c1;
        }
        wind = r2.typeDouble;
    }
    EXPECT_EQ(gEventFlags[1], 3);
    EXPECT_LT(wind, -1.5 * kGamePi);
}

// Event 51: the rival (record 1) charges the companion (record 3) at 12 px a frame, one radian off the line
// between them, until within 64 px; the companion bursts and is gone, the rival swings out on heading 3.0 at
// 14 and slows by 0.92, its draw angle comes round to 0, the player is placed 200 left and 500 above it and
// drops onto it 2 px a frame, the last 12 px by 1; a second later the rival turns to face it.
TEST_F(EventKeyFrameTest, Event51ChargeBurstAndThePlayersDescent)
{
    BeginEvent(5, EventStage5Scripted);
    UnitRecord& r1 = gUnits[1];
    UnitRecord& r3 = gUnits[3];
    Step(); // the set-up places the rival and the companion
    int hit = 0;
    for (int n = 2; n <= 200 && !hit; ++n) {
        const Point a{r1.worldX, r1.worldY}, b{r3.worldX, r3.worldY};
        const double s3 = std::min(r3.speed + 0.05, 10.0);
        const double h3 = std::max(r3.heading - 0.025, 0.6 * kGamePi);
        const Frame f = Step();
        const std::string at = "frame " + std::to_string(n);
        ASSERT_EQ(gEventFlags[2] == 0, std::hypot(a.x - b.x, a.y - b.y) >= 64.0) << at;
        if (gEventFlags[2] == 0) {
            ExpectAim(f, (a.x + b.x) * 0.5, (a.y + b.y) * 0.5, at);
            const double h = Toward(a.x, a.y, b.x, b.y) - 1.0;
            EXPECT_EQ(r1.speed, 12.0);
            EXPECT_NEAR(r1.steerTargetY, h, 1e-12) << at;
            ASSERT_NEAR(r1.worldX, a.x + 12 * std::cos(h), 1e-9) << at;
            ASSERT_NEAR(r1.worldY, a.y + 12 * std::sin(h), 1e-9) << at;
            ASSERT_NEAR(r3.worldX, b.x + s3 * std::cos(h3), 1e-9) << at;
            ASSERT_NEAR(r3.worldY, b.y + s3 * std::sin(h3), 1e-9) << at;
            EXPECT_LE(gEventCounters[0], 80) << "held at 80 during the charge";
        } else {
            hit = n;
            EXPECT_EQ(gEventCounters[0], 90);
            EXPECT_EQ(r3.alive, 0) << "the companion is gone";
            EXPECT_EQ(PilotOf(1).spriteSide, 0);
            EXPECT_EQ(gEventFlags[2], 2);
            EXPECT_EQ(r1.heading, 3.0);
            EXPECT_EQ(r1.speed, 14.0);
            EXPECT_NEAR(r1.worldX, a.x + 14 * std::cos(3.0), 1e-9);
            EXPECT_NEAR(r1.worldY, a.y + 14 * std::sin(3.0), 1e-9);
        }
    }
    ASSERT_GT(hit, 0);

    double speed = 14.0;
    for (int n = 0; gEventFlags[2] == 2; ++n) {
        ASSERT_LT(n, 400) << "the rival comes round within a few seconds";
        const double angle = r1.steerTargetY;
        Step();
        speed *= 0.92;
        ASSERT_NEAR(r1.speed, speed, 1e-9);
        if (speed < 2.0) { ASSERT_NEAR(r1.steerTargetY, Turned(angle, 0.0, 0.1), 1e-12); }
        else ASSERT_EQ(r1.steerTargetY, angle);
        // it faces 0 once within 0.02 of it (the turn may have brought it round to -2pi)
        ASSERT_EQ(gEventFlags[2] == 3, std::fabs(Wrap(r1.steerTargetY)) < 0.02) << r1.steerTargetY;
    }
    // flag 3: the player is placed above the rival, which stops; the camera drifts slowly beside it
    const Point rest{r1.worldX, r1.worldY};
    const Frame f = Step();
    EXPECT_EQ(gEventFlags[2], 4);
    EXPECT_EQ(gEventFlags[4], 1);
    EXPECT_EQ(r1.speed, 0.0);
    EXPECT_EQ(gPlayer.worldX, rest.x - 200);
    EXPECT_EQ(gPlayer.worldY, rest.y - 500);
    EXPECT_EQ(gPlayer.facing, 0.0);
    EXPECT_TRUE(f.slowPan);
    EXPECT_NEAR(f.aim.x, rest.x - 100, 1e-6);
    EXPECT_NEAR(f.aim.y, rest.y, 1e-6);

    int twos = 0, ones = 0;
    while (gEventFlags[2] == 4 && twos + ones < 600) {
        const double y = gPlayer.worldY;
        Step();
        const double fall = gPlayer.worldY - y;
        if (rest.y - y > 12) {
            ASSERT_EQ(fall, 2.0);
            ++twos;
        } else {
            ASSERT_EQ(fall, 1.0);
            EXPECT_EQ(gEventFlags[4], 0);
            ++ones;
        }
    }
    EXPECT_EQ(twos, 244);
    EXPECT_EQ(ones, 12);
    EXPECT_EQ(gEventFlags[2], 5);
    EXPECT_EQ(r1.worldX, rest.x) << "the rival waits";
    for (int c1 = 1; c1 <= 61; ++c1) {
        const double angle = r1.steerTargetY;
        Step();
        EXPECT_EQ(PilotOf(1).spriteSide, c1 > 59 ? 1 : 0) << "c1 " << c1;
        if (c1 > 59) { EXPECT_NEAR(r1.steerTargetY, Turned(angle, kGamePi, 0.1), 1e-12); }
        else EXPECT_EQ(r1.steerTargetY, angle);
    }
}

// Event 52: the rival circles toward the heading 1.7 at 5.5 px a frame; every 80 frames (k = 79) it slashes
// and turns its side; the camera looks 500 px below it at once and follows it from frame 101.
TEST_F(EventKeyFrameTest, Event52RivalSweepsDownSlashingEvery80Frames)
{
    BeginEvent(5, EventStage5LowLife);
    ASSERT_EQ(gStageCounters[3], 0);
    const UnitRecord& r1 = gUnits[1];
    // the first frame: the set-up puts the rival at (18000, 2000) with heading 1.8, and the camera looks
    // 500 px below it
    Frame f = Step();
    ExpectAim(f, 18000, 2500, "frame 1");
    double heading = Turned(1.8, 1.7, 0.05);
    ASSERT_NEAR(r1.heading, heading, 1e-9);
    EXPECT_NEAR(r1.worldX, 18000 + 5.5 * std::cos(heading), 1e-9);
    EXPECT_NEAR(r1.worldY, 2000 + 5.5 * std::sin(heading), 1e-9);
    double angle = r1.steerTargetY;
    int side = PilotOf(1).spriteSide;
    int slashes = 0;
    for (int c0 = 2; c0 <= 260; ++c0) {
        const Point a{r1.worldX, r1.worldY};
        f = Step();
        const std::string at = "frame " + std::to_string(c0);
        const int k = c0 % 80;
        if (k == 79) {
            side = side == 0 ? 1 : 0;
            ++slashes;
        }
        if (k < 50 && slashes % 3 == 2 && k < 24) angle += 0.3;
        heading = Turned(heading, 1.7, 0.05);
        angle = Turned(angle, 1.7, 0.05);
        ASSERT_NEAR(r1.heading, heading, 1e-9) << at;
        ASSERT_NEAR(r1.steerTargetY, angle, 1e-9) << at;
        ASSERT_EQ(r1.speed, 5.5);
        ASSERT_NEAR(r1.worldX, a.x + 5.5 * std::cos(heading), 1e-9) << at;
        ASSERT_NEAR(r1.worldY, a.y + 5.5 * std::sin(heading), 1e-9) << at;
        ASSERT_EQ(PilotOf(1).spriteSide, side) << at;
        ASSERT_EQ(gEventFlags[2], slashes) << at;
        if (c0 >= 101) ExpectAim(f, a.x - 100, a.y + 100, at);
        else EXPECT_FALSE(f.quickPan) << at;
    }
    EXPECT_EQ(slashes, 3);
}

// Event 59: the rival's reactions at frames 24, 32, 60, 120 and after 180; the player's answer once the
// dialogue raises flag 1 (the side-step of 6 then 2 px for c2 54..86, missiles on even c2), the break-up
// at c2 200 into sixteen fragments fanned 0.1 apart, and the turn to -1.3 at c2 296.
TEST_F(EventKeyFrameTest, Event59ReactionsAnswerAndBreakUp)
{
    BeginEvent(5, EventStage5TargetDown);
    UnitRecord& r1 = gUnits[1];
    Step(); // the set-up sends the rival 3000 px on, away from the player
    for (int c0 = 2; c0 <= 200; ++c0) {
        const Point a{r1.worldX, r1.worldY};
        const double speed = r1.speed;
        const double heading = r1.heading;
        const double away = Toward(gPlayer.worldX, gPlayer.worldY, a.x, a.y);
        const Frame f = Step();
        const std::string at = "frame " + std::to_string(c0);
        ASSERT_NEAR(gPlayer.facing, away, 1e-12) << at;
        // (24 from the update, less the one the rival's draw counts off in the same frame)
        if (c0 == 24) { EXPECT_EQ(r1.animState, 24 - 1); }
        if (c0 == 32) {
            EXPECT_EQ(PilotOf(1).flashTimer, int8_t(uint8_t(255)));
            EXPECT_EQ(PilotOf(1).countdown, 11);
        }
        if (c0 == 60 || c0 == 120) {
            EXPECT_NEAR(r1.heading, away + (c0 == 60 ? 0.5 : -0.5), 1e-12) << at;
            EXPECT_EQ(r1.animState, 24 - 1);
            EXPECT_NEAR(r1.speed, 14.0 * 0.93, 1e-12) << at;
        } else if (c0 < 180) {
            EXPECT_EQ(r1.heading, heading) << at;
            EXPECT_NEAR(r1.speed, speed * 0.93, 1e-12) << at;
        } else if (c0 > 180) {
            EXPECT_NEAR(r1.heading, Turned(heading, -0.4 * kGamePi, 0.01), 1e-12) << at;
            EXPECT_EQ(r1.speed, 6.0);
        }
        if (c0 != 180) ExpectAim(f, a.x, a.y, at);
        ASSERT_NEAR(r1.worldX, a.x + r1.speed * std::cos(r1.heading), 1e-9) << at;
    }

    RunMessageScript(1521); // the player answers
    ASSERT_EQ(gEventFlags[1], 1);
    for (int c2 = 1; c2 <= 300; ++c2) {
        const Point p{gPlayer.worldX, gPlayer.worldY};
        const double facing = Toward(p.x, p.y, r1.worldX, r1.worldY);
        const double away = facing;
        const Frame f = Step();
        const std::string at = "c2 " + std::to_string(c2);
        ASSERT_EQ(gEventCounters[2], c2);
        const double step = c2 >= 54 && c2 <= 86 ? (c2 < 64 ? 6.0 : 2.0) : 0.0;
        ASSERT_NEAR(gPlayer.worldX, p.x + step * std::cos(facing + kGamePi / 2), 1e-9) << at;
        ASSERT_NEAR(gPlayer.worldY, p.y + step * std::sin(facing + kGamePi / 2), 1e-9) << at;
        EXPECT_EQ(gEventFlags[4], step > 0 ? 1 : 0) << at;
        EXPECT_EQ(gEventFlags[1], c2 >= 144 ? 2 : 1) << at;
        if (c2 < 54) ExpectAim(f, p.x, p.y, at); // the camera turns to the player
        if (c2 == 200) {
            EXPECT_EQ(r1.speed, 14.0);
            EXPECT_EQ(r1.animState, 24 - 1);
            EXPECT_EQ(gEventZoomMode, -2);
            EXPECT_NEAR(r1.heading, (away + kGamePi / 2) * 0.5, 1e-12);
            for (int i = 2; i <= 17; ++i) {
                const UnitRecord& frag = gUnits[i];
                EXPECT_EQ(frag.alive, 1) << "fragment " << i;
                EXPECT_NEAR(frag.heading, away + (i - 7) * 0.1, 1e-12) << "fragment " << i;
                const double k = (frag.speed - 4.0) / 0.3;
                EXPECT_NEAR(k, std::round(k), 1e-9) << "fragment " << i;
                EXPECT_GE(k, -1e-9);
                EXPECT_LE(k, 10 + 1e-9);
            }
        }
        // past frame 180 the speed is set to 6 every frame, and past c2 200 that slows by 0.94
        if (c2 > 200 && c2 <= 296) { EXPECT_NEAR(r1.speed, 6.0 * 0.94, 1e-12) << at; }
        if (c2 == 296) {
            EXPECT_EQ(r1.heading, -1.3);
            EXPECT_EQ(PilotOf(1).countdown, 11);
        }
        if (c2 > 296) {
            EXPECT_EQ(r1.speed, 4.1);
            EXPECT_EQ(r1.steerTargetY, r1.heading);
        }
    }
}

// Event 6: the lines that raise flag 2 run the finale's steps (darkening for 59 frames, the rival brought in
// 230 px right of the player at c3 120 and stopped at 130, the darkening lifted to 1 from 181, the big effect
// and its finish 121 frames later); the lines that raise flag 3 run record 123's rise and fall.
TEST_F(EventKeyFrameTest, Event6FinaleStepsFollowTheirFlags)
{
    BeginEvent(6, EventStage6Finale);
    const UnitRecord& r1 = gUnits[1];
    for (int n = 0; n < 5; ++n) Step();
    RunMessageScript(1901);
    ASSERT_EQ(gEventFlags[2], 1);
    Step();
    EXPECT_EQ(gEventFlags[2], 2);
    EXPECT_EQ(gEventCounters[3], 0);
    const int c1 = gEventCounters[1];
    for (int c3 = 1; c3 <= 300; ++c3) {
        Step();
        const std::string at = "c3 " + std::to_string(c3);
        ASSERT_EQ(gEventCounters[3], c3);
        if (c3 <= 59) { ASSERT_EQ(gEventCounters[1], c1 + c3) << at; }
        if (c3 == 120) {
            EXPECT_EQ(r1.alive, 1);
            EXPECT_EQ(r1.worldX, gPlayer.worldX + 230);
            EXPECT_EQ(r1.worldY, gPlayer.worldY);
            EXPECT_EQ(r1.heading, kGamePi);
            EXPECT_EQ(r1.steerTargetY, kGamePi);
            EXPECT_EQ(r1.speed, 5.0);
            EXPECT_EQ(PilotOf(1).spriteSide, 1);
        }
        if (c3 == 130) { EXPECT_EQ(r1.speed, 0.0); }
        if (c3 == 180) { EXPECT_EQ(gEventCounters[1], c1 + 59); }
        if (c3 >= 181) { EXPECT_EQ(gEventCounters[1], std::max(c1 + 59 - (c3 - 180), 1)) << at; }
    }
    RunMessageScript(2100);
    ASSERT_EQ(gEventFlags[2], 3);
    Step();
    EXPECT_EQ(gEventFlags[2], 4);
    const EffectSlot& big = gEffectSlots[kEffectSlotBigSpecial];
    EXPECT_EQ(big.effectType, EffectTypeBigSpecial);
    EXPECT_EQ(big.worldX, r1.worldX);
    EXPECT_EQ(big.worldY, r1.worldY);
    EXPECT_EQ(big.angle, kGamePi);
    for (int c3 = 1; c3 <= 121; ++c3) {
        Step();
        EXPECT_EQ(gEventFlags[2], c3 > 120 ? 5 : 4) << "c3 " << c3;
    }
    Step();
    EXPECT_EQ(gEventFlags[2], 6);

    // record 123: flag 3 odd makes it rise (v up to 100), even makes it fall
    const UnitRecord& actor = gUnits[123];
    RunMessageScript(2033);
    ASSERT_EQ(gEventFlags[3], 1);
    for (int v = 1; v <= 110; ++v) {
        const Point a{actor.worldX, actor.worldY};
        const Frame f = Step();
        const std::string at = "rising v " + std::to_string(v);
        ASSERT_EQ(actor.spawnMark, std::min(v, 100)) << at;
        if (v == 50) {
            EXPECT_EQ(actor.variant, 1);
            EXPECT_NEAR(actor.worldX, gCameraCenterX - 600 * std::cos(1.0), 1e-9);
            EXPECT_NEAR(actor.worldY, -3000 - 600 * std::sin(1.0), 1e-9);
            EXPECT_EQ(actor.auxTimer, 0);
            EXPECT_EQ(gEffectSlots[kEffectSlotBigSpecial].effectType, EffectTypeHeatField);
            EXPECT_EQ(gEffectSlots[kEffectSlotBigSpecial].timer, 1);
            EXPECT_EQ(gEffectSlots[kEffectSlotBigSpecial].frame, 1);
        } else {
            EXPECT_NEAR(actor.worldX, a.x + std::cos(1.0), 1e-9) << at;
            EXPECT_NEAR(actor.worldY, a.y + std::sin(1.0), 1e-9) << at;
        }
        // the pan is set in the draw pass, after the camera's move
        EXPECT_EQ(gCameraPanFrames == 10 && gCameraPan.x == 0.0 &&
                      std::fabs(gCameraCenterY + 10 * gCameraPan.y + 3000) < 1e-6,
                  v > 30)
            << at;
        (void)f;
    }
    RunMessageScript(2041);
    ASSERT_EQ(gEventFlags[3], 2);
    for (int n = 1; n <= 60; ++n) {
        Step();
        const int v = 100 - n;
        const std::string at = "falling v " + std::to_string(v);
        ASSERT_EQ(actor.spawnMark, v) << at;
        if (v < 70) {
            EXPECT_EQ(gCameraPanFrames, 10) << at;
            EXPECT_NEAR(gCameraCenterX + 10 * gCameraPan.x, gPlayer.worldX + 100, 1e-6) << at;
        }
        if (v == 49) {
            EXPECT_EQ(actor.variant, 0);
            EXPECT_EQ(gEventZoomMode, -1);
            EXPECT_EQ(gEffectSlots[kEffectSlotBigSpecial].effectType, EffectTypeTrampleProps);
            EXPECT_EQ(gEffectSlots[kEffectSlotBigSpecial].timer, 0);
        }
    }
}

// Event 71: the player flies at 4 px a frame, its facing falling 0.01 a frame, then 0.1 from frame 121
// until it passes -3pi/2; the model waits 2000 px right and 1000 below; the camera swings in over the first
// 60 frames. After the turn the player drifts along 1.0 at 2; the line that raises flag 1 sends the model.
TEST_F(EventKeyFrameTest, Event71OpeningTurnAndTheModelsFlight)
{
    BeginEvent(7, EventStage7);
    Step(); // the set-up places the player far off the map
    double facing = gPlayer.facing;
    int turned = 0;
    for (int c0 = 2; c0 <= 299 && !turned; ++c0) {
        const Point p{gPlayer.worldX, gPlayer.worldY};
        const Frame f = Step();
        const std::string at = "frame " + std::to_string(c0);
        if (c0 < 60) {
            EXPECT_EQ(gEventModel.x, p.x + 2000) << at;
            EXPECT_EQ(gEventModel.y, p.y + 1000) << at;
            EXPECT_EQ(gEventFlags[4], 1);
            ExpectAim(f, p.x + (60 - c0) * 8, p.y - (60 - c0) * 4, at);
        } else if (facing - (c0 >= 121 ? 0.1 : 0.01) >= -1.5 * kGamePi) {
            EXPECT_TRUE(f.slowPan) << at;
            EXPECT_NEAR(f.aim.x, p.x + 100 * std::cos(facing), 1e-6) << at;
            EXPECT_NEAR(f.aim.y, p.y + 100 * std::sin(facing), 1e-6) << at;
        }
        facing -= c0 >= 121 ? 0.1 : 0.01;
        if (facing < -1.5 * kGamePi) {
            turned = c0;
            EXPECT_EQ(gEventCounters[0], 300);
            EXPECT_EQ(gEventCounters[1], 1);
            EXPECT_EQ(gPlayer.facing, 2 * kGamePi);
            EXPECT_EQ(gEventFlags[4], 0);
            EXPECT_EQ(gEventZoomMode, 2);
            facing = 2 * kGamePi;
            // the counter is at 300 already: the drift along 1.0 starts in this frame
            ASSERT_NEAR(gPlayer.worldX, p.x + 2 * std::cos(1.0), 1e-9) << at;
            ASSERT_NEAR(gPlayer.worldY, p.y + 2 * std::sin(1.0), 1e-9) << at;
        } else {
            ASSERT_NEAR(gPlayer.facing, facing, 1e-9) << at;
            ASSERT_NEAR(gPlayer.worldX, p.x + 4 * std::cos(facing), 1e-9) << at;
            ASSERT_NEAR(gPlayer.worldY, p.y + 4 * std::sin(facing), 1e-9) << at;
        }
    }
    ASSERT_GT(turned, 120);

    for (int n = 1; n <= 20; ++n) {
        const Point p{gPlayer.worldX, gPlayer.worldY};
        const Frame f = Step();
        facing -= 0.01;
        ASSERT_NEAR(gPlayer.facing, facing, 1e-9);
        ASSERT_NEAR(gPlayer.worldX, p.x + 2 * std::cos(1.0), 1e-9);
        ASSERT_NEAR(gPlayer.worldY, p.y + 2 * std::sin(1.0), 1e-9);
        EXPECT_EQ(gEventFlags[4], 255);
        EXPECT_EQ(gEventCounters[1], 1 + n);
        ExpectAim(f, gPlayer.worldX + 100 * std::cos(facing), gPlayer.worldY + 100 * std::sin(facing), "after the turn");
    }

    RunMessageScript(3212);
    ASSERT_EQ(gEventFlags[1], 1);
    Step();
    EXPECT_EQ(gEventFlags[1], 2);
    EXPECT_EQ(gEventZoomMode, -2);
    Point model{gPlayer.worldX + 4000 + 4 * std::cos(1.0), gPlayer.worldY + 2000 + 4 * std::sin(1.0)};
    EXPECT_NEAR(gEventModel.x, model.x, 1e-9);
    EXPECT_NEAR(gEventModel.y, model.y, 1e-9);
    for (int n = 1; n <= 30; ++n) {
        const Frame f = Step();
        model.x += 4 * std::cos(1.0);
        model.y += 4 * std::sin(1.0);
        ASSERT_NEAR(gEventModel.x, model.x, 1e-9);
        ASSERT_NEAR(gEventModel.y, model.y, 1e-9);
        const int c1 = gEventCounters[1];
        ExpectAim(f, model.x - (600 - c1) * 2 * std::cos(1.0), model.y - (600 - c1) * 2 * std::sin(1.0),
                  "flight " + std::to_string(n));
    }
}

// Events 6 and 41 darken the play field as their dialogue asks: the veil follows the darkness counter, and the
// magic circle stands beside the player on screen, not in the corner of the view. A darkened frame of each is
// written as PNG beside the test output for a person to look at.
TEST_F(EventKeyFrameTest, TheDarkeningVeilsThePlayFieldAndPutsTheCircleBesideThePlayer)
{
    vqtest::DrawRecording draws;
    BeginEvent(4, EventStage4Second);
    for (int n = 0; n < 75; ++n) Step(); // the veil of the scene's opening has cleared
    RunMessageScript(902); // the gems are spent: the collapse begins
    ASSERT_EQ(gEventFlags[1], 1);
    for (int n = 0; n < 3; ++n) {
        draws.Restart();
        Step();
        ExpectDarkeningDrawn("event 41 before the darkness, frame " + std::to_string(n));
    }
    EXPECT_EQ(gEventCounters[1], 0);
    RunMessageScript(903); // the screen darkens
    ASSERT_EQ(gEventFlags[1], 3);
    for (int c1 = 1; c1 <= 125; ++c1) {
        draws.Restart();
        Step();
        ASSERT_EQ(gEventCounters[1], std::min(c1, 120)) << "the darkness holds at 120";
        if (c1 == 20) KitTestSaveCanvasPng((dir_ + "/event41_darkening.png").c_str());
        if (c1 == 1 || c1 == 64 || c1 == 125) ExpectDarkeningDrawn("event 41, darkness " + std::to_string(c1));
    }

    BeginEvent(6, EventStage6Finale);
    for (int n = 0; n < 75; ++n) Step(); // the veil of the scene's opening has cleared
    RunMessageScript(1901);
    ASSERT_EQ(gEventFlags[2], 1);
    Step();
    const int c1 = gEventCounters[1];
    for (int c3 = 1; c3 <= 40; ++c3) {
        draws.Restart();
        Step();
        ASSERT_EQ(gEventCounters[1], c1 + c3);
        if (c3 == 40) KitTestSaveCanvasPng((dir_ + "/event6_darkening.png").c_str());
        if (c3 == 1 || c3 == 40) ExpectDarkeningDrawn("event 6, c3 " + std::to_string(c3));
    }
}

// Event 41, the gem strikes: the first pass strikes nothing; passes 1 to 3 strike the gem of smallest x, of
// largest x and of smallest y other than the second, one bolt a frame from c0 12 on, from the gem to 600 px
// from it toward the rival; each pass ends past c0 48 with a pan to the next gem, the last to the rival. Then
// the rival casts three bolts a frame from 100 px out toward its three points inside the shield's sparkle
// ring, drawn about it at the count of 30, and after c0 48 turns toward pi and eases toward x 9040.
TEST_F(EventKeyFrameTest, Event41StrikesTheGemsInTurnThenTheRivalCastsItsLightningInItsSparkleRing)
{
    BeginEvent(4, EventStage4Second);
    const UnitRecord& r1 = gUnits[1];
    std::vector<int> gems;
    for (int i = 0; i < kUnitCount; ++i)
        if (gUnits[i].alive && gUnits[i].behaviourType == UnitTypeBigGem) gems.push_back(i);
    ASSERT_GE(gems.size(), 3u) << "the stage's gems are still on the field";
    auto pick = [&](auto better, int exclude) {
        int best = -1;
        for (int i : gems)
            if (i != exclude && (best < 0 || better(gUnits[i], gUnits[best]))) best = i;
        return best;
    };
    int struck[4] = {-1, -1, -1, -1};
    struck[1] = pick([](const UnitRecord& u, const UnitRecord& b) { return u.worldX < b.worldX; }, -1);
    struck[2] = pick([](const UnitRecord& u, const UnitRecord& b) { return u.worldX > b.worldX; }, -1);
    struck[3] = pick([](const UnitRecord& u, const UnitRecord& b) { return u.worldY < b.worldY; }, struck[2]);

    auto bolt = [](int back) -> const LightningBolt& {
        return gLightningBolts[(gLightningBoltNext + kLightningBoltCount - back) % kLightningBoltCount];
    };
    for (int pass = 0; pass < 4; ++pass) {
        for (int c0 = 1; c0 <= 49; ++c0) {
            const uint8_t next = gLightningBoltNext;
            const Frame f = Step();
            const std::string at = "pass " + std::to_string(pass) + " c0 " + std::to_string(c0);
            ASSERT_EQ(gEventFlags[0], c0 == 49 ? pass + 1 : pass) << at;
            const bool strikes = pass > 0 && c0 >= 12;
            ASSERT_EQ(gLightningBoltNext != next, strikes) << at;
            if (strikes) {
                const UnitRecord& gem = gUnits[struck[pass]];
                const double a = Toward(gem.worldX, gem.worldY, r1.worldX, r1.worldY);
                EXPECT_EQ(bolt(1).x1, gem.worldX) << at;
                EXPECT_EQ(bolt(1).y1, gem.worldY) << at;
                EXPECT_NEAR(bolt(1).x2, gem.worldX + 600 * std::cos(a), 1e-9) << at;
                EXPECT_NEAR(bolt(1).y2, gem.worldY + 600 * std::sin(a), 1e-9) << at;
            }
            EXPECT_EQ(gShieldSparkleCount, 0) << at << ": no ring before the casting";
            if (c0 == 49 && pass < 3) {
                ExpectAim(f, gUnits[struck[pass + 1]].worldX, gUnits[struck[pass + 1]].worldY, at);
            } else if (c0 == 49) {
                ExpectAim(f, r1.worldX, r1.worldY, at);
            }
        }
    }

    for (int c0 = 1; c0 <= 60; ++c0) {
        const double angle = r1.steerTargetY;
        const double x = r1.worldX;
        Step();
        const std::string at = "casting c0 " + std::to_string(c0);
        ASSERT_EQ(gShieldSparkleCount, 30) << at;
        EXPECT_EQ(gShieldSparkleTimer, 0) << at << ": no timer left to grow a ring once play resumes";
        // the ring about the rival's screen point, 2 x 30 + 60 = 120 px out at the scene's zoom of 1.0, and
        // nothing at 100 or 140 px; from c0 10 the camera has come to the rival and the ring is on the field
        ASSERT_EQ(gCameraZoom, 1.0) << at;
        const int cx = int(r1.worldX - (gCameraCenterX - 400.0));
        const int cy = int(r1.worldY - (gCameraCenterY - 300.0));
        if (c0 >= 10) {
            EXPECT_GE(LoneWhitePixelsAt(cx, cy, 120.0), 40) << at << ": the sparkle ring about the rival";
            EXPECT_LE(LoneWhitePixelsAt(cx, cy, 100.0), 4) << at;
            EXPECT_LE(LoneWhitePixelsAt(cx, cy, 140.0), 4) << at;
        }
        if (c0 == 30) KitTestSaveCanvasPng((dir_ + "/event41_casting.png").c_str());
        if (c0 > 48) {
            EXPECT_NEAR(r1.steerTargetY, Turned(angle, kGamePi, 0.1), 1e-12) << at;
            EXPECT_NEAR(r1.worldX, x + 0.1 * (9040 - x), 1e-9) << at;
        } else {
            EXPECT_EQ(r1.steerTargetY, angle) << at;
            EXPECT_EQ(r1.worldX, x) << at;
        }
        const Point ends[3] = {{9000, r1.worldY - 500}, {9600, 9200}, {8400, 9200}};
        for (int k = 0; k < 3; ++k) {
            const LightningBolt& b = bolt(3 - k);
            const double a = Toward(r1.worldX, r1.worldY, ends[k].x, ends[k].y);
            EXPECT_NEAR(b.x1, r1.worldX + 100 * std::cos(a), 1e-9) << at << " bolt " << k;
            EXPECT_NEAR(b.y1, r1.worldY + 100 * std::sin(a), 1e-9) << at << " bolt " << k;
            EXPECT_EQ(b.x2, ends[k].x) << at << " bolt " << k;
            EXPECT_EQ(b.y2, ends[k].y) << at << " bolt " << k;
        }
    }
}

// Event 41 leaves its ring to the shield: the scene runs no shield step, so the count of 30 the casting wrote is
// held to the scene's end; once play resumes the shield's step lowers it by 2 a frame (28, 26 ... 0), the ring
// drawn about the player's shield at 2n + 60 px and gone after 15 frames, and no timer grows it again.
TEST_F(EventKeyFrameTest, Event41LeavesItsRingToShrinkAboutTheShieldOncePlayResumes)
{
    // the stage played past its opening (the event comes late in a run), the player resting
    RestoreStateSnapshot(ingametest::PristineState::snapshot);
    KitSetCRandState(1);
    StartStage(4);
    KitTestSetMouse(400, 300, 0);
    while (gEnemyFireEnabled == 0 && gStageFrame < 400) vqrunner::RunOneFrame();
    ASSERT_EQ(gSceneId, SceneInGame);
    ASSERT_EQ(gShieldSparkleCount, 0);
    TriggerEventScene(EventStage4Second);
    vqrunner::RunOneFrame();
    ASSERT_EQ(gSceneId, SceneEvent);
    for (int n = 0; n < 4 * 49 + 12; ++n) Step(); // the gem strikes, then the casting's first frames
    ASSERT_EQ(gShieldSparkleCount, 30);
    // the player reads the lines through, a click every other frame
    int frames = 0;
    for (; gSceneId == SceneEvent && frames < 6000; ++frames) {
        KitTestSetMouse(400, 300, frames % 2);
        vqrunner::RunOneFrame();
    }
    KitTestSetMouse(400, 300, 0);
    ASSERT_EQ(gSceneId, SceneInGame) << "the scene ends after its lines";
    EXPECT_EQ(gShieldSparkleCount, 30) << "the count is held through the scene";
    for (int k = 1; k <= 16; ++k) {
        vqrunner::RunOneFrame();
        const int n = std::max(30 - 2 * k, 0);
        ASSERT_EQ(gShieldSparkleCount, n) << "play frame " << k;
        EXPECT_EQ(gShieldSparkleTimer, 0) << "play frame " << k;
        if (k == 1) {
            // the shield's screen point: its world point less the play frame's whole-pixel view origin, zoomed
            // about (400, 300); the ring 2 x 28 + 60 = 116 px out (later frames draw the clear's rings over it)
            const double zoom = gCameraZoom;
            const int sx = int(gShields[0].worldX - int(gCameraCenterX - 400.0));
            const int sy = int(gShields[0].worldY - int(gCameraCenterY - 300.0));
            const int cx = int(400.0 + (sx - 400) * zoom);
            const int cy = int(300.0 + (sy - 300) * zoom);
            EXPECT_GE(LoneWhitePixelsAt(cx, cy, 116.0 * zoom), 40) << "the ring about the shield";
            EXPECT_LE(LoneWhitePixelsAt(cx, cy, 140.0 * zoom), 4);
        }
    }
}

// Event 41, the collapse the dialogue drives: the player set down at (6500, 11300) and the camera sent there;
// the big effect started by hand at c3 32; the darkness rising to 120 from the line that sets flag 1 to 3 and
// the slow pan 100 px right of the player at c0 64; the darkness lifting by 2 from flag 7; the effect told to
// finish at c0 32 after flag 8; from flag 10 the rumble held, the camera shaking about the rival every 5th
// frame (up to 32 px either way and up to 64 px above), and past c2 256 the rival hurled up 24 px a frame,
// spinning 0.95 a frame.
TEST_F(EventKeyFrameTest, Event41CollapseFollowsItsLines)
{
    BeginEvent(4, EventStage4Second);
    const UnitRecord& r1 = gUnits[1];
    const EffectSlot& big = gEffectSlots[kEffectSlotBigSpecial];
    for (int n = 0; n < 5; ++n) Step();
    RunMessageScript(902);
    const Frame start = Step();
    EXPECT_EQ(gPlayer.worldX, 6500.0);
    EXPECT_EQ(gPlayer.worldY, 11300.0);
    EXPECT_EQ(gPlayer.facing, 0.0);
    EXPECT_EQ(gShields[0].anchorX, 6500.0);
    EXPECT_EQ(gShields[0].anchorY, 11300.0);
    EXPECT_EQ(gEventFlags[1], 2);
    EXPECT_EQ(gEventFlags[4], 1);
    EXPECT_EQ(gEventCounters[3], 1);
    ExpectAim(start, 6500, 11300, "the collapse begins");
    for (int c3 = 2; c3 <= 32; ++c3) {
        Step();
        ASSERT_EQ(gEventCounters[3], c3);
        EXPECT_EQ(big.effectType == EffectTypeBigSpecial, c3 == 32) << "c3 " << c3;
    }
    EXPECT_EQ(big.worldX, 6500.0);
    EXPECT_EQ(big.worldY, 11300.0);
    EXPECT_EQ(big.angle, 0.0);
    EXPECT_EQ(big.frame, 6283);
    EXPECT_EQ(big.alphaParam, 0);
    EXPECT_EQ(big.scale, 1.0);
    EXPECT_EQ(big.paramA, 200);
    EXPECT_EQ(gEventFlags[4], 0);

    RunMessageScript(903);
    for (int c0 = 0; c0 <= 130; ++c0) {
        const Frame f = Step();
        ASSERT_EQ(gEventCounters[0], c0);
        ASSERT_EQ(gEventCounters[1], std::min(c0 + 1, 120)) << "c0 " << c0;
        EXPECT_EQ(f.slowPan, c0 == 64) << "c0 " << c0;
        if (c0 == 64) {
            EXPECT_NEAR(f.aim.x, gPlayer.worldX + 100, 1e-6);
            EXPECT_NEAR(f.aim.y, gPlayer.worldY, 1e-6);
        }
    }
    RunMessageScript(925);
    ASSERT_EQ(gEventFlags[1], 7);
    for (int n = 1; n <= 10; ++n) {
        Step();
        ASSERT_EQ(gEventCounters[1], 120 - 2 * n);
    }
    RunMessageScript(930);
    ASSERT_EQ(gEventFlags[1], 8);
    Step();
    EXPECT_EQ(gEventFlags[1], 9);
    EXPECT_EQ(gEventCounters[0], 0);
    for (int c0 = 1; c0 <= 32; ++c0) {
        Step();
        EXPECT_EQ(big.effectType == 0 || big.alphaParam == 1, c0 == 32) << "c0 " << c0;
    }

    RunMessageScript(931);
    ASSERT_EQ(gEventFlags[1], 10);
    const Frame rumble = Step();
    EXPECT_EQ(gEventFlags[1], 11);
    EXPECT_EQ(gRumbleStopCountdown, 100);
    ExpectAim(rumble, r1.worldX, r1.worldY, "the rumble begins");
    EXPECT_EQ(gEventCounters[2], 1) << "the rumble's frame counts";
    for (int c2 = 2; c2 <= 300; ++c2) {
        const double x = r1.worldX;
        const double y = r1.worldY;
        const double angle = r1.steerTargetY;
        const Frame f = Step();
        const std::string at = "c2 " + std::to_string(c2);
        ASSERT_EQ(gEventCounters[2], c2);
        const bool shake = (c2 - 1) % 5 == 0; // c0 restarted on the rumble's frame
        EXPECT_EQ(f.quickPan, shake) << at;
        if (shake) {
            // aimed before the rival climbs this frame
            EXPECT_GE(f.aim.x, x - 32 - 1e-6) << at;
            EXPECT_LE(f.aim.x, x + 32 + 1e-6) << at;
            EXPECT_GE(f.aim.y, y - 64 - 1e-6) << at;
            EXPECT_LE(f.aim.y, y + 1e-6) << at;
        }
        ASSERT_EQ(r1.worldY, y - (c2 > 256 ? 24.0 : 0.0)) << at;
        ASSERT_NEAR(r1.steerTargetY, angle + (c2 > 256 ? 0.95 : 0.0), 1e-12) << at;
    }
}

// Event 59's late camera: once the dialogue raises flag 2 the counter c3 runs; at 33 the zoom goes back up to
// 1.0, and from 34 the camera follows the rival, one pixel further below it each frame.
TEST_F(EventKeyFrameTest, Event59LateCameraSettlesBelowTheRival)
{
    BeginEvent(5, EventStage5TargetDown);
    const UnitRecord& r1 = gUnits[1];
    for (int n = 0; n < 10; ++n) Step();
    EXPECT_EQ(gEventCounters[3], 0) << "nothing runs before the line";
    RunMessageScript(1527);
    ASSERT_EQ(gEventFlags[2], 1);
    for (int c3 = 1; c3 <= 60; ++c3) {
        const Frame f = Step();
        const std::string at = "c3 " + std::to_string(c3);
        ASSERT_EQ(gEventCounters[3], c3);
        EXPECT_EQ(gEventZoomMode == 1, c3 == 33) << at;
        if (c3 > 33) ExpectAim(f, r1.worldX, r1.worldY + c3 - 33, at);
    }
}

// Event 71's volley flies in slow motion: once the line raises flag 3 to 2 the volley is launched and the
// player's missiles are stepped on every 3rd scene frame while the frame count mod 150 is at most 60, every
// 2nd while it is 61..120 and every 4th above that.
TEST_F(EventKeyFrameTest, Event71VolleyStepsInItsSlowMotionRhythm)
{
    BeginEvent(7, EventStage7);
    for (int n = 0; n < 10; ++n) Step();
    RunMessageScript(3816);
    RunMessageScript(3824);
    ASSERT_EQ(gEventFlags[3], 2);
    Step();
    EXPECT_EQ(gEventFlags[3], 3);
    EXPECT_EQ(gEventCounters[3], 1);
    auto launched = [] {
        int n = 0;
        for (const PlayerMissile& m : gPlayerMissiles) n += m.state != 0;
        return n;
    };
    ASSERT_GT(launched(), 0) << "the volley is in the air";
    int stepped = 0;
    int checked = 0;
    for (int n = 0; n < 320; ++n) {
        static unsigned char before[sizeof gPlayerMissiles];
        std::memcpy(before, gPlayerMissiles, sizeof before);
        Step();
        const int t = gEventFrames % 150;
        const int every = t <= 60 ? 3 : t <= 120 ? 2 : 4;
        const bool moved = std::memcmp(before, gPlayerMissiles, sizeof before) != 0;
        if (launched() == 0) break;
        ASSERT_EQ(moved, gEventFrames % every == 0) << "scene frame " << gEventFrames << " (mod 150: " << t << ")";
        stepped += moved;
        checked = gEventFrames;
    }
    EXPECT_GT(stepped, 20);
    EXPECT_GT(checked, 150) << "every part of the rhythm was seen";
}

} // namespace
