// One in-game frame (update and draw) of stage 1 through the headless runner, with a population of wisps
// on top of what the stage places (flying their fighter behaviour, with enemy fire off or on), as a share of
// the 17 ms frame budget.
#include "fx/effects.h"
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"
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

// Milliseconds per frame, and that as a share of the 17 ms frame budget.
void ReportPerFrame(benchmark::State& state, std::chrono::steady_clock::time_point start)
{
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double perFrame = state.iterations() ? ms / double(state.iterations()) : 0.0;
    state.counters["ms_per_frame"] = perFrame;
    state.counters["budget_share"] = perFrame / 17.0;
}

void BM_InGameFrameStage1(benchmark::State& state)
{
    StartHeadlessStage(int(state.range(0)));
    gEnemyFireEnabled = uint8_t(state.range(1));
    KitTestSetMouse(520, 240, 0);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) vqrunner::RunOneFrame();
    ReportPerFrame(state, start);
}

// The effect pools kept busy: every third frame a round of hits, kills and breaks near the player (about
// forty ring slots live at once, sparks and fragments), a bolt redrawn every frame, paper bursts following
// each other and, with the second argument, the heat field's 600 column draws over the play field.
void SpawnEffectRound(int frame)
{
    const double x = gPlayer.worldX + (frame % 7 - 3) * 60.0;
    const double y = gPlayer.worldY + (frame % 5 - 2) * 60.0;
    SpawnEffectType7Explosion(x, y, 0.1 * frame);
    SpawnEffectType8Flash(x + 40, y);
    SpawnBulletHitEffect(0, 0, x, y + 40, x - 100, y + 40);
    SpawnHitSparksEffect(x - 40, y, x, y - 100);
    SpawnScatterParticleEffect(x, y - 40);
    SpawnEffectType17(0, x, y);
    for (int k = 0; k < 8; ++k) SpawnSpark(60, x, y);
    SpawnFragment(frame, frame, x, y);
    if (frame % 20 == 0) SpawnPaperScrapBurst(x, y);
    // the gauge's pickup ring kept full: a released charge drifting out every round
    gGaugePickups[gGaugePickupNext] =
        GaugePickup{kGaugePickupAnchorFree, 100, 90, uint8_t(frame % 7), 0.7 * frame, gPlayer.worldX, gPlayer.worldY};
    gGaugePickupNext = uint8_t((gGaugePickupNext + 1) % kGaugePickupCount);
}

void BM_InGameFrameStage1Effects(benchmark::State& state)
{
    StartHeadlessStage(int(state.range(0)));
    KitTestSetMouse(520, 240, 0);
    if (state.range(1)) StartFieldEffectType42();
    int frame = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (frame % 3 == 0) SpawnEffectRound(frame / 3);
        ++frame;
        SpawnLightningBolt(gPlayer.worldX - 300, gPlayer.worldY - 200, gPlayer.worldX + 300, gPlayer.worldY + 100);
        vqrunner::RunOneFrame();
        DrawGaugeWidget(0, 0); // the HUD's gauge corner, which the HUD stand-in does not draw yet
    }
    ReportPerFrame(state, start);
}

// The same with combat on and both triggers held: the guns' rounds, tracers and hit tests against the wisps.
void BM_InGameFrameStage1Firing(benchmark::State& state)
{
    StartHeadlessStage(int(state.range(0)), 1);
    gEnemyFireEnabled = 1;
    KitTestSetMouse(700, 150, 3);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) vqrunner::RunOneFrame();
    ReportPerFrame(state, start);
}

} // namespace

// {wisps, enemy fire}
BENCHMARK(BM_InGameFrameStage1)
    ->Args({0, 0})
    ->Args({60, 0})
    ->Args({60, 1})
    ->Args({120, 1})
    ->Unit(benchmark::kMillisecond);
// {wisps, heat field}
BENCHMARK(BM_InGameFrameStage1Effects)->Args({0, 0})->Args({0, 1})->Args({120, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InGameFrameStage1Firing)->Arg(120)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
