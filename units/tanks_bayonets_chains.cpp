// The ground and melee families: tanks (types 2, 6 and the missile tank 49) that drive in bursts and aim a
// turret that accelerates and leans; the bayonet pair, a gunner (16) holding a blade (15) on a 40 px arm;
// and the chains (27), strings of units each flying through the points its predecessor passed 18 frames
// earlier.
#include "units/behaviour_shared.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"

#include <algorithm>
#include <cmath>

namespace {

// stateTimer runs 0..107 and wraps after 107, so the drive cycle is 108 frames long.
constexpr int kDriveCycleLast = 107;
// The magazine count is kept in wreckCarryKind.
constexpr int kMagazineShots = 25;
constexpr double kFastShotSpeed = 9.25;

// Tank weapon modes (typeValue).
constexpr int kWeaponNone = -1;
constexpr int kWeaponFlak = 0; // the missile tank's missiles
constexpr int kWeaponGun = 1;

int DifficultyLoops()
{
    return std::clamp(GetDifficultyIndex(), 0, 3);
}

void Move(UnitRecord& u, double distance)
{
    u.worldX += distance * std::cos(u.heading);
    u.worldY += distance * std::sin(u.heading);
}

// Step 1 of every tank: the drive cycle and the two countdowns. The track animation slows to a third while
// the tank rolls out the long middle of its cycle on screen.
void StepTankTimers(UnitRecord& u, bool slowTracks)
{
    // auxTimer, the weapon countdown, stops at 0. animState, the track frame, counts down on every
    // frame, or only on every third frame when slowTracks is set.
    if (++u.stateTimer > kDriveCycleLast) u.stateTimer = 0;
    if (u.auxTimer > 0) --u.auxTimer;
    if (u.animState > 0 && (!slowTracks || u.stateTimer % 3 == 0)) --u.animState;
}

bool InSlowTrackPhase(const UnitRecord& u)
{
    // This is called before StepTankTimers increments, so stateTimer + 1 is the value this frame
    // will use. The test matches DriveTankOnScreen's 50..99 band at 1.0 px.
    return u.onScreen && u.stateTimer + 1 >= 50 && u.stateTimer + 1 <= 99;
}

// Step 2 of type 2: the timed bursts on screen.
void DriveTankOnScreen(int unit)
{
    UnitRecord& u = gUnits[unit];
    const int t = u.stateTimer;
    // At the start of the cycle the tank heads away from a tank within 90 px. With none, it heads
    // 1.2 rad off the line to the player, on a side chosen by the sign of the player's facing
    // against that line.
    if (t == 0) {
        const int near = FindNearbyTank(unit);
        if (near >= 0) {
            u.heading = AngleToPoint(u.worldX, u.worldY, gUnits[near].worldX, gUnits[near].worldY);
        } else {
            const double a = AngleToPlayerFrom(u);
            u.heading = AngleDifference(gPlayer.facing, a) > 0.0 ? a + 1.2 : a - 1.2;
        }
    }
    // The burst profile is 4.8 for frames 0 to 3, then 3.2, 1.6, 1.28, 1.0 and finally 0.4 up to
    // 107.
    if (t <= 3) {
        u.speed = 4.8;
        u.animState = 12;
    } else if (t <= 13) {
        u.speed = 3.2;
    } else if (t <= 29) {
        u.speed = 1.6;
        if (t >= 25) u.animState = 6;
    } else if (t <= 49) {
        u.speed = 1.28;
        u.animState = 6;
    } else if (t <= 99) {
        u.speed = 1.0;
    } else {
        u.speed = 0.4;
    }
}

// Step 3: off screen a tank drives for its route or home.
void DriveTankOffScreen(int unit)
{
    UnitRecord& u = gUnits[unit];
    const int t = u.stateTimer;
    if (t == 0) {
        FollowUnitRoute(unit);
        u.heading = AngleToPoint(u.homeX, u.homeY, u.worldX, u.worldY);
        // The tank heads home at 3, or stops within 200 px of home. On every 10th frame a moving
        // tank goes 6 when the player is over 1200 px away.
        u.speed = PointDistance(u.homeX, u.homeY, u.worldX, u.worldY) < 200.0 ? 0.0 : 3.0;
    } else if (t % 10 == 0 && u.speed > 0.0) {
        u.speed = PlayerDistanceFrom(u) > 1200.0 ? 6.0 : 3.0;
    }
}

// Step 5: the weapon for the player's distance, taken at two points of the cycle and once in the weapon
// timer's run. Type 6 on stage 5 takes flak where others would hold fire.
void ChooseTankWeapon(UnitRecord& u, bool stage5Flak)
{
    if (u.stateTimer != 60 && u.stateTimer != 90 && u.auxTimer != 73) return;
    const double d = PlayerDistanceFrom(u);
    // Beyond 2600 px it holds fire, except that type 6 on stage 5 takes flak under 6000 px. From
    // 260 to 2600 px it takes flak with a full magazine. Closer than 260 px it takes the gun.
    if (d > 2600.0) {
        u.typeValue = kWeaponNone;
        if (stage5Flak && gStageNumber == 5 && d < 6000.0) {
            u.typeValue = kWeaponFlak;
            u.wreckCarryKind = kMagazineShots;
        }
    } else if (d >= 260.0) {
        u.typeValue = kWeaponFlak;
        u.wreckCarryKind = kMagazineShots;
    } else {
        u.typeValue = kWeaponGun;
    }
}

// Step 6: the turret closes on the target with an accelerating turn, snapping within 0.05, and leans with
// its turn. Returns the remaining error.
double TurnTurret(UnitRecord& u, double target, double acceleration, double limit)
{
    const double e = AngleDifference(u.steerTargetX, target);
    if (std::fabs(e) < 0.05) {
        u.steerTargetX = target;
        u.turnRate = 0.0;
    } else {
        // An opposite-signed rate is zeroed, so the turret never keeps turning away from the
        // error.
        if (u.turnRate * e < 0.0) u.turnRate = 0.0;
        u.turnRate += e > 0.0 ? acceleration : -acceleration;
        u.turnRate = std::clamp(u.turnRate, -limit, limit);
        u.steerTargetX += u.turnRate;
    }
    // The lean in typeDouble grows by 0.006 per turning frame and decays by the same toward 0 when
    // still. It is capped at ±0.5.
    if (u.turnRate > 0.0) u.typeDouble += 0.006;
    else if (u.turnRate < 0.0) u.typeDouble -= 0.006;
    else if (u.typeDouble > 0.0) u.typeDouble = std::max(0.0, u.typeDouble - 0.006);
    else if (u.typeDouble < 0.0) u.typeDouble = std::min(0.0, u.typeDouble + 0.006);
    u.typeDouble = std::clamp(u.typeDouble, -0.5, 0.5);
    return e;
}

// An empty magazine refills 31 frames later.
void ReloadMagazine(UnitRecord& u)
{
    if (u.wreckCarryKind > 0) return;
    // missilesInFlight serves as the reload counter. An empty magazine counts it up, and the
    // refill happens at 31.
    if (++u.missilesInFlight > 30) {
        u.wreckCarryKind = kMagazineShots;
        u.missilesInFlight = 0;
    }
}

// Steps 6 and 7 of types 2 and 6.
void RunTankGuns(int unit, double acceleration, bool flakFlag)
{
    UnitRecord& u = gUnits[unit];
    // An e of 10.0 makes the aligned test |e| < 0.05 fail whenever the turret did not aim this
    // frame.
    double e = 10.0;
    if (u.typeValue != kWeaponNone && u.auxTimer < 82) {
        const double target = u.typeValue == kWeaponFlak ? LeadAngleAtPlayer(8, u.worldX, u.worldY, 6.6)
                                                         : LeadAngleAtPlayer(2, u.worldX, u.worldY, kFastShotSpeed);
        e = TurnTurret(u, target, acceleration, 0.09);
    }
    if (gEnemyFireEnabled) {
        if (u.typeValue == kWeaponFlak) {
            // Flak fires once the countdown is out and the turret is within 0.05 rad, then waits
            // 90 frames.
            if (u.auxTimer < 1 && std::fabs(e) < 0.05) {
                u.auxTimer = 90;
                FireFlakShellStandard(8, u.worldX, u.worldY, u.steerTargetX);
                SpawnSmallFlareKind2(u.worldX, u.worldY, u.steerTargetX);
            }
            // Stage 5's tanks shell the player from beyond the screen: four shells per 120 frames.
            if (gStageNumber == 5 && !u.onScreen && u.auxTimer % 20 == 0) {
                if (u.auxTimer == 0) u.auxTimer = 120;
                if (u.auxTimer > 40) {
                    // A type 2 tank always passes flag 0. Others pass 1 when flakFlag is set, or
                    // on the shell at 120 when the difficulty index is 1 or more.
                    const int flag = flakFlag || (GetDifficultyIndex() >= 1 && u.auxTimer == 120) ? 1 : 0;
                    FireFlakShellKind9(unit, u.behaviourType == UnitTypeTank ? 0 : flag, u.worldX, u.worldY,
                                       u.steerTargetX);
                }
            }
        } else if (u.typeValue == kWeaponGun && u.wreckCarryKind > 0 && u.auxTimer < 82 && u.stateTimer % 3 == 0) {
            FireFastBullet(2, 1, u.worldX, u.worldY, u.steerTargetX);
            SpawnSmallFlareWithSound(u.worldX, u.worldY, u.steerTargetX);
            --u.wreckCarryKind;
        }
    }
    ReloadMagazine(u);
}

// The dash of types 6 and 49, counted down in the pilot record.
void RunTankDashTimer(UnitRecord& u, PilotRecord& p)
{
    // Counting from 110: values 109 to 101 show track frame 12, 101 sets speed 5.5, and 66 to 21
    // show frame 6. Below 21 the recoil clears and the speed falls by 10% per frame until it stops
    // under 0.2.
    if (p.pilotParam <= 0) return;
    const int v = --p.pilotParam;
    if (v > 100) u.animState = 12;
    if (v == 101) u.speed = 5.5;
    // While fast with a recoil running, the heading curves 0.01 rad per frame toward dodgeSide.
    if (u.speed >= 5.5 && p.recoilTimer != 0) u.heading += p.dodgeSide * 0.01;
    if (v < 67 && v > 20) u.animState = 6;
    if (v < 21) {
        p.recoilTimer = 0;
        u.speed *= 0.9;
        if (u.speed < 0.2) {
            u.speed = 0.0;
            p.pilotParam = 0;
        }
    }
}

double ShieldDistanceFrom(const UnitRecord& u)
{
    return PointDistance(gShields[0].worldX, gShields[0].worldY, u.worldX, u.worldY);
}

// The missile tank's drop flight out of its carrier.
void RunDropFlight(int unit)
{
    UnitRecord& u = gUnits[unit];
    PilotRecord* p = PilotOf(u);
    // param caps the step size. Without a pilot it is 0, so only the 1 px downward drift moves the
    // tank.
    int param = p ? p->pilotParam : 0;
    // The goal is 500 px below home, shifted 100 px right for odd unit indices.
    const double goal =
        AngleToPoint(u.homeX + 100.0 * (unit % 2), u.homeY + 500.0, u.worldX, u.worldY);
    // The carrier's record comes from the stage script's counter: a stray value names no carrier.
    const UnitRecord* carrier = UnitAt(gStageCounters[4]);
    if (u.onScreen) {
        // On screen, the step scales with the player's distance, capped at 1000 px. For example,
        // param 120 at 500 px gives 24 * 0.5 = 12 px.
        const double d = std::min(PlayerDistanceFrom(u), 1000.0);
        const double step = std::min(param, 24) * d / 1000.0;
        u.worldX += step * std::cos(goal);
        u.worldY += step * std::sin(goal);
        if (gStageFrame % 4 == 0) SpawnDebris4(u.worldX + 16.0, u.worldY + 16.0);
    } else {
        // Off screen, a step count below 2 is rearmed to 120, and home moves to 500 px below the
        // carrier if one exists.
        if (param < 2 && p) {
            p->pilotParam = param = 120;
            if (carrier) {
                u.homeX = carrier->worldX;
                u.homeY = carrier->worldY + 500.0;
            }
        }
        const double step = std::min(param, 24);
        u.worldX += step * std::cos(goal);
        u.worldY += step * std::sin(goal);
    }
    u.worldY += 1.0;
    // The slot index is read before the spawn. If it is in range, the spark in that slot takes the
    // carrier's heading.
    const int spark = gSparkNext;
    SpawnSpark(30, u.worldX + KitGetRandom(32), u.worldY + KitGetRandom(32));
    if (carrier && spark >= 0 && spark < kSparkCount) gSparks[spark].direction = carrier->heading;
}

} // namespace

