// One archive: round trips through the writer for every version, packing and key, streamed reads, lookup
// rules, the key, memory modes, and hostile archives that must fail cleanly.
#include "archive_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>

using namespace archive_test;

namespace {

// ---- round trips -------------------------------------------------------------------------------------------

enum class KeyCase { Set, Alternative, Null };

// One parameter set: format version, packing, and key. Set writes and reads with the default key
// string. Alternative writes with no key string and reads with the default one. Null writes with
// no key string and reads with null.
struct RoundTripCase {
    int version;
    ArchivePacking packing;
    KeyCase key;
};

// Builds the test name from the three parts; version 5 packed under the set key gives
// v5_packed_setKey. The same name also names the scratch folder.
std::string CaseName(const testing::TestParamInfo<RoundTripCase>& info)
{
    const RoundTripCase& c = info.param;
    std::string name = "v" + std::to_string(c.version);
    name += c.packing == ArchivePacking::Pack ? "_packed" : "_stored";
    name += c.key == KeyCase::Set ? "_setKey" : c.key == KeyCase::Alternative ? "_altKey" : "_nullKey";
    return name;
}

// The files every round trip writes: sizes around the key length and chunk edges, nested folders and
// Shift-JIS names ("表" ends in 0x5C, "おまけ").
std::map<std::string, std::vector<uint8_t>> SampleFiles()
{
    // A std::map, so the writer loop and the read loop see the files in the same order.
    return {
        {"empty.bin", {}},
        {"one.bin", {0x5A}},
        {"twelve.txt", Bytes("twelve bytes")},
        {"gra\\missile.png", SampleData(5003, 1)},
        {"gra\\sub\\deep.dat", SampleData(70001, 2)},
        {"se\\\x95\x5C.wav", SampleData(1234, 3)},
        {"\x82\xa8\x82\xdc\x82\xaf.txt", Bytes("bonus text")},
    };
}

class ArchiveRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(ArchiveRoundTrip, EveryByteComesBackInAnyChunking)
{
    const RoundTripCase& c = GetParam();
    ArchiveWriter writer;
    for (auto& [path, data] : SampleFiles()) ASSERT_TRUE(writer.AddFile(path, data));
    ArchiveWriterOptions options;
    options.version = c.version;
    options.packing = c.packing;
    if (c.key == KeyCase::Set) options.keyString = std::string(kDefaultArchiveKeyString);
    // CaseName is called with a TestParamInfo made from the case and index 0, so each parameter
    // set gets its own scratch folder.
    const std::string dir = ScratchDir("roundtrip_" + CaseName({c, 0}));
    const std::string path = dir + "\\test.vud";
    ASSERT_TRUE(BuildArchive(writer, path, options));

