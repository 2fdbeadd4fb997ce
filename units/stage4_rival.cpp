// The stage 4 rival (type 83): a pilot with a lance and a floating shield of its own (shield record 1). It
// circles the player at 200 px, lunges and side-slashes, spins its lance, throws its shield and fires from
// it, launches missile barrages, releases flares against the player's homing missiles and deflects them.
// Several attacks depend on the player's character. It flies unit record 1 with pilot record 0; its
// companion in record 0 carries the shield's anchor.
#include "units/units_local.h"
#include "units/behaviour_shared.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"

#include <algorithm>
#include <cmath>

// Lead-shot countdown: while above zero it drops by one each frame and fires on the counts
// StepShotTimers picks. For example, 32 with character 0 gives tracers at 31, 26, 21, 16, 11, 6
// and 1, seven in all.
uint8_t gRivalShotTimerA;
// Shield-fire countdown, stepped the same way; 64 with a character other than 0 fires from the
// shield at 61, 55 and every sixth count down to 1, eleven shots.
uint8_t gRivalShotTimerB;
// Counts left in a missile barrage; while nonzero MayShootNow refuses every lead shot and tracer.
// Starting at 28 with a character other than 0, the pairs go out at counts 25, 13 and 1.
uint8_t gRivalBarrageCounter;
// Frames before StepFlares may release another flare pair.
uint8_t gRivalFlareCooldown;
// Frames after a shot that still count as shooting; while nonzero MoveRival83 passes 1 as
// MoveRival's last argument.
uint8_t gRivalShieldAction;

namespace {

constexpr int kRivalUnit = 1;
constexpr int kCompanionUnit = 0;
constexpr int kRivalPilot = 0;
constexpr int kRivalId = 2; // also its sprite set
constexpr double kHalfPi = kGamePi / 2.0;
// Slowdown request made when the armed lance meets the shield.
constexpr int kLanceSlowdown = 186;

// Values of UnitRecord::variant; any value not dispatched in UpdateStage4Rival falls through to
// circling.
enum Rival83State : uint8_t {
    Rival83Circling = 0,
    Rival83Lunge = 2,
    Rival83Recoil = 4,
    Rival83ChargeCircle = 11,
    Rival83ShieldCatch = 12,
    Rival83LanceSpin = 13,
};

double DistanceToPlayer(double x, double y) { return PointDistance(gPlayer.worldX, gPlayer.worldY, x, y); }

int Character() { return gPlayerCharacter; }

// The character is clamped to 0..2, so an out-of-range value still indexes gMeleeChoice.
int MeleeChoice() { return gMeleeChoice[std::clamp<int>(gPlayerCharacter, 0, 2)]; }

// The player's point a shot from (x, y) at the given speed should meet.
void PredictPlayerPoint(double x, double y, double shotSpeed, double& px, double& py)
{
    const double d = DistanceToPlayer(x, y);
    const double d1 = PointDistance(gPlayer.worldX - gPlayerVelocity[0], gPlayer.worldY - gPlayerVelocity[1], x, y);
    // d minus d1 is how far the player closed in over its last velocity step, so the divisor is
    // the shot's closing speed and d over it the frames to meet; the 8 and 0.125 cancel.
    const double divisor = d - d1 + shotSpeed;
    // A divisor of exactly 0 counts as no lead, as a negative one does.
    int n = divisor > 0.0 ? TruncToInt(d * 8.0 / divisor * 0.125 + 0.5) : 0;
    // Worked: d 260, no closing, speed 13 gives n = 20, then 18 here, and 17 at darkness 30; the
    // aim point is that many velocity steps ahead of the player.
    n -= 2;
    if (gDarknessLevel >= 1 && gDarknessLevel <= 40) n -= 1;
    else if (gDarknessLevel > 40) n -= 2;
    px = gPlayer.worldX + n * gPlayerVelocity[0];
    py = gPlayer.worldY + n * gPlayerVelocity[1];
}

bool MayShootNow(int unit) { return gEnemyFireEnabled && IsPilotIdle(unit) && gRivalBarrageCounter == 0; }

void AimShieldOne(double angle)
{
    gShieldTargets[1].aimAngle = angle;
    gShieldTargets[1].aimHold = 60;
}


// Each timer is decremented before its modulo test, so a count of 1 fires on the timer's last
// frame.
void StepShotTimers(int unit)
{
    if (gRivalShotTimerA > 0) {
        --gRivalShotTimerA;
        if (Character() != 0 && gRivalShotTimerA % 26 == 1) FireRivalLeadShot(unit);
        if (Character() == 0 && gRivalShotTimerA % 5 == 1) FireRivalTracerAtLead(unit);
    }
    if (gRivalShotTimerB > 0) {
        --gRivalShotTimerB;
        // Without a shield to catch, the timer still runs down, but that frame's shield shots are
        // skipped.
        if (!CanRivalCatchShield(unit)) return;
        if (Character() != 0 && gRivalShotTimerB % 6 == 1) FireFromRivalShield(unit);
        if (Character() == 0 && gRivalShotTimerB % 30 == 1) FireSpreadFromRivalShield(unit);
    }
}

} // namespace

