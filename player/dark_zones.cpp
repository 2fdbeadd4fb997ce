// Dark and fog zones: the zone table the stage scripts fill, the two levels the player's position drives
// (darkness and fog), and their drawing over the play area, around the cores, on the radar and in the HUD.
#include "player/player_local.h"

#include "services/services.h"
#include "stage/stage.h"

#include <algorithm>
#include <cmath>

// Filled in order by AddDarkZone and AddDarkZoneRing. zoneKind 1 is a dark zone with a core prop,
// 2 is a fog cloud, and 0 is an entry left zeroed by ResetDarkZones, which every loop skips.
DarkZone gDarkZones[kDarkZoneCount];
// Neither adder writes past kDarkZoneCount, and every reader still clamps its loop to
// kDarkZoneCount.
uint8_t gDarkZoneCount;
// Rises 1 a frame inside a dark zone (2 when forced) and falls 2 a frame outside. It stays in
// 0..60 because passing 60 drops it back to 56.
uint8_t gDarknessLevel;
uint8_t gFogLevel;
// A one-frame request: UpdateDarkZoneLevels clears it when it acts on it, so it must be set again
// every frame darkness should be forced.
uint8_t gForceDarkness;
// Cleared at the start of every UpdateDarkZoneLevels and set to 1 only when a frame darkens.
uint8_t gInDarkness;

namespace {

ImageHandle gZoneDiscImage = -1;   // the disc on the radar and the full map
ImageHandle gCoreLabelImage = -1;  // "CORE" under a core's square
// Two cloud frames, picked by zone index (i % 2), so neighbouring clouds in the table alternate.
ImageHandle gCloudImages[2] = {-1, -1};

// While the player stays in the dark, the level cycles instead of resting: 60 + 1 = 61 passes the
// cap and becomes 56, then climbs back up.
constexpr int kLevelCap = 60;
constexpr int kLevelFallBack = 56;

// A level falls by 2 a frame, or by 1 from 1.
uint8_t Fall(uint8_t level)
{
    return level >= 2 ? uint8_t(level - 2) : 0;
}

// Whole hundreds of pixels squared, truncated: a point exactly on the radius is outside.
bool Inside(const DarkZone& zone, double x, double y)
{
    const double dx = (x - zone.worldX) / 100.0;
    const double dy = (y - zone.worldY) / 100.0;
    // radius counts hundreds of pixels. With radius 3, a point 250 pixels away gives 6.25,
    // truncated to 6 < 9, so it is inside; at 300 pixels, 9 < 9 fails, so it is outside.
    return TruncToInt(dx * dx + dy * dy) < zone.radius * zone.radius;
}

bool HasCore(const DarkZone& zone)
{
    // Guards every gProps index taken from coreProp in the weaken and draw loops.
    return zone.zoneKind == 1 && zone.coreProp >= 0 && zone.coreProp < kPropCount;
}

// The screen margin a rim dot or a core must lie in to be drawn.
bool InRimMargin(int x, int y)
{
    return x >= -160 && x <= 960 && y >= -200 && y <= 800;
}

} // namespace

void LoadDarkZoneImages()
{
    ReplaceImage(gZoneDiscImage, "RES\\sys\\map_DarkZone.png");
    ReplaceImage(gRadarNoiseImage, "RES\\sys\\ItsDark.bmp");
    ReplaceImage(gCoreLabelImage, "RES\\sys\\DZcoreMesse.bmp");
    ReplaceStrip(gCloudImages, 2, "RES\\gra\\obj\\cloud.png");
}

void AddDarkZone(int cellX, int cellY, int radius, int coreHitPoints)
{
    // A full table drops the request silently.
    if (gDarkZoneCount >= kDarkZoneCount) return;
    // PlaceProp receives the index this zone will take, since the count is not raised until below.
    // With 0 core hit points the core gets 200 per unit of radius, so radius 3 gives 600.
    const int core = PlaceProp(gDarkZoneCount, 50 * cellX, 50 * cellY, coreHitPoints != 0 ? coreHitPoints : 200 * radius);
    // A zone whose core cannot be placed could never be cleared, so it is not made.
    if (core < 0) return;
    DarkZone& zone = gDarkZones[gDarkZoneCount++];
    zone = DarkZone{};
    zone.zoneKind = 1;
    zone.radius = int16_t(radius);
    zone.coreProp = int16_t(core);
    zone.worldX = 50.0 * cellX;
    zone.worldY = 50.0 * cellY;
    // The disc image is 100 pixels across: these scales make it the zone's size on the radar and the map.
    zone.zoneScale = gRadarPropScale * 0.04 * radius;
    zone.mapScale = gFullMapZoneScale * 0.04 * radius;
}

