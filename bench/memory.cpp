// Memory of the game as the player runs it: set up, the title, then stage 1 started the way the difficulty
// page starts it (the start fade, then the stage's loads) and played for ten seconds with the player kept
// alive. Prints the resident set at the title and the peak resident set (VmHWM) in stage 1, with the heap in
// use. Goal: a peak of at most 200 MB in stage 1.
//   bench_memory            no window and no audio device: the game's own share
//   bench_memory --window   a window (under xvfb-run on a machine without a display): the difference between
//                           the two is the display stack's share
#include "bench/bench_support.h"
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "player/player.h"
#include "services/services.h"
#include "shell/shell.h"
#include "stage/stage.h"

#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr double kPeakGoalMb = 200.0;
constexpr int kStageFrames = 600;

// A line of /proc/self/status ("VmHWM:   123456 kB") in MB.
double StatusMb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::stod(line.substr(n + 1)) / 1024.0;
    }
    return 0.0;
}

double HeapInUseMb()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

void Report(const char* when)
{
    std::printf("%-34s RSS %7.1f MB   peak %7.1f MB   heap in use %7.1f MB\n", when, StatusMb("VmRSS"),
                StatusMb("VmHWM"), HeapInUseMb());
}

} // namespace

int main(int argc, char** argv)
{
    const bool window = argc > 1 && std::strcmp(argv[1], "--window") == 0;
    if (!benchsupport::EnterScratchGameFolder("memory")) return 2;
    KitStartOptions options{window ? 0 : 1, 1, 1}; // the manual clock: no frame waits for the wall clock
    KitSetStartOptions(&options);
    gSceneId = LauncherWindow800;
    if (SetUpGameKit() != 0) {
        std::fprintf(stderr, "the kit did not start%s\n", window ? " (no display? run under xvfb-run)" : "");
        return 3;
    }
    for (int i = 0; i < 60; ++i) RunFramePass();
    std::printf("%s\n", window ? "with a window" : "no window");
    Report("title");

    // The peak counted from here on (writing 5 to clear_refs resets VmHWM), so that it is the stage's own.
    std::ofstream("/proc/self/clear_refs") << "5";

    // What the difficulty page does on a pick: stage 1, the screen captured for the start fade.
    gStageNumber = 1;
    ResetScores(1, 1);
    FreeScreenCapture();
    CaptureScreen();
    gMenuAnimFrames = 0;
    gSceneId = SceneStartFade;
    for (int i = 0; i < 60 && gSceneId != SceneInGame; ++i) RunFramePass();
    if (gSceneId != SceneInGame) {
        std::fprintf(stderr, "stage 1 did not start\n");
        return 4;
    }
    for (int i = 0; i < kStageFrames; ++i) {
        if (gLifeMax > 0) gLife = gLifeMax;
        RunFramePass();
    }
    Report("stage 1, after 600 frames");
    const double peak = StatusMb("VmHWM");
    std::printf("peak in stage 1 %.1f MB   goal <= %.0f MB  %s\n", peak, kPeakGoalMb,
                peak <= kPeakGoalMb ? "met" : "NOT MET");
    RunExitSequence();
    benchsupport::LeaveScratchGameFolder();
    return 0;
}
