// How enemy missiles steer. Each frame picks the point they chase (the player, or the centre of the player's
// flares while any fly) and runs the step of each missile's guidance kind: launch, acquire, then the cruise
// kind its launch asked for. Some kinds decide the player has dodged, decay into a final run, split into new
// missiles or throw the missile into a loop. Also the lead pursuit the player's own homing missiles use.
#include "fx/fx_local.h"
#include "fx/missiles_local.h"

#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>

// Each frame GuideEnemyMissile first writes the four target globals and then runs one step for the
// missile's guidance kind; the error and lead helpers read those globals, so they are only valid
// after that write. A step edits the missile record in place: it changes heading, reuses
// speedParam as either a turn rate or a speed, and rebuilds the velocity. Fields such as
// pairIndex, launchKind, straightCounter and missCounter act as counters whose meaning depends on
// the kind. The three rotation counters make the cruise choice depend on how many missiles have
// chosen before.
double gMissileTargetX, gMissileTargetY;
double gMissileTargetNextX, gMissileTargetNextY;
// The basic step runs through kBasicCruiseKinds and the smart step through kSmartCruiseKinds. The
// smart gate counts choices since the last smart pick.
uint8_t gGuidanceBasicStep, gGuidanceSmartStep, gGuidanceSmartGate;

namespace {

// The cruise kinds the choice hands out in turn.
constexpr int8_t kBasicCruiseKinds[4] = {0, 1, 2, 4};
constexpr int8_t kSmartCruiseKinds[5] = {10, 11, 13, 12, 14};

EnemyMissile& Missile(int i)
{
    return gEnemyMissiles[i];
}

// The velocity is rebuilt from the heading as it stands, so each step calls this after its last
// change to the heading.
void SetSpeed(EnemyMissile& m, double speed)
{
    m.velocityX = speed * std::cos(m.heading);
    m.velocityY = speed * std::sin(m.heading);
}

// The signed error is in [-pi, pi]. It is 0 when the missile sits exactly on the target.
double ErrorToTarget(const EnemyMissile& m)
{
    return HeadingErrorTo(gMissileTargetX, gMissileTargetY, m.worldX, m.worldY, m.heading);
}

// The launch and acquire kinds of a missile launched with argument 16 chase unit record 0 instead.
double ErrorToChasedPoint(const EnemyMissile& m)
{
    if (m.launchKind == MissileLaunchArgUnitZero)
        return HeadingErrorTo(gUnits[0].worldX, gUnits[0].worldY, m.worldX, m.worldY, m.heading);
    return ErrorToTarget(m);
}

// The turn rule with the frame's limit and step scales; the new rate is the missile's speedParam.
double Turn(EnemyMissile& m, double error, double limit, double step)
{
    return StepMissileTurnRate(error, m.speedParam, limit * gMissileTurnLimitScale, step * gMissileTurnStepScale);
}

// Kinds alternate between the two blink phases by parity: kinds 1 and 31 match a gBlinkPhase of 1,
// and kinds 2 and 32 match 0.
bool InPhase(int kind)
{
    return kind % 2 == gBlinkPhase;
}

// Choose and relaunch each take a turn of the shared rotation. Approach maps that turn into
// 30..38, and by-slot gives the slot index mod 3, so slot 7 gets kind 1. Any other argument is
// used as the guidance kind itself.
int CruiseKindFor(int i, uint8_t launchKind)
{
    switch (launchKind) {
    case MissileLaunchArgChoose:
    case MissileLaunchArgRelaunch:
        return ChooseCruiseGuidance();
    case MissileLaunchArgApproach:
        return MapToApproachGuidance(ChooseCruiseGuidance());
    case MissileLaunchArgSplitter:
        return MissileGuidanceSplitter;
    case MissileLaunchArgIntercept:
        return MissileGuidanceIntercept;
    case MissileLaunchArgBySlot:
        return i % 3;
    default:
        return int8_t(launchKind);
    }
}

// The target's lead in frames and the error toward the led point (the player's velocity, also while the
// missiles chase the flares).
double LeadError(const EnemyMissile& m, int t)
{
    const double aimX = gMissileTargetX + t * gPlayerVelocity[0];
    const double aimY = gMissileTargetY + t * gPlayerVelocity[1];
    return WrapMissileAngle(AngleToPoint(aimX, aimY, m.worldX, m.worldY) - m.heading);
}

// closingBonus stands in for the missile's own speed. For d 300, dn 295 and a bonus of 10, the
// closing speed is 15, so MissileLeadFrames gives 300/15 + 0.5 = 20.5, which truncates to 20.
int LeadFramesToTarget(const EnemyMissile& m, double closingBonus)
{
    const double d = PointDistance(m.worldX, m.worldY, gMissileTargetX, gMissileTargetY);
    const double dn = PointDistance(m.worldX, m.worldY, gMissileTargetNextX, gMissileTargetNextY);
    return MissileLeadFrames(d, d - dn + closingBonus);
}

// The ends of the multiplying kinds: the missile gives its launch back and leaves the pool without exploding.
// It leaves before its children are launched, so that a child the ring puts in its own slot survives.
void RetireMultiplyingMissile(int i)
{
    ReturnMissileToLauncher(Missile(i));
    ClearEnemyMissile(i);
}

} // namespace

