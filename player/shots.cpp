// The guns' shots: one ring of 80 records for every gun, spawned by the gun's own pattern, moved each frame
// (a falling-off round weakens as it flies), tested against ship parts, units, enemy missiles and props, and
// drawn with the short tracer ribbon that follows a round out of the muzzle. Also the area hit that thrown
// objects, flares and effects use to damage everything at a point.
#include "player/player_local.h"

#include "fx/effects.h"
#include "services/services.h"
#include "stage/stage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// The shot ring: a record is free when its active field is 0. Otherwise active is 1 for a normal
// round, and 2 or 3 for the first and second halves of a fast pair, which always sit in
// neighbouring records.
PlayerShot gPlayerShots[kPlayerShotCount];
// Ribbons share their index with the shot record they trail, so UpdateShotRibbons reads that
// shot's slot and active state to move and fade the ribbon.
ShotRibbon gShotRibbons[kPlayerShotCount];

namespace {

constexpr double kHalfPi = std::numbers::pi / 2.0;

// The lead is a count of the tracked point's steps: anything beyond this many frames ahead is no aim at all.
constexpr int kLeadFramesMax = 1000;

// Hands out the record under the ring cursor and moves the cursor on, wrapping to 0 after the last
// record. A live round in that record is overwritten by whoever spawns next.
int TakeShotRecord()
{
    const int record = gShotRingNext;
    gShotRingNext = uint8_t(gShotRingNext >= kPlayerShotCount - 1 ? 0 : gShotRingNext + 1);
    return record;
}

void ClearShot(int record)
{
    // Records out of range are ignored, so RemoveShot can pass record - 1 or record + 1 at the
    // ring's ends without harm.
    if (record < 0 || record >= kPlayerShotCount) return;
    gPlayerShots[record] = PlayerShot{};
    // The pivot is put back to 30, 2 after zeroing, because DrawWeaponOverlays rotates the shot
    // image about it.
    gPlayerShots[record].pivotX = 30;
    gPlayerShots[record].pivotY = 2;
}

bool UnitTracked()
{
    return gCameraFollowUnit >= 0;
}

// The lead angle from (x, y) when a unit is tracked, else along the player's facing.
double AimFrom(int slot, double x, double y)
{
    // Slot 0 is the shield gun and slot 1 the main gun, and the slot picks the gun speed used for
    // the lead.
    return UnitTracked() ? LeadAngleAtTracked(slot, x, y) : gPlayer.facing;
}

// Shield-gun spawners take the shield off guard first and turn it to the aim afterwards.
void AimShieldAfterShot()
{
    const ShieldRecord& shield = gShields[0];
    gShieldTargets[0].aimAngle = AimFrom(0, shield.worldX, shield.worldY);
    // The shield holds this aim for 60 frames.
    gShieldTargets[0].aimHold = 60;
}

// A pellet: a plain active-1 record one step ahead of the origin, no falloff and no ribbon.
void SpawnPellet(int slot, double angle, double speed, double x, double y, int screenX, int screenY)
{
    const int record = TakeShotRecord();
    ClearShot(record);
    PlayerShot& shot = gPlayerShots[record];
    shot.slot = uint8_t(slot);
    shot.active = 1;
    shot.angle = angle;
    shot.dirCos = std::cos(angle);
    shot.dirSin = std::sin(angle);
    shot.velocityX = speed * shot.dirCos;
    shot.velocityY = speed * shot.dirSin;
    // The pellet starts one velocity step out from the origin, in both world and screen space.
    shot.x = x + shot.velocityX;
    shot.y = y + shot.velocityY;
    shot.screenX = TruncToInt(screenX + shot.velocityX);
    shot.screenY = TruncToInt(screenY + shot.velocityY);
}

// One barrel of the shield guns: the shield gun's single round from a point beside the shield.
void FireShieldBarrel(double distance, double turn)
{
    const ShieldRecord& shield = gShields[0];
    // The barrel sits distance away from the shield's centre at turn radians off the shield's own
    // angle. Each barrel computes its own lead from that offset point.
    const double dx = distance * std::cos(shield.angle + turn);
    const double dy = distance * std::sin(shield.angle + turn);
    const double aim = AimFrom(0, shield.worldX + dx, shield.worldY + dy);
    SpawnShotAtMuzzle(TakeShotRecord(), 0, aim, dx, dy);
    ConsumeRounds(0, 1);
}

// The first free marker slot, as the marker list fills it.
void MarkShipPartHit(const ShipPartRecord& part)
{
    for (MarkerSlot& slot : gMarkerSlots) {
        // A slot counts as usable when its kind has the 0x80 bit set. Only the first such slot is
        // overwritten, and nothing is marked if none is usable.
        if ((slot.kind & 0x80) == 0) continue;
        slot = MarkerSlot{-1, 1, double(TruncToInt(part.worldX)), double(TruncToInt(part.worldY)), 0.0};
        return;
    }
}

bool ShipPartHitByShot(int record)
{
    PlayerShot& shot = gPlayerShots[record];
    const int index = HitTestShipParts(TruncToInt(shot.x), TruncToInt(shot.y));
    if (index < 0 || index >= kShipPartCount) return false;
    ShipPartRecord& part = gShipParts[index];
    // Damage falls off with distance flown, through ShotDamage. The part is destroyed only if its
    // removeCountdown is 0 after the hit.
    part.hitPoints -= ShotDamage(record);
    SpawnBulletHitEffect(1, 0, part.worldX, part.worldY, shot.x, shot.y);
    ShotImpactEffect(record);
    if (part.removeCountdown == 0) DestroyShipPart(index);
    RemoveShot(record);
    return true;
}

// A pilot near the shot's path may dodge: the tracked unit looks further ahead and wider.
void WarnPilotOfNearMiss(int unit, const PlayerShot& shot)
{
    UnitRecord& u = gUnits[unit];
    // Only a living pilot whose AI counter is idle (0) is warned. Setting the counter to 1 is the
    // whole warning.
    if (u.pilotIndex < 0 || u.hitPoints <= 0 || u.aiCounter != 0) return;
    const bool tracked = unit == gCameraFollowUnit;
    const double r = tracked ? 80.0 : 40.0;
    // The test point lies r units ahead of the shot along its flight, and the value returned is
    // compared with 640 for the tracked unit or 160 for any other.
    const double d = PointDistanceSquaredClipped(u.worldX, u.worldY, shot.x + r * shot.dirCos, shot.y + r * shot.dirSin);
    if (d <= (tracked ? 640.0 : 160.0)) u.aiCounter = 1;
}

bool UnitHitByShot(int record)
{
    PlayerShot& shot = gPlayerShots[record];
    const int size = gGunShotSize[shot.slot];
    for (int i = 0; i < kUnitCount; ++i) {
        UnitRecord& unit = gUnits[i];
        // Units flagged damageToShipPart never take shot hits here.
        if (!unit.alive || unit.damageToShipPart) continue;
        // A body hit is a centre distance within the unit's typeParam plus the gun's shot size.
        bool hit = PointDistance(shot.x, shot.y, unit.worldX, unit.worldY) <= unit.typeParam + size;
        if (!hit && (unit.behaviourType == UnitTypeBrondArm || unit.behaviourType == UnitTypePillar)) {
            // Arms and pillars also count as hit along an 80-unit segment from their centre, at
            // the angle held in steerTargetX, with 6 units of slack beyond the shot size.
            const double tipX = unit.worldX + 80.0 * std::cos(unit.steerTargetX);
            const double tipY = unit.worldY + 80.0 * std::sin(unit.steerTargetX);
            hit = SegmentDistance(shot.x, shot.y, unit.worldX, unit.worldY, tipX, tipY) <= size + 6;
        }
        if (!hit) {
            // Every unit the shot misses gets a chance to dodge, even if a later unit in the loop
            // is hit.
            WarnPilotOfNearMiss(i, shot);
            continue;
        }
        if (gGaugePerks[6] != 0) AddGaugePopup(TruncToInt(unit.worldX), TruncToInt(unit.worldY));
        if (unit.hitPoints > 0) {
            DamageUnit(i, ShotDamage(record), shot.slot, 0, shot.angle);
            // Damage is applied only to units with hit points left, and a deathMarker at or below
            // 96 after the damage finishes the unit off.
            if (unit.deathMarker <= 96) DestroyUnit(i, 0);
        }
        // The sound index is 1 for a plain hit and 2 when ShotArmourResponse reports armour or a
        // deflection.
        const int sound = 1 + ShotArmourResponse(i, shot.x, shot.y, shot.angle);
        SpawnBulletHitEffect(unit.spawnMark != 0 ? 1 : 0, sound, unit.worldX, unit.worldY, shot.x, shot.y);
        ShotImpactEffect(record);
        RemoveShot(record);
        // A shot stops at the first unit it hits, in index order.
        return true;
    }
    return false;
}

// A fast pair's halves fly on through missiles; a normal shot stops at the first.
bool MissileHitByShot(int record)
{
    // With no missile warnings active, the loop over missiles is skipped entirely.
    if (gMissileWarnCount == 0) return false;
    PlayerShot& shot = gPlayerShots[record];
    const int reach = int(gGunShotSize[shot.slot] * 0.5);
    for (int m = 0; m < kEnemyMissileCount; ++m) {
        if (!DamageEnemyMissileByShot(m, reach, 10, shot.x, shot.y, shot.angle)) continue;
        ShotImpactEffect(record);
        // A pair half (active 2 or 3) shows an impact on every missile it damages but is never
        // removed here.
        if (shot.active == 1) {
            RemoveShot(record);
            return true;
        }
    }
    return false;
}

// A fading ribbon throws sparks of its own picture from its head.
void SpawnRibbonSpark(const ShotRibbon& ribbon)
{
    // The spark cursor is read before SpawnSpark and then given the ribbon's image. An
    // out-of-range cursor falls back to spark 0.
    const int k = gSparkNext >= 0 && gSparkNext < kSparkCount ? gSparkNext : 0;
    // The spark grows with the fade steps left and starts at the ribbon's head point.
    SpawnSpark(ribbon.fadeSteps * 3, ribbon.points[2][0], ribbon.points[2][1]);
    gSparks[k].image = ribbon.image;
}

} // namespace

