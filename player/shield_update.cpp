// The player's per-frame shield update: the three-step melee combo of the body, the step of the player's
// shield, the wing trails and the slash quads. Each character swings differently: Lisette's blade sweeps,
// Lion's reaches out and back, Corona's spins in place once it has hit.
#include "player/player_local.h"

#include "services/services.h"

#include <algorithm>
#include <cmath>

// The combo state: 0 idle, 88 a held opening, 3 and 4 step one (4 once step two has been asked
// for), 5 and 6 step two, 7 step three, and -20 and -30 the recoveries after steps one and two,
// from which a new request leads on to steps two and three.
int8_t gPlayerMoveState;
// Counts down through the current step or recovery. Each character's step sets itself up on the
// frame that matches its kStepFrames entry, for example 18 for Lion's step two.
int32_t gSwordAttackFrames;
double gMeleeAngle;
// Blade length as a factor of 90 px, applied in PushBladeTrail.
double gMeleeReach;
double gMeleePrevAngle;
double gMeleePrevReach;
int32_t gMeleeSideMark;
uint8_t gMeleeSpin;
// Sign of the swing: every step multiplies its turn by it, and step two turns against it.
int8_t gSwingSide = -1;
uint8_t gHandSwapFrames;
uint8_t gMeleeStartTick;
uint8_t gMeleeCue = 255;
BladeTrailPoint gBladeTrail[kBladeTrailLength];
WingTrailEntry gWingTrails[2][kWingTrailLength];
// Index of the newest wing entry. It is advanced before each write, so after a reset the first
// pair lands in slot 1.
uint8_t gWingTrailNext;

namespace {

// Frames of steps 1, 2 and 3 for Lisette, Lion and Corona.
constexpr int32_t kStepFrames[3][3] = {{32, 32, 24}, {26, 18, 32}, {36, 28, 32}};

// A character byte from a damaged settings file swings as the first character.
int CharacterRow()
{
    return gPlayerCharacter < 3 ? gPlayerCharacter : 0;
}

void PlaySound(SoundHandle sound)
{
    KitPlaySound(sound, SoundPlayTypeBackground, 1);
}

// The first character's combo and her shield's swing share one flag.
void ReleaseLisetteFlag()
{
    if (CharacterRow() == PlayerCharacterLisette) gShieldForceRam[0] = 0;
}

void SetUpStep(int step)
{
    // step is 1 to 3 and picks column step - 1, e.g. Lion's step two gets 18 frames.
    gSwordAttackFrames = kStepFrames[CharacterRow()][step - 1];
    const double facing = gPlayer.facing;
    // Lisette's first step opens half a radian to one side of the facing, and step two opens half
    // a radian to the other. Lion and Corona set their own step-two angle again on its first
    // frame.
    if (step == 1) gMeleeAngle = CharacterRow() == PlayerCharacterLisette ? facing - 0.5 : facing;
    else if (step == 2) gMeleeAngle = facing + 0.5;
    else gMeleeAngle = facing;
    gMeleeSpin = 0;
    gMeleeStartTick = gSixFrameTick;
    gMeleeCue = 255;
}

void EndCombo()
{
    gMeleeCue = 255;
    gHandSwapFrames = 0;
    ReleaseLisetteFlag();
}

void StoreBladeAsPrevious()
{
    gMeleePrevAngle = gMeleeAngle;
    gMeleePrevReach = gMeleeReach;
}

// Each entry sits 20 px out from the point along its angle and lives 21 frames. DecayWingTrails
// ages it in the same frame, so it shows with 20.
void WriteWingTrail(WingTrailEntry& entry, double x, double y, double angle, double value, uint8_t glow)
{
    entry.x = TruncToInt(x + 20.0 * std::cos(angle));
    entry.y = TruncToInt(y + 20.0 * std::sin(angle));
    entry.value = value;
    entry.life = 21;
    entry.glow = glow;
}

void AdvanceWingTrailIndex()
{
    if (++gWingTrailNext >= kWingTrailLength) gWingTrailNext = 0;
}

} // namespace

