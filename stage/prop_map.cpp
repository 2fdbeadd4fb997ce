// Props on the radar and the full map, and the prop images.
#include "stage/stage_local.h"

#include "player/player.h"
#include "services/services.h"
#include "units/units.h"

namespace {

// World pixels per full-map pixel: the map less its 2000-pixel margins over 300 pixels.
int FullMapScale()
{
    // For example, a map width of 34000 gives 30000 / 300 = 100 world pixels per map pixel. Any
    // width below 4300 gives 0, which is raised to 1 so that the divisions never divide by zero.
    const int m = (CurrentStageInfo().mapWidth - 4000) / 300;
    return m > 0 ? m : 1;
}

// The radar's chip stands in for the props until the radar HUD shares its images.
ImageHandle PropChipImage() { return gPropDotImages[0]; }

// Only live units with a behaviourType below 99 and a kindFlag of 6 are marked on the full map.
bool IsMapObstacle(const UnitRecord& u) { return u.alive && u.behaviourType < 99 && u.kindFlag == 6; }

void DrawObstacleUnits(int originX, int originY, ImageHandle image)
{
    const double m = FullMapScale();
    for (const UnitRecord& u : gUnits) {
        if (!IsMapObstacle(u)) continue;
        // The position is the world point less the 2000 px margin, over the scale, as for props,
        // but without the -6/-3 shift of the prop chips.
        KitDrawRotatedImage(originX + TruncToInt((u.worldX - 2000.0) / m), originY + TruncToInt((u.worldY - 2000.0) / m),
                            1.0, 0.0, image, 1);
    }
}

struct PropImageFile {
    int index;
    const char* path;
};

// The index is the imageIndex that the placers in props.cpp set: 2 for dark-zone props, 3 for
// loose rocks, 4 or 14 for boulders, and 11, 17, 18 or 19 for stones.
const PropImageFile kPropImageFiles[] = {
    {2, "RES\\gra\\obj\\Dark.png"},     {3, "RES\\gra\\obj\\iwa01.png"},   {4, "RES\\gra\\obj\\iwa02.png"},
    {14, "RES\\gra\\obj\\iwa02_2.png"}, {11, "RES\\gra\\obj\\iwa03.png"},  {17, "RES\\gra\\obj\\iwa03_2.png"},
    {18, "RES\\gra\\obj\\iwa03_3.png"}, {19, "RES\\gra\\obj\\iwa03_4.png"},
};

} // namespace

void UpdatePropMapCoords()
{
    const int m = FullMapScale();
    const int r = gRadarScale;
    for (int p = 0; p < gPropCount && p < kPropCount; ++p) {
        PropRecord& prop = gProps[p];
        // For example, a world x of 7000 at scale 100 gives (7000 - 2000) / 100 - 6 = 44.
        prop.mapX = int16_t((prop.worldX - 2000) / m - 6);
        prop.mapY = int16_t((prop.worldY - 2000) / m - 3);
        // A radar scale of 0 has no radar position to give.
        if (r == 0) continue;
        // The radar position is the plain world point over the radar scale, with no margin. The
        // radar draws subtract the camera centre at the same scale.
        prop.radarX = int16_t(prop.worldX / r);
        prop.radarY = int16_t(prop.worldY / r);
    }
}

void DrawPropsOnRadarWithFrame()
{
    const int r = gRadarScale;
    if (r != 0) {
        const int cx = TruncToInt(gCameraCenterX / r);
        const int cy = TruncToInt(gCameraCenterY / r);
        for (int p = 0; p < gPropCount && p < kPropCount; ++p) {
            const PropRecord& prop = gProps[p];
            if (prop.active == 1) KitDrawImage(prop.radarX - cx + 45, prop.radarY - cy + 48, PropChipImage(), 1);
        }
    }
    // The frame is drawn last, over the chips.
    KitDrawImage(0, 0, gRadarFrameImage, 1);
}

void DrawPropsOnRadar(int scale)
{
    if (scale == 0) return;
    const int cx = TruncToInt(gCameraCenterX / scale);
    const int cy = TruncToInt(gCameraCenterY / scale);
    for (int p = 0; p < gPropCount && p < kPropCount; ++p) {
        const PropRecord& prop = gProps[p];
        if (prop.active == 1) KitDrawImage(prop.radarX - cx + 46, prop.radarY - cy + 46, gPropDotImages[0], 1);
    }
}

void DrawPropsOnFullMap(double originX, double originY)
{
    const int ox = TruncToInt(originX);
    const int oy = TruncToInt(originY);
    for (int p = 0; p < gPropCount && p < kPropCount; ++p) {
        const PropRecord& prop = gProps[p];
        if (prop.active == 1) KitDrawImage(ox + prop.mapX, oy + prop.mapY, PropChipImage(), 1);
    }
    DrawObstacleUnits(ox, oy, PropChipImage());
}

void DrawPropsOnFullMapTinted(double originX, double originY)
{
    const int ox = TruncToInt(originX);
    const int oy = TruncToInt(originY);
    KitSetDrawBright(5, 175, 95);
    for (int p = 0; p < gPropCount && p < kPropCount; ++p) {
        const PropRecord& prop = gProps[p];
        if (prop.active == 1) KitDrawImage(prop.mapX + ox + 2, prop.mapY + oy - 1, gPropDotImages[1], 1);
    }
    DrawObstacleUnits(ox, oy, gPropDotImages[1]);
    KitSetDrawBright(255, 255, 255);
}

void LoadPropImages()
{
    for (const PropImageFile& file : kPropImageFiles) {
        ImageHandle& image = gPropImages[file.index];
        // The old handle is deleted before reloading, so repeated loads do not pile up handles.
        // Handles of 0 or below are not deleted.
        if (image > 0) KitDeleteHandle(image);
        image = KitLoadImage(file.path);
        int w = 0, h = 0;
        // If the size query fails, the anchor falls back to 0,0.
        if (KitGetImageSize(image, &w, &h) != 0) w = h = 0;
        gPropImageAnchors[file.index][0] = TruncToInt(w * 0.5);
        gPropImageAnchors[file.index][1] = TruncToInt(h * 0.5);
    }
}
