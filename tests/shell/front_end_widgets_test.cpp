// The shared menu widgets: the tooltip panel's geometry and its lines, the eased cursor, the yes/no question
// with keyboard steering, and the difficulty names.
#include "archive/archive.h"
#include "player/player.h"
#include "shell/shell.h"
#include "tests/shell/shell_test_support.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace {

using shelltest::ShellTest;

// ---- tooltip panel -------------------------------------------------------------------------------------------

struct GeometryCase {
    const char* name;
    // The panel's anchor point, a flag for the wide panel, the open step, the height in percent
    // and the side it opens to, in the order TooltipPanelGeometry takes them.
    int x, y, wide, n, factor, side;
    TooltipPanelRect expected;
};

// Read each expected rect as x, y, w, h. Opening downward from (100, 100), the panel starts at
// (120, 110) and grows 24 by 16 per step, so step 10 is 240 by 160. Side -1 gives a negative
// height from 12 above the anchor. Near the right edge the open panel is pushed left until it ends
// at 780 (540 + 240). Near the bottom it is pushed up to end at 580 (420 + 160), while the upward
// panel stays where it is.
const GeometryCase kGeometryCases[] = {
    {"open_downward", 100, 100, 0, 10, 100, 1, {120, 110, 240, 160}},
    {"open_upward", 100, 300, 0, 10, 100, -1, {120, 288, 240, -160}},
    {"first_step_is_never_wide", 100, 100, 1, 1, 100, 1, {120, 110, 24, 16}},
    {"wide_records_panel", 100, 100, 1, 10, 100, 1, {120, 110, 300, 160}},
    {"right_edge_first_step", 700, 100, 0, 1, 100, 1, {720, 110, 24, 16}},
    {"right_edge_half_open", 700, 100, 0, 5, 100, 1, {640, 110, 120, 80}},
    {"right_edge_open_ends_at_780", 700, 100, 0, 10, 100, 1, {540, 110, 240, 160}},
    {"bottom_edge_first_step", 100, 500, 0, 1, 100, 1, {120, 510, 24, 16}},
    {"bottom_edge_open", 100, 500, 0, 10, 100, 1, {120, 420, 240, 160}},
    {"bottom_edge_upward_stays", 100, 500, 0, 10, 100, -1, {120, 488, 240, -160}},
    {"one_line_height", 100, 100, 0, 10, 24, 1, {120, 110, 240, 38}},
    {"two_lines_third_step", 100, 100, 0, 3, 36, 1, {120, 110, 72, 17}},
    {"one_line_near_bottom", 400, 560, 0, 10, 24, 1, {420, 541, 240, 38}},
};

// Lets gtest print a failing parameter by its name instead of dumping its bytes.
void PrintTo(const GeometryCase& c, std::ostream* os) { *os << c.name; }

class TooltipGeometryTest : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(TooltipGeometryTest, PanelStandsWhereItsStepPutsIt)
{
    const GeometryCase& c = GetParam();
    // Each field is compared on its own, so a failure shows which coordinate is off.
    const TooltipPanelRect r = TooltipPanelGeometry(c.x, c.y, c.wide, c.n, c.factor, c.side);
    EXPECT_EQ(r.x, c.expected.x);
    EXPECT_EQ(r.y, c.expected.y);
    EXPECT_EQ(r.w, c.expected.w);
    EXPECT_EQ(r.h, c.expected.h);
}