void SpawnShot(int record, int slot, double angle, int active)
{
    // Only slots 0 and 1 exist. SpawnShot sets no position, so callers must set x, y and the
    // screen coordinates afterwards.
    if (record < 0 || record >= kPlayerShotCount || slot < 0 || slot > 1) return;
    PlayerShot& shot = gPlayerShots[record];
    shot.slot = uint8_t(slot);
    shot.active = uint8_t(active);
    shot.angle = angle;
    shot.dirCos = std::cos(angle);
    shot.dirSin = std::sin(angle);
    shot.velocityX = gGunSpeed[slot] * shot.dirCos;
    shot.velocityY = gGunSpeed[slot] * shot.dirSin;
    shot.pivotX = gGunPivotX[slot];
    shot.pivotY = gGunPivotY[slot];
    shot.travel = 0;
    // A falloff start of 0 means the round never weakens. MovePlayerShots skips it and ShotDamage
    // gives full damage.
    shot.falloff = gGunFalloffStart[slot];
}

void SpawnShotAtMuzzle(int record, int slot, double angle, double dx, double dy)
{
    if (record < 0 || record >= kPlayerShotCount || slot < 0 || slot > 1) return;
    SpawnShot(record, slot, angle, 1);
    PlayerShot& shot = gPlayerShots[record];
    double muzzleX, muzzleY;
    int screenX, screenY;
    if (slot == 0) {
        muzzleX = gShields[0].worldX + dx;
        muzzleY = gShields[0].worldY + dy;
        screenX = gShields[0].screenX;
        screenY = gShields[0].screenY;
    } else {
        muzzleX = gPlayer.worldX;
        muzzleY = gPlayer.worldY;
        screenX = gPlayer.screenX;
        screenY = gPlayer.screenY;
        // The main gun always fires from the player's centre, so any offset passed in is dropped
        // for slot 1.
        dx = dy = 0.0;
    }
    shot.x = muzzleX + shot.velocityX;
    shot.y = muzzleY + shot.velocityY;
    shot.screenX = TruncToInt(screenX + shot.velocityX + dx);
    shot.screenY = TruncToInt(screenY + shot.velocityY + dy);
    // Only guns with shot size 0 leave a tracer ribbon. The other sizes make trail particles in
    // MovePlayerShots.
    if (gGunShotSize[slot] == 0) SpawnShotRibbon(record, muzzleX, muzzleY, angle);
}

