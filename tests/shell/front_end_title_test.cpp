// The front end on the stand-in data, driven through the frame loop with injected mouse moves and clicks:
// the title and its golden frame, the fades and the scene switches, the idle rule that starts the demo, the
// data check, quitting, the way back from a run and the start fade into the first stage.
#include "archive/archive.h"
#include "fx/effects.h"
#include "player/player.h"
#include "shell/shell.h"
#include "stage/stage.h"
#include "tests/shell/shell_test_support.h"
#include "units/units.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>

#ifdef VQ_GAME_DATA_DIR

namespace {

using shelltest::ReadBytes;
using shelltest::ShellTest;

// Title item i (1..5): its top-left corner and a point well inside its hover box.
constexpr int kItemX[6] = {0, 70, 80, 90, 100, 110};
constexpr int kItemY[6] = {0, 336, 372, 408, 444, 480};
int ItemPointX(int item) { return kItemX[item] + 20; }
int ItemPointY(int item) { return kItemY[item] + 12; }

// A fresh run of the front end: handles of an earlier kit session must not reach this one.
void ResetFrontEndState()
{
    gRequestedScene = SceneTitle;
    gFadeLevel = gFadeMode = gMenuDelayFrames = gMenuAnimFrames = 0;
    gTitleIdleFrames = 0;
    gIdlePrevMouseX = gIdlePrevMouseY = 0;
    gTitleHoverItem = 0;
    gTitleIntroFrames = gTitleLogoOffset = gTitleCreditOffset = gTitleCreditFrames = 0;
    gMenuEntryFrames = 0;
    gLoadoutPage = 1;
    gLoadoutSpinA = gLoadoutSpinB = 0.0;
    gTooltipOpen = 0;
    gTooltipSide = 1;
    gTooltipHeightFactor = 100;
    gTooltipFooter = 0;
    ClearTooltipLines();
    gBoostFrames = 0;
    gStoryMode = 0;
    gPlaybackMode = 0;
    gDemoIdleSeconds = 60;
    for (ImageHandle* h : {&gTitleImage, &gTitleLogoImage, &gTitleCreditImage, &gEnteringImage, &gMenuRayImage,
                           &gBlurBoxImage, &gGradationBarBlueImage, &gEndingPortraitImage})
        *h = -1;
    std::fill(std::begin(gYesNoImages), std::end(gYesNoImages), -1);
    std::fill(std::begin(gMouseGreenImages), std::end(gMouseGreenImages), -1);
    std::fill(std::begin(gTitlePerkImages), std::end(gTitlePerkImages), -1);
    std::fill(std::begin(gBlackDigitImages), std::end(gBlackDigitImages), 0);
    std::fill(std::begin(gSmallDigitImages), std::end(gSmallDigitImages), 0);
    std::fill(std::begin(gLargeDigitImages), std::end(gLargeDigitImages), 0);
    std::fill(std::begin(gCounterDigitImages), std::end(gCounterDigitImages), 0);
    std::fill(std::begin(gCounterBaseImages), std::end(gCounterBaseImages), 0);
    std::fill(std::begin(gScreenCaptureTiles), std::end(gScreenCaptureTiles), 0);
    gFpsLabelImage = gScreenCaptureImage = gCursorReticleImage = 0;
    gCursorLineImagesH[0] = gCursorLineImagesH[1] = gCursorLineImagesV[0] = gCursorLineImagesV[1] = 0;
    gChestModel = -1;
}

class FrontEndTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ResetFrontEndState();
    }

    // The archives of the stand-in data set beside the game, as the run command has them.
    static void UseArchives(std::initializer_list<const char*> archives)
    {
        for (const char* archive : archives)
            if (archive) std::filesystem::create_symlink(std::filesystem::path(VQ_GAME_DATA_DIR) / archive, archive);
        EnableArchiveLookup(1);
        SetArchiveExtension(kGameArchiveExtension);
        SetArchiveKeyString(kDefaultArchiveKeyString);
    }

    // Start-up as the game does it, with the mouse resting away from the items, then the 50-frame fade-in.
    void StartTitle()
    {
        UseArchives({"RES.vud", "UDT.vud", "PA090.vud"});
        MoveTo(700, 150);
        InitFrontEnd();
        Passes(50);
        ASSERT_EQ(gSceneId, SceneTitle);
        ASSERT_EQ(gFadeLevel, 0);
    }

    // One pass of the frame loop; true when the loop ends.
    bool Pass() { return RunFramePass() != 0; }

    void Passes(int n)
    {
        for (int i = 0; i < n; ++i) Pass();
    }

    static void MoveTo(int x, int y, int buttons = 0) { KitTestSetMouse(x, y, buttons); }

    // A press in one pass and the release in the next.
    void ClickAt(int x, int y, int button = 1)
    {
        MoveTo(x, y, button);
        Pass();
        MoveTo(x, y, 0);
    }

    void ClickItem(int item) { ClickAt(ItemPointX(item), ItemPointY(item)); }
};

