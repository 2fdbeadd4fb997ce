// Shared by the effect tests: a headless game with every effect pool empty, the camera at rest, small readers
// of the canvas, and the effect ring's last slot and update count as the tables of cases step them.
#pragma once

#include "fx/fx_local.h"
#include "player/player.h"
#include "services/asset_layouts.h"
#include "stage/stage.h"
#include "tests/shell/ingame_test_support.h"

#include <cstddef>
#include <string>

namespace fxtest {

class EffectTest : public ingametest::GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        ResetEffectsForStage(0, 1);
        gCameraZoom = 1.0;
        gCameraCenterX = 400.0; // the view of origin (0, 0)
        gCameraCenterY = 300.0;
        gStageFrame = 0;
        gGaugeValue = 0;
        gScore[0] = 0;
        gPaused = 0;
        gSixFrameTick = 0;
        gStageNumber = 1;
        gPlayer = PlayerPose{400, 300, 0.0, 1000.0, 1000.0};
        KitSeedRandom(1);
        CreateMenuFonts();
    }

    // Loads the stand-in data's effect images (and the shared images some effects borrow).
    static void LoadImages()
    {
        LoadEffectImages();
        LoadParticleImages();
        ReplaceStrip(gRadarChipImages, 9, "RES\\sys\\rader_chip.png"); // the ring bursts' chips
        LoadImageStripByLayout("RES\\gra\\player\\force.png", gSlashImages);
        LoadImageStripByLayout("RES\\sys\\rader_chipBIG.png", gChipBigImages);
    }
};

inline uint32_t PixelAt(int x, int y)
{
    return KitTestGetCanvas()[size_t(y) * kKitScreenWidth + size_t(x)] & 0xFFFFFFu;
}

// Pixels in the box [x1, x2) x [y1, y2) that are not black.
inline int LitPixels(int x1, int y1, int x2, int y2)
{
    int n = 0;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) n += PixelAt(x, y) != 0;
    return n;
}

// The ring slot the last spawn took.
inline int LastRingSlot()
{
    return (gEffectSlotNext + kEffectRingSlots - 1) % kEffectRingSlots;
}

// Runs the effects' per-frame update until `done` reaches `count`: a table's cases step one count after another.
inline void UpdateEffectsUpTo(int& done, int count)
{
    for (; done < count; ++done) UpdateEffects();
}

inline void ClearCanvas()
{
    KitSetClipRect(0, 0, kKitScreenWidth, kKitScreenHeight);
    KitSetDrawBlendMode(BlendModeNone, 255);
    KitDrawBox(0, 0, kKitScreenWidth, kKitScreenHeight, 0, 1);
}

} // namespace fxtest
