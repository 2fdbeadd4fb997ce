// The dialogue panels on screen: the portraits they show, and each drawn frame the intro card, the control
// hints and the two panels (a white box with a half-size portrait outside one end and two columns of
// vertical text), sliding and fading in while they open.
#include "story/story_local.h"

#include "player/player.h"
#include "services/services.h"

ImageHandle gFaceImages[kFaceImageCount];
ImageHandle gFaceSweatImage;
ImageHandle gVoiceOnlyImages[2];

namespace {

// The portraits by face index; null marks a gap that the script never picks.
constexpr const char* kFacePaths[kFaceImageCount] = {
    "RES\\gra\\face\\Lion_face01.png", "RES\\gra\\face\\Lion_face02.png", "RES\\gra\\face\\Lion_face03.png",
    "RES\\gra\\face\\Lion_face04.png", "RES\\gra\\face\\Lion_face05.png", nullptr,
    "RES\\gra\\face\\Lise_face01.png", "RES\\gra\\face\\Lise_face02.png", "RES\\gra\\face\\Lise_face03.png",
    "RES\\gra\\face\\Lise_face04.png", "RES\\gra\\face\\Lise_face05.png", "RES\\gra\\face\\Lise_face06.png",
    "RES\\gra\\face\\Aka_face01.png",  "RES\\gra\\face\\Aka_face02.png",  "RES\\gra\\face\\Aka_face03.png",
    "RES\\gra\\face\\Aka_face04.png",  "RES\\gra\\face\\Aka_face05.png",  nullptr,
    "RES\\gra\\face\\General01.png",   "RES\\gra\\face\\PLUSsan01.png",   "RES\\gra\\face\\PLUS_face01.png",
    "RES\\gra\\face\\PLUS_face02.png", "RES\\gra\\face\\PLUS_face03.png", "RES\\gra\\face\\PLUS_face04.png",
    "RES\\gra\\face\\emp_face01.png",  "RES\\gra\\face\\emp_face02.png",  "RES\\gra\\face\\emp_face03.png",
    "PA090\\Vilen_face04.png",         "RES\\gra\\face\\emp_face05.png",  "RES\\gra\\face\\emp_face06.png",
    "RES\\gra\\face\\Corona_face01.png", "RES\\gra\\face\\Corona_face02.png", "RES\\gra\\face\\Corona_face03.png",
    "RES\\gra\\face\\Corona_face04.png", "RES\\gra\\face\\Corona_face05.png", "RES\\gra\\face\\Corona_face06.png",
    "UDT\\face\\faceYado01.png",       "UDT\\face\\faceYado02.png",       "UDT\\face\\faceYado03.png",
    "UDT\\face\\faceYado04.png",       "UDT\\face\\faceYado05.png",       nullptr,
    "RES\\gra\\face\\kino_face01.png", "RES\\gra\\face\\kino_face02.png", "RES\\gra\\face\\kino_face03.png",
    "RES\\gra\\face\\kino_face04.png", nullptr,                           nullptr,
    "RES\\gra\\face\\syro_face01.png", "RES\\gra\\face\\syro_face02.png", "RES\\gra\\face\\syro_face03.png",
    "RES\\gra\\face\\syro_face04.png", "RES\\gra\\face\\syro_face05.png",
};

constexpr int kPanelWidth = 90;
constexpr int kPanelHeight = 440;
constexpr int kPortraitHeight = 91;

} // namespace

void LoadFaceImages()
{
    // the HUD loader calls this on every load: free the previous set so no handle is lost
    ReleaseImages(&gFaceSweatImage, 1);
    ReleaseImages(gVoiceOnlyImages, 2);
    ReleaseImages(gFaceImages, kFaceImageCount);

    gFaceSweatImage = KitLoadImage("RES\\gra\\face\\face_Ase.png", 0);
    gVoiceOnlyImages[0] = KitLoadImage("RES\\gra\\face\\VOICEONLY.png", 0);
    gVoiceOnlyImages[1] = KitLoadMirroredImage("RES\\gra\\face\\VOICEONLY.png");
    for (int i = 0; i < kFaceImageCount; ++i) {
        if (kFacePaths[i]) gFaceImages[i] = KitLoadImage(kFacePaths[i], 0);
    }
    ResetAllMessageSlots();
}

void DrawMessagePanel(int x, int y, int slot)
{
    if (gSurvivalMode != 0) return;
    const MessageSlot& record = gMessageSlots[slot];
    const bool right = slot == 1;
    const int o = record.openCounter;
    int percent = 100;
    if (o < 10) {
        percent = 10 * o;
        x += right ? 10 - o : o - 10; // the panel slides in from outside
    }

    KitSetDrawBlendMode(BlendModeAlpha, percent * 200 / 100);
    const uint32_t white = KitPackColor(255, 255, 255);
    KitDrawBox(x, y, x + kPanelWidth, y + kPanelHeight, white, 1);
    KitDrawBox(x + 4, y + 4, x + kPanelWidth - 4, y + kPanelHeight - 4, white, 1);

    if (o < 10) {
        KitSetDrawBlendMode(BlendModeAlpha, percent * 255 / 100);
    } else {
        KitSetDrawBlendMode(BlendModeNone, 0);
    }
    const int faceX = x + kPanelWidth / 2;
    const int faceY = right ? y + 486 : y - 46;
    if (record.faceImage > 0) KitDrawRotatedImage(faceX, faceY, 0.5, 0.0, record.faceImage, 1, right ? 1 : 0);
    if (record.sweatFlag > 0 && gFaceSweatImage > 0)
        KitDrawRotatedImage(faceX, faceY, 0.5, 0.0, gFaceSweatImage, 1, right ? 1 : 0);

    if (record.noiseFlag != 0) {
        // the radio noise over a partner's portrait, drawn from the game's generator
        // the band leaves one row clear between the portrait and the box on either side
        const int top = right ? y + kPanelHeight + 1 : y - kPortraitHeight;
        const int bottom = top + kPortraitHeight - 1;
        const uint32_t grey = KitPackColor(205, 205, 205);
        KitSetDrawBlendMode(BlendModeAlpha, 100 + KitGetRandom(100));
        KitDrawBox(x, top, x + kPanelWidth, bottom, grey, 1);
        KitSetDrawBlendMode(BlendModeNone, 0);
        const int greyLine = bottom - KitGetRandom(90);
        KitDrawLine(x, greyLine, x + kPanelWidth, greyLine, grey, 1);
        const int blackLine = bottom - KitGetRandom(90);
        KitDrawLine(x, blackLine, x + kPanelWidth, blackLine, KitPackColor(0, 0, 0), 1);
    }

    KitSetDrawBlendMode(BlendModeAlpha, record.textAlpha);
    KitDrawVerticalText(x + 52, y + 20, record.line1, KitPackColor(0, 0, 0), gVerticalFont20);
    KitDrawVerticalText(x + 18, y + 20, record.line2, KitPackColor(0, 0, 0), gVerticalFont20);
    KitSetDrawBlendMode(BlendModeNone, 0);
}

void DrawMessageSlots()
{
    UpdateAndDrawIntroCard();
    DrawControlHints();
    if (gMessageSlots[0].framesLeft > 0) {
        KitSetClipRect(0, 0, kKitScreenWidth, kKitScreenHeight);
        DrawMessagePanel(14, 120, 0);
    }
    if (gMessageSlots[1].framesLeft > 0) {
        KitSetClipRect(0, 0, kKitScreenWidth, kKitScreenHeight);
        DrawMessagePanel(696, 30, 1);
    }
    KitSetClipRect(100, 20, 700, 580); // the play field's clip is always left set
}
