// Coins that burst out of what was destroyed, fall, and fly to the player once the player or the shield's
// grab point comes near; the bonus coins and their counter; and the small glitter pool of sparkles.
#include "fx/fx_local.h"
#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"

#include <algorithm>
#include <cmath>

Coin gCoins[kCoinCount];
uint8_t gCoinNext;
// gCoinBonusCounter rises through AdvanceBonusCounter and never exceeds 253. A step from 253 lands
// on 243 instead of 254.
uint8_t gCoinBonusCounter;
// gCoinCollected is cleared at the start of each update pass, so the pickup sound plays at most
// once per frame.
uint8_t gCoinCollected;
Sparkle gSparkles[kSparkleCount];
int32_t gSparkleNext;
// gSparklesAlive is set during the update when any sparkle still had life, and it lets the draw
// skip the sparkle pool when none did.
uint8_t gSparklesAlive;
ImageHandle gCoinImages[2][8];
ImageHandle gBigCoinImages[8];
ImageHandle gSparkleImage = -1;
ImageHandle gItemIconImages[4] = {-1, -1, -1, -1};
ImageHandle gItemFrameImages[3] = {-1, -1, -1};

namespace {

// The strips as loaded; the animation tables above repeat their cells.
ImageHandle gCoinCells[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
ImageHandle gBigCoinCells[5] = {-1, -1, -1, -1, -1};
// kCoinAnimation steps forward through cells 0 to 4 and back again over eight frames. The second
// coin row applies the same sequence to cells 5 to 9.
constexpr int kCoinAnimation[8] = {0, 1, 2, 3, 4, 4, 3, 2};

// The far-away screen point makes the touch test in UpdateCoin fail until the next draw stores a
// real position.
void ResetCoin(Coin& c)
{
    c = Coin{};
    c.screenX = -65535;
    c.screenY = -65535;
    c.kind = CoinKindPlain;
}

void AdvanceBonusCounter()
{
    const int c = gCoinBonusCounter + 1;
    gCoinBonusCounter = uint8_t(c > 253 ? 243 : c);
}

// Magic, shield and life for every coin; ammunition and the bonus count only for a coin taken in flight.
void CollectCoin(Coin& c, bool full)
{
    gMagic = std::min(gMagic + 100, gMagicMax);
    RefillShield(c.healing);
    RegenerateLife(c.healing);
    if (full && c.healing == 0) {
        RefillAmmoFromPickup();
        // A coin taken in flight advances the counter only while its remainder mod 11 is not 10.
        // Once it reaches 10 it waits there until SpawnBonusCoin uses it up.
        if (c.kind < 11 && gCoinBonusCounter % 11 != 10) AdvanceBonusCounter();
    }
    gCoinCollected = 1;
    ResetCoin(c);
}

void PlaceSparkle(int radius, int moving, double x, double y)
{
    if (gSparkleNext < 0 || gSparkleNext >= kSparkleCount) gSparkleNext = 0;
    Sparkle& s = gSparkles[gSparkleNext];
    gSparkleNext = gSparkleNext >= kSparkleCount - 1 ? 0 : gSparkleNext + 1;
    s.life = 30;
    // The random angle is one of 100 evenly spaced directions, since 0.0628... is 2π/100. A moving
    // sparkle later drifts outward along that same angle by one unit per frame.
    const double a = (KitCRand() % 100) * 0.06283185307179587;
    s.worldX = x + radius * std::cos(a);
    s.worldY = y + radius * std::sin(a);
    s.angle = a;
    s.moving = uint8_t(moving);
}

} // namespace

int GetCoinValue(int kind)
{
    // Values by kind: 0 gives 50, 3 gives 80, 5 gives 150 and 10 gives 300. Unlisted kinds give 0.
    if (kind >= 0 && kind <= 3) return 50 + 10 * kind;
    if (kind >= 4 && kind <= 7) return 100 + 10 * kind;
    if (kind >= 8 && kind <= 10) return 200 + 10 * kind;
    if (kind == 11) return 200;
    if (kind == 12) return 100;
    if (kind == 13 || kind == CoinKindSmall) return 10;
    return 0;
}

void SpawnCoinWithKind(int kind, int healing, double x, double y, double angle)
{
    const int s = gCoinNext % kCoinCount;
    Coin& c = gCoins[s];
    c.worldX = x;
    c.worldY = y;
    c.motion = 2;
    c.phase = 0;
    c.kind = int8_t(kind);
    c.healing = healing ? 1 : 0;
    // Burst frames 3..27: the remainder keeps the sign of the angle.
    c.active = uint8_t(TruncToInt(angle * 10) % 11 + s % 5 + 13);
    // The scale grows with the value: kind 0 gives 0.5, kind 10 gives 2.0 and kind 11 gives 1.4.
    // Negative kinds keep their old scale, which their draw path ignores.
    if (c.kind >= 0) c.scale = (GetCoinValue(c.kind) - 50) * 0.006 + 0.5;
    // The jitter is the remainder mod 11 minus 5, times 0.02 rad. That is at most 0.1 rad either
    // way while the product is not negative. Small coins then fly 10% faster.
    const double jitter = (TruncToInt((s % 8) * 10 * gPlayer.worldX) % 11 - 5) * 0.02;
    c.velocityX = std::cos(angle + jitter);
    c.velocityY = std::sin(angle + jitter);
    if (c.kind == CoinKindSmall) {
        c.velocityX *= 1.1;
        c.velocityY *= 1.1;
    }
    gCoinNext = uint8_t(s >= kCoinCount - 1 ? 0 : s + 1);
}

// The coin skips the burst and goes straight to falling, starting upward at 3 units per frame. Its
// animation starts at a frame chosen by its slot number.
void SpawnCoin(int x, int y)
{
    const int s = gCoinNext % kCoinCount;
    Coin& c = gCoins[s];
    c.worldX = x;
    c.worldY = y;
    c.healing = 0;
    c.animFrame = uint8_t(s % 8);
    c.animTick = 0;
    c.kind = CoinKindPlain;
    c.phase = 0;
    c.active = 1;
    c.motion = 1;
    c.velocityX = 0.0;
    c.velocityY = -3.0;
    gCoinNext = uint8_t(s >= kCoinCount - 1 ? 0 : s + 1);
}

void SpawnBonusCoin(double x, double y, double angle)
{
    int boost = 0;
    // The bonus coin is boosted one level only on some slots (gCoinNext mod 7 below 4), only with
    // perk 1, and only when shield recovery is 0 or perk 0 is set.
    if (gCoinNext % 7 < 4 && gGaugePerks[1]) boost = gShieldRecovery == 0 || gGaugePerks[0] ? 1 : 0;
    const int c = gCoinBonusCounter;
    const int r = c % 11;
    int level = boost;
    int healing = 0;
    // Take counter 21, remainder 10: the level is boost+2, the coin heals and the counter moves to
    // 22. From 144 on, counter 199 (remainder 1) gives t=(199−1−144)/11=4, so the level is
    // boost+3. The level is capped at 10.
    if (r == 10) {
        level = boost + (c + 1) / 11;
        healing = 1;
        AdvanceBonusCounter();
    } else {
        const int t = c >= 144 ? (c - r - 144) / 11 : 0;
        if (t - r > 0) {
            level = boost + (t - r);
            healing = 1;
            AdvanceBonusCounter();
        }
    }
    SpawnCoinWithKind(std::min(level, 10), healing, x, y, angle);
}

void DropCoins(int count, int bonus, int kind, int smallCount, double x, double y)
{
    // The spread divides a turn by the count: a drop of no coins is no drop.
    if (count < 1) return;
    kind = int8_t(kind);
    smallCount = int8_t(smallCount);
    // Every spawn angle in this drop is a multiple of this step.
    const double step = kGameTwoPi / count + gCoinNext;
    if (gStageNumber > 7) bonus = 0;
    if (bonus) {
        // The bonus coin takes one of the plain coins' places. If bonus is still set afterwards,
        // the remaining plain coins are spawned as healing coins.
        --count;
        if (kind <= 10) {
            SpawnBonusCoin(x, y, AngleToPoint(x, y, gPlayer.worldX, gPlayer.worldY));
        } else if (kind == kCoinDropBonusSpray) {
            // Levels top, top-2, ..., then top-1, top-3, ..., ending at 0.
            const int top = std::min(gCoinBonusCounter / 10, 10);
            int m = top;
            int o = 0;
            // The spray spawns twice the remaining count. For a top level of 4 the levels run 4,
            // 2, 0, 3, 1, 2, 0, 1, 0, 0.
            for (int i = 0; i < 2 * count; ++i) {
                SpawnCoinWithKind(m, 0, x, y, i * step);
                m -= 2;
                if (m < 0) {
                    --o;
                    m = std::max(0, top + o);
                }
            }
        } else {
            SpawnCoinWithKind(kind, 0, x, y, step * 0.5);
        }
    }
    for (int i = 0; i < count; ++i) SpawnCoinWithKind(CoinKindPlain, bonus, x, y, i * step);
    for (int i = 0; i < smallCount; ++i) SpawnCoinWithKind(CoinKindSmall, 0, x, y, i * step * 0.8);
}

void CollectAllCoins()
{
    // Phase 21 switches each coin still in its burst or fall over to flying toward the player.
    for (Coin& c : gCoins)
        if (c.active && c.phase <= 20) c.phase = 21;
}

void CollectFarCoins()
{
    // Despite its name it draws in the coins within 200 px.
    for (Coin& c : gCoins) {
        if (!c.active || c.phase > 20) continue;
        const double dx = c.worldX - gPlayer.worldX;
        const double dy = c.worldY - gPlayer.worldY;
        if (std::fabs(dx) > 10000 || std::fabs(dy) > 10000) continue;
        if (dx * dx + dy * dy < 40000) c.phase = 21;
    }
}

void UpdateCoin(int i)
{
    if (i < 0 || i >= kCoinCount) return;
    Coin& c = gCoins[i];
    if (c.kind >= 0 && c.kind <= 98) SpawnSparkle(c.worldX, c.worldY);

    if (c.phase <= 20) {
        if (c.phase < 20) ++c.phase;
        if (c.motion == 2) {
            // In a burst, active is reused as a countdown, and each frame moves the coin by its
            // direction times 0.02·r². For example r=19 moves it 7.22 units and r=3 moves it 0.18.
            // Below 3 the coin starts falling, and the return skips this frame's touch tests.
            c.active = uint8_t(c.active - 1);
            const int r = c.active;
            const double f = 0.02 * r * r;
            c.worldX += c.velocityX * f;
            c.worldY += c.velocityY * f;
            if (r < 3) {
                c.active = 1;
                c.motion = 1;
                c.velocityX = 0.0;
                c.velocityY = -0.02;
                return;
            }
        } else if (c.motion == 1) {
            c.worldX += c.velocityX;
            c.worldY += c.velocityY;
            // The fall speed stops growing at 6. Near the top of the arc, where |vy| is below 1,
            // the net pull is only 0.02 per frame, so the coin hangs there for a while.
            if (c.velocityY < 6) {
                if (c.velocityY > -1 && c.velocityY < 1) c.velocityY -= 0.1;
                c.velocityY += 0.12;
            }
        }
        if (c.phase == 20) {
            // The touch test reads the screen point of the last draw.
            if (c.screenX > 300 && c.screenX < 500 && c.screenY > 200 && c.screenY < 400) {
                const double d = PointDistance(c.worldX, c.worldY, gPlayer.worldX, gPlayer.worldY);
                if (d < 20) {
                    CollectCoin(c, false);
                    return;
                }
                if (d < 70) c.phase = 21;
            }
            if (!(gShieldGlow[0] && gShieldBusy[0])) {
                const double dx = c.worldX - gShields[0].worldX;
                const double dy = c.worldY - gShields[0].worldY;
                // Within 70 units of the first shield (4900 is 70²) the coin also starts flying.
                // This test is skipped while that shield both glows and is busy.
                if (std::fabs(dx) < 10000 && std::fabs(dy) < 10000 && dx * dx + dy * dy < 4900) ++c.phase;
            }
        }
        return;
    }

    if (c.phase < 100) ++c.phase;
    // In flight a coin closes phase×0.005 of its distance each frame: 10.5% at phase 21, up to 50%
    // at phase 100. Within 24 units it is taken with the full rewards.
    const double f = c.phase * 0.005;
    c.worldX -= (c.worldX - gPlayer.worldX) * f;
    c.worldY -= (c.worldY - gPlayer.worldY) * f;
    if (PointDistance(c.worldX, c.worldY, gPlayer.worldX, gPlayer.worldY) < 24) CollectCoin(c, true);
}

void UpdateCoinsAndSparkles()
{
    gCoinCollected = 0;
    for (int i = 0; i < kCoinCount; ++i) {
        Coin& c = gCoins[i];
        if (!c.active) continue;
        // The animation frame advances every third update and wraps after frame 7.
        if (++c.animTick > 2) {
            c.animTick = 0;
            if (++c.animFrame > 7) c.animFrame = 0;
        }
        UpdateCoin(i);
    }
    if (gCoinCollected) KitPlaySound(gSeGetItem, SoundPlayTypeBackground, 1);

    gSparklesAlive = 0;
    for (Sparkle& s : gSparkles) {
        if (s.life <= 0) continue;
        gSparklesAlive = 1;
        --s.life;
        if (s.moving) {
            s.worldX += std::cos(s.angle);
            s.worldY += std::sin(s.angle);
        }
    }
}

void DrawCoinsAndSparkles(double originX, double originY)
{
    if (gSparklesAlive) {
        KitSetDrawBlendMode(BlendModeAdd, 150);
        for (const Sparkle& s : gSparkles) {
            if (s.life <= 0) continue;
            // A sparkle shrinks as it ages, from 0.9 times the zoom at life 30 down to 0.03 at
            // life 1.
            KitDrawRotatedImage(ZoomScreenX(TruncToInt(s.worldX - originX)), ZoomScreenY(TruncToInt(s.worldY - originY)),
                                gCameraZoom * s.life * 0.03, 0.0, gSparkleImage, 1);
        }
        KitSetDrawBlendMode(BlendModeNone, 255);
    }

    for (Coin& c : gCoins) {
        if (!c.active) continue;
        // The screen point is stored before zooming, and the next UpdateCoin's touch test reads
        // it.
        c.screenX = TruncToInt(c.worldX - originX);
        c.screenY = TruncToInt(c.worldY - originY);
        const int frame = c.animFrame & 7;
        // Coins that fell out of the view, or left it sideways, are gone; those above it stay.
        const int bottom = c.kind < 0 ? 800 : 1600;
        if (c.screenY > bottom || c.screenX < -400 || c.screenX > 1200) {
            ResetCoin(c);
            continue;
        }
        // Negative kinds use the plain coin row, or the second row when healing. Small coins
        // always use the second row, and all other kinds use the big coin scaled by their value.
        if (c.kind < 0) {
            DrawZoomedRotatedImage(c.screenX, c.screenY, 1.0, 0.0, gCoinImages[c.healing ? 1 : 0][frame], 0);
        } else if (c.kind == CoinKindSmall) {
            KitDrawRotatedImage(ZoomScreenX(c.screenX), ZoomScreenY(c.screenY), gCameraZoom, 0.0, gCoinImages[1][frame],
                                1);
        } else {
            KitDrawRotatedImage(ZoomScreenX(c.screenX), ZoomScreenY(c.screenY), gCameraZoom * c.scale, 0.0,
                                gBigCoinImages[frame], 1);
        }
    }
}

void ResetCoinsAndSparkles()
{
    // The bonus counter is not reset here, and sparkles are only emptied by zeroing their life.
    gCoinNext = 0;
    gSparkleNext = 0;
    for (Coin& c : gCoins) ResetCoin(c);
    for (Sparkle& s : gSparkles) s.life = 0;
}

void LoadCoinImages()
{
    ReplaceStrip(gCoinCells, 10, "RES\\gra\\obj\\ITEMcoin.png");
    ReplaceStrip(gBigCoinCells, 5, "RES\\gra\\obj\\ITEM_BIGcoin.png");
    // The eight-frame tables only copy handles from the loaded cells, so this must run before any
    // coin is drawn.
    for (int f = 0; f < 8; ++f) {
        gCoinImages[0][f] = gCoinCells[kCoinAnimation[f]];
        gCoinImages[1][f] = gCoinCells[5 + kCoinAnimation[f]];
        gBigCoinImages[f] = gBigCoinCells[kCoinAnimation[f]];
    }
    ReplaceImage(gSparkleImage, "RES\\gra\\items\\kira.png");
    ReplaceStrip(gItemIconImages, 4, "UDT\\desplItem.png");
    ReplaceStrip(gItemFrameImages, 3, "UDT\\ITEMwak.png");
}

void SpawnSparkle(double x, double y)
{
    PlaceSparkle(6, 0, x, y);
}

void SpawnSparkleInRadius(int radius, double x, double y)
{
    // This sparkle is placed on a circle of the given radius and moves outward each frame, unlike
    // SpawnSparkle's fixed 6-unit sparkle.
    PlaceSparkle(int8_t(radius), 1, x, y);
}
