// The stage loader over stages 1..8: start point, time, goal and background mode, music with its loop points
// and track volumes, the carry-over rules of a following stage, and the stage numbers it must refuse.
#include "tests/stage/stage_world_support.h"

#include "kit/kit_test.h"
#include "shell/shell.h"

#include <cstring>

namespace {

using stagetest::StageWorldTest;

// Expected music for one of a stage's three track slots. A null path means an empty slot, which
// the test expects at volume 100 with a -1 handle. A loopBack of -1 means the loaded sound reports
// 0 for both loop points.
struct MusicRow {
    const char* path; // null: none
    int loopBack;     // -1: no loop points
    int loopEnd;
    int volume;
};

// Expected result of LoadStage at normal difficulty as a first load, one row per stage. The two
// image fields point at the image globals, so they are read after the load and compare the handles
// that load produced.
struct StageRow {
    int stage;
    int startX, startY;
    int seconds, hundreds;
    int goalType;
    int scrollMode;
    double verticalFactor;
    ImageHandle* farImage;
    ImageHandle* nearImage; // null: none
    MusicRow music[3];
    int props;
    int bgSprites;
};

// Lets gtest name a failing parameter by its stage number instead of printing the raw bytes of the
// row.
void PrintTo(const StageRow& row, std::ostream* os) { *os << "stage " << row.stage; }

// Stages 7 and 8 place no props and no background sprites, and stage 5's third track has no loop
// points; the test checks both of these cases.
const StageRow kStages[] = {
    {1, 2300, 6000, 600, 6, 0, 0, 1.0, &gCaveBackImage, &gCaveRockImage,
     {{"RES\\BGM\\i73003_criminal-search.ogg", 20573, 70053, 100}, {}, {}}, 823, 8},
    {2, 4600, 8600, 600, 6, 0, 0, 1.0, &gCaveBackImage, &gCaveRockImage,
     {{"RES\\BGM\\bacteria.ogg", 12820, 96262, 80}, {"RES\\BGM\\DS-022m.ogg", 13238, 127288, 100}, {}}, 607, 8},
    {3, 3000, 12500, 600, 6, 0, 0, 1.0, &gCaveBackImage, &gCaveRockGreenImage,
     {{"RES\\BGM\\rinsen.ogg", 4000, 132946, 100}, {"RES\\BGM\\DS-060m.ogg", 2000, 157800, 100}, {}}, 766, 20},
    {4, 4300, 4000, 600, 6, 0, 1, -0.055, &gDarkWorldImage, &gCloudPurpleImage,
     {{"RES\\BGM\\DS-066m.ogg", 16160, 134405, 100}, {"RES\\BGM\\fire.ogg", 1460, 77860, 100}, {}}, 971, 0},
    {5, 3000, 6000, 300, 3, 0, 0, 1.0, &gLibraryBgImage, nullptr,
     {{"RES\\BGM\\Galaxy_loop.ogg", 112, 108912, 100},
      {"RES\\BGM\\taiji.ogg", 104874, 213044, 80},
      {"RES\\BGM\\ryunomai.ogg", -1, -1, 76}},
     1578, 9},
    {6, 7000, 9000, 600, 6, 6, 0, 1.0, &gLibraryBgImage, &gCloudWhiteImage,
     {{"RES\\BGM\\shakunetsu_waltz.ogg", 815, 201134, 100}, {"RES\\BGM\\tw039.ogg", -1, -1, 80}, {}}, 1546, 9},
    {7, 3000, 9000, 500, 5, 0, 0, 1.0, &gSkyBgImage, nullptr,
     {{"RES\\BGM\\yamiuzu.ogg", 12260, 146200, 100}, {"RES\\BGM\\ultimata.ogg", 8800, 124000, 110}, {}}, 0, 0},
    {8, 7000, 8000, 600, 6, 1, 1, -0.0666, &gLavaBgImage, nullptr,
     {{"RES\\BGM\\Engagement.ogg", 5867, 188157, 100}, {}, {}}, 0, 0},
};

class StageLoadTest : public StageWorldTest, public ::testing::WithParamInterface<StageRow> {};

TEST_P(StageLoadTest, EveryStageStartsAsItsRowSays)
{
    const StageRow& row = GetParam();
    // LoadStage takes the stage from gStageNumber, not from an argument, so it is set first.
    gStageNumber = uint8_t(row.stage);
    // Sentinels that no stage row uses: the checks below show the load wrote these values rather
    // than left them as they were.
    gCameraCenterX = gCameraCenterY = -1.0;
    gShields[0].angle = 2.0;
    // The second argument 1 asks for a first load, which refills life and loads images; 0 keeps
    // them, as the carry-over test shows.
    LoadStage(DifficultyNormal, 1);

    EXPECT_EQ(gCameraCenterX, row.startX);
    EXPECT_EQ(gCameraCenterY, row.startY);
    EXPECT_EQ(gPlayer.worldX, row.startX);
    EXPECT_EQ(gPlayer.worldY, row.startY);
    EXPECT_EQ(gShields[0].worldX, row.startX);
    EXPECT_EQ(gShields[0].worldY, row.startY);
    EXPECT_EQ(gShields[0].angle, 0.0);

    EXPECT_EQ(gStageTimeLeft, row.seconds);
    EXPECT_EQ(gTimeBonusHundreds, row.hundreds);
    EXPECT_EQ(gStageTimerRunning, 0) << "the timer is set but stopped";
    EXPECT_EQ(gStageGoalType, row.goalType);
    EXPECT_EQ(gBgScrollMode, row.scrollMode);
    EXPECT_DOUBLE_EQ(gBgVerticalFactor, row.verticalFactor);
    EXPECT_EQ(gStageFrame, 0);
    EXPECT_EQ(gStageClearFrame, -1);
    EXPECT_EQ(gStageTargetsLeft, 0);
    EXPECT_EQ(gPlayerVisible, 1);
    EXPECT_EQ(gPlayerFlying, 1);
    EXPECT_EQ(gFarBgParallaxScale, 1.0);
    EXPECT_EQ(gBgSpriteParallaxScale, 1.0);
    // The scale comes from the map width less 4000. Stage 1, 18000 wide, gives 15000 / 14000,
    // about 1.071.
    EXPECT_DOUBLE_EQ(gFullMapZoneScale, 15000.0 / (gStageTable[row.stage].mapWidth - 4000));

    EXPECT_EQ(gFarBgImage, *row.farImage);
    EXPECT_EQ(gNearBgImage, row.nearImage ? *row.nearImage : 0);
    int w = 0, h = 0;
    KitGetImageSize(gFarBgImage, &w, &h);
    // The minimum scroll is 580 less the far image's height: a 600-high image gives -20. Without
    // data the size stays 0, which gives 580.
    EXPECT_EQ(gFarBgMinScrollY, 580 - h);
    if (HasData()) {
        EXPECT_GT(gFarBgImage, 0);
        EXPECT_GE(w, 800);
        EXPECT_GE(h, 600);
    }

    const StageLoadSettings* settings = FindStageLoadSettings(row.stage);
    ASSERT_NE(settings, nullptr);
    // The three music slots and their volumes are gathered into arrays so the loop can pair slot k
    // with row.music[k].
    const SoundHandle handles[3] = {gBgmCurrent, gBgmNext, gBgmThird};
    const uint8_t volumes[3] = {gBgmVolumePercent, gBgmNextVolumePercent, gBgmThirdVolumePercent};
    for (int k = 0; k < 3; ++k) {
        const MusicRow& want = row.music[k];
        const StageMusic& music = settings->music[k];
        SCOPED_TRACE(k);
        EXPECT_EQ(volumes[k], want.path ? want.volume : 100);
        if (!want.path) {
            EXPECT_EQ(music.path, nullptr);
            EXPECT_EQ(handles[k], -1);
            continue;
        }
        ASSERT_NE(music.path, nullptr);
        EXPECT_STREQ(music.path, want.path);
        EXPECT_EQ(music.loopBackMs, want.loopBack);
        EXPECT_EQ(music.loopEndMs, want.loopEnd);
        if (HasData()) {
            EXPECT_GT(handles[k], 0) << "loaded, not playing";
            // The loop points are on the loaded sound itself, which is the row's file.
            int back = -2, end = -2;
            ASSERT_EQ(KitTestGetSoundLoop(handles[k], &back, &end), 0);
            // A row without loop points (-1) expects the loaded sound to report 0 for both the
            // loop start and the loop end.
            EXPECT_EQ(back, want.loopBack < 0 ? 0 : want.loopBack);
            EXPECT_EQ(end, want.loopBack < 0 ? 0 : want.loopEnd);
            EXPECT_STREQ(KitTestSoundPath(handles[k]), want.path);
        }
        // The check is "not 1" rather than "0" because a failed or deleted handle reports -1; both
        // cases mean the sound is not playing.
        EXPECT_NE(KitIsSoundPlaying(handles[k]), 1);
    }

    EXPECT_EQ(gPropCount, row.props);
    EXPECT_EQ(gBgSpriteCount, row.bgSprites);
}

INSTANTIATE_TEST_SUITE_P(Stages, StageLoadTest, ::testing::ValuesIn(kStages));

TEST_F(StageWorldTest, AFollowingStageKeepsLifeAndImagesAndAFirstLoadRefills)
{
    gStageNumber = 2;
    LoadStage(DifficultyNormal, 1);
    EXPECT_EQ(gLifeMax, 800);
    EXPECT_EQ(gLife, 800);
    EXPECT_EQ(gLifeBarWidth, 140);
    const ImageHandle cave = gCaveBackImage;
    const ImageHandle near = gNearBgImage;
    const SoundHandle music = gBgmCurrent;

    // Life is set below the maximum so the next load, which is not a first load, can show that it
    // keeps this value.
    gLife = 333;
    LoadStage(DifficultyNormal, 0);
    EXPECT_EQ(gLife, 333) << "life carries over to a following stage";
    EXPECT_EQ(gLifeBarWidth, 333 * 140 / 800) << "integer division: 58, not 58.3 rounded";
    EXPECT_EQ(gCaveBackImage, cave) << "no images are loaded again";
    EXPECT_EQ(gNearBgImage, near);
    EXPECT_EQ(gNearBgImage, gCaveRockImage);
    if (HasData()) {
        EXPECT_GT(gBgmCurrent, 0);
        EXPECT_NE(gBgmCurrent, music) << "the music is loaded again";
        EXPECT_EQ(KitIsSoundPlaying(music), -1) << "the previous piece was deleted";
    }

    // A first load again: life goes back to the maximum and the images are loaded anew.
    LoadStage(DifficultyNormal, 1);
    EXPECT_EQ(gLife, 800);
    if (HasData()) {
        EXPECT_NE(gCaveBackImage, cave);
        int w = 0, h = 0;
        EXPECT_EQ(KitGetImageSize(cave, &w, &h), -1) << "a new run releases the previous images first";
    }
}

TEST_F(StageWorldTest, AFirstLoadBringsThePropImagesWithTheirAnchorsAndTheMapDots)
{
    if (!HasData()) GTEST_SKIP() << "the images come from the stand-in data set";
    LoadStage(DifficultyNormal, 1);
    int w = 0, h = 0;
    // These are the prop image slots the first load fills. Each anchor is half the image's size,
    // using integer division.
    for (int index : {2, 3, 4, 11, 14, 17, 18, 19}) {
        SCOPED_TRACE(index);
        ASSERT_EQ(KitGetImageSize(gPropImages[index], &w, &h), 0);
        EXPECT_EQ(gPropImageAnchors[index][0], w / 2);
        EXPECT_EQ(gPropImageAnchors[index][1], h / 2);
    }
    // Slot 0 is left without an image and holds the failed handle -1.
    EXPECT_EQ(gPropImages[0], -1);
    for (ImageHandle dot : gPropDotImages) {
        ASSERT_EQ(KitGetImageSize(dot, &w, &h), 0);
        EXPECT_EQ(w, 8);
        EXPECT_EQ(h, 8);
    }
    EXPECT_GT(gRadarFrameImage, 0);
    for (ImageHandle image : gPaperScreenImages) EXPECT_GT(image, 0);
}

TEST_F(StageWorldTest, OnlyTheFirstFiveStageCountersAreCleared)
{
    // All eight counters are set to 9, so the comparison shows which of them the load zeroes.
    for (uint8_t& c : gStageCounters) c = 9;
    LoadStage(DifficultyNormal, 0);
    const uint8_t expected[8] = {0, 0, 0, 0, 0, 9, 9, 9};
    EXPECT_EQ(0, std::memcmp(gStageCounters, expected, 8));
}

TEST_F(StageWorldTest, LifeMagicAndTheEasyFlagFollowCharacterAndDifficulty)
{
    struct Case {
        int character, difficulty;
        int life, magic, easy;
    };
    const Case cases[] = {
        {0, DifficultyNormal, 800, 14000, 0},
        {1, DifficultyEasy, 1600, 7500, 1},
        {2, DifficultyVeryHard, 1000, 7000, 0},
    };
    // Stage 7 is used here. The loop reloads with each case to show that life, magic and the easy
    // flag depend only on character and difficulty.
    gStageNumber = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.character);
        gPlayerCharacter = uint8_t(c.character);
        // Nonzero values, so each load can be seen to zero them.
        gOutOfAreaFrames = 5;
        gRefillBonus = 3;
        gDefeatTimer = 7;
        gPropBreakSoundCooldown = 2;
        LoadStage(c.difficulty, 1);
        EXPECT_EQ(gLifeMax, c.life);
        EXPECT_EQ(gLife, c.life);
        EXPECT_EQ(gMagicMax, c.magic);
        EXPECT_EQ(gMagic, c.magic);
        EXPECT_EQ(gNoShieldBleed, c.easy);
        EXPECT_EQ(gOutOfAreaFrames, 0);
        EXPECT_EQ(gRefillBonus, 0);
        EXPECT_EQ(gDefeatTimer, 0);
        EXPECT_EQ(gPropBreakSoundCooldown, 0);
    }
}

