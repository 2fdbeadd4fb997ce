// Message boxes: the game's Shift-JIS texts arrive as UTF-8 wherever the player reads them, and the box's
// picture carries the text in the kit's own font, wrapped to the box, with its OK button.
#include "kit/kit.h"
#include "kit/kit_internal.h"
#include "kit/kit_test.h"
#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using KitMessageBoxTest = vqtest::HeadlessTest;

TEST_F(KitMessageBoxTest, TheGamesTextsReachThePlayerAsUtf8)
{
    // Every box the game shows, as its Shift-JIS bytes, and what the player must read.
    const struct {
        const char* sjis;
        const char* utf8;
    } cases[] = {
        // The kit could not start (caption "initialize failed").
        {"\x83Q\x81[\x83\x80\x82\xcc\x8f\x89\x8a\xfa\x89\xbb\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81"
         "B",
         "ゲームの初期化に失敗しました。"},
        // A damaged replay file (no caption).
        {"\x83\x8a\x83v\x83\x8c\x83" "C\x83t\x83@\x83" "C\x83\x8b\x82\xaa\x94j\x91\xb9\x82\xb5\x82\xc4\x82\xa2\x82\xdc"
         "\x82\xb7",
         "リプレイファイルが破損しています"},
        // The data checks' caption.
        {"\x83" "f\x81[\x83^\x83\x8d\x81[\x83h\x8e\xb8\x94s", "データロード失敗"},
    };
    for (const auto& c : cases) {
        const int before = KitTestMessageBoxCount();
        testing::internal::CaptureStderr();
        KitMessageBox(c.sjis, "initialize failed");
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(KitTestMessageBoxCount(), before + 1);
        EXPECT_STREQ(KitTestLastMessageText(), c.utf8);
        EXPECT_STREQ(KitTestLastMessageCaption(), "initialize failed");
        EXPECT_EQ(err, std::string("[initialize failed] ") + c.utf8 + "\n") << "headless: stderr, in UTF-8";
    }
    KitMessageBox(nullptr, nullptr);
    EXPECT_STREQ(KitTestLastMessageText(), "");
}

// Dark (text) pixels in a rectangle of the back buffer.
int DarkPixels(int x1, int y1, int x2, int y2)
{
    const uint32_t* px = KitTestGetCanvas();
    int n = 0;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) {
            const uint32_t c = px[y * 800 + x];
            n += ((c >> 16) & 0xFF) < 96 && ((c >> 8) & 0xFF) < 96 && (c & 0xFF) < 96;
        }
    return n;
}

TEST_F(KitMessageBoxTest, TheBoxCarriesItsTextInTheKitsFontAndWrapsLongLines)
{
    KitClearScreen();
    const std::string message = kit::Utf8ToSjis("RES.vudファイルが破損しているか、見つかりません。");
    int w = 0, h = 0;
    ASSERT_EQ(KitTestDrawMessageBox(message.c_str(), 0, &w, &h), 0);
    EXPECT_GE(w, 260);
    EXPECT_LE(w, 520 + 48);
    KitTestSaveCanvasPng(vqtest::OutputPath("message_box.png").c_str());
    // One line of text below the top margin; the OK button at the bottom, centred.
    EXPECT_GT(DarkPixels(24, 24, w - 24, 46), 200) << "the text is drawn";
    EXPECT_EQ(DarkPixels(0, 0, w, 20), 0) << "nothing above the margin";
    EXPECT_GT(DarkPixels(w / 2 - 40, h - 44, w / 2 + 40, h - 14), 10) << "the button's label";
    EXPECT_EQ(KitTestGetCanvas()[(h - 44) * 800 + (w - 96) / 2], 0xFF0078D7u) << "the button's frame";

    // A text far wider than the box wraps between characters; its own line breaks are kept.
    std::string longText;
    for (int i = 0; i < 4; ++i) longText += message;
    int w2 = 0, h2 = 0;
    ASSERT_EQ(KitTestDrawMessageBox(longText.c_str(), 0, &w2, &h2), 0);
    EXPECT_LE(w2, 520 + 48);
    EXPECT_GE(h2, h + 2 * 22) << "at least three lines";
    int w3 = 0, h3 = 0;
    ASSERT_EQ(KitTestDrawMessageBox((message + "\n" + message).c_str(), 0, &w3, &h3), 0);
    EXPECT_EQ(w3, w);
    EXPECT_EQ(h3, h + 22);
}

// The game's own English messages break between words; Japanese breaks between any two characters; only a
// word wider than the box breaks inside it.
TEST_F(KitMessageBoxTest, LongLinesBreakBetweenWordsAndAnywhereInJapanese)
{
    const std::string english =
        "setting.ini could not be used (it is shorter than the game writes it). Nothing in it is lost: it was kept "
        "as setting.ini.bad, and a new setting.ini was started.";
    std::vector<std::string> lines = KitTestMessageBoxLines(english.c_str());
    ASSERT_GE(lines.size(), 2u);
    std::string joined;
    for (const std::string& line : lines) {
        ASSERT_FALSE(line.empty());
        EXPECT_NE(line.front(), ' ') << line;
        EXPECT_NE(line.back(), ' ') << line;
        joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, english) << "every break is at a space, and only the space is dropped";
    // Each line is full: with the next line's first word it would be wider than the box's 520 px of text.
    const FontHandle font = KitCreateFont("", 16, -1, 2);
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string longer = lines[i] + " " + lines[i + 1].substr(0, lines[i + 1].find(' '));
        EXPECT_GT(KitGetTextWidth(longer.c_str(), -1, font), 520) << longer;
        EXPECT_LE(KitGetTextWidth(lines[i].c_str(), -1, font), 520) << lines[i];
    }

    // Japanese with English in it: a break may fall next to any Japanese character, never inside a word.
    const std::string mixed = kit::Utf8ToSjis(
        "RES.vudファイルが破損しているか、見つかりません。RES.vudファイルが破損しているか、見つかりません。"
        "archive_key.txtの一行目を確かめてください。");
    lines = KitTestMessageBoxLines(mixed.c_str());
    ASSERT_GE(lines.size(), 2u);
    joined.clear();
    for (const std::string& line : lines) joined += line;
    EXPECT_EQ(joined, kit::SjisToUtf8(mixed));
    for (const std::string& line : lines) {
        EXPECT_NE(line.rfind("vud", 0), 0u) << "RES.vud is one word: " << line;
        EXPECT_NE(line.rfind("key.txt", 0), 0u) << line;
    }

    // A word wider than the box: broken where it must be, nothing lost.
    const std::string path(120, 'x');
    lines = KitTestMessageBoxLines(("see " + path).c_str());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "see") << "the long word starts a line of its own";
    joined.clear();
    for (size_t i = 1; i < lines.size(); ++i) joined += lines[i];
    EXPECT_EQ(joined, path);
}

} // namespace
