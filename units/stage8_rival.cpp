// The stage 8 rival (type 92): the last rival, with two blades and a floating shield of its own (shield
// record 1), beside a companion riding on the shield. It hunts the player in a banking flight that circles
// 300 px off the player, steals or deflects the player's homing missiles, fires missile salvoes while its
// barrier is down, and spins both blades into a rush when the player comes close. It flies unit record 2
// with pilot record 0; the companion is record 1. Its turnRate field is the angle of its orbit.
#include "units/units_local.h"
#include "units/behaviour_shared.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"

#include <algorithm>
#include <cmath>

namespace {

// The rival lives on unit record 2 and its companion on record 1; SetUpStage8Rivals resets and
// places both by these indices, and the companion is placed with the rival as its partner.
constexpr int kRivalUnit = 2;
constexpr int kCompanionUnit = 1;
constexpr int kRivalPilot = 0;
// The value is written to the pilot's rivalId and passed to every sprite lookup in this file.
constexpr int kRivalId = 5; // also its sprite set
constexpr int kCompanionDrawKind = 92;
constexpr int kShieldModel = 0;
// Added to turnRate on every update; UpdateStage8Rival wraps the sum back by 2 pi once it passes
// pi, so the orbit angle stays in (-pi, pi].
constexpr double kOrbitStep = 0.0012566;
constexpr double kSlashSpread = 0.7539822368615503; // 0.24 pi
constexpr int kSalvoBarrier = -544;                 // 156 frames after the barrier broke
// The recurring rival's dodge delay: this rival flies its hunting flight.
constexpr int kDodgeDelay = 6;
// kChargeLength goes to StepRivalChargedRush. RunStage8Rush counts bladeSweep down while it is
// above 80 and starts the slash at 82, so a spin from 120 slashes after 38 frames and one from 84
// slashes after 2.
constexpr int kChargeLength = 60;
constexpr int kSpinStart = 120;
constexpr int kContactSpinStart = 84;

// The AI state is kept in the unit's variant. UpdateStage8Rival dispatches on it, and any value
// other than 1 to 4 runs the hunt.
enum Rival92State : uint8_t {
    Rival92Hunt = 0,
    Rival92Hover = 1,
    Rival92Rush = 2,
    Rival92Sweep = 3,
    Rival92Recoil = 4,
};

// The distance is truncated to an int, so tests such as "< 200" compare whole pixels.
int DistanceToPlayer(const UnitRecord& u)
{
    return TruncToInt(PointDistance(gPlayer.worldX, gPlayer.worldY, u.worldX, u.worldY));
}

// The player character is clamped into 0..2 before it indexes gMeleeChoice, so an out-of-range
// character reads entry 0 or 2.
int MeleeChoice() { return gMeleeChoice[std::clamp<int>(gPlayerCharacter, 0, 2)]; }

// This rival moves itself, without the difficulty's speed factor.
void MoveAlongHeadingUnscaled(UnitRecord& u)
{
    u.worldX += std::cos(u.heading) * u.speed;
    u.worldY += std::sin(u.heading) * u.speed;
}

// The salvo when the broken barrier has counted up to -544: which launch depends on the difficulty, one
// step more on every fifth break.
void FireBreakSalvo(int unit, PilotRecord& p)
{
    // The record is read by index with no check; its only caller reaches here after UnitAt has
    // accepted the index.
    const UnitRecord& u = gUnits[unit];
    // The test uses the count from before the increment, so the extra step lands on breaks 1, 6,
    // 11 and so on. For example, with difficulty index 1, the second salvo (oldBreaks 1) gives c =
    // 2, the splitter.
    const int oldBreaks = p.barrierBreaks++;
    const int c = GetDifficultyIndex() + (oldBreaks % 5 == 1 ? 1 : 0);
    const double toPlayer = AngleToPlayerFrom(u);
    // A c outside 1..3 fires nothing. Index 0 without the bonus step, and index 3 with it (4), are
    // silent.
    switch (c) {
    case 1: LaunchEnemyMissile(unit, 0, u.worldX, u.worldY, toPlayer, 2); break;
    case 2: LaunchEnemyMissile(unit, MissileLaunchArgSplitter, u.worldX, u.worldY, toPlayer, 2); break;
    case 3: LaunchEnemyMissile(unit, MissileLaunchArgCarrier, u.worldX, u.worldY, toPlayer, 0); break;
    default: break;
    }
}

void StepPose(UnitRecord& u, PilotRecord& p, int pilot)
{
    // Pose codes at or below -120 are frozen, with no speed change and no countdown.
    if (p.poseCode <= -120) return;
    // Trace from StartStage8Slash's 36: frames 36 to 31 hold 8.0 and keep the trail lit. The 20
    // frames from 30 down to 11 then shed 0.1 each, which ends at 6.0.
    if (p.poseCode > 30) {
        u.speed = 8.0;
        p.dashTrailTimer = 30;
    } else if (p.poseCode >= 11) {
        u.speed -= 0.1;
    }
    --p.poseCode;
    // Only the step that brings the code to exactly 0 ends the pose. Negative codes keep counting
    // down until -120 freezes them.
    if (p.poseCode != 0) return;
    p.pilotKind = 0;
    p.blinkMode = -1;
    if (u.speed > 6.2) u.speed = 6.2;
    // The follow-up spin happens on two frames in five of the stage clock, and only within 200 px.
    if (gStageFrame % 5 < 2 && DistanceToPlayer(u) < 200) StartTwinBladeSpin(pilot);
}

// The flight's own move: facing the player while a dash recoils, else along the heading.
void MoveStage8Rival(UnitRecord& u, PilotRecord& p)
{
    // The move comes first; the sprite and steerTargetX then set the drawn facing, toward the
    // player during a recoil and along the heading otherwise.
    MoveAlongHeadingUnscaled(u);
    if (p.recoilTimer > 0) {
        p.spriteImage = PilotFacingSprite(kRivalId);
        u.steerTargetX = AngleToPlayerFrom(u);
    } else {
        p.spriteImage = PilotMovingSprite(kRivalId);
        u.steerTargetX = u.heading;
    }
}

// The rules of every third frame of the hunting flight.
void RunHuntChoices(int unit, UnitRecord& u, PilotRecord& p)
{
    // The orbit radius is 150 px on stage 2 and below, and 300 px elsewhere. turnRate gives the
    // angle, so the goal point circles the player as the angle advances.
    const double radius = gStageNumber <= 2 ? 150.0 : 300.0;
    const double offX = radius * std::cos(u.turnRate);
    const double offY = radius * std::sin(u.turnRate);
    // The goal leads the player by n frames of its velocity. velocityX and velocityY hold this
    // goal point, not a velocity, and RunHunt steers at it.
    const int n = FramesToIntercept(u.worldX, u.worldY, u.speed, gPlayer.worldX + offX, gPlayer.worldY + offY,
                                    gPlayerLeadPoint[0] + offX, gPlayerLeadPoint[1] + offY);
    u.velocityX = gPlayer.worldX + offX + n * gPlayerVelocity[0];
    u.velocityY = gPlayer.worldY + offY + n * gPlayerVelocity[1];

    const int d = DistanceToPlayer(u);
    const double e = AngleDifference(u.heading, AngleToPlayerFrom(u));
    // Missiles need a distance of 501 to 1499 px, a heading more than 0.5 rad off the player and
    // none of the rival's missiles in flight. Past 1300 px one carrier goes ahead; nearer, two
    // splitters fly at ±0.5 rad.
    if (d >= 501 && d <= 1499 && std::fabs(e) > 0.5 && u.missilesInFlight == 0) {
        if (d > 1300) {
            LaunchEnemyMissile(unit, MissileLaunchArgCarrier, u.worldX, u.worldY, u.heading, 0);
        } else {
            LaunchEnemyMissile(unit, MissileLaunchArgSplitter, u.worldX, u.worldY, u.heading + 0.5, 0);
            LaunchEnemyMissile(unit, MissileLaunchArgSplitter, u.worldX, u.worldY, u.heading - 0.5, 0);
        }
    } else if (d >= 441 && d <= 499 && std::fabs(e) > 1.5) {
        u.variant = Rival92Hover;
        u.auxTimer = 0;
    } else if (d < 150 && p.pilotKind == 0) {
        StartRivalDash(unit, u.pilotIndex, e < 0.0 ? u.heading - 1.0 : u.heading + 1.0);
        u.auxTimer = 0;
        p.pilotKind = 2;
    }
}

// The hunting flight (AI state 0). The banking turn rate of the other rivals has no field here (turnRate
// is the orbit angle): the heading turns by the clamped difference alone.
void RunHunt(int unit, UnitRecord& u, PilotRecord& p)
{
    // stateTimer cycles 0..119. Because 120 is a multiple of 3, the choice frames stay evenly
    // spaced across the wrap.
    if (++u.stateTimer >= 120) u.stateTimer = 0;
    if (u.stateTimer % 3 == 0) RunHuntChoices(unit, u, p);

    // a is the angle from the rival to the goal point that RunHuntChoices stored in
    // velocityX/velocityY.
    const double a = AngleToPoint(u.velocityX, u.velocityY, u.worldX, u.worldY);
    const double diff = AngleDifference(u.heading, a);
    u.steerTargetY = u.heading;

    // pilotKind 0 means no dash of its own. The shared free-flight step does the turning and may
    // switch the state to the sweep.
    if (p.pilotKind == 0) {
        StepRivalFreeFlight(unit, a, diff, Rival92Sweep);
        MoveStage8Rival(u, p);
        return;
    }

    if (p.poseCode == 1 && u.onScreen && std::fabs(a) > 2.0) {
        StartRivalDash(unit, u.pilotIndex, u.heading + 1.0);
        if (gStageFrame % 2 == 1) p.pilotKind = 3;
    }
    if (p.pilotKind == 3) {
        // Kind 3 fires a rival shot from the 29th counted frame on, every 9 frames: 36, 45, 54 and
        // so on.
        ++u.auxTimer;
        if (u.auxTimer >= 29 && u.auxTimer % 9 == 0) FireRivalShot(unit, 2);
    } else if (p.pilotKind == 2) {
        // Kind 2 fires a bullet every 3 frames. It aims straight at the player until auxTimer 26,
        // then leads with shot speed 11.25.
        ++u.auxTimer;
        if (u.auxTimer % 3 == 0 && gEnemyFireEnabled) {
            const double angle = u.auxTimer >= 26 ? LeadAngleAtPlayer(2, u.worldX, u.worldY, 11.25) : AngleToPlayerFrom(u);
            FireFastBulletBoosted(2, u.worldX, u.worldY, angle, 2.0);
        }
    }
    MoveStage8Rival(u, p);
}

} // namespace

