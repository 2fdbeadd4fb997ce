// RADIUS: the hit-and-run attacker. It circles the player, cuts in on a tangent of a 200 px circle, fires a
// short line of bullets and vanishes in a flash; it slides backward out of reach when the player tracks it,
// and on the later stages one RADIUS's shot calls the others into a volley. A blade record may sit in the
// slot just before it; the RADIUS keeps it 60 px ahead along its aim.
#include "units/behaviour_shared.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"

#include <algorithm>
#include <cmath>

// RunRadiusVolley writes its aim here. MoveRadius opens or closes each blade by how far its unit's
// aim lies from this angle.
double gRadiusBladeAngle;
// When nonzero, volley shots go through FireRadiusShot, which is difficulty-gated and alerts
// others. When zero, they fire a trio and vanish at once.
uint8_t gRadiusVolleyShots;

namespace {

// The states live in the variant byte. A negative stateTimer, and a negative speed, are handled
// before these states apply.
constexpr int kStateCircling = 0;
constexpr int kStateAttack = 1;
constexpr int kStateEvasion = 2;
constexpr int kStateVolley = 10;
constexpr int kStateEscort = 44;
constexpr int kStateAlerted = 64;
constexpr int kStateGuard = 88;
constexpr int kStateFlyIn = 94;

constexpr int kBladeSlotClass = 7;
// The timer wraps after 167, so the cycle is 168 frames. Values below 0 belong to the opening
// turn.
constexpr int kTimerLast = 167;

// Turns the facing toward the aim by at most `limit`; true when it now lies on the aim.
bool TurnFacingToAim(UnitRecord& u, double limit)
{
    // For this type turnRate holds the aim angle, which AimRadius writes there, and steerTargetX
    // is the facing. With an error of 0.5 and a limit of 0.2, the facing moves 0.2 and the result
    // is false.
    const double error = AngleDifference(u.steerTargetX, u.turnRate);
    u.steerTargetY = error;
    if (std::fabs(error) <= limit) {
        u.steerTargetX = u.turnRate;
        return true;
    }
    u.steerTargetX += error > 0.0 ? limit : -limit;
    return false;
}

// 1 frame of lead lost in a dim zone, 2 in a dark one.
int DarknessCorrection()
{
    if (gDarknessLevel > 40) return 2;
    if (gDarknessLevel >= 1) return 1;
    return 0;
}

// The angle toward the player's position n frames ahead, n from the closing speed over the lead point.
double PredictedPlayerAngle(const UnitRecord& u, double extra, int less)
{
    // n is about d over the closing distance. With d = 300 and the lead point 280 away (no
    // extras), the denominator is 20 and n = 15, minus less and the darkness frames.
    const double d = PlayerDistanceFrom(u);
    const double ahead = PointDistance(gPlayerLeadPoint[0], gPlayerLeadPoint[1], u.worldX, u.worldY);
    const double denominator = d - ahead + extra + gBulletSpeedBonus;
    int n = -less - DarknessCorrection();
    // A player not closing in (a zero closing speed included) gets no lead: the division has no meaning there.
    if (denominator > 0.0) n += TruncToInt(d * 8.0 / denominator * 0.125 + 0.5);
    return AngleToPoint(gPlayer.worldX + n * gPlayerVelocity[0], gPlayer.worldY + n * gPlayerVelocity[1], u.worldX,
                        u.worldY);
}

void FlashAndSound(double x, double y)
{
    SpawnEffectType17(0, x, y);
    PlayRadiusSound();
}

// The line of three, the unit's flash and its vanishing.
void FireTrioAndVanish(int unit)
{
    UnitRecord& u = gUnits[unit];
    // The position and aim are taken first, because VanishRadius resets the unit before the flash
    // is placed.
    const double x = u.worldX, y = u.worldY, angle = u.steerTargetX;
    FireBulletTrio(3, 0, x, y, angle);
    VanishRadius(unit, angle);
    FlashAndSound(x, y);
}

// Step 1: the slide after a push; the state machine waits until it ends.
void RunSlide(int unit)
{
    UnitRecord& u = gUnits[unit];
    // While sliding, the aim is refreshed every frame, and the facing turns toward it by at most
    // 0.2.
    AimRadius(unit);
    TurnFacingToAim(u, 0.2);
    // From −12 the speed shrinks by 8% per frame and passes −0.05 after about 66 frames.
    u.speed *= 0.92;
    u.worldX -= u.speed * std::cos(u.heading);
    u.worldY -= u.speed * std::sin(u.heading);
    if (u.speed <= -0.05) return;
    // A positive speed ends the slide in UpdateUnitType17.
    u.speed = 1.0;
    // At the end of the slide the unit fires and vanishes only if it is on screen with its facing
    // within about 0.64 rad of the aim. Otherwise it resumes its state at speed 1.
    if (u.onScreen && std::cos(u.steerTargetX - u.turnRate) > 0.8) {
        AimRadius(unit);
        u.steerTargetX = u.turnRate;
        FireTrioAndVanish(unit);
    }
}

// Step 4: the opening turn of an attack (t below 0).
void RunOpeningTurn(int unit, int t)
{
    UnitRecord& u = gUnits[unit];
    if (t < -20) {
        // Up to t = −21 the unit swings 0.1 per frame, even records one way and odd records the
        // other. After that its speed decays to a floor of 2.
        u.heading += unit % 2 == 0 ? 0.1 : -0.1;
    } else {
        u.speed = std::max(u.speed * 0.9, 2.0);
    }
    // At −12, a facing more than 1.65 off the lead is moved to 1.65 from the direct player angle
    // on that side. From −11 the lead is tracked at 0.15 per frame.
    if (t == -12) {
        const double lead = LeadAngleForRadius(unit);
        const double error = AngleDifference(u.steerTargetX, lead);
        if (error > 1.65) u.steerTargetX = AngleToPlayerFrom(u) - 1.65;
        else if (error < -1.65) u.steerTargetX = AngleToPlayerFrom(u) + 1.65;
    } else if (t >= -11) {
        u.turnRate = LeadAngleForRadius(unit);
        TurnFacingToAim(u, 0.15);
    }
    MoveRadius(unit);
}

// Step 7: the dodge; true while it takes the frame.
bool RunDodge(int unit)
{
    UnitRecord& u = gUnits[unit];
    // An aiCounter of 0 means no dodge is running.
    if (u.aiCounter == 0) return false;
    const int s = gStageCounters[5];
    const int c = ++u.aiCounter;
    // At s + 100 the dodge ends and the unit goes back to circling, but this frame still moves.
    if (c >= s + 100) {
        u.aiCounter = 0;
        u.variant = kStateCircling;
    }
    // There are two kicks, at s + 2 and s + 44. Each flips the pilot's side and throws the heading
    // 1.2 off the line to the player, at a speed of at least 6.
    if (c == s + 2 || c == s + 44) {
        PilotRecord* p = PilotOf(u);
        int side = 1;
        if (p) {
            p->dodgeSide = int8_t(-p->dodgeSide);
            side = p->dodgeSide;
        }
        u.heading = AngleToPoint(u.worldX, u.worldY, gPlayer.worldX, gPlayer.worldY) + side * 1.2;
        u.speed = std::max(u.speed, 6.0);
        AimRadius(unit);
    }
    if (c > s + 84) u.speed *= 0.99;
    // Before s + 2 the dodge leaves the frame to the normal states.
    if (c < s + 2) return false;
    MoveRadius(unit);
    if (u.speed > 4.0) TurnFacingToAim(u, 0.1);
    return true;
}

void RunCircling(int unit, int t)
{
    UnitRecord& u = gUnits[unit];
    const double d = PlayerDistanceFrom(u);
    u.steerTargetX = AngleToPlayerFrom(u);
    // Within each 42-frame round, frames 35–41 brake by 20%. An even frame within 120 units
    // instead steps the timer back by 2, which holds it in that window, and multiplies the speed
    // by 1.27. Frames 0–9 add 0.1 speed.
    const int a = t % 42;
    if (a > 34) {
        if (t % 2 == 0 && d < 120.0) {
            u.stateTimer -= 2;
            u.speed *= 1.27;
        } else {
            u.speed *= 0.8;
        }
    } else if (a < 10) {
        u.speed += 0.1;
    }
    if (a != 1) return;
    // At frame 1 the legs alternate: follow the flight angle at speed 6, or cross the player line
    // at speed 7 on the old dodge side, which then flips.
    u.wreckCarryKind ^= 1;
    if (u.wreckCarryKind == 0) {
        u.heading = gFlightAngle;
        u.speed = 6.0;
    } else {
        PilotRecord* p = PilotOf(u);
        int oldSide = 1;
        if (p) {
            oldSide = p->dodgeSide;
            p->dodgeSide = int8_t(-p->dodgeSide);
        }
        u.heading = AngleToPlayerFrom(u) + oldSide * kGamePi / 2.0;
        u.speed = 7.0;
    }
    // Lower difficulty slows the leg: index 0 takes 1.5 off, so 6 becomes 4.5. Index 3 takes
    // nothing off.
    u.speed -= (3 - GetDifficultyIndex()) * 0.5;
    if (d < 220.0) {
        u.variant = kStateAttack;
        // The timer restarts at −34, so the attack begins with the opening turn.
        u.stateTimer = -34;
    }
}

// The attack; false when the unit vanished.
bool RunAttack(int unit, int t)
{
    UnitRecord& u = gUnits[unit];
    const double d = PlayerDistanceFrom(u);
    if (t == 1) {
        u.speed = 4.0;
        AimRadius(unit);
        // The low bit of wreckCarryKind picks the side of the 200 px circle. At d = 400, acos(0.5)
        // is π/3, so the heading runs π/6 off the player line.
        const int side = 1 - 2 * (u.wreckCarryKind & 1);
        // Whole pixels decide the branch: between 199 and 200 px the tangent's cosine would pass 1.
        if (d >= 200.0) u.heading = AngleToPlayerFrom(u) + side * (kGamePi / 2.0 - std::acos(200.0 / d));
        else u.heading = AngleToPoint(u.worldX, u.worldY, gPlayer.worldX, gPlayer.worldY) + 0.2 * side;
        u.wreckCarryKind ^= 1;
    }
    // From speed 4 at t = 1, eleven frames of +0.4 reach 8.4.
    if (t < 12) u.speed += 0.4;
    // From frame 40 the unit brakes by 1 per frame down to 0, re-aiming once at 40.
    if (t > 39 && t < 80) {
        u.speed = std::max(u.speed - 1.0, 0.0);
        if (t == 40) AimRadius(unit);
    }
    // Every third frame before 80, the unit breaks off into evasion when closer than 100.
    if (t < 80 && t % 3 == 1 && d < 100.0) {
        StartRadiusEvasion(unit);
        return true;
    }
    if (t == 80) {
        u.speed *= 0.99;
        AimRadius(unit);
        // The shot needs the aim within about 0.28 rad of the facing (cos 0.96). If not, the timer
        // is stepped back so frame 80 repeats, and the unit turns away at speed 8.
        if (std::cos(u.turnRate - u.steerTargetX) > 0.96) {
            u.steerTargetX = u.turnRate;
            FireRadiusShot(unit, u.worldX, u.worldY, u.steerTargetX, 3);
            // FireRadiusShot can skip its shot by difficulty. Only a vanished unit ends the frame
            // here.
            if (u.alive == 0) return false;
        } else {
            u.stateTimer -= 1;
            TurnFacingToAim(u, 0.2);
            u.speed = 8.0;
            u.heading += kGamePi + TurnSignTowardPlayer(unit, u.heading);
        }
    }
    if (t > 90) {
        // After frame 90 the timer runs 5 per frame, so it reaches the wrap in about 16 frames and
        // a new pass starts at t = 1.
        u.stateTimer += 4;
        u.speed *= 0.99;
    }
    if (u.speed > 4.0 && t < 80) TurnFacingToAim(u, 0.3);
    return true;
}

bool RunEvasion(int unit, int t)
{
    UnitRecord& u = gUnits[unit];
    // Frame 1 throws the unit 60 px across the flight line at speed 16, and jumps the timer to 30,
    // skipping frames 2 to 29.
    if (t == 1) {
        u.speed = 16.0;
        const double along = gFlightAngle + TurnSignTowardPlayer(unit, u.heading) * kGamePi / 2.0;
        PushRadius(unit, u.worldX + 60.0 * std::cos(along), u.worldY + 60.0 * std::sin(along));
        u.stateTimer = 30;
    }
    u.speed *= 0.9;
    // At 40 the side is stored in typeDouble. Frames 41–79 curve the heading by 0.05 per frame,
    // with an extra 0.25 per frame up to 49.
    if (t == 40) {
        u.typeDouble = TurnSignTowardPlayer(unit, u.heading);
        u.steerTargetX = AngleToPlayerFrom(u);
        u.speed = 9.0;
    }
    if (t > 40 && t < 80) {
        u.heading -= u.typeDouble * 0.05;
        if (t < 50) u.heading -= 0.25 * u.typeDouble;
        u.steerTargetX = AngleToPlayerFrom(u);
    }
    if (t == 80) {
        u.steerTargetX = LeadAngleForUnitShot(3, u.worldX, u.worldY, gBulletSpeedBonus);
        FireRadiusShot(unit, u.worldX, u.worldY, u.steerTargetX, 3);
        if (u.alive == 0) return false;
        u.speed = 0.0;
    }
    // The return to circling comes at frame 100 at index 0, and at 88 at index 3.
    if (t == (25 - GetDifficultyIndex()) * 4) {
        u.variant = kStateCircling;
        u.stateTimer = 0;
    }
    return true;
}

void RunEscort(UnitRecord& u)
{
    u.heading = AngleToPlayerFrom(u);
    u.speed = 6.0;
    // Escorting clears any dodge. Within 200 px the unit copies the player's flight and counts
    // auxTimer.
    u.aiCounter = 0;
    if (PlayerDistanceFrom(u) < 200.0) {
        ++u.auxTimer;
        u.speed = gFlightSpeed;
        u.heading = gFlightAngle;
    }
    // For the first 17 counted frames the facing spins. After that it settles toward π/2 by at
    // most 0.05 per frame.
    if (u.auxTimer < 17) u.steerTargetX += 0.6911504;
    else u.steerTargetX += ClampedTurn(u.steerTargetX, kGamePi / 2.0, 0.05);
}

void RunAlerted(int unit)
{
    UnitRecord& u = gUnits[unit];
    ++u.auxTimer;
    // For the first 39 frames the unit turns by the ±0.03 that AlertOtherRadius chose toward the
    // firer.
    if (u.auxTimer < 40) u.heading += u.turnRate;
    // From 185 it slows by 0.2 per frame, and at 205 the volley starts.
    if (u.auxTimer > 184) u.speed -= 0.2;
    if (u.auxTimer == 205) StartRadiusVolley(unit);
}

void RunGuard(int unit, int t)
{
    UnitRecord& u = gUnits[unit];
    const UnitRecord* g = UnitAt(u.parentUnit);
    // Without a parent record the guard just waits. With one, it copies the parent's course every
    // 16 frames.
    if (g) {
        if (t % 16 == 0) {
            u.heading = g->heading;
            u.speed = g->speed;
            u.steerTargetX = g->steerTargetX;
        }
        // Beyond 200 px the guard heads at speed 8 for a point 150 px from the parent, at an angle
        // equal to its own record index in radians.
        if (PointDistance(g->worldX, g->worldY, u.worldX, u.worldY) > 200.0) {
            u.heading = AngleToPoint(g->worldX + 150.0 * std::cos(double(unit)), g->worldY + 150.0 * std::sin(double(unit)),
                                     u.worldX, u.worldY);
            u.speed = 8.0;
        }
    }
    // Once seen, a guard starts circling.
    if (u.onScreen) u.variant = kStateCircling;
}

} // namespace

