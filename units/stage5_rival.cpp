// The stage 5 rival (type 84): a second rival pilot with an orbiting blade. It flies with the recurring
// rival's state routines, but casts slash arcs where that one throws scrolls and wands, guards hits with its
// blade, warps through the player when its blade strikes, and, once an event marks it (targetClass 2),
// duels the recurring rival. It flies unit record 3 with pilot record 1; the blade is record 2 and the
// recurring rival record 1 with pilot record 0.
#include "units/units_local.h"
#include "units/behaviour_shared.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"

#include <algorithm>
#include <cmath>

// One mark per hit direction. A hit is guarded only while its direction's mark is 0. Every hit
// that gets past the cooldown resets all four marks and then clears the struck one. The marks
// count down one per frame in TickRivalGuardMarks. That tick runs only on the ordinary update
// path, so it stops during the waiting and duel states.
uint8_t gRivalGuardMarks[4];
// Counted in hits, not frames. After a guard it holds 6 minus the difficulty index, so 6 down to
// 3. Each hit that arrives while it is nonzero only decrements it and goes unguarded.
uint8_t gRivalGuardCooldown;
// Raised once per guarded hit and reset by the set-up.
int32_t gRivalGuardCount;
// Frame countdown set to 44 by a warp strike and by a clash the rival survives with hit points of
// 0 or more. Every update ticks it down, whatever the state.
uint8_t gRivalStrikeFacing;
// Each clash raises it while enemy fire is enabled. Choosing the bounce slash sets it to -60, and
// the duel then counts it back up by one per frame. RunDuelMeeting compares it with a value from 0
// to 3 to choose clash or bounce, so any value of 1 or less always clashes.
int8_t gRivalDuelCounter;

