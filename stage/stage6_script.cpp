// Stage 6, the wave stage: nothing stands on the field at the start; eight waves of warp-in portals open
// round the player, each once the last is cleared and a pause has run, and the finale event follows the
// last. The reserve records placed here decide how many units each portal kind can make at once.
//   gStageCounters[0] the next wave 0..7, 100 after the last, 101 once the finale was asked for.
#include "stage/stage_scripts.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/services.h"
#include "story/story.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

int32_t gWaveTimer;

namespace {

constexpr int kWaveCount = 8;
constexpr int kAfterLastWave = 100;
constexpr int kFinaleRequested = 101;
constexpr int kQuietTicks = 130;    // no wave before this tick
constexpr int kWavePause = 60;      // ticks between a cleared wave and the next
constexpr int kFinaleDelay = 160;   // ticks from the last wave to the finale
constexpr int kFinaleRetry = 140;   // with missiles near the player the finale is tried again 21 ticks on
constexpr int kFinaleActor = 123;

enum PortalKind { Gun = 0, BayonetPair = 1, Wisp = 2, TailedGunner = 3, TailedWisp = 4, Magic = 5 };

// One portal of a wave: its kind (0 a gun portal, which fires and makes no unit), its angle off the
// player's motion and its distance.
struct Portal {
    int kind;
    double angle;
    double radius;
};

void OpenPortal(const Portal& p, double a)
{
    const double x = gPlayer.worldX + p.radius * std::cos(a + p.angle);
    const double y = gPlayer.worldY + p.radius * std::sin(a + p.angle);
    if (p.kind == Gun) SpawnWarpInEffectLong(x, y);
    else SpawnWarpInEffect(p.kind, x, y);
}

void OpenWave(int wave)
{
    const double a = gFlightAngle;
    const double pi = kGamePi;
    static const Portal kWave0[] = {{Gun, 1, 200}, {Gun, -1, 200}, {Wisp, 0, 300}};
    static const Portal kWave1[] = {{Gun, 1, 200}, {Gun, -1, 200}, {Wisp, 0, 300}, {BayonetPair, pi, 100}};
    static const Portal kWave2[] = {{Gun, 1, 200}, {Gun, -1, 200}, {Gun, pi + 1, 200}, {Gun, pi - 1, 200}, {Wisp, 0, 600}};
    static const Portal kWave3[] = {{Gun, 1.2, 200}, {Gun, -1.2, 200}, {Wisp, 0, 300}, {BayonetPair, pi, 240}};
    static const Portal kWave4[] = {{TailedGunner, 1, 300}, {TailedGunner, -1, 300}, {TailedGunner, pi, 300}};
    static const Portal kWave5[] = {{TailedWisp, 1.3, 300}, {TailedWisp, -1.3, 300}, {TailedGunner, pi, 300}};
    static const Portal kWave6[] = {
        {TailedGunner, 2.5, 400}, {TailedGunner, -2.5, 400}, {Gun, 2.0, 200}, {Gun, -2.0, 200}, {Wisp, 0, 600}};
    struct Wave {
        const Portal* portals;
        int count;
    };
    static const Wave kWaves[7] = {{kWave0, 3}, {kWave1, 4}, {kWave2, 5}, {kWave3, 4}, {kWave4, 3}, {kWave5, 3}, {kWave6, 5}};
    if (wave < 7) {
        for (int k = 0; k < kWaves[wave].count; ++k) OpenPortal(kWaves[wave].portals[k], a);
        return;
    }
    for (int i = 0; i < 6; ++i) OpenPortal({Magic, i * 0.166666 * 2 * pi, 300}, a);
}

bool AnyUnitLives()
{
    for (const UnitRecord& u : gUnits)
        if (u.alive != 0 && u.hitPoints > 0) return true;
    return false;
}

void SetBigEffect(uint8_t type, int timer, int frame)
{
    EffectSlot& slot = gEffectSlots[kEffectSlotBigSpecial];
    slot.effectType = type;
    slot.timer = timer;
    slot.frame = frame;
}

} // namespace