// ---- the title ----------------------------------------------------------------------------------------------

TEST_F(FrontEndTest, TitleFrameMatchesItsGolden)
{
    // The title's sparkles and light beams draw from both generators and the sparkle pool: start them as a
    // fresh process has them, whatever ran before in this one.
    KitSetCRandState(1);
    const KitRandomState fresh{};
    KitSetRandomState(&fresh);
    ResetCoinsAndSparkles();
    StartTitle();
    // The scene's own frame alone, so that nothing of the loop (FPS meter, pacing) enters the picture.
    for (int i = 0; i < 40; ++i) {
        KitClearScreen();
        RunFrontEndFrame();
    }
    EXPECT_EQ(gTitleHoverItem, 0);
    KitTestSaveCanvasPng(vqtest::OutputPath("front_end_title.png").c_str());
    EXPECT_TRUE(vqtest::MatchesGoldenFrame("front_end", "title"));

    MoveTo(ItemPointX(1), ItemPointY(1));
    for (int i = 0; i < 12; ++i) {
        KitClearScreen();
        gMouseX = int16_t(ItemPointX(1));
        gMouseY = int16_t(ItemPointY(1));
        RunFrontEndFrame();
    }
    EXPECT_EQ(gTitleHoverItem, 1);
    KitTestSaveCanvasPng(vqtest::OutputPath("front_end_title_hover.png").c_str());
    EXPECT_TRUE(vqtest::MatchesGoldenFrame("front_end", "title_hover_game_start"));
}

TEST_F(FrontEndTest, HoverBoxIsStrictAtEveryEdge)
{
    StartTitle();
    const int x = kItemX[1], y = kItemY[1]; // GAME START, 184 wide
    const struct {
        int mx, my, hovered;
    } cases[] = {
        {x + 2, y + 10, 0},   {x + 3, y + 10, 1},   {x + 184, y + 10, 0}, {x + 183, y + 10, 1},
        {x + 50, y + 2, 0},   {x + 50, y + 3, 1},   {x + 50, y + 24, 0},  {x + 50, y + 23, 1},
    };
    for (const auto& c : cases) {
        MoveTo(700, 150);
        Pass();
        MoveTo(c.mx, c.my);
        Pass();
        EXPECT_EQ(gTitleHoverItem, c.hovered ? 1 : 0) << "mouse " << c.mx << ", " << c.my;
    }
}

TEST_F(FrontEndTest, HoveringOpensTheTooltipOneStepPerFrameUpToTen)
{
    StartTitle();
    MoveTo(ItemPointX(4), ItemPointY(4)); // SCORE, a two-line tip
    Passes(3);
    EXPECT_EQ(gTitleHoverItem, 4);
    EXPECT_EQ(gTooltipOpen, 3);
    EXPECT_EQ(gTooltipHeightFactor, 36) << "two lines";
    Passes(9);
    EXPECT_EQ(gTooltipOpen, 10);
    MoveTo(700, 150);
    Passes(2);
    EXPECT_EQ(gTitleHoverItem, 0);
    EXPECT_EQ(gTooltipOpen, 8) << "it closes one step a frame";
    Passes(8);
    EXPECT_EQ(gTooltipOpen, 0);
}

TEST_F(FrontEndTest, ClickWithNothingHoveredChangesNothing)
{
    StartTitle();
    ClickAt(600, 500);
    Passes(2);
    EXPECT_EQ(gSceneId, SceneTitle);
    EXPECT_EQ(gRequestedScene, SceneTitle);
    EXPECT_EQ(gFadeMode, 0);
    EXPECT_EQ(gFadeLevel, 0);
}

