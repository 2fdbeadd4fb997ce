// Shared by the enemy-missile and flare tests: an empty missile and flare pool with enemy fire on, a player
// at rest in the middle of the view, no flares, no dash, and units 0..9 free.
#pragma once

#include "fx/missiles_local.h"
#include "tests/fx/fx_test_support.h"
#include "units/units.h"

#include <cmath>

namespace fxtest {

class MissileTest : public EffectTest {
protected:
    void SetUp() override
    {
        EffectTest::SetUp();
        for (int i = 0; i < 10; ++i) ResetUnit(i);
        ResetAllProps();
        gDarkZoneCount = 0;
        ResetEnemyMissiles(0);
        ResetFlaresAndPellets();
        gEnemyFireEnabled = 1;
        gDifficultyCode = DifficultyNormal;
        gEffectiveZoom = 1.0;
        gLifeMax = gLife = 800; // strikes in these tests never end the run
        gOverboostLevel = 0;
        gOverboostOffCooldown = 0;
        gSteadyFlight = 0;
        gInvulnerableTicks = 0;
        gPlayerFlareCount = 0;
        gBlinkPhase = 0;
        gSixFrameTick = 3;
        gStageGoalType = 0;
        gCameraCenterX = gPlayer.worldX;
        gCameraCenterY = gPlayer.worldY;
        gPlayerLeadPoint[0] = gPlayer.worldX;
        gPlayerLeadPoint[1] = gPlayer.worldY;
        gPlayerVelocity[0] = gPlayerVelocity[1] = 0.0;
        gInterceptLockout = 0;
        gInterceptTarget = -1;
        gShieldBusy[0] = 0;
        gShieldGuarding[0] = 0;
        for (uint8_t& perk : gGaugePerks) perk = 0;
        for (PlayerMissile& p : gPlayerMissiles) p.state = 0;
        gScore[0] = gAvoidCount[0] = gDestroyCount[0] = 0;
        gGaugeValue = 0;
        gMissileSpeedFactor = 6.0;
        gMissileTurnLimitScale = gMissileTurnStepScale = 1.0;
        ResetCoinsAndSparkles();
    }

    static int LiveCoins()
    {
        int n = 0;
        for (const Coin& c : gCoins) n += c.active != 0;
        return n;
    }

    static double OriginX() { return gCameraCenterX - 400.0; }
    static double OriginY() { return gCameraCenterY - 300.0; }
    static void Update() { UpdateEnemyMissiles(OriginX(), OriginY()); }

    // A missile placed by hand, past its launch: `distance` px from the player at bearing `bearing` (radians,
    // from the player), heading `heading`, with the given guidance.
    static EnemyMissile& Place(int slot, int guidance, double distance, double bearing, double heading)
    {
        EnemyMissile& m = gEnemyMissiles[slot];
        ClearEnemyMissile(slot);
        m.active = 1;
        m.guidance = int8_t(guidance);
        m.lifeFrames = 860;
        m.hitPoints = 6;
        m.launcherUnit = -1;
        m.worldX = gPlayer.worldX + distance * std::cos(bearing);
        m.worldY = gPlayer.worldY + distance * std::sin(bearing);
        m.heading = heading;
        m.playerDistSq = TruncToInt(distance * distance);
        m.screenX = TruncToInt(m.worldX - OriginX());
        m.screenY = TruncToInt(m.worldY - OriginY());
        m.onScreen = m.screenX >= -160 && m.screenX <= 960 && m.screenY >= -200 && m.screenY <= 800;
        return m;
    }

    static int ActiveMissiles()
    {
        int n = 0;
        for (const EnemyMissile& m : gEnemyMissiles) n += m.active != 0;
        return n;
    }

    static int ExplosionsAt(double x, double y)
    {
        int n = 0;
        for (const EffectSlot& e : gEffectSlots) n += e.effectType == EffectTypeExplosion && e.worldX == x && e.worldY == y;
        return n;
    }
};

} // namespace fxtest
