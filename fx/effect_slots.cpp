// The effect-slot pool: clearing, the ring, and the simple sprite effects (hit glints, hit sparks, the
// player's hit flash, explosions, flashes, slash rings, glows, the blast cone and scatter particles) with
// their spawners, steps and draws.
#include "fx/fx_local.h"
#include "player/player.h"
#include "services/services.h"

#include <cmath>

// Runs the pool of 82 effect slots. Slots 0..78 form a ring that each spawner here fills at
// gEffectSlotNext and then advances, so once the ring wraps a new effect overwrites the oldest;
// the slots above it are reserved. UpdateSpriteEffect steps the types handled here once per frame
// and DrawSpriteEffect draws them; both return 0 for any other type, so the drivers in
// effect_drivers.cpp pass the slot on to the next handler. Most steps count the timer down and
// clear the slot when it runs out. Most draws take a cell of gEffectImages at alphaParam plus
// frame.
EffectSlot gEffectSlots[kEffectSlotCount];
int32_t gEffectSlotNext;
ImageHandle gEffectImages[kEffectImageCount];
ImageHandle gExpColorImages[8];
// Set by the draws and cleared by DrawEffects before its draw loop, so each sound plays at most
// once per frame, however many effects raise it.
uint8_t gPlayerHitSoundPending;
uint8_t gScatterSoundPending;