void UpdatePlayerShields()
{
    switch (gPlayerMoveState) {
    // Idle frames keep the blade angle at zero.
    case 0: gMeleeAngle = 0.0; break;
    case 3:
    case 4: UpdateMeleeStep1(); break;
    case 5:
    case 6: UpdateMeleeStep2(); break;
    case 7: UpdateMeleeStep3(); break;
    // The opening counts its frames down to zero but stays in this state until AdvanceMeleeCombo
    // moves it to step one.
    case 88:
        gMeleeAngle = 0.0;
        if (gSwordAttackFrames > 0) --gSwordAttackFrames;
        break;
    // Any state not listed, the recoveries -20 and -30 among them, falls back to idle when its
    // count runs out.
    default: // the recoveries
        if (--gSwordAttackFrames <= 0) {
            gPlayerMoveState = 0;
            EndCombo();
        }
        break;
    }

    // The shield steps every frame whatever the combo is doing; the flight step is passed scaled
    // by ten.
    StepShield(0, gPressShieldBash, gBoosterFrame > 0, 0, 10.0 * gFlightStepX, 10.0 * gFlightStepY);

    // Entries are written only while the timer runs, but every entry ages each frame, so the
    // trails fade out once it stops.
    if (gWingTrailTimer != 0) {
        AdvanceWingTrailIndex();
        const double x = gPlayer.worldX;
        const double y = gPlayer.worldY;
        const double value = -gBodyAngle;
        // Both wings spread symmetrically by gWingSpread about the facing and share the negated
        // body angle and the glow of shield record 2.
        WriteWingTrail(gWingTrails[0][gWingTrailNext], x, y, gPlayer.facing + gWingSpread, value, gShieldGlow[2]);
        WriteWingTrail(gWingTrails[1][gWingTrailNext], x, y, gPlayer.facing - gWingSpread, value, gShieldGlow[2]);
    }
    DecayWingTrails();
    UpdateSlashQuads();
}

int ClaimMelee()
{
    // Only Lisette's combo shares gShieldForceRam with her shield. A clear flag is taken and the
    // combo goes on (0); a flag already held refuses it (1).
    if (CharacterRow() != PlayerCharacterLisette) return 0;
    if (gShieldForceRam[0]) return 1;
    gShieldForceRam[0] = 1;
    return 0;
}

void AdvanceMeleeCombo()
{
    // Called on each attack request. From idle or a recovery the next stage starts only if
    // ClaimMelee allows it. During step one or two the request only marks the next step as asked
    // for, and the step takes it up when its frames run out.
    switch (gPlayerMoveState) {
    case 0:
        if (ClaimMelee() == 0) SetMeleeState(88);
        break;
    case 3: gPlayerMoveState = 4; break;
    case 5: gPlayerMoveState = 6; break;
    case -20:
        if (ClaimMelee() == 0) SetMeleeState(5);
        break;
    case -30:
        if (ClaimMelee() == 0) SetMeleeState(7);
        break;
    // The opening goes on to step one without a new claim.
    case 88: SetMeleeState(3); break;
    default: break;
    }
}

void SetMeleeState(int state)
{
    gPlayerMoveState = int8_t(state);
    switch (state) {
    case 0: EndCombo(); break;
    case 3: SetUpStep(1); break;
    case 5: SetUpStep(2); break;
    case 7: SetUpStep(3); break;
    // Recoveries last 30 frames and give the flag back, so Lisette's next request can claim it
    // again.
    case -20:
    case -30:
        gSwordAttackFrames = 30;
        ReleaseLisetteFlag();
        break;
    case 88: gSwordAttackFrames = 32; break;
    default: break;
    }
}

void UpdateMeleeStep1()
{
    switch (CharacterRow()) {
    case PlayerCharacterLion: UpdateLionStep1(); break;
    case PlayerCharacterCorona: UpdateCoronaStep1(); break;
    default: LisetteSwingStep(gSwingSide); break;
    }
    if (gSwordAttackFrames > 0) return;
    // Lion's side mark flips to the other side at the end of step one.
    if (CharacterRow() == PlayerCharacterLion) gMeleeSideMark = -gSwingSide;
    // Step two follows at once only if it was asked for during step one (state 4). Otherwise the
    // 30-frame recovery leaves a window in which a request still leads on to step two.
    if (gPlayerMoveState == 4) {
        SetMeleeState(5);
    } else {
        gPlayerMoveState = -20;
        gSwordAttackFrames = 30;
        ReleaseLisetteFlag();
    }
}

