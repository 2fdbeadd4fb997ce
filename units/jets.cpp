// The fast flyers that attack in passes: the jet (type 7) with its gun or missile run, break-away, cruise and
// exit; the escort attacker (type 9) that makes the same runs at record 0; the circling missile carrier
// (type 8); and the escort jet (type 14) that circles the player far off and flies alongside once close.
// Types 7, 8 and 9 carry a rear gun for a player behind them.
#include "units/behaviour_shared.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"

#include <algorithm>
#include <cmath>

namespace {

// This is the base speed of the jet gun's and the rear gun's bullets. JetGunShotSpeed adds up to
// 12 to it.
constexpr double kFastShotSpeed = 9.25;

// The states of a jet's run (the variant byte).
enum JetState : uint8_t {
    JetAimGunRun = 0,
    JetApproach = 1,
    JetGunRun = 2,
    JetCruise = 3,
    JetLeave = 4,
    JetAimMissileRun = 10,
    JetMissileApproach = 11,
    JetBreakAway = 12,
};

// This angle plays the role for type 9 that AngleToPlayerFrom plays for type 7.
double AngleToRecord0From(const UnitRecord& u)
{
    return AngleToPoint(gUnits[0].worldX, gUnits[0].worldY, u.worldX, u.worldY);
}

double ClippedSquaredDistanceTo(const UnitRecord& u, double x, double y)
{
    return PointDistanceSquaredClipped(x, y, u.worldX, u.worldY);
}

// The difficulty index is clamped to 0–3 and used as a loop count for the uncounted missile fans.
int DifficultyLoops()
{
    return std::clamp(GetDifficultyIndex(), 0, 3);
}

// This is a direct step along the heading. No velocity is stored, so velocityX/Y stay as they
// were.
void Move(UnitRecord& u, double distance)
{
    u.worldX += distance * std::cos(u.heading);
    u.worldY += distance * std::sin(u.heading);
}

// The dodge of a jet in its rear-guard state; a unit without a pilot record dodges to side 1.
void RunJetDodge(UnitRecord& u, bool turnBack)
{
    // An aiCounter of 0 means no dodge is running. Nothing here starts one.
    if (u.aiCounter == 0) return;
    // The counter runs from 1 to 39 and then returns to 0, which ends the dodge.
    if (++u.aiCounter == 40) u.aiCounter = 0;
    const int c = u.aiCounter;
    // gStageCounters[5] shifts the dodge window. With s = 0, the side flips at c = 6, and the
    // heading turns 0.05 per frame for c = 6 to 17, which is 0.6 rad.
    const int s = gStageCounters[5];
    PilotRecord* pilot = PilotOf(u);
    if (c == s + 6 && pilot) pilot->dodgeSide = int8_t(-pilot->dodgeSide);
    const int side = pilot ? pilot->dodgeSide : 1;
    if (c >= s + 6 && c < s + 18) u.heading += side * 0.05;
    // With turnBack, frames 34 to 39 return 0.3 rad of the turn.
    if (turnBack && c >= 34) u.heading -= side * 0.05;
}

void LaunchMissileFan(int unit)
{
    const UnitRecord& u = gUnits[unit];
    // Four missiles fly at ±0.7 and ±0.3. A difficulty other than Easy adds ±1.1, and index 2 adds
    // one missile straight ahead.
    static const double kOffsets[] = {0.7, -0.7, 0.3, -0.3};
    for (double o : kOffsets) LaunchEnemyMissile(unit, 0, u.worldX, u.worldY, u.heading + o, 0);
    if (gDifficultyCode != DifficultyEasy) {
        LaunchEnemyMissile(unit, 0, u.worldX, u.worldY, u.heading + 1.1, 0);
        LaunchEnemyMissile(unit, 0, u.worldX, u.worldY, u.heading - 1.1, 0);
    }
    if (GetDifficultyIndex() == 2) LaunchEnemyMissile(unit, 0, u.worldX, u.worldY, u.heading, 0);
}

// The flak pattern by the timer's place in its 12-frame round.
void FireJetFlak(const UnitRecord& u, int timer)
{
    // Only every third timer value fires. Over a 12-frame round that gives seven shells: one
    // straight, then pairs at ±0.5, ±0.15 and ±0.75.
    if (timer % 3 != 0) return;
    const double h = u.heading;
    switch (timer % 12) {
    case 0: FireFlakShellFuse42(u.worldX, u.worldY, h, 3.5); break;
    case 3:
        FireFlakShellFuse42(u.worldX, u.worldY, h + 0.5, 3.5);
        FireFlakShellFuse42(u.worldX, u.worldY, h - 0.5, 3.5);
        break;
    case 6:
        FireFlakShellFuse42(u.worldX, u.worldY, h + 0.15, 3.5);
        FireFlakShellFuse42(u.worldX, u.worldY, h - 0.15, 3.5);
        break;
    case 9:
        FireFlakShellFuse42(u.worldX, u.worldY, h + 0.75, 3.5);
        FireFlakShellFuse42(u.worldX, u.worldY, h - 0.75, 3.5);
        break;
    default: break;
    }
}

// The steering of the states that steer; targetX/Y is the player for type 7 and record 0 for type 9.
void SteerJetRun(int unit, double targetX, double targetY, double gunRunSquared)
{
    UnitRecord& u = gUnits[unit];
    // The angle to the target is computed once and shared by the approach and break-away cases.
    const double toTarget = AngleToPoint(targetX, targetY, u.worldX, u.worldY);
    switch (u.variant) {
    case JetApproach:
        StepTurnRate(unit, AngleDifference(u.heading, toTarget), 0.001, 0.016);
        u.heading += u.turnRate;
        // The gun run starts inside the square root of gunRunSquared: 900 units for type 7
        // (810000) and 600 for type 9 (360000).
        if (ClippedSquaredDistanceTo(u, targetX, targetY) < gunRunSquared) u.variant = JetGunRun;
        break;
    case JetGunRun:
        // On a 10-frame cycle, the lead angle is refreshed at timer 1 and kept in typeDouble. The
        // turn then follows that stored aim.
        if (++u.stateTimer >= 10) u.stateTimer = 0;
        if (u.stateTimer == 1) u.typeDouble = LeadAngleForUnitShot(2, u.worldX, u.worldY, kFastShotSpeed);
        StepTurnRate(unit, AngleDifference(u.heading, u.typeDouble), 0.002, 0.036);
        u.heading += u.turnRate;
        break;
    case JetMissileApproach:
        StepTurnRate(unit, AngleDifference(u.heading, toTarget), 0.001, 0.016);
        u.heading += u.turnRate;
        // Inside 1500 units (2250000) the missile fan is launched once, and the state changes, so
        // it cannot fire again.
        if (ClippedSquaredDistanceTo(u, targetX, targetY) < 2250000.0) {
            u.variant = JetBreakAway;
            LaunchMissileFan(unit);
        }
        break;
    case JetBreakAway:
        ++u.stateTimer;
        // The break-away pushes the turn rate by 0.0015 per frame against the sign of the heading
        // error, capped at ±0.026.
        u.turnRate += AngleDifference(u.heading, toTarget) > 0.0 ? -0.0015 : 0.0015;
        u.turnRate = std::clamp(u.turnRate, -0.026, 0.026);
        u.heading += u.turnRate;
        // After 31 frames of breaking away the jet cruises straight, with its turn rate and timer
        // cleared.
        if (u.stateTimer > 30) {
            u.variant = JetCruise;
            u.turnRate = 0.0;
            u.stateTimer = 0;
        }
        break;
    default: break; // states above 12 fly straight
    }
}

// Cruise: 40 frames, then the rear-guard state.
void RunJetCruise(UnitRecord& u)
{
    // The jet cruises for 41 frames. aiCounter is cleared so that the leave state begins with no
    // dodge running.
    if (++u.stateTimer > 40) {
        u.variant = JetLeave;
        u.stateTimer = 0;
        u.aiCounter = 0;
    }
}

// The 60-frame cycle of the rear-guard state; true when the jet has left the stage.
bool HasLeftStage(const UnitRecord& u)
{
    // This is checked only when stateTimer is 0, which is once per 60-frame cycle of
    // CountLeaveCycle. It needs the jet both off screen and outside the stage bounds.
    return u.stateTimer == 0 && !u.onScreen && IsOutsideStageBounds(u.worldX, u.worldY);
}

void CountLeaveCycle(UnitRecord& u)
{
    if (++u.stateTimer >= 60) u.stateTimer = 0;
}

// The jet gun's shot speed: faster while the player flies along the gun line.
double JetGunShotSpeed(double angle)
{
    // When the player flies along the gun line, c is 1 and the speed is 21.25. Flying across it or
    // against it, the speed is 9.25.
    const double c = std::cos(gFlightAngle - angle);
    return c > 0.0 ? kFastShotSpeed + 12.0 * c : kFastShotSpeed;
}

double JetLeadAngle(const UnitRecord& u)
{
    // The lead is computed for the speed a shot at the current gun angle would have.
    return LeadAngleForUnitShot(2, u.worldX, u.worldY, JetGunShotSpeed(u.steerTargetX));
}

} // namespace

