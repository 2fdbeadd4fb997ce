// Capital ships: a hull record, the turret records that ride on it, an optional body record and a run of
// ship part records that give the hull its weak points. Here are the ship layouts, the part records and
// their hit shapes, breaking a part, the sinking hull and the protector body's wreck, the marker overlays
// the unit pass draws on chosen units, and the drawing of ships and turrets.
#include "units/units_local.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"

#include <algorithm>
#include <cmath>

ShipPartRecord gShipParts[kShipPartCount];
RadarMarker gRadarMarkers[kRadarMarkerCount];
uint8_t gRadarMarkerCount;

namespace {

constexpr int kFrigateHitPoints = 950;
constexpr int kFrigateTurretHitPoints = 170;
constexpr int kProtectorTurretHitPoints = 190;
constexpr int kFrigateTurretClass = 2;
constexpr int kProtectorTurretClass = 29;
constexpr int kMaxTurretSlot = 10; // the protector's last mount is ten records after its hull
constexpr uint8_t kPartRemoveFrames = 80;
constexpr int kMarkerImageMiniTurret = 0; // the images a kind-1 marker can show

// Offsets of the part kinds 1..31 from their owner (entry kind - 1): explosions, hit shapes and drawing.
constexpr int kPartOffsets[31][2] = {
    {0, 0},   {-403, -8}, {-288, -106}, {-263, 119}, {0, 0}, {76, 79}, {-93, -42}, {-186, 46}, {9, 8},
    {9, 8},   {0, 0},     {89, 46},     {9, 8},      {9, 8}, {9, 8},   {0, 0},     {89, 46},   {9, 8},
    {9, 8},   {9, 8},     {9, 8},       {9, 8},      {9, 8}, {9, 8},   {9, 8},     {9, 8},     {9, 8},
    {9, 8},   {9, 8},     {0, 0},       {110, -78},
};

// One turret mount: slot (records after the hull), draw kind, offset, rest angle and the extras a row names.
struct TurretMount {
    int slot;
    uint8_t drawKind;
    double offsetX, offsetY;
    double restAngle;
    int typeValue;
    int damagePart;   // -1 none, else the part run index the turret's damage goes to
    double homeX, homeY;
    int markerKind;   // 0 none, 1 the mini-turret image, 3 the engine glow
    int typeParam;    // hit radius
};

constexpr double kPi = kGamePi;

constexpr TurretMount kFrigateMounts[] = {
    {1, 69, -186, 46, 2.0, 0, 3, 3.0, 1.0, 0, 24},
    {2, 70, 76, 79, -3.0, 0, 1, 0.0, 0.0, 0, 24},
    {3, 65, -71, -29, -2.9, -1, -1, 0.0, 0.0, 0, 12},
    {4, 65, 83, 25, 0.5, 0, -1, 0.0, 0.0, 0, 12},
    {5, 67, 46, -64, -1.2, 1, -1, -0.3, -2.9, 1, 12},
    {6, 71, 134, -6, -1.0, 0, -1, 0.0, 0.0, 1, 12},
};

constexpr TurretMount kProtectorMounts[] = {
    {2, 77, 110, -78, 0.0, 0, 1, 0.0, 0.0, 3, 12},
    {3, 65, -212, -151, kPi, 0, -1, 0.0, 0.0, 0, 12},
    {4, 65, -162, -151, kPi, -1, -1, 0.0, 0.0, 0, 12},
    {5, 65, -103, -174, kPi, 0, -1, 0.0, 0.0, 0, 12},
    {6, 65, -43, -179, kPi, -1, -1, 0.0, 0.0, 0, 12},
    {7, 65, 18, -151, -1.8, 2, -1, 0.0, 0.0, 0, 12},
    {8, 65, 77, -198, kPi, -1, -1, 0.0, 0.0, 0, 12},
    {9, 67, 139, -220, -2.2, 1, -1, -0.15, -kPi, 1, 12},
    {10, 67, -260, -84, 2.2, 1, -1, 3.1, 0.1, 1, 12},
};

// Ship and turret images, loaded with the unit images.
ImageHandle gFrigateImages[4];     // part kinds 5..8
ImageHandle gCruiserBodyImage;     // kind 30
ImageHandle gCruiserEngineImage;   // kind 31
ImageHandle gMainGunImage;
ImageHandle gMonitorImage;         // kind 16
ImageHandle gDisrupterImages[2];
ImageHandle gIronCradImages[9];    // turret, turret shield, shield, then the underside kinds 24..29
ImageHandle gSmallTurretImages[3];
ImageHandle gMiddleTurretImages[3];
ImageHandle gLimitedTurretImages[2];
ImageHandle gMiniTurretImage;
ImageHandle gMissileTurretImage;
ImageHandle gPlateImage;
ImageHandle gFrigateGunImages[2];
ImageHandle gSmallMissileTurretImage;
ImageHandle gRadarTurretImages[3];

bool IsShipPartIndex(int part) { return part >= 0 && part < kShipPartCount; }

void ClearShipPart(ShipPartRecord& part)
{
    part = ShipPartRecord{};
    part.coinCode = 255;
}

void SetShipPart(ShipPartRecord& part, int owner, uint8_t kind, int hitPoints, uint8_t hittable, uint8_t coins)
{
    ClearShipPart(part);
    part.ownerUnit = uint8_t(owner);
    part.partKind = kind;
    part.hitPoints = hitPoints;
    part.hittable = hittable;
    part.coinCount = coins;
    part.worldX = gUnits[owner].worldX;
    part.worldY = gUnits[owner].worldY;
}

void PlacePartScreen(ShipPartRecord& part, double cameraX, double cameraY)
{
    part.screenX = TruncToInt(part.worldX - cameraX);
    part.screenY = TruncToInt(part.worldY - cameraY);
    part.onScreen = part.screenX >= -599 && part.screenX <= 1399 && part.screenY >= -599 && part.screenY <= 1199;
}

bool PartHasShapeAt(const ShipPartRecord& part, double x, double y)
{
    const double dx = x - part.worldX;
    const double dy = y - part.worldY;
    switch (part.partKind) {
    case 6: return (dx - 76.0) * (dx - 76.0) + (dy - 79.0) * (dy - 79.0) < 25.0 * 25.0;
    case 7: return SegmentDistance(dx, dy, -107, -66, -202, -21) < 15;
    case 8: return SegmentDistance(dx, dy, -186, 56, -111, 54) < 15;
    case 19: case 20: case 21: case 22: case 23: {
        const int* o = kPartOffsets[part.partKind - 1];
        return std::fabs(dx - o[0]) <= 45.0 && std::fabs(dy - o[1]) <= 45.0;
    }
    case 31: return (dx - 110.0) * (dx - 110.0) + (dy + 78.0) * (dy + 78.0) < 40.0 * 40.0;
    default: return false;
    }
}

// The smoke and fire burst of a breaking part, in the next ring slot.
void SpawnPartBreakSmoke(double x, double y)
{
    const int index = NextEffectRingSlot();
    ClearEffectSlot(index);
    EffectSlot& slot = gEffectSlots[index];
    slot.worldX = x;
    slot.worldY = y;
    slot.timer = 100;
    slot.alphaParam = 180;
    slot.scale = 0.7;
    slot.effectType = 64;
    AdvanceEffectSlotRing();
}

// The turret above a weak point is blown off with it.
void BlowOffTurret(int turret)
{
    UnitRecord* t = UnitAt(turret);
    if (!t || t->alive == 0) return;
    PostUnitCaption(1, turret);
    SpawnEffectType7Explosion(t->worldX, t->worldY, t->heading);
    SpawnEffectType8Flash(t->worldX, t->worldY);
    ResetUnit(turret);
    SelfDestructMissilesOfUnit(turret);
    // The emptied record is neither tracked (the view would turn toward its cleared point) nor left locked.
    ClearTrackedUnit();
    RemoveLockOnTarget(turret);
    KitPlaySound(gSeSplashone, SoundPlayTypeBackground, 1);
}

// The unit a weak point carries dies with it, and the hull loses its way.
void KillPartUnit(const ShipPartRecord& part, int unit)
{
    UnitRecord* u = UnitAt(unit);
    if (!u) return;
    u->hitPoints = 0;
    if (part.coinCount > 0) DropCoins(part.coinCount, 1, part.coinCode, u->deathCause, u->worldX, u->worldY);
    DestroyUnit(unit, 0);
    if (UnitRecord* hull = UnitAt(part.ownerUnit)) {
        hull->speed = std::min(hull->speed, 0.2);
        hull->velocityX = hull->speed * std::cos(hull->heading);
        hull->velocityY = hull->speed * std::sin(hull->heading);
    }
}

void TakeScore(int32_t amount) { gScore[0] = std::max(0, gScore[0] - amount); }

// Appends a marker; the list holds 50 entries and refuses more.
void AppendRadarMarker(uint8_t kind, int unit, int value)
{
    if (gRadarMarkerCount >= kRadarMarkerCount) return;
    gRadarMarkers[gRadarMarkerCount] = RadarMarker{kind, unit, value};
    ++gRadarMarkerCount;
}

// Whether every mount of a layout is a record in the table that is free to take.
template <size_t N> bool MountsAreFree(int hull, const TurretMount (&mounts)[N], int turretClass)
{
    for (const TurretMount& m : mounts) {
        const UnitRecord* t = UnitAt(hull + m.slot);
        if (!t || t->alive != 0) return false;
        if (gSpawnByClassOnly == 1 && t->slotClass != turretClass && t->slotClass != 0) return false;
    }
    return true;
}

// What every turret record gets, then the mount's own values.
UnitRecord& SetUpTurret(int hull, const TurretMount& m, int turretClass, int hitPoints, int firstPart)
{
    const int i = hull + m.slot;
    ResetUnit(i);
    UnitRecord& t = gUnits[i];
    const UnitRecord& h = gUnits[hull];
    t.slotClass = uint8_t(turretClass);
    t.stateTimer = m.slot * 26; // turrets fire out of step
    t.alive = 1;
    t.onScreen = 1;
    t.kindFlag = 4;
    t.targetClass = 0;
    t.behaviourType = UnitTypeHullTurret;
    t.parentUnit = int8_t(hull);
    t.drawLayer = 1;
    t.typeParam = m.typeParam;
    t.drawKind = m.drawKind;
    t.velocityX = m.offsetX;
    t.velocityY = m.offsetY;
    t.steerTargetX = m.restAngle;
    t.worldX = h.worldX + m.offsetX;
    t.worldY = h.worldY + m.offsetY;
    t.heading = h.heading;
    t.hitPoints = SaturateHitPoints(hitPoints);
    t.typeValue = m.typeValue;
    if (m.damagePart >= 0) {
        t.damageToShipPart = 1;
        t.shipPartIndex = int8_t(firstPart + m.damagePart);
    }
    if (m.homeX != 0.0 || m.homeY != 0.0) {
        t.homeX = m.homeX;
        t.homeY = m.homeY;
    }
    if (m.markerKind == 1) AddRadarMarkerImage(i);
    if (m.markerKind == 3) AddRadarMarkerCircle400(i);
    return t;
}

void DrawAt(int x, int y, int cx, int cy, double angle, ImageHandle image)
{
    DrawZoomedRotatedImagePivot(x, y, cx, cy, 1.0, angle, image, 1, 0);
}

void DrawCentred(int x, int y, double angle, ImageHandle image) { DrawZoomedRotatedImage(x, y, 1.0, angle, image, 0); }

void DrawShipPart(const ShipPartRecord& part)
{
    const int k = part.partKind;
    const int x = part.screenX;
    const int y = part.screenY;
    if (k >= 5 && k <= 8) DrawAt(x, y, 277, 106, 0.0, gFrigateImages[k - 5]);
    else if (k == 16) DrawAt(x, y, 257, 106, 0.0, gMonitorImage);
    else if (k >= 24 && k <= 29) DrawAt(x, y, 277, 106, 0.0, gIronCradImages[3 + k - 24]);
    else if (k == 30) DrawAt(x, y, 350, 236, 0.0, gCruiserBodyImage);
    else if (k == 31) DrawAt(x, y, 10, 112, 0.0, gCruiserEngineImage);
    else if (k == 9) DrawAt(gUnits[0].screenX, gUnits[0].screenY, 487, 375, 0.0, gEggImage);
}

// The smoke and flame of a broken hull body.
void DrawBrokenPartSmoke(const ShipPartRecord& part)
{
    if (part.partKind != 18 && part.partKind != 24 && part.partKind != 30) return;
    if (part.removeCountdown % 4 != 0) return;
    const int* o = kPartOffsets[part.partKind - 1];
    SpawnSpark(30, part.worldX + o[0], part.worldY + o[1]);
}


} // namespace