// ---- GAME START and its fades --------------------------------------------------------------------------------

TEST_F(FrontEndTest, GameStartFadesOutInThirtyFramesAndInInFifteen)
{
    StartTitle();
    MoveTo(ItemPointX(1), ItemPointY(1));
    Pass();
    ClickItem(1); // frame 1 of the fade-out
    EXPECT_EQ(gRequestedScene, SceneLoadout);
    EXPECT_EQ(gFadeMode, 1);
    EXPECT_EQ(gFadeLevel, 3) << "set to 1, then the frame's own step of 2";
    EXPECT_EQ(gLoadoutPage, 1);
    EXPECT_EQ(gStoryMode, 0);

    ClickItem(1); // a second click during the fade does nothing
    EXPECT_EQ(gFadeLevel, 5);
    Passes(27); // frame 29
    EXPECT_EQ(gSceneId, SceneTitle);
    EXPECT_EQ(gFadeLevel, 59);
    Pass(); // frame 30
    EXPECT_EQ(gSceneId, SceneLoadout);
    EXPECT_EQ(gFadeMode, 2);
    EXPECT_EQ(gMenuDelayFrames, 10);
    Passes(14);
    EXPECT_EQ(gFadeLevel, 4);
    Pass();
    EXPECT_EQ(gFadeLevel, 0);
}

TEST_F(FrontEndTest, RightPressDuringTheFadeOutStaysOnTheTitle)
{
    StartTitle();
    MoveTo(ItemPointX(1), ItemPointY(1));
    Pass();
    ClickItem(1);
    Passes(5);
    ClickAt(ItemPointX(1), ItemPointY(1), 2);
    EXPECT_EQ(gSceneId, SceneTitle);
    EXPECT_EQ(gRequestedScene, SceneTitle);
    EXPECT_EQ(gFadeMode, 2);
    EXPECT_EQ(gStoryMode, 0);
    Passes(40);
    EXPECT_EQ(gSceneId, SceneTitle);
    EXPECT_EQ(gFadeLevel, 0);
}

TEST_F(FrontEndTest, GameStartAndRightPressInOneFrameCancelAtOnce)
{
    StartTitle();
    MoveTo(ItemPointX(1), ItemPointY(1));
    Pass();
    ClickAt(ItemPointX(1), ItemPointY(1), 3);
    EXPECT_EQ(gRequestedScene, SceneTitle);
    EXPECT_EQ(gFadeMode, 2);
    Passes(35);
    EXPECT_EQ(gSceneId, SceneTitle);
}

TEST_F(FrontEndTest, StartItemReachesARunningStage)
{
    StartTitle();
    gPlayerCharacter = 2;
    MoveTo(ItemPointX(1), ItemPointY(1));
    Pass();
    ClickItem(1);
    Passes(29);
    ASSERT_EQ(gSceneId, SceneLoadout);
    Passes(15);
    ClickAt(650, 540); // "決定"
    ASSERT_EQ(gLoadoutPage, 2);
    MoveTo(600, 260);
    Passes(21); // the mode panels grow; then the story panel, and normal on the confirmation page
    ClickAt(600, 260);
    MoveTo(400, 286);
    Passes(19);
    ClickAt(400, 286);
    ASSERT_EQ(gSceneId, SceneStartFade);
    Passes(30); // the capture fades for 30 frames
    EXPECT_EQ(gSceneId, SceneStartFade);
    Pass();
    EXPECT_EQ(gSceneId, SceneInGame);
    EXPECT_EQ(gStageNumber, 1);
    EXPECT_EQ(gPlaybackMode, 0);
    EXPECT_EQ(ReadBytes("setting.ini").at(kSettingsCharacter), 2) << "the loadout is saved as the run starts";
    Passes(5);
    EXPECT_EQ(gSceneId, SceneInGame);

    // The run holds none of the title's and the loadout's pictures; the way back loads them again, and the
    // loadout shows them on a second visit.
    int w = 0, h = 0;
    for (ImageHandle image : {gTitleImage, gTitleLogoImage, gLoadoutBackdropImage, gCharacterPortraitImages[2],
                              gShieldPictureImages[0], gShieldNameImages[5], gStageNumberImages[1]})
        EXPECT_EQ(KitGetImageSize(image, &w, &h), -1) << "released while the run plays";
    ReturnToTitle(SceneInGame);
    ClickAt(400, 300, 2); // no replay saved
    for (int i = 0; i < 60 && gSceneId != SceneTitle; ++i) Pass();
    ASSERT_EQ(gSceneId, SceneTitle);
    for (ImageHandle image : {gTitleImage, gTitleLogoImage, gLoadoutBackdropImage, gCharacterPortraitImages[2],
                              gShieldPictureImages[0], gShieldNameImages[5], gStageNumberImages[1]})
        EXPECT_EQ(KitGetImageSize(image, &w, &h), 0) << "loaded again for the title";
    Passes(40);
    MoveTo(ItemPointX(1), ItemPointY(1));
    Pass();
    ClickItem(1);
    Passes(29);
    EXPECT_EQ(gSceneId, SceneLoadout);
}