void FireRearGunBurst(int unit)
{
    if (!IsUnitIndex(unit)) return;
    UnitRecord& u = gUnits[unit];
    // Off screen, a running burst still counts, so it can expire unseen. An idle gun stays idle.
    if (!u.onScreen) {
        if (u.auxTimer != 0) ++u.auxTimer; // a burst keeps its time while the jet is out of sight
        return;
    }
    if (u.auxTimer == 0) {
        // A burst starts when the player is more than 2.1 rad off the heading, that is, behind the
        // jet.
        if (std::fabs(AngleDifference(u.heading, AngleToPlayerFrom(u))) > 2.1) u.auxTimer = 1;
        return;
    }
    // A burst lasts 80 frames, then the gun re-arms.
    if (++u.auxTimer > 80) {
        u.auxTimer = 0;
        return;
    }
    const int t = u.auxTimer;
    // Shots fall at t = 13, 17, … 57, which is 12 shots per burst.
    if (t <= 12 || t >= 60 || t % 4 != 1) return;
    // The first five shots (t below 30) aim straight at the player. The next seven walk the aim
    // toward the lead by at most 0.1 per shot.
    if (t < 30) {
        u.steerTargetX = AngleToPlayerFrom(u);
    } else {
        const double lead = LeadAngleAtPlayer(2, u.worldX, u.worldY, kFastShotSpeed);
        const double e = AngleDifference(u.steerTargetX, lead);
        if (std::fabs(e) < 0.1) u.steerTargetX = lead;
        else u.steerTargetX += e > 0.0 ? 0.1 : -0.1;
    }
    FireFastBullet(2, 1, u.worldX, u.worldY, u.steerTargetX);
}

