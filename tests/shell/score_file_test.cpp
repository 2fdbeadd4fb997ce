// VOrivur.dat: ranking tables, progress, play time and the story and survival blocks, read and written at
// their offsets.
#include "tests/shell/shell_test_support.h"

#include <filesystem>

namespace {

using shelltest::Fixture;
using shelltest::Le32At;
using shelltest::ReadBytes;
using shelltest::ShellTest;
using shelltest::WriteBytes;

// The fixture's filled row sits at table 1, row 0; each field is checked on its own, so any change
// to how the packed and counts columns are split into fields shows up here.
TEST_F(ShellTest, LoadScoreFileUnpacksTheRankingColumns)
{
    PlaceFixture("score_played.bin", "VOrivur.dat");
    LoadScoreFile();
    const HighScoreEntry& top = gHighScores[1][0];
    EXPECT_EQ(top.score, 9999);
    EXPECT_EQ(top.character, 2);
    EXPECT_EQ(top.stage, 7);
    EXPECT_EQ(top.day, 31);
    EXPECT_EQ(top.month, 12);
    EXPECT_EQ(top.mainShot, 2);
    EXPECT_EQ(top.shieldShot, 1);
    EXPECT_EQ(top.thirdSlot, 2);
    EXPECT_EQ(top.avoided, 123);
    EXPECT_EQ(top.destroyed, 45);
    EXPECT_EQ(top.melee, 1);
    // The default rows: 100 avoided and 10 destroyed on the first, dashes (score 0) from row 6.
    EXPECT_EQ(gHighScores[0][0].score, 5000);
    EXPECT_EQ(gHighScores[0][0].avoided, 100);
    EXPECT_EQ(gHighScores[0][0].destroyed, 10);
    EXPECT_EQ(gHighScores[0][2].character, 2);
    EXPECT_EQ(gHighScores[3][5].score, 500);
    EXPECT_EQ(gHighScores[3][6].score, 0);
    // The fixture numbers its story counters in file order: attempts hold 1 to 12 and clears 13 to
    // 24, indexed by character then difficulty, with the melee flags going on as 25 and 26.
    for (int c = 0; c < 3; ++c)
        for (int d = 0; d < 4; ++d) {
            EXPECT_EQ(gStoryAttempts[c][d], 1 + c * 4 + d);
            EXPECT_EQ(gStoryClears[c][d], 13 + c * 4 + d);
        }
    EXPECT_EQ(gStoryClearedWithMelee[0], 25);
    EXPECT_EQ(gStoryClearedWithMelee[1], 26);
    // The survival arrays take the next values in blocks of three: target life from 1000, player
    // life from 1003, score from 1006 and attempts from 1009.
    EXPECT_EQ(gSurvivalTargetLife[0], 1000);
    EXPECT_EQ(gSurvivalPlayerLife[1], 1004);
    EXPECT_EQ(gSurvivalScore[2], 1008);
    EXPECT_EQ(gSurvivalAttempts[2], 1011);
}

TEST_F(ShellTest, ShortScoreFileLeavesEmptyRowsBehind)
{
    // 20 bytes: progress and play time only; every row keeps the "not read" marks.
    auto bytes = Fixture("score_default.bin");
    // Cutting the file to 20 bytes keeps the progress value at offset 0 and the play time at
    // offset 4, and drops every ranking table, which start at offset 20.
    bytes.resize(20);
    WriteBytes("VOrivur.dat", bytes);
    LoadScoreFile();
    for (int t = 0; t < 4; ++t)
        for (int r = 0; r < 10; ++r) {
            EXPECT_EQ(gHighScores[t][r].score, -1);
            // No row is read, so every row keeps the marks LoadScoreFile sets before reading.
            EXPECT_EQ(gHighScores[t][r].packed, 0x2FFFFFF);
        }
    EXPECT_EQ(ReadBytes("VOrivur.dat").size(), 20u) << "reading never writes";
}

TEST_F(ShellTest, ProgressReadsAsASignedByteCappedAtSix)
{
    // The stored value carries kScoreProgressOffset. Offsets 0 to 7 read as they are and 8 or 9
    // read as 6, while anything below the offset or past offset plus 9 makes the whole file
    // invalid and progress 0.
    const struct {
        int32_t stored;
        int expected;
    } cases[] = {
        {kScoreProgressOffset, 0}, {kScoreProgressOffset + 3, 3}, {kScoreProgressOffset + 7, 7},
        {kScoreProgressOffset + 8, 6}, {kScoreProgressOffset + 9, 6},
        // A file the launcher would not accept is never read as it stands: the defaults stand in.
        {kScoreProgressOffset - 1, 0}, {kScoreProgressOffset + 10, 0}, {kScoreProgressOffset + 300, 0}, {INT32_MIN, 0},
    };
    for (const auto& c : cases) {
        auto bytes = Fixture("score_default.bin");
        // This overwrites only the first four bytes, the progress field, so every other byte stays
        // the default image.
        WriteLe32(bytes.data(), c.stored);
        WriteBytes("VOrivur.dat", bytes);
        ReadProgressAndPlayTime();
        EXPECT_EQ(gStoryProgress, c.expected) << "stored " << c.stored;
    }
}

TEST_F(ShellTest, RaiseStoryProgressWritesOnlyNewStagesOneToSix)
{
    PlaceFixture("score_played.bin", "VOrivur.dat"); // progress 2
    ReadProgressAndPlayTime();
    ASSERT_EQ(gStoryProgress, 2);
    // Stage 2 is not above the stored progress, and 7, 0 and -3 fall outside 1 to 6, so none of
    // these may write.
    for (int stage : {7, 2, 1, 0, -3}) {
        RaiseStoryProgress(stage);
        EXPECT_EQ(ReadBytes("VOrivur.dat"), Fixture("score_played.bin")) << "stage " << stage << " writes nothing";
    }
    RaiseStoryProgress(4);
    EXPECT_EQ(gStoryProgress, 4);
    auto after = ReadBytes("VOrivur.dat");
    // The new progress is stored with its offset added: 4 is written as kScoreProgressOffset + 4.
    EXPECT_EQ(Le32At(after, 0), kScoreProgressOffset + 4);
    auto expected = Fixture("score_played.bin");
    WriteLe32(expected.data(), kScoreProgressOffset + 4);
    EXPECT_EQ(after, expected) << "only the progress value changes";
}

TEST_F(ShellTest, PlayTimeAddsTheSecondsOfThisRun)
{
    PlaceFixture("score_progress_9.bin", "VOrivur.dat"); // 3600 s stored
    // The clock reading at load time marks the start of this run; the later AddPlayTimeToScoreFile
    // adds only the time since then.
    KitTestAdvanceClock(12345);
    ReadProgressAndPlayTime();
    EXPECT_EQ(gPlayTimeSeconds, 3600);
    KitTestAdvanceClock(61500);
    AddPlayTimeToScoreFile();
    // The clock counts milliseconds: 61500 after the start adds 61 whole seconds, so 3600 becomes
    // 3661, in memory and at offset 4 of the file.
    EXPECT_EQ(gPlayTimeSeconds, 3661);
    EXPECT_EQ(Le32At(ReadBytes("VOrivur.dat"), 4), 3661);
}

TEST_F(ShellTest, PlayTimeAcrossTheClockWrapAddsNothingNegative)
{
    PlaceFixture("score_progress_9.bin", "VOrivur.dat");
    KitTestAdvanceClock(0x7FFFFFFF - 5000);
    ReadProgressAndPlayTime();
    KitTestAdvanceClock(20000); // the 31-bit clock wraps to about 15 s
    AddPlayTimeToScoreFile();
    // Past the wrap the elapsed time comes out negative, so nothing is added and the stored 3600
    // stands.
    EXPECT_EQ(gPlayTimeSeconds, 3600);
}

class HighScoreTest : public ShellTest {
protected:
    // Every high-score test starts from the default tables, with character 0 and player 0's shot
    // and melee choices set, because InsertHighScore packs these into the new row.
    void SetUp() override
    {
        ShellTest::SetUp();
        PlaceFixture("score_default.bin", "VOrivur.dat");
        LoadScoreFile();
        gPlayerCharacter = 0;
        gMainShotChoice[0] = 2;
        gShieldShotChoice[0] = 1;
        gMeleeChoice[0] = 1;
    }

