// What only the story subsystem's own files (and their tests) share: the message script's content rows and
// the face images of the dialogue panels.
#pragma once

#include "story/story.h"

#include <cstdint>

// One message as the game's data supplies it: its panel, portrait, flags and two Shift-JIS lines.
struct MessageContent {
    int16_t id;
    uint8_t panel;  // 0 left, 1 right
    int8_t face;    // a face index, kNoFace, or kFaceVoiceOnlyMirrored
    uint8_t noise;
    uint8_t sweat;
    const char* line1;
    const char* line2;
};
constexpr int8_t kNoFace = -1;
constexpr int8_t kFaceVoiceOnlyMirrored = 100;
constexpr int kMessageLineBytes = 50;

// Every message of the script, in the order of the ids.
extern const MessageContent kMessageContent[];
extern const int kMessageContentCount;

constexpr int kFaceImageCount = 53;
extern ImageHandle gFaceImages[kFaceImageCount];
extern ImageHandle gFaceSweatImage;
extern ImageHandle gVoiceOnlyImages[2]; // [1] mirrored

// The content row of a message id, or null when the script does not hold it.
const MessageContent* FindMessageContent(int id);
// The next id a message chains to for the current character and story variant (-1 ends the chain).
int NextMessageIdOf(int id);
// b for story variant 1, else a.
int SelectByVariant(int a, int b);
void DrawMessagePanel(int x, int y, int slot);

// The intro card's part in the dialogue.
void CloseIntroCardOnChain();
void UpdateAndDrawIntroCard();
void StartIntroCard();
void DrawIntroCardName(double x);
void DrawIntroCardLine(int line, double x, int y);

// How the card or one of its lines shows on a frame: whether it sets an alpha blend and with what alpha
// (otherwise the blend is left as it is), the card's slide in pixels, and whether a line is still drawn.
struct IntroCardLook {
    bool blend = false;
    int alpha = 0;
    int slide = 0;
    bool shown = true;
};
IntroCardLook IntroCardFrameLook(int frame, int closing);
IntroCardLook IntroCardLineLook(int lineFrame);

// One line of the ending's conversation: the speaker's colour and three rows of vertical text (row 1 opens
// with the speaker's name and 「). A line with three empty rows is a silent beat.
struct EndingLine {
    uint8_t red, green, blue;
    const char* rows[3];
};
// A route's lines and the two lines whose putting-up changes the picture (line, picture).
struct EndingRoute {
    const EndingLine* lines;
    int count;
    int pictureChanges[2][2];
};
constexpr int kEndingRouteCount = 6; // Lisette 0, 1, Lion 0, 1, Corona 0, 1
extern const EndingRoute kEndingRoutes[kEndingRouteCount];
// The route of the current character and story variant, or null for a variant with no route.
const EndingRoute* CurrentEndingRoute();

// The whole screen in one colour at alpha (none at 0 or below, full from 255), the blend reset after.
void FillScreen(uint32_t colour, int alpha);

extern const char* const kCreditMusicProviders[8];
extern const char* const kCreditSoundProvider;
extern const char* const kCreditFinalLine;