// Non-finite input gives 0. Huge values are first reduced with fmod so the loops stay short, and
// the result lies in [-pi, pi]. For example, 7.0 becomes 7.0 - 2pi, about 0.717.
double WrapMissileAngle(double angle)
{
    if (!std::isfinite(angle)) return 0.0;
    if (std::fabs(angle) > 1000.0) angle = std::fmod(angle, kGameTwoPi);
    while (angle > kGamePi) angle -= kGameTwoPi;
    while (angle < -kGamePi) angle += kGameTwoPi;
    return angle;
}

// Identical points give 0 rather than relying on atan2(0, 0).
double HeadingErrorTo(double tx, double ty, double x, double y, double heading)
{
    if (tx == x && ty == y) return 0.0;
    return WrapMissileAngle(std::atan2(ty - y, tx - x) - heading);
}

// Inside the 0.1 rad dead band the rate shrinks to a tenth on each call. Outside it, the rate
// moves by step toward the side of the error and is clamped to ±limit. For error 0.5, rate 0.02,
// step 0.001 and limit 0.025, the new rate is 0.021.
double StepMissileTurnRate(double error, double rate, double limit, double step)
{
    if (std::fabs(error) <= 0.1)
        rate *= 0.1;
    else if (error > 0.1)
        rate += step;
    else
        rate -= step;
    return std::clamp(rate, -limit, limit);
}

int ChooseCruiseGuidance()
{
    // The gate counts every call. Very hard and hard go smart on every second call and normal on
    // every third; other difficulties never do. On normal the picks run basic 0, basic 1, smart
    // 10, basic 2, and so on.
    ++gGuidanceSmartGate;
    bool smart = false;
    if (gDifficultyCode == DifficultyVeryHard || gDifficultyCode == DifficultyHard)
        smart = gGuidanceSmartGate >= 2;
    else if (gDifficultyCode == DifficultyNormal)
        smart = gGuidanceSmartGate >= 3;
    if (smart) {
        gGuidanceSmartGate = 0;
        // An out-of-range step is reset before indexing, so the table reads never go past the end.
        if (gGuidanceSmartStep >= 5) gGuidanceSmartStep = 0;
        const int kind = kSmartCruiseKinds[gGuidanceSmartStep];
        gGuidanceSmartStep = gGuidanceSmartStep + 1 >= 5 ? 0 : gGuidanceSmartStep + 1;
        return kind;
    }
    if (gGuidanceBasicStep >= 4) gGuidanceBasicStep = 0;
    const int kind = kBasicCruiseKinds[gGuidanceBasicStep];
    gGuidanceBasicStep = gGuidanceBasicStep + 1 >= 4 ? 0 : gGuidanceBasicStep + 1;
    return kind;
}

int MapToApproachGuidance(int kind)
{
    // Basic kinds 0, 1, 2 and 4 map to 30..33, and 10, 11 and 12 map to 34..36. Kinds 37 and 38
    // stay as they are. Everything else, including the smart picks 13 and 14, falls back to 30.
    switch (kind) {
    case 0: return 30;
    case 1: return 31;
    case 2: return 32;
    case 4: return 33;
    case 10: return 34;
    case 11: return 35;
    case 12: return 36;
    case 37: return 37;
    case 38: return 38;
    default: return 30;
    }
}

