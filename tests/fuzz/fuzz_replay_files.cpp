// Fuzzes a replay slot file through the game's whole reading of it: the list's header read, loading each
// stage of it as a story replay and as a practice one, and playing the loaded frames back. Every length and
// range comes from the file; afterwards the loaded state must stay inside what the game can hold.
#include "kit/kit_test.h"
#include "shell/shell_local.h"
#include "tests/fuzz/fuzz_scratch_folder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

void StartKitOnce()
{
    static bool started = false;
    if (started) return;
    // A damaged file is reported in a message box: headless, the kit writes it to stderr instead of waiting
    // for a window's button.
    KitStartOptions options{1, 1, 1};
    KitSetStartOptions(&options);
    if (KitStartup() != 0) std::abort();
    started = true;
}

void Require(bool condition)
{
    if (!condition) std::abort();
}

} // namespace

// A replay of a long run is megabytes; inputs up to a few stages' worth reach every part of the reading.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzfolder::AddDefaultFlags(argc, argv, "262144");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // the game reads its replays from the working folder
    fuzzfolder::InScratchFolder scratch("replays");
    StartKitOnce();
    std::filesystem::create_directories("Replay");
    FILE* f = std::fopen("Replay/Rre01.rpl", "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    ReplayListEntry demo;
    ParseReplayHeader(data, size, true, demo);
    Require(demo.title[15] == 0);

    ScanReplaySlots();
    const ReplayListEntry& e = gReplayList[0];
    Require(e.title[15] == 0);
    if (!e.present) return 0;
    for (int stage = 1; stage <= 9; ++stage) {
        for (int story = 0; story <= 1; ++story) {
            if (LoadReplay(0, stage, story) == 0) continue;
            Require(gPlayerCharacter <= 2);
            for (gStageFrame = 0; gStageFrame < kReplayFrameCount; gStageFrame += 97) {
                PlaybackReplayFrame();
                Require(ReplayExtraWordAt(gStageFrame) >= -1);
            }
        }
    }
    RestoreStageSnapshot(e.lastStage);
    return 0;
}
