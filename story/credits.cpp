// The credits roll after the ending's conversation: a closing picture under a light white wash, pages of
// thanks that fade in and out in turn (the second ending track starts with the music page), then a fade to
// black and the way back through the ask-to-save-the-replay screen to the title.
//
// State in reused records: the white veil and the page timer in the event counters, the page in the left
// panel's noise flag, the two cross-fading faders in the panels' frames left, the exit fade in event flag 0.
#include "story/story_local.h"

#include "services/services.h"
#include "stage/stage.h"
#include "units/units.h"

#include <algorithm>

ImageHandle gEndingEndImage;

namespace {

constexpr int kPageFrames = 400;
constexpr int kClickLockFrames = 380; // a click ends a page only once its timer is past this much of it

int32_t& WhiteVeil() { return gEventCounters[0]; }
int32_t& PageTimer() { return gEventCounters[1]; }
uint8_t& Page() { return gMessageSlots[0].noiseFlag; }
int32_t& Fader(int which) { return gMessageSlots[which].framesLeft; }
uint8_t& ExitFade() { return gEventFlags[0]; }

int FaderAlpha(int v) { return v <= 50 ? 5 * v : 5 * (100 - v); }

void StepFader(int32_t& v)
{
    if (v > 0 && v < 50) ++v;
    if (v > 50 && ++v >= 100) v = 0;
}

// One row: its shadow 1 px right and down, then the row in its colour.
void DrawCreditRow(int x, int y, const char* text, uint32_t colour)
{
    KitDrawScaledText(x + 1, y + 1, 0.9, 0.8, text, KitPackColor(0, 0, 0), gCaptionFont36);
    KitDrawScaledText(x, y, 0.9, 0.8, text, colour, gCaptionFont36);
}

void DrawCentredCreditRow(int y, const char* text, uint32_t colour)
{
    const int width = KitGetTextWidth(text, -1, gCaptionFont36);
    DrawCreditRow(400 - TruncToInt(0.45 * width), y, text, colour);
}

// Sets the blend of a block; false when it would draw nothing.
bool BlendBlock(int alpha)
{
    if (alpha <= 0) return false;
    if (alpha >= 255) KitSetDrawBlendMode(BlendModeNone, 0);
    else KitSetDrawBlendMode(BlendModeAlpha, alpha);
    return true;
}

void TurnPage()
{
    const int p = ++Page();
    if (p == 2) AdvanceBgmQueue(); // the second ending track comes with the music page
    Fader(p % 2) = 1;
    int32_t& other = Fader(1 - p % 2);
    other = 100 - other;
    if (other == 50) other = 51;
}

void DrawCreditBlocks()
{
    const uint32_t white = KitPackColor(255, 255, 255);
    const int p = Page();
    const int t = PageTimer();
    if (t > 0 && p < 5 && BlendBlock(p >= 4 ? 3855 - 4 * t : t < 82 ? 3 * t : 255)) {
        // the header: the music and sound effects are free material, with thanks to those who offer them
        DrawCreditRow(180, 40, "\x96\x7b\x83\x51\x81\x5b\x83\x80\x82\xcc\x42\x47\x4d\x81\x45\x53\x45\x82\xcd", white);
        DrawCreditRow(195, 70, "\x83\x74\x83\x8a\x81\x5b\x91\x66\x8d\xde\x82\xf0\x8e\x67\x97\x70\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81\x42", white);
        DrawCreditRow(210, 100, "\x82\xb2\x92\xf1\x8b\x9f\x82\xc9\x8d\xc5\x91\xe5\x8c\xc0\x82\xcc\x8a\xb4\x8e\xd3\x82\xf0\x95\xf9\x82\xb0\x82\xdc\x82\xb7\x81\x42", white);
        DrawCreditRow(444, 130, "\x28\x8c\x68\x8f\xcc\x97\xaa\x29", white);
    }
    const int a = FaderAlpha(Fader(0));
    const int b = FaderAlpha(Fader(1));
    if ((p == 2 || p == 3) && BlendBlock(a)) {
        DrawCreditRow(400, 300, "\x42\x47\x4d\x92\xf1\x8b\x9f", white);
        for (int i = 0; i < 8; ++i) DrawCreditRow(i < 4 ? 436 : 160, 330 + 30 * i, kCreditMusicProviders[i], white);
    }
    if ((p == 3 || p == 4) && BlendBlock(b)) {
        DrawCreditRow(100, 170, "\x53\x45\x92\xf1\x8b\x9f", white);
        DrawCreditRow(136, 200, kCreditSoundProvider, white);
    }
    if ((p == 4 || p == 5) && BlendBlock(a)) {
        DrawCreditRow(200, 270, "\x83\x76\x83\x8d\x83\x4f\x83\x89\x83\x80\x82\xc8\x82\xc7\x82\xbb\x82\xcc\x91\xbc", white);
        DrawCreditRow(236, 300, "Tarnwell", white);
    }
    if ((p == 5 || p == 6) && BlendBlock(b)) DrawCentredCreditRow(220, "Thank you for playing!", KitPackColor(170, 170, 255));
    if ((p == 6 || p == 7) && BlendBlock(a)) DrawCentredCreditRow(280, kCreditFinalLine, white);
    KitSetDrawBlendMode(BlendModeNone, 0);
}

void LeaveCredits()
{
    KitStopSound(gBgmCurrent);
    KitDeleteHandle(gBgmCurrent);
    gBgmCurrent = 0;
    // the backdrop is loaded for every ending: let it go with the scene
    ReleaseImages(&gEndingEndImage, 1);
    PrepareStageUnits(0, 0);
    KitSetClipRect(0, 0, kKitScreenWidth, kKitScreenHeight);
    gSceneId = SceneAskSaveReplay;
    gFadeMode = 2;
    LoadTitleAssets(0);
}

} // namespace

void RunCreditsRoll()
{
    if (WhiteVeil() > 0) {
        WhiteVeil() = 0;
        PageTimer() = 0;
        Page() = 0;
        ReplaceImage(gEndingEndImage, "PA090\\endingEND.png");
        Fader(0) = Fader(1) = 0;
        ExitFade() = 0;
    }
    const uint32_t white = KitPackColor(255, 255, 255);
    KitDrawImage(0, 0, gEndingEndImage, 0);
    FillScreen(white, 128);

    const int d = kPageFrames * Page();
    if (PageTimer() < d) {
        if (gPressMouseLeft == 1 && PageTimer() > d - kClickLockFrames) PageTimer() = d - 1;
        if (++PageTimer() == d) TurnPage();
    }
    StepFader(Fader(0));
    StepFader(Fader(1));
    DrawCreditBlocks();

    FillScreen(white, TruncToInt(255 + 5.0 * WhiteVeil()));
    if (WhiteVeil() >= -180) {
        if (--WhiteVeil() == -180) ++Page();
    }

    if (Page() > 6) {
        if (ExitFade() < 123) ++ExitFade();
        const double normal = gBgmVolumePercent * 0.01 * gBgmVolume * 255 / 100;
        const int fade = std::max(0, TruncToInt(100 - 1.5 * ExitFade()));
        KitSetSoundVolume(TruncToInt(normal * fade / 100), gBgmCurrent);
        FillScreen(KitPackColor(0, 0, 0), TruncToInt(2.2 * ExitFade()));
        if (ExitFade() > 120) LeaveCredits();
    }
}
