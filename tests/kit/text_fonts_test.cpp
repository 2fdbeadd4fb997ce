// Font handles, the default font, face names and private fonts.
#include "tests/kit/text_test_util.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using texttest::Sjis;
using texttest::TextTest;

bool EndsWith(const std::string& s, const char* tail)
{
    // This compares the last strlen(tail) bytes and is false whenever s is shorter than the tail.
    size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

std::string FontPath(const std::string& sjisFace)
{
    // This returns the file path a Shift-JIS face name resolves to, copied into a std::string for
    // comparison.
    return KitTestFontFilePath(sjisFace.c_str());
}

TEST_F(TextTest, FontArgumentsAreCheckedAndDefaulted)
{
    struct Case {
        const char* faceUtf8;
        int size, thickness, type, edge, spacing;
        bool ok;
    };
    // -1 selects a default for size, thickness, type or edge. Sizes 0 and 257 and type 4 fail with
    // -1, while an oversized edge is limited rather than refused.
    const Case cases[] = {
        {"HGPｺﾞｼｯｸE", 12, 1, 2, -1, 0, true},
        {"@ＭＳ ゴシック", 20, 1, 2, -1, 0, true},
        {"しねきゃぷしょん", 36, 4, 2, 4, -6, true}, // no caption file registered: a stand-in face
        {"NoSuchFace", 16, 4, 2, -1, 0, true},
        {nullptr, 24, -1, -1, -1, 0, true},        // the default face, size and type
        {"HGPｺﾞｼｯｸE", -1, 4, 2, -1, 0, true},     // the default size
        {"HGPｺﾞｼｯｸE", 20, 4, 3, 100, 0, true},    // an absurd edge is limited
        {"HGPｺﾞｼｯｸE", 0, 4, 2, -1, 0, false},
        {"HGPｺﾞｼｯｸE", 257, 4, 2, -1, 0, false},
        {"HGPｺﾞｼｯｸE", 20, 4, 4, -1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.faceUtf8 ? c.faceUtf8 : "(null)") + " size " + std::to_string(c.size) + " type " +
                     std::to_string(c.type));
        std::string face = c.faceUtf8 ? Sjis(c.faceUtf8) : std::string();
        // A null face name is passed through as nullptr, not as an empty string.
        FontHandle h = KitCreateFont(c.faceUtf8 ? face.c_str() : nullptr, c.size, c.thickness, c.type, c.edge, c.spacing);
        if (!c.ok) {
            EXPECT_EQ(h, -1);
            continue;
        }
        ASSERT_GT(h, 0);
        // A positive width for "A" shows the handle is usable, not merely issued.
        EXPECT_GT(KitGetTextWidth("A", -1, h), 0);
    }
}

TEST_F(TextTest, FontHandlesDieWithDeleteAndDeleteAll)
{
    std::string face = Sjis("HGPｺﾞｼｯｸE");
    FontHandle a = KitCreateFont(face.c_str(), 20, 4, 2);
    ASSERT_GT(a, 0);
    // After one delete, drawing, measuring and deleting again all return -1.
    EXPECT_EQ(KitDeleteHandle(a), 0);
    EXPECT_EQ(KitDrawText(0, 0, "A", 0xFFFFFF, a), -1);
    EXPECT_EQ(KitGetTextWidth("A", -1, a), -1);
    EXPECT_EQ(KitDeleteHandle(a), -1);

    // A new font in the freed slot does not answer to the stale number.
    FontHandle b = KitCreateFont(face.c_str(), 20, 4, 2);
    ASSERT_GT(b, 0);
    EXPECT_NE(b, a);
    // The stale number keeps failing even after a new font is made.
    EXPECT_EQ(KitGetTextWidth("A", -1, a), -1);

    EXPECT_EQ(KitDeleteAllFonts(), 0);
    EXPECT_EQ(KitGetTextWidth("A", -1, b), -1);
    EXPECT_GT(KitGetTextWidth("A", -1, kKitDefaultFont), 0) << "the default font outlives KitDeleteAllFonts";
    // Zero, -1 and a number never issued are all rejected.
    for (int bad : {0, -1, 12345})
        EXPECT_EQ(KitDrawText(0, 0, "A", 0xFFFFFF, bad), -1) << bad;
}

