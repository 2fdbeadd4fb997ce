// The loadout screen on the stand-in data: the hit test, cycling the choices, the backwards character
// change, the entry animation, "決定" and the right click, the perk lists, the guardian digits the screen
// has no guardian for, and a scripted run from the title whose choices end in the settings file.
#include "archive/archive.h"
#include "player/player.h"
#include "shell/shell.h"
#include "tests/shell/shell_test_support.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#ifdef VQ_GAME_DATA_DIR

namespace {

using shelltest::ReadBytes;
using shelltest::ShellTest;

// Points inside the controls.
constexpr int kMainShotX = 480, kMainShotY = 120;
constexpr int kShieldShotX = 480, kShieldShotY = 180;
constexpr int kGuardianX = 480, kGuardianY = 250;
constexpr int kShieldBashX = 650, kShieldBashY = 180;
constexpr int kMeleeX = 650, kMeleeY = 120;
constexpr int kDecideX = 650, kDecideY = 540;
constexpr int kPortraitX = 300, kPortraitY = 150;
constexpr int kPanelX = 150, kPanelY = 300;

// Tooltip titles as the screen writes them (Shift-JIS).
constexpr const char kShieldBashTitle[] = "-\x83V\x81[\x83\x8b\x83h\x83o\x83" "b\x83V\x83\x85-";
constexpr const char kMeleeTitle[] = "-\x83\x81\x83\x8c\x81[\x83" "E\x83" "F\x83|\x83\x93-";
constexpr const char kMainShotTitle[] = "-\x83\x81\x83" "C\x83\x93\x83V\x83\x87\x83" "b\x83g-";

class LoadoutTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        for (const char* archive : {"RES.vud", "UDT.vud", "PA090.vud"})
            std::filesystem::create_symlink(std::filesystem::path(VQ_GAME_DATA_DIR) / archive, archive);
        EnableArchiveLookup(1);
        SetArchiveExtension(kGameArchiveExtension);
        SetArchiveKeyString(kDefaultArchiveKeyString);
        gTitleIdleFrames = 0;
        gTitleIntroFrames = 0;
        gDemoIdleSeconds = 60;
        gBoostFrames = 0;
        KitTestSetMouse(700, 150, 0);
        InitFrontEnd();
        EnterScreen();
    }

    // The screen at rest on page 1, every choice at 0, character 1.
    static void EnterScreen()
    {
        gSceneId = SceneLoadout;
        gRequestedScene = SceneLoadout;
        gLoadoutPage = 1;
        gFadeLevel = 0;
        gFadeMode = 0;
        gMenuDelayFrames = 0;
        gMenuAnimFrames = 0;
        gLoadoutRevealFrames = 0;
        gLoadoutChangeFrames = 0;
        gLoadoutLock = 0;
        gShowButtonTags = 0;
        gShieldPortraitZoom = 0;
        gPlayerCharacter = 1;
        for (int c = 0; c < 3; ++c) gMainShotChoice[c] = gShieldShotChoice[c] = gMeleeChoice[c] = gThirdSlotChoice[c] = 0;
        ResetLoadoutButtons();
        gTooltipOpen = 0;
        ClearTooltipLines();
    }

    // One frame of the screen alone, with the mouse at (x, y) and the given press counters.
    static void Frame(int x, int y, uint8_t left = 0, uint8_t right = 0)
    {
        gMouseX = int16_t(x);
        gMouseY = int16_t(y);
        gPressMouseLeft = left;
        gPressMouseRight = right;
        KitClearScreen();
        RunLoadoutScreen();
    }

    static void Click(int x, int y) { Frame(x, y, 1); }

    // Passes of the real frame loop with the mouse as the kit reports it.
    static void Passes(int n)
    {
        for (int i = 0; i < n; ++i) RunFramePass();
    }
    static void LoopClick(int x, int y)
    {
        KitTestSetMouse(x, y, 1);
        RunFramePass();
        KitTestSetMouse(x, y, 0);
        RunFramePass();
    }
};

