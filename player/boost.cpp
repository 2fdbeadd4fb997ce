// The player's special moves and the steering cursor: the dash (a short burst that recentres the cursor), the
// roll, overboost (charged by holding the dash key), and the cursor's chase of the mouse with the world point
// under it.
#include "player/player_local.h"

#include "fx/effects.h"
#include "services/services.h"

#include <algorithm>
#include <cmath>

// Frames left in a dash; while nonzero UpdatePlayerBoost skips steering and the dash key.
uint8_t gBoostFrames;
uint8_t gInvulnerableTicks;
// Multiplies the cursor gain until its timer runs out, then returns to 1.0.
double gCursorGainScale = 1.0;
uint8_t gCursorGainScaleTimer;
// The cursor as drawn during a dash, easing toward the steering cursor.
double gDrawnCursorX;
double gDrawnCursorY;
// The steering cursor mapped into world coordinates.
double gWorldCursorX;
double gWorldCursorY;
// Set to 30 by StartRoll; nonzero marks a running roll and makes a dash cheap.
int32_t gPlayerPoseCode;
// Nonzero while overboost is active; it starts at 2 or 4 and halves at animation step 30.
int8_t gOverboostLevel;
int8_t gOverboostZoom;
int32_t gOverboostCharge;
uint8_t gOverboostAnim;
uint8_t gOverboostCycle;
uint8_t gOverboostOffCooldown;

namespace {

void AddSpeedCounter(int amount)
{
    // The counter stays between 0 and the maximum; a negative maximum counts as 0.
    gSpeedCounter = int16_t(std::clamp(gSpeedCounter + amount, 0, std::max(0, gSpeedCounterMax)));
}

void SpendMagic(int amount)
{
    // Magic never goes below 0, even when the cost exceeds it.
    gMagic = std::max(0, gMagic - amount);
}

bool DashKeyDown()
{
    return gPressDash != 0;
}

} // namespace

int PayDashCost()
{
    // During a roll a dash costs 200 and always succeeds, even with less magic; otherwise it needs
    // a full 1000 and fails without spending.
    if (gPlayerPoseCode != 0) {
        SpendMagic(200);
        return 1;
    }
    if (gMagic < 1000) return 0;
    gMagic -= 1000;
    return 1;
}

double StartDash()
{
    // A busy first shield grants two ticks of invulnerability.
    if (gShieldBusy[0]) gInvulnerableTicks = 2;
    gBoostHold = gDashHoldFrames;
    gBoostFrames = 20;
    gPlayerPoseCode = 0;
    gAimLock = 0;
    gBoosterFlame = 4;
    gTurnMomentum = 0;
    gBoostLevel = 10;
    gBoostDecayToggle = 1;
    const double a = AngleToPoint(gMouseX, gMouseY, gPlayer.screenX, gPlayer.screenY);
    // The slash effect points opposite the returned angle.
    SpawnSlashHit(gPlayer.worldX, gPlayer.worldY, a + 3.141592653589793);
    return a;
}

int BeginDash()
{
    const double a = StartDash();
    // The drawn cursor starts where the steering cursor was and eases toward its new place during
    // the dash.
    gDrawnCursorX = gSteerCursorX;
    gDrawnCursorY = gSteerCursorY;
    const double dx = gSteerCursorX - 400.0;
    const double dy = gSteerCursorY - 300.0;
    // Only a cursor within 46 pixels of the screen centre is moved: at (430,320) the squared
    // distance is 1300, under 2116, so it jumps 100 pixels from the player along the dash angle.
    if (dx * dx + dy * dy >= 46.0 * 46.0) return 0;
    gSteerCursorX = TruncToInt(std::cos(a) * 100.0 + gPlayer.screenX);
    gSteerCursorY = TruncToInt(std::sin(a) * 100.0 + gPlayer.screenY);
    // A replay must not move the real mouse.
    if (gSceneId != SceneReplay) KitSetMousePos(gSteerCursorX, gSteerCursorY);
    // Returns 1 only when the cursor was recentred; the dash itself has started either way.
    return 1;
}

int StartRoll()
{
    // The 1700 cost is taken even with less magic, leaving 0.
    SpendMagic(1700);
    const int state = gShieldStates[0];
    const int timer = gShieldStateTimers[0];
    // A shield held past 22 frames, or striking for 16 frames or more, is ended before the roll
    // starts.
    if ((state == ShieldStateHeld && timer > 22) ||
        ((state == ShieldStateStrike || state == ShieldStateStrike2) && timer >= 16)) {
        gShieldForceRam[0] = 0;
        gShieldStateTimers[0] = 0;
        EndShieldStrike(0);
    }
    // Starts the roll timeline that UpdatePlayerState reads as t = 30 - pose code.
    gPlayerPoseCode = 30;
    gInvulnerableTicks = 3;
    gBoosterFlame = 4;
    gTurnMomentum = 0;
    gSteadyFrames = 0;
    gSteadyFlight = 0;
    return gRollBurst;
}

