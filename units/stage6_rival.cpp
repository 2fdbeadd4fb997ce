// The stage 6 rival (type 85): a pilot with a floating shield of its own (shield record 1) and a companion
// riding on it. It keeps 800 px from the player while on screen, fires flak and strike marks around the
// player, throws its shield and fires flak from it, launches missile rings from off screen and shoots down
// the player's homing missiles with flak. It borrows the stage 4 rival's timers and its charge-circling and
// shield-catch states. It flies unit record 1 with pilot record 0; the companion is record 0.
#include "units/units_local.h"
#include "units/behaviour_shared.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"
#include "story/story.h"

#include <algorithm>
#include <cmath>

uint8_t gStage6RivalMessagePosted;

namespace {

constexpr int kRivalUnit = 1;
constexpr int kCompanionUnit = 0;
constexpr int kRivalPilot = 0;
constexpr int kRivalId = 4; // also its sprite set
constexpr int kCompanionDrawKind = 96;
constexpr int kShieldModel = 3;
constexpr int kHardDifficulty = 2;

enum Rival85State : uint8_t {
    Rival85Keeping = 0,
    Rival85Recoil = 4,
    Rival85ChargeCircle = 11,
    Rival85ShieldCatch = 12,
    Rival85Slash = 15,
};

double DistanceToPlayer(const UnitRecord& u) { return PointDistance(gPlayer.worldX, gPlayer.worldY, u.worldX, u.worldY); }

bool BelowShare(const UnitRecord& u, double share) { return u.hitPoints < u.maxHitPoints * share; }

void MoveRival85(int unit, const UnitRecord& u)
{
    MoveRival(unit, kRivalId, u.speed < 4.0 || gRivalShieldAction != 0 ? 1 : 0);
}

// A strike mark: the point 300 px beyond the player, seen from the rival along angle.
void MarkStrikePoint(const UnitRecord& u, double angle)
{
    SpawnEffectType31(0, 0, gPlayer.worldX + 300.0 * std::cos(angle), gPlayer.worldY + 300.0 * std::sin(angle),
                      u.worldX, u.worldY);
}

void StepShotTimers(int unit)
{
    if (gRivalShotTimerA > 0) {
        --gRivalShotTimerA;
        if (gRivalShotTimerA % 16 == 1) FireRival85Strike(unit);
    }
    if (gRivalShieldVolley != 0 || gRivalShotTimerB == 0) return;
    --gRivalShotTimerB;
    if (!CanRivalCatchShield(unit)) {
        // The shield cannot shoot now: it flashes and the volley is given up.
        SpawnWarpInEffectLong(gShields[1].worldX, gShields[1].worldY);
        gRivalShotTimerB = 0;
    } else if (gRivalShotTimerB % 44 == 1) {
        FireFlakFromRivalShield();
    }
}

// Flak at the player's homing missiles, and flares once the rival is hurt.
void StepMissileDefence(int unit, const UnitRecord& u)
{
    if (gRivalFlareCooldown > 0) {
        --gRivalFlareCooldown;
        return;
    }
    if (gStageFrame % 12 != 0) return;
    const int missile = FindPlayerMissileNear(400, u.worldX, u.worldY);
    if (missile < 0 || missile >= kPlayerMissileCount) return;
    const PlayerMissile& m = gPlayerMissiles[missile];
    FireFlakShellKind3(u.worldX, u.worldY, AngleToPoint(m.x, m.y, u.worldX, u.worldY));
    gRivalShotTimerA = 0;
    gRivalFlareCooldown = 60;
    if (GetDifficultyIndex() > 0 && BelowShare(u, 0.5)) ReleaseUnitFlarePair(unit, u.worldX, u.worldY, u.heading);
}

// Where the rival heads for (every fourth frame), and the lunges and slashes it starts on the way.
void PickHomePoint(int unit, UnitRecord& u)
{
    if (!u.onScreen) {
        u.homeX = gPlayer.worldX + 200.0 * std::cos(gStageFrame * 0.04);
        u.homeY = gPlayer.worldY + 200.0 * std::sin(gStageFrame * 0.04);
        u.speed = std::min(u.speed + 0.05, 6.0);
        return;
    }
    const StageInfo& map = CurrentStageInfo();
    const bool nearEdge = u.worldX < 4000.0 || u.worldY < 4000.0 || u.worldX > map.mapWidth - 4000 ||
                          u.worldY > map.mapHeight - 4000;
    if (nearEdge) {
        u.homeX = map.mapWidth / 2;
        u.homeY = map.mapHeight / 2;
        if (!IsPilotBusy(unit)) {
            u.heading = AngleToPoint(u.homeX, u.homeY, u.worldX, u.worldY);
            StartRivalLunge(unit, u.pilotIndex);
        }
    } else {
        const double away = AngleToPoint(u.worldX, u.worldY, gPlayer.worldX, gPlayer.worldY);
        u.homeX = gPlayer.worldX + 800.0 * std::cos(away);
        u.homeY = gPlayer.worldY + 800.0 * std::sin(away);
    }
    if (IsPilotBusy(unit)) return;
    if (u.speed < 3.6) StartRivalLunge(unit, u.pilotIndex);
    if (DistanceToPlayer(u) < 200.0) StartRival85Slash(unit);
}

} // namespace

