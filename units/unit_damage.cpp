// Harm to units: the damage (gauge charge and the redirections to ship parts, companions and barriers), the
// armour, the death that turns a record into a wreck or a sinking hull, the wreck's last frames, the death
// explosion and the ring of knock-backs.
#include "units/units_local.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

UnitKnockback gKnockbacks[kKnockbackCount];
uint8_t gKnockbackNext;
// A stage's coin share and the magic circles' mesh rate are one value: the stage set-up puts it at 1.0 and
// stage 3's event lowers it to 0.4.
double& gStageCoinFactor = gMagicCircleMeshRate;

namespace {

constexpr double kOwnHeading = 99.0; // a hit angle that stands for the unit's own heading

// The next slot of the effect ring, cleared and filled as the explosion of a death.
void SpawnDeathExplosionSlot(double x, double y, double angle)
{
    const int index = NextEffectRingSlot();
    ClearEffectSlot(index);
    EffectSlot& slot = gEffectSlots[index];
    slot.effectType = EffectTypeExplosion;
    slot.timer = 30;
    slot.angle = angle;
    slot.scale = 1.0;
    slot.alphaParam = 0;
    slot.worldX = x;
    slot.worldY = y;
    AdvanceEffectSlotRing();
}

void DropDeathCoins(const UnitRecord& u)
{
    const int n = TruncToInt(u.sizeClass * gStageCoinFactor);
    if (n != 0) DropCoins(n, 1, u.coinDropCode, u.deathCause, u.worldX, u.worldY);
}

// Companion hits shake the rival's shield and then pass a share of the damage on to the rival. Returns the
// record that takes the damage, or -1 when the hit ends at the companion.
int RedirectCompanionHit(int unit, int& amount, double& hitAngle)
{
    UnitRecord& u = gUnits[unit];
    // A companion whose rival is gone has no parent: the parent's share is skipped instead of reading
    // outside the table.
    UnitRecord* parent = UnitAt(u.parentUnit);
    if (parent) {
        parent->countdownB = u.countdownB;
        if (u.groupFlag != 0) parent->groupFlag = u.groupFlag;
    }
    if (gShieldGuarding[1]) {
        const double angle = hitAngle == kOwnHeading ? u.heading : hitAngle;
        KnockShieldBack(1, angle);
        SpawnHitSparksEffect(u.worldX + 30.0 * std::cos(angle), u.worldY + 30.0 * std::sin(angle), u.worldX,
                             u.worldY);
    } else {
        KnockbackStep& recoil = gShieldRecoil[1];
        if (recoil.frames > 0) recoil.frames = uint8_t(std::min(60, recoil.frames + 6));
        if (amount > 8)
            SpawnHitSparksEffect(u.worldX + 30.0 * std::cos(hitAngle), u.worldY + 30.0 * std::sin(hitAngle), u.worldX,
                                 u.worldY);
    }
    if (gShieldStates[1] == ShieldStateBound || !parent) return -1;
    amount = TruncToInt(amount * 0.3);
    hitAngle = kOwnHeading;
    return u.parentUnit;
}

} // namespace

// ---- damage ------------------------------------------------------------------------------------------------

void DamageUnit(int unit, int amount, int source, int mode, double hitAngle)
{
    UnitRecord* u = UnitAt(unit);
    if (!u) return;

    if (mode != 99 && u->scoresWhenDamaged == 1) {
        int charge = std::min(amount, int(u->hitPoints));
        if (mode == 0) {
            // Hits close to the player charge the gauge less, nothing at the player's own position.
            const double d2 = PointDistanceSquaredClipped(gPlayer.worldX, gPlayer.worldY, u->worldX, u->worldY);
            const int near = std::max(0, TruncToInt(1e6 - d2));
            charge = TruncToInt(charge * (1.0 - near * 1e-6));
        }
        gGaugeCharge += std::max(1, TruncToInt(charge * 0.36));
    }

    if (u->damageToShipPart == 1) {
        const int part = u->shipPartIndex;
        if (part < 0 || part >= kShipPartCount) return;
        gShipParts[part].hitPoints -= amount;
        DestroyShipPart(part);
        return;
    }

    if (u->behaviourType == UnitTypeCompanion) {
        unit = RedirectCompanionHit(unit, amount, hitAngle);
        u = UnitAt(unit);
        if (!u) return;
    }

    if (u->behaviourType == UnitTypeStage5Rival && GuardStage5RivalHit(unit, source, hitAngle)) return;

    if (IsPilotIndex(u->pilotIndex)) DamageRivalBarrier(unit, amount, hitAngle);
    else ApplyUnitDamage(unit, amount);
}

