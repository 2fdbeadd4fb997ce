// Steps the enemy behaviours of this folder share (not part of the folder's public header).
#pragma once

#include "units/units.h"

// The wrapped difference from the unit's heading toward its goal (homeX, homeY).
double DifferenceTowardHome(const UnitRecord& u);
// Moves the unit speed pixels along its heading.
void MoveAlongHeading(UnitRecord& u);
// One tick of the aimed burst: up to five shots at the lead angle while it lies within 0.25 rad of the
// heading, then six quiet ticks (typeValue 60 counted down by tens).
void FireAimedBurstTick(int unit);
// The missile-aim counter of the wisp fighters (wreckCarryKind) for a goal difference d, and the volley it
// launches at 40.
void RunWispMissileAim(int unit, double d);
// The pilot record of a unit, or null when it has none.
PilotRecord* PilotOf(const UnitRecord& u);
// A missile that must not count against the launcher's limit: the launch counted it, so the count is given
// back and the missile marked so that its end does not give it back twice.
void LaunchUncountedMissile(int unit, int launchKind, double x, double y, double heading, int shape);
// The wrapped difference clamped to +-limit.
double ClampedTurn(double from, double to, double limit);
