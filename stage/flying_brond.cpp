// The flying Brond of stage 6: a weapon in record 2 that circles the rival in record 1, makes attack runs at
// the player (bullets, fanning fast shots, then four missiles) and returns. It never loses points and goes
// when its owner falls.
//   variant: 0 circling, 1 attack run, 2 firing, 3 returning; auxTimer frames in the state; steerTargetX its
//   facing s; heading the direction from the owner to the player (the spread h while firing); animState the
//   charge 0..63; typeParam the glow 2..24.
#include "stage/stage.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/services.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>

namespace {

// The Brond always lives in this fixed unit record and reads its owner from record 1;
// UpdateUnitType81 resets it once the owner's hit points reach zero.
constexpr int kBrondRecord = 2;
constexpr int kOwnerRecord = 1;
constexpr int kCircling = 0, kAttackRun = 1, kFiring = 2, kReturning = 3;
constexpr int kFirstRunFrames = 600;
constexpr double kRunReach = 200.0;
// UpdateUnitType81 writes this back into hitPoints every frame, so damage taken in a frame never
// accumulates.
constexpr int kUnbreakable = 9999;

// Zeroing auxTimer matters because UpdateUnitType81 increments it before dispatching, so the first
// frame of every state sees t == 1, which Fire uses to reset its charge and spread.
void EnterState(UnitRecord& u, int state)
{
    u.variant = uint8_t(state);
    u.auxTimer = 0;
}

void Circle(UnitRecord& u, const UnitRecord& owner, int t)
{
    double s = u.steerTargetX;
    u.heading = AngleFromTo(owner.worldX, owner.worldY, gPlayer.worldX, gPlayer.worldY);
    // The position uses the facing from before this frame's lean and sits 36 px from the owner.
    u.worldX = owner.worldX + 36 * std::cos(s);
    u.worldY = owner.worldY + 36 * std::sin(s);
    u.steerTargetX = s + (u.heading - s) * 0.1; // it leans toward the player
    // The first run can start at t = 609, the first frame past 600 with t % 32 == 1, and after
    // that every 32 frames while it is on screen.
    if (t > kFirstRunFrames && t % 32 == 1 && u.onScreen != 0) {
        EnterState(u, kAttackRun);
        // This is the starting speed for the run; Run sheds one whole unit per on-screen frame
        // down to 4.
        u.speed = 8.0;
        u.kindFlag = 2;
    }
}

void Run(UnitRecord& u, const UnitRecord& owner)
{
    SpawnParticleKind0(u.worldX, u.worldY);
    u.heading = AngleFromTo(owner.worldX, owner.worldY, gPlayer.worldX, gPlayer.worldY);
    // Off screen it flies straight along the owner-to-player line, so it comes into view heading
    // at the player.
    if (u.onScreen == 0) {
        u.steerTargetX = u.heading;
    } else {
        // Once inside 200 px it switches to firing, yet it still finishes this frame's steering
        // and move.
        if (PointDistance(u.worldX, u.worldY, gPlayer.worldX, gPlayer.worldY) < kRunReach) EnterState(u, kFiring);
        // it stops 200 px short of the player on the line from its owner
        const double aimX = gPlayer.worldX - kRunReach * std::cos(u.heading);
        const double aimY = gPlayer.worldY - kRunReach * std::sin(u.heading);
        // The facing turns at most 0.1 rad per frame toward the aim point.
        const double turn = AngleDifference(u.steerTargetX, AngleFromTo(u.worldX, u.worldY, aimX, aimY));
        u.steerTargetX += std::clamp(turn, -0.1, 0.1);
        // Truncation makes the slowdown whole steps: 8.0 gives trunc(7.95) = 7, then 6, 5 and 4,
        // and 4 stays.
        u.speed = std::max(4.0, double(TruncToInt(u.speed - 0.05)));
    }
    u.worldX += u.speed * std::cos(u.steerTargetX);
    u.worldY += u.speed * std::sin(u.steerTargetX);
}

void Fire(int unit, UnitRecord& u, int t)
{
    const double s = u.steerTargetX;
    if (t == 1) {
        u.animState = 0;
        u.heading = 0.0;
    }
    // The charge climbs from 1 at t = 1 to 63 at t = 63 and holds there until the wind-down.
    if (t < 64) u.animState = uint8_t(u.animState + 1);
    // From t = 97 to t = 227 the spread grows by 0.02 per frame, 131 steps, reaching about 2.62
    // rad.
    if (t > 96 && t < 228) u.heading += 0.02;
    const double h = u.heading;
    // On even frames from 118 to 196, two fast shots go out at twice the spread; every fourth
    // frame the lead-aimed bullets also fire at the single spread.
    if (t > 116 && t < 198 && u.onScreen != 0 && t % 2 == 0) {
        if (t % 4 == 0) {
            FireFlyingBrondBullet(unit, s + h);
            FireFlyingBrondBullet(unit, s - h);
        }
        FireFastBullet(9, 0, u.worldX, u.worldY, s + 2 * h);
        FireFastBullet(9, 0, u.worldX, u.worldY, s - 2 * h);
    }
    if (t <= 228) return;
    u.animState = uint8_t(u.animState - 1);
    // The missiles leave once, on the second frame of the wind-down, with the spread at its final
    // value.
    if (t == 230) {
        LaunchFlyingBrondMissile(unit, 124, s + h, 1);
        LaunchFlyingBrondMissile(unit, 124, s - h, 1);
        LaunchFlyingBrondMissile(unit, 44, s + 2 * h, 2);
        LaunchFlyingBrondMissile(unit, 44, s - 2 * h, 2);
    }
    // Counting down one per frame from 62 at t = 229, the charge reaches 0 at t = 291, when the
    // Brond flashes and heads home.
    if (u.animState == 0) {
        SpawnEffectType8Flash(u.worldX, u.worldY);
        u.kindFlag = 5;
        EnterState(u, kReturning);
    }
}

void Return(UnitRecord& u, const UnitRecord& owner, int t)
{
    // Each frame closes 5% of the remaining gap to the owner; after 128 frames it goes back to
    // circling.
    u.worldX += (owner.worldX - u.worldX) * 0.05;
    u.worldY += (owner.worldY - u.worldY) * 0.05;
    if (t > 128) {
        EnterState(u, kCircling);
        // The glow restarts dim, and UpdateUnitType81 brings it back up to 24.
        u.typeParam = 2;
    }
}

} // namespace

