// Asset paths onto archives: which archive a path falls in, the plain-file fallback, stream handles, the
// archive cache and finding files.
#include "archive_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

using namespace archive_test;

namespace {

// ArchivePaths gives each test its own scratch folder, named after the test. It holds RES.vud, an
// archive under the default key with a folder gra, an empty folder gra\sub and demo.rpl. Beside it
// are a plain folder RES holding a file the archive lacks, a plain folder RESX, and a plain folder
// with two text files. With this mix, a single path can end in the archive, in a plain file or in
// nothing.
class ArchivePaths : public testing::Test {
protected:
    void SetUp() override
    {
        // Extension and key are global settings of the archive layer. They are set before anything
        // is built so that paths resolve against .vud archives under the default key. TearDown
        // puts both back to null so that no test carries its settings into the next.
        SetArchiveExtension(kGameArchiveExtension);
        SetArchiveKeyString(kDefaultArchiveKeyString);
        // A folder per test keeps tests from seeing each other's archives. Later tests add PAK
        // archives and an archive beside the folder, and these would otherwise change how paths
        // here resolve.
        dir_ = ScratchDir(testing::UnitTest::GetInstance()->current_test_info()->name());
        ArchiveWriter writer;
        ASSERT_TRUE(writer.AddFile("gra\\B.png", Bytes("archived b")));
        // The mixed-case names B.png and a.PNG let later checks show two things: lookup and find
        // fold case, and find still reports names as stored. The 3000 bytes give FindFirst a size
        // to report.
        ASSERT_TRUE(writer.AddFile("gra\\a.PNG", SampleData(3000, 1)));
        // An empty directory entry, which a find lists with only its dot entries.
        ASSERT_TRUE(writer.AddDirectory("gra\\sub"));
        ASSERT_TRUE(writer.AddFile("demo.rpl", Bytes("replay")));
        ArchiveWriterOptions options;
        options.keyString = std::string(kDefaultArchiveKeyString);
        // Naming the archive after the folder RES plus the archive extension is what makes paths
        // under dir_\RES map into it.
        ASSERT_TRUE(BuildArchive(writer, dir_ + "\\RES.vud", options));
        // plain.txt exists only as a host file under RES. Because RES has an archive, the
        // archive-aware open never falls back to it.
        WriteBytes(dir_ + "\\RES\\plain.txt", Bytes("plain in RES"));
        WriteBytes(dir_ + "\\RESX\\a.png", Bytes("plain resx"));
        WriteBytes(dir_ + "\\plain\\one.txt", Bytes("one"));
        WriteBytes(dir_ + "\\plain\\two.txt", Bytes("two"));
    }
    void TearDown() override
    {
        // Frees the cached archives that no open file still uses, the same call the cache test
        // checks, so nothing loaded here is still cached when the next test starts.
        EndArchiveLayer();
        SetArchiveExtension(nullptr);
        SetArchiveKeyString(nullptr);
    }
    // Joins a path onto the scratch folder with a backslash, the separator every path in these
    // tests uses.
    std::string P(const std::string& inside) const { return dir_ + "\\" + inside; }

