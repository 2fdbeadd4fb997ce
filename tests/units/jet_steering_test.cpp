// The jets' turns and their flak: the approach turning in on the player, the break-away turning off, the
// escort attacker's dodge and its turn back, the escort jet circling in far off, and the four-frame flak
// pattern the jets throw around their nose.
#include "fx/effects.h"
#include "player/player.h"
#include "stage/stage.h"
#include "tests/shell/ingame_test_support.h"
#include "tests/units/unit_world_support.h"
#include "units/units_local.h"

#include <cmath>
#include <vector>

namespace {

constexpr int kJetUnit = 5;
constexpr uint8_t kStandInType = 90; // record 0 as a script actor: the escort attacker's mark

class JetSteeringTest : public ingametest::GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        unitstest::EmptyUnitWorld(0.0, 0.0);
        gStageCounters[5] = 4; // the dodge delay on normal
        gEnemyFireEnabled = 1;
        gMissileLaunchLock = 0;
        gStageNumber = 1;
        gOverboostLevel = 0;
        gStageFrame = 0;
        gFireRestFrames = 60;
    }

    // A jet at rest at the origin with the given state and heading.
    static UnitRecord& PlaceJet(uint8_t type, int state, double heading)
    {
        UnitRecord& u = unitstest::PlaceUnit(kJetUnit, type, 0.0, 0.0, 100);
        u.heading = heading;
        u.variant = uint8_t(state);
        u.speed = 0.0;
        u.turnRate = 0.0;
        FillUnitHistory(kJetUnit);
        return u;
    }

    static void PlayerAtBearing(double bearing, double distance)
    {
        gPlayer.worldX = distance * std::cos(bearing);
        gPlayer.worldY = distance * std::sin(bearing);
    }
};

TEST_F(JetSteeringTest, EachSteeringStateTurnsByItsStepUpToItsLimit)
{
    struct Case {
        const char* what;
        uint8_t type;
        int state;
        double bearing; // of the player from the jet, which heads 0
        double rate;    // the turn rate before
        std::vector<double> rates; // after each frame
    };
    auto ramp = [](double step, double limit, int frames) {
        std::vector<double> r;
        for (int k = 1; k <= frames; ++k) r.push_back(std::copysign(std::min(std::fabs(step) * k, limit), step));
        return r;
    };
    const Case cases[] = {
        // The approach turns in on the player by 0.001 a frame, up to 0.016; within 0.1 it keeps its rate.
        {"approach, player 1 rad to the left", UnitTypeJet, 1, 1.0, 0.0, ramp(0.001, 0.016, 20)},
        {"approach, player 1 rad to the right", UnitTypeJet, 1, -1.0, 0.0, ramp(-0.001, 0.016, 20)},
        {"approach, player 0.11 off", UnitTypeJet, 1, 0.11, 0.0, {0.001}},
        {"approach, player 0.09 off", UnitTypeJet, 1, 0.09, 0.005, {0.005}},
        // The break-away turns off the player by 0.0015 a frame, up to 0.026.
        {"break-away, player to the left", UnitTypeJet, 12, 0.5, 0.0, ramp(-0.0015, 0.026, 20)},
        {"break-away, player to the right", UnitTypeJet, 12, -0.5, 0.0, ramp(0.0015, 0.026, 20)},
        // The escort attacker makes the same turns at record 0, which stands where the player does here.
        {"attacker's approach", UnitTypeEscortAttacker, 1, 1.0, 0.0, ramp(0.001, 0.016, 20)},
        {"attacker's break-away", UnitTypeEscortAttacker, 12, 0.5, 0.0, ramp(-0.0015, 0.026, 20)},
    };
    for (const Case& c : cases) {
        UnitRecord& u = PlaceJet(c.type, c.state, 0.0);
        u.turnRate = c.rate;
        PlayerAtBearing(c.bearing, 5000.0);
        unitstest::PlaceUnit(0, kStandInType, gPlayer.worldX, gPlayer.worldY, 100);
        double heading = 0.0;
        for (size_t k = 0; k < c.rates.size(); ++k) {
            if (c.type == UnitTypeJet) UpdateUnitType7(kJetUnit);
            else UpdateUnitType9(kJetUnit);
            heading += c.rates[k];
            EXPECT_NEAR(u.turnRate, c.rates[k], 1e-12) << c.what << " frame " << k + 1;
            EXPECT_NEAR(u.heading, heading, 1e-12) << c.what << " frame " << k + 1;
        }
    }
}

TEST_F(JetSteeringTest, TheDodgeTurnsAwayFromItsDelayAndTheAttackerTurnsBackFromCount34)
{
    // With the dodge delay s = 4: 0.05 a frame toward the new side for counts 10..21; the escort attacker
    // turns back 0.05 a frame for counts 34..39; at 40 the dodge is over.
    for (uint8_t type : {uint8_t(UnitTypeJet), uint8_t(UnitTypeEscortAttacker)}) {
        for (int startSide : {1, -1}) {
            UnitRecord& u = PlaceJet(type, 4, 0.0);
            u.onScreen = 1; // stays in the stage
            PlayerAtBearing(0.0, 3000.0); // ahead: the rear gun stays silent
            const int pilot = AttachPilotRecord(kJetUnit, 0);
            ASSERT_GE(pilot, 0);
            gPilots[pilot].dodgeSide = int8_t(startSide);
            u.aiCounter = 1;
            const int side = -startSide; // negated as the turn starts
            std::vector<double> want, got;
            for (int count = 2; count <= 45; ++count) {
                double turn = 0.0;
                if (count >= 10 && count < 22) turn = side * 0.05;
                if (type == UnitTypeEscortAttacker && count >= 34 && count < 40) turn = -side * 0.05;
                want.push_back(turn);
                const double before = u.heading;
                if (type == UnitTypeJet) UpdateUnitType7(kJetUnit);
                else UpdateUnitType9(kJetUnit);
                got.push_back(u.heading - before);
            }
            ASSERT_EQ(got.size(), want.size());
            for (size_t k = 0; k < want.size(); ++k)
                EXPECT_NEAR(got[k], want[k], 1e-12) << "type " << int(type) << " side " << startSide << " count "
                                                    << k + 2;
            EXPECT_EQ(u.aiCounter, 0);
        }
    }
}