void DamageUnitSource3(int unit, int amount)
{
    DamageUnit(unit, amount, 3, 1, kOwnHeading);
}

void ApplyUnitDamage(int unit, int amount)
{
    UnitRecord* u = UnitAt(unit);
    if (!u) return;
    u->hitFlash = 24;
    // Worked out wider than 16 bits and held to the i16 range: a wrap would turn a huge hit into healing.
    if (u->armourPercent <= 0) {
        const int64_t left = int64_t(u->hitPoints) - amount;
        u->hitPoints = SaturateHitPoints(int32_t(std::clamp<int64_t>(left, INT32_MIN, INT32_MAX)));
    } else {
        double left = double(u->hitPoints) - (100 - u->armourPercent) * 0.01 * amount;
        left = std::clamp(left, -32768.0, 32767.0);
        u->hitPoints = int16_t(left);
    }
}

// ---- death -------------------------------------------------------------------------------------------------

int DestroyUnit(int unit, int byPlayer)
{
    UnitRecord* u = UnitAt(unit);
    if (!u) return 0;
    if (u->behaviourType == UnitTypeCompanion) {
        // A companion hands a share of each hit on to its rival and is never left without hit points itself:
        // when that share has taken the rival's last points, the death is the rival's, or the rival would stand
        // at 0 for ever with every weapon passing it by.
        UnitRecord* rival = UnitAt(u->parentUnit);
        if (rival && rival->alive && rival->hitPoints <= 0 && rival->behaviourType < UnitTypeSinkingHull &&
            rival->deathMarker <= 96)
            return DestroyUnit(u->parentUnit, byPlayer);
    }
    if (u->hitPoints > 0) {
        PostUnitCaption(0, unit);
        return 1;
    }
    if (u->behaviourType >= UnitTypeSinkingHull) return 0;

    if (u->behaviourType == UnitTypeProtectorBody) {
        // This hull carries its own parent hull: it breaks at once and the death is the parent's.
        const int parentIndex = u->parentUnit;
        u->behaviourType = UnitTypeWreck;
        u->stateTimer = 120;
        u->deathMarker = 99;
        u->targetable = 0;
        RemoveLockOnTarget(unit);
        u->typeValue = parentIndex;
        u->velocityY = 0.0;
        u->parentUnit = -1;
        UnitRecord* parent = UnitAt(parentIndex);
        if (!parent) return 0; // no parent hull: nothing more dies
        parent->hitPoints = 0;
        unit = parentIndex;
        u = parent;
    }

    if ((byPlayer == 1 || TimesLocked(unit) > 0) && u->deathCause == 0) u->deathCause = 4;
    PostUnitCaption(1, unit);
    if (u->targetClass < 2 && u->scoreValue > 0) AddScore(u->scoreValue);
    if (u->onScreen) ExplodeAtPoint(u->worldX, u->worldY, u->heading);

    // The wreck's drift.
    if (u->speed == 0.0 && u->drawKind < 64) u->speed = -2.0;
    if (u->speed > 7.0) u->speed = 7.0;
    u->velocityX = u->speed * std::cos(u->heading);
    u->velocityY = u->speed * std::sin(u->heading);
    if (u->drawKind == UnitDrawKindTank || u->drawKind == UnitDrawKindBrondBody) {
        const double away = AngleToPoint(u->worldX, u->worldY, gPlayer.worldX, gPlayer.worldY);
        u->speed = 3.0;
        u->velocityX = 3.0 * std::cos(away);
        u->velocityY = 3.0 * std::sin(away);
    } else if (u->drawKind == UnitDrawKindTailedWisp) {
        u->typeValue = 1;
    } else if (u->drawKind >= 64 && u->drawKind <= 99) {
        // A part without its hull (parent -1) keeps its own drift.
        if (UnitRecord* parent = UnitAt(u->parentUnit)) {
            u->velocityX = parent->velocityX;
            u->velocityY = parent->velocityY;
            parent->hitPoints = parent->hitPoints > 150 ? int16_t(parent->hitPoints - 150) : int16_t(1);
        }
    }

    u->followUnit = -1;
    u->stateTimer = 90;
    u->deathMarker = 99;
    u->targetable = 0;
    RemoveLockOnTarget(unit);

    if (u->targetClass == 1 && gStageTargetsLeft > 0) --gStageTargetsLeft;
    CheckStageGoal(u->targetClass == 1 ? 1 : 0, unit);

    const uint8_t oldType = u->behaviourType;
    u->variant = oldType;
    u->wreckCarryKind = oldType <= 49 ? CarryKindForItemCode(oldType) : 0;
    u->behaviourType = UnitTypeWreck;
    if (oldType == UnitTypeMeteor) {
        u->behaviourType = UnitTypeMeteor;
        u->stateTimer = 0;
    }

    SelfDestructMissilesOfUnit(unit);

    if (IsPilotIndex(u->pilotIndex) && gPilots[u->pilotIndex].rivalId < 0) {
        ResetPilotRecord(u->pilotIndex);
        u->pilotIndex = -1;
    }

    if (u->drawKind >= 100) {
        DropDeathCoins(*u);
        for (RadarMarker& marker : gRadarMarkers) {
            if (marker.unit != unit) continue;
            marker.markerKind = 0;
            marker.value = 0;
            marker.unit = -1;
        }
        u->behaviourType = UnitTypeSinkingHull;
        u->stateTimer = 120;
    }
    return 0;
}

