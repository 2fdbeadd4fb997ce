// Game paths are Shift-JIS with '\' separators; the host is UTF-8, '/' and case-sensitive.
#include "kit/kit.h"
#include "kit/kit_internal.h"
#include "tests/support/hang_guard.h"
#include "tests/support/harness.h"
#include "tests/support/special_files.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

// Each test runs in a fresh folder of its own, made the working directory, so the relative game
// paths in the tests resolve inside it; TearDown returns to the directory saved in old_.
class KitFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is named after the running test so no two tests share files, and remove_all
        // drops whatever an earlier run left there before the folder is made again.
        root_ = fs::path(vqtest::OutputPath("files")) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root_);
        fs::create_directories(root_);
        // The old directory must be saved before the change below, or TearDown would have nothing
        // to go back to.
        old_ = fs::current_path();
        fs::current_path(root_);
    }
    void TearDown() override { fs::current_path(old_); }
    // Makes the parent folders first, using "." when the path has no parent so create_directories
    // never gets an empty path, then writes the bytes in binary mode so nothing is translated.
    static void Write(const fs::path& p, const std::string& bytes)
    {
        fs::create_directories(p.parent_path().empty() ? fs::path(".") : p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    fs::path root_, old_;
};

TEST_F(KitFiles, ShiftJisNamesAndSeparators)
{
    // "おまけ.txt" in code page 932, and "表" whose trail byte is '\'.
    const char omake[] = "\x82\xA8\x82\xDC\x82\xAF.txt";
    // 0x95 0x5C is one two-byte character whose second byte equals '\\', so a byte-by-byte
    // replacement of separators would split it.
    const char hyou[] = "RES\\\x95\x5C\\a.png";
    EXPECT_EQ(kit::HostPath(omake), "おまけ.txt");
    EXPECT_EQ(kit::HostPath(hyou), "RES/表/a.png") << "a trail byte 0x5C is not a separator";
    // A lone 0x5C after a complete character is converted to a backslash.
    EXPECT_EQ(kit::SjisToUtf8("\x82\xA0\x5C"), "あ\\") << "code page 932 keeps 0x5C a backslash";

    // The file is made under its UTF-8 name, so the Shift-JIS lookups below can only find it
    // through HostPath's conversion.
    Write("おまけ.txt", "bonus");
    EXPECT_EQ(KitFileExists(omake), 1);
    FILE* f = KitFileOpen(omake, "rb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
}

TEST_F(KitFiles, CaseIsFoldedPerComponentWhenTheExactNameIsMissing)
{
    Write("Data/Gra/Player.png", "x");
    Write("RES.vud", "y");
    // Each component is matched on its own against what exists on disk, giving back the stored
    // spelling.
    EXPECT_EQ(kit::HostPath("DATA\\GRA\\PLAYER.PNG"), "Data/Gra/Player.png");
    EXPECT_EQ(kit::HostPath("RES.VUD"), "RES.vud");
    // Upper-casing the whole absolute root also upper-cases the folders above the test folder, so
    // folding must work from the filesystem root down.
    std::string abs = root_.string();
    for (char& c : abs) c = char(std::toupper(uint8_t(c)));
    // fs::equivalent compares by file identity, since the returned spelling of the upper folders
    // need not match root_ letter for letter.
    EXPECT_TRUE(fs::equivalent(kit::HostPath((abs + "\\RES.VUD").c_str()), root_ / "RES.vud"))
        << "an upper-cased absolute path finds the file";
    // The existing "data" folder is matched to "Data", while the missing last component is kept as
    // given.
    EXPECT_EQ(kit::HostPath("data\\missing.png"), "Data/missing.png") << "a new name keeps the found folders";
}

TEST_F(KitFiles, PlainStreamsReadSeekTellAndEof)
{
    Write("f.bin", "0123456789");
    // "F.BIN" reaches "f.bin" only through case folding.
    void* s = KitPlainFileOpen("F.BIN", 0, 1, 0);
    ASSERT_NE(s, nullptr);
    char buf[16] = {};
    EXPECT_EQ(KitPlainFileRead(buf, 1, 4, s), 4u);
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_EQ(KitPlainFileTell(s), 4);
    EXPECT_EQ(KitPlainFileEof(s), 0);
    // With 4 of the 10 bytes already read, a request for 16 returns the remaining 6.
    EXPECT_EQ(KitPlainFileRead(buf, 1, 16, s), 6u) << "reads are clamped at the end";
    EXPECT_EQ(KitPlainFileEof(s), 1);
    // Origin 2 counts from the end: 10 - 3 = 7, which the Tell below confirms.
    EXPECT_EQ(KitPlainFileSeek(s, -3, 2), 0);
    EXPECT_EQ(KitPlainFileEof(s), 0) << "a seek clears the end flag";
    EXPECT_EQ(KitPlainFileTell(s), 7);
    EXPECT_EQ(KitPlainFileIsIdle(s), 1);
    // 7 is not a valid origin, so the seek fails and the position stays at 7.
    EXPECT_EQ(KitPlainFileSeek(s, 0, 7), -1);
    EXPECT_EQ(KitPlainFileClose(s), 0);

    EXPECT_EQ(KitPlainFileOpen("nothing.bin", 0, 1, 0), nullptr);
    fs::create_directories("adir");
    EXPECT_EQ(KitPlainFileOpen("adir", 0, 1, 0), nullptr) << "a folder is not a file";
}

// b.PNG is written first, yet a.png comes first. The pattern matches the folder and the extension
// regardless of case, and c.txt is left out.
TEST_F(KitFiles, FindListsMatchesInOrder)
{
    Write("pics/b.PNG", "12");
    Write("pics/a.png", "1");
    Write("pics/c.txt", "1");
    fs::create_directories("pics/sub");
    KitFindData fd;
    intptr_t h = KitPlainFindFirst("PICS\\*.png", &fd);
    ASSERT_NE(h, -1);
    EXPECT_STREQ(fd.name, "a.png");
    EXPECT_EQ(fd.size, 1u);
    ASSERT_EQ(KitPlainFindNext(h, &fd), 0);
    EXPECT_STREQ(fd.name, "b.PNG") << "names keep their stored case";
    // Once the matches run out, FindNext returns -1.
    EXPECT_EQ(KitPlainFindNext(h, &fd), -1);
    EXPECT_EQ(KitPlainFindClose(h), 0);
    // "s*" matches only the sub folder, which is reported as a directory.
    h = KitPlainFindFirst("pics\\s*", &fd);
    ASSERT_NE(h, -1);
    EXPECT_EQ(fd.isDirectory, 1);
    KitPlainFindClose(h);
    // With no match, FindFirst returns -1 and there is no handle to close.
    EXPECT_EQ(KitPlainFindFirst("pics\\*.bmp", &fd), -1);
}

TEST_F(KitFiles, AtomicWriteReplacesWholeOrNothing)
{
    const char data[] = "settings";
    // The length 8 is exactly "settings" without its terminating zero.
    ASSERT_EQ(KitWriteFileAtomic("setting.ini", data, 8), 0);
    ASSERT_EQ(KitWriteFileAtomic("setting.ini", "new", 3), 0);
    std::ifstream in("setting.ini", std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, "new");
    // After a successful save, nothing remains under the temporary name, the target name plus
    // ".tmp".
    EXPECT_FALSE(fs::exists("setting.ini.tmp"));
    // A write into a missing folder fails and leaves nothing behind.
    EXPECT_EQ(KitWriteFileAtomic("nofolder/x.dat", data, 8), -2) << "no temporary file could be made";
    // Every failure leaves a non-empty message.
    EXPECT_STRNE(KitLastFileError(), "");
    EXPECT_EQ(KitMakeDirectory("Replay"), 0);
    EXPECT_EQ(KitMakeDirectory("Replay"), 0) << "an existing folder is fine";
    EXPECT_EQ(KitFileDelete("setting.ini"), 0);
    EXPECT_EQ(KitFileExists("setting.ini"), 0);
}

// Every name under the folder with what it is and holds, links not followed into.
std::string DescribeTree(const fs::path& folder)
{
    // recursive_directory_iterator does not follow directory links by default, so a link at the
    // temporary name is described, not walked into.
    std::string out;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        out += entry.path().string() + ": " + vqtest::DescribePath(entry.path().string()) + "\n";
    return out;
}

TEST_F(KitFiles, AtomicWriteLeavesWhateverStandsAtItsTemporaryName)
{
    // Each case places one kind of obstacle at the temporary name and names the fragment of the
    // error message expected when the save refuses it.
    struct Case {
        std::string name;
        std::function<std::string(const std::string& temp)> make; // "" when made, else why not here
        std::string words; // what the failed save says, in part
    };
    // The path is relative to the case folder, because the save runs from inside that folder.
    const std::string kLink = "game/setting.ini.tmp is a symbolic link";
    const auto linkTo = [](const char* target) {
        return [target](const std::string& temp) {
            return ::symlink(target, temp.c_str()) == 0 ? std::string() : std::string("symlink failed");
        };
    };
    std::vector<Case> cases;
    // Every kind in the shared special-file list becomes a case. Symbolic links expect the link
    // message and all others the not-a-regular-file message.
    for (const vqtest::SpecialFileCase& special : vqtest::kSpecialFiles) {
        const bool link = special.kind == vqtest::SpecialFile::SymbolicLink;
        cases.push_back({special.name,
                         [kind = special.kind](const std::string& temp) { return vqtest::MakeSpecialFile(kind, temp); },
                         link ? kLink : kit::kNotARegularFile});
    }
    // The target is resolved from the link's own folder, so "../outside.ini" points from game/ to
    // the case folder's outside.ini, made at the start of each run.
    cases.push_back({"LinkOutOfTheGameFolder", linkTo("../outside.ini"), kLink});
    cases.push_back({"DanglingLink", linkTo("nowhere.ini"), kLink});
    // A hard link shares its bytes with other.ini, so writing through the temporary name would
    // change another name's contents.
    cases.push_back({"HardLink",
                     [](const std::string& temp) {
                         Write(fs::path(temp).parent_path() / "other.ini", "another name's bytes");
                         return ::link((fs::path(temp).parent_path() / "other.ini").c_str(), temp.c_str()) == 0
                                    ? std::string()
                                    : std::string("link failed");
                     },
                     "game/setting.ini.tmp is a hard link"});

    for (const Case& c : cases) {
        // Each case runs twice: once with no saved file yet and once over an existing setting.ini,
        // which must survive untouched.
        for (const bool saved : {false, true}) {
            SCOPED_TRACE(c.name + (saved ? ", over a saved file" : ", first save"));
            const fs::path folder = c.name + (saved ? "_saved" : "_first");
            Write(folder / "outside.ini", "outside the game folder");
            fs::create_directories(folder / "game");
            if (saved) Write(folder / "game/setting.ini", "the player's settings");
            // The obstacle is made while the working directory is still the test folder, so the
            // path includes the case folder.
            const std::string why = c.make((folder / "game/setting.ini.tmp").string());
            if (!why.empty()) {
                std::printf("%s: not tried (%s)\n", c.name.c_str(), why.c_str());
                continue;
            }
            // The snapshot is taken after the obstacle exists, so the comparison below checks only
            // what the save itself did.
            const std::string before = DescribeTree(folder);
            const fs::path here = fs::current_path();
            // Moving into the case folder makes "game/setting.ini" resolve there and puts the
            // relative name into the error message that kLink matches.
            fs::current_path(folder);
            int result = 0;
            // The guard fails the test if the call blocks, as opening some special files can,
            // instead of letting the run hang.
            EXPECT_TRUE(vqtest::FinishesWithoutWaiting(
                [&] { result = KitWriteFileAtomic("game/setting.ini", "36 bytes of new settings............", 36); }));
            // The message is read straight after the call, before anything else can change it.
            const std::string words = KitLastFileError();
            fs::current_path(here);
            EXPECT_EQ(result, -2) << "nothing was made, nothing touched";
            EXPECT_NE(words.find(c.words), std::string::npos) << words;
            EXPECT_EQ(DescribeTree(folder), before) << "every name and every byte as it was";
        }
    }
}

TEST_F(KitFiles, AtomicWriteMakesAKilledSavesLeftoverAnew)
{
    Write("setting.ini", "the player's settings");
    Write("setting.ini.tmp", "half a sa");
    // The umask is fixed at 022 so the expected mode 0644 does not depend on the runner's umask.
    // It is restored straight after the call.
    const mode_t oldMask = ::umask(022);
    const int result = KitWriteFileAtomic("setting.ini", "new", 3);
    ::umask(oldMask);
    ASSERT_EQ(result, 0) << KitLastFileError();
    // A plain leftover at the temporary name is replaced, unlike the special files in the test
    // above.
    EXPECT_EQ(vqtest::DescribePath("setting.ini"), "file of 3 bytes \"new\"");
    EXPECT_EQ(vqtest::FolderEntries("."), std::vector<std::string>{"setting.ini"}) << "the leftover is gone";
    EXPECT_EQ(fs::status("setting.ini").permissions(), fs::perms(0644)) << "read and write under the umask";
}

TEST_F(KitFiles, FailedAtomicWriteRemovesItsTemporaryAndKeepsTheFile)
{
    Write("a.dat", "old");
    // A file size limit makes the write itself fail part way.
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing the
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // A 4-byte limit lets the 10-byte write start and then fail part way.
    small.rlim_cur = 4;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = KitWriteFileAtomic("a.dat", "0123456789", 10);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    // -1 marks a failure after the temporary file was made, and a.dat keeps its 3 old bytes.
    EXPECT_EQ(result, -1);
    EXPECT_STRNE(KitLastFileError(), "");
    EXPECT_EQ(vqtest::DescribePath("a.dat"), "file of 3 bytes \"old\"");
    EXPECT_EQ(vqtest::FolderEntries("."), std::vector<std::string>{"a.dat"}) << "no temporary left behind";
}

TEST_F(KitFiles, InPlaceWriteAndRenameWithoutReplacing)
{
    const char longer[] = "0123456789";
    ASSERT_EQ(KitWriteFileAtomic("a.dat", longer, 10), 0);
    // Writing 3 bytes over the 10-byte file truncates it to those 3.
    ASSERT_EQ(KitWriteFileInPlace("a.dat", "xyz", 3), 0);
    std::ifstream in("a.dat", std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, "xyz") << "the old tail is cut";
    EXPECT_EQ(KitWriteFileInPlace("missing.dat", "xyz", 3), -1) << "in place never creates a file";
    EXPECT_FALSE(fs::exists("missing.dat"));

    ASSERT_EQ(KitWriteFileAtomic("b.dat", "b", 1), 0);
    // Renaming refuses an existing destination and leaves both files as they were.
    EXPECT_EQ(KitFileRename("a.dat", "b.dat"), -1) << "an existing name is never replaced";
    EXPECT_TRUE(fs::exists("a.dat"));
    EXPECT_EQ(KitFileRename("a.dat", "c.dat"), 0);
    EXPECT_FALSE(fs::exists("a.dat"));
    EXPECT_EQ(fs::file_size("c.dat"), 3u);
    // The successful rename leaves the last error empty.
    EXPECT_STREQ(KitLastFileError(), "");
}

TEST_F(KitFiles, NamedPipeInAFilesPlaceIsRefusedAtOnce)
{
    // A FIFO stands at the target name and another at a temporary name. Opening a FIFO can block,
    // which is why the calls below run under the no-wait guard.
    ASSERT_TRUE(vqtest::MakeNamedPipe("setting.ini"));
    ASSERT_TRUE(vqtest::MakeNamedPipe("a.dat.tmp"));
    fs::create_directory("folder.dat");
    for (const char* mode : {"rb", "r+b", "ab", "wb"}) {
        SCOPED_TRACE(mode);
        // f starts as a non-null value, so a call that never returns cannot pass the null check by
        // accident.
        FILE* f = reinterpret_cast<FILE*>(1);
        EXPECT_TRUE(vqtest::FinishesWithoutWaiting([&] { f = KitFileOpen("setting.ini", mode); }));
        EXPECT_EQ(f, nullptr);
        EXPECT_STREQ(KitLastFileError(), "not a regular file");
        // A folder at the name is refused in every mode as well.
        EXPECT_EQ(KitFileOpen("folder.dat", mode), nullptr);
    }
    EXPECT_TRUE(vqtest::FinishesWithoutWaiting([] {
        EXPECT_EQ(KitPlainFileOpen("setting.ini", 0, 1, 0), nullptr);
        EXPECT_EQ(KitWriteFileInPlace("setting.ini", "x", 1), -1);
        // the temporary file's name taken by a pipe: nothing is made, nothing waits
        EXPECT_EQ(KitWriteFileAtomic("a.dat", "x", 1), -2);
    }));
    // Even the "wb" open did not replace the pipe.
    EXPECT_EQ(fs::status("setting.ini").type(), fs::file_type::fifo) << "the pipe is left as it was";
    // The atomic save never creates a.dat, because its temporary name was taken.
    EXPECT_FALSE(fs::exists("a.dat"));

    // plain files still open in every mode, and the modes keep their meanings
    FILE* f = KitFileOpen("plain.dat", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("ab", f);
    std::fclose(f);
    f = KitFileOpen("plain.dat", "ab");
    ASSERT_NE(f, nullptr);
    std::fputs("cd", f);
    std::fclose(f);
    f = KitFileOpen("plain.dat", "r+b");
    ASSERT_NE(f, nullptr);
    std::fputc('X', f);
    std::fclose(f);
    char got[8] = {};
    f = KitFileOpen("plain.dat", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fread(got, 1, sizeof got, f), 4u);
    std::fclose(f);
    EXPECT_STREQ(got, "Xbcd");
    // The successful opens clear the error that the refused pipe opens set.
    EXPECT_STREQ(KitLastFileError(), "");
    EXPECT_EQ(KitFileOpen("missing.dat", "rb"), nullptr);
    // A failed open of a missing file sets a message again.
    EXPECT_STRNE(KitLastFileError(), "");
}

TEST(KitText, UppercaseLeadBytesAndDates)
{
    char s[] = "res\\\x95\x5c\x82\x61gra.png"; // the trail bytes 0x5C and 0x61 stay as they are
    // The byte after a lead byte is skipped, so 0x5C and 'a' (0x61) stay. Only the single-byte
    // letters are upper-cased.
    KitUppercaseString(s);
    EXPECT_STREQ(s, "RES\\\x95\x5c\x82\x61GRA.PNG");
    struct Case { int set; uint8_t byte; int lead; };
    // Each row checks one byte under one set number: the edges of a lead range (0x9F is a lead
    // under set 0 and 0xA0 is not; 0xFC is under set 1 and 0xFD is not) and bytes that are never
    // leads.
    for (Case c : {Case{0, 0x81, 1}, Case{0, 0x9F, 1}, Case{0, 0xA0, 0}, Case{1, 0xE0, 1}, Case{1, 0xFC, 1},
                   Case{1, 0xFD, 0}, Case{0, 0x5C, 0}, Case{2, 0xA0, 1}, Case{4, 0x7F, 0}})
        EXPECT_EQ(KitIsLeadByte(c.set, c.byte), c.lead) << c.set << " " << int(c.byte);

    // d is zeroed, so a call that filled in nothing would fail the date check below.
    KitDateTime d{};
    // 2000-01-01 12:00:00 UTC as a FILETIME; the local date is at most a day away.
    ASSERT_EQ(KitFileTimeToLocalDate(125911584000000000ull, &d), 0);
    EXPECT_TRUE((d.year == 2000 && d.month == 1) || (d.year == 1999 && d.month == 12));
}

} // namespace

namespace {

TEST(KitSjis, InvalidBytesBecomeOneReplacementEach)
{
    // A lead byte whose next byte cannot be a trail byte loses only itself.
    EXPECT_EQ(kit::SjisToUtf32("\x81 a"), std::u32string(U"\uFFFD a"));
    // A valid lead and trail pair gives exactly one character.
    EXPECT_EQ(kit::SjisToUtf32("\x82\xA0"), std::u32string(U"あ"));
    EXPECT_EQ(kit::SjisToUtf32("a\x82"), std::u32string(U"a\uFFFD")) << "a lead byte cut at the end";
}

} // namespace