// The case name becomes the test's suffix, so a failure names its case.
INSTANTIATE_TEST_SUITE_P(Cases, TooltipGeometryTest, ::testing::ValuesIn(kGeometryCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(TooltipLineTest, CopyIsBoundedAndNeverSplitsACharacter)
{
    const uint32_t colour = KitPackColor(1, 2, 3);
    gTooltipHeightFactor = 24;
    // Sixty bytes keep 49, and writing a line also resets the height factor from 24 back to 100.
    SetTooltipLine(0, std::string(60, 'a').c_str(), colour, 7);
    EXPECT_EQ(std::strlen(gTooltipLines[0].text), 49u);
    EXPECT_EQ(gTooltipLines[0].colour, int32_t(colour));
    EXPECT_EQ(gTooltipLines[0].font, 7);
    EXPECT_EQ(gTooltipHeightFactor, 100);

    std::string wide;
    // Twenty-four whole characters fill 48 bytes, and the 25th is dropped because it would reach
    // byte 50. With a leading "a", the same 24 characters end exactly at byte 49 and all fit.
    for (int i = 0; i < 25; ++i) wide += "\x82\xa0"; // 25 two-byte characters: the 25th would end at byte 50
    SetTooltipLine(1, wide.c_str(), colour, 7);
    EXPECT_EQ(std::string(gTooltipLines[1].text), wide.substr(0, 48));
    SetTooltipLine(2, ("a" + wide).c_str(), colour, 7);
    EXPECT_EQ(std::string(gTooltipLines[2].text), ("a" + wide).substr(0, 49));

    // A null text stores an empty line rather than failing.
    SetTooltipLine(3, nullptr, colour, 7);
    EXPECT_STREQ(gTooltipLines[3].text, "");
    const TooltipLine before = gTooltipLines[7];
    SetTooltipLine(8, "x", colour, 7);
    SetTooltipLine(-1, "x", colour, 7);
    EXPECT_EQ(std::memcmp(&before, &gTooltipLines[7], sizeof before), 0);
}

class TooltipPanelTest : public vqtest::HeadlessTest {};

TEST_F(TooltipPanelTest, LinesWaitForAnOpenPanelAndAreSpentByIt)
{
    ClearTooltipLines();
    gTooltipSide = 1;
    // A step of 0 keeps the lines and a step of -3 is clamped to 0. Step 1 resets the height
    // factor and clears the lines and the footer. A step of 14 is clamped to 10.
    SetTooltipLine(0, "kept", 0, -2);
    gTooltipOpen = 0;
    DrawTooltipPanel(100, 100, 0);
    EXPECT_STREQ(gTooltipLines[0].text, "kept") << "a closed panel leaves the lines";
    gTooltipOpen = -3;
    DrawTooltipPanel(100, 100, 0);
    EXPECT_EQ(gTooltipOpen, 0);
    EXPECT_STREQ(gTooltipLines[0].text, "kept");

    gTooltipOpen = 1;
    gTooltipHeightFactor = 36;
    gTooltipFooter = 2;
    DrawTooltipPanel(100, 100, 0);
    EXPECT_EQ(gTooltipHeightFactor, 100) << "the first step starts from the full height";
    EXPECT_STREQ(gTooltipLines[0].text, "") << "drawn open: the screen must write them again";
    EXPECT_EQ(gTooltipFooter, 0);

    gTooltipOpen = 14;
    DrawTooltipPanel(100, 100, 0);
    EXPECT_EQ(gTooltipOpen, 10);
}

TEST_F(TooltipPanelTest, TextShowsFromTheEighthStep)
{
    // Hashes the canvas after one panel draw. Comparing a draw with text against one without shows
    // whether any text was drawn at that step.
    auto drawn = [](int n, const char* text) {
        KitClearScreen();
        gTooltipSide = 1;
        gTooltipOpen = int8_t(n);
        SetTooltipLine(0, text, KitPackColor(255, 255, 255), kKitDefaultFont);
        DrawTooltipPanel(100, 100, 0);
        return KitTestHashCanvas();
    };
    for (int n : {7, 8, 10}) {
        const bool shown = drawn(n, "TEXT") != drawn(n, "");
        EXPECT_EQ(shown, n >= 8) << "step " << n;
    }
}

// ---- menu cursor -----------------------------------------------------------------------------------------------

TEST_F(TooltipPanelTest, CursorEasesAFifthPerFrameThenSnapsToTheMouse)
{
    gTooltipOpen = 0;
    gMouseX = 600;
    gMouseY = 400;
    gDrawnCursorX = 100.0;
    gDrawnCursorY = 100.0;
    gBoostFrames = 30;
    // Easing a fifth of the gap: x goes from 100 to 100 + 500/5 = 200, and y from 100 to 100 +
    // 300/5 = 160.
    DrawMenuCursor();
    EXPECT_DOUBLE_EQ(gDrawnCursorX, 200.0);
    EXPECT_DOUBLE_EQ(gDrawnCursorY, 160.0);
    // After 30 eased frames the gap is 500 × 0.8^30, about 0.6, so x stays just short of 600. The
    // next call, with the boost count at 0, lands exactly on the mouse.
    for (int i = 1; i < 30; ++i) DrawMenuCursor();
    EXPECT_EQ(gBoostFrames, 0);
    EXPECT_LT(gDrawnCursorX, 600.0);
    EXPECT_GT(gDrawnCursorX, 599.0);
    DrawMenuCursor();
    EXPECT_DOUBLE_EQ(gDrawnCursorX, 600.0);
    EXPECT_DOUBLE_EQ(gDrawnCursorY, 400.0);
}

// ---- yes/no question -------------------------------------------------------------------------------------------

class YesNoTest : public vqtest::HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        // Every test starts with no action pressed, no hover counts and the mouse parked away from
        // both buttons.
        std::memset(gActionCounters, 0, sizeof gActionCounters);
        gYesHoverFrames = gNoHoverFrames = 0;
        Mouse(600, 500);
    }

    static void Mouse(int x, int y)
    {
        // Sets both the kit mouse and the globals that PickYesNo reads, so the two agree within
        // one frame.
        KitTestSetMouse(x, y, 0);
        gMouseX = int16_t(x);
        gMouseY = int16_t(y);
    }

    // One frame with the given counter pressed this frame.
    static int Frame(uint8_t* pressed = nullptr)
    {
        // A counter of 1 marks a press in this frame. The test below sets 2 for a held key, which
        // steers nothing.
        std::memset(gActionCounters, 0, sizeof gActionCounters);
        if (pressed) *pressed = 1;
        return PickYesNo();
    }
};

