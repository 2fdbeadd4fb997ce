// The mode screens (page 2 of scene 131): the Story, Practice and Survival panels with their stage lists, the
// confirmation page with the difficulty list or the survival rules, and the start of the run. Also the
// in-game difficulty caption with the mode label, the difficulty tooltips and the records screen's note for a
// completed story.
#include "shell/shell.h"
#include "shell/shell_local.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/asset_layouts.h"
#include "stage/stage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

uint8_t gStoryMode;
int32_t gSurvivalMode;

// Counts the frames since the page opened, from 0 up to kEntryFrames; panels, boxes and pictures
// slide and fade with it, and story hover waits until it reaches 20.
int32_t gModeEntryFrames;
// Cleared at the start of each frame and set by whichever panel draws under the mouse: 0 for
// nothing, kStoryItem for the story panel, 1 to 7 for a practice row and 1 for the survival row,
// so gHoverPanel is needed to tell the last two apart.
uint8_t gModeHoverItem;
// Each list has an open flag that the clicks set and a frame count from 0 to kListFrames that
// follows it one step per frame and drives the panel sizes.
uint8_t gPracticeListOpen;
int32_t gPracticeListFrames;
uint8_t gSurvivalListOpen;
int32_t gSurvivalListFrames;
// 1 when the practice header was pressed last and 2 for the survival header; FollowListHeader uses
// it to keep the mouse on the header that is moving.
uint8_t gLastListToggled;
// 0 means the confirmation page is closed; OpenConfirmation sets 1 and each frame adds one up to
// kConfirmFramesMax.
int32_t gConfirmFrames;
uint8_t gChosenStage;
// The chosen panel's box and the click height are stored when it is chosen, so the confirmation
// frame and title can grow out of that exact spot.
uint8_t gChosenPanel;
int32_t gChosenPanelX, gChosenPanelY, gChosenPanelHeight, gChosenClickY;
// Fade count for the story clear note, from 0 to 20, raised while its condition holds and lowered
// otherwise.
int32_t gStoryClearNoteFrames;

