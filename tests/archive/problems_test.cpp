// What the reader says when an archive will not open or a file in it will not load: a whole archive under
// another key is told apart from a damaged one, and every asset that fails is named once with its reason.
#include "archive_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

using namespace archive_test;

namespace {

// Counts the times what occurs in text, overlapping ones included, since each search resumes one
// past the last hit; "aaa" holds "aa" twice.
size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Writes a two-file archive, one packed file and one stored file in a subfolder, with the given
// version and key string, and returns its path. Failures are recorded with EXPECT so the caller
// still gets the path.
std::string BuildWithKey(const std::string& dir, const char* name, int version, const char* keyString)
{
    ArchiveWriter writer;
    EXPECT_TRUE(writer.AddFile("a.txt", Bytes("some data"), ArchivePacking::Pack));
    EXPECT_TRUE(writer.AddFile("sub\\b.txt", Bytes("more data, more data"), ArchivePacking::Store));
    ArchiveWriterOptions options;
    options.version = version;
    options.keyString = std::string(keyString);
    const std::string path = dir + "\\" + name;
    EXPECT_TRUE(BuildArchive(writer, path, options));
    return path;
}

// Turns a streamed open into one code: ArchiveOpenFine on success, otherwise the problem recorded
// for this open. The problem is read before the context is closed, and the close happens on both
// outcomes.
int OpenProblem(const std::string& path, const char* keyString)
{
    ArchiveContext context{};
    const int result = OpenArchiveStreamed(&context, path.c_str(), keyString);
    const int problem = LastArchiveOpenProblem();
    CloseArchiveContext(&context);
    return result == 0 ? ArchiveOpenFine : problem;
}

TEST(ArchiveProblems, WholeArchiveUnderAnotherKeyIsToldApartFromADamagedOne)
{
    const std::string dir = ScratchDir("problems");
    // For each of versions 4 to 6, only the wrong key may give KeyMismatch, and the writer's own
    // key must open the archive.
    for (int version : {4, 5, 6}) {
        SCOPED_TRACE("version " + std::to_string(version));
        const std::string name = "v" + std::to_string(version) + ".vud";
        const std::string path = BuildWithKey(dir, name.c_str(), version, "TheOtherKeyString");
        EXPECT_EQ(OpenProblem(path, kDefaultArchiveKeyString), ArchiveOpenKeyMismatch);
        EXPECT_EQ(OpenProblem(path, "TheOtherKeyString"), ArchiveOpenFine);

        // One flipped byte in the magic, or a file that is no archive at all, is damage, whatever the key.
        std::vector<uint8_t> bytes;
        {
            std::ifstream in(HostOf(path), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        // Flipping the low bit of the first byte breaks the magic; with either key the result must
        // then be damage, not a key mismatch.
        bytes[0] ^= 0x01;
        WriteBytes(dir + "\\flipped.vud", bytes);
        EXPECT_EQ(OpenProblem(dir + "\\flipped.vud", "TheOtherKeyString"), ArchiveOpenDamaged);
        EXPECT_EQ(OpenProblem(dir + "\\flipped.vud", kDefaultArchiveKeyString), ArchiveOpenDamaged);
    }
    // The hand-built archive of the format tests, under a key that is not its own.
    const std::string fixture = vqtest::DataPath("archive/handmade_v5.vud");
    EXPECT_EQ(OpenProblem(fixture, kDefaultArchiveKeyString), ArchiveOpenKeyMismatch);

    // Plain text long enough to fill a header counts as damage, and a path with no file counts as
    // missing.
    WriteBytes(dir + "\\text.vud", Bytes("This is a text file and no archive, long enough to fill a header."));
    EXPECT_EQ(OpenProblem(dir + "\\text.vud", kDefaultArchiveKeyString), ArchiveOpenDamaged);
    EXPECT_EQ(OpenProblem(dir + "\\missing.vud", kDefaultArchiveKeyString), ArchiveOpenMissing);
}

// Sets the global state each test here relies on: problem records cleared, archive lookup on,
// default stream operations, the .vud extension and the default key. TearDown restores the default
// key because one test switches keys.
class ArchiveAssetProblems : public testing::Test {
protected:
    void SetUp() override
    {
        ResetArchiveProblems();
        EnableArchiveLookup(1);
        InstallStreamOps(nullptr);
        SetArchiveExtension(kGameArchiveExtension);
        SetArchiveKeyString(kDefaultArchiveKeyString);
        dir_ = ScratchDir("assets");
    }
    void TearDown() override
    {
        SetArchiveKeyString(kDefaultArchiveKeyString);
        EndArchiveLayer();
        ResetArchiveProblems();
    }
    std::string dir_;
};

TEST_F(ArchiveAssetProblems, EveryFailedAssetIsNamedOnceWithItsReason)
{
    ArchiveWriter writer;
    ASSERT_TRUE(writer.AddFile("gra\\good.txt", Bytes("fine"), ArchivePacking::Pack));
    ASSERT_TRUE(writer.AddFile("gra\\bad.png", SampleData(600, 7), ArchivePacking::Pack));
    ArchiveWriterOptions options;
    options.keyString = std::string(kDefaultArchiveKeyString);
    const std::string archive = dir_ + "\\RES.vud";
    ASSERT_TRUE(BuildArchive(writer, archive, options));

    // Damage the packed file's own size field: the archive still opens, that one file no longer unpacks.
    ArchiveContext context{};
    ASSERT_EQ(OpenArchiveStreamed(&context, archive.c_str(), kDefaultArchiveKeyString), 0);
    uint64_t offset = 0, size = 0;
    // The byte range of the packed file is looked up by an upper-case name, which lookups accept,
    // so its data can be damaged on disk.
    ASSERT_EQ(GetArchiveFileDataRange(&context, "GRA\\BAD.PNG", &offset, &size), 0);
    CloseArchiveContext(&context);
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(HostOf(archive), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // offset is where the file's data starts. Flipping bit 6 of that byte changes the packed data
    // while leaving the directory readable.
    bytes[size_t(offset)] ^= 0x40;
    WriteBytes(archive, bytes);

    const std::string bad = dir_ + "\\RES\\gra\\bad.png";
    const std::string missing = dir_ + "\\RES\\gra\\none.png";
    ::testing::internal::CaptureStderr();
    // Asked for twice, so the log count below shows the report is not repeated.
    EXPECT_EQ(KitLoadImage(bad.c_str()), -1);
    EXPECT_EQ(KitLoadImage(bad.c_str()), -1);
    EXPECT_EQ(KitLoadImage(missing.c_str()), -1);
    // A good file opens and must leave nothing in the log.
    const AssetFileHandle good = OpenAssetFile((dir_ + "\\RES\\gra\\good.txt").c_str(), 0);
    EXPECT_GT(good, 0);
    if (good > 0) CloseAssetFile(good);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Count(log, "bad.png"), 1u) << "once, however often it is asked for: " << log;
    EXPECT_NE(log.find("bad.png: its packed data does not unpack"), std::string::npos) << log;
    EXPECT_NE(log.find("none.png: the archive holds no file of that name"), std::string::npos) << log;
    EXPECT_EQ(log.find("good.txt"), std::string::npos) << log;
}

TEST_F(ArchiveAssetProblems, ArchiveRefusedForItsKeyIsRemembered)
{
    // Only RES.vud under another key exists, and no mismatch is recorded until something asks for
    // a file.
    BuildWithKey(dir_, "RES.vud", 5, "TheOtherKeyString");
    char name[256] = {};
    EXPECT_EQ(GetArchiveKeyMismatch(name, sizeof name), 0);
    ::testing::internal::CaptureStderr();
    // Both opens return 0. The mismatch is logged once even though two files were asked for.
    EXPECT_EQ(OpenAssetFile((dir_ + "\\RES\\a.txt").c_str(), 0), 0);
    EXPECT_EQ(OpenAssetFile((dir_ + "\\RES\\sub\\b.txt").c_str(), 0), 0);
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(GetArchiveKeyMismatch(name, sizeof name), 1);
    const std::string told = name;
    // The recorded name must end in \RES.vud; the last 8 characters, or the whole name if it is
    // shorter, are compared.
    EXPECT_EQ(told.substr(told.size() - std::min<size_t>(told.size(), 8)), "\\RES.vud") << told;
    EXPECT_EQ(Count(log, "archive key in use does not fit"), 1u) << log;

    SetArchiveKeyString("TheOtherKeyString");
    const AssetFileHandle file = OpenAssetFile((dir_ + "\\RES\\a.txt").c_str(), 0);
    EXPECT_GT(file, 0) << "with its own key it reads";
    if (file > 0) CloseAssetFile(file);
}

} // namespace
