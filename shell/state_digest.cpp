// The field tables of the state digest: one per pool of records, and the lists of single globals, grouped
// by the module that owns them. Handles of loaded images, sounds, fonts and models are not game state (a
// reload gives new numbers), and neither is raw input nor the replay buffer, which holds input, nor the
// pause screen's own clock (gPauseFrames), which a pause restarts and only the pause reads. The full map's
// counts (gFullMapFrames, gFullMapOpen, gFullMapBlink) and the radar's field blink (gOutsideFieldFrames) are
// left out too: they follow the full-map key, which replays do not record, and only drawing reads them.
#include "shell/state_digest.h"

#include "fx/effects.h"
#include "player/player.h"
#include "shell/shell.h"
#include "stage/stage.h"
#include "story/story.h"
#include "units/units.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace {

// The element types a listed field may have. Each kind fixes how many bytes one element takes
// (KindSize) and how a difference line prints it (FormatValue).
enum class DigestKind : uint8_t { I8, U8, I16, U16, I32, U32, F64 };

// Picks the kind from a field's element type at compile time, so a table entry cannot disagree
// with the member it names. Signedness matters only for printing; the hash and the snapshot copy
// raw bytes either way. A bool counts as U8. A double is the one floating type accepted. A float,
// a pointer, a 64-bit integer or any four-byte non-integral type stops the build at the
// static_assert.
template <typename T>
constexpr DigestKind KindOf()
{
    using U = std::remove_cv_t<T>;
    // Tested before the size checks, because an eight-byte double would otherwise fall to the last
    // branch and fail its assertion.
    if constexpr (std::is_same_v<U, double>) return DigestKind::F64;
    else if constexpr (sizeof(U) == 1) return std::is_signed_v<U> ? DigestKind::I8 : DigestKind::U8;
    else if constexpr (sizeof(U) == 2) return std::is_signed_v<U> ? DigestKind::I16 : DigestKind::U16;
    else {
        static_assert(sizeof(U) == 4 && std::is_integral_v<U>, "a digest field is an 8..32-bit integer or a double");
        return std::is_signed_v<U> ? DigestKind::I32 : DigestKind::U32;
    }
}

// Bytes per element of a kind. A field's byte length is this times its count. The snapshot layout,
// the digest masks and the restore walk all measure fields with it, so the three always agree on
// where a field ends.
constexpr size_t KindSize(DigestKind kind)
{
    switch (kind) {
    case DigestKind::I8: case DigestKind::U8: return 1;
    case DigestKind::I16: case DigestKind::U16: return 2;
    case DigestKind::I32: case DigestKind::U32: return 4;
    case DigestKind::F64: return 8;
    }
    // Reached only by a value outside the enumerators; it keeps every path of the function
    // returning.
    return 0;
}

// A field of a record (or a whole single global when the offset is 0 and the pool has one record).
struct DigestField {
    // The member's spelling as written in the table, from the stringized macro argument; it is
    // used only to label differences.
    const char* name;
    // Byte offset of the member inside one record, from offsetof. DigestSteps marks the listed
    // bytes starting here.
    size_t offset;
    // Kind of one element, after every array extent of the member is stripped.
    DigestKind kind;
    // For a two-dimensional member this is the product of both extents, because the macro divides
    // the member's whole size by its innermost element's size; a plain value gives 1.
    uint32_t count; // elements of an array field
};

// A pool of records with a field table, or a single global (no table: fieldCount elements of kind).
struct DigestPool {
    // The variable's spelling. StateDigestPoolName returns it, and it leads every difference
    // label.
    const char* name;
    // Address of the variable itself. Every pool is a global at a fixed address, which is why
    // DigestSteps may keep this pointer from its first call on.
    const void* base;
    // Size of one record, that is, of the innermost array element; 0 for a single global, which is
    // read as a plain run of bytes.
    size_t stride;
    // Every element of the array, all extents multiplied, or 1 for a plain struct or a single
    // global.
    int records;
    // The field table, or null for a single global. ForEachField and DigestSteps both branch on
    // this pointer.
    const DigestField* fields;
    // For a pool, the number of table entries; for a single global, its element count (1 for a
    // scalar).
    int fieldCount;
    // Element kind of a single global. A pool's fields carry their own kinds, so VQ_POOL fills in
    // U8 here and nothing reads it.
    DigestKind kind;
};

// Builds one table entry from a record type and a member name. The name is stringized, the offset
// comes from offsetof, and remove_all_extents gives the element type for both the kind and the
// element count. For a member declared double history[32] the entry gets kind F64 and count 32.
#define VQ_FIELD(Record, member)                                                                                   \
    DigestField                                                                                                    \
    {                                                                                                              \
        #member, offsetof(Record, member), KindOf<std::remove_all_extents_t<decltype(Record::member)>>(),          \
            uint32_t(sizeof(Record::member) / sizeof(std::remove_all_extents_t<decltype(Record::member)>))         \
    }

// A single global (or a global array of plain values) as a pool of one record with one field.
#define VQ_GLOBAL(var)                                                                                             \
    DigestPool                                                                                                     \
    {                                                                                                              \
        #var, &var, 0, 1, nullptr, int(sizeof(var) / sizeof(std::remove_all_extents_t<decltype(var)>)),            \
            KindOf<std::remove_all_extents_t<decltype(var)>>()                                                     \
    }

// Builds a pool from a global array of records and its field table. The table must be a real
// array, not a pointer, since its entry count is taken from sizeof. A plain struct global such as
// gPlayer or gCameraPan becomes a pool of one record, because remove_all_extents leaves a
// non-array type unchanged.
#define VQ_POOL(var, fields)                                                                                       \
    DigestPool                                                                                                     \
    {                                                                                                              \
        #var, &var, sizeof(std::remove_all_extents_t<decltype(var)>),                                              \
            int(sizeof(var) / sizeof(std::remove_all_extents_t<decltype(var)>)), fields,                           \
            int(sizeof(fields) / sizeof(fields[0])), DigestKind::U8                                                \
    }

// The event scene's view snapshot, pan, model and recorded clicks.
const DigestField kEventSnapshotFields[] = {
    VQ_FIELD(EventSnapshot, zoom), VQ_FIELD(EventSnapshot, centreX), VQ_FIELD(EventSnapshot, centreY),
    VQ_FIELD(EventSnapshot, farScrollX), VQ_FIELD(EventSnapshot, farScrollY), VQ_FIELD(EventSnapshot, pushFrames),
};
// gCameraPan is one struct, so this table is read once. Like the other event structs here,
// BeginStage resets it through ClearEventLeftovers at every stage start.
const DigestField kCameraPanFields[] = {VQ_FIELD(CameraPan, x), VQ_FIELD(CameraPan, y)};
const DigestField kEventModelFields[] = {
    VQ_FIELD(EventModel, x), VQ_FIELD(EventModel, y), VQ_FIELD(EventModel, spinA),
    VQ_FIELD(EventModel, spinB), VQ_FIELD(EventModel, drawA), VQ_FIELD(EventModel, drawB),
};
// Each member is taken whole, every element of an array member, whatever count holds at the time.
// Entries past the used ones therefore still enter the digest, which is why these structs are
// reset to empty at a stage start.
const DigestField kEventClickLogFields[] = {VQ_FIELD(EventClickLog, count), VQ_FIELD(EventClickLog, frames)};
const DigestField kEventClickWordsFields[] = {
    VQ_FIELD(EventClickWords, count), VQ_FIELD(EventClickWords, next), VQ_FIELD(EventClickWords, words)};

// Shared by gUnits, gHeldItem and gThrownObjects, all UnitRecord pools. A member added here is
// digested, captured and restored for all three, and every snapshot taken before the change stops
// matching in size.
const DigestField kUnitFields[] = {
    VQ_FIELD(UnitRecord, stateTimer), VQ_FIELD(UnitRecord, typeParam), VQ_FIELD(UnitRecord, wreckCarryKind),
    VQ_FIELD(UnitRecord, auxTimer), VQ_FIELD(UnitRecord, typeValue), VQ_FIELD(UnitRecord, screenX),
    VQ_FIELD(UnitRecord, screenY), VQ_FIELD(UnitRecord, scoreValue), VQ_FIELD(UnitRecord, hitPoints),
    VQ_FIELD(UnitRecord, maxHitPoints), VQ_FIELD(UnitRecord, deathCause), VQ_FIELD(UnitRecord, slotClass),
    VQ_FIELD(UnitRecord, drawLayer), VQ_FIELD(UnitRecord, missilesInFlight), VQ_FIELD(UnitRecord, routeIndex),
    VQ_FIELD(UnitRecord, waypointIndex), VQ_FIELD(UnitRecord, sizeClass), VQ_FIELD(UnitRecord, coinDropCode),
    VQ_FIELD(UnitRecord, pilotIndex), VQ_FIELD(UnitRecord, hitFlash), VQ_FIELD(UnitRecord, armourPercent),
    VQ_FIELD(UnitRecord, chainFlag), VQ_FIELD(UnitRecord, scoresWhenDamaged),
    VQ_FIELD(UnitRecord, missileLaunchTimer), VQ_FIELD(UnitRecord, aiCounter), VQ_FIELD(UnitRecord, animState),
    VQ_FIELD(UnitRecord, parentUnit), VQ_FIELD(UnitRecord, followUnit), VQ_FIELD(UnitRecord, lockOnCount),
    VQ_FIELD(UnitRecord, shipPartIndex), VQ_FIELD(UnitRecord, targetable), VQ_FIELD(UnitRecord, damageToShipPart),
    VQ_FIELD(UnitRecord, spawnMark), VQ_FIELD(UnitRecord, historyEnabled), VQ_FIELD(UnitRecord, countdownA),
    VQ_FIELD(UnitRecord, flaresOut), VQ_FIELD(UnitRecord, worldX), VQ_FIELD(UnitRecord, worldY),
    VQ_FIELD(UnitRecord, heading), VQ_FIELD(UnitRecord, turnRate), VQ_FIELD(UnitRecord, speed),
    VQ_FIELD(UnitRecord, homeX), VQ_FIELD(UnitRecord, homeY), VQ_FIELD(UnitRecord, velocityX),
    VQ_FIELD(UnitRecord, velocityY), VQ_FIELD(UnitRecord, steerTargetX), VQ_FIELD(UnitRecord, steerTargetY),
    VQ_FIELD(UnitRecord, typeDouble), VQ_FIELD(UnitRecord, historyX), VQ_FIELD(UnitRecord, historyY),
    VQ_FIELD(UnitRecord, historyHeading), VQ_FIELD(UnitRecord, onScreen), VQ_FIELD(UnitRecord, alive),
    VQ_FIELD(UnitRecord, deathMarker), VQ_FIELD(UnitRecord, drawKind), VQ_FIELD(UnitRecord, behaviourType),
    VQ_FIELD(UnitRecord, variant), VQ_FIELD(UnitRecord, countdownB), VQ_FIELD(UnitRecord, kindFlag),
    VQ_FIELD(UnitRecord, targetClass), VQ_FIELD(UnitRecord, groupFlag),
};