void SetUpStage8Rivals()
{
    ResetUnit(kCompanionUnit);
    ResetUnit(kRivalUnit);
    ResetUnit(kRivalUnit);
    // The rival and its companion both start at (9500, 0).
    PlaceShieldRival(kRivalUnit, kCompanionUnit, 9500.0, 0.0, UnitTypeStage8Rival, UnitDrawKindStage8Rival, 4.0, 50,
                     1000000);
    // The pilot record must be bound to unit 2 before its rivalId and meleeArmed are written.
    BindPilotRecord(kRivalUnit, kRivalPilot, 200);
    gPilots[kRivalPilot].rivalId = kRivalId;
    gPilots[kRivalPilot].meleeArmed = 0;

    PlaceRivalCompanion(kCompanionUnit, kRivalUnit, 9500.0, 0.0, kCompanionDrawKind, 9999, 40, 1);

    gRivalEquipmentModel = kShieldModel;
}

void UpdateStage8Rival(int unit)
{
    const auto [up, pp] = RivalRecordsOf(unit);
    if (!pp) return;
    UnitRecord& u = *up;
    PilotRecord& p = *pp;
    const int pilot = u.pilotIndex;

    // 1.
    u.turnRate += kOrbitStep;
    // One subtraction is enough to wrap, because the step is far smaller than 2 pi.
    if (u.turnRate > kGamePi) u.turnRate -= kGameTwoPi;
    // 2. The body bounce leaves the rush alone too.
    if (u.variant != Rival92Rush) {
        // Outside the rush, a body contact with the player knocks the rival back.
        const int contact = BounceRivalOffPlayer(unit);
        if (contact != kNoBodyContact) KnockBackRivalFrom(unit, pilot, contact, 0);
    }
    // 3.
    StepStage8RivalPilot(unit, pilot);
    StepRivalShield(unit);
    StepRivalDashTrail(u, p, 1);
    // 4.
    switch (u.variant) {
    case Rival92Recoil: RunStage8Recoil(unit, pilot); return;
    case Rival92Hover: RunStage8Hover(unit); return;
    case Rival92Rush: RunStage8Rush(unit); return;
    case Rival92Sweep: RunStage8Sweep(unit); return;
    default: break;
    }
    // 5.
    RunHunt(unit, u, p);
}

