// Thrown objects: what leaves the shield (a thrown light item, an item fired by the shield gun, the debris of
// a broken one) in four records of the unit layout taken in turn; the swing trails behind swung blades; and
// the impact marks, short force blasts that strike what they cover.
//
// Thrown records use: stateTimer the frame, behaviourType the thrown kind, steerTargetX the aim and model
// angle (swingAngle), steerTargetY a wisp's drawing size, typeDouble a Brond's arm scale, followUnit the
// striking flag of a shot bayonet, hitPoints a shot bayonet's strike frames, maxHitPoints the strike damage,
// auxTimer the rubble variant or the sprite frame count; the history arrays hold pieces, stones or arms.
#include "player/player_local.h"

#include "fx/effects.h"
#include "services/services.h"
#include "stage/stage.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Throws held items off the shield and runs every object that leaves it, using the gThrownObjects
// ring. ThrowHeldItemAsShot turns the held item into the next record through ThrowHeldItemAsThrown
// and ShotRowFor. Each frame UpdateThrownObject then steps the record by its behaviourType. Most
// kinds are carried near shield 0 until frame 44, aimed with AimShieldThrow, flown, and struck
// through DamageTargetsAtPoint. When a flight ends it may spawn debris records, impact marks or
// coins; the debris takes further ring slots, and each slot taken is passed through
// CountStageTargetOf. Impact marks use a ring of their own and strike on a timer, and swing trails
// are shift buffers of blade edges drawn as fading quads.
UnitRecord gThrownObjects[kThrownObjectCount];
// Ring cursor for the next record to take; NextThrownRecord keeps it within kThrownObjectCount.
uint8_t gThrownNext;
SwingTrail gSwingTrails[kSwingTrailCount];
ImpactMark gImpactMarks[kImpactMarkCount];
// Ring cursor for the next impact mark, taken modulo kImpactMarkCount.
uint8_t gImpactMarkNext;

