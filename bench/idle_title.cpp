// CPU use of the game idling on the title: the game's own set-up and frame loop on the real clock (no window,
// no audio device), as a share of one core over a few seconds; the second case runs in a window, presenting
// every frame. Goal: at most 10 % of one core at 58.8 fps.
#include "bench/bench_support.h"
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "shell/shell.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace {

double ProcessCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// range(1) = 1: in a window (run under a display, e.g. xvfb-run), so the figure includes presenting frames.
void BM_IdleTitleCpuShare(benchmark::State& state)
{
    const bool windowed = state.range(1) != 0;
    if (windowed && !std::getenv("DISPLAY")) {
        state.SkipWithError("no display for the windowed case");
        return;
    }
    if (!benchsupport::EnterScratchGameFolder("idle-title")) {
        state.SkipWithError("no scratch folder");
        return;
    }
    KitStartOptions options{windowed ? 0 : 1, 0, 1}; // headless or windowed, real clock, no audio device
    KitSetStartOptions(&options);
    gSceneId = LauncherWindow800;
    if (SetUpGameKit() != 0) {
        state.SkipWithError("the kit did not start");
        return;
    }
    for (int i = 0; i < 30; ++i) RunFramePass(); // the title's entry fades settle

    const int passes = int(state.range(0));
    double cpu = 0.0, wall = 0.0;
    for (auto _ : state) {
        const double cpuStart = ProcessCpuSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        for (int i = 0; i < passes; ++i) RunFramePass();
        cpu += ProcessCpuSeconds() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    }
    state.counters["cpu_share_of_core"] = wall > 0.0 ? cpu / wall : 0.0;
    state.counters["fps"] = wall > 0.0 ? double(passes) * double(state.iterations()) / wall : 0.0;
    state.counters["scene"] = gSceneId;
    RunExitSequence();
    benchsupport::LeaveScratchGameFolder();
}

} // namespace

BENCHMARK(BM_IdleTitleCpuShare)
    ->Args({300, 0})
    ->Args({300, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

BENCHMARK_MAIN();