// ---- part records --------------------------------------------------------------------------------------------

void ClearShipParts()
{
    for (ShipPartRecord& part : gShipParts) ClearShipPart(part);
}

int FindFreeShipPartRun(int count)
{
    if (count <= 0 || count > kShipPartCount) return -1;
    for (int first = 0; first + count <= kShipPartCount; ++first) {
        int n = 0;
        while (n < count && gShipParts[first + n].partKind == 0) ++n;
        if (n == count) return first;
    }
    return -1;
}

int AddFrigateParts(int hull)
{
    if (!IsUnitIndex(hull)) return -1;
    const int first = FindFreeShipPartRun(4);
    if (first < 0) return -1;
    SetShipPart(gShipParts[first], hull, 5, 1, 0, 0);
    SetShipPart(gShipParts[first + 1], hull, 6, 300, 1, 4);
    SetShipPart(gShipParts[first + 2], hull, 7, 300, 1, 8);
    SetShipPart(gShipParts[first + 3], hull, 8, 300, 1, 4);
    return first;
}

int AddProtectorParts(int hull)
{
    if (!IsUnitIndex(hull)) return -1;
    const int first = FindFreeShipPartRun(2);
    if (first < 0) return -1;
    SetShipPart(gShipParts[first], hull, 30, 1, 0, 0);
    SetShipPart(gShipParts[first + 1], hull, 31, 300, 1, 4);
    return first;
}