int FindNearbyTank(int unit)
{
    const UnitRecord* u = UnitAt(unit);
    if (!u) return -1;
    for (int i = 0; i < kUnitCount; ++i) {
        if (i == unit) continue;
        const UnitRecord& r = gUnits[i];
        // Only live, on-screen type 2 tanks count.
        if (r.alive == 0 || !r.onScreen || r.behaviourType != UnitTypeTank) continue;
        const double dx = r.worldX - u->worldX;
        const double dy = r.worldY - u->worldY;
        // The box test rejects far pairs before squaring. 8100 is 90 px squared.
        if (std::fabs(dx) > 10000.0 || std::fabs(dy) > 10000.0) continue;
        if (dx * dx + dy * dy < 8100.0) return i;
    }
    return -1;
}

void StartTankDash(int unit, int pilot)
{
    // A tank without a pilot record has no dash to start.
    if (!IsUnitIndex(unit) || !IsPilotIndex(pilot)) return;
    UnitRecord& u = gUnits[unit];
    PilotRecord& p = gPilots[pilot];
    const StageInfo& map = CurrentStageInfo();
    // A tank within 3000 px of any map edge heads for the centre. Otherwise it goes 2.2933626 rad
    // off the player line, and dodgeSide flips so the next dash takes the other side.
    const bool nearEdge = u.worldX < 3000.0 || u.worldY < 3000.0 || u.worldX > map.mapWidth - 3000.0 ||
                          u.worldY > map.mapHeight - 3000.0;
    if (nearEdge) u.heading = AngleToPoint(map.mapWidth / 2.0, map.mapHeight / 2.0, u.worldX, u.worldY);
    else u.heading = AngleToPlayerFrom(u) + p.dodgeSide * 2.2933626;
    u.speed = 8.0;
    u.animState = 12;
    p.dodgeSide = int8_t(-p.dodgeSide);
    // 110 starts RunTankDashTimer's countdown.
    p.pilotParam = 110;
}

