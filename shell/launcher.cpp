// The launcher: creates or repairs setting.ini and VOrivur.dat, offers the three screen modes and records the
// choice before the game window opens.
#include "archive/archive.h"
#include "shell/shell_local.h"

#include <cstdio>

const int kLauncherRadioIds[kLauncherRadioCount] = {0, 4, 1};

namespace {

// Radio item texts (Shift-JIS): "800x600 (window)", "1024x768 (window)", "full screen".
constexpr const char* kLauncherRadioTexts[kLauncherRadioCount] = {
    "800\x81~600(\x83" "E\x83" "C\x83\x93\x83h\x83" "E)",
    "1024\x81~768(\x83" "E\x83" "C\x83\x93\x83h\x83" "E)",
    "\x83t\x83\x8b\x83X\x83N\x83\x8a\x81[\x83\x93",
};
constexpr int kLauncherRadioY[kLauncherRadioCount] = {10, 38, 66};

uint8_t LauncherCodeForId(int id)
{
    switch (id) {
    case 0: return LauncherWindow800;
    case 1: return LauncherFullScreen;
    case 4: return LauncherWindow1024;
    default: return 0;
    }
}

uint8_t SettingsByteForCode(uint8_t code)
{
    if (code == LauncherFullScreen) return 1;
    if (code == LauncherWindow1024) return 4;
    return 0; // 'z', and no choice at all
}

void PrepareSettingsFile()
{
    std::vector<uint8_t> image;
    int state = ReadSettingsImage(image);
    if (state == 1) {
        gLauncherChoice = image[0];
        return;
    }
    // Missing, unreadable or short: the defaults stand in for what is not there, and the file is made whole.
    gLauncherChoice = image[0];
    WriteGameFile(kSettingsFileName, image);
}

// Keeps a copy of a score file about to be replaced; the first free backup name is used, and the player is
// told where the old file went.
bool BackUpScoreFile(const std::vector<uint8_t>& bytes)
{
    char name[64];
    for (int n = 0; n < 100; ++n) {
        if (n == 0) std::snprintf(name, sizeof name, "%s.bak", kScoreFileName);
        else std::snprintf(name, sizeof name, "%s.bak%d", kScoreFileName, n);
        if (KitFileExists(name)) continue;
        if (WriteGameFile(name, bytes) != 0) return false;
        TellSetAsideOnce(kScoreFileName, name, "not a valid score file");
        return true;
    }
    return false;
}

void PrepareScoreFile()
{
    std::vector<uint8_t> image;
    bool exists = KitFileExists(kScoreFileName) != 0;
    bool readable = exists && ReadGameFile(kScoreFileName, image) == 0;
    if (readable && IsValidScoreImage(image)) {
        // Older and cut-short files grow to the full layout with zeros.
        if (image.size() < size_t(kScoreFileSize)) {
            image.resize(size_t(kScoreFileSize), 0);
            WriteGameFile(kScoreFileName, image);
        }
        return;
    }
    // An unreadable file is left alone; an invalid one is replaced only once a copy of it is safe.
    if (exists && (!readable || !BackUpScoreFile(image))) return;
    std::vector<uint8_t> fresh(size_t(kScoreFileSize), 0);
    BuildDefaultScoreImage(fresh.data());
    WriteGameFile(kScoreFileName, fresh);
}

} // namespace

int PrepareLauncherFiles()
{
    gPaused = 0;
    gLauncherChoice = 0;
    gSceneId = 0;
    PrepareSettingsFile();
    PrepareScoreFile();
    for (int i = 0; i < kLauncherRadioCount; ++i)
        if (kLauncherRadioIds[i] == gLauncherChoice) {
            gSceneId = LauncherCodeForId(kLauncherRadioIds[i]);
            return i;
        }
    return -1; // no item marked and no code set
}

void ApplyLauncherResult(int result)
{
    if (result == -1) return; // closed without OK
    if (result >= 0 && result < kLauncherRadioCount) gSceneId = LauncherCodeForId(kLauncherRadioIds[result]);
    std::vector<uint8_t> image;
    ReadSettingsImage(image);
    image[0] = SettingsByteForCode(gSceneId);
    WriteGameFile(kSettingsFileName, image);
    gPaused = 1;
}

int RunLauncher()
{
    KitSetWindowIcon(101);
    int initial = PrepareLauncherFiles();

    KitLauncherLayout layout{};
    layout.title = "velquorine";
    // Wide enough that the mode names read whole; the buttons keep their places.
    layout.width = 200;
    layout.height = 188;
    for (int i = 0; i < kLauncherRadioCount; ++i)
        layout.radios[i] = KitLauncherItem{kLauncherRadioTexts[i], 20, kLauncherRadioY[i], 260, 28};
    layout.ok = KitLauncherItem{"OK", 24, 116, 100, 28};
    layout.fontHeight = 14;
    layout.initialChoice = initial;

    ApplyLauncherResult(KitRunLauncher(&layout));
    return gPaused;
}