    ArchiveContext context{};
    // Only the Null case passes a null key; the Alternative case opens a keyless archive with the
    // default key and must still read it.
    const char* readerKey = c.key == KeyCase::Null ? nullptr : kDefaultArchiveKeyString;
    ASSERT_EQ(OpenArchiveStreamed(&context, path.c_str(), readerKey), 0);
    for (auto& [name, data] : SampleFiles()) {
        // Each file is read in chunks of 1, 7, 4096 and 1 MiB. A fresh open for each chunk size
        // makes every pass start at offset 0.
        for (size_t chunk : {size_t(1), size_t(7), size_t(4096), size_t(1) << 20}) {
            if (chunk == 1 && data.size() > 6000) continue; // byte by byte only on the small ones
            ArchivedFileState state{};
            ASSERT_EQ(OpenFileInArchive(&state, &context, name.c_str(), 0), 0) << name;
            // Versions below 2 never report a file as packed, even when the writer was asked to
            // pack.
            EXPECT_EQ(state.packed != 0, c.packing == ArchivePacking::Pack && c.version >= 2) << name;
            EXPECT_EQ(ReadAll(&state, chunk), data) << name << " in chunks of " << chunk;
            CloseFileInArchive(&state);
        }
    }
    CloseArchiveContext(&context);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, ArchiveRoundTrip,
    testing::ValuesIn([] {
        std::vector<RoundTripCase> cases;
        // Five versions times two packings times three keys make 30 cases.
        for (int v : {1, 2, 4, 5, 6})
            for (ArchivePacking p : {ArchivePacking::Store, ArchivePacking::Pack})
                for (KeyCase k : {KeyCase::Set, KeyCase::Alternative, KeyCase::Null}) cases.push_back({v, p, k});
        return cases;
    }()),
    CaseName);

// ---- streamed reads ----------------------------------------------------------------------------------------

class ArchiveFileReads : public testing::Test {
protected:
    // Builds a one-file archive of 1000 bytes under the default key with the given version and
    // packing, opens it streamed and opens the file by its upper-case name A.BIN.
    void Open(int version, ArchivePacking packing)
    {
        data_ = SampleData(1000, 9);
        ArchiveWriter writer;
        ASSERT_TRUE(writer.AddFile("a.bin", data_));
        ArchiveWriterOptions options;
        options.version = version;
        options.packing = packing;
        options.keyString = std::string(kDefaultArchiveKeyString);
        path_ = ScratchDir("reads") + "\\a.vud";
        ASSERT_TRUE(BuildArchive(writer, path_, options));
        ASSERT_EQ(OpenArchiveStreamed(&context_, path_.c_str(), kDefaultArchiveKeyString), 0);
        ASSERT_EQ(OpenFileInArchive(&state_, &context_, "A.BIN", 0), 0);
    }
    // Closes the file before its archive. The end-flag test calls this itself before each Open, so
    // the previous pass's file and archive are closed before new ones go into the same members.
    void TearDown() override
    {
        CloseFileInArchive(&state_);
        CloseArchiveContext(&context_);
    }
    std::vector<uint8_t> data_;
    std::string path_;
    ArchiveContext context_{};
    ArchivedFileState state_{};
};

TEST_F(ArchiveFileReads, EndFlagIsSetByTheReadAfterTheLastByteAndClearedBySeek)
{
    for (ArchivePacking packing : {ArchivePacking::Store, ArchivePacking::Pack}) {
        SCOPED_TRACE(packing == ArchivePacking::Pack ? "packed" : "stored");
        TearDown();
        Open(5, packing);
        std::vector<uint8_t> buffer(2000);
        // 2000 bytes asked for with 1000 left: the read returns 1000.
        EXPECT_EQ(ReadFileInArchive(&state_, buffer.data(), 2000), 1000u) << "a read is cut to the rest";
        EXPECT_EQ(EofFileInArchive(&state_), 0) << "reaching the end does not set the flag";
        EXPECT_EQ(TellFileInArchive(&state_), 1000);
        EXPECT_EQ(ReadFileInArchive(&state_, buffer.data(), 10), 0u);
        EXPECT_EQ(EofFileInArchive(&state_), -1) << "the read after the last byte sets it";

        // SEEK_END with -10 lands at 1000 - 10 = 990.
        EXPECT_EQ(SeekFileInArchive(&state_, -10, SEEK_END), 0);
        EXPECT_EQ(EofFileInArchive(&state_), 0) << "a seek clears it";
        EXPECT_EQ(TellFileInArchive(&state_), 990);
        ASSERT_EQ(ReadFileInArchive(&state_, buffer.data(), 10), 10u);
        EXPECT_EQ(0, std::memcmp(buffer.data(), data_.data() + 990, 10));

        EXPECT_EQ(SeekFileInArchive(&state_, 100, SEEK_SET), 0);
        // SEEK_CUR adds to the position: 100 + 5 = 105.
        EXPECT_EQ(SeekFileInArchive(&state_, 5, SEEK_CUR), 0);
        EXPECT_EQ(TellFileInArchive(&state_), 105);
        ASSERT_EQ(ReadFileInArchive(&state_, buffer.data(), 3), 3u);
        EXPECT_EQ(0, std::memcmp(buffer.data(), data_.data() + 105, 3));

        // seeks clamp to the file
        SeekFileInArchive(&state_, -5000, SEEK_CUR);
        EXPECT_EQ(TellFileInArchive(&state_), 0);
        // INT64_MAX added to position 0 is clamped to the size of 1000 rather than overflowing.
        SeekFileInArchive(&state_, INT64_MAX, SEEK_CUR);
        EXPECT_EQ(TellFileInArchive(&state_), 1000);
        // Whence 7 is none of SEEK_SET, SEEK_CUR and SEEK_END, so the seek returns -1.
        EXPECT_EQ(SeekFileInArchive(&state_, 0, 7), -1) << "an unknown whence";
    }
}

TEST_F(ArchiveFileReads, FilesOfOneArchiveKeepTheirOwnPositions)
{
    Open(4, ArchivePacking::Store);
    ArchivedFileState other{};
    // A second state on the same context. Reading it at 500 between two reads of the first leaves
    // the first going on from 10.
    ASSERT_EQ(OpenFileInArchive(&other, &context_, "a.bin", 0), 0);
    uint8_t a[10], b[10];
    ASSERT_EQ(ReadFileInArchive(&state_, a, 10), 10u);
    SeekFileInArchive(&other, 500, SEEK_SET);
    ASSERT_EQ(ReadFileInArchive(&other, b, 10), 10u);
    ASSERT_EQ(ReadFileInArchive(&state_, a, 10), 10u);
    EXPECT_EQ(0, std::memcmp(a, data_.data() + 10, 10));
    EXPECT_EQ(0, std::memcmp(b, data_.data() + 500, 10));
    CloseFileInArchive(&other);
}

TEST_F(ArchiveFileReads, DataRangeGivesTheAbsoluteOffsetAndSize)
{
    Open(2, ArchivePacking::Store);
    uint64_t offset = 0, size = 0;
    ASSERT_EQ(GetArchiveFileDataRange(&context_, "a.bin", &offset, &size), 0);
    // In version 2 the stored file's data begins right after the header, so its absolute offset
    // equals ArchiveHeaderSizeV1. A name the archive lacks gives -1.
    EXPECT_EQ(offset, uint64_t(ArchiveHeaderSizeV1));
    EXPECT_EQ(size, 1000u);
    EXPECT_EQ(GetArchiveFileDataRange(&context_, "b.bin", &offset, &size), -1);
}

// ---- lookup ------------------------------------------------------------------------------------------------

class ArchiveLookup : public testing::Test {
protected:
    void SetUp() override
    {
        // A version 5 archive with no key string, opened with a null key. Its entries cover case,
        // a Shift-JIS name and folder whose trail byte is 0x5C, a name whose trail byte is 'a',
        // and an empty folder.
        ArchiveWriter writer;
        ASSERT_TRUE(writer.AddFile("gra\\Missile.PNG", Bytes("png")));
        ASSERT_TRUE(writer.AddFile("readme", Bytes("read me")));
        ASSERT_TRUE(writer.AddFile("\x95\x5C.txt", Bytes("hyou")));            // "表.txt"
        ASSERT_TRUE(writer.AddFile("\x95\x5C\\a.txt", Bytes("in hyou")));      // folder "表"
        ASSERT_TRUE(writer.AddFile("\x83\x61.txt", Bytes("trail a")));        // trail byte 'a'
        ASSERT_TRUE(writer.AddDirectory("empty"));
        ArchiveWriterOptions options;
        options.version = 5;
        const std::string path = ScratchDir("lookup") + "\\l.vud";
        ASSERT_TRUE(BuildArchive(writer, path, options));
        ASSERT_EQ(OpenArchiveStreamed(&context_, path.c_str(), nullptr), 0);
    }
    void TearDown() override { CloseArchiveContext(&context_); }

