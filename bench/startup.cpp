// Start-up as the player sees it, in a fresh process each time (caches warm, as on a second start):
//   launcher: from exec to the launcher's first picture in its window;   goal at most 150 ms
//   title:    from OK to the first title frame on the game window;       goal at most 400 ms (300 ms of it is
//             the front end's own wait)
// The program runs itself as the child: the child answers the launcher with Return as soon as it is shown,
// sets the game up and draws one frame pass, and writes its marks to the parent. Run it on a display (under
// xvfb-run on a machine without one): without any, it asks SDL for its off-screen window by name (the game
// itself refuses to start on one) and the figures measure no real screen.
#include "bench/bench_support.h"
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "shell/shell.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr double kLauncherGoalMs = 150.0;
constexpr double kTitleGoalMs = 400.0;

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// ---- the child ---------------------------------------------------------------------------------------------

int64_t gShownNs = 0;

void OnLauncherShown()
{
    gShownNs = NowNs();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_RETURN;
    SDL_PushEvent(&e);
}

int64_t gTitleNs = 0;

// The first pass's pacing up to its flip: the title frame is on the window once the flip returns, and the
// pass's wait to the end of its 17 ms period is not part of the start-up.
void FlipAndStamp(int32_t)
{
    KitFlipScreen();
    gTitleNs = NowNs();
}

// Prints "shown ok title" (steady-clock ns) on stdout; the parent reads them.
int RunChild()
{
    if (!benchsupport::EnterScratchGameFolder("startup")) return 2;
    KitTestSetLauncherShownHook(OnLauncherShown);
    const bool ok = RunLauncher() != 0;
    if (!ok || gShownNs == 0) return 3; // no display, or the launcher never showed
    const int64_t okNs = gShownNs;      // Return was pressed the moment the picture appeared
    if (SetUpGameKit() != 0) return 4;
    KitPumpMessages();
    RunFrameWork(FlipAndStamp);
    if (gTitleNs == 0) return 5;
    std::printf("%lld %lld %lld\n", (long long)gShownNs, (long long)okNs, (long long)gTitleNs);
    std::fflush(stdout);
    RunExitSequence();
    benchsupport::LeaveScratchGameFolder();
    return 0;
}

// ---- the parent --------------------------------------------------------------------------------------------

struct Marks {
    double launcherMs = 0, titleMs = 0;
};

bool RunOnce(Marks& out, std::string& error)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        error = "no pipe";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    char self[] = "/proc/self/exe";
    char flag[] = "--child";
    char* argv[] = {self, flag, nullptr};
    pid_t pid = 0;
    const int64_t execNs = NowNs();
    const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; spawned == 0 && (n = read(pipeFds[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid) {
        error = "cannot start the child";
        return false;
    }
    long long shown = 0, ok = 0, title = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || std::sscanf(text.c_str(), "%lld %lld %lld", &shown, &ok, &title) != 3) {
        error = "the launcher was not shown (no display? run under xvfb-run)";
        return false;
    }
    out.launcherMs = double(shown - execNs) * 1e-6;
    out.titleMs = double(title - ok) * 1e-6;
    return true;
}

struct Worst {
    std::vector<double> launcher, title;
} gAll;

void BM_StartUp(benchmark::State& state)
{
    for (auto _ : state) {
        Marks m;
        std::string error;
        if (!RunOnce(m, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        gAll.launcher.push_back(m.launcherMs);
        gAll.title.push_back(m.titleMs);
    }
    auto mean = [](const std::vector<double>& v) {
        double s = 0;
        for (double x : v) s += x;
        return v.empty() ? 0.0 : s / double(v.size());
    };
    state.counters["launcher_ms"] = mean(gAll.launcher);
    state.counters["launcher_worst_ms"] = *std::max_element(gAll.launcher.begin(), gAll.launcher.end());
    state.counters["ok_to_title_ms"] = mean(gAll.title);
    state.counters["ok_to_title_worst_ms"] = *std::max_element(gAll.title.begin(), gAll.title.end());
}

void PrintGoals()
{
    if (gAll.launcher.empty()) return;
    auto row = [](const char* what, std::vector<double> v, double goal) {
        std::sort(v.begin(), v.end());
        const double median = v[v.size() / 2];
        std::printf("%-34s median %7.1f ms  worst %7.1f ms   goal <= %5.0f ms  %s\n", what, median, v.back(), goal,
                    median <= goal ? "met" : "NOT MET");
    };
    std::printf("\n");
    row("exec to launcher on screen", gAll.launcher, kLauncherGoalMs);
    row("OK to first title frame", gAll.title, kTitleGoalMs);
}

} // namespace

BENCHMARK(BM_StartUp)->Iterations(7)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0) return RunChild();
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(x11 && x11[0]) && !(wayland && wayland[0])) setenv("SDL_VIDEODRIVER", "offscreen", 0); // the children too
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintGoals();
    return 0;
}
