// Lead aim: how many frames a shot needs to meet the player, who is assumed to keep the velocity of the last
// movement step, and the aim angles built on it. Darkness makes several of them lead the player less.
#include "fx/effects.h"
#include "player/player.h"
#include "services/services.h"
#include "units/units.h"

#include <cmath>

namespace {

// Frames of lead the darkness takes away: none in the light, one in dim light, two in deep darkness.
int DarknessLeadCut()
{
    if (gDarknessLevel == 0) return 0;
    return gDarknessLevel <= 40 ? 1 : 2;
}

// d1 / c to the nearest frame, halves going up; a shot that never closes in leads by nothing.
int LeadTime(double sx, double sy, double speed, double px, double py, double nx, double ny)
{
    const double d1 = PointDistance(px, py, sx, sy);
    const double d2 = PointDistance(nx, ny, sx, sy);
    const double c = d1 - d2 + speed;
    if (c <= 0.0) return 0;
    // A closing speed just above zero would put the quotient past the int range; it is held there.
    return TruncToInt(d1 * 8.0 / c * 0.125 + 0.5);
}

int LeadTimeToPlayer(double x, double y, double speed)
{
    return LeadTime(x, y, speed, gPlayer.worldX, gPlayer.worldY, gPlayerLeadPoint[0], gPlayerLeadPoint[1]);
}

// The angle from (x, y) toward the player's position f frames ahead. f is kept as a double: a held lead
// time minus a lead could leave the int range.
double AngleToPlayerAhead(double f, double x, double y)
{
    const double ax = gPlayer.worldX + f * gPlayerVelocity[0];
    const double ay = gPlayer.worldY + f * gPlayerVelocity[1];
    return AngleToPoint(ax, ay, x, y);
}

} // namespace

int FramesToIntercept(double shooterX, double shooterY, double speed, double targetX, double targetY,
                      double targetNextX, double targetNextY)
{
    return LeadTime(shooterX, shooterY, speed, targetX, targetY, targetNextX, targetNextY);
}

int FramesToInterceptRadius90(double unitX, double unitY, double playerX, double playerY, double playerNextX,
                              double playerNextY)
{
    const double a = PointDistance(playerX, playerY, unitX, unitY) - 90.0;
    const double b = PointDistance(playerNextX, playerNextY, unitX, unitY) - 90.0;
    if (a < 0.0) return 0;
    if (b < 0.0) return 1;
    if (a - b <= 0.0) return 9999;
    // A closing step of a hair would overflow the int; it is held at the range's end.
    return TruncToInt(a * 8.0 / (a - b) * 0.125 + 0.5);
}

int FramesForUnitToReachPlayer(int unit)
{
    const UnitRecord* u = UnitAt(unit);
    if (!u) return 9999;
    return FramesToInterceptRadius90(u->worldX, u->worldY, gPlayer.worldX, gPlayer.worldY, gPlayerLeadPoint[0],
                                     gPlayerLeadPoint[1]);
}

double LeadAngleForUnitShot(int leadFrames, double x, double y, double speed)
{
    const double f = double(LeadTimeToPlayer(x, y, speed)) - DarknessLeadCut() - leadFrames;
    return AngleToPlayerAhead(f, x, y);
}

double LeadAngleForBullet(double x, double y)
{
    // Only the base speed: a shot's own extra speed is left out of the lead.
    const double f = double(LeadTimeToPlayer(x, y, gBulletSpeedBonus)) - DarknessLeadCut() - 2;
    return AngleToPlayerAhead(f, x, y);
}

double LeadAngleAtPlayer(int leadFrames, double x, double y, double speed)
{
    const double f = double(LeadTimeToPlayer(x, y, speed)) - leadFrames;
    return AngleToPlayerAhead(f, x, y);
}

double AngleToPlayerLeadPoint(int frames, double x, double y)
{
    const int f = gDarknessLevel != 0 ? TruncToInt(frames * 0.8) : frames;
    return AngleToPlayerAhead(f, x, y);
}
