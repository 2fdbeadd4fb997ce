// The hits of the player's melee blades. Once per frame the combo's blade cuts the units (in screen points)
// and the props near the camera; the first hit of a combo step latches the blade until the next step, and a
// unit cut rests 16 frames before it can be cut again. A rival whose own blade is out clashes instead of
// being cut. The held item's swing tests its blades in world points. Armoured targets with a living parent
// turn the blade and throw the player back.
#include "player/player_local.h"

#include "fx/effects.h"
#include "services/services.h"
#include "stage/stage.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// Blade damage by character.
constexpr uint8_t kBladeDamage[3] = {100, 60, 55};

int CharacterRow()
{
    // Characters past the table fall back to row 0, which keeps the index in bounds.
    return gPlayerCharacter < 3 ? gPlayerCharacter : 0;
}

// The world point under a screen point.
double WorldXOfScreen(double sx)
{
    // Takes the screen centre as (400, 300) and divides out the camera zoom.
    return (sx - 400.0) / gCameraZoom + gCameraCenterX;
}

double WorldYOfScreen(double sy)
{
    return (sy - 300.0) / gCameraZoom + gCameraCenterY;
}

UnitRecord* LivingParent(const UnitRecord& u)
{
    // Returns null for an out-of-range index or a dead parent.
    if (u.parentUnit < 0 || u.parentUnit >= kUnitCount) return nullptr;
    UnitRecord& parent = gUnits[u.parentUnit];
    return parent.hitPoints > 0 ? &parent : nullptr;
}

PropRecord* NearProp(int k)
{
    const int p = gNearProps[k];
    return p >= 0 && p < kPropCount ? &gProps[p] : nullptr;
}

void CollectNearProps()
{
    // The list is zeroed before it is refilled.
    for (int16_t& p : gNearProps) p = 0;
    gNearPropCount = 0;
    CollectPropsNearCamera();
}

bool PropReady(const PropRecord& prop)
{
    // A nonzero fade, which WearProp sets to 16, keeps a just-cut prop from being cut again.
    return prop.active != 0 && prop.placed != 0 && prop.fade == 0;
}

void WearProp(PropRecord& prop, int damage)
{
    // Clamped so the subtraction cannot wrap the int16_t.
    prop.hitPoints = int16_t(std::max(prop.hitPoints - damage, -32768));
    prop.fade = 16;
}

// Two short slashes spraying off a cut prop about an angle.
void SprayOffProp(const PropRecord& prop, double angle)
{
    // Random offsets of -3 to +4 steps about the angle.
    int r = KitCRand() % 8;
    SpawnSlashQuad(angle + (r - 3) * 0.05, 0.04, 3, 0, prop.worldX, prop.worldY);
    r = KitCRand() % 8;
    SpawnSlashQuad(angle + (r - 3) * 0.1, 0.015, 3, 0, prop.worldX, prop.worldY);
}

// Points in screen space. bonus widens each unit's hit radius.
struct Blade {
    double baseX, baseY, tipX, tipY;
    int bonus;
    bool finisher;
};

// The combo's blade this frame, or false when this frame's pass does not run.
bool ComboBlade(Blade& blade)
{
    const double px = gPlayer.screenX;
    const double py = gPlayer.screenY;
    const double c = std::cos(gMeleeAngle);
    const double s = std::sin(gMeleeAngle);
    const bool lisette = CharacterRow() == PlayerCharacterLisette;
    // Normal steps cut from 20 px out to the reach, on the side opposite gMeleeAngle. Only
    // non-Lisette reach scales with gMeleeReach.
    if (gPlayerMoveState != 7) {
        const double reach = lisette ? 90.0 : 100.0 * gMeleeReach;
        blade = Blade{px - 20.0 * c, py - 20.0 * s, px - reach * c, py - reach * s, 10, false};
        return true;
    }
    // The finishing step cuts once, on the frame its count-down reaches 22.
    if (gSwordAttackFrames != 22) return false;
    if (lisette) {
        blade = Blade{px, py, px + 180.0 * c, py + 180.0 * s, 30, true};
    } else {
        ClearShieldStrikeMarks();
        // Since this runs only at frame 22, the bonus is always 38.
        blade = Blade{px, py, px + 150.0 * c, py + 150.0 * s, 60 - gSwordAttackFrames, true};
    }
    return true;
}