TEST_F(StageWorldTest, StageSevenReleasesTheCaveAndLibraryImagesAndPlacesNoProps)
{
    gStageNumber = 1;
    LoadStage(DifficultyNormal, 1);
    // The handles are captured before the stage 7 load, so that their release can be checked
    // afterwards.
    const ImageHandle released[3] = {gCaveBackImage, gDarkWorldImage, gLibraryBgImage};
    gStageNumber = 7;
    LoadStage(DifficultyNormal, 0);
    EXPECT_DOUBLE_EQ(gFullMapZoneScale, 0.25);
    EXPECT_EQ(gPropCount, 0);
    // 0 means no cell list was given out, which matches the absence of props.
    EXPECT_EQ(gPropGridNextList, 0);
    EXPECT_EQ(gCaveBackImage, -1);
    EXPECT_EQ(gDarkWorldImage, -1);
    EXPECT_EQ(gLibraryBgImage, -1);
    int w = 0, h = 0;
    // A size query on each released handle fails with -1.
    for (ImageHandle image : released) EXPECT_EQ(KitGetImageSize(image, &w, &h), -1);
    EXPECT_EQ(gFarBgImage, gSkyBgImage);
}

TEST_F(StageWorldTest, StageZeroUsesRowZeroWithoutStageSettings)
{
    gStageNumber = 0;
    // A stale scroll mode, to show that row 0 still gets the defaults.
    gBgScrollMode = 1;
    LoadStage(DifficultyNormal, 0);
    EXPECT_EQ(gCameraCenterX, 2500.0);
    EXPECT_EQ(gCameraCenterY, 2500.0);
    EXPECT_EQ(gStageTimeLeft, 600);
    EXPECT_EQ(gBgScrollMode, 0) << "the defaults still apply";
    EXPECT_EQ(gBgmCurrent, -1);
    EXPECT_EQ(gPropCount, 0);
    EXPECT_DOUBLE_EQ(gFullMapZoneScale, 5.0);
}

