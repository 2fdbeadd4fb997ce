// Drawing helpers shared by every screen: zoom-aware wrappers over the kit's draws, number painters, menu
// panels, the screen capture cut into tiles, and the mouse cursor.
#include "services/asset_layouts.h"
#include "services/services.h"

#include <algorithm>
#include <vector>

// Each digit array is sized to the number of cells LoadDigitImages lets its strip fill. The small
// and large painters index their arrays by a single digit from 0 to 9.
ImageHandle gBlackDigitImages[11];
ImageHandle gSmallDigitImages[11];
ImageHandle gLargeDigitImages[11];
// Four colour sets of ten digits, indexed colourSet * 10 + digit by DrawDigits2Coloured.
ImageHandle gCounterDigitImages[40];
// Drawn under the coloured digit of the same value.
ImageHandle gCounterBaseImages[10];
ImageHandle gFpsLabelImage;

ImageHandle gScreenCaptureImage;
// 16 columns by 12 rows of 50-pixel tiles, indexed col * 12 + row, which covers 800 by 600 pixels.
ImageHandle gScreenCaptureTiles[192];
// Filled by CapturePlayfield with the 600 by 560 region starting at (100, 20).
ImageHandle gPlayfieldCaptureImage;

ImageHandle gCursorReticleImage;
ImageHandle gCursorLineImagesH[2];
ImageHandle gCursorLineImagesV[2];

namespace {

// Shared by TileScreenCapture, which cuts the tiles, and DrawCaptureTiles, which places them, so
// both agree on the grid.
constexpr int kCaptureColumns = 16;
constexpr int kCaptureRows = 12;
constexpr int kCaptureTileSize = 50;

// Helpers that change the blend mode call this afterwards, so later draws are not blended.
void SetBlendOff()
{
    KitSetDrawBlendMode(BlendModeNone, 255);
}

// Cuts a strip as the shared image table lays it out, provided its cells fit the array.
void LoadStrip(const char* path, ImageHandle* cells, int capacity)
{
    const AssetImageLayout* layout = FindAssetImageLayout(path);
    // A strip with more cells than the array is skipped. Its handles then stay as the caller left
    // them, which is 0 after ReleaseImages.
    if (!layout || layout->cells <= 0 || layout->cells > capacity) return;
    LoadImageStripByLayout(path, cells);
}

// Each tile is drawn at its own centre, 25 + 50 * index. For example, column 15, row 11 lands at
// (775, 575), so the tiles rotate and scale in place rather than about the screen centre.
void DrawCaptureTiles(double scale, double angle)
{
    for (int col = 0; col < kCaptureColumns; ++col)
        for (int row = 0; row < kCaptureRows; ++row)
            KitDrawRotatedImage(25 + kCaptureTileSize * col, 25 + kCaptureTileSize * row, scale, angle,
                                gScreenCaptureTiles[col * kCaptureRows + row], 0);
}

} // namespace

// Every entry ends at 0, so releasing the same array twice deletes nothing the second time.
void ReleaseImages(ImageHandle* images, int count)
{
    for (int i = 0; i < count; ++i) {
        if (images[i] > 0) KitDeleteHandle(images[i]);
        images[i] = 0;
    }
}

// The new picture is loaded before the old handle goes: reloading the picture a handle already shows then costs
// no decoding, since the kit shares the pixels it still holds.
void ReplaceImage(ImageHandle& handle, const char* path)
{
    const ImageHandle loaded = KitLoadImage(path);
    if (handle > 0) KitDeleteHandle(handle);
    handle = loaded;
}

// On a missing or mismatched layout, every old handle is still deleted and every slot becomes -1.
void ReplaceStrip(ImageHandle* handles, int count, const char* path, int cut)
{
    // the layout's cell count must be the array's, or the cut would write past it
    const AssetImageLayout* layout = FindAssetImageLayout(path, cut);
    const bool fits = layout && layout->cells == count;
    // Pre-filled with -1, so any cell the kit leaves unwritten comes out as -1.
    std::vector<ImageHandle> loaded(fits ? size_t(count) : 0, -1);
    if (fits) LoadImageStripByLayout(path, loaded.data(), cut);
    // Old handles go only after the new strip is loaded, for the same reason given for
    // ReplaceImage.
    for (int k = 0; k < count; ++k) {
        if (handles[k] > 0) KitDeleteHandle(handles[k]);
        handles[k] = fits ? loaded[k] : -1;
    }
}