    // What the archive-aware open of a path reads, "<none>" when it opens nothing.
    std::string ReadVia(const std::string& path)
    {
        // Opens through the archive layer, then reads 256-byte chunks until a read returns 0, so
        // content of any length comes back whole. The close must return 0 for the read to count.
        void* h = ArchiveAwareOpen(path.c_str(), 0, 1, 0);
        if (!h) return "<none>";
        std::string out;
        char buffer[256];
        size_t n;
        while ((n = ArchiveAwareRead(buffer, 1, sizeof buffer, h)) > 0) out.append(buffer, n);
        EXPECT_EQ(ArchiveAwareClose(h), 0);
        return out;
    }
    // Scratch folder of the running test; HostOf turns paths under it into host paths where the
    // host file system is used directly.
    std::string dir_;
};

TEST_F(ArchivePaths, MapsDirectoriesWithAnArchiveAndFallsBackToPlainFiles)
{
    // Each successful map takes a reference on the cache entry at index, and ReleaseCachedArchive
    // gives it back; every mapping below is paired with a release for that reason.
    int index = -1;
    char archive[ArchivePathCapacity], inside[ArchivePathCapacity];
    // The path is split at a folder that has an archive of the same name beside it: the archive is
    // dir_\RES.vud and the rest, gra\B.png, is the path inside it.
    ASSERT_EQ(MapPathToArchive(P("RES\\gra\\B.png").c_str(), &index, archive, sizeof archive, inside, sizeof inside), 0);
    EXPECT_EQ(std::string(archive), P("RES.vud"));
    EXPECT_EQ(std::string(inside), "gra\\B.png");
    // After the release, gLastArchivePath still remembers where the archive was found; its prefix
    // length is that of dir_\RES, the folder without the extension.
    ReleaseCachedArchive(index);
    EXPECT_EQ(gLastArchivePath.prefixLength, int(P("RES").size()));

    // the remembered archive serves the next path under it; "RESX" is another folder
    ASSERT_EQ(MapPathToArchive(P("res/demo.rpl").c_str(), &index, nullptr, 0, inside, sizeof inside), 0);
    // The inside path comes back with the remembered prefix stripped, although the path used lower
    // case and a forward slash.
    EXPECT_EQ(std::string(inside), "demo.rpl");
    ReleaseCachedArchive(index);
    // RESX begins with the same three letters as RES, but it is another component, so the
    // remembered prefix must not match it. With no RESX.vud the map returns -1, and null output
    // buffers of size 0 are accepted.
    EXPECT_EQ(MapPathToArchive(P("RESX\\a.png").c_str(), &index, nullptr, 0, nullptr, 0), -1);

    // Each row is a path and what ReadVia gives for it. The ".." row shows the path is reduced
    // before matching, so it lands in the same archive as the plain RES path.
    const std::pair<std::string, std::string> reads[] = {
        {P("RES\\gra\\B.png"), "archived b"},
        {P("res\\GRA\\b.PNG"), "archived b"},     // case folded on both sides
        {P("RES\\demo.rpl"), "replay"},
        {P("RES\\..\\RES\\demo.rpl"), "replay"},
        {P("RES\\plain.txt"), "<none>"},           // the archive lacks it: no plain-file attempt
        {P("RESX\\a.png"), "plain resx"},          // no archive: the plain file
        {P("plain\\one.txt"), "one"},
        {P("plain\\missing.txt"), "<none>"},
        {P("RES"), "<none>"},                      // a last component is never an archive
        {HostOf(P("RES\\demo.rpl")), "<none>"},    // absolute paths stay plain (and there is no such file)
        {HostOf(P("plain\\two.txt")), "two"},
        {std::string(2000, 'a') + "\\x", "<none>"}, // too long to map: plain, and missing
    };
    // The path is streamed with each failure, so a wrong row is named in the output.
    for (const auto& [path, expected] : reads) EXPECT_EQ(ReadVia(path), expected) << path;
}

TEST_F(ArchivePaths, RemembersTheLastArchiveInsteadOfTryingPrefixesAgain)
{
    // This read makes RES.vud the remembered archive, with prefix dir_\RES.
    EXPECT_EQ(ReadVia(P("RES\\demo.rpl")), "replay");
    // an archive for the scratch folder itself now shadows everything under it, but only for new searches
    ArchiveWriter outer;
    ASSERT_TRUE(outer.AddFile("RES\\demo.rpl", Bytes("outer")));
    ASSERT_TRUE(outer.AddFile("plain\\one.txt", Bytes("outer one")));
    // The archive dir_.vud now sits beside the scratch folder. A fresh search finds it ahead of
    // RES.vud, so the two RES reads that follow show the remembered archive is tried before any
    // search.
    ASSERT_TRUE(BuildArchive(outer, dir_ + ".vud", ArchiveWriterOptions{}));
    EXPECT_EQ(ReadVia(P("RES\\gra\\B.png")), "archived b");
    EXPECT_EQ(ReadVia(P("RES\\demo.rpl")), "replay");
    EXPECT_EQ(ReadVia(P("plain\\one.txt")), "outer one") << "a path outside RES searches again";
    // Once the outer archive is remembered, its prefix covers RES too. RES\demo.rpl then resolves
    // to the outer archive's own entry and not to RES.vud.
    EXPECT_EQ(ReadVia(P("RES\\demo.rpl")), "outer") << "and that archive is now the one remembered";
    // This archive lies outside the test's own scratch folder, so it is removed here by hand.
    std::filesystem::remove(HostOf(dir_ + ".vud"));
}

TEST_F(ArchivePaths, FolderNamesWithTrailByte5CMapWhole)
{
    ArchiveWriter writer;
    ASSERT_TRUE(writer.AddFile("x.txt", Bytes("hyou")));
    // The archive is created under its host name, while lookups use the two-byte Shift-JIS folder
    // name. A read through it shows the mapping turns the folder name into the host name before
    // looking for the archive.
    ASSERT_TRUE(BuildArchive(writer, P("\xE8\xA1\xA8.vud"), ArchiveWriterOptions{})); // host name "表.vud"
    // The second byte of the folder name equals the backslash, so a byte-wise split would cut the
    // folder in two; reading x.txt shows the pair stays one component.
    EXPECT_EQ(ReadVia(P("\x95\x5C\\x.txt")), "hyou");
    // A name the archive lacks gives nothing, with no fallback to a plain file, as for RES.
    EXPECT_EQ(ReadVia(P("\x95\x5C\\y.txt")), "<none>");
}

TEST_F(ArchivePaths, ClearedExtensionMeansDxa)
{
    ArchiveWriter writer;
    ASSERT_TRUE(writer.AddFile("x.txt", Bytes("from dxa")));
    ASSERT_TRUE(BuildArchive(writer, P("PAK.DXA"), ArchiveWriterOptions{}));
    // While the .vud extension set in SetUp is in force, PAK.DXA is not taken as an archive, and
    // with no plain PAK folder nothing opens.
    EXPECT_EQ(ReadVia(P("PAK\\x.txt")), "<none>");
    // An empty string clears the configured extension. From then on, folders are matched against
    // DXA archives, and .vud files no longer count as archives.
    SetArchiveExtension("");
    EXPECT_EQ(ReadVia(P("PAK\\x.txt")), "from dxa");
    EXPECT_EQ(ReadVia(P("RES\\demo.rpl")), "<none>") << "RES.vud is no longer an archive name";
    SetArchiveExtension(std::string(64, 'x').c_str());
    EXPECT_EQ(gArchiveExtensionLength, 0) << "too long clears it";
}

TEST_F(ArchivePaths, HandlesAreTaggedSlotsAndBadOnesFail)
{
    // Handles are not pointers. The first open gets 0xF0000000 and the next 0xF0000001, a fixed
    // tag with the slot number in the low bits, and this holds for archive files and plain files
    // alike.
    void* first = ArchiveAwareOpen(P("RES\\demo.rpl").c_str(), 0, 1, 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first), uintptr_t(0xF0000000u));
    void* second = ArchiveAwareOpen(P("plain\\one.txt").c_str(), 0, 1, 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(second), uintptr_t(0xF0000001u));
    EXPECT_EQ(ArchiveAwareClose(first), 0);
    // A closed slot is recognised as free, so a second close and a later tell on the same value
    // fail with -1.
    EXPECT_EQ(ArchiveAwareClose(first), -1) << "closed twice";
    EXPECT_EQ(ArchiveAwareTell(first), -1);
    // Slot 0 was freed while slot 1 is still held, so this open takes slot 0 and gets the same
    // handle value as first.
    void* again = ArchiveAwareOpen(P("RES\\gra\\a.PNG").c_str(), 0, 1, 0);
    EXPECT_EQ(again, first) << "the lowest free slot is reused";

