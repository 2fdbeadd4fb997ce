// Props: the fixed, breakable scenery of a stage in a table of 3000 records, found by position through a
// grid of 100-pixel cells. Placement, the visible-range refresh and drawing, hits, breaking and grabbing.
#include "stage/stage_local.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

PropRecord gProps[kPropCount];
// This is the count of appended records. The next placement takes the record at this index.
int16_t gPropCount;
int16_t gNearProps[kNearPropCapacity];
int16_t gNearPropCount;
// The grid is indexed column first: cell (cx, cy) sits at cx x kPropGridCells + cy.
PropGridCell gPropGrid[kPropGridCells * kPropGridCells];
// gPropGridNextList hands out one list to each cell when it gets its first prop.
int16_t gPropGridLists[kPropGridListCount][kPropGridListLength];
int16_t gPropGridNextList;
PropCellRange gVisiblePropCells;
// DestroyProp plays a break sound only while this is 0, and sets it to 4 when it does.
uint8_t gPropBreakSoundCooldown;
ImageHandle gPropImages[kPropImageCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                            -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int32_t gPropImageAnchors[kPropImageCount][2];
ImageHandle gPropDotImages[2] = {-1, -1};
ImageHandle gRadarFrameImage = -1;

namespace {

constexpr int kLastCell = kPropGridCells - 1;
constexpr int kSmallBookImage = 100;
constexpr int kBigBookImage = 101;

bool IsPropIndex(int p) { return p >= 0 && p < kPropCount; }

// There is no bounds check here. Callers pass cells already clamped by PropCellOf or checked by
// IsCell.
PropGridCell& CellAt(int cx, int cy) { return gPropGrid[cx * kPropGridCells + cy]; }

bool IsCell(int cx, int cy) { return cx >= 0 && cx < kPropGridCells && cy >= 0 && cy < kPropGridCells; }

// The props listed in a cell; empty for a cell whose list index is out of the table.
struct CellEntries {
    const int16_t* entries;
    int count;
};

CellEntries EntriesOf(int cx, int cy)
{
    if (!IsCell(cx, cy)) return {nullptr, 0};
    const PropGridCell& cell = CellAt(cx, cy);
    if (cell.count == 0 || cell.list < 0 || cell.list >= kPropGridListCount) return {nullptr, 0};
    // A count above the list length is capped, so reads stay inside the list.
    return {gPropGridLists[cell.list], std::min<int>(cell.count, kPropGridListLength)};
}

// Every placement checks first: a full table or, for a prop opening a new cell, no list left refuses it.
bool HasRoomForProp(int worldX, int worldY)
{
    if (gPropCount < 0 || gPropCount >= kPropCount) return false;
    const PropGridCell& cell = CellAt(PropCellOf(worldX), PropCellOf(worldY));
    // The length of an occupied cell's list is not checked. If that list is full, InsertPropInGrid
    // leaves the prop out of the grid, while AppendProp still counts it.
    return cell.count != 0 || gPropGridNextList < kPropGridListCount;
}

// The record at gPropCount, intact and in the world, entered in the grid and counted; -1 when refused.
// Every placer removes its prop when it breaks (broken image -1).
int AppendProp(int worldX, int worldY)
{
    if (!HasRoomForProp(worldX, worldY)) return -1;
    const int p = gPropCount;
    InsertPropInGrid(worldX, worldY, p);
    PropRecord& prop = gProps[p];
    prop.worldX = worldX;
    prop.worldY = worldY;
    prop.placed = 1;
    prop.active = 1;
    prop.brokenImage = -1;
    gPropCount = int16_t(p + 1);
    return p;
}

int DistanceFromPlayer(const PropRecord& prop)
{
    return TruncToInt(PointDistance(gPlayer.worldX, gPlayer.worldY, prop.worldX, prop.worldY));
}

void WriteHitMarker(const PropRecord& prop)
{
    // The first slot with bit 0x80 set in its kind takes the marker. If no slot has it, no marker
    // is written.
    for (MarkerSlot& slot : gMarkerSlots) {
        if (!(slot.kind & 0x80)) continue;
        slot = MarkerSlot{-1, 2, double(prop.worldX), double(prop.worldY), 0.0};
        return;
    }
}

// The own cell, then the cells below, right, above and left, until `test` succeeds.
template <typename Test>
int TryCellAndNeighbours(double x, double y, Test test)
{
    const int cx = PropCellOf(x);
    const int cy = PropCellOf(y);
    if (test(cx, cy)) return 1;
    // Each neighbour is tried only when it lies inside the grid, so an edge cell tests fewer
    // cells.
    if (cy < kLastCell && test(cx, cy + 1)) return 1;
    if (cx < kLastCell && test(cx + 1, cy)) return 1;
    if (cy > 0 && test(cx, cy - 1)) return 1;
    if (cx > 0 && test(cx - 1, cy)) return 1;
    return 0;
}

// The visible range a camera centre gives: 13 x 12 cells around the 8 x 6 the field shows.
PropCellRange VisibleRangeFor(double centreX, double centreY)
{
    // Held well outside the grid first, so that far cameras cannot overflow the sums below.
    const int x0 = std::clamp(TruncToInt(centreX / 100.0 - 6.0), -100, 400);
    const int y0 = std::clamp(TruncToInt(centreY / 100.0 - 5.0), -100, 400);
    // The ends are exclusive in the loops. For example, a centre of (1250, 830) gives starts 6 and
    // 3 and ends 19 and 15: 13 columns and 12 rows.
    return PropCellRange{std::min(x0 + 13, kLastCell), std::min(y0 + 12, kLastCell), std::max(x0, 0),
                         std::max(y0, 0)};
}

} // namespace

int PropCellOf(double coordinate)
{
    // For example, 250.7 gives cell 2, and -50 truncates to 0. Coordinates past the map go to the
    // last cell.
    return std::clamp(TruncToInt(coordinate * 0.01), 0, kLastCell);
}

void EmptyPropGrid()
{
    gPropGridNextList = 0;
    for (auto& list : gPropGridLists)
        for (int16_t& entry : list) entry = 0;
    // Emptying the cells and resetting the list counter lets the next stage hand out every list
    // again.
    for (PropGridCell& cell : gPropGrid) cell = PropGridCell{0, 0};
    gPropCount = 0;
    // The near list names props of the map just emptied.
    for (int16_t& p : gNearProps) p = 0;
    gNearPropCount = 0;
}

void InsertPropInGrid(int worldX, int worldY, int propIndex)
{
    PropGridCell& cell = CellAt(PropCellOf(worldX), PropCellOf(worldY));
    // The first prop of a cell takes a fresh list. Later props add to that list.
    if (cell.count == 0) {
        // The lists are never handed back during a stage; with none left the prop stays out of the grid.
        if (gPropGridNextList < 0 || gPropGridNextList >= kPropGridListCount) return;
        cell.list = gPropGridNextList++;
        gPropGridLists[cell.list][0] = int16_t(propIndex);
        cell.count = 1;
        return;
    }
    // If the list is full, or its index lies outside the table, the prop is left out of the grid.
    if (cell.count >= kPropGridListLength || cell.list < 0 || cell.list >= kPropGridListCount) return;
    gPropGridLists[cell.list][cell.count] = int16_t(propIndex);
    ++cell.count;
}

int PlaceProp(int darkZoneIndex, int worldX, int worldY, int hitPoints)
{
    // Dark-zone props use image 2, and the saturated hit points keep out-of-range values within
    // the field.
    const int p = AppendProp(worldX, worldY);
    if (p < 0) return -1;
    PropRecord& prop = gProps[p];
    prop.breakSound = 2;
    prop.radius = 24;
    prop.imageIndex = 2;
    prop.darkZoneIndex = int16_t(darkZoneIndex);
    prop.hitPoints = SaturateHitPoints(hitPoints);
    return p;
}

int PlaceLooseRock(int cellX, int cellY, int offsetX, int offsetY)
{
    // The cell here is in 50 px units, not the 100 px grid. For example, cellX 10 with offset 7
    // gives world x 507, which is in grid column 5.
    const int p = AppendProp(cellX * 50 + offsetX, cellY * 50 + offsetY);
    if (p < 0) return -1;
    PropRecord& prop = gProps[p];
    prop.hitPoints = 250;
    prop.radius = 44;
    prop.grabbable = 1;
    prop.imageIndex = 3;
    return p;
}

int PlaceBoulder(int cellX, int cellY, int offsetX, int offsetY)
{
    const int p = AppendProp(cellX * 50 + offsetX, cellY * 50 + offsetY);
    if (p < 0) return -1;
    PropRecord& prop = gProps[p];
    prop.hitPoints = 350;
    prop.radius = 36;
    // About one boulder in three, those whose index % 3 is 1, uses image 14.
    prop.imageIndex = p % 3 == 1 ? 14 : 4;
    return p;
}

int PlaceStone(int cellX, int cellY, int offsetX, int offsetY, int variant)
{
    // Variant 2 places a boulder only. Variant 1 first adds a loose rock 30 px off, at an angle of
    // gPropCount radians, so the stone takes the next record.
    if (variant == 2) return PlaceBoulder(cellX, cellY, offsetX, offsetY);
    if (variant == 1) {
        const double n = gPropCount;
        PlaceLooseRock(cellX, cellY, TruncToInt(offsetX + 30.0 * std::cos(n)), TruncToInt(offsetY + 30.0 * std::sin(n)));
    }
    const int p = AppendProp(cellX * 50 + offsetX, cellY * 50 + offsetY);
    if (p < 0) return -1;
    // The image cycles with the record index. Only image 19 drops the kind-3 coins.
    static constexpr int8_t kStoneImages[4] = {17, 18, 19, 11};
    PropRecord& prop = gProps[p];
    prop.hitPoints = 300;
    prop.radius = 30;
    prop.grabbable = 1;
    prop.imageIndex = kStoneImages[p % 4];
    if (prop.imageIndex == 19) prop.dropKind = 3;
    return p;
}

void ResetProp(int propIndex)
{
    if (!IsPropIndex(propIndex)) return;
    PropRecord& prop = gProps[propIndex];
    // The radar position survives a reset. Every other field is rebuilt from PropRecord{}.
    const int16_t radarX = prop.radarX, radarY = prop.radarY;
    prop = PropRecord{};
    prop.brokenImage = -1;
    prop.screenX = prop.screenY = -800;
    prop.darkZoneIndex = -1;
    prop.mapX = prop.mapY = -100;
    prop.radarX = radarX;
    prop.radarY = radarY;
    // A dropKind of 1 makes DestroyProp spawn a single coin.
    prop.dropKind = 1;
    prop.dropAmount = 255;
}

void ResetAllProps()
{
    for (int p = 0; p < kPropCount; ++p) ResetProp(p);
}

void UpdateVisibleProps(double originX, double originY)
{
    // The range comes from the camera centre. The origin passed in only places the props on
    // screen.
    gVisiblePropCells = VisibleRangeFor(gCameraCenterX, gCameraCenterY);
    const PropCellRange& r = gVisiblePropCells;
    for (int y = r.startY; y < r.endY; ++y) {
        for (int x = r.startX; x < r.endX; ++x) {
            const CellEntries cell = EntriesOf(x, y);
            for (int k = 0; k < cell.count; ++k) {
                const int p = cell.entries[k];
                if (!IsPropIndex(p)) continue;
                PropRecord& prop = gProps[p];
                // The fade is lowered by 4 and floored at 0. The subtraction wraps as unsigned and
                // the result is then read as signed. For example, 10 gives 6, while 2 gives 254,
                // which reads as -2 and so becomes 0.
                const uint8_t fade = uint8_t(prop.fade - 4);
                prop.fade = int8_t(fade) < 0 ? 0 : fade;
                prop.screenX = int16_t(TruncToInt(prop.worldX - originX));
                prop.screenY = int16_t(TruncToInt(prop.worldY - originY));
            }
        }
    }
}

void DrawProps()
{
    const PropCellRange r = gVisiblePropCells;
    // The range is clamped again, since gVisiblePropCells is global and could hold a range that
    // UpdateVisibleProps did not set.
    for (int y = std::max(r.startY, 0); y < std::min(r.endY, kPropGridCells); ++y) {
        for (int x = std::max(r.startX, 0); x < std::min(r.endX, kPropGridCells); ++x) {
            const CellEntries cell = EntriesOf(x, y);
            for (int k = 0; k < cell.count; ++k) {
                const int p = cell.entries[k];
                if (!IsPropIndex(p) || gProps[p].active != 1) continue;
                const PropRecord& prop = gProps[p];
                // Drawing a prop that belongs to a dark zone marks that zone visible for this
                // frame.
                if (prop.darkZoneIndex >= 0 && prop.darkZoneIndex < kDarkZoneCount)
                    gDarkZones[prop.darkZoneIndex].visible = 1;
                if (prop.imageIndex == kBigBookImage) {
                    DrawBigBookModel(p, prop.screenX, 0.0, prop.screenY);
                } else if (prop.imageIndex == kSmallBookImage) {
                    DrawSmallBookModel(prop.screenX, 0.0, prop.screenY);
                } else if (prop.imageIndex >= 0 && prop.imageIndex < kPropImageCount) {
                    // Centred on the prop's screen point, the whole field zoomed about the screen centre.
                    const int32_t* anchor = gPropImageAnchors[prop.imageIndex];
                    KitDrawRotatedImageAt(400, 300, anchor[0] - prop.screenX + 400, anchor[1] - prop.screenY + 300,
                                          gCameraZoom, 0.0, gPropImages[prop.imageIndex], 1, 0);
                }
            }
        }
    }
}

void CollectPropsNearCamera()
{
    const double cx = gCameraCenterX / 100.0;
    const double cy = gCameraCenterY / 100.0;
    // The range covers three cells each way, with the end exclusive. For example, a centre x of
    // 1250 gives cells 9 to 14.
    const int startX = std::max(std::clamp(TruncToInt(cx - 3.0), -100, 400), 0);
    const int endX = std::min(std::clamp(TruncToInt(cx + 3.0), -100, 400), kLastCell);
    const int startY = std::max(std::clamp(TruncToInt(cy - 3.0), -100, 400), 0);
    const int endY = std::min(std::clamp(TruncToInt(cy + 3.0), -100, 400), kLastCell);
    for (int y = startY; y < endY; ++y) {
        for (int x = startX; x < endX; ++x) {
            const CellEntries cell = EntriesOf(x, y);
            for (int k = 0; k < cell.count; ++k) {
                const int p = cell.entries[k];
                if (!IsPropIndex(p) || gProps[p].active != 1) continue;
                // Collection stops entirely once the list is full. This function never resets
                // gNearPropCount; of the code shown, only EmptyPropGrid does.
                if (gNearPropCount < 0 || gNearPropCount >= kNearPropCapacity) return;
                gNearProps[gNearPropCount++] = int16_t(p);
            }
        }
    }
}

int DamagePropsAt(int damage, int showHitEffect, double x, double y)
{
    // The first cell that reports a hit ends the search, so one call damages at most one prop.
    return TryCellAndNeighbours(x, y, [&](int cx, int cy) {
        return DamagePropInCell(cx, cy, damage, showHitEffect, x, y) != 0;
    });
}

int DamagePropInCell(int cellX, int cellY, int damage, int showHitEffect, double x, double y)
{
    const CellEntries cell = EntriesOf(cellX, cellY);
    for (int k = 0; k < cell.count; ++k) {
        const int p = cell.entries[k];
        if (!IsPropIndex(p)) continue;
        PropRecord& prop = gProps[p];
        // A hit must fall strictly inside the prop's radius.
        if (prop.active != 1 || !(PointDistance(prop.worldX, prop.worldY, x, y) < prop.radius)) continue;
        WriteHitMarker(prop);
        // Points at 0 or below: this hit breaks it and its damage is not counted.
        if (prop.hitPoints <= 0) {
            DestroyProp(p);
            return 1;
        }
        if (showHitEffect != 0) {
            // Images below 100 are stones and dark props and get the bullet hit effect. Books get
            // the paper burst.
            if (prop.imageIndex < kSmallBookImage) SpawnBulletHitEffect(0, 0, prop.worldX, prop.worldY, x, y);
            else SpawnPaperScrapBurst(x, y);
        }
        // The damage is saturated into the hit-point field. Hit points only reach 0 or below here;
        // the prop breaks on the next hit.
        prop.hitPoints = SaturateHitPoints(prop.hitPoints - damage);
        return 1;
    }
    return 0;
}

void DestroyProp(int propIndex)
{
    if (!IsPropIndex(propIndex)) return;
    PropRecord& prop = gProps[propIndex];
    prop.placed = 0;
    prop.grabbable = 0;

    // Props that belong to a dark zone clear that zone and flash.
    if (prop.darkZoneIndex >= 0) {
        // The zone's record is cleared; the zone count stays.
        if (prop.darkZoneIndex < kDarkZoneCount) gDarkZones[prop.darkZoneIndex] = DarkZone{};
        SpawnEffectType11WithFlash(prop.worldX, prop.worldY);
    } else if (prop.imageIndex < kSmallBookImage) {
        SpawnRayExplosion(prop.worldX, prop.worldY);
    } else {
        prop.breakSound = 6;
        SpawnPaperScrapBurst(prop.worldX, prop.worldY);
        if (prop.radius > 30) {
            // A big book splits into a small one and is not broken yet.
            SpawnPaperScrapBurst(prop.worldX - 24, prop.worldY - 12);
            SpawnPaperScrapBurst(prop.worldX + 24, prop.worldY - 12);
            prop.radius = 30;
            prop.placed = 1;
            prop.hitPoints = 150;
            prop.grabbable = 1;
            prop.imageIndex = kSmallBookImage;
            PlaySha05SoundAt(DistanceFromPlayer(prop));
            return;
        }
    }

    // A dropKind of 0 drops nothing. Any other kind drops |dropKind| coins, and a negative kind
    // passes 1 as the flag.
    if (prop.dropKind == 1) {
        SpawnCoin(prop.worldX, prop.worldY);
    } else if (prop.dropKind != 0) {
        DropCoins(std::abs(int(prop.dropKind)), prop.dropKind < 0 ? 1 : 0, int8_t(prop.dropAmount), 0, prop.worldX,
                  prop.worldY);
    }

    // Every placer sets brokenImage to -1, so the check below resets the prop. Only a book that
    // split has already returned above.
    prop.imageIndex = prop.brokenImage;

    // The cooldown keeps several props broken at once from each playing a sound.
    if (gPropBreakSoundCooldown == 0) {
        gPropBreakSoundCooldown = 4;
        switch (prop.breakSound) {
        case 0: PlayGrongronSoundAt(DistanceFromPlayer(prop)); break;
        case 2: KitPlaySound(gSeSplashone, SoundPlayTypeBackground, 1); break;
        case 6: PlaySha05SoundAt(DistanceFromPlayer(prop)); break;
        default: break;
        }
    }

    if (prop.imageIndex == -1) ResetProp(propIndex);
}

int TryGrabPropAt(double x, double y)
{
    // While enemy fire is off, nothing can be grabbed.
    if (gEnemyFireEnabled == 0) return 0;
    return TryCellAndNeighbours(x, y, [&](int cx, int cy) { return GrabPropInCell(cx, cy, x, y) != 0; });
}

int GrabPropInCell(int cellX, int cellY, double x, double y)
{
    const CellEntries cell = EntriesOf(cellX, cellY);
    for (int k = 0; k < cell.count; ++k) {
        const int p = cell.entries[k];
        if (!IsPropIndex(p)) continue;
        const PropRecord& prop = gProps[p];
        if (prop.active != 1 || prop.grabbable != 1) continue;
        // The reach is 94 px beyond the radius. A loose rock of radius 44 can be grabbed from 138
        // px.
        if (!(PointDistance(prop.worldX, prop.worldY, x, y) < prop.radius + 94)) continue;
        GiveHeldItem(prop.imageIndex, prop.worldX, prop.worldY);
        // A book (image 100 or above) becomes the carry kind of item code 39, with that kind's
        // durability as its hit points.
        if (prop.imageIndex >= kSmallBookImage) {
            const int kind = CarryKindForItemCode(39);
            gHeldItem.behaviourType = uint8_t(kind);
            gHeldItem.hitPoints = int16_t(CarryKindDurability(kind));
        }
        // The grid still lists the index afterwards. The cell readers skip any record whose active
        // is not 1.
        ResetProp(p);
        return 1;
    }
    return 0;
}