// The thrown shield slows the game while it passes the player: 36 ms requests for at most 11 frames.
void StepRivalShieldSlowMotion()
{
    // gPlayAreaFlash doubles as the frame count: 2 on the trigger frame, then counted up to 12,
    // where the else branch stops; while it is nonzero this branch cannot trigger again.
    if (gShieldStates[1] == ShieldStateLaunched && gPlayAreaFlash == 0) {
        // The radius shrinks with zoom: at zoom 2 the shield must come within 150 units.
        if (DistanceToPlayer(gShields[1].worldX, gShields[1].worldY) < 300.0 / gCameraZoom) {
            gPlayAreaFlash = 2;
            gSlowdownRequest = 36;
        }
    } else if (gPlayAreaFlash >= 1 && gPlayAreaFlash <= 11) {
        ++gPlayAreaFlash;
        gSlowdownRequest = 36;
    }
}

namespace {

void StepFlares(int unit, const UnitRecord& u)
{
    // The check runs only on every 12th stage frame, from difficulty index 1 up, below three
    // quarters of full hit points and with a player missile within 400.
    if (gRivalFlareCooldown == 0) {
        if (gStageFrame % 12 == 0 && GetDifficultyIndex() >= 1 && u.hitPoints < u.maxHitPoints * 0.75 &&
            FindPlayerMissileNear(400, u.worldX, u.worldY) >= 0) {
            ReleaseUnitFlarePair(unit, u.worldX, u.worldY, u.heading);
            gRivalFlareCooldown = 120;
        }
        return;
    }
    // After a release, 120 frames of countdown pass before the check runs again.
    --gRivalFlareCooldown;
}

// The stage 6 rival runs two of these states too: the sprite set is the pilot's own.
void MoveRival83(int unit, const UnitRecord& u)
{
    const PilotRecord* p = PilotOf(u);
    MoveRival(unit, p ? p->rivalId : kRivalId, u.speed < 4.0 || gRivalShieldAction != 0 ? 1 : 0);
}

void RunCircling(int unit, UnitRecord& u)
{
    // Off screen, auxTimer cycles 1..180, and each cycle starts a 28-count barrage on its first
    // frame, so one every 181 off-screen frames.
    if (!u.onScreen) {
        ++u.auxTimer;
        if (u.auxTimer == 1) gRivalBarrageCounter = 28;
        if (u.auxTimer >= 181) u.auxTimer = 0;
    }
    if (gStageFrame % 4 == 0) {
        // The goal orbits the player at 200 units, 0.04 rad per stage frame, about 157 frames a
        // turn, refreshed every fourth frame.
        u.homeX = gPlayer.worldX + 200.0 * std::cos(gStageFrame * 0.04);
        u.homeY = gPlayer.worldY + 200.0 * std::sin(gStageFrame * 0.04);
        if (!u.onScreen) {
            // Off screen it gains 0.05 speed per refresh, up to 7.
            u.speed = std::min(u.speed + 0.05, 7.0);
        } else if (!IsPilotBusy(unit)) {
            if (u.speed < 4.0) StartRivalLunge(unit, u.pilotIndex);
            // Fewer than 17 frames from the player, it enters the lunge state, which runs from the
            // next frame.
            if (FramesForUnitToReachPlayer(unit) < 17) {
                u.variant = Rival83Lunge;
                u.stateTimer = 0;
            }
        }
    }
    // It turns at most 0.02 rad a frame on screen and 0.05 off it.
    u.heading += ClampAngleStep(u.heading, AngleToPoint(u.homeX, u.homeY, u.worldX, u.worldY), u.onScreen ? 0.02 : 0.05);
    MoveRival83(unit, u);
    // Circling with the lance out, the rival shows its lance frames.
    if (IsPilotIndex(u.pilotIndex) && gPilots[u.pilotIndex].swingTimer != 0)
        gPilots[u.pilotIndex].spriteImage = gRivalLanceImages[std::min(gPilots[u.pilotIndex].swingTimer / 6, 4)];
}

// c is the swing count after its step; k counts down from 27, and each band reshapes the reach: c
// 2 gives 94, c 6 gives 50, c 11 and 12 give 154, c 16 gives 54, then 5 less each frame to c 21,
// 10 more to c 24 and 20 less after.
void StepRival83LanceCharacter0(PilotRecord& p, int c, double side)
{
    // The caller clears bladeSweep before each step, so only count 4 sweeps.
    if (c == 4) p.bladeSweep = 1;
    const int k = 27 - c;
    int reach = p.bladeReach;
    if (k >= 21) reach = TruncToInt((2.0 * (k - 21) * (k - 21) / 72.0 + 0.5) * 100.0);
    else if (k >= 16) reach = TruncToInt((3.0 * (21 - k) * (21 - k) / 72.0 + 0.5) * 100.0);
    else if (k >= 11) reach = TruncToInt((3.0 * (k - 10) * (k - 10) / 72.0 + 0.5) * 100.0);
    else if (k >= 6) reach -= 5;
    else if (k >= 3) reach += 10;
    else reach -= 20;
    p.bladeReach = uint8_t(std::clamp(reach, 0, 255));
    p.swingBaseAngle += 0.3 * side;
    // The swing ends at count 29.
    if (c > 28) {
        p.swingTimer = 0;
        p.meleeArmed = 0;
    }
}

} // namespace