    // The bad values are null, no tag, the tag with a large slot number, all bits set, and a value
    // above 32 bits. Each one gets -1 from close, tell, seek, eof and idle, and 0 bytes from read.
    for (uintptr_t bad : {uintptr_t(0), uintptr_t(0x12345), uintptr_t(0xF0000000u | 0x8000u),
                          uintptr_t(0xFFFFFFFFu), uintptr_t(0x1F0000000ull)}) {
        void* h = reinterpret_cast<void*>(bad);
        char b[4];
        EXPECT_EQ(ArchiveAwareClose(h), -1) << std::hex << bad;
        EXPECT_EQ(ArchiveAwareTell(h), -1);
        EXPECT_EQ(ArchiveAwareSeek(h, 0, SEEK_SET), -1);
        EXPECT_EQ(ArchiveAwareRead(b, 1, 4, h), 0u);
        EXPECT_EQ(ArchiveAwareEof(h), -1) << "a bad handle reads as the end";
        EXPECT_EQ(ArchiveAwareIsIdle(h), -1);
    }
    // element size 0 and a count that overflows
    char b[16];
    // An element size of 0 reads no elements, so the count returned is 0.
    EXPECT_EQ(ArchiveAwareRead(b, 0, 4, again), 0u);
    // The position is 8 bytes before the end of the 3000-byte a.PNG. A count of SIZE_MAX/4
    // elements of 8 bytes overflows size_t when multiplied, yet the read is held to the 8 bytes
    // left and returns one whole element.
    ArchiveAwareSeek(again, -8, SEEK_END);
    EXPECT_EQ(ArchiveAwareRead(b, 8, SIZE_MAX / 4, again), 1u) << "a huge count reads what there is";
    ArchiveAwareSeek(again, 0, SEEK_SET);
    // Two 4-byte elements from the start: the return counts elements (2) and tell counts bytes
    // (8), as with fread.
    EXPECT_EQ(ArchiveAwareRead(b, 4, 2, again), 2u);
    EXPECT_EQ(ArchiveAwareTell(again), 8);
    ArchiveAwareClose(again);
    ArchiveAwareClose(second);
}