// ---- the hit test ---------------------------------------------------------------------------------------------

TEST_F(LoadoutTest, HitTestGivesTheFirstMatchingControl)
{
    const struct {
        int x, y, control;
    } cases[] = {
        {429, 99, 1},   {564, 144, 1},  {428, 120, 250}, {565, 120, 250}, // main shot box edges
        {599, 159, 2},  {734, 204, 2},  {500, 170, 3},   {650, 110, 5},   {500, 240, 7},
        {300, 310, 92}, {580, 480, 92}, {581, 400, 250}, // the stat chart, and beside it
        {650, 540, 99}, {592, 522, 99}, {728, 562, 99},  // "決定" lies outside the framed area yet comes first
        {20, 300, 250}, {400, 525, 250}, {771, 200, 250},
        {500, 60, 250}, {401, 41, 250}, {400, 150, 89},  // the weapon area starts at x 401
        {300, 150, 89}, {150, 300, 90}, {230, 230, 89},  // portrait and panel overlap: the portrait wins
        {250, 260, 250}, {60, 490, 90}, {59, 300, 250},
    };
    for (const auto& c : cases) {
        gMouseX = int16_t(c.x);
        gMouseY = int16_t(c.y);
        EXPECT_EQ(PickLoadoutControl(), c.control) << "mouse " << c.x << ", " << c.y;
    }
    gLoadoutLock = 1;
    gMouseX = kMainShotX, gMouseY = kMainShotY;
    EXPECT_EQ(PickLoadoutControl(), 0) << "a locked screen hovers nothing";
}

TEST_F(LoadoutTest, ChangeCountIsClearedOnlyPastTheStatChart)
{
    const struct {
        int x, y, changeFrames;
    } cases[] = {{kMainShotX, kMainShotY, 30}, {400, 400, 30}, {kDecideX, kDecideY, 0}, {kPanelX, kPanelY, 0}};
    for (const auto& c : cases) {
        gLoadoutChangeFrames = 30;
        gMouseX = int16_t(c.x);
        gMouseY = int16_t(c.y);
        PickLoadoutControl();
        EXPECT_EQ(gLoadoutChangeFrames, c.changeFrames) << "mouse " << c.x << ", " << c.y;
    }
}

// ---- choices ------------------------------------------------------------------------------------------------------

TEST_F(LoadoutTest, ClicksCycleTheShownCharactersChoices)
{
    const struct {
        int x, y;
        uint8_t* choices;
        int expected[4];
    } cases[] = {
        {kMainShotX, kMainShotY, gMainShotChoice, {1, 2, 0, 1}},
        {kShieldShotX, kShieldShotY, gShieldShotChoice, {1, 0, 1, 0}},
        {kGuardianX, kGuardianY, gMeleeChoice, {1, 0, 1, 0}},
    };
    for (const auto& c : cases) {
        for (int k = 0; k < 4; ++k) {
            gLoadoutChangeFrames = 0;
            Click(c.x, c.y);
            EXPECT_EQ(c.choices[1], c.expected[k]) << "click " << k + 1 << " at " << c.x << ", " << c.y;
            EXPECT_EQ(gLoadoutChangeFrames, 30);
        }
        EXPECT_EQ(c.choices[0], 0) << "other characters keep theirs";
        EXPECT_EQ(c.choices[2], 0);
    }
}

TEST_F(LoadoutTest, FixedWeaponsOnlyShowTheirTooltips)
{
    const struct {
        int x, y;
        const char* title;
        int heightFactor;
    } cases[] = {{kShieldBashX, kShieldBashY, kShieldBashTitle, 50}, {kMeleeX, kMeleeY, kMeleeTitle, 50}};
    for (const auto& c : cases) {
        ClearTooltipLines();
        gTooltipOpen = 0;
        Click(c.x, c.y);
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_EQ(gMainShotChoice[ch] + gShieldShotChoice[ch] + gMeleeChoice[ch], 0);
        }
        EXPECT_EQ(gPlayerCharacter, 1);
        EXPECT_STREQ(gTooltipLines[0].text, c.title);
        EXPECT_EQ(gTooltipFooter, 2) << "the fixed-weapon footer";
        EXPECT_EQ(gTooltipHeightFactor, c.heightFactor) << "Lion's fixed weapons";
        EXPECT_EQ(gTooltipOpen, 2);
        EXPECT_EQ(gTooltipSide, 1);
    }
}

