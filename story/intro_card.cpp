// The intro card of a stage's guest: the standing picture in the lower right of the play field with the
// name, its reading, the kind and the title sliding and fading in one after another. Stage set-up prepares
// it, a message starts it, and it counts drawn frames because the dialogue draw steps it.
#include "story/story_local.h"

#include "services/services.h"

#include <algorithm>
#include <cstdio>

ImageHandle gIntroCardImage = -1;
char gIntroCardTexts[4][32];
uint8_t gIntroCardActive;
int32_t gIntroCardFrame;
int8_t gIntroCardChainCount;
int8_t gIntroCardClosing;
int32_t gIntroCardLineTimers[4];
double gIntroCardLineOffsets[4];

namespace {

constexpr int kCardFrames = 500;
constexpr int kCloseFrames = 30;
constexpr int kLineLife = 140;

struct CardContent {
    const char* picture;
    const char* lines[4]; // name, reading, kind, title
};

const CardContent kYadorigi = {"UDT\\yadori02.png",
                               {"Yadorigi", "\x83\x84\x83\x68\x83\x8a\x83\x4d", "Familiar spirits", "Spriggan Watcher"}};
const CardContent kLion = {"RES\\sys\\sele_lion.png",
                           {"Lion", "\x83\x8a\x83\x49\x83\x93", "MagicUser - Regulus", "Pyromancer, Enchanter"}};
const CardContent kLisette = {"RES\\sys\\sele_lise.png",
                              {"Lisette", "\x83\x8a\x83\x5b", "MagicUser - Regulus", "GravitonMagi"}};
const CardContent kKinosakii = {"UDT\\kino_tatie02.png",
                                {"Kinosakii", "\x83\x4c\x83\x6d\x83\x54\x83\x4c", "Human Butler",
                                 "Fighter - Samurai - SwordMaster"}};
const CardContent kSyurogayatsuri = {"UDT\\stand03.png",
                                     {"Syurogayatsuri", "\x83\x56\x83\x85\x83\x8d\x83\x4b\x83\x84\x83\x63\x83\x8a",
                                      "MagicUser - Necromancer", "Undead 'true'Lich"}};

const CardContent* ContentOfType(int cardType)
{
    switch (cardType) {
    case 3: return &kYadorigi;
    case 4: return gPlayerCharacter == 0 ? &kLion : &kLisette; // the one of the two the player is not
    case 5: return &kKinosakii;
    case 6: return &kSyurogayatsuri;
    default: return nullptr;
    }
}

void SetBlendAlpha(int alpha) { KitSetDrawBlendMode(BlendModeAlpha, std::clamp(alpha, 0, 255)); }

// Steps one line's clock and drift and draws it; line 0 uses the name font.
void StepAndDrawLine(int line, double x, int y, FontHandle font)
{
    int32_t& timer = gIntroCardLineTimers[line];
    if (timer == 0) return;
    const int t = ++timer;
    const double direction = line == 1 || line == 3 ? 1.0 : -1.0;
    const IntroCardLook look = IntroCardLineLook(t);
    if (!look.shown) {
        timer = 0;
        KitSetDrawBlendMode(BlendModeNone, 0);
        return;
    }
    if (look.blend) SetBlendAlpha(look.alpha);
    gIntroCardLineOffsets[line] += (t >= 30 && t <= 120 ? 0.5 : 2.0) * direction;
    const int drawX = TruncToInt(x + gIntroCardLineOffsets[line]);
    KitDrawScaledText(drawX + 1, y + 1, 0.9, 0.8, gIntroCardTexts[line], KitPackColor(0, 0, 0), font);
    KitDrawScaledText(drawX, y, 0.9, 0.8, gIntroCardTexts[line], KitPackColor(255, 255, 255), font);
    KitSetDrawBlendMode(BlendModeNone, 0);
}

} // namespace

