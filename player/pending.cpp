// Services of the player subsystem that are not built yet, with minimal safe bodies (a neutral result, no
// crash) so that every caller builds against the real declarations. The work that builds a service moves
// its body out of here.
#include "player/player.h"
#include "services/stand_in_calls.h"

#include "fx/effects.h"
#include "services/asset_layouts.h"
#include "services/services.h"
#include "story/story.h"
#include "stage/stage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Stands in until the shield's absorb glow is built.
uint8_t gAbsorbGlowTimer;

// The full map's own count: stands in until the radar is built.
uint8_t gFullMapOpen;
double gFullMapZoneScale;

// The radar and the full map: stand in until their owners are built. The radar chips are also
// the ring bursts' image, so they are loaded with the HUD before the radar itself is built.
void LoadRadarImages() { ReplaceStrip(gRadarChipImages, 9, "RES\\sys\\rader_chip.png"); }
void DrawReturnToField() {}
void DrawRadar(int x, int y, int jam, int keepFieldState) { NoteStandInCall("DrawRadar"); }
void DrawFullMap(int x, int y, int jam) { NoteStandInCall("DrawFullMap"); }
void DrawRadarFrame(int x, int y, int jam, int zoom) { NoteStandInCall("DrawRadarFrame", zoom); }

// Guns, shots, lock-on and missiles: stand in until their owners are built.
ImageHandle gEnemyMissileImages[3] = {-1, -1, -1};
ImageHandle gMissileGlowImage = -1;

// Radar, dark zones and control hints: stand in until their owners are built.
ImageHandle gChipBigImages[3] = {-1, -1, -1};
ImageHandle gRadarChipImages[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
// Stands in until the radar is built: no unit markers, so nothing off screen is offered for a lock.
UnitArrow gUnitArrows[kUnitArrowCount];
uint8_t gUnitArrowCount;
void RenderRadarBackground() { NoteStandInCall("RenderRadarBackground"); }
void BuildUnitArrowList() { NoteStandInCall("BuildUnitArrowList"); }
void DrawUnitSenseMarks(int frame) {}
DarkZone gDarkZones[kDarkZoneCount];
uint8_t gDarkZoneCount;
uint8_t gDarknessLevel;
uint8_t gFogLevel;
uint8_t gForceDarkness;
uint8_t gInDarkness;
// Stands in until the dark zones are built: the zone and its core prop, as the stage layouts place them.
void AddDarkZone(int cellX, int cellY, int radius, int coreHitPoints)
{
    if (gDarkZoneCount >= kDarkZoneCount) return;
    const int core = PlaceProp(gDarkZoneCount, 50 * cellX, 50 * cellY, coreHitPoints != 0 ? coreHitPoints : 200 * radius);
    // A zone whose core cannot be placed could never be cleared, so it is not made.
    if (core < 0) return;
    gDarkZones[gDarkZoneCount++] = DarkZone{int16_t(radius), int16_t(core), 50.0 * cellX, 50.0 * cellY, 0.0,
                                            gFullMapZoneScale * 0.04 * radius, 1, 0};
}
// Stands in until the dark zones are built: three fog zones of radius 1 a third of a turn apart.
void AddDarkZoneRing(int cellX, int cellY, double baseAngle, int distance)
{
    for (int i = 0; i < 3 && gDarkZoneCount < kDarkZoneCount; ++i) {
        const double angle = baseAngle + 0.666 * kGamePi * i;
        const int reach = distance + 6 + i;
        DarkZone& zone = gDarkZones[gDarkZoneCount++];
        zone = DarkZone{};
        zone.zoneKind = 2;
        zone.radius = 1;
        zone.zoneScale = 1.2;
        zone.worldX = 50.0 * TruncToInt(std::cos(angle) * reach + cellX);
        zone.worldY = 50.0 * TruncToInt(std::sin(angle) * reach + cellY);
    }
}
// Stands in until the dark zones are built.
void ResetDarkZones()
{
    for (DarkZone& zone : gDarkZones) zone = DarkZone{};
    gDarkZoneCount = 0;
}
// Stands in until the dark zones are built: the one-frame forced darkness is read and cleared here.
void UpdateDarkZoneLevels()
{
    NoteStandInCall("UpdateDarkZoneLevels");
    gForceDarkness = 0;
}
// Stands in until the dark zones are built: inside a dark zone's radius (hundreds of pixels).
int IsPointInDarkZone(double x, double y)
{
    for (const DarkZone& zone : gDarkZones) {
        if (zone.zoneKind != 1) continue;
        const double dx = (x - zone.worldX) / 100.0;
        const double dy = (y - zone.worldY) / 100.0;
        if (TruncToInt(dx * dx + dy * dy) < zone.radius * zone.radius) return 1;
    }
    return 0;
}
int GetDarknessLevel() { return 0; }
// Stands in until the dark zones are built: the strong cores become breakable.
void WeakenDarkZoneCores()
{
    for (int i = 0; i < gDarkZoneCount && i < kDarkZoneCount; ++i) {
        const int prop = gDarkZones[i].coreProp;
        if (gDarkZones[i].zoneKind != 1 || prop < 0 || prop >= kPropCount) continue;
        if (gProps[prop].hitPoints > 2000) gProps[prop].hitPoints = -6;
    }
}
void DrawDarkZoneShade(double cameraX, double cameraY) { NoteStandInCall("DrawDarkZoneShade"); }
void DrawFogZoneClouds(double cameraX, double cameraY) {}
void StartControlHints() {}
void UpdateControlHints() {}
void CountHintSuccess() {}
int32_t gControlHintState;
void DrawControlHints() {}

// The event scenes' missile overlays: stand in until the player's missiles draw them.
void DrawPlayerMissileOverlays(double camX, double camY) {}