void SetUpStage4Rivals()
{
    ResetUnit(kCompanionUnit);
    ResetUnit(kRivalUnit);
    UnitRecord& u = gUnits[kRivalUnit];
    PlaceShieldRival(kRivalUnit, kCompanionUnit, 8000.0, 4200.0, UnitTypeStage4Rival, UnitDrawKindStage4Rival, 0.0, 48,
                     5000000);

    ResetPilotRecord(kRivalPilot);
    PilotRecord& p = gPilots[kRivalPilot];
    p.rivalId = kRivalId;
    p.swingTimer = 0;
    p.ownerUnit = kRivalUnit;
    p.countdown = 0;
    p.bindHitPoints = 1000;
    u.pilotIndex = kRivalPilot;
    p.hitPoints = 200;
    p.maxHitPoints = 200;
    p.meleeArmed = 0;
    // The same resting loop value, -120, that the stage 3 rival keeps in flaresOut.
    u.flaresOut = uint8_t(int8_t(-120));

    PlaceRivalCompanion(kCompanionUnit, kRivalUnit, 8000.0, 4200.0, 94, 1000, 24, 0);

    // These file-level globals outlast a fight, so each setup clears them.
    gRivalShotTimerA = gRivalShotTimerB = 0;
    gRivalBarrageCounter = gRivalFlareCooldown = gRivalShieldAction = 0;
    gRivalEquipmentModel = 1;
    // Character 0 overrides the companion's draw kind and the equipment model.
    if (gPlayerCharacter == 0) {
        gUnits[kCompanionUnit].drawKind = 95;
        gRivalEquipmentModel = 2;
    }
}

