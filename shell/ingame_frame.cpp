// The in-game frame: input, the pause key, the replay record, the per-frame services with the six-frame
// tick, the camera, the update of every system and the draw of every layer, each in a fixed order. A replay
// reproduces a run only with this exact order: later systems see what earlier ones left in the same frame.
#include "shell/shell.h"
#include "services/step_trace.h"

#include "fx/effects.h"
#include "player/player.h"
#include "stage/stage.h"
#include "story/story.h"
#include "units/units.h"

uint8_t gSixFrameTick;
uint8_t gBlinkStepA;
uint8_t gBlinkStepB;
uint8_t gBlinkPhase;
uint8_t gCycle12;
uint8_t gPlayerFlying;
uint8_t gWarpMouseEachFrame;
uint8_t gCursorAlpha = 100;
int8_t gShieldBarLength;
uint8_t gRadarRefreshCountdown;
int32_t gPlayerStateResult;
uint8_t gPlayerVisible;
uint8_t gHudVisible;
ImageHandle gFrameImages[4] = {-1, -1, -1, -1};
ImageHandle gFrameFullImage = -1;

namespace {

// The six-frame work: lock-on recount, far missiles, the blink counters, invulnerability and the script.
void RunSixFrameWork()
{
    VQ_STEP(CountLockOnsPerUnit);
    VQ_STEP(ExpireFarPlayerMissiles);
    gSixFrameTick = 5;
    if (++gBlinkStepA > 2) {
        gBlinkStepA = 0;
        if (++gBlinkStepB > 2) {
            gBlinkStepB = 0;
            gBlinkPhase ^= 1;
        }
    }
    if (gInvulnerableTicks != 0) --gInvulnerableTicks;
    VQ_STEP(RunStageScript, gStageNumber, gStageFrame / 6);
}

// One unit per frame toward trunc(shield * 100 / max * 0.8); a maximum of 0 leaves the bar as it is.
void StepShieldBar()
{
    if (gShieldMax <= 0) return;
    const int target = TruncToInt(gShield * 100 / gShieldMax * 0.8);
    if (target >= gShieldBarLength) {
        if (gShieldBarLength < target && gShieldBarLength < 127) ++gShieldBarLength;
    } else if (gShieldBarLength > 0) {
        --gShieldBarLength;
    }
}

} // namespace

void UpdateStageTimers()
{
    VQ_STEP(ResetMarkerSlots);
    if (gSixFrameTick > 0) --gSixFrameTick;
    else RunSixFrameWork();

    gCycle12 = gCycle12 == 0 ? 11 : uint8_t(gCycle12 - 1);

    double(&history)[10][2] = gShieldHistory[0];
    for (int k = 9; k > 0; --k) {
        history[k][0] = history[k - 1][0];
        history[k][1] = history[k - 1][1];
    }
    history[0][0] = gShields[0].worldX;
    history[0][1] = gShields[0].worldY;

    VQ_STEP(MovePlayerByMouse);
    if (!gPlayerFlying) gFlightStepX = gFlightStepY = 0.0;
    VQ_STEP(UpdateRibbons, gSixFrameTick);
}

