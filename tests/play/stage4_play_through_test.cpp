// Stage 4 played to its clear through the player's hand alone: a driver that goes by what the screen shows
// (the stage's targets, the shield at rest, the held item, the missile warning, the map's edge). It locks its
// missiles on the target under the cursor and looses them from the shield, fires the guns while the launcher
// refills, rams a drifting Brond with the shield to grab it and throws it, and clicks the scenes' lines on.
#include "tests/play/play_driver.h"

#include "fx/effects.h"
#include "player/player.h"
#include "stage/stage.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace stagefour {
namespace {

using namespace playdriver;
using playthrough::Hand;
using playthrough::PlayedRun;
using playthrough::Point;

constexpr int kMapSize = 18000; // stage 4's map is 18000 x 18000
constexpr int kEdgeMargin = 700;

class StageFourDriver {
public:
    struct Step {
        int stageFrame, targetsLeft, life;
    };
    std::vector<Step> road;
    // With a frame set, the hull is left alone until it has been past its turning line by the map's edge and
    // the stage has come to that frame; meanwhile the player keeps to the quarter of the map across from it.
    int leaveHullUntil = 0;
    bool hullMetTheEdge = false;
    // Set by the recorder after each setback: the hand then turns the mouse a little about the player, so that
    // the try after a rewind plays otherwise.
    int attempt = 0;
    // Volleys at the rival too: on a road that comes to it late, the guns alone can leave it standing when the
    // stage's time runs out.
    bool missilesAtTheRival = false;

    Hand operator()()
    {
        Hand h = Decide();
        if (attempt > 0 && gSceneId == SceneInGame && !gPaused) {
            const Point me = playdriver::PlayerOnScreen();
            const double a = ((attempt * 37) % 9 - 4) * 0.12;
            const double dx = h.x - me.x, dy = h.y - me.y;
            h.x = std::clamp(int(me.x + dx * std::cos(a) - dy * std::sin(a)), playdriver::kEdge, 800 - playdriver::kEdge);
            h.y = std::clamp(int(me.y + dx * std::sin(a) + dy * std::cos(a)), playdriver::kEdge, 600 - playdriver::kEdge);
        }
        return h;
    }

private:
    Hand Decide()
    {
        ++pass_;
        Observe();
        Hand h;
        if (gSceneId == SceneEvent) {
            // the lines are read, then clicked on
            h.buttons = playdriver::ReadThenClick(pass_);
            return h;
        }
        if (gSceneId != SceneInGame) return h;
        if (gPaused) {
            // the tutorial page the lines open is read, then closed with the right button
            h.buttons = pass_ % 40 == 0 ? playdriver::kRightButton : 0;
            return h;
        }

        const Point me = playdriver::PlayerOnScreen();
        bool missileNear = false;
        for (const EnemyMissile& m : gEnemyMissiles)
            if (m.active && DistanceToPlayer(m.worldX, m.worldY) < 350) missileNear = true;
        if (missileNear && pass_ % 8 < 2) h.keys.push_back(kFlareKey);
        if (missileNear && pass_ % 30 < 2) h.keys.push_back(kDashKey);

        // Near the map's edge the player turns back inward before the out-of-area drain starts.
        const double inX = std::clamp(gPlayer.worldX, double(kEdgeMargin), double(kMapSize - kEdgeMargin));
        const double inY = std::clamp(gPlayer.worldY, double(kEdgeMargin), double(kMapSize - kEdgeMargin));
        if (inX != gPlayer.worldX || inY != gPlayer.worldY) {
            const Point p = playdriver::SteerPoint(kMapSize / 2.0, kMapSize / 2.0);
            h.x = p.x;
            h.y = p.y;
            shield_.Apply(h);
            return h;
        }

        const int t = PickTarget();
        if (shield_.Apply(h)) return h;
        if (t < 0 && LeavingTheHull()) {
            // the quarter of the map across from the hull's
            const UnitRecord& hull = gUnits[hull_];
            const Point p = playdriver::SteerPoint(hull.worldX < kMapSize / 2 ? kMapSize - 3000 : 3000,
                                                   hull.worldY < kMapSize / 2 ? kMapSize - 3000 : 3000);
            h.x = p.x;
            h.y = p.y;
            return h;
        }
        if (t < 0) {
            h.x = me.x + 150;
            h.y = me.y;
            return h;
        }
        const UnitRecord& u = gUnits[t];
        const double d = DistanceToPlayer(u.worldX, u.worldY);
        const bool brond = u.behaviourType == UnitTypeBrond;

        // An item held: thrown along the shield's flight at the target.
        if (gHeldItem.alive && playdriver::ShieldReady() && gStageFrame > 300) {
            shield_.Launch(u.worldX, u.worldY, false);
            shield_.Apply(h);
            return h;
        }
        // A drifting Brond near at hand is rammed, and so grabbed.
        if (brond && !gHeldItem.alive && d < 320 && playdriver::ShieldReady() &&
            playthrough::OnScreen(u.worldX, u.worldY, -20)) {
            shield_.Launch(u.worldX, u.worldY, false);
            shield_.Apply(h);
            return h;
        }

        const Point at = playdriver::CursorOn(u);
        h.x = at.x;
        h.y = at.y;
        if (brond) return h;
        // The cursor on the target builds locks; with two on it the shield looses its volley. The player gun
        // fires only while the launcher has no power to spend, since every shot holds the locks back, and at
        // the rival, which dodges the missiles' path; the shield stays on guard.
        const bool powered = gMissilePowerEmpty == 0 && gMissilePower >= 10 && (t != 1 || missilesAtTheRival);
        if (powered) {
            if (gLockOnCount >= 2 && gVolleyTimer <= 0 && playdriver::ShieldReady() && pass_ % 2 == 0)
                h.buttons |= playdriver::kMiddleButton;
        } else if (d < 700) {
            h.buttons |= playdriver::kLeftButton;
        }
        return h;
    }

