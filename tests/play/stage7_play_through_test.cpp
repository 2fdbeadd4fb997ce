// Stage 7 played to its clear by a player's hand, as a story run from its start: the meteor's pieces broken
// twice with the guns, the rival shot down, its sword caught with the shield and swung until every piece is
// broken four times, the core cut down; then the ending and the credits back to the title. The run's replay is
// kept and must play back as it ran.
//
// The hand is kept as a fixture (tests/data/play/stage7_story_lion_easy.txt): the stage's hulls, drop pods
// and fragment bursts wear the shield down faster than the driver below can dodge, and a broken shield drops
// the sword, so the hand was recorded once by that driver with rewinds (VQ_RECORD_PLAY set) and is played
// back as it was kept.
#include "tests/play/play_driver.h"

#include "player/player.h"
#include "stage/stage.h"
#include "story/story.h"
#include "fx/effects.h"
#include "units/units.h"

#include <cmath>
#include <cstdio>
#include <random>

namespace {

using playthrough::Hand;
using playthrough::PlayedRun;
using playthrough::Point;
using playthrough::ScreenOf;
using playdriver::DistanceToPlayer;
using playdriver::kDashKey;
using playdriver::kEasy;
using playdriver::kFlareKey;
using playdriver::kLion;

constexpr int kLeft = playdriver::kLeftButton, kRight = playdriver::kRightButton, kMiddle = playdriver::kMiddleButton;

bool HoldsTheSword() { return gHeldItem.alive != 0 && gHeldItem.behaviourType == HeldItemKindSword; }

// The driver that made the fixture. It plays by what the screen shows: where the meteor's pieces and core, the
// rival, a falling sword and the hulls are, and what the shield holds. It keeps below a piece it shoots (the
// fragments of a hit rise), dashes to keep up with the meteor, locks the rival before each volley, steers the
// shield onto a sword once it may be caught, and with the sword waits beside the meteor and swings. Each
// attempt after a setback changes the side it keeps to, its distance and its swing timing.
struct StageSevenDriver {
    int pass = 0;
    int lastAttempt = -1;
    int aim = -1;
    int side = 1;
    double gunDistance = 400;
    double swingX = -170, swingY = 0;
    int swingEvery = 100;
    std::mt19937 rng;

    // The cursor toward the point (ox, oy) off the target, leaning toward the target so that guns and the
    // shield face it; a dash while the point is far.
    Hand Toward(double tx, double ty, double ox, double oy, int lean = 40)
    {
        const double px = tx + ox + side * 30, py = ty + oy;
        const double dx = px - gPlayer.worldX, dy = py - gPlayer.worldY;
        const double d = std::hypot(dx, dy);
        const double toTarget = std::atan2(ty - gPlayer.worldY, tx - gPlayer.worldX);
        const double k = std::min(d * 3.0, 280.0) / std::max(d, 1.0);
        const Point me = ScreenOf(gPlayer.worldX, gPlayer.worldY);
        Hand h;
        h.x = me.x + int(dx * k + lean * std::cos(toTarget));
        h.y = me.y + int(dy * k + lean * std::sin(toTarget));
        if (d > 150) h.keys.push_back(kDashKey);
        return h;
    }

    // The armoured piece the guns work on: the one with fewest points, kept until it breaks.
    int GunTarget()
    {
        if (aim >= 0 && gUnits[aim].alive && gUnits[aim].targetable && gUnits[aim].hitPoints >= 10000) return aim;
        aim = -1;
        int fewest = 1 << 30;
        for (int i = 0; i < kUnitCount; ++i) {
            const UnitRecord& u = gUnits[i];
            if (!u.alive || u.behaviourType != UnitTypeMeteorPiece || !u.targetable) continue;
            if (u.hitPoints < fewest) fewest = u.hitPoints, aim = i;
        }
        return aim;
    }

    // The nearest piece the sword can cut, or the core once it is open.
    static int SwordTarget()
    {
        int best = -1;
        double nearest = 1e18;
        for (int i = 0; i < kUnitCount; ++i) {
            const UnitRecord& u = gUnits[i];
            if (!u.alive || !u.targetable || u.hitPoints <= 0) continue;
            if (u.behaviourType != UnitTypeMeteorPiece && u.behaviourType != UnitTypeMeteor) continue;
            const double d = DistanceToPlayer(u.worldX, u.worldY);
            if (d < nearest) nearest = d, best = i;
        }
        return best;
    }

