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

// The intro card's part in the dialogue (built with the intro card).
void CloseIntroCardOnChain();
void UpdateAndDrawIntroCard();
void StartIntroCard();
