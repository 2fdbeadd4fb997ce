// The stream table, memory streams, asset files, and the kit's loaders reading through the archive.
#include "archive_test_support.h"
#include "kit/kit_internal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <tuple>

using namespace archive_test;

namespace {

class StreamTable : public testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts archive-aware with the built-in table and the game archive's extension
        // and key, because these settings are shared globals and a test before may have changed
        // any of them.
        EnableArchiveLookup(1);
        InstallStreamOps(nullptr);
        SetArchiveExtension(kGameArchiveExtension);
        SetArchiveKeyString(kDefaultArchiveKeyString);
        // Each test gets its own scratch folder named after the test, so archives and plain files
        // from one test never show up in another.
        dir_ = ScratchDir(testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override
    {
        EnableArchiveLookup(1);
        InstallStreamOps(nullptr);
        // Ending the archive layer drops whatever the reader has opened, so the next test's
        // RES.vud is read anew.
        EndArchiveLayer();
    }
    // Joins with a backslash, the separator the archive-aware paths use; "RES\\x.txt" names entry
    // x.txt of the archive RES.vud in the same folder.
    std::string P(const std::string& inside) const { return dir_ + "\\" + inside; }
    std::string ReadWhole(const std::string& path)
    {
        AssetFileHandle h = OpenAssetFile(path.c_str(), 0);
        if (h <= 0) return "<none>";
        std::string out(size_t(std::max<int64_t>(GetAssetFileSize(path.c_str()), 0)), '\0');
        int64_t n = ReadAssetFile(out.data(), int64_t(out.size()), h);
        EXPECT_EQ(n, int64_t(out.size()));
        EXPECT_EQ(CloseAssetFile(h), 0);
        return out;
    }
    std::string dir_;
};

bool SameTable(const StreamOpsTable& a, const StreamOpsTable& b)
{
    // Compares the tables byte for byte, so two tables match only when every entry holds the same
    // function.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

int64_t CountingTell(void*)
{
    // Returns a fixed 42 so a test can tell that this tell, and not a built-in one, was called.
    return 42;
}

TEST_F(StreamTable, LookupSwitchSwapsOnlyABuiltinTable)
{
    EXPECT_TRUE(SameTable(gStreamOps, *GetArchiveAwareStreamOps())) << "archive-aware from the start";
    EXPECT_EQ(IsBuiltinStreamOps(), 1);
    EnableArchiveLookup(1);
    EXPECT_TRUE(SameTable(gStreamOps, *GetArchiveAwareStreamOps())) << "switching on twice changes nothing";
    EnableArchiveLookup(0);
    EXPECT_TRUE(SameTable(gStreamOps, *KitGetPlainStreamOps()));
    EXPECT_EQ(IsBuiltinStreamOps(), 1);
    EnableArchiveLookup(1);
    EXPECT_TRUE(SameTable(gStreamOps, *GetArchiveAwareStreamOps()));

    // A copy of the built-in table with one entry changed is enough to count as the caller's own
    // table.
    StreamOpsTable mine = *GetArchiveAwareStreamOps();
    mine.tell = CountingTell;
    InstallStreamOps(&mine);
    EXPECT_EQ(IsBuiltinStreamOps(), 0);
    // With a caller's table installed, turning lookup off and on again leaves that table in place
    // instead of swapping in a built-in one.
    EnableArchiveLookup(0);
    EnableArchiveLookup(1);
    EXPECT_TRUE(SameTable(gStreamOps, mine)) << "a caller's table survives toggling";
    EXPECT_EQ(StreamTell(nullptr), 42) << "the dispatchers call the current table";
    // Passing null puts back the built-in table, which is archive-aware because lookup is on here.
    InstallStreamOps(nullptr);
    EXPECT_TRUE(SameTable(gStreamOps, *GetArchiveAwareStreamOps()));
}

TEST_F(StreamTable, LookupOffReadsThePlainFile)
{
    ArchiveWriter writer;
    ASSERT_TRUE(writer.AddFile("x.txt", Bytes("archived")));
    ASSERT_TRUE(BuildArchive(writer, P("RES.vud"), ArchiveWriterOptions{}));
    // The plain file has the same path as the archive entry, so the result shows which of the two
    // was read.
    WriteBytes(P("RES\\x.txt"), Bytes("plain"));
    // While lookup is on, the archive entry is read in place of the plain file.
    EXPECT_EQ(ReadWhole(P("RES\\x.txt")), "archived");
    EnableArchiveLookup(0);
    EXPECT_EQ(ReadWhole(P("RES\\x.txt")), "plain");
}

TEST_F(StreamTable, AssetFilesReadWholeFilesByPath)
{
    const std::vector<uint8_t> replay = SampleData(20000, 5);
    ArchiveWriter writer;
    ASSERT_TRUE(writer.AddFile("demo.rpl", replay, ArchivePacking::Pack));
    ASSERT_TRUE(BuildArchive(writer, P("RES.vud"), ArchiveWriterOptions{}));
    const std::string bonus = "\x82\xa8\x82\xdc\x82\xaf.txt"; // "おまけ.txt"
    WriteBytes(P("UDT\\\xE3\x81\x8A\xE3\x81\xBE\xE3\x81\x91.txt"), Bytes("bonus")); // the host name is UTF-8

    // For a packed entry, the size reported is the unpacked 20000 bytes, not the size stored in
    // the archive.
    EXPECT_EQ(GetAssetFileSize(P("RES\\demo.rpl").c_str()), 20000) << "a packed file's unpacked size";
    EXPECT_EQ(GetAssetFileSize(P("RES\\none").c_str()), -1);
    EXPECT_EQ(ReadWhole(P("UDT\\" + bonus)), "bonus") << "a Shift-JIS name in a plain folder";

    AssetFileHandle h = OpenAssetFile(P("RES\\demo.rpl").c_str(), 0);
    ASSERT_GT(h, 0);
    std::vector<uint8_t> buffer(30000);
    // Reads go on from where the last one stopped: 15000 bytes, then only the 5000 left of 20000,
    // then 0 at the end.
    EXPECT_EQ(ReadAssetFile(buffer.data(), 15000, h), 15000);
    EXPECT_EQ(ReadAssetFile(buffer.data() + 15000, 15000, h), 5000) << "the rest";
    EXPECT_EQ(ReadAssetFile(buffer.data(), 15000, h), 0) << "then nothing";
    buffer.resize(20000);
    EXPECT_EQ(buffer, replay);
    // A negative length fails with -1 instead of reading.
    EXPECT_EQ(ReadAssetFile(buffer.data(), -1, h), -1);
    EXPECT_EQ(CloseAssetFile(h), 0);
    // A handle closes only once; after that, close and read on it fail with -1, as they do for a
    // number that was never a handle.
    EXPECT_EQ(CloseAssetFile(h), -1) << "closed";
    EXPECT_EQ(ReadAssetFile(buffer.data(), 1, h), -1) << "a stale handle";
    EXPECT_EQ(ReadAssetFile(buffer.data(), 1, 12345), -1);
    // A failed open returns 0, never a negative handle, so callers test for a value above 0.
    EXPECT_EQ(OpenAssetFile(P("RES\\none").c_str(), 0), 0) << "not opened";
    EXPECT_EQ(OpenAssetFile(nullptr, 0), 0);

    // closing through the table the file was opened with, even after the table changed
    h = OpenAssetFile(P("RES\\demo.rpl").c_str(), 0);
    ASSERT_GT(h, 0);
    EnableArchiveLookup(0);
    // The handle keeps the table it was opened with, so it still reads the archived entry after
    // lookup is switched off.
    EXPECT_EQ(ReadAssetFile(buffer.data(), 10, h), 10);
    EXPECT_EQ(CloseAssetFile(h), 0);
}

TEST(MemoryStreams, ReadSeekAndEnd)
{
    const uint8_t data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    MemoryStream* s = CreateMemoryStream(data, 10);
    ASSERT_NE(s, nullptr);
    const StreamReaderOps* ops = GetMemoryStreamReaderOps();
    uint8_t out[16] = {};
    // Three elements of 4 bytes ask for 12 of the 10 bytes; 8 are read, which is two whole
    // elements, and the position moves to 8.
    EXPECT_EQ(ops->read(out, 4, 3, s), 2u) << "two whole elements";
    EXPECT_EQ(ops->tell(s), 8);
    EXPECT_EQ(ops->read(out, 4, 3, s), 1u) << "the last 2 bytes count as one element";
    EXPECT_EQ(out[0], 8);
    EXPECT_EQ(out[1], 9);
    // End of stream is set only by a read that finds nothing left, not by a read that reaches the
    // end.
    EXPECT_EQ(ops->eof(s), 0);
    EXPECT_EQ(ops->read(out, 4, 3, s), 0u);
    EXPECT_EQ(ops->eof(s), 1);

    // Seeking 3 back from the end of 10 bytes lands on 7 and clears the end flag.
    EXPECT_EQ(ops->seek(s, -3, SEEK_END), 0);
    EXPECT_EQ(ops->eof(s), 0);
    EXPECT_EQ(ops->tell(s), 7);
    // Seeks are clamped to the data: +100 from 7 stops at 10, and INT64_MIN from 10 stops at 0.
    ops->seek(s, 100, SEEK_CUR);
    EXPECT_EQ(ops->tell(s), 10);
    ops->seek(s, INT64_MIN, SEEK_CUR);
    EXPECT_EQ(ops->tell(s), 0);
    ops->seek(s, 5, 9);
    EXPECT_EQ(ops->tell(s), 0) << "an unknown whence seeks to 0";
    EXPECT_EQ(ops->read(out, 0, 3, s), 0u);
    // SIZE_MAX times 2 would overflow; it counts as one short element instead.
    EXPECT_EQ(ops->read(out, SIZE_MAX, 2, s), 1u) << "no overflow: one short element";
    EXPECT_EQ(ops->isIdle(s), 1);
    ops->close(s);
    // A negative length makes no stream.
    EXPECT_EQ(CreateMemoryStream(data, -1), nullptr);
}

// ---- the kit's loaders -------------------------------------------------------------------------------------

void PutBE32(std::vector<uint8_t>& v, uint32_t x)
{
    // Writes the most significant byte first, the byte order PNG and zlib use.
    for (int i = 3; i >= 0; --i) v.push_back(uint8_t(x >> (8 * i)));
}

uint32_t Crc32(const uint8_t* p, size_t n)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // 0u - (c & 1) is all ones when the low bit is set and zero when it is not, so the
        // polynomial is XORed in only on a set bit, without a branch. This is the standard
        // reflected CRC-32 used for PNG chunks.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// A w x h RGBA PNG whose image data is one stored deflate block.
std::vector<uint8_t> TinyPng(uint32_t w, uint32_t h, uint8_t blue = 200)
{
    // Each row starts with filter byte 0 (none) and then RGBA pixels; pixel (x, y) is (x*60, y*90,
    // blue, 255). For 3x2 that is 2 * (1 + 12) = 26 bytes.
    std::vector<uint8_t> raw;
    for (uint32_t y = 0; y < h; ++y) {
        raw.push_back(0);
        for (uint32_t x = 0; x < w; ++x) raw.insert(raw.end(), {uint8_t(x * 60), uint8_t(y * 90), blue, 255});
    }
    // zlib header 78 01, then a final stored deflate block (01) with LEN and its complement NLEN,
    // both little-endian. LEN has 16 bits, so the raw rows must stay under 65536 bytes.
    std::vector<uint8_t> z = {0x78, 0x01, 0x01, uint8_t(raw.size()), uint8_t(raw.size() >> 8),
                              uint8_t(~raw.size()), uint8_t(~raw.size() >> 8)};
    z.insert(z.end(), raw.begin(), raw.end());
    // Adler-32 of the uncompressed rows, modulo 65521, ends the zlib stream big-endian.
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    PutBE32(z, (b << 16) | a);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // A chunk's length counts only its data, while its CRC covers both the four type bytes and the
    // data.
    auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        PutBE32(png, uint32_t(data.size()));
        std::vector<uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        png.insert(png.end(), body.begin(), body.end());
        PutBE32(png, Crc32(body.data(), body.size()));
    };
    std::vector<uint8_t> ihdr;
    PutBE32(ihdr, w);
    PutBE32(ihdr, h);
    // Bit depth 8 and colour type 6 (RGBA), with default compression, filtering and no interlace.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk("IHDR", ihdr);
    chunk("IDAT", z);
    chunk("IEND", {});
    return png;
}

// 16-bit mono PCM.
std::vector<uint8_t> TinyWav(int samples)
{
    std::vector<uint8_t> w;
    auto le = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) w.push_back(uint8_t(v >> (8 * i)));
    };
    w.insert(w.end(), {'R', 'I', 'F', 'F'});
    // 36 is the header after this field up to the samples: "WAVE" (4), the fmt chunk (8 + 16) and
    // the data chunk header (8).
    le(uint32_t(36 + samples * 2), 4);
    w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    le(16, 4);
    le(1, 2);
    le(1, 2);
    // 22050 samples a second; the byte rate is 44100 because each mono 16-bit sample takes a
    // 2-byte block.
    le(22050, 4);
    le(44100, 4);
    le(2, 2);
    le(16, 2);
    w.insert(w.end(), {'d', 'a', 't', 'a'});
    le(uint32_t(samples * 2), 4);
    // A sawtooth repeating every 50 samples: i = 0 gives -10000 and i = 49 gives 9600.
    for (int i = 0; i < samples; ++i) le(uint32_t(int16_t((i % 50) * 400 - 10000)) & 0xFFFF, 2);
    return w;
}