namespace {

// The set-up places the blade only when the free-slot search for class 7 returns exactly this
// record.
constexpr int kBladeUnit = 2;
constexpr int kRivalUnit = 3;
constexpr int kRivalPilot = 1;
constexpr int kRivalId = 3; // also its sprite set
constexpr int kOtherRivalUnit = 1;
constexpr int kBladeSlotClass = 7;
constexpr double kHalfPi = kGamePi / 2.0;
// Written to gSlowdownRequest on every warp strike.
constexpr int kWarpSlowdown = 156;
constexpr int kStrikeFacingFrames = 44;

// Values of u.variant. Codes without a name here fall to the hunting flight in UpdateStage5Rival.
enum Rival84State : uint8_t {
    Rival84Hunt = 0,
    Rival84Recoil = 4,
    Rival84CircleStrafe = 5,
    Rival84CastStrafe = 7,
    Rival84Orbit = 8,
    Rival84Sweep = 9,
    Rival84AfterWarp = 14,
    Rival84Waiting = 99,
};

// An unknown difficulty code counts as easy.
int DifficultyIndex() { return std::clamp(GetDifficultyIndex(), 0, 3); }

double DistanceToPlayer(const UnitRecord& u) { return PointDistance(gPlayer.worldX, gPlayer.worldY, u.worldX, u.worldY); }

// Gives the heading from `from` toward `to`. AngleToPoint takes the target point first and the
// origin second, as the warp strike also uses it.
double AngleBetween(const UnitRecord& from, const UnitRecord& to)
{
    return AngleToPoint(to.worldX, to.worldY, from.worldX, from.worldY);
}

void ClearStateTimers(UnitRecord& u)
{
    u.stateTimer = 0;
    u.auxTimer = 0;
}

// Direction 3 gets 30 frames instead of 60, so it reopens twice as fast as the others.
void RefreshGuardMarks()
{
    for (uint8_t& mark : gRivalGuardMarks) mark = 60;
    gRivalGuardMarks[3] = 30;
}

// The blade swings to the other side: heading + 0.6 pi when the side was odd, else - 0.6 pi.
void SwingToOtherSide(const UnitRecord& u, PilotRecord& p)
{
    p.swingBaseAngle = u.heading + (p.spriteSide % 2 == 1 ? 0.6 : -0.6) * kGamePi;
    // Flipping the low bit makes consecutive calls alternate between +0.6 pi and -0.6 pi.
    p.spriteSide ^= 1;
}

void KnockAwayFromPlayer(int unit, UnitRecord& u, PilotRecord& p)
{
    // No knockback while recoiling or while the pilot kind is 5. Otherwise it needs countdownB
    // above 12 or a positive groupFlag.
    if (u.variant == Rival84Recoil || p.pilotKind == 5) return;
    if (u.countdownB > 12 || u.groupFlag > 0) KnockBackRivalFrom(unit, u.pilotIndex, AngleFromPlayerTo(u), 1);
}

// The pilot step's results as the recurring rival takes them, with slash arcs for its casts.
void TakePilotStepResult(int unit, UnitRecord& u, PilotRecord& p, int r)
{
    // A result of 100 or more carries a cast. The remainder is still checked below as an ordinary
    // code, so 105 both casts and reverses the heading.
    if (r >= 100) {
        r -= 100;
        // The two arcs are cast only at this exact pilot hit-point value.
        if (p.hitPoints == -544) {
            // The dodge side mirrors the pair: the scroll-or-arc goes 1.9 rad to one side of the
            // heading and the wand-or-arc to the other.
            const double s = p.dodgeSide == 1 ? 1.0 : -1.0;
            const int x = TruncToInt(u.worldX);
            const int y = TruncToInt(u.worldY);
            CastRivalScrollOrArc(unit, x, y, TruncToInt(u.heading + 1.9 * s));
            CastRivalWandOrArc(unit, x, y, TruncToInt(u.heading - 1.9 * s));
        }
    }
    if (r == 5) u.heading += kGamePi;
    else if (r == 6) RivalMissileFanOrSideStep(unit);
}

void RunWaiting(int unit, UnitRecord& u, const PilotRecord& p)
{
    // Hit points are refilled every waiting frame, so the rival cannot be worn down before it
    // starts to fight.
    u.hitPoints = u.maxHitPoints;
    u.heading = AngleToPlayerFrom(u);
    u.steerTargetY = u.heading;
    // It keeps its distance: closing in from afar, backing away within 300 px.
    if (DistanceToPlayer(u) > 300.0) u.speed = std::min(u.speed + 0.1, 6.0);
    else u.speed = std::max(u.speed - 0.1, -4.0);
    // The third argument is true only while the speed is below 4.
    MoveRival(unit, p.rivalId, u.speed < 4.0);
}

// Both rivals thrown apart after a clash: straight away from each other, or at right angles on odd
// hundredths of the rival's x.
void KnockRivalsApart(UnitRecord& u, const UnitRecord& other)
{
    double away = AngleBetween(other, u);
    // Example: worldX 5000.37 truncates to 500037, which is odd, so both are thrown sideways.
    if (TruncToInt(u.worldX * 100.0) % 2 != 0) away += kHalfPi;
    KnockBackRivalFrom(kRivalUnit, u.pilotIndex, away, 0);
    KnockBackRivalFrom(kOtherRivalUnit, other.pilotIndex, away + kGamePi, 0);
}

// The sound and flash play only when either rival is on screen. Knockback, the other rival's
// manoeuvre back toward this one, the blade swing and the rings always happen. Damage follows only
// while enemy fire is enabled.
void Clash(int unit, UnitRecord& u, PilotRecord& p, UnitRecord& other)
{
    const double mx = (u.worldX + other.worldX) * 0.5;
    const double my = (u.worldY + other.worldY) * 0.5;
    const double a = AngleBetween(u, other);
    if (other.onScreen || u.onScreen) {
        KitPlaySound(gSeForceGuardHeavy, SoundPlayTypeBackground, 1);
        SpawnEffectType8Flash(mx, my);
    }
    KnockRivalsApart(u, other);
    StartPilotManoeuvre(other.pilotIndex, 0, AngleBetween(other, u));
    SwingToOtherSide(u, p);
    // The angle a points from this rival to the other. Adding pi turns the two rings back over
    // this rival's side, 0.8 rad either way.
    SpawnRingExplosionWithCell(1, mx, my, a + 0.8 + kGamePi, 6);
    SpawnRingExplosionWithCell(1, mx, my, a - 0.8 + kGamePi, 6);
    if (!gEnemyFireEnabled) return;
    ++gRivalDuelCounter;
    ApplyUnitDamage(unit, 40);
    ApplyUnitDamage(kOtherRivalUnit, 20);
    // At exactly 0 hit points the facing timer is still set, yet the rival is destroyed on the
    // next line.
    if (u.hitPoints < 0) u.sizeClass = 6;
    else gRivalStrikeFacing = kStrikeFacingFrames;
    if (u.hitPoints < 1) DestroyUnit(unit, 0);
    if (other.hitPoints < 1) DestroyUnit(kOtherRivalUnit, 0);
}

void RunDuelMeeting(int unit, UnitRecord& u, PilotRecord& p)
{
    UnitRecord& other = gUnits[kOtherRivalUnit];
    if (u.variant == Rival84Recoil || other.variant == Rival84Recoil) return;
    // Nothing happens while either rival recoils or while they are 124 px or more apart.
    if (PointDistance(other.worldX, other.worldY, u.worldX, u.worldY) >= 124.0) return;
    // Example: player x 3120.45 gives 312045 % 4 = 1. With a counter of 3 the test 2 >= 3 fails,
    // so both rivals bounce-slash instead of clashing. A negative player x gives a negative f.
    const int f = TruncToInt(gPlayer.worldX * 100.0) % 4;
    if (f + 1 >= gRivalDuelCounter) {
        Clash(unit, u, p, other);
        return;
    }
    gRivalDuelCounter = -60;
    StartDuelBounceSlash(unit, kOtherRivalUnit);
    StartDuelBounceSlash(kOtherRivalUnit, unit);
}

// Returns true when it starts a slash back toward the map centre, which ends the duel frame early.
// It does nothing while a pose is playing.
bool EscapeMapEdge(int unit, const UnitRecord& u, const PilotRecord& p)
{
    const StageInfo& map = CurrentStageInfo();
    // The map's width stands for its height here, as in the hunting flight.
    const double edge = map.mapWidth - 4000;
    if (p.poseCode > 0) return false;
    if (!(u.worldX > edge || u.worldX < 4000.0 || u.worldY > edge || u.worldY < 4000.0)) return false;
    StartRivalSlashAt(unit, AngleToPoint(u.worldX, u.worldY, map.mapWidth / 2, map.mapWidth / 2));
    return true;
}

} // namespace