int MissileLeadFrames(double d, double closing)
{
    // A target that is never closed on (c of 0 or below) gets no lead, and a crawl of a closing speed gives a
    // lead held to the int range rather than an overflow.
    if (!(closing > 0.0)) return 0;
    // The factors 8 and 0.125 cancel, so this is d / closing plus one half, truncated and kept at
    // 0 or above.
    return std::max(0, TruncToInt(d * 8.0 / closing * 0.125 + 0.5));
}

void MarkMissileAvoided(int missile, int straight)
{
    EnemyMissile& m = Missile(missile);
    // A straight dodge leaves the missile with no guidance, so it keeps its velocity. Otherwise it
    // drifts on at its current turn rate. Its life is cut to at most 30 frames, and the score uses
    // the scoreKind built up so far.
    m.guidance = straight != 0 ? MissileGuidanceNone : MissileGuidanceDrift;
    m.lifeFrames = std::min<int16_t>(m.lifeFrames, 30);
    AddAvoidedMissileScore(m.scoreKind);
    SpawnBulletHitEffect(0, 0, m.worldX, m.worldY, gPlayer.worldX, gPlayer.worldY);
}

namespace {

// A dash near an on-screen missile that is turning burns its life; 1 when that made the player dodge it.
bool DrainLifeByDash(int i)
{
    EnemyMissile& m = Missile(i);
    // Only an overboost dash counts, and only while the missile turns by more than 0.005 rad per
    // step. Each qualifying call costs the missile 20 frames of life.
    if (m.onScreen == 0 || gOverboostLevel == 0 || !(std::fabs(m.speedParam) > 0.005)) return false;
    m.lifeFrames = int16_t(m.lifeFrames - 20);
    if (m.lifeFrames > 0) return false;
    // Slots whose index is a multiple of 3 fly straight after being dodged; the others drift.
    MarkMissileAvoided(i, i % 3 == 0);
    return true;
}

} // namespace

int CheckMissileMiss(int missile, double error)
{
    EnemyMissile& m = Missile(missile);
    if (DrainLifeByDash(missile)) return 0;

    // This counts on-screen steps flown nearly straight, capped at 240, and counts down otherwise.
    // The jump from 30 to 120 makes 30 straight steps count at once as a long straight run.
    if (m.onScreen != 0 && std::fabs(m.speedParam) < 0.01) {
        if (m.straightCounter < 240) {
            ++m.straightCounter;
            if (m.straightCounter == 30) m.straightCounter = 120;
        }
    } else if (m.straightCounter > 0) {
        --m.straightCounter;
    }

    const double e = std::fabs(error);
    // An error under 1.2 rad means the missile still points roughly at the target, so the miss
    // count restarts.
    if (e < 1.2) {
        m.missCounter = 0;
        return 0;
    }
    ++m.missCounter;

    // A missile that has turned away and touches props within radius 20 explodes. The return of 1
    // tells the caller to stop its step.
    if (e > 0.5 && DamagePropsAt(20, 1, m.worldX, m.worldY) != 0) {
        ExplodeEnemyMissile(missile);
        return 1;
    }
    if (e > 1.8) {
        // After a long straight run the passing distance grows as the error shrinks: 270 px at e
        // 1.8 and 180 px at e 2.4. Otherwise it is 70 px. The test compares against the squared
        // distance.
        const int pass = m.straightCounter > 60 ? TruncToInt(300.0 - (e - 1.6) * 150.0) : 70;
        if (m.playerDistSq < pass * pass) {
            MarkMissileAvoided(missile, missile % 3 == 0);
            return 0;
        }
    }
    // After 180 steps turned away, the missile counts as dodged whatever its distance, and it
    // drifts.
    if (m.missCounter > 180) {
        MarkMissileAvoided(missile, 0);
        m.missCounter = 0;
    }
    return 0;
}

