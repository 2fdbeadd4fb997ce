// One in-game frame (update and draw) of stage 1 through the headless runner, with a population of wisps
// on top of what the stage places, as a share of the 17 ms frame budget.
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "services/services.h"
#include "tools/runner/headless_runner.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

namespace {

void StartHeadlessStage(int extraUnits, int character = 0)
{
    static bool started = false;
    if (!started) {
#ifdef VQ_GAME_DATA_DIR
        std::error_code ec;
        std::filesystem::current_path(VQ_GAME_DATA_DIR, ec);
#endif
        KitStartOptions options{1, 1, 1};
        KitSetStartOptions(&options);
        started = KitStartup() == 0;
        vqrunner::UseDataFolder();
    }
    vqrunner::StageSetup setup;
    setup.stage = 1;
    setup.extraUnits = extraUnits;
    setup.character = character;
    vqrunner::StartStage(setup);
}

void BM_InGameFrameStage1(benchmark::State& state)
{
    StartHeadlessStage(int(state.range(0)));
    KitTestSetMouse(520, 240, 0);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) vqrunner::RunOneFrame();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double perFrame = state.iterations() ? ms / double(state.iterations()) : 0.0;
    state.counters["ms_per_frame"] = perFrame;
    state.counters["budget_share"] = perFrame / 17.0;
}

// The same with combat on and both triggers held: the guns' rounds, tracers and hit tests against the wisps.
void BM_InGameFrameStage1Firing(benchmark::State& state)
{
    StartHeadlessStage(int(state.range(0)), 1);
    gEnemyFireEnabled = 1;
    KitTestSetMouse(700, 150, 3);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) vqrunner::RunOneFrame();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double perFrame = state.iterations() ? ms / double(state.iterations()) : 0.0;
    state.counters["ms_per_frame"] = perFrame;
    state.counters["budget_share"] = perFrame / 17.0;
}

} // namespace

BENCHMARK(BM_InGameFrameStage1)->Arg(0)->Arg(60)->Arg(120)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InGameFrameStage1Firing)->Arg(120)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
