// Small stage pieces with simple rules: the indestructible big gem the shield carries to a gem launcher,
// which links to it and draws lightning to it; two hidden laser emplacements (one aimed shot that expires,
// and an upward beam whenever the player crosses its column); the floating mine that homes in and bursts
// into a ring of flak; and the remnants of a Brond's pieces, which count down and free themselves.
#include "units/behaviour_shared.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"

#include <cmath>

namespace {

// The gem and launcher timers wrap to 0 once they pass this value, so each cycle runs 65 frames (0
// to 64).
constexpr int kGemCycleLast = 64;
// The mine timer wraps after 127, a 128-frame cycle. The fuse explodes once the timer passes 120,
// so the fuse always ends before a wrap.
constexpr int kMineCycleLast = 127;
// A candidate links only when it is strictly nearer than this to the launcher; at exactly 160 it
// is skipped.
constexpr double kLinkRange = 160.0;

// The mine states live in the unit's variant byte. The knocked state coasts for 120 frames and
// then returns to homing.
constexpr int kMineWaiting = 0;
constexpr int kMineHoming = 1;
constexpr int kMineFuse = 2;
constexpr int kMineKnocked = 3;

// It returns a squared distance, so every threshold compared with it is squared: 25600 is 160²,
// 10000 is 100² and 2560000 is 1600².
double PlayerDistanceSquared(const UnitRecord& u)
{
    return PointDistanceSquaredClipped(gPlayer.worldX, gPlayer.worldY, u.worldX, u.worldY);
}

// The laser record the next laser call takes.
int NextLaserRecord() { return gUnitLaserNext < kUnitLaserCount ? gUnitLaserNext : 0; }

// The homing state's steering, every fourth frame.
void SteerMine(int unit)
{
    // This runs only in the homing state and only on every fourth frame, so each turn below is
    // applied once per four frames.
    UnitRecord& u = gUnits[unit];
    const double toPlayer = AngleToPlayerFrom(u);
    // Off screen the mine snaps straight at the player. On screen it turns toward the player
    // through ClampedTurn with a 0.05 limit.
    if (!u.onScreen) u.heading = toPlayer;
    else u.heading += ClampedTurn(u.heading, toPlayer, 0.05);
    // steerTargetY is the mine's speed base. Homing adds 2 to it and the fuse adds 3.
    u.speed = u.steerTargetY + 2.0;
    // Mines keep apart: each one near (this one too, whose angle counts as 0) turns it by 0.2 away.
    for (int i = 0; i < kUnitCount; ++i) {
        const UnitRecord& o = gUnits[i];
        // Only live mines push. Other unit types are ignored even when they are near.
        if (o.alive == 0 || o.behaviourType != UnitTypeMine) continue;
        if (PointDistanceSquaredClipped(o.worldX, o.worldY, u.worldX, u.worldY) >= 140.0 * 140.0) continue;
        // Each mine within 140 units adds ±0.2. With two other mines close by, plus itself, the
        // heading can move by up to 0.6 in one steering step.
        const double a = i == unit ? 0.0 : AngleToPoint(o.worldX, o.worldY, u.worldX, u.worldY);
        u.heading += std::sin(u.heading - a) >= 0.0 ? 0.2 : -0.2;
    }
    // The mine fuses within 160 units. The timer is reset so that the fuse count in
    // UpdateUnitType21 starts from 0.
    if (PlayerDistanceSquared(u) < 25600.0) {
        u.variant = kMineFuse;
        u.stateTimer = 0;
        u.speed = u.steerTargetY + 3.0;
        u.heading = AngleToPlayerFrom(u);
    }
}

} // namespace

