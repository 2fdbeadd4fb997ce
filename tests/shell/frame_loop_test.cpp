// The frame loop on the manual clock: frame skip, pacing and slow-down, the mouse clamp, the FPS meter,
// screenshots, the bonus text, set-up and the exit sequence.
#include "archive/archive.h"
#include "tests/shell/shell_test_support.h"

#include <filesystem>
#include <string>

namespace {

using shelltest::Fixture;
using shelltest::Le32At;
using shelltest::ReadBytes;
using shelltest::ShellTest;
using shelltest::WriteBytes;


// Fixture for the frame-loop cases, all timed on the manual clock that the tests move themselves.
// TimedPass measures one pass and UseFrameSkipLevel picks a skip pattern; the cases build on these
// two helpers.
class FrameLoopTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        gSceneId = 100; // a scene without a frame function: the pass only draws, flips and paces
    }

    // Length of one pass as the clock sees it.
    int TimedPass(int* result = nullptr)
    {
        // Takes the clock before and after one pass. ElapsedMillis keeps the difference right even
        // when the 31-bit clock wraps between the two reads, which PacingSurvivesTheClockWrap
        // depends on.
        int32_t before = KitGetMillis();
        int r = RunFramePass();
        if (result) *result = r;
        return ElapsedMillis(before, KitGetMillis());
    }

    // Sets the frame-skip level the way the settings do.
    void UseFrameSkipLevel(int level)
    {
        // The level is stored in a byte and saved through SaveSettings. The phase is then reset so
        // each pattern in kSkipCases starts at the head of its cycle.
        gFrameSkipLevel = uint8_t(level);
        SaveSettings();
        gFrameSkipPhase = 0;
    }
};

struct SkipCase {
    const char* name;
    int level;
    // Each character of passes pairs with the character at the same place in expected, so the two
    // strings must be the same length.
    const char* passes;   // 's' slow (over 17 ms before the decision), 'f' fast
    const char* expected; // '1' skip, '0' flip
};

// Traced for level 1: all slow gives 100100. In "ffssfs" the two fast passes at phase 0 flip and
// hold there. The slow ones then give 1 and 0, the fast pass at phase 2 still moves on to phase 0,
// and the last slow pass skips, giving 001001. Level 3's "sfsfff" shows the same rule: after the
// first skip the fast pass moves past phase 1.
const SkipCase kSkipCases[] = {
    {"level0_never_skips", 0, "ssssss", "000000"},
    {"level1_one_in_three", 1, "ssssss", "100100"},
    {"level1_holds_until_slow", 1, "ffssfs", "001001"},
    {"level2_one_in_two", 2, "ssss", "1010"},
    {"level3_two_in_three", 3, "ssssss", "110110"},
    {"level3_fast_moves_past_one", 3, "sfsfff", "100000"},
    {"level3_fast_holds_at_start", 3, "ffff", "0000"},
};

// Lets gtest print a case by its name rather than as raw struct bytes.
void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.name; }

class FrameSkipTest : public FrameLoopTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(FrameSkipTest, FollowsThePatternOfTheLevel)
{
    const SkipCase& c = GetParam();
    UseFrameSkipLevel(c.level);
    std::string got;
    for (const char* p = c.passes; *p; ++p) {
        int32_t t0 = KitGetMillis();
        if (*p == 's') KitTestAdvanceClock(20);
        // t0 is read before the 20 ms advance, so a slow pass reaches DecideFrameSkip 20 ms past
        // its start, which is over the 17 ms threshold. A fast pass reaches it at 0 ms.
        got += char('0' + DecideFrameSkip(t0));
    }
    EXPECT_EQ(got, c.expected);
}

