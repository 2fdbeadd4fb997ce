// Objects lying or flying in the world as unit records: the chest, rubble circling a wisp, loose rubble, and
// the magic wand and scroll that fly off and burst into projectiles. The chest and the rubble can be grabbed
// by the shield and swallow enemy bullets that reach them while on screen.
#include "stage/stage_scripts.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/services.h"
#include "units/units.h"

#include <cmath>

namespace {

constexpr int kItemFlightFrames = 80;    // a wand or scroll flies this long before it may burst
constexpr double kBurstClearance = 100;  // ... and then waits until the player is this far away
constexpr int kBurstRecheckFrames = 10;
constexpr double kItemSpeed = 4.0;

double DistanceToPlayer(const UnitRecord& u) { return PointDistance(u.worldX, u.worldY, gPlayer.worldX, gPlayer.worldY); }

// While on screen: bullets that reach the object vanish, and the chest and rubble may be grabbed.
void OnScreenStep(int unit, bool grabbable)
{
    if (gUnits[unit].onScreen == 0) return;
    ClearBulletsNearUnits(unit);
    if (grabbable) GrabUnitWithShield(unit);
}

void BurstWand(int unit)
{
    const UnitRecord& u = gUnits[unit];
    const double x = u.worldX;
    const double y = u.worldY;
    const int d = StageDifficulty();
    if (u.variant == 1) {
        const double a = AngleFromTo(gPlayer.worldX, gPlayer.worldY, x, y);
        const int kind = gStageNumber == 6 ? 120 : 0;
        LaunchEnemyMissile(unit, kind, x, y, a, 0);
        LaunchEnemyMissile(unit, kind, x, y, a, 1);
        if (d > 1) LaunchEnemyMissile(unit, 0, x, y, a, 2);
    } else {
        const double a = AngleFromTo(x, y, gPlayer.worldX, gPlayer.worldY);
        LaunchEnemyMissile(unit, 0, x, y, a + 2.3, 1);
        LaunchEnemyMissile(unit, 0, x, y, a - 2.3, 1);
        if (d > 0) LaunchEnemyMissile(unit, 0, x, y, a + kGamePi, 2);
        LaunchEnemyMissile(unit, 1, x, y, a + 1.3, 1);
        LaunchEnemyMissile(unit, 1, x, y, a - 1.3, 1);
    }
    PlayGlassBreakSoundAt(TruncToInt(1.5 * DistanceToPlayer(u)));
}

void BurstScroll(int unit)
{
    const UnitRecord& u = gUnits[unit];
    if (u.onScreen == 0) return; // off screen it is simply gone
    FireLeadAimedBulletTrio(u.worldX, u.worldY);
    KitPlaySound(gSeRadius, 1, 1);
    SpawnEffectType17(0, u.worldX, u.worldY);
}

// The flight shared by the wand and the scroll; true once the object should burst.
bool FlyMagicItem(UnitRecord& u)
{
    u.steerTargetX += u.turnRate;
    u.stateTimer += 1;
    u.worldX += kItemSpeed * std::cos(u.heading);
    u.worldY += kItemSpeed * std::sin(u.heading);
    if (u.stateTimer <= kItemFlightFrames) return false;
    if (DistanceToPlayer(u) < kBurstClearance) {
        u.stateTimer -= kBurstRecheckFrames;
        return false;
    }
    return true;
}

} // namespace

void UpdateUnitType35(int unit)
{
    if (!IsUnitIndex(unit)) return;
    gUnits[unit].steerTargetX += 0.01;
    OnScreenStep(unit, true);
}

void UpdateUnitType36(int unit)
{
    if (!IsUnitIndex(unit)) return;
    UnitRecord& u = gUnits[unit];
    u.steerTargetX += 0.01;
    u.turnRate += 0.008;
    if (u.onScreen != 0) ClearBulletsNearUnits(unit);
    // a flying piece tumbles with its speed
    u.velocityX *= 0.94;
    u.velocityY *= 0.94;
    u.worldX += u.velocityX;
    u.steerTargetX += 0.1 * u.velocityX;
    u.worldY += u.velocityY;
    u.turnRate += 0.1 * u.velocityY;
    if (u.onScreen != 0) GrabUnitWithShield(unit);
    if (u.parentUnit < 0) return; // released: it only drifts
    const UnitRecord* parent = UnitAt(u.parentUnit);
    if (parent && parent->hitPoints > 0 && parent->alive != 0) {
        u.stateTimer += 1;
        u.steerTargetY += 0.04;
        const int r = TruncToInt(40.0 * std::cos(0.04 * u.stateTimer));
        u.animState = uint8_t(int8_t(r));
        // the five pieces of a wisp sit 0.4 pi apart, their radius swinging between -40 and 40
        const double a = 0.4 * kGamePi * unit + u.steerTargetY;
        u.worldX = parent->worldX + r * std::cos(a);
        u.worldY = parent->worldY + r * std::sin(a);
        return;
    }
    // The wisp is gone: the piece flies out from where it was and becomes visible, grabbable rubble.
    const double a = parent ? AngleFromTo(parent->worldX, parent->worldY, u.worldX, u.worldY) : u.heading;
    u.velocityX = 10.0 * std::cos(a);
    u.velocityY = 10.0 * std::sin(a);
    u.parentUnit = -1;
    u.drawLayer = 99;
}

void UpdateUnitType37(int unit)
{
    if (!IsUnitIndex(unit)) return;
    UnitRecord& u = gUnits[unit];
    u.heading += 0.01;
    u.turnRate += 0.008;
    OnScreenStep(unit, true);
    u.steerTargetX = -kGamePi / 2 - u.heading;
}

void UpdateUnitType38(int unit)
{
    if (!IsUnitIndex(unit)) return;
    if (!FlyMagicItem(gUnits[unit])) return;
    BurstWand(unit);
    ResetUnit(unit);
}

void UpdateUnitType39(int unit)
{
    if (!IsUnitIndex(unit)) return;
    if (!FlyMagicItem(gUnits[unit])) return;
    BurstScroll(unit);
    ResetUnit(unit);
}
