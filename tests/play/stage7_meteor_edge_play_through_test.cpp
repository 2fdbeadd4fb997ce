// Stage 7's meteor kept in view and never struck: the player flies beside it from the stage's start, so that it
// drifts at its in-view pace along one radian to the bottom of the map. It keeps that course until it comes to its
// turning line 2000 px inside the map's edge; there it turns back, and it is on the map at every frame, back
// inside the line and heading away from the edge when the run stops.
//
// The hand is kept as a fixture (tests/data/play/stage7_meteor_edge_lisette_easy.txt): the stage's hulls and missile
// tanks wear the player down over the long drift faster than the driver below dodges, so the hand was recorded
// once by it with rewinds (VQ_RECORD_PLAY set) and is played back as it was kept.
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

namespace {

using playthrough::Hand;
using playthrough::Point;

constexpr double kMapSize = 64000, kLine = 2000;

// Flies up and to the left of the meteor's core, near enough that its pieces stay in view and far enough that
// neither the player nor the shield touches them; no button is ever pressed. Flares and a dash against missiles
// close by, a dash while the meteor draws away. After a setback the hand keeps to another spot beside it.
struct MeteorEscort {
    int attempt = 0;
    int pass = 0;

    Hand operator()()
    {
        ++pass;
        Hand h;
        if (gSceneId != SceneInGame || gPaused) return h;
        const UnitRecord& core = gUnits[gStageCounters[4]];
        const double a = -2.2 + ((attempt * 37) % 9 - 4) * 0.1;
        const double r = 420 + (attempt % 3) * 40;
        const double tx = core.worldX + r * std::cos(a), ty = core.worldY + r * std::sin(a);
        const Point p = playdriver::SteerPoint(tx, ty);
        h.x = p.x;
        h.y = p.y;
        const double d = playdriver::DistanceToPlayer(tx, ty);
        if (d > 600 && gMagic >= 1000 && pass % 30 == 0) h.keys.push_back(playdriver::kDashKey);
        const bool missileNear = playdriver::EnemyMissilesNear(450) > 0;
        if (missileNear && pass % 8 < 2) h.keys.push_back(playdriver::kFlareKey);
        if (missileNear && pass % 30 < 2 && h.keys.empty()) h.keys.push_back(playdriver::kDashKey);
        playdriver::DodgeBeam(h);
        h.buttons = 0;
        return h;
    }
};

class Stage7MeteorEdgePlayThroughTest : public playthrough::PlayThroughTest {
protected:
    static double PastTheLine(const UnitRecord& u)
    {
        return kLine - std::min({u.worldX, u.worldY, kMapSize - u.worldX, kMapSize - u.worldY});
    }
};

TEST_F(Stage7MeteorEdgePlayThroughTest, TheMeteorKeptInViewTurnsBackAtTheMapsEdgeAndStaysOnTheMap)
{
    constexpr int kInsideAgainFrames = 300; // frames it is watched once back inside its line
    const std::string fixture = vqtest::DataPath("play/stage7_meteor_edge_lisette_easy.txt");
    int metTheLineAt = -1, backInsideAt = -1;
    const auto done = [&] {
        if (gSceneId != SceneInGame && gSceneId != SceneEvent) return true;
        const UnitRecord& core = gUnits[gStageCounters[4]];
        if (metTheLineAt < 0 && PastTheLine(core) > 0) metTheLineAt = gStageFrame;
        if (metTheLineAt >= 0 && backInsideAt < 0 && PastTheLine(core) < 0) backInsideAt = gStageFrame;
        return backInsideAt >= 0 && gStageFrame >= backInsideAt + kInsideAgainFrames;
    };
    if (playthrough::RecordingFixtures()) {
        StartTheRun(7, playdriver::kEasy, playdriver::kLisette, false);
        MeteorEscort driver;
        std::vector<Hand> kept;
        const int attempts = RecordWithRewinds(
            [&](int attempt) {
                driver.attempt = attempt;
                return driver();
            },
            kept, done, [] { return gLife * 10 < gLifeMax * 3; }, 400000, 600);
        ASSERT_EQ(gSceneId, SceneInGame) << "stage frame " << gStageFrame << ", life " << gLife;
        std::printf("recorded %zu passes after %d setbacks\n", kept.size(), attempts);
        ASSERT_TRUE(playthrough::SaveHands(fixture, kept,
                                           "stage 7, free play, Lisette, easy: the meteor kept in view to the map's edge"));
        metTheLineAt = backInsideAt = -1;
    }
    std::vector<Hand> hands;
    std::string error;
    ASSERT_TRUE(playthrough::LoadHands(fixture, hands, error)) << error;

    StartTheRun(7, playdriver::kEasy, playdriver::kLisette, false);
    ASSERT_EQ(gStageNumber, 7);
    const UnitRecord& core = gUnits[gStageCounters[4]];
    ASSERT_EQ(core.behaviourType, UnitTypeMeteor);
    playthrough::PlayedRun run;
    const std::function<Hand()> kept = HandsOf(hands);
    int inView = 0, frames = 0;
    double farthest = 0;
    const auto hand = [&] {
        if (gSceneId == SceneInGame && !gPaused) {
            ++frames;
            inView += core.onScreen != 0;
            EXPECT_TRUE(core.worldX >= 0 && core.worldX <= kMapSize && core.worldY >= 0 && core.worldY <= kMapSize)
                << "stage frame " << gStageFrame << ": the core at " << core.worldX << ", " << core.worldY;
            if (metTheLineAt >= 0) {
                farthest = std::max(farthest, PastTheLine(core));
            } else if (core.stateTimer > 0) { // from its first update on
                EXPECT_EQ(core.steerTargetY, 1.0) << "stage frame " << gStageFrame << ": along one radian to the line";
            }
        }
        return kept();
    };
    Play(hand, run, [&] { return done() || HasFailure(); }, int(hands.size()));
    ASSERT_EQ(gSceneId, SceneInGame) << "stage frame " << gStageFrame << ", life " << gLife;
    ASSERT_GT(metTheLineAt, 0) << "the meteor comes to its line by the map's edge";
    ASSERT_GT(backInsideAt, metTheLineAt) << "and comes round";
    // From (4500, 9000) along one radian it meets the bottom line first, 53000 px down: 15746 frames at its in-view
    // 4 px a frame.
    EXPECT_GT(core.worldY, kMapSize / 2);
    EXPECT_LT(metTheLineAt, 16500) << "in view nearly all the way";
    EXPECT_LT(farthest, 800);
    EXPECT_LT(std::sin(core.steerTargetY), 0.0) << "heading up, away from the bottom edge";
    for (const UnitRecord& u : gUnits) {
        if (u.alive && u.behaviourType == UnitTypeMeteorPiece) {
            EXPECT_EQ(u.sizeClass, 0) << "never struck";
        }
    }
    EXPECT_EQ(gStageCounters[0], 0) << "no piece ever broke";
    EXPECT_EQ(core.hitPoints, core.maxHitPoints);
    std::printf("the meteor meets its line at stage frame %d, comes %.0f px past it, is back inside it at %d; in "
                "view %d of %d frames\n",
                metTheLineAt, farthest, backInsideAt, inView, frames);
}

} // namespace