void UpdateStage4Rival(int unit)
{
    const auto [up, pp] = RivalRecordsOf(unit);
    if (!pp) return;
    UnitRecord& u = *up;
    PilotRecord& p = *pp;
    const int pilot = u.pilotIndex;

    // 1.
    if (gRivalShieldAction > 0) --gRivalShieldAction;
    // animState drops by one every fourth frame, so the 120 set with a barrage blocks the next
    // barrage for 480 frames.
    if (gStageFrame % 4 == 0 && u.animState > 0) --u.animState;
    // 2.-4.
    StepShotTimers(unit);
    RunRivalMissileBarrage(unit);
    StepRivalShieldSlowMotion();
    // 5.
    StepRivalShield(unit);
    StepRival83Lance(unit);
    ++u.stateTimer;

    const double distance = DistanceToPlayer(u.worldX, u.worldY);
    // 6. Out of reach the rival gives up its attack; in reach, facing the player, it starts a barrage.
    if (u.variant != Rival83ChargeCircle && gStageFrame % 6 == 0) {
        // Beyond 370 units it returns to circling, unless a lance swing is running.
        if (distance > 370.0) {
            if (p.swingTimer == 0) u.variant = Rival83Circling;
        } else if (gRivalBarrageCounter == 0 && u.animState == 0 && distance > 200.0 &&
                   std::fabs(AngleDifference(u.steerTargetY, AngleToPlayerFrom(u))) < 0.1) {
            gRivalBarrageCounter = 4;
            u.animState = 120;
        }
    }
    // 7. A pending dodge.
    if (u.aiCounter == 1) {
        // A nonzero gShieldStateTimers[0] or the player within 200 picks the side slash. Otherwise
        // a charge starts, and only on frames where gStageFrame % 3 is 1 with no recoil and no
        // charge running.
        if (gShieldStateTimers[0] != 0 || distance < 200.0) {
            StartRival83SideSlash(unit);
        } else if (p.recoilTimer == 0 && gStageFrame % 3 == 1 && p.chargeTimer < 1) {
            u.aiCounter = 0;
            StartRival83Charge(unit);
            p.dodgeSide = int8_t(-p.dodgeSide);
        }
    }
    // 8. A hit on the barrier sends it charging in circles.
    if (u.variant != Rival83ChargeCircle && u.hitFlash == 22 && p.hitPoints >= 1) {
        u.variant = Rival83ChargeCircle;
        u.stateTimer = 0;
        u.auxTimer = 0;
        p.swingTimer = 0;
        p.meleeArmed = 0;
    }
    // 9.-10. Flares and deflection against the player's homing missiles.
    StepFlares(unit, u);
    if (u.stateTimer % 6 == 2 && GetDifficultyIndex() >= 1 && u.hitPoints < u.maxHitPoints * 0.6) {
        // The search radius follows the melee choice: 260, 460 or 660 for choices 0, 1 and 2.
        const int missile = RetargetPlayerMissilesAtUnit(unit, 200 * MeleeChoice() + 260, u.worldX, u.worldY);
        if (missile >= 0) DeflectPlayerMissile(unit, missile);
    }
    // 11.
    StepRivalPilot(unit, pilot, 0, 120, MeleeChoice() == 1 ? 1 : 0);
    // Overboost starts a charge count when none runs.
    if (gOverboostLevel != 0 && p.chargeTimer == 0) p.chargeTimer = 1;
    // 12.
    switch (u.variant) {
    case Rival83Recoil: RunRivalRecoil(unit, pilot, p.rivalId); return;
    case Rival83Lunge: RunRival83Lunge(unit); return;
    case Rival83ChargeCircle: RunRival83ChargeCircle(unit); return;
    case Rival83ShieldCatch: RunRival83ShieldCatch(unit); return;
    case Rival83LanceSpin: RunRival83LanceSpin(unit); return;
    default: break;
    }
    // 13.-14.
    RunCircling(unit, u);
}