void UpdateUnitType2(int unit)
{
    if (!IsUnitIndex(unit)) return;
    UnitRecord& u = gUnits[unit];
    StepTankTimers(u, InSlowTrackPhase(u));
    if (u.onScreen) DriveTankOnScreen(unit);
    else DriveTankOffScreen(unit);
    Move(u, u.speed);
    ChooseTankWeapon(u, false);
    RunTankGuns(unit, 0.0005, false);
}

void UpdateUnitType6(int unit)
{
    if (!IsUnitIndex(unit)) return;
    UnitRecord& u = gUnits[unit];
    PilotRecord* p = PilotOf(u);
    // The tracks slow during the dash's braking tail, pilotParam 1 to 21.
    const bool slowTracks = p && p->pilotParam > 0 && p->pilotParam <= 21;
    StepTankTimers(u, slowTracks);
    if (p) RunTankDashTimer(u, *p);

    if (u.onScreen) {
        u.chainFlag = 0;
        // A nonzero aiCounter counts to 77 and then resets. The dash starts when the counter
        // equals gStageCounters[5] + 3.
        if (u.aiCounter > 0) {
            if (++u.aiCounter == 77) u.aiCounter = 0;
            if (u.aiCounter == gStageCounters[5] + 3) StartTankDash(unit, u.pilotIndex);
        } else {
            // The count starts on odd frames within 200 px of shield 0. A player within 200 px at
            // the start of the cycle triggers an immediate dash, and recoilTimer 1 triples the
            // turret acceleration.
            if (gStageFrame % 2 == 1 && ShieldDistanceFrom(u) < 200.0) u.aiCounter = 1;
            if (u.stateTimer == 0 && PlayerDistanceFrom(u) < 200.0) {
                StartTankDash(unit, u.pilotIndex);
                if (p) p->recoilTimer = 1;
            }
        }
        Move(u, u.speed);
    } else {
        if (u.aiCounter > 0 && ++u.aiCounter == 77) u.aiCounter = 0;
        // chainFlag 1 holds an off-screen tank where it is.
        if (u.chainFlag != 1) {
            DriveTankOffScreen(unit);
            Move(u, u.speed);
        }
    }

    // The missile tank runs its own weapon path and skips the type 6 one.
    if (RunMissileTankWeapons(unit)) return;
    ChooseTankWeapon(u, true);
    const bool recoil = p && p->recoilTimer != 0;
    // flakFlag is on at difficulty index 2 and above.
    RunTankGuns(unit, recoil ? 0.0015 : 0.0005, GetDifficultyIndex() >= 2);
}

