// Services of the player subsystem that are not built yet, with minimal safe bodies (a neutral result, no
// crash) so that every caller builds against the real declarations. The work that builds a service moves
// its body out of here.
#include "player/player.h"
#include "services/stand_in_calls.h"

#include "fx/effects.h"
#include "services/asset_layouts.h"
#include "services/services.h"
#include "story/story.h"
#include "stage/stage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Stands in until the shield's absorb glow is built.
uint8_t gAbsorbGlowTimer;

// The full map's own count: stands in until the radar is built.
uint8_t gFullMapOpen;
double gFullMapZoneScale;

// The radar, the full map and the captions: stand in until their owners are built. The radar chips are also
// the ring bursts' image, so they are loaded with the HUD before the radar itself is built.
// The big chips and the hint icon are the control hints' red dot and icon.
uint8_t gFullMapBlink;
void LoadRadarImages()
{
    ReplaceStrip(gRadarChipImages, 9, "RES\\sys\\rader_chip.png");
    ReplaceStrip(gChipBigImages, 3, "RES\\sys\\rader_chipBIG.png");
    ReplaceImage(gHintIconImage, "UDT\\tutoliMOJI.bmp");
}
void DrawReturnToField() {}
void DrawRadar(int x, int y, int jam, int keepFieldState) { NoteStandInCall("DrawRadar"); }
void DrawFullMap(int x, int y, int jam) { NoteStandInCall("DrawFullMap"); }
void DrawRadarFrame(int x, int y, int jam, int zoom) { NoteStandInCall("DrawRadarFrame", zoom); }
void DrawUnitCaptions() {}
void ResetUnitCaptions() {}
// Stands in until the weapon HUD is built: the magic regenerates at its normal rate.
int DrawWeaponAmmoPanel(int x, int y) { return 0; }

// The shield: stand in until their owners are built.
ImageHandle gGearImages[3] = {-1, -1, -1};

// Stands in until the shield drawing is built: the rendered image at the shield, glowing with the shield.
void DrawShieldCursorGlow()
{
    NoteStandInCall("DrawShieldCursorGlow");
    KitSetDrawBlendMode(BlendModeAlpha, std::min<int>(gShieldGlow[0], 20) * 4);
    DrawZoomedRotatedImagePivot(gShields[0].screenX, gShields[0].screenY, 120, 120, 1.0, 0.0, gShieldImages.newest[0],
                                1, 1);
    KitSetDrawBlendMode(BlendModeNone, 0);
}

// Stands in until the shield drawing is built: the slash quads and the shields' screen points.
void DrawPlayerShields(double camX, double camY)
{
    NoteStandInCall("DrawPlayerShields");
    DrawSlashQuads(camX, camY);
    for (ShieldRecord& shield : gShields) {
        shield.screenX = TruncToInt(shield.worldX - camX);
        shield.screenY = TruncToInt(shield.worldY - camY);
    }
}

// Stands in until the shield drawing is built: the first ring image and the newest, added at the shield's glow
// (the black background adds nothing).
void DrawPlayerSpecialMove(double camX, double camY)
{
    NoteStandInCall("DrawPlayerSpecialMove");
    KitSetDrawBlendMode(BlendModeAdd, std::min<int>(gShieldGlow[0], 20) * 12);
    for (ImageHandle image : {gShieldImages.ring[0], gShieldImages.newest[0]})
        DrawZoomedRotatedImagePivot(gShields[0].screenX, gShields[0].screenY, 120, 120, 1.0, 0.0, image, 0, 1);
    KitSetDrawBlendMode(BlendModeNone, 0);
}
void DrawShieldSparkles(double x, double y) {}
// Stands in until the shield drawing is built: the model at the shield's glow, without the break burst; the
// unit pass stores the result as the unit's on-screen flag, so it reports the shield's screen point against
// the unit pass's on-screen box.
int DrawEquipmentModelAura(int model, int shield)
{
    if (shield < 0 || shield > 1) return 0;
    const ShieldRecord& s = gShields[shield];
    DrawEquipmentModel(model, std::min<int>(gShieldGlow[shield], 20), ZoomScreenX(s.screenX), ZoomScreenY(s.screenY));
    return s.screenX >= -160 && s.screenX <= 960 && s.screenY >= -200 && s.screenY <= 800 ? 1 : 0;
}
void DarkenPlayAreaFlash() {}
void LoadRedTrailImages() { NoteStandInCall("LoadRedTrailImages"); }

