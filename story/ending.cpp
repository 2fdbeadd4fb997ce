// The ending of Story mode (scene 10): the play-field frame fades in with the ending track, then the route's
// conversation goes up a line per click in two vertical-text panels while the story pictures change in the
// centre; after the last line the screen turns white and the credits roll takes the scene over.
//
// The ending keeps its state in records the game no longer needs by then: the event counters (fade-in,
// dialogue started, closing) and the two dialogue panels (the line counter in the left record's noise flag,
// the lines in their message ids, the fades in their frames left).
#include "story/story_local.h"

#include "services/services.h"
#include "stage/stage.h"

#include <algorithm>
#include <cstdio>

ImageHandle gEndingPictures[kEndingPictureCount];
int32_t gEndingPictureIndex = kEndingPictureNone;

void FillScreen(uint32_t colour, int alpha)
{
    if (alpha <= 0) return;
    KitSetDrawBlendMode(BlendModeAlpha, std::min(alpha, 255));
    KitDrawBox(0, 0, kKitScreenWidth, kKitScreenHeight, colour, 1);
    KitSetDrawBlendMode(BlendModeNone, 0);
}

namespace {

constexpr const char* kEndingPicturePaths[kEndingPictureCount] = {
    "PA090\\ending00.png",    "PA090\\ending01.png",    "PA090\\ending02.png",    "PA090\\ending03.png",
    "UDT\\bg\\ending04.png",  "UDT\\bg\\ending05.png",  "UDT\\bg\\ending06.png",  "UDT\\bg\\ending07.png",
    "UDT\\bg\\ending08.png",  "UDT\\bg\\ending09.png",  "UDT\\bg\\ending10.png",  "UDT\\bg\\ending11.png",
};

constexpr int kPanelFadeFrames = 16;
constexpr int kRowBufferBytes = 84;

int32_t& FadeIn() { return gEventCounters[0]; }
int32_t& DialogueStarted() { return gEventCounters[1]; }
int32_t& Closing() { return gEventCounters[2]; }
uint8_t& LineCounter() { return gMessageSlots[0].noiseFlag; }

void ReleaseSound(SoundHandle& sound)
{
    KitStopSound(sound);
    KitDeleteHandle(sound);
    sound = 0;
}

} // namespace

const EndingRoute* CurrentEndingRoute()
{
    const int character = gPlayerCharacter;
    const int variant = GetSelectedMeleeChoice();
    if (character > 2 || variant > 1) return nullptr;
    return &kEndingRoutes[character * 2 + variant];
}

void StartEnding()
{
    ReleaseSound(gBgmCurrent);
    ReleaseSound(gBgmNext);
    gBgmCurrent = KitLoadSound("PA090\\n_room.ogg", 3);
    gBgmNext = KitLoadSound("PA090\\01_miagerusora.mp3", 3);
    for (int i = 0; i < kEndingPictureCount; ++i) ReplaceImage(gEndingPictures[i], kEndingPicturePaths[i]);
    for (int i = 0; i < 3; ++i) {
        gEventCounters[i] = 0;
        gEventFlags[i] = 0;
    }
    gSceneId = SceneEnding;
    KitSetClipRect(0, 0, kKitScreenWidth, kKitScreenHeight);
    gEndingPictureIndex = kEndingPictureNone;
}

void SwitchEndingPicture()
{
    const int n = LineCounter();
    MessageSlot& panel = gMessageSlots[n % 2]; // even lines on the right, odd on the left
    panel.messageId = n;
    panel.framesLeft = kPanelFadeFrames;
    if (const EndingRoute* route = CurrentEndingRoute()) {
        for (const auto& change : route->pictureChanges)
            if (change[0] == n) gEndingPictureIndex = change[1];
    }
    LineCounter() = uint8_t(n + 1);
}

int ShowEndingDialogueLine(int line)
{
    // the panels' ids may be reset (-1) or one past the route after its last line
    const EndingRoute* route = CurrentEndingRoute();
    if (!route || line < 0 || line >= route->count) return -1;
    const EndingLine& text = route->lines[line];
    const int panel = line % 2;
    const int newest = (LineCounter() - 1) % 2 == panel;
    const double brightness = newest ? 1.0 : 0.3;
    const int f = gMessageSlots[panel].framesLeft;
    const int alpha = TruncToInt((255 - kPanelFadeFrames * f) * brightness);
    if (alpha < 0) return line;
    KitSetDrawBlendMode(BlendModeAlpha, std::min(alpha, 255));
    const uint32_t colour = KitPackColor(text.red, text.green, text.blue);
    for (int row = 0; row < 3; ++row) {
        if (text.rows[row][0] == '\0') continue;
        char buffer[kRowBufferBytes];
        std::snprintf(buffer, sizeof buffer, "%s", text.rows[row]);
        const int x = panel == 0 ? 752 - 40 * row - f : 112 - 40 * row + f;
        KitDrawVerticalText(x + 2, 42, buffer, KitPackColor(0, 0, 0), gVerticalFont20);
        KitDrawVerticalText(x, 40, buffer, colour, gVerticalFont20);
    }
    return line;
}

void RunEndingScene()
{
    PollInput();
    if (Closing() > 120) {
        RunCreditsRoll();
        return;
    }
    if (FadeIn() < 300) ++FadeIn();
    if (FadeIn() == 40) PlayCurrentBgm();
    if (FadeIn() == 180) {
        LineCounter() = 0;
        SwitchEndingPicture();
        DialogueStarted() = 1;
    }
    if (Closing() > 0) {
        ++Closing();
        if (Closing() > 87) SetBgmFadeVolume(3 * (120 - Closing()));
    } else if (DialogueStarted() && gPressMouseLeft == 1) {
        SwitchEndingPicture();
    }
    for (int i = 0; i < 2; ++i)
        if (gMessageSlots[i].framesLeft != 0) --gMessageSlots[i].framesLeft;

    KitDrawImage(0, 0, gFrameFullImage, 1);
    if (gEndingPictureIndex >= 0 && gEndingPictureIndex < kEndingPictureCount)
        KitDrawRotatedImage(400, 300, 0.7, 0.0, gEndingPictures[gEndingPictureIndex], 0);
    KitSetDrawBlendMode(BlendModeAlpha, 110);
    const uint32_t black = KitPackColor(0, 0, 0);
    KitDrawBox(10, 10, 150, 590, black, 1);
    KitDrawBox(650, 10, 790, 590, black, 1);
    KitDrawBox(12, 12, 148, 588, black, 1);
    KitDrawBox(652, 12, 788, 588, black, 1);
    const int r = ShowEndingDialogueLine(gMessageSlots[0].messageId);
    const int l = LineCounter() > 1 ? ShowEndingDialogueLine(gMessageSlots[1].messageId) : 0;
    KitSetDrawBlendMode(BlendModeNone, 0);
    if (DialogueStarted() && (r < 0 || l < 0)) ++Closing();

    FillScreen(black, TruncToInt(255 - 2.5 * FadeIn()));
    if (Closing() > 0) FillScreen(KitPackColor(255, 255, 255), TruncToInt(2.1 * Closing()));
}