// Handles stay -1 until LoadModeScreenImages fills them.
ImageHandle gStagePictureImage = -1;
ImageHandle gStageNumberImages[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
ImageHandle gClearNoteImages[2] = {-1, -1};
ImageHandle gModeCoinImages[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

char gDifficultyCaption[16];
uint32_t gDifficultyCaptionColour;
// Half the caption's width in pixels; DrawModeLabel places both the caption and the prefix
// relative to it.
int32_t gDifficultyCaptionHalfWidth;

namespace {

constexpr int kEntryFrames = 20;
constexpr int kListFrames = 10;
constexpr int kConfirmFramesMax = 20;
constexpr int kPortraitZoomMax = 40;
constexpr int kPracticeStageCount = 7;
constexpr uint8_t kStoryItem = 100;
// At full entry a panel spans x 460 to 740, so the hit tests use this fixed column rather than the
// drawn x.
constexpr int kPanelLeft = 460;
constexpr int kPanelRight = 740;
// Survival plays the defence stage only: the stage table ends at stage 8.
constexpr uint8_t kSurvivalStage = 8;

enum ModePanel : uint8_t { PanelNone = 0, PanelStory = 1, PanelPractice = 2, PanelSurvival = 3 };

// The panel whose item is under the mouse this frame (practice and survival rows share the numbers).
uint8_t gHoverPanel;

// The row's place in kDifficultyRows is the index that PickDifficulty returns and StartRun takes;
// code is what goes into gDifficultyCode.
struct DifficultyRow {
    uint8_t code;
    const char* caption;
    uint8_t r, g, b;
};
const DifficultyRow kDifficultyRows[4] = {
    {DifficultyEasy, "EASY", 170, 170, 255},
    {DifficultyNormal, "NORMAL", 170, 255, 170},
    {DifficultyHard, "HARD", 255, 51, 51},
    {DifficultyVeryHard, "REGULUS", 255, 238, 51},
};

constexpr int kTooltipTextLines = 4;
// Each difficulty has up to kTooltipTextLines lines, and a nullptr ends a row early.
const char* const kDifficultyTooltips[4][kTooltipTextLines] = {
    {"\x81@\x83~\x83T\x83" "C\x83\x8b\x82\xaa\x90\xb3\x92\xbc\x82\xc9\x94\xf2\x82\xd1", "\x92" "e\x91\xac\x8dT\x82\xa6\x82\xdf\x82\xcc\x8a\xc8\x92P\x83\x82\x81[\x83h\x81" "B", "\x81@\x83V\x81[\x83\x8b\x83h\x89z\x82\xb5\x82\xccLIFE\x8d\xed\x82\xe8\x82\xcd", "\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81" "B"},
    {"\x81@\x91\x80\x8d\xec\x82\xc9\x8a\xb5\x82\xea\x82\xbd\x95\xfb\x8c\xfc\x82\xaf", "\x82\xc6\x82\xe8\x82\xa0\x82\xa6\x82\xb8\x82\xcc\x95\x81\x92\xca\x93\xef\x88\xd5\x93x", nullptr, nullptr},
    {"\x81@\x83~\x83T\x83" "C\x83\x8b\x82\xaa\x96{\x8b" "C\x81" "B", "\x97]\x97T\x82\xcc\x82\xa0\x82\xe9\x95\xfb\x8c\xfc\x82\xaf\x81" "B", nullptr, nullptr},
    {"\x81@\x83~\x83T\x83" "C\x83\x8b\x93\xc1\x90\xb7\x82\xe8\x81" "B", "\x82\xc6\x82\xe8\x82\xa0\x82\xa6\x82\xb8\x96Z\x82\xb5\x82\xa2", "\x83Q\x81[\x83\x80\x82\xc9\x82\xc8\x82\xe8\x82\xdc\x82\xb7\x81" "B", nullptr},
};
// Used with snprintf to put the story attempt count, right-aligned in 12 places, on the tooltip's
// last line.
constexpr const char kAttemptsFormat[] = "\x81@\x8fo\x8c\x82\x89\xf1\x90\x94\x81@\x81@%12d";

constexpr const char kRulesTitle[] = "* \x93\xc1\x8e\xea\x83\x8b\x81[\x83\x8b *";
constexpr const char kRuleFiniteAmmo[] = "\x81" "E\x83K\x83\x93\x82\xcc\x92" "e\x82\xaa\x97L\x8c\xc0\x82\xc9\x82\xc8\x82\xe8\x82\xdc\x82\xb7";
constexpr const char kRuleCoinsBefore[] = "\x81" "E\x93G\x82\xcc\x8fo\x82\xb7";
constexpr const char kRuleCoins[] = "\x81" "E\x93G\x82\xcc\x8fo\x82\xb7\x81@\x82\xc5\x92" "e\x82\xaa\x89\xf1\x95\x9c\x82\xb5\x82\xdc\x82\xb7";
constexpr const char kRuleAimAssist[] = "\x81" "E\x83G\x83" "C\x83\x80\x83" "A\x83V\x83X\x83g\x96\xb3\x82\xb5\x82\xc5\x82\xcd\x83K\x83\x93\x82\xaa\x8c\x82\x82\xc4\x82\xdc\x82\xb9\x82\xf1";
constexpr const char kRuleDefend[] = "\x81" "E\x90\xd4\x98g\x82\xcc\x93G\x82\xa9\x82\xe7\x81" "A\x83X\x83" "e\x81[\x83W\x92\x86\x89\x9b\x82\xcc\x97\x91\x82\xf0\x8e\xe7\x82\xea\x81I";
constexpr const char kShotDown[] = "\x8c\x82\x92\xc4";
constexpr const char kPercent[] = "\x81\x93";
constexpr const char kFailed[] = "\x8e\xb8\x94s";

// Reloaded into gMouseGreenImages each time the difficulty caption is set.
constexpr const char* kMouseGreenPaths[4] = {"RES\\sys\\Mouse_Green01.png", "RES\\sys\\Mouse_Green02.png",
                                             "RES\\sys\\Mouse_Green03.png", "RES\\sys\\Mouse_Green04.png"};

uint32_t Grey()
{
    return KitPackColor(205, 205, 205);
}

void SetBlendOff()
{
    KitSetDrawBlendMode(BlendModeNone, 255);
}

// Clamps so that ramps such as 25 * t - 250 can go below 0 or above 255 without checks: at t = 5
// this gives -125 and draws at alpha 0.
void SetAlpha(int alpha)
{
    KitSetDrawBlendMode(BlendModeAlpha, std::clamp(alpha, 0, 255));
}

void PlaySoundEffect(SoundHandle sound)
{
    KitPlaySound(sound, SoundPlayTypeBackground, 1);
}

// Also updates the cached mouse position, so hit tests later in the same frame see where the mouse
// was moved to.
void MoveMouseTo(int x, int y)
{
    KitSetMousePos(x, y);
    gMouseX = int16_t(x);
    gMouseY = int16_t(y);
}

// Falls back to 0 when out of range, so per-character arrays of three entries are always indexed
// within bounds.
int Character()
{
    return gPlayerCharacter < 3 ? gPlayerCharacter : 0;
}

// A rectangle of a panel as drawn this frame.
struct PanelRect {
    int x, y, w, h;
};

int EntryFrames()
{
    return gModeEntryFrames;
}

// x = 600 - 7e and w = 120 + 8e: at e = 0 the box is x 600, width 120; at e = 20 it is x 460,
// width 280, so it ends at 740, the same column as kPanelLeft..kPanelRight.
PanelRect PanelBox(int y, int h)
{
    const int e = EntryFrames();
    return {600 - 7 * e, y, 120 + 8 * e, h};
}

// Rises by 10 px for each practice list frame, from y 240 to 140 at p = 10, to make room for the
// open practice list; at full entry the height is 42.
PanelRect StoryPanel()
{
    const int e = EntryFrames();
    return PanelBox(2 * (120 - 5 * gPracticeListFrames), TruncToInt(0.9 * e + 24));
}

// At full entry y = 290 - 10p and h = 42 + 29.8p, so with the list fully open (p = 10) the panel
// runs from 190 with a height of 340.
PanelRect PracticePanel()
{
    const int e = EntryFrames();
    return PanelBox(2 * e - 10 * gPracticeListFrames + 250, TruncToInt(0.9 * e + 24 + 29.8 * gPracticeListFrames));
}

PanelRect SurvivalPanel()
{
    const int e = EntryFrames();
    const PanelRect practice = PracticePanel();
    return PanelBox(practice.y + practice.h + 10, TruncToInt(4.257 * gSurvivalListFrames + 0.9 * e + 24));
}

bool MouseInPanel(const PanelRect& r)
{
    return gMouseX >= kPanelLeft && gMouseX <= kPanelRight && gMouseY >= r.y && gMouseY <= r.y + r.h;
}

// The dark fill fades in with entry (alpha 6e, reaching 120), and the frame turns bright green
// only while hovered.
void DrawPanelFrame(const PanelRect& r, bool hovered)
{
    SetAlpha(6 * EntryFrames());
    KitDrawBox(r.x, r.y, r.x + r.w, r.y + r.h, 0, 1);
    SetBlendOff();
    DrawDoubleFrame(r.x, r.y, r.w, r.h, hovered ? KitPackColor(0, 255, 0) : KitPackColor(0, 155, 0));
}

// The title point of a panel: where its name is written.
int PanelTitleX(const PanelRect& r)
{
    return r.x + 20;
}

void DrawPanelTitle(int x, int y, const char* title, int alpha)
{
    SetAlpha(alpha);
    KitDrawScaledText(x, y, 1.0, 0.8, title, Grey(), gMenuFont20);
    SetBlendOff();
}

// 13e reaches 247 at e = 19, then jumps to full opacity once entry ends.
int TitleAlpha()
{
    return EntryFrames() < kEntryFrames ? 13 * EntryFrames() : 255;
}

// Row n is open when n <= gStoryProgress + 1; with progress 2, rows 1 to 3 can be chosen and rows
// 4 to 7 are locked.
bool PracticeRowLocked(int row)
{
    return row > gStoryProgress + 1;
}

// Rows spread out as the list opens: spacing is 4p, so at p = 10 they are 40 px apart, row 1 at
// r.y + 60 and row 7 at r.y + 300, inside the 340 px panel.
int PracticeRowY(const PanelRect& r, int row)
{
    return r.y + 4 * gPracticeListFrames * (row - 1) + 60;
}

int SurvivalRowY(const PanelRect& r)
{
    return r.y + 44;
}

// The number overlay is skipped for any stage outside 0..9, the range of gStageNumberImages.
void DrawStagePicture(int x, int y, int stage, double scale)
{
    KitDrawRotatedImage(x, y, scale, 0.0, gStagePictureImage, 1);
    if (stage >= 0 && stage < 10) KitDrawRotatedImage(x + 64, y + 3, 0.8 * scale, 0.0, gStageNumberImages[stage], 1);
}

void DrawStoryPanel()
{
    const PanelRect r = StoryPanel();
    // Hover waits for full entry, so the story panel cannot be picked while it is still sliding
    // in.
    const bool hovered = EntryFrames() >= kEntryFrames && MouseInPanel(r);
    if (hovered) {
        gModeHoverItem = kStoryItem;
        gHoverPanel = PanelStory;
    }
    DrawPanelFrame(r, hovered);
    DrawPanelTitle(PanelTitleX(r), r.y + 8, "- Story Mode -", TitleAlpha());
}

void DrawPracticePanel()
{
    const PanelRect r = PracticePanel();
    DrawPanelFrame(r, false);
    DrawPanelTitle(PanelTitleX(r), r.y + 8, "- Practice Mode -", TitleAlpha());
    const int p = gPracticeListFrames;
    // No rows are drawn until the list has opened two frames; hover is allowed only after six
    // frames and only on unlocked rows.
    if (p <= 1) return;
    for (int row = 1; row <= kPracticeStageCount; ++row) {
        const int y = PracticeRowY(r, row);
        const bool locked = PracticeRowLocked(row);
        const bool hovered = p > 6 && !locked && gMouseX >= 480 && gMouseX <= r.x + r.w && gMouseY >= y - 16 &&
                             gMouseY < y + 16;
        if (hovered) {
            gModeHoverItem = uint8_t(row);
            gHoverPanel = PanelPractice;
            KitSetDrawBlendMode(BlendModeAdd, 85);
            DrawWhitePanel(532, y - 16, 120, 32);
        }
        // Rows fade in at 25 per frame, and locked rows stay capped at alpha 64, so they look
        // greyed out.
        SetAlpha(locked ? std::min(64, 25 * p) : 25 * p);
        DrawStagePicture(580, y, row, 1.0);
        SetBlendOff();
    }
}

void DrawSurvivalPanel()
{
    const PanelRect r = SurvivalPanel();
    DrawPanelFrame(r, false);
    DrawPanelTitle(PanelTitleX(r), r.y + 8, "- Survival Mode -", TitleAlpha());
    if (gSurvivalListFrames <= 1) return;
    const int y = SurvivalRowY(r);
    // The single survival row can be hovered as soon as it is drawn, with no wait for the list to
    // finish opening.
    if (gMouseX >= 480 && gMouseX <= r.x + r.w && gMouseY >= y && gMouseY < y + 31) {
        gModeHoverItem = 1;
        gHoverPanel = PanelSurvival;
        KitSetDrawBlendMode(BlendModeAdd, 85);
        DrawWhitePanel(542, y, 120, 32);
    }
    SetAlpha(25 * gSurvivalListFrames);
    const char* name = "DEFENCE CAVE";
    const int width = TruncToInt(KitGetTextWidth(name, -1, gMenuFont36) * 0.9);
    KitDrawScaledText(602 - width / 2, y + 6, 0.9, 0.65, name, Grey(), gMenuFont36);
    SetBlendOff();
}

// Only the top 40 px of a panel count as its header.
bool MouseOnHeader(const PanelRect& r)
{
    return gMouseX >= kPanelLeft && gMouseX <= kPanelRight && gMouseY >= r.y && gMouseY < r.y + 40;
}

// Header clicks open one list and close the other.
void ToggleListsOnHeaderPress()
{
    // Returns when an item is under the mouse, so clicking a row chooses it instead of folding its
    // list; this relies on the panels having set gModeHoverItem earlier in the frame.
    if (gPressMouseLeft != 1 || gModeHoverItem != 0) return;
    if (MouseOnHeader(PracticePanel())) {
        gPracticeListOpen = gPracticeListOpen ? 0 : 1;
        gSurvivalListOpen = 0;
        gLastListToggled = 1;
        PlaySoundEffect(gSeSentak);
    } else if (MouseOnHeader(SurvivalPanel())) {
        gSurvivalListOpen = gSurvivalListOpen ? 0 : 1;
        gPracticeListOpen = 0;
        gLastListToggled = 2;
        PlaySoundEffect(gSeSentak);
    }
}

// One step a frame, clamped to 0..kListFrames, so opening or closing takes ten frames.
int StepListFrames(int n, bool open)
{
    return open ? std::min(n + 1, kListFrames) : std::max(n - 1, 0);
}

// While a list opens or closes the mouse follows its header.
void FollowListHeader()
{
    // At full entry the practice header is at y 290 - 10p, so 310 - 10p keeps the mouse 20 px down
    // its header as it rises; the survival header is followed 12 px below its top.
    if (gLastListToggled == 1 && gPracticeListFrames >= 1 && gPracticeListFrames <= 9)
        MoveMouseTo(gMouseX, 310 - 10 * gPracticeListFrames);
    else if (gLastListToggled == 2 && gSurvivalListFrames >= 1 && gSurvivalListFrames <= 9)
        MoveMouseTo(gMouseX, SurvivalPanel().y + 12);
}

// The loadout's three choices, sliding from their places on the loadout to the left column.
void DrawSummaryBoxes()
{
    const int c = Character();
    // f goes from 0 to 1 over entry; at e = 10, box 0 sits halfway at x 250, y 235.
    const double f = EntryFrames() / 20.0;
    const struct {
        int fromX, fromY, toX, toY;
    } boxes[3] = {{430, 100, 70, 370}, {430, 160, 70, 440}, {300, 310, 70, 510}};
    int x[3], y[3], hovered[3];
    for (int i = 0; i < 3; ++i) {
        x[i] = TruncToInt(boxes[i].fromX + (boxes[i].toX - boxes[i].fromX) * f);
        y[i] = TruncToInt(boxes[i].fromY + (boxes[i].toY - boxes[i].fromY) * f);
        const bool over = gMouseX > x[i] - 2 && gMouseX < x[i] + 135 && gMouseY > y[i] - 2 && gMouseY < y[i] + 45;
        // Boxes react only while the confirmation page is closed; each hovered box opens the
        // tooltip a little more, 2 per frame up to 12.
        hovered[i] = over && gConfirmFrames == 0 ? 2 : 0;
        if (hovered[i]) {
            gTooltipOpen = int8_t(std::min(gTooltipOpen + 2, 12));
            gTooltipSide = 1;
        }
    }
    const int mainId = WeaponIdFor(c, kGunSlotMain, gMainShotChoice[c]);
    const int shieldId = WeaponIdFor(c, kGunSlotShield, gShieldShotChoice[c]);
    // Each button is drawn in two passes, part 0 for all three and then part 1.
    for (int part = 0; part < 2; ++part) {
        DrawWeaponButton(part, x[0], y[0], mainId, gMenuFont16, -1, hovered[0]);
        DrawWeaponButton(part, x[1], y[1], shieldId, gMenuFont16, -1, hovered[1]);
        DrawGuardianButton(part, x[2], y[2], gMeleeChoice[c], gMenuFont16, -1, hovered[2]);
    }
}

void DrawNameCells(int e)
{
    const int c = Character();
    const ImageHandle upper = gCharacterNameImages[c];
    const ImageHandle lower = gCharacterNameImages[3 + c];
    KitSetDrawBlendMode(BlendModeSubtract, 128);
    // Four faint subtracted copies, 2 px apart, smear a shadow behind both name images before the
    // darker shadow, the added glow and the plain image go on top.
    for (int i = -4; i <= 2; i += 2) {
        KitDrawImage(282 + e + i, 314 - e, lower, 1);
        KitDrawImage(262 + e + i, 272 - e, upper, 1);
    }
    KitSetDrawBlendMode(BlendModeSubtract, 230);
    KitDrawImage(282 + e, 314 - e, lower, 1);
    KitSetDrawBlendMode(BlendModeAdd, 200);
    KitDrawImage(280 + e, 312 - e, lower, 1);
    KitSetDrawBlendMode(BlendModeSubtract, 230);
    KitDrawImage(262 + e, 272 - e, upper, 1);
    SetBlendOff();
    KitDrawImage(260 + e, 270 - e, upper, 1);
}

void DrawLoadoutPictures(int e)
{
    // Pictures move with entry: the portrait shifts 2e right and 2e up, and the character
    // picture's place depends on which of the three characters is chosen.
    DrawModePortrait(2 * e, -2 * e);
    const int c = Character();
    const int portraitX = c == 2 ? 2 * e + 40 : 2 * e - 10;
    const int portraitY = c == 0 ? 140 - 8 * e : 140 - 6 * e;
    KitDrawImage(portraitX, portraitY, gCharacterPortraitImages[c], 1);
    DrawNameCells(e);
}

// ---- the confirmation page -------------------------------------------------------------------------------------

int Approach(int finalValue, int startValue, int t)
{
    // Returns startValue at t = 0 and finalValue at t = 20, in straight steps; Approach(200, 460,
    // 10) = 200 + 260 * 10 * 0.05 = 330.
    return TruncToInt(finalValue + (startValue - finalValue) * (20 - t) * 0.05);
}

PanelRect ConfirmFrame(int t)
{
    // Grows from the chosen panel's box to x 200, y 70, width 400 and height 460, centred on x
    // 400.
    return {Approach(200, gChosenPanelX, t), Approach(70, gChosenPanelY, t), 280 + 6 * t,
            Approach(460, gChosenPanelHeight, t)};
}

void DrawCoinInRule(int x, int y)
{
    // Puts the coin after the text in front of it, measured at the 0.45 scale the rule lines use;
    // it cycles through its 10 images, changing every 4 frames.
    const int width = TruncToInt(KitGetTextWidth(kRuleCoinsBefore, -1, gCaptionFont36) * 0.45);
    KitDrawImage(x + width + 2, y, gModeCoinImages[(gFrameCounter / 4) % 10], 1);
}

void DrawRuleLine(int x, int y, const char* text)
{
    // Black first, then white 1 px up and left, which gives each rule a drop shadow.
    KitDrawScaledText(x, y, 0.45, 0.4, text, 0, gCaptionFont36);
    KitDrawScaledText(x - 1, y - 1, 0.45, 0.4, text, KitPackColor(255, 255, 255), gCaptionFont36);
}

void DrawSurvivalRules(int t)
{
    if (t < 17) return;
    // The rules show from t = 17; the alpha is 75, 150 and 225 at t = 17 to 19, then capped at
    // 255.
    const int alpha = std::clamp(75 * t - 1200, 0, 255);
    SetAlpha(alpha);
    DrawShadowedTextCentred(400, 180, kRulesTitle, KitPackColor(255, 255, 255));
    SetAlpha(alpha);
    DrawRuleLine(230, 214, kRuleFiniteAmmo);
    DrawRuleLine(230, 244, kRuleCoins);
    DrawCoinInRule(230, 244);
    DrawRuleLine(230, 274, kRuleAimAssist);
    DrawRuleLine(230, 304, kRuleDefend);
    SetBlendOff();
}

void DrawSurvivalResults()
{
    char text[3][kSurvivalResultTextBytes];
    FormatSurvivalResults(Character(), text);
    const char* labels[3] = {"HISCORE", "Player LIFE", "Target LIFE"};
    const uint32_t colours[3] = {KitPackColor(255, 155, 155), KitPackColor(155, 255, 155),
                                 KitPackColor(155, 155, 255)};
    for (int i = 0; i < 3; ++i) {
        // Rows sit 30 px apart, starting at y 410.
        const int y = 410 + 30 * i;
        DrawGlowText(260, y, labels[i], colours[i], 255);
        KitDrawText(410, y, text[i], KitPackColor(235, 235, 235));
    }
}

bool MouseOnStart()
{
    // Uses the same bounds as the START box drawn in DrawSurvivalStart.
    return gMouseX >= 340 && gMouseX <= 460 && gMouseY >= 344 && gMouseY <= 374;
}

void DrawSurvivalStart(int t)
{
    if (t <= 16) return;
    const uint32_t green = KitPackColor(0, 255, 0);
    if (MouseOnStart()) {
        KitSetDrawBlendMode(BlendModeAdd, 90);
        KitDrawBox(340, 344, 460, 374, green, 1);
        SetBlendOff();
    }
    KitDrawBox(340, 344, 460, 374, green, 0);
    KitDrawScaledText(372, 350, 1.0, 0.6, "START", green, gMenuFont20);
    // The underline grows leftwards from x 560 by 40 px a frame after t = 16 and stops at 160 px
    // when t reaches 20.
    KitDrawLine(560 - std::min(40 * (t - 16), 160), 394, 560, 394, green);
}

void RunSurvivalConfirmation(int t)
{
    DrawSurvivalRules(t);
    DrawSurvivalResults();
    DrawSurvivalStart(t);
    // Accepts the press only once the button is drawn (t > 16).
    if (t > 16 && MouseOnStart() && gPressMouseLeft == 1) {
        const int c = Character();
        ++gSurvivalAttempts[c];
        // Counted before the run starts; written now so that leaving the run early keeps the count.
        WriteCharacterStats();
        // Index 2 is the HARD row, which matches the difficulty HandleChoicePress set when
        // survival was picked.
        StartRun(2);
    }
}

void RunConfirmationPage()
{
    const int t = gConfirmFrames;
    // The screen darkens from t = 11, reaching alpha 120 at t = 20; the frame's fill is already at
    // 175 by then and ends at 220.
    if (t >= 11) {
        SetAlpha(12 * t - 120);
        KitDrawBox(0, 0, kKitScreenWidth, kKitScreenHeight, 0, 1);
    }
    const PanelRect frame = ConfirmFrame(t);
    SetAlpha(5 * t + 120);
    KitDrawBox(frame.x, frame.y, frame.x + frame.w, frame.y + frame.h, 0, 1);
    SetBlendOff();
    DrawDoubleFrame(frame.x, frame.y, frame.w, frame.h, KitPackColor(0, 255, 0));
    KitDrawLine(frame.x, frame.y + 80, frame.x + frame.w, frame.y + 80, KitPackColor(255, 255, 255));

    // Titles start at the chosen panel's title point and glide to their places on the frame, so
    // the panel seems to turn into the page.
    const int titleStartX = gChosenPanelX + 20;
    const int titleStartY = gChosenPanelY + 8;
    switch (gChosenPanel) {
    case PanelStory:
        DrawPanelTitle(Approach(322, titleStartX, t), Approach(104, titleStartY, t), "- Story Mode -", 255);
        break;
    case PanelPractice:
        DrawPanelTitle(Approach(240, titleStartX, t), Approach(104, titleStartY, t), "- Practice Mode -", 255);
        DrawStagePicture(Approach(480, 580, t), Approach(114, gChosenClickY, t), gChosenStage, 1.0);
        break;
    case PanelSurvival:
        DrawPanelTitle(Approach(316, titleStartX, t), Approach(104, titleStartY, t), "- Survival Mode -", 255);
        break;
    default: break;
    }

    const int centreX = frame.x + frame.w / 2;
    // The mouse is steered to the frame's centre while the page grows, then left free once t
    // reaches the maximum.
    if (t < kConfirmFramesMax) MoveMouseTo(centreX, Approach(324, gChosenClickY, t));

    if (gChosenPanel == PanelSurvival) RunSurvivalConfirmation(t);
    else StartRun(PickDifficulty(centreX, frame.y + 126, t));
}

// Stores the panel's geometry and the click height that ConfirmFrame and the title paths start
// from; setting gConfirmFrames to 1 opens the page from the next frame.
void OpenConfirmation(uint8_t panel, const PanelRect& r, uint8_t stage)
{
    gChosenPanel = panel;
    gChosenStage = stage;
    gChosenPanelX = r.x;
    gChosenPanelY = r.y;
    gChosenPanelHeight = r.h;
    gChosenClickY = gMouseY;
    gConfirmFrames = 1;
}

void HandleChoicePress()
{
    // Survival mode is cleared on every left press, even when nothing is hovered, while the story
    // flag is only reset once an item is chosen.
    gSurvivalMode = 0;
    if (gModeHoverItem == 0) return;
    gStoryMode = 0;
    PlaySoundEffect(gSeOk);
    if (gHoverPanel == PanelStory) {
        gStoryMode = 1;
        OpenConfirmation(PanelStory, StoryPanel(), 1);
    } else if (gHoverPanel == PanelPractice) {
        OpenConfirmation(PanelPractice, PracticePanel(), gModeHoverItem);
    } else {
        gSurvivalMode = 1;
        gDifficultyCode = DifficultyHard;
        SetDifficultyTuningForCode(gDifficultyCode);
        OpenConfirmation(PanelSurvival, SurvivalPanel(), kSurvivalStage);
    }
}

} // namespace

void FormatSurvivalResults(int character, char text[3][kSurvivalResultTextBytes])
{
    // An out-of-range character falls back to 0.
    const int c = character >= 0 && character < 3 ? character : 0;
    // A zero score is taken as no stored run, and all three texts become dashes.
    if (gSurvivalScore[c] == 0) { // nothing stored yet
        for (int i = 0; i < 3; ++i) std::snprintf(text[i], kSurvivalResultTextBytes, "----");
        return;
    }
    // The stored score is a tenth of the shown one; a damaged file must not overflow the product.
    std::snprintf(text[0], kSurvivalResultTextBytes, "%9lld", static_cast<long long>(gSurvivalScore[c]) * 10);
    if (gSurvivalPlayerLife[c] <= 0) std::snprintf(text[1], kSurvivalResultTextBytes, "%s", kShotDown);
    else std::snprintf(text[1], kSurvivalResultTextBytes, "%6.2f%s", gSurvivalPlayerLife[c] * 0.0001, kPercent);
    if (gSurvivalTargetLife[c] <= 0) std::snprintf(text[2], kSurvivalResultTextBytes, "%s", kFailed);
    else std::snprintf(text[2], kSurvivalResultTextBytes, "%6.2f%s", gSurvivalTargetLife[c] * 0.01, kPercent);
}

// ---- the page ----------------------------------------------------------------------------------------------------

void LoadModeScreenImages()
{
    // The stage numbers and coins are each a strip of ten images.
    ReplaceImage(gStagePictureImage, "RES\\sys\\STAGE.png");
    ReplaceStrip(gStageNumberImages, 10, "RES\\sys\\STAGEnum.png");
    ReplaceImage(gClearNoteImages[0], "PA090\\PLAS_tatie.png");
    ReplaceImage(gClearNoteImages[1], "UDT\\stand02.png");
    ReplaceStrip(gModeCoinImages, 10, "RES\\gra\\obj\\ITEMcoin.png");
}

// Puts every page count, list and choice back to closed, so the next entry plays the slide-in from
// the start.
void ResetModeScreens()
{
    gModeEntryFrames = 0;
    gModeHoverItem = 0;
    gPracticeListOpen = 0;
    gPracticeListFrames = 0;
    gSurvivalListOpen = 0;
    gSurvivalListFrames = 0;
    gLastListToggled = 0;
    gConfirmFrames = 0;
    gChosenStage = 0;
    gChosenPanel = PanelNone;
    gChosenPanelX = gChosenPanelY = gChosenPanelHeight = gChosenClickY = 0;
}

// Runs one frame of the page; hover is cleared first because the panel draws set it again, and the
// click handling at the end reads it.
void RunModeScreens()
{
    gModeHoverItem = 0;
    gHoverPanel = PanelNone;
    KitDrawImage(0, 0, gLoadoutBackdropImage, 0);
    DrawMenuParticles();
    SpawnMenuParticles(0.003);

    const int e = gModeEntryFrames = std::min(gModeEntryFrames + 1, kEntryFrames);
    // The lower frame grows over the first ten entry frames: x 210 and width 40 at c = 0, x 50 and
    // width 360 at c = 10, opening upwards from y 454 to 354.
    const int c = std::min(e, 10);
    const int d = 10 * (10 - c);
    DrawDoubleFrame(210 - 16 * c, 354 + d, 32 * c + 40, 220 - 2 * d, KitPackColor(0, 75, 0));
    DrawLoadoutPictures(e);
    DrawSummaryBoxes();

    // While the confirmation page is open, the panels and their clicks are skipped entirely.
    if (gConfirmFrames > 0) {
        gConfirmFrames = std::min(gConfirmFrames + 1, kConfirmFramesMax);
        RunConfirmationPage();
        // A right press closes the page, unless StartRun has already switched the scene this
        // frame.
        if (gPressMouseRight == 1 && gSceneId != SceneStartFade) {
            gConfirmFrames = 0;
            PlaySoundEffect(gSeCansel);
        }
        return;
    }

    // The lists step before the panels are drawn, so sizes and hit tests use the same frame count.
    gPracticeListFrames = StepListFrames(gPracticeListFrames, gPracticeListOpen != 0);
    gSurvivalListFrames = StepListFrames(gSurvivalListFrames, gSurvivalListOpen != 0);
    DrawStoryPanel();
    DrawPracticePanel();
    DrawSurvivalPanel();
    ToggleListsOnHeaderPress();
    FollowListHeader();
    // During entry the mouse is pulled up towards y 240: y 515 at e = 1, 254 at e = 19.
    if (e < kEntryFrames) MoveMouseTo(gMouseX, TruncToInt(240 + (kEntryFrames - e) * 0.05 * 290));

    // Right press backs out one level: an open list closes first, and only with both closed does
    // the page return to the loadout.
    if (gPressMouseRight == 1) {
        if (gPracticeListOpen) {
            gPracticeListOpen = 0;
            PlaySoundEffect(gSeSentak);
        } else if (gSurvivalListOpen) {
            gSurvivalListOpen = 0;
            PlaySoundEffect(gSeSentak);
        } else {
            gLoadoutPage = 1;
            PlaySoundEffect(gSeCansel);
        }
    }
    if (gPressMouseLeft == 1) HandleChoicePress();
}

void DrawModePortrait(int dx, int dy)
{
    // The zoom only advances once gMenuAnimFrames has counted down to 0.
    if (gMenuAnimFrames > 0) --gMenuAnimFrames;
    // The zoom count is the loadout's own: the picture goes on from where the loadout left it.
    if (gMenuAnimFrames == 0) gShieldPortraitZoom = std::min(gShieldPortraitZoom + 1, kPortraitZoomMax);
    const double z2 = double(gShieldPortraitZoom) * gShieldPortraitZoom;
    // At full zoom (40, z² = 1600) the scale is 1.5 - 1.02 = 0.48, and the picture sits at x 315,
    // y 160 before the offsets.
    const double scale = 1.5 - 0.0006375 * z2;
    const int x = TruncToInt(195 + 0.075 * z2 + dx);
    const int y = TruncToInt(220 - 0.0375 * z2 + dy);
    const ImageHandle shield = gShieldPictureImages[Character()];
    // The alpha pulses with cos(gLoadoutSpinB) between 20 and about 38; the nine copies, offset by
    // 1 px, blur a halo before the added copy on top.
    KitSetDrawBlendMode(BlendModeAlpha, TruncToInt((125 - 125 * std::cos(gLoadoutSpinB)) * 0.075 + 20));
    for (int ox = -1; ox <= 1; ++ox)
        for (int oy = -1; oy <= 1; ++oy) KitDrawRotatedImage(x + ox, y + oy, scale, 0.0, shield, 1);
    KitSetDrawBlendMode(BlendModeAdd, 220);
    KitDrawRotatedImage(x, y, scale, 0.0, shield, 1);
    SetBlendOff();
}

int PickDifficulty(int x, int y, int confirmFrames)
{
    const int t = confirmFrames;
    // Rows fade in from t = 10 (alpha 25t - 250, so 125 at t = 15); highlight and tooltip wait
    // until t = 20.
    if (t < 10) return -1;
    int picked = 255;
    for (int i = 0; i < 4; ++i) {
        // Rows are 84 px apart and each reacts over the 72 px above yi; with the frame fully open,
        // y = 196, so row 0 spans 160 to 232.
        const int yi = y + 36 + 84 * i;
        const bool hovered = gMouseX >= x - 120 && gMouseX <= x + 120 && gMouseY >= yi - 72 && gMouseY <= yi;
        if (hovered) {
            picked = i;
            if (t > 19) {
                KitSetDrawBlendMode(BlendModeAdd, 64);
                DrawWhitePanel(x - 90, yi - 74, 180, 76);
                SetBlendOff();
                gTooltipSide = 1;
                gTooltipOpen = int8_t(std::min(gTooltipOpen + 2, 12));
                SetDifficultyTooltip(i);
            }
        }
        if (t < 20) SetAlpha(25 * t - 250);
        DrawDifficultyName(x, yi - 54, hovered ? 1 : 0, hovered ? 1 : 0, i);
        SetBlendOff();
    }
    return picked;
}

void StartRun(int difficultyIndex)
{
    // Needs a left press this frame and an index 0..3, which screens out PickDifficulty's -1 and
    // 255.
    if (gPressMouseLeft != 1 || difficultyIndex < 0 || difficultyIndex > 3) return;
    gDifficultyCode = kDifficultyRows[difficultyIndex].code;
    SetDifficultyTuningForCode(gDifficultyCode);
    gSceneId = SceneStartFade;
    gStageNumber = gChosenStage;
    // The screen is captured after the old capture is freed, and gMenuAnimFrames is reset before
    // the scene fades into the run at the chosen stage.
    ResetScores(gStageNumber, 1);
    FreeScreenCapture();
    CaptureScreen();
    gMenuAnimFrames = 0;
    PlaySoundEffect(gSeOk);
}

void SetDifficultyTooltip(int index)
{
    if (index < 0 || index > 3) return;
    const uint32_t grey = gMenuColours[MenuColourGrey];
    int lines = 0;
    // Copies tooltip lines until the first nullptr, counting them in lines.
    for (const char* text : kDifficultyTooltips[index]) {
        if (!text) break;
        SetTooltipLine(lines++, text, grey, gMenuFont16);
    }
    // In story mode a blank line and the attempt count for this difficulty follow; snprintf cuts
    // the count line to the buffer.
    if (gStoryMode) {
        SetTooltipLine(lines++, "", grey, gMenuFont16); // an empty line before the count
        char text[kTooltipTextBytes + 1];
        std::snprintf(text, sizeof text, kAttemptsFormat, gStoryAttempts[Character()][index]);
        SetTooltipLine(lines++, text, grey, gCaptionFont14);
    }
    // The height grows 12 per line: two text lines plus the two story lines give 24 + 36 = 60.
    gTooltipHeightFactor = int8_t(24 + 12 * (lines - 1));
}

void SetDifficultyCaption()
{
    // Finds the row whose code matches gDifficultyCode; with no match the caption, colour and
    // width keep their previous values.
    for (const DifficultyRow& row : kDifficultyRows) {
        if (row.code != gDifficultyCode) continue;
        std::snprintf(gDifficultyCaption, sizeof gDifficultyCaption, "%s", row.caption);
        gDifficultyCaptionColour = KitPackColor(row.r, row.g, row.b);
        gDifficultyCaptionHalfWidth = KitGetTextWidth(gDifficultyCaption, 6, kKitDefaultFont) / 2;
        break;
    }
    for (int k = 0; k < 4; ++k) ReplaceImage(gMouseGreenImages[k], kMouseGreenPaths[k]);
}

void DrawModeLabel()
{
    // The places were laid out for a narrower face than the menu face may be: the caption is squeezed to end
    // short of the frame-rate meter, and the prefix short of the caption, each keeping its place.
    constexpr int kGap = 2;
    const int half = gDifficultyCaptionHalfWidth;
    // Both are placed left of fixed points by half the caption width, so a wider caption shifts
    // both left together.
    const int captionX = 676 - half;
    if (!gStoryMode) {
        const char* const prefix = gSurvivalMode ? "SURVIVAL - " : "PRACTICE - ";
        const int prefixX = 556 - half;
        // The fit width is divided by 0.8 because the result is then multiplied by 0.8: with half
        // = 30 the prefix has 118 px, so it fits 147.5 px at unit scale.
        const double sx = 0.8 * TextScaleToFit(prefix, gMenuFont20, (captionX - kGap - prefixX) / 0.8);
        KitDrawScaledText(prefixX, 585, sx, 0.5, prefix, Grey(), gMenuFont20);
    }
    const double sx = TextScaleToFit(gDifficultyCaption, gMenuFont20, kFpsMeterLeft - kGap - captionX);
    KitDrawScaledText(captionX, 584, sx, 0.6, gDifficultyCaption, gDifficultyCaptionColour, gMenuFont20);
}

void DrawStoryClearNote(int a, int b)
{
    // Shown only when gStoryProgress is 6, a is above 0 and b is above 6; otherwise the note fades
    // out one step a frame.
    if (!(gStoryProgress == 6 && a > 0 && b > 6)) {
        gStoryClearNoteFrames = std::max(gStoryClearNoteFrames - 1, 0);
        return;
    }
    const int n = gStoryClearNoteFrames = std::min(gStoryClearNoteFrames + 1, 20);
    const uint32_t white = KitPackColor(255, 255, 255);
    // Text fades to alpha 120 over 20 frames, while the pictures reach full alpha and slide 10 px
    // right.
    SetAlpha(6 * n);
    KitDrawText(370, 404, "You defeated", white, gMenuFont20);
    KitDrawText(390, 420, "PLUS the broken sword", white, gMenuFont20);
    KitDrawText(400, 436, "and", white, gMenuFont20);
    KitDrawText(410, 452, "'True Lich' Syurogayatsuri.", white, gMenuFont20);
    SetAlpha(13 * n);
    KitDrawRotatedImage(634 + n / 2, 420, 0.8, 0.0, gClearNoteImages[0], 1, 1);
    KitDrawRotatedImage(694 + n / 2, 460, 0.8, 0.0, gClearNoteImages[1], 1, 1);
    SetBlendOff();
}