    static int CatchableSword()
    {
        for (int i = 0; i < kUnitCount; ++i)
            if (gUnits[i].alive && gUnits[i].behaviourType == UnitTypeFallingSword && gUnits[i].stateTimer > 64)
                return i;
        return -1;
    }

    Hand operator()(int attempt)
    {
        if (attempt != lastAttempt) {
            lastAttempt = attempt;
            rng.seed(attempt * 7919u + 1);
            side = rng() % 2 ? 1 : -1;
            gunDistance = 350 + int(rng() % 200);
            if (attempt > 0) {
                swingX = -170 + int(rng() % 81) - 40;
                swingY = int(rng() % 121) - 60;
                swingEvery = 90 + int(rng() % 21);
            }
            aim = -1;
        }
        ++pass;
        Hand h;
        if (gSceneId == SceneEvent) {
            h.buttons = playdriver::ReadThenClick(pass); // the lines are read, then clicked on
            return h;
        }
        if (gSceneId != SceneInGame) return h;

        const UnitRecord& core = gUnits[gStageCounters[4]];
        const UnitRecord& rival = gUnits[1];
        const int sword = CatchableSword();
        if (HoldsTheSword()) {
            const int t = SwordTarget();
            const double tx = t >= 0 ? gUnits[t].worldX : core.worldX, ty = t >= 0 ? gUnits[t].worldY : core.worldY;
            h = Toward(tx, ty, swingX, swingY, 120);
            h.buttons = DistanceToPlayer(tx, ty) < 300 && pass % swingEvery < 4 ? kRight : 0;
        } else if (sword >= 0) {
            const UnitRecord& s = gUnits[sword];
            const double a = std::atan2(s.worldY - gPlayer.worldY, s.worldX - gPlayer.worldX);
            const Point me = ScreenOf(gPlayer.worldX, gPlayer.worldY);
            h.x = me.x + int(150 * std::cos(a)), h.y = me.y + int(150 * std::sin(a));
            const double d = DistanceToPlayer(s.worldX, s.worldY);
            if (d < 250) {
                const Point p = ScreenOf(s.worldX, s.worldY);
                h.x = p.x, h.y = p.y;
            }
            h.buttons = d < 200 && pass % 30 < 3 ? kRight : 0;
        } else if (gStageCounters[3] >= 1) {
            h = Toward(core.worldX, core.worldY, -1200, 0); // out of the fight until the next sword falls
        } else if (rival.alive && rival.hitPoints > 0) {
            const double toRival = std::atan2(rival.worldY - gPlayer.worldY, rival.worldX - gPlayer.worldX);
            const double d = DistanceToPlayer(rival.worldX, rival.worldY);
            const double a = d < 260 ? toRival + side * 2.4 : d < 340 ? toRival + side * 1.2 : toRival;
            const Point me = ScreenOf(gPlayer.worldX, gPlayer.worldY);
            h.x = me.x + int(150 * std::cos(a)), h.y = me.y + int(150 * std::sin(a));
            if (playthrough::OnScreen(rival.worldX, rival.worldY, -40)) {
                // the cursor rests on the rival to lock it, a pull launches the volley, then the guns
                const Point p = ScreenOf(rival.worldX, rival.worldY);
                const int phase = pass % 150;
                if (phase < 100 || (phase < 104 && gLockOnCount > 0)) h.x = p.x, h.y = p.y;
                h.buttons = phase >= 100 && phase < 102 ? kLeft : phase >= 104 ? kLeft | kMiddle : 0;
            }
        } else {
            const int t = GunTarget();
            const double tx = t >= 0 ? gUnits[t].worldX : core.worldX, ty = t >= 0 ? gUnits[t].worldY : core.worldY;
            h = Toward(tx, ty, 0, gunDistance);
            h.buttons = DistanceToPlayer(tx, ty) < 700 && pass % 120 < 90 ? kLeft | kMiddle : 0;
        }
        for (const EnemyMissile& m : gEnemyMissiles)
            if (m.active && DistanceToPlayer(m.worldX, m.worldY) < 350 && pass % 8 < 2) {
                h.keys.push_back(kFlareKey);
                break;
            }
        playdriver::KeepWellInView(h);
        return h;
    }
};

// A setback for the recorder: life run low, or the sword lost to a broken shield (worn out, it falls again).
struct Setback {
    bool held = false;
    int breaks = 0;
    bool operator()()
    {
        const bool holds = HoldsTheSword();
        const bool lost = held && !holds && gSwordBreakCount == breaks;
        held = holds;
        breaks = gSwordBreakCount;
        return lost || gLife * 10 < gLifeMax * 3;
    }
};

class Stage7PlayThroughTest : public playthrough::PlayThroughTest {
protected:
    static constexpr int kRival = 1, kBlade = 0;
    static constexpr int kRivalHitPoints = 200;
    static constexpr int kPieceHitPointsAtTick1 = 10500, kPieceHitPoints = 12000;
    static constexpr int kPieces = 12, kFullyBroken = 4;
    static constexpr int kPhaseFirstBreak = 1, kPhaseRivalShown = 10;
    static constexpr int kGoalAfterFirstBreak = 8, kGoalAfterEvent71 = 9;
    static constexpr int kOpenCoreRadius = 32;
    // Lion's first route: 40 lines, line 6 puts up picture 4 and line 26 picture 5.
    static constexpr int kEndingLines = 40;

