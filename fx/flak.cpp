// Flak shells: slow, fused projectiles that burst into a wide blast on a timer set to the predicted time of
// flight, on touching the free shield, when passing close to the player (proximity-fuzed shells), or next to
// one of the player's missiles (the anti-missile kind). A burst hurts the player within 70 px.
#include "fx/fx_local.h"
#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// The shell pool. Every fire function draws its record through TakeFlakRecord, so a new shell
// overwrites the oldest record whatever that record is doing.
FlakShell gFlakShells[kFlakShellCount];
// The ring cursor. A value at or past kFlakShellCount is read as 0 the next time a record is
// taken.
uint8_t gFlakNext;
// Indexed by shell kind: column 0 is the flying sprite and column 1 is the burst sprite.
// DrawFlakShells skips kinds 4 and up, so the table is never read past its four rows.
ImageHandle gFlakImages[4][2];

namespace {

// The base speed in px per frame. It is also the speed at which the ring shells' start points are
// spread out.
constexpr double kFlakSpeed = 6.6;
constexpr double kHalfPi = 1.5707963267948966;

bool InsideFlakBox(int screenX, int screenY)
{
    // A shell within 160 px of the sides, 200 px above the view or up to 800 px down still counts
    // as on screen. Only on-screen shells leave trails, run their proximity and pass-by tests,
    // hurt the player on a burst and are drawn.
    return screenX >= -160 && screenX <= 960 && screenY >= -200 && screenY <= 800;
}

// The record the next shell takes; the ring index moves on.
int TakeFlakRecord()
{
    // The same rule as the peeks in FireFlakShellKind2, FireFlakWithSpark and FireFlakShellPair.
    // Their predicted index is only right if this stays the same.
    const int i = gFlakNext < kFlakShellCount ? gFlakNext : 0;
    gFlakNext = uint8_t(i + 1 >= kFlakShellCount ? 0 : i + 1);
    return i;
}

void SetFlight(FlakShell& f, double angle, double speed, double x, double y, double preAdvance)
{
    f.angle = angle;
    f.velocityX = std::cos(angle) * speed;
    f.velocityY = std::sin(angle) * speed;
    // The shell starts preAdvance steps along its path. At angle 0 and speed 6.6, a preAdvance of
    // 2 puts it 13.2 px ahead of x.
    f.worldX = x + preAdvance * f.velocityX;
    f.worldY = y + preAdvance * f.velocityY;
}

int LeadFramesAtSpeed(double x, double y, double speed)
{
    // The flight time, in frames, for a shell leaving (x, y) at this speed, worked out from the
    // player's position and gPlayerLeadPoint.
    return FramesToIntercept(x, y, speed, gPlayer.worldX, gPlayer.worldY, gPlayerLeadPoint[0], gPlayerLeadPoint[1]);
}

int32_t FuseAtLeast20(int64_t frames)
{
    // A lead that works out to zero or less still gives a 20-frame fuse, and the clamp also keeps
    // a huge value from wrapping when narrowed.
    return int32_t(std::clamp<int64_t>(frames, 20, INT32_MAX));
}

double PlayerDistanceSquared(double x, double y)
{
    return PointDistanceSquaredClipped(gPlayer.worldX, gPlayer.worldY, x, y);
}

void PlayFlakStartSound(double x, double y)
{
    // Within 500 px of the player the launch is heard at the sound's normal volume. Farther
    // launches are silent.
    if (PointDistance(gPlayer.worldX, gPlayer.worldY, x, y) < 500.0)
        KitPlaySound(gSeFlak, SoundPlayTypeBackground, 1);
}

// The blast reached the shield: it takes the hit and, unless it is ramming, gets pushed away.
void FlakStrikesShield(const FlakShell& f)
{
    DamagePlayerShield(AttackTypeFlak, AngleToPoint(gPlayer.worldX, gPlayer.worldY, f.worldX, f.worldY));
    SpawnHitSparksEffect(f.worldX, f.worldY, gShields[0].worldX, gShields[0].worldY);
    // The push is given 40 and the shell's own heading as well as its position.
    if (gShieldHitCircles[0].radius != 70.0) PushShieldFromPoint(40, f.worldX, f.worldY, f.angle);
}

void SpawnFlakTrail(const FlakShell& f)
{
    // The trail starts one step behind the shell, where it was before this frame's move.
    const double bx = f.worldX - f.velocityX;
    const double by = f.worldY - f.velocityY;
    switch (f.kind) {
    case 0: SpawnParticlePairKind2(bx, by); break;
    case 2:
        SpawnParticlePairKind1(bx, by);
        SpawnPoolParticleKind3(f.worldX, f.worldY, 0.25, 1.5, KitGetRandom(64) * 0.1);
        break;
    case 3: SpawnParticleKind0(bx, by); break;
    default: break; // no trail for the other kinds
    }
}

// The fuse ran out: the shell bursts where it is and hurts what stands within 70 px.
void BurstByFuse(int index)
{
    FlakShell& f = gFlakShells[index];
    // The sound comes first and always plays, even for a shell that bursts off screen.
    PlayFlakSoundByDistance(TruncToInt(PlayerDistanceSquared(f.worldX, f.worldY)));
    BurstFlakShell(index);
    if (!f.onScreen) return;
    // 4900 is the 70 px burst radius, squared. A result of 1 means the player's body was hit and 2
    // means the shield was hit.
    const int r = TestPlayerHit(4900, f.worldX, f.worldY, f.angle);
    if (r == 1) {
        DamagePlayerLife(AttackTypeFlak, f.worldX, f.worldY);
        const double a = AngleToPoint(gPlayer.worldX, gPlayer.worldY, f.worldX, f.worldY);
        // The push is 6 px per step along the angle from the player to the shell, and it lasts 20
        // steps.
        gPlayerKnockback = KnockbackStep{6.0 * std::cos(a), 6.0 * std::sin(a), 20};
    } else if (r == 2) {
        FlakStrikesShield(f);
    }
    // Defence targets are tested for every burst that gets here, whatever the player test
    // returned.
    HitDefenceTargetAt(f.worldX, f.worldY);
}

void UpdateFlyingShell(int index, double originX, double originY)
{
    FlakShell& f = gFlakShells[index];
    if (f.onScreen) {
        SpawnFlakTrail(f);
        // This runs before the fuse counts down. StepFlakProximity either adds one to cancel the
        // count or sets the fuse to 1, so that the decrement below reaches 0 and the shell bursts
        // this same frame.
        if (f.proximityFuse > 0) StepFlakProximity(index);
    }
    // Steering comes before the move, so a new velocity already applies this frame.
    SteerFlakAtPlayerMissile(index);
    f.worldX += f.velocityX;
    f.worldY += f.velocityY;
    f.screenX = TruncToInt(f.worldX - originX);
    f.screenY = TruncToInt(f.worldY - originY);
    f.onScreen = InsideFlakBox(f.screenX, f.screenY) ? 1 : 0;
    // Only an exact 0 bursts the shell here. The fire functions give a fuse of at least 20, and
    // the proximity and steering steps only set it to 1.
    f.fuse -= 1;
    if (f.fuse == 0) {
        BurstByFuse(index);
        return;
    }
    // FlakHitsShield is tested after the move, so it uses the shell's new position.
    FlakHitsShield(index);
    // The test runs on every third frame. A proximity fuse of -1 (the ring shells) turns it off.
    if (f.onScreen && f.fuse % 3 == 0 && f.proximityFuse >= 0) {
        // The pass-by test looks at where the shell was 30 frames ago: a shell that went past the player bursts.
        const double d2 = PointDistanceSquaredClipped(gPlayer.worldX, gPlayer.worldY, f.worldX - 30.0 * f.velocityX,
                                                      f.worldY - 30.0 * f.velocityY);
        // 32400 is 180 px, squared.
        if (d2 < 32400.0) {
            BurstFlakShell(index);
            PlayFlakSoundByDistance(TruncToInt(d2));
        }
    }
}

} // namespace