// ---- spawning -----------------------------------------------------------------------------------------------

int SpawnUnitType17(double x, double y, double heading)
{
    const int i = FindFreeUnit(21);
    if (i < 0) return -1;
    ResetUnit(i);
    // Without a free pilot record the spawn fails, and the taken unit record is reset again.
    if (AttachPilotRecord(i, 0) < 0) {
        ResetUnit(i);
        return -1;
    }
    // A blade in the slot before the unit is tied to it: it gets 9999 hit points, cannot be
    // targeted, is drawn as a bayonet, and is positioned by MoveRadius.
    if (i >= 1 && gUnits[i - 1].slotClass == kBladeSlotClass) {
        UnitRecord& b = gUnits[i - 1];
        b.hitPoints = 9999;
        b.drawLayer = 1;
        b.speed = 0.0;
        b.typeParam = 24;
        b.parentUnit = int8_t(i);
        b.variant = 0;
        b.targetable = 0;
        b.alive = 1;
        b.kindFlag = 5;
        b.drawKind = UnitDrawKindBayonet;
    }
    UnitRecord& u = gUnits[i];
    u.alive = 1;
    u.onScreen = 0;
    // A timer of −54 makes the unit start with the opening turn.
    u.stateTimer = -54;
    u.kindFlag = 0;
    u.targetClass = 0;
    u.drawKind = UnitDrawKindRadius;
    u.behaviourType = UnitTypeRadius;
    u.spawnMark = 0;
    u.historyEnabled = 1;
    u.heading = heading;
    u.worldX = x;
    u.worldY = y;
    u.variant = 0;
    u.typeParam = 12;
    u.hitPoints = 80;
    u.animState = 0;
    // The owner is record 1. When record 1's hit points reach 0, UpdateUnitType17 destroys this
    // unit on its next third-frame check.
    u.parentUnit = 1;
    // The facing starts opposite the heading.
    u.steerTargetX = heading + kGamePi;
    u.speed = 8.0;
    FillUnitHistory(i);
    u.slotClass = 21;
    return i;
}

