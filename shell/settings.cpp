// setting.ini: volumes, loadout, key codes and options in a 36-byte image. Each change rewrites the whole file
// through a temporary file, so a failed write never leaves a broken one.
#include "shell/shell_local.h"

uint8_t gBgmVolume = 74;
uint8_t gSeVolume = 74;
uint8_t gPlayerCharacter = 1;
uint8_t gWeaponCode[3];
uint8_t gMeleePacked;
uint8_t gCursorLineDensity = 100;
uint8_t gMouseConfine;
int8_t gDemoIdleSeconds = 60;
uint8_t gBlueMissileSmoke = 1;
uint8_t gShowBossShield;
uint8_t gMainShotChoice[3];
uint8_t gShieldShotChoice[3];
uint8_t gThirdSlotChoice[3];
uint8_t gMeleeChoice[3];
const char* gActionKeyLabels[kKeyActionCount];

namespace {

constexpr uint8_t kMaxVolumeSetting = 144;

uint8_t ClampVolumeSetting(uint8_t v)
{
    return v > kMaxVolumeSetting ? kMaxVolumeSetting : v;
}

// The values that follow from the options: the demo's source and the frame-skip pattern.
void DeriveSettingValues()
{
    gDemoNextEntry = gDemoIdleSeconds < 0 ? 0 : -1;
    switch (gFrameSkipLevel) {
    case 1:
        gFrameSkipPattern[0] = -1, gFrameSkipPattern[1] = 0, gFrameSkipPattern[2] = 0;
        gFrameSkipLastIndex = 2;
        break;
    case 2:
        gFrameSkipPattern[0] = -1, gFrameSkipPattern[1] = 0, gFrameSkipPattern[2] = 0;
        gFrameSkipLastIndex = 1;
        break;
    case 3:
        gFrameSkipPattern[0] = -1, gFrameSkipPattern[1] = 1, gFrameSkipPattern[2] = 0;
        gFrameSkipLastIndex = 2;
        break;
    default:
        gFrameSkipPattern[0] = 0, gFrameSkipPattern[1] = 0, gFrameSkipPattern[2] = 0;
        gFrameSkipLastIndex = 0;
        gFrameSkipLevel = 0;
        break;
    }
}

void DecodeAllWeaponCodes()
{
    for (int c = 0; c < 3; ++c) DecodeWeaponCode(c, gWeaponCode[c], gMeleePacked);
}

void ReadLoadoutBytes(const std::vector<uint8_t>& image)
{
    uint8_t character = image[kSettingsCharacter];
    gPlayerCharacter = character > 2 ? 0 : character;
    for (int c = 0; c < 3; ++c) gWeaponCode[c] = image[size_t(kSettingsWeaponCodes + c)];
    gMeleePacked = image[kSettingsMeleePacked];
}

} // namespace

void DecodeWeaponCode(int character, int weaponCode, int packedMelee)
{
    if (character < 0 || character > 2) return;
    gMainShotChoice[character] = uint8_t(weaponCode % 3);
    gShieldShotChoice[character] = uint8_t(weaponCode / 3 % 3);
    gThirdSlotChoice[character] = 0; // the third digit is not decoded
    gMeleeChoice[character] = uint8_t((packedMelee >> (2 * character)) & 3);
}

void LoadSettings()
{
    std::vector<uint8_t> image;
    int state = ReadSettingsImage(image);
    // A missing or short file is completed on disk too, so later partial writes have the whole layout.
    if (state <= 0) WriteGameFile(kSettingsFileName, image);

    // A volume byte above the slider's top plays as the top; the file keeps its bytes.
    gBgmVolume = ClampVolumeSetting(image[kSettingsBgmVolume]);
    gSeVolume = ClampVolumeSetting(image[kSettingsSeVolume]);
    ApplySoundEffectVolume(gSeVolume);
    ReadLoadoutBytes(image);
    for (int i = 0; i < kKeyActionCount; ++i) gActionKeys[i] = image[size_t(kSettingsActionKeys + i)];
    KitSetMusicVolume(TruncToInt(gBgmVolume * 255.0 / 144.0));

    gCursorLineDensity = image[kSettingsCursorLineDensity];
    gFrameSkipLevel = image[kSettingsFrameSkipLevel];
    gMouseConfine = image[kSettingsMouseConfine];
    gDemoIdleSeconds = int8_t(image[kSettingsDemoIdleSeconds]);
    gBlueMissileSmoke = image[kSettingsBlueMissileSmoke];
    gShowBossShield = image[kSettingsShowBossShield];

    // Too short an idle time would start the demo at once.
    if (gDemoIdleSeconds >= 0 && gDemoIdleSeconds <= 3) gDemoIdleSeconds = 4;
    else if (gDemoIdleSeconds >= -3 && gDemoIdleSeconds <= -1) gDemoIdleSeconds = -4;
    if (gFrameSkipLevel >= 128) gFrameSkipLevel = 0;

    ReadProgressAndPlayTime();
    DecodeAllWeaponCodes();
    for (int i = 0; i < kKeyActionCount; ++i) gActionKeyLabels[i] = GetKeyName(gActionKeys[i]);
    DeriveSettingValues();
}

void SaveSettings()
{
    std::vector<uint8_t> image;
    ReadSettingsImage(image); // a missing file starts from the defaults
    image[kSettingsBgmVolume] = gBgmVolume;
    image[kSettingsSeVolume] = gSeVolume;
    ApplySoundEffectVolume(gSeVolume);
    for (int i = 0; i < kKeyActionCount; ++i) image[size_t(kSettingsActionKeys + i)] = gActionKeys[i];
    image[kSettingsCursorLineDensity] = gCursorLineDensity;
    image[kSettingsFrameSkipLevel] = gFrameSkipLevel;
    image[kSettingsMouseConfine] = gMouseConfine;
    image[kSettingsDemoIdleSeconds] = uint8_t(gDemoIdleSeconds);
    image[kSettingsBlueMissileSmoke] = gBlueMissileSmoke;
    image[kSettingsShowBossShield] = gShowBossShield;
    DeriveSettingValues();
    WriteGameFile(kSettingsFileName, image);
}

void SaveLoadoutSettings()
{
    gMeleePacked = uint8_t(gMeleeChoice[0] + 4 * gMeleeChoice[1] + 16 * gMeleeChoice[2]);
    for (int c = 0; c < 3; ++c)
        gWeaponCode[c] = uint8_t(gMainShotChoice[c] + 3 * gShieldShotChoice[c] + 9 * gThirdSlotChoice[c]);
    std::vector<uint8_t> image;
    ReadSettingsImage(image); // a missing file starts from the defaults
    image[kSettingsCharacter] = gPlayerCharacter;
    for (int c = 0; c < 3; ++c) image[size_t(kSettingsWeaponCodes + c)] = gWeaponCode[c];
    image[kSettingsMeleePacked] = gMeleePacked;
    WriteGameFile(kSettingsFileName, image);
    DecodeAllWeaponCodes();
}

void ReloadLoadoutSettings()
{
    std::vector<uint8_t> image;
    ReadSettingsImage(image);
    ReadLoadoutBytes(image);
    DecodeAllWeaponCodes();
}