namespace {

constexpr double kPi = std::numbers::pi;

// Stored in behaviourType; the fragment and pillar-piece kinds are only made by SpawnDebris, and
// UpdateThrownObject ends any value not listed here.
enum ThrownKind : uint8_t {
    ThrownHidden = 1,
    ThrownChest = 2,
    ThrownWisp = 3,
    ThrownGareki = 4,
    ThrownStones = 5,
    ThrownHasira = 6,
    ThrownBayonet = 7,
    ThrownPillarPiece = 8,
    ThrownFragments = 9,
    ThrownBrond = 10,
    ThrownWideFragments = 11,
    ThrownShotBrond = 12,
    ThrownBigGem = 13,
    ThrownScroll = 14,
    ThrownSword = 15,
};

int DistanceToPlayer(double x, double y)
{
    return TruncToInt(PointDistance(x, y, gPlayer.worldX, gPlayer.worldY));
}

// Zeroing sizeClass also zeroes the coin count DropThrownCoins would derive from this record.
void EndThrown(UnitRecord& t)
{
    t.alive = 0;
    t.sizeClass = 0;
}

void DropThrownCoins(const UnitRecord& t)
{
    // The count is sizeClass scaled by the stage factor and truncated: sizeClass 3 with factor 1.5
    // gives 4 coins, and 0 drops none.
    const int n = TruncToInt(t.sizeClass * gStageCoinFactor);
    if (n != 0) DropCoins(n, 1, t.coinDropCode, t.deathCause, t.worldX, t.worldY);
}

// A stage-target Brond still in flight counts as gone when its slot is taken: it will never burst now.
void CountStageTargetOf(UnitRecord& t)
{
    // targetClass is cleared so the same record is never counted twice, and the count never goes
    // below zero.
    if (t.alive == 0 || t.targetClass != 1) return;
    t.targetClass = 0;
    if (gStageTargetsLeft > 0) --gStageTargetsLeft;
    CheckStageGoal(1, -1);
}

int NextThrownRecord()
{
    // The modulo on read also folds a cursor left out of range. Whatever the oldest record holds
    // is overwritten, live or not, without its ending effects.
    const int index = gThrownNext % kThrownObjectCount;
    gThrownNext = uint8_t((index + 1) % kThrownObjectCount);
    CountStageTargetOf(gThrownObjects[index]);
    return index;
}

// The thrown kind and speed a held kind is fired as; aimed kinds take their angle at once.
struct ShotRow {
    uint8_t thrownKind;
    double speed;
    bool aimed;
};

ShotRow ShotRowFor(int heldKind)
{
    // Kind 3 is listed by its number; any kind not listed gets thrown kind 0, which
    // ThrowHeldItemAsShot ends at once.
    switch (heldKind) {
    case HeldItemKindWisp: return {ThrownWisp, 8.0, false};
    case HeldItemKindBrond: return {ThrownShotBrond, 13.0, false};
    case 3: return {ThrownWisp, 13.0, false};
    case HeldItemKindChest: return {ThrownChest, 12.0, false};
    case HeldItemKindBayonet: return {ThrownBayonet, 18.0, true};
    case HeldItemKindGareki: return {ThrownGareki, 11.0, true};
    case HeldItemKindHasira: return {ThrownHasira, 10.0, true};
    case HeldItemKindBigGem: return {ThrownBigGem, 11.0, true};
    case HeldItemKindScroll: return {ThrownScroll, 8.0, false};
    case HeldItemKindSword: return {ThrownSword, 10.0, true};
    default: return {0, 13.0, false};
    }
}

// The velocity is the record's current speed along the shield's throw angle; steerTargetX keeps
// that angle for the grinding, spinning and drawing steps that follow.
void Aim(UnitRecord& t)
{
    const double angle = AimShieldThrow(t.speed);
    t.velocityX = t.speed * std::cos(angle);
    t.velocityY = t.speed * std::sin(angle);
    t.heading = angle - kPi / 2;
    t.steerTargetX = angle;
}

void SetupPieces(UnitRecord& t, int first, int count, double x, double y, double baseAngle, double step, int ringIndex)
{
    for (int i = 0; i < count; ++i) {
        const int q = KitGetRandom(15);
        const int k = first + i;
        t.historyX[k] = x;
        t.historyY[k] = y;
        // With ringIndex zero or more, every piece in the call gets the same turn ringIndex*step;
        // otherwise they fan out i*step apart, so 12 pieces at pi/6 cover a full circle.
        const double turn = ringIndex >= 0 ? ringIndex * step : i * step;
        // Each heading also gets a random offset of (q-8)*0.04 rad, so pieces of one group do not
        // fly in exact lockstep.
        t.historyHeading[k] = baseAngle + turn + (q - 8) * 0.04;
    }
}

// Debris takes a ring slot like any throw and starts at speed 6 with turnRate 0.1 as its spin; the
// caller fills in any pieces through the returned index.
int SpawnDebris(uint8_t kind, double x, double y, double angle)
{
    const int index = NextThrownRecord();
    UnitRecord& t = gThrownObjects[index];
    t = UnitRecord{};
    t.alive = 1;
    t.behaviourType = kind;
    t.worldX = x;
    t.worldY = y;
    t.heading = angle;
    t.steerTargetX = angle;
    t.speed = 6.0;
    t.turnRate = 0.1;
    return index;
}

// The debris step: the speed 6 decays x0.9 a frame from frame 13 on, not below 1.5; ends after frame 60.
bool StepDebrisSpeed(UnitRecord& t)
{
    ++t.stateTimer;
    // Traced: 6*0.9^13 is about 1.53 at frame 25, and frame 26 would give 1.37, so the speed holds
    // at 1.5 from there on.
    if (t.stateTimer >= 13) t.speed = std::max(1.5, t.speed * 0.9);
    if (t.stateTimer > 60) {
        EndThrown(t);
        return false;
    }
    return true;
}

int PieceCount(const UnitRecord& t)
{
    // 32 is the 12+12+8 pieces SpawnWideFragments lays out; every other fragment record has 12.
    return t.behaviourType == ThrownWideFragments ? 32 : 12;
}

void UpdateStones(UnitRecord& t)
{
    ++t.stateTimer;
    // The per-stone factors make the seven stones drift apart at slightly different speeds.
    constexpr double kFactor[7] = {1.0, 1.1, 1.0, 1.1, 1.0, 0.9, 0.9};
    for (int k = 0; k < 7; ++k) {
        // Stones 0..6 keep their live flags in entries 31..25; a stone moves, strikes and is drawn
        // only while its flag is exactly 1.0, and a hit clears the flag so each stone strikes
        // once.
        if (t.historyHeading[31 - k] != 1.0) continue;
        t.historyX[k] += t.speed * kFactor[k] * std::cos(t.historyHeading[k]);
        t.historyY[k] += t.speed * kFactor[k] * std::sin(t.historyHeading[k]);
        if (DamageTargetsAtPoint(20, t.maxHitPoints, 0, t.historyX[k], t.historyY[k]) > 0)
            t.historyHeading[31 - k] = 0.0;
    }
    // The record ends after frame 300 even if stones are still flying.
    if (t.stateTimer > 300) EndThrown(t);
}

void BurstBrond(UnitRecord& t)
{
    // the Brond was one of the stage's targets: the stage's hook must hear it as one (once: the burst's own
    // fragments may take this very slot)
    CountStageTargetOf(t);
    LaunchItemMissiles(t.worldX, t.worldY, 2000, 8, 0, t.heading, 0);
    const int d = DistanceToPlayer(t.worldX, t.worldY);
    // The flash falls off with distance: at 400 away the level is 60, near the player it is capped
    // at 120, and it only ever raises the current level.
    const int level = std::min(120, TruncToInt((1000 - d) * 0.1));
    if (level > gScreenFlashLevel) {
        gScreenFlashLevel = int8_t(level);
        gScreenFlashColour = KitPackColor(255, 255, 255);
    }
    const int volume = ImpactSoundVolume(d);
    if (volume >= 0) {
        KitSetSoundVolume(volume, gSeCrash26);
        KitPlaySound(gSeCrash26, SoundPlayTypeBackground);
    }
    // The fragments start 100 ahead along the heading; they take the next ring slot before this
    // record is ended.
    SpawnWideFragments(t.worldX + 100.0 * std::cos(t.heading), t.worldY + 100.0 * std::sin(t.heading), t.heading);
    EndThrown(t);
}

// A thrown Brond: it glides out, opens its four arms and strikes with them, then bursts at frame 124.
// historyX/Y/Heading 0..3 hold the arms; turnRate their turn, homeX the back arms' spread counter.
void UpdateBrond(UnitRecord& t)
{
    ++t.stateTimer;
    // auxTimer is the sprite frame and advances every second frame.
    if (t.stateTimer % 2 == 0) ++t.auxTimer;
    const int f = t.stateTimer;
    if (f >= 1 && f <= 11) {
        // The glide steps shrink from 5.5 at f=1 to 0.5 at f=11, about 33 units in all.
        t.worldX += (12 - f) * 0.5 * std::cos(t.heading);
        t.worldY += (12 - f) * 0.5 * std::sin(t.heading);
    }
    if (f >= 39 && f <= 123) {
        // turnRate falls by 0.001 a frame to a floor of -0.1; from frame 81 the back arms reach 3
        // further each frame, 129 more by frame 123.
        t.turnRate = std::max(-0.1, t.turnRate - 0.001);
        if (f > 80) t.homeX += 3.0;
    }
    // Afterimages: the groups move back one group every third frame.
    if (f % 3 == 0) {
        // Copying from the high end down moves groups 1..4 into 2..5 without any group being read
        // after it is overwritten; the next loop then moves the current arms, group 0, into group
        // 1.
        for (int k = 23; k >= 8; --k) {
            t.historyX[k] = t.historyX[k - 4];
            t.historyY[k] = t.historyY[k - 4];
            t.historyHeading[k] = t.historyHeading[k - 4];
        }
        for (int k = 4; k < 8; ++k) {
            t.historyX[k] = t.historyX[k - 4];
            t.historyY[k] = t.historyY[k - 4];
            t.historyHeading[k] = t.historyHeading[k - 4];
        }
    }
    // Front arms grow from 24 ahead of the centre and back arms from 8 behind it.
    const double frontX = t.worldX + 24.0 * std::cos(t.heading);
    const double frontY = t.worldY + 24.0 * std::sin(t.heading);
    const double backX = t.worldX - 8.0 * std::cos(t.heading);
    const double backY = t.worldY - 8.0 * std::sin(t.heading);
    constexpr double kArmAngles[4] = {1.75, -1.75, 2.65, -2.65};
    // From frame 39 the front pair spreads by a further 0.235*turnRate.
    const double open = f >= 39 ? 0.235 * t.turnRate : 0.0;
    for (int k = 0; k < 4; ++k) {
        const double dir = k % 2 == 0 ? 1.0 : -1.0;
        const bool front = k < 2;
        double angle = t.heading + kArmAngles[k] + dir * (front ? open : 0.0);
        // The alternating sign makes each pair mirror the other as the arms sweep with turnRate*f.
        angle += dir * t.turnRate * f;
        // typeDouble starts at 0 from the throw, so the arms grow from their roots to 64 in ten
        // frames once frame 12 passes.
        const double length = 64.0 * t.typeDouble + (front ? 0.0 : t.homeX);
        t.historyX[k] = (front ? frontX : backX) + length * std::cos(angle);
        t.historyY[k] = (front ? frontY : backY) + length * std::sin(angle);
        t.historyHeading[k] = angle;
    }
    if (f >= 12) {
        t.typeDouble = std::min(1.0, t.typeDouble + 0.1);
        for (int k = 0; k < 4; ++k)
            HitWithItemBlade(TruncToInt(t.historyX[k]), TruncToInt(t.historyY[k]), 120, 100, 0, t.historyHeading[k]);
    }
    if (f >= 124) BurstBrond(t);
}

void UpdateShotBayonet(UnitRecord& t)
{
    const ShieldRecord& s = gShields[0];
    // The sprite advances every second frame while being carried and every frame after that.
    if (t.stateTimer >= 43 || t.stateTimer % 2 == 0) ++t.auxTimer;
    // Until launch the blade points along the shield's angle; FlyAndStrike sets the aim afresh at
    // frame 44.
    if (t.stateTimer < 43) t.steerTargetX = s.angle;
    if (t.followUnit == 1) {
        // Stuck in what it strikes: it grinds along its aim and stays.
        ++t.stateTimer;
        t.worldX += std::cos(t.steerTargetX);
        t.worldY += std::sin(t.steerTargetX);
        // Once past 60 the timer drops by 4 at each multiple of 4, so it keeps cycling through
        // 60..63 after each step while stuck.
        if (t.stateTimer > 60 && t.stateTimer % 4 == 0) t.stateTimer -= 4;
        for (const MarkerSlot& slot : gMarkerSlots)
            if (slot.kind == 0) SpawnShard(255, 20, 0, slot.x, slot.y, 6.0, slot.angle);
        // The bayonet stays stuck only while it keeps hitting something; a miss sends it back to
        // the flight branch on the next frame.
        t.followUnit = DamageTargetsAtPoint(32, t.maxHitPoints, 0, t.worldX, t.worldY) > 0 ? 1 : 0;
        // hitPoints, set to 600 when shot, counts the stuck frames; at zero the blade breaks into
        // glass fragments.
        t.hitPoints = int16_t(t.hitPoints - 1);
        if (t.hitPoints <= 0) {
            PlayGlassBreakSoundAt(DistanceToPlayer(t.worldX, t.worldY));
            DropThrownCoins(t);
            SpawnFragments(t.worldX, t.worldY, t.steerTargetX);
            EndThrown(t);
        }
        return;
    }
    const int index = int(&t - gThrownObjects);
    const bool done = FlyAndStrike(index, 1280, 32, 0.0);
    if (t.stateTimer > 44) {
        // On a hit from frame 45 on, the blade sticks. Otherwise it throws a spark and a sound
        // every frame, with the distance squared passed to the pitch call.
        if (done && t.stateTimer <= 1280) {
            t.followUnit = 1;
        } else {
            SpawnSpark(8, t.worldX, t.worldY);
            PlayDistancePitchedSound(DistanceToPlayer(t.worldX, t.worldY) * DistanceToPlayer(t.worldX, t.worldY));
        }
    }
    // If it has not stuck by frame 129, it ends in a type-17 effect.
    if (t.stateTimer > 128 && t.followUnit == 0) {
        SpawnEffectType17(0, t.worldX, t.worldY);
        EndThrown(t);
    }
}

void UpdateFlyingWisp(UnitRecord& t, int index)
{
    ++t.stateTimer;
    // While carried, 70 ahead of the shield, the drawing size grows 0.04 a frame; starting from
    // 2.0 it reaches 3.72 by frame 43.
    if (t.stateTimer < 44) {
        CarryNearShield(index, 70.0);
        t.steerTargetY += 0.04;
        return;
    }
    if (t.stateTimer == 44) {
        Aim(t);
        t.steerTargetY = 2.0;
        // A scroll never flies: at launch it turns into four item missiles and a paper burst, and
        // its record ends.
        if (t.behaviourType == ThrownScroll) {
            LaunchItemMissiles(t.worldX, t.worldY, 600, 4, 0, t.steerTargetX, 0);
            SpawnPaperScrapBurst(t.worldX, t.worldY);
            EndThrown(t);
        }
        return;
    }
    t.worldX += t.velocityX;
    t.worldY += t.velocityY;
    SpawnSpark(10, t.worldX, t.worldY);
    SpawnSpark(10, t.worldX - t.velocityX * 0.5, t.worldY - t.velocityY * 0.5);
    t.steerTargetY = std::max(0.6, t.steerTargetY - 0.05);
    // A hit moves the timer to 181, so the impact mark follows on the same frame; with no hit the
    // wisp flies until frame 180.
    if (t.stateTimer <= 180 && DamageTargetsAtPoint(20, 24, 0, t.worldX, t.worldY) > 0) t.stateTimer = 181;
    if (t.stateTimer > 180) {
        SpawnImpactMark(24, t.worldX, t.worldY, t.steerTargetX);
        EndThrown(t);
    }
}

} // namespace