int SummonUnitType17(double x, double y)
{
    const int i = SpawnUnitType17(x, y, AngleToPoint(gPlayer.worldX, gPlayer.worldY, x, y));
    if (i < 0) return -1;
    UnitRecord& u = gUnits[i];
    const UnitRecord& from = gUnits[1];
    // A summoned unit has doubled hit points, 160, saturated.
    u.hitPoints = SaturateHitPoints(u.hitPoints * 2);
    u.variant = kStateFlyIn;
    u.heading = AngleToPoint(x, y, from.worldX, from.worldY);
    u.speed = 12.0;
    u.spawnMark = 1;
    u.steerTargetX = AngleToPlayerFrom(u);
    // Seen flying out of record 1: 25 steps along the way, each left in the position history.
    const double stepX = (x - from.worldX) * 0.04;
    const double stepY = (y - from.worldY) * 0.04;
    u.worldX = from.worldX;
    u.worldY = from.worldY;
    for (int k = 0; k < 25; ++k) {
        u.worldX += stepX;
        u.worldY += stepY;
        ShiftUnitHistory(i);
    }
    return i;
}

// ---- the routines -------------------------------------------------------------------------------------------

void MoveRadius(int unit)
{
    UnitRecord& u = gUnits[unit];
    MoveAlongHeading(u);
    // The first record has nothing before it to carry.
    if (unit < 1 || gUnits[unit - 1].slotClass != kBladeSlotClass) return;
    UnitRecord& blade = gUnits[unit - 1];
    // The blade rides 60 px ahead along the facing, not the heading.
    blade.worldX = u.worldX + 60.0 * std::cos(u.steerTargetX);
    blade.worldY = u.worldY + 60.0 * std::sin(u.steerTargetX);
    // When the facing is more than about 0.64 rad (cos 0.8) from the volley aim, the blade closes
    // (animState 0) and steerTargetY gets a value between 0.5 and 1.0. Otherwise animState is 5.
    const double c = std::cos(gRadiusBladeAngle - u.steerTargetX);
    if (c < 0.8) {
        blade.animState = 0;
        blade.steerTargetY = std::max(0.3, c) + 0.2;
    } else {
        blade.animState = 5;
    }
}