double LeadAngleAtTracked(int slot, double x, double y)
{
    return LeadAngleAtTrackedForSpeed(slot >= 0 && slot <= 1 ? gGunSpeed[slot] : 0.0, x, y);
}

double LeadAngleAtTrackedForSpeed(double speed, double x, double y)
{
    // e is the shooter's distance to the tracked point and g its distance to the camera look
    // point. The frame count is e divided by e - g + speed, rounded, less one. Example: e 300, g
    // 296, speed 6 gives o = 10, frames = 30.5 and n = 29, so the aim is 29 steps ahead of the
    // tracked point.
    const double e = PointDistance(gTrackedPoint[0], gTrackedPoint[1], x, y);
    const double g = PointDistance(gCameraLookPoint[0], gCameraLookPoint[1], x, y);
    const double o = e - g + speed;
    // A shot no faster than the target's closing never meets it (o of 0 would divide by zero): no lead.
    int n = -1;
    if (o > 0.0) {
        const double frames = e / o + 0.5;
        // The lead is capped at 999 steps. A frame count under 1 gives n = -1, which aims one step
        // behind the tracked point, as it does when o is not positive.
        n = frames >= kLeadFramesMax ? kLeadFramesMax - 1 : int(frames) - 1;
    }
    const double aimX = gTrackedPoint[0] + n * gTrackedStep[0];
    const double aimY = gTrackedPoint[1] + n * gTrackedStep[1];
    return AngleToPoint(aimX, aimY, x, y);
}