    std::string Read(const std::string& path)
    {
        ArchivedFileState state{};
        if (OpenFileInArchive(&state, &context_, path.c_str(), 0) != 0) return "<none>";
        std::vector<uint8_t> data = ReadAll(&state, 64);
        CloseFileInArchive(&state);
        return std::string(data.begin(), data.end());
    }
    ArchiveContext context_{};
};

TEST_F(ArchiveLookup, FollowsTheNameRules)
{
    const std::pair<std::string, std::string> cases[] = {
        {"gra\\Missile.PNG", "png"},
        {"GRA\\MISSILE.PNG", "png"},        // case-insensitive
        {"gra/missile.png", "png"},         // either separator
        {"\\gra\\missile.png", "png"},      // a leading separator is the root
        {"gra\\..\\readme", "read me"},     // ".." goes up
        {".\\gra\\.\\missile.png", "png"},
        {"\x95\x5C.TXT", "hyou"},           // the trail byte 0x5C does not split the name
        {"\x95\x5C\\A.TXT", "in hyou"},
        {"\x83\x61.TXT", "trail a"},        // a trail byte 'a' is not uppercased
        {"\x83\x41.txt", "<none>"},         // ... so it never matches a trail byte 'A'
        {"gra", "<none>"},                  // a directory is no file
        {"gra\\", "<none>"},
        {"empty", "<none>"},
        // a component that is no directory is looked up as a file where the walk stopped
        {"readme\\x.png", "read me"},
        {"..\\readme", "<none>"},           // no parent above the root
        {"missing\\missile.png", "<none>"},
        {"", "<none>"},
        {std::string(300, 'a'), "<none>"},  // longer than any stored name
        {"gra\\\x95", "<none>"},            // a lead byte with no trail byte
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(Read(path), expected) << "path " << path;
    // After every lookup, the failing ones included, currentDir is back at 0, the root.
    EXPECT_EQ(context_.currentDir, 0u) << "lookups restore the current directory";
}

TEST_F(ArchiveLookup, ChangeDirReportsWhereItStopped)
{
    ArchiveNameKey key;
    // An argument of 1 asks the walk to restore the starting directory if it fails; key receives
    // the component where the walk stopped.
    EXPECT_EQ(ChangeArchiveDir(&context_, "gra", 1, &key), 0);
    EXPECT_NE(context_.currentDir, 0u);
    EXPECT_EQ(ChangeArchiveDir(&context_, "..", 1, &key), 0);
    EXPECT_EQ(context_.currentDir, 0u);
    EXPECT_EQ(ChangeArchiveDir(&context_, "..", 1, &key), -1) << "the root has no parent";

    // gra exists but nothing does, so the walk fails there. The stored component is upper case
    // although the path was lower case.
    EXPECT_EQ(ChangeArchiveDir(&context_, "gra\\nothing\\x", 1, &key), -1);
    EXPECT_EQ(context_.currentDir, 0u) << "restored";
    EXPECT_EQ(std::string(reinterpret_cast<char*>(key.name)), "NOTHING") << "the component it stopped at";
    // With 0 the failed walk leaves currentDir at gra, the last folder it reached.
    EXPECT_EQ(ChangeArchiveDir(&context_, "gra\\nothing", 0, &key), -1);
    EXPECT_NE(context_.currentDir, 0u) << "without restore it stays where the walk stopped";
    // A lone separator goes to the root from anywhere.
    EXPECT_EQ(ChangeArchiveDir(&context_, "/", 0, &key), 0);
    EXPECT_EQ(context_.currentDir, 0u);
}

TEST(ArchiveKey, KeyStringRules)
{
    uint8_t a[ArchiveKeyLength], b[ArchiveKeyLength], alt[ArchiveKeyLength];
    // A 17-character string and its first 12 characters expand to the same key.
    ExpandArchiveKey("ABCDEFGHIJKLMNOPQ", a);
    ExpandArchiveKey("ABCDEFGHIJKL", b);
    EXPECT_EQ(0, std::memcmp(a, b, ArchiveKeyLength)) << "only the first 12 characters count";
    // A 2-character string repeats to fill 12 characters, giving the same key as ABABABABABAB.
    ExpandArchiveKey("AB", a);
    ExpandArchiveKey("ABABABABABAB", b);
    EXPECT_EQ(0, std::memcmp(a, b, ArchiveKeyLength)) << "a short string repeats";
    // An empty string expands to the same key as when no key string is given.
    ExpandArchiveKey("", a);
    GetAlternativeArchiveKey(alt);
    EXPECT_EQ(0, std::memcmp(a, alt, ArchiveKeyLength)) << "an empty string is no key string";
    ExpandArchiveKey(kDefaultArchiveKeyString, a);
    // If the default key turned a keyless archive's magic into "DX" too, it would read it with the wrong key.
    EXPECT_FALSE(a[0] == alt[0] && a[1] == alt[1]);
}

TEST(ArchiveKey, WrongKeyFailsUnlessTheArchiveHasNone)
{
    ArchiveWriter writer;
    ASSERT_TRUE(writer.AddFile("a.txt", Bytes("abc")));
    ArchiveWriterOptions options;
    options.keyString = std::string("SomeOtherKeyString");
    const std::string path = ScratchDir("wrongkey") + "\\k.vud";
    ASSERT_TRUE(BuildArchive(writer, path, options));
    ArchiveContext context{};
    // The archive was written with SomeOtherKeyString, so the default key fails.
    EXPECT_EQ(OpenArchiveStreamed(&context, path.c_str(), kDefaultArchiveKeyString), -1);
    // SomeOtherKeyXXXXXX shares its first 12 characters, SomeOtherKey, with the writer's key, so
    // the archive opens.
    EXPECT_EQ(OpenArchiveStreamed(&context, path.c_str(), "SomeOtherKeyXXXXXX"), 0) << "12 characters count";
    // The context from the previous open is still open, so this call fails without touching it and
    // the close follows.
    EXPECT_EQ(OpenArchiveStreamed(&context, path.c_str(), nullptr), -1) << "an open context is not reopened";
    CloseArchiveContext(&context);
    // A file that does not exist fails the open.
    EXPECT_EQ(OpenArchiveStreamed(&context, "archive_wrongkey\\missing.vud", nullptr), -1);
}

// ---- memory modes ------------------------------------------------------------------------------------------

TEST(ArchiveMemory, InPlaceAndCopiedImagesReadLikeStreamedOnes)
{
    // For each of versions 2, 5 and 6, the same image is opened four ways: copy 0 or 1 times in
    // place 0 or 1.
    for (int version : {2, 5, 6}) {
        SCOPED_TRACE("version " + std::to_string(version));
        ArchiveWriter writer;
        for (auto& [path, data] : SampleFiles()) ASSERT_TRUE(writer.AddFile(path, data));
        ArchiveWriterOptions options;
        options.version = version;
        options.keyString = std::string(kDefaultArchiveKeyString);
        std::vector<uint8_t> image;
        // Build writes the archive into memory rather than to a file.
        ASSERT_TRUE(writer.Build(options, &image));
        // A copy taken before any open, to check afterwards that the image is back in its stored
        // form.
        const std::vector<uint8_t> original = image;

        for (int copy : {0, 1})
            for (int inPlace : {0, 1}) {
                ArchiveContext context{};
                // Each mode must read every sample file as a streamed open would, and
                // GetArchiveMemoryImage must report the full image size.
                ASSERT_EQ(OpenArchiveFromMemory(&context, image.data(), image.size(), copy, inPlace,
                                                kDefaultArchiveKeyString),
                          0);
                for (auto& [name, data] : SampleFiles()) {
                    ArchivedFileState state{};
                    ASSERT_EQ(OpenFileInArchive(&state, &context, name.c_str(), 0), 0) << name;
                    EXPECT_EQ(ReadAll(&state, 333), data) << name << " copy " << copy << " in place " << inPlace;
                    CloseFileInArchive(&state);
                }
                uint64_t size = 0;
                EXPECT_NE(GetArchiveMemoryImage(&context, &size), nullptr);
                EXPECT_EQ(size, image.size());
                CloseArchiveContext(&context);
                EXPECT_EQ(image, original) << "the caller's image is back in its stored form";
            }

        const std::string path = ScratchDir("memory") + "\\m.vud";
        WriteBytes(path, image);
        ArchiveContext whole{};
        // The same image, written to disk and loaded whole; FinishAsyncArchiveLoad must return 0
        // before any file is opened from it.
        ASSERT_EQ(OpenArchiveLoadedWhole(&whole, path.c_str(), kDefaultArchiveKeyString, 1, 0), 0);
        EXPECT_EQ(FinishAsyncArchiveLoad(&whole), 0);
        ArchivedFileState state{};
        ASSERT_EQ(OpenFileInArchive(&state, &whole, "gra\\sub\\deep.dat", 0), 0);
        EXPECT_EQ(ReadAll(&state, 9999), SampleData(70001, 2));
        CloseFileInArchive(&state);
        CloseArchiveContext(&whole);
    }
}

// ---- hostile archives --------------------------------------------------------------------------------------

// A plain (unscrambled) archive, its layout, and where the test edits it.
struct Plain {
    // The writer's unscrambled image and the positions the writer recorded for it.
    std::vector<uint8_t> bytes;
    ArchiveWriterLayout layout;
    // Finds a file's layout record by its path as written. An unknown path records a test failure
    // and returns a shared zeroed record, so the edit then writes at position 0.
    const ArchiveWriterLayout::File& File(const std::string& path) const
    {
        for (const auto& f : layout.files)
            if (f.path == path) return f;
        static ArchiveWriterLayout::File none{};
        ADD_FAILURE() << "no file " << path;
        return none;
    }
    // Start of the head block inside bytes. The name offset read from a file entry is taken
    // relative to it, as the name_length_past_block edit shows.
    uint8_t* Head() { return bytes.data() + layout.headOffset; }
};

// Three files: 300 stored bytes, "abcd" repeated 50 times (200 bytes) packed, and a stored file in
// folder dir. The final false makes Build leave the image plain, so edits change plain numbers;
// Scrambled scrambles it afterwards.
Plain MakePlain(int version)
{
    ArchiveWriter writer;
    std::vector<uint8_t> repeats;
    for (int i = 0; i < 50; ++i)
        for (char c : std::string("abcd")) repeats.push_back(uint8_t(c));
    writer.AddFile("stored.bin", SampleData(300, 5), ArchivePacking::Store);
    writer.AddFile("packed.bin", repeats, ArchivePacking::Pack);
    writer.AddFile("dir\\inner.bin", Bytes("inner"), ArchivePacking::Store);
    ArchiveWriterOptions options;
    options.version = version;
    Plain p;
    writer.Build(options, &p.bytes, nullptr, &p.layout, false);
    return p;
}

// edit changes one number in the plain bytes at a position taken from the layout.
struct HostileCase {
    const char* name;
    int version;
    std::function<void(Plain&)> edit;
    const char* file; // null: the open itself must fail; else opening this file must
};

// Absolute position of a directory entry: head offset plus table offset plus index times entry
// size. Entry 1 at 16 bytes is 16 past the table start. The cases use 16 for versions 2 and 4 and
// 32 for version 6.
uint64_t DirEntryPos(const Plain& p, int index, int entrySize)
{
    return p.layout.headOffset + p.layout.dirTableOffset + uint64_t(index) * uint64_t(entrySize);
}

std::vector<HostileCase> HostileCases()
{
    // The cases before name_offset_at_block_end break the header or the head block, so the open
    // itself fails. The rest leave the archive openable and break one file's entry, name, data or
    // folder links, so only opening that file fails.
    return {
        {"truncated_header", 2, [](Plain& p) { p.bytes.erase(p.bytes.begin() + 10, p.bytes.end()); }, nullptr},
        {"bad_magic", 2, [](Plain& p) { p.bytes[0] = 'Q'; }, nullptr},
        {"version_7", 2, [](Plain& p) { ArchivePutU16(&p.bytes[2], 7); }, nullptr},
        {"head_size_beyond_file", 2, [](Plain& p) { ArchivePutU32(&p.bytes[4], uint32_t(p.layout.headSize + 1)); },
         nullptr},
        {"head_size_huge", 6, [](Plain& p) { ArchivePutU32(&p.bytes[4], 0xFFFFFFF0u); }, nullptr},
        {"head_offset_wraps", 6, [](Plain& p) { ArchivePutU64(&p.bytes[16], ~uint64_t(0) - 8); }, nullptr},
        {"head_cut_short", 2, [](Plain& p) { p.bytes.erase(p.bytes.end() - 3, p.bytes.end()); }, nullptr},
        {"file_table_outside_head", 2, [](Plain& p) { ArchivePutU32(&p.bytes[16], uint32_t(p.layout.headSize)); },
         nullptr},
        {"dir_table_outside_head", 5, [](Plain& p) { ArchivePutU32(&p.bytes[20], 0xFFFFFFF0u); }, nullptr},
        {"root_count_past_table", 2,
         [](Plain& p) { ArchivePutU32(&p.bytes[DirEntryPos(p, 0, 16) + 8], 1000); }, nullptr},
        {"root_first_past_table", 6,
         [](Plain& p) { ArchivePutU64(&p.bytes[DirEntryPos(p, 0, 32) + 24], ~uint64_t(0) - 100); }, nullptr},
        {"name_offset_at_block_end", 2,
         [](Plain& p) {
             // The file entry's first field is its name offset. Pointing it 2 bytes before the end
             // of the head block leaves no room for a name.
             ArchivePutU32(&p.bytes[p.File("stored.bin").entryPos], uint32_t(p.layout.headSize - 2));
         },
         "stored.bin"},
        {"name_length_past_block", 5,
         [](Plain& p) {
             // Reads the name offset and writes 0xFFFF into the 16-bit value at the start of the
             // name, so the name would reach beyond the block.
             uint32_t nameOffset = ArchiveGetU32(&p.bytes[p.File("stored.bin").entryPos]);
             ArchivePutU16(p.Head() + nameOffset, 0xFFFF);
         },
         "stored.bin"},
        {"subdir_count_past_table", 4,
         [](Plain& p) { ArchivePutU32(&p.bytes[DirEntryPos(p, 1, 16) + 8], 0x10000000); }, "dir\\inner.bin"},
        {"subdir_entry_outside_dir_table", 2,
         [](Plain& p) { ArchivePutU32(&p.bytes[p.File("dir").entryPos + 32], 0x7FFFFFF0); }, "dir\\inner.bin"},
        {"parent_outside_dir_table", 2,
         [](Plain& p) { ArchivePutU32(&p.bytes[DirEntryPos(p, 1, 16) + 4], 0x40000000); }, "dir\\..\\stored.bin"},
        {"stored_data_past_end", 2,
         [](Plain& p) { ArchivePutU32(&p.bytes[p.File("stored.bin").entryPos + 32], 0x7FFFFFFF); }, "stored.bin"},
        {"stored_size_past_end", 6,
         [](Plain& p) { ArchivePutU64(&p.bytes[p.File("stored.bin").entryPos + 48], ~uint64_t(0) - 1); },
         "stored.bin"},
        {"packed_size_past_end", 2,
         [](Plain& p) { ArchivePutU32(&p.bytes[p.File("packed.bin").entryPos + 40], 0x7FFFFFF0); }, "packed.bin"},
        {"packed_size_below_header", 5,
         [](Plain& p) { ArchivePutU32(&p.bytes[p.File("packed.bin").entryPos + 40], 4); }, "packed.bin"},
        {"lz_unpacked_above_entry", 2,
         [](Plain& p) { ArchivePutU32(&p.bytes[p.File("packed.bin").dataPos], 100000); }, "packed.bin"},
        {"entry_size_above_what_codes_make", 5,
         [](Plain& p) {
             // The entry's size at +36 and the first 32-bit value of the packed data are both set
             // to 0x3FFFFFFF. The two agree, so only decoding can show that the codes do not make
             // that many bytes.
             ArchivePutU32(&p.bytes[p.File("packed.bin").entryPos + 36], 0x3FFFFFFF);
             ArchivePutU32(&p.bytes[p.File("packed.bin").dataPos], 0x3FFFFFFF);
         },
         "packed.bin"},
        // the packed form of "abcd"*50 is the four literals, then one match of distance 4
        {"lz_distance_beyond_output", 2,
         [](Plain& p) { p.bytes[p.File("packed.bin").dataPos + 9 + 4 + 3] = 0x20; }, "packed.bin"},
        {"lz_length_beyond_end", 5,
         [](Plain& p) { p.bytes[p.File("packed.bin").dataPos + 9 + 4 + 2] = 0xFE; }, "packed.bin"},
        {"lz_cut_mid_match", 2,
         [](Plain& p) {
             // The entry's packed size at +40 and the packed data's own size value at +4 are both
             // cut to 15 = 9 + 4 + 2, so the data stops inside the match after the four literals.
             const auto& f = p.File("packed.bin");
             ArchivePutU32(&p.bytes[f.entryPos + 40], 9 + 4 + 2);
             ArchivePutU32(&p.bytes[f.dataPos + 4], 9 + 4 + 2);
         },
         "packed.bin"},
        // a folder that is its own parent's root: lookups still end
        {"directory_loop", 2, [](Plain& p) { ArchivePutU32(&p.bytes[p.File("dir").entryPos + 32], 0); },
         "dir\\dir\\dir\\dir\\inner.bin"},
    };
}

// Scrambles without a key string and returns a copy of the result; p.bytes is scrambled as well.
std::vector<uint8_t> Scrambled(Plain& p)
{
    ScrambleArchiveImage(p.bytes, p.layout, std::nullopt);
    return p.bytes;
}

// The well-formed seeds of the fuzz corpus: each version, one with the game's key, and one left plain (the
// fuzz target scrambles its inputs a second way).
void WriteCorpusSeeds(const std::string& corpus)
{
    // Joins with '/' because the corpus folder comes straight from the environment rather than
    // through HostOf.
    auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(corpus + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    // Versions 0 through 6, each scrambled without a key string.
    for (int version : {0, 1, 2, 3, 4, 5, 6}) {
        Plain p = MakePlain(version);
        write("seed_v" + std::to_string(version) + ".vud", Scrambled(p));
    }
    Plain keyed = MakePlain(5);
    ScrambleArchiveImage(keyed.bytes, keyed.layout, std::string(kDefaultArchiveKeyString));
    write("seed_v5_game_key.vud", keyed.bytes);
    write("seed_v2_plain.vud", MakePlain(2).bytes);
}

TEST(ArchiveHostile, EveryBadNumberFailsCleanly)
{
    const std::string dir = ScratchDir("hostile");
    // VQ_UPDATE_ARCHIVE_CORPUS=<folder> writes these archives and the seeds as the fuzz corpus.
    const char* corpus = std::getenv("VQ_UPDATE_ARCHIVE_CORPUS");
    if (corpus) WriteCorpusSeeds(corpus);
    for (const HostileCase& c : HostileCases()) {
        SCOPED_TRACE(c.name);
        // The copy that this case's edit will change.
        Plain plain = MakePlain(c.version);
        // the unedited archive opens and reads
        {
            // A separate unedited archive of the same version must open first, so a failure below
            // comes from the edit and not from MakePlain.
            Plain good = MakePlain(c.version);
            std::vector<uint8_t> bytes = Scrambled(good);
            ArchiveContext context{};
            ASSERT_EQ(OpenArchiveFromMemory(&context, bytes.data(), bytes.size(), 1, 0, nullptr), 0);
            CloseArchiveContext(&context);
        }
        c.edit(plain);
        std::vector<uint8_t> bytes = Scrambled(plain);
        const std::string path = dir + "\\" + c.name + ".vud";
        WriteBytes(path, bytes);
        if (corpus) {
            std::ofstream out(std::string(corpus) + "/hostile_" + c.name + ".vud", std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }

        ArchiveContext context{};
        // Every image was scrambled without a key string but is opened with the default key, which
        // the Alternative round trips show still reads keyless archives.
        int opened = OpenArchiveStreamed(&context, path.c_str(), kDefaultArchiveKeyString);
        if (!c.file) {
            EXPECT_EQ(opened, -1) << "the open must fail";
        } else {
            ASSERT_EQ(opened, 0) << "the archive opens; only the bad file fails";
            ArchivedFileState state{};
            EXPECT_EQ(OpenFileInArchive(&state, &context, c.file, 0), -1) << "opening " << c.file;
            CloseFileInArchive(&state);
            // Even a failed file open must leave the context at the root directory.
            EXPECT_EQ(context.currentDir, 0u);
        }
        CloseArchiveContext(&context);

        // the memory modes check the same numbers
        for (int inPlace : {0, 1}) {
            // Each in-place mode gets its own copy, so the comparison with bytes shows whether the
            // open or the close changed it.
            std::vector<uint8_t> copy = bytes;
            ArchiveContext memory{};
            // If the memory open fails there is nothing to close. If it succeeds, the case's file,
            // or stored.bin for the header cases, must still fail to open.
            if (OpenArchiveFromMemory(&memory, copy.data(), copy.size(), 0, inPlace, nullptr) == 0) {
                ArchivedFileState state{};
                EXPECT_EQ(OpenFileInArchive(&state, &memory, c.file ? c.file : "stored.bin", 0), -1);
                CloseFileInArchive(&state);
                CloseArchiveContext(&memory);
            }
            EXPECT_EQ(copy, bytes) << "a failed or closed in-place open leaves the image as it was";
        }
    }
}

TEST(ArchiveHostile, ShortPhysicalReadsReportOnlyWhatWasRead)
{
    ArchiveWriter writer;
    ASSERT_TRUE(writer.AddFile("a.bin", SampleData(5000, 7), ArchivePacking::Store));
    ArchiveWriterOptions options;
    options.version = 2;
    const std::string path = ScratchDir("shortread") + "\\s.vud";
    ASSERT_TRUE(BuildArchive(writer, path, options));
    ArchiveContext context{};
    ASSERT_EQ(OpenArchiveStreamed(&context, path.c_str(), nullptr), 0);
    ArchivedFileState state{};
    ASSERT_EQ(OpenFileInArchive(&state, &context, "a.bin", 0), 0);
    // the archive shrinks under the open file: a read returns the bytes that were there, then stops
    std::filesystem::resize_file(HostOf(path), ArchiveHeaderSizeV1 + 100);
    std::vector<uint8_t> buffer(5000, 0xEE);
    // The first read reports 100 bytes, the next one 0, and the position stays at 100.
    EXPECT_EQ(ReadFileInArchive(&state, buffer.data(), 5000), 100u);
    EXPECT_EQ(ReadFileInArchive(&state, buffer.data(), 5000), 0u);
    EXPECT_EQ(TellFileInArchive(&state), 100);
    CloseFileInArchive(&state);
    CloseArchiveContext(&context);
}

} // namespace