void AimRadius(int unit)
{
    UnitRecord& u = gUnits[unit];
    // The extra closing term is (alive − 1)·0.25, which is 0 for alive = 1. Three frames of lead
    // are taken off.
    u.turnRate = PredictedPlayerAngle(u, (u.alive - 1) * 0.25, 3);
}

double LeadAngleForRadius(int unit)
{
    const UnitRecord& u = gUnits[unit];
    // A circling unit aims straight at the player, with no lead.
    if (u.variant == 0) return AngleToPlayerFrom(u);
    return PredictedPlayerAngle(u, 0.0, 1);
}

void FireRadiusShot(int unit, double x, double y, double angle, int preAdvance)
{
    UnitRecord& u = gUnits[unit];
    ++u.animState;
    // animState counts attempts. At index 0 only every fourth attempt fires, and at index 3 every
    // attempt does. A skipped shot leaves the unit in place.
    if (GetDifficultyIndex() < u.animState % 4 || !gEnemyFireEnabled) return;
    const int extra = TruncToInt((u.alive - 1) * 0.5);
    // Pre-advances of 3, 5 and 7 spread the three bullets into a short line.
    FireEnemyBullet(preAdvance, extra, x, y, angle, 0);
    FireEnemyBullet(preAdvance + 2, extra, x, y, angle, 0);
    FireEnemyBullet(preAdvance + 4, extra, x, y, angle, 0);
    AlertOtherRadius(unit);
    FlashAndSound(x, y);
    VanishRadius(unit, angle);
}

