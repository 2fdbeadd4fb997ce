// The player's pose and flight: the character always flies along its own offset from the screen centre, the
// offset drifts toward the steering cursor inside a small circle, and the camera moves by the same step. A
// speed counter zooms the camera out down to a per-character floor. Also the roll keys, the bank, the
// out-of-area drain and the placement at stage start and by scripts.
#include "player/player_local.h"

#include "services/asset_layouts.h"
#include "services/services.h"
#include "stage/stage.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>
#include <iterator>

PlayerPose gPlayer;
double gCameraZoom = 1.0;
double gBaseZoom = 1.0;
double gEffectiveZoom = 1.0;
double gPlayerScreenPos[2];
double gFlightStepX;
double gFlightStepY;
double gFlightAngle;
double gFlightSpeed;
int16_t gSpeedCounter;
int32_t gSteerCursorX;
int32_t gSteerCursorY;
int32_t gPhaseCounter;
uint8_t gBoostLevel;
uint8_t gBoostHold;
uint8_t gBoostDecayToggle;
double gPlayerPosAtFrameStart[2];
double gFacingAtFrameStart;
double gPlayerVelocity[2];
double gPlayerLeadPoint[2];
double gBankAngle;
int32_t gTurnMomentum;
uint8_t gSteadyFrames;
uint8_t gSteadyFlight;
double gBodyAngle;
int32_t gBoosterFlame;
uint8_t gBoosterSet;
KnockbackStep gPlayerKnockback;
uint8_t gOutOfAreaFrames;
uint8_t gWingTrailTimer;

double gCruiseSpeed;
double gBoostSpeedFactor;
double gZoomFloor = 1.0;
int32_t gZoomThreshold;
int32_t gSpeedCounterMax;
double gRollStep;
int32_t gRollBurst;
int32_t gSteerSpeedMax;
uint8_t gDashHoldFrames;
double gCursorGain;
double gLockOnRateFactor;
int32_t gLockOnTime;
int32_t gLockOnSlots;
int32_t gMissileLaunchValue;
int32_t gLockOnRange;
uint8_t gRadarScale;
uint8_t gRadarRefreshFrames;
double gRadarPropScale;

ImageHandle gSwordRangeImages[2] = {-1, -1};
ImageHandle gSwordRangeGlowImages[2] = {-1, -1};
ImageHandle gReticleTriangleImages[4] = {-1, -1, -1, -1};

namespace {

struct CharacterMovement {
    double cruiseSpeed;
    double boostSpeedFactor;
    double zoomFloor;
    int32_t zoomThreshold;
    int32_t speedCounterMax;
    double rollStep;
    int32_t rollBurst;
    int32_t steerSpeedMax;
    uint8_t dashHoldFrames;
    double cursorGain;
    double lockOnRateFactor;
    int32_t lockOnTime;
    int32_t lockOnSlots;
    int32_t missileLaunchValue;
    int32_t lockOnRange;
    uint8_t radarScale;
    uint8_t radarRefreshFrames;
};

// Lisette, Lion, Corona. The zoom floors are a little off what the zoom formula gives at the counter cap;
// they are the values the game uses.
constexpr CharacterMovement kCharacterMovement[3] = {
    {4.0, 0.1, 0.75, 60, 300, 0.54, 6, 4, 10, 0.16, 1.0, 120, 3, 36, 3200, 50, 18},
    {4.1, 0.2, 0.86375, 30, 161, 0.6, 5, 6, 20, 0.2, 1.4, 100, 5, 50, 800, 40, 28},
    {3.8, 0.1, 0.88, 60, 175, 0.4, 7, 5, 16, 0.14, 2.0, 70, 6, 50, 800, 50, 10},
};

// A character byte from a damaged settings file reads as the first character.
const CharacterMovement& MovementRow()
{
    return kCharacterMovement[gPlayerCharacter < 3 ? gPlayerCharacter : 0];
}

void LowerSpeedCounter(int amount)
{
    gSpeedCounter = int16_t(std::max(0, gSpeedCounter - amount));
}


} // namespace

