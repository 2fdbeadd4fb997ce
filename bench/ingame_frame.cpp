// In-game frames (update and draw) through the headless runner, as a share of the 17 ms frame budget, with the
// mean and the worst frame of each case:
//   - every stage as it starts, with only what the stage places, and with the whole unit table held on screen;
//   - stage 1 with a population of wisps (flying their fighter behaviour, enemy fire off or on), with the
//     effect pools kept busy, and with both guns firing;
//   - stage 1 with every gunfire pool, the enemy missile pool kept full, or its forces gathered round the
//     player; stage 2 with the recurring rival fighting among the wisps;
//   - the full map held open over the whole unit table, among dark and fog zones;
//   - BusyFrame: the heaviest frame the game can draw today, every load above at once (dark and fog zones
//     round the player and the radar re-rendered every frame among them), on every stage.
// Each case runs a fixed stretch of frames from the stage start, so that the worst frame is comparable from
// one run to the next; times are the main thread's CPU time (the machine may be shared), and beside them the
// wall clock and the CPU of every thread (the kit's draw threads paint the screen; `--draw-threads=N` sets
// how many, 1 paints each draw at once as on one core). Each frame is handed to the painters at its end, as the
// flip hands it, and painted while the next frame runs: a frame's wall clock includes waiting for the one
// before it wherever that one's painting takes longer than this one's update. The player is kept alive
// (its life topped up before every frame), so that no stretch ends in the defeat sequence and its return to
// the title. The stage cases and BusyFrame run three times each: the sustained worst is the worst over the
// stretch of each frame's fastest run, which leaves out a frame the machine slowed once. Goals, printed beside
// the figures: the heaviest in-game frame at most 4 ms on the wall clock; the headless runner at least 30x real
// time, i.e. a stage's own frames at most 17/30 ms.
#include "fx/effects.h"
#include "kit/kit.h"
#include "kit/kit_internal.h"
#include "kit/kit_test.h"
#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"
#include "units/units.h"
#include "tools/runner/headless_runner.h"
#include "units/units.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kStageCount = 8;
constexpr int kRepetitions = 3;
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
    double meanMs = 0;                // the lowest mean over the runs (the main thread's CPU)
    double wallMeanMs = 0;            // the same on the wall clock
    double allCpuMeanMs = 0;          // the CPU of every thread of the process (the draw threads too)
    std::vector<double> fastestWallMs;
    double worstMs = 0;               // the single slowest frame of any run
    std::vector<double> fastestMs;    // frame by frame, the fastest of the runs
    int runs = 0;
    bool leftStage = false;           // a run ended its stage (it would not be a play frame)
    bool runnerCase = false; // a stage with only its own units: what the headless runner runs
    double SustainedWorstMs() const
    {
        return fastestMs.empty() ? 0.0 : *std::max_element(fastestMs.begin(), fastestMs.end());
    }
    double SustainedWorstWallMs() const
    {
        return fastestWallMs.empty() ? 0.0 : *std::max_element(fastestWallMs.begin(), fastestWallMs.end());
    }
};
std::vector<Figures> gFigures; // in the order first run, for the goals table

// The thread's own CPU time: a frame the machine's other work preempts is not counted as slow. The screen
// is painted by the kit's draw threads as well, so the frame is also timed on the wall clock and by the CPU
// of the whole process.
double CpuMs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}
double ThreadCpuMs()
{
    return CpuMs(CLOCK_THREAD_CPUTIME_ID);
}
double WallMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Milliseconds per frame of the wall clock, and that as a share of the 17 ms frame budget.
void ReportPerFrame(benchmark::State& state, std::chrono::steady_clock::time_point start)
{
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double perFrame = state.iterations() ? ms / double(state.iterations()) : 0.0;
    state.counters["ms_per_frame"] = perFrame;
    state.counters["budget_share"] = perFrame / kFramePeriodMs;
}

