// The config screen driven through the frame loop: leaving and what it saves, key capture and the key reset,
// the sliders with their one-frame grab, the option rows, and the demo idle time on the arrow keys.
#include "tests/shell/menu_screen_test_support.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#ifdef VQ_GAME_DATA_DIR

namespace {

using shelltest::ReadBytes;

constexpr int kKeyUp = 200;
constexpr int kKeyDown = 208;
constexpr int kKeyF = 33;
constexpr int kKeyF11 = 87;

// A point inside key row r (rows at y 40 + 40r, x 500..758 with no slide).
int RowX() { return 560; }
int RowY(int row) { return 40 + 40 * row + 10; }

class ConfigScreenTest : public menutest::MenuScreenTest {
protected:
    void SetUp() override
    {
        MenuScreenTest::SetUp();
        ClickAt(110, 420); // CONFIG, the third title item
        ASSERT_EQ(gSceneId, SceneConfig);
        MoveTo(200, 300);
        Passes(2);
    }
};

TEST_F(ConfigScreenTest, TwoRightPressesLeaveAndTheSettingsAreSaved)
{
    gBgmVolume = 100;
    gSeVolume = 20;
    gActionKeys[4] = 33;
    gCursorLineDensity = 150;
    gFrameSkipLevel = 2;
    gMouseConfine = 1;
    gDemoIdleSeconds = -30;
    gBlueMissileSmoke = 0;
    gShowBossShield = 1;
    // A missing file is made again from the defaults, with the edited values in it.
    std::filesystem::remove("setting.ini");

    ClickAt(200, 300, 2);
    EXPECT_EQ(gSceneId, SceneConfig) << "the first right press only brings the mouse to the back button";
    EXPECT_EQ(gMouseX, 400);
    EXPECT_EQ(gMouseY, 566);
    EXPECT_EQ(gBoostFrames, 29) << "the drawn cursor eases there (30, one step drawn)";
    MoveTo(400, 566); // released where the mouse was put
    Pass();
    EXPECT_EQ(gSceneId, SceneConfig);
    MoveTo(400, 566, 2);
    Pass();
    EXPECT_EQ(gSceneId, SceneTitle);
    EXPECT_EQ(gRequestedScene, SceneTitle);

    const auto bytes = ReadBytes("setting.ini");
    ASSERT_EQ(bytes.size(), 36u);
    EXPECT_EQ(bytes[1], 100);
    EXPECT_EQ(bytes[2], 20);
    const uint8_t keys[11] = {240, 242, 241, 47, 33, 31, 32, 30, 57, 19, 1};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(bytes[size_t(10 + i)], keys[i]) << "key " << i;
    EXPECT_EQ(bytes[28], 150);
    EXPECT_EQ(bytes[29], 2);
    EXPECT_EQ(bytes[30], 1);
    EXPECT_EQ(int8_t(bytes[31]), -30);
    EXPECT_EQ(bytes[32], 0);
    EXPECT_EQ(bytes[33], 1);
    EXPECT_EQ(gFrameSkipLastIndex, 1) << "the frame-skip pattern follows the saved level";
}

TEST_F(ConfigScreenTest, LeftPressOnTheBackButtonLeavesAtOnceAndFreesThePictures)
{
    ASSERT_GT(gManualImages[1], 0);
    ASSERT_GT(gSoundBarImage, 0);
    ClickAt(400, 566);
    EXPECT_EQ(gSceneId, SceneTitle);
    EXPECT_EQ(gSoundBarImage, -1);
    EXPECT_EQ(gSoundKnobImage, -1);
    for (ImageHandle image : gManualImages) EXPECT_EQ(image, -1) << "no manual picture is kept after leaving";
}

TEST_F(ConfigScreenTest, VisitingAgainLoadsThePicturesOnceEach)
{
    ClickAt(400, 566);
    ASSERT_EQ(gSceneId, SceneTitle);
    ClickAt(110, 420);
    ASSERT_EQ(gSceneId, SceneConfig);
    for (ImageHandle image : gManualImages) {
        int w = 0, h = 0;
        EXPECT_EQ(KitGetImageSize(image, &w, &h), 0);
        EXPECT_EQ(w, 320);
    }
}

TEST_F(ConfigScreenTest, CapturedKeysBindOnlyWhenNamed)
{
    ClickAt(RowX(), RowY(5));
    EXPECT_EQ(gConfigCaptureRow, 5);
    EXPECT_EQ(gActionKeys[4], 17) << "the press that chose the row is not taken as its key";
    Pass();
    TapKey(kKeyF);
    EXPECT_EQ(gActionKeys[4], kKeyF);
    EXPECT_STREQ(gActionKeyLabels[4], GetKeyName(kKeyF));
    EXPECT_EQ(gConfigCaptureRow, 5) << "the row keeps waiting";

    TapKey(kKeyF11);
    EXPECT_EQ(gActionKeys[4], kKeyF) << "a key without a name is not bound";

    // The same key as another action's: no check for duplicates.
    TapKey(0x2F); // V, the flare's key
    EXPECT_EQ(gActionKeys[4], 0x2F);
    EXPECT_EQ(gActionKeys[3], 0x2F);

    // A second left press on the waiting row binds the left button.
    MoveTo(RowX(), RowY(5), 1);
    Pass();
    MoveTo(RowX(), RowY(5));
    Pass();
    EXPECT_EQ(gActionKeys[4], 240);
}

TEST_F(ConfigScreenTest, RightPressCancelsTheCaptureExceptOverTheWaitingRow)
{
    ClickAt(RowX(), RowY(2));
    ASSERT_EQ(gConfigCaptureRow, 2);
    // Over the waiting row the right button is the key it takes.
    MoveTo(RowX(), RowY(2), 2);
    Pass();
    MoveTo(RowX(), RowY(2));
    Pass();
    EXPECT_EQ(gActionKeys[1], 241);
    EXPECT_EQ(gConfigCaptureRow, 2);
    EXPECT_EQ(gSceneId, SceneConfig);

    ClickAt(RowX(), RowY(9), 2);
    EXPECT_EQ(gConfigCaptureRow, 0);
    EXPECT_EQ(gMouseY, 566);
    TapKey(kKeyF);
    EXPECT_EQ(gActionKeys[1], 241);
    EXPECT_EQ(gActionKeys[8], 57);

    ClickAt(RowX(), RowY(3));
    ASSERT_EQ(gConfigCaptureRow, 3);
    MoveTo(620, 538); // onto the key reset button
    Pass();
    EXPECT_EQ(gConfigCaptureRow, 0) << "a button under the mouse cancels the capture";
}

TEST_F(ConfigScreenTest, KeyResetRestoresTheDefaults)
{
    std::memset(gActionKeys, 33, sizeof gActionKeys);
    ClickAt(620, 538);
    const uint8_t defaults[11] = {240, 242, 241, 0x2F, 0x11, 0x1F, 0x20, 0x1E, 0x39, 0x13, 0x01};
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(gActionKeys[i], defaults[i]) << "key " << i;
        EXPECT_STREQ(gActionKeyLabels[i], GetKeyName(defaults[i]));
    }
}

