// The floating shield: two records (0 the player's, 1 a rival's) driven by one per-frame step. A shield eases
// toward its target, turns toward its aim, carries the hit circle the hit tests use, plays a clip of its
// animation time line and runs a small state machine: resting as a guard, flying, ramming, swinging, using the
// held item, broken, or bound to the other shield.
#include "player/player_local.h"

#include "fx/effects.h"
#include "services/services.h"
#include "stage/stage.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Eases, turns and animates up to two shields, all kept in parallel two-entry arrays indexed by
// shield. Each frame StepShield advances the running state timer, adds the release and recoil
// offsets to the target, eases the shield toward it and turns it toward its aim. It then
// dispatches on gShieldStates to one step function, which sets the target, hit circle and clip and
// returns the animation advance. That advance and three rotation values go to the player's
// rendered model or the rival's kit model. Launch, strike ends, bind, knock-back, push and release
// change the states and side tables between steps.
ShieldRecord gShields[2];
int8_t gShieldStates[2];
// 0 means not counting. StepShield adds one each step only when it is nonzero, so states start
// their timers at 1 and compare against frame thresholds.
uint8_t gShieldStateTimers[2];
ShieldTarget gShieldTargets[2];
// Radius 70 while the shield is out (PlaceStrikeCircle) and 30 at rest. StepShield's absorbing
// perk tests for 70.
ShieldHitCircle gShieldHitCircles[2];
// Recomputed every step: 1 unless a recoil, push or release hold is running, and GoOut clears it
// for every out-of-guard state.
uint8_t gShieldGuarding[2];
uint8_t gShieldBusy[2];
uint8_t gShieldShotReady[2];
KnockbackStep gShieldRecoil[2];
KnockbackStep gShieldPush[2];
// The release offset [shield][x, y], added to the target on each frame that a hold or decay runs.
double gShieldRelease[2][2];
uint8_t gShieldReleaseHold[2];
uint8_t gShieldReleaseDecay[2];
uint8_t gShieldBashReleased[2];
uint8_t gShieldForceRam[2];
// Raised by several steps and lowered by one at the end of each StepShield, so it fades unless
// renewed.
uint8_t gShieldGlow[3];
uint8_t gShieldAnimModes[2];
// The clip time. SetShieldAnimation folds anything from 510 up back by 500.
int32_t gShieldAnimTimes[2];
int32_t gShieldAnimSteps[2];
double gShieldModelRotation[2][3];
// Ten past positions of shield 0 per axis, newest at entry 0.
double gShieldHistory[2][10][2];
ShieldImageSet gShieldImages;
// 1 when the player's shield was launched with nothing held, so its arrival cannot switch to the
// held-item state.
uint8_t gShieldLaunchEmpty;
// The player's release hold length; the rival always uses 20.
uint8_t gShieldReleaseFrames;
uint8_t gShieldSparkleCount;
uint8_t gShieldSparkleTimer;
uint8_t gRivalShieldVolley;
int8_t gPlayAreaFlash;
int32_t gEquipmentAnimAttach;
float gEquipmentModelRotation[3];

