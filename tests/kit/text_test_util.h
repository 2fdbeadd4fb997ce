// Shared by the text tests: Shift-JIS literals, canvas inspection and the pinned font files.
#pragma once

#include "kit/kit.h"
#include "kit/kit_test.h"
#include "tests/support/harness.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace texttest {

// The game's strings are Shift-JIS; the tests write them readably and convert.
inline std::string Sjis(const char* utf8)
{
    iconv_t cd = iconv_open("CP932", "UTF-8");
    std::string out(std::strlen(utf8) * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8);
    size_t inLeft = std::strlen(utf8), outLeft = out.size();
    char* dst = out.data();
    size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    EXPECT_NE(r, size_t(-1)) << "not representable in Shift-JIS: " << utf8;
    out.resize(out.size() - outLeft);
    return out;
}

inline void FillCanvas(uint32_t rgb)
{
    KitSetDrawBlendMode(BlendModeNone, 255);
    KitSetDrawBright(255, 255, 255);
    KitDrawBox(0, 0, kKitScreenWidth, kKitScreenHeight, rgb, 1);
}

inline uint32_t CanvasAt(int x, int y)
{
    return KitTestGetCanvas()[size_t(y) * kKitScreenWidth + size_t(x)] & 0xFFFFFFu;
}

// The rectangle of pixels that differ from the background (x2, y2 exclusive), and how many there are.
struct Ink {
    int x1 = INT_MAX, y1 = INT_MAX, x2 = INT_MIN, y2 = INT_MIN;
    int count = 0;
    int width() const { return count ? x2 - x1 : 0; }
    int height() const { return count ? y2 - y1 : 0; }
};

inline Ink InkOn(uint32_t background, int rx1 = 0, int ry1 = 0, int rx2 = kKitScreenWidth, int ry2 = kKitScreenHeight)
{
    Ink ink;
    for (int y = ry1; y < ry2; ++y)
        for (int x = rx1; x < rx2; ++x)
            if (CanvasAt(x, y) != (background & 0xFFFFFFu)) {
                ink.x1 = std::min(ink.x1, x);
                ink.y1 = std::min(ink.y1, y);
                ink.x2 = std::max(ink.x2, x + 1);
                ink.y2 = std::max(ink.y2, y + 1);
                ++ink.count;
            }
    return ink;
}

inline std::vector<uint32_t> CanvasCopy()
{
    const uint32_t* c = KitTestGetCanvas();
    return std::vector<uint32_t>(c, c + size_t(kKitScreenWidth) * kKitScreenHeight);
}

// The IPA font files the golden frames were made with. A package update that changes them is reported here
// instead of showing up as a wall of changed frames; re-check the frames by eye, then update these pins and
// the frames (VQ_UPDATE_GOLDEN=1) on purpose.
struct PinnedFace {
    const char* what;
    const char* faceUtf8; // null: the default face
    uint64_t size;
    uint64_t fnv1a;
};

inline const PinnedFace kPinnedFaces[] = {
    {"default face (IPA Gothic, ipag.ttf)", nullptr, 6235344, 0x0dc84137dc85334cull},
    {"\"ＭＳ ゴシック\" (IPA Gothic, ipag.ttf)", "ＭＳ ゴシック", 6235344, 0x0dc84137dc85334cull},
    {"\"HGPｺﾞｼｯｸE\" (IPA P Gothic, ipagp.ttf)", "HGPｺﾞｼｯｸE", 6235712, 0x495385997027e148ull},
};

inline uint64_t Fnv1a(const std::vector<char>& bytes)
{
    uint64_t h = 0xcbf29ce484222325ull;
    const char* p = bytes.data();
    for (const char* end = p + bytes.size(); p != end; ++p) {
        h ^= uint8_t(*p);
        h *= 0x100000001b3ull;
    }
    return h;
}

// The file's bytes in one sized read (a face file is megabytes).
inline std::vector<char> ReadFontFile(const std::string& path)
{
    std::vector<char> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        if (std::fseek(f, 0, SEEK_END) == 0) {
            long size = std::ftell(f);
            if (size > 0 && std::fseek(f, 0, SEEK_SET) == 0) {
                bytes.resize(size_t(size));
                bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
            }
        }
        std::fclose(f);
    }
    return bytes;
}

// Checked once per process: the files do not change under a running suite.
inline ::testing::AssertionResult FontFilesArePinned()
{
    static const std::string problem = [] {
        for (const PinnedFace& pin : kPinnedFaces) {
            std::string face = pin.faceUtf8 ? Sjis(pin.faceUtf8) : std::string();
            std::string path = KitTestFontFilePath(pin.faceUtf8 ? face.c_str() : nullptr);
            if (path.empty())
                return std::string("no font file for the ") + pin.what + ": is fonts-ipafont-gothic installed?";
            std::vector<char> bytes = ReadFontFile(path);
            uint64_t h = Fnv1a(bytes);
            if (bytes.size() != pin.size || h != pin.fnv1a) {
                char got[64];
                std::snprintf(got, sizeof got, "%zu bytes, FNV-1a %016llx", bytes.size(), (unsigned long long)h);
                return std::string("the font file of the ") + pin.what + " changed (a package update?): " + path +
                       " is " + got +
                       "; the text golden frames were made with another file. Look at the frames, then update the "
                       "pins in tests/kit/text_test_util.h and the frames on purpose.";
            }
        }
        return std::string();
    }();
    if (problem.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << problem;
}

// A headless kit whose fonts are the pinned ones.
class TextTest : public vqtest::HeadlessTest {
protected:
    void SetUp() override
    {
        vqtest::HeadlessTest::SetUp();
        ASSERT_TRUE(FontFilesArePinned());
    }
};

} // namespace texttest