void ClearFlakShell(int index)
{
    if (index < 0 || index >= kFlakShellCount) return;
    FlakShell& f = gFlakShells[index];
    // The record is value-initialised. Its screen point is then parked far off until the next
    // update recomputes it.
    f = FlakShell{};
    f.screenX = -65535;
    f.screenY = -65535;
}

// ---- fire functions ---------------------------------------------------------------------------------------

double FireFlakShell(int leadFrames, int proximityFuse, double x, double y, double speedBonus)
{
    double speed = kFlakSpeed + speedBonus;
    // A bonus that makes the speed negative falls back to the base speed, not to zero.
    if (speed < 0.0) speed = kFlakSpeed;
    // The shell starts leadFrames steps along its path, so those frames are taken off the flight
    // time. For example, 50 intercept frames with leadFrames 2 give f = 48, which is both the fuse
    // and how far ahead the player's velocity is projected.
    const int64_t f = int64_t(LeadFramesAtSpeed(x, y, speed)) - leadFrames;
    const double aimX = gPlayer.worldX + double(f) * gPlayerVelocity[0];
    const double aimY = gPlayer.worldY + double(f) * gPlayerVelocity[1];
    // The angle to the projected point is both the shell's heading and the value returned, so a
    // caller can place effects along it.
    const double angle = AngleToPoint(aimX, aimY, x, y);
    FlakShell& s = gFlakShells[TakeFlakRecord()];
    s.fuse = FuseAtLeast20(f);
    s.proximityFuse = int8_t(proximityFuse);
    s.state = FlakStateFlying;
    SetFlight(s, angle, speed, x, y, leadFrames);
    PlayFlakStartSound(x, y);
    return angle;
}

