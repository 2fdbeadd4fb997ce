// The tools as a maintainer meets them: --help prints what every option does and succeeds (vq-pack and
// vq-datagen); a wrong command line prints the usage on the error stream and fails with status 2 (and vq-run).
#include "tests/support/harness.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

struct ToolRun {
    int status = -1;
    std::string out; // the standard output
    std::string err; // the error stream
};

ToolRun RunTool(const std::string& exe, const std::string& arguments)
{
    // A file of this test's own: the suite's tests run side by side, each in a process of its own.
    const fs::path errFile =
        vqtest::OutputPath(std::string("tool_help_stderr_") +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt");
    const std::string command = "'" + exe + "' " + arguments + " 2>'" + errFile.string() + "'";
    ToolRun result;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 512> buffer;
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.out.append(buffer.data(), n);
    const int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(errFile);
    result.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return result;
}

// The help's line for an option: it starts with the option (after the indent) and says something after it.
bool DescribesOption(const std::string& help, const std::string& option)
{
    std::istringstream lines(help);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos || start == 0) continue;
        const std::string rest = line.substr(start);
        if (rest.rfind(option, 0) != 0) continue;
        const size_t text = rest.find_first_not_of(' ', rest.find(' ', option.size()));
        if (text != std::string::npos && rest.size() - text > 10) return true;
    }
    return false;
}

struct Tool {
    const char* name;
    const char* exe;
    std::vector<std::string> options;
};

const Tool kTools[] = {
    {"vq-pack", VQ_PACK_EXE, {"--version N", "--pack MODE", "--key STRING", "--no-key", "--code-page N", "-h, --help"}},
    {"vq-datagen",
     VQ_DATAGEN_EXE,
     {"--out DIR", "--staging DIR", "--font FILE", "--jobs N", "--folders", "--only PREFIX", "--break PATH",
      "--contact DIR", "--labels", "--timings", "-h, --help"}},
};

TEST(ToolHelpTest, HelpDescribesEveryOptionAndSucceeds)
{
    for (const Tool& tool : kTools) {
        for (const char* asked : {"--help", "-h"}) {
            const ToolRun r = RunTool(tool.exe, asked);
            EXPECT_EQ(r.status, 0) << tool.name << " " << asked;
            EXPECT_EQ(r.out.rfind(std::string("usage: ") + tool.name, 0), 0u) << tool.name << " " << asked << ":\n"
                                                                              << r.out;
            EXPECT_TRUE(r.err.empty()) << tool.name << " " << asked << ": " << r.err;
            for (const std::string& option : tool.options)
                EXPECT_TRUE(DescribesOption(r.out, option)) << tool.name << " does not say what " << option << " does";
            EXPECT_NE(r.out.find("Exit status"), std::string::npos) << tool.name;
        }
    }
}

// Every tool refuses a wrong command line the same way before it does anything: status 2, nothing on the
// standard output, the usage, what is wrong and a pointer to the help on the error stream.
TEST(ToolHelpTest, AWrongCommandLineGivesTheUsageAndStatusTwo)
{
    const Tool runner{"vq-run", VQ_RUNNER_EXE, {}};
    const struct {
        const Tool& tool;
        const char* arguments;
        const char* words; // what the refusal says is wrong
    } cases[] = {
        {kTools[0], "", "FOLDER and an ARCHIVE"},
        {kTools[0], "--pack sometimes a b", "--pack is auto, on or off"},
        {kTools[0], "--bogus a b c", "no option --bogus"},
        {kTools[0], "--version x a b", "--version is 0..6"},
        {kTools[0], "--version 7 a b", "--version is 0..6"},
        {kTools[0], "--code-page x a b", "--code-page is a number"},
        {kTools[0], "'' b.vud", "not empty ones"},
        {kTools[0], "a --key", "--key needs a value"},
        {kTools[1], "", "--out DIR is required"},
        {kTools[1], "--out x --bogus", "no option --bogus"},
        {kTools[1], "--out x --jobs x", "--jobs takes a number of threads"},
        {kTools[1], "--out x --jobs 0", "--jobs takes a number of threads"},
        {kTools[1], "--out ''", "--out needs a value, not an empty one"},
        {kTools[1], "--out x --staging ''", "--staging needs a value, not an empty one"},
        {runner, "--bogus", "no option --bogus"},
        {runner, "--frames", "--frames needs a value"},
        {runner, "--frames x", "--frames takes a whole number"},
        {runner, "--save-replay ''", "--save-replay needs a name"},
        {runner, "--snapshot ''", "--snapshot needs a name"},
        {runner, "--play-replay ''", "--play-replay needs a name"},
        {runner, "--play-replay a.rpl --save-replay b.rpl", "not with --save-replay"},
        {runner, "--play-replay a.rpl --in-place", "not with --in-place"},
        {runner, "--in-place --save-replay b.rpl", "--save-replay is not with --in-place"},
        // numbers outside what the help states; the codes are the game's four difficulties
        {runner, "--stage 0", "--stage is 1..8"},
        {runner, "--stage 9", "--stage is 1..8"},
        {runner, "--difficulty 50", "117 easy, 33 normal, 68 hard, 3 very hard"},
        {runner, "--difficulty 2", "117 easy, 33 normal, 68 hard, 3 very hard"},
        {runner, "--difficulty 0", "117 easy, 33 normal, 68 hard, 3 very hard"},
        {runner, "--difficulty 128", "117 easy, 33 normal, 68 hard, 3 very hard"},
        {runner, "--difficulty 373", "117 easy, 33 normal, 68 hard, 3 very hard"},
        {runner, "--character 3", "--character is 0..2"},
        {runner, "--character 7", "--character is 0..2"},
        {runner, "--character -1", "--character is 0..2"},
        {runner, "--units -5", "--units is 0..124"},
        {runner, "--units 125", "--units is 0..124"},
        {runner, "--frames -1", "--frames is 0 or more"},
        {runner, "--every 0", "--every is 1 or more"},
        {runner, "--draw-threads -1", "--draw-threads is 0..16"},
        {runner, "--draw-threads 17", "--draw-threads is 0..16"},
        {runner, "--units 99999999999", "--units takes a whole number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tool.name) + " " + c.arguments);
        const ToolRun r = RunTool(c.tool.exe, c.arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_EQ(r.err.rfind(std::string("usage: ") + c.tool.name, 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.words), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--help"), std::string::npos) << "points to the help: " << r.err;
    }
}

} // namespace
