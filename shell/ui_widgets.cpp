// Immediate-mode widgets the menus, the pause screen and the HUD hints share: the tooltip panel beside the
// cursor, the eased menu cursor, the yes/no question with keyboard steering, the menu fonts and colours,
// shadowed text, the green mouse picture and the difficulty names.
#include "shell/shell.h"

#include "player/player.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

FontHandle gMenuFont12 = -1;
FontHandle gMenuFont14 = -1;
FontHandle gMenuFont16 = -1;
FontHandle gMenuFont20 = -1;
FontHandle gMenuFont36 = -1;
FontHandle gVerticalFont20 = -1;
FontHandle gCaptionFont36 = -1;
FontHandle gCaptionFont16 = -1;
FontHandle gCaptionFont14 = -1;

TooltipLine gTooltipLines[kTooltipLineCount];
int8_t gTooltipHeightFactor = 100;
int8_t gTooltipOpen;
int8_t gTooltipSide = 1;
uint8_t gTooltipFooter;
int32_t gYesHoverFrames;
int32_t gNoHoverFrames;
uint32_t gMenuColours[kMenuColourCount];

namespace {

// "HGPｺﾞｼｯｸE", "@ＭＳ ゴシック" (written vertically) and the caption face "しねきゃぷしょん".
constexpr const char kMenuFace[] = "HGP\xba\xde\xbc\xaf\xb8" "E";
constexpr const char kVerticalFace[] = "@\x82l\x82r \x83S\x83V\x83" "b\x83N";
constexpr const char kCaptionFace[] = "\x82\xb5\x82\xcb\x82\xab\x82\xe1\x82\xd5\x82\xb5\x82\xe5\x82\xf1";
constexpr const char kCaptionFontFile[] = "PA090\\cinecaption2.28.ttf";
constexpr int kFontTypeAntialiased = 2;
constexpr int kFontTypeAntialiasedEdge = 3;

// "Click to switch", "Fixed weapon", "Difficulty -".
constexpr const char kFooterClickToSwitch[] = "\x83N\x83\x8a\x83" "b\x83N\x82\xc5\x90\xd8\x82\xe8\x91\xd6\x82\xa6";
constexpr const char kFooterFixedWeapon[] = "\x8c\xc5\x92\xe8\x95\x90\x8a\xed";
constexpr const char kDifficultyPrefix[] = "\x93\xef\x88\xd5\x93x\x90\xdd\x92\xe8 -";

constexpr int kTooltipFullOpen = 10;

struct DifficultyNameRow {
    const char* name;
    uint8_t r, g, b;
    const char* label;
};
constexpr DifficultyNameRow kDifficultyNames[4] = {
    {"Hawk", 170, 170, 255, "-easy-"},
    {"Pigeon", 170, 255, 170, "-normal-"},
    {"Sparrow", 255, 51, 51, "-hard-"},
    {"Regulus", 255, 238, 51, "-very hard-"},
};

// The yes/no buttons as the mouse finds them, and the points keyboard steering puts the mouse on.
constexpr int kYesNoTop = 316, kYesNoBottom = 344;
constexpr int kYesLeft = 311, kYesRight = 389;
constexpr int kNoLeft = 411, kNoRight = 489;
constexpr int kYesPointX = 350, kNoPointX = 450, kYesNoPointY = 328;

void SetBlendOff()
{
    KitSetDrawBlendMode(BlendModeNone, 255);
}

bool IsMouseOnYes()
{
    return gMouseX >= kYesLeft && gMouseX <= kYesRight && gMouseY >= kYesNoTop && gMouseY <= kYesNoBottom;
}

bool IsMouseOnNo()
{
    return gMouseX >= kNoLeft && gMouseX <= kNoRight && gMouseY >= kYesNoTop && gMouseY <= kYesNoBottom;
}

// The warp is seen by this frame's choice, so the game's own mouse moves with the system's.
void MoveMouseTo(int x, int y)
{
    KitSetMousePos(x, y);
    gMouseX = int16_t(x);
    gMouseY = int16_t(y);
}

void DrawFooterText(int x, int y, const char* text)
{
    const FontHandle font = gTooltipLines[6].font;
    KitDrawText(x + 1, y + 1, text, 0, font);
    KitDrawText(x, y, text, uint32_t(gTooltipLines[6].colour), font);
}

} // namespace