// The order of a table's entries sets where each member's bytes sit in a snapshot. If two members
// of the same size are swapped, the snapshot keeps its length, so an older snapshot would still
// restore, with the two values exchanged.
const DigestField kTailFields[] = {
    VQ_FIELD(SegmentedTail, ownerUnit), VQ_FIELD(SegmentedTail, x), VQ_FIELD(SegmentedTail, y),
    VQ_FIELD(SegmentedTail, heading), VQ_FIELD(SegmentedTail, turnRate), VQ_FIELD(SegmentedTail, stepLength),
    VQ_FIELD(SegmentedTail, tailX), VQ_FIELD(SegmentedTail, tailY), VQ_FIELD(SegmentedTail, tailHeading),
    VQ_FIELD(SegmentedTail, active), VQ_FIELD(SegmentedTail, alpha),
};

const DigestField kShipPartFields[] = {
    VQ_FIELD(ShipPartRecord, screenX), VQ_FIELD(ShipPartRecord, screenY), VQ_FIELD(ShipPartRecord, hitPoints),
    VQ_FIELD(ShipPartRecord, worldX), VQ_FIELD(ShipPartRecord, worldY), VQ_FIELD(ShipPartRecord, ownerUnit),
    VQ_FIELD(ShipPartRecord, hittable), VQ_FIELD(ShipPartRecord, partKind), VQ_FIELD(ShipPartRecord, onScreen),
    VQ_FIELD(ShipPartRecord, removeCountdown), VQ_FIELD(ShipPartRecord, coinCount),
    VQ_FIELD(ShipPartRecord, coinCode),
};

const DigestField kRadarMarkerFields[] = {
    VQ_FIELD(RadarMarker, markerKind), VQ_FIELD(RadarMarker, unit), VQ_FIELD(RadarMarker, value),
};

// A PilotRecord member not named here is invisible to these checks. Two runs that differ only in
// it give the same digest, and a restore leaves it as it was.
const DigestField kPilotFields[] = {
    VQ_FIELD(PilotRecord, steer), VQ_FIELD(PilotRecord, swingBaseAngle), VQ_FIELD(PilotRecord, auxValue),
    VQ_FIELD(PilotRecord, poseCode), VQ_FIELD(PilotRecord, pilotKind), VQ_FIELD(PilotRecord, recoilTimer),
    VQ_FIELD(PilotRecord, countdown), VQ_FIELD(PilotRecord, spriteSide), VQ_FIELD(PilotRecord, blinkMode),
    VQ_FIELD(PilotRecord, missileTheftMark), VQ_FIELD(PilotRecord, bladeActive), VQ_FIELD(PilotRecord, dodgeSide),
    VQ_FIELD(PilotRecord, barrierRegenDelay), VQ_FIELD(PilotRecord, barrierBreaks),
    VQ_FIELD(PilotRecord, meleeArmed), VQ_FIELD(PilotRecord, dashTrailTimer), VQ_FIELD(PilotRecord, bladeSweep),
    VQ_FIELD(PilotRecord, bladeReach), VQ_FIELD(PilotRecord, flashTimer), VQ_FIELD(PilotRecord, rivalId),
    VQ_FIELD(PilotRecord, swingTimer), VQ_FIELD(PilotRecord, pilotParam), VQ_FIELD(PilotRecord, ownerUnit),
    VQ_FIELD(PilotRecord, bindHitPoints), VQ_FIELD(PilotRecord, hitPoints), VQ_FIELD(PilotRecord, maxHitPoints),
    VQ_FIELD(PilotRecord, chargeTimer),
};

const DigestField kDashMarkFields[] = {
    VQ_FIELD(DashMark, life), VQ_FIELD(DashMark, markKind), VQ_FIELD(DashMark, worldX), VQ_FIELD(DashMark, worldY),
};

const DigestField kKnockbackFields[] = {
    VQ_FIELD(UnitKnockback, pushX), VQ_FIELD(UnitKnockback, pushY), VQ_FIELD(UnitKnockback, unit),
    VQ_FIELD(UnitKnockback, framesLeft),
};

// Read as the single record of gPlayer, a plain PlayerPose global.
const DigestField kPoseFields[] = {
    VQ_FIELD(PlayerPose, screenX), VQ_FIELD(PlayerPose, screenY), VQ_FIELD(PlayerPose, facing),
    VQ_FIELD(PlayerPose, worldX), VQ_FIELD(PlayerPose, worldY),
};

// Shared by three pools of KnockbackStep records: gPlayerKnockback, gShieldRecoil and gShieldPush.
const DigestField kKnockbackStepFields[] = {
    VQ_FIELD(KnockbackStep, stepX), VQ_FIELD(KnockbackStep, stepY), VQ_FIELD(KnockbackStep, frames),
};

const DigestField kMarkerFields[] = {
    VQ_FIELD(MarkerSlot, unit), VQ_FIELD(MarkerSlot, kind), VQ_FIELD(MarkerSlot, x), VQ_FIELD(MarkerSlot, y),
    VQ_FIELD(MarkerSlot, angle),
};

// Lock-on, missile power and the aim's health bars.
const DigestField kLockOnEntryFields[] = {
    VQ_FIELD(LockOnEntry, unit), VQ_FIELD(LockOnEntry, aux), VQ_FIELD(LockOnEntry, flag),
};
const DigestField kLockMarkFields[] = {
    VQ_FIELD(LockMark, timer), VQ_FIELD(LockMark, x), VQ_FIELD(LockMark, y),
};
const DigestField kUnitHealthBarFields[] = {
    VQ_FIELD(UnitHealthBar, timer), VQ_FIELD(UnitHealthBar, unit),
};
const DigestField kUnitCaptionFields[] = {
    VQ_FIELD(UnitCaption, captionUnit), VQ_FIELD(UnitCaption, captionY), VQ_FIELD(UnitCaption, captionTimer),
    VQ_FIELD(UnitCaption, captionActive),
};

const DigestField kShieldFields[] = {
    VQ_FIELD(ShieldRecord, characterIndex), VQ_FIELD(ShieldRecord, screenX), VQ_FIELD(ShieldRecord, screenY),
    VQ_FIELD(ShieldRecord, angle), VQ_FIELD(ShieldRecord, worldX), VQ_FIELD(ShieldRecord, worldY),
    VQ_FIELD(ShieldRecord, anchorX), VQ_FIELD(ShieldRecord, anchorY), VQ_FIELD(ShieldRecord, anchorAngle),
};

const DigestField kShieldTargetFields[] = {
    VQ_FIELD(ShieldTarget, x), VQ_FIELD(ShieldTarget, y), VQ_FIELD(ShieldTarget, aimAngle),
    VQ_FIELD(ShieldTarget, aimHold),
};

const DigestField kHitCircleFields[] = {
    VQ_FIELD(ShieldHitCircle, x), VQ_FIELD(ShieldHitCircle, y), VQ_FIELD(ShieldHitCircle, radius),
};

const DigestField kBladeTrailFields[] = {
    VQ_FIELD(BladeTrailPoint, x), VQ_FIELD(BladeTrailPoint, y), VQ_FIELD(BladeTrailPoint, life),
};

// The digest reads fields by their byte offsets, so it does not depend on the order of these
// entries; only the snapshot's layout follows that order.
const DigestField kSlashQuadFields[] = {
    VQ_FIELD(SlashQuad, life),       VQ_FIELD(SlashQuad, active),  VQ_FIELD(SlashQuad, quadKind),
    VQ_FIELD(SlashQuad, originX),    VQ_FIELD(SlashQuad, originY), VQ_FIELD(SlashQuad, spreadRate),
    VQ_FIELD(SlashQuad, corners),    VQ_FIELD(SlashQuad, dirCos),  VQ_FIELD(SlashQuad, dirSin),
    VQ_FIELD(SlashQuad, normalCos),  VQ_FIELD(SlashQuad, normalSin),
};

const DigestField kWingTrailFields[] = {
    VQ_FIELD(WingTrailEntry, x), VQ_FIELD(WingTrailEntry, y), VQ_FIELD(WingTrailEntry, value),
    VQ_FIELD(WingTrailEntry, life), VQ_FIELD(WingTrailEntry, glow),
};

const DigestField kPlayerMissileFields[] = {
    VQ_FIELD(PlayerMissile, target), VQ_FIELD(PlayerMissile, age), VQ_FIELD(PlayerMissile, hitAge),
    VQ_FIELD(PlayerMissile, state), VQ_FIELD(PlayerMissile, phase), VQ_FIELD(PlayerMissile, launchStyle),
    VQ_FIELD(PlayerMissile, fizzle), VQ_FIELD(PlayerMissile, stuckX), VQ_FIELD(PlayerMissile, stuckY),
    VQ_FIELD(PlayerMissile, power), VQ_FIELD(PlayerMissile, delay), VQ_FIELD(PlayerMissile, launchTimer),
    VQ_FIELD(PlayerMissile, fromShield), VQ_FIELD(PlayerMissile, itemCode), VQ_FIELD(PlayerMissile, itemFlag),
    VQ_FIELD(PlayerMissile, farFrames), VQ_FIELD(PlayerMissile, angle), VQ_FIELD(PlayerMissile, turnRate),
    VQ_FIELD(PlayerMissile, x), VQ_FIELD(PlayerMissile, y), VQ_FIELD(PlayerMissile, targetPrevX),
    VQ_FIELD(PlayerMissile, targetPrevY), VQ_FIELD(PlayerMissile, speed), VQ_FIELD(PlayerMissile, trailX),
    VQ_FIELD(PlayerMissile, trailY), VQ_FIELD(PlayerMissile, trailAngle),
};

// The guns' shots and their tracer ribbons (the ribbon's image handle is left out: a reload renumbers it).
const DigestField kPlayerShotFields[] = {
    VQ_FIELD(PlayerShot, x), VQ_FIELD(PlayerShot, y), VQ_FIELD(PlayerShot, angle), VQ_FIELD(PlayerShot, velocityX),
    VQ_FIELD(PlayerShot, velocityY), VQ_FIELD(PlayerShot, dirCos), VQ_FIELD(PlayerShot, dirSin),
    VQ_FIELD(PlayerShot, screenX), VQ_FIELD(PlayerShot, screenY), VQ_FIELD(PlayerShot, slot),
    VQ_FIELD(PlayerShot, active), VQ_FIELD(PlayerShot, pivotX), VQ_FIELD(PlayerShot, pivotY),
    VQ_FIELD(PlayerShot, travel), VQ_FIELD(PlayerShot, falloff),
};
const DigestField kShotRibbonFields[] = {
    VQ_FIELD(ShotRibbon, timer), VQ_FIELD(ShotRibbon, active), VQ_FIELD(ShotRibbon, fadeSteps),
    VQ_FIELD(ShotRibbon, originX), VQ_FIELD(ShotRibbon, originY), VQ_FIELD(ShotRibbon, points),
    VQ_FIELD(ShotRibbon, dirCos), VQ_FIELD(ShotRibbon, dirSin), VQ_FIELD(ShotRibbon, normalCos),
    VQ_FIELD(ShotRibbon, normalSin),
};

const DigestField kUnitArrowFields[] = {
    VQ_FIELD(UnitArrow, x), VQ_FIELD(UnitArrow, y), VQ_FIELD(UnitArrow, unit), VQ_FIELD(UnitArrow, offScreen),
    VQ_FIELD(UnitArrow, angle),
};

