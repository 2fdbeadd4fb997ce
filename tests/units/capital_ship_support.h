// Shared by the capital ships' tests: stage 1 on normal with enemy fire on, the player still 600 px below
// the ship's point (5000, 5000), and the frigate placed there with its parts on screen.
#pragma once

#include "fx/effects.h"
#include "player/player.h"
#include "stage/stage.h"
#include "tests/shell/ingame_test_support.h"
#include "units/units.h"
#include "units/units_local.h"

namespace unitstest {

constexpr double kShipX = 5000.0;
constexpr double kShipY = 5000.0;

class CapitalShipWorldTest : public ingametest::GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        PrepareStageUnits(0, 0);
        gStageNumber = 1;
        gDifficultyCode = DifficultyNormal;
        gEnemyFireEnabled = 1;
        gMissileLaunchLock = 0;
        gDarknessLevel = 0;
        gPlayerVelocity[0] = gPlayerVelocity[1] = 0.0;
        gPlayer = PlayerPose{400, 300, 0.0, kShipX, kShipY + 600.0};
        gStageTargetsLeft = 0;
    }

    // The parts on screen, as the draw pass leaves them with the camera on the ship.
    static void ShowParts() { UpdateShipPartScreenPositions(kShipX - 400.0, kShipY - 300.0); }

    // A frigate on the ship's point, facing west; its hull record.
    static int Frigate()
    {
        const int hull = SpawnShipType65(kShipX, kShipY, kGamePi);
        ShowParts();
        return hull;
    }
};

} // namespace unitstest