namespace {

constexpr double kPi = std::numbers::pi;

// Where each clip starts on the animation time line.
constexpr int32_t kClipStart[6] = {10, 10, 100, 360, 210, 410};

// How close a flight comes to its target before it strikes, by the owner's character.
constexpr int8_t kArrivalDistance[3] = {60, 120, 60};

bool ValidShield(int index) { return index == 0 || index == 1; }

int ArrivalDistance(int index)
{
    const uint8_t c = gShields[index].characterIndex;
    // Characters 3 and above fall back to entry 0's distance.
    return kArrivalDistance[c < 3 ? c : 0];
}

bool ItemHeld() { return gHeldItem.alive != 0; }

void GlowUp(int index)
{
    // Adds 8 only below 60, so the glow tops out at 67 before the step's decrement.
    if (gShieldGlow[index] < 60) gShieldGlow[index] = uint8_t(gShieldGlow[index] + 8);
}

void PlaceStrikeCircle(int index)
{
    // Radius 70 marks the striking circle, centred on the shield itself.
    gShieldHitCircles[index] = ShieldHitCircle{gShields[index].worldX, gShields[index].worldY, 70.0};
}

void GoOut(int index)
{
    gShieldGuarding[index] = 0;
    // Cancels the held release without starting its decay.
    gShieldReleaseHold[index] = 0;
}

void DeleteImage(ImageHandle& handle)
{
    // Cleared at once, so a later delete of the same slot cannot reach another image.
    if (handle > 0) KitDeleteHandle(handle);
    handle = 0;
}

void DeleteRingImages()
{
    for (ImageHandle& h : gShieldImages.ring) DeleteImage(h);
}

// The release offset: held for a while, then decaying; either way it moves the target.
void ApplyShieldRelease(int index)
{
    bool running = false;
    if (gShieldReleaseHold[index] != 0) {
        running = true;
        // While held, the glow climbs 3 per frame, capped at 40, before the step's decrement. At
        // the hold's end 40 decay frames start.
        gShieldGlow[index] = uint8_t(std::min(gShieldGlow[index] + 3, 40));
        if (--gShieldReleaseHold[index] == 0) gShieldReleaseDecay[index] = 40;
    }
    if (gShieldReleaseDecay[index] != 0) {
        running = true;
        --gShieldReleaseDecay[index];
        gShieldRelease[index][0] *= 0.99;
        // Each decay frame keeps 99 %, leaving about two thirds of the offset after 40 frames.
        gShieldRelease[index][1] *= 0.99;
    }
    if (running) {
        // In the idle state StepIdle rebuilds the target from the anchor later in the same step,
        // so there the offset only bends that frame's easing rather than building up.
        gShieldTargets[index].x += gShieldRelease[index][0];
        gShieldTargets[index].y += gShieldRelease[index][1];
    }
}

void StepRecoil(int index)
{
    KnockbackStep& recoil = gShieldRecoil[index];
    if (recoil.frames == 0) return;
    // A recoil that just ended is cleared whole, so with n at 0 this frame adds nothing.
    if (--recoil.frames == 0) recoil = KnockbackStep{};
    const int n = recoil.frames;
    const double s = n < 8 ? 10.0 * n : 80.0;
    // Over KnockShieldBack's 80 frames, k rises 0 → 90 across frames 79–61, holds 100, then falls
    // 5n below 20. The glow is 45 % of k; n = 70 gives 20.
    const int k = n > 60 ? (79 - n) * 5 : n < 20 ? n * 5 : 100;
    gShieldGlow[index] = uint8_t(TruncToInt(k * 0.01 * 45));
    // The target moves 80 world units per frame along the unit recoil step, less over the last 8
    // frames.
    gShieldTargets[index].x += s * recoil.stepX;
    gShieldTargets[index].y += s * recoil.stepY;
}

void FollowTarget(int index)
{
    ShieldRecord& shield = gShields[index];
    const ShieldTarget& target = gShieldTargets[index];
    KnockbackStep& push = gShieldPush[index];
    if (push.frames > 0) {
        if (--push.frames == 0) push = KnockbackStep{};
        // The shield closes 10 % of its gap each frame: 100 units away becomes 90. A push shifts
        // the target by its step, which decays 1 % per frame until its frames run out.
        shield.worldX += (target.x + push.stepX - shield.worldX) * 0.1;
        shield.worldY += (target.y + push.stepY - shield.worldY) * 0.1;
        push.stepX *= 0.99;
        push.stepY *= 0.99;
    } else {
        shield.worldX += (target.x - shield.worldX) * 0.1;
        shield.worldY += (target.y - shield.worldY) * 0.1;
    }
}

void TurnTowardAim(int index)
{
    ShieldRecord& shield = gShields[index];
    // The turn is at most 0.4 × 0.3 = 0.12 radians per frame, and the angle is kept in [−π, π].
    const double d = std::clamp(AngleDifference(shield.angle, gShieldTargets[index].aimAngle), -0.3, 0.3);
    shield.angle += 0.4 * d;
    while (shield.angle > kPi) shield.angle -= 2.0 * kPi;
    while (shield.angle < -kPi) shield.angle += 2.0 * kPi;
}

uint8_t StepIdle(int index, int moving, double offsetX, double offsetY)
{
    ShieldRecord& shield = gShields[index];
    ShieldTarget& target = gShieldTargets[index];
    if (target.aimHold > 0) --target.aimHold;
    else if (gShieldRecoil[index].frames == 0) target.aimAngle = shield.anchorAngle;
    target.x = shield.anchorX + offsetX;
    target.y = shield.anchorY + offsetY;
    // Push beats movement, which beats rest.
    const int clip = gShieldPush[index].frames > 0 ? ShieldAnimRecoil : moving ? ShieldAnimMove : ShieldAnimRest;
    const uint8_t advance = SetShieldAnimation(index, clip);
    // At rest the circle sits between the shield and its owner.
    const double a = AngleToPoint(shield.anchorX, shield.anchorY, shield.worldX, shield.worldY);
    gShieldHitCircles[index] =
        ShieldHitCircle{shield.worldX + 35.0 * std::cos(a), shield.worldY + 35.0 * std::sin(a), 30.0};
    return advance;
}

uint8_t StepLaunched(int index, int bashHeld)
{
    ShieldRecord& shield = gShields[index];
    GoOut(index);
    // Releasing bash at any point of the flight latches, so the arrival rams even if bash is
    // pressed again.
    if (bashHeld == 0) gShieldBashReleased[index] = 1;
    const double distance =
        PointDistance(shield.worldX, shield.worldY, gShieldTargets[index].x, gShieldTargets[index].y);
    // On arrival there are three outcomes. The player's shield holding an item from a non-empty
    // launch goes to the held state behind an 80-frame push. A released bash, a forced ram, or a
    // rival more than 100 from the player with no volley rams. Anything else swings, and a
    // character-0 shield then forces a ram on its next arrival.
    if (distance < ArrivalDistance(index)) {
        if (index == 0 && ItemHeld() && gShieldLaunchEmpty == 0) {
            gShieldPush[0].frames = 80;
            ClearShieldStrikeMarks();
            gShieldStates[0] = ShieldStateHeld;
        } else if (gShieldBashReleased[index] || gShieldForceRam[index] ||
                   (index == 1 && PointDistance(shield.worldX, shield.worldY, gPlayer.worldX, gPlayer.worldY) > 100.0 &&
                    gRivalShieldVolley == 0)) {
            gShieldStates[index] = ShieldStateStrike;
        } else {
            gShieldStates[index] = ShieldStateStrike2;
            if (shield.characterIndex == 0) gShieldForceRam[index] = 1;
            if (index == 0) ClearShieldStrikeMarks();
        }
        gShieldStateTimers[index] = 1;
        gShieldGlow[index] = 30;
        gShieldBashReleased[index] = 0;
        // The arrival frame returns 0, so the model does not advance on the frame the state
        // changes.
        return 0;
    }
    GlowUp(index);
    PlaceStrikeCircle(index);
    const uint8_t advance =
        SetShieldAnimation(index, index == 0 && ItemHeld() ? ShieldAnimRecoil : ShieldAnimFly);
    StrikeUnitsWithShield(index);
    return advance;
}

uint8_t StepStrike(int index)
{
    GoOut(index);
    // Past 36 frames EndShieldStrike sets the shield idle, but the rest of this step still runs as
    // a ram.
    if (gShieldStateTimers[index] > 36) {
        gShieldStateTimers[index] = 0;
        EndShieldStrike(index);
    }
    // The grab test uses the circle placed on the previous frame; PlaceStrikeCircle below moves it
    // to this frame's position.
    if (index == 0 && !ItemHeld()) TryGrabPropAt(gShieldHitCircles[0].x, gShieldHitCircles[0].y);
    const uint8_t advance = SetShieldAnimation(index, ShieldAnimRam);
    GlowUp(index);
    PlaceStrikeCircle(index);
    StrikeUnitsWithShield(index);
    return advance;
}

uint8_t StepStrike2(int index, double& r3)
{
    GoOut(index);
    if (gShieldStateTimers[index] > 100) {
        gShieldStateTimers[index] = 0;
        EndShieldStrike(index);
    }
    LungePlayerShield(index);
    int t = gShieldStateTimers[index];
    if (t > 20) {
        t = 20;
        // Past frame 20 the extra glow cancels the step's decrement, holding it steady.
        ++gShieldGlow[index];
    }
    // The shield tilts into the swing.
    r3 += std::cos(gShields[index].angle) * t * 0.06;
    PlaceStrikeCircle(index);
    const uint8_t advance = SetShieldAnimation(index, ShieldAnimSwing);
    if (index == 0) {
        SwingPlayerShield(gShieldStateTimers[0]);
    } else {
        SwingRivalShield(gShieldStateTimers[1]);
        if (gRivalShieldVolley != 0) RunRivalShieldVolley(gShieldStateTimers[1]);
    }
    return advance;
}

uint8_t StepHeld(int index)
{
    UseHeldItem(gShieldStateTimers[index]);
    // UseHeldItem sees the timer before this check, so it is called on the frame the timer passes
    // 94.
    if (gShieldStateTimers[index] > 94) {
        gShieldStateTimers[index] = 0;
        EndShieldStrike(index);
    }
    const uint8_t advance =
        SetShieldAnimation(index, gShieldStateTimers[index] < 26 ? ShieldAnimRecoil : ShieldAnimRam);
    GoOut(index);
    GlowUp(index);
    PlaceStrikeCircle(index);
    return advance;
}

uint8_t StepBroken(int index)
{
    if (gShieldStateTimers[index] > 40) {
        gShieldStates[index] = ShieldStateBrokenEvent;
        gShieldBusy[index] = 1;
    }
    // This decrement and StepShield's together fade the glow 2 per frame.
    if (gShieldGlow[index] != 0) --gShieldGlow[index];
    const uint8_t advance = SetShieldAnimation(index, ShieldAnimRecoil);
    GoOut(index);
    return advance;
}

void StepBrokenEvent(int index)
{
    gShieldGlow[index] = 0;
    // Undo the step's count so the timer stays where it stood; a timer that was not counting stays at 0
    // instead of wrapping round.
    if (gShieldStateTimers[index] != 0) --gShieldStateTimers[index];
    GoOut(index);
}

uint8_t StepBound(int index)
{
    GlowUp(index);
    const uint8_t advance = SetShieldAnimation(index, gShieldStateTimers[index] > 20 ? ShieldAnimRam : ShieldAnimMove);
    GoOut(index);
    ShieldRecord& s0 = gShields[0];
    ShieldRecord& s1 = gShields[1];
    // Whichever index runs sets both shields' angles to face each other.
    const double a = AngleToPoint(s1.worldX, s1.worldY, s0.worldX, s0.worldY);
    s0.angle = a;
    s1.angle = a + kPi;
    // Both circle their midpoint, facing each other.
    const double mx = (s0.worldX + s1.worldX) * 0.5;
    const double my = (s0.worldY + s1.worldY) * 0.5;
    // Each shield circles 80 units from the midpoint. The orbit adds 0.0125π per timer frame, a
    // quarter turn by frame 40, after which EndShieldBind releases both shields.
    const double b = gShieldStateTimers[index] * 0.0125 * kPi + gShields[index].angle;
    gShieldTargets[index].x = mx - 80.0 * std::cos(b);
    gShieldTargets[index].y = my - 80.0 * std::sin(b);
    if (gShieldStateTimers[index] > 40) EndShieldBind();
    return advance;
}

void UpdateShieldSparkle()
{
    if (gShieldSparkleTimer > 0) {
        --gShieldSparkleTimer;
        // While the timer runs the count climbs 1 per frame up to 30; afterwards it falls 2 per
        // frame to 0.
        if (gShieldSparkleCount < 30) ++gShieldSparkleCount;
    } else {
        gShieldSparkleCount = uint8_t(std::max(0, gShieldSparkleCount - 2));
    }
}

ModelHandle EquipmentModel(int modelIndex)
{
    // Indices outside 0–3 give -1.
    return modelIndex >= 0 && modelIndex < 4 ? gEquipmentModels[modelIndex] : -1;
}

} // namespace