    static std::string Fixture() { return vqtest::DataPath("play/stage7_story_lion_easy.txt"); }

    static std::vector<const UnitRecord*> Pieces()
    {
        std::vector<const UnitRecord*> pieces;
        for (const UnitRecord& u : gUnits)
            if (u.alive && u.behaviourType == UnitTypeMeteorPiece) pieces.push_back(&u);
        return pieces;
    }
};

TEST_F(Stage7PlayThroughTest, StoryStageSevenIsClearedThroughTheEndingToTheTitle)
{
    if (playthrough::RecordingFixtures()) {
        StartTheRun(7, kEasy, kLion, true);
        StageSevenDriver driver;
        Setback setback;
        std::vector<Hand> kept;
        const int attempts = RecordWithRewinds(
            [&](int attempt) { return driver(attempt); }, kept,
            [] { return gSceneId != SceneInGame && gSceneId != SceneEvent; }, std::ref(setback), 400000, 300);
        ASSERT_EQ(gSceneId, SceneStageClear) << "the recording reached the tally";
        std::printf("recorded %zu passes after %d setbacks\n", kept.size(), attempts);
        ASSERT_TRUE(playthrough::SaveHands(Fixture(), kept,
                                           "stage 7, story, Lion, easy: the stage-7 driver's hand to the tally"));
    }
    std::vector<Hand> hands;
    std::string error;
    ASSERT_TRUE(playthrough::LoadHands(Fixture(), hands, error)) << error;

    StartTheRun(7, kEasy, kLion, true);
    ASSERT_EQ(gStageNumber, 7);
    PlayedRun run;
    const std::function<Hand()> hand = HandsOf(hands);
    const int budget = int(hands.size());

    // Tick 1 sets the pieces' points; the first break turns the goal to "every unit left is class 2".
    Play(hand, run, [] { return gStageFrame >= 12; }, budget);
    ASSERT_EQ(Pieces().size(), size_t(kPieces));
    for (const UnitRecord* piece : Pieces()) EXPECT_EQ(piece->hitPoints, kPieceHitPointsAtTick1);
    EXPECT_FALSE(gUnits[kRival].alive) << "the rival waits for the second break";
    Play(hand, run, [] { return gStageCounters[0] >= kPhaseFirstBreak; }, budget);
    EXPECT_EQ(gStageGoalType, kGoalAfterFirstBreak);
    std::printf("first break at stage frame %d\n", gStageFrame);

    // The second break: the pieces still armoured are made whole, and eight ticks on the rival enters.
    Play(hand, run, [] { return gStageCounters[0] >= 2; }, budget);
    for (const UnitRecord* piece : Pieces()) {
        if (piece->hitPoints > 10000) {
            EXPECT_EQ(piece->hitPoints, kPieceHitPoints);
        }
    }
    Play(hand, run, [] { return gStageCounters[0] >= kPhaseRivalShown; }, budget);
    ASSERT_EQ(gStageCounters[0], kPhaseRivalShown);
    EXPECT_TRUE(gUnits[kRival].alive && gUnits[kBlade].alive) << "the rival and its blade enter";
    EXPECT_EQ(gUnits[kRival].behaviourType, UnitTypeRivalB);
    EXPECT_EQ(gUnits[kRival].hitPoints, kRivalHitPoints);
    std::printf("rival enters at stage frame %d\n", gStageFrame);

    // Its death drops the sword where it fell.
    Play(hand, run, [] { return gStageCounters[1] >= 1; }, budget);
    ASSERT_EQ(gStageCounters[1], 1);
    int sword = -1;
    for (int i = 0; i < kUnitCount; ++i)
        if (gUnits[i].alive && gUnits[i].behaviourType == UnitTypeFallingSword) sword = i;
    ASSERT_GE(sword, 0) << "the sword falls";
    EXPECT_LT(std::hypot(gUnits[sword].worldX - gUnits[kRival].worldX, gUnits[sword].worldY - gUnits[kRival].worldY),
              20.0);

    // The shield catches it: the gauge's high mode, then event 71.
    Play(hand, run, HoldsTheSword, budget);
    ASSERT_TRUE(HoldsTheSword());
    EXPECT_EQ(gStageCounters[6], 1) << "the sword's grab is the gauge's high mode";
    EXPECT_EQ(gHeldItem.hitPoints, 9999);
    Play(hand, run, [] { return gSceneId == SceneEvent; }, budget);
    ASSERT_EQ(gSceneId, SceneEvent);
    EXPECT_EQ(gEventId, EventStage7);
    EXPECT_EQ(gStageCounters[1], 2);
    Play(hand, run, [] { return gSceneId != SceneEvent; }, budget);
    ASSERT_EQ(gSceneId, SceneInGame);
    const UnitRecord& core = gUnits[gStageCounters[4]];
    EXPECT_EQ(gStageCounters[3], 1);
    EXPECT_EQ(gStageGoalType, kGoalAfterEvent71);
    EXPECT_NEAR(gPlayer.worldX, core.worldX - 6000, 1.0) << "the event puts the player 6000 left of the core";
    EXPECT_NEAR(gPlayer.worldY, core.worldY - 4000, 1.0);

    // The core stays shut until every piece is fully broken, then opens, and its death clears the stage.
    Play(hand, run, [&] { return core.typeParam > 0; }, budget);
    for (const UnitRecord* piece : Pieces()) EXPECT_EQ(piece->sizeClass, kFullyBroken);
    EXPECT_EQ(core.typeParam, kOpenCoreRadius);
    EXPECT_TRUE(core.targetable);
    std::printf("core opens at stage frame %d\n", gStageFrame);
    ASSERT_TRUE(PlayToTheClear(hand, run, budget)) << "stage frame " << gStageFrame;
    EXPECT_LE(core.hitPoints, 0);
    RecordProperty("stage7ClearStageFrame", run.clearedAtStageFrame[7]);
    std::printf("stage 7 cleared at stage frame %d\n", run.clearedAtStageFrame[7]);

    // The last tally of the story leads to the ending: each click puts up the next line of Lion's route.
    LeaveTheTally();
    ASSERT_EQ(gSceneId, SceneEnding);
    for (int i = 0; i < 400 && gEventCounters[1] == 0; ++i) Pass(400, 300);
    ASSERT_EQ(gMessageSlots[0].noiseFlag, 1) << "line 0 comes up by itself";
    for (int line = 1; line < kEndingLines; ++line) {
        Pass(400, 300, 1);
        Pass(400, 300);
        ASSERT_EQ(gMessageSlots[0].noiseFlag, line + 1);
        if (line == 6) {
            EXPECT_EQ(gEndingPictureIndex, 4);
        }
        if (line == 26) {
            EXPECT_EQ(gEndingPictureIndex, 5);
        }
    }
    EXPECT_EQ(gEventCounters[2], 0) << "the last line is up and the closing waits for a click";
    Pass(400, 300, 1);
    Pass(400, 300);
    EXPECT_GT(gEventCounters[2], 0) << "a click past the last line closes the ending";

    // The credits, each page clicked on, then the question about the replay; kept, and back on the title.
    for (int i = 0; i < 4000 && gSceneId == SceneEnding; ++i) Pass(400, 300, i % 8 == 0 ? 1 : 0);
    ASSERT_EQ(gSceneId, SceneAskSaveReplay);
    KeepTheReplay();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(gSceneId, SceneTitle);
    ExpectThePlaybackMatches(7, run);
}

} // namespace