TEST_F(LoadoutTest, WeaponButtonTooltipOffersTheClickFooter)
{
    Frame(kMainShotX, kMainShotY);
    EXPECT_STREQ(gTooltipLines[0].text, kMainShotTitle);
    EXPECT_EQ(gTooltipFooter, 1);
    EXPECT_EQ(gTooltipLines[6].colour, int32_t(KitPackColor(19, 255, 155)));
}

TEST_F(LoadoutTest, PortraitAndPanelGoBackwardsRoundTheCharacters)
{
    const int expected[] = {0, 2, 1, 0, 2};
    for (int k = 0; k < 5; ++k) {
        gLoadoutRevealFrames = 200;
        gMenuAnimFrames = 0;
        const bool portrait = k % 2 == 0;
        Click(portrait ? kPortraitX : kPanelX, portrait ? kPortraitY : kPanelY);
        EXPECT_EQ(gPlayerCharacter, expected[k]) << "click " << k + 1;
        EXPECT_EQ(gMenuAnimFrames, 14);
        EXPECT_EQ(gLoadoutRevealFrames, 0);
        // Cleared by the change, then this frame's own rise of the hovered left side.
        EXPECT_EQ(gLoadoutHighlightFrames[0], 54);
        EXPECT_EQ(gLoadoutHighlightFrames[1], 0);
    }
}

TEST_F(LoadoutTest, EntryHoldsThePanelsForSixteenFramesThenRevealsThem)
{
    gMenuDelayFrames = 10; // the first frame after the fade from the title
    Frame(700, 550);
    gMenuDelayFrames = 0;
    EXPECT_EQ(gMenuAnimFrames, 15);
    for (int f = 2; f <= 15; ++f) Frame(700, 550);
    EXPECT_EQ(gMenuAnimFrames, 1);
    EXPECT_EQ(gLoadoutRevealFrames, 0);
    EXPECT_EQ(gShieldPortraitZoom, 0);
    Frame(700, 550); // the count reaches 0: the zoom starts in this frame, the reveal in the next
    EXPECT_EQ(gMenuAnimFrames, 0);
    EXPECT_EQ(gLoadoutRevealFrames, 0);
    EXPECT_EQ(gShieldPortraitZoom, 1);
    Frame(700, 550);
    EXPECT_EQ(gLoadoutRevealFrames, 2);
    EXPECT_EQ(gShieldPortraitZoom, 2);
    for (int f = 0; f < 200; ++f) Frame(700, 550);
    EXPECT_EQ(gLoadoutRevealFrames, 240);
    EXPECT_EQ(gShieldPortraitZoom, 40);
}

// ---- leaving the screen -----------------------------------------------------------------------------------------

TEST_F(LoadoutTest, DecideTakesThePressAndOpensPageTwo)
{
    Click(kDecideX, kDecideY);
    EXPECT_EQ(gLoadoutPage, 2);
    EXPECT_EQ(gPressMouseLeft, 2) << "page 2 sees a held button, not a new press";
    EXPECT_EQ(gSceneId, SceneLoadout);
}

TEST_F(LoadoutTest, RightClickWaitsForTheDelayThenReturnsToTheTitle)
{
    gTitleLogoOffset = gTitleCreditOffset = 0;
    gTitleIntroFrames = 300;
    gTitleCreditFrames = 77;
    gStoryMode = 1;
    gMenuDelayFrames = 3;
    Frame(400, 300, 0, 1);
    EXPECT_EQ(gSceneId, SceneLoadout);
    EXPECT_EQ(gStoryMode, 1);
    gMenuDelayFrames = 0;
    Frame(400, 300, 0, 1);
    EXPECT_EQ(gSceneId, SceneTitle);
    EXPECT_EQ(gRequestedScene, SceneTitle);
    EXPECT_EQ(gFadeMode, 2);
    EXPECT_EQ(gTitleLogoOffset, 400);
    EXPECT_EQ(gTitleCreditOffset, 400);
    EXPECT_EQ(gTitleIntroFrames, 0);
    EXPECT_EQ(gTitleCreditFrames, 0);
    EXPECT_EQ(gStoryMode, 0);
}