void StepShield(int index, int bashHeld, int moving, int modelIndex, double offsetX, double offsetY)
{
    if (!ValidShield(index)) return;
    gShieldAnimSteps[index] = 0;
    for (double& r : gShieldModelRotation[index]) r = 0.0;
    // The timer advances before the state step, so a state started at 1 sees 2 on its next step.
    if (gShieldStateTimers[index] != 0) ++gShieldStateTimers[index];

    // The release and recoil offsets move the target before FollowTarget eases toward it.
    ApplyShieldRelease(index);
    StepRecoil(index);
    FollowTarget(index);
    gShieldGuarding[index] = 1;
    if (gShieldRecoil[index].frames > 0 || gShieldPush[index].frames > 0 || gShieldReleaseHold[index] > 0)
        gShieldGuarding[index] = 0;
    TurnTowardAim(index);

    const double angle = gShields[index].angle;
    const double r1 = -std::sin(angle);
    double r3 = -0.25 * std::cos(angle);
    // At angle 0 this gives r1 = 0, r3 = −0.25 and r2 = 0.4 + 1.57 = 1.97; negative angles use π −
    // 1.57 cos.
    const double r2 = 0.4 * std::cos(angle) + (angle >= 0.0 ? 1.57 * std::cos(angle) : kPi - 1.57 * std::cos(angle));

    uint8_t advance = 0;
    switch (gShieldStates[index]) {
    case ShieldStateLaunched: advance = StepLaunched(index, bashHeld); break;
    case ShieldStateStrike: advance = StepStrike(index); break;
    case ShieldStateStrike2: advance = StepStrike2(index, r3); break;
    case ShieldStateHeld: advance = StepHeld(index); break;
    case ShieldStateBroken: advance = StepBroken(index); break;
    case ShieldStateBrokenEvent: StepBrokenEvent(index); break;
    case ShieldStateBound: advance = StepBound(index); break;
    default: advance = StepIdle(index, moving, offsetX, offsetY); break; // ShieldStateIdle and any stray value
    }

    if (index == 0) {
        // The striking shield soaks up enemy fire around it with the absorbing perk.
        if (gShieldHitCircles[0].radius == 70.0 && gGaugePerks[0] != 0)
            ClearProjectilesInRadius(240, 1, gShieldHitCircles[0].x, gShieldHitCircles[0].y);
        UpdateShieldSparkle();
    }
    if (gShieldGlow[index] != 0) --gShieldGlow[index];

    if (index == 0) {
        // The player's shield is rendered by the frames advanced this step. The rival's kit model
        // instead takes its absolute clip time scaled by 0.1.
        RenderShieldModel(advance, r1, -r2, r3);
    } else {
        KitSetModelAnimationTime(EquipmentModel(modelIndex), gEquipmentAnimAttach, gShieldAnimTimes[1] * 0.1);
        gEquipmentModelRotation[0] = float(r1);
        gEquipmentModelRotation[1] = float(-r2);
        gEquipmentModelRotation[2] = float(r3);
    }
    gShieldModelRotation[index][0] = r1;
    gShieldModelRotation[index][1] = -r2;
    gShieldModelRotation[index][2] = r3;
    gShieldAnimSteps[index] = advance;
}