void VanishRadius(int unit, double angle)
{
    const UnitRecord& u = gUnits[unit];
    // The afterimage overwrites whatever holds the next effect slot. It lasts 64 frames and drifts
    // 12 px per step along the angle, truncated.
    EffectSlot& e = gEffectSlots[gEffectSlotNext];
    e = EffectSlot{};
    e.effectType = EffectTypeAfterimage;
    e.timer = 64;
    e.angle = angle;
    e.worldX = u.worldX;
    e.worldY = u.worldY;
    e.paramA = TruncToInt(12.0 * std::cos(angle));
    e.paramB = TruncToInt(12.0 * std::sin(angle));
    e.scale = 1.0;
    e.alphaParam = -1;
    AdvanceEffectSlotRing();
    // The unit record is reset only after its position has been copied into the effect.
    ResetUnit(unit);
}

void AlertOtherRadius(int unit)
{
    // Before stage 5 a shot alerts no one.
    if (gStageNumber < 5) return;
    const UnitRecord& from = gUnits[unit];
    // Only RADIUS units from record 5 upward that are live and on screen are alerted, never the
    // firer itself.
    for (int i = 5; i < kUnitCount; ++i) {
        UnitRecord& o = gUnits[i];
        if (i == unit || o.alive == 0 || !o.onScreen || o.behaviourType != UnitTypeRadius) continue;
        o.variant = kStateAlerted;
        o.auxTimer = 0;
        const double toFirer = AngleToPoint(from.worldX, from.worldY, o.worldX, o.worldY);
        o.turnRate = std::sin(toFirer - o.heading) >= 0.0 ? 0.03 : -0.03;
        o.speed = 6.0;
    }
}