void SnapShipPartsToOwners()
{
    for (ShipPartRecord& part : gShipParts) {
        if (part.partKind == 0) continue;
        const UnitRecord& owner = gUnits[part.ownerUnit % kUnitCount];
        part.worldX = owner.worldX;
        part.worldY = owner.worldY;
        part.onScreen = 1;
    }
}

void UpdateShipParts()
{
    for (ShipPartRecord& part : gShipParts) {
        if (part.partKind == 0) continue;
        const UnitRecord& owner = gUnits[part.ownerUnit % kUnitCount];
        part.worldX = owner.worldX;
        part.worldY = owner.worldY;
        part.onScreen = part.screenX >= -599 && part.screenX <= 1399 && part.screenY >= -599 && part.screenY <= 1199;
        if (part.removeCountdown == 0) continue;
        if (part.removeCountdown == 2) ClearShipPart(part);
        else --part.removeCountdown;
    }
}

void UpdateShipPartScreenPositions(double cameraX, double cameraY)
{
    for (ShipPartRecord& part : gShipParts)
        if (part.partKind != 0) PlacePartScreen(part, cameraX, cameraY);
}

void DrawShipParts(double cameraX, double cameraY)
{
    for (ShipPartRecord& part : gShipParts) {
        if (part.partKind == 0) continue;
        PlacePartScreen(part, cameraX, cameraY);
        if (!part.onScreen) continue;
        DrawShipPart(part);
        if (part.hitPoints > 0) continue;
        // A broken part darkens over itself; the big hull kinds darken as their countdown runs out.
        const int strength = part.partKind > 30 ? (95 - part.removeCountdown) * 4 : part.partKind * 12;
        KitSetDrawBlendMode(BlendModeAlphaMultiply, std::clamp(strength, 0, 255));
        DrawShipPart(part);
        KitSetDrawBlendMode(BlendModeNone, 0);
        DrawBrokenPartSmoke(part);
    }
}