uint8_t SetShieldAnimation(int index, int mode)
{
    if (!ValidShield(index) || mode < 0 || mode > ShieldAnimRecoil) return 0;
    // A change of clip jumps to its start and returns 0, so the first frame of a new clip does not
    // advance.
    if (gShieldAnimModes[index] != mode) {
        gShieldAnimModes[index] = uint8_t(mode);
        JumpShieldAnimation(index, kClipStart[mode]);
        return 0;
    }
    const int32_t t = gShieldAnimTimes[index];
    int advance = 0;
    // Each clip advances at a fixed rate until it reaches its end and then stops; for example,
    // flying from 200 moves 10 to 210 and then holds.
    switch (mode) {
    case ShieldAnimMove: advance = t < 100 ? 5 : 0; break;
    case ShieldAnimFly: advance = t < 210 ? 10 : 0; break;
    case ShieldAnimRam: advance = t < 400 ? 1 : 0; break;
    case ShieldAnimSwing:
        if (gShields[index].characterIndex == 1)
            advance = t <= 290 ? 4 : t <= 298 ? 1 : t <= 320 ? 2 : t <= 349 ? 1 : 0;
        else
            advance = t <= 294 ? 4 : t <= 320 ? 1 : t <= 349 ? 2 : 0;
        break;
    case ShieldAnimRecoil: advance = t < 500 ? 1 : 0; break;
    default: advance = 0; break; // ShieldAnimRest
    }
    int32_t time = t + advance;
    // A time of 510 or more wraps back by 500, so 510 becomes 10.
    if (time >= 510) time -= 500;
    gShieldAnimTimes[index] = time;
    return uint8_t(advance);
}