std::vector<uint8_t> DataFile(const std::string& relative)
{
    // A fixture that cannot be opened yields an empty vector, which the caller reports as missing.
    std::ifstream in(std::string(VQ_TEST_DATA_DIR) + "/" + relative, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(StreamTable, KitLoadersReadThroughTheArchive)
{
    struct Asset {
        std::string name;
        std::vector<uint8_t> bytes;
        int kind; // 0 image, 1 sound, 2 font
    };
    std::vector<Asset> assets = {
        {"gra\\tiny.png", TinyPng(3, 2), 0},
        {"se\\tone.wav", TinyWav(500), 1},
    };
    // decoder fixtures kept with the kit's own tests
    for (auto [file, name, kind] : {std::tuple{"sound/tone_mono22.ogg", "bgm\\tone.ogg", 1},
                                    std::tuple{"sound/tone_mono22.mp3", "bgm\\tone.mp3", 1},
                                    std::tuple{"text/velq-test-a.ttf", "font\\a.ttf", 2}}) {
        std::vector<uint8_t> bytes = DataFile(file);
        // A missing fixture is a failure but does not stop the check of the other assets.
        if (bytes.empty()) {
            ADD_FAILURE() << "missing fixture " << file;
            continue;
        }
        assets.push_back({name, bytes, kind});
    }
    ArchiveWriter writer;
    for (const Asset& a : assets) {
        ASSERT_TRUE(writer.AddFile(a.name, a.bytes, ArchivePacking::Pack));
        // Each asset is also written as a plain file, so every loader result from the archive can
        // be compared with the same bytes read from disk.
        WriteBytes(P("plain\\" + a.name), a.bytes);
    }
    ArchiveWriterOptions options;
    options.keyString = std::string(kDefaultArchiveKeyString);
    ASSERT_TRUE(BuildArchive(writer, P("RES.vud"), options));
    EnableArchiveLookup(1); // hands the table to the kit's loaders

    for (const Asset& a : assets) {
        SCOPED_TRACE(a.name);
        const std::string archived = P("RES\\" + a.name);
        const std::string plain = P("plain\\" + a.name);
        EXPECT_EQ(ReadWhole(archived), std::string(a.bytes.begin(), a.bytes.end()));
        switch (a.kind) {
        case 0: {
            ImageHandle fromArchive = KitLoadImage(archived.c_str());
            ImageHandle fromPlain = KitLoadImage(plain.c_str());
            ASSERT_GT(fromPlain, 0);
            ASSERT_GT(fromArchive, 0);
            int w1, h1, w2, h2;
            KitGetImageSize(fromArchive, &w1, &h1);
            KitGetImageSize(fromPlain, &w2, &h2);
            EXPECT_EQ(w1, 3);
            EXPECT_EQ(h1, 2);
            EXPECT_EQ(w1, w2);
            EXPECT_EQ(h1, h2);
            KitDeleteHandle(fromArchive);
            KitDeleteHandle(fromPlain);
            break;
        }
        case 1: {
            SoundHandle fromPlain = KitLoadSound(plain.c_str());
            SoundHandle fromArchive = KitLoadSound(archived.c_str());
            ASSERT_GT(fromPlain, 0);
            EXPECT_GT(fromArchive, 0);
            KitDeleteHandle(fromArchive);
            KitDeleteHandle(fromPlain);
            break;
        }
        default:
            // A font is only added; a result of 0 is what the test expects when the add works.
            EXPECT_EQ(KitAddPrivateFont(archived.c_str()), 0);
            break;
        }
    }
    // A missing entry in an existing archive makes the image loader return a negative handle.
    EXPECT_LT(KitLoadImage(P("RES\\gra\\missing.png").c_str()), 0);
}

uint32_t StoredPixel(ImageHandle image, int x, int y)
{
    const kit::Image* img = kit::GetImage(image);
    // An image can sit at an offset inside its store, so its x and y are added before the row is
    // read. An unknown handle gives 0.
    return img ? img->store->Row(img->y + y)[img->x + x] : 0;
}

bool SameStamp(const KitFileStamp& a, const KitFileStamp& b)
{
    // Compared byte for byte, as the stamps are.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A stage start loads its pictures over themselves: an archived picture still shown is known by its stamp (the
// archive file and the file's entry) without being read again, and an archive written anew is read anew.
TEST_F(StreamTable, AnArchivedPictureLoadedAgainIsKnownByItsStamp)
{
    auto build = [&](uint8_t blue, const std::vector<uint8_t>& extra) {
        ArchiveWriter writer;
        EXPECT_TRUE(writer.AddFile("gra\\a.png", TinyPng(3, 2, blue), ArchivePacking::Pack));
        EXPECT_TRUE(writer.AddFile("gra\\b.png", TinyPng(3, 2, 10), ArchivePacking::Store));
        if (!extra.empty()) {
            EXPECT_TRUE(writer.AddFile("gra\\pad.bin", extra, ArchivePacking::Store));
        }
        ArchiveWriterOptions options;
        options.keyString = std::string(kDefaultArchiveKeyString);
        EXPECT_TRUE(BuildArchive(writer, P("RES.vud"), options));
    };
    build(200, {});
    WriteBytes(P("plain\\a.png"), TinyPng(3, 2));
    EnableArchiveLookup(1);
    const std::string a = P("RES\\gra\\a.png");

    KitFileStamp first, again, other;
    ASSERT_EQ(ArchiveAwareStamp(a.c_str(), &first), 0);
    ASSERT_EQ(ArchiveAwareStamp(a.c_str(), &again), 0);
    ASSERT_EQ(ArchiveAwareStamp(P("RES\\gra\\b.png").c_str(), &other), 0);
    EXPECT_TRUE(SameStamp(first, again));
    EXPECT_FALSE(SameStamp(first, other));
    EXPECT_EQ(ArchiveAwareStamp(P("RES\\gra\\missing.png").c_str(), &other), -1);
    // Only archived files have a stamp; a plain file gets -1.
    EXPECT_EQ(ArchiveAwareStamp(P("plain\\a.png").c_str(), &other), -1) << "a plain file is always read";

    const ImageHandle shown = KitLoadImage(a.c_str());
    const ImageHandle reloaded = KitLoadImage(a.c_str());
    ASSERT_GT(shown, 0);
    ASSERT_GT(reloaded, 0);
    // The second load of an unchanged archived picture shares the first one's store instead of
    // decoding again.
    EXPECT_EQ(kit::GetImage(reloaded)->store, kit::GetImage(shown)->store);
    // Pixel (1, 1) is (60, 90, 200, 255), stored as ARGB 0xFF3C5AC8.
    EXPECT_EQ(StoredPixel(reloaded, 1, 1), 0xFF3C5AC8u);

    // The archive file changed under the open reader: the stamp changes with it.
    build(200, std::vector<uint8_t>(64, 7));
    ASSERT_EQ(ArchiveAwareStamp(a.c_str(), &again), 0);
    EXPECT_FALSE(SameStamp(first, again));

    // Written anew with another picture under the same name, as a new start of the reader finds it: the new
    // picture, while the handle still shown keeps the old one.
    EndArchiveLayer();
    // Blue 90 (0x5A) replaces 200, so the new pixel reads 0xFF3C5A5A.
    build(90, {});
    const ImageHandle rewritten = KitLoadImage(a.c_str());
    ASSERT_GT(rewritten, 0);
    EXPECT_NE(kit::GetImage(rewritten)->store, kit::GetImage(shown)->store);
    EXPECT_EQ(StoredPixel(rewritten, 1, 1), 0xFF3C5A5Au);
    EXPECT_EQ(StoredPixel(shown, 1, 1), 0xFF3C5AC8u);

    // The loaders ask the built-in table only: a table of the caller's own serves its own bytes.
    KitFileStamp asked;
    ASSERT_EQ(ArchiveAwareStamp(a.c_str(), &again), 0);
    EXPECT_TRUE(kit::LoaderFileStamp(a.c_str(), asked));
    EXPECT_TRUE(SameStamp(asked, again));
    StreamOpsTable own = *GetArchiveAwareStreamOps();
    own.tell = CountingTell;
    InstallStreamOps(&own);
    // With a table of the caller's own installed, the loaders cannot get a stamp, so they read the
    // file instead of reusing a store.
    EXPECT_FALSE(kit::LoaderFileStamp(a.c_str(), asked));
    for (ImageHandle h : {shown, reloaded, rewritten}) KitDeleteHandle(h);
}

} // namespace
