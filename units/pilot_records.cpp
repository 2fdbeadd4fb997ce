// The pool of pilot records: the extra state of rivals and of the wisp types that carry one, linked from a
// unit's pilotIndex, and the ring of dash marks that rivals leave behind.
#include "units/units.h"

PilotRecord gPilots[kPilotCount];
DashMark gDashMarks[kDashMarkCount];
uint8_t gDashMarkNext;

void ResetPilotRecord(int pilot)
{
    if (!IsPilotIndex(pilot)) return;
    PilotRecord& p = gPilots[pilot];
    const double keptSwingBase = p.swingBaseAngle; // the swing's base angle survives a reset
    p = PilotRecord{};
    p.swingBaseAngle = keptSwingBase;
    p.dodgeSide = 1;
    p.rivalId = -1;
    p.swingTimer = 1;
    p.ownerUnit = -1;
    p.spriteImage = -1;
}

void ResetAllPilotRecords()
{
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
        gPilots[i].hitPoints = 0;
        gUnits[unit].pilotIndex = int8_t(i);
        return i;
    }
    return -1;
}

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
    if (IsPilotIndex(pilot) && gPilots[pilot].chargeTimer == 0) gPilots[pilot].chargeTimer = 1;
}

void ClearRecord1PilotState()
{
    if (!IsPilotIndex(gUnits[1].pilotIndex)) return;
    PilotRecord& p = gPilots[gUnits[1].pilotIndex];
    p.swingTimer = 0;
    p.chargeTimer = 0;
}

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
    for (DashMark& mark : gDashMarks) mark.life = 0;
    gDashMarkNext = 0;
}
