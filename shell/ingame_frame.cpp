// The in-game frame: input, the pause key, the replay record, the per-frame services with the six-frame
// tick, the camera, the update of every system and the draw of every layer, each in a fixed order. A replay
// reproduces a run only with this exact order: later systems see what earlier ones left in the same frame.
#include "shell/shell.h"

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
    CountLockOnsPerUnit();
    ExpireFarPlayerMissiles();
    gSixFrameTick = 5;
    if (++gBlinkStepA > 2) {
        gBlinkStepA = 0;
        if (++gBlinkStepB > 2) {
            gBlinkStepB = 0;
            gBlinkPhase ^= 1;
        }
    }
    if (gInvulnerableTicks != 0) --gInvulnerableTicks;
    RunStageScript(gStageNumber, gStageFrame / 6);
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
    ResetMarkerSlots();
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

    MovePlayerByMouse();
    if (!gPlayerFlying) gFlightStepX = gFlightStepY = 0.0;
    UpdateRibbons(gSixFrameTick);
}

void UpdateInGameFrame(double viewX, double viewY)
{
    UpdateUnits();
    UpdateTargetTracking();
    UpdateGunFire();
    UpdateWeapons();
    UpdatePlayerShields();
    UpdateEnemyMissiles(viewX, viewY);
    UpdateEnemyGunfire(viewX, viewY);
    UpdateFlares();
    BuildUnitArrowList();
    UpdatePlayerMissiles();
    if (gDefeatTimer == 0 && gStageFrame >= 190) UpdatePlayerBoost(viewX, viewY);
    UpdatePlayerShots();
    CollideEnemyMissilesWithPlayer();
    UpdateMeleeBladeHits();
    UpdatePilotApproach();
    UpdateInterceptBeam();
    UpdateEffects();
    gPlayerStateResult = UpdatePlayerState(gSixFrameTick);
    UpdateDefeatSequence(gSixFrameTick);
    UpdateMessageSlots();
    ++gStageFrame;
    if (gWingTrailTimer != 0) --gWingTrailTimer;
    StepShieldBar();
    if (gRadarRefreshCountdown == 0) gRadarRefreshCountdown = gRadarRefreshFrames;
    else --gRadarRefreshCountdown;
    UpdateDarkZoneLevels();
    UpdateGaugeDisplay();
    TickStageTimer();
}

void DrawInGameFrame(int viewX, int viewY, int fullMapFlag)
{
    const double vx = viewX;
    const double vy = viewY;
    if (!fullMapFlag) RenderRadarBackground();
    KitDrawImage(0, 0, gFrameImages[0], 0);
    KitDrawImage(0, 580, gFrameImages[1], 0);
    KitDrawImage(0, 20, gFrameImages[2], 0);
    KitDrawImage(700, 20, gFrameImages[3], 0);
    DrawModeLabel();
    DrawMissileCounters();
    KitSetClipRect(100, 20, 700, 580);
    DrawFarBackground();
    DrawNearBackground();
    if (gPlayerVisible) DrawShieldCursorGlow();

    DrawDashMarks();
    DrawUnitsLayer99(vx, vy);
    DrawProps();
    DrawEffectsBackLayer(vx, vy);
    DrawUnits(gCycle12, vx, vy);
    DrawUnitsLayer97(vx, vy);
    DrawDarkZoneShade(vx, vy);

    if (gPlayerVisible) {
        DrawPlayerShields(vx, vy);
        DrawPlayer(gDefeatTimer & 0xFF);
    }

    DrawPlayerSpecialMove(vx, vy);
    DrawWeaponOverlays(vx, vy);
    DrawPlayerMissileSprites(vx, vy);
    DrawEffects(vx, vy);
    DrawEnemyGunfire(vx, vy);
    DrawScreenFlash();
    DrawRibbons();

    if (gDefeatTimer == 0) {
        if (gBoostFrames > 0) DrawLockOnSight(TruncToInt(gDrawnCursorX), TruncToInt(gDrawnCursorY), gPhaseCounter);
        else DrawLockOnSight(gSteerCursorX, gSteerCursorY, gPhaseCounter);
        DrawReticle();
    }

    DrawHeldItemPanel();

    if (gHudVisible) {
        DrawLockReticles();
        DrawStageTimer();
        DrawHud(gSixFrameTick);
        DrawScore();
        DrawPlayerGauges();
        DrawAmmoGauges();
    }

    DrawMessageSlots();
    RunPauseScreen();
    RunStageSequence();
}