int RunMissileTankWeapons(int unit)
{
    UnitRecord* up = UnitAt(unit);
    // It returns 0 for every other type, so UpdateUnitType6 goes on to its own weapons.
    if (!up || up->behaviourType != UnitTypeMissileTank) return 0;
    UnitRecord& u = *up;
    ChooseTankWeapon(u, false);
    if (u.variant == 7) RunDropFlight(unit);

    const PilotRecord* p = PilotOf(u);
    // This doubles the type 6 acceleration and pairs it with a turn limit of 0.15 instead of 0.09.
    const double acceleration = 2.0 * (p && p->recoilTimer != 0 ? 0.0015 : 0.0005);
    double e = 10.0;
    if (u.typeValue != kWeaponNone && u.auxTimer < 82)
        e = TurnTurret(u, LeadAngleAtPlayer(2, u.worldX, u.worldY, kFastShotSpeed), acceleration, 0.15);

    if (gEnemyFireEnabled) {
        const double turret = u.steerTargetX;
        // An aligned flak turn launches from two offsets around the turret, the second only on
        // screen. Beyond 2500 px the countdown is pushed up by 4 instead.
        if (u.typeValue == kWeaponFlak && u.auxTimer < 1 && std::fabs(e) < 0.05) {
            if (PlayerDistanceFrom(u) < 2500.0) {
                u.auxTimer = 180;
                LaunchEnemyMissile(unit, 0, u.worldX + 23.35 * std::cos(turret + 0.8),
                                   u.worldY + 23.35 * std::sin(turret + 0.8), turret, 1);
                if (u.onScreen)
                    LaunchEnemyMissile(unit, 0, u.worldX + 11.0 * std::cos(turret - 0.8),
                                       u.worldY + 11.0 * std::sin(turret - 0.8), turret, 1);
            } else {
                u.auxTimer += 4;
            }
        } else if (u.typeValue == kWeaponGun && u.wreckCarryKind > 0 && u.auxTimer < 82 &&
                   u.stateTimer % 2 == 0) {
            // The gun alternates muzzles at ±0.6 rad, 9 px out, every second frame.
            const double side = u.stateTimer % 4 == 0 ? -0.6 : 0.6;
            const double mx = u.worldX + 9.0 * std::cos(turret + side);
            const double my = u.worldY + 9.0 * std::sin(turret + side);
            FireFastBullet(2, 1, mx, my, turret);
            SpawnSmallFlareWithSound(mx, my, turret);
            --u.wreckCarryKind;
        }
    }
    ReloadMagazine(u);
    return 1;
}

