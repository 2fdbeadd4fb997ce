// What the player reads in the game's message boxes: the data checks name what is wrong in Japanese, under
// the caption "データロード失敗".
#include "tests/shell/shell_test_support.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using MessageBoxTest = shelltest::ShellTest;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST_F(MessageBoxTest, EveryFailedDataCheckShowsItsTextReadably)
{
    // The working folder holds no archives: every check fails, in order.
    const int before = KitTestMessageBoxCount();
    testing::internal::CaptureStderr();
    CheckDataFiles();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(KitTestMessageBoxCount() - before, 4);
    EXPECT_STREQ(KitTestLastMessageCaption(), "データロード失敗");
    EXPECT_STREQ(KitTestLastMessageText(), "パッチが正しくあたっていないようです。");

    std::vector<std::string> boxes;
    for (const std::string& line : Lines(err))
        if (line.rfind("[データロード失敗] ", 0) == 0) boxes.push_back(line.substr(std::string("[データロード失敗] ").size()));
    ASSERT_EQ(boxes.size(), 4u) << err;
    EXPECT_EQ(boxes[0], "RES.vudファイルが破損しているか、見つかりません。");
    EXPECT_EQ(boxes[1], "vudファイルが不正なデータです。");
    // The third names the edition the patch is for.
    EXPECT_EQ(boxes[2], "製品版用のパッチが正しくあたっていないようです。");
    EXPECT_EQ(boxes[3], "パッチが正しくあたっていないようです。");
}

} // namespace