void JumpShieldAnimation(int index, int start)
{
    if (!ValidShield(index)) return;
    const int32_t previous = gShieldAnimTimes[index];
    const int32_t time = start + 10;
    gShieldAnimTimes[index] = time;
    // The frames to render for the jump, forward plus 500: from 300 to start 100, time becomes 110
    // and the jump is 310.
    const int jump = time - previous + 500;
    if (index == 0) {
        RenderShieldModel(jump, 0.0, 0.0, 0.0);
        // The jump's own image is dropped; the one before it stays the newest (and also ring image 0).
        DeleteImage(gShieldImages.newest[0]);
        gShieldImages.newest[0] = gShieldImages.ring[0];
    } else {
        // The rival's shield is a kit model with no rendered images of its own.
        KitSetModelAnimationTime(gEquipmentModels[1], gEquipmentAnimAttach, jump * 0.1);
        for (float& r : gEquipmentModelRotation) r = 0.0f;
    }
}

namespace {

void LaunchPlayerShieldAt(double x, double y)
{
    if (gShieldStates[0] != ShieldStateIdle) return;
    ShieldRecord& shield = gShields[0];
    ShieldTarget& target = gShieldTargets[0];
    gShieldRecoil[0] = KnockbackStep{};
    gShieldRelease[0][0] = gShieldRelease[0][1] = 0.0;
    gShieldStates[0] = ShieldStateLaunched;
    target.x = x;
    target.y = y;
    gShieldGuarding[0] = 0;
    gShieldReleaseHold[0] = 0;
    gShieldReleaseDecay[0] = 0;
    target.aimAngle = AngleToPoint(target.x, target.y, shield.worldX, shield.worldY);
    gShieldStateTimers[0] = 1;
    gShieldBashReleased[0] = 0;
    gShieldShotReady[0] = 0;
    KitPlaySound(gSeSTANDon, SoundPlayTypeBackground, 1);
    SpawnSlashBurst(shield.characterIndex == 0 ? 0 : 2, shield.worldX, shield.worldY, target.aimAngle);
    ClearShieldStrikeMarks();
    if (ItemHeld()) {
        gShieldLaunchEmpty = 0;
        gHeldItem.spawnMark = 1;
    } else {
        gShieldLaunchEmpty = 1;
    }
}

} // namespace