void UpdateUnitType99(int unit)
{
    UnitRecord* u = UnitAt(unit);
    if (!u) return;
    if (u->stateTimer % 3 == 0) SpawnParticleKind0(u->worldX, u->worldY);
    if (u->drawKind == UnitDrawKindTank) {
        u->velocityX *= 0.98;
        u->velocityY += 0.03;
    }
    if (u->drawKind >= 64 && u->drawKind <= 99 && u->drawKind != 93) {
        if (const UnitRecord* parent = UnitAt(u->parentUnit)) {
            u->velocityX = parent->velocityX;
            u->velocityY = parent->velocityY;
        }
        if (gStageNumber == 7) u->stateTimer = 0;
    }
    --u->stateTimer;
    u->worldX += u->velocityX;
    u->worldY += u->velocityY;
    UpdateProtectorWreck(unit);

    if (u->stateTimer >= 0) {
        if (u->stateTimer < 60 && u->wreckCarryKind > 0) GrabUnitWithShield(unit);
        return;
    }
    SpawnDeathExplosionSlot(u->worldX, u->worldY, u->heading);
    DropDeathCoins(*u);
    ResetUnit(unit);
}

void FinishDeathsPutOffForEvent()
{
    for (int i = 0; i < kUnitCount; ++i) {
        if (gEventRequest) return; // a death asked for another scene: the rest wait for that one's end
        UnitRecord& u = gUnits[i];
        if (u.alive == 0 || u.deathMarker != kDeathMarkerAfterEvent) continue;
        u.deathMarker = 0;
        if (u.hitPoints <= 0) DestroyUnit(i, 1);
    }
}

void ExplodeAtPoint(double x, double y, double angle)
{
    SpawnDeathExplosionSlot(x, y, angle);
    SpawnEffectType25(x, y, AngleToPoint(x, y, gPlayer.worldX, gPlayer.worldY));
    SpawnShardBurst(x, y);
    KitPlaySound(gSeSplashone, SoundPlayTypeBackground, 1);

    // The flash goes into the next slot as it stands: the slot is not cleared first.
    EffectSlot& flash = gEffectSlots[NextEffectRingSlot()];
    flash.worldX = x;
    flash.worldY = y;
    flash.scale = 1.0;
    flash.timer = 20;
    flash.alphaParam = 31;
    flash.effectType = EffectTypeFlash;
    AdvanceEffectSlotRing();
}

// ---- knock-backs -------------------------------------------------------------------------------------------

void AddKnockback(int unit, int strength, double angle)
{
    const UnitRecord* u = UnitAt(unit);
    if (!u || u->drawKind > 60) return;
    UnitKnockback& k = gKnockbacks[gKnockbackNext % kKnockbackCount];
    k.pushX = std::cos(angle) * strength;
    k.pushY = std::sin(angle) * strength;
    k.unit = uint8_t(unit);
    k.framesLeft = 20;
    gKnockbackNext = uint8_t((gKnockbackNext + 1) % kKnockbackCount);
}

void ApplyKnockbacks()
{
    for (UnitKnockback& k : gKnockbacks) {
        if (k.framesLeft == 0) continue;
        const bool last = k.framesLeft == 1;
        --k.framesLeft;
        k.pushX *= 0.8;
        k.pushY *= 0.8;
        // The entry keeps pushing its record even if the record was freed and taken again meanwhile.
        if (UnitRecord* u = UnitAt(k.unit)) {
            u->worldX += k.pushX;
            u->worldY += k.pushY;
        }
        if (last) k = UnitKnockback{};
    }
}