// ---- tooltip panel ---------------------------------------------------------------------------------------------

void SetTooltipLine(int line, const char* text, uint32_t colour, FontHandle font)
{
    if (line < 0 || line >= kTooltipLineCount) return;
    TooltipLine& target = gTooltipLines[line];
    target.colour = int32_t(colour);
    target.font = font;
    // At most the field's bytes, never half a double-byte character.
    size_t n = 0;
    if (text) {
        while (text[n] != 0) {
            const size_t step = KitIsLeadByte(0, uint8_t(text[n])) && text[n + 1] != 0 ? 2 : 1;
            if (n + step > size_t(kTooltipTextBytes)) break;
            n += step;
        }
        std::memcpy(target.text, text, n);
    }
    target.text[n] = 0;
    gTooltipHeightFactor = 100;
}

void ClearTooltipLines()
{
    for (TooltipLine& line : gTooltipLines) line.text[0] = 0;
}

TooltipPanelRect TooltipPanelGeometry(int cursorX, int cursorY, int wide, int n, int heightFactor, int side)
{
    int ox = cursorX + 20;
    int oy = side < 0 ? cursorY - 12 : cursorY + 10;
    const int fullWidth = (wide && n > 1) ? 300 : 240;
    const int h = TruncToInt(n * 160 * 0.1 * heightFactor * 0.01 * side);
    const int w = TruncToInt(n * fullWidth * 0.1);
    // Near the right and bottom edges the panel stands back, and less so as it opens.
    if (ox + fullWidth > 780) ox = TruncToInt(ox - (n - 1) * 0.1111111 * (ox + fullWidth - 780));
    const double reach = 1.6 * heightFactor;
    if (side > 0 && oy + reach > 580) oy = TruncToInt(oy - (oy - (580 - reach)) * (n - 1) * 0.1111111);
    return {ox, oy, w, h};
}

namespace {

// A box given by two corners in any order: an upward panel has its bottom edge above its top, and the kit
// draws nothing for an inverted box.
void DrawPanelBox(int x1, int y1, int x2, int y2, uint32_t colour, int fill)
{
    KitDrawBox(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), colour, fill);
}

} // namespace

void DrawTooltipPanel(int x, int y, int wide)
{
    int n = std::min<int>(gTooltipOpen, kTooltipFullOpen);
    if (n < 0) {
        gTooltipOpen = 0;
        return; // the lines stay for the next open frame
    }
    gTooltipOpen = int8_t(n);
    if (n == 1) gTooltipHeightFactor = 100;
    if (n == 0) return;

    const int s = gTooltipSide;
    const TooltipPanelRect panel = TooltipPanelGeometry(x, y, wide, n, gTooltipHeightFactor, s);
    const int ox = panel.x;
    const int oy = panel.y;
    const int w = panel.w;
    const int h = panel.h;

    DrawPanelBox(ox - 10, oy, ox + w, oy + h, KitPackColor(0, 200, 0), 0);
    KitSetDrawBlendMode(BlendModeAlpha, 120);
    DrawPanelBox(ox - 8, oy + 2 * s, ox + w - 2, oy + h - 2 * s, 0, 1);
    // A vertical gradient: faint boxes from the same top, each ending one step higher.
    KitSetDrawBlendMode(BlendModeAlpha, 6);
    for (int k = 0; k < 16 * n - 10; ++k) {
        const int bottom = oy + h - (k + 2) * s;
        if (std::abs(bottom - (oy + 2 * s)) <= 2) break;
        DrawPanelBox(ox - 8, oy + 2 * s, ox + w - 2, bottom, 0, 1);
    }

    if (n > 7) {
        if (n == 8) KitSetDrawBlendMode(BlendModeAlpha, 120);
        else SetBlendOff();
        if (!wide) {
            const int shift = s < 0 ? h : 0;
            for (int k = 0; k < kTooltipLineCount; ++k) {
                const TooltipLine& line = gTooltipLines[k];
                KitDrawText(ox + 10, oy + 10 + 19 * k + shift, line.text, uint32_t(line.colour), line.font);
            }
        }
        if (gTooltipFooter == 1) {
            KitDrawImage(ox + 10, oy + h - 30, gMouseIconImage, 1);
            DrawFooterText(ox + 40, oy + h - 26, kFooterClickToSwitch);
        } else if (gTooltipFooter == 2) {
            DrawFooterText(ox + 10, oy + h - 26, kFooterFixedWeapon);
        }
    }
    SetBlendOff();
    gTooltipFooter = 0;
    ClearTooltipLines();
}

