// Every attack that can reach the player is offered to the player's shield first. A busy shield takes no
// part; a guarding shield covers the body and is knocked back toward the attack; a free shield blocks only
// with its own circle. Results: 0 miss, 1 body hit, 2 blocked, 3 (segments) the free circle lies on the
// attacking segment. The resolvers also carry out the shield's side of the outcome.
#include "player/player_local.h"

#include "fx/effects.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

enum class ShieldCondition { Busy, Guarding, Free };

ShieldCondition Condition()
{
    if (gShieldBusy[0]) return ShieldCondition::Busy;
    if (gShieldGuarding[0]) return ShieldCondition::Guarding;
    return ShieldCondition::Free;
}

double DistanceToCircle(double x, double y)
{
    return PointDistance(x, y, gShieldHitCircles[0].x, gShieldHitCircles[0].y);
}

double DirectionToPlayer(double x, double y)
{
    return AngleToPoint(gPlayer.worldX, gPlayer.worldY, x, y);
}

// A free, resting shield gives way to what it stopped; a striking one does not.
void GiveWayIfResting(double x, double y)
{
    if (gShieldHitCircles[0].radius <= 30.0) PushShieldFromPoint(60, x, y, -10.0);
}

// The shield's side of a parry: glow, a push along the angle, a spray of slashes at its circle.
void FlareShield()
{
    if (gShieldStates[0] != ShieldStateBroken) gShieldGlow[0] = 70;
}

void PushShieldAlong(double angle, uint8_t frames)
{
    gShieldPush[0].stepX += 120.0 * std::cos(angle);
    gShieldPush[0].stepY += 120.0 * std::sin(angle);
    gShieldPush[0].frames = frames;
}

void BlockEffects(double angle)
{
    FlareShield();
    if (gShieldStates[0] != ShieldStateLaunched) PushShieldAlong(angle, 80);
    SpawnSlashSpray(gShieldHitCircles[0].x, gShieldHitCircles[0].y, angle, angle);
}

void KnockPlayerFrom(double x, double y)
{
    const double a = DirectionToPlayer(x, y);
    gPlayerKnockback = KnockbackStep{30.0 * std::cos(a), 30.0 * std::sin(a), 20};
}

void PlayGuardSound()
{
    KitPlaySound(gSeForceGuardHeavy, SoundPlayTypeBackground, 1);
}

} // namespace

int TestShieldCircleHit(double x, double y)
{
    const ShieldHitCircle& c = gShieldHitCircles[0];
    if (std::abs(TruncToInt(x - c.x)) > 70 || std::abs(TruncToInt(y - c.y)) > 70) return 0;
    if (!(PointDistance(x, y, c.x, c.y) < c.radius)) return 0;
    KnockbackStep& recoil = gShieldRecoil[0];
    if (c.radius != 70.0 && recoil.frames > 0) recoil.frames = uint8_t(std::min(recoil.frames + 6, 60));
    return 1;
}

int IsPointInShieldCircle(double x, double y)
{
    if (gShieldGuarding[0] || gShieldBusy[0]) return 0;
    return DistanceToCircle(x, y) < gShieldHitCircles[0].radius ? 1 : 0;
}

int IsShieldNotRamming()
{
    return gShieldHitCircles[0].radius != 70.0 ? 1 : 0;
}

int TestPlayerHit(int radiusSquared, double x, double y, double angle)
{
    if (gInvulnerableTicks != 0) return 0;
    const ShieldCondition condition = Condition();
    if (condition == ShieldCondition::Free && TestShieldCircleHit(x, y) == 1) return 2;
    const double dx = x - gPlayer.worldX;
    const double dy = y - gPlayer.worldY;
    // The box test compares with the square itself: a cheap, loose reject before the exact one.
    if (std::fabs(dx) > radiusSquared || std::fabs(dy) > radiusSquared) return 0;
    if (!(dx * dx + dy * dy < radiusSquared)) return 0;
    if (condition == ShieldCondition::Guarding) {
        KnockShieldBack(0, angle);
        return 2;
    }
    return 1;
}

namespace {

// The shared outcome of a point that reached the body (or not) against the shield's condition: a guard
// blocks only what reaches the body and is knocked back along `knockHeading`; a free shield blocks inside
// its circle.
int ResolvePointAgainstShield(bool body, double x, double y, double knockHeading)
{
    switch (Condition()) {
    case ShieldCondition::Busy: return body ? 1 : 0;
    case ShieldCondition::Guarding:
        if (!body) return 0;
        KnockShieldBack(0, knockHeading);
        return 2;
    case ShieldCondition::Free: break;
    }
    if (DistanceToCircle(x, y) < gShieldHitCircles[0].radius) {
        GiveWayIfResting(x, y);
        return 2;
    }
    return body ? 1 : 0;
}

} // namespace