int ThrowHeldItemAsThrown()
{
    const int index = NextThrownRecord();
    UnitRecord& t = gThrownObjects[index];
    // The whole held record is copied, so fields that are not reset below, such as targetClass,
    // sizeClass and coinDropCode, come along with it.
    t = gHeldItem;
    t.alive = 1;
    t.stateTimer = 0;
    t.velocityX = t.velocityY = 0.0;
    t.speed = 13.0;
    t.followUnit = 0;
    t.typeDouble = 0.0;
    t.steerTargetY = 0.0;
    // All 32 history entries are cleared so no earlier arms, stones or pieces leak into the new
    // throw.
    for (int k = 0; k < 32; ++k) t.historyX[k] = t.historyY[k] = t.historyHeading[k] = 0.0;
    gHeldItem = UnitRecord{};
    gArmourPierce = 0;
    return index;
}

int ThrownKindForShot(int heldKind)
{
    return ShotRowFor(heldKind).thrownKind;
}

double ThrownSpeedForShot(int heldKind)
{
    return ShotRowFor(heldKind).speed;
}

void ThrowHeldItemAsShot()
{
    if (!gHeldItem.alive) return;
    const int heldKind = gHeldItem.behaviourType;
    // The kind and the stage-target mark are read before ThrowHeldItemAsThrown empties gHeldItem.
    const uint8_t stageTarget = gHeldItem.targetClass;
    const ShotRow row = ShotRowFor(heldKind);
    const int index = ThrowHeldItemAsThrown();
    UnitRecord& t = gThrownObjects[index];
    t.behaviourType = row.thrownKind;
    t.speed = row.speed;
    // Only a Brond keeps its stage-target mark, so CountStageTargetOf counts nothing else.
    t.targetClass = heldKind == HeldItemKindBrond ? stageTarget : 0;
    // The held item is used up even when its kind has no thrown form.
    if (row.thrownKind == 0) {
        EndThrown(t);
        return;
    }
    if (heldKind == HeldItemKindWisp || heldKind == HeldItemKindScroll) t.steerTargetY = 2.0;
    if (heldKind == HeldItemKindBayonet) {
        t.hitPoints = 600;
        t.maxHitPoints = 2;
        PlayBnStartupSoundAt(DistanceToPlayer(t.worldX, t.worldY));
    }
    if (heldKind == HeldItemKindHasira) t.maxHitPoints = 200;
    if (heldKind == HeldItemKindSword) t.maxHitPoints = 2000;
    // Aimed kinds get their velocity now; those run by FlyAndStrike are aimed again at frame 44.
    if (row.aimed) Aim(t);
}