// ---- menu cursor ----------------------------------------------------------------------------------------------

void DrawMenuCursor()
{
    if (gBoostFrames > 0) {
        --gBoostFrames;
        gDrawnCursorX += (gMouseX - gDrawnCursorX) / 5.0;
        gDrawnCursorY += (gMouseY - gDrawnCursorY) / 5.0;
    } else {
        // Kept on the mouse, so that an easing started by a mouse warp leaves from where the cursor was.
        gDrawnCursorX = gMouseX;
        gDrawnCursorY = gMouseY;
    }
    const int x = TruncToInt(gDrawnCursorX);
    const int y = TruncToInt(gDrawnCursorY);
    DrawMouseCursor(x, y, 100);
    DrawTooltipPanel(x, y, (gSceneId == SceneRecords && gMenuEntryFrames > 20) ? 1 : 0);
}

// ---- yes/no question --------------------------------------------------------------------------------------------

int PickYesNo()
{
    const bool towardYes = gPressDash == 1 || gPressRollLeft == 1;
    const bool towardNo = gPressAimAssist == 1 || gPressRollRight == 1;
    const bool onYes = IsMouseOnYes();
    const bool onNo = IsMouseOnNo();
    if (!onYes && !onNo) {
        // The first press only brings the mouse onto a button.
        if (towardYes) MoveMouseTo(kYesPointX, kYesNoPointY);
        else if (towardNo) MoveMouseTo(kNoPointX, kYesNoPointY);
    } else if (towardYes || towardNo) {
        MoveMouseTo(onYes ? kNoPointX : kYesPointX, kYesNoPointY);
    }

    if (IsMouseOnYes()) {
        ++gYesHoverFrames;
        gNoHoverFrames = 0;
        return 1;
    }
    if (IsMouseOnNo()) {
        ++gNoHoverFrames;
        gYesHoverFrames = 0;
        return 2;
    }
    gYesHoverFrames = 0;
    gNoHoverFrames = 0;
    return 0;
}

void DrawYesNoPanel(int choice, int withPanel)
{
    if (gYesHoverFrames == 1 || gNoHoverFrames == 1) KitPlaySound(gSeSelect, SoundPlayTypeBackground, 1);
    if (withPanel) DrawShadedPanel(250, 200, 300, 200);
    const double d = 1.0 - gFadeLevel * 5.1 / 255.0;
    const int yes = TruncToInt((choice == 1 ? 255 : 125) * d);
    KitSetDrawBright(yes, yes, yes);
    KitDrawRotatedImage(325, 330, 1.0, 0.0, gYesNoImages[0], 1);
    const int no = TruncToInt((choice == 2 ? 255 : 125) * d);
    KitSetDrawBright(no, no, no);
    KitDrawRotatedImage(475, 330, 1.0, 0.0, gYesNoImages[1], 1);
    const int after = gFadeLevel == 0 ? 255 : TruncToInt((100 - gFadeLevel) * 0.01 * 255);
    KitSetDrawBright(after, after, after);
}

// ---- fonts, colours and text --------------------------------------------------------------------------------------