// ---- the bayonet pair ------------------------------------------------------------------------------------------

void UpdateUnitType15(int unit)
{
    if (!IsUnitIndex(unit)) return;
    UnitRecord& u = gUnits[unit];
    UnitRecord* owner = UnitAt(u.parentUnit);
    if (!owner) {
        ResetUnit(unit); // a blade with no gunner in the table has nobody to hold it
        return;
    }
    UnitRecord& o = *owner;
    const int oldAnim = u.animState;
    if (u.animState > 0) --u.animState;
    // ease is 0 at animState 10 or above and 1 at 0. For example, 4 gives 0.6.
    const double ease = std::max(0.0, (10 - u.animState) * 0.1);

    // With its gunner down, the blade keeps its place on the arm until the gunner is gone or held.
    if (o.hitPoints < 1) {
        u.worldX = o.worldX + 40.0 * std::cos(u.heading);
        u.worldY = o.worldY + 40.0 * std::sin(u.heading);
        if (o.alive == 0 || o.behaviourType == UnitTypeBrondHeld) ResetUnit(unit);
        return;
    }

    // After a hit, stateTimer counts down from 144. It spins hard above 130 and slowly down to
    // 100, then from 59 to 1 it eases back to the gunner's aim with weight (60 - t) * 0.0166.
    if (u.stateTimer > 0) {
        const int t = --u.stateTimer;
        if (t > 130) u.heading += u.turnRate * 0.22;
        else if (t > 100) u.heading += u.turnRate * 0.02;
        else if (t >= 1 && t <= 59) u.heading += AngleDifference(u.heading, o.steerTargetX) * (60 - t) * 0.0166 * ease;
    } else {
        if (u.animState > 0) u.heading += AngleDifference(u.heading, o.steerTargetX) * ease;
        else u.heading = o.steerTargetX;
        if (gInvulnerableTicks == 0 && gEnemyFireEnabled) {
            // Variant 1 gives strength 1 and variant 2 gives 5; anything else gives 3, which shows
            // no ring explosion.
            const int strength = u.variant == 1 ? 1 : (u.variant == 2 ? 5 : 3);
            const int a = TruncToInt(PointDistance(gPlayer.worldX, gPlayer.worldY, u.worldX, u.worldY));
            const int r = ResolveMeleeAgainstShieldAlt(a, strength, strength != 3 ? 1 : 0, u.worldX, u.worldY);
            if (r == 1 && strength != 3) SpawnRingExplosion(1, gPlayer.worldX, gPlayer.worldY, u.heading);
            if (r == 2 && strength != 3) SpawnRingExplosion(1, gShields[0].worldX, gShields[0].worldY, u.heading);
            // A hit on the player (1) or the shield (2) throws the blade into its spin, turns the
            // gunner 1 rad, and moves a gunner in variant 1 to variant 2.
            if (r == 1 || r == 2) {
                u.stateTimer = 144;
                gInvulnerableTicks = 2;
                u.turnRate = -1.0;
                o.heading -= 1.0;
                KitPlaySound(gSeTuckle, SoundPlayTypeBackground, 1);
                SpawnEffectType19(0, gPlayer.worldX, gPlayer.worldY, u.heading);
                if (o.variant == 1) {
                    o.variant = 2;
                    o.auxTimer = 0;
                }
                u.variant = 0;
            }
        }
    }

    // Hit points act as a damage sensor. Damage below 9999 swings the blade by damage * k, with
    // the sign of the angle between gunner and player, and then the hit points reset to 9999.
    if (u.hitPoints < 9999) {
        double k = oldAnim <= 12 ? 0.01 : 0.03;
        if (AngleToPoint(o.worldX, o.worldY, gPlayer.worldX, gPlayer.worldY) < 0.0) k = -k;
        u.heading += (9999 - u.hitPoints) * k;
        u.animState = 20;
        u.hitPoints = 9999;
    }
    u.worldX = o.worldX + 40.0 * std::cos(u.heading);
    u.worldY = o.worldY + 40.0 * std::sin(u.heading);
}