TEST_F(ArchivePaths, FullSlotTableGivesZeroAndALogLine)
{
    // Setting the slot count to capacity makes the table look full without opening that many
    // files. The saved count is put back afterwards so later opens and TearDown see the real
    // table.
    const int saved = gOpenFileSlotCount;
    gOpenFileSlotCount = OpenFileSlotCapacity; // as if every handle were open
    // Logging is turned on so that the refused open writes its message, which the capture collects
    // from stderr.
    KitSetLogFile(1);
    testing::internal::CaptureStderr();
    // With no free slot the open gives a null handle rather than a tagged value.
    EXPECT_EQ(ArchiveAwareOpen(P("RES\\demo.rpl").c_str(), 0, 1, 0), nullptr);
    std::string log = testing::internal::GetCapturedStderr();
    gOpenFileSlotCount = saved;
    EXPECT_NE(log.find("\xE5\x90\x8C\xE6\x99\x82\xE3\x81\xAB"), std::string::npos) << log; // "同時に"
}

TEST_F(ArchivePaths, ClosedArchivesStayCachedAndAreNotReread)
{
    void* h = ArchiveAwareOpen(P("RES\\demo.rpl").c_str(), 0, 1, 0);
    ASSERT_NE(h, nullptr);
    // gOpenFileSlots[0] is the slot of h, the first handle opened, and archiveIndex is the cache
    // entry its archive lives in.
    const int index = gOpenFileSlots[0]->archiveIndex;
    ArchiveCacheEntry* entry = gArchiveCache[index];
    // Kept for comparison: if the pointer is unchanged later, the entry was reused rather than
    // loaded anew.
    const uint8_t* head = entry->context.headBlock;
    // Each open file holds one reference on its archive's entry: 1 now, and 2 after a second file
    // opens under the same archive.
    EXPECT_EQ(entry->refCount, 1);
    void* h2 = ArchiveAwareOpen(P("RES\\gra\\B.png").c_str(), 0, 1, 0);
    EXPECT_EQ(entry->refCount, 2);
    ArchiveAwareClose(h);
    ArchiveAwareClose(h2);
    // Closing both files brings the count to 0, but the entry stays in the cache.
    EXPECT_EQ(gArchiveCache[index], entry) << "kept with no file open";
    EXPECT_EQ(entry->refCount, 0);

    // The cache count is taken before the reread, so it can show that no second entry was added.
    const int count = gArchiveCacheCount;
    EXPECT_EQ(ReadVia(P("RES\\demo.rpl")), "replay");
    EXPECT_EQ(gArchiveCache[index], entry);
    EXPECT_EQ(entry->context.headBlock, head) << "the head block was not read again";
    EXPECT_EQ(gArchiveCacheCount, count);
    EXPECT_EQ(entry->refCount, 0);

    EndArchiveLayer(); // frees what no file uses
    EXPECT_EQ(gArchiveCache[index], nullptr);
    EXPECT_EQ(ReadVia(P("RES\\demo.rpl")), "replay") << "and opens it again when asked";
}