void PushRadius(int unit, double x, double y)
{
    UnitRecord& u = gUnits[unit];
    // The push applies only to RADIUS units.
    if (u.behaviourType != UnitTypeRadius) return;
    u.heading = AngleToPoint(u.worldX, u.worldY, x, y);
    // The speed of −12 makes UpdateUnitType17 run the slide on the following frames.
    u.speed = -12.0;
    // The pushed unit dashes to the point in ten steps, each left in its history. Records 0 to 9 hold the
    // stage's boss and event units: a RADIUS's push must not carry them along.
    const double stepX = (x - u.worldX) * 0.1;
    const double stepY = (y - u.worldY) * 0.1;
    for (int k = 0; k < 10; ++k) {
        u.worldX += stepX;
        u.worldY += stepY;
        ShiftUnitHistory(unit);
    }
}

void StartRadiusEvasion(int unit)
{
    UnitRecord& u = gUnits[unit];
    u.variant = kStateEvasion;
    u.stateTimer = 0;
    const double a = AngleToPlayerFrom(u);
    // The heading lies halfway between the direction to the player and the flight angle.
    u.heading = a + AngleDifference(a, gFlightAngle) * 0.5;
    PushRadius(unit, u.worldX + 60.0 * std::cos(u.heading), u.worldY + 60.0 * std::sin(u.heading));
    const double d = PlayerDistanceFrom(u);
    // The speed is based on distance: at d = 160 it is 5, and from 180 px out it is 4, plus up to
    // 2 when the heading matches the flight angle.
    u.speed = std::max(4.0, (260.0 - d) * 0.05) + 2.0 * std::cos(u.heading - gFlightAngle);
}