namespace {

constexpr double kPi = 3.141592653589793;

// Every draw that turns additive blending on turns it off again afterwards; otherwise later draws
// would inherit the blend.
void SetAddBlend(int strength)
{
    KitSetDrawBlendMode(BlendModeAdd, strength);
}

void SetBlendOff()
{
    KitSetDrawBlendMode(BlendModeNone, 255);
}

// Places a world-positioned effect on the screen for this draw (before the zoom).
void PlaceOnScreen(EffectSlot& e, double originX, double originY)
{
    // Truncates toward zero, so a point 0.9 px either side of the origin lands on 0.
    e.screenX = TruncToInt(e.worldX - originX);
    e.screenY = TruncToInt(e.worldY - originY);
}

void DrawAtScreenPoint(const EffectSlot& e, int pivotX, int pivotY, ImageHandle image)
{
    // A negative handle means the cell is missing or the index was out of range, and nothing is
    // drawn.
    if (image < 0) return;
    DrawZoomedRotatedImagePivot(e.screenX, e.screenY, pivotX, pivotY, e.scale, e.angle, image, 1, 0);
}

// The glow cells of EXP_color.png by the slot's frame: 0 cell 1, 2 cell 5, 3 cell 7; other frames have none.
ImageHandle GlowImage(int frame)
{
    switch (frame) {
    case 0: return gExpColorImages[1];
    case 2: return gExpColorImages[5];
    case 3: return gExpColorImages[7];
    default: return -1;
    }
}

// Counting-down types share this opening: a timer not above 0 ends the effect, else it falls by one.
bool CountDown(int slot)
{
    // A timer of N gives N steps with the values N-1 down to 0, and the slot is cleared on step
    // N+1. After a false return the caller must not go on, because the slot is already cleared.
    EffectSlot& e = gEffectSlots[slot];
    if (e.timer <= 0) {
        ClearEffectSlot(slot);
        return false;
    }
    --e.timer;
    return true;
}

void UpdateBulletHit(int slot)
{
    if (!CountDown(slot)) return;
    EffectSlot& e = gEffectSlots[slot];
    int step;
    // From a timer of 18, the steps with timer 17..11 move 12 units along each axis with frame 4
    // and the later steps move 2 with frame 5. paramA and paramB are truncated cosines and sines,
    // so each is -1, 0 or 1.
    if (e.timer > 10) {
        step = 12;
        e.frame = 4;
    } else {
        step = 2;
        e.frame = 5;
    }
    e.scale = 1.0;
    e.worldX += double(e.paramA) * step;
    e.worldY += double(e.paramB) * step;
}

void UpdateWarpOutGlow(int slot)
{
    if (!CountDown(slot)) return;
    EffectSlot& e = gEffectSlots[slot];
    const int t = e.timer;
    // Only the final step (t reaching 0) clears the projectiles within 50 of the glow.
    if (t == 0) ClearProjectilesAtPoint(50, e.worldX, e.worldY);
    // For example, t = 2 gives 1.35 and t = 0 gives 1.5; frame serves as the blend strength, which
    // falls 10 per step from 100 and holds at 120 above t = 10.
    e.scale = 1.5 - 0.0375 * t * t;
    e.frame = t > 10 ? 120 : 10 * t;
}

void UpdateHitSpark(int slot)
{
    if (!CountDown(slot)) return;
    EffectSlot& e = gEffectSlots[slot];
    // Integer maths; frame is the draw's pivot x: timer 11 gives 60 - 72 = -12 and timer 0 gives
    // -72, so the spark slides along its angle.
    e.frame = e.timer * e.timer / 2 - 72;
}

void UpdatePlayerHit(int slot)
{
    if (!CountDown(slot)) return;
    EffectSlot& e = gEffectSlots[slot];
    const int t = e.timer;
    e.screenX = gPlayer.screenX;
    e.screenY = gPlayer.screenY;
    // With alphaParam 31 this picks cells 32..34 of small_effect_2.png: 1 above t 8, 2 for 5..8, 3
    // for 4 and below.
    e.frame = t > 8 ? 1 : (t <= 4 ? 3 : 2);
}

void UpdateExplosion(int slot)
{
    if (!CountDown(slot)) return;
    EffectSlot& e = gEffectSlots[slot];
    // From a timer of 30, timer 29 gives 15 - 14 = 1 and timer 0 gives 15, held to 14, the last
    // explosion.bmp cell.
    const int f = 15 - e.timer / 2;
    e.frame = f > 14 ? 14 : f;
}

void UpdateFlash(int slot)
{
    if (!CountDown(slot)) return;
    EffectSlot& e = gEffectSlots[slot];
    const int t = e.timer;
    // t = 19 gives 0.8775 and t = 0 gives 9; frame is again the blend strength: 110 while t is 8
    // or more, then 20 at t 7 up to 90 at t 0.
    e.scale = 9.0 - 0.0225 * t * t;
    e.frame = t >= 8 ? 110 : (9 - t) * 10;
}

void UpdateSlashRing(int slot)
{
    EffectSlot& e = gEffectSlots[slot];
    // Falls by two per step, and the draw uses timer x 25 as the blend strength.
    e.timer -= 2;
    if (e.timer < 1) {
        ClearEffectSlot(slot);
        return;
    }
    e.scale = 5.5 - 0.005 * e.timer * e.timer;
}

void UpdateExpandingGlow(int slot)
{
    EffectSlot& e = gEffectSlots[slot];
    --e.timer;
    if (e.timer <= 0) {
        ClearEffectSlot(slot);
        return;
    }
    // Grows 25% per step: from 1.25, ten steps reach about 9.3.
    e.scale *= 1.25;
}

void UpdateShieldGlow(int slot)
{
    EffectSlot& e = gEffectSlots[slot];
    --e.timer;
    if (e.timer < 1) {
        ClearEffectSlot(slot);
        return;
    }
    e.scale *= 0.8;
    // The shield index comes from the slot; one left over from an overwritten effect is not followed.
    if (e.alphaParam >= 0 && e.alphaParam < 2) {
        e.worldX = gShields[e.alphaParam].worldX;
        e.worldY = gShields[e.alphaParam].worldY;
    }
}

void UpdateBlastCone(int slot)
{
    EffectSlot& e = gEffectSlots[slot];
    // Counts up from 0 and the slot is cleared once the timer passes 10.
    ++e.timer;
    if (e.timer > 10) ClearEffectSlot(slot);
}

void UpdateScatterParticle(int slot)
{
    if (!CountDown(slot)) return;
    EffectSlot& e = gEffectSlots[slot];
    // Velocity decays 6% per step and the point moves by 5% of it: from 170 the first move is 159
    // x 0.05, about 8 px.
    e.paramA = TruncToInt(e.paramA * 0.94);
    e.paramB = TruncToInt(e.paramB * 0.94);
    e.worldX += e.paramA * 0.05;
    e.worldY += e.paramB * 0.05;
    e.scale *= 0.95;
}

void DrawBlastCone(EffectSlot& e, double originX, double originY)
{
    PlaceOnScreen(e, originX, originY);
    const int t = e.timer;
    // Near corners lie at t + 60 about a quarter turn to either side, far corners at 3(t² + 40)
    // and 1.3 rad: at t = 0 these are 60 and 120, at t = 10 they are 70 and 420.
    const double r1 = t + 60;
    const double r2 = 3.0 * (t * t + 40);
    auto cornerX = [&](double r, double a) { return e.screenX + TruncToInt(r * std::cos(a)); };
    auto cornerY = [&](double r, double a) { return e.screenY + TruncToInt(r * std::sin(a)); };
    const double a = e.angle;
    // Fades from 250 at t = 0 to 0 at t = 10.
    SetAddBlend((10 - t) * 25);
    DrawZoomedQuad(cornerX(r1, a - 1.57), cornerY(r1, a - 1.57), cornerX(r2, a - 1.3), cornerY(r2, a - 1.3),
                   cornerX(r2, a + 1.3), cornerY(r2, a + 1.3), cornerX(r1, a + 1.57), cornerY(r1, a + 1.57),
                   gSlashImages[3]);
    SetBlendOff();
}

} // namespace

