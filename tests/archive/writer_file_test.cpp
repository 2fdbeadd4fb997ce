// The archive writer's file: written beside its path under a name of its own and renamed over it, only over
// nothing or a plain file, and nothing left beside it when the write fails or a signal ends the writer.
#include "tests/archive/archive_test_support.h"
#include "tests/support/special_files.h"
#include "tools/destination/signal_cleanup.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using archive_test::HostOf;
using archive_test::SampleData;
using archive_test::ScratchDir;

// An archive well over 2 KB once stored: its file is noise, and stored as it is.
ArchiveWriter LargeArchive()
{
    ArchiveWriter writer;
    EXPECT_TRUE(writer.AddFile("gra\\noise.bin", SampleData(8192, 7), ArchivePacking::Store));
    return writer;
}

class ArchiveWriterDestination : public ::testing::TestWithParam<vqtest::SpecialFileCase> {};

TEST_P(ArchiveWriterDestination, IsRefusedAndLeftAsItWas)
{
    const vqtest::SpecialFileCase& c = GetParam();
    const std::string dir = HostOf(ScratchDir("destination"));
    const std::string path = dir + "/RES.vud";
    if (const std::string why = vqtest::MakeSpecialFile(c.kind, path); !why.empty()) GTEST_SKIP() << why;
    const std::string before = vqtest::DescribePath(path);
    const std::vector<std::string> entries = vqtest::FolderEntries(dir);

    std::string error;
    EXPECT_FALSE(LargeArchive().WriteFile(path, ArchiveWriterOptions{}, &error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(c.words), std::string::npos) << error;
    EXPECT_EQ(vqtest::DescribePath(path), before);
    EXPECT_EQ(vqtest::FolderEntries(dir), entries) << "nothing is left beside it";
}

INSTANTIATE_TEST_SUITE_P(Kinds, ArchiveWriterDestination, ::testing::ValuesIn(vqtest::kSpecialFiles),
                         [](const auto& kind) { return std::string(kind.param.name); });

// An older archive is replaced whole, and the new file gets what any new file of the user gets under the
// umask, not the owner-only mode of a temporary.
TEST(ArchiveWriterFile, APlainFileIsReplacedWithTheModeOfANewFile)
{
    const std::string scratch = ScratchDir("replace");
    const std::string dir = HostOf(scratch);
    const std::string path = dir + "/RES.vud";
    std::vector<uint8_t> expected;
    ASSERT_TRUE(LargeArchive().Build(ArchiveWriterOptions{}, &expected));
    const struct {
        mode_t umask;
        mode_t mode;
    } cases[] = {{022, 0644}, {027, 0640}, {0, 0666}};
    for (const auto& c : cases) {
        SCOPED_TRACE("umask " + std::to_string(c.umask));
        archive_test::WriteBytes(scratch + "/RES.vud", archive_test::Bytes("an older archive"));
        const mode_t saved = ::umask(c.umask);
        std::string error;
        const bool written = LargeArchive().WriteFile(path, ArchiveWriterOptions{}, &error);
        ::umask(saved);
        ASSERT_TRUE(written) << error;
        EXPECT_EQ(vqtest::ReadBytes(path), expected);
        struct stat st;
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.mode);
        EXPECT_EQ(vqtest::FolderEntries(dir), std::vector<std::string>{"RES.vud"});
    }
}

// A signal that ends the writer halfway through its file: the file beside the archive is in the signal
// handler's record from the moment it exists, so the handler removes it. The file-size limit stops the write
// at 2 KB with SIGXFSZ, whose handler ends the process by SIGTERM there and then, mid-write.
TEST(ArchiveWriterFile, ASignalMidWriteLeavesNothingBesideTheArchive)
{
    const std::string scratch = ScratchDir("signal");
    const std::string dir = HostOf(scratch);
    const std::string path = dir + "/RES.vud";
    archive_test::WriteBytes(scratch + "/RES.vud", archive_test::Bytes("an older archive"));
    const ArchiveWriter writer = LargeArchive();

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        vqtools::RemoveLeftoversOnSignal();
        struct sigaction action = {};
        action.sa_handler = [](int) { ::raise(SIGTERM); };
        sigemptyset(&action.sa_mask);
        const struct rlimit limit = {2048, 2048};
        if (::sigaction(SIGXFSZ, &action, nullptr) != 0 || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
        writer.WriteFile(path, ArchiveWriterOptions{});
        ::_exit(0); // the write went through: the test fails on the status
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    EXPECT_EQ(vqtest::FolderEntries(dir), std::vector<std::string>{"RES.vud"});
    EXPECT_EQ(vqtest::ReadBytes(path), archive_test::Bytes("an older archive"));
}

} // namespace