int PlaceFlakShell(int fuse, int preAdvance, double x, double y, double angle)
{
    const int i = TakeFlakRecord();
    FlakShell& s = gFlakShells[i];
    // The fuse is raised to at least 20. onScreen is set so that the first update already draws a
    // trail and runs the proximity step.
    s.fuse = std::max(fuse, 20);
    s.state = FlakStateFlying;
    s.onScreen = 1;
    SetFlight(s, angle, kFlakSpeed, x, y, preAdvance);
    return i;
}

void FireFlakShellStandard(int leadFrames, double x, double y, double angle)
{
    if (gEnemyFireEnabled == 0) return;
    const int64_t fuse = int64_t(LeadFramesAtSpeed(x, y, kFlakSpeed)) - leadFrames;
    // The frame count is clamped to the int range before narrowing. PlaceFlakShell then raises it
    // to at least 20.
    const int i = PlaceFlakShell(int(std::clamp<int64_t>(fuse, INT32_MIN, INT32_MAX)), leadFrames, x, y, angle);
    // 250000 is 500 px, squared. The distance is measured from the pre-advanced start point, not
    // from (x, y).
    if (PlayerDistanceSquared(gFlakShells[i].worldX, gFlakShells[i].worldY) < 250000.0)
        KitPlaySound(gSeFlak, SoundPlayTypeBackground, 1);
}

void FireFlakShellKind9(int unit, int proximityFuse, double x, double y, double angle)
{
    // A relay marker rather than a flying shell. It does not check gEnemyFireEnabled here;
    // RelayFlakShell checks it when the real shell is fired.
    FlakShell& s = gFlakShells[PlaceFlakShell(20, 0, x, y, angle)];
    s.state = FlakStateRelay;
    // The fuse field carries the gunner's unit row, and RelayFlakShell reads it back.
    s.fuse = unit;
    s.proximityFuse = int8_t(proximityFuse);
}

void FireFlakShellFuse42(double x, double y, double angle, double speed)
{
    if (gEnemyFireEnabled == 0) return;
    FlakShell& s = gFlakShells[TakeFlakRecord()];
    s.fuse = 42;
    s.state = FlakStateFlying;
    s.onScreen = 1;
    // The shell is not aimed: it flies at the given angle and speed and bursts after a fixed 42
    // frames.
    SetFlight(s, angle, speed, x, y, 0);
}

double FireFlakShellKind2(double x, double y, double speedBonus)
{
    if (gEnemyFireEnabled == 0) return 0.0;
    // The low byte of the difficulty index becomes the proximity fuse setting. Any value above 0
    // turns on StepFlakProximity while the shell is on screen.
    int8_t pf = int8_t(GetDifficultyIndex() & 0xFF);
    // While the shield recovers the easier settings fly plain shells.
    if (gShieldRecovery != 0 && pf < 3) pf = 0;
    // This peeks at the record FireFlakShell is about to take, so the kind can be set on the shell
    // just fired.
    const int i = gFlakNext < kFlakShellCount ? gFlakNext : 0;
    const double angle = FireFlakShell(2, pf, x, y, speedBonus);
    gFlakShells[i].kind = 2;
    return angle;
}