int CheckInterceptWindow(int missile, int leadFrames, double error)
{
    EnemyMissile& m = Missile(missile);
    if (DrainLifeByDash(missile)) return 0;
    // A lead of 1 to 9 frames reopens a 60-count window. While the window is open, an error above
    // 1.8 marks the missile dodged.
    if (leadFrames >= 1 && leadFrames <= 9) m.straightCounter = 60;
    if (m.straightCounter > 0) {
        --m.straightCounter;
        if (std::fabs(error) > 1.8) MarkMissileAvoided(missile, missile % 3 == 0);
    }
    return 0;
}

void GuideMissileCoast(int missile, double error)
{
    EnemyMissile& m = Missile(missile);
    // The missile keeps turning at its last rate. A nonzero straightCounter is a timed run that
    // grows by 2 while it is far and off target, and it ends once it passes 51.
    m.heading += m.speedParam;
    if (m.straightCounter != 0) {
        if (m.playerDistSq > 57600 && std::fabs(error) > 1.1) m.straightCounter = uint8_t(m.straightCounter + 2);
        if (m.straightCounter > 51) m.straightCounter = 0;
    } else if (std::fabs(error) < 0.1 && m.onScreen != 0) {
        // Once the missile is aligned within 0.1 rad on screen, resetting launchKind returns it to
        // normal steering in GuideMissileBasic on the next frame.
        m.launchKind = 0;
    }
    // The speed is the factor plus 0.45 at a count of 0, falling to the factor minus 0.315 at a
    // count of 51.
    SetSpeed(m, gMissileSpeedFactor + (30 - m.straightCounter) * 0.015);
}

void GuideMissileBasic(int missile, int kind)
{
    EnemyMissile& m = Missile(missile);
    const double e = ErrorToTarget(m);
    // In basic guidance, launchKind counts on-screen steps spent more than 0.5 rad off target. At
    // 50 or more the missile coasts.
    if (m.launchKind >= 50) {
        GuideMissileCoast(missile, e);
        return;
    }
    if (m.onScreen != 0 && std::fabs(e) > 0.5) {
        ++m.launchKind;
        // The toggle alternates between missiles that reach 50. One starts a timed straight run
        // and coasts at once. The other steers normally this frame but coasts from the next, since
        // launchKind stays at 50.
        if (m.launchKind == 50) {
            if (gMissileCoastToggle == 0) {
                m.straightCounter = 1;
                gMissileCoastToggle = 1;
                GuideMissileCoast(missile, e);
                return;
            }
            gMissileCoastToggle = 0;
        }
    } else if (m.launchKind > 0) {
        --m.launchKind;
    }

    if (CheckMissileMiss(missile, e) != 0) return;

    // pairIndex counts steps spent more than 1.7 rad off, capped at 64. Above 30 it switches to
    // the hardest turn, and each count takes 0.05 off the speed, so a count of 40 means the factor
    // minus 2.0.
    if (std::fabs(e) > 1.7) {
        if (m.pairIndex < 64) ++m.pairIndex;
    } else if (m.pairIndex > 0) {
        --m.pairIndex;
    }

    double rate;
    if (m.pairIndex > 30)
        rate = Turn(m, e, 0.085, 0.0015);
    else if (kind == 0)
        rate = Turn(m, e, 0.025, 0.001);
    else if ((kind == 1 || kind == 2 || kind >= 30) && InPhase(kind))
        rate = Turn(m, e, 0.035, 0.001);
    else
        rate = Turn(m, e, 0.008, 0.0007) * gCameraZoom;
    // The weakest of these turns is also scaled by the camera zoom.
    m.speedParam = rate;
    m.heading += rate;
    SetSpeed(m, gMissileSpeedFactor - m.pairIndex * 0.05);
}

void StepLoopManeuver(int missile, double error)
{
    EnemyMissile& m = Missile(missile);
    const double z2 = gCameraZoom * gCameraZoom;
    // launchKind counts down from the 90 set by GuideMissileLoop. From 90 to 50 the heading eases
    // toward the absolute heading stored in speedParam, while the speed falls from the factor plus
    // 1.0 to the factor minus 1.0. From 49 to 35 the missile charges at the factor plus 0.5. Below
    // that it steers normally while its life drains.
    if (m.launchKind >= 50) {
        m.heading += z2 * 0.1 * WrapMissileAngle(m.speedParam - m.heading);
        SetSpeed(m, gMissileSpeedFactor + (m.launchKind - 70) * 0.05);
    } else if (m.launchKind >= 35) {
        m.heading += std::clamp(WrapMissileAngle(0.1 * error), -0.3, 0.3);
        m.speedParam = 0.0;
        SetSpeed(m, gMissileSpeedFactor + 0.5);
    } else {
        const double rate = Turn(m, error, 0.02, 0.001);
        m.speedParam = rate;
        m.lifeFrames = int16_t(m.lifeFrames - 1);
        m.heading += z2 * rate;
        SetSpeed(m, gMissileSpeedFactor);
    }
    --m.launchKind;
}