void StartRadiusVolley(int unit)
{
    UnitRecord& u = gUnits[unit];
    u.stateTimer = 0;
    u.variant = kStateVolley;
    u.speed = 10.0;
    u.auxTimer = 0;
}

void RunRadiusVolley(int unit)
{
    UnitRecord& u = gUnits[unit];
    // The volley unit publishes its facing so that the blades compare against it.
    gRadiusBladeAngle = u.steerTargetX;
    // An auxTimer of 0 is the approach. From 1 upward it is a 24-frame cooldown before circling.
    if (u.auxTimer < 1) {
        // Closer than 150 px, the unit is pushed 150 px along the player's flight instead of
        // turning.
        if (PlayerDistanceFrom(u) < 150.0) {
            PushRadius(unit, u.worldX + 150.0 * std::cos(gFlightAngle), u.worldY + 150.0 * std::sin(gFlightAngle));
        } else {
            u.heading += ClampedTurn(u.heading, AngleToPlayerFrom(u), 0.05);
        }
        AimRadius(unit);
        const bool onAim = TurnFacingToAim(u, 0.2);
        const double d = PlayerDistanceFrom(u);
        // The braking radius grows with the record index: record 12 starts braking inside 1340 px.
        if (d < unit * 100 + 140) {
            u.speed -= 0.3;
            u.heading += ((unit % 3) - 1) * 0.021;
            // The unit fires once it is slower than 3 and on its aim. Its position is captured
            // first, because the shot can vanish the unit.
            if (u.speed < 3.0 && onAim) {
                u.steerTargetX = u.turnRate;
                u.speed = 1.0;
                u.auxTimer = 1;
                const double x = u.worldX, y = u.worldY;
                AlertOtherRadius(unit);
                if (gRadiusVolleyShots) {
                    FireRadiusShot(unit, x, y, u.steerTargetX, 3);
                } else {
                    FireBulletTrio(3, 0, x, y, u.steerTargetX);
                    VanishRadius(unit, u.steerTargetX);
                }
                FlashAndSound(x, y);
                if (u.alive == 0) return;
            }
        } else {
            // Outside the radius the unit accelerates by 0.4 per frame, up to 10.
            u.speed = std::min(u.speed + 0.4, 10.0);
        }
    } else if (++u.auxTimer > 24) {
        u.variant = kStateCircling;
    }
    MoveRadius(unit);
}