void AddDarkZoneRing(int cellX, int cellY, double baseAngle, int distance)
{
    // Makes three fog clouds, stopping early if the table fills.
    for (int i = 0; i < 3 && gDarkZoneCount < kDarkZoneCount; ++i) {
        // 0.666π is about 120°, so the three clouds are spread around the point.
        const double angle = baseAngle + 0.666 * kGamePi * i;
        // Each cloud sits one cell further out: a distance of 4 puts them at 10, 11 and 12 cells.
        const int reach = distance + 6 + i;
        DarkZone& zone = gDarkZones[gDarkZoneCount++];
        zone = DarkZone{};
        zone.zoneKind = 2;
        zone.radius = 1;
        // radius 1 makes a cloud's fog area everything closer than 100 pixels. zoneScale is the
        // cloud's drawing scale.
        zone.zoneScale = 1.2;
        // The offset is truncated to whole cells before being turned into pixels, so clouds land
        // on the 50-pixel grid.
        zone.worldX = 50.0 * TruncToInt(std::cos(angle) * reach + cellX);
        zone.worldY = 50.0 * TruncToInt(std::sin(angle) * reach + cellY);
    }
}

void ResetDarkZones()
{
    // Clears the whole table, not just the used entries, so no stale kind is left behind the
    // count.
    for (DarkZone& zone : gDarkZones) zone = DarkZone{};
    gDarkZoneCount = 0;
    gDarknessLevel = 0;
    gFogLevel = 0;
    gForceDarkness = 0;
    ResetRadarNoise();
}

void UpdateDarkZoneLevels()
{
    gInDarkness = 0;
    if (gForceDarkness != 0) {
        gForceDarkness = 0;
        gInDarkness = 1;
        gDarknessLevel = uint8_t(gDarknessLevel + 2);
        // Magic drains 40 a frame once the forced level passes 30.
        if (gDarknessLevel > 30) gMagic = std::max(0, gMagic - 40);
        if (gDarknessLevel > kLevelCap) gDarknessLevel = kLevelFallBack;
        // Returning here skips the zone tests and both falls, so fog holds still on a forced
        // frame.
        return;
    }
    const int count = std::min<int>(gDarkZoneCount, kDarkZoneCount);
    for (int i = 0; i < count; ++i) {
        const DarkZone& zone = gDarkZones[i];
        if (zone.zoneKind == 0 || !Inside(zone, gPlayer.worldX, gPlayer.worldY)) continue;
        if (zone.zoneKind == 1) {
            // The first dark zone ends the test: overlapping zones darken no faster.
            gInDarkness = 1;
            // Returning here also skips the falls below, so fog neither rises from later zones nor
            // falls while the player is in the dark.
            gDarknessLevel = uint8_t(gDarknessLevel + 1);
            if (gDarknessLevel > kLevelCap) gDarknessLevel = kLevelFallBack;
            return;
        }
        // Fog zones stack, each adding 3. One cloud nets +1 a frame after the fall of 2 below, and
        // two overlapping clouds net +4. A cloud listed before a dark zone still adds its 3.
        if (zone.zoneKind == 2) gFogLevel = uint8_t(std::min(gFogLevel + 3, kLevelCap));
    }
    // Reached only when the player is in no dark zone, so darkness fades even while the player
    // stands in fog.
    gDarknessLevel = Fall(gDarknessLevel);
    gFogLevel = Fall(gFogLevel);
}