int HitTestShipParts(double x, double y)
{
    for (int i = 0; i < kShipPartCount; ++i) {
        const ShipPartRecord& part = gShipParts[i];
        if (part.partKind == 0 || part.hittable == 0 || part.onScreen == 0) continue;
        if (PartHasShapeAt(part, x, y)) return i;
    }
    return -1;
}

void DestroyShipPart(int index)
{
    if (!IsShipPartIndex(index)) return;
    ShipPartRecord& part = gShipParts[index];
    // A part breaks once: later hits on a broken part (its turret still takes damage) neither restart its
    // countdown nor drop its coins again.
    if (part.partKind == 0 || part.hitPoints > 0 || part.removeCountdown != 0) return;
    const int* offset = kPartOffsets[(part.partKind - 1) % 31];
    SpawnPartBreakSmoke(part.worldX + offset[0], part.worldY + offset[1]);
    part.removeCountdown = kPartRemoveFrames;
    const int o = part.ownerUnit;
    // Every record relative to the hull is checked against the table.
    switch (part.partKind) {
    case 2: if (IsUnitIndex(o + 9)) ResetUnit(o + 9); break;
    case 6: BlowOffTurret(o + 2); break;
    case 8: BlowOffTurret(o + 1); break;
    case 12: KillPartUnit(part, o + 13); break;
    case 17: KillPartUnit(part, o + 1); break;
    case 31: KillPartUnit(part, o + 2); break;
    case 13: TakeScore(20000); break;
    case 15: TakeScore(10000); break;
    default: break;
    }
}

