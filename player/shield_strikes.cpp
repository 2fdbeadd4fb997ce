// The shield's attacks. The player's shield rams and cuts through units on its flight, swings a blade about
// its facing, and in Lion's hands lunges and thrusts a lance. A rival's shield (record 1) is launched at the
// player with a lead, swings at the player, can fire a flak volley, and springs back to its owner. Each unit
// is struck at most once per strike: its groupFlag marks it (1 the ram or the swing, 2 the lance).
#include "player/player_local.h"

#include "fx/effects.h"
#include "services/services.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>
#include <numbers>

uint8_t gArmourPierce;
uint8_t gRivalSwingHit;

namespace {

constexpr double kPi = std::numbers::pi;

// Swing damage by character.
constexpr int kSwingDamage[3] = {150, 80, 90};
// The swing's blade reaches this far from the shield's centre.
constexpr double kBladeLength = 90.0;
// The ram's hit circle while the shield is out.
constexpr double kStrikeRadius = 70.0;

int CharacterRow()
{
    return gPlayerCharacter < 3 ? gPlayerCharacter : 0;
}

int SwingDamage()
{
    return kSwingDamage[CharacterRow()];
}

bool Strikable(const UnitRecord& u)
{
    return u.alive != 0 && u.onScreen != 0 && u.typeParam > 0;
}

bool Armoured(const UnitRecord& u)
{
    return u.behaviourType == UnitTypeBigGem || u.armourPercent >= 80;
}

void FinishIfSpent(int unit)
{
    if (gUnits[unit].deathMarker <= 96) DestroyUnit(unit, 0);
}

// The blade of a swing by its timer: it turns 0.3 rad per frame from -0.6 to +1.8 about the facing.
double SwingBladeAngle(const ShieldRecord& shield, int t)
{
    return shield.angle - 0.6 + (t - 12) * 0.3;
}

// The rival's shield turns to face the player and, unless the player's shield is out, springs back from it.
void TurnRivalShieldToPlayer()
{
    ShieldRecord& shield = gShields[1];
    if (gShieldGlow[1] < 20) gShieldGlow[1] = 20;
    const double a = AngleToPoint(gPlayer.worldX, gPlayer.worldY, shield.worldX, shield.worldY);
    gShieldTargets[1].aimAngle = a;
    shield.angle = a;
    if (gShieldStates[0] == ShieldStateLaunched) return;
    gShieldPush[1].stepX += 120.0 * std::cos(a + kPi);
    gShieldPush[1].stepY += 120.0 * std::sin(a + kPi);
    gShieldPush[1].frames = 80;
}

void ParkRivalShieldOnItself()
{
    ShieldRecord& shield = gShields[1];
    shield.anchorX = shield.worldX;
    shield.anchorY = shield.worldY;
    gShieldTargets[1].x = shield.worldX;
    gShieldTargets[1].y = shield.worldY;
}

// Sends shield 1 out toward the point.
void SendRivalShieldTo(double px, double py)
{
    ShieldRecord& shield = gShields[1];
    gPlayAreaFlash = 0;
    gShieldStates[1] = ShieldStateLaunched;
    PlayStandOnSoundAt(TruncToInt(PointDistance(gPlayer.worldX, gPlayer.worldY, shield.worldX, shield.worldY)));
    gShieldTargets[1].x = px;
    gShieldTargets[1].y = py;
    const double a = AngleToPoint(px, py, shield.worldX, shield.worldY);
    gShieldTargets[1].aimAngle = a;
    shield.angle = a;
    shield.anchorAngle = a;
    gShieldForceRam[1] = 0;
    gShieldRecoil[1].frames = 0;
    gShieldGuarding[1] = 0;
    gShieldShotReady[1] = 0;
    gShieldStateTimers[1] = 1;
}

} // namespace

void ClearShieldStrikeMarks()
{
    for (BladeTrailPoint& point : gBladeTrail) point.life = 0;
    gMeleeSpin = 0;
    for (UnitRecord& unit : gUnits) unit.groupFlag = 0;
}

