// Four small pools of the play field: ring bursts (eight chips flying apart from an impact), small flares
// (a muzzle flash of a frame or two), the heat field's drifting particles, and the screen flash with the
// blackout fade drawn on top of it.
#include "fx/fx_local.h"
#include "player/player.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>

// Ring bursts share one fixed pool. gRingBurstNext picks the slot to overwrite next and wraps to 0
// after the last slot, so a new burst replaces the oldest one when every slot is busy.
RingBurst gRingBursts[kRingBurstCount];
uint8_t gRingBurstNext;
SmallFlare gSmallFlares[kSmallFlareCount];
uint8_t gSmallFlareNext;
// gDriftActive is set by every RespawnDrift and cleared only by ResetRingBurstsAndDrift. Until it
// is set, update and draw skip the drift pool entirely.
DriftParticle gDriftParticles[kDriftParticleCount];
uint8_t gDriftActive;
// gScreenFlashLevel is the flash's blend strength, capped at 120 so it fits the int8_t. It starts
// falling by one per step only after gScreenFlashStep has counted down to 0.
int8_t gScreenFlashLevel;
uint8_t gScreenFlashStep;
uint32_t gScreenFlashColour;

namespace {

void SetBlendOff()
{
    KitSetDrawBlendMode(BlendModeNone, 255);
}

// The origin is subtracted and the result truncated before the zoom mapping, so the zoom always
// works on whole pixels relative to the view.
int ZoomedX(double worldX, double originX)
{
    return ZoomScreenX(TruncToInt(worldX - originX));
}

int ZoomedY(double worldY, double originY)
{
    return ZoomScreenY(TruncToInt(worldY - originY));
}

// The modulo keeps the slot in range even if gSmallFlareNext were out of bounds. The counter then
// wraps to 0 after the last slot. Every spawn resets pivotX to -14, so a caller that wants another
// pivot must overwrite it afterwards.
void SpawnSmallFlare(int kind, int life, double x, double y, double angle)
{
    SmallFlare& f = gSmallFlares[gSmallFlareNext % kSmallFlareCount];
    gSmallFlareNext = uint8_t(gSmallFlareNext >= kSmallFlareCount - 1 ? 0 : gSmallFlareNext + 1);
    f.worldX = x;
    f.worldY = y;
    f.angle = angle;
    f.pivotX = -14;
    f.life = uint8_t(life);
    f.kind = uint8_t(kind);
}

// The blackout starts at 180 frames: its strengths would run to 360 and 480, past the blend range.
int BlendStrength(int value)
{
    return std::clamp(value, 0, 255);
}

void FillPlayField(uint32_t colour)
{
    KitDrawBox(100, 20, 700, 580, colour, 1);
}

} // namespace

// ---- ring bursts --------------------------------------------------------------------------------------------

void SpawnRingBurst(double x, double y)
{
    // A burst takes the next slot and keeps that slot number in angleBase. All eight chips start
    // at the truncated impact point.
    const int s = gRingBurstNext % kRingBurstCount;
    gRingBurstNext = uint8_t(s >= kRingBurstCount - 1 ? 0 : s + 1);
    RingBurst& b = gRingBursts[s];
    b.active = 1;
    b.timer = 60;
    b.angleBase = s;
    for (int i = 0; i < 8; ++i) {
        b.chipX[i] = TruncToInt(x);
        b.chipY[i] = TruncToInt(y);
        // Chip i leaves at angle i+s radians with speed 1/(i+1), so chip 0 is eight times faster
        // than chip 7. For s=2, chip 0 heads at 2 rad, a direction of about (-0.42, 0.91).
        const double a = i + s;
        b.chipDirX[i] = std::cos(a) / (i + 1);
        b.chipDirY[i] = std::sin(a) / (i + 1);
    }
}

void UpdateRingBursts()
{
    for (RingBurst& b : gRingBursts) {
        if (!b.active) continue;
        // A burst runs for 60 updates. The update that finds the timer at 0 clears the record, and
        // that clearing also frees the slot for drawing.
        if (b.timer == 0) {
            b = RingBurst{};
            continue;
        }
        // The speed falls in integer steps as the timer runs down: 10 at 60, 5 at 30, and 0 from
        // timer 5 down. The chips therefore slow and then stop, and each position is truncated to
        // whole units every frame.
        const int speed = b.timer / 6;
        for (int i = 0; i < 8; ++i) {
            b.chipX[i] = TruncToInt(b.chipX[i] + b.chipDirX[i] * speed);
            b.chipY[i] = TruncToInt(b.chipY[i] + b.chipDirY[i] * speed);
        }
        --b.timer;
    }
}