TEST_F(ConfigScreenTest, VolumeResetSoundsOnlyWhenSomethingChanges)
{
    gBgmVolume = 74;
    gSeVolume = 74;
    StopSound(gSeSentak);
    ClickAt(200, 232);
    EXPECT_FALSE(Playing(gSeSentak));
    // the player drags the sound-effect knob down to 10, then resets
    MoveTo(228, 160);
    Pass();
    MoveTo(164, 160, 1);
    Pass();
    MoveTo(164, 160, 0);
    Pass();
    ASSERT_EQ(gSeVolume, 10);
    StopSound(gSeSentak);
    ClickAt(200, 232);
    EXPECT_TRUE(Playing(gSeSentak));
    EXPECT_EQ(gBgmVolume, 74);
    EXPECT_EQ(gSeVolume, 74);
}

struct SliderCase {
    const char* name;
    int grabX, grabY;   // on the knob at the start
    int dragX;          // where the press happens, one frame later
    int which;          // 0 BGM, 1 SE, 2 density
    int expected;
};

void PrintTo(const SliderCase& c, std::ostream* os) { *os << c.name; }

class SliderTest : public ConfigScreenTest, public ::testing::WithParamInterface<SliderCase> {};

uint8_t SliderValue(int which)
{
    return which == 0 ? gBgmVolume : which == 1 ? gSeVolume : gCursorLineDensity;
}

TEST_P(SliderTest, GrabFoundAtTheEndOfAFrameDragsInTheNext)
{
    const SliderCase& c = GetParam();
    gBgmVolume = 74;
    gSeVolume = 74;
    gCursorLineDensity = 100;
    MoveTo(c.grabX, c.grabY);
    Pass();
    // Pressed away from the knob: the grab of the frame before still holds.
    MoveTo(c.dragX, c.grabY, 1);
    Pass();
    EXPECT_EQ(SliderValue(c.which), c.expected);
    MoveTo(c.dragX, c.grabY, 0);
    Pass();
}

// Knobs: volume v at x 150 + v .. 158 + v; density d at x 160 + d / 2 .. 178 + d / 2.
const SliderCase kSliderCases[] = {
    {"bgm_to_100", 228, 110, 254, 0, 100},
    {"bgm_held_at_144", 228, 110, 500, 0, 144},
    {"se_held_at_0", 228, 160, 100, 1, 0},
    {"se_to_10", 228, 160, 164, 1, 10},
    {"density_to_60", 218, 355, 208, 2, 60},
    {"density_held_at_200", 218, 355, 400, 2, 200},
    {"density_held_at_0", 218, 355, 150, 2, 0},
    {"not_on_a_knob", 300, 110, 254, 0, 74},
};