// ---- perks and the guardian digits ------------------------------------------------------------------------------

TEST_F(LoadoutTest, PerkListFollowsCharacterAndGuardian)
{
    const struct {
        int character, guardian;
        std::vector<int> perks;
    } cases[] = {
        {0, 0, {0, 1, 6, 11}},        {0, 1, {0, 1, 12, 9, 7}},      {1, 0, {3, 10, 13, 6, 11, 14}},
        {1, 1, {3, 10, 13, 12, 9, 7}}, {2, 0, {2, 5, 8, 6, 11}},     {2, 1, {2, 5, 8, 12, 9, 7}},
        {1, 2, {3, 10, 13}},          {2, 3, {2, 5, 8}},             {3, 0, {}},
    };
    for (const auto& c : cases) {
        std::fill(std::begin(gPerkList), std::end(gPerkList), 99.0);
        BuildPerkList(c.character, c.guardian);
        std::vector<int> got;
        for (double p : gPerkList)
            if (p != -1.0) got.push_back(int(p));
        EXPECT_EQ(got, c.perks) << "character " << c.character << ", guardian " << c.guardian;
    }
}

TEST_F(LoadoutTest, GuardianDigitWithoutAGuardianDrawsNothingAndKeepsTheBasePerks)
{
    // A settings byte whose digit for character 1 is 2 (packed 2 x 4).
    DecodeWeaponCode(1, 0, 8);
    ASSERT_EQ(gMeleeChoice[1], 2);
    gLoadoutRevealFrames = 200;
    Frame(kGuardianX, kGuardianY);
    EXPECT_STREQ(gTooltipLines[0].text, "") << "no tooltip for a guardian the screen does not have";
    gLoadoutRevealFrames = 0; // the list is rebuilt at the start of a reveal
    Frame(kGuardianX, kGuardianY);
    EXPECT_EQ(gPerkList[2], 13.0);
    EXPECT_EQ(gPerkList[3], -1.0);
    Click(kGuardianX, kGuardianY);
    EXPECT_EQ(gMeleeChoice[1], 0) << "a click brings it back into the screen's range";
}

TEST_F(LoadoutTest, ShieldShotDigitWithoutAGunDrawsNothing)
{
    DecodeWeaponCode(1, 7, 0); // code 7: main shot 1, shield shot 2
    ASSERT_EQ(gShieldShotChoice[1], 2);
    ASSERT_EQ(WeaponIdFor(1, 0, 2), -1);
    gLoadoutRevealFrames = 200;
    Frame(kShieldShotX, kShieldShotY);
    EXPECT_STREQ(gTooltipLines[0].text, "");
    Click(kShieldShotX, kShieldShotY);
    EXPECT_EQ(gShieldShotChoice[1], 0);
    EXPECT_EQ(gMainShotChoice[1], 1);
}

TEST_F(LoadoutTest, HoveredPerkOpensItsTooltipUpward)
{
    constexpr int mx = 650, my = 410; // the third perk row
    for (int i = 0; i < 12; ++i) {
        Frame(mx, my);
        if (i < 11) DrawMenuCursor();
    }
    EXPECT_EQ(gTooltipSide, -1);
    EXPECT_EQ(gTooltipLines[0].colour, int32_t(KitPackColor(204, 85, 85)));
    DrawMenuCursor();
    // The open panel stands above the cursor, its outline drawn although its height runs upward.
    const TooltipPanelRect panel = TooltipPanelGeometry(mx, my, 0, 10, gTooltipHeightFactor, -1);
    ASSERT_LT(panel.h, 0);
    const uint32_t outline = KitTestGetCanvas()[(panel.y + panel.h / 2) * 800 + panel.x - 10] & 0xFFFFFF;
    EXPECT_EQ(outline, KitPackColor(0, 200, 0) & 0xFFFFFF);
}