void StrikeUnitsWithShield(int index)
{
    if (index != 0) return;
    const ShieldRecord& shield = gShields[0];
    const ShieldHitCircle& circle = gShieldHitCircles[0];
    for (int i = 0; i < kUnitCount; ++i) {
        UnitRecord& u = gUnits[i];
        if (!Strikable(u) || u.groupFlag != 0 || u.hitPoints <= 0) continue;
        if (!(PointDistance(u.worldX, u.worldY, circle.x, circle.y) < u.typeParam + kStrikeRadius)) continue;
        u.groupFlag = 1;
        DamageUnit(i, 20, 3, 1, 99.0);
        KitPlaySound(gSeTuckle, SoundPlayTypeBackground, 1);
        const double a = AngleToPoint(u.worldX, u.worldY, shield.worldX, shield.worldY);
        SpawnEffectType19(0, shield.worldX, shield.worldY, a);
        if (u.drawKind < 60) AddKnockback(i, 8, a);
        FinishIfSpent(i);
    }
}

void SwingPlayerShield(int stateTimer)
{
    const int t = stateTimer;
    if (t < 12) return;
    if (t > 20) {
        LanceStrikeUnits(t);
        gShieldForceRam[0] = 0;
        return;
    }
    const ShieldRecord& shield = gShields[0];
    const double b = SwingBladeAngle(shield, t);
    const double tipX = shield.worldX + kBladeLength * std::cos(b);
    const double tipY = shield.worldY + kBladeLength * std::sin(b);
    for (int i = 0; i < kUnitCount; ++i) {
        UnitRecord& u = gUnits[i];
        if (!Strikable(u) || u.groupFlag != 0) continue;
        if (gArmourPierce != 1 && Armoured(u)) continue;
        if (SegmentDistance(u.worldX, u.worldY, shield.worldX, shield.worldY, tipX, tipY) >= u.typeParam + 20) continue;
        if (u.hitPoints > 0) {
            DamageUnitSource3(i, SwingDamage());
            FinishIfSpent(i);
        }
        u.groupFlag = 1;
        // A companion is struck together with its parent.
        if (u.behaviourType == UnitTypeCompanion && u.parentUnit >= 0 && u.parentUnit < kUnitCount)
            gUnits[u.parentUnit].groupFlag = 1;
        if (u.hitPoints > 0) PlayHitVoice();
        if (u.typeParam < 50)
            SpawnRingExplosion(1, u.worldX - u.typeParam * std::cos(b), u.worldY - u.typeParam * std::sin(b), b + 1.6);
        else
            SpawnRingExplosion(1, tipX, tipY, b + 1.6);
    }
}

void LanceStrikeUnits(int stateTimer)
{
    if (CharacterRow() != PlayerCharacterLion || stateTimer < 30 || stateTimer > 34) return;
    const ShieldRecord& shield = gShields[0];
    const double c = std::cos(shield.angle);
    const double s = std::sin(shield.angle);
    const double tipX = shield.worldX + kBladeLength * c;
    const double tipY = shield.worldY + kBladeLength * s;
    for (int i = 0; i < kUnitCount; ++i) {
        UnitRecord& u = gUnits[i];
        if (!Strikable(u) || u.groupFlag >= 2 || u.hitPoints <= 0 || ClassifyUnitArmour(i) != 0) continue;
        if (SegmentDistance(u.worldX, u.worldY, shield.worldX, shield.worldY, tipX, tipY) >= u.typeParam + 20) continue;
        DamageUnitSource3(i, SwingDamage());
        u.groupFlag = 2;
        if (u.hitPoints > 0) PlayHitVoice();
        if (u.typeParam < 50)
            SpawnRingExplosion(1, u.worldX - 40.0 * c, u.worldY - 40.0 * s, shield.angle);
        else
            SpawnRingExplosion(1, shield.worldX + 70.0 * c, shield.worldY + 70.0 * s, shield.angle);
        FinishIfSpent(i);
    }
}

void LungePlayerShield(int index)
{
    if (index != 0 || CharacterRow() != PlayerCharacterLion || gShieldStateTimers[0] != 28) return;
    ShieldTarget& target = gShieldTargets[0];
    target.x = gShields[0].worldX + 100.0 * std::cos(target.aimAngle);
    target.y = gShields[0].worldY + 100.0 * std::sin(target.aimAngle);
}

int LaunchRivalShield(double x, double y)
{
    const ShieldRecord& shield = gShields[1];
    const double d1 = PointDistance(gPlayer.worldX, gPlayer.worldY, shield.worldX, shield.worldY);
    const double d2 = PointDistance(gPlayerLeadPoint[0], gPlayerLeadPoint[1], shield.worldX, shield.worldY);
    // Frames of lead: how long the shield takes to close on a player coming (or going) at this rate. A player
    // closing at 20 px a frame or more gets no lead, and exactly 20 would divide by zero.
    const double closing = d1 - d2 + 20.0;
    int n = closing <= 0.0 ? 0 : TruncToInt(d1 * 8.0 / closing * 0.125 + 0.5);
    if (gOverboostLevel != 0) n = std::min(n, 10);
    const double px = gPlayer.worldX + n * gPlayerVelocity[0];
    const double py = gPlayer.worldY + n * gPlayerVelocity[1];
    if (PointDistance(px, py, x, y) > 400.0) return 0;
    SendRivalShieldTo(px, py);
    return 1;
}