const DigestField kDarkZoneFields[] = {
    VQ_FIELD(DarkZone, radius), VQ_FIELD(DarkZone, coreProp), VQ_FIELD(DarkZone, worldX),
    VQ_FIELD(DarkZone, worldY), VQ_FIELD(DarkZone, zoneScale), VQ_FIELD(DarkZone, mapScale),
    VQ_FIELD(DarkZone, zoneKind), VQ_FIELD(DarkZone, visible),
};

// A member listed twice would be carried twice in a snapshot but would leave the digest unchanged,
// since the digest only marks which bytes count.
const DigestField kEffectFields[] = {
    VQ_FIELD(EffectSlot, screenX), VQ_FIELD(EffectSlot, screenY), VQ_FIELD(EffectSlot, timer),
    VQ_FIELD(EffectSlot, paramA), VQ_FIELD(EffectSlot, paramB), VQ_FIELD(EffectSlot, frame),
    VQ_FIELD(EffectSlot, angle), VQ_FIELD(EffectSlot, scale), VQ_FIELD(EffectSlot, worldX),
    VQ_FIELD(EffectSlot, worldY), VQ_FIELD(EffectSlot, alphaParam), VQ_FIELD(EffectSlot, subKind),
    VQ_FIELD(EffectSlot, effectType),
};

const DigestField kEnemyMissileFields[] = {
    VQ_FIELD(EnemyMissile, worldX), VQ_FIELD(EnemyMissile, worldY), VQ_FIELD(EnemyMissile, heading),
    VQ_FIELD(EnemyMissile, speedParam), VQ_FIELD(EnemyMissile, velocityX), VQ_FIELD(EnemyMissile, velocityY),
    VQ_FIELD(EnemyMissile, targetAngle), VQ_FIELD(EnemyMissile, screenX), VQ_FIELD(EnemyMissile, screenY),
    VQ_FIELD(EnemyMissile, launcherUnit), VQ_FIELD(EnemyMissile, playerDistSq), VQ_FIELD(EnemyMissile, lifeFrames),
    VQ_FIELD(EnemyMissile, guidance), VQ_FIELD(EnemyMissile, hitPoints), VQ_FIELD(EnemyMissile, variant),
    VQ_FIELD(EnemyMissile, killed), VQ_FIELD(EnemyMissile, uncounted), VQ_FIELD(EnemyMissile, timed),
    VQ_FIELD(EnemyMissile, decayCounter), VQ_FIELD(EnemyMissile, active), VQ_FIELD(EnemyMissile, onScreen),
    VQ_FIELD(EnemyMissile, launchKind), VQ_FIELD(EnemyMissile, pairIndex), VQ_FIELD(EnemyMissile, missCounter),
    VQ_FIELD(EnemyMissile, straightCounter), VQ_FIELD(EnemyMissile, scoreKind),
};

// Flares and pellets.
const DigestField kFlareFields[] = {
    VQ_FIELD(Flare, worldX), VQ_FIELD(Flare, worldY), VQ_FIELD(Flare, velocityX), VQ_FIELD(Flare, velocityY),
    VQ_FIELD(Flare, ownerUnit), VQ_FIELD(Flare, age), VQ_FIELD(Flare, active),
};

const DigestField kPelletFields[] = {
    VQ_FIELD(Pellet, worldX), VQ_FIELD(Pellet, worldY), VQ_FIELD(Pellet, velocityX), VQ_FIELD(Pellet, velocityY),
    VQ_FIELD(Pellet, active),
};

const DigestField kEnemyBulletFields[] = {
    VQ_FIELD(EnemyBullet, active), VQ_FIELD(EnemyBullet, screenX), VQ_FIELD(EnemyBullet, screenY),
    VQ_FIELD(EnemyBullet, age), VQ_FIELD(EnemyBullet, worldX), VQ_FIELD(EnemyBullet, worldY),
    VQ_FIELD(EnemyBullet, angle), VQ_FIELD(EnemyBullet, velocityX), VQ_FIELD(EnemyBullet, velocityY),
};

const DigestField kFlakFields[] = {
    VQ_FIELD(FlakShell, proximityFuse), VQ_FIELD(FlakShell, state), VQ_FIELD(FlakShell, onScreen),
    VQ_FIELD(FlakShell, kind), VQ_FIELD(FlakShell, screenX), VQ_FIELD(FlakShell, screenY), VQ_FIELD(FlakShell, fuse),
    VQ_FIELD(FlakShell, worldX), VQ_FIELD(FlakShell, worldY), VQ_FIELD(FlakShell, angle),
    VQ_FIELD(FlakShell, velocityX), VQ_FIELD(FlakShell, velocityY),
};

const DigestField kFastBulletFields[] = {
    VQ_FIELD(FastBullet, active), VQ_FIELD(FastBullet, screenX), VQ_FIELD(FastBullet, screenY),
    VQ_FIELD(FastBullet, life), VQ_FIELD(FastBullet, worldX), VQ_FIELD(FastBullet, worldY),
    VQ_FIELD(FastBullet, angle), VQ_FIELD(FastBullet, velocityX), VQ_FIELD(FastBullet, velocityY),
};

const DigestField kBulletStreakFields[] = {
    VQ_FIELD(BulletStreak, growCounter), VQ_FIELD(BulletStreak, fade), VQ_FIELD(BulletStreak, headX),
    VQ_FIELD(BulletStreak, headY), VQ_FIELD(BulletStreak, speed), VQ_FIELD(BulletStreak, tailAX),
    VQ_FIELD(BulletStreak, tailAY), VQ_FIELD(BulletStreak, tailBX), VQ_FIELD(BulletStreak, tailBY),
    VQ_FIELD(BulletStreak, dirCos), VQ_FIELD(BulletStreak, dirSin), VQ_FIELD(BulletStreak, normalCos),
    VQ_FIELD(BulletStreak, normalSin),
};

const DigestField kUnitLaserFields[] = {
    VQ_FIELD(UnitLaser, colour), VQ_FIELD(UnitLaser, state), VQ_FIELD(UnitLaser, ownerUnit),
    VQ_FIELD(UnitLaser, beamView), VQ_FIELD(UnitLaser, flashStage), VQ_FIELD(UnitLaser, intensity),
    VQ_FIELD(UnitLaser, screenX), VQ_FIELD(UnitLaser, screenY), VQ_FIELD(UnitLaser, timer),
    VQ_FIELD(UnitLaser, muzzleOffset), VQ_FIELD(UnitLaser, muzzleX), VQ_FIELD(UnitLaser, muzzleY),
    VQ_FIELD(UnitLaser, angle), VQ_FIELD(UnitLaser, nearX), VQ_FIELD(UnitLaser, nearY),
};

const DigestField kLightningFields[] = {
    VQ_FIELD(LightningBolt, x1), VQ_FIELD(LightningBolt, y1), VQ_FIELD(LightningBolt, x2),
    VQ_FIELD(LightningBolt, y2), VQ_FIELD(LightningBolt, m1x), VQ_FIELD(LightningBolt, m1y),
    VQ_FIELD(LightningBolt, m2x), VQ_FIELD(LightningBolt, m2y), VQ_FIELD(LightningBolt, m3x),
    VQ_FIELD(LightningBolt, m3y), VQ_FIELD(LightningBolt, amplitude), VQ_FIELD(LightningBolt, life),
};

// Sparks, fragments and paper scraps (a spark's image is a handle, left out).
const DigestField kSparkFields[] = {
    VQ_FIELD(Spark, screenX), VQ_FIELD(Spark, screenY), VQ_FIELD(Spark, worldX), VQ_FIELD(Spark, worldY),
    VQ_FIELD(Spark, direction), VQ_FIELD(Spark, active), VQ_FIELD(Spark, age), VQ_FIELD(Spark, life),
};
const DigestField kFragmentFields[] = {
    VQ_FIELD(Fragment, screenX), VQ_FIELD(Fragment, screenY), VQ_FIELD(Fragment, age), VQ_FIELD(Fragment, scale),
    VQ_FIELD(Fragment, worldX), VQ_FIELD(Fragment, worldY), VQ_FIELD(Fragment, active), VQ_FIELD(Fragment, kind),
};
const DigestField kPaperScrapFields[] = {
    VQ_FIELD(PaperScrap, kind), VQ_FIELD(PaperScrap, spin), VQ_FIELD(PaperScrap, angle), VQ_FIELD(PaperScrap, speed),
    VQ_FIELD(PaperScrap, worldX), VQ_FIELD(PaperScrap, worldY), VQ_FIELD(PaperScrap, life),
};

// Coins, sparkles, ring bursts, small flares, drifting particles, ring explosions, particles and smoke puffs.
const DigestField kCoinFields[] = {
    VQ_FIELD(Coin, screenX), VQ_FIELD(Coin, screenY), VQ_FIELD(Coin, healing), VQ_FIELD(Coin, animFrame),
    VQ_FIELD(Coin, animTick), VQ_FIELD(Coin, kind), VQ_FIELD(Coin, phase), VQ_FIELD(Coin, active),
    VQ_FIELD(Coin, motion), VQ_FIELD(Coin, worldX), VQ_FIELD(Coin, worldY), VQ_FIELD(Coin, velocityX),
    VQ_FIELD(Coin, velocityY), VQ_FIELD(Coin, scale),
};
const DigestField kSparkleFields[] = {
    VQ_FIELD(Sparkle, life), VQ_FIELD(Sparkle, moving), VQ_FIELD(Sparkle, worldX), VQ_FIELD(Sparkle, worldY),
    VQ_FIELD(Sparkle, angle),
};
const DigestField kRingBurstFields[] = {
    VQ_FIELD(RingBurst, active), VQ_FIELD(RingBurst, timer), VQ_FIELD(RingBurst, angleBase),
    VQ_FIELD(RingBurst, chipX), VQ_FIELD(RingBurst, chipY), VQ_FIELD(RingBurst, chipDirX),
    VQ_FIELD(RingBurst, chipDirY),
};
const DigestField kSmallFlareFields[] = {
    VQ_FIELD(SmallFlare, angle), VQ_FIELD(SmallFlare, worldX), VQ_FIELD(SmallFlare, worldY),
    VQ_FIELD(SmallFlare, life), VQ_FIELD(SmallFlare, kind), VQ_FIELD(SmallFlare, pivotX),
};
const DigestField kDriftParticleFields[] = {
    VQ_FIELD(DriftParticle, strength), VQ_FIELD(DriftParticle, worldX), VQ_FIELD(DriftParticle, worldY),
    VQ_FIELD(DriftParticle, angle),
};
const DigestField kRingExplosionFields[] = {
    VQ_FIELD(RingExplosion, active), VQ_FIELD(RingExplosion, timer), VQ_FIELD(RingExplosion, imageCell),
    VQ_FIELD(RingExplosion, worldX), VQ_FIELD(RingExplosion, worldY), VQ_FIELD(RingExplosion, angle),
    VQ_FIELD(RingExplosion, cornerAX), VQ_FIELD(RingExplosion, cornerAY), VQ_FIELD(RingExplosion, cornerBX),
    VQ_FIELD(RingExplosion, cornerBY), VQ_FIELD(RingExplosion, tipX), VQ_FIELD(RingExplosion, tipY),
    VQ_FIELD(RingExplosion, dirX), VQ_FIELD(RingExplosion, dirY), VQ_FIELD(RingExplosion, sideX),
    VQ_FIELD(RingExplosion, sideY),
};
// Shards, ray explosions and soul fires.
const DigestField kShardFields[] = {
    VQ_FIELD(Shard, speed), VQ_FIELD(Shard, velocityX), VQ_FIELD(Shard, velocityY), VQ_FIELD(Shard, drift),
    VQ_FIELD(Shard, driftAngle), VQ_FIELD(Shard, halfWidth), VQ_FIELD(Shard, trailAngle), VQ_FIELD(Shard, trailX),
    VQ_FIELD(Shard, trailY), VQ_FIELD(Shard, alpha), VQ_FIELD(Shard, kind), VQ_FIELD(Shard, life),
};
const DigestField kRayExplosionFields[] = {
    VQ_FIELD(RayExplosion, timer), VQ_FIELD(RayExplosion, kind), VQ_FIELD(RayExplosion, pieceX),
    VQ_FIELD(RayExplosion, pieceY), VQ_FIELD(RayExplosion, pieceDirX), VQ_FIELD(RayExplosion, pieceDirY),
};
const DigestField kSoulFireFields[] = {
    VQ_FIELD(SoulFire, age), VQ_FIELD(SoulFire, baseScale), VQ_FIELD(SoulFire, flickerScale),
    VQ_FIELD(SoulFire, worldX), VQ_FIELD(SoulFire, worldY), VQ_FIELD(SoulFire, layer), VQ_FIELD(SoulFire, frame),
    VQ_FIELD(SoulFire, kind), VQ_FIELD(SoulFire, link), VQ_FIELD(SoulFire, colour), VQ_FIELD(SoulFire, alphaPercent),
};
// Shared by gParticles and gSmokeTrails, both pools of Particle records.
const DigestField kParticleFields[] = {
    VQ_FIELD(Particle, screenX), VQ_FIELD(Particle, screenY), VQ_FIELD(Particle, worldX),
    VQ_FIELD(Particle, worldY), VQ_FIELD(Particle, row), VQ_FIELD(Particle, blendClass), VQ_FIELD(Particle, life),
    VQ_FIELD(Particle, frame), VQ_FIELD(Particle, alphaLevel), VQ_FIELD(Particle, size),
    VQ_FIELD(Particle, growth),
};
const DigestField kMenuParticleFields[] = {
    VQ_FIELD(MenuParticle, screenX), VQ_FIELD(MenuParticle, screenY), VQ_FIELD(MenuParticle, targetX),
    VQ_FIELD(MenuParticle, targetY), VQ_FIELD(MenuParticle, worldX), VQ_FIELD(MenuParticle, worldY),
    VQ_FIELD(MenuParticle, scale), VQ_FIELD(MenuParticle, angle), VQ_FIELD(MenuParticle, kind),
    VQ_FIELD(MenuParticle, life), VQ_FIELD(MenuParticle, laser), VQ_FIELD(MenuParticle, colour),
    VQ_FIELD(MenuParticle, alpha),
};
const DigestField kRibbonFields[] = {
    VQ_FIELD(Ribbon, pointX), VQ_FIELD(Ribbon, pointY), VQ_FIELD(Ribbon, active), VQ_FIELD(Ribbon, kind),
};