void RunRival83Lunge(int unit)
{
    const auto [up, pp] = RivalRecordsOf(unit);
    if (!pp) return;
    UnitRecord& u = *up;
    PilotRecord& p = *pp;
    // RunCircling set stateTimer to 0 and UpdateStage4Rival's increment makes it 1, so the side
    // step starts on the state's first frame.
    if (u.stateTimer == 1) {
        StartRivalSideStep(unit, u.pilotIndex);
        u.stateTimer = 1; // the state's own count goes on past its first frame
    }
    // Reset each frame so StepRival83Lance's increment never moves the lance past its opening
    // count; the lance points at the player, unarmed.
    p.swingTimer = 2;
    p.meleeArmed = 0;
    p.bladeReach = 100;
    p.swingBaseAngle = AngleToPlayerFrom(u);
    // Nothing resolves until poseCode and pilotKind are both below 1.
    if (p.poseCode < 1 && p.pilotKind < 1) {
        const int frames = FramesToInterceptRadius90(u.worldX, u.worldY, gPlayer.worldX, gPlayer.worldY,
                                                     gPlayerLeadPoint[0], gPlayerLeadPoint[1]);
        // More than 21 frames out, the thrust cannot land: a busy pilot goes to the charge circle,
        // otherwise it shoots within 300 or tries to catch its shield.
        if (frames > 21) {
            p.swingTimer = 0;
            if (!IsPilotIdle(unit)) {
                u.variant = Rival83ChargeCircle;
                MoveRival83(unit, u);
                return;
            }
            if (DistanceToPlayer(u.worldX, u.worldY) < 300.0) {
                // With its pilot out of hit points it fires lead shots for 16 counts instead of
                // shield fire for 64.
                if (p.hitPoints <= 0) gRivalShotTimerA = 16;
                else gRivalShotTimerB = 64;
            } else {
                TryRivalCatchShield(unit);
            }
        } else {
            // The lance thrust.
            p.swingTimer = 1;
            p.meleeArmed = 1;
            p.bladeReach = 100;
            p.swingBaseAngle = u.steerTargetY + kGamePi;
            PlayHeavySwingSoundAt(TruncToInt(DistanceToPlayer(u.worldX, u.worldY)));
            u.heading = AngleToPlayerFrom(u);
            StartRivalLunge(unit, u.pilotIndex);
        }
        u.variant = Rival83Circling;
    }
    MoveRival83(unit, u);
}

void RunRival83ChargeCircle(int unit)
{
    const auto [up, pp] = RivalRecordsOf(unit);
    if (!pp) return;
    UnitRecord& u = *up;
    PilotRecord& p = *pp;
    // auxTimer counts the frames spent in this state.
    const int k = ++u.auxTimer;
    // The charge count is restarted at 1 on frames 1 to 3 and again at frame 94.
    if (k < 4 || k == 94) p.chargeTimer = 1;
    if (p.chargeTimer == 59) {
        p.dodgeSide = int8_t(-p.dodgeSide);
        // At charge count 59 it swings to the other side of the player, 1.6 rad off its bearing,
        // or 0.9 rad after frame 89.
        u.heading = AngleToPlayerFrom(u) + p.dodgeSide * (k > 89 ? 0.9 : 1.6);
    }
    if (k > 100) {
        // From frame 101 the charge count is held at 1, and on screen a shot comes every 26
        // frames.
        p.chargeTimer = 1;
        if (u.onScreen && k % 26 == 0) {
            if (Character() == 0) gRivalShotTimerA = 32;
            else FireRivalLeadShot(unit);
        }
    }
    // At frame 161 it goes back to circling.
    if (k > 160) {
        u.stateTimer = 0;
        u.auxTimer = 0;
        u.variant = Rival83Circling;
    }
    MoveRival83(unit, u);
}

void RunRival83ShieldCatch(int unit)
{
    const auto [up, pp] = RivalRecordsOf(unit);
    if (!pp) return;
    UnitRecord& u = *up;
    PilotRecord& p = *pp;
    const double toPlayer = AngleToPlayerFrom(u);
    // At count 59 it heads across the player's bearing, a quarter turn toward its dodge side.
    if (p.chargeTimer == 59) u.heading = toPlayer + p.dodgeSide * kHalfPi;
    // At count 60 it throws its shield if close and able, or falls back on 64 counts of shield
    // fire; with no pilot hit points it launches a missile at the player.
    if (p.chargeTimer == 60) {
        if (p.hitPoints > 0) {
            if (DistanceToPlayer(u.worldX, u.worldY) < 300.0 && CanRivalCatchShield(unit))
                LaunchRivalShield(u.worldX, u.worldY);
            else
                gRivalShotTimerB = 64;
        } else {
            LaunchEnemyMissile(unit, 0, u.worldX, u.worldY, toPlayer, 2);
        }
    }
    if (u.stateTimer > 100) u.variant = Rival83Circling;
    u.heading += ClampAngleStep(u.heading, toPlayer, 0.01);
    MoveRival83(unit, u);
}