void PlacePlayerAt(double x, double y)
{
    gCameraCenterX = x;
    gCameraCenterY = y;
    gPlayer.screenX = 400;
    gPlayer.screenY = 300;
    gPlayer.facing = 0.0;
    gPlayer.worldX = x;
    gPlayer.worldY = y;

    ShieldRecord& shield = gShields[0];
    shield.anchorX = x;
    shield.anchorY = y;
    shield.anchorAngle = 0.0;
    shield.worldX = x;
    shield.worldY = y;
    shield.angle = 0.0;
    gShieldTargets[0].x = x;
    gShieldTargets[0].y = y;
    gShieldStates[0] = ShieldStateIdle;
    gShieldGuarding[0] = 1;
    gShieldShotReady[0] = 1;
    gShieldBusy[0] = 0;
    gShieldStateTimers[0] = 0;
    ResetShieldHistory(0);

    gHeldItem.worldX = x;
    gHeldItem.worldY = y;
}

void MovePlayerByMouse()
{
    // No attacks before combat starts; the rolls and the aim assist wait for the opening too.
    if (gEnemyFireEnabled == 0) {
        gPressAttackPlayer = 0;
        gPressFlare = 0;
        gPressAttackShield = 0;
        gPressReload = 0;
        gPressShieldBash = 0;
        if (gStageFrame < 260) {
            gPressRollRight = 0;
            gPressRollLeft = 0;
            gPressAimAssist = 0;
        }
    }

    // Counts down by one each frame; once it passes -3141 it flips to +3142 and counts down again,
    // so it stays within -3141..3142.
    if (--gPhaseCounter < -3141) gPhaseCounter = -gPhaseCounter;

    // Boost decay: gBoostHold runs out first, then the level drops on every second frame. For
    // example, level 3 with no hold reaches 0 after six frames.
    if (gBoostLevel > 0) {
        if (gBoostHold > 0) {
            --gBoostHold;
        } else {
            gBoostDecayToggle ^= 1;
            if (gBoostDecayToggle == 1) --gBoostLevel;
        }
    }

    // The frame-start pose that the bank, the body angle and the velocity in IntegratePlayerMotion
    // are measured against.
    gPlayerPosAtFrameStart[0] = gPlayer.worldX;
    gPlayerPosAtFrameStart[1] = gPlayer.worldY;
    gFacingAtFrameStart = gPlayer.facing;

    // The cursor's vector from the player's zoomed screen point; its angle `a` drives both the
    // facing and the steering.
    const double dx = double(gSteerCursorX - ZoomScreenX(gPlayer.screenX));
    const double dy = double(gSteerCursorY - ZoomScreenY(gPlayer.screenY));
    const double a = (dx == 0.0 && dy == 0.0) ? 0.0 : std::atan2(dy, dx);

    // The facing turns only when the cursor is more than 4 px away on both axes, so a cursor level
    // with or straight above the player leaves the facing as it was.
    if (std::fabs(dx) > 4.0 && std::fabs(dy) > 4.0) gPlayer.facing = a;
    UpdateBankAngle(gPlayer.facing, gFacingAtFrameStart);

    // Aim assist counts only outside a dash (gBoostFrames 0). While it is held, or while a pose
    // code above 1 runs, the player stops steering and the reticle takes over.
    const bool aimAssist = gPressAimAssist != 0 && gBoostFrames == 0;
    const bool steering = gPlayerPoseCode <= 1 && !aimAssist;
    int offset = 0;
    if (steering) {
        int s = SteeringSpeedForCursor(dx, dy);
        // Gauge perk 20 slows the steering step by gauge x 0.00001, but never below 1. For
        // example, gauge 50000 with s = 4 gives trunc(0.5 x 4) = 2.
        if (gGaugePerks[20] != 0 && s > 0) s = std::max(1, TruncToInt((1.0 - gGaugeValue * 0.00001) * s));
        // The new offset from the screen centre is the old offset plus a step of s toward the
        // cursor.
        double ox = std::cos(a) * s + (gPlayerScreenPos[0] - 400.0);
        double oy = std::sin(a) * s + (gPlayerScreenPos[1] - 300.0);
        if (ox == 0.0 && oy == 0.0) {
            gFlightAngle = 0.0;
            offset = 0;
        } else {
            gFlightAngle = std::atan2(oy, ox);
            offset = TruncToInt(std::sqrt(ox * ox + oy * oy));
        }
        // The offset is clamped to 40 + boost level, keeping its direction. Only an offset inside
        // the limit lowers the speed counter by 4; a turn of more than 0.06 rad lowers it by a
        // further 3.
        const int limit = gBoostLevel + 40;
        if (offset > limit) {
            ox *= double(limit) / offset;
            oy *= double(limit) / offset;
            offset = limit;
        } else {
            LowerSpeedCounter(4);
        }
        if (std::fabs(AngleDifference(a, gFacingAtFrameStart)) > 0.06) LowerSpeedCounter(3);
        gPlayerScreenPos[0] = ox + 400.0;
        gPlayerScreenPos[1] = oy + 300.0;
        // The whole-pixel screen point is trunc(pos - 0.5), so the +0.5 stored by
        // ResetPlayerForStage lands exactly on 400 + xOffset.
        gPlayer.screenX = TruncToInt(gPlayerScreenPos[0] - 0.5);
        gPlayer.screenY = TruncToInt(gPlayerScreenPos[1] - 0.5);
    } else {
        if (gAimLock == 0) {
            // Without an aim lock, the reticle is kept 100 px ahead of the player along the
            // facing.
            gReticleX = TruncToInt(gPlayer.screenX + 100.0 * std::cos(gPlayer.facing));
            gReticleY = TruncToInt(gPlayer.screenY + 100.0 * std::sin(gPlayer.facing));
        }
        gAimMode = 1;
    }

    // Zoom stays 1 below the threshold, falls by 1/960 per counter step, and reaches the floor at
    // the cap. For Lisette (60, 300), a counter of 156 gives 1 - 96/960 = 0.9.
    double zoom = 1.0;
    const int c = gSpeedCounter;
    if (c < gZoomThreshold) {
        zoom = 1.0;
    } else if (c >= gSpeedCounterMax) {
        zoom = gZoomFloor;
        if (steering) gWingTrailTimer = 30;
    } else {
        zoom = 1.0 - (c - gZoomThreshold) * 0.0010416666;
    }
    gBaseZoom = zoom;
    if (gOverboostZoom != 0) {
        gWingTrailTimer = 30;
        // Overboost pulls the zoom further out. At gOverboostZoom 100 the zoom is squared, so 0.75
        // becomes 0.5625; gBaseZoom keeps the value from before this step.
        zoom = zoom * (1.0 - gOverboostZoom * 0.01 * (1.0 - zoom));
    }
    gCameraZoom = zoom;
    gEffectiveZoom = zoom;

    // The pose code counts down before IntegratePlayerMotion runs, so the frame on which it
    // reaches 10 both starts the strike and gets the 0.55 slowdown there.
    if (gPlayerPoseCode > 0) {
        --gPlayerPoseCode;
        if (gPlayerPoseCode == 10) {
            // The roll's finishing strike enters the second recovery (226 as a signed byte).
            gPlayerMoveState = int8_t(-30);
            gSwordAttackFrames = 30;
            if (gPlayerCharacter == PlayerCharacterLisette) gShieldForceRam[0] = 0;
        }
    }

    int keepStep = 0;
    // keepStep makes IntegratePlayerMotion reuse the previous frame's flight step, so the player
    // coasts while rolling or aiming.
    if (gPlayerPoseCode > 1 || aimAssist) {
        keepStep = 1;
        gAimLock = 1;
        gAimMode = 1;
    } else {
        gAimLock = 0;
    }
    IntegratePlayerMotion(offset, keepStep);

    // The body leans along the flight angle, plus five times this frame's turn of the facing.
    gBodyAngle = (gPlayer.facing - gFacingAtFrameStart) * 5.0 + gFlightAngle;

    // Booster flame: at full offset (40 or more), a negative value jumps to 4 and counts down to
    // 0. Below 40 it counts down further, to -5.
    if (offset >= 40) {
        if (gBoosterFlame < 0) gBoosterFlame = 4;
        else if (gBoosterFlame > 0) --gBoosterFlame;
    } else if (gBoosterFlame > 0) {
        --gBoosterFlame;
    } else if (gBoosterFlame > -5) {
        --gBoosterFlame;
    }
}

