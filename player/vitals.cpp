// The player's vitals: the shield value, life and magic. Enemy fire wears the shield by character and attack
// type, and once the shield breaks it wears life; a broken shield comes back after its recovery countdown,
// and life at 0 starts the defeat sequence, which stores the stage result and returns to the title.
#include "player/player_local.h"

#include "fx/effects.h"
#include "services/services.h"
#include "stage/stage.h"
#include "story/story.h"

#include <algorithm>
#include <cmath>
#include <numbers>

int32_t gShield;
int32_t gShieldMax;
int32_t gShieldRecovery;
int32_t gLife;
int32_t gLifeMax;
uint8_t gLifeBarWidth;
int32_t gMagic;
int32_t gMagicMax;
uint8_t gHitStun;
int32_t gHitShake;
int32_t gDefeatTimer;
int32_t gShieldBreakCount;
int8_t gRefillBonus;
uint8_t gNoShieldBleed;
uint8_t gSkipNextIndicator;
int32_t gOverboostDrain = 12;
int32_t gOverboostMagicCap = 20;
int32_t gRefillCount;
int16_t gHitIndicatorFrames[3];

namespace {

// Rows by character: Lisette, Lion, Corona.
constexpr int16_t kShieldMaximum[3] = {600, 900, 1000};
constexpr int16_t kLowShieldThreshold[3] = {500, 800, 900};
constexpr int32_t kOverboostDrain[3] = {12, 7, 8};

// Rows by attack type: bullet, flak, missile, fast bullet, tracer or laser, melee.
constexpr int16_t kBodyDamage[6] = {100, 100, 100, 2, 4, 200};
constexpr int16_t kBaseShieldDamage[6] = {100, 150, 200, 4, 30, 300};
constexpr int16_t kGaugeCharge[6] = {8, 16, 12, 2, 4, 100};

// Percent of the base shield damage a block costs, by character and attack type.
constexpr int8_t kShieldFactor[3][6] = {
    {10, 20, 40, 0, 20, 25},
    {20, 60, 80, 50, 50, 40},
    {20, 60, 80, 50, 50, 20},
};

constexpr int32_t kRecoveryFrames = 421;
constexpr int16_t kIndicatorFrames = 396;
constexpr int kIndicatorBodyHit = HitIndicatorBodyHit;
constexpr int kIndicatorBreak = HitIndicatorBreak;
constexpr int kIndicatorShieldHit = HitIndicatorShieldHit;

// A character byte from a damaged settings file counts as the first character.
int CharacterRow()
{
    return gPlayerCharacter < 3 ? gPlayerCharacter : 0;
}

// Attack types above 5 are never passed; one that came anyway is read as a bullet rather than past a table.
int AttackRow(int attackType)
{
    return attackType >= 0 && attackType < 6 ? attackType : AttackTypeBullet;
}

int GaugeBonus()
{
    return gStageCounters[7];
}

// A fast player (low zoom) takes less, an overboosting one more.
double SpeedFactor()
{
    if (gOverboostLevel != 0) return 2.0 - gBaseZoom;
    return gBaseZoom - GaugeBonus() * 0.003;
}

void PlaySound(SoundHandle sound)
{
    KitPlaySound(sound, SoundPlayTypeBackground, 1);
}

void PutOutHitIndicator(int row)
{
    if (row >= kIndicatorBodyHit && row <= kIndicatorShieldHit) gHitIndicatorFrames[row - kIndicatorBodyHit] = 0;
}

// The burst of a breaking shield, written straight into the next ring slot.
void SpawnShieldBreakBurst(double x, double y)
{
    const int slot = gEffectSlotNext;
    ClearEffectSlot(slot);
    EffectSlot& effect = gEffectSlots[slot];
    effect.effectType = EffectTypeFlash;
    effect.timer = 20;
    effect.scale = 1.0;
    effect.alphaParam = 31;
    effect.worldX = x;
    effect.worldY = y;
    AdvanceEffectSlotRing();
}

// Bound shields part first; a shield that breaks in its second strike no longer rams.
void BreakShieldRecord(int index)
{
    if (gShieldStates[index] == ShieldStateBound) EndShieldBind();
    if (gShieldStates[index] == ShieldStateStrike2) gShieldForceRam[index] = 0;
    ShieldRecord& shield = gShields[index];
    gShieldStates[index] = ShieldStateBroken;
    gShieldTargets[index].x = shield.worldX;
    gShieldTargets[index].y = shield.worldY;
    gShieldRecoil[index].frames = 0;
    gShieldGuarding[index] = 0;
    gShieldShotReady[index] = 0;
    gShieldStateTimers[index] = 1;
    gShieldPush[index] = KnockbackStep{};
}

} // namespace

