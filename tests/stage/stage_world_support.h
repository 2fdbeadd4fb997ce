// Shared by the stage world's tests: the in-game tests' headless kit in a fresh working folder that sees the
// stand-in data set (when the build made it), and an empty prop world; the event scene entered as the in-game
// frame enters it; stage 7 with an empty world.
#pragma once

#include "fx/effects.h"
#include "player/player.h"
#include "shell/shell.h"
#include "stage/stage_local.h"
#include "story/story.h"
#include "units/units.h"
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

    // Every record reset and no enemy missile, bullet or fast round in flight; enemy fire on and launches
    // unlocked.
    static void ClearUnitsAndGunfire()
    {
        for (int i = 0; i < kUnitCount; ++i) ResetUnit(i);
        for (EnemyMissile& m : gEnemyMissiles) m = EnemyMissile{};
        for (EnemyBullet& b : gEnemyBullets) b = EnemyBullet{};
        for (FastBullet& b : gFastBullets) b = FastBullet{};
        gMissileNext = 0;
        gMissileLaunchLock = 0;
        gEnemyFireEnabled = 1;
    }

    // What the script tests start from: every record reset and classless, no pilots, the stage counters 0,
    // spawns free to take any record, no event request, no targets, no end or defeat under way, and the
    // player at (9000, 9000).
    static void EmptyScriptWorld()
    {
        for (int i = 0; i < kUnitCount; ++i) ResetUnit(i);
        ResetAllPilotRecords();
        for (UnitRecord& u : gUnits) {
            u.slotClass = 0;
            u.maxHitPoints = 0;
        }
        for (uint8_t& c : gStageCounters) c = 0;
        gSpawnByClassOnly = 0;
        gEventRequest = 0;
        gEventId = 0;
        gStageTargetsLeft = 0;
        gEndSequenceCounter = 0;
        gDefeatTimer = 0;
        gPlayer.worldX = 9000;
        gPlayer.worldY = 9000;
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

// An event scene over an empty world: no units, messages or effects, camera and player at (5000, 4000), the
// scene's counters and flags clear, the mouse up in the middle of the screen.
class EventSceneTest : public StageWorldTest {
protected:
    bool UsesData() const override { return false; }

    void SetUp() override
    {
        StageWorldTest::SetUp();
        for (int i = 0; i < kUnitCount; ++i) ResetUnit(i);
        ResetAllMessageSlots();
        ResetEffectsForStage(0, 1);
        gSceneId = SceneInGame;
        gPlaybackMode = 0;
        gEventRequest = 0;
        gEventId = 0;
        gEventClickLog.count = 0;
        gEventClicksReplayed = 0;
        gCameraCenterX = 5000.0;
        gCameraCenterY = 4000.0;
        gPlayer.worldX = 5000.0;
        gPlayer.worldY = 4000.0;
        gPlayer.screenX = 400;
        gPlayer.screenY = 300;
        gEndSequenceCounter = 0;
        gStageClearFrame = -1;
        for (int i = 0; i < 6; ++i) gEventCounters[i] = 0;
        for (uint8_t& f : gEventFlags) f = 0;
        gCameraPanFrames = 0;
        gEventZoomMode = 0;
        KitTestSetMouse(400, 300, 0);
    }

    // What the in-game frame does when its update made a request.
    static void Enter(int id, int savedScene = SceneInGame)
    {
        gSceneId = uint8_t(savedScene);
        gEventRequest = 1;
        gEventId = id;
        gEventSavedScene = gSceneId;
        gSceneId = SceneEvent;
        gEventFade = -120;
        ResetAllMessageSlots();
    }

    static void Frame(bool click = false)
    {
        KitTestSetMouse(400, 300, click ? 1 : 0);
        RunEventScene();
        if (click) KitTestSetMouse(400, 300, 0);
    }

    // Frames until the scene has ended (at most limit); the number run.
    static int RunToEnd(int limit, int clickEvery = 0)
    {
        for (int n = 1; n <= limit; ++n) {
            Frame(clickEvery > 0 && n % clickEvery == 0);
            if (gSceneId != SceneEvent) return n;
        }
        return -1;
    }

    static bool PanStarted() { return gCameraPanFrames != 0; }
};

// Stage 7 on normal over an empty world: every record reset and classless, no pilots, the stage counters, the
// request, the targets, the clock and the big special slot clear, no end or defeat under way, enemy fire on
// and the player at (9000, 9000). Spawns take any free record.
class Stage7Test : public StageWorldTest {
protected:
    bool UsesData() const override { return false; }

    void SetUp() override
    {
        StageWorldTest::SetUp();
        gStageNumber = 7;
        gDifficultyCode = DifficultyNormal;
        ClearStage7World();
    }

    static void ClearStage7World()
    {
        EmptyScriptWorld();
        gStageGoalType = 0;
        gStageClearFrame = -1;
        gStage7Clock = 0;
        gEnemyFireEnabled = 1;
        gEffectSlots[kEffectSlotBigSpecial] = EffectSlot{};
    }

    // As in play: spawns take free records of their own class only. Records 100..115 are kept for shards,
    // 116..122 for scrolls, 123 for the sword.
    static void KeepRecordsByClass()
    {
        gSpawnByClassOnly = 1;
        for (int i = 100; i < kUnitCount; ++i) gUnits[i].slotClass = i < 116 ? 54 : i < 123 ? 33 : 37;
    }
};

} // namespace stagetest