double AimShieldThrow(double speed)
{
    const ShieldRecord& shield = gShields[0];
    const double angle = UnitTracked() ? LeadAngleAtTrackedForSpeed(speed, shield.worldX, shield.worldY) : gPlayer.facing;
    gShieldTargets[0].aimAngle = angle;
    // Same 60-frame hold as after a shield shot, but for a caller-given throw speed, with the
    // angle returned to the thrower.
    gShieldTargets[0].aimHold = 60;
    return angle;
}

void FireTwinBarrelShieldGun()
{
    ReleaseShield(0);
    // The barrels alternate, and the flash is lit on the barrel that fires. While gBarrelIndex is
    // 1, flash 0 lights and the turn is +1.5; on the next call, flash 1 lights and the turn is
    // -1.5.
    const int flash = gBarrelIndex == 1 ? 0 : 1;
    const double turn = gBarrelIndex == 1 ? 1.5 : -1.5;
    gBarrelIndex = gBarrelIndex == 1 ? 0 : 1;
    // The flash lasts two shield-gun intervals.
    gBarrelFlash[flash] = uint8_t(2 * gGunInterval[0]);
    FireShieldBarrel(20.0, turn);
    AimShieldAfterShot();
}

void FireFourBarrelShieldGun()
{
    ReleaseShield(0);
    // The index moves on before firing, so the four barrels fire in the order 1, 2, 3, 0 starting
    // from index 0. The near pair sits at 10 units and ±1.2 radians, the far pair at 20 units and
    // ±1.5 radians.
    gBarrelIndex = uint8_t(gBarrelIndex >= 3 ? 0 : gBarrelIndex + 1);
    constexpr double kDistance[4] = {10.0, 10.0, 20.0, 20.0};
    constexpr double kTurn[4] = {1.2, -1.2, 1.5, -1.5};
    FireShieldBarrel(kDistance[gBarrelIndex], kTurn[gBarrelIndex]);
    AimShieldAfterShot();
}

void FireSingleShieldShot()
{
    ReleaseShield(0);
    FireShieldBarrel(0.0, 0.0);
    AimShieldAfterShot();
}