void UpdateMeleeStep2()
{
    switch (CharacterRow()) {
    case PlayerCharacterLion: UpdateLionStep2(); break;
    case PlayerCharacterCorona: UpdateCoronaStep2(); break;
    default: LisetteSwingStep(-gSwingSide); break;
    }
    if (gSwordAttackFrames > 0) return;
    if (gPlayerMoveState == 6) SetMeleeState(7);
    else SetMeleeState(-30);
}

void UpdateMeleeStep3()
{
    switch (CharacterRow()) {
    case PlayerCharacterLion: UpdateLionStep3(); break;
    case PlayerCharacterCorona: UpdateCoronaStep3(); break;
    default:
        if (gSwordAttackFrames == 24) PlaySound(gSeSwing2);
        --gSwordAttackFrames;
        break;
    }
    // The step ends with four frames still counted, so Lisette's 24-frame step plays 20 frames.
    // Step three never leads on; the combo returns to idle.
    if (gSwordAttackFrames > 4) return;
    gSwordAttackFrames = 0;
    gPlayerMoveState = 0;
    EndCombo();
}

void LisetteSwingStep(int side)
{
    const int f = gSwordAttackFrames;
    if (f == 32) {
        gMeleeSideMark = 0;
        PlaySound(gSeSwingHeavy);
    }
    // Worked for a 32-frame step: frames 32 to 29 turn 0.1 each (0.4 rad), 28 to 10 turn 0.26 each
    // (4.94), and 9 to 1 turn 0.05 each (0.45), about 5.8 rad in all. The side mark is set only in
    // the fast middle part.
    if (f > 28) {
        gMeleeAngle += 0.1 * side;
    } else if (f < 10) {
        gMeleeAngle += 0.05 * side;
        gMeleeSideMark = 0;
    } else {
        gMeleeAngle += 0.26 * side;
        gMeleeSideMark = side;
    }
    --gSwordAttackFrames;
}

void UpdateLionStep1()
{
    const int f = gSwordAttackFrames;
    if (f == 26) {
        gMeleeSideMark = gSwingSide;
        // Clearing the strike marks at each step's start lets units struck by the previous step be
        // struck again.
        ClearShieldStrikeMarks();
        gMeleeReach = 1.0;
        PlaySound(gSeSwing2);
    }
    // The reach dips to its shortest at F 21, springs out again, and is pulled back from F 10.
    const int n = f > 15 ? std::abs(f - 21) : f >= 10 ? std::abs(f - 10) : 0;
    // Worked: F 26 gives n 5 and reach 50/72 + 0.5 ≈ 1.19, and F 21 gives 0.5. F 16 and F 15 both
    // give n 5 and 75/72 + 0.5 ≈ 1.54, and F 11 gives about 0.54. The angle turns 0.3 rad every
    // frame, 7.8 rad over 26 frames.
    if (f >= 21) gMeleeReach = 2.0 * n * n / 72.0 + 0.5;
    else if (f >= 11) gMeleeReach = 3.0 * n * n / 72.0 + 0.5;
    else if (f > 5) gMeleeReach -= 0.05;
    else if (f >= 3) gMeleeReach += 0.1;
    else gMeleeReach -= 0.2;
    --gSwordAttackFrames;
    gMeleeAngle += 0.3 * gSwingSide;
}

void UpdateLionStep2()
{
    if (gSwordAttackFrames == 18) {
        gMeleeSideMark = -gSwingSide;
        ClearShieldStrikeMarks();
        gMeleeReach = 0.4;
        // The step opens a quarter turn off the facing. Reach grows from 0.4 to 1.0 over F 18 to
        // 13 and holds; then F 5 to 1 pull it to 0 while the turn quickens from 0.25 to 0.45 rad
        // per frame.
        gMeleeAngle = gPlayer.facing - 1.57 * gSwingSide;
        PlaySound(gSeSwingHeavy);
    }
    gMeleeAngle -= 0.25 * gSwingSide;
    if (gSwordAttackFrames > 12) gMeleeReach += 0.1;
    if (gSwordAttackFrames < 6) {
        gMeleeAngle -= 0.2 * gSwingSide;
        gMeleeReach -= 0.2;
    }
    --gSwordAttackFrames;
}