ImageHandle EffectImageAt(int index)
{
    if (index < 0 || index >= kEffectImageCount) return -1;
    return gEffectImages[index];
}

int NextEffectRingSlot()
{
    // The ring index is only ever written by the ring advance and the reset; hold it to the ring anyway so
    // a stray value cannot reach the reserved slots or beyond.
    if (gEffectSlotNext < 0 || gEffectSlotNext >= kEffectRingSlots) gEffectSlotNext = 0;
    return gEffectSlotNext;
}

int ClearEffectSlot(int slot)
{
    if (slot < 0 || slot >= kEffectSlotCount) return -1;
    // In field order: screen point -65535, timer through frame 0, angle 0, scale 1, world point 0,
    // alphaParam -1, subKind 0, type free.
    gEffectSlots[slot] = EffectSlot{-65535, -65535, 0, 0, 0, 0, 0.0, 1.0, 0.0, 0.0, -1, 0, EffectTypeFree};
    return -1;
}

void ClearEffectSlotsOfType2()
{
    // Scans the reserved slots as well as the ring.
    for (int i = 0; i < kEffectSlotCount; ++i)
        if (gEffectSlots[i].effectType == EffectTypePickupStream) ClearEffectSlot(i);
}

void AdvanceEffectSlotRing()
{
    // Wraps from 78 back to 0.
    gEffectSlotNext = gEffectSlotNext >= kEffectRingSlots - 1 ? 0 : gEffectSlotNext + 1;
}

void SpawnBulletHitEffect(int noSparks, int soundKind, double x, double y, double sourceX, double sourceY)
{
    // The slot is not cleared first, so any field not written here, such as frame or subKind,
    // keeps the overwritten effect's value until the step sets it.
    EffectSlot& e = gEffectSlots[NextEffectRingSlot()];
    const double angle = AngleToPoint(x, y, sourceX, sourceY);
    e.effectType = EffectTypeBulletHit;
    e.worldX = x;
    e.worldY = y;
    e.timer = 18;
    e.scale = 1.0;
    e.alphaParam = 15;
    e.angle = angle;
    e.paramA = TruncToInt(std::cos(angle));
    e.paramB = TruncToInt(std::sin(angle));
    AdvanceEffectSlotRing();

    // Only the low byte counts: 1 picks one of two ricochet sounds, half the time each; 2 the
    // guard sound; any other value plays nothing.
    const uint8_t kind = uint8_t(soundKind);
    if (kind == 1) KitPlaySound(KitCRand() % 4 < 2 ? gSeChuin2 : gSeChuin, SoundPlayTypeBackground, 1);
    else if (kind == 2) KitPlaySound(gSeGuarded, SoundPlayTypeBackground, 1);

    // Three times in four, and only when noSparks' low byte is 0, two slash quads fan out around
    // the angle; r of 0..7 offsets them by -0.15..+0.2 and -0.3..+0.4 rad. These draws from the
    // kit generator shift every later draw.
    if (KitCRand() % 4 > 0 && uint8_t(noSparks) == 0) {
        int r = KitCRand() % 8;
        SpawnSlashQuad(angle + (r - 3) * 0.05, 0.04, 3, 0, x, y);
        r = KitCRand() % 8;
        SpawnSlashQuad(angle + (r - 3) * 0.1, 0.015, 3, 0, x, y);
    } else {
        SpawnShardPair(0, x, y, angle);
    }
}