void DrawRingBursts(double originX, double originY)
{
    for (const RingBurst& b : gRingBursts) {
        if (b.active == 0) continue;
        // For the first 20 frames, while the timer is above 40, the chips use image 3. After that
        // they switch to image 4.
        const ImageHandle image = gRadarChipImages[b.timer > 40 ? 3 : 4];
        for (int i = 0; i < 8; ++i) {
            KitSetDrawBlendMode(BlendModeAdd, 200);
            KitDrawRotatedImageAt(ZoomedX(b.chipX[i], originX), ZoomedY(b.chipY[i], originY), 20, 20, gCameraZoom,
                                  0.0, image, 1, 0);
        }
    }
    SetBlendOff();
}

// ---- small flares -------------------------------------------------------------------------------------------

void SpawnSmallFlareWithSound(double x, double y, double angle)
{
    SpawnSmallFlare(1, 1, x, y, angle);
    KitPlaySound(gSeMg, SoundPlayTypeBackground, 1);
}

void SpawnSmallFlareColoured(double pivotX, double x, double y, double angle)
{
    // The slot has to be read before SpawnSmallFlare, because the spawn advances gSmallFlareNext.
    // Only then can the new flare's default pivot be replaced with the caller's.
    const int slot = gSmallFlareNext % kSmallFlareCount;
    SpawnSmallFlare(1, 1, x, y, angle);
    gSmallFlares[slot].pivotX = int8_t(TruncToInt(pivotX));
    KitPlaySound(gSeMg, SoundPlayTypeBackground, 1);
}

void SpawnSmallFlareKind2(double x, double y, double angle)
{
    SpawnSmallFlare(3, 2, x, y, angle);
}

void StepSmallFlares()
{
    for (SmallFlare& f : gSmallFlares) {
        if (f.kind == 0) continue;
        // The kind is cleared only on the step that finds life already at 0. A flare spawned with
        // life N is therefore kept for N+1 steps.
        if (f.life > 0) {
            --f.life;
        } else {
            f.life = 0;
            f.kind = 0;
        }
    }
}

void DrawSmallFlares(double originX, double originY)
{
    for (const SmallFlare& f : gSmallFlares) {
        // Kind 3 draws image 2 enlarged 1.6 times. Kinds 1 and 2 draw image kind-1 at 0.75 times,
        // and any other kind is not drawn.
        if (f.kind == 0 || f.kind > 3) continue;
        const int x = ZoomedX(f.worldX, originX);
        const int y = ZoomedY(f.worldY, originY);
        if (f.kind == 3)
            KitDrawRotatedImageAt(x, y, f.pivotX, 20, gCameraZoom * 1.6, f.angle, gSmallFlareImages[2], 1, 0);
        else
            KitDrawRotatedImageAt(x, y, f.pivotX, 16, gCameraZoom * 0.75, f.angle, gSmallFlareImages[f.kind - 1], 1,
                                  0);
    }
}

// ---- drifting particles ---------------------------------------------------------------------------------------

void RespawnDrift(int index, int strength)
{
    if (index < 0 || index >= kDriftParticleCount) return;
    DriftParticle& d = gDriftParticles[index];
    gDriftActive = 1;
    d.strength = uint8_t(strength);
    // The heading is 1.0 rad plus a random offset in 0.02 rad steps. The particle reappears
    // 350/zoom below the camera centre, at a random horizontal offset also divided by the zoom.
    d.angle = (KitGetRandom(32) - 16) * 0.02 + 1.0;
    d.worldY = gCameraCenterY + 350 / gCameraZoom;
    d.worldX = gCameraCenterX + (KitGetRandom(800) - 300) / gCameraZoom;
}

void RunDriftSchedule(int timer)
{
    // The heat field lets its particles go in waves: the strong ones first, the faint ones every second.
    static constexpr struct {
        int16_t frame;
        int8_t index;
        uint8_t strength;
    } kSchedule[] = {
        {3, 0, 200},   {3, 1, 100},   {3, 15, 40},  {60, 14, 40},  {120, 13, 40}, {120, 2, 100},
        {180, 12, 40}, {240, 11, 40}, {300, 10, 40}, {300, 3, 100}, {360, 9, 40},  {420, 8, 40},
        {420, 4, 100}, {480, 7, 40},  {540, 6, 40},  {540, 5, 100},
    };
    // An entry fires only when the timer equals its frame exactly. Indexes outside the pool are
    // dropped by RespawnDrift's bounds check.
    for (const auto& entry : kSchedule)
        if (entry.frame == timer) RespawnDrift(entry.index, entry.strength);
}