void GuideMissileLoop(int missile)
{
    EnemyMissile& m = Missile(missile);
    const double e = ErrorToTarget(m);
    if (m.launchKind > 0) {
        StepLoopManeuver(missile, e);
        return;
    }
    if (CheckMissileMiss(missile, e) != 0) return;

    // A decision is made only on every tenth life frame. On the other frames the missile turns
    // harder on 1.5 times the error, scaled by the zoom squared.
    if (m.lifeFrames % 10 != 0) {
        const double rate = Turn(m, e * 1.5, 0.025, 0.001);
        m.speedParam = gCameraZoom * gCameraZoom * rate;
        m.heading += m.speedParam;
    } else if ((m.playerDistSq > 48400 && std::fabs(e) < 1.0) || m.pairIndex > 60) {
        m.speedParam = m.heading + e + (e > 0.0 ? 0.4 : -0.4);
        m.launchKind = 90;
        m.pairIndex = 0;
    } else if (m.playerDistSq > 484 && std::fabs(e) > 2.0) {
        ++m.pairIndex;
    } else {
        m.pairIndex = 0;
    }
    SetSpeed(m, gMissileSpeedFactor + 0.3);
}

void GuideMissileIntercept(int missile, int kind)
{
    EnemyMissile& m = Missile(missile);
    // Intercept kinds steer only on life frames divisible by 3. On the other frames the missile
    // keeps its velocity.
    if (m.lifeFrames % 3 != 0) return;
    const int t = LeadFramesToTarget(m, gMissileSpeedFactor);
    if (CheckInterceptWindow(missile, t, ErrorToTarget(m)) != 0) return;
    const double e = LeadError(m, t);
    double rate;
    if (kind == MissileGuidanceIntercept)
        rate = Turn(m, e, 0.11, 0.01);
    else if (InPhase(kind))
        rate = Turn(m, e, 0.08, 0.014);
    else
        rate = Turn(m, e, 0.14, 0.008);
    m.speedParam = rate;
    m.heading += rate;
    SetSpeed(m, gMissileSpeedFactor);
}

void GuideMissileBurstIntercept(int missile, int kind)
{
    EnemyMissile& m = Missile(missile);
    if (m.lifeFrames % 3 != 0) return;
    const int t = LeadFramesToTarget(m, 10.0);
    if (CheckInterceptWindow(missile, t, ErrorToTarget(m)) != 0) return;
    const double e = LeadError(m, t);
    double rate;
    // A nonzero pairIndex marks a burst, which is started by a turn rate under 0.005 and runs
    // until a count of 60.
    if (m.pairIndex != 0)
        rate = Turn(m, e, 0.04, 0.004);
    else if (InPhase(kind))
        rate = Turn(m, e, 0.08, 0.014);
    else
        rate = Turn(m, e, 0.14, 0.008);
    m.speedParam = rate;
    m.heading += rate;

    if (m.pairIndex != 0) {
        ++m.pairIndex;
        if (m.pairIndex > 60) m.pairIndex = 0;
    } else if (std::fabs(rate) < 0.005) {
        m.pairIndex = 1;
    }

    if (m.pairIndex == 0) {
        // Sharp turns slow the missile before a burst: a rate of 0.1 gives 0.7 of the speed, and
        // rates above about 0.153 give 0.3. Below one half of the speed, 3 life frames are given
        // back.
        const double factor = 1.0 - std::min(0.7, 30.0 * rate * rate);
        SetSpeed(m, gMissileSpeedFactor * factor);
        if (factor < 0.5) m.lifeFrames = int16_t(m.lifeFrames + 3);
    } else if (m.pairIndex <= 30) {
        SetSpeed(m, 10.0);
    } else {
        // This phase starts at the factor plus 3.87 at a count of 31 and eases down to the factor.
        SetSpeed(m, gMissileSpeedFactor + (60 - m.pairIndex) * 0.13332);
    }
}

