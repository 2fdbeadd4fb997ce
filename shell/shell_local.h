// What only the shell's own files (and its tests) share: the byte layouts of the two record files, reading
// and writing whole game files, and the launcher's pieces.
#pragma once

#include "shell/shell.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// ---- file names (Shift-JIS) --------------------------------------------------------------------------------

constexpr const char* kSettingsFileName = "setting.ini";
constexpr const char* kScoreFileName = "VOrivur.dat";

// ---- byte layouts ------------------------------------------------------------------------------------------

constexpr int kSettingsFileSize = 36;
constexpr int kScoreFileSize = 860;
// Launcher-era score files ended before the story and survival blocks.
constexpr int kOldScoreFileSize = 660;

// Stored progress = stages cleared + this; the launcher accepts this .. this + 9. Non-zero so that a
// zero-filled file is not taken for a valid one.
constexpr int32_t kScoreProgressOffset = 48620;

constexpr int kSettingsBgmVolume = 1;
constexpr int kSettingsSeVolume = 2;
constexpr int kSettingsCharacter = 3;
constexpr int kSettingsWeaponCodes = 4;
constexpr int kSettingsMeleePacked = 7;
constexpr int kSettingsActionKeys = 10;
constexpr int kSettingsCursorLineDensity = 28;
constexpr int kSettingsFrameSkipLevel = 29;
constexpr int kSettingsMouseConfine = 30;
constexpr int kSettingsDemoIdleSeconds = 31;
constexpr int kSettingsBlueMissileSmoke = 32;
constexpr int kSettingsShowBossShield = 33;

constexpr int kScoreProgress = 0;
constexpr int kScorePlayTime = 4;
constexpr int kScoreTables = 20; // + 160 * difficulty index
constexpr int kScoreTableSize = 160;
constexpr int kScoreStoryBlock = 660;
constexpr int kScoreSurvivalTargetLife = 764;
constexpr int kScoreSurvivalPlayerLife = 776;
constexpr int kScoreSurvivalScore = 788;
constexpr int kScoreSurvivalAttempts = 800;

void BuildDefaultSettingsImage(uint8_t image[kSettingsFileSize]);
void BuildDefaultScoreImage(uint8_t image[kScoreFileSize]);

inline int32_t ReadLe32(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}

inline void WriteLe32(uint8_t* p, int32_t value)
{
    uint32_t v = uint32_t(value);
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// ---- whole game files ----------------------------------------------------------------------------------------

// Files larger than this are not ours to rewrite.
constexpr size_t kGameFileReadLimit = size_t(1) << 20;

// Reads a whole game file. 0, or -1 when it is missing, unreadable or larger than the limit.
int ReadGameFile(const char* path, std::vector<uint8_t>& out);
// Writes a whole game file through a temporary file renamed over the old one. 0 or -1.
int WriteGameFile(const char* path, const std::vector<uint8_t>& bytes);

// The settings image as the game uses it: the file's bytes, a short or missing file completed with the default
// bytes. Returns 1 when the file was complete, 0 when it was repaired in memory, -1 when it could not be read.
int ReadSettingsImage(std::vector<uint8_t>& image);
// The score image to change and write back: the file's bytes padded with zeros to the full layout, or the default
// image when the file cannot be read.
void ReadScoreImageForUpdate(std::vector<uint8_t>& image);
// 1 when the first value of a score image lies within the accepted progress values.
int IsValidScoreImage(const std::vector<uint8_t>& image);

// ---- launcher ------------------------------------------------------------------------------------------------

// Radio items of the launcher in their order on screen, with the ids the settings byte uses.
constexpr int kLauncherRadioCount = 3;
extern const int kLauncherRadioIds[kLauncherRadioCount]; // 0, 4, 1

// Creates or repairs both files, sets gLauncherChoice and the launcher code, and returns the radio item to mark
// (-1 none).
int PrepareLauncherFiles();
// Acts on KitRunLauncher's answer: a radio index or -2 means OK (the code is recorded and byte 0 written).
void ApplyLauncherResult(int result);

// ---- rules behind the frame loop ---------------------------------------------------------

// The archive key string: the first line of the key setting file, or the stand-in data set's key.
void ReadArchiveKeySetting(char* out, size_t outSize);
// The FPS figure in tenths for an average pass time, or -1 when the meter shows nothing.
int FpsMeterFigure(int32_t averageMs);
// Whether this pass flips: not skipped, and during fast-forward only one stage frame in six.
bool IsFlipDue(uint8_t skip);
// Writes the first free screenshot name for the current scene; its number, or -1 when all 1000 exist.
int FindFreeScreenshotName(char* out, size_t outSize);
