// A small archive built by hand, byte by byte, and checked in: the reader must keep reading it. Every other
// archive test pairs our writer with our reader, so a change made on both sides would pass them and still
// break the archives players already have.
//
// tests/data/archive/handmade_v5.vud, key string "Fixture", version 5, code page 932. Plain layout:
//   0    header (28): "DX", 5, head size 216, data start 28, head offset 62, file table 52, dir table 184, 932
//   28   a.txt stored: "Hello, archive!" (15 bytes; key position 15 + index)
//   43   Dir\b.bin packed (19 bytes; key position 14 + index): unpacked 14, packed 19, escape 0xFF, codes
//        'A' 'B' 'C' 'D' | FF 20 03 (length (0x20 >> 3) + 4 = 8, one distance byte 3 -> distance 4) | FF FF | '!'
//   62   head block (key position = index in the block):
//          names at 0: "a.txt" (L 2), "Dir" (L 1), "b.bin" (L 2), each uppercased then in stored case
//          file table at 52: a.txt (attr 0x20, offset 0, size 15, stored), Dir (attr 0x10, dir entry 16),
//                            b.bin (attr 0x20, offset 15, size 14, packed 19)
//          dir table at 184: root (2 entries from file-table offset 0), Dir (parent 0, 1 entry from 88)
#include "archive/archive_internal.h"
#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kFixtureKey = "Fixture";

std::string FixturePath()
{
    return vqtest::DataPath("archive/handmade_v5.vud");
}

std::string ReadWhole(ArchiveContext* context, const char* name)
{
    ArchivedFileState state{};
    if (OpenFileInArchive(&state, context, name, 0) != 0) return "<cannot open>";
    std::string out;
    char buffer[5]; // small reads cross the key's 12-byte period at odd places
    for (;;) {
        uint64_t n = ReadFileInArchive(&state, buffer, sizeof buffer);
        if (n == 0) break;
        out.append(buffer, size_t(n));
    }
    CloseFileInArchive(&state);
    return out;
}

std::vector<std::string> List(ArchiveContext* context, const char* pattern)
{
    std::vector<std::string> names;
    KitFindData fd{};
    ArchiveFindState* find = FindFirstInArchive(context, pattern, &fd);
    if (!find) return names;
    do {
        std::string entry = fd.name;
        if (fd.isDirectory) entry += '/';
        else entry += ':' + std::to_string(fd.size);
        names.push_back(entry);
    } while (FindNextInArchiveDir(find, &fd) == 0);
    delete find;
    return names;
}

} // namespace

TEST(ArchiveFixture, KeyTransformGivesTheFormatBytes)
{
    // Each byte: the key string's character (or the filler 0xAA), XOR the position's mask, rotated left by
    // (position % 7) + 1, complemented at even positions.
    struct Case {
        const char* keyString;
        uint8_t expected[ArchiveKeyLength];
    };
    const Case cases[] = {
        {"Fixture", {0xC7, 0xAA, 0xCC, 0x3E, 0xD6, 0xE4, 0xF8, 0x96, 0x88, 0x50, 0x37, 0x8B}},
        {nullptr, {0x1E, 0xA5, 0x5A, 0xD3, 0x2D, 0xD2, 0x1F, 0x4F, 0x87, 0xC6, 0xDA, 0x70}},
        {"ABCDEFGHIJKLMNOPQ", {0xC9, 0x06, 0x15, 0x3D, 0xD0, 0xE9, 0xE9, 0x8A, 0x08, 0xC1, 0xC4, 0xAC}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyString ? c.keyString : "(none)");
        uint8_t key[ArchiveKeyLength];
        ExpandArchiveKey(c.keyString, key);
        EXPECT_EQ(0, std::memcmp(key, c.expected, ArchiveKeyLength));
    }
    uint8_t alternative[ArchiveKeyLength];
    GetAlternativeArchiveKey(alternative);
    EXPECT_EQ(0, std::memcmp(alternative, cases[1].expected, ArchiveKeyLength));
}

TEST(ArchiveFixture, HandBuiltArchiveListsAndReads)
{
    ArchiveContext context{};
    ASSERT_EQ(OpenArchiveStreamed(&context, FixturePath().c_str(), kFixtureKey), 0);
    EXPECT_EQ(context.version, 5);
    EXPECT_EQ(context.charSet, int(CharSetShiftJis));
    EXPECT_EQ(context.headSize, 216u);
    EXPECT_EQ(context.dataStart, 28u);

    // "." always, ".." except at the root, then the entries in table order with their stored case.
    EXPECT_EQ(List(&context, "*"), (std::vector<std::string>{"./", "a.txt:15", "Dir/"}));
    EXPECT_EQ(List(&context, "DIR\\*"), (std::vector<std::string>{"./", "../", "b.bin:14"}));

    EXPECT_EQ(ReadWhole(&context, "A.TXT"), "Hello, archive!");
    EXPECT_EQ(ReadWhole(&context, "dir\\B.Bin"), std::string("ABCDABCDABCD\xFF!", 14));
    EXPECT_EQ(ReadWhole(&context, "DIR"), "<cannot open>") << "a directory is not a file";

    uint64_t offset = 0, size = 0;
    ASSERT_EQ(GetArchiveFileDataRange(&context, "A.TXT", &offset, &size), 0);
    EXPECT_EQ(offset, 28u);
    EXPECT_EQ(size, 15u);
    CloseArchiveContext(&context);

    EXPECT_EQ(OpenArchiveStreamed(&context, FixturePath().c_str(), "Fixturf"), -1) << "another key does not fit";
}