int RunDashDodge(int unit, int pilot, double step)
{
    UnitRecord* up = UnitAt(unit);
    // A zero aiCounter means no dodge. The function returns 1 while dodging, so the caller skips
    // its own flight.
    if (!up || up->aiCounter == 0) return 0;
    UnitRecord& u = *up;
    PilotRecord* p = IsPilotIndex(pilot) ? &gPilots[pilot] : nullptr;
    // The counter runs to 47. At s + 9 the unit turns 1.3823008 rad to an alternating side, or to
    // side 1 with no pilot. From s + 10 to s + 19 it gains 2 * step per frame, and from s + 30 to
    // s + 46 it loses step per frame.
    if (++u.aiCounter == 47) {
        u.aiCounter = 0;
        u.drawKind = UnitDrawKindWisp;
    }
    const int c = u.aiCounter;
    const int s = gStageCounters[5];
    if (c == s + 9) {
        int side = 1;
        if (p) side = p->dodgeSide = int8_t(-p->dodgeSide);
        if (u.speed < 4.5) {
            u.heading = AngleToPlayerFrom(u);
            u.speed = 5.05;
        }
        u.heading += side * 1.3823008;
    } else if (c > s + 9 && c <= s + 19) {
        u.drawKind = UnitDrawKindGlowingWisp;
        u.speed += 2.0 * step;
    } else if (c > s + 29 && c < s + 47) {
        u.drawKind = UnitDrawKindGlowingWisp;
        u.speed -= step;
    }
    Move(u, u.speed);
    return 1;
}

void RunBayonetLunge(int unit)
{
    if (!IsUnitIndex(unit)) return;
    UnitRecord& u = gUnits[unit];
    // During the lunge, animState holds the turn side. Stored as uint8_t and read as int8_t, 255
    // comes back as -1.
    const int8_t side = int8_t(u.animState);
    // The first phase slows the unit to 2, then picks a side from the heading's error against the
    // player.
    if (u.auxTimer < 10) {
        u.turnRate *= 0.999;
        u.speed -= 0.05;
        if (u.speed < 2.0) {
            u.speed = 2.0;
            u.steerTargetX = AngleToPlayerFrom(u);
            u.auxTimer = 10;
            u.animState = uint8_t(AngleDifference(u.heading, u.steerTargetX) > 0.0 ? -1 : 1);
        }
    } else {
        const int t = ++u.auxTimer;
        // Frames 11 to 29 sweep steerTargetX by 0.05 pi per frame. At 30 the gunner lunges 1.7 rad
        // off the player line at 10 and tells its blade to strike.
        if (t < 30) {
            u.turnRate = 0.0;
            u.steerTargetX += side * 0.05 * kGamePi;
        }
        if (t == 30) {
            u.heading = AngleToPlayerFrom(u) + side * 1.7;
            u.speed = 10.0;
            // The blade is the record before the gunner: only a blade of this gunner is told to strike.
            UnitRecord* blade = UnitAt(unit - 1);
            if (blade && blade->alive != 0 && blade->behaviourType == UnitTypeBayonetGuard &&
                blade->parentUnit == unit)
                blade->variant = 1;
        }
        if (t >= 30) {
            u.steerTargetX = AngleToPlayerFrom(u);
            // After frame 40 it homes at 8 with a lead angle, turning up to 0.07 rad. After 120 it
            // enters the recovery, variant 2.
            if (t > 40) {
                u.speed = 8.0;
                u.heading += ClampedTurn(u.heading, LeadAngleForUnitShot(2, u.worldX, u.worldY, 10.0), 0.07);
            }
            if (t > 120) {
                u.variant = 2;
                u.auxTimer = 0;
            }
        }
    }
    u.heading += u.turnRate;
    Move(u, u.speed);
}