void UpdateDriftParticles()
{
    if (!gDriftActive) return;
    for (int i = 0; i < kDriftParticleCount; ++i) {
        DriftParticle& d = gDriftParticles[i];
        if (d.strength == 0) continue;
        // Particles move against their heading at strength×0.04 units per frame, for example 8 for
        // strength 200 and 1.6 for strength 40. A particle more than 600 left of or 450 above the
        // camera centre is put back below the view with the same strength.
        d.worldX -= std::cos(d.angle) * d.strength * 0.04;
        d.worldY -= std::sin(d.angle) * d.strength * 0.04;
        if (gCameraCenterX - d.worldX > 600 || gCameraCenterY - d.worldY > 450) RespawnDrift(i, d.strength);
    }
}

void DrawDriftParticles(double originX, double originY, double alphaFactor)
{
    if (!gDriftActive) return;
    for (const DriftParticle& d : gDriftParticles) {
        if (d.strength == 0) continue;
        // Stronger particles are larger but fainter. Strength 200 gets blend 50 at scale 2.0 times
        // the zoom, and strength 40 gets blend 210 at scale 0.4.
        KitSetDrawBlendMode(BlendModeAdd, TruncToInt((250 - d.strength) * alphaFactor));
        KitDrawRotatedImageAt(ZoomedX(d.worldX, originX), ZoomedY(d.worldY, originY), 40, 15,
                              gCameraZoom * d.strength * 0.01, d.angle, gDriftImage, 1, 0);
        SetBlendOff();
    }
}

// ---- screen flash -------------------------------------------------------------------------------------------

void StartScreenFlash(int level, int colourCode)
{
    // A weaker request is ignored while a stronger flash is still showing, and an equal one
    // restarts the flash. A colour code other than 0 or 1 keeps the previous colour. At level 120
    // the flash holds for 20 steps, then fades over 120 steps.
    if (gScreenFlashLevel > level) return;
    gScreenFlashStep = 20;
    gScreenFlashLevel = int8_t(std::min(level, 120));
    if (colourCode == 0) gScreenFlashColour = KitPackColor(255, 255, 255);
    else if (colourCode == 1) gScreenFlashColour = KitPackColor(255, 155, 155);
}

void StartWeakScreenFlash()
{
    // This is a white flash at level 50 that fades after only 4 held steps instead of 20.
    if (gScreenFlashLevel > 50) return;
    StartScreenFlash(50, 0);
    gScreenFlashStep = 4;
}

void StepScreenFlash()
{
    if (gScreenFlashStep != 0) --gScreenFlashStep;
    else if (gScreenFlashLevel != 0) --gScreenFlashLevel;
}

void DrawScreenFlash()
{
    if (gBlackoutFrames > 0) {
        // The black fill's strength is twice the blackout frames, so it is fully opaque from 128
        // frames on. Past 120 frames a white fill is added over it at 8·frames−960: 8 at 121, 240
        // at 150 and 255 from 152. The screen flash is drawn last, on top of both.
        KitSetDrawBlendMode(BlendModeAlpha, BlendStrength(2 * gBlackoutFrames));
        FillPlayField(KitPackColor(0, 0, 0));
        SetBlendOff();
        if (gBlackoutFrames > 120) {
            KitSetDrawBlendMode(BlendModeAlpha, BlendStrength(8 * gBlackoutFrames - 960));
            FillPlayField(KitPackColor(255, 255, 255));
            SetBlendOff();
        }
    }
    if (gScreenFlashLevel != 0) {
        KitSetDrawBlendMode(BlendModeAlpha, BlendStrength(gScreenFlashLevel));
        FillPlayField(gScreenFlashColour);
        SetBlendOff();
    }
}

// Small flares and the screen flash are not touched here.
void ResetRingBurstsAndDrift()
{
    gRingBurstNext = 0;
    gDriftActive = 0;
    for (RingBurst& b : gRingBursts) b = RingBurst{};
    // Whole records: an emptied particle keeps its place and angle in the state digest, so a stage played after
    // a heat field would start from the last one's particles.
    for (DriftParticle& d : gDriftParticles) d = DriftParticle{};
}