int IsPointInDarkZone(double x, double y)
{
    const int count = std::min<int>(gDarkZoneCount, kDarkZoneCount);
    for (int i = 0; i < count; ++i)
        if (gDarkZones[i].zoneKind == 1 && Inside(gDarkZones[i], x, y)) return 1;
    return 0;
}

int GetDarknessLevel()
{
    if (gDarknessLevel == 0) return 0;
    // Levels 1..40 map to 1 and 41..60 map to 2.
    return gDarknessLevel <= 40 ? 1 : 2;
}

void WeakenDarkZoneCores()
{
    const int count = std::min<int>(gDarkZoneCount, kDarkZoneCount);
    for (int i = 0; i < count; ++i) {
        if (!HasCore(gDarkZones[i])) continue;
        PropRecord& core = gProps[gDarkZones[i].coreProp];
        // Only cores above 2000 hit points are changed; all others keep theirs.
        if (core.hitPoints > 2000) core.hitPoints = -6;
    }
}

void DrawFogZoneClouds(double cameraX, double cameraY)
{
    const int count = std::min<int>(gDarkZoneCount, kDarkZoneCount);
    for (int i = 0; i < count; ++i) {
        DarkZone& zone = gDarkZones[i];
        if (zone.zoneKind != 2) continue;
        const double s = zone.zoneScale;
        const double dx = zone.worldX - cameraX;
        const double dy = zone.worldY - cameraY;
        // The window is the 800×600 screen widened by the cloud's scaled size. At s = 1.2, dx must
        // fall between -312 and 1112.
        zone.visible = (dx >= -260.0 * s && dx <= 260.0 * s + 800.0 && dy >= -300.0 * s && dy <= 300.0 * s + 600.0) ? 1 : 0;
        if (zone.visible)
            DrawZoomedRotatedImagePivot(TruncToInt(dx), TruncToInt(dy), 150, 100, s, 0.0, gCloudImages[i % 2], 1, 0);
    }
}

void DrawDarkZoneShade(double cameraX, double cameraY)
{
    // Drawn in order clouds, fog wash, then darkness, so the darkness covers the fog.
    DrawFogZoneClouds(cameraX, cameraY);
    if (gFogLevel > 0) {
        // 4 alpha per level, capped at 220, which is reached from level 55. The box covers the
        // play area.
        KitSetDrawBlendMode(BlendModeAlpha, std::min(4 * gFogLevel, 220));
        KitDrawBox(100, 20, 700, 580, KitPackColor(205, 205, 205), 1);
    }
    if (gDarknessLevel > 0) {
        int alpha = std::min(4 * gDarknessLevel, 220);
        // The perk halves the shade, so full darkness gives 110 instead of 220.
        if (gGaugePerks[4] != 0) alpha /= 2;
        KitSetDrawBlendMode(BlendModeAlpha, alpha);
        KitDrawBox(100, 20, 700, 580, KitPackColor(0, 0, 0), 1);
    }
    KitSetDrawBlendMode(BlendModeNone, 0);
}

void DrawDarkZoneRims(double cameraX, double cameraY)
{
    const int count = std::min<int>(gDarkZoneCount, kDarkZoneCount);
    const uint32_t green = KitPackColor(0, 255, 0);
    for (int i = 0; i < count; ++i) {
        const DarkZone& zone = gDarkZones[i];
        if (!HasCore(zone)) continue;
        const PropRecord& core = gProps[zone.coreProp];
        const double cx = core.worldX - cameraX;
        const double cy = core.worldY - cameraY;
        // In hundreds of pixels, matching Inside.
        const double reach = 100.0 * zone.radius;
        bool dotDrawn = false;
        for (int j = 0; j < 12; ++j) {
            // Each dot trails the one before by 0.05 radians behind a point circling at 0.07
            // radians a frame.
            const double a = gStageFrame * 0.07 - j * 0.05;
            const int x = ZoomScreenX(TruncToInt(cx + std::cos(a) * reach));
            const int y = ZoomScreenY(TruncToInt(cy + std::sin(a) * reach));
            // The first dot outside the margin ends the tail, so a partly visible rim may show
            // only its leading dots.
            if (!InRimMargin(x, y)) break;
            // Each dot is 10 alpha fainter than the one before: 255 down to 145.
            KitSetDrawBlendMode(BlendModeAlpha, 255 - 10 * j);
            KitDrawCircle(x, y, 2, green, 1);
            dotDrawn = true;
        }
        if (gDarknessLevel < 20 &&
            (dotDrawn || InRimMargin(ZoomScreenX(TruncToInt(cx)), ZoomScreenY(TruncToInt(cy))))) {
            // The pulse runs below zero for part of its cycle: nothing shows then.
            KitSetDrawBlendMode(BlendModeAlpha, std::max(0, 4 * (48 - gStageFrame % 64)));
            DrawZoomedCircle(TruncToInt(cx), TruncToInt(cy), TruncToInt(reach), KitPackColor(0, 102, 0), 0);
        }
    }
    KitSetDrawBlendMode(BlendModeNone, 0);
}