void DestroyAllPartsOfHull(int hull)
{
    for (int i = 0; i < kShipPartCount; ++i) {
        ShipPartRecord& part = gShipParts[i];
        if (part.partKind == 0 || part.ownerUnit != hull || part.removeCountdown != 0) continue;
        part.hitPoints = 0;
        part.coinCount = 0;
        DestroyShipPart(i);
    }
}

void DestroyHullTurrets(int hull)
{
    for (int n = 1; n <= kMaxTurretSlot; ++n) {
        UnitRecord* t = UnitAt(hull + n);
        if (!t || t->parentUnit != hull || t->hitPoints <= 0 || t->alive == 0) continue;
        t->hitPoints = 0;
        // A body still standing passes its death on to its hull, which is already sinking: that would
        // start the sinking, the score and the stage target count over. It breaks on its own.
        if (t->behaviourType == UnitTypeProtectorBody) t->parentUnit = -1;
        DestroyUnit(hull + n, 0);
    }
}

// ---- ship layouts ----------------------------------------------------------------------------------------------

int SpawnShipType65(double x, double y, double heading)
{
    const int hull = FindFreeUnit(1);
    if (hull < 0) return -1;
    // The turrets go into the records after the hull: the ship is placed only where they are all free, and
    // only with a run of part records for its weak points.
    if (!MountsAreFree(hull, kFrigateMounts, kFrigateTurretClass) || FindFreeShipPartRun(4) < 0) {
        ResetUnit(hull);
        return -1;
    }
    ResetUnit(hull);
    UnitRecord& h = gUnits[hull];
    h.slotClass = 1;
    h.worldX = x;
    h.worldY = y;
    h.alive = 1;
    h.behaviourType = UnitTypeFrigateCore;
    h.drawKind = 101;
    h.hitPoints = kFrigateHitPoints;
    h.kindFlag = 2;
    h.targetClass = 1; // always a stage target
    ++gStageTargetsLeft;
    h.speed = 0.0;
    h.heading = heading;
    h.steerTargetX = kGamePi;
    h.homeX = x;
    h.homeY = y;
    h.sizeClass = 18;
    h.typeParam = 30;
    AddRadarMarkerCircle70(hull);
    const int first = AddFrigateParts(hull);
    h.typeValue = first;
    for (const TurretMount& m : kFrigateMounts) SetUpTurret(hull, m, kFrigateTurretClass, kFrigateTurretHitPoints, first);
    return hull;
}

int SpawnShipType71(int hull)
{
    const UnitRecord* h = UnitAt(hull);
    if (!h) return -1;
    const int i = FindFreeUnit(28);
    if (i < 0) return -1;
    ResetUnit(i);
    UnitRecord& b = gUnits[i];
    b.slotClass = 28;
    b.alive = 1;
    b.behaviourType = UnitTypeProtectorBody;
    b.drawKind = 93;
    b.parentUnit = int8_t(hull);
    b.hitPoints = h->hitPoints;
    b.typeParam = 30;
    b.targetable = 1;
    b.kindFlag = 2;
    b.routeIndex = 0;
    b.heading = h->heading;
    b.worldX = h->worldX + 40.0 * std::cos(h->heading);
    b.worldY = h->worldY + 40.0 * std::sin(h->heading);
    AppendRadarMarker(11, i, 0);
    return i;
}

int SpawnShipType70(int sizeClass, double x, double y, double heading, int targetFlag, int route)
{
    const int hull = FindFreeUnit(27);
    if (hull < 0) return -1;
    if (!MountsAreFree(hull, kProtectorMounts, kProtectorTurretClass) || FindFreeShipPartRun(2) < 0) {
        ResetUnit(hull);
        return -1;
    }
    ResetUnit(hull);
    UnitRecord& h = gUnits[hull];
    h.slotClass = 27;
    h.worldX = x;
    h.worldY = y;
    h.heading = heading;
    h.alive = 1;
    h.behaviourType = UnitTypeProtectorHull;
    h.drawKind = 107;
    h.hitPoints = kFrigateHitPoints;
    h.kindFlag = 5;
    if (targetFlag != 0) {
        h.targetClass = 1;
        ++gStageTargetsLeft;
    }
    h.routeIndex = int8_t(route);
    h.waypointIndex = 0;
    h.speed = 0.0;
    h.sizeClass = int8_t(sizeClass);
    h.steerTargetX = 2.701592653589793;
    h.typeParam = -1;
    h.targetable = 0;
    h.homeX = x;
    h.homeY = y;
    // The body takes the first free record of its class, normally the one right after the hull (no mount
    // uses it); should it land on a mount, that turret is left out rather than written over the body.
    SpawnShipType71(hull);
    const int first = AddProtectorParts(hull);
    h.typeValue = first;
    for (const TurretMount& m : kProtectorMounts) {
        UnitRecord* t = UnitAt(hull + m.slot);
        if (!t || t->alive != 0) continue; // the body took this record
        UnitRecord& turret = SetUpTurret(hull, m, kProtectorTurretClass, kProtectorTurretHitPoints, first);
        if (m.drawKind == 77) {
            turret.hitPoints = 30000;
            turret.sizeClass = 0;
            turret.heading = h.heading;
        }
    }
    return hull;
}