// Guns, shots, lock-on and missiles: stand in until their owners are built.
ImageHandle gEnemyMissileImages[3] = {-1, -1, -1};
ImageHandle gMissileGlowImage = -1;
void DrawInterceptBeam(double camX, double camY) {}
void RefillAmmoFromPickup() { NoteStandInCall("RefillAmmoFromPickup"); }
void DrawAmmoGauges() { NoteStandInCall("DrawAmmoGauges"); }

// Ammunition pictures and the weapon-select images: stand in until the weapon HUD is built.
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

// The frame and round pictures of the icon routines that the stand-in draws: one frame and one round each.
enum StandInAmmo { AmmoBtl, AmmoSmg, AmmoStg, AmmoRevolver, AmmoShot, AmmoVulcan, AmmoSawedOff, AmmoLay, AmmoDgd,
                   AmmoPop, kStandInAmmoCount };
struct StandInAmmoPaths {
    const char* frame;
    const char* round;
};
constexpr StandInAmmoPaths kStandInAmmoPaths[kStandInAmmoCount] = {
    {"RES\\sys\\Bullet_BTLwak.png", "RES\\sys\\Bullet_BTL.png"},
    {"RES\\sys\\Bullet_smg2.png", "RES\\sys\\Bullet_smg1.png"},
    {"RES\\sys\\Bullet_smg2.png", "RES\\sys\\Bullet_StG.png"},
    {"RES\\sys\\Bullet_PythonWak.png", "RES\\sys\\Bullet_Python.png"},
    {"RES\\sys\\Bullet_shot2.png", "RES\\sys\\Bullet_shot1.png"},
    {"RES\\sys\\ammo\\Bullet_VulcanWak.png", "RES\\sys\\Bullet_HBTN.png"},
    {"RES\\sys\\ammo\\Bullet_sawdOff.png", "RES\\sys\\Bullet_shot1.png"},
    {"RES\\sys\\ammo\\Bullet_LAYwak.png", "RES\\sys\\ammo\\Bullet_LAY.png"},
    {"RES\\sys\\Bullet_HMG2.png", "RES\\sys\\Bullet_DGD.png"},
    {"RES\\sys\\Bullet_HMG2.png", "RES\\sys\\ammo\\Bullet_PoP.png"},
};
ImageHandle gStandInAmmoFrames[kStandInAmmoCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
ImageHandle gStandInAmmoRounds[kStandInAmmoCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

void ReloadImage(ImageHandle& handle, const char* path)
{
    if (handle > 0) KitDeleteHandle(handle);
    handle = KitLoadImage(path);
}

void ReloadStrip(ImageHandle* handles, int count, const char* path)
{
    for (int k = 0; k < count; ++k) {
        if (handles[k] > 0) KitDeleteHandle(handles[k]);
        handles[k] = -1;
    }
    LoadImageStripByLayout(path, handles);
}

// The stand-in icon: the gun's frame with one round over it while any are left.
void DrawStandInAmmo(int which, int x, int y, int count)
{
    KitDrawImage(x, y, gStandInAmmoFrames[which], 1);
    if (count > 0) KitDrawImage(x + 4, y + 4, gStandInAmmoRounds[which], 1);
}

} // namespace

// Stands in until the weapon HUD is built: the pictures the loadout's buttons draw, and one frame and one
// round per icon routine.
void LoadAmmoIcons()
{
    NoteStandInCall("LoadAmmoIcons");
    ReloadStrip(gAmmoRifleImages, 2, "RES\\sys\\Bullet_rifle.png");
    ReloadImage(gAmmoGrenadeFrameImage, "RES\\sys\\Bullet_GREwak.png");
    ReloadImage(gAmmoGrenadeImage, "RES\\sys\\Bullet_GRE.png");
    ReloadStrip(gAmmoHmgFrameImages, 2, "RES\\sys\\Bullet_HMG2.png");
    ReloadImage(gAmmoHmgRoundImage, "RES\\sys\\Bullet_HMG1.png");
    ReloadImage(gAmmoHmgLinkImage, "RES\\sys\\Bullet_HMG3.bmp");
    ReloadStrip(gAmmoFlakFrameImages, 2, "RES\\sys\\Bullet_FlaKwak.png");
    ReloadImage(gAmmoFlakImage, "RES\\sys\\Bullet_FlaK.png");
    ReloadStrip(gAmmoMgFrameImages, 2, "RES\\sys\\Bullet_wakX.bmp");
    ReloadStrip(gAmmoShotFrameImages, 2, "RES\\sys\\Bullet_shot2.png");
    ReloadStrip(gMeleeIconImages, 3, "RES\\sys\\Blade_icon.png");
    ReloadStrip(gMeleeIcon03Images, 2, "RES\\sys\\Blade_icon03.png");
    for (int k = 0; k < kStandInAmmoCount; ++k) {
        ReloadImage(gStandInAmmoFrames[k], kStandInAmmoPaths[k].frame);
        ReloadImage(gStandInAmmoRounds[k], kStandInAmmoPaths[k].round);
    }
}

// Stands in until the weapon HUD is built: the weapon-select images.
void LoadWeaponSelectImages()
{
    NoteStandInCall("LoadWeaponSelectImages");
    ReloadStrip(gShotBarImages, 7, "RES\\sys\\shotBar.bmp");
    ReloadStrip(gShotLabelImages, 14, "RES\\sys\\shotTXT.bmp");
    ReloadStrip(gPartnerLabelImages, 2, "RES\\sys\\partnerTXT.bmp");
    ReloadStrip(gShotLabel02Images, 9, "RES\\sys\\shotTXT02.bmp");
    ReloadStrip(gMeleeLabelImages, 3, "RES\\sys\\meleeTXT.bmp");
    ReloadImage(gSelectFrameImages[0], "RES\\sys\\Bullet_selectWak.png");
    ReloadImage(gSelectFrameImages[1], "RES\\sys\\Bullet_selectWak2.png");
    ReloadImage(gSelectFrameImages[2], "RES\\sys\\Bullet_selectWak3.png");
}

// Stands in until the weapon HUD is built; the blink runs on the frame-loop counter.
int LockIconAlpha(int blink, int level)
{
    if (blink && level == 1) return 51 * (5 - int(uint8_t(gFrameCounter)) % 6);
    return level * 55;
}

// Stands in until the weapon HUD is built: the weapon-select frame.
void DrawLockIcon(int blink, int x, int level, int y)
{
    KitSetDrawBlendMode(BlendModeAlpha, std::clamp(LockIconAlpha(blink, level), 0, 255));
    KitDrawImage(x - 4, y - 4, gSelectFrameImages[0], 1);
    KitSetDrawBlendMode(BlendModeNone, 255);
}

// Stand in until the weapon HUD is built: the frame and one round of each gun.
void DrawAmmoIconsBtl(int x, int y, int count, int stepX, int stepY) { DrawStandInAmmo(AmmoBtl, x, y, count); }
void DrawAmmoIconsSmg(int x, int y, int count) { DrawStandInAmmo(AmmoSmg, x, y, count); }
void DrawAmmoIconsStg(int x, int y, int count) { DrawStandInAmmo(AmmoStg, x, y, count); }
void DrawAmmoIconsRevolver(int x, int y, int turn, int count) { DrawStandInAmmo(AmmoRevolver, x, y, count); }
void DrawAmmoIconsShot(int x, int y) { DrawStandInAmmo(AmmoShot, x, y, 4); }
void DrawAmmoIconsVulcan(int x, int y, int count, int offset) { DrawStandInAmmo(AmmoVulcan, x, y, count); }
void DrawAmmoIconsSawedOff(int x, int y, int count) { DrawStandInAmmo(AmmoSawedOff, x, y, count); }
void DrawAmmoIconsLay(int x, int y, int units) { DrawStandInAmmo(AmmoLay, x, y, units); }
void DrawAmmoIconsDgd(int x, int y, int count) { DrawStandInAmmo(AmmoDgd, x, y, count); }
void DrawAmmoIconsPop(int x, int y, int count) { DrawStandInAmmo(AmmoPop, x, y, count); }
int32_t gInterceptTarget = -1;
int8_t gInterceptHover;
uint8_t gInterceptLockout;
void UpdateInterceptBeam() { NoteStandInCall("UpdateInterceptBeam"); }

// 3D shield renderer: stands in until its owner is built.

namespace {

// Sixteen turns of the character's shield picture from the loadout, in one strip of 240 x 240 cells: the
// stand-in renderer hands out one cell per render as the newest image.
constexpr int kShieldPoseCells = 16;
ImageHandle gShieldPoseStrip = -1;

} // namespace

// Stands in until the 3D shield renderer is built: prepares the strip of shield poses.
void InitShieldRenderer(int character)
{
    NoteStandInCall("InitShieldRenderer");
    if (gShieldPoseStrip > 0) KitDeleteHandle(gShieldPoseStrip);
    gShieldPoseStrip = -1;
    const char* picture = character == 1   ? "RES\\sys\\prox2.bmp"
                          : character == 2 ? "RES\\sys\\Hcrown.bmp"
                                           : "RES\\sys\\seb.bmp";
    const ImageHandle source = KitLoadImage(picture);
    if (source <= 0) return;
    gShieldPoseStrip = KitCreateImage(240 * kShieldPoseCells, 240);
    if (gShieldPoseStrip > 0 && KitSetDrawTarget(gShieldPoseStrip) == 0) {
        KitSetDrawBlendMode(BlendModeNone, 0);
        for (int k = 0; k < kShieldPoseCells; ++k) {
            // The picture points up; the drawing mirrors the image, so the point is turned to the mirrored facing.
            const double facing = k * 2.0 * std::numbers::pi / kShieldPoseCells;
            KitDrawRotatedImageAt(240 * k + 120, 120, 180, 180, 0.4, 1.5 * std::numbers::pi - facing, source, 1);
        }
        KitSetDrawTarget(kKitBackBuffer);
    }
    KitDeleteHandle(source);
    LoadEquipmentModels();
}

// Stands in until the 3D shield renderer is built: the ring moves down one place and the cell of the pose's
// facing becomes the newest image.
int RenderShieldModel(int time, double yaw, double pitch, double roll)
{
    ImageHandle& oldest = gShieldImages.ring[9];
    if (oldest > 0) KitDeleteHandle(oldest);
    for (int k = 9; k > 0; --k) gShieldImages.ring[k] = gShieldImages.ring[k - 1];
    gShieldImages.ring[0] = gShieldImages.newest[0];
    gShieldImages.newest[0] = 0;
    if (gShieldPoseStrip <= 0) return 0;
    // yaw = -sin(facing), roll = -cos(facing) / 4 (plus the swing's tilt).
    const double facing = std::atan2(-yaw, -4.0 * roll);
    int cell = int(std::lround(facing / (2.0 * std::numbers::pi) * kShieldPoseCells)) % kShieldPoseCells;
    if (cell < 0) cell += kShieldPoseCells;
    gShieldImages.newest[0] = KitCreateSubImage(240 * cell, 0, 240, 240, gShieldPoseStrip);
    return 0;
}

// Radar, dark zones, control hints and captions: stand in until their owners are built.
ImageHandle gChipBigImages[3] = {-1, -1, -1};
ImageHandle gRadarChipImages[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
// Stands in until the radar is built: no unit markers, so nothing off screen is offered for a lock.
UnitArrow gUnitArrows[kUnitArrowCount];
uint8_t gUnitArrowCount;
void RenderRadarBackground() { NoteStandInCall("RenderRadarBackground"); }
void BuildUnitArrowList() { NoteStandInCall("BuildUnitArrowList"); }
void DrawUnitSenseMarks(int frame) {}
DarkZone gDarkZones[kDarkZoneCount];
uint8_t gDarkZoneCount;
uint8_t gDarknessLevel;
uint8_t gFogLevel;
uint8_t gForceDarkness;
uint8_t gInDarkness;
// Stands in until the dark zones are built: the zone and its core prop, as the stage layouts place them.
void AddDarkZone(int cellX, int cellY, int radius, int coreHitPoints)
{
    if (gDarkZoneCount >= kDarkZoneCount) return;
    const int core = PlaceProp(gDarkZoneCount, 50 * cellX, 50 * cellY, coreHitPoints != 0 ? coreHitPoints : 200 * radius);
    // A zone whose core cannot be placed could never be cleared, so it is not made.
    if (core < 0) return;
    gDarkZones[gDarkZoneCount++] = DarkZone{int16_t(radius), int16_t(core), 50.0 * cellX, 50.0 * cellY, 0.0,
                                            gFullMapZoneScale * 0.04 * radius, 1, 0};
}
// Stands in until the dark zones are built: three fog zones of radius 1 a third of a turn apart.
void AddDarkZoneRing(int cellX, int cellY, double baseAngle, int distance)
{
    for (int i = 0; i < 3 && gDarkZoneCount < kDarkZoneCount; ++i) {
        const double angle = baseAngle + 0.666 * kGamePi * i;
        const int reach = distance + 6 + i;
        DarkZone& zone = gDarkZones[gDarkZoneCount++];
        zone = DarkZone{};
        zone.zoneKind = 2;
        zone.radius = 1;
        zone.zoneScale = 1.2;
        zone.worldX = 50.0 * TruncToInt(std::cos(angle) * reach + cellX);
        zone.worldY = 50.0 * TruncToInt(std::sin(angle) * reach + cellY);
    }
}
// Stands in until the dark zones are built.
void ResetDarkZones()
{
    for (DarkZone& zone : gDarkZones) zone = DarkZone{};
    gDarkZoneCount = 0;
}
// Stands in until the dark zones are built: the one-frame forced darkness is read and cleared here.
void UpdateDarkZoneLevels()
{
    NoteStandInCall("UpdateDarkZoneLevels");
    gForceDarkness = 0;
}
// Stands in until the dark zones are built: inside a dark zone's radius (hundreds of pixels).
int IsPointInDarkZone(double x, double y)
{
    for (const DarkZone& zone : gDarkZones) {
        if (zone.zoneKind != 1) continue;
        const double dx = (x - zone.worldX) / 100.0;
        const double dy = (y - zone.worldY) / 100.0;
        if (TruncToInt(dx * dx + dy * dy) < zone.radius * zone.radius) return 1;
    }
    return 0;
}
int GetDarknessLevel() { return 0; }
// Stands in until the dark zones are built: the strong cores become breakable.
void WeakenDarkZoneCores()
{
    for (int i = 0; i < gDarkZoneCount && i < kDarkZoneCount; ++i) {
        const int prop = gDarkZones[i].coreProp;
        if (gDarkZones[i].zoneKind != 1 || prop < 0 || prop >= kPropCount) continue;
        if (gProps[prop].hitPoints > 2000) gProps[prop].hitPoints = -6;
    }
}
void DrawDarkZoneShade(double cameraX, double cameraY) { NoteStandInCall("DrawDarkZoneShade"); }
void DrawFogZoneClouds(double cameraX, double cameraY) {}
void PostUnitCaption(int destroyed, int unitRow) {}

// The event scenes' missile overlays: stand in until the player's missiles draw them.
void DrawPlayerMissileOverlays(double camX, double camY) {}
