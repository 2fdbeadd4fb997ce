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

// Reads a whole game file. 0; -1 when it is missing; -2 when it is there but cannot be read (no permission,
// a read error, larger than the limit).
int ReadGameFile(const char* path, std::vector<uint8_t>& out);
// Writes a whole game file through a temporary file renamed over the old one, or in place when no temporary
// file can be made beside it. A file there that cannot be read is first kept under a backup name (or, when
// that fails, left untouched and not written). 0 or -1; the player is told once per file when it fails.
int WriteGameFile(const char* path, const std::vector<uint8_t>& bytes);
// Renames a file that must not be written over to the first free "<path>.bak", "<path>.bak1" .. name. 0, or
// -1 (the player is told that it stays as it is). Either way the player is told, naming the backup.
int SetAsideGameFile(const char* path, const char* reason);
// Tells the player, once, that a file could not be used and was kept under the backup name.
void TellSetAsideOnce(const char* path, const char* backup, const char* reason);
// A save problem on stderr and in a message box, once per file for the run.
void TellSaveProblemOnce(const char* path, const char* text);
// Forgets which files the player was told about (a new run).
void ResetGameFileReports();
// When an archive was refused because the key in use does not fit it, says so (stderr and a message box
// with the caption), once for the run; 1 when that is the case (told now or before), else 0.
int TellArchiveKeyProblemOnce(const char* caption);
// An asset the game cannot run without failed to load: tells the player once and asks the game to quit.
void StopStartForMissingAsset(const char* path);

// The settings image as the game uses it: the file's bytes, a short or missing file completed with the default
// bytes. Returns 1 when the file was complete, 0 when it was repaired in memory, -1 when it could not be read.
int ReadSettingsImage(std::vector<uint8_t>& image);
// The score image to change and write back: the file's bytes padded with zeros to the full layout, or the default
// image when the file cannot be read or is not a valid score file.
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

// The FPS figure in tenths for an average pass time, or -1 when the meter shows nothing.
// The figure's first digit stands at this x; the mode label before it ends short of it.
constexpr int kFpsMeterLeft = 702;
int FpsMeterFigure(int32_t averageMs);
// Whether this pass flips: not skipped, and during fast-forward only one stage frame in six.
bool IsFlipDue(uint8_t skip);
// Writes the first free screenshot name for the current scene; its number, or -1 when all 1000 exist.
int FindFreeScreenshotName(char* out, size_t outSize);

// ---- replay files ("Replay/Rre%02d.rpl", "Replay/Rtemp") -----------------------------------------------------

constexpr const char* kReplayTempFileName = "Replay/Rtemp";
constexpr const char* kReplayFolderName = "Replay";
constexpr const char* kDemoReplayAsset = "RES\\demo.rpl";
constexpr uint16_t kReplayMagic = 1193;
constexpr int kReplayHeaderSize = 256;  // the fields; zeros follow up to the stream
constexpr int kReplayStreamOffset = 300;
constexpr int kReplayRecordSize = 8;    // u16 x, u16 y, i32 digits
// Where the scan for a stage's marker stops: no stream runs past this offset.
constexpr int64_t kReplayScanLimit = 3119764;
// A slot file is never longer than its stream can be: the marker scan's end plus one stage's buffer. A
// longer run is not saved.
constexpr size_t kReplayFileReadLimit = size_t(kReplayScanLimit) + size_t(kReplayFrameCount) * kReplayRecordSize;
constexpr int kReplayHeaderTitle = 3;
constexpr int kReplayHeaderResults = 22;
constexpr int kReplayHeaderMonth = 142;
constexpr int kReplayHeaderFrameCounts = 146;
constexpr int kReplayHeaderSnapshots = 186; // 10 x 7 bytes

// "Replay/Rre%02d.rpl" for slot 1..20.
void ReplaySlotFileName(int slot, char* out, size_t outSize);
// Why the last WriteReplayFile failed, in words, naming the file when it is not the slot's ("" after a
// success): the first failure of the save, or the one that lost the run's frames before it.
const char* ReplaySaveProblem();
// The slot file's header as the game state gives it now (date included).
void BuildReplayHeader(uint8_t header[kReplayStreamOffset]);
// Fills entry from a file's first bytes. False (entry left cleared) for a short file, another magic, or
// another version unless anyVersion is set.
bool ParseReplayHeader(const uint8_t* bytes, size_t size, bool anyVersion, ReplayListEntry& entry);
// The offset the frames of startStage begin at: 300 for stage 1 or a run outside story mode, else just after
// the last marker of that stage. -1 when there is no such marker.
int64_t FindReplayStageStart(const uint8_t* bytes, size_t size, int startStage, int storyFlag);
// Reads the records from offset into gReplayFrames; the frames past the file's end stay empty.
void ReadReplayFrames(const uint8_t* bytes, size_t size, int64_t offset);
// The whole replay file of a list entry (a slot file, or the shipped demo out of the data). False when it
// cannot be read.
bool ReadReplayEntryFile(int entry, std::vector<uint8_t>& out);
// LoadReplay without its message box: false where LoadReplay tells the player the file is damaged.
bool LoadReplayQuietly(int entry, int startStage, int storyFlag);
// The list entry the next demo plays and its stage (from the scanned list); steps gDemoNextEntry.
int ChooseDemoEntry(int& stage);