void StepStage8RivalPilot(int unit, int pilot)
{
    UnitRecord* up = UnitAt(unit);
    if (!up || !IsPilotIndex(pilot)) return;
    UnitRecord& u = *up;
    PilotRecord& p = gPilots[pilot];

    // On every sixth frame the player's missiles within 200 * choice + 260 px are pulled toward
    // the rival: 260, 460 or 660 px for choices 0, 1 and 2. With choice 1 the missile found is
    // also stolen.
    if (gStageFrame % 6 == 2) {
        const int choice = MeleeChoice();
        const int missile = RetargetPlayerMissilesAtUnit(unit, 200 * choice + 260, u.worldX, u.worldY);
        if (missile >= 0 && choice == 1) StealPlayerMissile(unit, missile);
    }
    // The mark is 1 on any frame whose hit points differ from the last frame's. RunStage8Hover
    // reads it to cut its volley short.
    p.missileTheftMark = u.hitPoints != p.bindHitPoints ? 1 : 0;
    p.bindHitPoints = u.hitPoints;

    // Once started, flashTimer counts up and clears after passing 64.
    if (p.flashTimer > 0 && ++p.flashTimer > 64) p.flashTimer = 0;
    if (p.barrierRegenDelay > 0) --p.barrierRegenDelay;
    else if (RegenerateRivalBarrier(unit, pilot) && p.hitPoints == kSalvoBarrier) FireBreakSalvo(unit, p);
    PushRivalDashMark(u, p);
    StepRivalChargedRush(u, p, kChargeLength);
    StepPose(u, p, pilot);
    StepRivalDodge(unit, kDodgeDelay, gStageNumber > 2, gStageNumber != 2);

    // On the frame the recoil reaches 36, the speed is set to 4.0 and the rest of the step is
    // skipped.
    if (p.recoilTimer != 0) {
        --p.recoilTimer;
        if (p.recoilTimer == 36) {
            u.speed = 4.0;
            TickPilotCountdown(pilot);
            return;
        }
        // At the end of the recoil the rival faces the player, or turns away from it after a kind
        // 2 dash. A kind 1 dash that ends within 200 px goes straight into the spin.
        if (p.recoilTimer <= 0) {
            u.heading = AngleToPlayerFrom(u);
            if (p.pilotKind == 2) u.heading += kGamePi;
            if (p.pilotKind == 1 && DistanceToPlayer(u) < 200) StartTwinBladeSpin(pilot);
            p.pilotKind = 0;
            p.blinkMode = 0;
            p.flashTimer = 0;
        }
    }
    TickPilotCountdown(pilot);
}