void RunRival83LanceSpin(int unit)
{
    const auto [up, pp] = RivalRecordsOf(unit);
    if (!pp) return;
    UnitRecord& u = *up;
    PilotRecord& p = *pp;
    const double toPlayer = AngleToPlayerFrom(u);
    p.swingTimer = 2;
    p.meleeArmed = 0;
    p.bladeReach = 100;
    p.swingBaseAngle = toPlayer;
    const bool firstPass = u.typeValue == 0;
    if (p.poseCode < 1) {
        if (firstPass) {
            // This starts a new slash, which sets typeValue to 0 and the variant to the spin; the
            // lines after it override both.
            StartRival83SideSlash(unit);
            u.typeValue = 1; // the second pass
            u.speed = 6.0;
            gRivalShotTimerB = 24;
            // If no charge is running, the second pass is handed to the charge circle.
            if (p.chargeTimer < 1) u.variant = Rival83ChargeCircle;
        } else {
            p.swingTimer = 0;
            u.variant = Rival83Circling;
            // The parity of the player's Y times 100 picks lead shots or shield fire.
            if (TruncToInt(gPlayer.worldY * 100.0) % 2 == 0) gRivalShotTimerA = 32;
            else gRivalShotTimerB = 24;
        }
        MoveRival83(unit, u);
        return;
    }
    MoveRival83(unit, u);
    if (firstPass && p.poseCode < 24) {
        // m rises from 1/24 at poseCode 23 to 23/24 at 1, so the lance sweeps nearly a full turn
        // toward dodgeSide; its reach is 100 at poseCode 12 and 30 at 18 and 6.
        const double m = (24 - p.poseCode) / 24.0;
        p.swingBaseAngle = toPlayer + p.dodgeSide * kGameTwoPi * m;
        p.bladeReach = uint8_t(TruncToInt(std::fabs(std::cos(kGameTwoPi * m)) * 70.0 + 30.0));
        u.steerTargetY = p.swingBaseAngle + kGamePi; // the rival faces away from its spinning lance
        if (p.poseCode == 12) p.flashTimer = 12;
    }
}

void StartRival83SideSlash(int unit)
{
    const auto [up, pp] = RivalRecordsOf(unit);
    if (!pp) return;
    UnitRecord& u = *up;
    PilotRecord& p = *pp;
    // The heading is offset by the side value before it flips, taken as radians.
    const int oldSide = p.dodgeSide;
    u.variant = Rival83LanceSpin;
    u.stateTimer = 0;
    u.auxTimer = 0;
    u.typeValue = 0; // the first pass
    p.dodgeSide = int8_t(-p.dodgeSide);
    // RunRival83LanceSpin spins the lance once poseCode falls below 24 and ends the pass below 1.
    p.poseCode = 36;
    p.pilotKind = 1;
    u.speed = 6.0;
    u.heading = AngleToPlayerFrom(u) + oldSide;
    SpawnSlashHit(u.worldX, u.worldY, u.heading + kGamePi);
    p.blinkMode = 1;
    p.countdown = 11;
}

void StartRival83Charge(int unit)
{
    const auto [up, pp] = RivalRecordsOf(unit);
    if (!pp) return;
    UnitRecord& u = *up;
    // After the dash, the shield-catch state waits for charge counts 59 and 60.
    StartRivalDash(unit, u.pilotIndex, AngleToPlayerFrom(u));
    u.variant = Rival83ShieldCatch;
    u.stateTimer = 0;
    if (pp->chargeTimer == 0) pp->chargeTimer = 1;
}


void StepRival83Lance(int unit)
{
    const auto [up, pp] = RivalRecordsOf(unit);
    // A swingTimer of 0 means no swing, so nothing is stepped.
    if (!pp || pp->swingTimer == 0) return;
    UnitRecord& u = *up;
    PilotRecord& p = *pp;
    const int c = p.swingTimer + 1;
    p.swingTimer = uint8_t(c);
    p.bladeSweep = 0;
    // Even spriteSide swings one way, odd the other.
    const double side = p.spriteSide % 2 == 0 ? -1.0 : 1.0;
    int tip = 100;
    if (Character() == 0) {
        StepRival83LanceCharacter0(p, c, side);
        tip = p.bladeReach;
    } else {
        p.bladeReach = 100;
        // For other characters: fixed reach 100, 0.1 rad a step to count 5, 0.26 with the sweep
        // flag to 28, 0.05 after, and the swing ends at count 35.
        if (c <= 5) {
            p.swingBaseAngle += side * 0.1;
        } else if (c <= 28) {
            p.swingBaseAngle += side * 0.26;
            p.bladeSweep = 1;
        } else {
            p.swingBaseAngle += side * 0.05;
        }
        if (c > 34) {
            p.swingTimer = 0;
            p.meleeArmed = 0;
        }
    }
    // A disarmed lance or an invulnerable player skips the hit test.
    if (p.meleeArmed == 0 || gInvulnerableTicks != 0) return;
    const double a = p.swingBaseAngle;
    // The lance is tested as a segment from 20 units out to its tip, with a facing a quarter turn
    // from its angle.
    if (ResolveLanceAgainstShield(u.worldX + 20.0 * std::cos(a), u.worldY + 20.0 * std::sin(a),
                                  u.worldX + tip * std::cos(a), u.worldY + tip * std::sin(a), a + kHalfPi)) {
        gSlowdownRequest = kLanceSlowdown;
        // Disarming limits a swing to one shield hit.
        p.meleeArmed = 0;
    }
}