void SetUpFrigateTurret(int hull, int slot, int drawKind)
{
    for (const TurretMount& m : kFrigateMounts) {
        if (m.slot != slot || !IsUnitIndex(hull) || !UnitAt(hull + slot)) continue;
        TurretMount mount = m;
        mount.drawKind = uint8_t(drawKind);
        SetUpTurret(hull, mount, kFrigateTurretClass, kFrigateTurretHitPoints, gUnits[hull].typeValue);
    }
}

void SetUpProtectorTurret(int hull, int slot, int drawKind)
{
    for (const TurretMount& m : kProtectorMounts) {
        if (m.slot != slot || !IsUnitIndex(hull) || !UnitAt(hull + slot)) continue;
        TurretMount mount = m;
        mount.drawKind = uint8_t(drawKind);
        SetUpTurret(hull, mount, kProtectorTurretClass, kProtectorTurretHitPoints, gUnits[hull].typeValue);
    }
}

// ---- the sinking hull and the body's wreck --------------------------------------------------------------------

void UpdateUnitType98(int hull)
{
    UnitRecord* hp = UnitAt(hull);
    if (!hp) return;
    UnitRecord& h = *hp;
    --h.stateTimer;
    h.worldX += h.velocityX;
    h.worldY += h.velocityY;
    const double x = h.worldX;
    const double y = h.worldY;
    switch (h.stateTimer) {
    case 119:
        // The turrets ride the sinking hull but no longer aim or fire.
        for (int n = 1; n <= kMaxTurretSlot; ++n) {
            UnitRecord* t = UnitAt(hull + n);
            if (t && t->alive && t->parentUnit == hull && t->behaviourType == UnitTypeHullTurret) t->targetClass = 2;
        }
        if (h.drawKind == 107) DestroyHullTurrets(hull);
        break;
    case 114: SpawnEffectType64(x + 100.0, y); break;
    case 100: {
        SpawnEffectType64(x - 300.0, y + 50.0);
        const int first = h.typeValue;
        if (IsShipPartIndex(first) && gShipParts[first].partKind == 14)
            DropCoins(gShipParts[first].coinCount, 1, gShipParts[first].coinCode, h.deathCause, x, y);
        break;
    }
    case 90: SpawnEffectType64(x, y + 100.0); break;
    case 74: DestroyAllPartsOfHull(hull); break;
    case 60: SpawnEffectType34(x, y); break;
    case 56:
        SpawnEffectType34(x + 200.0, y - 120.0);
        SpawnEffectType34(x - 200.0, y + 120.0);
        break;
    case 52:
        SpawnEffectType34(x + 40.0, y - 20.0);
        SpawnEffectType34(x - 240.0, y + 20.0);
        SpawnEffectType34(x, y);
        break;
    default: break;
    }
    if (h.stateTimer >= 0) return;
    // Turrets still riding the hull go with it: none is left hanging on a freed record.
    for (int n = 1; n <= kMaxTurretSlot; ++n) {
        const UnitRecord* t = UnitAt(hull + n);
        if (t && t->alive && t->parentUnit == hull && t->behaviourType == UnitTypeHullTurret) ResetUnit(hull + n);
    }
    ResetUnit(hull);
}