TEST_F(LoadoutTest, ButtonTagDrawsOnlyInItsBoxAndOnlyWhenSwitchedOn)
{
    gShowButtonTags = 1;
    const uint32_t white = KitPackColor(255, 255, 255);
    KitDrawBox(0, 0, 800, 600, white, 1);
    const char* text = "RIGHT SHIFT KEY";
    DrawButtonTag(413, 100, text, KitPackColor(0, 255, 0));
    const int w = int(0.6 * KitGetTextWidth(text, -1, gMenuFont20));
    const uint32_t* canvas = KitTestGetCanvas();
    int outside = 0, inside = 0;
    for (int y = 80; y < 130; ++y)
        for (int x = 300; x < 500; ++x) {
            const bool inBox = x >= 413 - w && x < 413 && y >= 100 && y < 111;
            const bool changed = (canvas[y * 800 + x] & 0xFFFFFF) != (white & 0xFFFFFF);
            if (inBox) inside += changed;
            else outside += changed;
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, w * 8) << "the box is filled";
    gShowButtonTags = 0;
    KitDrawBox(0, 0, 800, 600, white, 1);
    DrawButtonTag(413, 100, text, KitPackColor(0, 255, 0));
    EXPECT_EQ(KitTestGetCanvas()[105 * 800 + 410] & 0xFFFFFF, white & 0xFFFFFF) << "tags show only when switched on";
}

// The tag's text is scaled 0.6 (two bytes or more) or 0.8 across and 0.45 down: a long name fills its box,
// which is 0.6 of the name's full width, and a one-byte name nearly fills its 9 pixels.
TEST_F(LoadoutTest, ButtonTagTextSpansItsBox)
{
    gShowButtonTags = 1;
    const uint32_t white = KitPackColor(255, 255, 255);
    for (const char* text : {"RIGHT SHIFT KEY", "W"}) {
        KitDrawBox(0, 0, 800, 600, white, 1);
        DrawButtonTag(413, 100, text, KitPackColor(0, 255, 0));
        const int w = std::strlen(text) >= 2 ? int(0.6 * KitGetTextWidth(text, -1, gMenuFont20)) : 9;
        const uint32_t* canvas = KitTestGetCanvas();
        int inkLeft = 800, inkRight = -1;
        for (int y = 100; y < 111; ++y)
            for (int x = 413 - w; x < 413; ++x) {
                const uint32_t p = canvas[y * 800 + x];
                if (((p >> 8) & 0xFF) < 128) { // dark: the black text over the green box
                    inkLeft = std::min(inkLeft, x);
                    inkRight = std::max(inkRight, x);
                }
            }
        ASSERT_GE(inkRight, 0) << text;
        EXPECT_GE(inkRight - inkLeft + 1, w * 3 / 4) << text << ": the text spans its box, " << w << " wide";
    }
    gShowButtonTags = 0;
}

// ---- the settings file -------------------------------------------------------------------------------------------