void CarryNearShield(int index, double d)
{
    UnitRecord& t = gThrownObjects[index];
    const ShieldRecord& s = gShields[0];
    // Each frame closes 30% of the gap to the point d ahead of shield 0: a gap of 100 falls to 70
    // and is about 1 after 13 frames.
    t.worldX += (s.worldX + d * std::cos(s.angle) - t.worldX) * 0.3;
    t.worldY += (s.worldY + d * std::sin(s.angle) - t.worldY) * 0.3;
}

// Returns 1 once the flight should end, on any hit or past lastFrame; through frame 44 it only
// carries and aims, and returns 0.
int FlyAndStrike(int index, int lastFrame, int radius, double spin)
{
    UnitRecord& t = gThrownObjects[index];
    ++t.stateTimer;
    if (t.stateTimer <= 43) {
        CarryNearShield(index, 30.0);
        return 0;
    }
    if (t.stateTimer == 44) {
        Aim(t);
        return 0;
    }
    t.worldX += t.velocityX;
    t.worldY += t.velocityY;
    t.steerTargetX += spin;
    // turnRate grows by 0.4 a frame and is drawn as the model's roll on Gareki.
    t.turnRate += 0.4;
    const int hit = DamageTargetsAtPoint(radius, t.maxHitPoints, 0, t.worldX, t.worldY);
    return hit > 0 || t.stateTimer > lastFrame ? 1 : 0;
}