void FireFlakWithSpark(double x, double y, double speedBonus)
{
    if (gEnemyFireEnabled == 0) return;
    const int i = gFlakNext < kFlakShellCount ? gFlakNext : 0;
    FireFlakShellKind2(x, y, speedBonus);
    // The flare points along the angle the shell was given, read back from the record predicted
    // above.
    SpawnSmallFlareKind2(x, y, gFlakShells[i].angle);
}

double FireFlakShellPair(double x, double y)
{
    if (gEnemyFireEnabled == 0) return 0.0;
    // Only settings above 1 give this pair's shells a proximity fuse.
    const int8_t pf = GetDifficultyIndex() > 1 ? 1 : 0;
    const int ia = gFlakNext < kFlakShellCount ? gFlakNext : 0;
    const double angle = FireFlakShell(2, pf, x, y, 0.0);
    FlakShell& a = gFlakShells[ia];
    a.kind = 2;
    const double nx = std::cos(angle + kHalfPi);
    const double ny = std::sin(angle + kHalfPi);
    // Shell a is moved 32 px to one side of its line of fire. Shell b is fired from a's new spot
    // and then moved 64 px the other way. At angle 0 the normal is (0, 1), so a ends at y+32 and b
    // at y-32.
    a.worldX += 32.0 * nx;
    a.worldY += 32.0 * ny;
    const int ib = gFlakNext < kFlakShellCount ? gFlakNext : 0;
    // This shell's fuse and sound come from a's shifted position, with no lead frames.
    FireFlakShellStandard(0, a.worldX, a.worldY, angle);
    FlakShell& b = gFlakShells[ib];
    b.worldX -= 64.0 * nx;
    b.worldY -= 64.0 * ny;
    b.kind = 2;
    b.proximityFuse = pf;
    return angle;
}

void FireFlakShellKind3(double x, double y, double angle)
{
    if (gEnemyFireEnabled == 0) return;
    FlakShell& s = gFlakShells[TakeFlakRecord()];
    // The anti-missile kind has a 20-frame fuse at speed 6. It is only steered while more than 12
    // of those frames remain.
    s.fuse = 20;
    s.state = FlakStateFlying;
    s.onScreen = 1;
    SetFlight(s, angle, 6.0, x, y, 0);
    s.kind = 3;
}

void FireFlakRing24(double x, double y)
{
    if (gEnemyFireEnabled == 0) return;
    constexpr double kPi = 3.141592653589793;
    for (int r = 0; r < 2; ++r) {
        for (int k = 0; k < 12; ++k) {
            // The second ring is turned by a half step of pi/12, so the 24 shells point every 15
            // degrees.
            const double angle = k * 2.0 * kPi / 12.0 + r * kPi / 12.0;
            FlakShell& s = gFlakShells[TakeFlakRecord()];
            s.fuse = std::max(8 * ((k % 2) + r) + 4, 20);
            s.state = FlakStateFlying;
            s.onScreen = 1;
            SetFlight(s, angle, 3.5, x, y, 0);
            // The start points are spread at the plain shell's speed, not the ring's own.
            const double p = 6.0 * r + 4.0 * (k % 2);
            s.worldX = x + p * kFlakSpeed * std::cos(angle);
            s.worldY = y + p * kFlakSpeed * std::sin(angle);
            // A value of -1 keeps the ring shells out of the pass-by test, and out of
            // StepFlakProximity, which needs a value above 0.
            s.proximityFuse = -1;
        }
    }
}

// ---- the pool ---------------------------------------------------------------------------------------------

void UpdateFlakShells(double originX, double originY)
{
    for (int i = 0; i < kFlakShellCount; ++i) {
        FlakShell& f = gFlakShells[i];
        switch (f.state) {
        case FlakStateFlying: UpdateFlyingShell(i, originX, originY); break;
        case FlakStateBursting:
            f.screenX = TruncToInt(f.worldX - originX);
            f.screenY = TruncToInt(f.worldY - originY);
            f.onScreen = InsideFlakBox(f.screenX, f.screenY) ? 1 : 0;
            // A burst lasts the 30 frames BurstFlakShell gives it. The record is then freed.
            f.fuse -= 1;
            if (f.fuse <= 0) ClearFlakShell(i);
            break;
        case FlakStateRelay: {
            const double a = AngleToPoint(gPlayer.worldX, gPlayer.worldY, f.worldX, f.worldY);
            f.angle = a;
            // The marker moves 13 px per frame along the angle from the marker to the player.
            f.worldX += 13.0 * std::cos(a);
            f.worldY += 13.0 * std::sin(a);
            // PlaceFlakShell sets onScreen and nothing in this state recomputes it, so the marker
            // relays on its first pass.
            if (f.onScreen) RelayFlakShell(i);
            break;
        }
        default: break; // free, or a state no fire function writes
        }
    }
}