void UpdateUnitType7(int unit)
{
    if (!IsUnitIndex(unit)) return;
    UnitRecord& u = gUnits[unit];
    // Off screen with overboost, the jet gets 2 extra speed so it keeps up.
    Move(u, u.speed + (!u.onScreen && gOverboostLevel > 0 ? 2.0 : 0.0));

    switch (u.variant) {
    case JetAimGunRun:
    case JetAimMissileRun:
        // The aim states snap the heading and move on to 1 or 11 in the same frame, so the code
        // below still runs.
        u.heading = AngleToPlayerFrom(u);
        ++u.variant;
        break;
    case JetCruise: RunJetCruise(u); return;
    // While leaving, the jet has a rear gun and a dodge with no turn-back. It frees its pilot
    // record and itself once it has left the stage.
    case JetLeave:
        FireRearGunBurst(unit);
        RunJetDodge(u, false);
        CountLeaveCycle(u);
        if (HasLeftStage(u)) {
            ResetPilotRecord(u.pilotIndex);
            ResetUnit(unit);
        }
        return;
    default: break;
    }

    // In sight, or once auxTimer passes 20, the jet flies straight on its timer. Steering happens
    // only off screen with auxTimer at 20 or below.
    if (u.onScreen || u.auxTimer > 20) {
        // Every 110 frames in sight move the run on, whatever it reached.
        if (++u.auxTimer > 110) {
            // For example, the gun run 2 becomes cruise 3, and the break-away 12 becomes 13.
            ++u.variant;
            u.auxTimer = 0;
            return;
        }
    } else {
        SteerJetRun(unit, gPlayer.worldX, gPlayer.worldY, 810000.0);
    }
    // Flak falls on the timer frames 21 to 109 while the jet is in sight.
    if (u.onScreen && u.auxTimer > 20 && u.auxTimer < 110) FireJetFlak(u, u.auxTimer);
}