    int pass_ = 0;
    int lastCount_ = -1;
    int hull_ = -1;
    playdriver::ShieldHand shield_;

    bool LeavingTheHull()
    {
        if (leaveHullUntil == 0) return false;
        if (hull_ < 0)
            for (int i = 0; i < kUnitCount; ++i)
                if (Live(gUnits[i]) && gUnits[i].behaviourType == UnitTypeProtectorHull && gUnits[i].targetClass == 1)
                    hull_ = i;
        if (hull_ < 0 || !Live(gUnits[hull_])) return false;
        const UnitRecord& hull = gUnits[hull_];
        const double line = 1200; // where the hull turns back
        if (hull.worldX < line || hull.worldX > kMapSize - line || hull.worldY < line || hull.worldY > kMapSize - line)
            hullMetTheEdge = true;
        return !hullMetTheEdge || gStageFrame < leaveHullUntil;
    }

    // The nearest stage target still standing; a hull that no weapon can hit is fought through its body, and
    // first of all, since it cruises off toward the map's edge (unless it is left alone for now).
    int PickTarget()
    {
        int best = -1;
        double bestDistance = 1e18;
        const bool leaveHull = LeavingTheHull();
        for (int i = 0; i < kUnitCount; ++i) {
            const UnitRecord& u = gUnits[i];
            if (!Live(u) || u.targetClass != 1) continue;
            if (leaveHull && u.behaviourType == UnitTypeProtectorHull) continue;
            int aim = i;
            if (!u.targetable)
                for (int j = 0; j < kUnitCount; ++j)
                    if (Live(gUnits[j]) && gUnits[j].parentUnit == i && gUnits[j].targetable &&
                        gUnits[j].behaviourType == UnitTypeProtectorBody)
                        aim = j;
            double d = DistanceToPlayer(gUnits[aim].worldX, gUnits[aim].worldY);
            if (u.behaviourType == UnitTypeProtectorHull) d -= 1e6;
            if (d < bestDistance) {
                bestDistance = d;
                best = aim;
            }
        }
        return best;
    }