// A rival with its own blade out parries: both are thrown apart.
void ClashBlades(int unit, const Blade& blade)
{
    UnitRecord& u = gUnits[unit];
    const double a = AngleToPoint(gPlayer.worldX, gPlayer.worldY, u.worldX, u.worldY);
    KnockBackRival(unit, a);
    gPlayerKnockback = KnockbackStep{10.0 * std::cos(a), 10.0 * std::sin(a), 24};
    // 26 is above the 16 that blocks new cuts, so the rival is neither clashed nor cut again until
    // it falls back below.
    u.countdownB = 26;
    // The player is invulnerable for two frames.
    gInvulnerableTicks = 2;
    const double wx = WorldXOfScreen(blade.tipX);
    const double wy = WorldYOfScreen(blade.tipY);
    SpawnAimedFlashEffect(wx, wy);
    StartWeakScreenFlash();
    SpawnRingBurst(wx, wy);
}

bool BladeClashes(const UnitRecord& u, int d)
{
    // Checked before the radius test, so a rival within 80 px clashes whatever its size.
    return IsPilotIndex(u.pilotIndex) && gPilots[u.pilotIndex].meleeArmed != 0 && d <= 80;
}

} // namespace

int DeflectOffArmour(int unit, int screenX, int screenY, int damage, int fromItem)
{
    if (gArmourPierce == 1 || unit < 0 || unit >= kUnitCount) return 0;
    UnitRecord& u = gUnits[unit];
    // Only big gems, or units with at least 80% armour, can turn the blade. A living parent is
    // also required.
    if (u.behaviourType != UnitTypeBigGem && u.armourPercent < 80) return 0;
    UnitRecord* parent = LivingParent(u);
    if (!parent) return 0;
    // Perk 3 softens the throw (push 8 over 12 frames instead of 10 over 24) and spares the
    // parent.
    const bool perk = gGaugePerks[3] != 0;
    u.countdownB = 16;
    if (!perk) {
        if (fromItem) parent->groupFlag = 1;
        else parent->countdownB = 16;
    }
    const double a = AngleToPoint(gPlayer.worldX, gPlayer.worldY, parent->worldX, parent->worldY);
    const double push = perk ? 8.0 : 10.0;
    gPlayerKnockback = KnockbackStep{push * std::cos(a), push * std::sin(a), uint8_t(perk ? 12 : 24)};
    const double wx = WorldXOfScreen(screenX);
    const double wy = WorldYOfScreen(screenY);
    SpawnAimedFlashEffect(wx, wy);
    StartWeakScreenFlash();
    // The parent is turned to face away from the player.
    parent->heading = a + kPi;
    SpawnRingBurst(wx, wy);
    DamageUnit(unit, damage, 3, 99, a);
    return 1;
}

void UpdateMeleeBladeHits()
{
    // Move states outside 1 to 79 do nothing.
    if (gMeleeSpin != 0 || gPlayerMoveState < 1 || gPlayerMoveState > 79) return;
    // Melee frames put off new lock-ons.
    gLockOnDelay += 1.5;
    Blade blade;
    if (!ComboBlade(blade)) return;
    const int damage = kBladeDamage[CharacterRow()];
    // Effects swing to the other side after move state 4.
    const int side = gPlayerMoveState > 4 ? -gSwingSide : gSwingSide;

    bool voiced = false;
    for (int i = 0; i < kUnitCount; ++i) {
        UnitRecord& u = gUnits[i];
        // Units resting at 16 or more are skipped before the clash test. Those at 1 to 15 can
        // still clash, but are not cut.
        if (u.alive == 0 || u.onScreen == 0 || u.hitPoints <= 0 || u.countdownB >= 16 || u.deathMarker >= 90)
            continue;
        const int d = SegmentDistance(u.screenX, u.screenY, blade.baseX, blade.baseY, blade.tipX, blade.tipY);
        if (BladeClashes(u, d)) {
            ClashBlades(i, blade);
            continue;
        }
        if (u.countdownB != 0 || d > u.typeParam + blade.bonus) continue;
        if (DeflectOffArmour(i, TruncToInt(blade.tipX), TruncToInt(blade.tipY), damage, 0) == 1) continue;
        u.countdownB = 16;
        const double toUnit = AngleToPoint(u.worldX, u.worldY, gPlayer.worldX, gPlayer.worldY);
        DamageUnit(i, damage, 3, 1, toUnit);
        gMeleeSpin = 1;
        // At most one hit voice per frame, and only for a target that survives.
        if (!voiced && u.hitPoints > 0) {
            PlayHitVoice();
            voiced = true;
        }
        if (blade.finisher) {
            SpawnRingExplosion(1, u.worldX, u.worldY, gMeleeAngle);
        } else {
            const double q = AngleToPoint(u.screenX, u.screenY, blade.tipX, blade.tipY);
            // Units with typeParam 50 or more get their effect 120 px from the player along
            // toUnit, not at the unit.
            if (u.typeParam < 50)
                SpawnRingExplosion(side, u.worldX, u.worldY, q);
            else
                SpawnRingExplosion(side, gPlayer.worldX + 120.0 * std::cos(toUnit),
                                   gPlayer.worldY + 120.0 * std::sin(toUnit), q);
        }
        SpawnRingBurst(u.worldX, u.worldY);
        if (u.typeParam != 0) DestroyUnit(i, 0);
    }

    CollectNearProps();
    bool propVoiced = false;
    for (int k = 0; k < gNearPropCount && k < kNearPropCapacity; ++k) {
        PropRecord* prop = NearProp(k);
        if (!prop || !PropReady(*prop)) continue;
        const int d =
            SegmentDistance(prop->screenX, prop->screenY, blade.baseX, blade.baseY, blade.tipX, blade.tipY);
        // Props use their radius plus 10, whatever the blade's bonus.
        if (d > prop->radius + 10) continue;
        WearProp(*prop, damage);
        if (prop->hitPoints > 0) {
            if (!propVoiced) {
                PlayHitVoice();
                propVoiced = true;
            }
            if (blade.finisher) {
                SprayOffProp(*prop, AngleToPoint(prop->worldX, prop->worldY, gPlayer.worldX, gPlayer.worldY));
            } else {
                // The side value (±1) serves directly as the spray angle.
                SprayOffProp(*prop, double(side));
                gMeleeSpin = 1;
            }
        } else {
            DestroyProp(gNearProps[k]);
        }
        SpawnRingBurst(prop->worldX, prop->worldY);
    }
}