void LaunchPlayerShield()
{
    // The world point under the mouse.
    const double zoom = gCameraZoom > 0.0 ? gCameraZoom : 1.0;
    LaunchPlayerShieldAt((gMouseX - 400) / zoom + gCameraCenterX, (gMouseY - 300) / zoom + gCameraCenterY);
}

void EndShieldStrike(int index)
{
    if (!ValidShield(index)) return;
    // Ending a strike also sets a 20-frame push using the push step left from before, marks the
    // shield ready to shoot, and cancels any release hold.
    gHeldItem.countdownB = 1; // the held item follows the shield again
    gShieldGlow[index] = 20;
    gShieldShotReady[index] = 1;
    gShieldReleaseHold[index] = 0;
    gShieldPush[index].frames = 20;
    ClearShieldStrikeMarks();
    // The sound and effect play only for the player's shield, and only while gPressAttackShield is
    // 0.
    if (index == 0 && gPressAttackShield == 0) {
        KitPlaySound(gSeSTANDon, SoundPlayTypeBackground, 1);
        SpawnEffectType18(gShields[0].worldX, gShields[0].worldY);
    }
    gShieldStates[index] = ShieldStateIdle;
}

void ReleaseShield(int index)
{
    if (!ValidShield(index)) return;
    const ShieldRecord& shield = gShields[index];
    // A fresh offset is worked out only when no hold is running. Within 100 units of the anchor it
    // is a fixed 100 along the line between them; farther out it is half the gap, so 300 away
    // gives 150.
    if (gShieldReleaseHold[index] == 0) {
        gShieldReleaseDecay[index] = 0;
        if (PointDistance(shield.worldX, shield.worldY, shield.anchorX, shield.anchorY) < 100.0) {
            const double a = AngleToPoint(shield.anchorX, shield.anchorY, shield.worldX, shield.worldY);
            gShieldRelease[index][0] = 100.0 * std::cos(a);
            gShieldRelease[index][1] = 100.0 * std::sin(a);
        } else {
            gShieldRelease[index][0] = (shield.worldX - shield.anchorX) * 0.5;
            gShieldRelease[index][1] = (shield.worldY - shield.anchorY) * 0.5;
        }
    }
    gShieldGuarding[index] = 0;
    gShieldReleaseHold[index] = index == 0 ? gShieldReleaseFrames : 20;
    KnockbackStep& recoil = gShieldRecoil[index];
    // A running recoil replaces the offset with 80 × its step and is cancelled.
    if (recoil.frames > 0) {
        gShieldRelease[index][0] = recoil.stepX * 80.0;
        gShieldRelease[index][1] = recoil.stepY * 80.0;
        recoil = KnockbackStep{};
    }
}

void KnockShieldBack(int index, double angle)
{
    if (!ValidShield(index)) return;
    ShieldRecord& shield = gShields[index];
    // The shield is thrown back 60 units from its anchor, opposite the given angle, and recoils
    // for 80 frames. Its newest image, and for the player's shield the ring images, are dropped.
    const double a = angle + kGamePi;
    gShieldRecoil[index] = KnockbackStep{std::cos(a), std::sin(a), 80};
    shield.worldX = shield.anchorX + 60.0 * std::cos(a);
    shield.worldY = shield.anchorY + 60.0 * std::sin(a);
    gShieldTargets[index].aimAngle = a;
    shield.angle = a;
    gShieldGuarding[index] = 0;
    DeleteImage(gShieldImages.newest[index]);
    if (index == 0) DeleteRingImages();
}