void UpdateLifeBarWidth()
{
    // Life may stand below 0 (a hit while combat is off), and the bar is a byte: keep it on the gauge.
    const int32_t width = gLifeMax > 0 ? gLife * 140 / gLifeMax : 0;
    gLifeBarWidth = uint8_t(std::clamp(width, 0, 140));
}

void LightHitIndicator(int row)
{
    if (gSkipNextIndicator) {
        gSkipNextIndicator = 0;
        return;
    }
    if (row < kIndicatorBodyHit || row > kIndicatorShieldHit) return;
    gHitIndicatorFrames[row - kIndicatorBodyHit] = kIndicatorFrames;
    // A body hit and a shield hit replace each other.
    if (row == kIndicatorBodyHit) PutOutHitIndicator(kIndicatorShieldHit);
    if (row == kIndicatorShieldHit) PutOutHitIndicator(kIndicatorBodyHit);
}

void DamagePlayerShield(int attackType, double angle)
{
    const int t = AttackRow(attackType);
    const int32_t charge = std::max(1, TruncToInt(kGaugeCharge[t] * 0.75));
    // A ramming shield takes nothing; the blow only charges the gauge.
    if (gShieldHitCircles[0].radius == 70.0) {
        gGaugeCharge = std::min(gGaugeCharge + charge, 1000);
        return;
    }
    gGaugeCharge += charge;
    if (t != AttackTypeFastBullet && gGaugeCharge > 30) SpawnGaugePickup(TakeGaugeChargeAsPickupKind(), angle);
    if (gShieldRecovery > 0) return;

    const int k = kShieldFactor[CharacterRow()][t];
    ApplyShieldDamage(TruncToInt(kBaseShieldDamage[t] * 0.01 * k * SpeedFactor()));
    if (k != 0) gHitStun = 120;
    if (gShield <= 0) BreakPlayerShield();
    else LightHitIndicator(kIndicatorShieldHit);
}

void DamagePlayerLife(int attackType, double x, double y)
{
    const int t = AttackRow(attackType);
    const double away = gPlayer.facing + 3.141592653589793;
    if (gShieldRecovery <= 0) {
        // The standing shield takes the body hit whole, without the character's factor.
        ApplyShieldDamage(TruncToInt(kBaseShieldDamage[t] * SpeedFactor()));
        AddGaugeChargeForHit(t, 1, 0, away);
        gHitStun = 120;
        if (gShield <= 0) {
            BreakPlayerShield();
            return;
        }
        LightHitIndicator(kIndicatorBodyHit);
        SpawnPlayerHitEffect(t, x, y);
        if (t == AttackTypeMissile) gHitShake = 30;
        return;
    }

    gLife -= TruncToInt(kBodyDamage[t] * SpeedFactor());
    AddGaugeChargeForHit(t == AttackTypeFastBullet ? AttackTypeFastBullet : 10, 1, 0, away);
    PlaySound(gSeDamagedHP);
    gHitShake = t == AttackTypeFastBullet ? 4 : 30;
    UpdateLifeBarWidth();
    // Stage 2 cannot be lost: the rescue event takes over.
    if (gStageNumber == 2 && gLife <= 0) {
        gLife = 1;
        gEventRequest = 1;
        gEventId = 21;
    }
    StartPlayerDefeat();
}

