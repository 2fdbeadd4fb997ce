// The pool of pilot records: the extra state of rivals and of the wisp types that carry one, linked from a
// unit's pilotIndex, the ring of dash marks that rivals leave behind, and the pilot sprite tables with the
// small sprite steps of the event scenes.
#include "units/units_local.h"

#include "fx/effects.h"
#include "services/services.h"

// A record with ownerUnit −1 is free. AttachPilotRecord takes the first free one in index order.
PilotRecord gPilots[kPilotCount];
DashMark gDashMarks[kDashMarkCount];
// This is the ring index for the next dash mark. It is reset by ResetAllPilotRecords and
// ClearDashMarks.
uint8_t gDashMarkNext;
// Each sprite set has three phase frames in both tables. The moving table also holds six flash
// frames per set, starting at kPilotFlashSpriteBase.
ImageHandle gPilotFacingSprites[kPilotFacingSpriteCount];
ImageHandle gPilotMovingSprites[kPilotMovingSpriteCount];
uint8_t gPilotSpritePhase;

namespace {

// A set out of range, such as −1, falls back to set 0.
int SpriteSetIndex(int set) { return set >= 0 && set < kPilotSpriteSets ? set : 0; }

ImageHandle PilotFlashFrame(int set, int frame)
{
    // The frame is wrapped into 0–5 even when it is negative: −1 gives 5.
    return gPilotMovingSprites[kPilotFlashSpriteBase + SpriteSetIndex(set) * 6 + ((frame % 6) + 6) % 6];
}

ImageHandle PilotPhaseFrame(int set, int phase, bool moving)
{
    const int entry = SpriteSetIndex(set) * 3 + ((phase % 3) + 3) % 3;
    return moving ? gPilotMovingSprites[entry] : gPilotFacingSprites[entry];
}

} // namespace

void ResetPilotRecord(int pilot)
{
    if (!IsPilotIndex(pilot)) return;
    PilotRecord& p = gPilots[pilot];
    const double keptSwingBase = p.swingBaseAngle; // the swing's base angle survives a reset
    // The record is cleared to its value defaults, then its sentinel fields are restored, so a
    // reset record is free (owner −1).
    p = PilotRecord{};
    p.swingBaseAngle = keptSwingBase;
    p.dodgeSide = 1;
    p.rivalId = -1;
    p.swingTimer = 1;
    p.ownerUnit = -1;
    p.spriteImage = -1;
}

void AdvancePilotSpritePhase()
{
    // The phase cycles 0, 1, 2, matching the three phase frames per set.
    gPilotSpritePhase = uint8_t(gPilotSpritePhase >= 2 ? 0 : gPilotSpritePhase + 1);
}

void ResetAllPilotRecords()
{
    // The dash-mark index is rewound here, but the marks are only aged. ClearDashMarks wipes them.
    for (int i = 0; i < kPilotCount; ++i) ResetPilotRecord(i);
    gDashMarkNext = 0;
}

int AttachPilotRecord(int unit, int kind)
{
    if (!IsUnitIndex(unit)) return -1;
    for (int i = 0; i < kPilotCount; ++i) {
        if (gPilots[i].ownerUnit != -1) continue;
        ResetPilotRecord(i);
        gPilots[i].ownerUnit = unit;
        gPilots[i].pilotKind = uint8_t(kind);
        // An attached record starts with no barrier hit points, unlike BindPilotRecord.
        gPilots[i].hitPoints = 0;
        gUnits[unit].pilotIndex = int8_t(i);
        return i;
    }
    return -1;
}

// This takes the given index whoever owns it. It records the unit's hit points at binding and sets
// the barrier as both current and maximum.
void BindPilotRecord(int unit, int pilot, int barrier)
{
    if (!IsUnitIndex(unit) || !IsPilotIndex(pilot)) return;
    ResetPilotRecord(pilot);
    PilotRecord& p = gPilots[pilot];
    p.ownerUnit = unit;
    p.swingTimer = 0;
    p.countdown = 0;
    p.bindHitPoints = gUnits[unit].hitPoints;
    p.hitPoints = barrier;
    p.maxHitPoints = barrier;
    gUnits[unit].pilotIndex = int8_t(pilot);
}

int GetUnitPilotHitPoints(int unit)
{
    const UnitRecord* u = UnitAt(unit);
    // The result is −1 when the unit or its pilot record is missing.
    if (!u || !IsPilotIndex(u->pilotIndex)) return -1;
    return gPilots[u->pilotIndex].hitPoints;
}

int IsPilotIdle(int unit)
{
    const UnitRecord* u = UnitAt(unit);
    if (!u || !IsPilotIndex(u->pilotIndex)) return 0;
    const PilotRecord& p = gPilots[u->pilotIndex];
    return p.swingTimer == 0 && p.flashTimer <= 0 && p.recoilTimer <= 0 ? 1 : 0;
}