void GuideMissileApproach(int missile, int kind)
{
    // Approach kinds reuse the cruise steps: 30 to 32 go to basic, 33 to loop, 34 to 36 to
    // intercept and 37 to 38 to burst intercept.
    if (kind <= 32)
        GuideMissileBasic(missile, kind);
    else if (kind == 33)
        GuideMissileLoop(missile);
    else if (kind <= 36)
        GuideMissileIntercept(missile, kind);
    else
        GuideMissileBurstIntercept(missile, kind);
    EnemyMissile& m = Missile(missile);
    // The step may have exploded or retired the missile, so an inactive record is left alone.
    if (m.active == 0) return;
    // Within 150 px, on its own tick of the six-frame cycle, the missile enters the final run with
    // its turn rate held to ±0.1.
    if (missile % 6 == gSixFrameTick && m.playerDistSq < 22500) {
        m.guidance = MissileGuidanceFinalRun;
        m.speedParam = std::clamp(m.speedParam, -0.1, 0.1);
    }
}

void GuideMissileFinalRun(int missile)
{
    EnemyMissile& m = Missile(missile);
    m.heading += m.speedParam;
    SetSpeed(m, gMissileSpeedFactor);
    // The turn fades by 1 percent each frame. Once the missile is beyond 200 px on its tick, it
    // scores as avoided and explodes.
    m.speedParam *= 0.99;
    if (missile % 6 == gSixFrameTick && m.playerDistSq > 40000) {
        AddAvoidedMissileScore(m.scoreKind);
        ExplodeEnemyMissile(missile);
    }
}

void GuideMissileToUnitZero(int missile)
{
    EnemyMissile& m = Missile(missile);
    const double e = HeadingErrorTo(gUnits[0].worldX, gUnits[0].worldY, m.worldX, m.worldY, m.heading);
    const double rate = Turn(m, e, 0.025, 0.001);
    m.speedParam = rate;
    m.heading += rate;
    SetSpeed(m, gMissileSpeedFactor);
}

void GuideMissileDrift(int missile)
{
    EnemyMissile& m = Missile(missile);
    m.heading += m.speedParam;
    SetSpeed(m, gMissileSpeedFactor);
}

namespace {

// The launch kinds count pairIndex to 40, then hand over to the acquire kind with a start count of their own.
void EndLaunchPhase(EnemyMissile& m, uint8_t acquireStart)
{
    // The launch phase lasts 40 calls. The start count then sets the acquire speed: 120 gives 6.0
    // with the harder turn at once, while 60 gives 3.0 with the gentle turn until a count of 80.
    ++m.pairIndex;
    if (m.pairIndex < 40) return;
    m.guidance = MissileGuidanceAcquire;
    m.speedParam = 0.0;
    m.pairIndex = acquireStart;
}

} // namespace

void GuideMissileLaunch(int missile)
{
    EnemyMissile& m = Missile(missile);
    // During launch, speedParam serves as the speed, not a turn rate.
    m.speedParam += 0.15;
    SetSpeed(m, m.speedParam);
    EndLaunchPhase(m, 120);
}

void GuideMissileLaunchFast(int missile)
{
    EnemyMissile& m = Missile(missile);
    m.speedParam -= 0.1;
    SetSpeed(m, m.speedParam);
    EndLaunchPhase(m, 80);
}

void GuideMissileLaunchSlow(int missile)
{
    EnemyMissile& m = Missile(missile);
    m.heading += std::clamp(ErrorToChasedPoint(m), -0.045, 0.045);
    m.speedParam -= 0.115;
    SetSpeed(m, m.speedParam);
    EndLaunchPhase(m, 60);
}