// ---- set-up ------------------------------------------------------------------------------------------------

void SetUpStage5Rivals()
{
    // Nothing is placed unless the blade's slot comes out as record 2, which keeps the blade one
    // record before the rival.
    if (FindFreeUnit(kBladeSlotClass) != kBladeUnit) return;
    PlaceRivalBlade(kBladeUnit, kRivalUnit, UnitTypeBladeTwin, kBladeSlotClass, 0, UnitDrawKindRivalModel);

    UnitRecord& u = gUnits[kRivalUnit];
    u.worldX = 5000.0;
    u.worldY = 5000.0;
    u.alive = 1;
    u.speed = 4.0;
    u.kindFlag = 1;
    u.targetClass = 1;
    u.behaviourType = UnitTypeStage5Rival;
    u.variant = Rival84Waiting;
    u.drawKind = UnitDrawKindStage5Rival;
    u.typeParam = 12;
    u.slotClass = 9;
    u.drawLayer = 1;
    // Easy gives (15 + 0) * 100 = 1500. Difficulty index 2 or 3 gives 1700.
    u.hitPoints = int16_t((15 + std::min(DifficultyIndex(), 2)) * 100);
    u.sizeClass = 48;
    u.coinDropCode = 105;
    u.scoreValue = 4000000;
    u.historyEnabled = 1;
    BindPilotRecord(kRivalUnit, kRivalPilot, 100);
    ++gStageTargetsLeft;
    gPilots[kRivalPilot].rivalId = kRivalId;
    // All marks start at 0, so the first hit from any direction can be guarded.
    for (uint8_t& mark : gRivalGuardMarks) mark = 0;
    gRivalDuelCounter = 0;
    gRivalGuardCount = 0;
}