    std::vector<int32_t> Scores(int table)
    {
        std::vector<int32_t> s;
        for (int r = 0; r < 10; ++r) s.push_back(gHighScores[table][r].score);
        return s;
    }
};

TEST_F(HighScoreTest, EqualScoreGoesBelowAndRowsShiftDown)
{
    // The stand-in difficulty index is 1 (normal).
    InsertHighScore(3000, 4, 12, 3);
    EXPECT_EQ(Scores(1), (std::vector<int32_t>{5000, 4000, 3000, 3000, 2000, 1000, 500, 0, 0, 0}));
    const HighScoreEntry& e = gHighScores[1][3];
    EXPECT_EQ(e.stage, 4);
    EXPECT_EQ(e.avoided, 12);
    EXPECT_EQ(e.destroyed, 3);
    // The counts column holds avoided + 10000 × destroyed: 12 + 30000 = 30012.
    EXPECT_EQ(e.counts, 12 + 10000 * 3);
    EXPECT_EQ(e.melee, 1);
    // The low two digits of packed hold character + 10 × stage (0 + 40), and the digits from the
    // millions up hold mainShot + 3 × shieldShot (2 + 3).
    EXPECT_EQ(e.packed % 100, 0 + 10 * 4);
    EXPECT_EQ(e.packed / 1000000, 2 + 3 * 1);
    EXPECT_EQ(gHighScores[1][4].counts, 0) << "the row that was 2000 moved down whole";

    auto file = ReadBytes("VOrivur.dat");
    auto defaults = Fixture("score_default.bin");
    ASSERT_EQ(file.size(), 860u);
    for (int r = 0; r < 10; ++r) {
        // Table 1 starts at 180 (20 + 160 for table 0). Its four columns are ten int32 values
        // each, at +0, +40, +80 and +120.
        EXPECT_EQ(Le32At(file, 180 + 4 * r), gHighScores[1][r].score);
        EXPECT_EQ(Le32At(file, 180 + 40 + 4 * r), gHighScores[1][r].packed);
        EXPECT_EQ(Le32At(file, 180 + 80 + 4 * r), gHighScores[1][r].counts);
        EXPECT_EQ(Le32At(file, 180 + 120 + 4 * r), gHighScores[1][r].melee);
    }
    EXPECT_TRUE(std::equal(file.begin(), file.begin() + 180, defaults.begin())) << "other tables untouched";
    EXPECT_TRUE(std::equal(file.begin() + 340, file.end(), defaults.begin() + 340)) << "other tables untouched";
}

TEST_F(HighScoreTest, ScoreNotAboveTheLastRowIsNotInserted)
{
    // Row 9 holds 91, so a score of 91 ties the last row and is left out, like any lower score.
    // The unchanged file shows that no write took place.
    for (int r = 0; r < 10; ++r) gHighScores[1][r].score = 100 - r;
    InsertHighScore(91, 1, 0, 0);
    InsertHighScore(-5, 1, 0, 0);
    EXPECT_EQ(Scores(1), (std::vector<int32_t>{100, 99, 98, 97, 96, 95, 94, 93, 92, 91}));
    EXPECT_EQ(ReadBytes("VOrivur.dat"), Fixture("score_default.bin"));
    InsertHighScore(101, 1, 0, 0);
    EXPECT_EQ(Scores(1), (std::vector<int32_t>{101, 100, 99, 98, 97, 96, 95, 94, 93, 92})) << "row 9 drops out";
}

TEST_F(HighScoreTest, CountsAreHeldWithinTheirDigits)
{
    InsertHighScore(6000, 3, 12345, -2);
    const HighScoreEntry& e = gHighScores[1][0];
    // avoided is capped at 9999 and a negative destroyed count becomes 0, so counts is 9999 +
    // 10000 × 0.
    EXPECT_EQ(e.avoided, 9999);
    EXPECT_EQ(e.destroyed, 0);
    EXPECT_EQ(e.counts, 9999);
}

TEST_F(ShellTest, StoryAndSurvivalBlocksRoundTripAtTheirOffsets)
{
    PlaceFixture("score_played.bin", "VOrivur.dat");
    LoadScoreFile();
    gStoryAttempts[2][3] = 77;
    gStoryClears[0][1] = 88;
    gStoryClearedWithMelee[1] = 1;
    gSurvivalAttempts[1] = 5;
    WriteStoryCounters(); // also writes the survival block
    auto file = ReadBytes("VOrivur.dat");
    // Story attempts are laid out by character then difficulty from 660, so [2][3] lands at 660 +
    // 4 × 11 = 704. Clears follow at 708 and the melee flags at 756, and the survival block runs
    // from 764 to 812.
    EXPECT_EQ(Le32At(file, 660 + 4 * (2 * 4 + 3)), 77);
    EXPECT_EQ(Le32At(file, 660 + 48 + 4 * 1), 88);
    EXPECT_EQ(Le32At(file, 660 + 96 + 4), 1);
    EXPECT_EQ(Le32At(file, 800 + 4), 5);
    auto before = Fixture("score_played.bin");
    EXPECT_TRUE(std::equal(file.begin(), file.begin() + 660, before.begin()));
    EXPECT_TRUE(std::equal(file.begin() + 812, file.end(), before.begin() + 812)) << "unused tail kept";

    gStoryAttempts[2][3] = 0;
    gSurvivalAttempts[1] = 0;
    // Reading the blocks back after zeroing the values shows that the write stored them at the
    // offsets the readers use.
    ReadStoryCounters();
    ReadCharacterStats();
    EXPECT_EQ(gStoryAttempts[2][3], 77);
    EXPECT_EQ(gSurvivalAttempts[1], 5);
}

TEST_F(ShellTest, WritesToAShortOrMissingScoreFileKeepTheLayout)
{
    // This file is 8 bytes long: progress offset + 3 and 1234 seconds of play time. The write pads
    // it to the full 860 bytes and keeps those two values.
    PlaceFixture("score_valid_8.bin", "VOrivur.dat");
    gSurvivalScore[0] = 42;
    WriteCharacterStats();
    auto file = ReadBytes("VOrivur.dat");
    ASSERT_EQ(file.size(), 860u);
    EXPECT_EQ(Le32At(file, 0), kScoreProgressOffset + 3) << "what the file had is kept";
    EXPECT_EQ(Le32At(file, 4), 1234);
    EXPECT_EQ(Le32At(file, 788), 42);

    // With no file at all, the write starts from the default image and changes only survival score
    // 0 at offset 788.
    std::filesystem::remove("VOrivur.dat");
    WriteCharacterStats();
    file = ReadBytes("VOrivur.dat");
    auto expected = Fixture("score_default.bin");
    WriteLe32(expected.data() + 788, 42);
    EXPECT_EQ(file, expected) << "a missing file starts from the default image";
}

} // namespace