// ---- the behaviour ------------------------------------------------------------------------------------------

void UpdateUnitType17(int unit)
{
    if (!IsUnitIndex(unit)) return;
    UnitRecord& u = gUnits[unit];
    // A negative speed means a push is running, and the slide takes the whole frame.
    if (u.speed < 0.0) {
        RunSlide(unit);
        return;
    }
    // The fly-in lasts 45 frames, slowing by 10% per frame, then the unit starts circling at speed
    // 12.
    if (u.variant == kStateFlyIn) {
        ++u.auxTimer;
        MoveRadius(unit);
        u.speed *= 0.9;
        if (u.auxTimer == 45) {
            u.auxTimer = 0;
            u.variant = kStateCircling;
            u.heading = 0.0;
            u.speed = 12.0;
        }
        return;
    }
    if (++u.stateTimer > kTimerLast) u.stateTimer = 0;
    const int t = u.stateTimer;
    if (t < 0) {
        RunOpeningTurn(unit, t);
        return;
    }
    if (!u.onScreen) {
        // Off screen the unit regains 20 hit points every fourth frame, up to its maximum.
        if (t % 4 == 0 && u.hitPoints < u.maxHitPoints)
            u.hitPoints = int16_t(std::min<int>(u.hitPoints + 20, u.maxHitPoints));
        // Off screen, circling and attacking units just chase the player at 8.7.
        if (u.variant == kStateCircling || u.variant == kStateAttack) {
            u.heading = AngleToPlayerFrom(u);
            u.speed = 8.7;
            MoveRadius(unit);
            return;
        }
    }
    if (t % 3 == 0) {
        // A unit without an owner (parentUnit -1) has nobody to die with.
        const UnitRecord* owner = UnitAt(u.parentUnit);
        if (owner && owner->hitPoints <= 0) {
            u.hitPoints = 0;
            u.speed = 3.0;
            DestroyUnit(unit, 0);
            return;
        }
        // typeDouble alternates: a check that finds it zero near the player sets the turn sign,
        // and the next check clears it.
        if (u.typeDouble == 0.0 && PlayerDistanceFrom(u) < 200.0) u.typeDouble = TurnSignTowardPlayer(unit, u.heading);
        else u.typeDouble = 0.0;
        // The bend scales with speed: at speed 7 it is 3·0.05 = 0.15 per check.
        if (u.variant == kStateCircling) u.heading -= u.typeDouble * 0.05 * std::max(1, TruncToInt(u.speed - 4.0));
    }
    // A running dodge takes the frame before any state runs.
    if (RunDodge(unit)) return;
    if (u.variant == kStateCircling || u.variant == kStateAttack) {
        // After 19 frames under the camera's follow, the unit breaks into evasion.
        if (gCameraFollowUnit == unit) {
            if (++u.typeValue > 18) StartRadiusEvasion(unit);
        } else {
            u.typeValue = 0;
        }
    }
    switch (u.variant) {
    case kStateCircling: RunCircling(unit, t); break;
    case kStateAttack:
        if (!RunAttack(unit, t)) return;
        break;
    case kStateEvasion:
        if (!RunEvasion(unit, t)) return;
        break;
    case kStateVolley: RunRadiusVolley(unit); return; // it moves itself
    case kStateEscort: RunEscort(u); break;
    case kStateAlerted: RunAlerted(unit); break;
    case kStateGuard: RunGuard(unit, t); break;
    default: break;
    }
    // Every state except the volley moves here once per frame.
    MoveRadius(unit);
}