void SetUpStage6Rivals()
{
    ResetUnit(kCompanionUnit);
    ResetUnit(kRivalUnit);
    PlaceShieldRival(kRivalUnit, kCompanionUnit, 9000.0, 9000.0, UnitTypeStage6Rival, UnitDrawKindStage6Rival, 0.0, 64, 0);
    BindPilotRecord(kRivalUnit, kRivalPilot, GetDifficultyIndex() == kHardDifficulty ? 180 : 200);
    gPilots[kRivalPilot].rivalId = kRivalId;
    gPilots[kRivalPilot].meleeArmed = 0;

    PlaceRivalCompanion(kCompanionUnit, kRivalUnit, 9000.0, 9000.0, kCompanionDrawKind, 9999, 24, 1);

    gRivalEquipmentModel = kShieldModel;
    gRivalShotTimerA = gRivalShotTimerB = 0;
    gRivalFlareCooldown = gRivalBarrageCounter = 0;
    gStage6RivalMessagePosted = 0;
}

void UpdateStage6Rival(int unit)
{
    const auto [up, pp] = RivalRecordsOf(unit);
    if (!pp) return;
    UnitRecord& u = *up;
    PilotRecord& p = *pp;
    const int pilot = u.pilotIndex;

    // 1.
    if (gRivalShieldAction > 0) --gRivalShieldAction;
    if (gStageFrame % 4 == 0 && u.animState > 0) --u.animState;
    if (gRivalShieldVolley > 0) --gRivalShieldVolley;
    // 2.-3.
    StepShotTimers(unit);
    LaunchRival85MissileRing(unit);
    StepRivalShieldSlowMotion();
    StepRivalShield(unit);
    // 4. Hurt, it sends its shield out on a volley.
    if (BelowShare(u, 0.4) && u.onScreen && CanRivalCatchShield(unit) && gShieldStates[1] != ShieldStateLaunched)
        LaunchRivalShieldAlt();
    // 5. Its own flag marks the message: record 2 is another unit's on this stage.
    if (GetDifficultyIndex() > 1 && BelowShare(u, 0.6) && !gStage6RivalMessagePosted) {
        gStage6RivalMessagePosted = 1;
        PostMessageGroup2550();
    }
    // 6.
    ++u.stateTimer;
    if (u.variant == Rival85ChargeCircle) {
        if (u.aiCounter == 1 && p.recoilTimer == 0 && gStageFrame % 3 == 1 && p.chargeTimer < 1) {
            u.aiCounter = 0;
            StartRival83Charge(unit);
            p.dodgeSide = int8_t(-p.dodgeSide);
        }
    } else if (gStageFrame % 6 == 0) {
        const double distance = DistanceToPlayer(u);
        if (distance > 370.0) {
            u.variant = Rival85Keeping;
        } else if (gRivalBarrageCounter == 0 && u.animState == 0 && distance > 200.0 &&
                   std::fabs(AngleDifference(u.steerTargetY, AngleToPlayerFrom(u))) < 0.1) {
            gRivalBarrageCounter = 4;
            u.animState = 120;
        }
    }
    // 7.
    StepMissileDefence(unit, u);
    // 8.
    StepRivalPilot(unit, pilot, 16, 170, 0);
    if (u.aiCounter == 16) {
        if (TruncToInt(gPlayer.worldX * 100.0) % 2 == 0) gRivalShotTimerA = 32;
        else if (p.hitPoints <= 0) gRivalShotTimerA = 16;
        else gRivalShotTimerB = 64;
    }
    if (gOverboostLevel != 0 && p.chargeTimer == 0) p.chargeTimer = 1;
    // 9.
    if (u.variant == Rival85Recoil) {
        RunRivalRecoil(unit, pilot, kRivalId);
        return;
    }
    // 10. Mid-action close to the player, it mirrors its heading away.
    if (gStageFrame % 2 == 1 && p.pilotKind > 0 && DistanceToPlayer(u) < 200.0)
        u.heading -= AngleDifference(u.heading, AngleToPlayerFrom(u));
    // 11.
    switch (u.variant) {
    case Rival85Slash: RunRival85Slash(unit); return;
    case Rival85ChargeCircle: RunRival83ChargeCircle(unit); return;
    case Rival85ShieldCatch: RunRival83ShieldCatch(unit); return;
    default: break;
    }
    // 12. Out of sight it calls a barrage or marks strikes, once every 181 frames.
    if (!u.onScreen) {
        if (++u.auxTimer == 1) {
            if (u.missilesInFlight < 4) gRivalBarrageCounter = 28;
            else MarkRival85Strikes(unit);
        }
        if (u.auxTimer > 180) u.auxTimer = 0;
    }
    // 13.-14.
    if (gStageFrame % 4 == 0) PickHomePoint(unit, u);
    u.heading += ClampAngleStep(u.heading, AngleToPoint(u.homeX, u.homeY, u.worldX, u.worldY), u.onScreen ? 0.02 : 0.05);
    MoveRival85(unit, u);
}