void SpawnHitSparksEffect(double x, double y, double sourceX, double sourceY)
{
    const double a = AngleToPoint(x, y, sourceX, sourceY);
    KitPlaySound(gSeForceGuard, SoundPlayTypeBackground, 1);
    for (int k = 0; k < 3; ++k) {
        EffectSlot& e = gEffectSlots[NextEffectRingSlot()];
        // The ring index before the advance, which is the slot being filled, so each of the three
        // sparks gets a different angle.
        const int s = gEffectSlotNext;
        e.effectType = EffectTypeHitSpark;
        e.worldX = x;
        e.worldY = y;
        e.timer = 12;
        e.scale = 1.0;
        e.alphaParam = 15;
        if (k == 0) e.angle = -a;
        else if (k == 1) e.angle = a + (gSixFrameTick + s) * 0.01;
        else e.angle = a - ((gSixFrameTick + s) % 10) * 0.1;
        AdvanceEffectSlotRing();
    }
}

void SpawnPlayerHitEffect(int damageKind, double sourceX, double sourceY)
{
    // Damage kind 3 gives a scatter particle at the player instead of the hit flash.
    if (damageKind == 3) {
        SpawnScatterParticleEffect(gPlayer.worldX, gPlayer.worldY);
        return;
    }
    EffectSlot& e = gEffectSlots[NextEffectRingSlot()];
    e.effectType = EffectTypePlayerHit;
    // Stores a screen point and no world point; the step keeps it on the player.
    e.screenX = gPlayer.screenX;
    e.screenY = gPlayer.screenY;
    e.scale = 1.5;
    e.timer = 12;
    e.angle = AngleToPoint(sourceX, sourceY, gPlayer.worldX, gPlayer.worldY);
    e.alphaParam = 31;
    AdvanceEffectSlotRing();
}

void SpawnEffectType7Explosion(double x, double y, double angle)
{
    const int slot = NextEffectRingSlot();
    // Cleared first, so every field not set below takes the cleared value.
    ClearEffectSlot(slot);
    EffectSlot& e = gEffectSlots[slot];
    e.effectType = EffectTypeExplosion;
    e.worldX = x;
    e.worldY = y;
    e.timer = 30;
    e.scale = 1.0;
    e.angle = angle;
    e.alphaParam = 0;
    AdvanceEffectSlotRing();
}

void SpawnEffectType8Flash(double x, double y)
{
    EffectSlot& e = gEffectSlots[NextEffectRingSlot()];
    e.effectType = EffectTypeFlash;
    e.worldX = x;
    e.worldY = y;
    e.timer = 20;
    e.scale = 1.0;
    e.alphaParam = 31;
    AdvanceEffectSlotRing();
}

void SpawnEffectType17(int frame, double x, double y)
{
    EffectSlot& e = gEffectSlots[NextEffectRingSlot()];
    e.effectType = EffectTypeExpandingGlow;
    e.worldX = x;
    e.worldY = y;
    e.timer = 10;
    e.scale = 1.25;
    // GlowImage has a cell only for frames 0, 2 and 3; any other frame still lives its ten steps
    // but draws nothing.
    e.frame = frame;
    AdvanceEffectSlotRing();
}

void SpawnEffectType18(double x, double y)
{
    EffectSlot& e = gEffectSlots[NextEffectRingSlot()];
    e.effectType = EffectTypeShieldGlow;
    e.worldX = x;
    e.worldY = y;
    e.timer = 10;
    e.angle = 1.0;
    e.scale = 11.0;
    e.alphaParam = 0;
    // Frame 2 or 0 picks the glow cell by player character.
    e.frame = gPlayerCharacter != 0 ? 2 : 0;
    AdvanceEffectSlotRing();
}

void SpawnEffectType19(int flip, double x, double y, double angle)
{
    EffectSlot& e = gEffectSlots[NextEffectRingSlot()];
    e.effectType = EffectTypeBlastCone;
    // Placed 50 px ahead along angle; flip turns the cone round but not this offset.
    e.worldX = x + 50.0 * std::cos(angle);
    e.worldY = y + 50.0 * std::sin(angle);
    e.angle = flip ? angle + kPi : angle;
    e.timer = 0;
    AdvanceEffectSlotRing();
}

void SpawnScatterParticleEffect(double x, double y)
{
    EffectSlot& e = gEffectSlots[NextEffectRingSlot()];
    const int s = gEffectSlotNext;
    // For example, slot 5 gives 2 x 0.4 + 5 = 5.8 rad, so successive slots scatter in different
    // directions.
    const double d = (s % 7 - 3) * 0.4 + s;
    e.effectType = EffectTypeScatterParticle;
    e.worldX = x;
    e.worldY = y;
    e.scale = 0.4;
    e.timer = 30;
    e.paramA = TruncToInt(std::cos(d) * 170.0);
    e.paramB = TruncToInt(std::sin(d) * 170.0);
    e.alphaParam = 15;
    AdvanceEffectSlotRing();
}

