// Missile sprites and warning arrows: the arrow's strength and size by distance and direction, the score base
// the arrows raise (never on a paused frame), and what a frame with missiles looks like.
#include "tests/fx/missile_test_support.h"

#include "kit/kit_test.h"

#include <numbers>

namespace {

class MissileDrawTest : public fxtest::MissileTest {
protected:
    // The sprites and the glow as the weapon images hold them, and the arrow as the missile reset loads it.
    static void LoadMissileImages()
    {
        ImageHandle cells[8];
        LoadImageStripByLayout("RES\\gra\\missile.png", cells);
        gEnemyMissileImages[0] = cells[0];
        gEnemyMissileImages[2] = cells[6];
        gEnemyMissileImages[1] = KitLoadImage("RES\\gra\\missileContnair.png");
        ImageHandle fire[2];
        LoadImageStripByLayout("RES\\gra\\missileFire.png", fire);
        gMissileGlowImage = fire[1];
        ResetEnemyMissiles(1);
    }

    // A listed missile at `distance` px east of the player, flying `off` radians off the way toward him.
    static EnemyMissile& Listed(int slot, double distance, double off = 0.0)
    {
        EnemyMissile& m = Place(slot, 0, distance, 0.0, kGamePi + off);
        m.targetAngle = 0.0;
        gMissileWarnList[gMissileWarnCount++] = uint8_t(slot);
        return m;
    }
};

TEST_F(MissileDrawTest, TheArrowGrowsAsTheMissileClosesAndFadesAsItTurnsAway)
{
    const double pi = std::numbers::pi;
    struct Case {
        const char* what;
        int32_t d2;
        double heading; // the target angle is 0: heading pi flies straight at the player
        int strength;
        double scale;
    } cases[] = {
        {"1500 px, flying at the player", 2250000, pi, 34, 1.0},
        {"1500 px, just over 60 degrees off the way away", 2250000, pi / 3 + 0.001, 17, 1.0},
        {"flying across: full strength", 2250000, pi / 2 + 0.01, 34, 1.0},
        {"flying away: nothing", 2250000, 0.0, 0, 1.0},
        {"3000 px: no arrow", 9000000, pi, -1, 1.0},
        {"just inside 3000 px", 8999999, pi, 4, 1.0},
        {"1000 px", 1000000, pi, 40, 1.0},
        {"just outside 200 px", 40001, pi, 193, 1.0},
        {"200 px", 40000, pi, 200, 1.0},
        {"100 px: the arrow shrinks", 10000, pi, 200, 0.66},
        {"on the player", 0, pi, 200, 0.0},
    };
    for (const Case& c : cases) {
        EnemyMissile m{};
        m.playerDistSq = c.d2;
        m.heading = c.heading;
        const WarningArrow a = WarningArrowFor(m);
        EXPECT_EQ(a.strength, c.strength) << c.what;
        EXPECT_NEAR(a.scale, c.scale, 1e-12) << c.what;
    }
}

TEST_F(MissileDrawTest, TheArrowsRaiseTheScoreBaseWhileTheMissileThreatensAndNeverWhilePaused)
{
    EnemyMissile& mid = Listed(0, 500.0);
    for (int k = 0; k < 99; ++k) DrawMissileWarningArrows();
    EXPECT_EQ(mid.scoreKind, 99);
    for (int k = 0; k < 51; ++k) DrawMissileWarningArrows();
    EXPECT_EQ(mid.scoreKind, 100) << "stops at 100";

    struct Case {
        const char* what;
        double distance;
        uint8_t tick, paused, before, after;
    } cases[] = {
        {"10 px on a tick frame: +7", 10.0, 0, 0, 50, 57},
        {"10 px off the tick", 10.0, 3, 0, 50, 50},
        {"100 px: +2", 100.0, 0, 0, 50, 52},
        {"capped at 200", 10.0, 0, 0, 195, 200},
        {"already 200", 10.0, 0, 0, 200, 200},
        {"150 to 200 px adds nothing", 180.0, 0, 0, 50, 50},
        {"1500 px adds nothing", 1500.0, 0, 0, 50, 50},
        {"paused, 500 px", 500.0, 0, 1, 50, 50},
        {"paused, 10 px", 10.0, 0, 1, 50, 50},
    };
    for (const Case& c : cases) {
        ResetEnemyMissiles(0);
        gSixFrameTick = c.tick;
        gPaused = c.paused;
        EnemyMissile& m = Listed(3, c.distance);
        m.scoreKind = c.before;
        DrawMissileWarningArrows();
        EXPECT_EQ(m.scoreKind, c.after) << c.what;
    }
    gPaused = 0;
}

TEST_F(MissileDrawTest, AFrameShowsEachMissileWithItsGlowAndAnArrowAtThePlayer)
{
    LoadMissileImages();
    fxtest::ClearCanvas();
    Listed(0, 250.0, 0.2);                                           // a missile, to the right
    EnemyMissile& carrier = Place(1, MissileGuidanceCarrier, 250.0, kGamePi, 0.0); // a carrier, to the left
    carrier.variant = 1;
    EnemyMissile& gone = Place(2, 0, 250.0, kGamePi / 2, 0.0);      // below, but off the screen flag
    gone.onScreen = 0;

    DrawEnemyMissiles();
    EXPECT_GT(fxtest::LitPixels(630, 280, 670, 320), 100) << "the missile at (650, 300)";
    EXPECT_GT(fxtest::LitPixels(130, 280, 170, 320), 100) << "the carrier at (150, 300)";
    EXPECT_EQ(fxtest::LitPixels(380, 530, 420, 570), 0) << "not on screen: not drawn";

    DrawMissileWarningArrows();
    EXPECT_GT(fxtest::LitPixels(420, 285, 460, 315), 0) << "the arrow 30 px toward the missile";
    EXPECT_EQ(fxtest::LitPixels(340, 285, 380, 315), 0) << "nothing on the far side";

    KitTestSaveCanvasPng(vqtest::OutputPath("missiles_and_arrow.png").c_str());
}

} // namespace