void UpdateProtectorWreck(int unit)
{
    UnitRecord* up = UnitAt(unit);
    if (!up || up->drawKind != 93) return;
    UnitRecord& u = *up;
    u.velocityY += 0.01;
    const double step = WrapAngle(u.steerTargetX + 1.575);
    u.steerTargetX += std::clamp(step, -0.0027, 0.0027);
    const double tilt = u.steerTargetX;
    const auto blast = [&](double distance, double angle) {
        SpawnEffectType7Explosion(u.worldX + distance * std::cos(angle), u.worldY + distance * std::sin(angle), tilt);
    };
    if (u.stateTimer == 24) {
        blast(40.0, tilt + 1.0);
        blast(20.0, tilt - 1.0);
    } else if (u.stateTimer == 12) {
        blast(20.0, tilt);
        blast(120.0, tilt);
    } else if (u.stateTimer == 6) {
        blast(40.0, tilt);
        blast(100.0, tilt + 0.1);
        blast(160.0, tilt - 0.1);
    }
}

// ---- markers ---------------------------------------------------------------------------------------------------

// The entry names its image by number, not by handle: handles differ from one load to the next, and the
// marker list is part of the state a replay must reproduce.
void AddRadarMarkerImage(int unit) { AppendRadarMarker(1, unit, kMarkerImageMiniTurret); }

void AddRadarMarkerCircle70(int unit)
{
    for (int i = 0; i < gRadarMarkerCount && i < kRadarMarkerCount; ++i) {
        const RadarMarker& m = gRadarMarkers[i];
        if (m.markerKind == 2 && m.value == 70 && m.unit == unit) return;
    }
    AppendRadarMarker(2, unit, 70);
}

void AddRadarMarkerCircle400(int unit) { AppendRadarMarker(3, unit, 400); }

void ClearRadarMarkers()
{
    for (RadarMarker& marker : gRadarMarkers) marker = RadarMarker{0, -1, 0};
    gRadarMarkerCount = 0;
}

void DrawRadarMarkers(double cameraX, double cameraY)
{
    const int count = std::min<int>(gRadarMarkerCount, kRadarMarkerCount);
    for (int i = 0; i < count; ++i) {
        RadarMarker& m = gRadarMarkers[i];
        if (m.markerKind == 0 || !IsUnitIndex(m.unit)) continue;
        UnitRecord& u = gUnits[m.unit];
        const int x = TruncToInt(u.worldX - cameraX);
        const int y = TruncToInt(u.worldY - cameraY);
        switch (m.markerKind) {
        case 1:
            // The entry ends with its unit. Taking over the unit's alive byte would turn an entry of a unit
            // whose alive is 2 into a glow marker.
            if (u.alive == 0) {
                m.markerKind = 0;
                break;
            }
            if (m.value == kMarkerImageMiniTurret) DrawCentred(x, y, 0.0, gMiniTurretImage);
            break;
        case 2:
            if (u.onScreen && u.speed > 0.0 && u.hitPoints > 0) {
                const double side = u.heading + kGamePi / 2.0;
                const int dx = TruncToInt(100.0 * std::cos(side));
                const int dy = TruncToInt(100.0 * std::sin(side));
                DrawPulsingOffsetImage(gUnitAnimPhase, x - dx, y - dy, u.heading, 1.0);
                DrawPulsingOffsetImage(gUnitAnimPhase, x + dx, y + dy, u.heading, 1.0);
            }
            break;
        case 3:
            if (u.onScreen && u.steerTargetX > 0.0 && u.hitPoints > 0)
                DrawPulsingOffsetImage(gUnitAnimPhase, x, y, u.heading, 1.0);
            break;
        case 9:
            if (u.onScreen) DrawAt(x, y, 200, 28, u.heading, m.value);
            break;
        case 11: DrawMainGunMarker(m.unit); break;
        default: break;
        }
    }
}

void DrawMainGunMarker(int unit)
{
    const UnitRecord& u = gUnits[unit];
    if (const UnitRecord* hull = UnitAt(u.parentUnit)) {
        DrawAt(hull->screenX, hull->screenY, 90, 56, hull->steerTargetX, gMainGunImage);
        return;
    }
    DrawAt(u.screenX, u.screenY, 130, 56, u.steerTargetX, gMainGunImage);
}

// ---- turret drawing --------------------------------------------------------------------------------------------

