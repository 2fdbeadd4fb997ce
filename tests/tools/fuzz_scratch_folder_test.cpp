// The fuzz targets' scratch folder goes when the target is stopped as a fuzzer is (Ctrl-C, kill), and the
// signal still reaches the handler libFuzzer had installed, or ends the process.
#include "tests/fuzz/fuzz_scratch_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kFuzzerExitCode = 72;
// The pipe's write end, set in the child before any handler can run, because a signal handler can
// reach only globals.
int gReport = -1;

// Stands for libFuzzer's own: says it ran, then ends the run as libFuzzer does.
void FuzzerHandler(int, siginfo_t*, void*)
{
    const char ran = 'F';
    (void)!::write(gReport, &ran, 1);
    ::_exit(kFuzzerExitCode);
}

struct StopCase {
    const char* name;
    int signal;
    bool fuzzerHandler; // libFuzzer's handler installed before the first input
};

void PrintTo(const StopCase& row, std::ostream* out) { *out << row.name; }

class FuzzScratchFolderStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(FuzzScratchFolderStop, RemovesTheFolderAndPassesTheSignalOn)
{
    const StopCase& row = GetParam();
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        gReport = report[1];
        if (row.fuzzerHandler) {
            // Installed before the scratch folder is entered, as libFuzzer installs its own before
            // the first input.
            struct sigaction action {};
            action.sa_sigaction = FuzzerHandler;
            action.sa_flags = SA_SIGINFO;
            ::sigaction(row.signal, &action, nullptr);
        }
        fuzzfolder::InScratchFolder inside("stop-test");
        const std::string here = std::filesystem::current_path().string() + "\n";
        (void)!::write(report[1], here.data(), here.size());
        // The child stays here until the parent's signal arrives.
        for (;;) ::pause();
    }
    ::close(report[1]);
    std::string said;
    char c;
    while (::read(report[0], &c, 1) == 1 && c != '\n') said += c;
    // An empty path means the child ended before reporting it.
    ASSERT_FALSE(said.empty());
    EXPECT_TRUE(std::filesystem::is_directory(said)) << said;
    ASSERT_EQ(::kill(child, row.signal), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    std::string after;
    while (::read(report[0], &c, 1) == 1) after += c;
    ::close(report[0]);

    // symlink_status, so even a dangling link left at the path counts as left.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(said))) << said << " was left";
    if (row.fuzzerHandler) {
        EXPECT_EQ(after, "F");
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), kFuzzerExitCode);
    } else {
        EXPECT_EQ(after, "");
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), row.signal);
    }
    std::error_code ec;
    // Cleans up after a failed check, and ignores errors when the folder is already gone.
    std::filesystem::remove_all(said, ec);
}

INSTANTIATE_TEST_SUITE_P(Stops, FuzzScratchFolderStop,
                         ::testing::Values(StopCase{"CtrlCUnderLibFuzzer", SIGINT, true},
                                           StopCase{"KillUnderLibFuzzer", SIGTERM, true},
                                           StopCase{"CtrlCInTheCorpusRunner", SIGINT, false},
                                           StopCase{"KillInTheCorpusRunner", SIGTERM, false}),
                         [](const ::testing::TestParamInfo<StopCase>& row) { return row.param.name; });

} // namespace