void StartTwinBladeSpin(int pilot)
{
    if (!IsPilotIndex(pilot)) return;
    PilotRecord& p = gPilots[pilot];
    UnitRecord* u = UnitAt(p.ownerUnit);
    if (!u) return;
    // Setting the state to the rush makes the dispatcher run RunStage8Rush from the next update.
    // That handler counts bladeSweep down from here.
    p.bladeSweep = kSpinStart;
    p.bladeReach = kSpinStart;
    p.swingTimer = 1;
    p.meleeArmed = 0;
    p.bladeActive = 0;
    // The sweep is anchored at the heading held when the spin starts.
    p.swingBaseAngle = u->heading;
    p.auxValue = 0.0;
    u->variant = Rival92Rush;
    SpawnSlashBurst(3, u->worldX, u->worldY, u->heading);
}

void StartStage8Slash(int unit, double angle)
{
    const auto [up, pp] = RivalRecordsOf(unit);
    if (!pp) return;
    UnitRecord& u = *up;
    PilotRecord& p = *pp;
    // The slash veers 0.24 pi to one side of the aim. The side comes from the parity of truncated
    // worldY * 20: worldY 10.0 gives 200, which is even, so the offset is subtracted.
    u.heading = angle + (TruncToInt(u.worldY * 20.0) % 2 == 0 ? -kSlashSpread : kSlashSpread);
    // poseCode 36 hands the speed over to StepPose, which holds 8.0 for six frames and then lets
    // it bleed down to 6.0.
    p.poseCode = 36;
    u.speed = 6.0;
    if (const UnitRecord* owner = UnitAt(p.ownerUnit)) SpawnSlashHit(owner->worldX, owner->worldY, u.heading + kGamePi);
    p.countdown = 11;
    p.blinkMode = 0;
    // The blade swings from the side opposite the new heading.
    p.swingBaseAngle = u.heading + kGamePi;
    p.bladeReach = 50;
    p.meleeArmed = 1;
}