TEST_F(ArchivePaths, ThreadsOpeningAtOnceEachReadTheirOwnFile)
{
    // Files in the root and in folders at two depths, packed and stored: a lookup walks the folders by the
    // archive's current directory, so one thread's walk must never steer another's.
    ArchiveWriter writer;
    // Eight files. i % 3 puts each in the root, in gra or in gra\deep. File i has 20000 + 3000*i
    // bytes with its own seed, and file 5 is stored while the rest are packed, so the threads mix
    // both read paths and all folder depths.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (int i = 0; i < 8; ++i) {
        const std::string folder = i % 3 == 0 ? "" : i % 3 == 1 ? "gra\\" : "gra\\deep\\";
        files.emplace_back(folder + "f" + std::to_string(i) + ".bin", SampleData(20000 + 3000 * size_t(i), 40 + i));
        ASSERT_TRUE(writer.AddFile(files.back().first, files.back().second,
                                   i == 5 ? ArchivePacking::Store : ArchivePacking::Pack));
    }
    ArchiveWriterOptions options;
    options.keyString = std::string(kDefaultArchiveKeyString);
    ASSERT_TRUE(BuildArchive(writer, dir_ + "\\PAK.vud", options));

    // Reference stamps are taken on one thread before any worker starts; each worker's stamp of
    // the same file must match them byte for byte.
    std::vector<KitFileStamp> stamps(files.size());
    for (size_t i = 0; i < files.size(); ++i)
        ASSERT_EQ(ArchiveAwareStamp(P("PAK\\" + files[i].first).c_str(), &stamps[i]), 0);

    constexpr int kThreads = 4, kRounds = 40;
    std::atomic<int> wrong{0};
    // The reset lets the missing-name lookups in the threads be logged, so the log can be searched
    // for that message afterwards.
    KitResetAssetProblems(); // a missing file is told once a run
    testing::internal::CaptureStderr();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int r = 0; r < kRounds; ++r) {
                // two files held open at once, and now and then a name the archive does not have
                const size_t ia = size_t(t + r) % files.size();
                const auto& a = files[ia];
                const auto& b = files[size_t(t * 3 + r + 1) % files.size()];
                void* ha = ArchiveAwareOpen(P("PAK\\" + a.first).c_str(), 0, 1, 0);
                void* hb = ArchiveAwareOpen(P("PAK\\" + b.first).c_str(), 0, 1, 0);
                // r % 8 == t holds in 5 of the 40 rounds for each thread, so each thread tries the
                // missing name five times. Any non-null handle counts as wrong, and a null one
                // leaves nothing to close.
                if (r % 8 == t && ArchiveAwareOpen(P("PAK\\gra\\none.bin").c_str(), 0, 1, 0)) ++wrong;
                KitFileStamp stamp;
                // The stamp is taken while both handles are open, so stamping walks the archive
                // while other threads look up names in it.
                if (ArchiveAwareStamp(P("PAK\\" + a.first).c_str(), &stamp) != 0 ||
                    std::memcmp(&stamp, &stamps[ia], sizeof stamp) != 0)
                    ++wrong;
                for (auto [h, f] : {std::pair{ha, &a}, std::pair{hb, &b}}) {
                    // One byte more than the file holds is asked for, so a read that returned
                    // extra bytes fails the count check.
                    std::vector<uint8_t> got(f->second.size() + 1);
                    if (!h || ArchiveAwareRead(got.data(), 1, got.size(), h) != f->second.size() ||
                        !std::equal(f->second.begin(), f->second.end(), got.begin()))
                        ++wrong;
                }
                // Two live handles must differ, and both closes must return 0 even when the reads
                // went wrong.
                if (ha == hb || ArchiveAwareClose(ha) != 0 || ArchiveAwareClose(hb) != 0) ++wrong;
            }
        });
    for (std::thread& t : threads) t.join();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(wrong.load(), 0);
    // Every open made in the threads must have given its slot back, including the missing-name
    // opens that returned null.
    EXPECT_EQ(gOpenFileSlotCount, 0) << "every slot given back, the failed opens' too";
    // No cache entry may keep a reference once every handle is closed.
    for (int i = 0; i < ArchiveCacheCapacity; ++i) {
        if (gArchiveCache[i]) {
            EXPECT_EQ(gArchiveCache[i]->refCount, 0) << gArchiveCache[i]->path;
        }
    }
    EXPECT_NE(log.find("none.bin: the archive holds no file of that name (in "), std::string::npos) << log;
    // With every slot back, the lowest free slot is 0 again, so a fresh open gets the tag with
    // index 0.
    void* h = ArchiveAwareOpen(P("PAK\\gra\\deep\\f2.bin").c_str(), 0, 1, 0);
    EXPECT_EQ(h, reinterpret_cast<void*>(uintptr_t(0xF0000000u))) << "the lowest slot is free again";
    ArchiveAwareClose(h);
}

