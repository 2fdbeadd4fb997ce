// The mode screens driven through the frame loop: the practice locks, the two lists, every way to a run start
// with its stage and difficulty, the survival page, and the in-game caption and mode label.
#include "tests/shell/menu_screen_test_support.h"

#include "tests/kit/text_test_util.h"
#include "tests/support/draw_records.h"

#include <climits>
#include <cstring>
#include <string>

#ifdef VQ_GAME_DATA_DIR

namespace {

using shelltest::ReadBytes;

// Points inside the panels once the page has entered (20 frames), with both lists closed.
constexpr int kPanelX = 600;
constexpr int kStoryY = 260;           // story panel 240..282
constexpr int kPracticeHeaderY = 305;  // practice panel from 290
constexpr int kSurvivalHeaderY = 355;  // survival panel from 342
// With the practice list open: row i at y 250 + 40 (i - 1); the survival panel from 540.
int PracticeRowY(int row) { return 250 + 40 * (row - 1); }
// With the practice list open, the survival panel moves down to 540. The header is clicked 15 px
// inside it, as with the closed lists (305 is 15 below 290).
constexpr int kSurvivalHeaderYWithPracticeOpen = 555;
// With the survival list open: its one row at 386..416.
constexpr int kSurvivalRowY = 400;

// The difficulty rows of a fully open confirmation page: frame (200, 70), 400 wide; row i at y 232 + 84 i.
constexpr int kDifficultyX = 400;
// The 30 px lift puts the point above the row's nominal y. Indexes 0 to 3 give y 202, 286, 370 and
// 454.
int DifficultyRowY(int index) { return 232 + 84 * index - 30; }

// Fixture for the mode screens. Every test starts on loadout page 2 with the page fully entered,
// so the fixed points above are only valid after this SetUp.
class ModeScreenTest : public menutest::MenuScreenTest {
protected:
    // The mouse rests at (600, 300) for 20 passes so that the page's entry count reaches 20, the
    // state these coordinates assume. A failed assertion here stops the test before its body runs.
    void SetUp() override
    {
        MenuScreenTest::SetUp();
        gSceneId = SceneLoadout;
        gRequestedScene = SceneLoadout;
        gLoadoutPage = 2;
        ResetModeScreens();
        MoveTo(kPanelX, 300);
        Passes(20);
        ASSERT_EQ(gModeEntryFrames, 20);
    }

    // Opens a list by its header and waits until it is fully open.
    void OpenList(int headerY)
    {
        // ClickAt gives one rest pass and one press pass. The ten passes after it let the list's
        // open count reach 10, which the practice test checks.
        ClickAt(kPanelX, headerY);
        Passes(10);
    }