void DrawDarknessCoreMarkers()
{
    const int d = gDarknessLevel;
    // Below level 10 no markers are drawn.
    if (d < 10) return;
    const int count = std::min<int>(gDarkZoneCount, kDarkZoneCount);
    if (d < 30) {
        // Fades as the level rises: d = 10 gives 200 and d = 29 gives 29. The circle grows by
        // radius × 5 pixels per level above 10.
        KitSetDrawBlendMode(BlendModeAlpha, std::clamp(290 - 9 * d, 0, 255));
        for (int i = 0; i < count; ++i) {
            DarkZone& zone = gDarkZones[i];
            if (!HasCore(zone) || zone.visible == 0) continue;
            // Clearing the flag here means that for levels 20..29, a zone drawn in this circle
            // pass is skipped by the box pass below.
            zone.visible = 0;
            const PropRecord& core = gProps[zone.coreProp];
            KitDrawCircle(ZoomScreenX(core.screenX), ZoomScreenY(core.screenY), zone.radius * (d - 10) * 5,
                          KitPackColor(0, 0, 0), 1);
        }
    }
    if (d >= 20) {
        // Alpha rises from 0 at d = 20 to 232 at d = 49, and is opaque from 50.
        if (d < 50) KitSetDrawBlendMode(BlendModeAlpha, 8 * d - 160);
        else KitSetDrawBlendMode(BlendModeNone, 0);
        for (int i = 0; i < count; ++i) {
            DarkZone& zone = gDarkZones[i];
            if (!HasCore(zone) || zone.visible == 0) continue;
            zone.visible = 0;
            const PropRecord& core = gProps[zone.coreProp];
            const int x = ZoomScreenX(core.screenX);
            const int y = ZoomScreenY(core.screenY);
            // A 41-pixel square centred on the core.
            KitDrawBox(x - 20, y - 20, x + 21, y + 21, KitPackColor(255, 255, 255), 0);
            KitDrawRotatedImage(x, y + 24, 1.0, 0.0, gCoreLabelImage, 1);
        }
    }
    KitSetDrawBlendMode(BlendModeNone, 0);
}

void DrawDarkZonesOnRadar()
{
    const int scale = gRadarScale;
    // A radar scale of zero means no radar is drawn.
    if (scale == 0) return;
    const int count = std::min<int>(gDarkZoneCount, kDarkZoneCount);
    for (int i = 0; i < count; ++i) {
        const DarkZone& zone = gDarkZones[i];
        // The radar shows only dark zones, drawn with zoneScale.
        if (zone.zoneKind != 1) continue;
        KitDrawRotatedImage(RadarPointX(zone.worldX), RadarPointY(zone.worldY), zone.zoneScale, 0.0, gZoneDiscImage, 1);
    }
}

void DrawDarkZonesOnFullMap(int x, int y)
{
    const int count = std::min<int>(gDarkZoneCount, kDarkZoneCount);
    for (int i = 0; i < count; ++i) {
        const DarkZone& zone = gDarkZones[i];
        // The full map shows both kinds, drawn with mapScale.
        if (zone.zoneKind == 0) continue;
        KitDrawRotatedImage(FullMapPointX(x, zone.worldX), FullMapPointY(y, zone.worldY), zone.mapScale, 0.0,
                            gZoneDiscImage, 1);
    }
}
