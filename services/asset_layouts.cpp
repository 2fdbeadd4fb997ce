// The image table: sizes and cuts of every image the game loads.
#include "services/asset_layouts.h"

namespace {

// ASCII case and the two separators compare equal, as the archive looks names up.
bool SameAssetPath(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if (x == '/') x = '\\';
        if (y == '/') y = '\\';
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
        if (x != y) return false;
        if (x == 0) return true;
    }
}

} // namespace

// Sizes marked "chosen" or "layout chosen" are not fixed by any draw: they were picked once and the
// loaders and the generator keep them. "implied" sizes follow from pivots, sub-rectangles and screen
// geometry. Unmarked rows are fixed outright.
const AssetImageLayout kAssetImageLayouts[] = {
    // path, width, height, cells, per row, rows, cell width, cell height
    {"RES\\gra\\logo\\TITLE.bmp", 800, 600, 0, 0, 0, 0, 0}, // implied
    {"RES\\Marker_Velquorine.bmp", 16, 16, 0, 0, 0, 0, 0}, // chosen
    {"PA090\\090test.bmp", 16, 16, 0, 0, 0, 0, 0}, // chosen
    {"UDT\\test.bmp", 16, 16, 0, 0, 0, 0, 0}, // chosen
    {"RES\\gra\\logo\\TITLElogo01.png", 800, 300, 0, 0, 0, 0, 0}, // chosen
    {"RES\\gra\\logo\\rightCredit.png", 400, 16, 0, 0, 0, 0, 0}, // chosen
    {"UDT\\obj\\recolaLight.png", 64, 1200, 0, 0, 0, 0, 0}, // implied
    {"RES\\sys\\messe_ask.png", 300, 30, 2, 2, 1, 150, 30},
    {"RES\\sys\\enteringD.png", 320, 64, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\Mouse_Green01.png", 22, 30, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\Mouse_Green02.png", 22, 30, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\Mouse_Green03.png", 22, 30, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\Mouse_Green04.png", 22, 30, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\BlrBOX.png", 140, 48, 0, 0, 0, 0, 0}, // implied
    {"RES\\sys\\GradeBAR\\gradationBAR_BLUE.bmp", 32, 32, 0, 0, 0, 0, 0}, // chosen
    {"UDT\\ammo\\TITLEperk.png", 160, 32, 16, 10, 2, 16, 16},
    {"PA090\\kino_tatie.png", 300, 500, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\Mouse.png", 24, 30, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\sound_bar.png", 152, 16, 0, 0, 0, 0, 0}, // implied
    {"RES\\sys\\sound_bar.bmp", 8, 24, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\manual\\Melee.png", 320, 240, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\manual\\Mainshot.png", 320, 240, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\manual\\SLDshot.png", 320, 240, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\manual\\Bush.png", 320, 240, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\manual\\MSSL.png", 320, 240, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\manual\\Dash.png", 320, 240, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\manual\\Aiming.png", 320, 240, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\manual\\Roll.png", 320, 240, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\manual\\Map.png", 320, 240, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\manual\\Reload.png", 320, 240, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\hold.bmp", 32, 32, 0, 0, 0, 0, 0}, // chosen
    {"UDT\\select02.png", 800, 600, 0, 0, 0, 0, 0}, // implied
    {"RES\\sys\\sele_lise.png", 300, 440, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\sele_lion.png", 300, 440, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\sele_Colona.png", 300, 440, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\CHARACTERS.png", 384, 108, 6, 3, 2, 128, 54}, // implied
    {"RES\\sys\\seb.bmp", 360, 360, 0, 0, 0, 0, 0}, // implied
    {"RES\\sys\\prox2.bmp", 360, 360, 0, 0, 0, 0, 0}, // implied
    {"RES\\sys\\Hcrown.bmp", 360, 360, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\logo\\SHIELDs.png", 390, 108, 6, 3, 2, 130, 54}, // implied
    {"RES\\sys\\messeBox.bmp", 242, 25, 2, 2, 1, 121, 25}, // layout chosen
    {"RES\\sys\\STAGE.png", 64, 32, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\STAGEnum.png", 270, 51, 10, 10, 1, 27, 51}, // layout chosen
    {"PA090\\PLAS_tatie.png", 300, 500, 0, 0, 0, 0, 0}, // chosen
    {"UDT\\stand02.png", 300, 500, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\SUUJI_black.png", 77, 8, 11, 11, 1, 7, 8},
    {"RES\\sys\\smallSUUJI.bmp", 33, 5, 11, 11, 1, 3, 5},
    {"RES\\sys\\SUUJI.png", 198, 18, 11, 11, 1, 18, 18},
    {"RES\\sys\\DigitalCount.bmp", 160, 128, 40, 10, 4, 16, 32},
    {"RES\\sys\\DigitalCount.png", 160, 32, 10, 10, 1, 16, 32},
    {"RES\\sys\\fps.png", 24, 8, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\target_re.png", 32, 32, 0, 0, 0, 0, 0}, // implied
    {"RES\\sys\\Mouse01.bmp", 800, 2, 2, 1, 2, 800, 1},
    {"RES\\sys\\Mouse02.bmp", 2, 800, 2, 2, 1, 1, 800}, // layout chosen
    {"RES\\sys\\center_messe.png", 300, 180, 6, 1, 6, 300, 30},
    {"RES\\gra\\bg\\wak01.png", 800, 20, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\bg\\wak02.png", 800, 20, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\bg\\wak03.png", 100, 560, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\bg\\wak04.png", 100, 560, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\bg\\wak.png", 800, 600, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\player\\force.png", 80, 40, 8, 4, 2, 20, 20},
    {"RES\\gra\\player\\gear_circle02.png", 14, 36, 3, 1, 3, 14, 12},
    {"RES\\gra\\player\\RedTrail.png", 40, 70, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\bg\\saksen01.png", 560, 440, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\bg\\saksen02.png", 560, 440, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\bg\\saksen03.png", 560, 440, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\bg\\saksen031.png", 560, 440, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\bg\\saksen04.png", 560, 440, 0, 0, 0, 0, 0}, // implied
    {"RES\\sys\\SWDrange.png", 320, 160, 2, 2, 1, 160, 160}, // layout chosen
    {"RES\\sys\\SWDrangeGlow.png", 400, 200, 2, 2, 1, 200, 200}, // layout chosen
    {"RES\\gra\\reticleTriangle.png", 64, 64, 4, 2, 2, 32, 32},
    {"RES\\gra\\TargetSqua.png", 128, 128, 4, 2, 2, 64, 64},
    {"RES\\gra\\player\\Lockline.bmp", 300, 2, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\SLDindicater.png", 8, 16, 0, 0, 0, 0, 0}, // implied
    {"RES\\sys\\SLDindicater02.png", 8, 16, 0, 0, 0, 0, 0}, // implied
    {"RES\\sys\\alart_arrow.png", 150, 16, 3, 3, 1, 50, 16}, // layout chosen
    {"RES\\sys\\alart_arrow02.png", 192, 16, 3, 3, 1, 64, 16}, // layout chosen
    {"RES\\sys\\crosshair.bmp", 22, 16, 17, 17, 1, 1, 8}, // implied
    {"RES\\sys\\crosshair.bmp", 22, 16, 22, 22, 1, 1, 10}, // implied
    {"RES\\sys\\crosshair.bmp", 22, 16, 1, 1, 1, 16, 16}, // implied
    {"RES\\sys\\BREAK.bmp", 48, 12, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\rader.png", 200, 202, 4, 2, 2, 100, 101},
    {"RES\\sys\\rader2.png", 100, 101, 0, 0, 0, 0, 0}, // implied
    {"RES\\sys\\BoostGage.png", 64, 64, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\BoostGage02.png", 64, 64, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\BoostGage03.png", 64, 64, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\MousMANA.png", 64, 64, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\CoIFON01.png", 64, 64, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\CoIFON02.png", 64, 64, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\MousMANAwak.png", 192, 64, 3, 3, 1, 64, 64}, // layout chosen
    {"RES\\gra\\player\\Ls_dash.png", 270, 90, 3, 3, 1, 90, 90}, // layout chosen
    {"RES\\gra\\player\\Ls_senaka.png", 270, 90, 3, 3, 1, 90, 90}, // layout chosen
    {"RES\\gra\\player\\Li_dash.png", 270, 90, 3, 3, 1, 90, 90}, // layout chosen
    {"RES\\gra\\player\\Colo_dash.png", 270, 90, 3, 3, 1, 90, 90}, // layout chosen
    {"RES\\gra\\player\\R_stand_body.png", 270, 90, 3, 3, 1, 90, 90}, // layout chosen
    {"RES\\gra\\player\\Li_stand_body.png", 270, 90, 3, 3, 1, 90, 90}, // layout chosen
    {"RES\\gra\\player\\Colo_standBODY.png", 270, 90, 3, 3, 1, 90, 90}, // layout chosen
    {"RES\\gra\\player\\R_stand_leg.png", 360, 90, 4, 4, 1, 90, 90}, // layout chosen
    {"RES\\gra\\player\\Li_stand_leg.png", 180, 90, 2, 2, 1, 90, 90}, // layout chosen
    {"RES\\gra\\player\\Colo_standLEG.png", 180, 90, 2, 2, 1, 90, 90}, // layout chosen
    {"RES\\gra\\player\\Li_stand_mant.png", 270, 90, 3, 3, 1, 90, 90}, // layout chosen
    {"RES\\gra\\player\\Colo_skirt.png", 270, 90, 3, 3, 1, 90, 90}, // layout chosen
    {"RES\\gra\\player\\Ls_Roll.png", 360, 180, 8, 4, 2, 90, 90},
    {"RES\\gra\\player\\Li_Roll.png", 360, 180, 8, 4, 2, 90, 90},
    {"RES\\gra\\player\\Colo_Rolling.png", 360, 180, 8, 4, 2, 90, 90},
    {"RES\\gra\\player\\Ls_blade01.png", 450, 90, 5, 5, 1, 90, 90}, // layout chosen
    {"RES\\gra\\player\\Ls_blade02.png", 450, 90, 5, 5, 1, 90, 90}, // layout chosen
    {"RES\\gra\\player\\Li_blade01.png", 450, 90, 5, 5, 1, 90, 90}, // layout chosen
    {"RES\\gra\\player\\Li_blade02.png", 450, 90, 5, 5, 1, 90, 90}, // layout chosen
    {"RES\\gra\\player\\Colo_Spinning.png", 360, 90, 4, 4, 1, 90, 90}, // layout chosen
    {"RES\\gra\\player\\Ls_hold_body.png", 270, 90, 3, 3, 1, 90, 90}, // layout chosen
    {"RES\\gra\\player\\Colo_crystal.png", 32, 32, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\player\\Booster_bis.png", 300, 480, 8, 2, 4, 150, 120},
    {"RES\\gra\\player\\Booster_red.png", 300, 480, 8, 2, 4, 150, 120},
    {"RES\\gra\\player\\Booster_BLACK.png", 300, 480, 8, 2, 4, 150, 120},
    {"RES\\gra\\player\\TRAIL.png", 48, 20, 3, 3, 1, 16, 20}, // layout chosen
    {"RES\\gra\\missile.png", 56, 64, 8, 2, 4, 28, 16},
    {"RES\\gra\\missile.png", 56, 64, 4, 2, 2, 28, 16},
    {"RES\\gra\\missileContnair.png", 28, 16, 0, 0, 0, 0, 0}, // chosen
    {"RES\\gra\\missileFire.png", 192, 96, 2, 2, 1, 96, 96}, // layout chosen
    {"RES\\gra\\missileFire02.png", 192, 96, 2, 2, 1, 96, 96}, // layout chosen
    {"RES\\gra\\ji_shot01.png", 48, 8, 0, 0, 0, 0, 0}, // chosen
    {"RES\\gra\\ji_shot02.png", 64, 32, 0, 0, 0, 0, 0}, // chosen
    {"RES\\gra\\ji_shot03.png", 48, 8, 0, 0, 0, 0, 0}, // chosen
    {"RES\\gra\\ji_shot04.png", 48, 8, 0, 0, 0, 0, 0}, // chosen
    {"RES\\gra\\ji_shot06.png", 48, 10, 0, 0, 0, 0, 0}, // chosen
    {"RES\\gra\\ji_shot07.png", 24, 24, 0, 0, 0, 0, 0}, // chosen
    {"RES\\gra\\ji_shot08.png", 48, 8, 0, 0, 0, 0, 0}, // chosen
    {"RES\\gra\\ji_shot05.png", 18, 6, 2, 2, 1, 9, 6}, // layout chosen
    {"RES\\sys\\targetBAR.bmp", 64, 8, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\targetBAR02.bmp", 64, 8, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\targetBAR_2.bmp", 64, 8, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\targetBAR02_2.bmp", 64, 8, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\targetBAR02_3.bmp", 64, 8, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\SRMreti01.png", 12, 12, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\SRMlockTXT.png", 64, 12, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\target_re4.png", 8, 42, 2, 2, 1, 4, 42}, // layout chosen
    {"RES\\sys\\SquaReticle.png", 372, 248, 6, 3, 2, 124, 124},
    {"RES\\sys\\DigitalMOJI.png", 64, 16, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\DigitalMOJI.bmp", 156, 23, 4, 4, 1, 39, 23}, // layout chosen
    {"RES\\sys\\SprkTrail01.png", 16, 1, 4, 4, 1, 4, 1}, // layout chosen
    {"RES\\sys\\SprkTrail02.png", 8, 1, 4, 4, 1, 2, 1}, // layout chosen
    {"RES\\sys\\SprkTrail03.png", 8, 1, 4, 4, 1, 2, 1}, // layout chosen
    {"RES\\sys\\SprkTrail04.png", 8, 1, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\SprkTrail05.png", 8, 1, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\Bullet_reload.png", 44, 44, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\Bullet_HMG3.bmp", 6, 2, 0, 0, 0, 0, 0}, // chosen: one round of the weapon panel
    {"RES\\sys\\Bullet_FlaK.png", 22, 10, 0, 0, 0, 0, 0}, // chosen: one round of the weapon panel
    {"RES\\sys\\Bullet_smgReload.png", 44, 44, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\Bullet_smg1.png", 12, 3, 0, 0, 0, 0, 0}, // chosen: one round of the weapon panel
    {"RES\\sys\\Bullet_smg2.png", 44, 44, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\Bullet_shotReload.png", 44, 44, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\Bullet_shot1.png", 9, 20, 0, 0, 0, 0, 0}, // chosen: one round of the weapon panel
    {"RES\\sys\\Bullet_GREwak.png", 44, 44, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\Bullet_GRE.png", 38, 40, 0, 0, 0, 0, 0}, // chosen: one round of the weapon panel
    {"RES\\sys\\Bullet_BTLwak.png", 44, 44, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\Bullet_BTL.png", 4, 34, 0, 0, 0, 0, 0}, // chosen: one round of the weapon panel
    {"RES\\sys\\Bullet_StG.png", 16, 3, 0, 0, 0, 0, 0}, // chosen: one round of the weapon panel
    {"RES\\sys\\Bullet_PythonWak.png", 44, 44, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\Bullet_PythonSilinder.png", 36, 36, 0, 0, 0, 0, 0}, // chosen: the revolver's cylinder
    {"RES\\sys\\Bullet_Python.png", 9, 9, 0, 0, 0, 0, 0}, // chosen: one round of the weapon panel
    {"RES\\sys\\Bullet_HBTN.png", 36, 5, 0, 0, 0, 0, 0}, // chosen: one round of the weapon panel
    {"RES\\sys\\Bullet_DGD.png", 5, 30, 0, 0, 0, 0, 0}, // chosen: one round of the weapon panel
    {"RES\\sys\\ammo\\Bullet_VulcanWak.png", 44, 44, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\ammo\\Bullet_sawdOff.png", 44, 44, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\ammo\\Bullet_LAYwak.png", 44, 44, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\ammo\\Bullet_LAY.png", 36, 5, 0, 0, 0, 0, 0}, // chosen: one round of the weapon panel
    {"RES\\sys\\ammo\\Bullet_PoP.png", 5, 5, 0, 0, 0, 0, 0}, // chosen: one round of the weapon panel
    {"RES\\sys\\Bullet_HMG1.png", 122, 10, 0, 0, 0, 0, 0}, // implied
    {"RES\\sys\\Bullet_HMG2.png", 116, 44, 2, 2, 1, 58, 44}, // layout chosen
    {"RES\\sys\\Bullet_FlaKwak.png", 124, 44, 2, 2, 1, 62, 44}, // chosen
    {"RES\\sys\\Bullet_wakX.bmp", 60, 44, 2, 2, 1, 30, 44}, // chosen
    {"RES\\sys\\Bullet_shot2.png", 88, 44, 2, 2, 1, 44, 44}, // chosen
    {"RES\\sys\\Bullet_rifle.png", 88, 44, 2, 2, 1, 44, 44}, // chosen
    {"RES\\sys\\Blade_icon.png", 144, 48, 3, 3, 1, 48, 48}, // chosen
    {"RES\\sys\\Blade_icon03.png", 96, 48, 2, 2, 1, 48, 48}, // chosen
    {"RES\\sys\\shotBar.bmp", 46, 42, 7, 1, 7, 46, 6}, // layout chosen
    {"RES\\sys\\shotTXT.bmp", 64, 168, 14, 1, 14, 64, 12}, // layout chosen
    {"RES\\sys\\shotTXT02.bmp", 64, 108, 9, 1, 9, 64, 12}, // layout chosen
    {"RES\\sys\\meleeTXT.bmp", 50, 36, 3, 1, 3, 50, 12}, // layout chosen
    {"RES\\sys\\partnerTXT.bmp", 50, 24, 2, 1, 2, 50, 12}, // layout chosen
    {"RES\\sys\\Bullet_selectWak.png", 143, 53, 0, 0, 0, 0, 0}, // implied
    {"RES\\sys\\Bullet_selectWak2.png", 143, 53, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\Bullet_selectWak3.png", 143, 53, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\raderGAMEN.bmp", 6, 6, 4, 2, 2, 3, 3}, // layout chosen
    {"RES\\sys\\rader_chip.png", 108, 6, 9, 9, 1, 12, 6}, // layout chosen
    {"RES\\sys\\rader_chipBIG.png", 96, 32, 3, 3, 1, 32, 32}, // layout chosen
    {"RES\\sys\\migiGO.png", 48, 32, 0, 0, 0, 0, 0}, // implied
    {"RES\\sys\\rader_chip2.png", 16, 16, 0, 0, 0, 0, 0}, // implied
    {"UDT\\tutoliMOJI.bmp", 32, 32, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\raderMARU.png", 100, 100, 0, 0, 0, 0, 0}, // implied
    {"RES\\sys\\shahei.png", 16, 8, 2, 2, 1, 8, 8}, // layout chosen
    {"RES\\sys\\map_DarkZone.png", 100, 100, 0, 0, 0, 0, 0}, // implied
    {"RES\\sys\\ItsDark.bmp", 64, 64, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\DZcoreMesse.bmp", 64, 12, 0, 0, 0, 0, 0}, // chosen
    {"RES\\gra\\obj\\cloud.png", 600, 200, 2, 2, 1, 300, 200}, // layout chosen
    {"RES\\sys\\indicater.png", 135, 40, 5, 1, 5, 135, 8}, // layout chosen
    {"RES\\gra\\enemy_GlabedWISP.png", 24, 24, 0, 0, 0, 0, 0}, // implied
    {"RES\\sys\\GradeBAR\\gradationBAR_WHITE.png", 32, 4, 8, 8, 1, 4, 4}, // layout chosen
    {"RES\\sys\\GradeBAR\\gradationBAR_green.png", 32, 4, 8, 8, 1, 4, 4}, // layout chosen
    {"RES\\gra\\force.bmp", 640, 960, 24, 4, 6, 160, 160},
    {"RES\\TD\\BLUE.bmp", 64, 64, 0, 0, 0, 0, 0}, // chosen
    {"RES\\TD\\BLUE_lined.bmp", 64, 64, 0, 0, 0, 0, 0}, // chosen
    {"RES\\TD\\BLUE_TEX.bmp", 64, 64, 0, 0, 0, 0, 0}, // chosen
    {"RES\\TD\\EYE.bmp", 64, 64, 0, 0, 0, 0, 0}, // chosen
    {"RES\\gra\\enemy033.png", 40, 64, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\WISPpart.png", 40, 128, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\enemy01.png", 240, 60, 4, 4, 1, 60, 60},
    {"RES\\gra\\enemy03.png", 120, 60, 2, 2, 1, 60, 60},
    {"RES\\gra\\enemy032.png", 32, 32, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\enemy02_tank02.png", 256, 64, 4, 4, 1, 64, 64},
    {"RES\\gra\\enemy02_MSSLtank.png", 256, 64, 4, 4, 1, 64, 64},
    {"RES\\gra\\small_jet.png", 64, 32, 2, 2, 1, 32, 32},
    {"RES\\gra\\CoreBOX.png", 128, 128, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\bayonet.png", 64, 64, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\bayonet02.png", 64, 64, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\brond\\Brond001.png", 128, 512, 8, 1, 8, 128, 64},
    {"RES\\gra\\brond\\Brond002.png", 64, 256, 8, 1, 8, 64, 32},
    {"RES\\gra\\brond\\BrondArm.png", 40, 128, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\enemyMine.png", 256, 128, 7, 4, 2, 64, 64},
    {"RES\\gra\\player\\RADIUS.png", 64, 384, 6, 1, 6, 64, 64},
    {"UDT\\ships\\egg.png", 974, 750, 0, 0, 0, 0, 0}, // implied
    {"UDT\\frigate\\frigate_Sentai.png", 554, 212, 0, 0, 0, 0, 0}, // implied
    {"UDT\\frigate\\frigate_pod.png", 554, 212, 0, 0, 0, 0, 0}, // implied
    {"UDT\\frigate\\frigate_Uarmor.png", 554, 212, 0, 0, 0, 0, 0}, // implied
    {"UDT\\frigate\\frigate_lowArmor.png", 554, 212, 0, 0, 0, 0, 0}, // implied
    {"UDT\\frigate\\frigate_GUN.png", 80, 40, 2, 2, 1, 40, 40}, // layout chosen
    {"RES\\gra\\Cruiser\\Cruise_body.png", 700, 472, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\Cruiser\\Cruise_Engine.png", 224, 224, 0, 0, 0, 0, 0}, // chosen
    {"RES\\gra\\Cruiser\\Cruise_mainGUN_2.png", 260, 112, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\Monitor\\Monitor.png", 514, 212, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\Monitor\\disrupter.png", 256, 128, 2, 2, 1, 128, 128}, // layout chosen
    {"RES\\gra\\IronCrad\\IronCradUNDER.png", 554, 212, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\IronCrad\\IronCradUNDER02.png", 554, 212, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\IronCrad\\IronCradUNDER03.png", 554, 212, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\IronCrad\\IronCradUNDER02_pod.png", 554, 212, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\IronCrad\\IronCradUNDER02_MINE.png", 554, 212, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\IronCrad\\IronCrad_Entotu.png", 554, 212, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\IronCrad\\IronCrad_turret.png", 90, 90, 0, 0, 0, 0, 0}, // chosen
    {"RES\\gra\\IronCrad\\IronCrad_turretSLD.png", 90, 90, 0, 0, 0, 0, 0}, // chosen
    {"RES\\gra\\IronCrad\\IronCrad_SLD.png", 90, 90, 0, 0, 0, 0, 0}, // chosen
    {"RES\\gra\\small_Tarret.png", 138, 46, 3, 3, 1, 46, 46}, // layout chosen
    {"RES\\gra\\middle_Tarret.png", 270, 90, 3, 3, 1, 90, 90}, // layout chosen
    {"RES\\gra\\limited_small_Tarret.png", 144, 72, 2, 2, 1, 72, 72}, // layout chosen
    {"RES\\gra\\small_Turret_Rader.png", 138, 46, 3, 3, 1, 46, 46}, // layout chosen
    {"RES\\gra\\ships\\miniTURRET.png", 32, 32, 0, 0, 0, 0, 0}, // chosen
    {"RES\\gra\\ships\\MSSL_TURRET.png", 48, 48, 0, 0, 0, 0, 0}, // chosen
    {"RES\\gra\\ships\\plate.png", 48, 48, 0, 0, 0, 0, 0}, // chosen
    {"RES\\gra\\ships\\small_Tarret_MSSL.png", 46, 46, 0, 0, 0, 0, 0}, // chosen
    {"RES\\gra\\player\\mask_stand.png", 270, 90, 3, 3, 1, 90, 90},
    {"RES\\gra\\player\\mask_dash.png", 270, 90, 3, 3, 1, 90, 90},
    {"RES\\gra\\player\\mask_spin.png", 360, 90, 4, 4, 1, 90, 90},
    {"RES\\gra\\player\\kino_stand.png", 270, 90, 3, 3, 1, 90, 90},
    {"RES\\gra\\player\\kino_dash.png", 270, 90, 3, 3, 1, 90, 90},
    {"RES\\gra\\player\\kino_spinning.png", 360, 90, 4, 4, 1, 90, 90},
    {"RES\\gra\\player\\Sy_stand.png", 270, 90, 3, 3, 1, 90, 90},
    {"RES\\gra\\player\\Sy_dash.png", 270, 90, 3, 3, 1, 90, 90},
    {"RES\\gra\\player\\Sy_Spinning.png", 360, 90, 4, 4, 1, 90, 90},
    {"RES\\gra\\player\\Aka_stand.png", 270, 90, 3, 3, 1, 90, 90},
    {"RES\\gra\\player\\Aka_dash.png", 270, 90, 3, 3, 1, 90, 90},
    {"RES\\gra\\player\\Aka_Spinning.png", 360, 90, 4, 4, 1, 90, 90},
    {"UDT\\player\\Spr_stand.png", 270, 90, 3, 3, 1, 90, 90},
    {"UDT\\player\\Spr_dash.png", 270, 90, 3, 3, 1, 90, 90},
    {"UDT\\player\\Spr_Spining.png", 360, 90, 4, 4, 1, 90, 90},
    {"RES\\gra\\player\\Li_stand_EN.png", 270, 90, 3, 3, 1, 90, 90},
    {"RES\\gra\\player\\Vilen_dash02.png", 360, 90, 4, 4, 1, 90, 90}, // implied
    {"RES\\gra\\player\\Vilen_stand02.png", 360, 90, 4, 4, 1, 90, 90}, // implied
    {"RES\\gra\\player\\Vilen_spin02.png", 360, 90, 4, 4, 1, 90, 90}, // implied
    {"RES\\gra\\player\\General_stand.png", 360, 90, 4, 4, 1, 90, 90}, // implied
    {"UDT\\Vilen_kumi.png", 360, 90, 4, 4, 1, 90, 90}, // implied
    {"RES\\gra\\obj\\Shard_HAHEN.png", 16, 16, 0, 0, 0, 0, 0}, // chosen
    {"RES\\gra\\obj\\Shard_Braun.png", 16, 16, 0, 0, 0, 0, 0}, // chosen
    {"RES\\gra\\obj\\Shard_grass.png", 32, 32, 0, 0, 0, 0, 0}, // chosen
    {"RES\\gra\\EXP_color.png", 64, 128, 8, 2, 4, 32, 32},
    {"RES\\sys\\whiteP.bmp", 2, 2, 0, 0, 0, 0, 0}, // chosen
    {"RES\\gra\\METEOexp.bmp", 512, 2560, 20, 2, 10, 256, 256},
    {"RES\\gra\\METEOexp_G.bmp", 512, 2560, 20, 2, 10, 256, 256},
    {"RES\\gra\\METEOexp_B.bmp", 512, 2560, 20, 2, 10, 256, 256},
    {"RES\\gra\\MARUwind03.png", 256, 256, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\obj\\paper.png", 32, 32, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\Flak\\SNOWmark.png", 64, 64, 0, 0, 0, 0, 0}, // implied
    {"PA090\\taikikenRED.png", 1, 512, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\DashRing.png", 56, 44, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\explosion.bmp", 400, 240, 15, 5, 3, 80, 80},
    {"RES\\gra\\small_effect.png", 128, 128, 16, 4, 4, 32, 32},
    {"RES\\gra\\small_effect_2.png", 160, 80, 5, 4, 2, 40, 40},
    {"RES\\gra\\Laser\\Laser_mainGUNBlack4.png", 100, 50, 2, 2, 1, 50, 50},
    {"RES\\gra\\shipEXP.bmp", 128, 128, 4, 2, 2, 64, 64},
    {"RES\\gra\\shipEXPwhite.png", 120, 60, 2, 2, 1, 60, 60},
    {"RES\\gra\\missileContnairCover.png", 56, 7, 4, 4, 1, 14, 7},
    {"RES\\gra\\SPARK_line.png", 16, 4, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\SPARK_line_s.png", 16, 2, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\items\\GetLaser.png", 40, 64, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\items\\GetLaser02.png", 40, 64, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\blackEXP.bmp", 256, 1280, 20, 2, 10, 128, 128},
    {"RES\\sys\\SMOKE.png", 160, 128, 20, 5, 4, 32, 32}, // layout chosen
    {"RES\\gra\\player\\HITODAMA_red.png", 128, 64, 8, 4, 2, 32, 32},
    {"RES\\gra\\player\\HITODAMA_blue.png", 128, 64, 8, 4, 2, 32, 32},
    {"RES\\gra\\player\\hitodamaFIRE_red.png", 64, 64, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\player\\hitodamaFIRE.png", 64, 64, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\obj\\ITEMcoin.png", 80, 32, 10, 5, 2, 16, 16},
    {"RES\\gra\\obj\\ITEM_BIGcoin.png", 160, 32, 5, 5, 1, 32, 32}, // layout chosen
    {"RES\\gra\\items\\kira.png", 32, 32, 0, 0, 0, 0, 0}, // chosen
    {"UDT\\desplItem.png", 64, 16, 4, 4, 1, 16, 16}, // layout chosen
    {"UDT\\ITEMwak.png", 38, 96, 3, 1, 3, 38, 32},
    {"RES\\gra\\shot02.png", 48, 3, 0, 0, 0, 0, 0}, // implied
    {"RES\\sys\\mzlYellow.png", 32, 32, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\MGgrh.png", 44, 32, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\Flak\\Flak.png", 240, 30, 4, 4, 1, 60, 30},
    {"RES\\gra\\Flak\\Flak_exp.png", 240, 60, 4, 4, 1, 60, 60},
    {"RES\\gra\\Laser\\Laser_mainGUN_001.png", 350, 20, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\Laser\\Laser_mainGUN_002.png", 350, 20, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\Laser\\Laser_mainGUN_003.png", 350, 20, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\Laser\\Laser_mainGUN3.png", 40, 120, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\Laser\\Laser_mainGUN35.png", 64, 120, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\Laser\\Laser_mainGUN4.png", 100, 50, 2, 2, 1, 50, 50}, // layout chosen
    {"RES\\gra\\Laser\\Laser_mainGUNred3.png", 40, 120, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\Laser\\Laser_mainGUNred35.png", 64, 120, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\Laser\\Laser_mainGUNred4.png", 100, 50, 2, 2, 1, 50, 50}, // layout chosen
    {"PA090\\standard_imp.png", 450, 90, 5, 5, 1, 90, 90},
    {"PA090\\Blue_spear.png", 128, 64, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\missileAlart_bar.png", 24, 20, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\bg\\caveBack.png", 800, 600, 0, 0, 0, 0, 0},
    {"RES\\gra\\bg\\yamiworld.png", 800, 1400, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\bg\\BG_hon.png", 800, 600, 0, 0, 0, 0, 0},
    {"RES\\gra\\bg\\soar.png", 800, 2200, 0, 0, 0, 0, 0}, // implied
    {"UDT\\bg\\yougan_pre.png", 800, 1600, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\bg\\caveiwa.png", 800, 600, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\bg\\caveiwa_green.png", 800, 600, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\bg\\cloud_purple.png", 800, 600, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\bg\\cloud_white.png", 800, 600, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\bg\\debri01.png", 96, 96, 0, 0, 0, 0, 0}, // chosen
    {"RES\\gra\\bg\\debri02.png", 96, 96, 0, 0, 0, 0, 0}, // chosen
    {"RES\\gra\\bg\\small_hon01.png", 96, 64, 0, 0, 0, 0, 0}, // chosen
    {"RES\\gra\\bg\\small_hon02.png", 96, 64, 0, 0, 0, 0, 0}, // chosen
    {"RES\\gra\\bg\\small_hon03.png", 96, 64, 0, 0, 0, 0, 0}, // chosen
    {"RES\\gra\\bg\\syouji02.png", 192, 256, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\bg\\syouji02_b.png", 192, 256, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\bg\\syouji02_c.png", 192, 256, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\bg\\syouji02_d.png", 192, 256, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\bg\\syouji02_e.png", 192, 256, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\obj\\Dark.png", 48, 48, 0, 0, 0, 0, 0}, // chosen
    {"RES\\gra\\obj\\iwa01.png", 88, 88, 0, 0, 0, 0, 0}, // chosen
    {"RES\\gra\\obj\\iwa02.png", 72, 72, 0, 0, 0, 0, 0}, // chosen
    {"RES\\gra\\obj\\iwa02_2.png", 72, 72, 0, 0, 0, 0, 0}, // chosen
    {"RES\\gra\\obj\\iwa03.png", 60, 60, 0, 0, 0, 0, 0}, // chosen
    {"RES\\gra\\obj\\iwa03_2.png", 60, 60, 0, 0, 0, 0, 0}, // chosen
    {"RES\\gra\\obj\\iwa03_3.png", 60, 60, 0, 0, 0, 0, 0}, // chosen
    {"RES\\gra\\obj\\iwa03_4.png", 60, 60, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\PLUS_crim2.png", 40, 40, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\PLUS_radius.png", 40, 40, 0, 0, 0, 0, 0}, // chosen
    {"PA090\\PLUS_drumvane.png", 40, 40, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\EXPs.bmp", 40, 12, 0, 0, 0, 0, 0}, // chosen
    {"RES\\gra\\items\\Basute_wind.png", 192, 64, 3, 3, 1, 64, 64}, // layout chosen
    {"RES\\gra\\items\\Basute_IN.png", 256, 128, 8, 4, 2, 64, 64}, // layout chosen
    {"RES\\sys\\OSENmeter_00.png", 64, 64, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\OSENmeter_01.png", 64, 64, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\OSENmeter_02.png", 64, 64, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\OSENmeter_03.png", 64, 64, 0, 0, 0, 0, 0}, // chosen
    {"RES\\sys\\OSENmeter_NAKA.png", 256, 256, 0, 0, 0, 0, 0}, // implied
    {"RES\\sys\\OSENmeter_NAKAred.png", 256, 256, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\Lion_face01.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\Lion_face02.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\Lion_face03.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\Lion_face04.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\Lion_face05.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\Lise_face01.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\Lise_face02.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\Lise_face03.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\Lise_face04.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\Lise_face05.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\Lise_face06.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\Aka_face01.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\Aka_face02.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\Aka_face03.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\Aka_face04.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\Aka_face05.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\PLUS_face01.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\PLUS_face02.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\PLUS_face03.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\PLUS_face04.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\emp_face01.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\emp_face02.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\emp_face03.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\Corona_face01.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\Corona_face02.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\Corona_face03.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\Corona_face04.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\Corona_face05.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\Corona_face06.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"UDT\\face\\faceYado01.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"UDT\\face\\faceYado02.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"UDT\\face\\faceYado03.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"UDT\\face\\faceYado04.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"UDT\\face\\faceYado05.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\kino_face01.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\kino_face02.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\kino_face03.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\kino_face04.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\syro_face01.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\syro_face02.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\syro_face03.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\syro_face04.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\syro_face05.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\emp_face05.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\emp_face06.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"PA090\\Vilen_face04.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\General01.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\PLUSsan01.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\face_Ase.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"RES\\gra\\face\\VOICEONLY.png", 180, 180, 0, 0, 0, 0, 0}, // implied
    {"UDT\\yadori02.png", 300, 500, 0, 0, 0, 0, 0}, // chosen
    {"UDT\\kino_tatie02.png", 300, 500, 0, 0, 0, 0, 0}, // chosen
    {"UDT\\stand03.png", 300, 500, 0, 0, 0, 0, 0}, // chosen
    {"PA090\\ending00.png", 800, 600, 0, 0, 0, 0, 0}, // chosen
    {"PA090\\ending01.png", 800, 600, 0, 0, 0, 0, 0}, // chosen
    {"PA090\\ending02.png", 800, 600, 0, 0, 0, 0, 0}, // chosen
    {"PA090\\ending03.png", 800, 600, 0, 0, 0, 0, 0}, // chosen
    {"UDT\\bg\\ending04.png", 800, 600, 0, 0, 0, 0, 0}, // chosen
    {"UDT\\bg\\ending05.png", 800, 600, 0, 0, 0, 0, 0}, // chosen
    {"UDT\\bg\\ending06.png", 800, 600, 0, 0, 0, 0, 0}, // chosen
    {"UDT\\bg\\ending07.png", 800, 600, 0, 0, 0, 0, 0}, // chosen
    {"UDT\\bg\\ending08.png", 800, 600, 0, 0, 0, 0, 0}, // chosen
    {"UDT\\bg\\ending09.png", 800, 600, 0, 0, 0, 0, 0}, // chosen
    {"UDT\\bg\\ending10.png", 800, 600, 0, 0, 0, 0, 0}, // chosen
    {"UDT\\bg\\ending11.png", 800, 600, 0, 0, 0, 0, 0}, // chosen
    {"PA090\\endingEND.png", 800, 600, 0, 0, 0, 0, 0}, // implied
};

const int kAssetImageLayoutCount = int(sizeof kAssetImageLayouts / sizeof kAssetImageLayouts[0]);

const AssetImageLayout* FindAssetImageLayout(const char* path, int cut)
{
    if (!path || cut < 0) return nullptr;
    for (int i = 0; i < kAssetImageLayoutCount; ++i) {
        if (SameAssetPath(kAssetImageLayouts[i].path, path) && cut-- == 0) return &kAssetImageLayouts[i];
    }
    return nullptr;
}