TEST_F(TextTest, DefaultFontFollowsSizeAndType)
{
    int w24 = KitGetTextWidth("ABCD", -1, kKitDefaultFont);
    ASSERT_EQ(KitSetDefaultFontSize(12), 0);
    int w12 = KitGetTextWidth("ABCD", -1, kKitDefaultFont);
    // Halving the size halves the width of "ABCD" to within 4 pixels.
    EXPECT_NEAR(w12 * 2, w24, 4);
    EXPECT_EQ(KitSetDefaultFontSize(0), -1);
    EXPECT_EQ(KitSetDefaultFontSize(1000), -1);
    EXPECT_EQ(KitGetTextWidth("ABCD", -1, kKitDefaultFont), w12);
    EXPECT_EQ(KitSetDefaultFontType(4), -1);
    EXPECT_EQ(KitSetDefaultFontType(-3), -1);

    // Type 3 (the default) has a black edge; type 2 none.
    auto blackPixels = [] {
        int n = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 200; ++x) n += (texttest::CanvasAt(x, y) & 0xFF) < 0x40 ? 1 : 0;
        return n;
    };
    texttest::FillCanvas(0x808080);
    KitDrawText(10, 10, "Edge", 0xFFFFFF, kKitDefaultFont, 0x000000);
    EXPECT_GT(blackPixels(), 20);
    ASSERT_EQ(KitSetDefaultFontType(2), 0);
    texttest::FillCanvas(0x808080);
    KitDrawText(10, 10, "Edge", 0xFFFFFF, kKitDefaultFont, 0x000000);
    EXPECT_EQ(blackPixels(), 0);
}

TEST_F(TextTest, GameFaceNamesMapToGothicAndProportionalGothic)
{
    FontHandle proportional = KitCreateFont(Sjis("HGPｺﾞｼｯｸE").c_str(), 20, 4, 2);
    FontHandle fixed = KitCreateFont(Sjis("ＭＳ ゴシック").c_str(), 20, 1, 2);
    ASSERT_GT(proportional, 0);
    ASSERT_GT(fixed, 0);
    EXPECT_LT(KitGetTextWidth("iiii", -1, proportional), KitGetTextWidth("MMMM", -1, proportional));
    EXPECT_EQ(KitGetTextWidth("iiii", -1, fixed), KitGetTextWidth("MMMM", -1, fixed));
    // The fixed face gives each half-width letter 10 pixels, so four make 40.
    EXPECT_EQ(KitGetTextWidth("iiii", -1, fixed), 40); // half of the 20-pixel cell each
    // The vertical face is the same file as its horizontal name; the default face is IPA Gothic too.
    EXPECT_EQ(FontPath(Sjis("@ＭＳ ゴシック")), FontPath(Sjis("ＭＳ ゴシック")));
    EXPECT_EQ(std::string(KitTestFontFilePath(nullptr)), FontPath(Sjis("ＭＳ ゴシック")));
    EXPECT_NE(FontPath(Sjis("HGPｺﾞｼｯｸE")), FontPath(Sjis("ＭＳ ゴシック")));
}

TEST_F(TextTest, PrivateFontRegistersItsFamilyAndStandsInForTheCaptionFace)
{
    const std::string caption = Sjis("しねきゃぷしょん");
    EXPECT_EQ(KitAddPrivateFont(vqtest::DataPath("text/no-such-font.ttf").c_str()), -1);
    EXPECT_EQ(KitAddPrivateFont(vqtest::DataPath("text/make_test_fonts.py").c_str()), -1) << "not a font";
    EXPECT_EQ(KitAddPrivateFont(nullptr), -1);
    EXPECT_EQ(KitAddPrivateFont(""), -1);

    ASSERT_EQ(KitAddPrivateFont(vqtest::DataPath("text/velq-test-a.ttf").c_str()), 0);
    EXPECT_EQ(KitAddPrivateFont(vqtest::DataPath("text/velq-test-a.ttf").c_str()), 0) << "again: no harm";
    // The file's own family name resolves to it once it is registered.
    EXPECT_TRUE(EndsWith(FontPath("VelqTestA"), "velq-test-a.ttf"));
    EXPECT_TRUE(EndsWith(FontPath(caption), "velq-test-a.ttf")) << "the only private face stands in";

    // The fixture's glyphs: A and B advance 0.7 em, あ and い a full em, on a 1000-unit em that is the cell.
    FontHandle a = KitCreateFont(caption.c_str(), 36, 4, 2, 4, 0);
    ASSERT_GT(a, 0);
    // Each of A and B advances 0.7 × 36 = 25.2. The pair is reported as 50.
    EXPECT_EQ(KitGetTextWidth("AB", -1, a), 50);
    EXPECT_EQ(KitGetTextWidth(Sjis("あい").c_str(), -1, a), 72);
    FontHandle spaced = KitCreateFont(caption.c_str(), 36, 4, 2, 4, -6);
    // Spacing -6 after each of the two characters takes 12 off the width.
    EXPECT_EQ(KitGetTextWidth("AB", -1, spaced), 50 - 12);

    // A file whose family carries the caption name takes the name over.
    ASSERT_EQ(KitAddPrivateFont(vqtest::DataPath("text/velq-test-b.ttf").c_str()), 0);
    EXPECT_TRUE(EndsWith(FontPath(caption), "velq-test-b.ttf"));
    EXPECT_TRUE(EndsWith(FontPath("VelqTestA"), "velq-test-a.ttf"));
    EXPECT_TRUE(EndsWith(FontPath("velqtestb"), "velq-test-b.ttf")) << "face names ignore ASCII case";
    // Handle a was made before the second file was registered and still measures with the first
    // face.
    EXPECT_EQ(KitGetTextWidth("AB", -1, a), 50) << "a font keeps the face it was made with";
}