// A sprite's image is a handle, which a reload renumbers: not game state.
const DigestField kBgSpriteFields[] = {
    VQ_FIELD(BgSprite, x), VQ_FIELD(BgSprite, y), VQ_FIELD(BgSprite, velocityX),
    VQ_FIELD(BgSprite, velocityY), VQ_FIELD(BgSprite, depth), VQ_FIELD(BgSprite, active),
};

const DigestField kPropGridCellFields[] = {
    VQ_FIELD(PropGridCell, count), VQ_FIELD(PropGridCell, list),
};

const DigestField kPropCellRangeFields[] = {
    VQ_FIELD(PropCellRange, endX), VQ_FIELD(PropCellRange, endY), VQ_FIELD(PropCellRange, startX),
    VQ_FIELD(PropCellRange, startY),
};

// Not radarX and radarY: the radar's copy of the world position, which a reset keeps, so the records past
// this stage's props still hold the radar dots of whatever stage was played before in the process.
const DigestField kPropFields[] = {
    VQ_FIELD(PropRecord, placed), VQ_FIELD(PropRecord, active), VQ_FIELD(PropRecord, breakSound),
    VQ_FIELD(PropRecord, brokenImage), VQ_FIELD(PropRecord, screenX), VQ_FIELD(PropRecord, screenY),
    VQ_FIELD(PropRecord, hitPoints), VQ_FIELD(PropRecord, darkZoneIndex), VQ_FIELD(PropRecord, radius),
    VQ_FIELD(PropRecord, mapX), VQ_FIELD(PropRecord, mapY), VQ_FIELD(PropRecord, fade), VQ_FIELD(PropRecord, dropKind),
    VQ_FIELD(PropRecord, dropAmount), VQ_FIELD(PropRecord, grabbable), VQ_FIELD(PropRecord, imageIndex),
    VQ_FIELD(PropRecord, worldX), VQ_FIELD(PropRecord, worldY),
};

// The avatar, the HUD, held items and thrown objects.
const DigestField kImpactMarkFields[] = {
    VQ_FIELD(ImpactMark, x), VQ_FIELD(ImpactMark, y), VQ_FIELD(ImpactMark, scale), VQ_FIELD(ImpactMark, angle),
    VQ_FIELD(ImpactMark, damage), VQ_FIELD(ImpactMark, alpha), VQ_FIELD(ImpactMark, frame),
    VQ_FIELD(ImpactMark, active), VQ_FIELD(ImpactMark, blue),
};

const DigestField kSwingTrailFields[] = {
    VQ_FIELD(SwingTrail, x1), VQ_FIELD(SwingTrail, y1), VQ_FIELD(SwingTrail, x2), VQ_FIELD(SwingTrail, y2),
    VQ_FIELD(SwingTrail, countdown),
};

const DigestField kGaugePickupFields[] = {
    VQ_FIELD(GaugePickup, anchor), VQ_FIELD(GaugePickup, amount), VQ_FIELD(GaugePickup, countdown),
    VQ_FIELD(GaugePickup, kind), VQ_FIELD(GaugePickup, angle), VQ_FIELD(GaugePickup, x), VQ_FIELD(GaugePickup, y),
};

const DigestField kGuideMarkerFields[] = {
    VQ_FIELD(GuideMarker, step), VQ_FIELD(GuideMarker, blinkTimer), VQ_FIELD(GuideMarker, x),
    VQ_FIELD(GuideMarker, y), VQ_FIELD(GuideMarker, heading), VQ_FIELD(GuideMarker, portraitCounter),
    VQ_FIELD(GuideMarker, portraitFlag), VQ_FIELD(GuideMarker, targetX), VQ_FIELD(GuideMarker, targetY),
    VQ_FIELD(GuideMarker, speed), VQ_FIELD(GuideMarker, soulFireIndex),
};

const DigestField kGaugePopupFields[] = {
    VQ_FIELD(GaugePopup, countdown), VQ_FIELD(GaugePopup, x), VQ_FIELD(GaugePopup, y), VQ_FIELD(GaugePopup, active),
};

// Not faceImage: a handle number, which changes with every load of the faces; the message id picks the face.
const DigestField kMessageFields[] = {
    VQ_FIELD(MessageSlot, framesLeft), VQ_FIELD(MessageSlot, messageId), VQ_FIELD(MessageSlot, openCounter),
    VQ_FIELD(MessageSlot, textAlpha), VQ_FIELD(MessageSlot, nextMessageId),
    VQ_FIELD(MessageSlot, line1), VQ_FIELD(MessageSlot, line2), VQ_FIELD(MessageSlot, noiseFlag),
    VQ_FIELD(MessageSlot, sweatFlag),
};