void BurstFlakShell(int index)
{
    if (index < 0 || index >= kFlakShellCount) return;
    FlakShell& f = gFlakShells[index];
    // A shell that is already bursting keeps its countdown, so calling this a second time neither
    // restarts the 30 frames nor spawns its effect again.
    if (f.state == FlakStateBursting) return;
    f.fuse = 30;
    f.state = FlakStateBursting;
    if (f.kind == 2) {
        SpawnFreezeBurst(f.worldX, f.worldY);
    } else if (f.kind == 3) {
        // The anti-missile kind leaves a dark cloud that also eats enemy missiles.
        EffectSlot& e = gEffectSlots[NextEffectRingSlot()];
        e.worldX = f.worldX;
        e.worldY = f.worldY;
        e.effectType = EffectTypeDarkCloud;
        e.timer = 180;
        e.frame = 0;
        e.scale = 3.0;
        e.alphaParam = 1;
        AdvanceEffectSlotRing();
    }
}

int FlakHitsShield(int index)
{
    if (index < 0 || index >= kFlakShellCount) return 0;
    FlakShell& f = gFlakShells[index];
    // A bursting shell, or a shield that is guarding or busy, lets the shell pass through.
    if (f.state == FlakStateBursting || gShieldGuarding[0] != 0 || gShieldBusy[0] != 0) return 0;
    const ShieldHitCircle& c = gShieldHitCircles[0];
    if (PointDistance(f.worldX, f.worldY, c.x, c.y) >= c.radius) return 0;
    BurstFlakShell(index);
    FlakStrikesShield(f);
    // A return of 1 tells StepFlakProximity that the shell is already spent.
    return 1;
}

void StepFlakProximity(int index)
{
    if (index < 0 || index >= kFlakShellCount) return;
    if (FlakHitsShield(index)) return;
    FlakShell& f = gFlakShells[index];
    // In darkness above 40 the trigger shrinks from 50 px (2500) to 20 px (400).
    const double trigger = gDarknessLevel > 40 ? 400.0 : 2500.0;
    if (PlayerDistanceSquared(f.worldX, f.worldY) < trigger) f.fuse = 1;
    else f.fuse += 1; // cancels this frame's count: on screen the shell waits for the player
}

void SteerFlakAtPlayerMissile(int index)
{
    if (index < 0 || index >= kFlakShellCount) return;
    FlakShell& f = gFlakShells[index];
    // Steering stops in the last 12 fuse frames, so the shell's final path is fixed.
    if (f.kind != 3 || f.fuse <= 12) return;
    const int m = FindPlayerMissileNear(300, f.worldX, f.worldY);
    if (m < 0 || m >= kPlayerMissileCount) return;
    const PlayerMissile& pm = gPlayerMissiles[m];
    // The aim point is 100 px ahead of the missile along its heading. The shell is re-aimed at it
    // at 8 px per frame.
    const double aimX = pm.x + 100.0 * std::cos(pm.angle);
    const double aimY = pm.y + 100.0 * std::sin(pm.angle);
    const double a = AngleToPoint(aimX, aimY, f.worldX, f.worldY);
    f.angle = a;
    f.velocityX = 8.0 * std::cos(a);
    f.velocityY = 8.0 * std::sin(a);
    // Within 20 px the fuse drops to 1, and UpdateFlyingShell's decrement then bursts the shell
    // this same frame.
    if (PointDistance(aimX, aimY, f.worldX, f.worldY) < 20.0) f.fuse = 1;
}

