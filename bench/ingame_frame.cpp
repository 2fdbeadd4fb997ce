// In-game frames (update and draw) through the headless runner, as a share of the 17 ms frame budget, with the
// mean and the worst frame of each case:
//   - every stage as it starts, with only what the stage places, and with the whole unit table held on screen;
//   - stage 1 with a population of wisps (flying their fighter behaviour, enemy fire off or on), with the
//     effect pools kept busy, and with both guns firing;
//   - BusyFrame: the heaviest frame the game can draw today, every load above at once, on every stage.
// Each case runs a fixed stretch of frames from the stage start, so that the worst frame is comparable from
// one run to the next; times are the thread's CPU time (the machine may be shared). Goals, printed beside
// the figures: the heaviest in-game frame at most 4 ms on one core; the headless runner at least 30x real
// time, i.e. a stage's own frames at most 17/30 ms.
#include "fx/effects.h"
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "player/player.h"
#include "services/services.h"
#include "tools/runner/headless_runner.h"
#include "units/units.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kStageCount = 6;
constexpr double kFrameGoalMs = 4.0;
constexpr double kRealTimeGoal = 30.0;
constexpr double kFramePeriodMs = 17.0;

void StartHeadlessStage(int extraUnits, int character = 0, int stage = 1)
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
    vqrunner::StartStage(vqrunner::StageSetup{stage, 33, character, 0, extraUnits});
}

// Every live unit put back on a ring inside the screen (turning slowly), so that all of them are drawn
// every frame whatever their behaviour does with them.
void HoldUnitsOnScreen(int frame)
{
    const double zoom = gCameraZoom > 0.25 ? gCameraZoom : 0.25;
    int k = 0;
    for (UnitRecord& u : gUnits) {
        if (!u.alive) continue;
        const double angle = k * 0.7 + frame * 0.01;
        const double radius = (60.0 + 8.0 * (k % 25)) / zoom;
        u.worldX = gCameraCenterX + radius * std::cos(angle);
        u.worldY = gCameraCenterY + radius * std::sin(angle);
        ++k;
    }
}

struct Figures {
    std::string name;
    double meanMs = 0, worstMs = 0;
    bool runnerCase = false; // a stage with only its own units: what the headless runner runs
};
std::vector<Figures> gFigures; // in the order run, for the goals table

// The thread's own CPU time: a frame the machine's other work preempts is not counted as slow.
double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

// Times one frame at a time; reports the mean, the worst and the mean as a share of the 17 ms budget.
class FrameClock {
public:
    FrameClock(benchmark::State& state, std::string name, bool runnerCase = false)
        : state_(state), name_(std::move(name)), runnerCase_(runnerCase)
    {
    }
    template <class Fn> void Frame(Fn&& fn)
    {
        const double t = ThreadCpuMs();
        fn();
        const double ms = ThreadCpuMs() - t;
        sum_ += ms;
        worst_ = std::max(worst_, ms);
        ++frames_;
    }
    ~FrameClock()
    {
        const double mean = frames_ ? sum_ / double(frames_) : 0.0;
        state_.counters["ms_per_frame"] = mean;
        state_.counters["worst_ms"] = worst_;
        state_.counters["budget_share"] = mean / kFramePeriodMs;
        gFigures.push_back(Figures{name_, mean, worst_, runnerCase_});
    }

private:
    benchmark::State& state_;
    std::string name_;
    bool runnerCase_;
    double sum_ = 0, worst_ = 0;
    long frames_ = 0;
};

// {stage, whole unit table held on screen}
void BM_InGameFrameStage(benchmark::State& state)
{
    const int stage = int(state.range(0));
    const bool full = state.range(1) != 0;
    StartHeadlessStage(full ? kUnitCount : 0, 0, stage);
    KitTestSetMouse(520, 240, 0);
    int frame = 0;
    FrameClock clock(state, "stage " + std::to_string(stage) + (full ? ", whole unit table on screen" : ""), !full);
    for (auto _ : state) {
        if (full) HoldUnitsOnScreen(frame);
        ++frame;
        clock.Frame([] { vqrunner::RunOneFrame(); });
    }
}

void BM_InGameFrameStage1(benchmark::State& state)
{
    StartHeadlessStage(int(state.range(0)));
    gEnemyFireEnabled = uint8_t(state.range(1));
    KitTestSetMouse(520, 240, 0);
    FrameClock clock(state, "stage 1, " + std::to_string(state.range(0)) + " wisps" +
                                (state.range(1) ? ", enemy fire" : ""));
    for (auto _ : state) clock.Frame([] { vqrunner::RunOneFrame(); });
}

