// The radar, the full map and the unit markers. The radar picture is rendered into its own 100 x 100 image at
// the start of the draw pass (every few frames, by the character's refresh period); the HUD then places it,
// or the full map while the full-map key is held. The marker list is rebuilt in the update pass: it is game
// state (the lock-on offers its off-screen units), unlike the radar and the map, which only draw. The full-map
// key is live input that replays do not record, so nothing it switches on may change the game's state or its
// random sequence.
#include "player/player_local.h"

#include "fx/effects.h"
#include "services/asset_layouts.h"
#include "services/services.h"
#include "stage/stage.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>

// Each frame maps world positions onto two pictures. The radar is 100 pixels square with the
// camera at pixel (50, 50) and gRadarScale world units per pixel. The full map is 300 pixels
// square, with GetFullMapScale world units per pixel counted from the field corner at world (2000,
// 2000). RenderRadarBackground repaints the cached gRadarImage only when gRadarRefreshCountdown is
// zero, and DrawRadar lays backdrop, cache, missiles, noise and markers over it on the HUD.
// BuildUnitArrowList fills gUnitArrows through AddUnitArrow and PlaceEdgeArrow, and DrawRadar
// reads the list back through DrawUnitMarker. gOutsideFieldFrames, counted in DrawRadar, also
// gates the radar dots and DrawReturnToField.
ImageHandle gChipBigImages[3] = {-1, -1, -1};
// Nine cells: ChipOf picks from 0 to 5 and kMissileChip picks 8.
ImageHandle gRadarChipImages[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
// The cached 100 x 100 radar picture. It is -1 until LoadRadarImages creates it, and
// RenderRadarBackground and ClearRadarPicture draw into it.
ImageHandle gRadarImage = -1;
ImageHandle gRadarNoiseImage = -1;
UnitArrow gUnitArrows[kUnitArrowCount];
// The number of filled entries in gUnitArrows. AddUnitArrow stops adding at kUnitArrowCount, and
// DrawRadar clamps the count again before reading.
uint8_t gUnitArrowCount;
// Above zero it overrides the darkness: DrawRadar uses gRadarNoise + 52 as the noise level, so 3
// gives 55.
uint8_t gRadarNoise;
// 0 while the player is inside the field. Outside it runs 1, 2 … 15 and then back to 1, so the
// caption, shown on 2 to 15 and dimmer on 15, blinks off one frame in fifteen.
uint8_t gOutsideFieldFrames;
// Counts the frames the full map has been drawn, stopping at 20. ClearRadarPicture sets it back to
// 0.
uint8_t gFullMapOpen;
// Runs from 1 to 40 and then 0 while the full map is drawn. DrawRadarFrame zeroes it, so each
// opening starts the cycle again.
uint8_t gFullMapBlink;
double gFullMapZoneScale;

namespace {

ImageHandle gRadarCornerImages[4] = {-1, -1, -1, -1}; // top-left, top-right, bottom-left, bottom-right
ImageHandle gRadarLockImage = -1;
ImageHandle gReturnArrowImage = -1;
ImageHandle gUnitArrowImages[3] = {-1, -1, -1};   // by target class: the arrow's tip at (50, 8)
ImageHandle gLockedArrowImages[3] = {-1, -1, -1}; // the longer arrow of a unit with lock-ons

constexpr int kMissileChip = 8;
// PlaceEdgeArrow puts the arrow on the left or right edge when |cos| of its angle is above this
// value, and on the top or bottom edge otherwise.
constexpr double kEdgeArrowCosine = 0.7327958;
// "AREA OVER" keeps the radar's 5-pixel margin on both sides of its 100.
constexpr double kRadarCaptionWidth = 90.0;

// Where the noise picture sits on the radar; moved on every fourth noise level.
int gNoiseX;
int gNoiseY;
// The level the noise offset was last picked for. An offset is picked again only for a different
// multiple of four.
int gNoiseLevelShown;

int ClassOf(int targetClass)
{
    // Lets any target class index the three-entry tables: 5 gives 2, and -1 gives 0.
    return std::clamp(targetClass, 0, 2);
}

// Units of type 29 are shown as their parent.
int MarkerClassOf(const UnitRecord& u)
{
    // The parent index is bounds-checked before gUnits is read, so a type-29 unit with no valid
    // parent falls back to its own class.
    if (u.behaviourType == 29 && u.parentUnit >= 0 && u.parentUnit < kUnitCount)
        return ClassOf(gUnits[u.parentUnit].targetClass);
    return ClassOf(u.targetClass);
}

// The radar chip of a unit: the first three cells by target class for units that turn (kind flags 0 and 1),
// the next three for the others.
int ChipOf(const UnitRecord& u)
{
    // For example, class 2 with kind flag 3 gives cell 5.
    return ClassOf(u.targetClass) + (u.kindFlag <= 1 ? 0 : 3);
}

bool InRadarRange(double worldX, double worldY)
{
    // A zero scale counts as out of range, which keeps the division below away from zero.
    if (gRadarScale == 0) return false;
    const int rx = TruncToInt((worldX - gCameraCenterX) / gRadarScale);
    const int ry = TruncToInt((worldY - gCameraCenterY) / gRadarScale);
    // Truncation toward zero keeps offsets within ±49 pixels. At scale 40, a unit 1990 units right
    // of the camera gives 49 and is in range; at 2000 units it gives 50 and is out.
    return rx >= -49 && rx <= 49 && ry >= -49 && ry <= 49;
}

bool IsRadarUnit(const UnitRecord& u)
{
    return u.alive != 0 && u.behaviourType < 99;
}

void SetPlayAreaClip()
{
    // The play area, 100–700 by 20–580. Each HUD draw in this file that changes the clip ends with
    // this call.
    KitSetClipRect(100, 20, 700, 580);
}

ImageHandle RadarBackdrop(int jam)
{
    return jam > 0 ? gRadar2Image : gRadarImages[0];
}

// The noise of darkness or jamming over the radar at (x, y). Its random scan lines must not move the game's
// generator: the radar is not drawn while the full-map key is held, and that key is not in the replay.
void DrawRadarNoise(int x, int y, int n)
{
    KitRandomState saved;
    KitGetRandomState(&saved);
    // The tint's alpha is 4n + 15, capped at 255: n = 10 gives 55, and any level from 60 up is
    // opaque.
    KitSetDrawBlendMode(BlendModeAlpha, std::min(4 * n + 15, 255));
    KitDrawBox(x, y, x + 100, y + 100, KitPackColor(0, 255, 0), 1);
    KitSetDrawBlendMode(BlendModeNone, 0);
    const int lineA = KitGetRandom(100);
    KitDrawLine(x, y + lineA, x + 100, y + lineA, KitPackColor(215, 255, 215));
    const int lineB = KitGetRandom(100);
    KitDrawLine(x, y + lineB, x + 100, y + lineB, KitPackColor(0, 215, 0));
    // Level 0 never reaches here, because DrawRadar skips it. A new offset is drawn only when the
    // level sits on a multiple of four it has not just used, so the noise picture jumps at 4, 8,
    // 12 and so on rather than every frame.
    if (n % 4 == 0 && n != gNoiseLevelShown) {
        gNoiseLevelShown = n;
        gNoiseX = KitGetRandom(100) - 32;
        gNoiseY = KitGetRandom(100) - 32;
    }
    KitSetDrawBlendMode(BlendModeAdd, std::min(4 * n + 15, 255));
    KitDrawImage(x + gNoiseX, y + gNoiseY, gRadarNoiseImage, 1);
    KitSetDrawBlendMode(BlendModeNone, 0);
    // Restoring the saved state undoes every KitGetRandom call above, so the game's sequence is
    // the same whether or not the radar was drawn.
    KitSetRandomState(&saved);
}

void DrawCornerBrackets(int x, int y)
{
    // The brackets frame ±290 world units around the camera, converted to radar pixels. A zero
    // scale stacks all four on the centre. The right and bottom pieces are pulled in by 2 pixels.
    const int g = gRadarScale != 0 ? 290 / gRadarScale : 0;
    KitDrawImage(x + 50 - g, y + 50 - g, gRadarCornerImages[0], 1);
    KitDrawImage(x + 50 + g - 2, y + 50 - g, gRadarCornerImages[1], 1);
    KitDrawImage(x + 50 - g, y + 50 + g - 2, gRadarCornerImages[2], 1);
    KitDrawImage(x + 50 + g - 2, y + 50 + g - 2, gRadarCornerImages[3], 1);
}

} // namespace

int GetFullMapScale()
{
    // World units per full-map pixel: the field, which is the map minus a 2000-unit margin on each
    // side, spread over 300 pixels. A 10000-wide map gives 6000 / 300 = 20; anything narrower than
    // 4300 gives at least 1.
    const int m = (CurrentStageInfo().mapWidth - 4000) / 300;
    return m > 0 ? m : 1;
}

int RadarPointX(double worldX)
{
    // At scale 40, a point 800 units right of the camera lands at 800 / 40 + 50 = 70. A zero scale
    // pins every point to the centre.
    return gRadarScale != 0 ? TruncToInt((worldX - gCameraCenterX) / gRadarScale) + 50 : 50;
}

int RadarPointY(double worldY)
{
    return gRadarScale != 0 ? TruncToInt((worldY - gCameraCenterY) / gRadarScale) + 50 : 50;
}

int FullMapPointX(int x, double worldX)
{
    // Measured from the field's left edge at world 2000: at scale 20, world x 5000 lands 150
    // pixels right of x.
    return x + TruncToInt((worldX - 2000.0) / GetFullMapScale());
}

int FullMapPointY(int y, double worldY)
{
    return y + TruncToInt((worldY - 2000.0) / GetFullMapScale());
}

int IsInsideField(double worldX, double worldY)
{
    const StageInfo& info = CurrentStageInfo();
    // Bounds are inclusive, with the same 2000-unit margin on every side that the full map and
    // DrawRadarBoundary use. The result is an int, 1 or 0.
    return worldX >= 2000.0 && worldY >= 2000.0 && worldX <= info.mapWidth - 2000.0 &&
                   worldY <= info.mapHeight - 2000.0
               ? 1
               : 0;
}

void ResetRadarNoise()
{
    // With the last shown level at 0, the next nonzero multiple of four picks a fresh offset.
    gNoiseX = gNoiseY = 0;
    gNoiseLevelShown = 0;
}

void LoadRadarImages()
{
    // The chips are also the ring bursts' and the fragments' images.
    ReplaceStrip(gRadarChipImages, 9, "RES\\sys\\rader_chip.png");
    ReplaceStrip(gChipBigImages, 3, "RES\\sys\\rader_chipBIG.png");
    ReplaceStrip(gRadarCornerImages, 4, "RES\\sys\\raderGAMEN.bmp");
    ReplaceImage(gReturnArrowImage, "RES\\sys\\migiGO.png");
    ReplaceImage(gRadarLockImage, "RES\\sys\\rader_chip2.png");
    ReplaceImage(gHintIconImage, "UDT\\tutoliMOJI.bmp");
    ReplaceStrip(gUnitArrowImages, 3, "RES\\sys\\alart_arrow.png");
    ReplaceStrip(gLockedArrowImages, 3, "RES\\sys\\alart_arrow02.png");
    // The radar's cache image is made after every strip is loaded, and ClearRadarPicture then also
    // resets the field and full-map counters.
    LoadDarkZoneImages();
    // Made once and kept: a handle that no longer names an image (the kit was started again) is made anew.
    int w = 0, h = 0;
    if (gRadarImage <= 0 || KitGetImageSize(gRadarImage, &w, &h) != 0) gRadarImage = KitCreateImage(100, 100);
    ClearRadarPicture();
}

void ClearRadarPicture()
{
    // The counters are reset even when the picture cannot be cleared below.
    gOutsideFieldFrames = 0;
    gFullMapOpen = 0;
    gFullMapBlink = 0;
    // When the radar image cannot become the draw target, clearing is skipped, so the back buffer
    // is not wiped by mistake.
    if (KitSetDrawTarget(gRadarImage) != 0) return;
    KitClearScreen();
    KitSetDrawTarget(kKitBackBuffer);
}

// ---------------------------------------------------------------------------------------------------------
// The radar picture
// ---------------------------------------------------------------------------------------------------------

void DrawRadarEdgeMarker()
{
    // The nearer map edge on each axis, held to the radar so that a far edge still shows its side.
    const StageInfo& info = CurrentStageInfo();
    // The edge is chosen by which half of the map the camera centre is in. For example, a camera
    // at x 1000 on a 10000 map, at scale 40, puts the left edge at pixel 25.
    const double edgeX = gCameraCenterX < info.mapWidth * 0.5 ? 0.0 : double(info.mapWidth);
    const double edgeY = gCameraCenterY < info.mapHeight * 0.5 ? 0.0 : double(info.mapHeight);
    const int x = std::clamp(RadarPointX(edgeX), 0, 99);
    const int y = std::clamp(RadarPointY(edgeY), 0, 99);
    const uint32_t colour = KitPackColor(110, 40, 40);
    // Each line spans the whole picture, so the edge shows as a cross-hair line on each axis.
    KitDrawLine(x, 0, x, 100, colour);
    KitDrawLine(0, y, 100, y, colour);
}

void DrawRadarDots()
{
    for (const UnitRecord& u : gUnits) {
        if (!IsRadarUnit(u) || !InRadarRange(u.worldX, u.worldY)) continue;
        const int x = RadarPointX(u.worldX);
        const int y = RadarPointY(u.worldY);
        // Only units that turn (kind flags 0 and 1) are drawn rotated to their heading; every
        // other unit is drawn upright.
        const double angle = u.kindFlag <= 1 ? u.heading : 0.0;
        KitDrawRotatedImageAt(x, y, 6, 3, 1.0, angle, gRadarChipImages[ChipOf(u)], 1);
        // The lock mark is centred on the chip by its 8-pixel offset.
        if (u.lockOnCount > 0) KitDrawImage(x - 8, y - 8, gRadarLockImage, 1);
    }
    // Enemy missiles are not range-tested here, unlike units.
    for (const EnemyMissile& m : gEnemyMissiles) {
        if (m.active == 0) continue;
        KitDrawRotatedImageAt(RadarPointX(m.worldX), RadarPointY(m.worldY), 6, 3, 1.0, 0.0,
                              gRadarChipImages[kMissileChip], 1);
    }
}

void DrawRadarBoundary(int dx, int dy)
{
    if (gRadarScale == 0) return;
    const StageInfo& info = CurrentStageInfo();
    const double s = gRadarScale;
    // This is the mapping RadarPointX uses, except that 50 is added before the truncation. dx and
    // dy are 0 when drawing into the picture and the radar's HUD corner when DrawRadar draws it
    // live.
    const int x1 = TruncToInt((2000.0 - gCameraCenterX) / s + 50.0) + dx;
    const int y1 = TruncToInt((2000.0 - gCameraCenterY) / s + 50.0) + dy;
    const int x2 = TruncToInt((info.mapWidth - 2000.0 - gCameraCenterX) / s + 50.0) + dx;
    const int y2 = TruncToInt((info.mapHeight - 2000.0 - gCameraCenterY) / s + 50.0) + dy;
    const struct {
        int out;
        uint32_t colour;
    } outlines[] = {{0, KitPackColor(125, 65, 0)},
                    {1, KitPackColor(125, 65, 0)},
                    {3, KitPackColor(55, 55, 0)},
                    {5, KitPackColor(35, 35, 0)}};
    // Four outlines at 0, 1, 3 and 5 pixels outside the field rectangle, darker as they go out.
    // The +1 makes the far edges inclusive.
    for (const auto& o : outlines) KitDrawBox(x1 - o.out, y1 - o.out, x2 + o.out + 1, y2 + o.out + 1, o.colour, 0);
}

void RenderRadarBackground()
{
    // While the countdown runs the picture keeps what it last showed.
    if (gRadarRefreshCountdown != 0) return;
    // No picture exists before LoadRadarImages.
    if (gRadarImage <= 0) return;
    KitSetDrawTarget(gRadarImage);
    KitClearScreen();
    KitSetDrawBlendMode(BlendModeNone, 0);
    DrawRadarEdgeMarker();
    // Outside the field only the edge marker is cached; DrawRadar draws the boundary live instead.
    if (gOutsideFieldFrames == 0) {
        DrawRadarDots();
        DrawPropsOnRadar(gRadarScale);
        DrawPropsOnRadarWithFrame();
        if (gRadarScale != 0) {
            // The lock-on range in radar pixels: a range of 400 at scale 40 gives a ring of radius
            // 10. It is drawn as twelve pixels evenly spaced around the full circle.
            const double r = double(gLockOnRange) / gRadarScale;
            const uint32_t grey = KitPackColor(205, 205, 205);
            for (int k = 1; k <= 12; ++k) {
                const double a = k * 0.52359876;
                KitDrawPixel(TruncToInt(50 + r * std::cos(a)), TruncToInt(50 + r * std::sin(a)), grey);
            }
        }
        DrawDarkZonesOnRadar();
        DrawRadarBoundary(0, 0);
    }
    KitSetDrawBlendMode(BlendModeNone, 0);
    // Every path that set the radar as target hands drawing back to the back buffer.
    KitSetDrawTarget(kKitBackBuffer);
}

// ---------------------------------------------------------------------------------------------------------
// The radar on the HUD
// ---------------------------------------------------------------------------------------------------------

void DrawRadar(int x, int y, int jam, int keepFieldState)
{
    // Everything up to the markers is clipped to the radar's square.
    KitSetClipRect(x, y, x + 100, y + 100);
    KitDrawImage(x, y, RadarBackdrop(jam), 1);
    const int countdown = gRadarRefreshCountdown;
    // The cached picture's additive alpha is 255 until the countdown is 4 or less, then 180 + 12 ×
    // countdown: 228 at 4, down to 180 at 0.
    KitSetDrawBlendMode(BlendModeAdd, countdown <= 4 ? 180 + 12 * countdown : 255);
    KitDrawImage(x, y, gRadarImage, 1);
    KitSetDrawBlendMode(BlendModeNone, 0);

    const uint32_t missileColour = KitPackColor(204, 204, 255);
    // Player missiles are drawn live as small outline boxes, at their current position rather than
    // the cached one. The radar clip cuts off any that fall outside.
    for (int i = 0; i < kHomingMissileCount; ++i) {
        const PlayerMissile& m = gPlayerMissiles[i];
        if (m.state == 0) continue;
        const int mx = x + RadarPointX(m.x);
        const int my = y + RadarPointY(m.y);
        KitDrawBox(mx, my, mx + 2, my + 2, missileColour, 0);
    }

    // Jamming noise sits 52 levels above its raw value, so gRadarNoise 3 gives level 55. Without
    // jamming the darkness level is used, and 0 draws no noise.
    const int n = gRadarNoise > 0 ? gRadarNoise + 52 : gDarknessLevel;
    if (n != 0) DrawRadarNoise(x, y, n);

    // A nonzero keepFieldState leaves the outside-field counter as it is, neither advanced nor
    // cleared.
    if (!keepFieldState) {
        if (IsInsideField(gPlayer.worldX, gPlayer.worldY)) gOutsideFieldFrames = 0;
        else gOutsideFieldFrames = gOutsideFieldFrames >= 15 ? 1 : uint8_t(gOutsideFieldFrames + 1);
    }
    // Outside the field the radar shows only the live boundary and the caption. Markers and
    // brackets are skipped, and the clip is restored before the early return.
    if (gOutsideFieldFrames != 0) {
        DrawRadarBoundary(x, y);
        if (gOutsideFieldFrames != 1) {
            const uint32_t colour = gOutsideFieldFrames == 15 ? KitPackColor(155, 155, 5) : KitPackColor(255, 255, 5);
            const char* const caption = "AREA OVER";
            // Squeezed horizontally to fit 90 pixels and placed 5 pixels in.
            const double scaleX = TextScaleToFit(caption, gMenuFont20, kRadarCaptionWidth);
            KitDrawScaledText(x + 5, y + 42, scaleX, 0.6, caption, colour, gMenuFont20);
        }
        SetPlayAreaClip();
        return;
    }

    // Markers need jamming below 10 and enemy fire on. The clip is widened to the play area
    // because edge arrows sit at 30–690.
    if (jam < 10 && gEnemyFireEnabled) {
        SetPlayAreaClip();
        if (gDarknessLevel > 20) {
            // Darkness above 20 dims the markers: level 40 gives 155, level 21 gives 250.
            const int v = 355 - 5 * gDarknessLevel;
            KitSetDrawBright(v, v, v);
        }
        const int count = std::min<int>(gUnitArrowCount, kUnitArrowCount);
        for (int k = 0; k < count; ++k) {
            const UnitArrow& entry = gUnitArrows[k];
            // Cleared entries hold an out-of-range unit and are skipped.
            if (entry.unit >= 0 && entry.unit < kUnitCount) DrawUnitMarker(entry.unit, entry, entry.offScreen);
        }
        KitSetDrawBright(255, 255, 255);
        KitSetDrawBlendMode(BlendModeNone, 0);
    }
    // The brackets go back under the radar's own clip.
    KitSetClipRect(x, y, x + 100, y + 100);
    DrawCornerBrackets(x, y);
    SetPlayAreaClip();
}

void DrawRadarFrame(int x, int y, int jam, int zoom)
{
    // Drawing this frame restarts the full map's blink, so the map's cycle begins at 0 each time
    // it takes over.
    gFullMapBlink = 0;
    // About its top-right corner: the radar grows to the left into the full map's place.
    KitDrawRotatedImageAt(x, y, 100, 0, 1.0 + 0.121 * zoom, 0.0, RadarBackdrop(jam), 1);
}

// ---------------------------------------------------------------------------------------------------------
// The full map
// ---------------------------------------------------------------------------------------------------------

void DrawFullMap(int x, int y, int jam)
{
    // This runs before drawing, so the first drawn frame already shows open 1 and blink 1.
    gFullMapOpen = uint8_t(std::min(gFullMapOpen + 1, 20));
    gFullMapBlink = gFullMapBlink >= 40 ? 0 : uint8_t(gFullMapBlink + 1);
    const int blink = gFullMapBlink;

    KitSetClipRect(x, y, x + 300, y + 300);
    KitDrawBox(x, y, x + 300, y + 300, KitPackColor(0, 0, 0), 1);
    // Three times the 100-pixel backdrop fills the 300-pixel map.
    KitDrawRotatedImageAt(x, y, 0, 0, 3.0, 0.0, RadarBackdrop(jam), 1);

    const int m = GetFullMapScale();
    const int vx = FullMapPointX(x, gCameraCenterX);
    const int vy = FullMapPointY(y, gCameraCenterY);
    const double zoom = gCameraZoom > 0.0 ? gCameraZoom : 1.0;
    // Half the screen view, 300 by 280 world units at zoom 1 (the same extents AddUnitArrow treats
    // as on-screen), in map pixels: zoom 1 with scale 20 gives 15 by 14.
    const int hw = TruncToInt(300.0 / zoom / m);
    const int hh = TruncToInt(280.0 / zoom / m);
    KitDrawBox(vx - hw, vy - hh, vx + hw + 1, vy + hh + 1, KitPackColor(155, 125, 90), 1);

    if (jam < 10) {
        const uint32_t missileColour = KitPackColor(204, 204, 255);
        for (int i = 0; i < kHomingMissileCount; ++i) {
            const PlayerMissile& pm = gPlayerMissiles[i];
            if (pm.state == 0) continue;
            const int mx = FullMapPointX(x, pm.x);
            const int my = FullMapPointY(y, pm.y);
            KitDrawBox(mx - 1, my - 1, mx + 2, my + 2, missileColour, 0);
        }

        // Chips are 0.75 up to blink 36 and 0.6 for 37 to 40. For blink under 36 the alpha is 255
        // − 8 × blink: 175 at 10, and 0 from 32, until the 0.6 chips are drawn opaque.
        const double chipScale = blink <= 36 ? 0.75 : 0.6;
        // The chips fade in over the first frames of each blink cycle.
        if (blink < 36) KitSetDrawBlendMode(BlendModeAlpha, std::max(0, 255 - 8 * blink));
        for (const UnitRecord& u : gUnits) {
            if (!IsRadarUnit(u)) continue;
            const int cls = ClassOf(u.targetClass);
            // Class 0 units with kind flag 5 or more are left off the full map.
            if (cls == 0 && u.kindFlag >= 5) continue;
            KitDrawRotatedImage(FullMapPointX(x, u.worldX), FullMapPointY(y, u.worldY), chipScale, 0.0,
                                gChipBigImages[cls], 1);
        }
        KitSetDrawBlendMode(BlendModeNone, 0);

        DrawPropsOnFullMap(x, y);
        DrawPropsOnFullMapTinted(x, y);

        for (const EnemyMissile& em : gEnemyMissiles) {
            if (em.active == 0) continue;
            KitDrawRotatedImage(FullMapPointX(x, em.worldX), FullMapPointY(y, em.worldY), 1.0, 0.0,
                                gRadarChipImages[kMissileChip], 1);
        }

        DrawDarkZonesOnFullMap(x, y);

        const uint32_t white = KitPackColor(255, 255, 255);
        // A white square around the view shrinks and fades with the blink: at blink 10 its
        // half-size is 44 and its alpha 98; from blink 32 it is gone.
        const int half = 64 - 2 * blink;
        if (half > 0) {
            KitSetDrawBlendMode(BlendModeAlpha, std::max(0, 128 - 3 * blink));
            KitDrawBox(vx - half, vy - half, vx + half + 1, vy + half + 1, white, 0);
            KitSetDrawBlendMode(BlendModeNone, 0);
        }
        // Three-pixel ticks mark the four corners of the view rectangle.
        const int left = vx - hw, right = vx + hw, top = vy - hh, bottom = vy + hh;
        KitDrawLine(left, top, left + 3, top, white);
        KitDrawLine(left, top, left, top + 3, white);
        KitDrawLine(right, top, right - 3, top, white);
        KitDrawLine(right, top, right, top + 3, white);
        KitDrawLine(left, bottom, left + 3, bottom, white);
        KitDrawLine(left, bottom, left, bottom - 3, white);
        KitDrawLine(right, bottom, right - 3, bottom, white);
        KitDrawLine(right, bottom, right, bottom - 3, white);
    }
    SetPlayAreaClip();
}

// ---------------------------------------------------------------------------------------------------------
// The unit markers and edge arrows
// ---------------------------------------------------------------------------------------------------------

void BuildUnitArrowList()
{
    // Every entry is reset, not only the used ones, so a stale unit can never be drawn from an
    // entry past the count.
    for (UnitArrow& entry : gUnitArrows) entry = UnitArrow{0, 0, -1, 0, 0.0};
    gUnitArrowCount = 0;
    for (int u = 0; u < kUnitCount; ++u) {
        const UnitRecord& unit = gUnits[u];
        // Units are taken in index order, so if more than kUnitArrowCount qualify, the lowest
        // indices fill the list and AddUnitArrow drops the rest.
        if (!IsRadarUnit(unit) || unit.kindFlag >= 4 || !InRadarRange(unit.worldX, unit.worldY)) continue;
        AddUnitArrow(u);
    }
}

void AddUnitArrow(int unit)
{
    // A full list or a bad index is ignored and the count is not touched.
    if (gUnitArrowCount >= kUnitArrowCount || unit < 0 || unit >= kUnitCount) return;
    UnitArrow& entry = gUnitArrows[gUnitArrowCount++];
    entry.unit = unit;
    entry.offScreen = 0;
    const UnitRecord& u = gUnits[unit];
    const double zoom = gCameraZoom > 0.0 ? gCameraZoom : 1.0;
    const double dx = u.worldX - gCameraCenterX;
    const double dy = u.worldY - gCameraCenterY;
    // On screen means within 300 / zoom horizontally and 280 / zoom vertically of the camera; at
    // zoom 2 that is 150 by 140. Those units keep offScreen 0 and no arrow place.
    if (std::fabs(dx) <= 300.0 / zoom && std::fabs(dy) <= 280.0 / zoom) return;
    entry.offScreen = 1;
    entry.angle = AngleToPoint(u.worldX, u.worldY, gCameraCenterX, gCameraCenterY);
    PlaceEdgeArrow(entry);
}

void PlaceEdgeArrow(UnitArrow& entry)
{
    const double c = std::cos(entry.angle);
    const double s = std::sin(entry.angle);
    // With cos 0.8 and sin 0.6 the arrow goes on the right edge at y = 0.75 × 290 + 300 = 517.
    // With cos 0.6 and sin −0.8 it goes on the top edge at x = 0.75 × 270 + 400 = 602.
    if (std::fabs(c) > kEdgeArrowCosine) {
        entry.x = c > 0.0 ? 690 : 110;
        entry.y = TruncToInt(s / std::fabs(c) * 290.0 + 300.0);
    } else {
        entry.x = TruncToInt(c / std::fabs(s) * 270.0 + 400.0);
        entry.y = s > 0.0 ? 570 : 30;
    }
}

void DrawEdgeArrow(int y, int unit, double angle, int x)
{
    const UnitRecord& u = gUnits[unit];
    // The reach is 50 radar pixels in world units, the radar's half-width; units that far or
    // farther get no arrow.
    const double reach = 50.0 * gRadarScale;
    const double d = PointDistance(gCameraCenterX, gCameraCenterY, u.worldX, u.worldY);
    if (d >= reach) return;
    // Full size within 340 units, then linear shrinking: at scale 40 (reach 2000), a distance of
    // 1170 gives 1 − 830 / 2000 = 0.585.
    const double size = d > 340.0 ? 1.0 - (d - 340.0) / reach : 1.0;
    const int cls = MarkerClassOf(u);
    KitDrawRotatedImageAt(x, y, 50, 8, size, angle, gUnitArrowImages[cls], 1);
    if (u.lockOnCount > 0)
        KitDrawRotatedImageAt(x, y, 50, 8, std::max(size + 0.1, 0.5), angle, gLockedArrowImages[cls], 1);
    if (unit == gLockCandidate && gLockFlash > 0) {
        const int c = gLockFlash;
        KitSetDrawBlendMode(BlendModeAdd, std::min(20 * c, 255));
        // As the flash counts down the ring grows and dims: c = 10 gives scale 0.6 at alpha 200; c
        // = 1 gives 3.3 at alpha 20.
        KitDrawRotatedImageAt(x, y, 50, 8, (12 - c) * 0.3, angle, gLockedArrowImages[cls], 1);
        KitSetDrawBlendMode(BlendModeNone, 0);
    }
}

void DrawUnitMarker(int unit, const UnitArrow& entry, int offScreen)
{
    if (unit < 0 || unit >= kUnitCount) return;
    if (offScreen) {
        // The argument order is y, unit, angle, x, matching DrawEdgeArrow's own parameters.
        DrawEdgeArrow(entry.y, unit, entry.angle, entry.x);
        return;
    }
    const UnitRecord& u = gUnits[unit];
    if (u.kindFlag > 3) return;
    // The unit's offset from the camera, unscaled, centred on (400, 300).
    const int sx = TruncToInt(u.worldX - gCameraCenterX + 400.0);
    const int sy = TruncToInt(u.worldY - gCameraCenterY + 300.0);
    double angle = 0.0;
    KitSetDrawBlendMode(BlendModeAdd, 170);
    if (unit == gCameraFollowUnit) {
        // The tracked unit's marker turns back and settles over the first 30 tracked frames.
        const int f = std::clamp(gTrackedFrames, 0, 30);
        // f runs 0 to 30, so the tracked unit's squares end a quarter turn back (−π/2). The extra
        // square shrinks from 2.0 to 1.7, and the class square below shares the same angle.
        angle = -f / 60.0 * kGamePi;
        DrawZoomedRotatedImage(sx, sy, 2.0 - 0.01 * f, angle, gTargetSquareImages[3], 0);
    }
    DrawZoomedRotatedImage(sx, sy, 2.0, angle, gTargetSquareImages[MarkerClassOf(u)], 0);
    KitSetDrawBlendMode(BlendModeNone, 0);
}

void DrawReturnToField()
{
    // Shown only while gOutsideFieldFrames is counting, that is while the player is outside the
    // field, and enemy fire is on.
    if (gOutsideFieldFrames == 0 || !gEnemyFireEnabled) return;
    const StageInfo& info = CurrentStageInfo();
    const double a = AngleToPoint(double(info.mapWidth / 2), double(info.mapHeight / 2), gPlayer.worldX, gPlayer.worldY);
    const int t = gStageFrame % 60;
    // Each 60-frame cycle fades out over frames 51–59, alpha 1505 − 25t: 230 at t = 51, 30 at t =
    // 59. The arrow's pivot moves from 84 to 113 pixels out over the cycle.
    if (t > 50) KitSetDrawBlendMode(BlendModeAlpha, std::clamp(1505 - 25 * t, 0, 255));
    DrawZoomedRotatedImagePivotUnscaled(gPlayer.screenX, gPlayer.screenY, TruncToInt(-84 - 0.5 * t), 16, 1.0, a,
                                        gReturnArrowImage);
    KitSetDrawBlendMode(BlendModeNone, 0);
    // The text blinks two frames on and two off, placed 130 pixels along the same angle.
    if (gStageFrame % 4 >= 2) {
        const int px = ZoomScreenX(gPlayer.screenX);
        const int py = ZoomScreenY(gPlayer.screenY);
        KitDrawScaledText(TruncToInt(px + 130.0 * std::cos(a) - 48.0), TruncToInt(py + 130.0 * std::sin(a) + 24.0),
                          0.75, 1.5, "RETERN TO FIELD", KitPackColor(255, 0, 0), gMenuFont20);
    }
}

void DrawUnitSenseMarks(int frame)
{
    // Characters above 2 are rejected before gMeleeChoice is indexed.
    if (gPlayerCharacter > 2 || gMeleeChoice[gPlayerCharacter] == 0) return;
    for (const UnitRecord& u : gUnits) {
        if (u.alive == 0 || u.kindFlag >= 4) continue;
        const int sx = TruncToInt(u.worldX - gCameraCenterX + 400.0);
        const int sy = TruncToInt(u.worldY - gCameraCenterY + 300.0);
        KitSetDrawBlendMode(BlendModeAdd, 170);
        DrawZoomedRotatedImage(sx, sy, 2.0, 0.0, gTargetSquareImages[frame >= 31 ? 1 : 0], 0);
        // From frame 31 the square changes image. Until frame 49 an extra square grows and fades:
        // frame 31 gives scale 2.0 at alpha 243, frame 49 gives 5.6 at alpha 27.
        if (frame >= 31 && frame <= 49) {
            KitSetDrawBlendMode(BlendModeAdd, std::clamp(615 - 12 * frame, 0, 255));
            DrawZoomedRotatedImage(sx, sy, 2.0 + (frame - 31) * 0.2, 0.0, gTargetSquareImages[0], 0);
        }
    }
    KitSetDrawBlendMode(BlendModeNone, 0);
}