// ---- the guard ---------------------------------------------------------------------------------------------

void TickRivalGuardMarks()
{
    for (uint8_t& mark : gRivalGuardMarks)
        if (mark > 0) --mark;
}

// Returns 1 when the blade takes the hit and 0 when the hit goes through. A guard needs a pilot
// with positive hit points.
int GuardStage5RivalHit(int unit, int source, double angle)
{
    UnitRecord* up = UnitAt(unit);
    if (!up) return 0;
    PilotRecord* p = PilotOf(*up);
    if (!p || p->hitPoints <= 0) return 0;
    if (gRivalGuardCooldown > 0) {
        --gRivalGuardCooldown;
        return 0;
    }
    // A negative source still names one of the four directions.
    const int d = ((source % 4) + 4) % 4;
    // Readiness is read before the reset, and the struck direction is cleared after it. The same
    // direction therefore stays open, while any other direction is refused for 60 frames, or 30
    // for direction 3.
    const bool ready = gRivalGuardMarks[d] == 0;
    RefreshGuardMarks();
    gRivalGuardMarks[d] = 0;
    if (!ready) return 0;

    gRivalGuardCooldown = uint8_t(6 - DifficultyIndex());
    // The blade (the record before the rival) takes the hit's caption, and the hit's own is dropped.
    if (unit > 0) PostUnitCaption(0, unit - 1);
    KitPlaySound(gSeGuarded, SoundPlayTypeBackground, 1);
    ++gRivalGuardCount;
    gSkipNextIndicator = 1;
    // The blade is turned to the hit's angle, and the rival loses a tenth of its speed.
    p->swingBaseAngle = angle;
    p->auxValue = 0.0;
    up->speed *= 0.9;
    return 1;
}

// ---- the per-frame routine ---------------------------------------------------------------------------------

void UpdateStage5Rival(int unit)
{
    UnitRecord* up = UnitAt(unit);
    if (!up || !PilotOf(*up)) return;
    UnitRecord& u = *up;
    const int pilot = u.pilotIndex;
    PilotRecord& p = gPilots[pilot];

    if (gRivalStrikeFacing > 0) --gRivalStrikeFacing;
    // A rival marked for the duel skips every other state, the guard-mark tick included.
    if (u.targetClass == 2) {
        RunStage5RivalDuel(unit);
        return;
    }
    if (u.variant == Rival84Waiting) {
        RunWaiting(unit, u, p);
        return;
    }
    if (p.meleeArmed && p.hitPoints <= 0) {
        // Its barrier broke mid-strike: it rushes at the player in recoil.
        p.meleeArmed = 0;
        u.heading = AngleToPlayerFrom(u);
        // The steering target points opposite the rush heading.
        u.steerTargetY = u.heading + kGamePi;
        p.pilotKind = 1;
        p.dashTrailTimer = 0;
        u.variant = Rival84Recoil;
        u.stateTimer = 0;
        u.speed = 20.0;
        p.blinkMode = -1;
    }

    // These four steps run every frame in all states apart from the duel and waiting, before the
    // state routines run.
    TickRivalGuardMarks();
    StepPilotSwing(pilot);
    TakePilotStepResult(unit, u, p, StepRivalPilot(unit, pilot, 6, 60, 0));
    KnockAwayFromPlayer(unit, u, p);

    if (u.variant == Rival84Recoil) {
        RunRivalRecoilAndCounter(unit, pilot, p.rivalId);
        return;
    }
    // The orbit holds only while the pilot's hit points stay positive. After that this state falls
    // through to the melee and the hunting flight.
    if (u.variant == Rival84Orbit && p.hitPoints > 0) {
        RunRivalOrbit(unit, p.rivalId, 0.3);
        return;
    }
    if (u.variant == Rival84AfterWarp) {
        RunStage5RivalAfterWarp(unit);
        return;
    }
    // The melee check runs before every remaining state, the default hunting flight included.
    ExtendStage5RivalMelee(unit, pilot);
    switch (u.variant) {
    case Rival84CircleStrafe: RunRivalCircleStrafe(unit); break;
    case Rival84CastStrafe: RunStage5RivalCastStrafe(unit); break;
    case Rival84Sweep: RunRivalSweep(unit); break;
    default: RunRivalHuntingFlight(unit, 1); break;
    }
}

