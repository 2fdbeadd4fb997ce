// Inside the effect subsystem: what the enemy missiles' pool, their guidance kinds and their drawing share.
#pragma once

#include "fx/effects.h"

// Wraps an angle into [-3.1415926, 3.1415926] by whole turns of 6.2831852.
double WrapMissileAngle(double angle);
// The launcher's missilesInFlight given back for a missile that ends (nothing for an uncounted one).
void ReturnMissileToLauncher(const EnemyMissile& m);
// Squared distance truncated, 100000000 when either difference exceeds 10000.
int32_t ClippedDistanceSquared(double x1, double y1, double x2, double y2);

// The shared steps of the guidance kinds.
double HeadingErrorTo(double tx, double ty, double x, double y, double heading);
double StepMissileTurnRate(double error, double rate, double limit, double step);
int ChooseCruiseGuidance();
int MapToApproachGuidance(int kind);
// Each returns 1 when the missile was exploded or cleared, so that the calling step ends.
int CheckMissileMiss(int missile, double error);
int CheckInterceptWindow(int missile, int leadFrames, double error);
void MarkMissileAvoided(int missile, int straight);
void GuideMissileCoast(int missile, double error);
void StepLoopManeuver(int missile, double error);
// The lead in frames on a target d away that the missile closes on by c a frame: 0 when it never closes.
int MissileLeadFrames(double d, double closing);

// The kind steps; kind is the value the step tests (an approach kind runs its cruise step with its own value).
void GuideMissileBasic(int missile, int kind);
void GuideMissileLoop(int missile);
void GuideMissileIntercept(int missile, int kind);
void GuideMissileBurstIntercept(int missile, int kind);
void GuideMissileToUnitZero(int missile);
void GuideMissileSplitter(int missile);
void GuideMissileCarrier(int missile);
void GuideMissileCurvingPair(int missile);
void GuideMissileFinalRun(int missile);
void GuideMissileApproach(int missile, int kind);
void GuideMissileLaunch(int missile);
void GuideMissileAcquire(int missile);
void GuideMissileLaunchFast(int missile);
void GuideMissileLaunchSlow(int missile);
void GuideMissileDrift(int missile);

// The warning arrow of one listed missile: its strength after the direction falloff and its scale.
struct WarningArrow {
    int strength; // the blend parameter; the arrow is not drawn at 3000 px or more (strength -1)
    double scale;
};
WarningArrow WarningArrowFor(const EnemyMissile& m);