void PushShieldFromPoint(int impulse, double x, double y, double aimAngle)
{
    KnockbackStep& recoil = gShieldRecoil[0];
    // Any running recoil is set to min(frames + 6, 60): 10 frames become 16, while 75 become 60.
    if (recoil.frames > 0) recoil.frames = uint8_t(std::min(recoil.frames + 6, 60));
    if (impulse == 0) return;
    const ShieldHitCircle& circle = gShieldHitCircles[0];
    const double a = AngleToPoint(circle.x, circle.y, x, y);
    KnockbackStep& push = gShieldPush[0];
    // A push already running scales a new impulse to 30 %, truncated, so 50 adds 15. Impulses add
    // up on the push step.
    if (push.frames > 0) impulse = TruncToInt(impulse * 0.3);
    push.stepX += impulse * std::cos(a);
    push.stepY += impulse * std::sin(a);
    push.frames = 70;
    gShieldTargets[0].aimHold = 60;
    // An aim of −10 means aim along the push's own angle. Either way the shield faces π from it,
    // held for 60 frames.
    gShieldTargets[0].aimAngle = (aimAngle == -10.0 ? a : aimAngle) + kGamePi;
}

void BindShields()
{
    gVolleyTimer = 0;
    for (int i = 0; i < 2; ++i) {
        gShieldTargets[i].x = gShields[i].anchorX;
        gShieldTargets[i].y = gShields[i].anchorY;
        gShieldForceRam[i] = 0;
        gShieldStates[i] = ShieldStateBound;
        gShieldGuarding[i] = 0;
        gShieldShotReady[i] = 0;
        // Both timers start at 1, and StepBound ends the bind once a timer passes 40.
        gShieldStateTimers[i] = 1;
        gShieldRecoil[i].frames = 0;
    }
    gPlayAreaFlash = 0;
    gRivalShieldVolley = 0;
}

void EndShieldBind()
{
    for (int i = 0; i < 2; ++i) {
        ShieldRecord& shield = gShields[i];
        gShieldStates[i] = ShieldStateIdle;
        gShieldGuarding[i] = 1;
        gShieldShotReady[i] = 1;
        gShieldTargets[i].x = shield.anchorX;
        gShieldTargets[i].y = shield.anchorY;
        gShieldStateTimers[i] = 0;
        gShieldBusy[i] = 0;
        ResetShieldHistory(i);
        if (gShieldGlow[i] < 20) gShieldGlow[i] = 20;
        // Called inside the loop, the guard sound plays once per shield.
        KitPlaySound(gSeForceGuardHeavy, SoundPlayTypeBackground, 1);
        // The shields spring apart.
        gShieldPush[i].stepX += 120.0 * std::cos(shield.angle + kPi);
        gShieldPush[i].stepY += 120.0 * std::sin(shield.angle + kPi);
        gShieldPush[i].frames = 80;
    }
    gRivalShieldVolley = 0;
}

void RestoreShield(int index)
{
    if (!ValidShield(index)) return;
    ShieldRecord& shield = gShields[index];
    gShieldStates[index] = ShieldStateIdle;
    gShieldGuarding[index] = 1;
    gShieldShotReady[index] = 1;
    // Unlike EndShieldBind, this snaps the shield to its anchor at once, with no easing.
    gShieldTargets[index].x = shield.worldX = shield.anchorX;
    gShieldTargets[index].y = shield.worldY = shield.anchorY;
    shield.angle = shield.anchorAngle;
    gShieldStateTimers[index] = 0;
    gShieldBusy[index] = 0;
    ResetShieldHistory(index);
}

void ResetShields()
{
    gPlayAreaFlash = 0;
    gShieldSparkleTimer = 0;
    gShieldSparkleCount = 0;
    for (int i = 0; i < 2; ++i) {
        gShieldStateTimers[i] = 0;
        // The mode is set to rest before the jump, so the next rest request advances rather than
        // jumping again.
        gShieldAnimModes[i] = ShieldAnimRest;
        JumpShieldAnimation(i, 0);
        gShieldStates[i] = ShieldStateIdle;
        gShieldGuarding[i] = 1;
        gShieldShotReady[i] = 1;
        gShieldBusy[i] = 0;
        // The player's shield keeps its character and stays where the stage load put it, on the player's
        // start point (this reset runs after the load): cleared to (0, 0), it would fly in from thousands of
        // pixels away on the stage's first frames. Its rest point and target are that point too.
        const ShieldRecord kept = gShields[i];
        gShields[i] = ShieldRecord{};
        gShieldTargets[i] = ShieldTarget{};
        if (i == 0) {
            ShieldRecord& shield = gShields[0];
            shield.characterIndex = kept.characterIndex;
            shield.worldX = shield.anchorX = gShieldTargets[0].x = kept.worldX;
            shield.worldY = shield.anchorY = gShieldTargets[0].y = kept.worldY;
            shield.angle = shield.anchorAngle = kept.angle;
        }
        gShieldGlow[i] = 0;
        gShieldReleaseHold[i] = 0;
        ResetShieldHistory(i);
        gShieldRecoil[i] = KnockbackStep{};
        gShieldPush[i] = KnockbackStep{};
        // The rest of the side tables too, so a stage started again starts from the same state (a release
        // still decaying would otherwise move the new stage's shield).
        gShieldRelease[i][0] = gShieldRelease[i][1] = 0.0;
        gShieldReleaseDecay[i] = 0;
        gShieldBashReleased[i] = 0;
        gShieldForceRam[i] = 0;
        // The hit circles are zeroed too, so the absorbing test cannot match a circle left from
        // the last stage.
        gShieldHitCircles[i] = ShieldHitCircle{};
        gShieldAnimSteps[i] = 0;
        for (double& r : gShieldModelRotation[i]) r = 0.0;
    }
    gShieldLaunchEmpty = 0;
}

