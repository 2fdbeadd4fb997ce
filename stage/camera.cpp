// The camera: each frame it moves by the player's motion step, and the background layers and sprites scroll
// against that motion by the stage's parallax factors.
#include "stage/stage_local.h"

#include "fx/effects.h"
#include "player/player.h"

double gCameraCenterX;
double gCameraCenterY;

namespace {

// Tiled offsets stay in (-700, 100): one tile of 800 pixels over the 600-pixel field.
double WrapTileX(double x)
{
    if (x <= -700.0) x += 800.0;
    if (x >= 100.0) x -= 800.0;
    return x;
}

double WrapTileY(double y)
{
    if (y <= -580.0) y += 600.0;
    if (y >= 20.0) y -= 600.0;
    return y;
}

} // namespace

void MoveCamera(int refreshProps, double dx, double dy)
{
    const StageInfo& s = CurrentStageInfo();
    gCameraCenterX += dx;
    gCameraCenterY += dy;

    gFarBgScrollX -= s.parallaxX * dx * gFarBgParallaxScale;
    gFarBgScrollY -= s.parallaxY * dy * gFarBgParallaxScale;
    gNearBgScrollX -= dx * 2 * s.parallaxX;
    gNearBgScrollY -= dy * 2 * s.parallaxY;
    MoveBgSprites(dx * 3 * s.parallaxX * gBgSpriteParallaxScale, dy * 3 * s.parallaxY * gBgSpriteParallaxScale);

    gFarBgScrollX = WrapTileX(gFarBgScrollX);
    gNearBgScrollX = WrapTileX(gNearBgScrollX);

    switch (gBgScrollMode) {
    case 0: gFarBgScrollY = WrapTileY(gFarBgScrollY); break;
    case 1: {
        // The strip follows the camera's height and stops at the image's ends.
        double y = (gCameraCenterY - 3000.0) * gBgVerticalFactor;
        if (y <= gFarBgMinScrollY) y = gFarBgMinScrollY;
        if (y >= 20.0) y = 20.0;
        gFarBgScrollY = y;
        break;
    }
    default: break; // 2: ScrollBackgroundDown drives the strip
    }
    gNearBgScrollY = WrapTileY(gNearBgScrollY);

    // The push moved the camera once; it must not stay in the stored step.
    if (gPlayerKnockback.frames != 0) {
        gFlightStepX -= gPlayerKnockback.stepX;
        gFlightStepY -= gPlayerKnockback.stepY;
    }

    UpdateSoulFires(dx * 3 * s.parallaxX, dy * 3 * s.parallaxY);
    if (gPropBreakSoundCooldown != 0) --gPropBreakSoundCooldown;
    if (refreshProps != 0) UpdateVisibleProps(gCameraCenterX - 400.0, gCameraCenterY - 300.0);
}