void UpdateUnitType46(int unit)
{
    if (!IsUnitIndex(unit)) return;
    UnitRecord& u = gUnits[unit];
    // The heading is pinned to 0 every frame. Only the position and the steerTargetX spin change.
    u.heading = 0.0;
    u.steerTargetX += 0.05;
    // Hit points are refilled each frame, so damage never builds up and the gem cannot be
    // destroyed.
    u.hitPoints = u.maxHitPoints;
    if (++u.stateTimer > kGemCycleLast) u.stateTimer = 0;
    // These decays give a 10% loss of velocity per frame, so a push fades out over a few dozen
    // frames.
    u.turnRate *= 0.99;
    u.velocityX *= 0.9;
    u.velocityY *= 0.9;
    // Only an unlinked gem that is on screen and still has targetClass 2 can be grabbed. Linking
    // sets targetClass to 0, which ends the grabbing.
    if (u.targetClass == 2 && u.onScreen && u.parentUnit < 0) {
        GrabUnitWithShield(unit);
        // The grab can free this record. In that case the position must not be moved afterwards.
        if (u.alive == 0) return;
    }
    // During a hit flash the spin runs backwards, 0.05 − 0.12 = −0.07 per frame.
    if (u.hitFlash > 0) u.steerTargetX -= 0.12;
    u.worldX += u.velocityX;
    u.worldY += u.velocityY;
    if (u.parentUnit < 0) return;
    const UnitRecord* partner = UnitAt(u.parentUnit);
    // When the partner is gone, the gem unlinks itself and changes its typeParam, chainFlag and
    // variant.
    if (!partner || partner->alive == 0) {
        u.parentUnit = -1;
        u.typeParam = 24;
        u.chainFlag = 0;
        u.variant = 1;
    } else if (partner->behaviourType != UnitTypeGemLauncher) {
        u.worldX = partner->worldX;
        u.worldY = partner->worldY;
    }
}

int LinkGemLauncher(int launcher)
{
    if (!IsUnitIndex(launcher)) return 0;
    UnitRecord& l = gUnits[launcher];
    for (int i = 0; i < kUnitCount; ++i) {
        UnitRecord& g = gUnits[i];
        if (i == launcher || g.alive == 0) continue;
        // There are two kinds of candidate: a big gem that is still grabbable (targetClass 2), or
        // a TailedWispB of any class.
        const bool bigGem = g.behaviourType == UnitTypeBigGem && g.targetClass == 2;
        if (!bigGem && g.behaviourType != UnitTypeTailedWispB) continue;
        // Only unlinked candidates with hit points left can be taken.
        if (g.parentUnit != -1 || g.hitPoints <= 0) continue;
        if (PointDistance(g.worldX, g.worldY, l.worldX, l.worldY) >= kLinkRange) continue;
        // The link is written both ways, so each record names the other through parentUnit.
        g.parentUnit = int8_t(launcher);
        l.parentUnit = int8_t(i);
        // The stage marker advances once for every link that is made.
        AdvanceStage4Marker();
        // For a big gem, both ends get kindFlag 5 and targetClass 0, so the gem drops out of the
        // shield-grab path in UpdateUnitType46.
        if (bigGem) {
            g.kindFlag = l.kindFlag = 5;
            g.targetClass = l.targetClass = 0;
        }
        // The scan goes in record order, so the first match wins. The result is 1 when a link was
        // made and 0 otherwise.
        return 1;
    }
    return 0;
}

void UpdateUnitType48(int unit)
{
    if (!IsUnitIndex(unit)) return;
    UnitRecord& u = gUnits[unit];
    // The launcher is topped up only once per 65-frame cycle, when its timer wraps, not every
    // frame.
    if (++u.stateTimer > kGemCycleLast) {
        u.stateTimer = 0;
        u.hitPoints = u.maxHitPoints;
    }
    u.steerTargetX += 0.05;
    if (u.parentUnit >= 0) {
        const UnitRecord* partner = UnitAt(u.parentUnit);
        // When the partner dies or runs out of hit points, only the launcher's side is cleared
        // here. A flash marks the break.
        if (!partner || partner->hitPoints <= 0) {
            u.parentUnit = -1;
            SpawnEffectType8Flash(u.worldX, u.worldY);
        } else if (u.onScreen || partner->onScreen) {
            SpawnLightningBolt(u.worldX, u.worldY, partner->worldX, partner->worldY);
        }
    } else if (u.stateTimer % 2 == 0) {
        LinkGemLauncher(unit);
    }
    // Fragments appear every other frame while on screen. Their kind is 1 when linked and 2 when
    // unlinked.
    if (u.onScreen && u.stateTimer % 2 == 0) SpawnFragment(0, u.parentUnit >= 0 ? 1 : 2, u.worldX, u.worldY);
}

void UpdateUnitType20(int unit)
{
    if (!IsUnitIndex(unit)) return;
    UnitRecord& u = gUnits[unit];
    ++u.auxTimer;
    // The shot happens once, on the frame auxTimer reaches exactly 1000.
    if (u.auxTimer == 1000) {
        // The aim leads the player by 64 frames, or by 51 in darkness. At player velocity (2, 0),
        // the aim point is 128 units ahead, or 102 in the dark.
        const double frames = gDarknessLevel != 0 ? 51.0 : 64.0;
        u.steerTargetX = AngleToPoint(gPlayer.worldX + frames * gPlayerVelocity[0],
                                      gPlayer.worldY + frames * gPlayerVelocity[1], u.worldX, u.worldY);
        if (gEnemyFireEnabled) {
            // The record index is read before FireUnitLaser, so it names the laser that call takes
            // and the state can be set on it afterwards.
            const int laser = NextLaserRecord();
            FireUnitLaser(unit, 0);
            gUnitLasers[laser].state = LaserStateLive; // it tracks the laser angle
        }
    }
    // The emplacement is reset from auxTimer 1300, which is 300 frames after its shot.
    if (u.auxTimer >= 1300) ResetUnit(unit);
}