// The case names become the test names, so each must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(Levels, FrameSkipTest, ::testing::ValuesIn(kSkipCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(FrameLoopTest, SkipThresholdIsAFixed17Ms)
{
    UseFrameSkipLevel(1);
    // 46 is the period of a slowed pass. The skip decision still uses 17 ms, so 18 ms is enough to
    // skip.
    gFramePeriodMs = 46; // a slowed pass does not move the threshold
    int32_t t0 = KitGetMillis();
    KitTestAdvanceClock(18);
    EXPECT_EQ(DecideFrameSkip(t0), 1);
}

TEST_F(FrameLoopTest, SlowdownOf30LengthensExactlyTheNextPass)
{
    // The first pass only brings the pacing into step from set-up. Only the later lengths are
    // measured, each within 17 to 22 ms.
    TimedPass();
    int first = TimedPass();
    EXPECT_GE(first, 17);
    EXPECT_LE(first, 22);
    // A request of 30 stretches the next pass to about 17 + 30 ms. After that pass the request is
    // cleared and the periods return to 17 and 16.
    gSlowdownRequest = 30;
    int requesting = TimedPass();
    int slowed = TimedPass();
    int after = TimedPass();
    EXPECT_LE(requesting, 22) << "the request takes effect from the next pass";
    EXPECT_GE(slowed, 46);
    EXPECT_LE(slowed, 51);
    EXPECT_GE(after, 17);
    EXPECT_LE(after, 22);
    EXPECT_EQ(gSlowdownRequest, 0);
    EXPECT_EQ(gFramePeriodMs, 17);
    EXPECT_EQ(gSleepTargetMs, 16);
}

TEST_F(FrameLoopTest, EveryPassSleepsMostOfItsPeriodAndKeepsItsLength)
{
    // Counted from the end of the previous sleep, the wait shrinks by about 1 ms a pass until the loop
    // only spins; each pass must ask for a real sleep, also through a slow-down, and keep its length.
    KitTestTakeSleepRequest();
    for (int pass = 0; pass < 300; ++pass) {
        // The request made on pass 150 slows only pass 151, so the tolerance bands below widen for
        // that single pass.
        if (pass == 150) gSlowdownRequest = 30;
        const int length = TimedPass();
        const int slept = KitTestTakeSleepRequest();
        const bool slowed = pass == 151;
        EXPECT_GE(slept, slowed ? 30 : 8) << "pass " << pass;
        EXPECT_LE(slept, slowed ? 45 : 16) << "pass " << pass;
        EXPECT_GE(length, slowed ? 46 : 17) << "pass " << pass;
        EXPECT_LE(length, slowed ? 51 : 22) << "pass " << pass;
    }
}

TEST_F(FrameLoopTest, SlowdownOfOneOnlyRestoresTheNominalPeriods)
{
    // A request of 1 adds no slow-down. Its only effect is to bring these shortened periods back
    // to 17 and 16.
    gFramePeriodMs = 3; // as fast-forward leaves them
    gSleepTargetMs = 2;
    gSlowdownRequest = 1;
    TimedPass();
    EXPECT_EQ(gSlowdownRequest, 0);
    EXPECT_EQ(gFramePeriodMs, 17);
    EXPECT_EQ(gSleepTargetMs, 16);
}

TEST_F(FrameLoopTest, PacingSurvivesTheClockWrap)
{
    TimedPass();
    // This leaves the clock 6 ms below 0x7FFFFFFF, so the next 17 ms pass crosses the wrap.
    KitTestAdvanceClock(0x7FFFFFFF - KitGetMillis() - 6); // the 31-bit clock wraps inside the next pass
    for (int i = 0; i < 3; ++i) {
        int length = TimedPass();
        EXPECT_GE(length, 17) << "pass " << i;
        EXPECT_LE(length, 22) << "pass " << i;
    }
}

TEST_F(FrameLoopTest, ElapsedMillisCountsAcrossTheWrap)
{
    EXPECT_EQ(ElapsedMillis(0, 17), 17);
    EXPECT_EQ(ElapsedMillis(100, 100), 0);
    // From 0x7FFFFFF0 it takes 0xF steps to reach 0x7FFFFFFF, one more to wrap to 0, and then
    // 0x10, for 0x20 in all. The next line shows the wrap alone counts as one step.
    EXPECT_EQ(ElapsedMillis(0x7FFFFFF0, 0x10), 0x20);
    EXPECT_EQ(ElapsedMillis(0x7FFFFFFF, 0), 1);
}