// Pools of records and single globals, in digest order: shell, units, player, effects, stage, story.
const DigestPool kPools[] = {
    // Shell: scene, frame driver, difficulty, timer and scores, replay and front-end state, the stage flow.
    VQ_GLOBAL(gSceneId), VQ_GLOBAL(gPaused), VQ_GLOBAL(gStageFrame), VQ_GLOBAL(gSlowdownRequest),
    VQ_GLOBAL(gPlayerCharacter), VQ_GLOBAL(gMeleeChoice), VQ_GLOBAL(gMainShotChoice),
    VQ_GLOBAL(gShieldShotChoice), VQ_GLOBAL(gThirdSlotChoice), VQ_GLOBAL(gCameraZoom), VQ_GLOBAL(gCameraCenterX),
    VQ_GLOBAL(gCameraCenterY), VQ_GLOBAL(gSixFrameTick), VQ_GLOBAL(gBlinkStepA), VQ_GLOBAL(gBlinkStepB),
    VQ_GLOBAL(gBlinkPhase), VQ_GLOBAL(gCycle12), VQ_GLOBAL(gPlayerFlying),
    VQ_GLOBAL(gWarpMouseEachFrame), VQ_GLOBAL(gCursorAlpha), VQ_GLOBAL(gShieldBarLength),
    VQ_GLOBAL(gRadarRefreshCountdown), VQ_GLOBAL(gPlayerStateResult), VQ_GLOBAL(gPlayerVisible),
    VQ_GLOBAL(gHudVisible), VQ_GLOBAL(gDifficultyCode), VQ_GLOBAL(gBulletSpeedBonus), VQ_GLOBAL(gLifeRegenRate),
    VQ_GLOBAL(gFastBulletStyle), VQ_GLOBAL(gFireRestFrames), VQ_GLOBAL(gUnitSpeedFactor),
    VQ_GLOBAL(gScrollStripCounter), VQ_GLOBAL(gStageTimeLeft), VQ_GLOBAL(gStageTimerFrames),
    VQ_GLOBAL(gStageTimerRunning), VQ_GLOBAL(gStageTimerColour), VQ_GLOBAL(gStageTimerSecondColour),
    VQ_GLOBAL(gTimeBonusHundreds), VQ_GLOBAL(gScore), VQ_GLOBAL(gAvoidCount), VQ_GLOBAL(gDestroyCount),
    VQ_GLOBAL(gStageFrameCounts), VQ_GLOBAL(gReplayLastStoredStage), VQ_GLOBAL(gStageLifeSnapshot),
    VQ_GLOBAL(gStageBonusTickSnapshot), VQ_GLOBAL(gStageDropLevelSnapshot), VQ_GLOBAL(gStageGaugeSnapshot),
    VQ_GLOBAL(gPlaybackMode), VQ_GLOBAL(gReplayEndRequest), VQ_GLOBAL(gBonusTickCount), VQ_GLOBAL(gStageEndScene),
    VQ_GLOBAL(gRequestedScene), VQ_GLOBAL(gFadeLevel), VQ_GLOBAL(gFadeMode), VQ_GLOBAL(gMenuDelayFrames),
    VQ_GLOBAL(gMenuAnimFrames), VQ_GLOBAL(gStoryMode), VQ_GLOBAL(gSurvivalMode), VQ_GLOBAL(gStageGoalType),
    VQ_GLOBAL(gStageTargetsLeft), VQ_GLOBAL(gStageClearFrame), VQ_GLOBAL(gEndSequenceCounter),
    VQ_GLOBAL(gStageEndKind), VQ_GLOBAL(gEnemyFireEnabled), VQ_GLOBAL(gTutorialPageOpen),
    VQ_GLOBAL(gRumbleStopCountdown),
    // The loadout screen.
    VQ_GLOBAL(gLoadoutRevealFrames), VQ_GLOBAL(gLoadoutChangeFrames), VQ_GLOBAL(gLoadoutLock),
    VQ_GLOBAL(gShowButtonTags), VQ_GLOBAL(gPerkList), VQ_GLOBAL(gShieldPortraitZoom),
    VQ_GLOBAL(gLoadoutHighlightFrames), VQ_GLOBAL(gLoadoutPortraitX), VQ_GLOBAL(gLoadoutPortraitY),
    VQ_GLOBAL(gLoadoutTitleX), VQ_GLOBAL(gLoadoutTitleY),

    // Units.
    VQ_POOL(gUnits, kUnitFields), VQ_GLOBAL(gSpawnByClassOnly), VQ_GLOBAL(gUnitAnimPhase),
    VQ_GLOBAL(gTrackedPoint), VQ_GLOBAL(gTrackedStep), VQ_GLOBAL(gCameraLookPoint), VQ_GLOBAL(gChainAlert),
    VQ_POOL(gSegmentedTails, kTailFields), VQ_GLOBAL(gSegmentedTailNext), VQ_GLOBAL(gRivalEquipmentModel),
    VQ_POOL(gKnockbacks, kKnockbackFields), VQ_GLOBAL(gKnockbackNext),
    VQ_GLOBAL(gUnitRoutes), VQ_POOL(gShipParts, kShipPartFields), VQ_POOL(gRadarMarkers, kRadarMarkerFields),
    VQ_GLOBAL(gRadarMarkerCount), VQ_POOL(gPilots, kPilotFields), VQ_POOL(gDashMarks, kDashMarkFields),
    VQ_GLOBAL(gDashMarkNext), VQ_GLOBAL(gRivalGuardCount), VQ_GLOBAL(gPilotSpritePhase),
    // RADIUS.
    VQ_GLOBAL(gRadiusBladeAngle), VQ_GLOBAL(gRadiusVolleyShots),
    // The stage 4 rival's timers.
    VQ_GLOBAL(gRivalShotTimerA), VQ_GLOBAL(gRivalShotTimerB), VQ_GLOBAL(gRivalBarrageCounter),
    VQ_GLOBAL(gRivalFlareCooldown), VQ_GLOBAL(gRivalShieldAction),
    // The stage 5 rival's guard and duel.
    VQ_GLOBAL(gRivalGuardMarks), VQ_GLOBAL(gRivalGuardCooldown), VQ_GLOBAL(gRivalStrikeFacing),
    VQ_GLOBAL(gRivalDuelCounter),
    // The stage 6 rival's once-a-stage message.
    VQ_GLOBAL(gStage6RivalMessagePosted),

    // Player.
    VQ_POOL(gPlayer, kPoseFields), VQ_GLOBAL(gEffectiveZoom), VQ_GLOBAL(gFlightStepX), VQ_GLOBAL(gFlightStepY),
    VQ_GLOBAL(gFlightAngle), VQ_GLOBAL(gFlightSpeed), VQ_GLOBAL(gPlayerVelocity), VQ_GLOBAL(gPlayerLeadPoint),
    VQ_GLOBAL(gSteadyFlight), VQ_POOL(gPlayerKnockback, kKnockbackStepFields), VQ_GLOBAL(gOutOfAreaFrames),
    VQ_GLOBAL(gWingTrailTimer), VQ_GLOBAL(gSteerCursorX), VQ_GLOBAL(gSteerCursorY), VQ_GLOBAL(gPhaseCounter),
    VQ_GLOBAL(gZoomFloor), VQ_GLOBAL(gRadarScale), VQ_GLOBAL(gRadarRefreshFrames), VQ_GLOBAL(gRadarPropScale),
    VQ_GLOBAL(gModelDrawScale), VQ_POOL(gMarkerSlots, kMarkerFields), VQ_GLOBAL(gBoostFrames),
    VQ_GLOBAL(gInvulnerableTicks), VQ_GLOBAL(gCursorGainScale), VQ_GLOBAL(gCursorGainScaleTimer),
    // Not gDrawnCursorX/Y: only drawn, set afresh by a dash before it is read in play, and otherwise what the
    // menus' cursor easing left there before the stage started.
    VQ_GLOBAL(gWorldCursorX), VQ_GLOBAL(gWorldCursorY),
    VQ_GLOBAL(gOverboostLevel), VQ_GLOBAL(gOverboostOffCooldown), VQ_GLOBAL(gCameraFollowUnit),
    VQ_GLOBAL(gTrackedFrames), VQ_GLOBAL(gReticleX), VQ_GLOBAL(gReticleY), VQ_GLOBAL(gPlayerPoseCode),
    VQ_GLOBAL(gShield), VQ_GLOBAL(gShieldMax), VQ_GLOBAL(gShieldRecovery), VQ_GLOBAL(gLife), VQ_GLOBAL(gLifeMax),
    VQ_GLOBAL(gLifeBarWidth), VQ_GLOBAL(gMagic), VQ_GLOBAL(gMagicMax), VQ_GLOBAL(gHitStun), VQ_GLOBAL(gHitShake),
    VQ_GLOBAL(gDefeatTimer), VQ_GLOBAL(gShieldBreakCount), VQ_GLOBAL(gRefillBonus), VQ_GLOBAL(gNoShieldBleed),
    VQ_GLOBAL(gSkipNextIndicator), VQ_GLOBAL(gFullMapZoneScale),
    VQ_POOL(gHeldItem, kUnitFields), VQ_POOL(gThrownObjects, kUnitFields),
    VQ_POOL(gShields, kShieldFields), VQ_GLOBAL(gShieldStates), VQ_GLOBAL(gShieldStateTimers),
    VQ_POOL(gShieldTargets, kShieldTargetFields), VQ_POOL(gShieldHitCircles, kHitCircleFields),
    VQ_GLOBAL(gShieldGuarding), VQ_GLOBAL(gShieldBusy), VQ_GLOBAL(gShieldShotReady), VQ_GLOBAL(gShieldHistory),
    VQ_POOL(gShieldRecoil, kKnockbackStepFields), VQ_GLOBAL(gShieldGlow), VQ_GLOBAL(gShieldSparkleTimer),
    VQ_GLOBAL(gRivalShieldVolley), VQ_GLOBAL(gPlayAreaFlash),
    // Movement, the shield's side tables and the melee combo.
    VQ_GLOBAL(gBaseZoom), VQ_GLOBAL(gPlayerScreenPos), VQ_GLOBAL(gSpeedCounter), VQ_GLOBAL(gBoostLevel),
    VQ_GLOBAL(gBoostHold), VQ_GLOBAL(gBoostDecayToggle), VQ_GLOBAL(gPlayerPosAtFrameStart),
    VQ_GLOBAL(gFacingAtFrameStart), VQ_GLOBAL(gBankAngle), VQ_GLOBAL(gTurnMomentum), VQ_GLOBAL(gSteadyFrames),
    VQ_GLOBAL(gBodyAngle), VQ_GLOBAL(gBoosterFlame), VQ_GLOBAL(gBoosterSet), VQ_GLOBAL(gCruiseSpeed),
    VQ_GLOBAL(gBoostSpeedFactor), VQ_GLOBAL(gZoomThreshold), VQ_GLOBAL(gSpeedCounterMax), VQ_GLOBAL(gRollStep),
    VQ_GLOBAL(gRollBurst), VQ_GLOBAL(gSteerSpeedMax), VQ_GLOBAL(gDashHoldFrames), VQ_GLOBAL(gCursorGain),
    VQ_GLOBAL(gLockOnRateFactor), VQ_GLOBAL(gLockOnTime), VQ_GLOBAL(gLockOnSlots), VQ_GLOBAL(gMissileLaunchValue),
    VQ_GLOBAL(gLockOnRange), VQ_GLOBAL(gAimLock), VQ_GLOBAL(gAimMode), VQ_GLOBAL(gOverboostZoom),
    VQ_GLOBAL(gBoosterFrame), VQ_GLOBAL(gHandSwapAnim), VQ_GLOBAL(gWingSpread),
    VQ_GLOBAL(gAvatarMode), VQ_GLOBAL(gEventRollCounter), VQ_GLOBAL(gSwordBreakCount),
    VQ_GLOBAL(gHeldItemPanelCounter), VQ_GLOBAL(gThrownNext), VQ_POOL(gImpactMarks, kImpactMarkFields),
    VQ_GLOBAL(gImpactMarkNext), VQ_POOL(gSwingTrails, kSwingTrailFields),
    VQ_POOL(gShieldPush, kKnockbackStepFields), VQ_GLOBAL(gShieldRelease), VQ_GLOBAL(gShieldReleaseHold),
    VQ_GLOBAL(gShieldReleaseDecay), VQ_GLOBAL(gShieldBashReleased), VQ_GLOBAL(gShieldForceRam),
    VQ_GLOBAL(gShieldAnimModes), VQ_GLOBAL(gShieldAnimTimes), VQ_GLOBAL(gShieldAnimSteps),
    VQ_GLOBAL(gShieldModelRotation), VQ_GLOBAL(gShieldLaunchEmpty), VQ_GLOBAL(gShieldReleaseFrames),
    VQ_GLOBAL(gShieldSparkleCount), VQ_GLOBAL(gEquipmentAnimAttach), VQ_GLOBAL(gPlayerMoveState),
    VQ_GLOBAL(gSwordAttackFrames), VQ_GLOBAL(gMeleeAngle), VQ_GLOBAL(gMeleeReach), VQ_GLOBAL(gMeleePrevAngle),
    VQ_GLOBAL(gMeleePrevReach), VQ_GLOBAL(gMeleeSideMark), VQ_GLOBAL(gMeleeSpin), VQ_GLOBAL(gSwingSide),
    VQ_GLOBAL(gHandSwapFrames), VQ_GLOBAL(gMeleeStartTick), VQ_GLOBAL(gMeleeCue),
    VQ_POOL(gBladeTrail, kBladeTrailFields), VQ_POOL(gWingTrails, kWingTrailFields), VQ_GLOBAL(gWingTrailNext),
    VQ_GLOBAL(gCursorFar), VQ_GLOBAL(gCursorFarFrames),
    // Slash quads, shield strikes and blade hits.
    VQ_POOL(gSlashQuads, kSlashQuadFields), VQ_GLOBAL(gSlashQuadNext), VQ_GLOBAL(gArmourPierce),
    VQ_GLOBAL(gRivalSwingHit),
    // Vitals, guns and shots (handles of images and sounds left out).
    VQ_GLOBAL(gOverboostAnim), VQ_GLOBAL(gOverboostCharge), VQ_GLOBAL(gAimConeHalfAngle), VQ_GLOBAL(gAimConePercent),
    VQ_GLOBAL(gOverboostDrain), VQ_GLOBAL(gOverboostMagicCap), VQ_GLOBAL(gRefillCount),
    VQ_GLOBAL(gHitIndicatorFrames), VQ_GLOBAL(gGunSpeed), VQ_GLOBAL(gGunDamage),
    VQ_GLOBAL(gGunInterval), VQ_GLOBAL(gGunMagazine), VQ_GLOBAL(gGunRounds), VQ_GLOBAL(gGunReloadPending),
    VQ_GLOBAL(gGunCooldown), VQ_GLOBAL(gGunReloadTime), VQ_GLOBAL(gGunPivotX), VQ_GLOBAL(gGunPivotY),
    VQ_GLOBAL(gGunFalloffStart), VQ_GLOBAL(gGunReloadCue), VQ_GLOBAL(gGunShotSize), VQ_GLOBAL(gGunAmmoUnit),
    VQ_GLOBAL(gAmmoGauges), VQ_GLOBAL(gQuickReloads), VQ_GLOBAL(gReloadCuePending), VQ_GLOBAL(gReloadFlash),
    VQ_GLOBAL(gTriggerLatch), VQ_GLOBAL(gMainGunMode), VQ_GLOBAL(gEmptySoundCount), VQ_GLOBAL(gBarrelFlash),
    VQ_GLOBAL(gBarrelIndex), VQ_GLOBAL(gShotRingNext), VQ_GLOBAL(gLayNoTargetFlash),
    VQ_POOL(gPlayerShots, kPlayerShotFields), VQ_POOL(gShotRibbons, kShotRibbonFields),
    VQ_GLOBAL(gLockOnCount), VQ_GLOBAL(gLockOnDelay),
    VQ_GLOBAL(gVolleyTimer), VQ_GLOBAL(gMissilePower), VQ_POOL(gPlayerMissiles, kPlayerMissileFields),
    // Lock-on, volleys, missiles, dash, overboost and the aim.
    VQ_POOL(gLockOnList, kLockOnEntryFields), VQ_GLOBAL(gLockCandidate), VQ_GLOBAL(gLockBestCost),
    VQ_GLOBAL(gLockCandidateTimes), VQ_GLOBAL(gLockProgress), VQ_GLOBAL(gLockFlash), VQ_GLOBAL(gLockReady),
    VQ_GLOBAL(gLockPingCounter), VQ_GLOBAL(gLockRadiusScale), VQ_GLOBAL(gLockOnMeter),
    VQ_GLOBAL(gLockReleaseWindow), VQ_POOL(gLockMarks, kLockMarkFields), VQ_GLOBAL(gLockMarkNext),
    VQ_GLOBAL(gMissilePowerEmpty), VQ_GLOBAL(gMissilePowerDelay), VQ_GLOBAL(gPowerFlash),
    VQ_GLOBAL(gVolleyItemCode), VQ_GLOBAL(gVolleyRatio), VQ_GLOBAL(gMissileLaunchedFlag),
    VQ_GLOBAL(gMissileHitCount), VQ_GLOBAL(gMissileHitDisplay), VQ_GLOBAL(gOverboostCycle), VQ_GLOBAL(gAimOpen),
    VQ_POOL(gUnitHealthBars, kUnitHealthBarFields),
    VQ_GLOBAL(gInterceptTarget), VQ_GLOBAL(gInterceptHover), VQ_GLOBAL(gInterceptLockout),
    // The interception beam's charges and flight, the ammunition popups and the hit captions.
    VQ_GLOBAL(gInterceptCharges), VQ_GLOBAL(gInterceptMaxCharges), VQ_GLOBAL(gInterceptChargeTimer),
    VQ_GLOBAL(gInterceptCooldown), VQ_GLOBAL(gInterceptBeamTimer), VQ_GLOBAL(gInterceptBeamHead),
    VQ_GLOBAL(gInterceptBeamTail), VQ_GLOBAL(gInterceptBeamStep), VQ_GLOBAL(gInterceptMuzzle),
    VQ_GLOBAL(gAmmoPopupTimer), VQ_GLOBAL(gAmmoPopupValue), VQ_GLOBAL(gAmmoPopupRise), VQ_GLOBAL(gAmmoGaugeTick),
    VQ_POOL(gUnitCaptions, kUnitCaptionFields), VQ_GLOBAL(gHitCaption),
    VQ_POOL(gDarkZones, kDarkZoneFields), VQ_GLOBAL(gDarkZoneCount), VQ_GLOBAL(gDarknessLevel),
    VQ_GLOBAL(gFogLevel), VQ_GLOBAL(gForceDarkness), VQ_GLOBAL(gInDarkness),
    // The unit markers (the lock-on offers their off-screen units) and the radar's jamming level.
    VQ_POOL(gUnitArrows, kUnitArrowFields), VQ_GLOBAL(gUnitArrowCount), VQ_GLOBAL(gRadarNoise),

    // Projectiles and effects.
    VQ_POOL(gEffectSlots, kEffectFields), VQ_GLOBAL(gEffectSlotNext), VQ_POOL(gEnemyMissiles, kEnemyMissileFields),
    VQ_GLOBAL(gMissileNext), VQ_GLOBAL(gMissileLaunchLock), VQ_GLOBAL(gMissileWarnList),
    VQ_GLOBAL(gMissileWarnCount), VQ_POOL(gEnemyBullets, kEnemyBulletFields), VQ_GLOBAL(gEnemyBulletNext),
    VQ_POOL(gFlakShells, kFlakFields), VQ_GLOBAL(gFlakNext), VQ_POOL(gFastBullets, kFastBulletFields),
    VQ_GLOBAL(gFastBulletNext), VQ_POOL(gUnitLasers, kUnitLaserFields), VQ_GLOBAL(gUnitLaserNext),
    // Enemy gunfire's streaks.
    VQ_POOL(gBulletStreaks, kBulletStreakFields), VQ_GLOBAL(gBulletStreakNext), VQ_GLOBAL(gTracerStreakOwner),
    VQ_POOL(gLightningBolts, kLightningFields), VQ_GLOBAL(gLightningBoltNext), VQ_GLOBAL(gCoinBonusCounter),
    VQ_GLOBAL(gRingExplosionNext), VQ_GLOBAL(gSoulFireFade),
    VQ_GLOBAL(gBlackoutFrames), VQ_POOL(gSparks, kSparkFields), VQ_GLOBAL(gSparkNext),
    VQ_POOL(gFragments, kFragmentFields), VQ_GLOBAL(gFragmentNext), VQ_GLOBAL(gFragmentCount),
    VQ_GLOBAL(gFragmentRowCounters), VQ_POOL(gPaperScraps, kPaperScrapFields), VQ_GLOBAL(gPaperScrapNext),
    VQ_GLOBAL(gPaperActiveFrames), VQ_GLOBAL(gPaperBurstSlot),
    VQ_POOL(gCoins, kCoinFields), VQ_GLOBAL(gCoinNext), VQ_GLOBAL(gCoinCollected),
    VQ_POOL(gSparkles, kSparkleFields), VQ_GLOBAL(gSparkleNext), VQ_GLOBAL(gSparklesAlive),
    VQ_POOL(gRingBursts, kRingBurstFields), VQ_GLOBAL(gRingBurstNext), VQ_POOL(gSmallFlares, kSmallFlareFields),
    VQ_GLOBAL(gSmallFlareNext), VQ_POOL(gDriftParticles, kDriftParticleFields), VQ_GLOBAL(gDriftActive),
    VQ_GLOBAL(gScreenFlashLevel), VQ_GLOBAL(gScreenFlashStep), VQ_GLOBAL(gScreenFlashColour),
    VQ_POOL(gRingExplosions, kRingExplosionFields), VQ_POOL(gParticles, kParticleFields),
    VQ_GLOBAL(gParticleNext), VQ_POOL(gSmokeTrails, kParticleFields), VQ_GLOBAL(gSmokeNext),
    // Shards, ray explosions, soul fires and the newest pickup stream.
    VQ_POOL(gShards, kShardFields), VQ_GLOBAL(gShardNext), VQ_POOL(gRayExplosions, kRayExplosionFields),
    VQ_GLOBAL(gRayExplosionNext), VQ_POOL(gSoulFires, kSoulFireFields), VQ_GLOBAL(gSoulFireNext),
    VQ_GLOBAL(gSoulFiresEnabled), VQ_GLOBAL(gLastStreamSlot),
    // The charge particles and cold sparks, the speed ribbons.
    VQ_POOL(gMenuParticles, kMenuParticleFields), VQ_GLOBAL(gMenuParticleNext), VQ_POOL(gRibbons, kRibbonFields),
    VQ_GLOBAL(gRibbonNext), VQ_GLOBAL(gRibbonSide),
    // Enemy missiles, their guidance, flares and pellets.
    VQ_GLOBAL(gMissileSpeedFactor), VQ_GLOBAL(gMissileTurnLimitScale), VQ_GLOBAL(gMissileTurnStepScale),
    VQ_GLOBAL(gMissileSplitCooldown), VQ_GLOBAL(gMissileCoastToggle), VQ_GLOBAL(gPitchedVoiceNext),
    VQ_GLOBAL(gMissileTargetX), VQ_GLOBAL(gMissileTargetY), VQ_GLOBAL(gMissileTargetNextX),
    VQ_GLOBAL(gMissileTargetNextY), VQ_GLOBAL(gGuidanceBasicStep), VQ_GLOBAL(gGuidanceSmartStep),
    VQ_GLOBAL(gGuidanceSmartGate), VQ_POOL(gFlares, kFlareFields), VQ_GLOBAL(gPlayerFlareNext),
    VQ_GLOBAL(gUnitFlareNext), VQ_GLOBAL(gPlayerFlareCount), VQ_GLOBAL(gFlareCentroidX),
    VQ_GLOBAL(gFlareCentroidY), VQ_GLOBAL(gFlarePrevCentroidX), VQ_GLOBAL(gFlarePrevCentroidY),
    VQ_GLOBAL(gFlareSkillTimer), VQ_POOL(gPellets, kPelletFields), VQ_GLOBAL(gPelletNext),
    VQ_GLOBAL(gPelletBurstTimer),

    // Stage world and events.
    VQ_GLOBAL(gStageNumber), VQ_GLOBAL(gBgScrollMode), VQ_GLOBAL(gFarBgScrollX), VQ_GLOBAL(gFarBgScrollY),
    VQ_GLOBAL(gNearBgScrollX), VQ_GLOBAL(gNearBgScrollY), VQ_GLOBAL(gBgVerticalFactor),
    VQ_GLOBAL(gFarBgMinScrollY), VQ_GLOBAL(gFarBgParallaxScale), VQ_GLOBAL(gBgSpriteParallaxScale),
    // Not gPaperScreenCycle: it counts stage 3's screen-image changes, which follow the images the stage load
    // drew before the stage start seeds the generator, so it carries the previous play's draws. It chooses
    // images only (themselves left out), and a replay started after other play must not report it.
    VQ_POOL(gBgSprites, kBgSpriteFields), VQ_GLOBAL(gBgSpriteCount),
    VQ_POOL(gPropGrid, kPropGridCellFields), VQ_GLOBAL(gPropGridLists), VQ_GLOBAL(gPropGridNextList),
    VQ_POOL(gVisiblePropCells, kPropCellRangeFields), VQ_GLOBAL(gPropBreakSoundCooldown),
    VQ_GLOBAL(gMagicCircleMeshRate),
    VQ_POOL(gProps, kPropFields), VQ_GLOBAL(gPropCount), VQ_GLOBAL(gNearProps), VQ_GLOBAL(gNearPropCount),
    VQ_GLOBAL(gStageCounters), VQ_GLOBAL(gStage7Clock), VQ_GLOBAL(gEventRequest), VQ_GLOBAL(gEventId),
    VQ_GLOBAL(gEventSavedScene), VQ_GLOBAL(gEventFade), VQ_GLOBAL(gEventFlags), VQ_GLOBAL(gEventCounters),
    VQ_GLOBAL(gEventZoomMode), VQ_POOL(gCameraPan, kCameraPanFields), VQ_GLOBAL(gCameraPanFrames),
    VQ_POOL(gEventSnapshot, kEventSnapshotFields), VQ_GLOBAL(gEventAnimCycle), VQ_GLOBAL(gEventAvatarScale),
    VQ_GLOBAL(gEventChosenGem), VQ_POOL(gEventModel, kEventModelFields),
    VQ_POOL(gEventClickLog, kEventClickLogFields), VQ_GLOBAL(gEventClicksReplayed),
    VQ_GLOBAL(gEventClickInjected), VQ_POOL(gEventClickWords, kEventClickWordsFields),
    VQ_GLOBAL(gEventClickReadFrame),
    VQ_GLOBAL(gGaugeValue), VQ_GLOBAL(gGaugeShown), VQ_GLOBAL(gGaugeCharge), VQ_GLOBAL(gGaugeEventFlag),
    VQ_GLOBAL(gGaugeBonus), VQ_GLOBAL(gGaugePerks), VQ_GLOBAL(gGaugeSkill2Shown),
    VQ_POOL(gGaugePickups, kGaugePickupFields), VQ_GLOBAL(gGaugePickupNext),
    VQ_GLOBAL(gGaugeChargeShown), VQ_GLOBAL(gGaugeChargeFlash), VQ_POOL(gGaugePopups, kGaugePopupFields),
    VQ_GLOBAL(gGaugePopupNext), VQ_GLOBAL(gLifeRegenSetting),
    // Stage 2's event marker, the event scene's avatar roll and stage 6's wave pause.
    VQ_POOL(gGuideMarker, kGuideMarkerFields), VQ_GLOBAL(gEventRollCounter),
    VQ_GLOBAL(gWaveTimer),

    // Story and dialogue.
    VQ_POOL(gMessageSlots, kMessageFields),
    // Not gControlHints nor gControlHintState: the hints run in a played stage and never in its playback, and
    // they move nothing but themselves.
    // Not gIntroCardImage, a handle number, nor gIntroCardTexts, which a stage without a card leaves as the
    // stage before it set them: both depend on what ran before in the process, and only show.
    VQ_GLOBAL(gIntroCardActive), VQ_GLOBAL(gIntroCardFrame),
    VQ_GLOBAL(gIntroCardChainCount), VQ_GLOBAL(gIntroCardClosing), VQ_GLOBAL(gIntroCardLineTimers),
    VQ_GLOBAL(gIntroCardLineOffsets),
};