void RelayFlakShell(int index)
{
    if (index < 0 || index >= kFlakShellCount) return;
    // The copy keeps the unit row, position and proximity setting readable after the record is
    // cleared.
    const FlakShell marker = gFlakShells[index];
    // The marker goes first: the shell it relays may take the very same ring record.
    ClearFlakShell(index);
    // The unit row rides in the fuse field; a value outside the table names no gunner.
    const UnitRecord* u = UnitAt(marker.fuse);
    // Only a gunner that is alive and off screen fires the relayed shell.
    if (!u || u->alive == 0 || u->onScreen != 0) return;
    // The new shell starts as far from the player as the marker is, on the line through the player
    // along the unit-to-player angle a.
    const int d = TruncToInt(PointDistance(gPlayer.worldX, gPlayer.worldY, marker.worldX, marker.worldY));
    const double a = AngleToPoint(u->worldX, u->worldY, gPlayer.worldX, gPlayer.worldY);
    if (gEnemyFireEnabled != 0)
        FireFlakShell(0, marker.proximityFuse, gPlayer.worldX + d * std::cos(a), gPlayer.worldY + d * std::sin(a),
                      0.0);
}

void PlayFlakSoundByDistance(int squaredDistance)
{
    // Up to 150 px (22500) the sound plays at full volume. Beyond that it loses 1 per 3375 squared
    // px: 300 px (90000) gives 80, and 600 px gives 0.
    if (squaredDistance > 22500)
        KitSetNextPlayVolume(TruncToInt(100.0 - (squaredDistance - 22500) / 3375.0), gSeFlak);
    // Within 150 px the next-play volume is not set before this call.
    KitPlaySound(gSeFlak, SoundPlayTypeBackground, 1);
}

void HitUnitWithFlakShells(int unit)
{
    UnitRecord* u = UnitAt(unit);
    if (!u) return;
    for (int i = 0; i < kFlakShellCount; ++i) {
        FlakShell& f = gFlakShells[i];
        if (f.state != FlakStateFlying) continue;
        // 14400 is 120 px, squared. Only flying shells count.
        if (PointDistanceSquaredClipped(u->worldX, u->worldY, f.worldX, f.worldY) >= 14400.0) continue;
        // Every shell in range counts; a unit already destroyed is a wreck, which a further call leaves alone.
        if (f.onScreen) {
            ApplyUnitDamage(unit, 50);
            u->auxTimer = 30;
            DestroyUnit(unit, 0);
            BurstFlakShell(i);
            KitPlaySound(gSeFlak, SoundPlayTypeBackground, 1);
        } else {
            // An off-screen shell is removed without a burst or a sound, but it still hurts the
            // unit.
            ClearFlakShell(i);
            ApplyUnitDamage(unit, 50);
            u->auxTimer = 30;
            DestroyUnit(unit, 0);
        }
    }
}

void DrawFlakShells()
{
    // Records whose onScreen is 0, including freed ones, are skipped.
    for (const FlakShell& f : gFlakShells) {
        if (!f.onScreen || f.kind >= 4) continue;
        if (f.state == FlakStateFlying) {
            // The sprite pivots at (46, 15) and is turned to the flight angle.
            DrawZoomedRotatedImagePivot(f.screenX, f.screenY, 46, 15, 1.0, f.angle, gFlakImages[f.kind][0], 1, 0);
        } else if (f.state == FlakStateBursting) {
            // The alpha fades as the square of the time left: 225 at fuse 30 and 25 at fuse 10.
            KitSetDrawBlendMode(BlendModeAlpha, TruncToInt(double(f.fuse) * f.fuse * 0.25));
            // The scale grows from 1.5 at fuse 30 to 1.935 at fuse 1.
            DrawZoomedRotatedImagePivot(f.screenX, f.screenY, 30, 30, (30 - f.fuse) * 0.015 + 1.5, 0.0,
                                        gFlakImages[f.kind][1], 1, 0);
            // The blend mode is reset after every burst so that the next sprite draws opaque.
            KitSetDrawBlendMode(BlendModeNone, 255);
        }
    }
}

void LoadFlakImages()
{
    // ReplaceStrip works on a contiguous array, but each strip is spread across one column of
    // gFlakImages. The current handles are therefore staged here and copied back afterwards.
    ImageHandle shells[4];
    ImageHandle bursts[4];
    for (int k = 0; k < 4; ++k) {
        shells[k] = gFlakImages[k][0];
        bursts[k] = gFlakImages[k][1];
    }
    ReplaceStrip(shells, 4, "RES\\gra\\Flak\\Flak.png");
    ReplaceStrip(bursts, 4, "RES\\gra\\Flak\\Flak_exp.png");
    for (int k = 0; k < 4; ++k) {
        gFlakImages[k][0] = shells[k];
        gFlakImages[k][1] = bursts[k];
    }
}