TEST_F(FrameLoopTest, MouseIsHeldInsideThePlayfield)
{
    // x is held to 10..790 and y to 10..590, after each coordinate is first taken as 16 bits. So
    // 65541 becomes 5 and is clamped to 10, and 65836 becomes 300.
    const struct {
        int x, y, ex, ey;
    } cases[] = {
        {400, 300, 400, 300}, {-5, 700, 10, 590},  {795, 5, 790, 10},      {10, 590, 10, 590},
        {9, 591, 10, 590},    {790, 10, 790, 10},  {65541, 65836, 10, 300}, // 16-bit: 5 and 300
        {40000, -40000, 10, 590},                                           // 16-bit: -25536 and 25536
    };
    for (const auto& c : cases) {
        KitTestSetMouse(c.x, c.y, 0);
        RunFramePass();
        EXPECT_EQ(gMouseX, c.ex) << "mouse " << c.x << ", " << c.y;
        EXPECT_EQ(gMouseY, c.ey) << "mouse " << c.x << ", " << c.y;
    }
}

TEST_F(FrameLoopTest, FastForwardFlipsOneStageFrameInSix)
{
    for (int frame = 0; frame < 12; ++frame) {
        gStageFrame = frame;
        gFlipOneInSix = 0;
        EXPECT_TRUE(IsFlipDue(0));
        // IsFlipDue(1) is false for every stage frame. With gFlipOneInSix set, only frames 1 and 7
        // of 0..11 flip.
        EXPECT_FALSE(IsFlipDue(1));
        gFlipOneInSix = 1;
        EXPECT_EQ(IsFlipDue(0), frame % 6 == 1) << "stage frame " << frame;
    }
    gFlipOneInSix = 1;
    RunFramePass();
    // RunFramePass clears the one-in-six flag, so fast-forward must set it again on each pass.
    EXPECT_EQ(gFlipOneInSix, 0) << "cleared on every pass";
}

TEST_F(FrameLoopTest, FpsFigureTable)
{
    const struct {
        int average, figure;
    } cases[] = {{17, 588}, {0, -1}, {-3, -1}, {100, 100}, {101, -1}, {10, 999}, {1, 999}, {16, 625}};
    for (const auto& c : cases) EXPECT_EQ(FpsMeterFigure(c.average), c.figure) << "average " << c.average;
}

TEST_F(FrameLoopTest, FpsAverageIsTakenEverySixtyPasses)
{
    // The average stays 0 until the 60th pass takes the first sample.
    for (int i = 0; i < 59; ++i) {
        RunFramePass();
        EXPECT_EQ(gFpsAverageMs, 0) << "pass " << i;
    }
    RunFramePass();
    int first = gFpsAverageMs; // the very first sample is short: the clock starts with the kit
    EXPECT_GE(first, 15);
    EXPECT_LE(first, 22);
    EXPECT_EQ(gFrameCounter, 60);
    for (int i = 0; i < 59; ++i) {
        // The request is set again on every pass, so all 59 passes are slowed. The next sample
        // then averages above 40 ms.
        gSlowdownRequest = 40;
        RunFramePass();
        EXPECT_EQ(gFpsAverageMs, first) << "held between samples";
    }
    RunFramePass();
    EXPECT_GT(gFpsAverageMs, 40);
}