// ---- zoomed wrappers ---------------------------------------------------------------------------------------

int DrawZoomedCircle(int x, int y, int r, uint32_t colour, int fill)
{
    // The radius grows with zoom and is truncated. For example, r 10 at zoom 1.5 gives 15.
    return KitDrawCircle(ZoomScreenX(x), ZoomScreenY(y), TruncToInt(r * gCameraZoom), colour, fill, 1);
}

// Only the centre follows the zoom; the radius stays in screen pixels.
int DrawZoomedCircleFixedRadius(int x, int y, int r, uint32_t colour, int fill)
{
    return KitDrawCircle(ZoomScreenX(x), ZoomScreenY(y), r, colour, fill, 1);
}

int DrawZoomedRotatedImage(int x, int y, double scale, double angle, ImageHandle image, int mirror)
{
    return KitDrawRotatedImage(ZoomScreenX(x), ZoomScreenY(y), scale * gCameraZoom, angle, image, 1, mirror);
}

int DrawZoomedRotatedImagePivot(int x, int y, int cx, int cy, double scale, double angle, ImageHandle image,
                                int transparent, int mirror)
{
    return KitDrawRotatedImageAt(ZoomScreenX(x), ZoomScreenY(y), cx, cy, scale * gCameraZoom, angle, image,
                                 transparent, mirror);
}

// The position follows the zoom but the scale does not, so the image keeps its on-screen size.
int DrawZoomedRotatedImageUnscaled(int x, int y, double scale, double angle, ImageHandle image)
{
    return KitDrawRotatedImage(ZoomScreenX(x), ZoomScreenY(y), scale, angle, image, 1, 0);
}

int DrawZoomedRotatedImagePivotUnscaled(int x, int y, int cx, int cy, double scale, double angle, ImageHandle image)
{
    return KitDrawRotatedImageAt(ZoomScreenX(x), ZoomScreenY(y), cx, cy, scale, angle, image, 1, 0);
}

int DrawZoomedCircularGauge(int x, int y, double percent, ImageHandle image)
{
    return KitDrawRadialGauge(ZoomScreenX(x), ZoomScreenY(y), percent, image, 0.0);
}

int DrawZoomedLine(int x1, int y1, int x2, int y2, uint32_t colour, int thickness)
{
    return KitDrawLine(ZoomScreenX(x1), ZoomScreenY(y1), ZoomScreenX(x2), ZoomScreenY(y2), colour, thickness);
}

int DrawZoomedQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, ImageHandle image)
{
    return KitDrawImageQuad(ZoomScreenX(x1), ZoomScreenY(y1), ZoomScreenX(x2), ZoomScreenY(y2), ZoomScreenX(x3),
                            ZoomScreenY(y3), ZoomScreenX(x4), ZoomScreenY(y4), image, 1);
}

int DrawModelAtScreenPoint(int x, int y, double scale, double rx, double ry, double rz, ModelHandle model)
{
    // Placement constants that land the model on (x, y) as the kit camera sees the plane z = 1600.
    int px = TruncToInt((x - 300) * 2.05 + (x - 700) + (x + 100));
    // The terms reduce to px = 4.05x - 1215 and py = 4.05y - 1506.6. So screen point (300, 372)
    // maps to (0, 0), and x 400 gives px 405.
    int py = TruncToInt((y - 372) * 2.05 + (y - 672) + (y - 72));
    double s = 28 * scale;
    KitSetModelScale(model, s, s, s);
    // py is negated, so a larger screen y places the model lower.
    KitSetModelPosition(model, px, -py, 1600);
    // The model turns by 0.0005 per unit of offset. For example, px 405 adds about 0.2 to ry.
    KitSetModelRotation(model, rx + 0.0005 * py, ry + 0.0005 * px, rz);
    return KitDrawModel(model);
}

int DrawModelAtScreenPointOrtho(int x, int y, double scale, double rx, double ry, double rz, ModelHandle model)
{
    KitSetOrthographic(1.2);
    int zx = ZoomScreenX(x);
    int zy = ZoomScreenY(y);
    double s = scale * 0.005 * gCameraZoom;
    KitSetModelScale(model, s, s, s);
    // Offsets from (400, 300) shrink to 0.002 of their size. For example, zx 500 gives x 400.2.
    KitSetModelPosition(model, (zx - 400) * 0.002 + 400, 300 - (zy - 300) * 0.002, 1600);
    KitSetModelRotation(model, rx, ry, rz);
    int result = KitDrawModel(model);
    KitSetPerspective(1.0471976);
    return result;
}

