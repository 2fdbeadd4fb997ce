// vq-run: runs a stage headless on a data folder with scripted input and prints the state digest.
//
//   vq-run [--data DIR] [--stage N] [--difficulty CODE] [--character C] [--story] [--units N]
//          [--frames N] [--every K] [--input FILE]
//
// Prints "frame F digest HEX" every K frames (and for the last one), then the time per frame.
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "shell/state_digest.h"
#include "tools/runner/headless_runner.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#ifndef VQ_RUNNER_DEFAULT_DATA
#define VQ_RUNNER_DEFAULT_DATA "."
#endif

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: vq-run [--data DIR] [--stage N] [--difficulty CODE] [--character C] [--story]\n"
                         "              [--units N] [--frames N] [--every K] [--input FILE]\n");
    return 2;
}

bool ReadNumber(const char* text, int& out)
{
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (!text[0] || *end || value < -1000000000L || value > 1000000000L) return false;
    out = int(value);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string data = VQ_RUNNER_DEFAULT_DATA;
    std::string inputPath;
    vqrunner::StageSetup setup;
    int frames = 600;
    int every = 60;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const bool hasValue = i + 1 < argc;
        int* number = nullptr;
        if (!std::strcmp(arg, "--story")) {
            setup.storyMode = 1;
            continue;
        }
        if (!std::strcmp(arg, "--data") && hasValue) data = argv[++i];
        else if (!std::strcmp(arg, "--input") && hasValue) inputPath = argv[++i];
        else if (!std::strcmp(arg, "--stage")) number = &setup.stage;
        else if (!std::strcmp(arg, "--difficulty")) number = &setup.difficultyCode;
        else if (!std::strcmp(arg, "--character")) number = &setup.character;
        else if (!std::strcmp(arg, "--units")) number = &setup.extraUnits;
        else if (!std::strcmp(arg, "--frames")) number = &frames;
        else if (!std::strcmp(arg, "--every")) number = &every;
        else return Usage();
        if (number && (!hasValue || !ReadNumber(argv[++i], *number))) return Usage();
    }
    if (setup.stage < 1 || setup.stage > 8 || setup.difficultyCode < 0 || setup.difficultyCode > 255 ||
        frames < 0 || every < 1)
        return Usage();

    std::vector<vqrunner::InputEntry> entries;
    if (!inputPath.empty()) {
        std::ifstream in(inputPath);
        if (!in) {
            std::fprintf(stderr, "vq-run: cannot read %s\n", inputPath.c_str());
            return 1;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        if (!vqrunner::ParseInputScript(text.str(), entries, error)) {
            std::fprintf(stderr, "vq-run: %s: %s\n", inputPath.c_str(), error.c_str());
            return 1;
        }
    }

    std::error_code ec;
    std::filesystem::current_path(data, ec);
    if (ec) {
        std::fprintf(stderr, "vq-run: cannot enter the data folder %s\n", data.c_str());
        return 1;
    }

    KitStartOptions options{1, 1, 1};
    KitSetStartOptions(&options);
    if (KitStartup() != 0) {
        std::fprintf(stderr, "vq-run: the headless kit did not start\n");
        return 1;
    }
    vqrunner::UseDataFolder();
    vqrunner::StartStage(setup);
    vqrunner::ScriptedInput input(std::move(entries));

    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) {
        input.ApplyForFrame(f);
        vqrunner::RunOneFrame();
        if ((f + 1) % every == 0 || f + 1 == frames)
            std::printf("frame %d digest %016" PRIx64 "\n", f + 1, ComputeStateDigest());
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d frames in %.1f ms: %.3f ms per frame (%.1f %% of the 17 ms budget)\n", frames, ms,
                frames ? ms / frames : 0.0, frames ? ms / frames / 17.0 * 100.0 : 0.0);
    KitShutdown();
    return 0;
}