#undef VQ_FIELD
#undef VQ_GLOBAL
#undef VQ_POOL

// Number of listed pools and globals. The two generators follow as pseudo-pools: index kPoolCount
// is "random" and kPoolCount + 1 is "crand", which is why StateDigestPoolCount adds 2.
constexpr int kPoolCount = int(sizeof(kPools) / sizeof(kPools[0]));

// Calls visit(poolIndex, record, fieldName, kind, count, bytes) for the two random generators' state.
template <typename Visit>
void ForEachGeneratorField(Visit&& visit)
{
    // Fetched into a local on every call. The pointers handed to visit point into this frame, so a
    // visitor must use the bytes before it returns; each visitor here either copies them at once
    // or ignores them.
    KitRandomState random;
    KitGetRandomState(&random);
    // Record -1 and a name mark these as fields of one state rather than records.
    // RestoreStateSnapshot tells them apart by the names "words", "index" and "seeded", so
    // renaming one here breaks a restore. The count is given by hand and must equal the length of
    // random.words.
    visit(kPoolCount, -1, "words", DigestKind::U32, 624u, reinterpret_cast<const uint8_t*>(random.words));
    visit(kPoolCount, -1, "index", DigestKind::I32, 1u, reinterpret_cast<const uint8_t*>(&random.index));
    visit(kPoolCount, -1, "seeded", DigestKind::I32, 1u, reinterpret_cast<const uint8_t*>(&random.seeded));
    // The C generator's state as one word, under an empty field name, so its label reads just
    // "crand".
    const uint32_t crand = KitGetCRandState();
    visit(kPoolCount + 1, -1, "", DigestKind::U32, 1u, reinterpret_cast<const uint8_t*>(&crand));
}