void UpdateInGameFrame(double viewX, double viewY)
{
    VQ_STEP(UpdateUnits);
    VQ_STEP(UpdateTargetTracking);
    VQ_STEP(UpdateGunFire);
    VQ_STEP(UpdateWeapons);
    VQ_STEP(UpdatePlayerShields);
    VQ_STEP(UpdateEnemyMissiles, viewX, viewY);
    VQ_STEP(UpdateEnemyGunfire, viewX, viewY);
    VQ_STEP(UpdateFlares);
    VQ_STEP(BuildUnitArrowList);
    VQ_STEP(UpdatePlayerMissiles);
    if (gDefeatTimer == 0 && gStageFrame >= 190) VQ_STEP(UpdatePlayerBoost, viewX, viewY);
    VQ_STEP(UpdatePlayerShots);
    VQ_STEP(CollideEnemyMissilesWithPlayer);
    VQ_STEP(UpdateMeleeBladeHits);
    VQ_STEP(UpdatePilotApproach);
    VQ_STEP(UpdateInterceptBeam);
    VQ_STEP(UpdateEffects);
    gPlayerStateResult = VQ_STEP(UpdatePlayerState, gSixFrameTick);
    VQ_STEP(UpdateDefeatSequence, gSixFrameTick);
    VQ_STEP(UpdateMessageSlots);
    ++gStageFrame;
    if (gWingTrailTimer != 0) --gWingTrailTimer;
    StepShieldBar();
    if (gRadarRefreshCountdown == 0) gRadarRefreshCountdown = gRadarRefreshFrames;
    else --gRadarRefreshCountdown;
    VQ_STEP(UpdateDarkZoneLevels);
    VQ_STEP(UpdateGaugeDisplay);
    VQ_STEP(TickStageTimer);
}

void DrawInGameFrame(int viewX, int viewY, int fullMapFlag)
{
    const double vx = viewX;
    const double vy = viewY;
    // Taken before the pause screen runs: the pass on which the pause closes did not step the game either.
    const int gameStepped = gPaused ? 0 : 1;
    if (!fullMapFlag) VQ_STEP(RenderRadarBackground);
    KitDrawImage(0, 0, gFrameImages[0], 0);
    KitDrawImage(0, 580, gFrameImages[1], 0);
    KitDrawImage(0, 20, gFrameImages[2], 0);
    KitDrawImage(700, 20, gFrameImages[3], 0);
    VQ_STEP(DrawModeLabel);
    VQ_STEP(DrawMissileCounters);
    KitSetClipRect(100, 20, 700, 580);
    VQ_STEP(DrawFarBackground);
    VQ_STEP(DrawNearBackground);
    if (gPlayerVisible) VQ_STEP(DrawShieldCursorGlow);

    VQ_STEP(DrawDashMarks);
    VQ_STEP(DrawUnitsLayer99, vx, vy);
    VQ_STEP(DrawProps);
    VQ_STEP(DrawEffectsBackLayer, vx, vy);
    VQ_STEP(DrawUnits, gCycle12, vx, vy);
    VQ_STEP(DrawUnitsLayer97, vx, vy);
    VQ_STEP(DrawDarkZoneShade, vx, vy);

    if (gPlayerVisible) {
        VQ_STEP(DrawPlayerShields, vx, vy);
        VQ_STEP(DrawPlayer, gDefeatTimer & 0xFF);
    }

    VQ_STEP(DrawPlayerSpecialMove, vx, vy);
    VQ_STEP(DrawWeaponOverlays, vx, vy);
    VQ_STEP(DrawPlayerMissileSprites, vx, vy);
    VQ_STEP(DrawEffects, vx, vy);
    VQ_STEP(DrawEnemyGunfire, vx, vy);
    VQ_STEP(DrawScreenFlash);
    VQ_STEP(DrawRibbons);

    if (gDefeatTimer == 0) {
        if (gBoostFrames > 0)
            VQ_STEP(DrawLockOnSight, TruncToInt(gDrawnCursorX), TruncToInt(gDrawnCursorY), gPhaseCounter);
        else VQ_STEP(DrawLockOnSight, gSteerCursorX, gSteerCursorY, gPhaseCounter);
        VQ_STEP(DrawReticle);
    }

    VQ_STEP(DrawHeldItemPanel);

    if (gHudVisible) {
        VQ_STEP(DrawLockReticles);
        VQ_STEP(DrawStageTimer);
        VQ_STEP(DrawHud, gSixFrameTick);
        VQ_STEP(DrawScore);
        VQ_STEP(DrawPlayerGauges);
        VQ_STEP(DrawAmmoGauges);
    }

    VQ_STEP(DrawMessageSlots);
    VQ_STEP(RunPauseScreen);
    VQ_STEP(RunStageSequence, gameStepped);
}