int HitWithItemBlade(int x, int y, int length, int damage, int withEffects, double angle)
{
    const double tipX = x + length * std::cos(angle);
    const double tipY = y + length * std::sin(angle);
    // Screen point of the tip, used only by the armour flash.
    const int tipScreenX = TruncToInt(tipX - (gCameraCenterX - 400.0));
    const int tipScreenY = TruncToInt(tipY - (gCameraCenterY - 300.0));
    // Effects sit halfway along the blade, toward what it cut.
    auto cutEffect = [&](double towardX, double towardY) {
        if (!withEffects) return;
        const double a = AngleToPoint(towardX, towardY, x, y);
        SpawnRingExplosion(-1, x + length * 0.5 * std::cos(a), y + length * 0.5 * std::sin(a), angle - kPi / 2.0);
    };
    int result = 0;

    for (int i = 0; i < kUnitCount; ++i) {
        UnitRecord& u = gUnits[i];
        // groupFlag marks units already hit, so each is cut once until the flag is cleared.
        if (u.alive == 0 || u.onScreen == 0 || u.groupFlag != 0 || u.hitPoints <= 0 || u.typeParam <= 0) continue;
        if (SegmentDistance(u.worldX, u.worldY, x, y, tipX, tipY) >= u.typeParam + 10) continue;
        const int deflected = DeflectOffArmour(i, tipScreenX, tipScreenY, damage, 1);
        // Set on deflection too, so a turned blade does not retry the same unit.
        u.groupFlag = 1;
        if (deflected) {
            // A turned blade marks the whole group of a Brond parent.
            if (gUnits[u.parentUnit].behaviourType == UnitTypeBrond) FlagUnitGroup(u.parentUnit);
            continue;
        }
        DamageUnit(i, damage, 3, 1, 99.0);
        AddMarkerSlot(0, u.worldX, u.worldY, angle, i);
        cutEffect(u.worldX, u.worldY);
        // result is 1 when any cut unit or prop survives, or when enemy missiles are hit.
        if (u.hitPoints > 0) result = 1;
        if (u.drawKind < 60) AddKnockback(i, 8, angle);
        if (u.deathMarker <= 96) DestroyUnit(i, 0);
    }

    CollectNearProps();
    for (int k = 0; k < gNearPropCount && k < kNearPropCapacity; ++k) {
        PropRecord* prop = NearProp(k);
        if (!prop || !PropReady(*prop)) continue;
        if (SegmentDistance(prop->worldX, prop->worldY, x, y, tipX, tipY) > prop->radius + 10) continue;
        WearProp(*prop, damage);
        // The prop's index is passed as the marker's angle argument.
        AddMarkerSlot(2, prop->worldX, prop->worldY, double(gNearProps[k]), -1);
        if (prop->hitPoints > 0) {
            result = 1;
            cutEffect(prop->worldX, prop->worldY);
        } else {
            DestroyProp(gNearProps[k]);
        }
        SpawnRingBurst(prop->worldX, prop->worldY);
    }

    if (DamageEnemyMissilesNearShot(-length, 2, x, y) != 0) result = 1;
    return result;
}