void UpdateThrownObject(int index)
{
    if (index < 0 || index >= kThrownObjectCount) return;
    UnitRecord& t = gThrownObjects[index];
    if (!t.alive) return;
    switch (t.behaviourType) {
    case ThrownHidden:
        // This kind is never drawn; ten frames after the throw it becomes an impact mark along its
        // heading.
        if (++t.stateTimer > 10) {
            SpawnImpactMark(24, t.worldX, t.worldY, t.heading);
            EndThrown(t);
        }
        break;
    case ThrownChest: {
        ++t.stateTimer;
        bool burst = false;
        if (t.stateTimer < 44) {
            CarryNearShield(index, 30.0);
        } else if (t.stateTimer == 44) {
            Aim(t);
        } else {
            t.worldX += t.velocityX;
            t.worldY += t.velocityY;
            t.turnRate += 0.4;
            t.heading += 0.1;
            // The chest bursts on its first hit, with radius 30 and damage 80, or after frame 64,
            // whichever comes first.
            burst = DamageTargetsAtPoint(30, 80, 0, t.worldX, t.worldY) > 0 || t.stateTimer > 64;
        }
        if (burst) {
            DropThrownCoins(t);
            SpawnEffectType7Explosion(t.worldX, t.worldY, t.heading);
            PlayMissileExplosionSoundAt(DistanceToPlayer(t.worldX, t.worldY));
            EndThrown(t);
        }
        break;
    }
    case ThrownWisp:
    case ThrownScroll: UpdateFlyingWisp(t, index); break;
    case ThrownGareki: {
        // Below 32 the timer gets an extra step on top of FlyAndStrike's, so it reaches 32 in 16
        // frames and launches at frame 28 rather than 44.
        if (t.stateTimer < 32) {
            ++t.stateTimer;
            gShieldStateTimers[0] = uint8_t(gShieldStateTimers[0] + 1);
        }
        if (!FlyAndStrike(index, 128, 30, 0.0)) break;
        PlayHitSoundAt(DistanceToPlayer(t.worldX, t.worldY));
        // Every unit noted in a kind-0 marker slot is pushed 8 away from the impact, and live
        // rubble among them is destroyed.
        for (const MarkerSlot& slot : gMarkerSlots) {
            UnitRecord* u = slot.kind == 0 ? UnitAt(slot.unit) : nullptr;
            if (!u) continue;
            const double a = AngleFromTo(t.worldX, t.worldY, u->worldX, u->worldY);
            u->worldX += 8.0 * std::cos(a);
            u->worldY += 8.0 * std::sin(a);
            if (u->behaviourType == UnitTypeRubble && u->hitPoints > 0) {
                u->hitPoints = 0;
                DestroyUnit(slot.unit, 1);
            }
        }
        SpawnRayExplosion(TruncToInt(t.worldX), TruncToInt(t.worldY));
        DropThrownCoins(t);
        EndThrown(t);
        break;
    }
    case ThrownStones: UpdateStones(t); break;
    case ThrownHasira:
        if (!FlyAndStrike(index, 128, 50, 0.3)) break;
        PlayMissileExplosionSoundAt(DistanceToPlayer(t.worldX, t.worldY));
        SpawnRayExplosion(TruncToInt(t.worldX), TruncToInt(t.worldY));
        SpawnFallingRayExplosion(TruncToInt(t.worldX), TruncToInt(t.worldY));
        DropThrownCoins(t);
        // The pillar piece flies off a quarter turn from the pillar's heading.
        SpawnPillarPieces(t.worldX, t.worldY, t.heading + kPi / 2);
        EndThrown(t);
        break;
    case ThrownBayonet: UpdateShotBayonet(t); break;
    case ThrownPillarPiece:
        if (!StepDebrisSpeed(t)) break;
        t.worldX += t.speed * std::cos(t.heading);
        t.worldY += t.speed * std::sin(t.heading);
        t.steerTargetX += t.turnRate;
        break;
    case ThrownFragments:
    case ThrownWideFragments: {
        if (!StepDebrisSpeed(t)) break;
        for (int k = 0; k < PieceCount(t); ++k) {
            // Every third piece keeps full speed, and the others move at 0.8 or 0.6 of it.
            const double step = t.speed * (1.0 - (k % 3) * 0.2);
            t.historyX[k] += step * std::cos(t.historyHeading[k]);
            t.historyY[k] += step * std::sin(t.historyHeading[k]);
        }
        t.steerTargetX += t.turnRate;
        break;
    }
    case ThrownBrond: UpdateBrond(t); break;
    case ThrownShotBrond: {
        const ShieldRecord& s = gShields[0];
        ++t.stateTimer;
        // The shot Brond follows the shield's angle until it turns into a Brond, so the Brond
        // keeps the angle the shield had at that point.
        t.heading = s.angle;
        if (t.stateTimer % 2 == 0) ++t.auxTimer;
        if (t.stateTimer < 24) {
            CarryNearShield(index, 30.0);
        } else if (t.stateTimer == 24) {
            t.worldX = s.worldX + 62.0 * std::cos(s.angle);
            t.worldY = s.worldY + 62.0 * std::sin(s.angle);
        } else {
            // After snapping 62 ahead at frame 24, it slides by 48 minus the timer: 23 at frame
            // 25, down to 0 at frame 48, 276 in all.
            t.worldX += (48 - t.stateTimer) * std::cos(t.heading);
            t.worldY += (48 - t.stateTimer) * std::sin(t.heading);
        }
        if (t.stateTimer > 48) {
            // Restarting the timer at 0 lets UpdateBrond run its own frame count from the
            // beginning.
            t.behaviourType = ThrownBrond;
            t.stateTimer = 0;
        }
        break;
    }
    case ThrownBigGem:
        ++t.stateTimer;
        if (t.stateTimer < 44) {
            CarryNearShield(index, 30.0);
            break;
        }
        // A big gem is not flown: after being carried, it drops as a gem sent at speed 14 along
        // the shield's angle.
        SpawnDroppedGemOrSword(HeldItemKindBigGem, 14.0, t.worldX, t.worldY, gShields[0].angle);
        EndThrown(t);
        break;
    case ThrownSword:
        if (!FlyAndStrike(index, 128, 50, 0.3)) break;
        BreakSword(t.worldX, t.worldY);
        EndThrown(t);
        break;
    default: EndThrown(t); break;
    }
}

