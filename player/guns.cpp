// The player's two guns: the shield gun fired from the floating shield and the player gun fired from the
// character. The loadout picks each gun's row of the gun table; every frame the fire control reads the two
// attack actions and the reload action, and each gun keeps its magazine, cooldown and reload.
#include "player/player_local.h"

#include "fx/effects.h"
#include "services/services.h"
#include "stage/stage.h"

#include <algorithm>

uint8_t gGunSpeed[2];
uint8_t gGunDamage[2];
uint8_t gGunInterval[2];
uint8_t gGunMagazine[2];
uint8_t gGunRounds[2];
uint8_t gGunReloadPending[2];
int16_t gGunCooldown[2];
int16_t gGunReloadTime[2];
uint8_t gGunPivotX[2] = {30, 30};
uint8_t gGunPivotY[2] = {2, 2};
uint8_t gGunFalloffStart[2];
uint8_t gGunReloadCue[2] = {1, 1};
SoundHandle gGunFireSound[2];
ImageHandle gGunShotImage[2];
ImageHandle gGunRibbonImage[2];
uint8_t gGunShotSize[2];
int32_t gGunAmmoUnit[2] = {1, 1};
double gAmmoGauges[2];
int8_t gQuickReloads[2];
uint8_t gReloadCuePending[2];
uint8_t gReloadFlash[2];
uint8_t gTriggerLatch[2];
uint8_t gMainGunMode;
uint8_t gEmptySoundCount;
uint8_t gBarrelFlash[2];
uint8_t gBarrelIndex;
uint8_t gShotRingNext;
uint8_t gLayNoTargetFlash;
uint8_t gCursorFar;
uint8_t gCursorFarFrames;
ImageHandle gTrailImages[3] = {-1, -1, -1};
ImageHandle gShot05Images[2] = {-1, -1};
ImageHandle gMissileImages[4] = {-1, -1, -1, -1};
// The enemy missiles fly the same sprites and glow (set with the player's).
ImageHandle gEnemyMissileImages[3] = {-1, -1, -1};
ImageHandle gMissileGlowImage = -1;
ImageHandle gMissileContainerImage = -1;
ImageHandle gMissileFireImages[2] = {-1, -1};
ImageHandle gMissileFire02Images[2] = {-1, -1};