void ExtendStage5RivalMelee(int unit, int pilot)
{
    const UnitRecord* u = UnitAt(unit);
    if (!u || !IsPilotIndex(pilot)) return;
    PilotRecord& p = gPilots[pilot];
    // The flag stays set while the melee resolves, so a re-entrant call returns here. The third
    // argument runs from 120 at easy to 180 at index 3.
    if (!u->onScreen || p.hitPoints <= 0 || p.meleeArmed) return;
    p.meleeArmed = 1;
    ResolveRivalMelee(unit, pilot, 120 + 20 * DifficultyIndex());
    p.meleeArmed = 0;
}

void RunStage5RivalCastStrafe(int unit)
{
    UnitRecord* up = UnitAt(unit);
    if (!up || !PilotOf(*up)) return;
    UnitRecord& u = *up;
    const PilotRecord& p = *PilotOf(u);
    const int k = ++u.auxTimer;

    // The strafe lasts at most 128 frames and ends at once on any hit flash.
    if (k > 128 || u.hitFlash != 0) {
        u.variant = Rival84Hunt;
        ClearStateTimers(u);
        return;
    }
    // Shots fall on frames 3, 19, 35 and so on. Frames 3, 35, 67 and 99 fire a type 39 pair at
    // ±1.9 rad, and frames 19, 51 and so on fire a type 38 pair at ±2.4 rad.
    if (k % 16 == 3 && gEnemyFireEnabled) {
        const int x = TruncToInt(u.worldX);
        const int y = TruncToInt(u.worldY);
        if (k % 32 == 3) {
            SpawnUnitType39(x, y, TruncToInt(u.steerTargetY + 1.9));
            SpawnUnitType39(x, y, TruncToInt(u.steerTargetY - 1.9));
        } else {
            for (double side : {2.4, -2.4}) {
                const int wand = SpawnUnitType38(x, y, TruncToInt(u.steerTargetY + side));
                // A spawn that fails returns a negative index, and that index is skipped.
                if (wand >= 0) gUnits[wand].variant = 1;
            }
        }
    }
    // On frames 1, 9, 17 and so on, a player beyond 300 px triggers a dash and fan. The state
    // flips to hunting, but the rest of this frame's strafe still runs.
    if (k % 8 == 1 && DistanceToPlayer(u) > 300.0) {
        StartRivalDashThenFan(unit, AngleToPlayerFrom(u) + kHalfPi + p.dodgeSide);
        u.variant = Rival84Hunt;
    }
    u.speed = std::max(u.speed - 0.1, 0.0);
    // The aim turns at most 0.04 rad per frame toward the lead angle, while the movement keeps
    // following the heading.
    u.steerTargetY += ClampAngleStep(u.steerTargetY, LeadAngleAtPlayer(2, u.worldX, u.worldY, 9.25), 0.04);
    u.worldX += std::cos(u.heading) * u.speed;
    u.worldY += std::sin(u.heading) * u.speed;
}

// ---- the warp strike ---------------------------------------------------------------------------------------

void WarpStrikeStage5Rival(int unit, double x, double y)
{
    UnitRecord* up = UnitAt(unit);
    // Only a type 84 unit with a pilot can warp.
    if (!up || up->behaviourType != UnitTypeStage5Rival || !PilotOf(*up)) return;
    UnitRecord& u = *up;
    PilotRecord& p = *PilotOf(u);
    u.variant = Rival84AfterWarp;
    ClearStateTimers(u);
    u.heading = AngleToPoint(x, y, u.worldX, u.worldY);
    u.steerTargetY = u.heading;
    gRivalStrikeFacing = kStrikeFacingFrames;
    // Through the target in ten steps, each left in the position history for the afterimages.
    const double stepX = (x - u.worldX) * 0.1;
    const double stepY = (y - u.worldY) * 0.1;
    for (int k = 0; k < 10; ++k) {
        u.worldX += stepX;
        u.worldY += stepY;
        ShiftUnitHistory(unit);
    }
    u.speed = 12.0;
    p.pilotKind = 1;
    gSlowdownRequest = kWarpSlowdown;
    p.blinkMode = -1;
    p.countdown = 11;
    gInvulnerableTicks = 2;
    SwingToOtherSide(u, p);
    p.auxValue = 0.0;
}