void FireShieldShotgun()
{
    ReleaseShield(0);
    const double aim = AimFrom(0, gShields[0].worldX, gShields[0].worldY);
    const double s = gGunSpeed[0];
    // The first wave has seven pellets 0.025 radians apart, and the odd offsets (±1, ±3) are 0.5
    // slower. The second wave adds five more at -2..2 with their own speed changes, for twelve
    // pellets on one round.
    for (int k = -3; k <= 3; ++k) SpawnShieldPellet(k, aim, (k & 1) ? s - 0.5 : s);
    constexpr int kSecondK[5] = {-2, -1, 0, 1, 2};
    constexpr double kSecondSpeed[5] = {-1.1, 0.6, -1.4, 0.6, -1.1};
    for (int j = 0; j < 5; ++j) SpawnShieldPellet(kSecondK[j], aim, s + kSecondSpeed[j]);
    ConsumeRounds(0, 1);
    AimShieldAfterShot();
}

void FireSingleMainShot()
{
    const double aim = AimFrom(1, gPlayer.worldX, gPlayer.worldY);
    SpawnShotAtMuzzle(TakeShotRecord(), 1, aim, 0.0, 0.0);
    ConsumeRounds(1, 1);
}

void FireFastMainPair()
{
    const double aim = AimFrom(1, gPlayer.worldX, gPlayer.worldY);
    // The pair never straddles the ring's end. With the cursor at the second-to-last record, first
    // becomes 0 and the cursor moves to 2.
    const int first = gShotRingNext + 2 >= kPlayerShotCount ? 0 : gShotRingNext;
    gShotRingNext = uint8_t(first + 2 >= kPlayerShotCount ? 0 : first + 2);
    for (int half = 0; half < 2; ++half) {
        const int record = first + half;
        // The halves are marked 2 and 3, so RemoveShot clears both together. They start half a
        // step and one full step from the player.
        SpawnShot(record, 1, aim, 2 + half);
        PlayerShot& shot = gPlayerShots[record];
        const double step = half == 0 ? 0.5 : 1.0;
        shot.x = gPlayer.worldX + step * shot.velocityX;
        shot.y = gPlayer.worldY + step * shot.velocityY;
        shot.screenX = TruncToInt(gPlayer.screenX + step * shot.velocityX);
        shot.screenY = TruncToInt(gPlayer.screenY + step * shot.velocityY);
    }
    // The ribbon follows the second half, since DrawWeaponOverlays never draws the first half
    // (active 2).
    SpawnShotRibbon(first + 1, gPlayer.worldX, gPlayer.worldY, aim);
    ConsumeRounds(1, 1);
}

void FireSpreadShotgun()
{
    const double aim = AimFrom(1, gPlayer.worldX, gPlayer.worldY);
    const double s = gGunSpeed[1];
    // Seven pellets 0.065 radians apart, with the odd offsets 0.85 slower, then three much slower
    // ones at -2, 0 and 2: ten pellets on one round.
    for (int k = -3; k <= 3; ++k) SpawnMainPellet(k, aim, (k & 1) ? s - 0.85 : s);
    SpawnMainPellet(-2, aim, s - 1.85);
    SpawnMainPellet(0, aim, s - 2.15);
    SpawnMainPellet(2, aim, s - 1.85);
    ConsumeRounds(1, 1);
}

void FireLayRound()
{
    // With no tracked unit nothing launches and no rounds are spent: a buzzer plays and the
    // no-target flash runs for 24 frames.
    if (!UnitTracked()) {
        KitPlaySound(gSeBuzzer, SoundPlayTypeBackground, 1);
        gLayNoTargetFlash = 24;
        return;
    }
    LaunchSideMissile(gCameraFollowUnit);
    // A launch spends 30 rounds, or whatever is left if that is fewer.
    ConsumeRounds(1, std::min<int>(gGunRounds[1], 30));
}

void SpawnShieldPellet(int k, double aim, double speed)
{
    const ShieldRecord& shield = gShields[0];
    SpawnPellet(0, aim + k * 0.025, speed, shield.worldX, shield.worldY, shield.screenX, shield.screenY);
}

void SpawnMainPellet(int k, double aim, double speed)
{
    SpawnPellet(1, aim + k * 0.065, speed, gPlayer.worldX, gPlayer.worldY, gPlayer.screenX, gPlayer.screenY);
}

