// Fuzzes the game's two record files through their whole round trip: the launcher's repairs, loading the
// settings and the scores, and the writes that follow. The input is tried as setting.ini and as VOrivur.dat;
// afterwards both files must have their full layouts and the score file must be valid.
#include "shell/shell_local.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// A scratch folder of our own: the game writes its files into the working folder. Memory-backed when the
// machine has one, since every write is synced.
void EnterScratchFolder()
{
    static bool entered = false;
    if (entered) return;
    char shm[] = "/dev/shm/vq-fuzz-records-XXXXXX";
    char tmp[] = "/tmp/vq-fuzz-records-XXXXXX";
    char* dir = mkdtemp(shm);
    if (!dir) dir = mkdtemp(tmp);
    if (!dir || chdir(dir) != 0) std::abort();
    static std::string made = dir;
    std::atexit([] { std::filesystem::remove_all(made); });
    entered = true;
}

void Put(const char* name, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(name, "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

void Require(bool condition)
{
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnterScratchFolder();
    std::remove("VOrivur.dat.bak");
    Put(kSettingsFileName, data, size);
    Put(kScoreFileName, data, size);

    PrepareLauncherFiles();
    std::vector<uint8_t> settings, score;
    Require(ReadGameFile(kSettingsFileName, settings) == 0 && settings.size() >= size_t(kSettingsFileSize));
    Require(ReadGameFile(kScoreFileName, score) == 0 && score.size() >= size_t(kScoreFileSize));
    Require(IsValidScoreImage(score) == 1);

    LoadSettings();
    LoadScoreFile();
    InsertHighScore(int32_t(size * 7919u), int(size % 11), int(size), -int(size));
    WriteStoryCounters();
    SaveSettings();

    // The loaders also meet the raw bytes, as a file changed behind the game's back.
    Put(kSettingsFileName, data, size);
    Put(kScoreFileName, data, size);
    LoadSettings();
    LoadScoreFile();
    Require(gBgmVolume <= 144 && gSeVolume <= 144 && gPlayerCharacter <= 2);
    Require(gFrameSkipLastIndex >= 0 && gFrameSkipLastIndex <= 2);
    SaveLoadoutSettings();
    Require(ReadGameFile(kSettingsFileName, settings) == 0 && settings.size() >= size_t(kSettingsFileSize));
    return 0;
}