namespace {

// How a row's shot image is found.
enum ShotImageKind : uint8_t {
    ShotImageNone,
    ShotImageFile,        // the whole file
    ShotImageShot05Frame, // a frame of "ji_shot05.png"
    ShotImageMissileCell, // cell 3 of "missile.png", cut for this row alone
};

// One row of the gun table. ribbon: frame of the TRAIL strip, -1 none. holdOff: frames the shield stays off
// guard after a shield-gun shot; cone: the player gun's aim-cone half-angle.
struct GunRow {
    int16_t id;
    uint8_t speed, damage, interval, magazine;
    int16_t reload;
    SoundHandle* sound;
    ShotImageKind imageKind;
    const char* imagePath; // or the frame of ji_shot05
    int8_t imageFrame;
    int8_t ribbon;
    uint8_t size, pivotX, pivotY, falloff, reloadCue;
    uint8_t holdOff;
    double cone;
};

#define SHOT(name) "RES\\gra\\" name

// [character][choice]: the shield gun (slot 0) and the player gun (slot 1).
const GunRow kShieldGuns[3][2] = {
    {{10, 26, 18, 6, 45, 250, &gSeHmg, ShotImageFile, SHOT("ji_shot02.png"), 0, 1, 0, 30, 2, 0, 1, 8, 0.0},
     {11, 14, 12, 20, 6, 350, &gSeGaon, ShotImageShot05Frame, nullptr, 1, -1, 20, 0, 3, 0, 1, 22, 0.0}},
    {{30, 13, 10, 30, 4, 180, &gSeShotgun, ShotImageFile, SHOT("ji_shot04.png"), 0, 0, 0, 30, 2, 0, 1, 32, 0.0},
     {31, 16, 6, 2, 68, 210, &gSeMg, ShotImageFile, SHOT("ji_shot04.png"), 0, -1, 0, 30, 2, 0, 1, 4, 0.0}},
    {{70, 12, 10, 27, 7, 204, &gSeBlackShot, ShotImageMissileCell, nullptr, 3, 2, 12, 4, 8, 0, 1, 29, 0.0},
     {71, 16, 3, 7, 22, 120, &gSeMg, ShotImageFile, SHOT("ji_shot08.png"), 0, -1, 4, 30, 2, 0, 1, 9, 0.0}},
};
const GunRow kPlayerGuns[3][3] = {
    {{0, 36, 30, 26, 1, 38, &gSeRifle, ShotImageFile, SHOT("ji_shot01.png"), 0, 2, 0, 30, 2, 0, 0, 0, 0.22},
     {1, 13, 10, 72, 1, 72, &gSeGaon, ShotImageShot05Frame, nullptr, 0, -1, 18, 0, 3, 0, 0, 0, 0.18},
     {2, 24, 18, 14, 8, 97, &gSeBtlRifle, ShotImageFile, SHOT("ji_shot01.png"), 0, 0, 0, 30, 2, 0, 1, 0, 0.34}},
    {{20, 13, 11, 5, 30, 90, &gSeSmg, ShotImageFile, SHOT("ji_shot03.png"), 0, 0, 0, 30, 2, 0, 1, 0, 0.9},
     {21, 18, 14, 8, 20, 112, &gSeStg, ShotImageFile, SHOT("ji_shot03.png"), 0, 0, 0, 30, 2, 0, 1, 0, 0.55},
     {22, 23, 62, 14, 6, 98, &gSePistle, ShotImageFile, SHOT("ji_shot06.png"), 0, 2, 0, 26, 5, 100, 1, 0, 0.97}},
    {{60, 14, 10, 8, 6, 32, &gSeMg, ShotImageFile, SHOT("ji_shot04.png"), 0, -1, 0, 30, 2, 0, 0, 0, 0.55},
     {62, 14, 8, 24, 2, 170, &gSeShotgun, ShotImageFile, SHOT("ji_shot04.png"), 0, -1, 0, 30, 2, 0, 1, 0, 0.85},
     {63, 0, 20, 28, 180, 340, &gSeFlak, ShotImageNone, nullptr, 0, -1, 0, 30, 2, 0, 0, 0, 0.9}},
};

#undef SHOT

constexpr int kWeaponSpreadShotgun = 62;
constexpr int kWeaponLayLauncher = 63;
constexpr int kLayAmmoUnit = 30;

// Whether slot k's shot image was loaded for it (and so is deleted with it) or borrowed from a strip.
bool gGunOwnsShotImage[2];

bool SurvivalRule()
{
    return gSurvivalMode != 0;
}

bool QuickReloadPerk()
{
    return gGaugePerks[12] != 0;
}

void DeleteImage(ImageHandle& handle)
{
    if (handle > 0) KitDeleteHandle(handle);
    handle = -1;
}

void PlaySound(SoundHandle sound)
{
    KitPlaySound(sound, SoundPlayTypeBackground, 1);
}

uint8_t& ActionCounter(int slot)
{
    return slot == 0 ? gPressAttackShield : gPressAttackPlayer;
}

void LoadShotImage(int slot, const GunRow& row)
{
    gGunOwnsShotImage[slot] = false;
    gGunShotImage[slot] = -1;
    switch (row.imageKind) {
    case ShotImageFile:
        gGunShotImage[slot] = KitLoadImage(row.imagePath);
        gGunOwnsShotImage[slot] = true;
        break;
    case ShotImageShot05Frame:
        gGunShotImage[slot] = gShot05Images[row.imageFrame];
        break;
    case ShotImageMissileCell: {
        ImageHandle cells[4] = {-1, -1, -1, -1};
        if (KitLoadImageStrip("RES\\gra\\missile.png", 4, 2, 2, 28, 16, cells) == 0) {
            for (int k = 0; k < 4; ++k)
                if (k != row.imageFrame) DeleteImage(cells[k]);
            gGunShotImage[slot] = cells[row.imageFrame];
            gGunOwnsShotImage[slot] = true;
        }
        break;
    }
    case ShotImageNone: break;
    }
}

void FillSlot(int slot, const GunRow& row)
{
    gGunSpeed[slot] = row.speed;
    gGunDamage[slot] = row.damage;
    gGunInterval[slot] = row.interval;
    gGunMagazine[slot] = row.magazine;
    gGunReloadTime[slot] = row.reload;
    gGunFireSound[slot] = *row.sound;
    LoadShotImage(slot, row);
    gGunRibbonImage[slot] = row.ribbon >= 0 ? gTrailImages[row.ribbon] : 0;
    gGunShotSize[slot] = row.size;
    gGunPivotX[slot] = row.pivotX;
    gGunPivotY[slot] = row.pivotY;
    gGunFalloffStart[slot] = row.falloff;
    gGunReloadCue[slot] = row.reloadCue;
}

// Drops the magazine after a volley was launched on this trigger: the gun then waits for a full reload.
void DropMagazineForVolley(int slot)
{
    if (SurvivalRule()) {
        const int kept = gGunRounds[slot] - std::max(1, int(gGunRounds[slot] * 0.5));
        gAmmoGauges[slot] = std::max(0.0, gAmmoGauges[slot] + kept);
    }
    gGunRounds[slot] = 1;
    ConsumeRounds(slot, 1);
    if (gPlayerCharacter != PlayerCharacterCorona) gGunCooldown[slot] = int16_t(int(gGunCooldown[slot] * 1.4));
    if (gGaugePerks[14] != 0) gGunCooldown[slot] = std::max<int16_t>(gGunCooldown[slot], 180);
    gEmptySoundCount = 0;
}

void ReloadByHand(int slot)
{
    const uint8_t rounds = gGunRounds[slot];
    if (rounds == 0 || rounds == gGunMagazine[slot]) return;
    if (!(gAmmoGauges[slot] > 0.0 || !SurvivalRule())) return;
    // A quick reload left over is discarded: its magazine goes back to the gauge.
    if (gQuickReloads[slot] > 0) AddToAmmoGauge(slot, gGunMagazine[slot]);
    AddToAmmoGauge(slot, rounds);
    gQuickReloads[slot] = 0;
    gGunRounds[slot] = 1;
    ConsumeRounds(slot, 1);
    gGunCooldown[slot] = int16_t(int(gGunCooldown[slot] * 0.75));
}

void UpdateCursorFar()
{
    const double d = PointDistance(gMouseX, gMouseY, ZoomScreenX(gPlayer.screenX), ZoomScreenY(gPlayer.screenY));
    const uint8_t far = d >= 70.0 * gCameraZoom ? 1 : 0;
    if (far != gCursorFar) {
        gCursorFar = far;
        gCursorFarFrames = 0;
    } else if (gCursorFarFrames < 10) {
        ++gCursorFarFrames;
    }
}

// The shield gun is forced (it throws the held item) while an item is held; the sword only once its event
// has run 150 frames.
int ShieldGunForced()
{
    if (gHeldItem.alive == 0) return 0;
    if (gHeldItem.behaviourType == HeldItemKindSword) return gSwordEventFrames > 150 ? 1 : 0;
    return 1;
}

void FireShieldGun()
{
    switch (gPlayerCharacter) {
    case PlayerCharacterLion:
        if (std::min<int>(gShieldShotChoice[1], 1) == 1) FireFourBarrelShieldGun();
        else FireShieldShotgun();
        break;
    case PlayerCharacterCorona: FireSingleShieldShot(); break;
    default: FireTwinBarrelShieldGun(); break;
    }
}

} // namespace