void SpawnFlyingBrond()
{
    ResetUnit(kBrondRecord);
    UnitRecord& u = gUnits[kBrondRecord];
    u.alive = 1;
    u.kindFlag = 5;
    u.targetClass = 0;
    u.drawKind = UnitDrawKindUndeadBrond;
    u.behaviourType = UnitTypeUndeadBrond;
    u.scoresWhenDamaged = 0;
    u.typeParam = 24;
    u.hitPoints = kUnbreakable;
    u.targetable = 0;
    u.sizeClass = 0;
    u.variant = kCircling;
    u.slotClass = 13;
}

void LaunchFlyingBrondMissile(int unit, int offset, double angle, int shape)
{
    const UnitRecord* u = UnitAt(unit);
    if (!u) return;
    // The missile starts offset px from the unit along angle.
    LaunchEnemyMissile(unit, 0, u->worldX + offset * std::cos(angle), u->worldY + offset * std::sin(angle), angle, shape);
}

void FireFlyingBrondBullet(int unit, double angle)
{
    const UnitRecord* u = UnitAt(unit);
    if (!u) return;
    const double mx = u->worldX + 124 * std::cos(angle);
    const double my = u->worldY + 124 * std::sin(angle);
    const double lead = LeadAngleForBullet(mx, my);
    // It fires only when the lead angle is within about 25.8 degrees of the barrel angle (cos >
    // 0.9), and only while enemy fire is enabled.
    if (std::cos(lead - angle) > 0.9 && gEnemyFireEnabled != 0) FireEnemyBullet(2, 0, mx, my, lead, 1);
}

void UpdateUnitType81(int unit)
{
    if (!IsUnitIndex(unit)) return;
    UnitRecord& u = gUnits[unit];
    u.auxTimer += 1;
    u.stateTimer += 1;
    const int t = u.auxTimer;
    const UnitRecord& owner = gUnits[kOwnerRecord];
    if (owner.hitPoints <= 0) {
        ResetUnit(unit);
        return;
    }
    switch (u.variant) {
    case kCircling: Circle(u, owner, t); break;
    case kAttackRun: Run(u, owner); break;
    case kFiring: Fire(unit, u, t); break;
    case kReturning: Return(u, owner, t); break;
    default: break;
    }
    // A hit flash of exactly 22 drops the glow to 2; with no flash it regains one step every 12
    // frames, so a full recovery from 2 to 24 takes 264 frames.
    if (u.hitFlash == 22) u.typeParam = 2;
    else if (u.hitFlash <= 0 && u.stateTimer % 12 == 0) u.typeParam = std::min(u.typeParam + 1, 24);
    u.hitPoints = kUnbreakable;
}

void DrawUnitKind32(int unit)
{
    if (!IsUnitIndex(unit)) return;
    const UnitRecord& u = gUnits[unit];
    // This is an eight-frame sprite cycle driven by stateTimer, which keeps running across all
    // states.
    const int f = u.stateTimer % 8;
    const int t = u.auxTimer;
    const double s = u.steerTargetX;
    // The argument 240 - t falls as the firing state goes on.
    if (u.variant == kFiring) DrawBurstRings(240 - t, u.screenX, u.screenY);
    if (u.variant <= kFiring) {
        KitSetDrawBlendMode(BlendModeAdd, 255);
        // Cells 15 to 19 change every 4 frames; this glow is drawn in every state except
        // returning.
        const int cell = std::min((u.stateTimer / 4) % 5 + 15, 19);
        DrawZoomedRotatedImagePivot(u.screenX, u.screenY, 64, 64, 1.0, 0.0, gBlackExpImages[cell], 1, 0);
        KitSetDrawBlendMode(BlendModeNone, 0);
    }
    KitSetDrawBright(255, 0, 0);
    KitDrawRotatedImageAt(ZoomScreenX(u.screenX), ZoomScreenY(u.screenY), 16, 16, gCameraZoom, s, gBrondPieceImages[f], 1);
    if (u.variant == kFiring) {
        // The tint moves from red toward white over each 64 frames, with k running from 0 to 252.
        const int k = (t % 64) * 4;
        const int charge = u.animState;
        const double h = u.heading;
        KitSetDrawBright(255, k, k);
        // Alpha follows the charge, reaching 252 at 63, while the widths of the arms narrow as the
        // charge rises.
        KitSetDrawBlendMode(BlendModeAlpha, charge * 4);
        for (double a : {s + h, s - h})
            DrawZoomedRotatedImagePivot(u.screenX, u.screenY, 32 - charge, 32, 1.0, a, gBrondBodyImages[f], 1, 0);
        for (double a : {s + 2 * h, s - 2 * h})
            DrawZoomedRotatedImagePivot(u.screenX, u.screenY, TruncToInt(16 - 0.5 * charge), 16, 1.0, a,
                                        gBrondPieceImages[f], 1, 0);
        KitSetDrawBlendMode(BlendModeNone, 0);
    }
    KitSetDrawBright(255, 255, 255);
}