// Speed bands by offset, when overboost is off: below 4 the speed is 0, below 20 it is 1, below 40
// it is 2 (which also counts a steady frame). At 40 or more, or during overboost, it is cruise +
// boost level x factor. For example, Lisette at zoom 0.75 and full offset gets trunc(4) + 0.25 x
// 12 = 7 px per frame.
void IntegratePlayerMotion(int offset, int keepStep)
{
    if (keepStep == 0) {
        double v = 0.0;
        if (offset < 40 && gOverboostLevel == 0) {
            if (offset < 4) {
                v = 0.0;
            } else if (offset < 20) {
                v = 1.0;
            } else {
                v = 2.0;
                ++gSteadyFrames;
            }
        } else {
            v = gCruiseSpeed + gBoostLevel * gBoostSpeedFactor;
        }
        // The roll keys may replace the speed term with a roll's term and turn gFlightAngle before
        // the step is built from it.
        const int h = ApplyRollKeys(TruncToInt(v));
        const double speed = (1.0 - gEffectiveZoom) * 12.0 + gOverboostLevel + h;
        gFlightStepX = std::cos(gFlightAngle) * speed;
        gFlightStepY = std::sin(gFlightAngle) * speed;
        gFlightSpeed = speed;
    }

    // Steady flight needs the zoom back at 1 for more than 120 counted frames; any zoom below 1
    // restarts the count.
    if (gCameraZoom < 1.0) {
        gSteadyFrames = 0;
        gSteadyFlight = 0;
    } else if (++gSteadyFrames > 120) {
        gSteadyFrames = 120;
        gSteadyFlight = 1;
    }

    if (gPlayerPoseCode == 10) {
        gFlightStepX *= 0.55;
        gFlightStepY *= 0.55;
        gFlightSpeed *= 0.55;
    }

    // Knockback is added even to a kept step. It shrinks by 0.8 per frame over its last 20 frames
    // and is zeroed when its count reaches 0.
    KnockbackStep& push = gPlayerKnockback;
    if (push.frames != 0) {
        --push.frames;
        if (push.frames < 20) {
            push.stepX *= 0.8;
            push.stepY *= 0.8;
        }
        if (push.frames == 0) push.stepX = push.stepY = 0.0;
    }
    gFlightStepX += push.stepX;
    gFlightStepY += push.stepY;

    // The world position is the screen point mapped through the camera centre, plus the step.
    // Shield 0's anchor follows it within the same frame.
    gPlayer.worldX = gPlayer.screenX + gCameraCenterX - 400.0 + gFlightStepX;
    gPlayer.worldY = gPlayer.screenY + gCameraCenterY - 300.0 + gFlightStepY;
    gShields[0].anchorX = gPlayer.worldX;
    gShields[0].anchorY = gPlayer.worldY;
    gShields[0].anchorAngle = gPlayer.facing;

    CheckOutOfArea(gPlayer.worldX, gPlayer.worldY);

    // The velocity is this frame's move, and the lead point extrapolates it by one more frame.
    gPlayerVelocity[0] = gPlayer.worldX - gPlayerPosAtFrameStart[0];
    gPlayerVelocity[1] = gPlayer.worldY - gPlayerPosAtFrameStart[1];
    gPlayerLeadPoint[0] = gPlayer.worldX + gPlayerVelocity[0];
    gPlayerLeadPoint[1] = gPlayer.worldY + gPlayerVelocity[1];
}

