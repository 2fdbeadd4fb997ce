// Held items: a wreck or a live unit grabbed by the ramming shield (or given by the stage) and carried as one
// record in the unit layout. Used from the shield's held state: light items are thrown, heavy ones swung or
// slammed, the gem and the sword launched or swung; hits wear them down until they break.
//
// The record's unit fields carry the held item's own meanings:
//   stateTimer framesHeld, typeParam sourceParam, auxTimer sourceSubKind, typeValue durabilityAtGrab,
//   hitPoints durability, maxHitPoints startDurability (also a swing's damage), pilotIndex sourceUnit,
//   chainFlag unbreakable, flaresOut durabilityBar, steerTargetX swingAngle, behaviourType heldKind,
//   countdownB holdMode, targetClass sourceType; typeDouble the swing radius, deathMarker the swing's hit
//   count, aiCounter the sword's glow, animState the strike countdown (signed), spawnMark the swing running.
#include "player/player_local.h"

#include "fx/effects.h"
#include "services/services.h"
#include "stage/stage.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// The one carried item. alive marks that something is held, and every release ends by assigning
// UnitRecord{} so that no field from the last item carries over to the next grab.
UnitRecord gHeldItem;
// BreakSword counts each broken sword here and ResetCarrySystem clears it; its parity picks which
// set of middle lines the sword's name card shows.
uint8_t gSwordBreakCount;
// The side panel's open/close step, from 0 to 30. DrawHeldItemPanel moves it once per unpaused
// frame and only draws while it is above zero.
uint8_t gHeldItemPanelCounter;