int TestMissileAgainstShield(int closeness, double x, double y, double heading)
{
    return ResolvePointAgainstShield(closeness < 256, x, y, heading);
}

int TestPointAgainstShield(int a, int b, double x, double y)
{
    return ResolvePointAgainstShield(a < b, x, y, DirectionToPlayer(x, y));
}

int TestSegmentAgainstShield(int a, int b, double x1, double y1, double x2, double y2)
{
    const bool body = a < b;
    switch (Condition()) {
    case ShieldCondition::Busy: return body ? 1 : 0;
    case ShieldCondition::Guarding:
        if (!body) return 0;
        KnockShieldBack(0, DirectionToPlayer(x1, y1));
        return 2;
    case ShieldCondition::Free: break;
    }
    const ShieldHitCircle& c = gShieldHitCircles[0];
    if (SegmentDistance(c.x, c.y, x1, y1, x2, y2) < c.radius) return 3;
    return body ? 1 : 0;
}

void BounceShield(int index, int withSound, double angle)
{
    if (index != 0 && index != 1) return;
    if (withSound) PlayGuardSound();
    if (gShieldStates[0] == ShieldStateLaunched) return;
    gShieldPush[index].stepX += 120.0 * std::cos(angle);
    gShieldPush[index].stepY += 120.0 * std::sin(angle);
    gShieldPush[index].frames = 80;
}

int ResolveMeleeAgainstShield(int a, int b, double x, double y)
{
    switch (TestPointAgainstShield(a, b, x, y)) {
    case 2: {
        const double p = DirectionToPlayer(x, y);
        DamagePlayerShield(AttackTypeMelee, p);
        PlayGuardSound();
        PlayGuardSound();
        BlockEffects(p);
        return 2;
    }
    case 1:
        DamagePlayerLife(AttackTypeMelee, x, y);
        KnockPlayerFrom(x, y);
        return 1;
    default: return 0;
    }
}

int ResolveMeleeAgainstShieldAlt(int a, int attackType, int withEffects, double x, double y)
{
    switch (TestPointAgainstShield(a, 30, x, y)) {
    case 2: {
        const double p = DirectionToPlayer(x, y);
        FlareShield();
        if (attackType != AttackTypeFastBullet) DamagePlayerShield(attackType, p);
        if (withEffects) {
            PlayGuardSound();
            PlayGuardSound();
            BlockEffects(p);
        }
        return 2;
    }
    case 1:
        DamagePlayerLife(attackType, x, y);
        if (withEffects) KnockPlayerFrom(x, y);
        return 1;
    default: return 0;
    }
}

int ResolveLanceAgainstShield(double x1, double y1, double x2, double y2, double angle)
{
    const int d = SegmentDistance(gPlayer.worldX, gPlayer.worldY, x1, y1, x2, y2);
    switch (TestSegmentAgainstShield(d, 12, x1, y1, x2, y2)) {
    case 3:
        GiveWayIfResting(x1, y1);
        [[fallthrough]];
    case 2:
        FlareShield();
        PlayGuardSound();
        if (gShieldStates[0] != ShieldStateLaunched) PushShieldAlong(angle, 80);
        DamagePlayerShield(AttackTypeMelee, angle);
        SpawnSlashSpray(gShieldHitCircles[0].x, gShieldHitCircles[0].y, angle, angle);
        SpawnRingExplosion(1, gShields[0].worldX, gShields[0].worldY, angle + 1.6);
        return 1;
    case 1:
        PlayHitVoice();
        SpawnRingExplosion(1, gPlayer.worldX, gPlayer.worldY, angle + 1.6);
        DamagePlayerLife(AttackTypeMelee, x1, y1);
        KnockPlayerFrom(x1, y1);
        return 1;
    default: return 0;
    }
}

int ResolveLaserAgainstShield(double x, double y, double angle)
{
    const ShieldCondition condition = Condition();
    if (condition == ShieldCondition::Busy) return 0;
    const ShieldHitCircle& c = gShieldHitCircles[0];
    const double q = AngleToPoint(c.x, c.y, x, y);
    if (condition == ShieldCondition::Free) {
        // Only the beam's line counts, not its side of the origin: a beam aimed away still hits a shield
        // lying close to its backward line.
        const double d = PointDistance(x, y, c.x, c.y);
        if (!(std::fabs(std::sin(q - angle)) * d < 50.0)) return 0;
    }
    const int side = SpawnSlashSpray(c.x, c.y, angle, q);
    FlareShield();
    const double p = angle + 1.2 * side;
    DamagePlayerShield(AttackTypeMelee, angle);
    PlayGuardSound();
    PushShieldAlong(p, gShieldStates[0] == ShieldStateLaunched ? 1 : 80);
    return 1;
}