void SpawnPillarPieces(double x, double y, double angle)
{
    SpawnDebris(ThrownPillarPiece, x, y, angle);
}

void SpawnFragments(double x, double y, double angle)
{
    const int index = SpawnDebris(ThrownFragments, x, y, angle);
    SetupPieces(gThrownObjects[index], 0, 12, x, y, angle, kPi / 6, -1);
}

void SpawnWideFragments(double x, double y, double angle)
{
    const int index = SpawnDebris(ThrownWideFragments, x, y, angle);
    UnitRecord& t = gThrownObjects[index];
    SetupPieces(t, 0, 12, x, y, angle, kPi / 6, -1);
    // The second and third groups sit 130 and 200 ahead; the record index is passed as ringIndex,
    // which gives every piece in those groups the same turn.
    SetupPieces(t, 12, 12, x + 130.0 * std::cos(angle), y + 130.0 * std::sin(angle), angle, kPi / 6, index);
    SetupPieces(t, 24, 8, x + 200.0 * std::cos(angle), y + 200.0 * std::sin(angle), angle, kPi / 3, index);
}

// ---- impact marks ------------------------------------------------------------------------------------------

int ImpactSoundVolume(int distance)
{
    // Beyond 1100 away, -1 means no sound; inside 100 away the volume is full.
    if (distance > 1100) return -1;
    const double near = (1000.0 - std::max(0, distance - 100)) / 1000.0;
    // At 600 away near is 0.5, so the result is half the full-volume figure of gSeVolume*2/72*100.
    return TruncToInt(near * gSeVolume * 2.0 / 72.0 * 100.0);
}

void SpawnImpactMark(int damage, double x, double y, double angle)
{
    const int volume = ImpactSoundVolume(DistanceToPlayer(x, y));
    if (volume >= 0) {
        KitSetSoundVolume(volume, gSeBigBom);
        KitPlaySound(gSeBigBom, SoundPlayTypeBackground);
    }
    // The ring overwrites the oldest mark whether or not it is still active.
    ImpactMark& m = gImpactMarks[gImpactMarkNext % kImpactMarkCount];
    gImpactMarkNext = uint8_t((gImpactMarkNext + 1) % kImpactMarkCount);
    m = ImpactMark{};
    m.scale = 0.5;
    m.x = x;
    m.y = y;
    m.damage = int16_t(damage);
    m.alpha = 255;
    m.active = 1;
    m.frame = 0;
    // The mark lies a quarter turn from the given angle, across the direction of travel.
    m.angle = angle + kPi / 2;
}

void UpdateImpactMarks()
{
    for (ImpactMark& m : gImpactMarks) {
        if (!m.active) continue;
        ++m.frame;
        if (m.frame > 90) {
            m.active = 0;
            continue;
        }
        // Over the first seven frames the scale grows from 0.5 to 6.1.
        if (m.frame <= 7) m.scale += 0.8;
        if (m.frame == 10) {
            for (int i = 0; i < 24; ++i) {
                // The angles i*0.1309 run from 0 to about 3.01, so the offsets sweep from +140 to
                // about -139 along the mark's line.
                const double spread = 140.0 * std::cos(i * 0.1309);
                SpawnSpark(16, m.x + spread * std::cos(m.angle), m.y + spread * std::sin(m.angle));
            }
        }
        // Frames 73..90 only fade and spread: alpha falls 12 a frame, to 39 by frame 90, while
        // sparks run outward 6 a frame on both sides.
        if (m.frame > 72) {
            m.scale += 0.4;
            m.alpha = int16_t(std::max(0, m.alpha - 12));
            for (int side = -1; side <= 1; side += 2) {
                const double d = (m.frame - 72) * 6.0 * side;
                SpawnSpark(6, m.x + d * std::cos(m.angle), m.y + d * std::sin(m.angle));
            }
        } else if (m.frame % 4 == 0) {
            // Before that the mark strikes every fourth frame with a radius of scale*20: 74 at
            // frame 4 and 122 at frame 8.
            DamageTargetsAtPoint(TruncToInt(m.scale * 20), m.damage, 0, m.x, m.y);
        }
    }
}