TEST_F(FrameLoopTest, ScreenshotTakesTheFirstFreeNumber)
{
    WriteBytes("ScreenShot000.bmp", {1});
    WriteBytes("ScreenShot001.bmp", {1});
    WriteBytes("ScreenShot003.bmp", {1});
    char name[64];
    // 000, 001 and 003 exist, so the first gap, 002, is taken.
    EXPECT_EQ(FindFreeScreenshotName(name, sizeof name), 2);
    EXPECT_STREQ(name, "ScreenShot002.bmp");
    gSceneId = SceneReplay;
    // In the replay scene the names use their own prefix and are numbered from 000 on their own.
    EXPECT_EQ(FindFreeScreenshotName(name, sizeof name), 0);
    EXPECT_STREQ(name, "ScreenShot_Replay000.bmp");

    gSceneId = 100;
    gPressScreenshot = 1;
    SaveScreenshotOnKey();
    // The size is a 54-byte header plus 3 bytes per pixel. An 800-pixel row is 2400 bytes, already
    // a multiple of 4, so there is no row padding.
    EXPECT_EQ(std::filesystem::file_size("ScreenShot002.bmp"), 54u + 800u * 600u * 3u) << "a 24-bit 800x600 BMP";
    // A value of 2 is not the frame of the press. 004 is the name the next save would have taken,
    // since 002 and 003 now exist.
    gPressScreenshot = 2;
    SaveScreenshotOnKey();
    EXPECT_FALSE(std::filesystem::exists("ScreenShot004.bmp")) << "only the frame of the press saves";
}

TEST_F(FrameLoopTest, NoScreenshotWhenAllThousandNamesExist)
{
    char name[64];
    for (int n = 0; n < 1000; ++n) {
        std::snprintf(name, sizeof name, "ScreenShot%03d.bmp", n);
        WriteBytes(name, {});
    }
    // With every name from 000 to 999 taken there is no free number. The press then writes
    // nothing, so the count stays at 1000 and file 999 keeps its 0 bytes.
    EXPECT_EQ(FindFreeScreenshotName(name, sizeof name), -1);
    gPressScreenshot = 1;
    SaveScreenshotOnKey();
    size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(".")) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1000u);
    EXPECT_EQ(std::filesystem::file_size("ScreenShot999.bmp"), 0u);
}

const char* const kBonusHostName = "\xe3\x81\x8a\xe3\x81\xbe\xe3\x81\x91.txt"; // UTF-8 of the bonus text's name

TEST_F(FrameLoopTest, BonusTextIsCopiedOnce)
{
    std::filesystem::create_directory("UDT");
    // CR LF and bytes above 0x7F check that the copy is byte for byte.
    std::vector<uint8_t> text = {'b', 'o', 'n', 'u', 's', '\r', '\n', 0x82, 0xa0};
    WriteBytes(std::string("UDT/") + kBonusHostName, text);
    EXPECT_EQ(ExportBonusText(), 1);
    EXPECT_EQ(ReadBytes(kBonusHostName), text);
    EXPECT_EQ(ExportBonusText(), 0) << "an existing copy is left as it is";
}

TEST_F(FrameLoopTest, BonusTextThatCannotBeReadWritesNothing)
{
    // Without the UDT folder the text cannot be read: the call returns -1 and no copy appears.
    EXPECT_EQ(ExportBonusText(), -1);
    EXPECT_FALSE(std::filesystem::exists(kBonusHostName));
}

TEST_F(FrameLoopTest, ArchiveKeyComesFromItsSettingFile)
{
    char key[64];
    ReadArchiveKeySetting(key, sizeof key);
    EXPECT_STREQ(key, kDefaultArchiveKeyString) << "without the file, the stand-in data set's key";
    // The key ends at the line break. CR LF is dropped and whatever follows the line is ignored.
    WriteBytes("archive_key.txt", {'O', 'w', 'n', 'K', 'e', 'y', '\r', '\n', 'x'});
    ReadArchiveKeySetting(key, sizeof key);
    EXPECT_STREQ(key, "OwnKey");
    WriteBytes("archive_key.txt", {'\n'});
    ReadArchiveKeySetting(key, sizeof key);
    EXPECT_STREQ(key, kDefaultArchiveKeyString) << "an empty line keeps the default";
    WriteBytes("archive_key.txt", std::vector<uint8_t>(200, 'k'));
    // An 8-byte buffer holds 7 characters plus the terminator.
    ReadArchiveKeySetting(key, 8);
    EXPECT_STREQ(key, "kkkkkkk") << "a long line is cut to the buffer";
}

