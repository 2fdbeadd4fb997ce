// Fuzzes a replay slot file through the game's whole reading of it: the list's header read, loading each
// stage of it as a story replay and as a practice one, and playing the loaded frames back. Every length and
// range comes from the file; afterwards the loaded state must stay inside what the game can hold.
#include "kit/kit_test.h"
#include "shell/shell_local.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// A scratch folder of our own: the game reads its replays from the working folder.
void EnterScratchFolder()
{
    static bool entered = false;
    if (entered) return;
    char shm[] = "/dev/shm/vq-fuzz-replays-XXXXXX";
    char tmp[] = "/tmp/vq-fuzz-replays-XXXXXX";
    char* dir = mkdtemp(shm);
    if (!dir) dir = mkdtemp(tmp);
    if (!dir || chdir(dir) != 0) std::abort();
    static std::string made = dir;
    std::atexit([] { std::filesystem::remove_all(made); });
    std::filesystem::create_directories("Replay");
    // A damaged file is reported in a message box: headless, the kit writes it to stderr instead of waiting
    // for a window's button.
    KitStartOptions options{1, 1, 1};
    KitSetStartOptions(&options);
    if (KitStartup() != 0) std::abort();
    entered = true;
}

void Require(bool condition)
{
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnterScratchFolder();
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