// Times one frame at a time; reports the mean, the worst and the mean as a share of the 17 ms budget, and
// keeps the frames for the goals table.
class FrameClock {
public:
    FrameClock(benchmark::State& state, std::string name, bool runnerCase = false)
        : state_(state), name_(std::move(name)), runnerCase_(runnerCase)
    {
        frameMs_.reserve(size_t(state.max_iterations));
        wallMs_.reserve(size_t(state.max_iterations));
    }
    template <class Fn> void Frame(Fn&& fn)
    {
        if (gLifeMax > 0) gLife = gLifeMax; // the player never falls
        const double t = ThreadCpuMs(), wall = WallMs(), all = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
        fn();
        kit::SubmitScreenDraws(); // as the flip: painted while the next frame runs, and paid for by it
        frameMs_.push_back(ThreadCpuMs() - t);
        wallMs_.push_back(WallMs() - wall);
        allCpuMs_ += CpuMs(CLOCK_PROCESS_CPUTIME_ID) - all;
        if (gSceneId != SceneInGame && gSceneId != SceneEvent) leftStage_ = true;
    }
    ~FrameClock()
    {
        double sum = 0, worst = 0;
        for (double ms : frameMs_) {
            sum += ms;
            worst = std::max(worst, ms);
        }
        const double mean = frameMs_.empty() ? 0.0 : sum / double(frameMs_.size());
        double wallSum = 0, wallWorst = 0;
        for (double ms : wallMs_) {
            wallSum += ms;
            wallWorst = std::max(wallWorst, ms);
        }
        const double frames = std::max<double>(1.0, double(wallMs_.size()));
        const double wallMean = wallSum / frames, allCpu = allCpuMs_ / frames;
        state_.counters["ms_per_frame"] = mean;
        state_.counters["worst_ms"] = worst;
        state_.counters["budget_share"] = mean / kFramePeriodMs;
        state_.counters["wall_ms"] = wallMean;
        state_.counters["wall_worst_ms"] = wallWorst;
        state_.counters["all_cpu_ms"] = allCpu;
        auto it = std::find_if(gFigures.begin(), gFigures.end(), [&](const Figures& f) { return f.name == name_; });
        if (it == gFigures.end()) {
            gFigures.push_back(
                Figures{name_, mean, wallMean, allCpu, wallMs_, worst, frameMs_, 1, leftStage_, runnerCase_});
            return;
        }
        it->meanMs = std::min(it->meanMs, mean);
        it->wallMeanMs = std::min(it->wallMeanMs, wallMean);
        it->allCpuMeanMs = std::min(it->allCpuMeanMs, allCpu);
        for (size_t i = 0; i < wallMs_.size() && i < it->fastestWallMs.size(); ++i)
            it->fastestWallMs[i] = std::min(it->fastestWallMs[i], wallMs_[i]);
        it->worstMs = std::max(it->worstMs, worst);
        it->leftStage = it->leftStage || leftStage_;
        ++it->runs;
        for (size_t i = 0; i < frameMs_.size() && i < it->fastestMs.size(); ++i)
            it->fastestMs[i] = std::min(it->fastestMs[i], frameMs_[i]);
    }

private:
    benchmark::State& state_;
    std::string name_;
    bool runnerCase_;
    bool leftStage_ = false;
    std::vector<double> frameMs_, wallMs_;
    double allCpuMs_ = 0;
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
// forty ring slots live at once, sparks and fragments, a cone, particles, ring bursts, a flare, a kill's
// coins, portals and covers, cold sparks, charge particles and ribbons), missile smoke every frame, a bolt
// redrawn every frame, paper bursts following each other and, with the second argument, the heat field's
// 600 column draws and drifting particles over the play field.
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
    // clouds, blasts, glows and rings that hurt, darken and follow at the rates a hard fight makes them;
    // shards and debris; now and then a ray explosion (it reseeds the generator) and a ring of soul fires
    if (frame % 4 == 0) SpawnEffectType6Or39(256, frame / 4 % 2, x, y);
    if (frame % 2 == 0) {
        SpawnEffectType12(5, x + 30, y, 0.2 * frame);
        SpawnEffectType24ByLife(5, x - 30, y, 0.1 * frame);
        SpawnEffectType25(x, y, 0.3 * frame);
        SpawnEffectType64(x, y + 30);
    }
    if (frame % 20 == 0) SpawnShockRingWithFlash(-1, x, y);
    SpawnShardBurst(x, y);
    SpawnDebrisBurst(x, y, 0.5);
    if (frame % 10 == 0) SpawnRayExplosion(int(x), int(y));
    if (frame % 20 == 0) SpawnSoulFireRingBurst(-1, int(x), int(y));
    // portals, summon circles, container covers, a freezing burst, laser charge and ribbons
    if (frame % 10 == 0) SpawnWarpInEffect(0, x, y - 80);
    if (frame % 10 == 5) SpawnEffectType31(frame % 2, 0, x + 80, y, x - 200, y - 200);
    if (frame % 4 == 0) SpawnContainerCovers(x, y + 60, 0.2 * frame);
    SpawnFreezeBurst(x - 60, y + 60);
    SpawnChargeParticlePair(0, LaserColourWhite, x, y, 0.5 * frame);
    SpawnLaserSpark(200, x, y);
    SpawnRibbon(20);
    SpawnRibbon(40);
    // the gauge's pickup ring kept full: a released charge drifting out every round
    gGaugePickups[gGaugePickupNext] =
        GaugePickup{kGaugePickupAnchorFree, 100, 90, uint8_t(frame % 7), 0.7 * frame, gPlayer.worldX, gPlayer.worldY};
    gGaugePickupNext = uint8_t((gGaugePickupNext + 1) % kGaugePickupCount);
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
    if (frame == 0) {
        PlaceSoulFireFormation(); // the backdrop behind it all, at full strength
        gSoulFireFade = 120;
    }
    if (frame % 3 == 0) SpawnEffectRound(frame / 3);
    SpawnSmokeRound(frame);
    SpawnLightningBolt(gPlayer.worldX - 300, gPlayer.worldY - 200, gPlayer.worldX + 300, gPlayer.worldY + 100);
    vqrunner::RunOneFrame();
    DrawGaugeWidget(0, 0); // the HUD's gauge corner, which the HUD stand-in does not draw yet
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

// The enemy families that draw and run themselves, mixed into a full table: a Brond with its arm pieces
// and gun-arm strip, RADIUS, mines, big gems and launchers in place of some of the stand-in wisps.
void MixEnemyFamilies()
{
    for (int i = kUnitCount - 9; i < kUnitCount; ++i) ResetUnit(i);
    const int body = SpawnUnitType31(gCameraCenterX, gCameraCenterY, 0.0, 0, -1);
    if (body >= 0) gUnits[body].missilesInFlight = 60; // half faded pieces: the alpha path
    int k = 0;
    for (UnitRecord& u : gUnits) {
        if (!u.alive || u.behaviourType != UnitTypeWisp) continue;
        switch (k++ % 8) {
        case 1: u.behaviourType = UnitTypeRadius; u.drawKind = UnitDrawKindRadius; break;
        case 3: u.behaviourType = UnitTypeMine; u.drawKind = UnitDrawKindMine; u.steerTargetY = 1.0; break;
        case 5: if (k < 24) { u.behaviourType = UnitTypeBigGem; u.drawKind = UnitDrawKindBigGem; } break;
        case 7: if (k < 24) { u.behaviourType = UnitTypeGemLauncher; u.drawKind = UnitDrawKindGemLauncher; } break;
        default: break;
        }
    }
}

// Slash quads kept at the ring's 40: a fan every fourth frame and a spray on the others, over the player.
void SlashRound(int frame)
{
    if (frame % 4 == 0) SpawnSlashFan(gPlayer.worldX, gPlayer.worldY, 0.1 * frame);
    else SpawnSlashSpray(gPlayer.worldX + 60.0, gPlayer.worldY, 0.2 * frame, 0.2 * frame + 1.0);
}

// Everything at once: the whole unit table held on screen, enemy fire, both guns firing, the effect pools
// busy and the heat field up, on the given stage. Every draw or update the game gains adds its load here.
// A protector and a frigate in view with their turrets, bodies, weak points and markers, in records 90..114
// of a full table (the ships need their run of free records after the hull; the families take the last nine).
void PlaceCapitalShipsInView()
{
    for (int i = 90; i < kUnitCount - 9; ++i) ResetUnit(i);
    const uint8_t byClass = gSpawnByClassOnly;
    gSpawnByClassOnly = 0;
    SpawnShipType70(12, gCameraCenterX - 200.0, gCameraCenterY, 0.3, 0, -1);
    SpawnShipType65(gCameraCenterX + 200.0, gCameraCenterY + 100.0, kGamePi);
    gSpawnByClassOnly = byClass;
}

// The HUD at its busiest: the survival rule's gauge boxes with both popups, the four hit captions renewed every
// 30 frames, and an interception beam always in flight from the player to a point ahead.
void KeepHudBusy(int frame)
{
    gSurvivalMode = 1;
    gAmmoGauges[0] = gAmmoGauges[1] = 500.0; // the guns never run dry, so they keep firing
    if (frame % 10 == 0) RefillAmmoFromPickup();
    for (int u = 0, posted = 0; u < kUnitCount && posted < 4 && frame % 30 == 0; ++u) {
        if (gUnits[u].alive == 0) continue;
        PostUnitCaption(1, u);
        ++posted;
    }
    if (gInterceptBeamTimer == 0) {
        gInterceptBeamHead[0] = gInterceptMuzzle[0] = gInterceptBeamTail[0] = gPlayer.worldX + 20.0;
        gInterceptBeamHead[1] = gInterceptMuzzle[1] = gInterceptBeamTail[1] = gPlayer.worldY;
        gInterceptBeamStep[0] = 60.0 * std::cos(0.1 * frame);
        gInterceptBeamStep[1] = 60.0 * std::sin(0.1 * frame);
        gInterceptBeamTimer = 30;
    }
}

// The player deep in a dark zone among drifting fog, with more dark zones and their rims in view: the
// shade, the clouds, the rims and core markers, and the radar's noise.
void PlaceZonesAroundPlayer()
{
    const int cx = int(gPlayer.worldX / 50.0);
    const int cy = int(gPlayer.worldY / 50.0);
    AddDarkZone(cx, cy, 8, 0);
    AddDarkZone(cx + 12, cy - 6, 4, 0);
    AddDarkZone(cx - 14, cy + 4, 5, 0);
    for (int k = 0; k < 6; ++k) AddDarkZoneRing(cx, cy, 0.5 * k, k % 3);
    gDarknessLevel = 40;
}

// Stage 7's meteor at its heaviest: every piece kept breaking, so that each slot draws its broken shell rising
// off the drum beside the intact piece, and every break bursts.
void KeepMeteorBreaking()
{
    for (UnitRecord& u : gUnits)
        if (u.alive != 0 && u.behaviourType == UnitTypeMeteorPiece && u.stateTimer == 0) u.hitPoints = 9000;
}

// Stage 5's two rivals and the blade awake and fighting (they sleep at the stage start).
void WakeStage5Rivals()
{
    if (gStageNumber != 5) return;
    for (int i = 1; i <= 3; ++i) gUnits[i].alive = 1;
    gUnits[3].variant = 0;
}

// The rival of stages 6 and 8 with its companion, in the records their set-ups own.
void PlaceStageRival(int stage)
{
    if (stage == 6) SetUpStage6Rivals();
    if (stage == 8) SetUpStage8Rivals();
}

void BM_BusyFrame(benchmark::State& state)
{
    const int stage = int(state.range(0));
    StartHeadlessStage(kUnitCount, 1, stage);
    WakeStage5Rivals();
    PlaceCapitalShipsInView();
    MixEnemyFamilies();
    PlaceStageRival(stage);
    PlaceZonesAroundPlayer();
    gEnemyFireEnabled = 1;
    KitTestSetMouse(700, 150, 3);
    StartFieldEffectType42();
    int frame = 0;
    FrameClock clock(state, "BusyFrame, stage " + std::to_string(stage));
    for (auto _ : state) {
        HoldUnitsOnScreen(frame);
        gRadarRefreshCountdown = 0; // the radar picture rendered every frame
        if (stage == 7) KeepMeteorBreaking();
        // The player's shield glowing with its sparkle ring: the rendered picture, its glow and after-images.
        gShieldGlow[0] = 20;
        gShieldSparkleCount = 8;
        clock.Frame([&] {
            SlashRound(frame);
            KeepHudBusy(frame);
            EffectsFrame(frame++);
            DrawEquipmentModel(frame % 4, 20, 500, 250); // a rival's glowing shield
        });
    }
    gSurvivalMode = 0;
}

// The full map held open over a full table of units on screen, with the dark zones and fog about.
void BM_InGameFrameFullMap(benchmark::State& state)
{
    StartHeadlessStage(kUnitCount, 0, int(state.range(0)));
    PlaceZonesAroundPlayer();
    gEnemyFireEnabled = 1;
    KitTestSetMouse(520, 240, 0);
    KitTestSetKey(gActionKeys[KeyActionFullMap], 1);
    int frame = 0;
    FrameClock clock(state, "stage " + std::to_string(state.range(0)) + ", full map, whole unit table");
    for (auto _ : state) {
        HoldUnitsOnScreen(frame++);
        clock.Frame([] { vqrunner::RunOneFrame(); });
    }
    KitTestSetKey(gActionKeys[KeyActionFullMap], 0);
}

void PrintGoals()
{
    // Main thread CPU, then the wall clock (what a player waits for, the draw threads' work included) and
    // the CPU of all threads; the goal is judged on the wall clock's sustained worst.
    std::printf("\n%-44s %4s %9s %9s %9s %9s %9s %9s   %s\n", "case", "runs", "mean ms", "sustained", "worst ms",
                "wall mean", "wall sust", "all cpu", "goal (on the wall's sustained worst)");
    for (const Figures& f : gFigures) {
        const double sustained = f.SustainedWorstMs(), wallSustained = f.SustainedWorstWallMs();
        std::printf("%-44s %4d %9.3f %9.3f %9.3f %9.3f %9.3f %9.3f   worst <= %.0f ms: %s", f.name.c_str(), f.runs,
                    f.meanMs, sustained, f.worstMs, f.wallMeanMs, wallSustained, f.allCpuMeanMs, kFrameGoalMs,
                    wallSustained <= kFrameGoalMs ? "met" : "NOT MET");
        if (f.runnerCase && f.meanMs > 0.0) {
            const double times = kFramePeriodMs / f.meanMs;
            std::printf(";  runner %.2f ms/frame, %.0fx real time (goal >= %.0fx): %s", f.meanMs, times, kRealTimeGoal,
                        times >= kRealTimeGoal ? "met" : "NOT MET");
        }
        if (f.leftStage) std::printf("  (the stage ended during the stretch)");
        std::printf("\n");
    }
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
}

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
    KitTestSetMouse(520, 240, 0);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) vqrunner::RunOneFrame();
    ReportPerFrame(state, start);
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