void PlaceStage6Units()
{
    SetUpStage6Rivals();
    SpawnFlyingBrond(); // record 2, beside the rival in record 1
    for (int k = 0; k < 4; ++k) SpawnUnitType7(-99999, -99999, 0.0, 0);
    for (int k = 0; k < 2; ++k) SpawnUnitType15Or16(0, 0, 0, 0.0, 0);
    for (int k = 0; k < 2; ++k) SpawnUnitType3(-99999, -99999, 0.0, 0, -1);
    for (int k = 0; k < 2; ++k) SpawnUnitType5(-99999, -99999, 0.0, 0, -1);
    for (int k = 0; k < 6; ++k) SpawnUnitType39(-99999, -99999, 0.0);
    // Only reserves: the waves' portals wake them.
    for (UnitRecord& u : gUnits) u.alive = 0;
}

void RunStage6Script(int tick)
{
    uint8_t& c = gStageCounters[0];
    if (c > kAfterLastWave) return;
    if (c == kAfterLastWave) {
        if (++gWaveTimer > kFinaleDelay) {
            if (gMissileWarnCount == 0) {
                c = kFinaleRequested;
                TriggerEventScene(EventStage6Finale);
            } else {
                gWaveTimer = kFinaleRetry;
            }
        }
        return;
    }
    if (tick < kQuietTicks) {
        gWaveTimer = 10;
        return;
    }
    if (AnyUnitLives()) return; // the pause waits for the wave to be cleared
    if (gWaveTimer > 0) {
        if (--gWaveTimer == kWavePause - 1) PostStage6WaveDialogue(c);
        return;
    }
    if (c >= kWaveCount) return;
    OpenWave(c);
    if (c == kWaveCount - 1) {
        c = kAfterLastWave;
        return;
    }
    c++;
    gWaveTimer = kWavePause;
}

void StepStage6Finale()
{
    UnitRecord& actor = gUnits[kFinaleActor];
    const uint8_t f = gEventFlags[3];
    actor.heading += 0.005;
    actor.turnRate += 0.01;
    actor.stateTimer += 1;
    int v = actor.spawnMark;
    switch (int8_t(f) % 2) {
    case 1:
        v = std::min(v + 1, 100);
        if (actor.auxTimer < 600) {
            actor.auxTimer += 1;
            actor.worldX += std::cos(1.0);
            actor.worldY += std::sin(1.0);
        }
        if (actor.auxTimer > 300) gCameraZoom = std::max(gCameraZoom - 0.001, 0.65);
        break;
    case 0: v = std::max(v - 1, 0); break;
    default: break;
    }
    actor.spawnMark = uint8_t(v);
    if (f == 1) {
        if (v > 30) StartCameraPan(gCameraCenterX, -3000);
        if (v == 50) {
            actor.variant = 1;
            actor.worldX = gCameraCenterX - 600 * std::cos(1.0);
            actor.worldY = -3000 - 600 * std::sin(1.0);
            actor.auxTimer = 0;
            SetBigEffect(EffectTypeHeatField, 1, 1);
        }
    }
    if (f == 2) {
        if (v < 70) StartCameraPan(gPlayer.worldX + 100, gPlayer.worldY);
        if (v == 49) {
            actor.variant = 0;
            gEventZoomMode = -1;
            SetBigEffect(EffectTypeTrampleProps, 0, gEffectSlots[kEffectSlotBigSpecial].frame);
        }
    }
    // The veil darkens toward v = 50; past 40 the strength would exceed the blend range, so it is held at
    // fully black there.
    const int strength = std::min(TruncToInt((50 - std::abs(50 - v)) * 6.375), 255);
    KitSetDrawBlendMode(BlendModeAlpha, strength);
    KitDrawBox(0, 0, 800, 600, 0x000000, 1);
    KitSetDrawBlendMode(BlendModeNone, 0);
}
