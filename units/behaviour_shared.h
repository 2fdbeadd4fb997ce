// Steps the enemy behaviours of this folder share (not part of the folder's public header).
#pragma once

#include "units/units_local.h"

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
// A rival and its pilot record; the pilot is null when the index is outside the table or the unit has none.
struct RivalRecords {
    UnitRecord* unit;
    PilotRecord* pilot;
};
RivalRecords RivalRecordsOf(int unit);
// The angle from the unit to the player, and from the player to the unit.
double AngleToPlayerFrom(const UnitRecord& u);
double AngleFromPlayerTo(const UnitRecord& u);
// A missile that must not count against the launcher's limit: the launch counted it, so the count is given
// back and the missile marked so that its end does not give it back twice.
void LaunchUncountedMissile(int unit, int launchKind, double x, double y, double heading, int shape);
// The wrapped difference clamped to +-limit.
double ClampedTurn(double from, double to, double limit);
// The distance from the player to the unit.
double PlayerDistanceFrom(const UnitRecord& u);

// ---- what the rival routines share beyond the public framework ----------------------------------------------

// The frame of a sprite set (clamped to the tables) for the current animation phase, and its flash frames.
ImageHandle PilotFacingSprite(int set);
ImageHandle PilotMovingSprite(int set);
ImageHandle PilotFlashSprite(int set, int frame);
// Steps of the pilot step that a rival with a pilot step of its own runs too.
void PushRivalDashMark(const UnitRecord& u, const PilotRecord& p);
void StepRivalDashTrail(const UnitRecord& u, PilotRecord& p, int trailMark);
void StepRivalChargedRush(UnitRecord& u, PilotRecord& p, int chargeLength);
// The pending dodge and its turn; mayStart lets the player's shield start one, awayFromGrabPoint turns the
// rival away from a nearby grab point instead of to its side.
void StepRivalDodge(int unit, int dodgeDelay, bool mayStart, bool awayFromGrabPoint);
// The slow motion while the thrown rival shield passes the player.
void StepRivalShieldSlowMotion();
// The free flight of the hunting flight (pilotKind 0) toward the steer point at angle a, diff away from the
// heading: the lunge out of a hard turn, the aligned run that turns into sweepState after 103 counts, or the
// turning volley; then the heading's clamped turn. The caller moves the rival.
void StepRivalFreeFlight(int unit, double a, double diff, uint8_t sweepState);
// A rival with a floating shield (stages 4, 6 and 8): 1000 hit points, a stage target of class 41, in its
// first AI state, its companion as its parent record.
void PlaceShieldRival(int rival, int companion, double x, double y, int type, int drawKind, double speed,
                      int sizeClass, int scoreValue);
// A rival's blade in its record: awake, still, off screen, untargetable, 9999 hit points, riding the rival.
void PlaceRivalBlade(int blade, int rival, int type, int slotClass, int typeParam, int drawKind);
// The companion that rides a rival's shield (type 93), in its fixed record beside the rival.
void PlaceRivalCompanion(int companion, int rival, double x, double y, int drawKind, int hitPoints, int typeParam,
                         int targetClass);