void LaunchRivalShieldAlt()
{
    SendRivalShieldTo(gPlayer.worldX, gPlayer.worldY);
    gRivalShieldVolley = 120;
}

void SwingRivalShield(int stateTimer)
{
    const int t = stateTimer;
    if (t < 12 || t > 20) {
        gRivalSwingHit = 0;
        return;
    }
    if (gRivalSwingHit == 1) return;
    const ShieldRecord& shield = gShields[1];
    const double b = SwingBladeAngle(shield, t);
    const double tipX = shield.worldX + kBladeLength * std::cos(b);
    const double tipY = shield.worldY + kBladeLength * std::sin(b);
    const int d = SegmentDistance(gPlayer.worldX, gPlayer.worldY, shield.worldX, shield.worldY, tipX, tipY);
    switch (TestSegmentAgainstShield(d, 24, shield.worldX, shield.worldY, tipX, tipY)) {
    case 3:
        if (gShieldHitCircles[0].radius <= 30.0) PushShieldFromPoint(60, shield.worldX, shield.worldY, -10.0);
        [[fallthrough]];
    case 2:
        if (gShieldStates[0] != ShieldStateBroken) gShieldGlow[0] = 70;
        BounceShield(0, 1, b);
        DamagePlayerShield(AttackTypeMelee, b);
        SpawnSlashSpray(gShieldHitCircles[0].x, gShieldHitCircles[0].y, b, b);
        SpawnRingExplosion(1, gShields[0].worldX, gShields[0].worldY, b + 1.6);
        gRivalSwingHit = 1;
        break;
    case 1: {
        PlayHitVoice();
        SpawnRingExplosion(1, gPlayer.worldX, gPlayer.worldY, b + 1.6);
        DamagePlayerLife(AttackTypeMelee, shield.worldX, shield.worldY);
        const double a = AngleToPoint(gPlayer.worldX, gPlayer.worldY, shield.worldX, shield.worldY);
        gPlayerKnockback = KnockbackStep{30.0 * std::cos(a), 30.0 * std::sin(a), 20};
        gRivalSwingHit = 1;
        break;
    }
    default: break;
    }
}

void RunRivalShieldVolley(int stateTimer)
{
    const int t = stateTimer;
    ShieldRecord& shield = gShields[1];
    ShieldTarget& target = gShieldTargets[1];
    ++gRivalShieldVolley;
    gShieldGlow[1] = 20;
    if (t < 24) {
        // The shield spins, shedding sparks.
        target.aimAngle += 0.2;
        shield.angle = target.aimAngle;
        const int r1 = KitGetRandom(128);
        const int r2 = KitGetRandom(128);
        const double direction = KitGetRandom(100) * 0.0628;
        SpawnPoolParticleKind3(shield.worldX + (r1 - 64), shield.worldY + (r2 - 64), 0.5, 2.0, direction);
    }
    if (t == 36) {
        ParkRivalShieldOnItself();
        TurnRivalShieldToPlayer();
    }
    if (t >= 36 && t < 74) {
        if (t % 12 == 0) target.aimAngle = FireFlakShellPair(shield.worldX, shield.worldY);
        else if (t % 12 == 6) target.aimAngle = FireFlakShellKind2(shield.worldX, shield.worldY, 2.0);
    }
    if (t > 72) ReturnRivalShield(1);
}

void ReturnRivalShield(int restore)
{
    ParkRivalShieldOnItself();
    if (restore) {
        gShieldStates[1] = ShieldStateIdle;
        gShieldGuarding[1] = 1;
        gShieldShotReady[1] = 1;
        gShieldStateTimers[1] = 0;
        gShieldBusy[1] = 0;
        ResetShieldHistory(1);
        gRivalShieldVolley = 0;
    }
    TurnRivalShieldToPlayer();
}

int IsRivalShieldStriking()
{
    return gShieldStates[1] == ShieldStateStrike || gShieldStates[1] == ShieldStateStrike2 ? 1 : 0;
}