TEST(ArchiveWildcard, MatchesWithoutBacktracking)
{
    // A name, a pattern and the result expected: 0 for a match, -1 otherwise.
    const struct {
        const char* name;
        const char* pattern;
        int expected;
    } cases[] = {
        {"A.PNG", "*", 0},
        {"A.PNG", "*.*", 0},
        {"A.PNG", "*.PNG", 0},
        {"A.PNG", "A.PNG", 0},
        {"A.PNG", "A.PN", -1},
        {"A.PNG", "?.PNG", 0},
        {"AB.PNG", "?.PNG", -1},
        {"AB.PNG", "A?.P?G", 0},
        {"A.B.PNG", "*.PNG", -1},  // '*' stops at the first '.', and never tries the next
        {"A.B.PNG", "*.B.PNG", 0},
        {"ABC", "A*", 0},
        {"ABC", "A**C", 0},
        {"ABC", "*D", -1},
        {"", "*", 0},
        {"", "?", -1},
        {"\x95\x5C.TXT", "\x95\x5C.*", 0},  // "表.TXT": the pair compares whole
        {"\x95\x5C.TXT", "*\x5C*", -1},     // the trail byte is no character of its own
        {"\x95\x5C.TXT", "?\x5C.TXT", 0},   // '?' is one byte
    };
    // The Shift-JIS character set makes lead and trail bytes pair up. The rows show that '*'
    // consumes up to the next pattern character only once, that a run of stars acts as one, and
    // that an empty name matches only '*'.
    for (const auto& c : cases)
        EXPECT_EQ(MatchWildcard(c.name, c.pattern, CharSetShiftJis), c.expected) << c.name << " ~ " << c.pattern;
}