// An event scene in place of the in-game frame: the event requested on its stage with the whole unit table
// held on screen, entered as the in-game frame enters it, then its frames (set-up, opening, the dialogue
// clicked on every 40th frame, the event's own actors and effects) for the stretch timed.
void BM_EventScene(benchmark::State& state)
{
    const int stage = int(state.range(0));
    const int eventId = int(state.range(1));
    StartHeadlessStage(kUnitCount, 0, stage);
    HoldUnitsOnScreen(0);
    gEventRequest = 1;
    gEventId = eventId;
    gEventSavedScene = gSceneId;
    gSceneId = SceneEvent;
    gEventFade = -120;
    int frame = 0;
    FrameClock clock(state, "EventScene, stage " + std::to_string(stage) + ", event " + std::to_string(eventId));
    for (auto _ : state) {
        KitTestSetMouse(400, 300, frame % 40 == 0 ? 1 : 0);
        if (gSceneId != SceneEvent) {
            gEventRequest = 1;
            gEventSavedScene = gSceneId;
            gSceneId = SceneEvent;
            gEventFade = -120;
        }
        clock.Frame([&] {
            KitClearScreen();
            RunEventScene();
        });
        ++frame;
    }
    KitTestSetMouse(400, 300, 0);
}

} // namespace

// {stage, event}: every event on the stage that requests it; 600 scene frames.
BENCHMARK(BM_EventScene)
    ->Args({1, 1})
    ->Args({2, 2})
    ->Args({2, 21})
    ->Args({3, 3})
    ->Args({4, 4})
    ->Args({4, 41})
    ->Args({5, 5})
    ->Args({5, 51})
    ->Args({5, 52})
    ->Args({5, 59})
    ->Args({6, 6})
    ->Args({7, 71})
    ->Args({8, 81})
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);