void MovePlayerShots()
{
    for (PlayerShot& shot : gPlayerShots) {
        if (shot.active == 0) continue;
        shot.x += shot.velocityX;
        shot.y += shot.velocityY;
        // travel grows by half the gun speed each frame and stops being updated at 150. Falloff
        // holds its start value up to travel 50, then falls as (130 - travel) × 1.25, so travel 90
        // gives 50 and travel 120 gives 12. Past 120 it is fixed at 10.
        if (shot.falloff != 0 && shot.travel < 150) {
            shot.travel = uint8_t(int(shot.travel + gGunSpeed[shot.slot] * 0.5));
            if (shot.travel > 120) shot.falloff = 10;
            else if (shot.travel > 50) shot.falloff = uint8_t(int((130 - shot.travel) * 1.25));
        }
        // Shot sizes 12, 18 and 20 leave particle trails every frame; other sizes leave none.
        switch (gGunShotSize[shot.slot]) {
        case 12: SpawnParticlePairKind1(shot.x, shot.y); break;
        case 18: SpawnParticlePairKind3(shot.x, shot.y); break;
        case 20: SpawnParticlePairKind2(shot.x, shot.y); break;
        default: break;
        }
    }
}

void UpdatePlayerShots()
{
    for (int i = 0; i < kPlayerShotCount; ++i) {
        if (gPlayerShots[i].active == 0) continue;
        // The tests run in order: ship parts, then units, then missiles, then props. A test that
        // removes the shot ends that shot's checks for the frame.
        if (ShipPartHitByShot(i)) continue;
        if (UnitHitByShot(i)) continue;
        if (MissileHitByShot(i)) continue;
        const PlayerShot& shot = gPlayerShots[i];
        if (DamagePropsAt(1, 1, shot.x, shot.y)) {
            ShotImpactEffect(i);
            RemoveShot(i);
        }
    }
}

void RemoveShot(int record)
{
    if (record < 0 || record >= kPlayerShotCount) return;
    // The two halves of a fast pair go together.
    if (gPlayerShots[record].active == 3) ClearShot(record - 1);
    if (gPlayerShots[record].active == 2) ClearShot(record + 1);
    ClearShot(record);
}

int ShotDamage(int record)
{
    if (record < 0 || record >= kPlayerShotCount) return 0;
    const PlayerShot& shot = gPlayerShots[record];
    // A falloff of 1..99 is a damage percentage: gun damage 40 at falloff 50 deals 20. A falloff
    // of 0, or 100 and above, deals full damage.
    if (shot.falloff >= 1 && shot.falloff <= 99) return int(gGunDamage[shot.slot] * shot.falloff * 0.01);
    return gGunDamage[shot.slot];
}

void ShotImpactEffect(int record)
{
    if (record < 0 || record >= kPlayerShotCount) return;
    const PlayerShot& shot = gPlayerShots[record];
    switch (gGunShotSize[shot.slot]) {
    // The impact effect is chosen by shot size. Sizes 4 and 20 take their strength from the shield
    // gun's damage and size 18 from the main gun's.
    case 4: SpawnEffectType24ByLife(gGunDamage[0], shot.x, shot.y, shot.angle); break;
    case 12: SpawnEffectType6Or39(0, 1, shot.x, shot.y); break;
    case 18: SpawnEffectType23(gGunDamage[1], shot.x, shot.y, shot.angle); break;
    case 20: SpawnEffectType12(gGunDamage[0], shot.x, shot.y, shot.angle); break;
    default: break;
    }
}

int ShotArmourResponse(int unit, double x, double y, double angle)
{
    UnitRecord* u = UnitAt(unit);
    // Armour piercing, or a unit index with no unit, always gives the plain response 0.
    if (!u || gArmourPierce) return 0;
    if (u->behaviourType == UnitTypeBigGem) {
        const double a = AngleDifference(angle, AngleToPoint(u->worldX, u->worldY, x, y));
        // A big gem deflects the hit: it takes a knockback of 8 along the shot angle turned by
        // half its difference from the gem-to-point angle.
        AddKnockback(unit, 8, angle + a * 0.5);
        return 1;
    }
    return u->armourPercent >= 80 ? 1 : 0;
}