    // A choice is clicked and the confirmation page runs until it stands.
    void ChooseAndWait(int x, int y)
    {
        // The choice is taken on the press pass, so the confirmation page already counts 1 before
        // the release. Nineteen more passes bring it to 20, where it stands still.
        ClickAt(x, y);
        ASSERT_EQ(gConfirmFrames, 1);
        Passes(19);
        ASSERT_EQ(gConfirmFrames, 20);
    }
};

// A row can be hovered only while it is at most one above the progress. At progress 2, rows 1 to 3
// report themselves and rows 4 to 7 report 0.
TEST_F(ModeScreenTest, PracticeRowsAboveTheStoryProgressAreLocked)
{
    OpenList(kPracticeHeaderY);
    ASSERT_EQ(gPracticeListFrames, 10);
    // Each row is hovered for one pass so that the hover found at the end of that frame can be
    // read.
    for (int progress = 0; progress <= 6; ++progress) {
        gStoryProgress = int8_t(progress);
        for (int row = 1; row <= 7; ++row) {
            MoveTo(kPanelX, PracticeRowY(row));
            Pass();
            const bool open = row <= progress + 1;
            EXPECT_EQ(gModeHoverItem, open ? row : 0) << "progress " << progress << ", row " << row;
        }
    }
    gStoryProgress = 0;
    // At progress 0 only row 1 is open, so clicking row 2 must leave the confirmation count at 0.
    ClickAt(kPanelX, PracticeRowY(2));
    EXPECT_EQ(gConfirmFrames, 0) << "a locked row cannot be chosen";
}

// Shows that the two lists are exclusive and that gLastListToggled records which list moved last
// (1 practice, 2 survival). It also shows that right presses undo one level at a time.
TEST_F(ModeScreenTest, OpeningOneListClosesTheOtherAndRightPressesCloseThenGoBack)
{
    OpenList(kPracticeHeaderY);
    EXPECT_EQ(gPracticeListOpen, 1);
    EXPECT_EQ(gLastListToggled, 1);
    OpenList(kSurvivalHeaderYWithPracticeOpen);
    EXPECT_EQ(gSurvivalListOpen, 1);
    EXPECT_EQ(gPracticeListOpen, 0);
    EXPECT_EQ(gLastListToggled, 2);
    EXPECT_EQ(gPracticeListFrames, 0);
    OpenList(kPracticeHeaderY);
    EXPECT_EQ(gPracticeListOpen, 1);
    EXPECT_EQ(gSurvivalListOpen, 0) << "and the other way round";
    OpenList(kSurvivalHeaderYWithPracticeOpen);

    // Button 2 is the right button. The first right press only closes the open survival list. The
    // second, with nothing open, goes back to page 1.
    ClickAt(kPanelX, 300, 2);
    EXPECT_EQ(gSurvivalListOpen, 0) << "the open list closes first";
    EXPECT_EQ(gLoadoutPage, 2);
    ClickAt(kPanelX, 300, 2);
    EXPECT_EQ(gLoadoutPage, 1) << "with no list open, back to the loadout";
}

// One way to a run start. A story case clicks the story panel, a practice case clicks the given
// practice row, then one difficulty row is clicked. The remaining fields are what the run must
// start with.
struct StartCase {
    const char* name;
    bool practice;
    int row;          // practice row
    int difficulty;   // index 0..3
    uint8_t stage;
    uint8_t story;
    uint8_t code;
    double bulletBonus;
};

// Lets gtest print a case by its name in failure messages instead of as raw bytes.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartPathTest : public ModeScreenTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartPathTest, DifficultyRowStartsTheRun)
{
    const StartCase& c = GetParam();
    // Progress 6 unlocks all seven practice rows, so row 7 can be chosen. The score of 555 lets
    // the test see the reset.
    gStoryProgress = 6;
    gScore[0] = 555;
    if (c.practice) {
        OpenList(kPracticeHeaderY);
        ChooseAndWait(kPanelX, PracticeRowY(c.row));
    } else {
        ChooseAndWait(kPanelX, kStoryY);
    }
    // Kept so the test can tell that the start took a fresh screen capture rather than reusing the
    // old handle.
    const ImageHandle oldCapture = gScreenCaptureImage;
    ClickAt(kDifficultyX, DifficultyRowY(c.difficulty));
    EXPECT_EQ(gSceneId, SceneStartFade);
    EXPECT_EQ(gStageNumber, c.stage);
    EXPECT_EQ(gStoryMode, c.story);
    EXPECT_EQ(gSurvivalMode, 0);
    EXPECT_EQ(gDifficultyCode, c.code);
    EXPECT_DOUBLE_EQ(gBulletSpeedBonus, c.bulletBonus);
    EXPECT_EQ(gScore[0], 0) << "the scores are reset";
    EXPECT_GT(gScreenCaptureImage, 0);
    EXPECT_NE(gScreenCaptureImage, oldCapture) << "a new capture";
    EXPECT_EQ(gMenuAnimFrames, 0) << "the start fade counts from 0";
}

// Story cases always start stage 1 with story mode on. A practice case starts the stage of its row
// with story mode off. The codes are the ones the caption test maps to EASY (117), NORMAL (33),
// HARD (68) and REGULUS (3). Hard and very hard share the 14.6 bullet bonus.
const StartCase kStartCases[] = {
    {"story_easy", false, 0, 0, 1, 1, 117, 8.1},
    {"story_normal", false, 0, 1, 1, 1, 33, 8.6},
    {"story_hard", false, 0, 2, 1, 1, 68, 14.6},
    {"story_very_hard", false, 0, 3, 1, 1, 3, 14.6},
    {"practice_3_normal", true, 3, 1, 3, 0, 33, 8.6},
    {"practice_7_hard", true, 7, 2, 7, 0, 68, 14.6},
};

// The generator names each instance after its case, for example
// Paths/StartPathTest.DifficultyRowStartsTheRun/story_easy.
INSTANTIATE_TEST_SUITE_P(Paths, StartPathTest, ::testing::ValuesIn(kStartCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The press lands while the difficulty list is still fading in. Eight passes after the
// click-and-press the count is 9, one short of the first frame on which a row can be picked.
TEST_F(ModeScreenTest, PressWhileTheListFadesInAlreadyStarts)
{
    ClickAt(kPanelX, kStoryY);
    Passes(8);
    ASSERT_EQ(gConfirmFrames, 9);
    EXPECT_EQ(PickDifficulty(400, 196, 9), -1) << "nothing before t 10";
    // At t 10 the mouse is held at the frame's centre (500) and 5/10 of the way from the click to y 324,
    // which is on the first row of a frame whose top is halfway from 240 to 70.
    MoveTo(kPanelX, kStoryY, 1);
    // The held button registers on the tenth confirmation frame. The difficulty code 117 is the
    // first row's, as in story_easy.
    Pass();
    EXPECT_EQ(gSceneId, SceneStartFade);
    EXPECT_EQ(gDifficultyCode, 117);
}

// A right press on the confirmation page closes only that page. The loadout scene and page 2 stay.
TEST_F(ModeScreenTest, RightPressClosesTheConfirmationPage)
{
    ChooseAndWait(kPanelX, kStoryY);
    ClickAt(kDifficultyX, 560, 2);
    EXPECT_EQ(gConfirmFrames, 0);
    EXPECT_EQ(gSceneId, SceneLoadout);
    EXPECT_EQ(gLoadoutPage, 2);
}

// Survival ignores the chosen difficulty: choosing its one row already sets survival mode and code
// 68 while the scene is still the loadout. The run then starts on stage 8.
TEST_F(ModeScreenTest, SurvivalIsHardOnStageEightAndCountsTheAttemptFirst)
{
    gPlayerCharacter = 2;
    gSurvivalAttempts[2] = 4;
    OpenList(kSurvivalHeaderY);
    MoveTo(kPanelX, kSurvivalRowY);
    Pass();
    EXPECT_EQ(gModeHoverItem, 1);
    MoveTo(kPanelX, kSurvivalRowY + 40);
    Pass();
    EXPECT_EQ(gModeHoverItem, 0) << "one survival stage only";

    ChooseAndWait(kPanelX, kSurvivalRowY);
    EXPECT_EQ(gSurvivalMode, 1);
    EXPECT_EQ(gDifficultyCode, 68);
    EXPECT_EQ(gSceneId, SceneLoadout);
    // The click at (400, 359) on the survival page starts the run. The attempt count rises from 4
    // to 5 before the start fade.
    ClickAt(400, 359);
    EXPECT_EQ(gSurvivalAttempts[2], 5);
    // Character 2's attempt count sits two 32-bit values past kScoreSurvivalAttempts, hence the
    // +8.
    EXPECT_EQ(shelltest::Le32At(ReadBytes("VOrivur.dat"), kScoreSurvivalAttempts + 8), 5)
        << "the attempt is in the score file before the run";
    EXPECT_EQ(gSceneId, SceneStartFade);
    EXPECT_EQ(gStageNumber, 8);
    EXPECT_EQ(gSurvivalMode, 1);
    EXPECT_EQ(gDifficultyCode, 68);
    EXPECT_DOUBLE_EQ(gBulletSpeedBonus, 14.6);
}

// A plain test with no fixture, so it clears character 1's three records itself at the end. The
// score 12345 appears as "   123450", nine characters wide. The score 300000000 gives ten digits,
// wider than that padding.
TEST(SurvivalResultTest, RowsShowDashesShotDownFailedAndWideScores)
{
    struct Case {
        int32_t score, player, target;
        const char* expected[3];
    } cases[] = {
        {0, 5000, 20, {"----", "----", "----"}},
        {12345, 0, -5, {"   123450", "\x8c\x82\x92\xc4", "\x8e\xb8\x94s"}},
        {300000000, 456700, 10000, {"3000000000", " 45.67\x81\x93", "100.00\x81\x93"}},
    };
    for (const Case& c : cases) {
        gSurvivalScore[1] = c.score;
        gSurvivalPlayerLife[1] = c.player;
        gSurvivalTargetLife[1] = c.target;
        // Each of the three rows is written into its own kSurvivalResultTextBytes buffer: score,
        // player life, target life.
        char text[3][kSurvivalResultTextBytes];
        FormatSurvivalResults(1, text);
        for (int i = 0; i < 3; ++i) EXPECT_STREQ(text[i], c.expected[i]) << "score " << c.score << " row " << i;
    }
    gSurvivalScore[1] = gSurvivalPlayerLife[1] = gSurvivalTargetLife[1] = 0;
}

TEST_F(ModeScreenTest, DifficultyTooltipAddsTheAttemptsInStoryMode)
{
    gStoryAttempts[1][0] = 42;
    gPlayerCharacter = 1;
    gStoryMode = 0;
    SetDifficultyTooltip(0);
    EXPECT_EQ(gTooltipHeightFactor, 24 + 12 * 3);
    SetDifficultyTooltip(1);
    EXPECT_EQ(gTooltipHeightFactor, 24 + 12 * 1);
    gStoryMode = 1;
    SetDifficultyTooltip(3);
    EXPECT_EQ(gTooltipHeightFactor, 24 + 12 * 4) << "three lines, an empty one and the count";
    SetDifficultyTooltip(0);
    EXPECT_NE(std::strstr(gTooltipLines[5].text, "42"), nullptr);
}

// Each known code sets a caption, a colour and half the caption's width as measured with the
// default font.
TEST_F(ModeScreenTest, CaptionFollowsTheCodeAndUnknownCodesKeepIt)
{
    const struct {
        uint8_t code;
        const char* caption;
        int r, g, b;
    } rows[] = {{117, "EASY", 170, 170, 255}, {33, "NORMAL", 170, 255, 170}, {68, "HARD", 255, 51, 51},
                {3, "REGULUS", 255, 238, 51}};
    for (const auto& row : rows) {
        gDifficultyCode = row.code;
        SetDifficultyCaption();
        EXPECT_STREQ(gDifficultyCaption, row.caption);
        EXPECT_EQ(gDifficultyCaptionColour, KitPackColor(row.r, row.g, row.b));
        EXPECT_EQ(gDifficultyCaptionHalfWidth, KitGetTextWidth(row.caption, 6, kKitDefaultFont) / 2);
    }
    // Code 50 is unknown, so the caption keeps "REGULUS" from the last row set. The same call
    // still loads the mouse pictures again.
    gDifficultyCode = 50;
    SetDifficultyCaption();
    EXPECT_STREQ(gDifficultyCaption, "REGULUS");
    EXPECT_GT(gMouseGreenImages[0], 0) << "the mouse pictures are loaded again";
}

// Lit pixels of the canvas in a box.
int LitPixels(int x1, int y1, int x2, int y2)
{
    // Counts the pixels in [x1, x2) by [y1, y2) whose colour bits are not all zero. Any colour at
    // all counts, so the area must have been cleared to black first.
    const uint32_t* canvas = KitTestGetCanvas();
    int lit = 0;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) lit += (canvas[y * kKitScreenWidth + x] & 0xFFFFFF) != 0;
    return lit;
}

// The prefix region runs from 556 less the half width to 4 px short of where the caption starts.
// The caption's own region is checked separately and must always have ink.
TEST_F(ModeScreenTest, ModeLabelOnlyOutsideTheStory)
{
    gDifficultyCode = 33;
    SetDifficultyCaption();
    const int labelX = 556 - gDifficultyCaptionHalfWidth;
    const struct {
        uint8_t story;
        int32_t survival;
        bool label;
    } cases[] = {{1, 0, false}, {0, 0, true}, {0, 1, true}};
    for (const auto& c : cases) {
        gStoryMode = c.story;
        gSurvivalMode = c.survival;
        KitClearScreen();
        DrawModeLabel();
        EXPECT_EQ(LitPixels(labelX, 583, 676 - gDifficultyCaptionHalfWidth - 4, 600) > 0, c.label)
            << "story " << int(c.story) << " survival " << c.survival;
        EXPECT_GT(LitPixels(676 - gDifficultyCaptionHalfWidth, 583, 800, 600), 0) << "the caption always";
    }
    gStoryMode = 0;
}

// The columns a recorded text's ink covers, drawn again alone on a black screen without a clip.
struct InkSpan {
    int x1 = INT_MAX, x2 = INT_MIN; // x2 exclusive
};
// Overwrites the whole canvas, clip and blend mode, then redraws the text in white. The scan
// begins 8 rows above the text's y so that ink rising above its anchor is caught.
InkSpan InkOf(const KitDrawRecord& r)
{
    KitSetClipRect(0, 0, kKitScreenWidth, kKitScreenHeight);
    KitSetDrawBlendMode(BlendModeNone, 0);
    KitDrawBox(0, 0, kKitScreenWidth, kKitScreenHeight, 0, 1);
    KitDrawScaledText(r.x, r.y, r.scaleX, r.scaleY, r.text.c_str(), 0xFFFFFF, r.image);
    const uint32_t* canvas = KitTestGetCanvas();
    InkSpan ink;
    for (int y = std::max(0, r.y - 8); y < kKitScreenHeight; ++y)
        for (int x = 0; x < kKitScreenWidth; ++x)
            if (canvas[y * kKitScreenWidth + x] & 0xFFFFFFu) {
                ink.x1 = std::min(ink.x1, x);
                ink.x2 = std::max(ink.x2, x + 1);
            }
    return ink;
}

// The frame-rate meter's figure starts with its tens digit at x 702; the mode caption before it is written from
// 676 less its half width and the mode's prefix from 556 less the same. Each keeps its place and scale, and each
// ends at least 2 px before the next begins; a caption that has the room keeps its width.
constexpr int kMeterLeft = 702;
constexpr int kLabelGap = 2;

// Takes the last text record matching the caption and the last matching either prefix. A story run
// draws no prefix, so the prefix checks are skipped.
void ExpectLabelClearOfTheMeter(const std::vector<KitDrawRecord>& draws, const std::string& what)
{
    const int half = gDifficultyCaptionHalfWidth;
    const KitDrawRecord* caption = nullptr;
    const KitDrawRecord* prefix = nullptr;
    for (const KitDrawRecord& r : draws) {
        if (r.kind != 'T') continue;
        if (r.text == gDifficultyCaption) caption = &r;
        if (r.text == "SURVIVAL - " || r.text == "PRACTICE - ") prefix = &r;
    }
    ASSERT_NE(caption, nullptr) << what;
    EXPECT_EQ(caption->x, 676 - half) << what;
    EXPECT_EQ(caption->y, 584) << what;
    EXPECT_EQ(caption->scaleY, 0.6) << what;
    const KitDrawRecord captionDrawn = *caption;
    const InkSpan captionInk = InkOf(captionDrawn);
    EXPECT_LE(captionInk.x2, kMeterLeft - kLabelGap)
        << what << ": \"" << captionDrawn.text << "\" runs into the meter, its ink reaches x " << captionInk.x2;
    // Example: a half width of 30 puts the caption at 646, leaving 54 px of room. A caption
    // narrower than that must keep scaleX 1.0. A wider one must be squeezed only until its ink
    // ends within 3 px of 700.
    const int room = kMeterLeft - kLabelGap - (676 - half);
    if (KitGetTextWidth(gDifficultyCaption, -1, gMenuFont20) + 1 < room) {
        EXPECT_EQ(captionDrawn.scaleX, 1.0) << what << ": a caption with room keeps its width";
    } else {
        EXPECT_GE(captionInk.x2, kMeterLeft - kLabelGap - 3) << what << ": squeezed no further than needed";
    }
    if (!prefix) return;
    const KitDrawRecord prefixDrawn = *prefix;
    EXPECT_EQ(prefixDrawn.x, 556 - half) << what;
    EXPECT_EQ(prefixDrawn.y, 585) << what;
    EXPECT_EQ(prefixDrawn.scaleY, 0.5) << what;
    const InkSpan prefixInk = InkOf(prefixDrawn);
    EXPECT_LE(prefixInk.x2, captionInk.x1 - kLabelGap)
        << what << ": \"" << prefixDrawn.text << "\" runs into \"" << captionDrawn.text << "\"";
}

// Three modes times four difficulties give twelve draws. Each draw is recorded only while its
// DrawRecording is alive.
TEST_F(ModeScreenTest, ModeLabelKeepsClearOfTheFrameRateMeterForEveryModeAndDifficulty)
{
    const struct {
        uint8_t story;
        int32_t survival;
    } modes[] = {{1, 0}, {0, 0}, {0, 1}};
    for (const auto& m : modes)
        for (uint8_t code : {DifficultyEasy, DifficultyNormal, DifficultyHard, DifficultyVeryHard}) {
            gStoryMode = m.story;
            gSurvivalMode = m.survival;
            gDifficultyCode = code;
            SetDifficultyCaption();
            vqtest::DrawRecording recording;
            DrawModeLabel();
            const std::vector<KitDrawRecord> draws(recording.All());
            ExpectLabelClearOfTheMeter(draws, std::string(m.story ? "story " : m.survival ? "survival " : "practice ") +
                                                  gDifficultyCaption);
        }
    gStoryMode = 0;
    gSurvivalMode = 0;
}

TEST_F(ModeScreenTest, ASurvivalRunShowsItsLabelBesideTheFrameRateMeter)
{
    OpenList(kSurvivalHeaderY);
    ChooseAndWait(kPanelX, kSurvivalRowY);
    ClickAt(400, 359);
    for (int i = 0; i < 40 && gSceneId != SceneInGame; ++i) Pass();
    ASSERT_EQ(gSceneId, SceneInGame);
    // The meter needs these passes before it draws a figure. Only the next pass is recorded.
    Passes(60); // the meter shows its first average
    vqtest::DrawRecording recording;
    Pass();
    const std::vector<KitDrawRecord> draws(recording.All());
    KitTestSaveCanvasPng(vqtest::OutputPath("survival_label_and_meter.png").c_str());
    bool meter = false;
    // The meter counts as drawn if its label image was placed at (729, 584) in the recorded pass.
    for (const KitDrawRecord& r : vqtest::ImageDraws(gFpsLabelImage)) meter = meter || (r.x == 729 && r.y == 584);
    ASSERT_TRUE(meter) << "the meter is drawn";
    EXPECT_STREQ(gDifficultyCaption, "HARD");
    ExpectLabelClearOfTheMeter(draws, "survival in play");
}

// The note needs the full progress of 6 and the arguments (1, 7). Then its count rises by one per
// call and stops at 20 after 25 calls. Any other arguments lower it by one per call, so two calls
// bring it to 18.
TEST_F(ModeScreenTest, StoryClearNoteShowsOnlyAfterTheWholeStory)
{
    gStoryClearNoteFrames = 0;
    gStoryProgress = 5;
    DrawStoryClearNote(1, 7);
    EXPECT_EQ(gStoryClearNoteFrames, 0);
    gStoryProgress = 6;
    for (int i = 0; i < 25; ++i) DrawStoryClearNote(1, 7);
    EXPECT_EQ(gStoryClearNoteFrames, 20);
    DrawStoryClearNote(1, 6);
    DrawStoryClearNote(0, 7);
    EXPECT_EQ(gStoryClearNoteFrames, 18);
}

// The summary boxes at rest: the main shot box at (70, 370), the shield shot box at (70, 440). Hovering one
// writes its weapon's tooltip; line 2 names the gun's type.
TEST_F(ModeScreenTest, SummaryBoxesShowTheChosenMainAndShieldGuns)
{
    const struct {
        int character, mainChoice, shieldChoice;
        const char* mainType;   // main shots 0/1/2, 20/21/22, 60/62/63
        const char* shieldType; // shield shots 10/11, 30/31, 70/71
    } cases[] = {
        {0, 0, 1, "\u3000\u3000\u3000(単発ライフル型)", "\u3000\u3000\u3000(キャノン型)"},
        {0, 2, 0, "\u3000\u3000\u3000(ライフル型)", "\u3000\u3000\u3000(重マシンガン型)"},
        {1, 0, 0, "\u3000\u3000\u3000(サブマシンガン型)", "\u3000\u3000\u3000(ショットガン型)"},
        {1, 2, 1, "\u3000\u3000\u3000(ハンドガン型)", "\u3000\u3000\u3000(軽マシンガン型)"},
        {2, 1, 1, "\u3000\u3000\u3000(ショットガン型)", "\u3000\u3000\u3000(特殊マシンガン型)"},
        {2, 2, 0, "\u3000\u3000\u3000(特殊ミサイル型)", "\u3000\u3000\u3000(地点爆撃型)"},
    };
    // The boxes are hovered at (130, 390) and (130, 460), inside the boxes that start at y 370 and
    // 440.
    for (const auto& c : cases) {
        // the loadout as the settings file brings it
        gPlayerCharacter = uint8_t(c.character);
        gMainShotChoice[c.character] = uint8_t(c.mainChoice);
        gShieldShotChoice[c.character] = uint8_t(c.shieldChoice);
        const struct {
            int y;
            const char* title;
            const char* type;
        } boxes[] = {{390, "-メインショット-", c.mainType}, {460, "-シールドショット-", c.shieldType}};
        for (const auto& box : boxes) {
            MoveTo(130, box.y);
            // Two passes let the hover found at the end of one frame take effect in the next.
            Passes(2);
            // the panel empties its lines as it draws them: look at the page's own frame
            ClearTooltipLines();
            RunModeScreens();
            EXPECT_EQ(std::string(gTooltipLines[0].text), texttest::Sjis(box.title))
                << "character " << c.character << ", box at y " << box.y;
            EXPECT_EQ(std::string(gTooltipLines[2].text), texttest::Sjis(box.type))
                << "character " << c.character << ", box at y " << box.y;
            // A height factor of 85 shows that no footer was added.
            EXPECT_EQ(gTooltipHeightFactor, 85) << "the summary boxes set no footer";
        }
    }
}

} // namespace

#endif

namespace {

TEST_F(ModeScreenTest, PagesAsDrawn)
{
    // Progress 3 leaves practice rows 1 to 4 open. The saved pictures show the lock on the rest.
    gStoryProgress = 3;
    KitTestSaveCanvasPng(vqtest::OutputPath("mode_screens.png").c_str());
    OpenList(kPracticeHeaderY);
    MoveTo(kPanelX, PracticeRowY(2));
    Pass();
    KitTestSaveCanvasPng(vqtest::OutputPath("mode_screens_practice.png").c_str());
    ChooseAndWait(kPanelX, PracticeRowY(2));
    MoveTo(kDifficultyX, DifficultyRowY(1));
    Passes(12);
    EXPECT_GT(gTooltipOpen, 8) << "the hovered difficulty opens its tooltip";
    KitTestSaveCanvasPng(vqtest::OutputPath("mode_screens_confirm.png").c_str());
    // The right press closes the confirmation page so that the survival list can be opened from
    // the same page.
    ClickAt(kDifficultyX, 560, 2);
    OpenList(kSurvivalHeaderYWithPracticeOpen);
    // Character 1's records are filled so that the survival list shows a played result.
    gSurvivalScore[1] = 2345;
    gSurvivalPlayerLife[1] = 0;
    gSurvivalTargetLife[1] = 8000;
    MoveTo(kPanelX, 500);
    Passes(2);
    KitTestSaveCanvasPng(vqtest::OutputPath("mode_screens_survival_list.png").c_str());
    ChooseAndWait(kPanelX, kSurvivalRowY);
    MoveTo(400, 359);
    Pass();
    KitTestSaveCanvasPng(vqtest::OutputPath("mode_screens_survival.png").c_str());
}

} // namespace

namespace {

TEST_F(ModeScreenTest, PracticeRunShowsItsModeAndDifficultyInGame)
{
    gStoryProgress = 6;
    OpenList(kPracticeHeaderY);
    ChooseAndWait(kPanelX, PracticeRowY(2));
    ClickAt(kDifficultyX, DifficultyRowY(2));
    ASSERT_EQ(gSceneId, SceneStartFade);
    for (int i = 0; i < 40 && gSceneId != SceneInGame; ++i) Pass();
    ASSERT_EQ(gSceneId, SceneInGame);
    EXPECT_EQ(gStageNumber, 2);
    Passes(3);
    KitTestSaveCanvasPng(vqtest::OutputPath("mode_label_in_game.png").c_str());
    // "HARD" in (255, 51, 51) at the bottom right.
    const uint32_t* canvas = KitTestGetCanvas();
    int red = 0;
    for (int y = 580; y < 600; ++y)
        for (int x = 600; x < 800; ++x) {
            const uint32_t p = canvas[y * kKitScreenWidth + x];
            // A pixel counts as the caption's red when its red channel is above 200 and both other
            // channels are below 90.
            red += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 90 && (p & 0xFF) < 90;
        }
    EXPECT_GT(red, 20);
}

TEST_F(ModeScreenTest, ARunStartedFromTheMenusHasTheWeaponPanelsPictures)
{
    // The title loads the weapon panel's pictures with its own, and the start of a run deletes every image:
    // the stage start must bring them back, or the panel stays empty.
    gStoryProgress = 6;
    OpenList(kPracticeHeaderY);
    ChooseAndWait(kPanelX, PracticeRowY(2));
    ClickAt(kDifficultyX, DifficultyRowY(2));
    for (int i = 0; i < 40 && gSceneId != SceneInGame; ++i) Pass();
    ASSERT_EQ(gSceneId, SceneInGame);
    Passes(3);
    struct Picture {
        const char* name;
        ImageHandle handle;
    };
    const Picture pictures[] = {
        {"Bullet_HMG2 0", gAmmoHmgFrameImages[0]},   {"Bullet_HMG2 1", gAmmoHmgFrameImages[1]},
        {"Bullet_rifle 0", gAmmoRifleImages[0]},     {"Bullet_HMG3", gAmmoHmgLinkImage},
        {"Bullet_shot2 1", gAmmoShotFrameImages[1]}, {"Blade_icon 2", gMeleeIconImages[2]},
        {"Blade_icon03 1", gMeleeIcon03Images[1]},
    };
    for (const Picture& p : pictures) {
        int w = 0, h = 0;
        // Each picture the panel needs must give a size again after the start deleted the images.
        EXPECT_EQ(KitGetImageSize(p.handle, &w, &h), 0) << p.name << " is not loaded";
    }
    int w = 0, h = 0;
    // The first HMG frame is checked for its real size, 58 by 44.
    KitGetImageSize(gAmmoHmgFrameImages[0], &w, &h);
    EXPECT_EQ(w, 58);
    EXPECT_EQ(h, 44);
}

} // namespace