// The table has rows 0..8: a byte beyond them must not reach a row, so the load is refused.
TEST_F(StageWorldTest, AStageNumberPastTheTableIsRefused)
{
    gStageNumber = 1;
    // Stage 1 is loaded first, so the refused loads have real state and music to leave untouched.
    LoadStage(DifficultyNormal, 0);
    for (int stage : {9, 200, 255}) {
        SCOPED_TRACE(stage);
        gStageNumber = uint8_t(stage);
        // Sentinels that a refused load must leave exactly as they were.
        gCameraCenterX = 123.0;
        gStageFrame = 77;
        gPropCount = 5;
        const SoundHandle music = gBgmCurrent;
        LoadStage(DifficultyNormal, 1);
        EXPECT_EQ(gCameraCenterX, 123.0);
        EXPECT_EQ(gStageFrame, 77);
        EXPECT_EQ(gPropCount, 5);
        EXPECT_EQ(gBgmCurrent, music);
        EXPECT_EQ(&CurrentStageInfo(), &gStageTable[0]) << "readers of the row get row 0";
        // A camera step with the out-of-range stage number still set. The test only needs it to
        // return, since readers of the row fall back to row 0.
        MoveCamera(1, 10.0, 10.0);
    }
}

class StageLoadWithoutDataTest : public StageWorldTest {
protected:
    // Runs with no data, so every image and sound load fails.
    bool UsesData() const override { return false; }
};

// Missing files give -1 handles; a far image that did not load counts as 0 pixels high.
TEST_F(StageLoadWithoutDataTest, MissingImagesAndMusicLeaveFailedHandlesAndADefinedScroll)
{
    gStageNumber = 8;
    LoadStage(DifficultyNormal, 1);
    EXPECT_EQ(gFarBgImage, -1);
    EXPECT_EQ(gFarBgMinScrollY, 580);
    EXPECT_EQ(gBgmCurrent, -1);
    for (ImageHandle image : gPropImages) EXPECT_EQ(image, -1);
    // Drawing and a camera step with failed (-1) image handles. Nothing is checked; the calls only
    // have to complete.
    KitClearScreen();
    KitSetClipRect(100, 20, 700, 580);
    DrawFarBackground();
    DrawNearBackground();
    DrawProps();
    MoveCamera(1, 3.0, 4.0);
}

} // namespace