// Calls visit(poolIndex, record, fieldName, kind, count, bytes) for every listed field, then for the two
// random generators.
template <typename Visit>
void ForEachField(Visit&& visit)
{
    // This walk is the snapshot's byte layout. A capture lays fields out in exactly this order,
    // and a restore or comparison walks it again to find each field's bytes. Both sides must
    // therefore use the same tables.
    for (int p = 0; p < kPoolCount; ++p) {
        const DigestPool& pool = kPools[p];
        const auto* base = static_cast<const uint8_t*>(pool.base);
        // A single global is handed over whole in one call, with its element count. A ten-entry
        // array such as gScore arrives as one visit of count 10.
        if (!pool.fields) {
            visit(p, -1, "", pool.kind, uint32_t(pool.fieldCount), base);
            continue;
        }
        // Records outermost, fields inner. A snapshot of gUnits holds record 0's listed members in
        // table order, then record 1's, and so on; unlisted bytes and padding are skipped.
        for (int r = 0; r < pool.records; ++r) {
            const uint8_t* record = base + size_t(r) * pool.stride;
            for (int f = 0; f < pool.fieldCount; ++f) {
                const DigestField& field = pool.fields[f];
                visit(p, r, field.name, field.kind, field.count, record + field.offset);
            }
        }
    }
    // The generators come last, so they follow every game field in a snapshot.
    ForEachGeneratorField(visit);
}

// Prints one element for a difference line. The bytes are copied out with memcpy because an offset
// inside a snapshot need not be aligned for the type.
std::string FormatValue(DigestKind kind, const uint8_t* p)
{
    // Room for the longest output: a 17-digit double with sign, point and exponent.
    char text[48];
    switch (kind) {
    // The byte is taken as signed before widening, so 0xff prints as -1.
    case DigestKind::I8: std::snprintf(text, sizeof text, "%d", int(int8_t(p[0]))); break;
    case DigestKind::U8: std::snprintf(text, sizeof text, "%u", unsigned(p[0])); break;
    case DigestKind::I16: {
        int16_t v;
        std::memcpy(&v, p, 2);
        std::snprintf(text, sizeof text, "%d", int(v));
        break;
    }
    case DigestKind::U16: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        std::snprintf(text, sizeof text, "%u", unsigned(v));
        break;
    }
    case DigestKind::I32: {
        int32_t v;
        std::memcpy(&v, p, 4);
        std::snprintf(text, sizeof text, "%" PRId32, v);
        break;
    }
    case DigestKind::U32: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        std::snprintf(text, sizeof text, "%" PRIu32, v);
        break;
    }
    case DigestKind::F64: {
        double v;
        std::memcpy(&v, p, 8);
        // Seventeen significant digits are enough to tell any two different finite doubles apart,
        // so a difference line never shows two equal-looking values.
        std::snprintf(text, sizeof text, "%.17g", v);
        break;
    }
    }
    // Converted to a string on return, so the text is copied out of the local buffer.
    return text;
}

// Builds the name shown for a difference. It is the pool name, then [record] for a pool's record,
// .field for a named field, and [element] for an element of an array. Record 3, field heading of
// count 1 in gUnits gives "gUnits[3].heading". Element 2 of the ten in gScore gives "gScore[2]".
// The generator's word 17 gives "random.words[17]".
std::string FieldLabel(int pool, int record, const char* field, uint32_t count, uint32_t element)
{
    std::string label = StateDigestPoolName(pool);
    // Appended piece by piece: GCC 12 warns falsely on a literal + a temporary string.
    if (record >= 0) label.append("[").append(std::to_string(record)).append("]");
    // Single globals and the C generator pass an empty name, so their labels get no dot.
    if (field[0]) label.append(".").append(field);
    // A count of 1 omits the index, so a scalar field reads plainly.
    if (count > 1) label.append("[").append(std::to_string(element)).append("]");
    return label;
}

} // namespace

namespace {

// What the digest reads, found once (every pool lives at a fixed address). A pool's records lie side by side,
// so its array is read as whole words, each under the mask of the listed bytes it holds (the masks repeat
// every few records), and its last few bytes as one more word: padding, handles and the other unlisted bytes
// never count. A single global is its run of bytes. The generators are read afresh each time.
struct MaskedWord {
    // The indices within a step's list only grow, which lets AddPool stop at the first word past
    // the array's last whole word.
    uint32_t index; // of the word in its period
    // One 0xff lane per listed byte, with byte i of the word in bits 8i to 8i+7 on a little-endian
    // machine. Unlisted bytes are zeroed before hashing.
    uint64_t mask;
};

// One pool's precomputed reading plan, built by DigestSteps. A single global uses only base and
// size.
struct DigestStep {
    const uint8_t* base;
    size_t size;                   // bytes of the whole array
    // For a pool this is lcm(stride, 8) / 8, the shortest run of whole words that also holds whole
    // records. A stride of 12 gives lcm 24, so 3 words covering 2 records.
    size_t period;                 // words after which the masks repeat; 0 for a single global
    std::vector<MaskedWord> words; // the words of one period with listed bytes
    std::vector<uint8_t> listed;   // per byte of one record, for the array's last few bytes
    // Record size, used to map a byte of the array's tail back to its place in listed.
    size_t stride;
};

// Builds the plan on the first call, in a function-local static that the language initialises once
// even under threads, and returns the same vector afterwards. There is one step per kPools entry,
// in the same order.
const std::vector<DigestStep>& DigestSteps()
{
    static const std::vector<DigestStep> steps = [] {
        std::vector<DigestStep> out;
        for (int p = 0; p < kPoolCount; ++p) {
            const DigestPool& pool = kPools[p];
            const auto* base = static_cast<const uint8_t*>(pool.base);
            if (!pool.fields) {
                // A global's size is its element size times its count. Period 0 tells
                // ComputeStateDigest to hash it as a plain run.
                out.push_back({base, KindSize(pool.kind) * uint32_t(pool.fieldCount), 0, {}, {}, 0});
                continue;
            }
            // Worked case: a 12-byte record with int32 fields at offsets 0 and 8 and an unlisted
            // handle at 4. Listed is 1111 0000 1111, and the period is 3 words over 2 records.
            // Word 0 covers offsets 0 to 7 and keeps its low four bytes. Word 1 covers 8 to 11,
            // then 0 to 3, all listed. Word 2 covers 4 to 11 and keeps its high four bytes.
            DigestStep step{base, pool.stride * size_t(pool.records), std::lcm(pool.stride, size_t(8)) / 8, {},
                            std::vector<uint8_t>(pool.stride, 0), pool.stride};
            for (int f = 0; f < pool.fieldCount; ++f) {
                const DigestField& field = pool.fields[f];
                // Marks every byte of the field, all elements included. Overlapping or repeated
                // entries just mark the same bytes again.
                std::fill_n(step.listed.begin() + ptrdiff_t(field.offset), KindSize(field.kind) * field.count, uint8_t(1));
            }
            for (size_t w = 0; w < step.period; ++w) {
                uint64_t mask = 0;
                // Byte i of word w sits at byte (w*8+i) % stride of its record. This holds across
                // the whole period because the period spans a whole number of records.
                for (size_t i = 0; i < 8; ++i)
                    if (step.listed[(w * 8 + i) % pool.stride]) mask |= uint64_t(0xff) << (8 * i);
                // A word with no listed byte is left out altogether, so runs of handles or padding
                // cost nothing to hash.
                if (mask) step.words.push_back({uint32_t(w), mask});
            }
            out.push_back(std::move(step));
        }
        return out;
    }();
    return steps;
}

// A 64-bit hash taken eight bytes a step, dealt in turn to four running values (chains the processor steps
// side by side) that are joined at the end. A run of bytes ends in a word with its last few bytes zero-filled
// and their count above them. Each step is a bijection of its running value, so one changed word always
// changes the result; the rotation carries high bits down, so that changes in two words of one chain do not
// cancel.
class RunHash {
public:
    // Reads eight bytes from any address; memcpy avoids the unaligned access that a pointer cast
    // could make.
    static uint64_t Word(const uint8_t* p)
    {
        uint64_t word;
        std::memcpy(&word, p, 8);
        return word;
    }

