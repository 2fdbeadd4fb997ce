// Story and dialogue: the two dialogue panels and the control-hint record, the message script, the
// triggers that post dialogue, the intro card, the ending and the credits. What other modules may use of it.
#pragma once

#include "kit/kit.h"

#include <cstdint>

// ---------------------------------------------------------------------------------------------------------
// Message slots and dialogue panels
// ---------------------------------------------------------------------------------------------------------

struct MessageSlot {
    int32_t framesLeft;    // 0 = not shown
    int32_t messageId;     // -1 reset
    int32_t openCounter;   // 0 closed .. 10 open
    int32_t textAlpha;
    int32_t faceImage;     // 0 = no portrait
    int32_t nextMessageId; // 0 or less ends the chain
    char line1[51];
    char line2[51];
    uint8_t noiseFlag;
    uint8_t sweatFlag;
};
// [0] the left panel, [1] the right panel, [2] the control-hint record of the player's hints.
extern MessageSlot gMessageSlots[3];

// Display times in frames: in play, waiting for the skip input, and that wait during playback.
constexpr int kMessageTimeInPlay = 290;
constexpr int kMessageTimeWaiting = 3600;
constexpr int kMessageTimePlayback = 130;

void ResetMessageSlot(int slot);
void ResetAllMessageSlots();
void PostMessageId(int id, int time);
void PostMessageByCharacter(int idLisette, int idLion, int idCorona, int time);
void PostMessageByVariant(int idVariant0, int idVariant1);
void PostMessageIfAllowed(int idLisette, int idLion, int idCorona);
void UpdateMessageSlots();
void DrawMessageSlots();
// The skip input (a click, or left Ctrl outside playback, cuts each shown message to 11 frames), then
// 2..4: the sum over both panels of 2 (closed) or 1 (opening or open); 4 when both are closed.
int SkipMessageSlots();
// 1 when the last SkipMessageSlots cut a message on the skip key alone, without a click. A recorded scene
// keeps such a skip as a click, the input its replay carries.
extern uint8_t gSkipKeyUsed;

// ---------------------------------------------------------------------------------------------------------
// Message script, faces, the intro card
// ---------------------------------------------------------------------------------------------------------

int RunMessageScript(int id);
void LoadFaceImages();
void SetupIntroCard(int cardType);

// The intro card of a stage's guest: one card, prepared by stage set-up and started by a message.
extern ImageHandle gIntroCardImage;
extern char gIntroCardTexts[4][32]; // name, reading, kind, title
extern uint8_t gIntroCardActive;
extern int32_t gIntroCardFrame;         // drawn frames since the start
extern int8_t gIntroCardChainCount;     // chained dialogue posts since the start
extern int8_t gIntroCardClosing;        // 0, or the step 1..31 of an early close
extern int32_t gIntroCardLineTimers[4]; // 0 hidden, else frames since the line started
extern double gIntroCardLineOffsets[4]; // horizontal drift in pixels

// ---------------------------------------------------------------------------------------------------------
// Dialogue triggers
// ---------------------------------------------------------------------------------------------------------

void PostStageStartDialogue(int stage);
void PostStageClearDialogue(int stage);
void PostEventDialogue(int eventId);
void PostMessageGroup952();
void PostMessageGroup2550();
// 1 when both panels were closed (posted, or held back by the silence rule), else 0.
int PostMessageGroup360();
void PostMessage350();
void PostMessage353();
void PostMessageGroup220();
void PostMessageGroup620();
void PostMessageGroup950();
void PostMessage1230();
void PostMessage1300();
void PostMessageGroup1480();
void PostMessageGroup2200();
void PostStage6WaveDialogue(int step);
void PostStage7RouteDialogue();

// ---------------------------------------------------------------------------------------------------------
// Ending and credits
// ---------------------------------------------------------------------------------------------------------

constexpr int kEndingPictureCount = 12;
constexpr int kEndingPictureNone = 15;
extern ImageHandle gEndingPictures[kEndingPictureCount];
extern int32_t gEndingPictureIndex; // 0..11, or kEndingPictureNone
extern ImageHandle gEndingEndImage;  // the credits' backdrop

void StartEnding();
void RunEndingScene();
// Puts up the next line in its panel and changes the picture where the route does.
void SwitchEndingPicture();
// Draws a line of the current route in its panel: the line, or -1 when the route has no such line.
int ShowEndingDialogueLine(int line);
void RunCreditsRoll();