void UpdateLionStep3()
{
    // Lion's third step only counts its frames and sounds twice.
    if (gSwordAttackFrames == 32 || gSwordAttackFrames == 24) PlaySound(gSeSwing2);
    --gSwordAttackFrames;
}

void UpdateCoronaStep1()
{
    // Last frame's blade is kept so PushBladeTrail can fill the gap between it and this frame's
    // blade.
    StoreBladeAsPrevious();
    if (gSwordAttackFrames == 36) {
        gMeleeSideMark = gSwingSide;
        ClearShieldStrikeMarks();
        gMeleeReach = 1.0;
        PlaySound(gSeSwing2);
    }
    // k is 1 until the step has hit. After that it slows or reverses the turn, and CoronaSpinStep
    // also holds the frame count.
    const double k = CoronaSpinStep();
    const int f = gSwordAttackFrames;
    if (f > 21) {
        // Worked: F 36 gives v 0.33 and reach ≈ 0.50; F 22 gives v 4.95 and ≈ 1.18. F 21 is fixed
        // at ≈ 1.19, and the reach then shrinks 0.05 per frame.
        const double v = (37 - f) * 0.33;
        gMeleeReach = 2.0 * v * v / 72.0 + 0.5;
    } else if (f == 21) {
        gMeleeReach = 2.0 * 25.0 / 72.0 + 0.5;
    } else if (f >= 6) {
        gMeleeReach -= 0.05;
    }
    // A negative reach would place the trail points on the far side of the player, since the reach
    // multiplies both offsets.
    if (gMeleeReach < 0.0) gMeleeReach = 0.0;
    gMeleeAngle += 0.2 * gSwingSide * k;
    PushBladeTrail();
    --gSwordAttackFrames;
}

void UpdateCoronaStep2()
{
    StoreBladeAsPrevious();
    if (gSwordAttackFrames == 28) {
        gMeleeSideMark = -gSwingSide;
        ClearShieldStrikeMarks();
        gMeleeReach = 0.8;
        // Reach grows from 0.8 to 1.4 over F 28 to 23, then falls 0.1 per frame from F 11 to about
        // 0.3.
        gMeleeAngle = gPlayer.facing - 1.07 * gSwingSide;
        PlaySound(gSeSwingHeavy);
    }
    const double k = CoronaSpinStep();
    gMeleeAngle -= 0.125 * gSwingSide * k;
    if (gSwordAttackFrames > 22) gMeleeReach += 0.1;
    if (gSwordAttackFrames < 16) gMeleeAngle -= 0.2 * gSwingSide * k;
    if (gSwordAttackFrames < 12) gMeleeReach -= 0.1;
    CoronaSpinStep();
    PushBladeTrail();
    --gSwordAttackFrames;
}

void UpdateCoronaStep3()
{
    StoreBladeAsPrevious();
    if (gSwordAttackFrames == 32) {
        PlaySound(gSeSwing2);
        gMeleeReach = 1.4;
    }
    // Reach 1.4 grows 1% per frame over F 32 to 27, to about 1.49, then shrinks 8% per frame from
    // F 20.
    if (gSwordAttackFrames > 26) gMeleeReach *= 1.01;
    if (gSwordAttackFrames <= 20) gMeleeReach *= 0.92;
    PushBladeTrail();
    --gSwordAttackFrames;
}