    // Hashes a run of bytes: four words at a time while 32 bytes remain, then single words, then a
    // short tail. Four is the same as four Ones in a row, so the grouping changes the speed only,
    // not the result.
    void Add(const uint8_t* p, size_t n)
    {
        for (; n >= 32; p += 32, n -= 32) Four(Word(p), Word(p + 8), Word(p + 16), Word(p + 24));
        for (; n >= 8; p += 8, n -= 8) One(Word(p));
        // The tail of 1 to 7 bytes is zero-filled, and its length goes in the top byte, which the
        // tail never reaches. Bytes 11 22 33 give 0x0300000000332211, while 11 22 33 00 give
        // 0x0400000000332211, so a trailing zero byte still changes the hash.
        if (n > 0) {
            uint64_t word = 0;
            std::memcpy(&word, p, n);
            One(word | uint64_t(n) << 56);
        }
    }

    // A pool's array, each word under its mask.
    void AddPool(const DigestStep& step)
    {
        // The count of 8-byte words lying fully inside the array.
        const size_t wholeWords = step.size / 8;
        // Whole repeats of the mask pattern among those words.
        const size_t periods = wholeWords / step.period;
        const MaskedWord* words = step.words.data();
        const size_t count = step.words.size();
        // For 5 records of 12 bytes: size 60, 7 whole words and a period of 3. That gives 2 full
        // periods (words 0 to 5), then word 6 from the short period, then the last 4 bytes
        // (offsets 8 to 11 of record 4) by hand.
        for (size_t p = 0; p < periods; ++p) {
            const uint8_t* at = step.base + p * step.period * 8;
            size_t i = 0;
            // The words of a period go four at a time, which equals One on each of them in order.
            for (; i + 4 <= count; i += 4)
                Four(Word(at + words[i].index * 8) & words[i].mask, Word(at + words[i + 1].index * 8) & words[i + 1].mask,
                     Word(at + words[i + 2].index * 8) & words[i + 2].mask,
                     Word(at + words[i + 3].index * 8) & words[i + 3].mask);
            // The one to three words left over in the period.
            for (; i < count; ++i) One(Word(at + words[i].index * 8) & words[i].mask);
        }
        // the last, short period, and bytes past the last whole word
        const uint8_t* at = step.base + periods * step.period * 8;
        // Words of the short period, in ascending index, until one would reach past the last whole
        // word. A full period's masks still apply, because the pattern starts again on a record
        // boundary.
        for (size_t i = 0; i < count && periods * step.period + words[i].index < wholeWords; ++i)
            One(Word(at + words[i].index * 8) & words[i].mask);
        // Bytes past the last whole word are gathered one by one under listed and hashed as one
        // word, without the length tag Add uses. The array's size is fixed by its type, so this
        // tail always has the same length.
        const size_t rest = step.size % 8;
        // A size that is a multiple of 8 ends after the whole words.
        if (rest == 0) return;
        uint64_t word = 0;
        for (size_t i = 0; i < rest; ++i)
            if (step.listed[(wholeWords * 8 + i) % step.stride]) word |= uint64_t(step.base[wholeWords * 8 + i]) << (8 * i);
        One(word);
    }

    // Folds the four chains into one value, in a fixed order from a fixed start. The order
    // matters: swapping two chains' values changes the result.
    uint64_t Finish() const
    {
        uint64_t joined = 14695981039346656037ull;
        for (uint64_t value : {a_, b_, c_, d_}) joined = Mix(joined, value);
        return joined;
    }

private:
    // XORs the word in, multiplies by an odd constant (invertible modulo 2^64) and rotates by 31.
    // For a fixed value each step is a bijection of the word, so two different words mixed into
    // the same chain state always give different states.
    static uint64_t Mix(uint64_t value, uint64_t word) { return std::rotl((value ^ word) * 0x9E3779B97F4A7C15ull, 31); }
    // Four words go to the four values in turn; a single word to the next value, the others moving down so
    // that the next word goes to the one after it.
    void Four(uint64_t w0, uint64_t w1, uint64_t w2, uint64_t w3)
    {
        a_ = Mix(a_, w0);
        b_ = Mix(b_, w1);
        c_ = Mix(c_, w2);
        d_ = Mix(d_, w3);
    }
    void One(uint64_t word)
    {
        // The mixed value goes to the back of the line. After four Ones starting from (a, b, c,
        // d), the state is (Mix(a,w0), Mix(b,w1), Mix(c,w2), Mix(d,w3)), exactly what Four gives.
        const uint64_t next = Mix(a_, word);
        a_ = b_;
        b_ = c_;
        c_ = d_;
        d_ = next;
    }
    // Distinct starting values, so the four chains differ before any word is added and an equal
    // word mixes differently in each.
    uint64_t a_ = 1, b_ = 2, c_ = 3, d_ = 4;
};

} // namespace

uint64_t ComputeStateDigest()
{
    // Over the bytes a snapshot holds, a word of a pool's array at a time: a test digests every game frame of
    // whole stages, and taken run by run of adjacent fields (the props' grid of 4-byte cells alone was 57,600
    // runs) this cost more than the frames themselves.
    static_assert(std::endian::native == std::endian::little, "bytes are taken from the low end");
    // Walks the plan in kPools order: globals as byte runs, pools word by word under their masks,
    // then the two generators. Unlisted bytes never reach the hash, so two states that differ only
    // in handles or padding digest alike.
    RunHash hash;
    for (const DigestStep& step : DigestSteps()) {
        // Period 0 marks a single global.
        if (step.period == 0) hash.Add(step.base, step.size);
        else hash.AddPool(step);
    }
    // The generators' state is copied out afresh on each call rather than planned, since it is
    // reached only through the platform's accessors.
    ForEachGeneratorField([&](int, int, const char*, DigestKind kind, uint32_t count, const uint8_t* bytes) {
        hash.Add(bytes, KindSize(kind) * count);
    });
    return hash.Finish();
}

// Lays out every listed field's bytes end to end in ForEachField order, generators last, and
// discards whatever out held before. The vector holds no names or offsets, so it can be read back
// only against the same tables.
void CaptureStateSnapshot(StateSnapshot& out)
{
    out.bytes.clear();
    ForEachField([&](int, int, const char*, DigestKind kind, uint32_t count, const uint8_t* bytes) {
        out.bytes.insert(out.bytes.end(), bytes, bytes + KindSize(kind) * count);
    });
}

bool RestoreStateSnapshot(const StateSnapshot& in)
{
    // The first pass counts the size the current tables expect. A snapshot of another layout is
    // refused before anything is written, so a failed restore leaves the state untouched.
    size_t total = 0;
    ForEachField([&](int, int, const char*, DigestKind kind, uint32_t count, const uint8_t*) {
        total += KindSize(kind) * count;
    });
    if (total != in.bytes.size()) return false;
    size_t at = 0;
    // The generators' fields are gathered here and handed over at the end, since their state is
    // set only through the accessors, not by address.
    KitRandomState random{};
    uint32_t crand = 0;
    // The second pass takes each field's bytes from the same offset Capture put them at.
    ForEachField([&](int pool, int, const char* field, DigestKind kind, uint32_t count, const uint8_t* bytes) {
        const size_t size = KindSize(kind) * count;
        const uint8_t* from = &in.bytes[at];
        at += size;
        // Pool kPoolCount is the random generator. Its three fields are told apart by the names
        // ForEachGeneratorField gives, with "seeded" as the remaining case.
        if (pool == kPoolCount) {
            if (std::strcmp(field, "words") == 0) std::memcpy(random.words, from, size);
            else if (std::strcmp(field, "index") == 0) std::memcpy(&random.index, from, size);
            else std::memcpy(&random.seeded, from, size);
        } else if (pool == kPoolCount + 1) {
            // The C generator's one word, held until the walk ends.
            std::memcpy(&crand, from, size);
        } else if (std::memcmp(bytes, from, size) != 0) {
            // Only fields that differ are written: the listed fields are the game's own writable globals.
            std::memcpy(const_cast<uint8_t*>(bytes), from, size);
        }
    });
    // Set only after the walk, so a restore ends with both generators as recorded. Unlisted bytes,
    // such as image handles, keep their current values.
    KitSetRandomState(&random);
    KitSetCRandState(crand);
    return true;
}

// Compares two snapshots element by element. Each differing element is reported as "label: a-value
// != b-value", a's value first. Both must come from the same tables; only their sizes are checked.
std::vector<std::string> DescribeStateDifferences(const StateSnapshot& a, const StateSnapshot& b, int maxLines)
{
    std::vector<std::string> lines;
    // Different sizes mean different field tables, so the offsets would not line up and nothing is
    // compared.
    if (a.bytes.size() != b.bytes.size()) {
        lines.push_back("snapshots of different layouts");
        return lines;
    }
    size_t at = 0;
    int more = 0;
    ForEachField([&](int pool, int record, const char* field, DigestKind kind, uint32_t count, const uint8_t*) {
        // The comparison runs per element, not per field, so one changed entry of an array is
        // named by its index.
        const size_t size = KindSize(kind);
        for (uint32_t e = 0; e < count; ++e, at += size) {
            if (std::memcmp(&a.bytes[at], &b.bytes[at], size) == 0) continue;
            // Past maxLines the differences are only counted. With the summary line the result has
            // up to maxLines + 1 lines, and a maxLines of 0 or less gives just the count.
            if (int(lines.size()) >= maxLines) {
                ++more;
                continue;
            }
            lines.push_back(FieldLabel(pool, record, field, count, e) + ": " + FormatValue(kind, &a.bytes[at]) +
                            " != " + FormatValue(kind, &b.bytes[at]));
        }
    });
    // With maxLines 20 and 25 differences: 20 lines, then "... and 5 more".
    if (more) lines.push_back("... and " + std::to_string(more) + " more");
    return lines;
}

// The listed pools plus the two generators, matching the indices that StateDigestPoolName answers
// for.
int StateDigestPoolCount()
{
    return kPoolCount + 2;
}

// Name of a pool index as labels use it; any index outside 0 to StateDigestPoolCount() - 1 gives
// an empty string.
const char* StateDigestPoolName(int pool)
{
    if (pool >= 0 && pool < kPoolCount) return kPools[pool].name;
    if (pool == kPoolCount) return "random";
    if (pool == kPoolCount + 1) return "crand";
    return "";
}