void RunStage8Rush(int unit)
{
    const auto [up, pp] = RivalRecordsOf(unit);
    if (!pp) return;
    UnitRecord& u = *up;
    PilotRecord& p = *pp;

    // The spin, then the slash out of it.
    if (p.bladeSweep > 80) {
        --p.bladeSweep;
        p.spriteImage = PilotFlashSprite(kRivalId, p.bladeSweep / 2);
        if (p.bladeSweep == 82) {
            StartStage8Slash(unit, AngleToPlayerFrom(u));
            u.auxTimer = 0;
        }
    }

    // auxTimer counts the rush. The speed holds 7.0 through frame 90, then drops 0.06 per frame
    // and snaps to 0 below 0.13.
    const int t = ++u.auxTimer;
    if (t <= 90) {
        u.speed = 7.0;
    } else {
        u.speed -= 0.06;
        if (u.speed < 0.13) u.speed = 0.0;
    }
    // The turn per frame is capped at 0.06 normally, 0.2 in frames 21 to 25, and 0.01 once it is
    // slowing.
    const double limit = t >= 91 ? 0.01 : (t >= 21 && t <= 25 ? 0.2 : 0.06);
    if (t % 3 == 1) {
        // d1 is the distance to the player's previous position, so d - d1 + speed is the closing
        // rate. n is d over that rate, rounded. For example, d 400, d1 398 and speed 7 give a
        // divisor of 9 and n = trunc(44.44 + 0.5) = 44.
        const double d = PointDistance(gPlayer.worldX, gPlayer.worldY, u.worldX, u.worldY);
        const double d1 = PointDistance(gPlayer.worldX - gPlayerVelocity[0], gPlayer.worldY - gPlayerVelocity[1],
                                        u.worldX, u.worldY);
        const double divisor = d - d1 + u.speed;
        // A divisor of exactly 0 counts as no lead, as a negative one does.
        const int n = divisor > 0.0 ? TruncToInt(d * 8.0 / divisor * 0.125 + 0.5) : 0;
        u.velocityX = gPlayer.worldX + n * gPlayerVelocity[0];
        u.velocityY = gPlayer.worldY + n * gPlayerVelocity[1];
        // If the intercept is under 20 frames before frame 90, the rush jumps to frame 91 at 8.4,
        // and that speed then slows by 0.06 per frame.
        if (t < 90 && n < 20) {
            u.auxTimer = 91;
            u.speed = 8.4;
        }
    }
    u.heading += ClampAngleStep(u.heading, AngleToPoint(u.velocityX, u.velocityY, u.worldX, u.worldY), limit);
    MoveAlongHeadingUnscaled(u);
    u.steerTargetX = u.heading;

    // The rush state is left only once swingTimer reads 0. Here an armed blade is disarmed at
    // auxTimer 110 and swingTimer is set to 171.
    if (u.auxTimer == 110 && p.meleeArmed) {
        p.meleeArmed = 0;
        p.swingTimer = 171;
    }
    if (p.swingTimer == 0) {
        u.variant = Rival92Hunt;
        u.auxTimer = 0;
        p.bladeSweep = 0;
    }
}