TEST(ArchiveWildcard, SplitsDirectoryAndName)
{
    char file[64], dir[64];
    ASSERT_EQ(SplitDirAndFileName("GRA\\SUB\\*.PNG", file, dir, sizeof file, CharSetShiftJis), 0);
    EXPECT_STREQ(dir, "GRA\\SUB\\");
    EXPECT_STREQ(file, "*.PNG");
    ASSERT_EQ(SplitDirAndFileName("\x95\x5C", file, dir, sizeof file, CharSetShiftJis), 0);
    EXPECT_STREQ(dir, "") << "a trail byte 0x5C is no separator";
    EXPECT_STREQ(file, "\x95\x5C");
    // A drive colon also ends the directory part, so C:X gives the directory C:.
    ASSERT_EQ(SplitDirAndFileName("C:X", file, dir, sizeof file, CharSetShiftJis), 0);
    EXPECT_STREQ(dir, "C:");
}

TEST_F(ArchivePaths, FindListsDotEntriesThenTheDirectoryInTableOrder)
{
    // list collects the names from one find, marks directories with a trailing '/', then closes
    // the find twice: the second close must fail, so the first one frees the handle. A FindFirst
    // result of -1 gives an empty list.
    auto list = [&](const std::string& pattern) {
        std::vector<std::string> names;
        KitFindData fd;
        intptr_t f = ArchiveAwareFindFirst(pattern.c_str(), &fd);
        if (f == -1) return names;
        do {
            names.push_back(std::string(fd.name) + (fd.isDirectory ? "/" : ""));
        } while (ArchiveAwareFindNext(f, &fd) == 0);
        EXPECT_EQ(ArchiveAwareFindClose(f), 0);
        EXPECT_EQ(ArchiveAwareFindClose(f), -1);
        return names;
    };
    using V = std::vector<std::string>;
    // Entries follow the archive's table order rather than sorted order: after the dot entries
    // come B.png, a.PNG and then the folder sub.
    EXPECT_EQ(list(P("RES\\gra\\*")), (V{"./", "../", "B.png", "a.PNG", "sub/"}));
    EXPECT_EQ(list(P("RES\\*")), (V{"./", "gra/", "demo.rpl"})) << "no \"..\" at the root";
    // *.png matches case-insensitively and drops the dot entries and the folder sub.
    EXPECT_EQ(list(P("res\\gra\\*.png")), (V{"B.png", "a.PNG"}));
    EXPECT_EQ(list(P("RES\\gra\\sub\\*")), (V{"./", "../"}));
    // A folder the archive lacks and a pattern that matches nothing both make FindFirst return -1,
    // hence the empty lists.
    EXPECT_EQ(list(P("RES\\nothing\\*")), V{});
    EXPECT_EQ(list(P("RES\\*.xyz")), V{});
    EXPECT_EQ(list(P("plain\\*.txt")), (V{"one.txt", "two.txt"})) << "no archive: the plain find";

    KitFindData fd;
    // A find with no wildcard names one file and reports its stored size of 3000 bytes and its
    // time as a local date.
    intptr_t f = ArchiveAwareFindFirst(P("RES\\gra\\a.png").c_str(), &fd);
    ASSERT_NE(f, -1);
    EXPECT_EQ(fd.size, 3000u);
    EXPECT_EQ(fd.lastWriteTime.year, 2009) << "the writer's fixed file time, as a local date";
    ArchiveAwareFindClose(f);
    // Finds take references on the cached archive as opens do, and closing the find must give them
    // back.
    for (int i = 0; i < ArchiveCacheCapacity; ++i)
        if (gArchiveCache[i]) {
            EXPECT_EQ(gArchiveCache[i]->refCount, 0) << "finds give their references back";
        }
}

} // namespace
