// Story stage 1's reserve hull left alone: the stage is played as a player plays it until two targets are left
// and the reserve wakes, then the hull is never fought. It flies its route to its one waypoint and on along the
// course it came by, unchanged until it comes to its turning line 1200 px inside the map's edge; there it turns
// back, and it stays on the map at every frame to stage frame 30000.
//
// The hand is kept as a fixture (tests/data/play/stage1_reserve_hull_lisette_easy.txt): with the hull left alone
// the chains gather about the player faster than the stage-1 driver shoots them down, so the hand was recorded
// once by that driver with rewinds (VQ_RECORD_PLAY set) and is played back as it was kept.
#include "tests/play/stage1_driver.h"

#include "stage/stage.h"
#include "units/units.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using playthrough::Hand;
using stageone::Stage1Driver;

class Stage1ReserveHullPlayThroughTest : public playthrough::PlayThroughTest {
protected:
    static constexpr double kMapSize = 18000, kLine = 1200;
    static constexpr int kLastFrame = 30000;

    // How far past its turning line the hull is, on the side it is nearest: above 0 past it.
    static double PastTheLine(const UnitRecord& u)
    {
        return kLine - std::min({u.worldX, u.worldY, kMapSize - u.worldX, kMapSize - u.worldY});
    }
};

TEST_F(Stage1ReserveHullPlayThroughTest, TheReserveHullLeftAloneTurnsBackAtTheMapsEdgeAndStaysOnTheMap)
{
    const std::string fixture = vqtest::DataPath("play/stage1_reserve_hull_lisette_easy.txt");
    if (playthrough::RecordingFixtures()) {
        StartTheRun(1, DifficultyEasy, 0, true);
        Stage1Driver driver;
        driver.leaveTheHull = true;
        std::vector<Hand> kept;
        const int attempts = RecordWithRewinds(
            [&](int attempt) {
                driver.attempt = attempt;
                return driver.Next();
            },
            kept, [] { return gStageFrame >= kLastFrame || (gSceneId != SceneInGame && gSceneId != SceneEvent); },
            [] { return gLife * 10 < gLifeMax * 3; }, 400000, 600);
        ASSERT_EQ(gSceneId, SceneInGame) << "the recording played to stage frame " << kLastFrame;
        std::printf("recorded %zu passes after %d setbacks\n", kept.size(), attempts);
        ASSERT_TRUE(playthrough::SaveHands(fixture, kept, "stage 1, story, Lisette, easy: the reserve hull left alone"));
    }
    std::vector<Hand> hands;
    std::string error;
    ASSERT_TRUE(playthrough::LoadHands(fixture, hands, error)) << error;

    StartTheRun(1, DifficultyEasy, 0, true);
    int hull = -1;
    for (int i = 0; i < kUnitCount; ++i)
        if (gUnits[i].behaviourType == UnitTypeProtectorHull && gUnits[i].targetClass == 1) hull = i;
    ASSERT_GE(hull, 0);
    const UnitRecord& u = gUnits[hull];
    ASSERT_EQ(u.alive, 0) << "the hull sleeps in the reserve";

    playthrough::PlayedRun run;
    const std::function<Hand()> hand = HandsOf(hands);
    const int budget = int(hands.size());
    Play(hand, run, [&] { return u.alive != 0 || gSceneId == SceneStageClear; }, budget);
    ASSERT_NE(u.alive, 0) << "the reserve wakes; targets left " << int(gStageTargetsLeft);
    EXPECT_EQ(gStageTargetsLeft, 2);
    EXPECT_NEAR(u.worldY, 1800, 20);
    EXPECT_EQ(u.routeIndex, 6);
    const int wokeAt = gStageFrame;

    int routeDoneAt = -1, metTheLineAt = -1, backInsideAt = -1;
    double course = 0, farthest = 0;
    Play(
        hand, run,
        [&] {
            if (gSceneId != SceneInGame) return true;
            EXPECT_TRUE(u.alive != 0 && u.hitPoints > 0 && u.behaviourType == UnitTypeProtectorHull)
                << "stage frame " << gStageFrame << ": the hull is left alone";
            if (!(u.worldX >= 0 && u.worldX <= kMapSize && u.worldY >= 0 && u.worldY <= kMapSize)) {
                ADD_FAILURE() << "stage frame " << gStageFrame << ": the hull at " << u.worldX << ", " << u.worldY;
                return true;
            }
            if (routeDoneAt < 0 && u.routeIndex < 0) {
                routeDoneAt = gStageFrame;
                course = u.heading;
            }
            if (routeDoneAt >= 0 && metTheLineAt < 0) {
                if (PastTheLine(u) > 0) metTheLineAt = gStageFrame;
                else EXPECT_EQ(u.heading, course) << "stage frame " << gStageFrame << ": the course holds to the line";
            }
            if (metTheLineAt >= 0) farthest = std::max(farthest, PastTheLine(u));
            if (metTheLineAt >= 0 && backInsideAt < 0 && PastTheLine(u) < 0) backInsideAt = gStageFrame;
            return gStageFrame >= kLastFrame || HasFailure();
        },
        budget);
    ASSERT_EQ(gSceneId, SceneInGame) << "stage frame " << gStageFrame << ", life " << gLife;
    ASSERT_GE(gStageFrame, kLastFrame);
    ASSERT_GT(routeDoneAt, 0);
    ASSERT_GT(metTheLineAt, 0) << "it comes to the map's edge";
    EXPECT_GT(u.worldY, kMapSize / 2) << "after its waypoint (11000, 7000) it heads for the bottom edge";
    EXPECT_GT(backInsideAt, metTheLineAt) << "it comes round";
    EXPECT_LT(farthest, 200);
    std::printf("the reserve hull wakes at stage frame %d, ends its route at %d, meets its line at %d (%d frames "
                "after waking), comes %.0f px past it, is back inside it at %d; at %d it is at %.0f, %.0f\n",
                wokeAt, routeDoneAt, metTheLineAt, metTheLineAt - wokeAt, farthest, backInsideAt, gStageFrame,
                u.worldX, u.worldY);
}

} // namespace