void ResetImpactMarks()
{
    for (ImpactMark& m : gImpactMarks) m = ImpactMark{};
    gImpactMarkNext = 0;
    // The thrown-object cursor is reset here along with the marks.
    gThrownNext = 0;
}

void DrawImpactMarks(double camX, double camY)
{
    for (const ImpactMark& m : gImpactMarks) {
        if (!m.active) continue;
        const int x = TruncToInt(m.x - camX);
        const int y = TruncToInt(m.y - camY);
        KitSetDrawBlendMode(BlendModeAdd, std::clamp<int>(m.alpha, 0, 255));
        if (m.blue) KitSetDrawBright(5, 155, 255);
        // The force image cycles through frames 18..23, changing every four frames.
        DrawZoomedRotatedImagePivot(x, y, 80, 80, m.scale * 0.5, m.angle, CarryForceImage(18 + (m.frame / 4) % 6), 1,
                                    0);
        KitSetDrawBright(255, 255, 255);
    }
    KitSetDrawBlendMode(BlendModeNone, 0);
}

// ---- swing trails ------------------------------------------------------------------------------------------

void ResetSwingTrail(int trail, double x, double y)
{
    if (trail < 0 || trail >= kSwingTrailCount) return;
    SwingTrail& s = gSwingTrails[trail];
    // Collapsing every segment onto one point leaves nothing to draw, and a countdown of 0 hides
    // the trail until the next push.
    for (int k = 0; k < kSwingTrailSegments; ++k) {
        s.x1[k] = s.x2[k] = x;
        s.y1[k] = s.y2[k] = y;
    }
    s.countdown = 0;
}

void PushSwingTrailPoint(int trail, double x1, double y1, double x2, double y2)
{
    if (trail < 0 || trail >= kSwingTrailCount) return;
    SwingTrail& s = gSwingTrails[trail];
    // The newest blade edge goes in at index 0 after the older ones shift back one place; the
    // oldest edge is dropped.
    for (int k = kSwingTrailSegments - 1; k > 0; --k) {
        s.x1[k] = s.x1[k - 1];
        s.y1[k] = s.y1[k - 1];
        s.x2[k] = s.x2[k - 1];
        s.y2[k] = s.y2[k - 1];
    }
    s.x1[0] = x1;
    s.y1[0] = y1;
    s.x2[0] = x2;
    s.y2[0] = y2;
    // Each push makes the trail visible for 12 more steps of StepSwingTrailCountdowns.
    s.countdown = 12;
}

void StepSwingTrailCountdowns()
{
    for (SwingTrail& s : gSwingTrails)
        if (s.countdown > 0) --s.countdown;
}

void DrawSwingTrail(int trail, int imageSet, double camX, double camY)
{
    if (trail < 0 || trail >= kSwingTrailCount) return;
    const SwingTrail& s = gSwingTrails[trail];
    if (s.countdown == 0) return;
    // The trail fades over its last nine steps: a countdown of 4 draws at alpha 100.
    if (s.countdown < 10) KitSetDrawBlendMode(BlendModeAlpha, s.countdown * 25);
    for (int i = 0; i < kSwingTrailSegments - 1; ++i) {
        const int j = i + 1;
        DrawZoomedQuad(TruncToInt(s.x1[i] - camX), TruncToInt(s.y1[i] - camY), TruncToInt(s.x2[i] - camX),
                       TruncToInt(s.y2[i] - camY), TruncToInt(s.x2[j] - camX), TruncToInt(s.y2[j] - camY),
                       TruncToInt(s.x1[j] - camX), TruncToInt(s.y1[j] - camY),
                       CarryGradientImage(imageSet, std::max(0, i - 4)));
    }
    KitSetDrawBlendMode(BlendModeNone, 0);
}

// ---- drawing -----------------------------------------------------------------------------------------------