void UpdateUnitType45(int unit)
{
    if (!IsUnitIndex(unit)) return;
    UnitRecord& u = gUnits[unit];
    // For the first 300 frames nothing happens.
    if (++u.auxTimer <= 300) return;
    // The player must be within 400 units horizontally, which is the emplacement's column.
    if (std::fabs(gPlayer.worldX - u.worldX) < 400.0) {
        // Resetting the timer makes the next beam wait another 300 frames.
        u.auxTimer = 0;
        u.steerTargetX = -kGamePi / 2.0;
        if (gEnemyFireEnabled) {
            const int laser = NextLaserRecord();
            ChargeUnitLaser(unit, 0, -kGamePi / 2.0);
            gUnitLasers[laser].timer = 300;
            gUnitLasers[laser].state = LaserStateGlow;
        }
    } else {
        // Out of the column the timer drops back under 300. Trace: 301 becomes 289, then 11 idle
        // frames follow, so the column is checked once every 12 frames until the player comes
        // near.
        u.auxTimer -= 12;
    }
}

void UpdateUnitType21(int unit)
{
    if (!IsUnitIndex(unit)) return;
    UnitRecord& u = gUnits[unit];
    if (++u.stateTimer > kMineCycleLast) u.stateTimer = 0;
    // Of the 128 timer values, 32 are fourth frames. Waking and homing checks run only on those.
    const bool fourth = u.stateTimer % 4 == 0;
    switch (u.variant) {
    case kMineWaiting:
        // A waiting mine wakes within 1600 units. It then points at the player and moves at its
        // base speed plus 2.
        if (fourth && PlayerDistanceSquared(u) < 2560000.0) {
            u.variant = kMineHoming;
            u.heading = AngleToPlayerFrom(u);
            u.speed = u.steerTargetY + 2.0;
        }
        break;
    case kMineHoming:
        if (fourth) SteerMine(unit);
        break;
    case kMineFuse:
        // During the fuse the mine turns toward the player every frame, not every fourth frame.
        u.heading += ClampedTurn(u.heading, AngleToPlayerFrom(u), 0.05);
        // Within 100 units before the timer reaches 90, the timer jumps to 90. The burst then
        // comes 31 frames later instead of after the full 121.
        if (u.stateTimer < 90 && fourth && PlayerDistanceSquared(u) < 10000.0) u.stateTimer = 90;
        if (u.stateTimer > 120) {
            // Size, hit points and speed are cleared before the flak ring fires and the unit is
            // destroyed. The return keeps the destroyed record from being moved.
            u.sizeClass = 0;
            u.hitPoints = 0;
            u.speed = 0.0;
            FireFlakRing24(u.worldX, u.worldY);
            DestroyUnit(unit, 0);
            return;
        }
        break;
    case kMineKnocked:
        ++u.auxTimer;
        // The knocked mine moves at speed 4 for 60 frames, then loses 0.05 per frame. At auxTimer
        // 120 its speed is 1.0, and on the next frame it returns to homing at speed 2.
        u.speed = u.auxTimer <= 60 ? 4.0 : 4.0 - (u.auxTimer - 60) * 0.05;
        if (u.auxTimer == 121) {
            u.variant = kMineHoming;
            u.heading = AngleToPlayerFrom(u);
            u.auxTimer = 0;
            u.speed = 2.0;
        }
        break;
    default: break;
    }
    // Every state moves along the heading, including waiting, which uses whatever speed it was
    // given.
    MoveAlongHeading(u);
}

void UpdateUnitType33(int unit)
{
    if (!IsUnitIndex(unit)) return;
    UnitRecord& u = gUnits[unit];
    // The remnant counts down only on odd ticks, which is half as often as the ticks run.
    if (gSixFrameTick % 2 == 1) --u.stateTimer;
    // typeParam is forced to be zero or negative.
    if (u.typeParam > 0) u.typeParam = -u.typeParam;
    // The remnant frees itself once its timer falls below −64.
    if (u.stateTimer < -64) ResetUnit(unit);
}