TEST_F(FrameLoopTest, HeadlessRunFromLauncherToExit)
{
    PlaceFixture("settings_custom.bin", "setting.ini");
    PlaceFixture("score_played.bin", "VOrivur.dat");
    std::filesystem::create_directory("Replay");
    // Rtemp is placed here so the exit sequence can be seen to remove it.
    WriteBytes("Replay/Rtemp", {1, 2, 3});
    // The title's data check needs the archives beside the game.
    for (const char* archive : {"RES.vud", "UDT.vud", "PA090.vud"})
        std::filesystem::create_symlink(std::filesystem::path(VQ_GAME_DATA_DIR) / archive, archive);

    ASSERT_EQ(RunLauncher(), 1);
    ASSERT_EQ(SetUpGameKit(), 0);
    EXPECT_EQ(gSceneId, SceneTitle);
    EXPECT_EQ(gHighScores[1][0].score, 9999) << "the score file is loaded";
    EXPECT_EQ(gBgmVolume, 100) << "the front end loads the settings";
    // This 5000 ms advance is where the 5 seconds added to the score file's count below come from.
    KitTestAdvanceClock(5000);
    int passes = 0;
    while (RunFramePass() == 0 && passes < 10) ++passes;
    EXPECT_EQ(passes, 10);
    KitTestRequestClose();
    EXPECT_EQ(RunFramePass(), 1) << "the loop ends once the window is closing";
    RunExitSequence();
    EXPECT_FALSE(std::filesystem::exists("Replay/Rtemp"));
    // The field at byte 4 of the score file goes from 7261 to 7266.
    EXPECT_EQ(Le32At(ReadBytes("VOrivur.dat"), 4), 7261 + 5) << "the run's seconds are added";
}

// The title's pictures and the sound effects are read on the kit's threads while the window opens: every file
// the start-up loads must be on those lists (else its load reads it alone), and nothing it no longer loads.
TEST_F(FrameLoopTest, TheStartUpReadsEveryTitlePictureAndEffectAhead)
{
    PlaceFixture("settings_custom.bin", "setting.ini");
    for (const char* archive : {"RES.vud", "UDT.vud", "PA090.vud"})
        std::filesystem::create_symlink(std::filesystem::path(VQ_GAME_DATA_DIR) / archive, archive);
    ASSERT_EQ(RunLauncher(), 1);
    ASSERT_EQ(SetUpGameKit(), 0);
    // readHere counts files loaded without having been read ahead. unused counts files read ahead
    // but never loaded. Both must be zero for the preload lists to match the start-up.
    const KitImagePreloadCounts counts = KitTestImagePreloadCounts();
    EXPECT_EQ(counts.readHere, 0) << "pictures the start-up loads that were not read ahead";
    EXPECT_EQ(counts.unused, 0) << "pictures read ahead that the start-up no longer loads";
    EXPECT_GT(counts.readAhead, 100);
    EXPECT_GT(gTitleImage, 0);
    EXPECT_GT(gTitlePerkImages[15], 0);
    EXPECT_GT(gEndingPortraitImage, 0);
    const KitSoundPreloadCounts sounds = KitTestSoundPreloadCounts();
    EXPECT_EQ(sounds.readHere, 0) << "effects the start-up loads that were not read ahead";
    EXPECT_EQ(sounds.unused, 0) << "effects read ahead that the start-up no longer loads";
    EXPECT_GT(sounds.readAhead, 50);
    EXPECT_GT(gSeFlak, 0);
    EXPECT_GT(gSeCrash17C, 0);
}

} // namespace
