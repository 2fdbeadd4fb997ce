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
    int signal = 0;  // the signal that ended it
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
// past it fails (EFBIG) as a write to a full disk does; or, not ignored, so that the signal ends the tool there
// (as a shell's ulimit -f leaves it), with no core.
Outcome RunTool(const std::vector<std::string>& args, long fileSizeLimit = 0, bool xfszIgnored = true)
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
            const struct rlimit noCore = {0, 0};
            if (::signal(SIGXFSZ, xfszIgnored ? SIG_IGN : SIG_DFL) == SIG_ERR ||
                ::setrlimit(RLIMIT_FSIZE, &limit) != 0 || ::setrlimit(RLIMIT_CORE, &noCore) != 0)
                ::_exit(126);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int raw = 0;
    if (::waitpid(pid, &raw, 0) != pid) return outcome;
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    outcome.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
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
        {"a contact folder that is a dangling link",
         [&](const fs::path& d) { fs::create_symlink("nowhere", d / "contact"); },
         {"--out", "@/out", "--contact", "@/contact", "--only", kBrokenImage, "--break", kBrokenImage},
         "contact",
         "@/contact is a symbolic link, not a folder"},
        {"an out folder that is a dangling link",
         [&](const fs::path& d) { fs::create_symlink("nowhere", d / "out"); },
         {"--out", "@/out", "--only", kBrokenImage, "--break", kBrokenImage},
         "out",
         "@/out is a symbolic link, not a folder"},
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