void GuideMissileAcquire(int missile)
{
    EnemyMissile& m = Missile(missile);
    const double e = ErrorToChasedPoint(m);
    const double rate = m.pairIndex < 80 ? Turn(m, e, 0.0425, 0.0025) : Turn(m, e, 0.0625, 0.005);
    m.speedParam = rate;
    m.heading += rate;
    if (m.pairIndex < 120) ++m.pairIndex;
    SetSpeed(m, m.pairIndex * 0.05);
    // The hand-over needs a count above 100 and an error under 0.5 rad. The cruise kind comes from
    // the launch argument kept in launchKind.
    if (m.pairIndex > 100 && std::fabs(e) < 0.5) {
        m.speedParam = 0.0;
        m.pairIndex = 0;
        m.guidance = int8_t(CruiseKindFor(missile, m.launchKind));
    }
}

void GuideMissileSplitter(int missile)
{
    EnemyMissile& m = Missile(missile);
    // The missile intercepts until it is within 300 px and the shared cooldown is zero.
    if (gMissileSplitCooldown != 0 || m.playerDistSq >= 90000) {
        GuideMissileIntercept(missile, MissileGuidanceSplitter);
        return;
    }
    // The record is copied before it is retired, because the launches may reuse its slot.
    const EnemyMissile was = m;
    RetireMultiplyingMissile(missile);
    SpawnRingBurst(was.worldX, was.worldY);
    SpawnContainerCovers(was.worldX, was.worldY, was.heading);
    LaunchEnemyMissile(was.launcherUnit, 0, was.worldX, was.worldY, was.heading + 2.2, 2);
    LaunchEnemyMissile(was.launcherUnit, 0, was.worldX, was.worldY, was.heading, 0);
    LaunchEnemyMissile(was.launcherUnit, 0, was.worldX, was.worldY, was.heading - 2.2, 2);
    // The cooldown depends on the slot; slot 7 gives 2 × 3 + 25 = 31.
    gMissileSplitCooldown = uint8_t((missile % 5) * (missile % 4) + 25);
}

void GuideMissileCarrier(int missile)
{
    EnemyMissile& m = Missile(missile);
    const double speed = gMissileSpeedFactor * 0.9;
    if (m.pairIndex == 0) {
        const double rate = Turn(m, ErrorToTarget(m), 0.011, 0.0009);
        m.speedParam = rate;
        m.heading += rate;
        SetSpeed(m, speed);
        // Inside 400 px the carrier opens its covers and starts counting in pairIndex.
        if (m.playerDistSq < 160000) {
            m.pairIndex = 1;
            SpawnContainerCovers(m.worldX, m.worldY, m.heading);
        }
        return;
    }

    SetSpeed(m, gMissileSpeedFactor * 0.6);
    ++m.pairIndex;
    const int count = m.pairIndex;
    if (count % 13 == 0) {
        const EnemyMissile was = m;
        const double side = kGamePi / 2;
        struct Release {
            int shape;
            double heading;
            bool fromMissile;
        };
        // Two side missiles leave on every 13th count, and four once the difficulty index is above
        // 0 and the count passes 70, which first happens at 78.
        const bool fast = GetDifficultyIndex() > 0 && count > 70;
        const Release releases[4] = {{0, was.heading + side, false},
                                     {0, was.heading - side, false},
                                     {1, count * 0.008 * kGamePi, true},
                                     {1, -count * 0.008 * kGamePi, true}};
        for (int k = 0; k < (fast ? 4 : 2); ++k) {
            // The ring may come round to the carrier itself: it is then the oldest and gives way, and its
            // step ends there.
            const bool replacesCarrier = gMissileNext == missile;
            if (releases[k].fromMissile)
                LaunchFromMissile(missile, releases[k].shape, releases[k].heading);
            else
                LaunchEnemyMissile(was.launcherUnit, 0, was.worldX, was.worldY, releases[k].heading,
                                   releases[k].shape);
            if (replacesCarrier && gEnemyMissiles[missile].active != 0) return;
        }
    }
    // At 91 the carrier releases its last missiles, since 91 is a multiple of 13, and then retires
    // with a burst.
    if (count > 90) {
        const EnemyMissile was = m;
        RetireMultiplyingMissile(missile);
        SpawnRingBurst(was.worldX, was.worldY);
        SpawnEffectType7Explosion(was.worldX, was.worldY, 0.0);
    }
}