// ---- number painters ---------------------------------------------------------------------------------------

void LoadDigitImages()
{
    // Releasing first means a strip that LoadStrip rejects is left as zeros, not as stale handles.
    ReleaseImages(gBlackDigitImages, 11);
    ReleaseImages(gSmallDigitImages, 11);
    ReleaseImages(gLargeDigitImages, 11);
    ReleaseImages(gCounterDigitImages, 40);
    ReleaseImages(gCounterBaseImages, 10);
    ReleaseImages(&gFpsLabelImage, 1);
    LoadStrip("RES\\sys\\SUUJI_black.png", gBlackDigitImages, 11);
    LoadStrip("RES\\sys\\smallSUUJI.bmp", gSmallDigitImages, 11);
    LoadStrip("RES\\sys\\SUUJI.png", gLargeDigitImages, 11);
    LoadStrip("RES\\sys\\DigitalCount.bmp", gCounterDigitImages, 40);
    LoadStrip("RES\\sys\\DigitalCount.png", gCounterBaseImages, 10);
    gFpsLabelImage = KitLoadImage("RES\\sys\\fps.png");
}

// The digit is an index into the cell array: numbers are held to what the painter can show.
void DrawDigits2(int n, int x, int y)
{
    // The clamp keeps the digit a valid index. Single digits are drawn at x; for 47, the 7 goes at
    // x+2 and the 4 at x-2.
    n = std::clamp(n, 0, 99);
    if (n < 10) {
        KitDrawImage(x, y, gSmallDigitImages[n], 1);
        return;
    }
    KitDrawImage(x + 2, y, gSmallDigitImages[n % 10], 1);
    KitDrawImage(x - 2, y, gSmallDigitImages[n / 10], 1);
}

void DrawDigits3(int n, int x, int y)
{
    // For 305, the 5 goes at x+2, the 0 at x-2 and the 3 at x-6. A zero tens digit is still drawn
    // once n reaches 100.
    n = std::clamp(n, 0, 999);
    if (n < 10) {
        KitDrawImage(x, y, gSmallDigitImages[n], 1);
        return;
    }
    KitDrawImage(x + 2, y, gSmallDigitImages[n % 10], 1);
    KitDrawImage(x - 2, y, gSmallDigitImages[n / 10 % 10], 1);
    if (n >= 100) KitDrawImage(x - 6, y, gSmallDigitImages[n / 100], 1);
}

void DrawDigits3Large(int n, int x, int y)
{
    // The ones digit always sits at x+20, so results line up on the right. For example, 7 draws
    // only at x+20.
    n = std::clamp(n, 0, 999);
    KitDrawImage(x + 20, y, gLargeDigitImages[n % 10], 1);
    if (n >= 10) KitDrawImage(x, y, gLargeDigitImages[n / 10 % 10], 1);
    if (n >= 100) KitDrawImage(x - 20, y, gLargeDigitImages[n / 100], 1);
}

void DrawDigits2Coloured(int x, int y, int n, int colourSet)
{
    // Sets outside 0 to 3 would index past the 40 coloured cells, so nothing is drawn.
    if (colourSet < 0 || colourSet > 3) return;
    n = std::clamp(n, 0, 99);
    int ones = n % 10;
    // Base first, then the coloured digit on top. For n 42 in set 2, cells base[2] and 22 go at
    // x+16, and base[4] and 24 go at x.
    KitDrawRotatedImage(x + 16, y, 1.0, 0.0, gCounterBaseImages[ones], 1);
    KitDrawRotatedImage(x + 16, y, 1.0, 0.0, gCounterDigitImages[colourSet * 10 + ones], 1);
    if (n >= 10) {
        int tens = n / 10;
        KitDrawRotatedImage(x, y, 1.0, 0.0, gCounterBaseImages[tens], 1);
        KitDrawRotatedImage(x, y, 1.0, 0.0, gCounterDigitImages[colourSet * 10 + tens], 1);
    }
}

