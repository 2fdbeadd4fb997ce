// The steps of units/behaviour_shared.h that no one behaviour owns.
#include "units/behaviour_shared.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/services.h"

#include <algorithm>

void LaunchUncountedMissile(int unit, int launchKind, double x, double y, double heading, int shape)
{
    const int m = LaunchEnemyMissile(unit, launchKind, x, y, heading, shape);
    // A negative result or an index outside the missile table returns at once, leaving the
    // launcher's count and every missile untouched.
    if (m < 0 || m >= kEnemyMissileCount) return;
    UnitRecord* u = UnitAt(unit);
    // The give-back never takes the count below zero, and a missing unit record skips it while the
    // missile is still marked.
    if (u && u->missilesInFlight > 0) --u->missilesInFlight;
    gEnemyMissiles[m].uncounted = 1;
}

double ClampedTurn(double from, double to, double limit)
{
    // For example a difference of 0.3 with limit 0.1 gives 0.1, and -0.05 passes unchanged.
    return std::clamp(AngleDifference(from, to), -limit, limit);
}

double PlayerDistanceFrom(const UnitRecord& u)
{
    return PointDistance(gPlayer.worldX, gPlayer.worldY, u.worldX, u.worldY);
}