void UpdateUnitType9(int unit)
{
    if (!IsUnitIndex(unit)) return;
    UnitRecord& u = gUnits[unit];
    // Unlike type 7, this type has no overboost catch-up.
    Move(u, u.speed);

    switch (u.variant) {
    case JetAimGunRun:
    case JetAimMissileRun:
        u.heading = AngleToRecord0From(u);
        ++u.variant;
        break;
    case JetCruise: RunJetCruise(u); return;
    case JetLeave:
        FireRearGunBurst(unit);
        RunJetDodge(u, true);
        CountLeaveCycle(u);
        if (HasLeftStage(u)) ResetUnit(unit); // frees its pilot record too
        return;
    // The approach and the gun run also carry the rear gun and a dodge that turns back.
    case JetApproach:
    case JetGunRun:
        FireRearGunBurst(unit);
        RunJetDodge(u, true);
        break;
    default: break;
    }

    if (u.variant == JetGunRun) {
        // animState counts gun-run frames. After 110 the attacker cruises, and flak starts from
        // frame 21.
        if (++u.animState > 110) {
            u.variant = JetCruise;
            u.animState = 0;
        } else if (u.animState > 20 && u.auxTimer < 110) {
            FireJetFlak(u, u.animState);
        }
    }
    // The gun run steers at the lead on the player; the approaches and the break-away aim at record 0.
    SteerJetRun(unit, gUnits[0].worldX, gUnits[0].worldY, 360000.0);
}

void LaunchCarrierSalvo(int unit)
{
    if (!IsUnitIndex(unit)) return;
    const UnitRecord& u = gUnits[unit];
    const double h = u.heading, x = u.worldX, y = u.worldY;
    // There are six counted missiles, in pairs at ±1.2, ±0.3 and ±0.7, each pair with its own last
    // argument. A difficulty other than Easy adds ±2.3.
    LaunchEnemyMissile(unit, 0, x, y, h + 1.2, 1);
    LaunchEnemyMissile(unit, 0, x, y, h - 1.2, 1);
    LaunchEnemyMissile(unit, 0, x, y, h + 0.3, 0);
    LaunchEnemyMissile(unit, 0, x, y, h - 0.3, 0);
    LaunchEnemyMissile(unit, 0, x, y, h + 0.7, 2);
    LaunchEnemyMissile(unit, 0, x, y, h - 0.7, 2);
    if (gDifficultyCode != DifficultyEasy) {
        LaunchEnemyMissile(unit, 0, x, y, h + 2.3, 0);
        LaunchEnemyMissile(unit, 0, x, y, h - 2.3, 0);
    }
    // One uncounted missile flies straight back, then a pair at ±0.2·i for each loop. For i = 0
    // the pair also flies straight back. With n = 2 that gives three straight back and two at
    // ±0.2.
    const double back = h + kGamePi;
    LaunchUncountedMissile(unit, 1, x, y, back, 2);
    const int n = DifficultyLoops();
    for (int i = 0; i < n; ++i) {
        const int shape = i % 2 != 0 ? 2 : 1;
        LaunchUncountedMissile(unit, 1, x, y, back + 0.2 * i, shape);
        LaunchUncountedMissile(unit, 1, x, y, back - 0.2 * i, shape);
    }
}

void UpdateUnitType8(int unit)
{
    if (!IsUnitIndex(unit)) return;
    UnitRecord& u = gUnits[unit];
    // The rear gun runs only in sight, so here the burst never counts on off screen.
    if (u.onScreen) FireRearGunBurst(unit);
    // The heading falls by turnRate every frame, which makes the carrier circle.
    u.heading -= u.turnRate;
    Move(u, u.speed);

    const int n = DifficultyLoops();
    // typeValue counts down a salvo run. It fires when typeValue mod 44 is 43. For n = 1, 88 fires
    // at 87 and at 43, which is n + 1 salvos, as long as fewer than 6·(n+2) counted missiles are
    // flying.
    if (u.typeValue != 0) {
        --u.typeValue;
        if (u.typeValue % 44 == 43 && u.missilesInFlight < 6 * (n + 2)) LaunchCarrierSalvo(unit);
    }
    // The carrier re-arms only when the run is over and every counted missile is gone. It checks
    // once per 60 frames, within 2000 units.
    if (u.typeValue == 0 && u.missilesInFlight == 0) {
        if (++u.stateTimer >= 60) u.stateTimer = 0;
        if (u.stateTimer == 0 && ClippedSquaredDistanceTo(u, gPlayer.worldX, gPlayer.worldY) < 4000000.0)
            u.typeValue = 44 * (n + 1);
    }
}