void ApplyShieldDamage(int amount)
{
    if (gEnemyFireEnabled == 0) return;
    const int threshold = kLowShieldThreshold[CharacterRow()];
    // A shield maximum of 0 (a stage not loaded) has no share to bleed.
    if (!gNoShieldBleed && gShield < threshold && gShieldMax > 0) {
        const double bleed = (1.0 - double(gShield) / threshold) * (0.3 - GaugeBonus() * 0.002) * gLifeMax *
                             (double(amount) / gShieldMax);
        gLife = std::max(gLife - TruncToInt(bleed), 1);
        UpdateLifeBarWidth();
    }
    gShield -= amount;
}

void BreakPlayerShield()
{
    ++gShieldBreakCount;
    gHitShake = 30;
    gShieldRecovery = kRecoveryFrames;
    LightHitIndicator(kIndicatorBreak);
    SpawnShieldBreakBurst(gPlayer.worldX, gPlayer.worldY);
    PlaySound(gSeExpMid);
    BreakShieldRecord(0);
    ClearShieldStrikeMarks();
    gHitStun = 0;
    gRefillBonus = int8_t(std::max(gRefillBonus - 10, 0));
    RefillShieldGunNow();
    DropHeldItem();
}

void BreakRivalShield(int unit)
{
    SpawnShieldBreakBurst(gShields[1].worldX, gShields[1].worldY);
    PlaySound(gSeExpMid);
    BreakShieldRecord(1);
    if (UnitRecord* body = UnitAt(unit)) body->alive = 0;
    CancelUnitLasers(unit);
}

void RegenerateShield()
{
    if (gShieldRecovery > 0) {
        --gShieldRecovery;
        if (gShieldRecovery % 60 == 0) PlaySound(gSeShieldAlarm);
        // The gauge bonus shortens the wait: the shield stands again while the countdown still runs down.
        if (gShieldRecovery <= GaugeBonus()) {
            gShield = gShieldMax;
            RestoreShield(0);
        }
        return;
    }
    if (gHitStun != 0) --gHitStun;
    else if (gShield < gShieldMax) ++gShield;
}

void RefillShield(int enabled)
{
    if (enabled && !gSurvivalMode) {
        gScore[0] += TruncToInt(gRefillBonus * 20 * GaugeScoreFactor(gGaugeValue));
        ++gRefillCount;
    }
    if (gShield >= gShieldMax) {
        if (enabled && gRefillBonus < 50) ++gRefillBonus;
    } else if (gShieldRecovery <= 0) {
        gShield = std::min(gShield + 10, gShieldMax);
    } else {
        gShieldRecovery = std::max(gShieldRecovery - 10, 1);
    }
}

void RegenerateLife(int enabled)
{
    if (!enabled || gLife >= gLifeMax || gLifeMax <= 0) return;
    const int p = std::clamp(gLife * 100 / gLifeMax, 10, 90);
    // Low life regenerates faster: x3.51 at 10 %, x0.53 at 90 %.
    const double rate = (gGaugePerks[16] * 0.5 + 1.0) * gLifeRegenRate * gLifeMax * 0.005;
    gLife += TruncToInt((5.0 - std::sqrt(p * 2.0) * 0.333) * rate);
    gLife = std::min(gLife, gLifeMax);
    UpdateLifeBarWidth();
}

void UpdateMagic(int slow)
{
    if (gOverboostLevel != 0) {
        gMagic = std::min(gMagic, TruncToInt(gOverboostMagicCap * 0.01 * gMagicMax));
        if (gMagic > 100) {
            gMagic -= gOverboostDrain;
        } else {
            gOverboostLevel = 0;
            gOverboostAnim = 156;
            PlaySound(gSeOBoff);
        }
        return;
    }
    if (gMagic >= gMagicMax) return;
    gMagic += slow ? 8 : 26;
    if (gInvulnerableTicks == 0) gMagic += 12;
    gMagic = std::min(gMagic, gMagicMax);
}