void RunStage8Hover(int unit)
{
    const auto [up, pp] = RivalRecordsOf(unit);
    if (!pp) return;
    UnitRecord& u = *up;
    PilotRecord& p = *pp;
    p.spriteImage = PilotFacingSprite(kRivalId);
    // While the speed is above 1.0, the rival turns toward the player by up to 0.05 rad and loses
    // 0.05 speed per frame. At or below 1.0 it stops moving.
    if (u.speed > 1.0) {
        p.blinkMode = -1;
        u.heading += ClampAngleStep(u.heading, AngleToPlayerFrom(u), 0.05);
        u.speed -= 0.05;
        MoveAlongHeadingUnscaled(u);
    }
    ++u.auxTimer;
    if (p.missileTheftMark) u.auxTimer = 180; // a hit cuts the volley short
    // steerTargetX closes 10% of its gap to the heading on each frame.
    u.steerTargetX += AngleDifference(u.steerTargetX, u.heading) * 0.1;
    // Before 221, a shot comes every 12th frame under 180. With no missiles out, two splitters go
    // at ±1 rad; with one out, a single splitter goes backward. Both cases jump to 180 and end the
    // volley. With two or more out it fires flak and snaps the heading to the flak angle, unless
    // the call returned 99.0.
    if (u.auxTimer < 221) {
        if (u.auxTimer >= 180 || u.auxTimer % 12 != 0 || !gEnemyFireEnabled) return;
        if (u.missilesInFlight == 0) {
            LaunchEnemyMissile(unit, MissileLaunchArgSplitter, u.worldX, u.worldY, u.heading + 1.0, 2);
            LaunchEnemyMissile(unit, MissileLaunchArgSplitter, u.worldX, u.worldY, u.heading - 1.0, 2);
            u.auxTimer = 180;
        } else if (u.missilesInFlight == 1) {
            LaunchEnemyMissile(unit, MissileLaunchArgSplitter, u.worldX, u.worldY, u.heading + kGamePi, 2);
            u.auxTimer = 180;
        } else {
            const double angle = FireFlakShell(8, 1, u.worldX, u.worldY, 0.0);
            if (angle != 99.0) {
                SpawnSmallFlareKind2(u.worldX, u.worldY, angle);
                u.heading = angle;
            }
        }
        return;
    }
    // At 221 the hover ends: beyond 180 px it lunges back into the hunt, and closer in it spins.
    if (DistanceToPlayer(u) > 180) {
        u.variant = Rival92Hunt;
        StartRivalLunge(unit, u.pilotIndex);
    } else {
        StartTwinBladeSpin(u.pilotIndex);
    }
}