int UpdateSpriteEffect(int slot)
{
    // Returns 1 when the type is one of these, else 0, so UpdateEffects tries the area and then
    // the portal-or-cover steps.
    switch (gEffectSlots[slot].effectType) {
    case EffectTypeBulletHit: UpdateBulletHit(slot); return 1;
    case EffectTypeWarpOutGlow: UpdateWarpOutGlow(slot); return 1;
    case EffectTypeHitSpark: UpdateHitSpark(slot); return 1;
    case EffectTypePlayerHit: UpdatePlayerHit(slot); return 1;
    case EffectTypeExplosion: UpdateExplosion(slot); return 1;
    case EffectTypeFlash: UpdateFlash(slot); return 1;
    case EffectTypeSlashRing: UpdateSlashRing(slot); return 1;
    case EffectTypeExpandingGlow: UpdateExpandingGlow(slot); return 1;
    case EffectTypeShieldGlow: UpdateShieldGlow(slot); return 1;
    case EffectTypeBlastCone: UpdateBlastCone(slot); return 1;
    case EffectTypeScatterParticle: UpdateScatterParticle(slot); return 1;
    default: return 0;
    }
}

int DrawSpriteEffect(int slot, double originX, double originY)
{
    EffectSlot& e = gEffectSlots[slot];
    switch (e.effectType) {
    case EffectTypeBulletHit:
        PlaceOnScreen(e, originX, originY);
        DrawAtScreenPoint(e, 16, 16, EffectImageAt(e.alphaParam + e.frame));
        return 1;
    case EffectTypeWarpOutGlow:
        PlaceOnScreen(e, originX, originY);
        if (e.frame != 0) SetAddBlend(e.frame);
        DrawAtScreenPoint(e, 16, 16, EffectImageAt(e.alphaParam + 7));
        SetBlendOff();
        return 1;
    case EffectTypeHitSpark:
        PlaceOnScreen(e, originX, originY);
        DrawAtScreenPoint(e, e.frame, 20, EffectImageAt(e.alphaParam + 5));
        return 1;
    case EffectTypePlayerHit:
        // Rides on the player's screen point, which the step keeps; no world position.
        if (e.timer == 11) gPlayerHitSoundPending = 1;
        SetAddBlend(90);
        DrawAtScreenPoint(e, 20, 20, EffectImageAt(e.alphaParam + e.frame));
        SetBlendOff();
        return 1;
    case EffectTypeExplosion:
        PlaceOnScreen(e, originX, originY);
        DrawAtScreenPoint(e, 40, 40, EffectImageAt(e.alphaParam + e.frame));
        return 1;
    case EffectTypeFlash:
        PlaceOnScreen(e, originX, originY);
        if (e.frame != 0) SetAddBlend(e.frame);
        DrawAtScreenPoint(e, 20, 20, EffectImageAt(e.alphaParam));
        SetBlendOff();
        return 1;
    case EffectTypeSlashRing:
        PlaceOnScreen(e, originX, originY);
        SetAddBlend(e.timer * 25);
        DrawAtScreenPoint(e, 28, 22, gDashRingImage);
        SetBlendOff();
        return 1;
    case EffectTypeExpandingGlow:
        PlaceOnScreen(e, originX, originY);
        SetAddBlend(90);
        DrawAtScreenPoint(e, 16, 16, GlowImage(e.frame));
        SetBlendOff();
        return 1;
    case EffectTypeShieldGlow:
        PlaceOnScreen(e, originX, originY);
        // The angle doubles as a switch: 1.0 at spawn gives strength 60, and only an angle of
        // exactly 0 gives 110.
        SetAddBlend(e.angle == 0.0 ? 110 : 60);
        DrawAtScreenPoint(e, 16, 16, GlowImage(e.frame));
        SetBlendOff();
        return 1;
    case EffectTypeBlastCone:
        DrawBlastCone(e, originX, originY);
        return 1;
    case EffectTypeScatterParticle:
        // Timer 29 is the first draw after the first step from 30, so each particle flags its
        // sound once.
        if (e.timer == 29) gScatterSoundPending = 1;
        PlaceOnScreen(e, originX, originY);
        SetAddBlend(64);
        DrawAtScreenPoint(e, 16, 16, EffectImageAt(e.alphaParam + 4));
        SetBlendOff();
        return 1;
    default:
        return 0;
    }
}