void LaunchJetVolley(int unit)
{
    // No volley is launched on stage 2.
    if (!IsUnitIndex(unit) || gStageNumber == 2) return;
    const int n = GetDifficultyIndex();
    // At difficulty index 0 or 1, even-numbered units never volley.
    if ((n == 0 || n == 1) && unit % 2 == 0) return;
    const UnitRecord& u = gUnits[unit];
    // The player must lie within about 0.49 rad of the heading (cos 0.88), and no counted missile
    // may be flying.
    if (std::cos(u.heading - AngleToPlayerFrom(u)) <= 0.88 || u.missilesInFlight != 0) return;
    LaunchEnemyMissile(unit, 0, u.worldX, u.worldY, u.heading, 0);
    // One counted missile flies ahead, plus uncounted pairs at ±(1.3 + 0.15·i).
    const int loops = DifficultyLoops();
    for (int i = 0; i < loops; ++i) {
        const int shape = i % 2 != 0 ? 2 : 1;
        const double o = 1.3 + 0.15 * i;
        LaunchUncountedMissile(unit, 1, u.worldX, u.worldY, u.heading + o, shape);
        LaunchUncountedMissile(unit, 1, u.worldX, u.worldY, u.heading - o, shape);
    }
}

void FireJetGunShot(int unit, double angle)
{
    if (!IsUnitIndex(unit)) return;
    UnitRecord& u = gUnits[unit];
    const double toPlayer = AngleToPlayerFrom(u);
    // Within 170 units no shot is fired. The turn rate gets a 0.3 kick instead.
    if (PointDistance(gPlayer.worldX, gPlayer.worldY, u.worldX, u.worldY) < 170.0) {
        u.turnRate += std::sin(u.heading - toPlayer) >= 0.0 ? 0.3 : -0.3; // veers off instead of firing
        return;
    }
    // An out-of-range ring index is wrapped to 0 before use.
    if (gFastBulletNext < 0 || gFastBulletNext >= kFastBulletCount) gFastBulletNext = 0;
    FastBullet& b = gFastBullets[gFastBulletNext];
    const double speed = JetGunShotSpeed(angle);
    b.life = 96;
    // The bullet's active value is 2 when gFastBulletStyle mod 4 is 2, and 1 otherwise.
    b.active = gFastBulletStyle % 4 == 2 ? 2 : 1;
    b.angle = angle;
    b.velocityX = speed * std::cos(angle);
    b.velocityY = speed * std::sin(angle);
    // The bullet starts two steps ahead of the jet.
    b.worldX = u.worldX + 2.0 * b.velocityX;
    b.worldY = u.worldY + 2.0 * b.velocityY;
    gFastBulletNext = gFastBulletNext >= kFastBulletCount - 1 ? 0 : gFastBulletNext + 1;
}