TEST_F(YesNoTest, MouseChoosesByTheButtonBoxes)
{
    const struct {
        int x, y, choice;
    } cases[] = {{311, 316, 1}, {389, 344, 1}, {310, 330, 0}, {390, 330, 0}, {411, 330, 2},
                 {489, 330, 2}, {450, 315, 0}, {450, 345, 0}, {400, 330, 0}};
    for (const auto& c : cases) {
        Mouse(c.x, c.y);
        EXPECT_EQ(Frame(), c.choice) << c.x << ", " << c.y;
    }
}

TEST_F(YesNoTest, FirstKeyBringsTheMouseOnAButtonLaterKeysToggle)
{
    // From off the buttons, this key moves the mouse onto No at (450, 328), and the same frame
    // already reports No.
    EXPECT_EQ(Frame(&gPressAimAssist), 2) << "the choice of the frame follows the move";
    int x = 0, y = 0;
    KitGetMousePos(&x, &y);
    EXPECT_EQ(x, 450);
    EXPECT_EQ(y, 328);
    EXPECT_EQ(gNoHoverFrames, 1);

    EXPECT_EQ(Frame(&gPressAimAssist), 1) << "on a button, any of the four keys goes to the other";
    EXPECT_EQ(gYesHoverFrames, 1);
    EXPECT_EQ(gNoHoverFrames, 0);
    EXPECT_EQ(Frame(), 1);
    EXPECT_EQ(gYesHoverFrames, 2);
    EXPECT_EQ(Frame(&gPressRollLeft), 2);
    EXPECT_EQ(gMouseX, 450);

    Mouse(600, 500);
    // From off the buttons, the dash key chose Yes here. The held roll-right that follows leaves
    // Yes chosen and only raises its hover count.
    EXPECT_EQ(Frame(&gPressDash), 1);
    std::memset(gActionCounters, 0, sizeof gActionCounters);
    gPressRollRight = 2; // held, not pressed this frame
    EXPECT_EQ(PickYesNo(), 1);
    EXPECT_EQ(gYesHoverFrames, 2);
}

TEST_F(YesNoTest, LeavingBothButtonsClearsTheCounts)
{
    // The hover count rises by one for each frame on a button and drops to 0 for both buttons once
    // neither is under the mouse.
    Mouse(350, 330);
    Frame();
    Frame();
    EXPECT_EQ(gYesHoverFrames, 2);
    Mouse(600, 500);
    EXPECT_EQ(Frame(), 0);
    EXPECT_EQ(gYesHoverFrames, 0);
    EXPECT_EQ(gNoHoverFrames, 0);
}

// ---- difficulty names ------------------------------------------------------------------------------------------

class DifficultyNameTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
#ifdef VQ_GAME_DATA_DIR
        // The names come from the patch archive when the data directory is configured; the fonts
        // are made after the lookup is set up.
        std::filesystem::create_symlink(std::filesystem::path(VQ_GAME_DATA_DIR) / "PA090.vud", "PA090.vud");
        EnableArchiveLookup(1);
        SetArchiveExtension(kGameArchiveExtension);
        SetArchiveKeyString(kDefaultArchiveKeyString);
#endif
        CreateMenuFonts();
    }
};

TEST_F(DifficultyNameTest, OnlyTheFourIndexesDrawAName)
{
    KitClearScreen();
    const uint64_t blank = KitTestHashCanvas();
    // Indexes below 0 or above 3 must leave the blank canvas untouched.
    for (int index : {-255, -1, 4, 127}) {
        DrawDifficultyName(400, 300, 1, 1, index);
        EXPECT_EQ(KitTestHashCanvas(), blank) << "index " << index;
    }
    for (int index = 0; index < 4; ++index) {
        // The canvas is cleared before each index, so each name is judged against the blank hash
        // on its own.
        KitClearScreen();
        DrawDifficultyName(400, 300, 1, 1, index);
        EXPECT_NE(KitTestHashCanvas(), blank) << "index " << index;
    }
}

} // namespace