void RunStage8Recoil(int unit, int pilot)
{
    UnitRecord* up = UnitAt(unit);
    if (!up || !IsPilotIndex(pilot)) return;
    UnitRecord& u = *up;
    PilotRecord& p = gPilots[pilot];
    ++u.stateTimer;
    p.spriteImage = PilotFlashSprite(kRivalId, u.stateTimer / 4);
    // The speed is multiplied by 0.87 on each of the first 19 frames, which leaves about 7% of it.
    if (u.stateTimer < 20) u.speed *= 0.87;
    MoveAlongHeadingUnscaled(u);
    // On frame 16, shield record 1 is released and fires a lead-aimed trio. This needs a live
    // companion and shield 1 not busy.
    if (u.stateTimer == 16) {
        p.blinkMode = -1;
        p.countdown = 11;
        const UnitRecord* companion = UnitAt(u.parentUnit);
        if (companion && companion->alive && !gShieldBusy[1]) {
            ReleaseShield(1);
            FireLeadAimedBulletTrio(gShields[1].worldX, gShields[1].worldY);
        }
    }
    if (u.stateTimer <= 30) return;
    // The hunt resumes with stateTimer at -260. RunHunt counts it up and wraps it only at 120.
    u.stateTimer = -260;
    u.variant = Rival92Hunt;
    u.heading = u.steerTargetX;
    if (p.pilotKind == 4) {
        // Pushed off by the player's body, it answers with the spin at once.
        StartTwinBladeSpin(pilot);
        // Starting the sweep at 84 instead of 120 brings the slash 2 frames later instead of 38.
        p.bladeSweep = kContactSpinStart;
    }
    p.pilotKind = 0;
    p.dashTrailTimer = 0;
}

void RunStage8Sweep(int unit)
{
    UnitRecord* u = UnitAt(unit);
    if (!u) return;
    ++u->stateTimer;
    ++u->auxTimer;
    // On the first frame the rival turns a quarter turn at 6 px/frame. The side comes from the
    // parity of truncated worldY * 64.
    if (u->stateTimer == 1) {
        u->heading += TruncToInt(u->worldY * 64.0) % 2 == 0 ? kGamePi / 2.0 : -kGamePi / 2.0;
        u->speed = 6.0;
    } else if (u->stateTimer > 16 && u->auxTimer % 17 == 0 && gEnemyFireEnabled) {
        const double angle = FireFlakShell(8, 1, u->worldX, u->worldY, 0.0);
        SpawnSmallFlareKind2(u->worldX, u->worldY, angle);
        u->steerTargetX = angle;
    }
    u->heading += ClampAngleStep(u->heading, AngleToPlayerFrom(*u), 0.01);
    MoveAlongHeadingUnscaled(*u);
    // After 180 frames, with fewer than 3 missiles out, it launches one of two. A carrier goes
    // opposite the last flak angle when none are out and the player is over 400 px away. Otherwise
    // a splitter goes at gStageFrame read as an angle in radians. The state then returns to the
    // hunt.
    if (u->stateTimer <= 180) return;
    if (u->missilesInFlight < 3) {
        if (u->missilesInFlight == 0 && DistanceToPlayer(*u) > 400)
            LaunchEnemyMissile(unit, MissileLaunchArgCarrier, u->worldX, u->worldY, u->steerTargetX + kGamePi, 0);
        else
            LaunchEnemyMissile(unit, MissileLaunchArgSplitter, u->worldX, u->worldY, double(gStageFrame), 2);
    }
    u->stateTimer = 0;
    u->auxTimer = 0;
    u->variant = Rival92Hunt;
}