// `d` is the squared distance. Beyond 100 px the step is the character's maximum, beyond 50 px it
// is 2, beyond 30 px it is 1, and otherwise 0. A dash forces 8 and overboost forces 1.
int SteeringSpeedForCursor(double dx, double dy)
{
    if (gBoostFrames > 0) return 8;
    if (gOverboostLevel != 0) return 1;
    const int d = TruncToInt(dx * dx + dy * dy);
    if (d > 10000) return gSteerSpeedMax;
    if (d > 2500) return 2;
    if (d > 900) return 1;
    return 0;
}

int ApplyRollKeys(int speedTerm)
{
    // A roll starts only when one key reads 2 while the other reads 1. The angle jumps by one roll
    // step and StartRoll supplies the speed term.
    if (gPressRollRight == 2 && gPressRollLeft == 1) {
        gFlightAngle += gRollStep;
        speedTerm = StartRoll();
    } else if (gPressRollLeft == 2 && gPressRollRight == 1) {
        gFlightAngle -= gRollStep;
        speedTerm = StartRoll();
    } else {
        // Held keys build momentum up to ±30. Released, it decays by 1 per frame, or by 2 while
        // its size is above 10.
        const bool right = gPressRollRight != 0;
        const bool left = gPressRollLeft != 0;
        if (right && gTurnMomentum < 30) ++gTurnMomentum;
        if (left && gTurnMomentum > -30) --gTurnMomentum;
        if (!right && !left) {
            // Momentum dies away, faster while it is strong.
            if (gTurnMomentum > 0) {
                if (--gTurnMomentum > 10) --gTurnMomentum;
            } else if (gTurnMomentum < 0) {
                if (++gTurnMomentum < -10) ++gTurnMomentum;
            }
        }
    }
    // At full momentum the flight turns by a whole roll step per frame; for Lisette that is 0.54
    // rad.
    if (gTurnMomentum != 0) gFlightAngle += gTurnMomentum * gRollStep / 30.0;
    return speedTerm;
}