// Frames 1 to 12 keep the full 12 speed. From frame 13 the speed falls 5% per frame, and from
// frame 37 the swing base drifts 0.2 rad per frame. Frame 49 returns it to hunting with a
// follow-up move.
void RunStage5RivalAfterWarp(int unit)
{
    UnitRecord* up = UnitAt(unit);
    if (!up || !PilotOf(*up)) return;
    UnitRecord& u = *up;
    PilotRecord& p = *PilotOf(u);
    const int t = ++u.stateTimer;
    if (t >= 13) u.speed *= 0.95;
    if (t >= 37) p.swingBaseAngle += p.dodgeSide < 0 ? -0.2 : 0.2;
    if (t >= 49) {
        u.stateTimer = 0;
        u.variant = Rival84Hunt;
        p.pilotKind = 0;
        // Example: worldX 5000.37 gives 50003 % 3 = 2, which starts a lunge. A negative x gives a
        // negative remainder and no follow-up.
        switch (TruncToInt(u.worldX * 10.0) % 3) {
        case 0: StartRivalSideStep(unit, u.pilotIndex); break;
        case 1: StartRivalDash(unit, u.pilotIndex, AngleToPlayerFrom(u)); break;
        case 2: StartRivalLunge(unit, u.pilotIndex); break;
        default: break;
        }
    }
    MoveRival(unit, p.rivalId, 0);
}

// ---- the duel ----------------------------------------------------------------------------------------------

void RunStage5RivalDuel(int unit)
{
    UnitRecord* up = UnitAt(unit);
    if (!up || !PilotOf(*up)) return;
    UnitRecord& u = *up;
    const int pilot = u.pilotIndex;
    PilotRecord& p = gPilots[pilot];
    const UnitRecord& other = gUnits[kOtherRivalUnit];

    StepPilotSwing(pilot);
    StepRivalPilot(unit, pilot, 6, 60, 0);
    // After a bounce the counter climbs back from -60 to 0 over 60 frames.
    if (gRivalDuelCounter < 0) ++gRivalDuelCounter;
    if (p.chargeTimer == 59) u.heading = AngleBetween(u, other) + p.dodgeSide * 1.6;
    RunDuelMeeting(unit, u, p);
    if (u.aiCounter == 0 && IsProjectileNear(u.worldX, u.worldY)) u.aiCounter = 1;

    // The timer wraps at 120. Only its multiples of 3 matter below.
    if (++u.stateTimer >= 120) u.stateTimer = 0;
    if (u.variant == Rival84Recoil) {
        RunRivalRecoilAndCounter(unit, pilot, p.rivalId);
        return;
    }

    // The velocity fields hold the other rival's position, written on every third frame. The turn
    // rate is therefore damped once the heading is within 0.1 rad of it and stepped otherwise.
    const double diff = AngleDifference(u.heading, AngleToPoint(u.velocityX, u.velocityY, u.worldX, u.worldY));
    if (std::fabs(diff) < 0.1) u.turnRate *= 0.8;
    else StepTurnRate(unit, diff, 0.00035, 0.055);
    if (p.chargeTimer == 59) {
        const double a = AngleBetween(u, other);
        // At charge frame 59 this overrides the heading set earlier in the frame, using a or -a by
        // the side's parity, and then flips the side.
        u.heading = p.spriteSide % 2 == 0 ? -a : a;
        p.spriteSide ^= 1;
    }

    if (u.stateTimer % 3 == 0) {
        u.velocityX = other.worldX;
        u.velocityY = other.worldY;
        if (EscapeMapEdge(unit, u, p)) return;
        const double toOther = PointDistance(other.worldX, other.worldY, u.worldX, u.worldY);
        // A strike needs the other within 120 px and pilot kind 0. A charge starts only beyond 200
        // px with no charge running.
        if (toOther < 120.0 && p.pilotKind == 0) StrikeAtUnit(unit, kOtherRivalUnit);
        else if (toOther > 200.0 && p.chargeTimer == 0) StartPilotCharge(pilot);
    }

    u.heading += u.turnRate;
    u.steerTargetY = AngleBetween(u, other);
    // The offset is +1 rad for side 0 and -1 rad for side 1.
    u.steerTargetX = u.heading + 1.0 - 2.0 * p.spriteSide;
    if (other.hitPoints < 0) u.speed *= 0.96;
    // The rival speeds up only while no charge is running, up to 6.5.
    if (p.chargeTimer <= 0) u.speed = std::min(u.speed + 0.15, 6.5);
    MoveRival(unit, kRivalId, u.speed < 4.0);
}