int UpdateOverboost()
{
    if (gOverboostOffCooldown > 0) --gOverboostOffCooldown;

    if (gOverboostLevel != 0) {
        AddSpeedCounter(20);
        // The animation climbs to 59 and then loops 56..59; at step 30 the level halves (4 to 2, 2
        // to 1) and far coins are collected again.
        if (gOverboostAnim < 60) {
            ++gOverboostAnim;
            if (gOverboostAnim == 30) {
                gOverboostLevel = int8_t(gOverboostLevel / 2);
                CollectFarCoins();
            }
            if (gOverboostAnim == 60) gOverboostAnim = 56;
        }
        // Cycles 0..99.
        gOverboostCycle = uint8_t(gOverboostCycle + 1 < 100 ? gOverboostCycle + 1 : 0);
        gBoosterFlame = 4;
        return 1;
    }

    // After switch-off it counts on from 156; as a byte it wraps to 0 after 255 and then stays
    // there.
    if (gOverboostAnim != 0) ++gOverboostAnim;
    if (DashKeyDown()) {
        // Holding dash charges: the sound starts at 20 if not playing, magic costs 20 a frame
        // after 20, speed drops 20 a frame after 40, and on frame 51 overboost fires with a dash.
        ++gOverboostCharge;
        if (gOverboostCharge == 20 && KitIsSoundPlaying(gSeOb) != 1)
            KitPlaySound(gSeOb, SoundPlayTypeBackground, 1);
        if (gOverboostCharge > 20) SpendMagic(20);
        if (gOverboostCharge > 40) AddSpeedCounter(-20);
        if (gOverboostCharge > 50) {
            gOverboostCharge = 0;
            gOverboostLevel = int8_t(gPlayerCharacter == PlayerCharacterCorona ? 4 : 2);
            BeginDash();
            gOverboostZoom = 100;
            gOverboostAnim = 0;
            gOverboostCycle = 0;
            CollectFarCoins();
        }
    } else {
        // On release the charge drops by 2 a frame and falls to 0 once under 10: 15 goes to 13,
        // then 11, then 0.
        if (gOverboostCharge != 0) {
            --gOverboostCharge;
            KitStopSound(gSeOb);
            if (gOverboostCharge != 0) {
                --gOverboostCharge;
                if (gOverboostCharge < 10) gOverboostCharge = 0;
            }
        }
        if (gOverboostZoom != 0) gOverboostZoom = int8_t(std::max(0, gOverboostZoom - 10));
    }
    return 0;
}

void UpdatePlayerBoost(double originX, double originY)
{
    // Counts down and restores the scale on the frame it reaches 0.
    if (gCursorGainScaleTimer > 0 && --gCursorGainScaleTimer == 0) gCursorGainScale = 1.0;
    UpdateOverboost();

    // A running dash keeps the steering cursor still and ignores the dash key.
    if (gBoostFrames > 0) {
        --gBoostFrames;
        AddSpeedCounter(8);
        gDrawnCursorX += (gSteerCursorX - gDrawnCursorX) * 0.15;
        gDrawnCursorY += (gSteerCursorY - gDrawnCursorY) * 0.15;
        return;
    }
    // Pressing dash during overboost only switches it off, with a 60-frame cooldown, and starts no
    // dash.
    if (gPressDash == 1) {
        if (gOverboostLevel != 0) {
            gOverboostLevel = 0;
            gOverboostAnim = 156;
            KitPlaySound(gSeOBoff, SoundPlayTypeBackground, 1);
            gOverboostOffCooldown = 60;
            return;
        }
        // When BeginDash leaves the cursor in place, the steering below still runs this frame.
        if (PayDashCost() && BeginDash()) return;
    }

    // The cursor closes gain times scale of its gap to the mouse each frame, truncated to whole
    // pixels.
    gSteerCursorX = TruncToInt((gMouseX - gSteerCursorX) * gCursorGain * gCursorGainScale + gSteerCursorX);
    gSteerCursorY = TruncToInt((gMouseY - gSteerCursorY) * gCursorGain * gCursorGainScale + gSteerCursorY);
    // Undoes the zoom about the screen centre: at zoom 2 a cursor at x 500 maps to 450 plus
    // originX.
    gWorldCursorX = (gSteerCursorX - 400) / gCameraZoom + 400.0 + originX;
    gWorldCursorY = (gSteerCursorY - 300) / gCameraZoom + 300.0 + originY;
}
