// The survival rule's spare rounds and the weapon panel of the HUD. Outside Survival mode a reload always fills
// the magazine; under the survival rule every reload draws on a spare gauge that only collected coins refill,
// shown by two gauge boxes with "+n" popups. The weapon panel at the left edge shows each gun in its own style:
// its outline, one picture per round left, the reload and quick-reload marks, the held-item cover and, while the
// cursor is near the character, the melee icon. The icon routines also paint the loadout screen's buttons.
#include "player/player_local.h"

#include "services/services.h"
#include "stage/stage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

int8_t gAmmoPopupTimer[2];
double gAmmoPopupValue[2];
double gAmmoPopupRise[2];
int32_t gAmmoGaugeTick;

ImageHandle gAmmoRifleImages[2] = {-1, -1};
ImageHandle gAmmoGrenadeFrameImage = -1;
ImageHandle gAmmoGrenadeImage = -1;
ImageHandle gAmmoHmgFrameImages[2] = {-1, -1};
ImageHandle gAmmoHmgRoundImage = -1;
ImageHandle gAmmoHmgLinkImage = -1;
ImageHandle gAmmoFlakFrameImages[2] = {-1, -1};
ImageHandle gAmmoFlakImage = -1;
ImageHandle gAmmoMgFrameImages[2] = {-1, -1};
ImageHandle gAmmoShotFrameImages[2] = {-1, -1};
ImageHandle gMeleeIconImages[3] = {-1, -1, -1};
ImageHandle gMeleeIcon03Images[2] = {-1, -1};
ImageHandle gShotBarImages[7] = {-1, -1, -1, -1, -1, -1, -1};
ImageHandle gShotLabelImages[14] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
ImageHandle gShotLabel02Images[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
ImageHandle gMeleeLabelImages[3] = {-1, -1, -1};
ImageHandle gPartnerLabelImages[2] = {-1, -1};
ImageHandle gSelectFrameImages[3] = {-1, -1, -1};

namespace {

ImageHandle gReloadImage = -1;       // "Bullet_reload": over a frame while its gun reloads
ImageHandle gSmgReloadImage = -1;
ImageHandle gSmgFrameImage = -1;     // "Bullet_smg2", also the StG's frame
ImageHandle gSmgRoundImage = -1;     // "Bullet_smg1"
ImageHandle gShotReloadImage = -1;
ImageHandle gShellImage = -1;        // "Bullet_shot1": the shotguns' shells
ImageHandle gBtlFrameImage = -1;
ImageHandle gBtlRoundImage = -1;
ImageHandle gStgRoundImage = -1;
ImageHandle gPythonFrameImage = -1;
ImageHandle gPythonCylinderImage = -1;
ImageHandle gPythonRoundImage = -1;
ImageHandle gVulcanFrameImage = -1;
ImageHandle gVulcanRoundImage = -1;  // "Bullet_HBTN"
ImageHandle gSawedOffFrameImage = -1;
ImageHandle gLayFrameImage = -1;
ImageHandle gLayBarImage = -1;
ImageHandle gDgdRoundImage = -1;
ImageHandle gPopRoundImage = -1;

// The painters stand this far right of the panel's x, so that the quick-reload marks left of them stay on
// screen and the widest outline (58 px) still ends inside the side panel.
constexpr int kPainterInset = 32;
constexpr int kShieldGunRowY = 460; // below the panel's y (the HUD's shake offset)
constexpr int kPlayerGunRowY = 510; // fixed: the player gun's row does not shake vertically

constexpr int kLayBarUnits = 30;

const uint32_t kGaugeDark = KitPackColor(0, 90, 0);
const uint32_t kGaugeBright = KitPackColor(0, 255, 0);

void SetBlendOff()
{
    KitSetDrawBlendMode(BlendModeNone, 0);
}

// Which gun the slot carries, by the character and its choices (a damaged choice byte is held to the last
// row, as the gun set-up holds it).
int SlotWeaponId(int slot)
{
    const int c = gPlayerCharacter;
    if (c < 0 || c > 2) return -1;
    if (slot == kGunSlotShield) return WeaponIdFor(c, kGunSlotShield, std::min<int>(gShieldShotChoice[c], 1));
    return WeaponIdFor(c, kGunSlotMain, std::min<int>(gMainShotChoice[c], 2));
}

// The quick reloads left: two columns of 19 short lines left of the outline.
void DrawQuickReloadMarks(int slot, int x, int y)
{
    if (gQuickReloads[slot] <= 0) return;
    for (int column : {x - 22, x - 28})
        for (int i = 0; i < 19; ++i) KitDrawLine(column, y + 4 + 2 * i, column + 4, y + 4 + 2 * i, kGaugeBright);
}

// The rounds left as one or two small digits, subtracted from what lies beneath.
void DrawRoundsFigure(int rounds, int x, int y)
{
    KitSetDrawBlendMode(BlendModeSubtract, 255);
    DrawDigits2(std::clamp(rounds, 0, 99), x, y);
    SetBlendOff();
}

// The HUD wrapper of an icon routine: the reload picture while the slot reloads and the quick-reload marks.
void DrawPanelMarks(int slot, int x, int y, ImageHandle reloadImage)
{
    if (gGunReloadPending[slot]) KitDrawImage(x, y, reloadImage, 1);
    DrawQuickReloadMarks(slot, x, y);
}

void DrawShells(int x, int y, int count)
{
    for (int i = 0; i < std::min(count, 4); ++i) KitDrawImage(x + 3 + 10 * i, y + 12, gShellImage, 1);
}

void DrawWeaponPainter(int weaponId, int x, int y)
{
    switch (weaponId) {
    case 0: DrawAmmoIconsRifle(x, y); break;
    case 1: DrawAmmoIconsGre(x, y); break;
    case 2: DrawAmmoPanelBtl(x, y); break;
    case 10: DrawAmmoIconsHmg(x, y); break;
    case 11: DrawAmmoIconsFlak(x, y); break;
    case 20: DrawAmmoPanelSmg(x, y); break;
    case 21: DrawAmmoPanelStg(x, y); break;
    case 22: DrawAmmoPanelRevolver(x, y); break;
    case 30: DrawAmmoPanelShot(x, y); break;
    case 31: DrawAmmoIconsMg(x, y); break;
    case 60: DrawAmmoPanelVulcan(x, y); break;
    case 62: DrawAmmoPanelSawedOff(x, y); break;
    case 63: DrawAmmoPanelLay(x, y); break;
    case 70: DrawAmmoPanelDgd(x, y); break;
    case 71: DrawAmmoPanelPop(x, y); break;
    default: break; // no gun in this slot
    }
}

// One popup of the gauge boxes; slot 1 runs mirrored in sign.
void StepAndDrawAmmoPopup(int slot, bool advance)
{
    if (gAmmoPopupTimer[slot] <= 0) return;
    const double sign = slot == 0 ? 1.0 : -1.0;
    if (advance) {
        --gAmmoPopupTimer[slot];
        double& rise = gAmmoPopupRise[slot];
        rise -= 1.5 * sign;
        if (gAmmoPopupTimer[slot] < 110) rise += 1.3 * sign;
        if (gAmmoPopupTimer[slot] < 20) rise -= 1.0 * sign;
    }
    if (!(gAmmoPopupValue[slot] > 1.0)) return;
    const int timer = gAmmoPopupTimer[slot];
    if (timer < 20) KitSetDrawBlendMode(BlendModeAlpha, TruncToInt(timer * 12.5));
    char text[16];
    std::snprintf(text, sizeof text, "+%2d", TruncToInt(gAmmoPopupValue[slot]));
    const int x = slot == 0 ? 749 : 729;
    const int y = TruncToInt((slot == 0 ? 454 : 534) + gAmmoPopupRise[slot]);
    KitDrawScaledText(x, y, 0.54, 0.48, text, KitPackColor(160, 255, 160), gMenuFont20);
    SetBlendOff();
}

// The gauge box's frame, the tick running round it, the spare and the loaded count.
void DrawAmmoGaugeBox(int slot, int x, int y)
{
    KitDrawBox(x - 4, y - 14, x + 68, y + 22, kGaugeDark, 0);
    KitDrawBox(x - 5, y - 15, x + 69, y + 23, kGaugeDark, 0);
    const int p = gAmmoGaugeTick % 216;
    if (p < 72) KitDrawLine(x - 4 + p, y - 14, x + 4 + p, y - 14, kGaugeBright);
    else if (p < 108) KitDrawLine(x + 68, y - 14 + (p - 72), x + 68, y - 6 + (p - 72), kGaugeBright);
    else if (p < 180) KitDrawLine(x + 68 - (p - 108), y + 22, x + 60 - (p - 108), y + 22, kGaugeBright);
    else KitDrawLine(x - 4, y + 22 - (p - 180), x - 4, y + 14 - (p - 180), kGaugeBright);

    const int unit = std::max<int32_t>(gGunAmmoUnit[slot], 1);
    char text[16];
    std::snprintf(text, sizeof text, "%3d", int(gAmmoGauges[slot]) / unit);
    KitDrawScaledText(x + 29, y - 2, 0.54, 0.48, text, KitPackColor(0, 0, 0), gMenuFont20);
    KitDrawScaledText(x + 28, y - 3, 0.54, 0.48, text, kGaugeBright, gMenuFont20);
    std::snprintf(text, sizeof text, "%3d", gGunRounds[slot] / unit);
    KitDrawScaledText(x - 10, y - 11, 0.45, 0.4, text, kGaugeBright, gMenuFont20);
    KitDrawBox(x + 20, y - 6, x + 28, y + 14, KitPackColor(155, 155, 155), 0);
}

} // namespace

// ---- the survival rule's refill and gauges -------------------------------------------------------------------

void ResetAmmoPopups()
{
    for (int slot = 0; slot < 2; ++slot) {
        gAmmoPopupTimer[slot] = 0;
        gAmmoPopupValue[slot] = 0.0;
        gAmmoPopupRise[slot] = 0.0;
    }
    gAmmoGaugeTick = 0;
}

void RefillAmmoFromPickup()
{
    for (int slot = 0; slot < 2; ++slot) {
        // A slot without a gun has no damage to divide by, and nothing to refill.
        if (gGunDamage[slot] == 0) continue;
        double amount = std::max(1.0, double(gGunAmmoUnit[slot]) * 20.0 / gGunDamage[slot]);
        if (gPlayerCharacter == 0) amount *= 0.75;
        if (gSurvivalMode != 0) gAmmoGauges[slot] = std::max(0.0, gAmmoGauges[slot] + amount);
        if (gAmmoPopupTimer[slot] > 20) {
            gAmmoPopupValue[slot] = std::min(gAmmoPopupValue[slot] + amount, 99.0);
        } else {
            gAmmoPopupValue[slot] = amount;
            gAmmoPopupTimer[slot] = 120;
            gAmmoPopupRise[slot] = 0.0;
        }
    }
}

void DrawAmmoGauges()
{
    if (gSurvivalMode == 0) return;
    // The boxes stand beside the play area, outside the HUD's clip.
    KitSetClipRect(0, 0, 800, 600);
    // A paused frame shows the gauges as they stand.
    const bool advance = gPaused == 0;
    StepAndDrawAmmoPopup(0, advance);
    StepAndDrawAmmoPopup(1, advance);
    if (advance) gAmmoGaugeTick = (gAmmoGaugeTick + 1) % 216;
    DrawAmmoGaugeBox(0, 720, 480);
    DrawAmmoGaugeBox(1, 706, 530);
}

// ---- the weapon panel -----------------------------------------------------------------------------------------

void DrawReloadFlashRings(int slot, int x, int y)
{
    if (slot < 0 || slot > 1 || gReloadFlash[slot] == 0) return;
    if (gPaused == 0) --gReloadFlash[slot];
    const int flash = gReloadFlash[slot];
    const int cx = x + kPainterInset + 29;
    const int cy = y + 22;
    KitSetDrawBlendMode(BlendModeAdd, flash * 14);
    for (int k = 0; k < 8; ++k) {
        const int radius = 80 - 3 * flash - k;
        if (radius <= 0) break;
        KitDrawCircle(cx, cy, radius, KitPackColor(0, 255 - 30 * k, 0), 0);
    }
    SetBlendOff();
}

void DrawHeldItemCover(int x, int y)
{
    if (gHeldItem.alive == 0) return;
    KitSetDrawBlendMode(BlendModeAlpha, 128);
    KitDrawBox(x, y, x + 58, y + 44, KitPackColor(255, 255, 255), 1);
    SetBlendOff();
    KitDrawLine(x, y + 44, x + 58, y, KitPackColor(255, 255, 255));
    KitDrawLine(x, y + 45, x + 58, y + 1, KitPackColor(0, 0, 0));
}

void DrawMeleeFrame(int x, int y)
{
    // Bright while a melee step runs, dimming as it ends.
    const int alpha = 60 + std::clamp<int>(gSwordAttackFrames, 0, 30) * 6;
    KitSetDrawBlendMode(BlendModeAdd, alpha);
    KitDrawBox(x - 2, y - 2, x + 50, y + 50, kGaugeBright, 0);
    KitDrawBox(x - 4, y - 4, x + 52, y + 52, kGaugeDark, 0);
    SetBlendOff();
}

int DrawWeaponAmmoPanel(int x, int y)
{
    KitSetClipRect(0, 0, 800, 600);
    DrawReloadFlashRings(1, x, kPlayerGunRowY);
    DrawReloadFlashRings(0, x, y + kShieldGunRowY);

    const int px = x + kPainterInset;
    if (gShieldRecovery > 0) KitSetDrawBright(255, 0, 0);
    DrawWeaponPainter(SlotWeaponId(0), px, y + kShieldGunRowY);
    KitSetDrawBright(255, 255, 255);
    if (gPlayerCharacter == 0) DrawHeldItemCover(px, y + kShieldGunRowY);

    if (gCursorFar == 1) {
        DrawWeaponPainter(SlotWeaponId(1), px, kPlayerGunRowY);
    } else if (gPlayerCharacter <= 2) {
        const ImageHandle icon = gPlayerCharacter == 2 ? gMeleeIcon03Images[1] : gMeleeIconImages[gPlayerCharacter];
        KitDrawImage(px, kPlayerGunRowY, icon, 1);
        DrawMeleeFrame(px, kPlayerGunRowY);
    }
    // The magic regenerates slowly while a gun reloads.
    return gGunReloadPending[0] != 0 || gGunReloadPending[1] != 0 ? 1 : 0;
}

// ---- painters drawing directly ----------------------------------------------------------------------------------

void DrawAmmoIconsHmg(int x, int y)
{
    DrawQuickReloadMarks(0, x, y);
    const int rounds = gGunRounds[0];
    const int cooldown = std::max<int>(gGunCooldown[0], 0);
    if (gGunReloadPending[0]) {
        KitDrawImage(x, y + 1, gAmmoHmgFrameImages[1], 1);
        KitDrawImage(x, y + 11, gReloadImage, 1);
    } else {
        KitDrawImage(x, y + 1, gAmmoHmgFrameImages[0], 1);
        if (gPaused == 0)
            for (uint8_t& flash : gBarrelFlash)
                if (flash > 0) --flash;
        if (rounds > 6) {
            if (cooldown > 0) KitDrawImagePart(x + 2, y + 36, cooldown * 12, 0, 50, 10, gAmmoHmgRoundImage, 1);
            else KitDrawImage(x, y + 36, gAmmoHmgRoundImage, 1);
            const int links = std::min(rounds - 7, 19);
            for (int i = 0; i < links; ++i) KitDrawImage(x - 10, y + 40 - 2 * i, gAmmoHmgLinkImage, 1);
            for (int i = 0; i < rounds - 26; ++i) KitDrawImage(x - 16, y + 4 + 2 * i, gAmmoHmgLinkImage, 1);
        }
        KitSetClipRect(x, y, 800, y + 45);
        for (int i = 0; i < std::min(rounds, 6); ++i) KitDrawImage(x, y + 6 * i + cooldown, gAmmoHmgRoundImage, 1);
        KitSetClipRect(0, 0, 800, 600);
    }
    DrawRoundsFigure(rounds, x + 52, y + 2);
}

void DrawAmmoIconsFlak(int x, int y)
{
    DrawQuickReloadMarks(0, x, y);
    if (gGunReloadPending[0]) {
        KitDrawImage(x, y, gAmmoFlakFrameImages[1], 1);
        KitDrawImage(x, y + 11, gReloadImage, 1);
    } else {
        KitDrawImage(x, y, gAmmoFlakFrameImages[0], 1);
        constexpr int kPlace[3][2] = {{2, 2}, {2, 13}, {9, 24}};
        for (int k = 0; k < std::min<int>(gGunRounds[0], 6); ++k)
            KitDrawImage(x + 27 * (k / 3) + kPlace[k % 3][0], y + kPlace[k % 3][1], gAmmoFlakImage, 1);
    }
    // The muzzle flash of the barrel that fired last, on its side of the outline.
    const int side = gBarrelIndex == 0 ? 1 : 0;
    const int flash = gBarrelFlash[side];
    if (flash > 0) {
        KitSetDrawBlendMode(BlendModeAdd, std::min(flash * 20, 255));
        KitDrawCircle(x + (side == 0 ? 14 : 48), y + 40, 4, KitPackColor(255, 220, 120), 1);
        SetBlendOff();
    }
    if (gPaused == 0)
        for (uint8_t& f : gBarrelFlash)
            if (f > 0) --f;
    DrawRoundsFigure(gGunRounds[0], x + 56, y + 2);
}

void DrawAmmoIconsRifle(int x, int y)
{
    KitDrawImage(x, y, gAmmoRifleImages[1], 1);
    if (gGunRounds[1] > 0) KitDrawImage(x, y, gAmmoRifleImages[0], 1);
    DrawPanelMarks(1, x, y, gReloadImage);
}

void DrawAmmoIconsGre(int x, int y)
{
    KitDrawImage(x, y, gAmmoGrenadeFrameImage, 1);
    if (gGunRounds[1] > 0) KitDrawImage(x + 3, y + 2, gAmmoGrenadeImage, 1);
    DrawPanelMarks(1, x, y, gReloadImage);
}

// The four-barrel gun's belt: one link per round in four columns of 17.
void DrawAmmoIconsMg(int x, int y)
{
    DrawQuickReloadMarks(0, x, y);
    const int reloading = gGunReloadPending[0] ? 1 : 0;
    KitDrawImage(x + 31, y + 1, gAmmoMgFrameImages[reloading], 1);
    KitDrawImage(x, y, gAmmoShotFrameImages[reloading], 1);
    if (reloading) {
        KitDrawImage(x, y, gShotReloadImage, 1);
    } else {
        for (int k = 0; k < std::min<int>(gGunRounds[0], 68); ++k)
            KitDrawImage(x + 7 * (k / 17) + 3, y + 2 * (k % 17) + 3, gAmmoHmgLinkImage, 1);
    }
    DrawRoundsFigure(gGunRounds[0], x + 52, y + 2);
}

// ---- icon routines (shared with the loadout) and their HUD wrappers -----------------------------------------

// (stepX, stepY) moves the whole row: the recoil of the last shot.
void DrawAmmoIconsBtl(int x, int y, int count, int stepX, int stepY)
{
    KitDrawImage(x, y, gBtlFrameImage, 1);
    for (int i = 0; i < std::min(count, 8); ++i) KitDrawImage(x + 3 + 5 * i + stepX, y + 5 + stepY, gBtlRoundImage, 1);
}

void DrawAmmoPanelBtl(int x, int y)
{
    const int recoil = std::clamp<int>(gGunCooldown[1], 0, 3);
    DrawAmmoIconsBtl(x, y, gGunRounds[1], recoil, 0);
    DrawPanelMarks(1, x, y, gReloadImage);
}

void DrawAmmoIconsShot(int x, int y)
{
    KitDrawImage(x, y, gAmmoShotFrameImages[0], 1);
    DrawShells(x, y, 4);
}

void DrawAmmoPanelShot(int x, int y)
{
    KitDrawImage(x, y, gAmmoShotFrameImages[gGunReloadPending[0] ? 1 : 0], 1);
    DrawShells(x, y, gGunRounds[0]);
    DrawPanelMarks(0, x, y, gShotReloadImage);
}

// Columns of ten, filled from the bottom.
void DrawAmmoIconsSmg(int x, int y, int count)
{
    KitDrawImage(x, y, gSmgFrameImage, 1);
    for (int i = 0; i < std::min(count, 30); ++i)
        KitDrawImage(x + 3 + 14 * (i / 10), y + 38 - 4 * (i % 10), gSmgRoundImage, 1);
}

void DrawAmmoPanelSmg(int x, int y)
{
    DrawAmmoIconsSmg(x, y, gGunRounds[1]);
    DrawPanelMarks(1, x, y, gSmgReloadImage);
}

// The first ten in one column, the rest in a second.
void DrawAmmoIconsStg(int x, int y, int count)
{
    KitDrawImage(x, y, gSmgFrameImage, 1);
    for (int i = 0; i < std::min(count, 20); ++i)
        KitDrawImage(x + 4 + 19 * (i / 10), y + 37 - 4 * (i % 10), gStgRoundImage, 1);
}

void DrawAmmoPanelStg(int x, int y)
{
    DrawAmmoIconsStg(x, y, gGunRounds[1]);
    DrawPanelMarks(1, x, y, gSmgReloadImage);
}

// The cylinder turned by turn steps of a twelfth of a chamber; the rounds sit at 60 degree steps.
void DrawAmmoIconsRevolver(int x, int y, int turn, int count)
{
    constexpr double kChamber = 3.141592653589793 / 3.0;
    const double angle = turn * kChamber / 12.0;
    KitDrawImage(x, y, gPythonFrameImage, 1);
    KitDrawRotatedImage(x + 22, y + 22, 1.0, angle, gPythonCylinderImage, 1);
    for (int k = 0; k < std::min(count, 6); ++k) {
        const double a = angle + k * kChamber - 3.141592653589793 / 2.0;
        KitDrawRotatedImage(TruncToInt(x + 22 + 12 * std::cos(a)), TruncToInt(y + 22 + 12 * std::sin(a)), 1.0, 0.0,
                            gPythonRoundImage, 1);
    }
}

void DrawAmmoPanelRevolver(int x, int y)
{
    DrawAmmoIconsRevolver(x, y, std::clamp<int>(gGunCooldown[1], 0, 12), gGunRounds[1]);
    DrawPanelMarks(1, x, y, gReloadImage);
}

// Seven rounds in a row, shaken while the shield gun cools.
void DrawAmmoIconsDgd(int x, int y, int count)
{
    const int cooldown = std::max<int>(gGunCooldown[0], 0);
    KitDrawImage(x, y + 1, gAmmoHmgFrameImages[0], 1);
    for (int i = 0; i < std::min(count, 7); ++i) {
        const int shake = cooldown > 0 ? (i + cooldown) % 3 - 1 : 0;
        KitDrawImage(x + 4 + 7 * i + shake, y + 8 - shake, gDgdRoundImage, 1);
    }
}

void DrawAmmoPanelDgd(int x, int y)
{
    DrawAmmoIconsDgd(x, y, gGunRounds[0]);
    DrawPanelMarks(0, x, y, gReloadImage);
}

// Two rows of eleven along a curve that the shield gun's cooldown bends.
void DrawAmmoIconsPop(int x, int y, int count)
{
    const int cooldown = std::clamp<int>(gGunCooldown[0], 0, 8);
    KitDrawImage(x, y + 1, gAmmoHmgFrameImages[0], 1);
    for (int i = 0; i < std::min(count, 22); ++i) {
        const int bend = TruncToInt(cooldown * std::sin((i % 11) * 0.3));
        KitDrawImage(x + 3 + 5 * (i % 11), y + 8 + 18 * (i / 11) + bend, gPopRoundImage, 1);
    }
}

void DrawAmmoPanelPop(int x, int y)
{
    DrawAmmoIconsPop(x, y, gGunRounds[0]);
    DrawPanelMarks(0, x, y, gReloadImage);
}

// Six rounds one above another, pushed sideways by offset (the turning barrels).
void DrawAmmoIconsVulcan(int x, int y, int count, int offset)
{
    KitDrawImage(x, y, gVulcanFrameImage, 1);
    for (int i = 0; i < std::min(count, 6); ++i)
        KitDrawImage(x + 4 + (i % 2 == 0 ? offset : -offset), y + 5 + 6 * i, gVulcanRoundImage, 1);
}

void DrawAmmoPanelVulcan(int x, int y)
{
    DrawAmmoIconsVulcan(x, y, gGunRounds[1], std::max<int>(gGunCooldown[1], 0) % 3);
    DrawPanelMarks(1, x, y, gReloadImage);
}

void DrawAmmoIconsSawedOff(int x, int y, int count)
{
    KitDrawImage(x, y, gSawedOffFrameImage, 1);
    for (int i = 0; i < std::min(count, 2); ++i) KitDrawImage(x + 10 + 14 * i, y + 12, gShellImage, 1);
}

void DrawAmmoPanelSawedOff(int x, int y)
{
    DrawAmmoIconsSawedOff(x, y, gGunRounds[1]);
    DrawPanelMarks(1, x, y, gShotReloadImage);
}

// One bar per 30 units, and the rest as a part of a bar.
void DrawAmmoIconsLay(int x, int y, int units)
{
    KitDrawImage(x, y, gLayFrameImage, 1);
    units = std::clamp(units, 0, 6 * kLayBarUnits);
    const int full = units / kLayBarUnits;
    for (int k = 0; k < full; ++k) KitDrawImage(x + 4, y + 37 - 6 * k, gLayBarImage, 1);
    const int rest = units % kLayBarUnits;
    if (rest > 0) {
        int w = 0;
        int h = 0;
        KitGetImageSize(gLayBarImage, &w, &h);
        const int part = w * rest / kLayBarUnits;
        if (part > 0) KitDrawImagePart(x + 4, y + 37 - 6 * full, 0, 0, part, h, gLayBarImage, 1);
    }
}

void DrawAmmoPanelLay(int x, int y)
{
    DrawAmmoIconsLay(x, y, gGunRounds[1]);
    DrawPanelMarks(1, x, y, gReloadImage);
}

// ---- the weapon-select frame and the images ----------------------------------------------------------------

// The blink runs on the frame-loop counter's low byte, the counter the front end advances.
int LockIconAlpha(int blink, int level)
{
    if (blink && level == 1) return 51 * (5 - int(uint8_t(gFrameCounter)) % 6);
    return level * 55;
}

void DrawLockIcon(int blink, int x, int level, int y)
{
    KitSetDrawBlendMode(BlendModeAlpha, std::clamp(LockIconAlpha(blink, level), 0, 255));
    KitDrawImage(x - 4, y - 4, gSelectFrameImages[0], 1);
    SetBlendOff();
}

void LoadAmmoIcons()
{
    ReplaceImage(gReloadImage, "RES\\sys\\Bullet_reload.png");
    ReplaceImage(gAmmoHmgRoundImage, "RES\\sys\\Bullet_HMG1.png");
    ReplaceStrip(gAmmoHmgFrameImages, 2, "RES\\sys\\Bullet_HMG2.png");
    ReplaceImage(gAmmoHmgLinkImage, "RES\\sys\\Bullet_HMG3.bmp");
    ReplaceStrip(gAmmoFlakFrameImages, 2, "RES\\sys\\Bullet_FlaKwak.png");
    ReplaceImage(gAmmoFlakImage, "RES\\sys\\Bullet_FlaK.png");
    ReplaceImage(gSmgReloadImage, "RES\\sys\\Bullet_smgReload.png");
    ReplaceImage(gSmgRoundImage, "RES\\sys\\Bullet_smg1.png");
    ReplaceImage(gSmgFrameImage, "RES\\sys\\Bullet_smg2.png");
    ReplaceImage(gShotReloadImage, "RES\\sys\\Bullet_shotReload.png");
    ReplaceImage(gShellImage, "RES\\sys\\Bullet_shot1.png");
    ReplaceStrip(gAmmoShotFrameImages, 2, "RES\\sys\\Bullet_shot2.png");
    ReplaceStrip(gAmmoRifleImages, 2, "RES\\sys\\Bullet_rifle.png");
    ReplaceImage(gAmmoGrenadeFrameImage, "RES\\sys\\Bullet_GREwak.png");
    ReplaceImage(gAmmoGrenadeImage, "RES\\sys\\Bullet_GRE.png");
    ReplaceImage(gBtlFrameImage, "RES\\sys\\Bullet_BTLwak.png");
    ReplaceImage(gBtlRoundImage, "RES\\sys\\Bullet_BTL.png");
    ReplaceImage(gStgRoundImage, "RES\\sys\\Bullet_StG.png");
    ReplaceStrip(gAmmoMgFrameImages, 2, "RES\\sys\\Bullet_wakX.bmp");
    ReplaceImage(gPythonFrameImage, "RES\\sys\\Bullet_PythonWak.png");
    ReplaceImage(gPythonCylinderImage, "RES\\sys\\Bullet_PythonSilinder.png");
    ReplaceImage(gPythonRoundImage, "RES\\sys\\Bullet_Python.png");
    ReplaceImage(gVulcanFrameImage, "RES\\sys\\ammo\\Bullet_VulcanWak.png");
    ReplaceImage(gVulcanRoundImage, "RES\\sys\\Bullet_HBTN.png");
    ReplaceImage(gSawedOffFrameImage, "RES\\sys\\ammo\\Bullet_sawdOff.png");
    ReplaceImage(gLayFrameImage, "RES\\sys\\ammo\\Bullet_LAYwak.png");
    ReplaceImage(gLayBarImage, "RES\\sys\\ammo\\Bullet_LAY.png");
    ReplaceImage(gDgdRoundImage, "RES\\sys\\Bullet_DGD.png");
    ReplaceImage(gPopRoundImage, "RES\\sys\\ammo\\Bullet_PoP.png");
    ReplaceStrip(gMeleeIconImages, 3, "RES\\sys\\Blade_icon.png");
    ReplaceStrip(gMeleeIcon03Images, 2, "RES\\sys\\Blade_icon03.png");
}

void LoadWeaponSelectImages()
{
    ReplaceStrip(gShotBarImages, 7, "RES\\sys\\shotBar.bmp");
    ReplaceStrip(gShotLabelImages, 14, "RES\\sys\\shotTXT.bmp");
    ReplaceStrip(gPartnerLabelImages, 2, "RES\\sys\\partnerTXT.bmp");
    ReplaceStrip(gShotLabel02Images, 9, "RES\\sys\\shotTXT02.bmp");
    ReplaceStrip(gMeleeLabelImages, 3, "RES\\sys\\meleeTXT.bmp");
    ReplaceImage(gMouseIconImage, "RES\\sys\\Mouse.png"); // the tooltip footer's mouse picture
    ReplaceImage(gSelectFrameImages[0], "RES\\sys\\Bullet_selectWak.png");
    ReplaceImage(gSelectFrameImages[1], "RES\\sys\\Bullet_selectWak2.png");
    ReplaceImage(gSelectFrameImages[2], "RES\\sys\\Bullet_selectWak3.png");
}