void DrawGlowText(int x, int y, const char* text, uint32_t colour, int alpha)
{
    KitSetDrawBlendMode(BlendModeAlpha, alpha);
    KitDrawText(x, y, text, colour);
    // The shadow passes use 5% of alpha. For example, alpha 200 gives 10 per pass.
    KitSetDrawBlendMode(BlendModeAlpha, TruncToInt(alpha * 0.05));
    for (int i = 0; i < 5; ++i) {
        // Pass i clips to rows y+6+i through y+20-i, so the bands narrow toward the middle. The
        // middle rows take up to five dark layers.
        KitSetClipRect(x, y + i + 6, kKitScreenWidth, y - i + 20);
        KitDrawText(x, y, text, 0);
    }
    SetBlendOff();
    // The full-screen clip is restored so the narrowed bands don't cut later draws.
    KitSetClipRect(0, 0, kKitScreenWidth, kKitScreenHeight);
}

double TextScaleToFit(const char* text, FontHandle font, double width)
{
    // Null text counts as width 0. The scale only ever shrinks text: width 200 in a 150 box gives
    // 0.75.
    const int natural = text ? KitGetTextWidth(text, -1, font) : 0;
    return natural > width ? width / natural : 1.0;
}

// ---- menu panels -------------------------------------------------------------------------------------------

void DrawDoubleFrame(int x, int y, int w, int h, uint32_t colour)
{
    // Two outlines one pixel apart make a two-pixel border.
    KitDrawBox(x, y, x + w, y + h, colour, 0);
    KitDrawBox(x - 1, y - 1, x + w + 1, y + h + 1, colour, 0);
    // One pixel further out, short of the corners, to round them off.
    KitDrawLine(x - 1, y - 2, x + w, y - 2, colour);
    KitDrawLine(x - 2, y - 1, x - 2, y + h, colour);
    KitDrawLine(x + w + 1, y - 1, x + w + 1, y + h, colour);
    KitDrawLine(x - 1, y + h + 1, x + w, y + h + 1, colour);
}

void DrawDarkBand()
{
    // The band covers y 20 to 350 at alpha 200.
    KitSetDrawBlendMode(BlendModeAlpha, 200);
    KitDrawBox(-50, 20, 850, 350, 0, 1);
    for (int i = 0; i <= 16; ++i) {
        // The 17 fade lines per side run from alpha 189 down to 13. They cover rows 19 up to 3 and
        // rows 350 down to 366.
        KitSetDrawBlendMode(BlendModeAlpha, 189 - 11 * i);
        KitDrawLine(0, 19 - i, kKitScreenWidth, 19 - i, 0);
        KitDrawLine(0, 350 + i, kKitScreenWidth, 350 + i, 0);
    }
    SetBlendOff();
}

void DrawWhitePanel(int x, int y, int w, int h)
{
    KitDrawBox(x, y, x + w, y + h, KitPackColor(255, 255, 255), 1);
    int step = 0;
    // n runs from 250 down to 10 in steps of 5, giving 49 grey lines per side. They darken
    // outward, from x-1 to x-49 on the left and from x+w to x+w+48 on the right.
    for (int n = 250; n >= 10; n -= 5, ++step) {
        uint32_t grey = KitPackColor(n, n, n);
        KitDrawLine(x - 1 - step, y, x - 1 - step, y + h, grey);
        KitDrawLine(x + w + step, y, x + w + step, y + h, grey);
    }
}

void DrawShadedPanel(int x, int y, int w, int h)
{
    // The green of the menus' frames.
    KitDrawBox(x - 2, y - 3, x + w, y + h, KitPackColor(0, 155, 0), 0);
    // Black lines are drawn from the bottom upward with alpha rising from 128. They stop once
    // alpha passes 219 (after 92 lines) or the line reaches y-1. lastLine keeps the highest line
    // drawn.
    int line = y + h - 3;
    int lastLine = line;
    int alpha = 128;
    for (int count = 0; count < 120 && alpha <= 219 && line > y - 1; ++count, --line, ++alpha) {
        KitSetDrawBlendMode(BlendModeAlpha, alpha);
        KitDrawLine(x, line, x + w - 3, line, 0);
        lastLine = line;
    }
    KitSetDrawBlendMode(BlendModeAlpha, 220);
    // The box at alpha 220 covers everything above the faded lines. For h 200, the lines span
    // y+197 to y+106 and the box spans y-1 to y+107.
    KitDrawBox(x, y - 1, x + w - 2, lastLine + 1, 0, 1);
    SetBlendOff();
}

int IsMouseInBox(int top, int right, int bottom)
{
    // Returns 1 when the mouse is at or left of right and between top and bottom inclusive; no
    // left edge is tested.
    return (gMouseX <= right && top <= gMouseY && gMouseY <= bottom) ? 1 : 0;
}

// ---- screen capture ----------------------------------------------------------------------------------------