void UpdateUnitType16(int unit)
{
    if (!IsUnitIndex(unit)) return;
    UnitRecord& u = gUnits[unit];
    // A nonzero pilotKind holds the gunner until a third frame finds the player within 1000 px.
    if (PilotRecord* p = PilotOf(u); p && p->pilotKind != 0) {
        if (gStageFrame % 3 == 0 && PlayerDistanceFrom(u) < 1000.0) p->pilotKind = 0;
        return;
    }
    if (u.variant == 1) {
        RunBayonetLunge(unit);
        return;
    }
    if (u.variant == 2) {
        // The recovery brakes by 0.2 down to 2, then waits 20 frames before returning to variant
        // 0.
        if (u.speed > 2.0) {
            u.speed = std::max(2.0, u.speed - 0.2);
        } else if (++u.auxTimer >= 20) {
            u.variant = 0;
        }
        Move(u, u.speed);
        return;
    }

    if (u.aiCounter > 0) u.steerTargetX += ClampedTurn(u.steerTargetX, AngleToPlayerFrom(u), 0.02);
    else
        u.steerTargetX +=
            ClampedTurn(u.steerTargetX, LeadAngleForUnitShot(6, u.worldX, u.worldY, gBulletSpeedBonus), 0.05);
    if (RunDashDodge(unit, u.pilotIndex, 0.08)) return;

    // The cycle is 112 frames. On frame 10 it picks a home point on a circle around the player.
    if (++u.stateTimer == 112) u.stateTimer = 0;
    if (u.stateTimer == 10) SetHomeOnPlayerCircle(unit);
    const double d = DifferenceTowardHome(u);
    if (std::fabs(d) <= 0.1) u.turnRate *= 0.7;
    if (u.onScreen) StepTurnRate(unit, d, 0.001, 0.016);
    else StepTurnRate(unit, d, 0.002, 0.025);

    if (u.onScreen) {
        // Within 100 px of the player (10000 squared) the gunner starts its dodge. Within 200 px
        // it counts typeValue and lunges after 29 such frames. Beyond 300 px it speeds up to 5.05;
        // otherwise it slows toward 2.
        const double d2 = PointDistanceSquaredClipped(gPlayer.worldX, gPlayer.worldY, u.worldX, u.worldY);
        if (d2 < 10000.0) {
            u.aiCounter = 1;
            return;
        }
        if (d2 < 40000.0 && ++u.typeValue > 28) {
            u.typeValue = 0;
            u.variant = 1;
            u.auxTimer = 0;
        }
        if (d2 > 90000.0) u.speed = std::min(5.05, u.speed + 0.25);
        else u.speed = std::max(2.0, u.speed - 0.05);
    } else {
        u.speed = std::min(8.05, u.speed + 0.25);
    }
    // drawKind doubles as the speed mode that the fire rule below reads.
    u.drawKind = u.speed < 4.5 ? UnitDrawKindGlowingWisp : UnitDrawKindWisp;
    u.heading += u.turnRate;
    Move(u, u.speed);

    if (!u.onScreen) return;
    if (++u.auxTimer > 180) u.auxTimer = -gFireRestFrames;
    const int t = u.auxTimer;
    // Glowing gunners fire from 101 every 16th frame (112 through 176). The others fire from 145
    // every 12th frame (156, 168, 180).
    const bool fire = u.drawKind == UnitDrawKindGlowingWisp ? t >= 101 && t % 16 == 0 : t >= 145 && t % 12 == 0;
    if (fire) FireEnemyBullet(6, 0, u.worldX, u.worldY, u.steerTargetX, 1);
}

// ---- chains ------------------------------------------------------------------------------------------------------

