// Shared by the stage world's tests: the in-game tests' headless kit in a fresh working folder that sees the
// stand-in data set (when the build made it), and an empty prop world.
#pragma once

#include "player/player.h"
#include "shell/shell.h"
#include "stage/stage_local.h"
#include "tests/shell/ingame_test_support.h"

#include <filesystem>

namespace stagetest {

// The in-game tests' folder with the data set linked in, and the stage world's own starting values.
class StageWorldTest : public ingametest::GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        if (!UsesData()) {
            for (const char* archive : {"RES.vud", "UDT.vud", "PA090.vud"}) std::filesystem::remove(archive);
        }
        gStageNumber = 1;
        gPlayerCharacter = 0;
        gCameraZoom = 1.0;
        gEnemyFireEnabled = 0;
        gPropBreakSoundCooldown = 0;
        gPlayerKnockback = KnockbackStep{0.0, 0.0, 0};
        ResetMarkerSlots();
        EmptyPropWorld();
    }

    // A fixture that must run without the data set overrides this.
    virtual bool UsesData() const { return true; }

    static bool HasData()
    {
#ifdef VQ_GAME_DATA_DIR
        return true;
#else
        return false;
#endif
    }

    // What the stage load does before a layout: no props, no lists taken, no dark zones.
    static void EmptyPropWorld()
    {
        EmptyPropGrid();
        ResetAllProps();
        ResetDarkZones();
        gVisiblePropCells = PropCellRange{0, 0, 0, 0};
    }
};

} // namespace stagetest