TEST_F(JetSteeringTest, FarOffTheEscortJetTurnsForItsPointOnTheCircleOnEvenFrames)
{
    // The jet's point: 200 px from the player at (unit index mod 10) x 0.6283185; jet 5 is due west of it.
    struct Case {
        const char* what;
        double bearing; // of its point from the jet, which heads 0
        int frame;
        double rate;
        double rateAfter;
    } cases[] = {
        {"0.5 rad to the left", 0.5, 0, 0.0, 0.004},
        {"0.5 rad to the right", -0.5, 0, 0.0, -0.004},
        {"at the limit", 0.5, 0, 0.034, 0.035},
        {"0.11 off", 0.11, 0, 0.0, 0.004},
        {"0.09 off: the rate fades", 0.09, 0, 0.01, 0.007},
        {"an odd frame: no turn", 0.5, 1, 0.01, 0.01},
    };
    const double pointAngle = (kJetUnit % 10) * 0.6283185;
    for (const Case& c : cases) {
        UnitRecord& u = PlaceJet(UnitTypeEscortJet, 0, 0.0);
        u.stateTimer = 1;
        u.speed = 6.75;
        u.turnRate = c.rate;
        gStageFrame = c.frame;
        const double px = 3000.0 * std::cos(c.bearing), py = 3000.0 * std::sin(c.bearing);
        gPlayer.worldX = px - 200.0 * std::cos(pointAngle);
        gPlayer.worldY = py - 200.0 * std::sin(pointAngle);
        UpdateUnitType14(kJetUnit);
        EXPECT_NEAR(u.turnRate, c.rateAfter, 1e-12) << c.what;
        EXPECT_NEAR(u.heading, c.frame % 2 == 0 ? c.rateAfter : 0.0, 1e-12) << c.what;
    }
}

TEST_F(JetSteeringTest, JetFlakFollowsItsTwelveFramePatternAroundTheNose)
{
    // By the timer mod 12: 0 one shell on the nose, 3 two at +-0.5, 6 at +-0.15, 9 at +-0.75; speed 3.5,
    // fuse 42; only for 20 < timer < 110.
    auto pattern = [](int t) -> std::vector<double> {
        if (t <= 20 || t >= 110 || t % 3 != 0) return {};
        switch (t % 12) {
        case 0: return {0.0};
        case 3: return {0.5, -0.5};
        case 6: return {0.15, -0.15};
        default: return {0.75, -0.75};
        }
    };
    struct Case {
        const char* what;
        uint8_t type;
        int state;
        bool onScreen;
        int auxTimer;
        bool fires;
    } cases[] = {
        {"a jet in sight", UnitTypeJet, 1, true, 0, true},
        // Out of sight its timer runs once above 20, but it holds its fire.
        {"a jet out of sight", UnitTypeJet, 1, false, 21, false},
        {"an attacker's gun run, out of sight", UnitTypeEscortAttacker, 2, false, 0, true},
    };
    constexpr double kHeading = 0.9;
    for (const Case& c : cases) {
        UnitRecord& u = PlaceJet(c.type, c.state, kHeading);
        u.onScreen = c.onScreen ? 1 : 0;
        u.auxTimer = c.auxTimer;
        // Record 0 and the player dead ahead, so the attacker's gun run keeps its nose.
        PlayerAtBearing(kHeading, 4000.0);
        gPlayerLeadPoint[0] = gPlayer.worldX;
        gPlayerLeadPoint[1] = gPlayer.worldY;
        unitstest::PlaceUnit(0, kStandInType, gPlayer.worldX, gPlayer.worldY, 100);
        for (int t = 1; t <= 115; ++t) {
            const uint8_t before = gFlakNext;
            if (c.type == UnitTypeJet) UpdateUnitType7(kJetUnit);
            else UpdateUnitType9(kJetUnit);
            if (c.type == UnitTypeEscortAttacker && t > 110) break; // the run moved on
            const int timer = t; // the on-screen timer of a jet, the gun-run timer of an attacker
            const std::vector<double> want = c.fires ? pattern(timer) : std::vector<double>{};
            const int fired = (gFlakNext - before + kFlakShellCount) % kFlakShellCount;
            ASSERT_EQ(fired, int(want.size())) << c.what << " timer " << timer;
            for (int k = 0; k < fired; ++k) {
                const FlakShell& s = gFlakShells[(before + k) % kFlakShellCount];
                EXPECT_NEAR(s.angle, kHeading + want[k], 1e-12) << c.what << " timer " << timer << " shell " << k;
                EXPECT_NEAR(std::hypot(s.velocityX, s.velocityY), 3.5, 1e-12) << c.what;
                EXPECT_EQ(s.fuse, 42) << c.what;
                EXPECT_EQ(s.worldX, u.worldX) << c.what;
            }
        }
    }
}

} // namespace