void UpdateUnitType27(int unit)
{
    if (!IsUnitIndex(unit)) return;
    UnitRecord& u = gUnits[unit];
    if (++u.auxTimer > 256) u.auxTimer = -gFireRestFrames;
    if (gStageNumber == 7 && u.onScreen && gStageFrame % 4 == 0) SpawnDebris4(u.worldX + 16.0, u.worldY + 16.0);

    const UnitRecord* ahead = UnitAt(u.parentUnit);
    // A follower copies chainFlag from the unit ahead, so the whole chain holds or wakes together.
    if (ahead) {
        u.variant = 2;
        u.chainFlag = ahead->chainFlag;
    }
    // A held unit stays put until a sixth frame finds the player within 1000 px.
    if (u.chainFlag) {
        if (gStageFrame % 6 == 0 && PlayerDistanceFrom(u) < 1000.0) u.chainFlag = 0;
        return;
    }

    const int n = DifficultyLoops();
    // A follower whose member ahead died closes up on the one that member followed.
    if (u.variant == 2 && ahead && ahead->hitPoints < 1) {
        u.parentUnit = ahead->parentUnit;
        ahead = UnitAt(u.parentUnit);
        if (!ahead) {
            u.parentUnit = -1;
            u.variant = 0;
        }
    }
    if (u.variant == 2 && !ahead) u.variant = 0;

    double gx = 0.0, gy = 0.0;
    // unit % 10 picks one of ten fixed angles, 0.6283185 rad apart, which spreads the units' ring
    // goals.
    const double o = (unit % 10) * 0.6283185;
    const double away = AngleToPoint(u.worldX, u.worldY, gPlayer.worldX, gPlayer.worldY);
    switch (u.variant) {
    case 0:
        // A leader off screen closes on its point of a 200 px ring around the player, accelerating
        // to 6.75.
        if (!u.onScreen) {
            gx = gPlayer.worldX + 200.0 * std::cos(o);
            gy = gPlayer.worldY + 200.0 * std::sin(o);
            u.speed = std::min(6.75, u.speed + 0.1);
            u.stateTimer = 0;
            break;
        }
        // On screen, a leader aims at its ring point at 300 px. Once it is close, it aims 300 px
        // out on its own side of the player instead. After 120 frames of that it switches to
        // variant 1.
        gChainAlert = 1;
        if (u.stateTimer == 0 && PlayerDistanceFrom(u) > 200.0) {
            gx = gPlayer.worldX + 300.0 * std::cos(o);
            gy = gPlayer.worldY + 300.0 * std::sin(o);
        } else {
            gx = gPlayer.worldX + 300.0 * std::cos(away);
            gy = gPlayer.worldY + 300.0 * std::sin(away);
            if (u.stateTimer == 0) u.stateTimer = 1;
        }
        u.speed = std::max(4.0, u.speed - 0.1);
        if (u.stateTimer > 0 && ++u.stateTimer > 120) u.variant = 1;
        break;
    case 1: {
        gx = gPlayer.worldX + 2600.0 * std::cos(away);
        gy = gPlayer.worldY + 2600.0 * std::sin(away);
        // The retreat cap is 6.05, less 0.5 per index step below 2, so index 0 gives 5.05. A
        // retreating unit off screen returns to variant 0 only when gChainAlert reads 0.
        const double cap = n < 2 ? 6.05 - (2 - n) * 0.5 : 6.05;
        if (u.speed < cap) u.speed = std::min(cap, u.speed + 0.1);
        if (!u.onScreen && gChainAlert == 0) u.variant = 0;
        break;
    }
    case 2: {
        gx = ahead->historyX[18];
        gy = ahead->historyY[18];
        // The followers' cap goes the other way: index 0 gives 7.75.
        const double cap = n < 2 ? 6.75 + (2 - n) * 0.5 : 6.75;
        if (u.speed < cap) u.speed = std::min(cap, u.speed + 0.1);
        break;
    }
    default: gx = u.homeX; gy = u.homeY; break;
    }

    // Followers take four turn steps per frame to hold the trail.
    const int turns = u.variant == 2 ? 4 : 1;
    for (int k = 0; k < turns; ++k) {
        const double d = AngleDifference(u.heading, AngleToPoint(gx, gy, u.worldX, u.worldY));
        if (std::fabs(d) <= 0.1) u.turnRate *= 0.7;
        else StepTurnRate(unit, d, 0.004, 0.035);
        u.heading += u.turnRate;
    }
    // Within 164 px of the unit ahead, a follower brakes by 15%.
    if (u.variant == 2 && ahead && PointDistance(ahead->worldX, ahead->worldY, u.worldX, u.worldY) < 164.0)
        u.speed *= 0.85;

    // Bursts start when (unit * 7) % 16 matches auxTimer % 64, which staggers the units, and only
    // while flying nearly straight or slower than 2.
    if (gEnemyFireEnabled && u.animState == 0 && u.onScreen && (unit * 7) % 16 == u.auxTimer % 64 &&
        (std::fabs(u.turnRate) < 0.025 || u.speed < 2.0)) {
        u.animState = 120;
        u.steerTargetX = LeadAngleForUnitShot(2, u.worldX, u.worldY, kFastShotSpeed);
    }
    if (u.animState > 0) {
        --u.animState;
        const int every = u.speed < 2.0 ? 5 : 15;
        // Shots fire while animState is 119 to 85. Every 15th frame gives 2 shots (105, 90); every
        // 5th frame when slow gives 7.
        if (gEnemyFireEnabled && u.animState > 84 && u.animState % every == 0) {
            const double lead = LeadAngleForUnitShot(2, u.worldX, u.worldY, kFastShotSpeed);
            u.steerTargetX += ClampedTurn(u.steerTargetX, lead, 0.01);
            FireFastBullet(2, u.speed < 2.0 ? 1 : 0, u.worldX, u.worldY, u.steerTargetX);
        }
    }

    u.velocityX = u.speed * std::cos(u.heading);
    u.velocityY = u.speed * std::sin(u.heading);
    u.worldX += u.velocityX;
    u.worldY += u.velocityY;
    // Stage 7's chains wear away while they stray far from the player out of sight.
    if (gStageNumber == 7 && !u.onScreen && gStageFrame % 6 == 0 && PlayerDistanceFrom(u) > 1000.0) {
        // The loss goes through SaturateHitPoints, and the unit is destroyed at 0.
        u.hitPoints = SaturateHitPoints(u.hitPoints - 1);
        if (u.hitPoints <= 0) DestroyUnit(unit, 0);
    }
}