int DamageTargetsAtPoint(int radius, int damage, int hitEffect, double x, double y)
{
    // The marker list starts empty for every area hit, so only this call's hits are marked.
    ResetMarkerSlots();
    int hit = 0;

    const int index = HitTestShipParts(TruncToInt(x), TruncToInt(y));
    if (index >= 0 && index < kShipPartCount) {
        ShipPartRecord& part = gShipParts[index];
        hit = 1;
        part.hitPoints -= damage;
        MarkShipPartHit(part);
        if (part.removeCountdown == 0) DestroyShipPart(index);
    }

    for (int i = 0; i < kUnitCount; ++i) {
        UnitRecord& unit = gUnits[i];
        // Only on-screen units with a positive typeParam are in reach, and that typeParam plus
        // radius is the reach from the point.
        if (!unit.onScreen || unit.damageToShipPart != 0 || unit.typeParam <= 0) continue;
        // Pilots at -600 hit points or below are passed over.
        if (IsPilotIndex(unit.pilotIndex) && gPilots[unit.pilotIndex].hitPoints <= -600) continue;
        if (PointDistance(x, y, unit.worldX, unit.worldY) > unit.typeParam + radius) continue;
        hit = 1;
        AddMarkerSlot(0, unit.worldX, unit.worldY, 0.0, i);
        AddGaugePopup(TruncToInt(unit.worldX), TruncToInt(unit.worldY));
        if (unit.hitPoints > 0) {
            // Area damage is dealt as slot 0 with 99 and 99.0 in place of the shot's extra
            // argument and angle.
            DamageUnit(i, damage, 0, 99, 99.0);
            if (unit.deathMarker <= 96) DestroyUnit(i, 0);
        }
        if (hitEffect) SpawnBulletHitEffect(1, 0, unit.worldX, unit.worldY, x, y);
    }

    if (DamageEnemyMissilesNearShot(radius, 1, x, y)) hit = 1;
    // Props are always tested within a fixed 20, whatever radius is passed.
    if (DamagePropsAt(20, hitEffect, x, y)) hit = 1;
    return hit;
}

void SpawnShotRibbon(int record, double x, double y, double angle)
{
    if (record < 0 || record >= kPlayerShotCount) return;
    ShotRibbon& ribbon = gShotRibbons[record];
    // The timer drives both the tail's narrowing and the draw strength. fadeSteps counts the
    // frames of fading left once the shot is gone.
    ribbon.timer = 60;
    ribbon.active = 1;
    ribbon.fadeSteps = 12;
    ribbon.image = gGunRibbonImage[gPlayerShots[record].slot];
    ribbon.originX = x;
    ribbon.originY = y;
    ribbon.dirCos = std::cos(angle);
    ribbon.dirSin = std::sin(angle);
    ribbon.normalCos = std::cos(angle + kHalfPi);
    ribbon.normalSin = std::sin(angle + kHalfPi);
    for (int side = 0; side < 2; ++side) {
        const double n = side == 0 ? 20.0 : -20.0;
        // The two tail corners start 20 units to either side of the line and 20 units behind the
        // muzzle. The head starts at the muzzle itself.
        ribbon.points[side][0] = x + n * ribbon.normalCos - 20.0 * ribbon.dirCos;
        ribbon.points[side][1] = y + n * ribbon.normalSin - 20.0 * ribbon.dirSin;
    }
    ribbon.points[2][0] = x;
    ribbon.points[2][1] = y;
}