void CaptureScreen()
{
    // The tiles share the pixels, so an older capture can go.
    if (gScreenCaptureImage > 0) KitDeleteHandle(gScreenCaptureImage);
    gScreenCaptureImage = KitCreateImage(kKitScreenWidth, kKitScreenHeight);
    KitCaptureScreen(0, 0, kKitScreenWidth, kKitScreenHeight, gScreenCaptureImage);
}

void DrawScreenCapture()
{
    KitDrawImage(0, 0, gScreenCaptureImage, 0);
}

void TileScreenCapture()
{
    // The tiles are cut from gScreenCaptureImage, so this must follow CaptureScreen.
    for (int col = 0; col < kCaptureColumns; ++col)
        for (int row = 0; row < kCaptureRows; ++row)
            gScreenCaptureTiles[col * kCaptureRows + row] =
                KitCreateSubImage(col * kCaptureTileSize, row * kCaptureTileSize, kCaptureTileSize, kCaptureTileSize,
                                  gScreenCaptureImage);
}

void FreeScreenCapture()
{
    ReleaseImages(&gScreenCaptureImage, 1);
    ReleaseImages(gScreenCaptureTiles, kCaptureColumns * kCaptureRows);
}

void RetileScreenCapture()
{
    // Old tiles are freed before the capture they were cut from is replaced, and new tiles are cut
    // from the fresh one.
    FreeScreenCapture();
    CaptureScreen();
    TileScreenCapture();
}

void DrawScreenCaptureZoom(int frames)
{
    if (frames <= 0) return;
    // Size grows 1.6% per frame while the angle shrinks to match. For example, 30 frames gives
    // scale 0.48 and angle 0.52; from 60 frames on it is scale 1, angle 0.
    int s = frames >= 60 ? 100 : TruncToInt(frames * 1.6);
    double scale = s / 100.0;
    DrawCaptureTiles(scale, 1.0 - scale);
    // The second pass holds alpha 100 through frame 80, then falls by 5 per frame. For example,
    // frame 90 gives 50.
    KitSetDrawBlendMode(BlendModeInvertedSource, 5 * (frames <= 80 ? 20 : 100 - frames));
    DrawCaptureTiles(scale, 1.0 - scale);
    SetBlendOff();
}

void CapturePlayfield()
{
    if (gPlayfieldCaptureImage > 0) KitDeleteHandle(gPlayfieldCaptureImage);
    gPlayfieldCaptureImage = KitCreateImage(600, 560);
    // The captured rectangle is 600 by 560, matching the image just created.
    KitCaptureScreen(100, 20, 700, 580, gPlayfieldCaptureImage);
}

// ---- mouse cursor ------------------------------------------------------------------------------------------

void LoadMouseCursor()
{
    ReleaseImages(&gCursorReticleImage, 1);
    ReleaseImages(gCursorLineImagesH, 2);
    ReleaseImages(gCursorLineImagesV, 2);
    gCursorReticleImage = KitLoadImage("RES\\sys\\target_re.png");
    LoadStrip("RES\\sys\\Mouse01.bmp", gCursorLineImagesH, 2); // left and right halves, one per row
    LoadStrip("RES\\sys\\Mouse02.bmp", gCursorLineImagesV, 2); // lower and upper halves, side by side
}

void DrawMouseCursor(int x, int y, int alphaPercent)
{
    // The clip is reset first so a clip left by an earlier draw cannot cut the cursor.
    KitSetClipRect(0, 0, kKitScreenWidth, kKitScreenHeight);
    // Percent is mapped to 0–255. For example, 50 gives 127. At exactly 100, the current blend
    // mode is kept.
    if (alphaPercent != 100) KitSetDrawBlendMode(BlendModeAlpha, TruncToInt(alphaPercent * 2.55));
    KitDrawImage(x - 16, y - 16, gCursorReticleImage, 1);
    // The guide lines are added onto the screen at the strength gCursorLineDensity.
    KitSetDrawBlendMode(BlendModeAdd, gCursorLineDensity);
    // The half drawn 800 pixels left, like the upper half drawn 800 pixels up, ends at the cursor,
    // so the lines cross at (x, y).
    KitDrawImage(x - 800, y, gCursorLineImagesH[0], 1);
    KitDrawImage(x, y, gCursorLineImagesH[1], 1);
    KitDrawImage(x, y, gCursorLineImagesV[0], 1);
    KitDrawImage(x, y - 800, gCursorLineImagesV[1], 1);
    SetBlendOff();
}