// A folder vq-datagen puts in place (--staging, the UDT folder of --folders) replaces only one of its own: one
// holding anything else is refused before any asset is made, and the old folder goes aside under a name of the
// run's own, never over a DIR.old of the user's. Its own folder, listed or from before it kept a list, and the
// files an older set listed there, are replaced.
TEST(ToolDestinations, VqDatagenReplacesOnlyAFolderOfItsOwn)
{
    const struct {
        const char* name;
        std::vector<std::string> args; // "@" stands for the scratch folder
        const char* folder;            // the folder the run puts in place
        const char* setFile;           // the set's file in it
    } modes[] = {
        {"--staging", {"--out", "@/out", "--staging", "@/staging", "--only", "UDT\\test.bmp"}, "staging",
         "UDT/test.bmp"},
        {"--folders", {"--out", "@/out", "--folders", "--only", "UDT\\test.bmp"}, "out/UDT", "test.bmp"},
    };
    const auto write = [](const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    };
    const struct {
        const char* name;
        std::function<void(const fs::path& folder, const std::string& setFile)> make;
        std::string named; // what the refusal names in the folder; "" for the set's file
    } intruders[] = {
        {"a file of the user's", [&](const fs::path& f, const std::string&) { write(f / "notes.txt", "mine\n"); },
         "notes.txt"},
        {"an empty folder of the user's",
         [](const fs::path& f, const std::string&) { fs::create_directory(f / "mine"); }, "mine"},
        {"a link at the set's path",
         [&](const fs::path& f, const std::string& setFile) {
             write(f.parent_path() / "precious", "the user's own\n");
             fs::remove(f / setFile);
             fs::create_symlink(fs::absolute(f.parent_path() / "precious"), f / setFile);
         },
         ""},
    };
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.name);
        const std::string dir = FreshFolder();
        const fs::path folder = fs::path(dir) / mode.folder;
        const auto run = [&](bool broken) {
            std::vector<std::string> args = {VQ_DATAGEN_EXE};
            for (std::string a : mode.args) {
                for (size_t at; (at = a.find('@')) != std::string::npos;) a.replace(at, 1, dir);
                args.push_back(a);
            }
            if (broken) args.insert(args.end(), {"--break", "UDT\\test.bmp"});
            return RunTool(args);
        };
        // The user's own folder of the name the old one would once have gone aside under.
        const fs::path old = folder.string() + ".old";
        fs::create_directories(old);
        write(old / "kept.txt", "the user's DIR.old\n");
        const Outcome first = run(false);
        ASSERT_EQ(first.status, 0) << first.output;
        ASSERT_TRUE(fs::is_regular_file(folder / mode.setFile));

        for (const auto& intruder : intruders) {
            SCOPED_TRACE(intruder.name);
            const std::string setFile = mode.setFile;
            intruder.make(folder, setFile);
            const std::string named = intruder.named.empty() ? setFile : intruder.named;
            const std::string before = vqtest::DescribePath(folder / named);
            const std::string setBefore = vqtest::DescribePath(folder / setFile);
            const std::vector<std::string> entries = vqtest::FolderEntries(folder.parent_path());

            const Outcome refused = run(true);
            EXPECT_EQ(refused.status, 1) << refused.output;
            EXPECT_NE(refused.output.find(folder.string() + " holds " + named), std::string::npos) << refused.output;
            EXPECT_EQ(refused.output.find(kBrokenWords), std::string::npos) << "an asset was made first";
            EXPECT_EQ(vqtest::DescribePath(folder / named), before);
            EXPECT_EQ(vqtest::DescribePath(folder / setFile), setBefore);
            EXPECT_EQ(vqtest::FolderEntries(folder.parent_path()), entries) << "nothing is made beside it";
            fs::remove(folder / named);
        }
        EXPECT_EQ(vqtest::DescribePath(folder.parent_path() / "precious"), "file of 15 bytes \"the user's own\n\"");

        // A file of an older set that the run listed is its own; a folder of its own with no list, as an
        // earlier build left it, holds only the set's files.
        std::ofstream(folder / ".vq-datagen-files", std::ios::app) << "gone.bmp\n";
        write(folder / "gone.bmp", "an older set's picture");
        const std::vector<std::string> entries = vqtest::FolderEntries(folder.parent_path());
        for (const bool listed : {true, false}) {
            SCOPED_TRACE(listed ? "listed" : "from an earlier build, with no list");
            if (!listed) fs::remove(folder / ".vq-datagen-files");
            const Outcome again = run(false);
            ASSERT_EQ(again.status, 0) << again.output;
            EXPECT_TRUE(fs::is_regular_file(folder / mode.setFile));
            EXPECT_FALSE(fs::exists(folder / "gone.bmp"));
            EXPECT_EQ(vqtest::FolderEntries(folder.parent_path()), entries) << "nothing is left beside it";
        }
        EXPECT_EQ(vqtest::DescribePath(old.string()), "folder of kept.txt");
        EXPECT_EQ(vqtest::DescribePath((old / "kept.txt").string()), "file of 19 bytes \"the user's DIR.old\n\"");
    }
}

// A write cut short (a 2 KB file-size limit; the archive stores 8 KB) removes its file beside the archive and
// leaves an older archive whole: with SIGXFSZ ignored the write fails with the reason, else the signal ends the
// pack there.
TEST(ToolDestinations, VqPackWriteThatFailsLeavesNothingBesideTheArchive)
{
    const struct {
        bool older;
        bool xfszIgnored;
    } cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.older ? "over an older archive" : "with no archive before") +
                     (row.xfszIgnored ? ", SIGXFSZ ignored" : ", SIGXFSZ not ignored"));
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
        if (row.older) std::ofstream(archive) << "an older archive";
        const std::vector<std::string> entries = vqtest::FolderEntries(dir);

        const Outcome run = RunTool({VQ_PACK_EXE, "--pack", "off", dir + "/src", archive}, 2048, row.xfszIgnored);
        if (row.xfszIgnored) {
            EXPECT_EQ(run.status, 1) << run.output;
            EXPECT_NE(run.output.find("cannot write " + archive + ": File too large"), std::string::npos)
                << run.output;
        } else {
            EXPECT_EQ(run.signal, SIGXFSZ) << run.status << ": " << run.output;
        }
        EXPECT_EQ(vqtest::FolderEntries(dir), entries);
        if (row.older) {
            EXPECT_EQ(vqtest::DescribePath(archive), "file of 16 bytes \"an older archive\"");
        }
    }
}

} // namespace
} // namespace tool_destinations