// The caption font comes out of the archive: a stream table that serves one file from memory.
std::vector<char> gArchivedFont;
struct MemoryStream {
    // Only the read position lives in each stream. The bytes are in gArchivedFont, which every
    // open stream shares.
    int64_t pos = 0;
};

void* MemoryOpen(const char* path, int, int, int)
{
    // Only this exact path opens a stream. Any other path gets nullptr.
    return std::strcmp(path, "PA090\\cinecaption2.28.ttf") == 0 ? new MemoryStream : nullptr;
}
int MemoryClose(void* s)
{
    delete static_cast<MemoryStream*>(s);
    return 0;
}
int64_t MemoryTell(void* s)
{
    return static_cast<MemoryStream*>(s)->pos;
}
int MemorySeek(void* s, int64_t offset, int whence)
{
    auto* m = static_cast<MemoryStream*>(s);
    // SEEK_SET counts from 0, SEEK_CUR from the current position, and any other whence from the
    // end. For example, with 1000 bytes, SEEK_END with -10 lands at 990. Positions outside 0 to
    // size return -1 and leave pos unchanged.
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : int64_t(gArchivedFont.size());
    if (base + offset < 0 || base + offset > int64_t(gArchivedFont.size())) return -1;
    m->pos = base + offset;
    return 0;
}
size_t MemoryRead(void* buffer, size_t elementSize, size_t count, void* s)
{
    auto* m = static_cast<MemoryStream*>(s);
    // This returns before the division below could divide by zero.
    if (elementSize == 0) return 0;
    size_t left = gArchivedFont.size() - size_t(m->pos);
    // Only whole elements are read, as fread does. With 10 bytes left, elementSize 4 and count 5,
    // two elements (8 bytes) are copied and 2 is returned.
    size_t n = std::min(count, left / elementSize);
    std::memcpy(buffer, gArchivedFont.data() + m->pos, n * elementSize);
    m->pos += int64_t(n * elementSize);
    return n;
}
int MemoryEof(void* s)
{
    return static_cast<MemoryStream*>(s)->pos >= int64_t(gArchivedFont.size()) ? 1 : 0;
}

TEST_F(TextTest, PrivateFontIsReadThroughTheLoaderStreams)
{
    std::ifstream in(vqtest::DataPath("text/velq-test-a.ttf"), std::ios::binary);
    // The file is read into the shared buffer before the table that serves it is installed.
    gArchivedFont.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ASSERT_FALSE(gArchivedFont.empty());
    // The plain table is copied whole and six of its members are replaced, so any other members
    // stay plain.
    StreamOpsTable table = *KitGetPlainStreamOps();
    table.open = MemoryOpen;
    table.close = MemoryClose;
    table.tell = MemoryTell;
    table.seek = MemorySeek;
    table.read = MemoryRead;
    table.eof = MemoryEof;
    KitSetLoaderStreamOps(&table);
    int added = KitAddPrivateFont("PA090\\cinecaption2.28.ttf");
    // The override is cleared with nullptr before the result is asserted, so a failing assertion
    // cannot leave the memory table installed.
    KitSetLoaderStreamOps(nullptr);
    ASSERT_EQ(added, 0);
    FontHandle caption = KitCreateFont(Sjis("しねきゃぷしょん").c_str(), 36, 4, 2, 4, 0);
    // 50 is the same width the fixture gives when it is read from disk.
    EXPECT_EQ(KitGetTextWidth("AB", -1, caption), 50);
}

} // namespace