int WeaponIdFor(int character, int slot, int choice)
{
    if (character < 0 || character > 2 || choice < 0) return -1;
    if (slot == 0 && choice < 2) return kShieldGuns[character][choice].id;
    if (slot == 1 && choice < 3) return kPlayerGuns[character][choice].id;
    return -1;
}

int MeleeWeaponIdFor(int choice)
{
    return choice >= 0 && choice <= 2 ? 300 + choice : -1;
}

void ConfigureGuns()
{
    gMainGunMode = 0;
    gShieldReleaseFrames = 0;
    for (int slot = 0; slot < 2; ++slot) {
        gGunShotSize[slot] = 0;
        if (gGunOwnsShotImage[slot]) DeleteImage(gGunShotImage[slot]);
        gGunOwnsShotImage[slot] = false;
        gGunShotImage[slot] = -1;
        gGunPivotX[slot] = 30;
        gGunPivotY[slot] = 2;
        gGunReloadCue[slot] = 1;
        gGunFalloffStart[slot] = 0;
        gGunAmmoUnit[slot] = 1;
        gAmmoGauges[slot] = 0.0;
    }
    // The ammunition popups start afresh with the guns, and so does the gauge frame's tick, so that a stage
    // plays the same whatever ran before it.
    ResetAmmoPopups();
    DeleteImage(gShot05Images[0]);
    DeleteImage(gShot05Images[1]);
    KitLoadImageStrip("RES\\gra\\ji_shot05.png", 2, 2, 1, 9, 6, gShot05Images);

    const int character = gPlayerCharacter;
    if (character <= 2) {
        // A choice byte from a damaged settings file or replay header is held to the table's last row, so
        // no gun is left without its numbers (a damage of 0 would divide by zero below).
        const int shieldChoice = std::min<int>(gShieldShotChoice[character], 1);
        const int mainChoice = std::min<int>(gMainShotChoice[character], 2);
        const GunRow& shield = kShieldGuns[character][shieldChoice];
        const GunRow& main = kPlayerGuns[character][mainChoice];
        FillSlot(0, shield);
        gShieldReleaseFrames = shield.holdOff;
        FillSlot(1, main);
        gAimConeHalfAngle = main.cone;
        gAimConePercent = TruncToInt(main.cone * 100.0);
        if (main.id == kWeaponSpreadShotgun) gMainGunMode = 1;
        if (main.id == kWeaponLayLauncher) {
            gMainGunMode = 2;
            gGunAmmoUnit[1] = kLayAmmoUnit;
        }
    }
    // A gun without damage gets no spare rounds rather than a division by zero.
    for (int slot = 0; slot < 2; ++slot) gAmmoGauges[slot] = gGunDamage[slot] >= 1 ? 60 / gGunDamage[slot] : 0;
}