void DrawThrownObject(int index, double camX, double camY)
{
    if (index < 0 || index >= kThrownObjectCount) return;
    UnitRecord& t = gThrownObjects[index];
    if (!t.alive) return;
    // The screen position and onScreen flag are refreshed on every draw, and the stored values are
    // what later reads see.
    t.screenX = TruncToInt(t.worldX - camX);
    t.screenY = TruncToInt(t.worldY - camY);
    // Records well outside the view, more than 200 beyond the 0..800 by 0..600 area, are skipped.
    t.onScreen = t.screenX > -200 && t.screenX < 1000 && t.screenY > -200 && t.screenY < 800 ? 1 : 0;
    if (!t.onScreen) return;
    const int x = t.screenX, y = t.screenY;
    // After frame 36, debris blinks out two frames in every four as it expires.
    const bool blinkOut = t.stateTimer > 36 && t.stateTimer % 4 < 2;
    switch (t.behaviourType) {
    case ThrownChest: DrawChestModelAt(x, y, t.heading, t.turnRate); break;
    case ThrownWisp: {
        // The wisp pulses between 1.9 and 1.3 times its size, every two frames.
        const double scale = t.steerTargetY * (t.stateTimer % 4 < 2 ? 1.9 : 1.3);
        DrawZoomedRotatedImagePivot(x, y, 12, 12, scale, t.heading, CarryWispImage(), 1, 0);
        break;
    }
    case ThrownGareki: DrawWallModelAt(x, y, t.heading + t.turnRate, std::clamp(t.auxTimer, 0, 6), 0.0, 0.0, 0.0); break;
    case ThrownStones:
        for (int k = 0; k < 7; ++k) {
            // Only stones whose live flag is still 1.0 are drawn.
            if (t.historyHeading[31 - k] != 1.0) continue;
            DrawSingleWallModel(TruncToInt(t.historyX[k] - camX), TruncToInt(t.historyY[k] - camY), t.stateTimer * 0.2,
                                t.historyHeading[k] + t.stateTimer, 0.0);
        }
        break;
    case ThrownHasira:
        // The pillar is drawn 40 back along its aim from the record's point.
        DrawPillarModel(x - TruncToInt(40.0 * std::cos(t.steerTargetX)), y - TruncToInt(40.0 * std::sin(t.steerTargetX)),
                        0.0, t.steerTargetX, 0.0);
        break;
    case ThrownBayonet: {
        const ImageHandle blade = gBayonetImages[gSixFrameTick % 4 < 2 ? 1 : 0];
        DrawZoomedRotatedImagePivot(x, y, -42, 32, 0.75, t.steerTargetX + kPi, blade, 1, 0);
        DrawZoomedRotatedImagePivot(x, y, 32, 32, 1.0, t.steerTargetX, gBayonetImages[gSixFrameTick % 2], 1, 0);
        // A stuck bayonet also draws the additive force effect at its point.
        if (t.followUnit == 1) {
            KitSetDrawBlendMode(BlendModeAdd, 255);
            DrawZoomedRotatedImagePivot(x, y, 136, 80, t.stateTimer % 4 < 2 ? 0.5 : 1.0, t.steerTargetX,
                                        CarryForceImage(t.auxTimer % 14), 1, 0);
            if (t.auxTimer % 9 < 6)
                DrawZoomedRotatedImagePivot(x, y, 136, 80, 1.0, t.steerTargetX, CarryForceImage(18 + t.auxTimer % 9), 1,
                                            0);
            KitSetDrawBlendMode(BlendModeNone, 0);
        }
        break;
    }
    case ThrownPillarPiece:
        if (!blinkOut) DrawPillarShardModel(x, y, t.steerTargetX);
        break;
    case ThrownFragments:
    case ThrownWideFragments:
        if (blinkOut) break;
        for (int i = 0; i < PieceCount(t); ++i) {
            const int px = ZoomScreenX(TruncToInt(t.historyX[i] - camX));
            const int py = ZoomScreenY(TruncToInt(t.historyY[i] - camY));
            // The three piece sizes are 0.035, 0.045 and 0.055, times the camera zoom and model
            // scale.
            const double scale = (((i % 3) + 1) * 0.01 + 0.025) * gCameraZoom * gModelDrawScale;
            DrawModelAtScreenPoint(px, py, scale, t.stateTimer * 0.007 + t.historyHeading[i], i + t.steerTargetX, 0.0,
                                   gGlassShardModel);
        }
        break;
    case ThrownBrond:
    case ThrownShotBrond:
        DrawBrondSprite(t.auxTimer, 1, t.heading, x, y);
        // The arms fade in with typeDouble, and UpdateBrond grows it from 0 to 1.
        if (t.typeDouble > 0.0) {
            KitSetDrawBlendMode(BlendModeAlpha, TruncToInt(t.typeDouble * 255));
            for (int k = 0; k < 4; ++k)
                DrawBrondSprite(t.auxTimer % 8, 0, t.historyHeading[k], TruncToInt(t.historyX[k] - camX),
                                TruncToInt(t.historyY[k] - camY));
            for (int g = 1; g <= 5; ++g) {
                // Afterimage group g draws at 1-0.16g of the arms' alpha: group 1 at 0.84, group 5
                // at 0.2.
                KitSetDrawBlendMode(BlendModeAlpha, TruncToInt((1 - g * 0.16) * t.typeDouble * 255));
                for (int k = 4 * g; k < 4 * g + 4; ++k)
                    DrawBrondSprite(t.auxTimer % 8, 0, t.historyHeading[k], TruncToInt(t.historyX[k] - camX),
                                    TruncToInt(t.historyY[k] - camY));
            }
            KitSetDrawBlendMode(BlendModeNone, 0);
        }
        break;
    case ThrownBigGem: DrawBigGemImage(x, y, 0.0, 0.0, t.heading); break;
    case ThrownSword:
        DrawSwordModel(x - TruncToInt(40.0 * std::cos(t.steerTargetX)), y - TruncToInt(40.0 * std::sin(t.steerTargetX)),
                       0.0, t.steerTargetX, 80.0);
        break;
    default: break; // kinds 1 and 14 fly unseen
    }
}