// The effect pools kept busy: every third frame a round of hits, kills and breaks near the player (about
// forty ring slots live at once, sparks and fragments, a cone, particles, ring bursts, a flare and a kill's
// coins), missile smoke every frame, a bolt redrawn every frame, paper bursts following each other and, with
// the second argument, the heat field's 600 column draws and drifting particles over the play field.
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
    SpawnRingExplosion(1, x, y, 0.3 * frame);
    SpawnParticlePairKind2(x + 20, y);
    SpawnParticlePairKind1(x - 20, y);
    SpawnParticleKind0(x, y + 20);
    SpawnRingBurst(x, y);
    SpawnSmallFlareKind2(x, y, 0.2 * frame);
    DropCoins(6, frame % 4 == 0, -1, 4, x, y);
}

// Eight missiles in flight leave their smoke every frame (about 360 live puffs).
void SpawnSmokeRound(int frame)
{
    for (int m = 0; m < 8; ++m)
        SpawnSmokePuff(gPlayer.worldX - 300 + 75 * m + (frame % 40) * 3, gPlayer.worldY - 250 + m * 60);
}

// One frame of the effects case: the spawns are part of the frame's work.
void EffectsFrame(int frame)
{
    if (frame % 3 == 0) SpawnEffectRound(frame / 3);
    SpawnSmokeRound(frame);
    SpawnLightningBolt(gPlayer.worldX - 300, gPlayer.worldY - 200, gPlayer.worldX + 300, gPlayer.worldY + 100);
    vqrunner::RunOneFrame();
}

void BM_InGameFrameStage1Effects(benchmark::State& state)
{
    StartHeadlessStage(int(state.range(0)));
    KitTestSetMouse(520, 240, 0);
    if (state.range(1)) StartFieldEffectType42();
    int frame = 0;
    FrameClock clock(state, "stage 1, effects, " + std::to_string(state.range(0)) + " wisps" +
                                (state.range(1) ? ", heat field" : ""));
    for (auto _ : state) {
        clock.Frame([&] { EffectsFrame(frame++); });
    }
}

// The same with combat on and both triggers held: the guns' rounds, tracers and hit tests against the wisps.
void BM_InGameFrameStage1Firing(benchmark::State& state)
{
    StartHeadlessStage(int(state.range(0)), 1);
    gEnemyFireEnabled = 1;
    KitTestSetMouse(700, 150, 3);
    FrameClock clock(state, "stage 1, both guns firing, " + std::to_string(state.range(0)) + " wisps");
    for (auto _ : state) clock.Frame([] { vqrunner::RunOneFrame(); });
}

// Everything at once: the whole unit table held on screen, enemy fire, both guns firing, the effect pools
// busy and the heat field up, on the given stage. Every draw or update the game gains adds its load here.
void BM_BusyFrame(benchmark::State& state)
{
    StartHeadlessStage(kUnitCount, 1, int(state.range(0)));
    gEnemyFireEnabled = 1;
    KitTestSetMouse(700, 150, 3);
    StartFieldEffectType42();
    int frame = 0;
    FrameClock clock(state, "BusyFrame, stage " + std::to_string(state.range(0)));
    for (auto _ : state) {
        HoldUnitsOnScreen(frame);
        clock.Frame([&] { EffectsFrame(frame++); });
    }
}

void PrintGoals()
{
    std::printf("\n%-44s %9s %9s   %s\n", "case", "mean ms", "worst ms", "goal");
    for (const Figures& f : gFigures) {
        std::printf("%-44s %9.3f %9.3f   worst <= %.0f ms: %s", f.name.c_str(), f.meanMs, f.worstMs, kFrameGoalMs,
                    f.worstMs <= kFrameGoalMs ? "met" : "NOT MET");
        if (f.runnerCase && f.meanMs > 0.0) {
            const double times = kFramePeriodMs / f.meanMs;
            std::printf(";  runner %.0fx real time (goal >= %.0fx): %s", times, kRealTimeGoal,
                        times >= kRealTimeGoal ? "met" : "NOT MET");
        }
        std::printf("\n");
    }
}

} // namespace

// {stage, whole unit table on screen}; 600 frames (ten seconds of play) from the stage start.
BENCHMARK(BM_InGameFrameStage)
    ->ArgsProduct({benchmark::CreateDenseRange(1, kStageCount, 1), {0, 1}})
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);
// {wisps, enemy fire}
BENCHMARK(BM_InGameFrameStage1)
    ->Args({0, 0})
    ->Args({60, 0})
    ->Args({60, 1})
    ->Args({120, 1})
    ->Iterations(1000)
    ->Unit(benchmark::kMillisecond);
// {wisps, heat field}
BENCHMARK(BM_InGameFrameStage1Effects)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({120, 1})
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InGameFrameStage1Firing)->Arg(120)->Iterations(600)->Unit(benchmark::kMillisecond);
// {stage}
BENCHMARK(BM_BusyFrame)->DenseRange(1, kStageCount, 1)->Iterations(600)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintGoals();
    return 0;
}
