// One in-game frame (update and draw) of stage 1 through the headless runner, with a population of wisps
// on top of what the stage places (flying their fighter behaviour, with enemy fire off or on), the effect
// pools kept busy, or the enemy missile pool kept full, as a share of the 17 ms frame budget; and stage 2 with
// the recurring rival fighting among them.
#include "fx/effects.h"
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"
#include "units/units.h"
#include "tools/runner/headless_runner.h"
#include "units/units.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>

namespace {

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
    vqrunner::StageSetup setup;
    setup.stage = stage;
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

void BM_InGameFrameStage1Effects(benchmark::State& state)
{
    StartHeadlessStage(int(state.range(0)));
    KitTestSetMouse(520, 240, 0);
    if (state.range(1)) StartFieldEffectType42();
    int frame = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (frame % 3 == 0) SpawnEffectRound(frame / 3);
        SpawnSmokeRound(frame);
        ++frame;
        SpawnLightningBolt(gPlayer.worldX - 300, gPlayer.worldY - 200, gPlayer.worldX + 300, gPlayer.worldY + 100);
        vqrunner::RunOneFrame();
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

// Every gunfire pool kept full around the player: bullet volleys with their streaks and muzzle flashes,
// fast bullet bursts and tracer rounds, flak shells flying and bursting, and unit lasers charging in view.
void FireGunfireRound(int frame)
{
    const double px = gPlayer.worldX;
    const double py = gPlayer.worldY;
    const double x = px + (frame % 7 - 3) * 90.0 - 350.0;
    const double y = py + (frame % 5 - 2) * 80.0;
    FireBulletSpreadVolleys(x, y, AngleToPoint(px, py, x, y));
    for (int k = 0; k < 16; ++k) FireFastBullet(k, 2, px + 380.0, y, AngleToPoint(px, py, px + 380.0, y));
    FireFastTracerRound(px, py - 320.0, 1.4);
    FireFastTracerRound(px - 200.0, py - 320.0, 1.2);
    FireFlakShell(0, 0, px - 300.0, py + 250.0, 0.0);
    FireFlakShellKind2(px + 300.0, py + 250.0, 0.0);
    for (int u = 0; u < kUnitCount && frame % 4 == 0; ++u) {
        if (gUnits[u].alive != 0 && gUnits[u].hitPoints > 0) {
            ChargeUnitLaser(u, 30, gUnits[u].steerTargetX);
            break;
        }
    }
}

void BM_InGameFrameStage1Gunfire(benchmark::State& state)
{
    StartHeadlessStage(int(state.range(0)));
    KitTestSetMouse(520, 240, 0);
    int frame = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        gEnemyFireEnabled = 1;
        if (frame % 3 == 0) FireGunfireRound(frame / 3);
        ++frame;
        vqrunner::RunOneFrame();
    }
    ReportPerFrame(state, start);
}

// The enemy missiles at their heaviest: the pool of 128 kept full by launches on a ring 700 px around the
// player (every shape and the approach argument, the oldest giving way), and with the second argument the
// player's flare volleys and units' flare pairs, which the missiles then chase.
void KeepMissilePoolFull(int frame, bool flares)
{
    gEnemyFireEnabled = 1;
    gMissileLaunchLock = 0;
    // One launch a frame: each missile flies 128 frames, most of them past its launch phase.
    const double a = frame * 0.61;
    LaunchEnemyMissile(-1, frame % 4 == 3 ? 1 : 0, gPlayer.worldX + 700.0 * std::cos(a),
                       gPlayer.worldY + 700.0 * std::sin(a), a + kGamePi, frame % 3);
    if (!flares) return;
    if (frame % 40 == 0) {
        gGaugeValue = 20000;
        gFlareSkillTimer = 0;
        gPressFlare = 1;
        UpdatePlayerFlareAbility();
        gPressFlare = 0;
    }
    if (frame % 10 == 0) ReleaseUnitFlarePair(-1, gPlayer.worldX + 300.0, gPlayer.worldY, 0.1 * frame);
}

void BM_InGameFrameStage1Missiles(benchmark::State& state)
{
    StartHeadlessStage(int(state.range(0)));
    KitTestSetMouse(520, 240, 0);
    int frame = 0;
    for (int k = 0; k < 128; ++k) {
        KeepMissilePoolFull(frame++, state.range(1) != 0);
        vqrunner::RunOneFrame();
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        KeepMissilePoolFull(frame++, state.range(1) != 0);
        if (state.range(1) != 0) UpdatePlayerFlareAbility();
        vqrunner::RunOneFrame();
    }
    ReportPerFrame(state, start);
    state.counters["missiles"] = [] {
        int n = 0;
        for (const EnemyMissile& m : gEnemyMissiles) n += m.active != 0;
        return double(n);
    }();
// Stage 1's own forces at their worst: the sleeping reserve woken and every unit of the stage brought
// within a screen or two of the player, firing (tailed wisps and gunners, tanks, chains, ring wisps and the
// Bronds' pieces).
void BM_InGameFrameStage1Forces(benchmark::State& state)
{
    StartHeadlessStage(0);
    gEnemyFireEnabled = 1;
    int k = 0;
    for (UnitRecord& u : gUnits) {
        if (u.hitPoints <= 0) continue;
        u.alive = 1;
        u.worldX = gPlayer.worldX + (k % 9 - 4) * 150.0;
        u.worldY = gPlayer.worldY + (k / 9 % 9 - 4) * 110.0;
        ++k;
    }
// Stage 2's heaviest frame: the wisps, the recurring rival close by (its pilot step, dash marks, wing trail
// and attacks) and enemy fire on.
void BM_InGameFrameStage2Rival(benchmark::State& state)
{
    StartHeadlessStage(int(state.range(0)), 0, 2);
    SpawnRivalType78(int((gPlayer.worldX + 400.0) * 0.02), int(gPlayer.worldY * 0.02));
    gEnemyFireEnabled = 1;
    KitTestSetMouse(520, 240, 0);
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
// {wisps}
BENCHMARK(BM_InGameFrameStage1Gunfire)->Args({0})->Args({120})->Unit(benchmark::kMillisecond);
// {wisps, flares}
BENCHMARK(BM_InGameFrameStage1Missiles)->Args({0, 0})->Args({0, 1})->Args({60, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InGameFrameStage1Forces)->Unit(benchmark::kMillisecond);

// {wisps}
BENCHMARK(BM_InGameFrameStage2Rival)->Arg(0)->Arg(120)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