// A turn of more than 0.05 rad per frame banks by 0.02 against it. Otherwise the bank relaxes by
// 0.01 toward 0, and it is held within ±1.5.
void UpdateBankAngle(double newFacing, double oldFacing)
{
    const double t = AngleDifference(newFacing, oldFacing);
    if (t > 0.05) gBankAngle -= 0.02;
    else if (t < -0.05) gBankAngle += 0.02;
    else if (gBankAngle > 0.0) gBankAngle -= 0.01;
    else if (gBankAngle < 0.0) gBankAngle += 0.01;
    gBankAngle = std::clamp(gBankAngle, -1.5, 1.5);
}

// Nothing drains before combat starts, and being inside the map resets the count. Outside, frames
// 1..95 drain 1 on alternate six-frame ticks, frames 96..177 call DrainVitals(1, 0), and after
// that it is DrainVitals(1, 2) with the count pinned at 180.
void CheckOutOfArea(double x, double y)
{
    if (gEnemyFireEnabled == 0) return;
    const StageInfo& info = CurrentStageInfo();
    if (x >= 0.0 && x <= info.mapWidth && y >= 0.0 && y <= info.mapHeight) {
        gOutOfAreaFrames = 0;
        return;
    }
    if (gOutOfAreaFrames < 255) ++gOutOfAreaFrames;
    if (gOutOfAreaFrames <= 95) {
        DrainVitals(gSixFrameTick & 1, 1);
    } else if (gOutOfAreaFrames <= 177) {
        DrainVitals(1, 0);
    } else {
        DrainVitals(1, 2);
        if (gOutOfAreaFrames > 180) gOutOfAreaFrames = 180;
    }
}

// The player starts xOffset to the right of the centre, with the steering cursor 2.66 times as
// far. For example, xOffset 60 puts the player at 460 and the cursor at trunc(559.6) = 559.
void ResetPlayerForStage(int xOffset)
{
    gCameraZoom = gBaseZoom = gEffectiveZoom = 1.0;
    gCursorGainScale = 1.0;
    gPlayer.screenX = 400 + xOffset;
    gPlayer.screenY = 300;
    gPlayer.facing = 0.0;
    gPlayerScreenPos[0] = 400 + xOffset + 0.5;
    gPlayerScreenPos[1] = 300.0;
    gSteerCursorX = TruncToInt(xOffset * 2.66 + 400.0);
    gSteerCursorY = 300;
    gPhaseCounter = 0;
    gSpeedCounter = 0;
    gTurnMomentum = 0;
    gBoosterFlame = 0;
    gPlayerPoseCode = 0;
    gBoostFrames = 0;
    gBoostLevel = 0;
    gBoostHold = 0;
    gBoostDecayToggle = 0;
    gCursorGainScaleTimer = 0;
    gSteadyFrames = 0;
    gSteadyFlight = 0;
    gFlightAngle = 0.0;
    gFlightSpeed = 0.0;
    gBankAngle = 0.0;
    gPlayerMoveState = 0;
    gShieldStates[0] = ShieldStateIdle;
    gSwingSide = -1;
    gMeleeCue = 255;
    gHandSwapFrames = 0;
    gHandSwapAnim = 0;
    gWingSpread = 2.0;
    gMeleeStartTick = 0;
    gBoosterFrame = 0;
    gAvatarMode = 0;
    gPlayerStateResult = 0;
}

