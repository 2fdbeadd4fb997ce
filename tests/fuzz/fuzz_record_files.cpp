// Fuzzes the game's two record files through their whole round trip: the launcher's repairs, loading the
// settings and the scores, and the writes that follow. The input is tried as setting.ini and as VOrivur.dat;
// afterwards both files must have their full layouts and the score file must be valid.
#include "kit/kit_test.h"
#include "shell/shell_local.h"
#include "tests/fuzz/fuzz_scratch_folder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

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

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzfolder::AddDefaultFlags(argc, argv, nullptr);
    return 0;
}

namespace {

// A file set aside is told in a message box: headless, the kit writes it to stderr instead of opening a window.
[[maybe_unused]] bool gHeadless = [] {
    KitStartOptions options{1, 1, 1};
    KitSetStartOptions(&options);
    return true;
}();

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // the game writes its files into the working folder
    fuzzfolder::InScratchFolder scratch("records");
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