void DrainVitals(int drain, int amount)
{
    if (gShieldRecovery <= 0) {
        if (drain) {
            gHitShake = 4;
            gShield -= amount;
        }
        gHitStun = 90;
        if (gShield <= 0) BreakPlayerShield();
        return;
    }
    if (drain) {
        gHitShake = 4;
        gLife -= amount;
        UpdateLifeBarWidth();
        StartPlayerDefeat();
    }
}

void StartPlayerDefeat()
{
    if (gLife > 0 || gEnemyFireEnabled == 0) return;
    gLifeBarWidth = 0;
    ResetEnemyGunfire();
    ResetWeapons();
    SelfDestructAllMissiles();
    ResetCoinsAndSparkles();

    gOverboostLevel = 0;
    gOverboostAnim = 156;
    PlaySound(gSeOBoff);
    PlaySound(gSeSplashone);
    gHudVisible = 0;

    SpawnEffectType7Explosion(gPlayer.worldX, gPlayer.worldY, 0.0);
    FreeGaugePickups();
    ClearEffectSlotsOfType2();

    gOverboostCharge = 0;
    gOverboostZoom = 0;
    gOverboostOffCooldown = 0;
    gOverboostAnim = 0;
    gOverboostDrain = kOverboostDrain[CharacterRow()];
    gOverboostMagicCap = 20;

    gEnemyFireEnabled = 0;
    gDefeatTimer = 1;
    gPlayerPoseCode = 29;
    if (gBgmCurrent > 0) KitStopSound(gBgmCurrent);
}

void UpdateDefeatSequence(int tick)
{
    if (gDefeatTimer == 0) return;
    // The defeat pose loops over 29..11.
    if (gPlayerPoseCode == 11) gPlayerPoseCode = 29;
    ResetRibbons();
    ResetAllMessageSlots();

    ++gDefeatTimer;
    if (gOverboostAnim != 0) ++gOverboostAnim;
    if (gOverboostZoom != 0) gOverboostZoom = int8_t(std::max(gOverboostZoom - 10, 0));
    gInvulnerableTicks = 2;

    if (gDefeatTimer == 94) {
        gPlayerVisible = 0;
        SpawnEffectType7Explosion(gPlayer.worldX, gPlayer.worldY, 0.0);
        gPlayerFlying = 0;
        return;
    }
    if (gDefeatTimer > 280) {
        gFadeMode = 3;
        StepScreenFade();
        if (gFadeLevel >= 110) gHudVisible = 0;
        if (gFadeLevel > 120) ReturnToTitle(gSceneId);
    }
    if (gPlayerVisible && (tick & 1)) SpawnParticleAtPlayer();
    if (gDefeatTimer == 60) StoreStageFrameCount(gStageFrame, 0, 0);
}

void ResetPlayerVitals()
{
    gShieldMax = gShield = kShieldMaximum[CharacterRow()];
    gHitStun = 0;
    gHitShake = 0;
    gShieldRecovery = 0;
    gMagic = gMagicMax;
    for (int16_t& frames : gHitIndicatorFrames) frames = 0;
    // Idle and guarding where it stands; the idle step takes it to its owner. It is not put onto the anchor:
    // at a stage start the loader has just placed it on the start point while the anchor still holds the
    // last stage's point.
    gShieldStates[0] = ShieldStateIdle;
    gShieldGuarding[0] = 1;
    gShieldShotReady[0] = 1;
    gShieldTargets[0].x = gShields[0].worldX;
    gShieldTargets[0].y = gShields[0].worldY;
    gShieldStateTimers[0] = 0;
    gShieldBusy[0] = 0;
    ResetShieldHistory(0);
}
