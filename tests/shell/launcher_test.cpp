// The launcher's file repairs, its screen-mode codes and what OK writes.
#include "tests/shell/shell_test_support.h"

#include <filesystem>

namespace {

using shelltest::Fixture;
using shelltest::ReadBytes;
using shelltest::ShellTest;

// One launcher start: which fixture files stand in for setting.ini and VOrivur.dat, and what the
// launcher must report and leave on disk.
struct RepairCase {
    const char* name;
    const char* settingsFixture; // null: no setting.ini
    const char* scoreFixture;    // null: no VOrivur.dat
    int expectedRadio;           // -1 none marked
    uint8_t expectedCode;        // 0 none
    const char* expectedSettings; // fixture the file must equal afterwards
    // What VOrivur.dat must hold afterwards: the default image, the fixture itself, or the fixture padded.
    enum { ScoreDefault, ScoreUnchanged, ScorePadded } expectedScore;
    // Whether the old score file must be kept as VOrivur.dat.bak, with the player told so in a
    // message box.
    bool expectBackup;
};

// The cases run from no files at all to score files that are short, out of range, zero-filled or
// noise; only the replaced files get a backup.
const RepairCase kRepairCases[] = {
    {"first_run", nullptr, nullptr, 0, LauncherWindow800, "settings_default.bin", RepairCase::ScoreDefault, false},
    {"both_valid", "settings_default.bin", "score_default.bin", 0, LauncherWindow800, "settings_default.bin",
     RepairCase::ScoreUnchanged, false},
    {"custom_1024", "settings_custom.bin", "score_played.bin", 1, LauncherWindow1024, "settings_custom.bin",
     RepairCase::ScoreUnchanged, false},
    {"mode_byte_2_marks_nothing", "settings_mode_2.bin", "score_progress_9.bin", -1, 0, "settings_mode_2.bin",
     RepairCase::ScoreUnchanged, false},
    {"old_660_byte_file_grows", "settings_default.bin", "score_valid_660.bin", 0, LauncherWindow800,
     "settings_default.bin", RepairCase::ScorePadded, false},
    {"short_valid_file_padded_to_860", "settings_default.bin", "score_valid_8.bin", 0, LauncherWindow800,
     "settings_default.bin", RepairCase::ScorePadded, false},
    {"progress_out_of_range_replaced", "settings_default.bin", "score_progress_out_of_range.bin", 0,
     LauncherWindow800, "settings_default.bin", RepairCase::ScoreDefault, true},
    {"zero_filled_replaced", "settings_default.bin", "score_zero_filled.bin", 0, LauncherWindow800,
     "settings_default.bin", RepairCase::ScoreDefault, true},
    // 860 bytes of noise: only the progress field has a range, and noise falls outside it
    {"random_bytes_replaced", "settings_default.bin", "score_random_bytes.bin", 0, LauncherWindow800,
     "settings_default.bin", RepairCase::ScoreDefault, true},
};

// Lets the test framework print a case by its name instead of its raw fields.
void PrintTo(const RepairCase& c, std::ostream* os) { *os << c.name; }

class LauncherRepairTest : public ShellTest, public ::testing::WithParamInterface<RepairCase> {};

TEST_P(LauncherRepairTest, RepairsFilesAndMarksTheStoredMode)
{
    const RepairCase& c = GetParam();
    if (c.settingsFixture) PlaceFixture(c.settingsFixture, "setting.ini");
    if (c.scoreFixture) PlaceFixture(c.scoreFixture, "VOrivur.dat");

    // Message boxes are counted from here, so boxes shown by earlier tests of the process do not
    // matter.
    const int boxes = KitTestMessageBoxCount();
    // The launcher returns the radio item it marks and puts its mode code in gSceneId; the
    // settings file must come out equal to the expected fixture.
    EXPECT_EQ(PrepareLauncherFiles(), c.expectedRadio);
    EXPECT_EQ(gSceneId, c.expectedCode);
    EXPECT_EQ(gPaused, 0);
    EXPECT_EQ(ReadBytes("setting.ini"), Fixture(c.expectedSettings)) << "setting.ini after the launcher opened";

    auto score = ReadBytes("VOrivur.dat");
    // One of three expectations for the score file, chosen by the case.
    switch (c.expectedScore) {
    case RepairCase::ScoreDefault:
        EXPECT_EQ(score, Fixture("score_default.bin")) << "a missing or invalid file gets the default image";
        break;
    case RepairCase::ScoreUnchanged:
        EXPECT_EQ(score, Fixture(c.scoreFixture)) << "a valid full-size file is left alone";
        break;
    case RepairCase::ScorePadded: {
        auto expected = Fixture(c.scoreFixture);
        expected.resize(860, 0);
        EXPECT_EQ(score, expected) << "a valid short file is padded with zeros to exactly 860 bytes";
        break;
    }
    }
    EXPECT_EQ(std::filesystem::exists("VOrivur.dat.bak"), c.expectBackup);
    if (c.expectBackup) {
        EXPECT_EQ(ReadBytes("VOrivur.dat.bak"), Fixture(c.scoreFixture)) << "the old file is kept";
        EXPECT_STREQ(KitTestLastMessageText(),
                     "VOrivur.dat could not be used (not a valid score file). Nothing in it is lost: it was kept "
                     "as VOrivur.dat.bak, and a new VOrivur.dat was started.");
    }
    EXPECT_EQ(KitTestMessageBoxCount(), boxes + (c.expectBackup ? 1 : 0)) << "the player is told of a backup only";
    // The next start finds good files and says nothing.
    PrepareLauncherFiles();
    EXPECT_EQ(KitTestMessageBoxCount(), boxes + (c.expectBackup ? 1 : 0));
}

// Each instance is named after its case, so a failure names the fixture set.
INSTANTIATE_TEST_SUITE_P(Fixtures, LauncherRepairTest, ::testing::ValuesIn(kRepairCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ShellTest, ShortSettingsFileIsCompletedWithTheDefaultTail)
{
    PlaceFixture("settings_short_10.bin", "setting.ini");
    EXPECT_EQ(PrepareLauncherFiles(), 1) << "byte 0 = 4 marks the 1024x768 item";
    auto expected = Fixture("settings_default.bin");
    auto head = Fixture("settings_short_10.bin");
    // The expected file is the default image with the short file's bytes laid over its start, so
    // the short file keeps its head and gains the default tail.
    std::copy(head.begin(), head.end(), expected.begin());
    EXPECT_EQ(ReadBytes("setting.ini"), expected);
}

TEST_F(ShellTest, SecondInvalidScoreFileTakesTheNextBackupName)
{
    // A backup already sits under the first name, so the rejected file must go to VOrivur.dat.bak1
    // while VOrivur.dat restarts from the default image.
    shelltest::WriteBytes("VOrivur.dat.bak", {1, 2, 3});
    PlaceFixture("score_zero_filled.bin", "VOrivur.dat");
    PrepareLauncherFiles();
    EXPECT_EQ(ReadBytes("VOrivur.dat.bak"), (std::vector<uint8_t>{1, 2, 3})) << "an older backup is never overwritten";
    EXPECT_EQ(ReadBytes("VOrivur.dat.bak1"), Fixture("score_zero_filled.bin"));
    EXPECT_EQ(ReadBytes("VOrivur.dat"), Fixture("score_default.bin"));
}

TEST_F(ShellTest, InvalidScoreFileStaysWhenNoBackupCanBeWritten)
{
    PlaceFixture("score_zero_filled.bin", "VOrivur.dat");
    // The backup goes through a temporary file; a folder in its place makes that write fail.
    std::filesystem::create_directory("VOrivur.dat.bak.tmp");
    PrepareLauncherFiles();
    EXPECT_EQ(ReadBytes("VOrivur.dat"), Fixture("score_zero_filled.bin")) << "nothing is lost without a backup";
}

// One answer of the launcher window, applied on top of the settings a fixture gives.
struct ResultCase {
    const char* name;
    const char* settingsFixture;
    int result; // KitRunLauncher's answer
    uint8_t expectedCode;
    int expectedByte0; // -1: the file is not written
    uint8_t expectedPaused;
};

// Answers 0, 1 and 2 pick the three modes and write 0, 4 and 1 to byte 0. Answer -2 is OK without
// a new pick and keeps the mode read from the file, and -1 closes without OK and writes nothing.
const ResultCase kResultCases[] = {
    {"ok_800", "settings_mode_2.bin", 0, LauncherWindow800, 0, 1},
    {"ok_1024", "settings_default.bin", 1, LauncherWindow1024, 4, 1},
    {"ok_full_screen", "settings_default.bin", 2, LauncherFullScreen, 1, 1},
    {"ok_keeps_initial_mode", "settings_custom.bin", -2, LauncherWindow1024, 4, 1},
    // Nothing marked: OK writes 0, yet no window code is set, so the game starts full screen.
    {"ok_without_choice", "settings_mode_2.bin", -2, 0, 0, 1},
    {"closed_without_ok", "settings_custom.bin", -1, LauncherWindow1024, -1, 0},
};

void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }

class LauncherResultTest : public ShellTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(LauncherResultTest, RecordsTheChoice)
{
    const ResultCase& c = GetParam();
    PlaceFixture(c.settingsFixture, "setting.ini");
    // The files are prepared first, so that the launcher's initial mode comes from the fixture and
    // the file being compared exists.
    PrepareLauncherFiles();
    auto before = ReadBytes("setting.ini");
    ApplyLauncherResult(c.result);
    auto after = ReadBytes("setting.ini");
    EXPECT_EQ(gSceneId, c.expectedCode);
    if (c.expectedByte0 < 0) {
        EXPECT_EQ(after, before) << "closing without OK changes nothing";
    } else {
        EXPECT_EQ(after[0], c.expectedByte0);
    }
    EXPECT_TRUE(std::equal(before.begin() + 1, before.end(), after.begin() + 1)) << "OK writes byte 0 only";
    // Every OK answer sets gPaused to 1; closing without OK leaves it at 0.
    EXPECT_EQ(gPaused, c.expectedPaused);
}

INSTANTIATE_TEST_SUITE_P(Answers, LauncherResultTest, ::testing::ValuesIn(kResultCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ShellTest, HeadlessLauncherTakesTheStoredChoice)
{
    // Without a window, RunLauncher takes the mode stored in the settings file (here item 1 with
    // the 1024 code) and leaves the file as it was.
    PlaceFixture("settings_custom.bin", "setting.ini");
    EXPECT_EQ(RunLauncher(), 1);
    EXPECT_EQ(gSceneId, LauncherWindow1024);
    EXPECT_EQ(ReadBytes("setting.ini"), Fixture("settings_custom.bin"));
}

TEST_F(ShellTest, KitLauncherAnswersAtOnceWhenHeadless)
{
    KitLauncherLayout layout{};
    layout.title = "velquorine";
    layout.width = 160;
    layout.height = 188;
    layout.initialChoice = 2;
    // Headless, KitRunLauncher answers at once with the initial choice when it is in range. No
    // choice or an out-of-range one gives -2, and no layout gives -1.
    EXPECT_EQ(KitRunLauncher(&layout), 2);
    layout.initialChoice = -1;
    EXPECT_EQ(KitRunLauncher(&layout), -2) << "OK with nothing marked";
    layout.initialChoice = 7;
    EXPECT_EQ(KitRunLauncher(&layout), -2) << "an out-of-range mark counts as none";
    EXPECT_EQ(KitRunLauncher(nullptr), -1);
}

} // namespace