void FireRival85Strike(int unit)
{
    const UnitRecord* up = UnitAt(unit);
    if (!up || !IsPilotIdle(unit) || gRivalBarrageCounter != 0) return;
    const UnitRecord& u = *up;
    if (DistanceToPlayer(u) > 140.0) {
        FireFlakWithSpark(u.worldX, u.worldY, 3.0);
        gRivalShieldAction = 16;
        return;
    }
    if (gRivalShieldVolley != 0) return;
    const double a = AngleToPlayerFrom(u);
    if (BelowShare(u, 0.6)) {
        MarkStrikePoint(u, a + 1.4);
        MarkStrikePoint(u, a - 1.4);
    } else {
        MarkStrikePoint(u, a);
    }
    gRivalShieldAction = 16;
}

void MarkRival85Strikes(int unit)
{
    const UnitRecord* u = UnitAt(unit);
    if (!u || gRivalShieldVolley != 0) return;
    const double moving = AngleToPoint(gPlayerVelocity[0], gPlayerVelocity[1], 0.0, 0.0);
    SpawnEffectType31(0, 0, gPlayer.worldX, gPlayer.worldY, u->worldX, u->worldY);
    SpawnEffectType31(0, 2, gPlayer.worldX + 400.0 * std::cos(moving), gPlayer.worldY + 400.0 * std::sin(moving),
                      u->worldX, u->worldY);
}

void FireFlakFromRivalShield()
{
    if (!gEnemyFireEnabled || gRivalShieldVolley != 0) return;
    ReleaseShield(1);
    gShieldTargets[1].aimAngle = LeadAngleForUnitShot(2, gShields[1].worldX, gShields[1].worldY, gBulletSpeedBonus + 8.0);
    gShieldTargets[1].aimHold = 60;
    if (gRivalShieldAction > 0) SpawnWarpInEffectLong(gShields[1].worldX, gShields[1].worldY);
    gRivalShieldAction = 46;
}

void LaunchRival85MissileRing(int unit)
{
    UnitRecord* up = UnitAt(unit);
    if (!up || gRivalBarrageCounter == 0) return;
    UnitRecord& u = *up;
    gRivalBarrageCounter = 0;
    const double back = u.steerTargetY + kGamePi;
    LaunchEnemyMissile(unit, 0, u.worldX, u.worldY, back, 2);
    if (u.onScreen) return;
    // The ring flies fast from the start. The common launch ends a live missile in the slot through its
    // explosion, so its own launcher gets its count back, and counts this one against the rival.
    const int count = u.missilesInFlight >= 3 ? 3 : 5;
    for (int i = 0; i < count; ++i) LaunchEnemyMissile(unit, 0, u.worldX, u.worldY, back + (i - 2) * 0.8, 1);
}

void StartRival85Slash(int unit)
{
    UnitRecord* u = UnitAt(unit);
    if (!u) return;
    u->stateTimer = 0;
    u->auxTimer = 0;
    u->variant = Rival85Slash;
    StartRivalSlashAt(unit, AngleToPoint(u->worldX, u->worldY, gPlayer.worldX, gPlayer.worldY));
}

void RunRival85Slash(int unit)
{
    const auto [up, pp] = RivalRecordsOf(unit);
    if (!pp) return;
    UnitRecord& u = *up;
    PilotRecord& p = *pp;
    if (u.stateTimer % 80 == 78) {
        gRivalShotTimerA = 32;
        if (p.hitPoints > 0) gRivalShotTimerB = 64;
    }
    if (u.stateTimer > 80 && gStageFrame % 4 == 0 && DistanceToPlayer(u) < 200.0) {
        StartRival83Charge(unit);
        p.dodgeSide = int8_t(-p.dodgeSide);
    }
    u.turnRate = p.dodgeSide * 0.01;
    if (u.stateTimer > 300) {
        u.variant = Rival85Keeping;
        u.stateTimer = 0;
    }
    MoveRival85(unit, u);
}