void StartDuelBounceSlash(int unit, int other)
{
    UnitRecord* up = UnitAt(unit);
    const UnitRecord* op = UnitAt(other);
    if (!up || !op || !PilotOf(*up)) return;
    UnitRecord& u = *up;
    PilotRecord& p = *PilotOf(u);
    // A pose already playing blocks the bounce.
    if (p.poseCode > 0) return;
    // The angle is scaled by the side, not turned by it: with side 0 both fly along angle 0. Kept as the game
    // has always played it.
    u.heading = AngleBetween(u, *op) * 2.1 * kGamePi * p.spriteSide;
    u.speed = 6.0;
    SpawnSlashHit(u.worldX, u.worldY, u.heading + kGamePi);
    p.poseCode = 96;
    p.pilotKind = 1;
    p.blinkMode = 1;
    p.countdown = 11;
    StartPilotCharge(u.pilotIndex);
}

void StrikeAtUnit(int unit, int other)
{
    UnitRecord* up = UnitAt(unit);
    const UnitRecord* op = UnitAt(other);
    if (!up || !op || !PilotOf(*up)) return;
    UnitRecord& u = *up;
    PilotRecord& p = *PilotOf(u);
    // A running charge blocks every strike.
    if (p.chargeTimer > 0) return;
    const double a = AngleBetween(u, *op);
    const bool close = DistanceToPlayer(u) < 300.0 &&
                       PointDistance(op->worldX, op->worldY, u.worldX, u.worldY) < 300.0;
    // Example: worldY 5000.42 gives 500042 % 9 = 2, which only starts a charge. Cases 5 to 8, and
    // any case where either the player or the other rival is 300 px away or more, fall to the
    // plain slash.
    const int k = close ? TruncToInt(u.worldY * 100.0) % 9 : -1;
    // Cases 0 and 1 scale the angle by the side rather than turn it (0 while the side is 0), as the game
    // has always played it.
    switch (k) {
    case 0:
        p.dodgeSide = int8_t(-p.dodgeSide);
        StartRivalDash(unit, u.pilotIndex, a * 0.5 * kGamePi * p.spriteSide);
        return;
    case 1:
        u.heading = a * 0.3 * kGamePi * p.spriteSide;
        StartRivalLungeLong(unit, u.pilotIndex);
        return;
    case 2:
        // The charge is started only from exactly 0, since a positive timer has already returned.
        if (p.chargeTimer == 0) p.chargeTimer = 1;
        return;
    case 3:
    case 4:
        u.heading = a;
        StartRivalLungeLong(unit, u.pilotIndex);
        return;
    default: break;
    }
    // The plain slash flies at 6 toward the other unit, with its hit effect spawned facing back
    // along the line.
    u.heading = a;
    u.speed = 6.0;
    p.poseCode = 36;
    p.pilotKind = 1;
    SpawnSlashHit(u.worldX, u.worldY, a + kGamePi);
    p.blinkMode = 1;
    p.countdown = 11;
    ClearStateTimers(u);
}