int IsPilotBusy(int unit)
{
    const UnitRecord* u = UnitAt(unit);
    if (!u || !IsPilotIndex(u->pilotIndex)) return 0;
    const PilotRecord& p = gPilots[u->pilotIndex];
    return p.poseCode > 0 || p.pilotKind > 0 ? 1 : 0;
}

void StartPilotCharge(int pilot)
{
    // A charge that is already running is not restarted.
    if (IsPilotIndex(pilot) && gPilots[pilot].chargeTimer == 0) gPilots[pilot].chargeTimer = 1;
}

void ClearRecord1PilotState()
{
    if (!IsPilotIndex(gUnits[1].pilotIndex)) return;
    PilotRecord& p = gPilots[gUnits[1].pilotIndex];
    p.swingTimer = 0;
    p.chargeTimer = 0;
}

// The countdown falls by 1 to a floor of 0. While the owner lives it is kept from running low:
// blinkMode 0 cycles 7, 6, 5, and a positive blinkMode cycles 11, 10, 9, 8. With a dead owner it
// runs down to 0.
int TickPilotCountdown(int pilot)
{
    if (!IsPilotIndex(pilot)) return 0;
    PilotRecord& p = gPilots[pilot];
    int c = p.countdown > 0 ? p.countdown - 1 : 0;
    const UnitRecord* owner = UnitAt(p.ownerUnit);
    if (owner && owner->hitPoints > 0) {
        if (c < 8 && p.blinkMode > 0) c = 11;
        else if (c < 5 && p.blinkMode == 0) c = 7;
    }
    p.countdown = uint8_t(c);
    return c;
}

void AgeDashMarks()
{
    for (DashMark& mark : gDashMarks)
        if (mark.life > 0) --mark.life;
}

void ClearDashMarks()
{
    for (DashMark& mark : gDashMarks) mark = DashMark{};
    gDashMarkNext = 0;
}

void DrawDashMarks()
{
    // Marks are placed relative to a point 400 left of and 300 above the camera centre.
    const double originX = gCameraCenterX - 400.0;
    const double originY = gCameraCenterY - 300.0;
    for (const DashMark& mark : gDashMarks) {
        if (mark.life == 0) continue;
        KitSetDrawBlendMode(BlendModeAdd, 10);
        // The zoom grows as a mark ages: life 21 gives 3.4 and life 1 gives 11.4. markKind & 7
        // picks one of eight images.
        DrawZoomedRotatedImage(TruncToInt(mark.worldX - originX), TruncToInt(mark.worldY - originY),
                               (22 - mark.life) * 0.4 + 3.0, 0.0, gExpColorImages[mark.markKind & 7], 0);
        KitSetDrawBlendMode(BlendModeNone, 0);
    }
}

// ---- the event scenes' pilot sprites ------------------------------------------------------------------------

void AnimatePilotSprite(int set, int pose)
{
    if (!IsPilotIndex(gUnits[0].pilotIndex)) return;
    PilotRecord& p = gPilots[gUnits[0].pilotIndex];
    // While flashing, record 0's pilot shows flash frames, one per 3 flashTimer counts. Otherwise
    // it shows set 1's phase frame, in the moving table when set is 1.
    if (p.flashTimer > 0) p.spriteImage = PilotFlashFrame(set, p.flashTimer / 3);
    else p.spriteImage = PilotPhaseFrame(1, gPilotSpritePhase, set == 1);
    p.spriteSide = uint8_t(pose);
}

int GetPilotSpriteFrame(int unit, int phase, int set, int moving)
{
    UnitRecord* u = UnitAt(unit);
    if (!u) return -1;
    // Each call uses up one animState count while the flash lasts.
    if (u->animState > 0) {
        --u->animState;
        return PilotFlashFrame(set, u->animState / 3);
    }
    return PilotPhaseFrame(set, phase, moving != 0);
}

void AnimatePilotFlash()
{
    UnitRecord& u = gUnits[1];
    // A running timer counts up to 42 and stops at 0. At 0 the next condition holds on every call,
    // so idle frames advance animState each time.
    if (u.stateTimer > 0 && ++u.stateTimer > 42) u.stateTimer = 0;
    if (u.stateTimer % 3 == 0) u.animState = uint8_t(u.animState >= 5 ? 0 : u.animState + 1);
    if (!IsPilotIndex(u.pilotIndex)) return;
    PilotRecord& p = gPilots[u.pilotIndex];
    // rivalId picks the set. A reset record's −1 falls back to set 0.
    p.spriteImage = PilotFlashFrame(p.rivalId, u.animState);
}