// The character's row must be copied before ResetPlayerForStage and the targeting reset run. With
// `load` 0 the images and the booster set stay as they are.
void InitPlayerForStage(int load)
{
    gShields[0].characterIndex = gPlayerCharacter;
    gBodyAngle = 0.0;
    gFacingAtFrameStart = 0.0;
    gPlayerPosAtFrameStart[0] = gPlayerPosAtFrameStart[1] = 0.0;
    gPlayerLeadPoint[0] = gPlayerLeadPoint[1] = 0.0;
    gPlayerVelocity[0] = gPlayerVelocity[1] = 0.0;
    gCameraLookPoint[0] = gCameraLookPoint[1] = 0.0;
    gTrackedPoint[0] = gTrackedPoint[1] = 0.0;
    gTrackedStep[0] = gTrackedStep[1] = 0.0;

    const CharacterMovement& m = MovementRow();
    gCruiseSpeed = m.cruiseSpeed;
    gBoostSpeedFactor = m.boostSpeedFactor;
    gZoomFloor = m.zoomFloor;
    gZoomThreshold = m.zoomThreshold;
    gSpeedCounterMax = m.speedCounterMax;
    gRollStep = m.rollStep;
    gRollBurst = m.rollBurst;
    gSteerSpeedMax = m.steerSpeedMax;
    gDashHoldFrames = m.dashHoldFrames;
    gCursorGain = m.cursorGain;
    gLockOnRateFactor = m.lockOnRateFactor;
    gLockOnTime = m.lockOnTime;
    gLockOnSlots = m.lockOnSlots;
    gMissileLaunchValue = m.missileLaunchValue;
    gLockOnRange = m.lockOnRange;
    SetCharacterRadarScale();

    if (load) {
        // A character whose melee choice is 0 gets booster set 1 and shield glow 2; an
        // out-of-range character byte gets 0 for both.
        const bool firstMelee = gPlayerCharacter < 3 && gMeleeChoice[gPlayerCharacter] == 0;
        gBoosterSet = firstMelee ? 1 : 0;
        gShieldGlow[2] = firstMelee ? 2 : 0;
    }
    ResetPlayerForStage(60);
    if (load) {
        LoadBoosterImages();
        LoadPlayerSprites(gPlayerCharacter);
        ReplaceStrip(gSwordRangeImages, int(std::size(gSwordRangeImages)), "RES\\sys\\SWDrange.png");
        ReplaceStrip(gSwordRangeGlowImages, int(std::size(gSwordRangeGlowImages)), "RES\\sys\\SWDrangeGlow.png");
        ReplaceStrip(gReticleTriangleImages, int(std::size(gReticleTriangleImages)), "RES\\gra\\reticleTriangle.png");
    }
    // Every unit health bar is emptied for the new stage.
    for (UnitHealthBar& bar : gUnitHealthBars) bar = UnitHealthBar{};
    ResetTargeting(load);
}

// The prop scale is 50 over the radar scale, so Lisette (50) gets 1.0 and Lion (40) gets 1.25. The
// prop map coordinates are then recomputed from it.
void SetCharacterRadarScale()
{
    const CharacterMovement& m = MovementRow();
    gRadarScale = m.radarScale;
    gRadarRefreshFrames = m.radarRefreshFrames;
    gRadarPropScale = 50.0 / gRadarScale;
    UpdatePropMapCoords();
}

uint8_t GetPlayerCharacter()
{
    return gPlayerCharacter;
}
