// The far and near background layers (tiled every 800 x 600, or one tall strip), the background sprites
// with their 1024-pixel wrap, and stage 3's changing paper screens.
#include "stage/stage_local.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/services.h"
#include "units/units.h"

#include <algorithm>

// Starts at -1 so that ReplaceImage, which frees only handles above 0, has nothing to free before
// the first load.
ImageHandle gFarBgImage = -1;
ImageHandle gNearBgImage;
uint8_t gBgScrollMode;
double gFarBgScrollX;
double gFarBgScrollY;
double gNearBgScrollX;
double gNearBgScrollY;
double gBgVerticalFactor = 1.0;
int32_t gFarBgMinScrollY;
double gFarBgParallaxScale = 1.0;
double gBgSpriteParallaxScale = 1.0;

BgSprite gBgSprites[kBgSpriteCount];
uint8_t gBgSpriteCount;
int8_t gPaperScreenCycle;
ImageHandle gDebrisImages[2] = {-1, -1};
ImageHandle gPaperScreenImages[5] = {-1, -1, -1, -1, -1};
ImageHandle gSmallBookImages[3] = {-1, -1, -1};

namespace {

// The four parts that tile one 800 x 600 image over the field (100, 20)-(700, 580) at offsets (fx, fy);
// `gap` shifts the wrapped parts one pixel further (the near layer).
void DrawTiledLayer(ImageHandle image, double offsetX, double offsetY, int transparent, int gap)
{
    const int fx = TruncToInt(offsetX);
    const int fy = TruncToInt(offsetY);
    const int w = std::min(fx + 800, 600);
    const int h = std::min(fy + 600, 580);
    KitDrawImagePart(100, 20, 100 - fx, 20 - fy, w, h, image, transparent);
    // A second column is drawn only when the image's right edge, fx + 800, falls inside the field,
    // left of x = 700. For fx = -300 that edge is at 500, and the wrapped copy starts there, plus
    // gap.
    if (fx < -100) KitDrawImagePart(fx + 800 + gap, 20, 0, 20 - fy, 701 - (fx + 800), h, image, transparent);
    // In the same way, a second row appears only when the bottom edge fy + 600 sits above the
    // field's bottom at 580. The corner part is drawn only when both wraps happen.
    if (fy < -20) {
        KitDrawImagePart(100, fy + 600 + gap, 100 - fx, 0, w, 581 - (fy + 600), image, transparent);
        if (fx < -100)
            KitDrawImagePart(fx + 800 + gap, fy + 600 + gap, 0, 0, 701 - (fx + 800), 581 - (fy + 600), image,
                             transparent);
    }
}

void ReplaceImage(ImageHandle& handle, const char* path)
{
    // A previously loaded image is freed before its handle is overwritten, so loading again does
    // not keep the old one as well.
    if (handle > 0) KitDeleteHandle(handle);
    handle = KitLoadImage(path);
}

// The next sprite record, or null once 32 are placed.
BgSprite* TakeBgSprite()
{
    // The count only grows here and is cleared by ResetBgSprites, so records are handed out in
    // order.
    if (gBgSpriteCount >= kBgSpriteCount) return nullptr;
    return &gBgSprites[gBgSpriteCount++];
}

void PlaceBgSprite(int x, int y, ImageHandle image)
{
    BgSprite* sprite = TakeBgSprite();
    if (!sprite) return;
    *sprite = BgSprite{image, double(x), double(y), 0.0, 0.0, 1.0, 1};
}

bool IsDecoratedPaperScreen(ImageHandle image)
{
    for (int k = 1; k < 5; ++k)
        if (image == gPaperScreenImages[k]) return true;
    return false;
}

} // namespace

void DrawFarBackground()
{
    // Modes 1 and 2 use the single tall strip, which has no vertical wrap. Mode 0, or any other
    // value, tiles.
    if (gBgScrollMode == 1 || gBgScrollMode == 2) {
        DrawFarBackgroundStrip();
        return;
    }
    DrawTiledLayer(gFarBgImage, gFarBgScrollX, gFarBgScrollY, 0, 0);
}

void DrawFarBackgroundStrip()
{
    const int fx = TruncToInt(gFarBgScrollX);
    const int fy = TruncToInt(gFarBgScrollY);
    KitDrawImagePart(100, 20, 100 - fx, 20 - fy, std::min(fx + 800, 600), 600, gFarBgImage, 0);
    if (fx < -100) KitDrawImagePart(fx + 800, 20, 0, 20 - fy, 701 - (fx + 800), 600, gFarBgImage, 0);
}

void DrawNearBackground()
{
    DrawTiledLayer(gNearBgImage, gNearBgScrollX, gNearBgScrollY, 1, 1);
    DrawBgSprites();
    DrawSoulFiresBackground();
    DarkenPlayAreaFlash();
}

void ScrollBackgroundDown()
{
    gFarBgScrollY += 0.25;
    // Moving down wraps by one tile: -0.1 + 0.25 = 0.15 becomes -599.85. The value is never
    // allowed below -1600.
    if (gFarBgScrollY > 0.0) gFarBgScrollY -= 600.0;
    if (gFarBgScrollY < -1600.0) gFarBgScrollY = -1600.0;
    // The strip halts at -700 until unit 1 is down to half its hit points.
    const UnitRecord& guard = gUnits[1];
    // With no maximum recorded, any positive hit points count as above half.
    const bool aboveHalf = guard.maxHitPoints > 0 ? guard.hitPoints > 0.5 * guard.maxHitPoints : guard.hitPoints > 0;
    if (aboveHalf && gFarBgScrollY > -700.0) gFarBgScrollY = -700.0;
    gNearBgScrollY += 2.0;
    for (BgSprite& sprite : gBgSprites)
        if (sprite.active) sprite.y -= 6.0;
}