void GuideMissileCurvingPair(int missile)
{
    EnemyMissile& m = Missile(missile);
    // The parity of pairIndex picks the side. The missile moves at 12 at right angles to its
    // heading, while the heading turns the opposite way.
    const double g = m.pairIndex % 2 == 1 ? 1.0 : -1.0;
    m.heading -= g * m.speedParam;
    m.velocityX = 12.0 * std::cos(m.heading + g * kGamePi / 2);
    m.velocityY = 12.0 * std::sin(m.heading + g * kGamePi / 2);
    if (m.lifeFrames >= 10) return;
    const EnemyMissile was = m;
    RetireMultiplyingMissile(missile);
    const int next = LaunchEnemyMissile(was.launcherUnit, MissileLaunchArgRelaunch, was.worldX, was.worldY,
                                        was.heading, 1);
    // The single missile launched in its place gets 1400 life frames when a slot was returned.
    if (next >= 0) gEnemyMissiles[next].lifeFrames = 1400;
}

void GuideEnemyMissile(int missile)
{
    if (missile < 0 || missile >= kEnemyMissileCount) return;
    if (gPlayerFlareCount == 0) {
        gMissileTargetX = gPlayer.worldX;
        gMissileTargetY = gPlayer.worldY;
        gMissileTargetNextX = gPlayerLeadPoint[0];
        gMissileTargetNextY = gPlayerLeadPoint[1];
    } else {
        gMissileTargetX = gFlareCentroidX;
        gMissileTargetY = gFlareCentroidY;
        // The next point of the flares extrapolates the last centroid step: next = c + (c - prev).
        gMissileTargetNextX = 2.0 * gFlareCentroidX - gFlarePrevCentroidX;
        gMissileTargetNextY = 2.0 * gFlareCentroidY - gFlarePrevCentroidY;
    }

    const int kind = Missile(missile).guidance;
    switch (kind) {
    case 0:
    case 1:
    case 2: GuideMissileBasic(missile, kind); break;
    case MissileGuidanceLoop: GuideMissileLoop(missile); break;
    case 10:
    case 11:
    case 12: GuideMissileIntercept(missile, kind); break;
    case 13:
    case 14: GuideMissileBurstIntercept(missile, kind); break;
    case MissileGuidanceUnitZero: GuideMissileToUnitZero(missile); break;
    // Straight kinds fly at 6 along the heading without turning.
    case MissileGuidanceStraight: SetSpeed(Missile(missile), 6.0); break;
    case MissileGuidanceSplitter: GuideMissileSplitter(missile); break;
    case MissileGuidanceCarrier: GuideMissileCarrier(missile); break;
    case MissileGuidanceCurvingPair: GuideMissileCurvingPair(missile); break;
    case MissileGuidanceFinalRun: GuideMissileFinalRun(missile); break;
    case MissileGuidanceLaunch: GuideMissileLaunch(missile); break;
    case MissileGuidanceAcquire: GuideMissileAcquire(missile); break;
    case MissileGuidanceLaunchFast: GuideMissileLaunchFast(missile); break;
    case MissileGuidanceLaunchSlow: GuideMissileLaunchSlow(missile); break;
    case MissileGuidanceDrift: GuideMissileDrift(missile); break;
    default:
        if (kind >= 30 && kind <= 38) GuideMissileApproach(missile, kind);
        break; // none (-1) and unknown kinds keep their velocity
    }
}

double LeadAngleBetweenPoints(double speed, double x, double y, double heading, double tx, double ty, double px,
                              double py)
{
    const double d = PointDistance(tx, ty, x, y);
    // The predicted next point is 2t - p. The lead then multiplies the last target step by t
    // frames.
    const double d2 = PointDistance(2.0 * tx - px, 2.0 * ty - py, x, y);
    const int t = MissileLeadFrames(d, d - d2 + speed);
    const double aimX = tx + t * (tx - px);
    const double aimY = ty + t * (ty - py);
    const double a = AngleToPoint(aimX, aimY, x, y);
    double diff = a - heading;
    if (diff > kGamePi)
        diff -= kGameTwoPi;
    else if (diff < -kGamePi)
        diff += kGameTwoPi;
    // The aim never strays more than 0.5 rad from the current heading; a difference of 0.8 gives
    // heading + 0.5.
    if (diff > 0.5) return heading + 0.5;
    if (diff < -0.5) return heading - 0.5;
    return a;
}