void LoadWeaponImages(int load)
{
    if (load == 1) {
        for (ImageHandle& h : gTrailImages) DeleteImage(h);
        KitLoadImageStrip("RES\\gra\\player\\TRAIL.png", 3, 3, 1, 16, 20, gTrailImages);
        ConfigureGuns();
        ImageHandle cells[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
        for (ImageHandle& h : gMissileImages) DeleteImage(h);
        if (KitLoadImageStrip("RES\\gra\\missile.png", 8, 2, 4, 28, 16, cells) == 0) {
            constexpr int kCells[4] = {0, 6, 2, 3};
            for (int k = 0; k < 4; ++k) {
                gMissileImages[k] = cells[kCells[k]];
                cells[kCells[k]] = -1;
            }
            for (ImageHandle& h : cells) DeleteImage(h);
        }
        DeleteImage(gMissileContainerImage);
        gMissileContainerImage = KitLoadImage("RES\\gra\\missileContnair.png");
        for (ImageHandle& h : gMissileFireImages) DeleteImage(h);
        for (ImageHandle& h : gMissileFire02Images) DeleteImage(h);
        KitLoadImageStrip("RES\\gra\\missileFire.png", 2, 2, 1, 96, 96, gMissileFireImages);
        KitLoadImageStrip("RES\\gra\\missileFire02.png", 2, 2, 1, 96, 96, gMissileFire02Images);
        // The enemy missiles fly the same sprites and glow.
        gEnemyMissileImages[0] = gMissileImages[0];
        gEnemyMissileImages[1] = gMissileContainerImage;
        gEnemyMissileImages[2] = gMissileImages[1];
        gMissileGlowImage = gMissileFireImages[1];
    }
    for (int slot = 0; slot < 2; ++slot) {
        gGunCooldown[slot] = 0;
        gGunRounds[slot] = gGunMagazine[slot];
        gGunReloadPending[slot] = 0;
        gQuickReloads[slot] = 0;
        gReloadFlash[slot] = 0;
        // A cue left pending by the last stage would sound at this stage's first reload and make a replay
        // play differently from the stage it recorded.
        gReloadCuePending[slot] = 0;
    }
}

void UpdateGunFire()
{
    for (int slot = 0; slot < 2; ++slot)
        if (gTriggerLatch[slot] == 1 && ActionCounter(slot) == 0) gTriggerLatch[slot] = 0;
    gEmptySoundCount = 0;
    UpdateCursorFar();
    for (int16_t& cooldown : gGunCooldown)
        if (cooldown > 0) --cooldown;

    if (gPressReload == 1 && gPressAttackPlayer == 0 && gPressAttackShield == 0) {
        ReloadByHand(0);
        ReloadByHand(1);
    }
    FinishReload(0);
    FinishReload(1);
    UpdatePlayerFlareAbility();

    switch (gPressAttackPlayer) {
    case 0:
        if (gPlayerMoveState == 88) AdvanceMeleeCombo();
        break;
    case 1:
        // A press with the cursor near the player swings the melee weapon instead.
        if (gCursorFar == 0) {
            AdvanceMeleeCombo();
            break;
        }
        [[fallthrough]];
    default:
        if (gCursorFar == 1 && gPlayerMoveState <= 0 && gPlayerPoseCode < 6 && gGunCooldown[1] <= 0)
            TryFireGun(1, 0);
        break;
    }

    if (gPressAttackShield != 0 && gShieldShotReady[0] == 1 && gGunCooldown[0] == 0)
        TryFireGun(0, ShieldGunForced());

    if (gPressShieldBash == 1) LaunchPlayerShield();

    if (gEmptySoundCount != 0) PlaySound(gSeEmptyAmmo);
}

void TryFireGun(int slot, int forced)
{
    if (slot < 0 || slot > 1) return;
    if (gGunReloadPending[slot] && !forced) return;

    const int offer = FirePlayerMissile(slot);
    if (offer < 0) {
        RefuseMissiles();
        return;
    }
    if (offer > 0) {
        DropMagazineForVolley(slot);
        return;
    }

    gGunCooldown[slot] = gGunInterval[slot];
    gLockOnDelay += gGunInterval[slot] * 1.1;

    if (forced && slot == 0) {
        ReleaseShield(0);
        gShieldReleaseHold[0] = 60;
        gShieldPush[0].frames = 80;
        gGunCooldown[0] = 60;
        ThrowHeldItemAsShot();
        return;
    }
    // A pull on an empty magazine with no reload to wait for (the survival gauge ran dry) clicks: taking a
    // round here would wrap the count round to a full belt.
    if (gGunRounds[slot] == 0) {
        ++gEmptySoundCount;
        return;
    }
    if (gCameraFollowUnit == -1 && SurvivalRule()) return;

    if (slot == 1) {
        gSwordAttackFrames = 0;
        if (gGunSpeed[1] > 20) {
            FireFastMainPair();
        } else if (gMainGunMode == 1) {
            FireSpreadShotgun();
        } else if (gMainGunMode == 2) {
            FireLayRound();
            return;
        } else {
            FireSingleMainShot();
        }
    } else {
        FireShieldGun();
    }
    PlaySound(gGunFireSound[slot]);
}

void ConsumeRounds(int slot, int n)
{
    if (slot < 0 || slot > 1) return;
    // Never below an empty magazine.
    gGunRounds[slot] = uint8_t(std::max(gGunRounds[slot] - n, 0));
    if (gGunRounds[slot] != 0) return;
    gGunReloadPending[slot] = 1;
    if (gQuickReloads[slot] > 0) {
        gGunCooldown[slot] = gGunInterval[slot];
    } else {
        gGunCooldown[slot] = gGunReloadTime[slot];
        gEmptySoundCount = uint8_t(gEmptySoundCount + gGunReloadCue[slot]);
        gReloadCuePending[slot] = 1;
    }
    if (QuickReloadPerk() && gGunMagazine[slot] > 3) --gQuickReloads[slot];
    else gQuickReloads[slot] = 0;
}

void FinishReload(int slot)
{
    if (slot < 0 || slot > 1) return;
    if (!gGunReloadPending[slot] || gGunCooldown[slot] > 0) return;
    gGunReloadPending[slot] = 0;
    if (!SurvivalRule()) {
        gGunRounds[slot] = gGunMagazine[slot];
    } else {
        const int g = int(gAmmoGauges[slot]);
        if (g > gGunMagazine[slot]) {
            gGunRounds[slot] = gGunMagazine[slot];
            gAmmoGauges[slot] -= gGunMagazine[slot];
        } else {
            gGunRounds[slot] = uint8_t(std::max(g, 0));
            gAmmoGauges[slot] = 0.0;
        }
    }
    if (QuickReloadPerk() && gQuickReloads[slot] < 0) gQuickReloads[slot] = 1;
    if (gGunReloadCue[slot] && gReloadCuePending[slot]) {
        PlaySound(gSeAmmoOk);
        gReloadFlash[slot] = 12;
        // Played once per reload: the next reload without the cue must not play it again.
        gReloadCuePending[slot] = 0;
    }
}

int AddToAmmoGauge(int slot, int amount)
{
    if (slot < 0 || slot > 1) return 0;
    if (SurvivalRule()) gAmmoGauges[slot] = std::max(0.0, gAmmoGauges[slot] + amount);
    return int(gAmmoGauges[slot]);
}

void RefillShieldGunNow()
{
    if (!SurvivalRule()) {
        gGunRounds[0] = gGunMagazine[0];
    } else {
        const int g = int(gAmmoGauges[0]);
        if (g <= 0) return;
        if (g < gGunMagazine[0]) {
            gGunRounds[0] = uint8_t(g);
            gAmmoGauges[0] = 0.0;
        } else {
            gAmmoGauges[0] = std::max(0.0, gAmmoGauges[0] - gGunRounds[0]);
            gGunRounds[0] = gGunMagazine[0];
        }
    }
    gGunReloadPending[0] = 0;
    gGunCooldown[0] = 0;
    if (QuickReloadPerk() && gGunMagazine[0] > 3) gQuickReloads[0] = 1;
}

void UpdateWeapons()
{
    RefillMissilePower();
    UpdateShotRibbons();
    if (gMainGunMode == 2) {
        if (gLayNoTargetFlash > 0) --gLayNoTargetFlash;
        // One unit per six frames, and only while the launcher is not cooling from a shot.
        if (gGunRounds[1] < gGunMagazine[1] && gGunCooldown[1] < 2 && gSixFrameTick == 0) ++gGunRounds[1];
    }
    MovePlayerShots();
}

void ResetWeapons()
{
    for (int i = 0; i < kPlayerShotCount; ++i) RemoveShot(i);
    ResetShotRibbons();
    gShotRingNext = 0;
    gBarrelIndex = 0;
    for (uint8_t& flash : gBarrelFlash) flash = 0; // the ammunition panel's barrel flashes start dark
    gCursorFar = gCursorFarFrames = 0;
    // The lock-on list, missile power, the player's missiles and the interception beam.
    ClearLockOnList();
    gLockOnDelay = 0.0;
    for (LockMark& mark : gLockMarks) mark = LockMark{};
    gLockMarkNext = 0;
    // The lock reticles' fade starts from nothing at every stage, not only when the images are loaded, so a
    // replay draws as the stage it recorded.
    gLockOnMeter = 0;
    gVolleyItemCode = -1;
    gVolleyRatio[0] = gVolleyRatio[1] = 0.0;
    gMissilePower = 42.0;
    gMissilePowerEmpty = 0;
    gMissilePowerDelay = 0;
    gPowerFlash = 0;
    ResetPlayerMissiles();
    gInterceptCharges = 6;
    gInterceptMaxCharges = 6;
    gInterceptBeamTimer = 0;
    gInterceptHover = 0;
    gInterceptChargeTimer = 0;
    gInterceptCooldown = 0;
    gInterceptTarget = -1;
    gInterceptLockout = 0;
    // The beam's points too: a stage must not start with the last stage's beam in its state.
    for (int k = 0; k < 2; ++k)
        gInterceptBeamHead[k] = gInterceptBeamTail[k] = gInterceptBeamStep[k] = gInterceptMuzzle[k] = 0.0;
}