namespace {

constexpr double kPi = std::numbers::pi;

// Stored in the record's countdownB. Only Follow makes UpdateHeldItemAndThrown ease the item
// toward the shield; Swing and Free leave its position to the swing or slam timeline.
enum HoldMode : uint8_t { HoldModeFree = 0, HoldModeFollow = 1, HoldModeSwing = 2 };

// Image handles start at -1 and are filled by LoadCarryImages; the accessors below hand out
// whatever is stored, so -1 before loading.
ImageHandle gWispImage = -1;
ImageHandle gGradientImages[2][8] = {{-1, -1, -1, -1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1, -1, -1}};
ImageHandle gCarryForceImages[24]; // force.bmp: the large flashes of thrown things and impact marks

double ShieldAngle()
{
    return gShields[0].angle;
}

// Truncated distance from a point to the player, passed to the positional sound calls.
int DistanceToPlayer(double x, double y)
{
    return TruncToInt(PointDistance(x, y, gPlayer.worldX, gPlayer.worldY));
}

// The swing's knock, blade reach and radius shape, per kind that swings.
struct SwingShape {
    int reach;
    int offset;
    int knock;
    double radiusScale;
    double turn;
    double factor;
};
constexpr SwingShape kBayonetSwing = {80, -36, 1, 0.6, 0.16, 1.02};
constexpr SwingShape kHasiraSwing = {100, 50, 0, 1.0, 0.08, 0.95};
constexpr SwingShape kSwordSwing = {240, 0, 0, 1.0, 0.08, 0.95};

// Coin count is sizeClass times gStageCoinFactor, truncated. For example, sizeClass 3 with factor
// 1.5 gives 4 coins, and a result of 0 drops nothing.
void DropItemCoins(const UnitRecord& item, double x, double y)
{
    const int n = TruncToInt(item.sizeClass * gStageCoinFactor);
    if (n != 0) DropCoins(n, 1, item.coinDropCode, item.deathCause, x, y);
}

// Adds extra to the first shield's state timer on each call while stateTimer is below 14; the
// uint8_t cast wraps past 255.
void AdvanceUseTimer(int stateTimer, int extra)
{
    if (stateTimer < 14) gShieldStateTimers[0] = uint8_t(gShieldStateTimers[0] + extra);
}

// The thrown object the light kinds become: shield + 160 along the shield, and the slash of the throw.
void ThrowLightItem(int thrownKind)
{
    const ShieldRecord& s = gShields[0];
    SpawnSlashQuad(s.angle, 0.08, 3, 0, s.worldX, s.worldY);
    const int index = ThrowHeldItemAsThrown();
    UnitRecord& t = gThrownObjects[index];
    t.worldX = s.worldX + 160.0 * std::cos(s.angle);
    t.worldY = s.worldY + 160.0 * std::sin(s.angle);
    t.heading = s.angle;
    t.behaviourType = uint8_t(thrownKind);
}

// Every effect reads the record before the final reset, so the reset must stay last.
void BreakBayonet()
{
    UnitRecord& h = gHeldItem;
    SpawnRayExplosion(TruncToInt(h.worldX), TruncToInt(h.worldY));
    DropItemCoins(h, h.worldX, h.worldY);
    SpawnFragments(h.worldX, h.worldY, h.steerTargetX);
    gHeldItem = UnitRecord{};
}

// Each frame whose swing hits costs 100 durability; maxHitPoints, 70 for this kind, is the blow's
// damage. A pillar grabbed with 250 survives two hitting frames (150, then 50) and breaks on the
// third (-50).
void UseHasira(int stateTimer)
{
    UnitRecord& h = gHeldItem;
    const SwingShape& w = kHasiraSwing;
    if (!SwingHeldItem(stateTimer, w.reach, w.offset, w.knock, w.radiusScale, w.turn, w.factor)) return;
    h.hitPoints = int16_t(h.hitPoints - 100);
    if (h.hitPoints < 0) {
        // Position and angle are copied out because DropHeldItem clears the record before the
        // pillar pieces are spawned.
        const double x = h.worldX, y = h.worldY, angle = h.steerTargetX;
        SpawnRayExplosion(TruncToInt(x), TruncToInt(y));
        PlayMissileExplosionSoundAt(DistanceToPlayer(x, y));
        DropHeldItem();
        SpawnPillarPieces(x, y, angle);
        return;
    }
    KitPlaySound(gSeTuckle, SoundPlayTypeBackground);
    // Per marker slot: kind 0 gets shards and a knockback of 12 to the slot's unit, kind 2 gets
    // shards and a shard pair, and any other kind is skipped.
    for (const MarkerSlot& slot : gMarkerSlots) {
        if (slot.kind == 0) {
            SpawnShardFan(slot.x, slot.y, slot.angle - kPi / 2);
            AddKnockback(slot.unit, 12, slot.angle + kPi / 2);
        } else if (slot.kind == 2) {
            SpawnShardFan(slot.x, slot.y, slot.angle - kPi / 2);
            SpawnShardPair(0, slot.x, slot.y, slot.angle);
        }
    }
}

// The glow grows by 4 per use frame up to 100; UpdateHeldItemAndThrown decays it by 2 per frame to
// a floor of 40.
void UseSword(int stateTimer)
{
    UnitRecord& h = gHeldItem;
    h.aiCounter = uint8_t(std::min(100, h.aiCounter + 4));
    // While this flag is set, FindLungeTarget also accepts big gems and units with armour of 80 or
    // more; it is cleared once the timeline passes frame 90.
    gArmourPierce = 1;
    const SwingShape& w = kSwordSwing;
    const int hit = SwingHeldItem(stateTimer, w.reach, w.offset, w.knock, w.radiusScale, w.turn, w.factor);
    if (stateTimer > 90) gArmourPierce = 0;
    if (!hit) return;
    // deathMarker holds the number of blade hits so far in this swing, because SwingHeldItem
    // resets it at the swing's start.
    ApplySwordWear(h.deathMarker);
    if (!gHeldItem.alive) {
        // A broken sword ends its swing here; its edge must not outlive it.
        gArmourPierce = 0;
        return;
    }
    for (const MarkerSlot& slot : gMarkerSlots) {
        if (slot.kind != 0) continue;
        SpawnRingExplosion(6, slot.x, slot.y, slot.angle);
        PlayCrashVoice();
    }
}

// The target of a swing's lunge: the unit nearest the point 200 px ahead of the shield, within 250 px.
int FindLungeTarget()
{
    const ShieldRecord& s = gShields[0];
    const double px = s.worldX + 200.0 * std::cos(s.angle);
    const double py = s.worldY + 200.0 * std::sin(s.angle);
    int best = -1;
    double bestDistance = 250.0;
    for (int i = 0; i < kUnitCount; ++i) {
        const UnitRecord& u = gUnits[i];
        if (!u.alive || !u.onScreen || u.hitPoints <= 0 || u.targetClass >= 2 || u.typeParam <= 0) continue;
        if (!gArmourPierce && (u.behaviourType == UnitTypeBigGem || u.armourPercent >= 80)) continue;
        const double d = PointDistance(px, py, u.worldX, u.worldY);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// Puts the item on the circle of radius typeDouble times radiusScale around the shield, at the
// swing angle.
void PlaceOnSwing(double radiusScale)
{
    UnitRecord& h = gHeldItem;
    const ShieldRecord& s = gShields[0];
    h.worldX = s.worldX + h.typeDouble * radiusScale * std::cos(h.steerTargetX);
    h.worldY = s.worldY + h.typeDouble * radiusScale * std::sin(h.steerTargetX);
}

} // namespace

// The code is a unit's behaviourType, or its variant for a wreck (see GrabUnitWithShield). Any
// code not listed gives HeldItemKindNone, which UseHeldItem and the drawing ignore.
int CarryKindForItemCode(int code)
{
    switch (code) {
    case 0: case 3: case 4: case 5: case 7: case 8: case 11: case 12: case 13: case 14: case 27:
        return HeldItemKindWisp;
    case 31: return HeldItemKindBrond;
    case 35: return HeldItemKindChest;
    case 15: case 16: return HeldItemKindBayonet;
    case 36: return HeldItemKindGareki;
    case 37: return HeldItemKindHasira;
    case 46: return HeldItemKindBigGem;
    case 39: return HeldItemKindScroll;
    case 42: return HeldItemKindSword;
    default: return HeldItemKindNone;
    }
}

// Stored as the held record's maxHitPoints, which SwingHeldItem and SlamHeldItem use as the damage
// per blow. Wisps and unknown kinds get 0.
int CarryKindDurability(int kind)
{
    switch (kind) {
    case HeldItemKindWisp: return 0;
    case HeldItemKindBrond: return 10;
    case HeldItemKindChest: return 40;
    case HeldItemKindBayonet: return 80;
    case HeldItemKindGareki: return 50;
    case HeldItemKindHasira: return 70;
    case HeldItemKindBigGem: return 10;
    case HeldItemKindScroll: return 10;
    case HeldItemKindSword: return 2000;
    default: return 0;
    }
}

// Every condition must pass: nothing already held, no shield recovery, a hit-circle radius of
// exactly 70.0 (an exact double compare), a shield not already in its held state, and a point
// strictly within 100 of the shield centre.
int CanGrabWithShield(double x, double y)
{
    if (gHeldItem.alive) return 0;
    if (gShieldRecovery != 0) return 0;
    if (gShieldHitCircles[0].radius != 70.0) return 0;
    if (gShieldStates[0] == ShieldStateHeld) return 0;
    return PointDistance(x, y, gShields[0].worldX, gShields[0].worldY) < 100.0 ? 1 : 0;
}

// Everything is read from the source unit before ResetUnit clears it. A live unit supplies its
// behaviourType as the item code and a wreck (hit points of 0 or less) supplies its variant.
// Durability starts at the source's maxHitPoints, and pilotIndex keeps only the index's low byte.
void GrabUnitWithShield(int unit)
{
    UnitRecord* u = UnitAt(unit);
    if (!u || !CanGrabWithShield(u->worldX, u->worldY)) return;
    RemoveLockOnTarget(unit);
    UnitRecord& h = gHeldItem;
    h = UnitRecord{};
    h.alive = 1;
    h.behaviourType = uint8_t(CarryKindForItemCode(u->hitPoints > 0 ? u->behaviourType : u->variant));
    h.hitPoints = u->maxHitPoints;
    h.typeValue = u->maxHitPoints;
    h.typeParam = u->typeParam;
    h.deathCause = u->deathCause;
    h.coinDropCode = u->coinDropCode;
    h.sizeClass = u->sizeClass;
    h.auxTimer = u->auxTimer;
    h.worldX = u->worldX;
    h.worldY = u->worldY;
    h.pilotIndex = int8_t(unit & 0xFF);
    h.maxHitPoints = int16_t(CarryKindDurability(h.behaviourType));
    h.countdownB = HoldModeFollow;
    // The gem and the sword get 9999 durability and the unbreakable flag. DamageHeldItem skips
    // them entirely, and only ApplySwordWear wears the sword down.
    if (h.behaviourType == HeldItemKindBigGem || h.behaviourType == HeldItemKindSword) {
        h.chainFlag = 1;
        h.hitPoints = 9999;
        h.typeValue = 9999;
    }
    // Only a live Brond is still a stage target: a wreck was counted when it died.
    h.targetClass = h.behaviourType == HeldItemKindBrond && u->hitPoints > 0 ? u->targetClass : 0;
    const int kind = h.behaviourType;
    ResetUnit(unit);
    if (kind == HeldItemKindSword) EnterGaugeHighMode();
}

// Always builds a gareki (item code 36) with 400 durability and 50 damage. The source type maps
// 3→3, 11→4, 17→5 and anything else→0 into auxTimer, which the drawing clamps to 0 to 6 as the
// wall model's variant.
void GiveHeldItem(int sourceType, double x, double y)
{
    UnitRecord& h = gHeldItem;
    h = UnitRecord{};
    h.alive = 1;
    h.behaviourType = uint8_t(CarryKindForItemCode(36));
    h.auxTimer = sourceType == 3 ? 3 : sourceType == 11 ? 4 : sourceType == 17 ? 5 : 0;
    h.worldX = x;
    h.worldY = y;
    h.hitPoints = 400;
    h.typeValue = 400;
    h.typeParam = 24;
    h.maxHitPoints = 50;
    h.countdownB = HoldModeFollow;
}

// Runs one frame of a swing and returns the number of blade hits in that frame. Frames up to 2 set
// up; up to 22 wind up and never hit; 23 to 26 bring the blade round and strike; 27 to 37 sweep
// and keep hitting; up to 73 the radius shrinks; 74 to 90 hold; past 90 control returns to Follow.
int SwingHeldItem(int stateTimer, int reach, int offset, int knock, double radiusScale, double turn, double factor)
{
    UnitRecord& h = gHeldItem;
    const ShieldRecord& s = gShields[0];
    const int t = stateTimer;
    int hit = 0;
    if (t <= 2) {
        h.countdownB = HoldModeSwing;
        h.spawnMark = 1;
        h.deathMarker = 0;
        h.steerTargetX = s.angle + kPi;
        // A shield pointing into negative angles lowers the hang height. At -π/2 it is 50 +
        // 30·sin(-π/2) = 20; at 0 or above it is 50.
        h.typeDouble = s.angle < 0.0 ? 50.0 + 30.0 * std::sin(s.angle) : 50.0;
    }
    if (t <= 22) {
        // During the wind-up the angle steps 0.38 per frame through frame 16, then 0.06. The first
        // frames restart from the shield angle plus π.
        h.steerTargetX += t <= 16 ? 0.38 : 0.06;
        h.worldX = s.worldX - offset * std::cos(h.steerTargetX);
        h.worldY = s.worldY - offset * std::sin(h.steerTargetX) - h.typeDouble;
        return 0;
    }
    if (t == 23) {
        h.steerTargetX = s.angle - 2.5;
        h.typeDouble = 100.0;
    } else if (t == 24 || t == 25) {
        h.steerTargetX += 0.1;
    } else if (t == 26) {
        KitPlaySound(gSeSwingHeavy, SoundPlayTypeBackground);
        h.steerTargetX = s.angle;
        double lungeX = 0.0, lungeY = 0.0;
        const int target = FindLungeTarget();
        if (target >= 0) {
            const UnitRecord& u = gUnits[target];
            const double d = PointDistance(s.worldX, s.worldY, u.worldX, u.worldY);
            const double a = AngleFromTo(s.worldX, s.worldY, u.worldX, u.worldY);
            // The lunge step is 5% of the way to the target, so the shield target below moves 10
            // steps, half the distance. For a target 200 away the step is 10, the shield target
            // shifts 100, and blade 8 reaches 60 further.
            lungeX = 0.05 * d * std::cos(a);
            lungeY = 0.05 * d * std::sin(a);
        }
        // The strike frame lays eleven blades from the shield angle minus 2.5 to the shield angle,
        // in 0.25 steps. Only blades 8, 9 and 10 are pushed toward the lunge target, by 6, 3 and 1
        // times the lunge step.
        for (int i = 0; i <= 10; ++i) {
            const double angle = s.angle - 2.5 + 0.25 * i;
            const double k = i == 8 ? 6.0 : i == 9 ? 3.0 : i == 10 ? 1.0 : 0.0;
            const double x = s.worldX + h.typeDouble * radiusScale * std::cos(angle) + k * lungeX;
            const double y = s.worldY + h.typeDouble * radiusScale * std::sin(angle) + k * lungeY;
            // For the sword, once any blade has hit this swing, later blades deal half of
            // maxHitPoints.
            const double m = h.behaviourType == HeldItemKindSword && h.deathMarker > 0 ? 0.5 : 1.0;
            if (HitWithItemBlade(TruncToInt(x), TruncToInt(y), reach, TruncToInt(h.maxHitPoints * m), knock, angle) > 0) {
                ++h.deathMarker;
                ++hit;
            }
            PushSwingTrailPoint(0, x, y, x + reach * std::cos(angle), y + reach * std::sin(angle));
        }
        gShieldTargets[0].x += 10.0 * lungeX;
        gShieldTargets[0].y += 10.0 * lungeY;
        // A signed countdown of -36, stored in a uint8_t; UpdateHeldItemAndThrown raises it by one
        // each frame until it reaches 0.
        h.animState = uint8_t(int8_t(-36));
    } else if (t <= 37) {
        h.steerTargetX += turn;
        // The radius is multiplied over eleven frames. From 100 at frame 23 the sword or pillar
        // (factor 0.95) ends near 56.9, and the bayonet (factor 1.02) near 124.3.
        h.typeDouble *= factor;
    } else if (t <= 73) {
        h.typeDouble -= 2.0;
        h.steerTargetX += 0.01;
    }
    if (t >= 23 && t <= 73) PlaceOnSwing(radiusScale);
    if (t >= 27 && t <= 37) {
        if (HitWithItemBlade(TruncToInt(h.worldX), TruncToInt(h.worldY), reach, h.maxHitPoints, knock, h.steerTargetX) >
            0) {
            ++h.deathMarker;
            ++hit;
        }
    }
    if (t >= 27 && t <= 53)
        PushSwingTrailPoint(0, h.worldX, h.worldY, h.worldX + reach * std::cos(h.steerTargetX),
                            h.worldY + reach * std::sin(h.steerTargetX));
    if (t > 90) {
        h.countdownB = HoldModeFollow;
        h.spawnMark = 0;
    }
    return hit;
}

// Runs one frame of an overhead slam; it returns 1 only on a frame whose damage call hits
// something. The item is raised over the shield and swung toward the shield angle. It then aims at
// points 80 and 200 ahead and travels in frames 41 to 57. Frames 58 to 90 keep it 20 ahead of the
// shield, and control returns to Follow after frame 90.
int SlamHeldItem(int stateTimer)
{
    UnitRecord& h = gHeldItem;
    const ShieldRecord& s = gShields[0];
    const int t = stateTimer;
    // The overhead start leans 0.1 toward the side the shield faces, judged by the sign of its
    // cosine.
    const double side = std::cos(s.angle) >= 0.0 ? 0.1 : -0.1;
    if (t <= 2) {
        h.countdownB = HoldModeSwing;
        h.spawnMark = 1;
        h.steerTargetX = -kPi / 2 + side;
        h.worldX = s.worldX + 50.0 * std::cos(h.steerTargetX);
        h.worldY = s.worldY + 50.0 * std::sin(h.steerTargetX);
        return 0;
    }
    if (t >= 5 && t <= 21) {
        // Swung forward over the shield, from overhead toward the shield's direction.
        h.steerTargetX += AngleDifference(h.steerTargetX, s.angle) * 0.15;
        h.worldX = s.worldX + 50.0 * std::cos(h.steerTargetX);
        h.worldY = s.worldY + 50.0 * std::sin(h.steerTargetX);
    } else if (t >= 27 && t <= 31) {
        h.countdownB = HoldModeFree;
        // The velocity is recomputed on each frame from 27 to 31, as one fourteenth of the gap to
        // the aim point: 80 ahead on frame 27, then 200 ahead. The item is in Free mode here and
        // does not move, so frame 31's value is the one used.
        const double d = t == 27 ? 80.0 : 200.0;
        const double tx = s.worldX + d * std::cos(s.angle);
        const double ty = s.worldY + d * std::sin(s.angle);
        h.velocityX = (tx - h.worldX) / 14.0;
        h.velocityY = (ty - h.worldY) / 14.0;
    } else if (t >= 41 && t <= 57) {
        h.countdownB = HoldModeSwing;
        h.worldX += h.velocityX;
        h.worldY += h.velocityY;
        return DamageTargetsAtPoint(30, h.maxHitPoints, 0, h.worldX, h.worldY) > 0 ? 1 : 0;
    } else if (t >= 58 && t <= 90) {
        h.countdownB = HoldModeFree;
        h.worldX = s.worldX + 20.0 * std::cos(s.angle);
        h.worldY = s.worldY + 20.0 * std::sin(s.angle);
        h.steerTargetX = kPi / 2;
        return DamageTargetsAtPoint(30, h.maxHitPoints, 0, h.worldX, h.worldY) > 0 ? 1 : 0;
    } else if (t > 90) {
        h.countdownB = HoldModeFollow;
        h.spawnMark = 0;
    }
    return 0;
}

// Wear only applies once gSwordEventFrames passes 150, at 500 per blade hit. 9999 survives 19
// blades (499 left) and the 20th goes below zero. Breaking also needs the unit at
// gStageCounters[4] to exist with positive hit points. Otherwise durability is held at a minimum
// of 1, so the sword never breaks while those conditions fail.
void ApplySwordWear(int bladesHit)
{
    UnitRecord& h = gHeldItem;
    if (gSwordEventFrames > 150) {
        h.hitPoints = int16_t(std::max(-32768, h.hitPoints - 500 * bladesHit));
        const UnitRecord* keeper = UnitAt(gStageCounters[4]);
        if (h.hitPoints < 0 && keeper && keeper->hitPoints > 0) {
            BreakSword(h.worldX, h.worldY);
            gHeldItem = UnitRecord{};
            return;
        }
    }
    if (h.hitPoints < 1) h.hitPoints = 1;
}

// The count changes parity here, which swaps the middle lines of the sword's name card.
void BreakSword(double x, double y)
{
    ++gSwordBreakCount;
    SpawnRayExplosion(TruncToInt(x), TruncToInt(y));
    SpawnFragments(x, y, ShieldAngle());
    PlayGlassBreakSoundAt(DistanceToPlayer(x, y));
}

// The stateTimer is the frame of the current use. Light kinds are thrown on frame 22, the chest
// and gareki slam, the bayonet, pillar and sword swing, and the gem is set down on frame 28.
void UseHeldItem(int stateTimer)
{
    UnitRecord& h = gHeldItem;
    if (!h.alive) return;
    const int t = stateTimer;
    switch (h.behaviourType) {
    case HeldItemKindWisp:
    case HeldItemKindScroll:
        if (t == 22) ThrowLightItem(1);
        break;
    case HeldItemKindBrond:
        if (t == 22) ThrowLightItem(10);
        break;
    case HeldItemKindChest:
        // A chest is used up by its first slam hit.
        if (SlamHeldItem(t)) {
            PlayHitSoundAt(DistanceToPlayer(h.worldX, h.worldY));
            DropHeldItem();
        }
        break;
    case HeldItemKindGareki: {
        AdvanceUseTimer(t, 1);
        if (SlamHeldItem(t)) {
            const double x = h.worldX, y = h.worldY;
            DropHeldItem();
            PlayHitSoundAt(DistanceToPlayer(x, y));
            SpawnRayExplosion(TruncToInt(x), TruncToInt(y));
            break;
        }
        // Frame 28 of a gareki's slam breaks it into a spray of stones. No slam hit can come that
        // early, because SlamHeldItem only damages from frame 41.
        if (t != 28) break;
        const double x = h.worldX, y = h.worldY;
        PlayHitSoundAt(DistanceToPlayer(x, y));
        SpawnFallingRayExplosion(TruncToInt(x), TruncToInt(y));
        SpawnSpark(12, x, y);
        // This copy is taken before the throw, so the coin drop uses the values held before
        // ThrowHeldItemAsThrown runs.
        const UnitRecord item = h;
        const int index = ThrowHeldItemAsThrown();
        UnitRecord& stones = gThrownObjects[index];
        stones.behaviourType = 5;
        stones.speed = 16.0;
        stones.heading = ShieldAngle();
        // Seven stones share one thrown object, each with its own history slot and a heading
        // offset from the shield angle. The matching slots counted down from 31 are set to 1.0.
        constexpr double kStoneAngles[7] = {-0.18, -0.09, 0.0, 0.09, 0.18, -0.09, 0.09};
        for (int k = 0; k < 7; ++k) {
            stones.historyX[k] = x;
            stones.historyY[k] = y;
            stones.historyHeading[k] = stones.heading + kStoneAngles[k];
            stones.historyHeading[31 - k] = 1.0;
        }
        DropItemCoins(item, x, y);
        break;
    }
    case HeldItemKindBayonet: {
        AdvanceUseTimer(t, 2);
        if (t <= 2) h.steerTargetX = ShieldAngle() - kPi;
        const SwingShape& w = kBayonetSwing;
        if (!SwingHeldItem(t, w.reach, w.offset, w.knock, w.radiusScale, w.turn, w.factor)) break;
        // One cost per frame that hit, however many blades found something.
        h.hitPoints = int16_t(h.hitPoints - 5);
        if (h.hitPoints < 0) BreakBayonet();
        else PlayHitVoice();
        break;
    }
    case HeldItemKindHasira: UseHasira(t); break;
    case HeldItemKindBigGem:
        AdvanceUseTimer(t, 1);
        if (t == 28) {
            SpawnDroppedGemOrSword(HeldItemKindBigGem, 14.0, h.worldX, h.worldY, ShieldAngle());
            gHeldItem = UnitRecord{};
        }
        break;
    case HeldItemKindSword: UseSword(t); break;
    default: break;
    }
}

// Ignored while a swing or slam is running (spawnMark) and for the gem and the sword. The
// subtraction is clamped to the int16 range, and at 0 or below the item breaks with a
// kind-specific effect and is dropped. The brond and the bayonet get only DropHeldItem's
// explosion.
void DamageHeldItem(int amount)
{
    UnitRecord& h = gHeldItem;
    if (!h.alive || h.spawnMark) return;
    if (h.behaviourType == HeldItemKindBigGem || h.behaviourType == HeldItemKindSword) return;
    h.hitPoints = int16_t(std::clamp(h.hitPoints - amount, -32768, 32767));
    if (h.hitPoints > 0) return;
    const double x = h.worldX, y = h.worldY;
    switch (h.behaviourType) {
    case HeldItemKindWisp:
    case HeldItemKindScroll: SpawnImpactMark(24, x, y, h.heading); break;
    case HeldItemKindHasira:
        SpawnPillarPieces(x, y, h.steerTargetX);
        SpawnRayExplosion(TruncToInt(x), TruncToInt(y));
        break;
    case HeldItemKindGareki: SpawnRayExplosion(TruncToInt(x), TruncToInt(y)); break;
    case HeldItemKindChest: PlayHitSoundAt(DistanceToPlayer(x, y)); break;
    default: break;
    }
    DropHeldItem();
}

// Safe to call when nothing is held; it returns at once.
void DropHeldItem()
{
    UnitRecord& h = gHeldItem;
    if (!h.alive) return;
    if (h.behaviourType == HeldItemKindBigGem || h.behaviourType == HeldItemKindSword) {
        // The gem and the sword are never lost: they fall back into the field as units.
        SpawnDroppedGemOrSword(h.behaviourType, 6.0, h.worldX, h.worldY,
                               gShields[0].angle);
        gArmourPierce = 0;
        gHeldItem = UnitRecord{};
        return;
    }
    // A live brond that still counted as a stage target lowers the targets-left count (never below
    // 0) before the goal check.
    if (h.behaviourType == HeldItemKindBrond && h.targetClass == 1) {
        if (gStageTargetsLeft > 0) --gStageTargetsLeft;
        // a target lost from the shield still counts as a target down for the stage's hook
        CheckStageGoal(1, -1);
    }
    SpawnEffectType7Explosion(h.worldX, h.worldY, h.heading);
    DropItemCoins(h, h.worldX, h.worldY);
    gHeldItem = UnitRecord{};
}

// The screen flash is raised to at least 120 and turned white before the record is dropped; the
// position and angle are read first.
static void BurstHeldBrond()
{
    UnitRecord& h = gHeldItem;
    if (gScreenFlashLevel < 120) gScreenFlashLevel = 120;
    gScreenFlashColour = KitPackColor(255, 255, 255);
    SpawnWideFragments(h.worldX, h.worldY, h.steerTargetX);
    PlayCrash26SoundAt(DistanceToPlayer(h.worldX, h.worldY));
    DropHeldItem();
}

void UpdateHeldItemAndThrown()
{
    UnitRecord& h = gHeldItem;
    if (h.alive) {
        const ShieldRecord& s = gShields[0];
        if (h.countdownB == HoldModeFollow) {
            // Follow eases a tenth of the remaining gap each frame. The aim point is 50 ahead of
            // the shield, or 50 behind the player's facing when the shield glow is below 5. A gap
            // of 100 closes by 10 on the first frame.
            double tx = s.worldX + 50.0 * std::cos(s.angle);
            double ty = s.worldY + 50.0 * std::sin(s.angle);
            if (gShieldGlow[0] < 5) {
                tx = gPlayer.worldX - 50.0 * std::cos(gPlayer.facing);
                ty = gPlayer.worldY - 50.0 * std::sin(gPlayer.facing);
            }
            h.worldX += (tx - h.worldX) * 0.1;
            h.worldY += (ty - h.worldY) * 0.1;
        }
        // stateTimer counts frames held; the grab highlight and the brond's burst at 1200 frames
        // read it.
        ++h.stateTimer;
        // animState is read as signed, so only a strike countdown is stepped up toward 0, while
        // values of 0 to 127 are left alone.
        if (int8_t(h.animState) < 0) h.animState = uint8_t(h.animState + 1);
        switch (h.behaviourType) {
        case HeldItemKindWisp:
            h.heading += 0.1;
            if (h.stateTimer % 36 < 10 && h.stateTimer % 3 == 0) SpawnSpark(12, h.worldX, h.worldY);
            break;
        case HeldItemKindBrond:
            ++h.auxTimer;
            if (!h.spawnMark) h.steerTargetX += AngleDifference(h.steerTargetX, gPlayer.facing) * 0.1;
            if (h.stateTimer > 1200) BurstHeldBrond();
            break;
        case HeldItemKindChest: h.heading += 0.1; break;
        case HeldItemKindBayonet:
            if (!h.spawnMark) h.steerTargetX += AngleDifference(h.steerTargetX, gPlayer.facing) * 0.1;
            break;
        case HeldItemKindGareki:
        case HeldItemKindScroll: h.heading = s.angle + kPi / 2; break;
        case HeldItemKindBigGem:
            h.heading = s.angle;
            h.steerTargetX += 0.05;
            break;
        case HeldItemKindSword:
            // The sword's glow decays and then shares the pillar's orientation rule through the
            // fallthrough.
            h.aiCounter = uint8_t(std::max(40, h.aiCounter - 2));
            [[fallthrough]];
        case HeldItemKindHasira:
            // While not swinging, the pillar and the sword point a quarter turn behind the shield
            // angle, and their heading creeps 0.02 per frame.
            if (!h.spawnMark) {
                h.steerTargetX = s.angle - kPi / 2;
                h.heading += 0.02;
            }
            break;
        default: break;
        }
    }
    // Thrown objects, impact marks and trail countdowns are stepped whether or not anything is
    // held.
    for (int i = 0; i < kThrownObjectCount; ++i) UpdateThrownObject(i);
    UpdateImpactMarks();
    StepSwingTrailCountdowns();
}

int IsHoldingGemOrSword()
{
    return gHeldItem.alive &&
                   (gHeldItem.behaviourType == HeldItemKindBigGem || gHeldItem.behaviourType == HeldItemKindSword)
               ? 1
               : 0;
}

// Returns 1 if the sword is held, if a thrown object of kind 15 is alive, if unit slot 1 has
// positive hit points, or if any live unit has type 42.
int IsSwordPresent()
{
    if (gHeldItem.alive && gHeldItem.behaviourType == HeldItemKindSword) return 1;
    for (const UnitRecord& t : gThrownObjects)
        if (t.alive && t.behaviourType == 15) return 1;
    if (gUnits[1].hitPoints > 0) return 1;
    for (const UnitRecord& u : gUnits)
        if (u.alive && u.behaviourType == 42) return 1;
    return 0;
}

// Clears the held item, all thrown objects, the impact marks, the panel counter, the break count,
// the armour-pierce flag and swing trail 0.
void ResetCarrySystem()
{
    gHeldItem = UnitRecord{};
    for (UnitRecord& t : gThrownObjects) t = UnitRecord{};
    ResetImpactMarks();
    gHeldItemPanelCounter = 0;
    gSwordBreakCount = 0;
    gArmourPierce = 0;
    ResetSwingTrail(0, 0.0, 0.0);
}

void LoadCarryImages()
{
    ReplaceImage(gWispImage, "RES\\gra\\enemy_GlabedWISP.png");
    ReplaceStrip(gGradientImages[0], 8, "RES\\sys\\GradeBAR\\gradationBAR_WHITE.png");
    ReplaceStrip(gGradientImages[1], 8, "RES\\sys\\GradeBAR\\gradationBAR_green.png");
    ReplaceStrip(gCarryForceImages, 24, "RES\\gra\\force.bmp");
}

ImageHandle CarryWispImage()
{
    return gWispImage;
}

// Out-of-range arguments are clamped to the nearest valid set and cell rather than rejected.
ImageHandle CarryGradientImage(int set, int cell)
{
    return gGradientImages[std::clamp(set, 0, 1)][std::clamp(cell, 0, 7)];
}

// Returns -1 for a cell outside 0 to 23.
ImageHandle CarryForceImage(int cell)
{
    return cell >= 0 && cell < 24 ? gCarryForceImages[cell] : -1;
}

// ---- drawing -----------------------------------------------------------------------------------------------

namespace {

constexpr uint32_t kGreen = 0x00FF00;
// The card sits under the panel's 80-pixel box: the sword's lines, and names in a face wider than the menu
// face, are squeezed to its width (beside the screen's edge a wider name loses its last letters).
constexpr double kCardWidth = 80.0;

// A null second name marks a single-name card. An empty action string is skipped by
// DrawCentredText.
struct ItemCard {
    const char* names[3]; // one name, or a two-name card's first, "OF" and second
    const char* actions[2];
};

// Kind 3 also gets the wisp card. The sword's card has no names, because DrawNameCard draws its
// lines itself.
const ItemCard* CardFor(int kind)
{
    static const ItemCard kWisp = {{"WISP"}, {"\x83\x74\x83\x8c\x83\x41", "\x93\x8a\x82\xb0\x83\x74\x83\x8c\x83\x41"}};
    static const ItemCard kBrond = {{"BROND", "OF", "HUMANBANE"}, {"\xcc\xa7\xb2\xc5\xd9\xbd\xc4\xd7\xb2\xb8", ""}};
    static const ItemCard kChest = {
        {"CHEST"},
        {"\x82\xc8\x82\xae\x82\xe8\x82\xc2\x82\xaf\x82\xe9", "\x82\xc8\x82\xb0\x82\xc2\x82\xaf\x82\xe9"}};
    static const ItemCard kBayonet = {
        {"BAYONET"}, {"\x82\xab\x82\xe8\x82\xc2\x82\xaf\x82\xe9", "\x82\xc2\x82\xab\x82\xb3\x82\xb7"}};
    static const ItemCard kGareki = {
        {"GAREKI"}, {"\x82\xa2\x82\xb5\x82\xc2\x82\xd4\x82\xc4", "\x82\xc8\x82\xb0\x82\xc2\x82\xaf\x82\xe9"}};
    static const ItemCard kHasira = {
        {"HASIRA"}, {"\x82\xd3\x82\xe8\x82\xdc\x82\xed\x82\xb7", "\x82\xc8\x82\xb0\x82\xc2\x82\xaf\x82\xe9"}};
    static const ItemCard kBigGem = {{"?BIG GEM"}, {"\x82\xa8\x82\xad", "\x82\xc8\x82\xb0\x82\xe9"}};
    static const ItemCard kScroll = {
        {"SCROLL", "OF", "MAGIC"},
        {"\x82\xda\x82\xa4\x82\xcd\x82\xc2", "\x83\x47\x83\x69\x83\x57\x81\x5b\x83\x7b\x83\x8b\x83\x67"}};
    static const ItemCard kSword = {
        {}, {"\x82\xab\x82\xe8\x82\xc2\x82\xaf\x82\xe9", "\x82\xc8\x82\xb0\x82\xc2\x82\xaf\x82\xe9"}};
    switch (kind) {
    case HeldItemKindWisp: case 3: return &kWisp;
    case HeldItemKindBrond: return &kBrond;
    case HeldItemKindChest: return &kChest;
    case HeldItemKindBayonet: return &kBayonet;
    case HeldItemKindGareki: return &kGareki;
    case HeldItemKindHasira: return &kHasira;
    case HeldItemKindBigGem: return &kBigGem;
    case HeldItemKindScroll: return &kScroll;
    case HeldItemKindSword: return &kSword;
    default: return nullptr;
    }
}

// Null or empty text draws nothing. The width is measured unscaled and then multiplied by the fit
// scale when maxWidth is positive, so the text stays centred on x. Text in the 20-size menu font
// is drawn at 0.6 height.
void DrawCentredText(int x, int y, const char* text, FontHandle font, uint32_t colour, double maxWidth = 0.0)
{
    if (!text || !*text) return;
    const int width = KitGetTextWidth(text, -1, font);
    const double sx = maxWidth > 0.0 ? TextScaleToFit(text, font, maxWidth) : 1.0;
    KitDrawScaledText(x - TruncToInt(width * sx / 2), y, sx, font == gMenuFont20 ? 0.6 : 1.0, text, colour, font);
}

void DrawNameCard(int kind, int x, int y)
{
    const ItemCard* card = CardFor(kind);
    if (!card) return;
    const uint32_t white = KitPackColor(255, 255, 255);
    if (kind == HeldItemKindSword) {
        // An even break count shows one set of middle lines and an odd count shows the other.
        const bool even = gSwordBreakCount % 2 == 0;
        const char* lines[6] = {"SUPREMELY REFINED",
                                "\x49\x52\x4f\x4e\x20\x53\x57\x4f\x52\x44\x81\x7b\x81\x48",
                                even ? "ENEMY" : "of",
                                even ? "of" : "DAEMONLORD-BLOODED",
                                even ? "ALL CREATURE" : "& DIVINE SLAYER",
                                "\x81\x6d\x42\x52\x4f\x4b\x45\x4e\x81\x6e"};
        for (int i = 0; i < 6; ++i) DrawCentredText(x, y + 64 + 12 * i, lines[i], gMenuFont12, kGreen, kCardWidth);
        DrawCentredText(x, y + 150, card->actions[0], gMenuFont12, kGreen);
        DrawCentredText(x, y + 170, card->actions[1], gMenuFont12, kGreen);
        return;
    }
    if (card->names[1]) {
        DrawCentredText(x, y + 64, card->names[0], gMenuFont20, white, kCardWidth);
        DrawCentredText(x, y + 76, card->names[1], gMenuFont20, white, kCardWidth);
        DrawCentredText(x, y + 88, card->names[2], gMenuFont20, white, kCardWidth);
        DrawCentredText(x, y + 114, card->actions[0], gMenuFont12, kGreen);
        DrawCentredText(x, y + 134, card->actions[1], gMenuFont12, kGreen);
        return;
    }
    DrawCentredText(x, y + 64, card->names[0], gMenuFont20, white, kCardWidth);
    DrawCentredText(x, y + 90, card->actions[0], gMenuFont12, kGreen);
    DrawCentredText(x, y + 110, card->actions[1], gMenuFont12, kGreen);
}

// The sprite alternates every two ticks of gSixFrameTick. The rear copy is turned by π at half
// scale. The front copy uses frontScale. Both pivots move with s, so a negative strike countdown
// shifts them.
void DrawBayonetPair(int x, int y, double b, int s, double frontScale)
{
    const ImageHandle image = gBayonetImages[gSixFrameTick % 4 < 2 ? 1 : 0];
    DrawZoomedRotatedImagePivot(x, y, s - 42, 32, 0.5, b + kPi, image, 1, 0);
    DrawZoomedRotatedImagePivot(x, y, s + 32, 32, frontScale, b, image, 1, 0);
}

} // namespace

// Mode 0 draws the panel preview. The zoom is forced to 1 and the model scale to 0.8, the rotation
// comes from the stage frame, the name card is drawn, and some kinds are nudged by an offset. Any
// other mode draws at the given screen point with the record's own angles. Note the y, x argument
// order.
void DrawHeldItemCard(int mode, int y, int x, int flag)
{
    const UnitRecord& h = gHeldItem;
    const int kind = h.behaviourType;
    const bool inWorld = mode != 0;
    const double savedZoom = gCameraZoom;
    double a = h.heading;
    double b = h.steerTargetX;
    int dx = 0, dy = 0;
    if (!inWorld) {
        gCameraZoom = 1.0;
        gModelDrawScale = 0.8;
        a = gStageFrame * 0.01;
        b = -1.0;
        // The gareki's card is drawn after its model instead, so the text lies over the wall.
        if (kind != HeldItemKindGareki) DrawNameCard(kind, x, y);
        switch (kind) {
        case HeldItemKindBrond: case HeldItemKindSword: dx = -6; dy = 12; break;
        case HeldItemKindBayonet: dx = 6; dy = -12; break;
        case HeldItemKindHasira: dx = -14; dy = 20; break;
        default: break;
        }
    }
    const int px = x + dx, py = y + dy;
    switch (kind) {
    case HeldItemKindWisp:
    case 3: {
        // The wisp's scale flickers between 1.9 and 1.3 every two frames. For its first 24 frames
        // held, a second copy fades out at alpha 250 - 10·frames, so frame 10 gives 150.
        const double scale = h.stateTimer % 4 < 2 ? 1.9 : 1.3;
        DrawZoomedRotatedImagePivot(px, py, 12, 12, scale, a, gWispImage, 1, 0);
        if (h.stateTimer < 24) {
            KitSetDrawBlendMode(BlendModeAlpha, std::clamp(250 - 10 * h.stateTimer, 0, 255));
            DrawZoomedRotatedImagePivot(px, py, 12, 12, scale, a, gWispImage, 1, 0);
            KitSetDrawBlendMode(BlendModeNone, 0);
        }
        break;
    }
    case HeldItemKindBrond: DrawBrondSprite(h.auxTimer, 1, b, px, py); break;
    case HeldItemKindChest: DrawChestModelAt(px, py, a, 0.0); break;
    case HeldItemKindBayonet: {
        // In the world the bayonet's pivot follows the signed strike countdown; the panel uses a
        // fixed 4. The front copy is drawn at 1.5 while swinging.
        const int s = inWorld ? int8_t(h.animState) : 4;
        DrawBayonetPair(px, py, b, s, h.countdownB == HoldModeSwing ? 1.5 : 1.0);
        break;
    }
    case HeldItemKindGareki:
        DrawWallModelAt(px, py, h.historyHeading[0], std::clamp(h.auxTimer, 0, 6), 0.0, 0.0, 0.0);
        if (!inWorld) DrawNameCard(kind, x, y);
        break;
    case HeldItemKindHasira:
        if (!inWorld) gModelDrawScale = 0.7;
        DrawPillarModel(px, py, h.turnRate, h.heading, b);
        break;
    case HeldItemKindBigGem: DrawBigGemImage(px, py, 0.0, 0.0, a); break;
    case HeldItemKindScroll: DrawScrollModel(px, py, a, 1.0); break;
    case HeldItemKindSword: DrawSwordModel(px, py, a, b, inWorld ? h.aiCounter : 80); break;
    default: break;
    }
    // The zoom is restored to its saved value, but the model scale is always set back to 1.0.
    if (!inWorld) {
        gCameraZoom = savedZoom;
        gModelDrawScale = 1.0;
    }
}

// The screen position stored here is what DrawGrabHighlight reads, so this must run first in a
// frame for the highlight to match. Only the swinging kinds draw swing trail 0.
void DrawHeldItemAndThrown(double camX, double camY)
{
    UnitRecord& h = gHeldItem;
    if (h.alive) {
        h.screenX = TruncToInt(h.worldX - camX);
        h.screenY = TruncToInt(h.worldY - camY);
        DrawHeldItemCard(1, h.screenY, h.screenX, 0);
        if (h.behaviourType == HeldItemKindBayonet || h.behaviourType == HeldItemKindHasira ||
            h.behaviourType == HeldItemKindSword)
            DrawSwingTrail(0, 0, camX, camY);
    }
    for (int i = 0; i < kThrownObjectCount; ++i) DrawThrownObject(i, camX, camY);
    DrawImpactMarks(camX, camY);
}

// Converts durability into an 80-pixel bar. 300 of 400 gives 60, and durability above the grab
// value clamps to 80.
int HeldItemBarTarget(int durability, int durabilityAtGrab)
{
    // A source unit without a maximum gives no share: the bar reads full while any durability is left.
    if (durabilityAtGrab <= 0) return durability > 0 ? 80 : 0;
    return std::clamp(TruncToInt(double(durability) / durabilityAtGrab * 80.0), 0, 80);
}

// While something is held the counter climbs to 30. On release it drops straight to 12 and then
// counts down to 0, and a pause freezes it. The half-height c grows 4 per step up to 48, reached
// at counter 12.
void DrawHeldItemPanel()
{
    UnitRecord& h = gHeldItem;
    const bool advancing = !gPaused;
    if (advancing) {
        if (h.alive) {
            if (gHeldItemPanelCounter < 30) ++gHeldItemPanelCounter;
        } else if (gHeldItemPanelCounter > 12) {
            gHeldItemPanelCounter = 12;
        } else if (gHeldItemPanelCounter > 0) {
            --gHeldItemPanelCounter;
        }
    }
    const int counter = gHeldItemPanelCounter;
    if (counter == 0) return;
    const int c = 4 * std::min(counter, 12);
    const uint32_t green = KitPackColor(0, 255, 0);
    KitDrawBox(708, 243 - c / 10, 792, 243 + c / 10, green, 0);
    KitDrawBox(710, 300 - c, 790, 300 + c, KitPackColor(0, 0, 0), 1);
    KitDrawBox(708, 298 - c, 792, 302 + c, green, 0);
    // The card and the bar only show from counter 13. The bar's drawn width eases 1 pixel per
    // unpaused frame toward its target and turns pale yellow while falling.
    if (counter >= 13 && h.alive) {
        DrawHeldItemCard(0, 300, 750, 0);
        const int target = HeldItemBarTarget(h.hitPoints, h.typeValue);
        const bool falling = h.flaresOut > target;
        if (advancing) {
            if (h.flaresOut < target) ++h.flaresOut;
            else if (falling) --h.flaresOut;
        }
        KitDrawBox(710, 240, 710 + std::max(1, int(h.flaresOut)), 245,
                   falling ? KitPackColor(255, 255, 170) : green, 1);
    }
    // While opening, two random scan lines and a white wash fade out at alpha (30 - counter)·4;
    // counter 13 gives 68.
    if (counter < 30) {
        const int y1 = 300 - c + KitGetRandom(std::max(0, 2 * c));
        const int y2 = 300 - c + KitGetRandom(std::max(0, 2 * c));
        KitDrawLine(710, y1, 790, y1, KitPackColor(255, 255, 255));
        KitDrawLine(710, y2, 790, y2, KitPackColor(170, 170, 170));
        KitSetDrawBlendMode(BlendModeAlpha, (30 - counter) * 4);
        KitDrawBox(710, 300 - c, 790, 300 + c, KitPackColor(255, 255, 255), 1);
        KitSetDrawBlendMode(BlendModeNone, 0);
    }
}

// Shows for the first 90 frames held. Over the first 15 the box shrinks linearly from half-size
// 200 by 150, so frame 14 gives 95 by 71.25. After that it blinks at 80 by 60, hidden on frames
// where stateTimer mod 4 is below 2.
void DrawGrabHighlight()
{
    const UnitRecord& h = gHeldItem;
    if (!h.alive || h.stateTimer > 90) return;
    double hw = 80.0, hh = 60.0;
    if (h.stateTimer < 15) {
        hw = 200.0 - 7.5 * h.stateTimer;
        hh = 150.0 - 5.625 * h.stateTimer;
    } else if (h.stateTimer % 4 < 2) {
        return;
    }
    const int x = ZoomScreenX(h.screenX);
    const int y = ZoomScreenY(h.screenY);
    KitDrawBox(x - TruncToInt(hw), y - TruncToInt(hh), x + TruncToInt(hw), y + TruncToInt(hh),
               KitPackColor(255, 255, 255), 0);
}