void MoveBgSprites(double stepX, double stepY)
{
    for (int i = 0; i < kBgSpriteCount; ++i) {
        BgSprite& s = gBgSprites[i];
        if (!s.active) continue;
        // depth scales the camera step, so a sprite with depth 1 moves by the whole step. Its own
        // velocity is added on top.
        s.x = s.x - s.depth * stepX + s.velocityX;
        s.y = s.y - s.depth * stepY + s.velocityY;
        // Each axis wraps by 1024 inside the window x from -124 to 900 and y from -324 to 700; x =
        // -130 becomes 894. Every wrap lets stage 3 change the screen's picture.
        if (s.x < -124.0) {
            s.x += 1024.0;
            CyclePaperScreenImage(i);
        }
        if (s.x > 900.0) {
            s.x -= 1024.0;
            CyclePaperScreenImage(i);
        }
        if (s.y < -324.0) {
            s.y += 1024.0;
            CyclePaperScreenImage(i);
        }
        if (s.y > 700.0) {
            s.y -= 1024.0;
            CyclePaperScreenImage(i);
        }
    }
}

void CyclePaperScreenImage(int sprite)
{
    if (gStageNumber != 3 || sprite < 0 || sprite >= kBgSpriteCount) return;
    BgSprite& s = gBgSprites[sprite];
    // A decorated screen goes back to plain on its next wrap without moving the counter.
    if (IsDecoratedPaperScreen(s.image)) {
        s.image = gPaperScreenImages[0];
        return;
    }
    // The counter steps through the unsigned type, so 127 goes on to -128. It steps on each wrap
    // of any sprite that is not decorated, whatever that sprite's image is.
    gPaperScreenCycle = int8_t(uint8_t(gPaperScreenCycle) + 1);
    if (s.image != gPaperScreenImages[0]) return;
    // Truncating remainder: while the counter is negative only 0 decorates.
    switch (gPaperScreenCycle % 5) {
    case 0: s.image = gPaperScreenImages[1]; break;
    case 1: s.image = gPaperScreenImages[4]; break;
    case 3: s.image = gPaperScreenImages[2]; break;
    case 4: s.image = gPaperScreenImages[3]; break;
    default: break;
    }
}

void DrawBgSprites()
{
    for (const BgSprite& s : gBgSprites)
        if (s.active) KitDrawImage(TruncToInt(s.x), TruncToInt(s.y), s.image, 1);
}

void ResetBgSprites()
{
    for (BgSprite& s : gBgSprites) s = BgSprite{-1, 0.0, 0.0, 0.0, 0.0, 0.0, 0};
    gBgSpriteCount = 0;
    gPaperScreenCycle = 0;
}

void LoadBgSpriteImages()
{
    ReplaceImage(gDebrisImages[0], "RES\\gra\\bg\\debri01.png");
    ReplaceImage(gDebrisImages[1], "RES\\gra\\bg\\debri02.png");
    ReplaceImage(gPaperScreenImages[0], "RES\\gra\\bg\\syouji02.png");
    ReplaceImage(gPaperScreenImages[1], "RES\\gra\\bg\\syouji02_b.png");
    ReplaceImage(gPaperScreenImages[2], "RES\\gra\\bg\\syouji02_c.png");
    ReplaceImage(gPaperScreenImages[3], "RES\\gra\\bg\\syouji02_d.png");
    ReplaceImage(gPaperScreenImages[4], "RES\\gra\\bg\\syouji02_e.png");
    ReplaceImage(gSmallBookImages[0], "RES\\gra\\bg\\small_hon01.png");
    ReplaceImage(gSmallBookImages[1], "RES\\gra\\bg\\small_hon02.png");
    ReplaceImage(gSmallBookImages[2], "RES\\gra\\bg\\small_hon03.png");
}

void PlaceDebrisSprites()
{
    const ImageHandle a = gDebrisImages[0], b = gDebrisImages[1];
    // Uses the same eight positions as the first eight in PlaceBookSprites. y 770 and 768 lie past
    // the 700 wrap limit, so MoveBgSprites brings them round about 1024 higher.
    PlaceBgSprite(100, 100, b);
    PlaceBgSprite(300, 220, b);
    PlaceBgSprite(130, 410, b);
    PlaceBgSprite(530, 10, b);
    PlaceBgSprite(444, 310, a);
    PlaceBgSprite(461, 328, b);
    PlaceBgSprite(44, 770, a);
    PlaceBgSprite(30, 768, b);
}

void PlaceBookSprites()
{
    const ImageHandle* book = gSmallBookImages;
    PlaceBgSprite(100, 100, book[0]);
    PlaceBgSprite(300, 220, book[1]);
    PlaceBgSprite(130, 410, book[2]);
    PlaceBgSprite(530, 10, book[2]);
    PlaceBgSprite(444, 310, book[2]);
    PlaceBgSprite(461, 328, book[1]);
    PlaceBgSprite(44, 770, book[0]);
    PlaceBgSprite(30, 768, book[2]);
    PlaceBgSprite(530, 500, book[2]);
}

void PlacePaperScreenSprites()
{
    // Four rows (y 0 to 768 by 256) of five columns (x 0 to 768 by 192) ask for 20 records.
    for (int y = 0; y <= 768; y += 256) {
        for (int x = 0; x <= 768; x += 192) {
            // The draw comes first, so the generator advances even when the pool is full.
            const int k = KitGetRandom(4);
            // Any result outside 0 to 4 falls back to the plain screen.
            PlaceBgSprite(x, y, gPaperScreenImages[k < 0 || k > 4 ? 0 : k]);
        }
    }
}