void RunRivalMissileBarrage(int unit)
{
    const UnitRecord* up = UnitAt(unit);
    if (!up || gRivalBarrageCounter == 0) return;
    const UnitRecord& u = *up;
    // Decremented before use, so a start of 4 fires one pair at count 1, flagged 1 since 1 % 24 is
    // 1.
    --gRivalBarrageCounter;
    const double facing = u.steerTargetY;
    // Character 0 uses up the whole barrage in one frame, whatever its start.
    if (Character() == 0) {
        // One burst, all at once.
        gRivalBarrageCounter = 0;
        // Nothing is launched at 1600 units or more.
        if (DistanceToPlayer(u.worldX, u.worldY) >= 1600.0) return;
        LaunchEnemyMissile(unit, 0, u.worldX, u.worldY, facing + kGamePi, 2);
        if (!u.onScreen)
            for (int i = 0; i < 5; ++i) LaunchEnemyMissile(unit, 0, u.worldX, u.worldY, facing + kGamePi + (i - 2) * 0.4, 0);
        return;
    }
    if (gRivalBarrageCounter % 12 == 1) LaunchCurvingMissilePair(unit, gRivalBarrageCounter % 24 == 1 ? 1 : 0, facing);
}

// ---- the shots --------------------------------------------------------------------------------------------------

void FireRivalLeadShot(int unit)
{
    const UnitRecord* u = UnitAt(unit);
    if (!u || !MayShootNow(unit)) return;
    // The shot leads the player at speed 24 plus the bullet speed bonus.
    FireBulletFastWithSound(u->worldX, u->worldY, LeadAngleForUnitShot(2, u->worldX, u->worldY, 24.0 + gBulletSpeedBonus));
    gRivalShieldAction = 26;
}

void FireRivalTracerAtLead(int unit)
{
    const UnitRecord* u = UnitAt(unit);
    if (!u || !MayShootNow(unit)) return;
    double px, py;
    PredictPlayerPoint(u->worldX, u->worldY, 13.0, px, py);
    FireFastTracerRound(u->worldX, u->worldY, AngleToPoint(px, py, u->worldX, u->worldY));
    gRivalShieldAction = 5;
}

void FireFromRivalShield(int unit)
{
    if (!UnitAt(unit) || !gEnemyFireEnabled) return;
    // The shield is released before its position is read as the muzzle.
    ReleaseShield(1);
    const double sx = gShields[1].worldX;
    const double sy = gShields[1].worldY;
    double px, py;
    PredictPlayerPoint(sx, sy, 8.0 + gBulletSpeedBonus, px, py);
    const double a = AngleToPoint(px, py, sx, sy);
    FireEnemyBullet(2, 8, sx, sy, a, 0);
    AimShieldOne(a);
    PlayHmgSoundAt(TruncToInt(DistanceToPlayer(sx, sy)));
    gRivalShieldAction = 6;
}

void FireSpreadFromRivalShield(int unit)
{
    if (!UnitAt(unit) || !gEnemyFireEnabled) return;
    ReleaseShield(1);
    const double sx = gShields[1].worldX;
    const double sy = gShields[1].worldY;
    double px, py;
    PredictPlayerPoint(sx, sy, 13.25, px, py);
    const double a = AngleToPoint(px, py, sx, sy);
    FireBulletSpreadVolleys(sx, sy, a);
    AimShieldOne(a);
    gRivalShieldAction = 30;
}