void CreateMenuFonts()
{
    KitDeleteAllFonts();
    gMenuFont12 = KitCreateFont(kMenuFace, 12, 1, kFontTypeAntialiased);
    gMenuFont14 = KitCreateFont(kMenuFace, 14, 1, kFontTypeAntialiased);
    gMenuFont16 = KitCreateFont(kMenuFace, 16, 4, kFontTypeAntialiased);
    gMenuFont20 = KitCreateFont(kMenuFace, 20, 4, kFontTypeAntialiased);
    gMenuFont36 = KitCreateFont(kMenuFace, 36, 4, kFontTypeAntialiased);
    gVerticalFont20 = KitCreateFont(kVerticalFace, 20, 1, kFontTypeAntialiased);
    // The caption face ships with the data and must be known before its fonts are made.
    KitAddPrivateFont(kCaptionFontFile);
    gCaptionFont36 = KitCreateFont(kCaptionFace, 36, 4, kFontTypeAntialiasedEdge, 4, -6);
    gCaptionFont16 = KitCreateFont(kCaptionFace, 16, 4, kFontTypeAntialiased);
    gCaptionFont14 = KitCreateFont(kCaptionFace, 14, 4, kFontTypeAntialiased);

    static constexpr uint8_t kRgb[kMenuColourCount][3] = {
        {155, 0, 155}, {175, 90, 90},   {155, 105, 55},  {175, 125, 75},  {205, 205, 205},
        {255, 255, 255}, {0, 255, 0},   {0, 75, 0},      {55, 55, 255},   {155, 155, 255},
        {125, 125, 175}, {95, 105, 125}, {125, 125, 125}, {255, 255, 125},
    };
    for (int k = 0; k < kMenuColourCount; ++k) gMenuColours[k] = KitPackColor(kRgb[k][0], kRgb[k][1], kRgb[k][2]);
}

void DrawShadowedText(int x, int y, const char* text)
{
    KitDrawScaledText(x + 1, y + 1, 0.9, 0.8, text, 0, gCaptionFont36);
    KitDrawScaledText(x, y, 0.9, 0.8, text, KitPackColor(255, 255, 255), gCaptionFont36);
}

void DrawShadowedTextCentred(int x, int y, const char* text, uint32_t colour)
{
    DrawShadowedTextCentredWithin(x, y, text, colour, std::numeric_limits<int>::max());
}

void DrawShadowedTextCentredWithin(int x, int y, const char* text, uint32_t colour, int maxWidth)
{
    constexpr double kScaleX = 0.9;
    const int width = KitGetTextWidth(text, -1, gCaptionFont36);
    // The caption face comes with the data: a wider face than the one the layout was made for would run the
    // line past its panel's edges.
    const double scaleX = width * kScaleX > maxWidth ? double(maxWidth) / width : kScaleX;
    const int left = x - TruncToInt(scaleX * 0.5 * width);
    KitDrawScaledText(left + 1, y + 1, scaleX, 0.8, text, 0, gCaptionFont36);
    KitDrawScaledText(left, y, scaleX, 0.8, text, colour, gCaptionFont36);
}

// ---- mouse picture and difficulty names ---------------------------------------------------------------------------

void DrawMouseButtonIcon(int x, int y, int button)
{
    if (button < 0 || button > 3) return;
    // The glow: the plain picture three times and each lit one once, inverted, then softly over it.
    static constexpr int kGlowOrder[6] = {0, 0, 0, 1, 3, 2};
    KitSetDrawBlendMode(BlendModeInvertedSource, 255);
    for (int k : kGlowOrder) KitDrawImage(x, y, gMouseGreenImages[k], 1);
    KitSetDrawBlendMode(BlendModeAlpha, 125);
    for (int k : kGlowOrder) KitDrawImage(x, y, gMouseGreenImages[k], 1);
    SetBlendOff();
    KitDrawImage(x, y, gMouseGreenImages[button], 1);
}

void DrawDifficultyLabel(int active, int x, int y, const char* name, uint32_t colour, const char* label,
                         int withPrefix)
{
    const uint32_t dim = KitPackColor(68, 68, 68);
    const uint32_t plain = active ? KitPackColor(255, 255, 255) : dim;
    const double half = 0.45 * KitGetTextWidth(name, -1, gCaptionFont36);
    KitDrawScaledText(TruncToInt(x - half), y, 0.9, 0.65, name, active ? colour : dim, gCaptionFont36);
    if (withPrefix) KitDrawScaledText(TruncToInt(x - half - 84), y, 0.8, 0.8, kDifficultyPrefix, plain, gCaptionFont16);
    KitDrawText(TruncToInt(x + half + 4), y + 12, label, plain, gCaptionFont16);
}

void DrawDifficultyName(int x, int y, int active, int withPrefix, int difficultyIndex)
{
    // A replay header can carry a code with no row (index -255): nothing is drawn for it.
    if (difficultyIndex < 0 || difficultyIndex > 3) return;
    const DifficultyNameRow& row = kDifficultyNames[difficultyIndex];
    DrawDifficultyLabel(active, x, y, row.name, KitPackColor(row.r, row.g, row.b), row.label, withPrefix);
}