// ---- the immediate switches ------------------------------------------------------------------------------------

struct ImmediateCase {
    const char* name;
    int item;
    uint8_t scene;
};

void PrintTo(const ImmediateCase& c, std::ostream* os) { *os << c.name; }

class ImmediateSwitchTest : public FrontEndTest, public ::testing::WithParamInterface<ImmediateCase> {};

TEST_P(ImmediateSwitchTest, SwitchesAtOnceAndCrossFadesOutOfTheTitle)
{
    const ImmediateCase& c = GetParam();
    StartTitle();
    gRecordsPage = 3;
    MoveTo(ItemPointX(c.item), ItemPointY(c.item));
    Pass();
    ClickItem(c.item);
    EXPECT_EQ(gSceneId, c.scene);
    EXPECT_EQ(gRequestedScene, SceneTitle);
    EXPECT_EQ(gFadeLevel, 0) << "no fade: the new scene draws its own cross-fade";
    if (c.scene == SceneRecords) {
        EXPECT_EQ(gRecordsPage, 1);
    }
    Passes(30);
    EXPECT_EQ(gSceneId, c.scene);
    if (c.scene != SceneConfig) {
        EXPECT_EQ(gMenuEntryFrames, 26);
    }
    if (c.scene == SceneConfig) {
        // The config screen's first right press only brings the mouse to its back button.
        ClickAt(400, 300, 2);
        EXPECT_EQ(gSceneId, SceneConfig);
        MoveTo(400, 566);
        Pass();
    }
    ClickAt(400, 566, 2);
    // The replay list and the records screen fade their captured frame out over 20 frames first.
    if (c.scene != SceneConfig) Passes(20);
    EXPECT_EQ(gSceneId, SceneTitle) << "a right click leads back";
}

const ImmediateCase kImmediateCases[] = {
    {"replay", 2, SceneReplayList},
    {"config", 3, SceneConfig},
    {"score", 4, SceneRecords},
};

