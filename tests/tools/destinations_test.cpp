// Where vq-pack and vq-datagen write: only over nothing or a plain file (a folder for the folders they put in
// place), asked before any work is done, and nothing left beside the output when a write fails.
#include "tests/support/harness.h"
#include "tests/support/special_files.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

// A namespace of its own: the suite compiles its files together, and the other tool tests have their own runners.
namespace tool_destinations {
namespace {

struct Outcome {
    int status = -1; // the exit status; -1 when a signal ended the tool
    std::string output; // its output and errors together
};

std::string TestName()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    return name;
}

// Runs a tool. A file-size limit above 0 is set on the tool's process, with SIGXFSZ ignored, so that a write
// past it fails (EFBIG) as a write to a full disk does.
Outcome RunTool(const std::vector<std::string>& args, long fileSizeLimit = 0)
{
    const std::string log = vqtest::OutputPath("destinations_" + TestName() + ".log");
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Outcome outcome;
    const pid_t pid = ::fork();
    if (pid < 0) return outcome;
    if (pid == 0) {
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0) ::_exit(126);
        if (fileSizeLimit > 0) {
            const struct rlimit limit = {rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
            if (::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int raw = 0;
    if (::waitpid(pid, &raw, 0) != pid) return outcome;
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(log, std::ios::binary);
    outcome.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return outcome;
}

std::string FreshFolder()
{
    const fs::path dir = vqtest::OutputPath("destinations/" + TestName());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

// The asset every refused run is told to break: a run that made assets before it asked would fail on it.
constexpr const char kBrokenImage[] = "RES\\gra\\bg\\caveBack.png";
constexpr const char kBrokenWords[] = "broken on request";

class NonPlainDestination : public ::testing::TestWithParam<vqtest::SpecialFileCase> {
protected:
    void SetUp() override
    {
        dir_ = FreshFolder();
        archive_ = dir_ + "/RES.vud";
        if (const std::string why = vqtest::MakeSpecialFile(GetParam().kind, archive_); !why.empty())
            GTEST_SKIP() << why;
        before_ = vqtest::DescribePath(archive_);
        entries_ = vqtest::FolderEntries(dir_);
    }
    void ExpectRefusedAndLeftAsItWas(const Outcome& run)
    {
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(archive_ + " " + GetParam().words), std::string::npos) << run.output;
        EXPECT_EQ(vqtest::DescribePath(archive_), before_);
        EXPECT_EQ(vqtest::FolderEntries(dir_), entries_) << "nothing is made beside it";
    }

    std::string dir_, archive_, before_;
    std::vector<std::string> entries_;
};

// ARCHIVE is asked about before FOLDER is read: with no folder at all, the refusal is what vq-pack says.
TEST_P(NonPlainDestination, VqPackRefusesItBeforeReadingTheFolder)
{
    const Outcome run = RunTool({VQ_PACK_EXE, dir_ + "/no folder", archive_});
    ExpectRefusedAndLeftAsItWas(run);
    EXPECT_EQ(run.output.find("is not a folder"), std::string::npos) << run.output;
}

TEST_P(NonPlainDestination, VqDatagenRefusesItBeforeMakingAnAsset)
{
    const Outcome run =
        RunTool({VQ_DATAGEN_EXE, "--out", dir_, "--only", kBrokenImage, "--break", kBrokenImage});
    ExpectRefusedAndLeftAsItWas(run);
    EXPECT_EQ(run.output.find(kBrokenWords), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Kinds, NonPlainDestination, ::testing::ValuesIn(vqtest::kSpecialFiles),
                         [](const auto& kind) { return std::string(kind.param.name); });

// Every other place vq-datagen writes is asked about first too: the out folder, the staging folder, the
// folders --folders puts in place of UDT and PA090 and the archives they replace, the contact sheets. A refused
// run makes nothing anywhere.
TEST(ToolDestinations, VqDatagenAsksEveryPlaceItWritesBeforeMakingAnAsset)
{
    const auto file = [](const fs::path& path) { std::ofstream(path) << "the user's own file\n"; };
    const auto special = [](vqtest::SpecialFile kind, const fs::path& path) {
        fs::create_directories(path.parent_path());
        ASSERT_EQ(vqtest::MakeSpecialFile(kind, path.string()), "");
    };
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::vector<std::string> args; // "@" stands for the scratch folder
        const char* watched;            // what must be left as it was
        const char* words;
    } cases[] = {
        {"an out folder under a plain file",
         [&](const fs::path& d) { file(d / "FILE"); },
         {"--out", "@/FILE/sub", "--only", kBrokenImage, "--break", kBrokenImage},
         "FILE",
         "cannot write into @/FILE/sub: @/FILE is not a folder"},
        {"a staging folder that is a plain file",
         [&](const fs::path& d) { file(d / "staging"); },
         {"--out", "@/out", "--staging", "@/staging", "--only", kBrokenImage, "--break", kBrokenImage},
         "staging",
         "@/staging is a plain file, not a folder"},
        {"a staging folder that is a link to a folder",
         [&](const fs::path& d) {
             fs::create_directory(d / "real");
             fs::create_directory_symlink("real", d / "staging");
         },
         {"--out", "@/out", "--staging", "@/staging", "--only", kBrokenImage, "--break", kBrokenImage},
         "staging",
         "@/staging is a symbolic link, not a folder"},
        {"--folders over a UDT archive that is a link",
         [&](const fs::path& d) { special(vqtest::SpecialFile::SymbolicLink, d / "out/UDT.vud"); },
         {"--out", "@/out", "--folders", "--only", "UDT\\test.bmp", "--break", "UDT\\test.bmp"},
         "out/UDT.vud",
         "@/out/UDT.vud is a symbolic link, not a plain file"},
        {"--folders over a UDT that is a plain file",
         [&](const fs::path& d) {
             fs::create_directory(d / "out");
             file(d / "out/UDT");
         },
         {"--out", "@/out", "--folders", "--only", "UDT\\test.bmp", "--break", "UDT\\test.bmp"},
         "out/UDT",
         "@/out/UDT is a plain file, not a folder"},
        {"a contact sheet that is a FIFO",
         [&](const fs::path& d) { special(vqtest::SpecialFile::Fifo, d / "contact/RES_gra_bg.png"); },
         {"--out", "@/out", "--contact", "@/contact", "--only", kBrokenImage, "--break", kBrokenImage},
         "contact/RES_gra_bg.png",
         "@/contact/RES_gra_bg.png is a pipe (FIFO), not a plain file"},
        {"a contact folder under a plain file",
         [&](const fs::path& d) { file(d / "sheets"); },
         {"--out", "@/out", "--contact", "@/sheets/new", "--only", kBrokenImage, "--break", kBrokenImage},
         "sheets",
         "@/sheets is not a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = FreshFolder();
        const auto place = [&](std::string text) {
            for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, dir);
            return text;
        };
        c.make(dir);
        const std::string watched = dir + "/" + c.watched;
        const std::string before = vqtest::DescribePath(watched);
        const std::vector<std::string> entries = vqtest::FolderEntries(dir);

        std::vector<std::string> args = {VQ_DATAGEN_EXE};
        for (const std::string& a : c.args) args.push_back(place(a));
        const Outcome run = RunTool(args);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(place(c.words)), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find(kBrokenWords), std::string::npos) << "an asset was made first: " << run.output;
        EXPECT_EQ(vqtest::DescribePath(watched), before);
        EXPECT_EQ(vqtest::FolderEntries(dir), entries) << "nothing is made";
    }
}

// A partial run asks only about what it writes: what stands at the archives of the roots it makes nothing for
// is left alone, and the run writes its own.
TEST(ToolDestinations, VqDatagenLeavesTheArchivesItDoesNotWriteAlone)
{
    const std::string dir = FreshFolder();
    ASSERT_EQ(vqtest::MakeSpecialFile(vqtest::SpecialFile::Fifo, dir + "/RES.vud"), "");
    ASSERT_EQ(vqtest::MakeSpecialFile(vqtest::SpecialFile::SymbolicLink, dir + "/PA090.vud"), "");
    const std::string res = vqtest::DescribePath(dir + "/RES.vud");
    const std::string pa090 = vqtest::DescribePath(dir + "/PA090.vud");

    const Outcome run = RunTool({VQ_DATAGEN_EXE, "--out", dir, "--only", "UDT\\test.bmp"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir + "/UDT.vud")));
    EXPECT_EQ(vqtest::DescribePath(dir + "/RES.vud"), res);
    EXPECT_EQ(vqtest::DescribePath(dir + "/PA090.vud"), pa090);
}

// A write cut short (a 2 KB file-size limit; the archive stores 8 KB) fails with the reason, removes its file
// beside the archive, and leaves an older archive whole.
TEST(ToolDestinations, VqPackWriteThatFailsLeavesNothingBesideTheArchive)
{
    for (const bool older : {true, false}) {
        SCOPED_TRACE(older ? "over an older archive" : "with no archive before");
        const std::string dir = FreshFolder();
        fs::create_directories(dir + "/src/gra");
        std::string noise(8192, '\0');
        uint32_t s = 2463534242u;
        for (char& c : noise) {
            s ^= s << 13;
            s ^= s >> 17;
            s ^= s << 5;
            c = char(s >> 24);
        }
        std::ofstream(dir + "/src/gra/noise.bin", std::ios::binary) << noise;
        const std::string archive = dir + "/RES.vud";
        if (older) std::ofstream(archive) << "an older archive";
        const std::vector<std::string> entries = vqtest::FolderEntries(dir);

        const Outcome run = RunTool({VQ_PACK_EXE, "--pack", "off", dir + "/src", archive}, 2048);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("cannot write " + archive + ": File too large"), std::string::npos) << run.output;
        EXPECT_EQ(vqtest::FolderEntries(dir), entries);
        if (older) {
            EXPECT_EQ(vqtest::DescribePath(archive), "file of 16 bytes \"an older archive\"");
        }
    }
}

} // namespace
} // namespace tool_destinations