void UpdateShotRibbons()
{
    for (int i = 0; i < kPlayerShotCount; ++i) {
        ShotRibbon& ribbon = gShotRibbons[i];
        if (!ribbon.active) continue;
        if (ribbon.fadeSteps > 0) {
            // While the timer runs from 60 down to 14, each tail corner closes 0.4 units a frame.
            // Over those 46 frames it closes 18.4 of its 20 units, then holds 1.6 units off the
            // line.
            if (ribbon.timer > 14) {
                --ribbon.timer;
                // The tail corners close in on the line of flight.
                ribbon.points[0][0] -= 0.4 * ribbon.normalCos;
                ribbon.points[0][1] -= 0.4 * ribbon.normalSin;
                ribbon.points[1][0] += 0.4 * ribbon.normalCos;
                ribbon.points[1][1] += 0.4 * ribbon.normalSin;
            }
            for (int side = 0; side < 2; ++side) {
                // The tail creeps on at 2 units a frame while the head keeps pace with the round
                // at the gun's speed, so the ribbon lengthens as it flies.
                ribbon.points[side][0] += 2.0 * ribbon.dirCos;
                ribbon.points[side][1] += 2.0 * ribbon.dirSin;
            }
            const double speed = gGunSpeed[gPlayerShots[i].slot];
            ribbon.points[2][0] += speed * ribbon.dirCos;
            ribbon.points[2][1] += speed * ribbon.dirSin;
            // Fading starts only once the ribbon's shot record is inactive. Each fading frame
            // throws one spark, or two for Lisette, and after 12 such frames the ribbon is
            // cleared.
            if (gPlayerShots[i].active == 0) {
                --ribbon.fadeSteps;
                SpawnRibbonSpark(ribbon);
                if (gPlayerCharacter == PlayerCharacterLisette) SpawnRibbonSpark(ribbon);
            }
        }
        if (ribbon.fadeSteps == 0) ribbon = ShotRibbon{};
    }
}

void DrawShotRibbons(double camX, double camY)
{
    for (const ShotRibbon& ribbon : gShotRibbons) {
        if (!ribbon.active) continue;
        // Additive strength follows the timer, 9.5 per step; it holds at 133 once the timer rests
        // at 14.
        KitSetDrawBlendMode(BlendModeAdd, TruncToInt(ribbon.timer * 9.5));
        const int x1 = TruncToInt(ribbon.points[1][0] - camX), y1 = TruncToInt(ribbon.points[1][1] - camY);
        const int hx = TruncToInt(ribbon.points[2][0] - camX), hy = TruncToInt(ribbon.points[2][1] - camY);
        const int x0 = TruncToInt(ribbon.points[0][0] - camX), y0 = TruncToInt(ribbon.points[0][1] - camY);
        // The head is passed as two corners, so the quad draws as a triangle from the tail edge to
        // the tip.
        DrawZoomedQuad(x1, y1, hx, hy, hx, hy, x0, y0, ribbon.image);
    }
    KitSetDrawBlendMode(BlendModeNone, 0);
}

void ResetShotRibbons()
{
    for (ShotRibbon& ribbon : gShotRibbons) ribbon = ShotRibbon{};
}

void DrawWeaponOverlays(double camX, double camY)
{
    DrawFlares(camX, camY);
    KitSetDrawBlendMode(BlendModeAlpha, 150);
    for (PlayerShot& shot : gPlayerShots) {
        // Only active 1..3 are handled, and every live shot gets its screen position recomputed
        // from its world position each frame.
        if (shot.active < 1 || shot.active > 3) continue;
        shot.screenX = TruncToInt(shot.x - camX);
        shot.screenY = TruncToInt(shot.y - camY);
        // Off the screen's neighbourhood the shot is gone (its pair half flies on).
        if (shot.screenX < -160 || shot.screenX > 960 || shot.screenY < -200 || shot.screenY > 800) {
            // The record is cleared directly rather than through RemoveShot, so a pair's other
            // half survives.
            shot = PlayerShot{};
            shot.pivotX = 30;
            shot.pivotY = 2;
            continue;
        }
        if (shot.active == 2) continue;
        // A falloff of 100 draws at 2.0 scale and the floor of 10 at 0.425. Rounds without falloff
        // draw at 1.0.
        const double scale = shot.falloff != 0 ? shot.falloff * 0.0175 + 0.25 : 1.0;
        DrawZoomedRotatedImagePivot(shot.screenX, shot.screenY, shot.pivotX, shot.pivotY, scale, shot.angle,
                                    gGunShotImage[shot.slot], 1, 0);
    }
    KitSetDrawBlendMode(BlendModeNone, 0);
    DrawShotRibbons(camX, camY);
    DrawInterceptBeam(camX, camY);
}