IntroCardLook IntroCardFrameLook(int frame, int closing)
{
    IntroCardLook look;
    if (frame < 60) {
        look.blend = true;
        look.alpha = TruncToInt(frame * 4.3);
        look.slide = frame - 60;
    }
    if (frame > 470) {
        look.blend = true;
        look.alpha = TruncToInt((500 - frame) * 2.15);
        look.slide = 2 * frame - 940;
    }
    if (closing > 0) {
        look.blend = true;
        look.alpha = TruncToInt((30 - closing) * 2.15);
        look.slide += 2 * closing;
    }
    return look;
}

IntroCardLook IntroCardLineLook(int t)
{
    IntroCardLook look;
    if (t < 30 || t > 120) look.blend = true;
    if (t < 30) look.alpha = TruncToInt(t * 8.5);
    else if (t > 120) look.alpha = TruncToInt((kLineLife - t) * 12.6);
    look.shown = t <= kLineLife;
    return look;
}

namespace {

// The card's own clock and lines back at their start.
void RewindIntroCard()
{
    gIntroCardFrame = 0;
    gIntroCardChainCount = 0;
    gIntroCardClosing = 0;
    for (int line = 0; line < 4; ++line) {
        gIntroCardLineTimers[line] = 0;
        gIntroCardLineOffsets[line] = 0.0;
    }
}

} // namespace

void SetupIntroCard(int cardType)
{
    // A stage's card waits for its message, as in a fresh process: none of the last card's run outlives its
    // stage (a replay of the stage would otherwise start from another state than its run did).
    gIntroCardActive = 0;
    RewindIntroCard();
    KitDeleteHandle(gIntroCardImage);
    // a stage without a card keeps no handle to the picture it just deleted
    gIntroCardImage = -1;
    const CardContent* content = ContentOfType(cardType);
    if (!content) return;
    gIntroCardImage = KitLoadImage(content->picture, 0);
    for (int line = 0; line < 4; ++line)
        std::snprintf(gIntroCardTexts[line], sizeof gIntroCardTexts[line], "%s", content->lines[line]);
}

void StartIntroCard()
{
    gIntroCardActive = 1;
    RewindIntroCard();
}

void CloseIntroCardOnChain()
{
    if (!gIntroCardActive) return;
    ++gIntroCardChainCount;
    if (gIntroCardChainCount <= 1) return;
    gIntroCardClosing = 1;
    for (int32_t& timer : gIntroCardLineTimers) {
        if (timer >= 1 && timer <= 119) timer = 120; // straight into the fade-out
    }
}

void UpdateAndDrawIntroCard()
{
    if (!gIntroCardActive) return;
    const int f = ++gIntroCardFrame;
    if (gIntroCardClosing > 0) ++gIntroCardClosing;
    if (f > kCardFrames || gIntroCardClosing > kCloseFrames) gIntroCardActive = 0; // this frame still shows
    if (f == 60) gIntroCardLineTimers[0] = gIntroCardLineTimers[1] = 1;
    if (f == 90) gIntroCardLineTimers[2] = 1;
    if (f == 102) gIntroCardLineTimers[3] = 1;

    const IntroCardLook look = IntroCardFrameLook(f, gIntroCardClosing);
    if (look.blend) SetBlendAlpha(look.alpha);
    const int s = look.slide;
    KitDrawRotatedImage(600 + s, 450, 1.0, 0.0, gIntroCardImage, 1, 1);
    DrawIntroCardName(340 + 2 * s);
    DrawIntroCardLine(1, 300 + 2.5 * s, 530);
    DrawIntroCardLine(2, 360 + 2.5 * s, 450);
    DrawIntroCardLine(3, 330 + 2.5 * s, 470);
    KitSetDrawBlendMode(BlendModeNone, 0);
}

void DrawIntroCardName(double x) { StepAndDrawLine(0, x, 500, gCaptionFont36); }

void DrawIntroCardLine(int line, double x, int y)
{
    if (line < 1 || line > 3) return;
    StepAndDrawLine(line, x, y, gCaptionFont16);
}