void DrawShipUnit(int unit)
{
    const UnitRecord* up = UnitAt(unit);
    if (!up) return;
    const UnitRecord& u = *up;
    const int x = u.screenX;
    const int y = u.screenY;
    const double aim = u.steerTargetX;
    switch (u.drawKind) {
    case 65: DrawCentred(x, y, aim, gSmallTurretImages[0]); break;
    case 75:
        DrawCentred(x, y, aim, gSmallTurretImages[0]);
        KitSetDrawBlendMode(BlendModeAdd, 160);
        DrawCentred(x, y, aim, gSmallTurretImages[2]);
        KitSetDrawBlendMode(BlendModeNone, 0);
        break;
    case 66: case 102: DrawCentred(x, y, aim, gMiddleTurretImages[0]); break;
    case 101: DrawCentred(x, y, aim, gMiddleTurretImages[1]); break;
    case 105: DrawCentred(x, y, aim, gMiddleTurretImages[2]); break;
    case 67: DrawCentred(x, y, aim, gLimitedTurretImages[0]); break;
    case 69: DrawCentred(x, y, aim, gFrigateGunImages[0]); break;
    case 71: DrawCentred(x, y, aim, gMissileTurretImage); break;
    case 73: DrawCentred(x, y, aim, gPlateImage); break;
    case 72: DrawCentred(x, y, aim, gRadarTurretImages[0]); break;
    case 76:
        DrawAt(x, y, 257, 106, 0.0, gMonitorImage);
        KitSetDrawBlendMode(BlendModeAdd, 200);
        DrawCentred(x, y, aim, gDisrupterImages[gUnitAnimPhase % 2]);
        KitSetDrawBlendMode(BlendModeNone, 0);
        break;
    case 104: DrawCentred(x, y, aim, gDisrupterImages[gUnitAnimPhase % 2]); break;
    default: break;
    }
}

void LoadShipImages()
{
    ReplaceImage(gFrigateImages[0], "UDT\\frigate\\frigate_Sentai.png");
    ReplaceImage(gFrigateImages[1], "UDT\\frigate\\frigate_pod.png");
    ReplaceImage(gFrigateImages[2], "UDT\\frigate\\frigate_Uarmor.png");
    ReplaceImage(gFrigateImages[3], "UDT\\frigate\\frigate_lowArmor.png");
    ReplaceImage(gCruiserBodyImage, "RES\\gra\\Cruiser\\Cruise_body.png");
    ReplaceImage(gCruiserEngineImage, "RES\\gra\\Cruiser\\Cruise_Engine.png");
    ReplaceImage(gMainGunImage, "RES\\gra\\Cruiser\\Cruise_mainGUN_2.png");
    ReplaceImage(gMonitorImage, "RES\\gra\\Monitor\\Monitor.png");
    ReplaceStrip(gDisrupterImages, 2, "RES\\gra\\Monitor\\disrupter.png");
    const char* const ironCrad[9] = {
        "RES\\gra\\IronCrad\\IronCrad_turret.png",      "RES\\gra\\IronCrad\\IronCrad_turretSLD.png",
        "RES\\gra\\IronCrad\\IronCrad_SLD.png",         "RES\\gra\\IronCrad\\IronCradUNDER.png",
        "RES\\gra\\IronCrad\\IronCradUNDER02.png",      "RES\\gra\\IronCrad\\IronCradUNDER03.png",
        "RES\\gra\\IronCrad\\IronCradUNDER02_pod.png",  "RES\\gra\\IronCrad\\IronCradUNDER02_MINE.png",
        "RES\\gra\\IronCrad\\IronCrad_Entotu.png",
    };
    for (int k = 0; k < 9; ++k) ReplaceImage(gIronCradImages[k], ironCrad[k]);
    LoadTurretImages();
}

void LoadTurretImages()
{
    ReplaceStrip(gSmallTurretImages, 3, "RES\\gra\\small_Tarret.png");
    ReplaceStrip(gMiddleTurretImages, 3, "RES\\gra\\middle_Tarret.png");
    ReplaceStrip(gLimitedTurretImages, 2, "RES\\gra\\limited_small_Tarret.png");
    ReplaceImage(gMiniTurretImage, "RES\\gra\\ships\\miniTURRET.png");
    ReplaceImage(gMissileTurretImage, "RES\\gra\\ships\\MSSL_TURRET.png");
    ReplaceImage(gPlateImage, "RES\\gra\\ships\\plate.png");
    ReplaceStrip(gFrigateGunImages, 2, "UDT\\frigate\\frigate_GUN.png");
    ReplaceImage(gSmallMissileTurretImage, "RES\\gra\\ships\\small_Tarret_MSSL.png");
    ReplaceStrip(gRadarTurretImages, 3, "RES\\gra\\small_Turret_Rader.png");
}