void ResetShieldHistory(int index)
{
    if (!ValidShield(index)) return;
    // All ten entries start at the current position, so the trail begins collapsed onto the
    // shield.
    for (auto& entry : gShieldHistory[index]) {
        entry[0] = gShields[index].worldX;
        entry[1] = gShields[index].worldY;
    }
    if (index == 0) DeleteRingImages();
}

void PushShieldHistory()
{
    double(&history)[10][2] = gShieldHistory[0];
    // Shifts entries toward the end, dropping the oldest, before storing the newest at entry 0;
    // only shield 0 keeps a trail.
    for (int k = 9; k > 0; --k) {
        history[k][0] = history[k - 1][0];
        history[k][1] = history[k - 1][1];
    }
    history[0][0] = gShields[0].worldX;
    history[0][1] = gShields[0].worldY;
}

void AimShieldTargetForEvent()
{
    ShieldRecord& shield = gShields[0];
    ShieldTarget& target = gShieldTargets[0];
    // On frame 28, any character but the lion moves the target 100 units ahead along the aim.
    if (gShieldStateTimers[0] == 28 && gPlayerCharacter != PlayerCharacterLion) {
        target.x = shield.worldX + 100.0 * std::cos(target.aimAngle);
        target.y = shield.worldY + 100.0 * std::sin(target.aimAngle);
    }
    if (gShieldStateTimers[0] > 32) {
        // Undoes one count per call past 32, so with StepShield's one count per frame the timer
        // holds there.
        --gShieldStateTimers[0];
        double a = AngleToPoint(gUnits[0].worldX, gUnits[0].worldY, shield.worldX, shield.worldY);
        // An angle outside 0 to π falls back to 0.
        if (a < 0.0 || a > kPi) a = 0.0;
        target.aimAngle = a;
    }
}

void SetShieldModelAnimTime()
{
    // Uses the frames advanced in the last step, scaled by 0.1, together with that step's
    // rotations.
    KitSetModelAnimationTime(gEquipmentModels[0], gEquipmentAnimAttach, gShieldAnimSteps[0] * 0.1);
    for (int k = 0; k < 3; ++k) gEquipmentModelRotation[k] = float(gShieldModelRotation[0][k]);
}

void PlaceShieldForStory()
{
    // Launched at its story place, not at the mouse: a scene's mouse is not in the replay, and the launch's
    // burst would point elsewhere in a playback.
    LaunchPlayerShieldAt(gPlayer.worldX + 64.0, gPlayer.worldY - 100.0);
    // The target and aim are set even when the launch was refused because the shield was not idle.
    gShieldTargets[0].x = gPlayer.worldX + 64.0;
    gShieldTargets[0].y = gPlayer.worldY - 100.0;
    gShieldTargets[0].aimAngle = AngleToPoint(gUnits[0].worldX, gUnits[0].worldY, gPlayer.worldX, gPlayer.worldY);
    SpawnAttachedSoulFire(0);
}

void AdvanceSpecialState()
{
    // Only the broken state moves on, straight to the broken event, without waiting for
    // StepBroken's 40 frames.
    if (gShieldStates[0] != ShieldStateBroken) return;
    gShieldStates[0] = ShieldStateBrokenEvent;
    gShieldBusy[0] = 1;
}

void AdvanceShieldGlow()
{
    // A glow of 0 stays 0; anything from 1 climbs to 120 and stops.
    if (gShieldGlow[0] >= 1 && gShieldGlow[0] <= 119) ++gShieldGlow[0];
}