// {stage, whole unit table on screen}; 600 frames (ten seconds of play) from the stage start.
BENCHMARK(BM_InGameFrameStage)
    ->ArgsProduct({benchmark::CreateDenseRange(1, kStageCount, 1), {0, 1}})
    ->Iterations(600)
    ->Repetitions(kRepetitions)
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
// {stage}; stage 7 with its meteor in view and breaking, stage 8 with its rival
BENCHMARK(BM_BusyFrame)
    ->DenseRange(1, kStageCount, 1)
    ->Iterations(600)
    ->Repetitions(kRepetitions)
    ->Unit(benchmark::kMillisecond);
// {stage}
BENCHMARK(BM_InGameFrameFullMap)->Arg(1)->Arg(3)->Iterations(300)->Unit(benchmark::kMillisecond);
// {wisps}
BENCHMARK(BM_InGameFrameStage1Gunfire)->Args({0})->Args({120})->Unit(benchmark::kMillisecond);
// {wisps, flares}
BENCHMARK(BM_InGameFrameStage1Missiles)->Args({0, 0})->Args({0, 1})->Args({60, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InGameFrameStage1Forces)->Unit(benchmark::kMillisecond);

// {wisps}
BENCHMARK(BM_InGameFrameStage2Rival)->Arg(0)->Arg(120)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // --draw-threads=N: the kit's screen painters (default one for each core the process may run on, at most
    // four; 1 paints at once).
    for (int i = 1; i < argc; ++i)
        if (!std::strncmp(argv[i], "--draw-threads=", 15)) {
            KitSetDrawThreads(std::atoi(argv[i] + 15));
            for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
            --argc;
            --i;
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintGoals();
    return 0;
}
