// Shared by the unit tests that build their world by hand: an empty unit table at normal difficulty, records
// placed as a spawner or a stage script leaves them, and what the units put in the enemy missile pool.
#pragma once

#include "fx/effects.h"
#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"
#include "units/units.h"
#include "units/units_local.h"

namespace unitstest {

// An empty table at normal difficulty; the player at (400, 300) on the screen, standing still on the world
// point given.
inline void EmptyUnitWorld(double playerWorldX, double playerWorldY)
{
    PrepareStageUnits(0, 0);
    gDifficultyCode = DifficultyNormal;
    gPlayer = PlayerPose{400, 300, 0.0, playerWorldX, playerWorldY};
    gPlayerVelocity[0] = gPlayerVelocity[1] = 0.0;
}

// The rivals' world besides: normal speed, enemy fire on, the player open to hits and free to launch, both
// shields idle and the first one far off, the stage counters at 0.
inline void QuietRivalWorld()
{
    EmptyUnitWorld(0.0, 0.0);
    gUnitSpeedFactor = 1.0;
    gEnemyFireEnabled = 1;
    gMissileLaunchLock = 0;
    gInvulnerableTicks = 0;
    gShieldStates[0] = gShieldStates[1] = ShieldStateIdle;
    gShields[0].worldX = gShields[0].worldY = -9000.0;
    for (auto& counter : gStageCounters) counter = 0;
}

// A live record with a behaviour and hit points at a world point; every other field as a reset leaves it.
inline UnitRecord& PlaceUnit(int i, uint8_t type, double x, double y, int hitPoints)
{
    ResetUnit(i);
    UnitRecord& u = gUnits[i];
    u.alive = 1;
    u.behaviourType = type;
    u.worldX = x;
    u.worldY = y;
    u.hitPoints = int16_t(hitPoints);
    return u;
}

// A record on screen as the draw pass sees one: 100 of 100 hit points, no parent or leader, variant 0.
inline UnitRecord& PlaceOnScreenUnit(int i, uint8_t type, double x, double y, uint8_t drawKind)
{
    UnitRecord& u = PlaceUnit(i, type, x, y, 100);
    u.onScreen = 1;
    u.drawKind = drawKind;
    u.maxHitPoints = 100;
    u.parentUnit = u.followUnit = -1;
    u.variant = 0;
    return u;
}

inline int ActiveEnemyMissiles()
{
    int n = 0;
    for (const EnemyMissile& m : gEnemyMissiles) n += m.active != 0;
    return n;
}

} // namespace unitstest