TEST_F(LoadoutTest, EveryChoiceTheScreenAllowsRoundTripsThroughTheSettingsFile)
{
    for (int main = 0; main < 3; ++main)
        for (int shield = 0; shield < 2; ++shield)
            for (int guardian = 0; guardian < 2; ++guardian)
                for (int character = 0; character < 3; ++character) {
                    // The other two characters take other values, so a digit landing in the wrong place shows.
                    for (int c = 0; c < 3; ++c) {
                        gMainShotChoice[c] = uint8_t((main + c) % 3);
                        gShieldShotChoice[c] = uint8_t((shield + c) % 2);
                        gMeleeChoice[c] = uint8_t((guardian + c) % 2);
                    }
                    gPlayerCharacter = uint8_t(character);
                    SaveLoadoutSettings();
                    const auto bytes = ReadBytes(kSettingsFileName);
                    ASSERT_EQ(bytes.size(), 36u);
                    EXPECT_EQ(bytes[kSettingsCharacter], character);
                    for (int c = 0; c < 3; ++c)
                        EXPECT_EQ(bytes[size_t(kSettingsWeaponCodes + c)], (main + c) % 3 + 3 * ((shield + c) % 2));
                    EXPECT_EQ(bytes[kSettingsMeleePacked], guardian + 4 * ((guardian + 1) % 2) + 16 * guardian);
                    for (int c = 0; c < 3; ++c) gMainShotChoice[c] = gShieldShotChoice[c] = gMeleeChoice[c] = 9;
                    gPlayerCharacter = 9;
                    ReloadLoadoutSettings();
                    EXPECT_EQ(gPlayerCharacter, character);
                    for (int c = 0; c < 3; ++c) {
                        EXPECT_EQ(gMainShotChoice[c], (main + c) % 3);
                        EXPECT_EQ(gShieldShotChoice[c], (shield + c) % 2);
                        EXPECT_EQ(gMeleeChoice[c], (guardian + c) % 2);
                    }
                }
}

// From the title through the screen to the run: the choices made end in the settings file.
TEST_F(LoadoutTest, ScriptedChoicesEndInTheSettingsBytes)
{
    gSceneId = SceneTitle;
    gRequestedScene = SceneTitle;
    KitTestSetMouse(90, 348, 0); // GAME START
    Passes(1);
    LoopClick(90, 348);
    Passes(30);
    ASSERT_EQ(gSceneId, SceneLoadout);
    ASSERT_EQ(gLoadoutPage, 1);
    Passes(20);
    LoopClick(kPanelX, kPanelY); // Lion -> Lisette
    LoopClick(kMainShotX, kMainShotY);
    LoopClick(kMainShotX, kMainShotY); // main shot 2
    LoopClick(kShieldShotX, kShieldShotY); // shield shot 1
    LoopClick(kGuardianX, kGuardianY); // the emperor
    LoopClick(kPortraitX, kPortraitY); // Lisette -> Corona
    LoopClick(kMainShotX, kMainShotY); // main shot 1
    KitTestSetMouse(kMainShotX, kMainShotY, 0);
    Passes(140); // the panels revealed, the tooltip open
    KitTestSaveCanvasPng(vqtest::OutputPath("loadout_screen.png").c_str());
    KitTestSetMouse(kPanelX, kPanelY, 0);
    Passes(12);
    KitTestSaveCanvasPng(vqtest::OutputPath("loadout_screen_panel.png").c_str());

    LoopClick(kDecideX, kDecideY);
    ASSERT_EQ(gLoadoutPage, 2);
    // The mode screens: the story panel, then normal on the confirmation page.
    KitTestSetMouse(600, 260, 0);
    Passes(21);
    LoopClick(600, 260);
    KitTestSetMouse(400, 286, 0);
    Passes(19);
    LoopClick(400, 286);
    ASSERT_EQ(gSceneId, SceneStartFade);
    for (int i = 0; i < 40 && gSceneId != SceneInGame; ++i) Passes(1);
    ASSERT_EQ(gSceneId, SceneInGame);
    const auto bytes = ReadBytes(kSettingsFileName);
    ASSERT_EQ(bytes.size(), 36u);
    EXPECT_EQ(bytes[kSettingsCharacter], 2);
    EXPECT_EQ(bytes[kSettingsWeaponCodes + 0], 2 + 3 * 1); // Lisette: main 2, shield 1
    EXPECT_EQ(bytes[kSettingsWeaponCodes + 1], 0);
    EXPECT_EQ(bytes[kSettingsWeaponCodes + 2], 1); // Corona: main 1
    EXPECT_EQ(bytes[kSettingsMeleePacked], 1);     // Lisette's emperor in the ones
}

} // namespace

#endif