    void Observe()
    {
        if (gStageTargetsLeft == lastCount_) return;
        lastCount_ = gStageTargetsLeft;
        road.push_back({gStageFrame, lastCount_, int(gLife)});
    }
};

std::string RoadOf(const StageFourDriver& driver)
{
    std::string text;
    for (const StageFourDriver::Step& step : driver.road)
        text += " " + std::to_string(step.targetsLeft) + "@" + std::to_string(step.stageFrame) + "(life " +
                std::to_string(step.life) + ")";
    return text;
}

class StageFourPlayThroughTest : public playthrough::PlayThroughTest {
protected:
    static constexpr int kMaxPasses = 40000;
};

// Stage 4 starts with 13 targets (the sleeping rival, four drifting Bronds, seven gem-holding wisps, the hull);
// at one left the rival comes down from the map's top and event 4 opens as it shows; after it the goal is 7,
// and the rival's fall clears the stage (event 41, the other road, would have set counter 4 to 99).
// The lines after event 4 open the tutorial page, which stops the frame it opens in before the HUD's gauge
// steps run: its playback must stop that frame as the run did, and go on without waiting for the viewer.
TEST_F(StageFourPlayThroughTest, StageFourClearsByPlayAndItsReplayPlaysBackFrameForFrame)
{
    StartTheRun(4, kEasy, kLisette, false);
    ASSERT_EQ(gStageNumber, 4);
    EXPECT_EQ(gStageTargetsLeft, 13);

    StageFourDriver driver;
    PlayedRun run;
    const auto hand = [&] { return driver(); };
    Play(hand, run, [] { return gSceneId != SceneInGame; }, kMaxPasses);
    ASSERT_TRUE(InEvent(EventStage4)) << "targets left by stage frame:" << RoadOf(driver) << "; life " << gLife
                                      << " at " << gPlayer.worldX << ", " << gPlayer.worldY;
    EXPECT_EQ(gStageTargetsLeft, 1) << "only the rival is left";
    EXPECT_EQ(gUnits[1].behaviourType, UnitTypeStage4Rival);
    std::printf("event 4 at stage frame %d\n", gStageFrame);

    Play(hand, run, [] { return gSceneId != SceneEvent; }, kMaxPasses);
    ASSERT_EQ(gSceneId, SceneInGame);
    EXPECT_EQ(gStageGoalType, 7);
    EXPECT_EQ(gStageCounters[4], 88);

    ASSERT_TRUE(PlayToTheClear(hand, run, kMaxPasses)) << "stage frame " << gStageFrame << ", rival "
                                                       << gUnits[1].hitPoints << ", life " << gLife << ", scene " << int(gSceneId) << "; road:" << RoadOf(driver);
    EXPECT_EQ(gStageTargetsLeft, 0);
    EXPECT_LE(gUnits[1].hitPoints, 0) << "the rival fell";
    EXPECT_EQ(gStageCounters[4], 88) << "cleared by the rival's fall, not by event 41";
    std::printf("stage 4 cleared at stage frame %d\n", run.clearedAtStageFrame[4]);

    LeaveTheTally();
    KeepTheReplay();
    ExpectThePlaybackMatches(4, run);
}

// The other road: the hull is left alone while the other targets fall, and after it has met the map's edge it is
// found inside the map, fought there and brought down, and the stage clears as before. It is on the map at
// every frame of its life (the drain outside the map would keep a player from fighting it there), and it keeps
// the course it had until it comes to its turning line, 1200 px inside the edge.
//
// The hand is kept as a fixture (tests/data/play/stage4_hull_left_alone_lisette_easy.txt): the driver above, told
// to leave the hull alone until stage frame 10000, loses the fights of this later road as often as it wins them,
// so the hand was recorded once by it with rewinds (VQ_RECORD_PLAY set) and is played back as it was kept.
TEST_F(StageFourPlayThroughTest, TheHullLeftAloneTurnsBackAtTheMapsEdgeAndIsFoughtInsideItToTheClear)
{
    constexpr int kLeaveHullUntil = 10000;
    const std::string fixture = vqtest::DataPath("play/stage4_hull_left_alone_lisette_easy.txt");
    if (playthrough::RecordingFixtures()) {
        StartTheRun(4, kEasy, kLisette, false);
        StageFourDriver driver;
        driver.leaveHullUntil = kLeaveHullUntil;
        driver.missilesAtTheRival = true;
        std::vector<Hand> kept;
        const int attempts = RecordWithRewinds(
            [&](int attempt) {
                driver.attempt = attempt;
                return driver();
            },
            kept, [] { return gSceneId != SceneInGame && gSceneId != SceneEvent; },
            [] { return gLife * 10 < gLifeMax * 3; }, 400000, 600);
        ASSERT_EQ(gSceneId, SceneStageClear) << "the recording reached the tally; stage frame " << gStageFrame
                                             << ", life " << gLife << ", " << attempts << " setbacks";
        std::printf("recorded %zu passes after %d setbacks\n", kept.size(), attempts);
        ASSERT_TRUE(playthrough::SaveHands(fixture, kept,
                                           "stage 4, free play, Lisette, easy: the hull left alone to stage frame 10000"));
    }
    std::vector<Hand> hands;
    std::string error;
    ASSERT_TRUE(playthrough::LoadHands(fixture, hands, error)) << error;

    StartTheRun(4, kEasy, kLisette, false);
    ASSERT_EQ(gStageNumber, 4);
    int hull = -1;
    for (int i = 0; i < kUnitCount; ++i)
        if (gUnits[i].behaviourType == UnitTypeProtectorHull && gUnits[i].targetClass == 1) hull = i;
    ASSERT_GE(hull, 0);
    ASSERT_EQ(gUnits[hull].variant, 255) << "no steering of its own";

    PlayedRun run;
    int metTheLineAt = -1, turnedAt = -1, diedAt = -1;
    double farthestEast = 0.0, at10000X = 0.0, at10000Y = 0.0;
    std::string outside; // the first frame the hull was off the map
    const std::function<Hand()> kept = HandsOf(hands);
    const auto hand = [&] {
        const UnitRecord& u = gUnits[hull];
        if (diedAt < 0 && u.behaviourType == UnitTypeProtectorHull && u.hitPoints > 0 && gSceneId == SceneInGame) {
            if (outside.empty() && !(u.worldX >= 0 && u.worldX <= kMapSize && u.worldY >= 0 && u.worldY <= kMapSize))
                outside = "stage frame " + std::to_string(gStageFrame) + ": the hull at " + std::to_string(u.worldX) +
                          ", " + std::to_string(u.worldY);
            farthestEast = std::max(farthestEast, u.worldX);
            if (metTheLineAt < 0 && u.worldX > kMapSize - 1200) metTheLineAt = gStageFrame;
            if (turnedAt < 0 && u.heading != 0.0) turnedAt = gStageFrame;
            if (gStageFrame == kLeaveHullUntil) at10000X = u.worldX, at10000Y = u.worldY;
        } else if (diedAt < 0 && gSceneId == SceneInGame) {
            diedAt = gStageFrame;
        }
        return kept();
    };
    const int budget = int(hands.size());
    Play(hand, run, [] { return gSceneId != SceneInGame; }, budget);
    ASSERT_TRUE(InEvent(EventStage4)) << "life " << gLife << "; scene " << int(gSceneId) << " at stage frame "
                                      << gStageFrame << "; the hull met its line at " << metTheLineAt << ", fell at "
                                      << diedAt;
    EXPECT_EQ(gStageTargetsLeft, 1) << "only the rival is left";
    EXPECT_EQ(outside, "") << "the hull stays on the map";
    // Heading east at 1.5 px a frame and more, it meets the line east of its start (10500, 12000) and turns on the
    // next steering frame past it, not before.
    ASSERT_GT(metTheLineAt, 0);
    EXPECT_GE(turnedAt, metTheLineAt) << "the course holds up to the line";
    EXPECT_LE(turnedAt, metTheLineAt + 4) << "and turns on the next steering frame past it";
    EXPECT_LT(farthestEast, kMapSize - 1200 + 200);
    EXPECT_GE(diedAt, kLeaveHullUntil) << "left alone until then";
    std::printf("the hull meets its line at stage frame %d, comes %.0f px past it, is at %.0f, %.0f at stage frame "
                "%d and falls at %d; event 4 at %d\n",
                metTheLineAt, farthestEast - (kMapSize - 1200), at10000X, at10000Y, kLeaveHullUntil, diedAt, gStageFrame);

    Play(hand, run, [] { return gSceneId != SceneEvent; }, budget);
    ASSERT_EQ(gSceneId, SceneInGame);
    ASSERT_TRUE(PlayToTheClear(hand, run, budget)) << "stage frame " << gStageFrame << ", rival "
                                                   << gUnits[1].hitPoints << ", life " << gLife;
    EXPECT_EQ(gStageTargetsLeft, 0);
    EXPECT_EQ(gStageCounters[4], 88) << "cleared by the rival's fall";
    std::printf("stage 4 cleared at stage frame %d\n", run.clearedAtStageFrame[4]);
}

} // namespace
} // namespace stagefour