void UpdateUnitType14(int unit)
{
    if (!IsUnitIndex(unit)) return;
    UnitRecord& u = gUnits[unit];
    // c is 2 on the frame whose anim phase matches unit mod 12, and 1 otherwise. It doubles the
    // turn step and the cap, and lowers the close-range speed goal from 0.9 to 0.765 of the
    // player's speed.
    const int c = gUnitAnimPhase == unit % 12 ? 2 : 1;
    if (++u.stateTimer > 127) u.stateTimer = 0;

    // The mode is reviewed every 16 frames. Close means within 300 units, since 90001 includes
    // 300².
    if (u.stateTimer % 16 == 0) {
        const bool close = ClippedSquaredDistanceTo(u, gPlayer.worldX, gPlayer.worldY) < 90001.0;
        const uint8_t mode = close ? 1 : 0;
        // Each change of mode restarts the gun rhythm with a volley.
        if (u.variant != mode) {
            u.auxTimer = 0;
            LaunchJetVolley(unit);
        }
        u.variant = mode;
        u.drawKind = close ? UnitDrawKindGlowingWisp : UnitDrawKindWisp;
    }
    // The gun script runs 216 frames, then restarts at −gFireRestFrames, which is a rest before t
    // reaches 30 again.
    if (++u.auxTimer > 216) u.auxTimer = -gFireRestFrames;

    // When close, the escort jet matches the player's flight angle and eases toward its speed by
    // 1% per frame.
    if (u.variant == 1) {
        const double h = AngleDifference(u.heading, gFlightAngle);
        u.speed += ((1.15 - 0.15 * c) * 0.9 * gFlightSpeed - u.speed) * 0.01;
        if (h > 0.1) u.turnRate += 0.001 * c;
        else if (h < -0.1) u.turnRate -= 0.001 * c;
        u.turnRate = std::clamp(u.turnRate, -0.025 * c, 0.025 * c);
        u.heading += u.turnRate;
        u.velocityX = u.speed * std::cos(u.heading);
        u.velocityY = u.speed * std::sin(u.heading);
    } else if (u.variant == 0) {
        if (u.auxTimer < 30) u.auxTimer = 0; // far off the gun stays silent
        if (gStageFrame % 2 == 0) {
            // 0.6283185 is 2π/10, so units take ten evenly spaced posts 200 units around the
            // player.
            const double o = (unit % 10) * 0.6283185;
            const double gx = gPlayer.worldX + 200.0 * std::cos(o);
            const double gy = gPlayer.worldY + 200.0 * std::sin(o);
            const double d = AngleDifference(u.heading, AngleToPoint(gx, gy, u.worldX, u.worldY));
            // Within 0.1 of its post angle, the turn rate is damped by 30% instead of being
            // stepped.
            if (std::fabs(d) <= 0.1) u.turnRate *= 0.7;
            else StepTurnRate(unit, d, 0.004, 0.035);
            // Speed climbs by 0.05 per steering frame up to 6.75. Steering and velocity update
            // only on even stage frames.
            u.speed = std::min(6.75, u.speed + 0.05);
            u.heading += u.turnRate;
            u.velocityX = u.speed * std::cos(u.heading);
            u.velocityY = u.speed * std::sin(u.heading);
        }
    }

    // The script: aim at 30, six shots at 36–66 on a fixed aim; re-aim at 90, four shots at 96–114
    // while the aim walks toward the lead by at most 0.12; snap to the lead at 144, then 11 shots
    // at 145–195 with walks of at most 0.18.
    if (gEnemyFireEnabled) {
        const int t = u.auxTimer;
        if (t == 30) u.steerTargetX = AngleToPlayerFrom(u);
        if (t > 30 && t < 70 && t % 6 == 0) FireJetGunShot(unit, u.steerTargetX);
        if (t == 90) u.steerTargetX = AngleToPlayerFrom(u);
        if (t > 90 && t < 120) {
            if (t % 3 == 0) u.steerTargetX += ClampedTurn(u.steerTargetX, JetLeadAngle(u), 0.12);
            if (t % 6 == 0) FireJetGunShot(unit, u.steerTargetX);
        }
        if (t == 144) u.steerTargetX = JetLeadAngle(u);
        if (t > 144 && t < 200) {
            if (t % 3 == 0) u.steerTargetX += ClampedTurn(u.steerTargetX, JetLeadAngle(u), 0.18);
            if (t % 5 == 0) FireJetGunShot(unit, u.steerTargetX);
        }
        // Counted pairs fly at ±2.0 off the player, and ±2.4 more from index 2, plus uncounted
        // pairs behind the jet at π ± 0.15·i.
        if (t == 210 && gStageNumber != 2 && gDifficultyCode != DifficultyEasy) {
            const double a = AngleToPlayerFrom(u);
            LaunchEnemyMissile(unit, 0, u.worldX, u.worldY, a + 2.0, 2);
            LaunchEnemyMissile(unit, 0, u.worldX, u.worldY, a - 2.0, 2);
            if (GetDifficultyIndex() >= 2) {
                LaunchEnemyMissile(unit, 0, u.worldX, u.worldY, a + 2.4, 2);
                LaunchEnemyMissile(unit, 0, u.worldX, u.worldY, a - 2.4, 2);
            }
            const int n = DifficultyLoops();
            for (int i = 0; i < n; ++i) {
                LaunchUncountedMissile(unit, 1, u.worldX, u.worldY, a + kGamePi + 0.15 * i, i % 2 + 1);
                LaunchUncountedMissile(unit, 1, u.worldX, u.worldY, a + kGamePi - 0.15 * i, i % 2);
            }
        }
    }
    // Position always moves by the stored velocity, so between far-mode steering frames the jet
    // keeps its last course.
    u.worldX += u.velocityX;
    u.worldY += u.velocityY;
}