INSTANTIATE_TEST_SUITE_P(Sliders, SliderTest, ::testing::ValuesIn(kSliderCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ConfigScreenTest, OptionRowsCycleAndToggle)
{
    gFrameSkipLevel = 0;
    const int levels[] = {1, 2, 3, 0};
    for (int level : levels) {
        ClickAt(200, 405);
        EXPECT_EQ(gFrameSkipLevel, level);
    }
    gMouseConfine = 0;
    gBlueMissileSmoke = 1;
    gShowBossShield = 0;
    ClickAt(200, 487);
    ClickAt(200, 527);
    ClickAt(200, 450);
    EXPECT_EQ(gMouseConfine, 1);
    EXPECT_EQ(gBlueMissileSmoke, 0);
    EXPECT_EQ(gShowBossShield, 1);
    ClickAt(200, 450);
    EXPECT_EQ(gShowBossShield, 0) << "the boss-shield row toggles on its own click";
}

// ---- demo idle time --------------------------------------------------------------------------------------------

struct IdleCase {
    const char* name;
    int start;
    bool up, down;
    int frames;
    int expected;
};

void PrintTo(const IdleCase& c, std::ostream* os) { *os << c.name; }

class ConfigIdleArrowTest : public ConfigScreenTest, public ::testing::WithParamInterface<IdleCase> {};

TEST_P(ConfigIdleArrowTest, ArrowsStepOneSecondPerFrame)
{
    const IdleCase& c = GetParam();
    gDemoIdleSeconds = int8_t(c.start);
    KitTestSetKey(kKeyUp, c.up ? 1 : 0);
    KitTestSetKey(kKeyDown, c.down ? 1 : 0);
    Passes(c.frames);
    KitTestSetKey(kKeyUp, 0);
    KitTestSetKey(kKeyDown, 0);
    EXPECT_EQ(gDemoIdleSeconds, c.expected);
}

const IdleCase kIdleCases[] = {
    {"up_7", 60, true, false, 7, 67},
    {"down_7", 60, false, true, 7, 53},
    {"both_change_nothing", 60, true, true, 9, 60},
    {"held_at_120", 115, true, false, 20, 120},
    {"held_at_minus_120", -110, false, true, 20, -120},
    // Below four seconds the title would start the demo at once: the value steps over the gap.
    {"down_over_the_gap", 5, false, true, 2, -4},
    {"up_over_the_gap", -5, true, false, 2, 4},
    {"up_past_the_gap", -4, true, false, 3, 6},
};

INSTANTIATE_TEST_SUITE_P(Arrows, ConfigIdleArrowTest, ::testing::ValuesIn(kIdleCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ConfigScreenTest, IdleNumberShowsForThreeSecondsUnlessTheMouseMoves)
{
    TapKey(kKeyUp);
    EXPECT_EQ(gConfigIdleNumberFrames, 179 - 1) << "180 from the key frame, one less on each frame after";
    Passes(100);
    EXPECT_EQ(gConfigIdleNumberFrames, 78);
    MoveTo(210, 300);
    Pass();
    EXPECT_EQ(gConfigIdleNumberFrames, 0) << "a mouse movement cancels the number";

    TapKey(kKeyUp);
    MoveTo(210, 300, 1);
    Pass();
    EXPECT_EQ(gConfigIdleNumberFrames, 0) << "so does a mouse button";
    MoveTo(210, 300, 0);
    Pass();
}

} // namespace

#endif

namespace {

// The canvas pixels of a box, row by row.
std::vector<uint32_t> CanvasBox(int x1, int y1, int x2, int y2)
{
    const uint32_t* canvas = KitTestGetCanvas();
    std::vector<uint32_t> out;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) out.push_back(canvas[y * kKitScreenWidth + x] & 0xFFFFFF);
    return out;
}

int DifferingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
}

TEST_F(ConfigScreenTest, ManualPageOpensOverTheSettingsForTheHoveredRow)
{
    Passes(30); // past the cross-fade
    KitTestSaveCanvasPng(vqtest::OutputPath("config_screen.png").c_str());
    MoveTo(RowX(), RowY(7));
    Passes(10);
    EXPECT_EQ(gManualPanelFrames, 10);
    EXPECT_EQ(gHelpPanelFrames, 0);
    KitTestSaveCanvasPng(vqtest::OutputPath("config_screen_manual.png").c_str());
    // The picture of the roll page, 320 x 240 about (200, 200), covers what the settings column shows there.
    const auto withPicture = CanvasBox(60, 100, 340, 300);
    MoveTo(RowX(), RowY(11));
    Pass();
    EXPECT_GT(DifferingPixels(withPicture, CanvasBox(60, 100, 340, 300)), 280 * 200 / 2)
        << "the pause page has no picture";
    KitTestSaveCanvasPng(vqtest::OutputPath("config_screen_manual_pause.png").c_str());

    MoveTo(200, 405);
    Passes(10);
    EXPECT_EQ(gHelpPanelFrames, 10);
    EXPECT_EQ(gManualPanelFrames, 0);
    KitTestSaveCanvasPng(vqtest::OutputPath("config_screen_help.png").c_str());
}

} // namespace