double CoronaSpinStep()
{
    // While gMeleeSpin is 0 the swing runs unchanged.
    if (gMeleeSpin == 0) return 1.0;
    // Once the step has hit, the blade is held and spun back against the swing.
    if (gMeleeSpin == 1) {
        // On the spin's first frame the blade jumps 0.8 rad, and its held reach is set to 90% of
        // the current reach, but no less than 0.6.
        gMeleeAngle += 0.8 * gSwingSide;
        gMeleePrevReach = std::max(gMeleeReach * 0.9, 0.6);
    }
    gMeleeReach = gMeleePrevReach;
    ++gMeleeSpin;
    // The spin pins gSwordAttackFrames at 2, which the caller's decrement leaves at 1, so the step
    // cannot end. Past 46 counts it is set to 1 and the step ends on that frame. The turn factor
    // is -0.5 below 12 counts, -0.1 up to 28 and -2.0 after that.
    if (gMeleeSpin > 46) {
        gSwordAttackFrames = 1;
        return -0.1;
    }
    gSwordAttackFrames = 2;
    if (gMeleeSpin < 22) gMeleePrevReach *= 0.96;
    if (gMeleeSpin < 12) return -0.5;
    if (gMeleeSpin <= 28) return -0.1;
    return -2.0;
}

void PushBladeTrail()
{
    // Each frame adds four points, evenly spaced from last frame's blade to this one, each 90 px
    // per unit of reach behind the player's screen position. Every point added shifts the whole
    // trail down one and drops the oldest.
    for (int j = 1; j <= 4; ++j) {
        const double a = gMeleePrevAngle + j * (gMeleeAngle - gMeleePrevAngle) / 4.0;
        const double r = (gMeleePrevReach + j * (gMeleeReach - gMeleePrevReach) / 4.0) * 90.0;
        for (int k = kBladeTrailLength - 1; k > 0; --k) gBladeTrail[k] = gBladeTrail[k - 1];
        gBladeTrail[0] = BladeTrailPoint{gPlayer.screenX - r * std::cos(a), gPlayer.screenY - r * std::sin(a), 14};
    }
    // Aging comes after the push, so new points end the frame with 13 of their 14 frames.
    for (BladeTrailPoint& point : gBladeTrail)
        if (point.life != 0) --point.life;
}

int GetMeleePoseFrame()
{
    const int f = gSwordAttackFrames;
    // Switches on the raw character byte, so a value of 3 or more gives pose 0 instead of falling
    // back to Lisette.
    switch (gPlayerCharacter) {
    case PlayerCharacterLisette: {
        const int n = 24 - f;
        // Worked: F 24 gives n 0 and -18; F 4 gives n 20 and -12.
        return n < 4 ? -18 : -17 + n / 4;
    }
    case PlayerCharacterLion:
    case PlayerCharacterCorona:
        // Worked: F 32 gives -15, and F 9 to 20 give -12.
        if (f > 20) return -12 - (f - 20) / 4;
        if (f >= 9) return -12;
        return -13;
    default: return 0;
    }
}

void PushWingTrailPair(double x, double y, double angle, double value)
{
    // Trails laid by this call have no glow and spread two radians to each side.
    AdvanceWingTrailIndex();
    WriteWingTrail(gWingTrails[0][gWingTrailNext], x, y, angle + 2.0, value, 0);
    WriteWingTrail(gWingTrails[1][gWingTrailNext], x, y, angle - 2.0, value, 0);
}

void DecayWingTrails()
{
    for (auto& ring : gWingTrails)
        for (WingTrailEntry& entry : ring)
            if (entry.life != 0) --entry.life;
}

void ResetPlayerShieldSystem()
{
    // Clearing the flag lets ClaimMelee accept Lisette's first request of the stage.
    gShieldForceRam[0] = 0;
    gWingTrailNext = 0;
    gShieldStateTimers[0] = 0;
    // Whole records, not only their lives and the angle: nothing of the last stage is left to differ when a
    // stage is started again (a replay starts from exactly this state).
    for (auto& ring : gWingTrails)
        for (WingTrailEntry& entry : ring) entry = WingTrailEntry{};
    for (BladeTrailPoint& point : gBladeTrail) point = BladeTrailPoint{};
    gMeleeAngle = gMeleeReach = gMeleePrevAngle = gMeleePrevReach = 0.0;
    gMeleeSpin = 0;
    gSwordAttackFrames = 0;
    gMeleeSideMark = 0;
    gPlayerKnockback = KnockbackStep{};
    ResetShields();
    ResetSlashQuads();
}