INSTANTIATE_TEST_SUITE_P(Items, ImmediateSwitchTest, ::testing::ValuesIn(kImmediateCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(FrontEndTest, CrossFadeNeverWrapsItsAlpha)
{
    StartTitle();
    KitClearScreen();
    const uint64_t blank = KitTestHashCanvas();
    DrawTitleItemsFading(122 - 5 * 25); // -3 on the last cross-fade frame
    EXPECT_EQ(KitTestHashCanvas(), blank) << "a negative alpha draws nothing, it does not wrap to 253";
    DrawTitleItemsFading(122);
    EXPECT_NE(KitTestHashCanvas(), blank);
}

TEST_F(FrontEndTest, SceneWithoutAFrameStillSwitchesAtLevelSixty)
{
    StartTitle();
    gSceneId = 137;
    gRequestedScene = SceneTitle;
    gFadeMode = 1;
    gFadeLevel = 50;
    Passes(4);
    EXPECT_EQ(gSceneId, 137);
    Pass();
    EXPECT_EQ(gSceneId, SceneTitle);
    EXPECT_EQ(gFadeMode, 2);
}

TEST_F(FrontEndTest, QuitPostsTheQuitAndTheLoopEnds)
{
    StartTitle();
    MoveTo(ItemPointX(5), ItemPointY(5));
    EXPECT_FALSE(Pass());
    EXPECT_EQ(gTitleHoverItem, 5);
    MoveTo(ItemPointX(5), ItemPointY(5), 1);
    EXPECT_TRUE(Pass()) << "the loop ends at the message pump of the QUIT frame";
}

// ---- fades ---------------------------------------------------------------------------------------------------

TEST(StepScreenFadeTest, EachModeMovesTheLevelByItsStep)
{
    const struct {
        uint8_t mode, level, expected;
    } cases[] = {
        {0, 50, 49}, {0, 0, 0},  {1, 1, 3},   {1, 59, 60},    {1, 60, 60},  {2, 60, 56},
        {2, 3, 0},   {3, 120, 125}, {3, 253, 2}, // the in-game fade-out's byte wraps
        {7, 30, 30}, // an unknown mode leaves the level
    };
    for (const auto& c : cases) {
        gFadeMode = c.mode;
        gFadeLevel = c.level;
        gMenuDelayFrames = 2;
        StepScreenFade();
        EXPECT_EQ(gFadeLevel, c.expected) << "mode " << int(c.mode) << " from " << int(c.level);
        EXPECT_EQ(gMenuDelayFrames, 1);
    }
    gMenuDelayFrames = 0;
    StepScreenFade();
    EXPECT_EQ(gMenuDelayFrames, 0);
}

// ---- the demo's idle rule ------------------------------------------------------------------------------------

class DemoIdleTest : public FrontEndTest, public ::testing::WithParamInterface<int> {};

// With the last movement counted as the first idle frame, the notice shows in frame 3601 and the demo starts in
// frame 3602; the frames before are left to the count itself.
TEST_P(DemoIdleTest, DemoStartsAfterTheSetTimeAndNotBefore)
{
    StartTitle();
    gDemoIdleSeconds = int8_t(GetParam());
    MoveTo(650, 160);
    Pass();
    EXPECT_EQ(gTitleIdleFrames, 1);
    gTitleIdleFrames = 3595;
    Passes(5);
    EXPECT_EQ(gTitleIdleFrames, 3600);
    Pass();
    EXPECT_EQ(gTitleIdleFrames, 9999) << "frame 3601: the notice";
    Pass();
    EXPECT_EQ(gTitleIdleFrames, 0) << "frame 3602: the demo starts";
}

INSTANTIATE_TEST_SUITE_P(Seconds, DemoIdleTest, ::testing::Values(60, -60));

TEST_F(FrontEndTest, MovementOrHeldButtonKeepsTheIdleCountDown)
{
    StartTitle();
    gTitleIdleFrames = 3599;
    MoveTo(651, 150);
    Pass();
    EXPECT_EQ(gTitleIdleFrames, 1);
    gTitleIdleFrames = 3599;
    MoveTo(651, 150, 2);
    Passes(3);
    EXPECT_EQ(gTitleIdleFrames, 1) << "a held button counts as activity every frame";
}

TEST_F(FrontEndTest, PendingDemoCannotBeStoppedByAClick)
{
    StartTitle();
    gTitleIdleFrames = 3600;
    Pass();
    ASSERT_EQ(gTitleIdleFrames, 9999);
    ClickAt(ItemPointX(1), ItemPointY(1));
    EXPECT_EQ(gTitleIdleFrames, 0) << "the demo started; a reset by the click would have counted 1";
    EXPECT_EQ(gRequestedScene, SceneTitle) << "the click reached no item";
}

TEST_F(FrontEndTest, IdleCountRisesOnlyOnTheTitle)
{
    StartTitle();
    gSceneId = 141;
    gTitleIdleFrames = 100;
    Passes(3);
    EXPECT_EQ(gTitleIdleFrames, 100);
    MoveTo(300, 100);
    Pass();
    EXPECT_EQ(gTitleIdleFrames, 0);
}

TEST_F(FrontEndTest, HandEditedShortIdleTimeStillWaitsFourSeconds)
{
    shelltest::WriteBytes(kSettingsFileName, shelltest::Fixture("settings_default.bin"));
    auto settings = ReadBytes(kSettingsFileName);
    settings.at(kSettingsDemoIdleSeconds) = 1;
    shelltest::WriteBytes(kSettingsFileName, settings);
    StartTitle(); // 50 frames already idle
    EXPECT_EQ(gDemoIdleSeconds, 4);
    Passes(190); // frame 240 since start-up
    EXPECT_EQ(gTitleIdleFrames, 240);
    Pass();
    EXPECT_EQ(gTitleIdleFrames, 9999);
}

// ---- the data check ------------------------------------------------------------------------------------------

struct DataCheckCase {
    const char* name;
    bool res, udt, pa090;
    bool plainTitle;       // a title picture outside the archive
    const char* expected;  // the message shown first ("" for none)
    const char* notShown;  // a message that must not be shown
};

void PrintTo(const DataCheckCase& c, std::ostream* os) { *os << c.name; }

class DataCheckTest : public FrontEndTest, public ::testing::WithParamInterface<DataCheckCase> {};

TEST_P(DataCheckTest, MissingImageShowsItsMessageAndQuits)
{
    const DataCheckCase& c = GetParam();
    if (c.plainTitle) {
        std::filesystem::create_directories("RES/gra/logo");
        ASSERT_EQ(KitSaveScreenshot(0, 0, 800, 600, "RES/gra/logo/TITLE.bmp", 0, 80, 1, -1), 0);
    }
    UseArchives({c.res ? "RES.vud" : nullptr, c.udt ? "UDT.vud" : nullptr, c.pa090 ? "PA090.vud" : nullptr});
    ::testing::internal::CaptureStderr();
    InitFrontEnd();
    const std::string log = ::testing::internal::GetCapturedStderr();
    const std::string caption = "[\xe3\x83\x87\xe3\x83\xbc\xe3\x82\xbf\xe3\x83\xad\xe3\x83\xbc\xe3\x83\x89\xe5\xa4\xb1"
                                "\xe6\x95\x97]"; // データロード失敗
    if (*c.expected == 0) {
        EXPECT_EQ(log.find(caption), std::string::npos) << log;
        EXPECT_FALSE(Pass());
        return;
    }
    EXPECT_NE(log.find(caption + " " + c.expected), std::string::npos) << log;
    if (*c.notShown) {
        EXPECT_EQ(log.find(c.notShown), std::string::npos) << log;
    }
    EXPECT_EQ(gSceneId, SceneTitle) << "loading goes on to the end";
    EXPECT_TRUE(Pass()) << "the loop ends at its first message pump";
}

const DataCheckCase kDataCheckCases[] = {
    {"complete", true, true, true, false, "", ""},
    {"no_res_archive", false, true, true, false,
     "RES.vud\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab\xe3\x81\x8c\xe7\xa0\xb4\xe6\x90\x8d", ""},
    {"no_marker", false, true, true, true,
     "vud\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab\xe3\x81\x8c\xe4\xb8\x8d\xe6\xad\xa3",
     "RES.vud\xe3\x83\x95\xe3\x82\xa1\xe3\x82\xa4\xe3\x83\xab"},
    {"no_edition_patch", true, true, false, false,
     "\xe8\xa3\xbd\xe5\x93\x81\xe7\x89\x88\xe7\x94\xa8\xe3\x81\xae\xe3\x83\x91\xe3\x83\x83\xe3\x83\x81", ""},
    {"no_patch", true, false, true, false,
     "\xe3\x83\x91\xe3\x83\x83\xe3\x83\x81\xe3\x81\x8c\xe6\xad\xa3\xe3\x81\x97\xe3\x81\x8f",
     "\xe8\xa3\xbd\xe5\x93\x81\xe7\x89\x88"},
};

INSTANTIATE_TEST_SUITE_P(Archives, DataCheckTest, ::testing::ValuesIn(kDataCheckCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(FrontEndTest, KeyThatDoesNotFitTheDataIsNamedInsteadOfDamage)
{
    UseArchives({"RES.vud", "UDT.vud", "PA090.vud"});
    SetArchiveKeyString("NotTheKeyOfThisData");
    ::testing::internal::CaptureStderr();
    InitFrontEnd();
    const std::string log = ::testing::internal::GetCapturedStderr();
    SetArchiveKeyString(kDefaultArchiveKeyString);
    // Each archive is named once by the reader; the player is told once where the key is set.
    const std::string where = "does not fit it.\nThe key is read from the first line of archive_key.txt";
    size_t told = 0;
    for (size_t at = log.find(where); at != std::string::npos; at = log.find(where, at + 1)) ++told;
    EXPECT_EQ(told, 2u) << "once on stderr and once in the box, not once per data check: " << log;
    for (const char* archive : {"RES.vud", "UDT.vud", "PA090.vud"})
        EXPECT_NE(log.find(std::string(archive) + " looks whole, but the archive key in use does not fit it"),
                  std::string::npos) << log;
    for (const char* blame : {"\xe7\xa0\xb4\xe6\x90\x8d", "\xe4\xb8\x8d\xe6\xad\xa3", "\xe3\x83\x91\xe3\x83\x83\xe3\x83\x81"})
        EXPECT_EQ(log.find(blame), std::string::npos) << "no box blames damaged data or a patch: " << log;
    EXPECT_TRUE(Pass()) << "the start stops";
}

// ---- leaving and starting runs ----------------------------------------------------------------------------------

struct ReturnCase {
    const char* name;
    int fromScene;
    uint8_t playback;
    uint8_t expectedScene;
};

void PrintTo(const ReturnCase& c, std::ostream* os) { *os << c.name; }

class ReturnToTitleTest : public FrontEndTest, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(ReturnToTitleTest, RoutesByTheSceneThatRanTheRun)
{
    const ReturnCase& c = GetParam();
    StartTitle();
    const ImageHandle oldTitle = gTitleImage;
    gSceneId = uint8_t(c.fromScene);
    gRequestedScene = SceneLoadout;
    gPlaybackMode = c.playback;
    gPlayerCharacter = 0; // a replay's loadout; the file holds the player's own
    const uint8_t ownCharacter = ReadBytes(kSettingsFileName).at(kSettingsCharacter);
    gBgmCurrent = KitLoadSound("RES\\se\\OK.wav");
    ReturnToTitle(c.fromScene);
    EXPECT_EQ(gSceneId, c.expectedScene);
    EXPECT_EQ(gFadeMode, 2);
    EXPECT_EQ(gFadeLevel, 50);
    EXPECT_EQ(gBgmCurrent, 0);
    if (c.expectedScene == SceneTitle) {
        EXPECT_EQ(gRequestedScene, SceneTitle);
    }
    if (c.fromScene == SceneReplay) {
        EXPECT_EQ(gPlayerCharacter, ownCharacter);
    }
    int w = 0, h = 0;
    EXPECT_EQ(KitGetImageSize(oldTitle, &w, &h), -1) << "every image of the run was deleted";
    EXPECT_EQ(KitGetImageSize(gTitleImage, &w, &h), 0);
    if (c.expectedScene == SceneAskSaveReplay) return; // that scene fades on to the title by itself
    Passes(13);
    EXPECT_EQ(gFadeLevel, 0) << "the front end fades in from black, 4 levels a frame";
}

const ReturnCase kReturnCases[] = {
    {"played_run", SceneInGame, 0, SceneAskSaveReplay},
    {"demo", SceneReplay, 1, SceneTitle},
    {"replay", SceneReplay, 0, SceneReplayList},
    {"any_other_scene", SceneStageClear, 0, SceneTitle},
};

INSTANTIATE_TEST_SUITE_P(Scenes, ReturnToTitleTest, ::testing::ValuesIn(kReturnCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(FrontEndTest, AfterAPlayedRunTheTitleComesBack)
{
    StartTitle();
    gSceneId = SceneInGame;
    ReturnToTitle(SceneInGame);
    Passes(3);
    EXPECT_EQ(gSceneId, SceneAskSaveReplay) << "the run's replay is offered first";
    ClickAt(400, 300, 2); // a right click answers no
    for (int i = 0; i < 60 && gSceneId != SceneTitle; ++i) Pass();
    EXPECT_EQ(gSceneId, SceneTitle);
}

TEST_F(FrontEndTest, FailedReplayLoadLeavesForTheReplayList)
{
    StartTitle();
    gDifficultyCode = DifficultyNormal;
    StartStageOrReplay(1, 3);
    EXPECT_EQ(gSceneId, SceneReplayList) << "no replay stream: nothing to play the next stage with";
    EXPECT_EQ(gFadeLevel, 50);
}

} // namespace

#endif
