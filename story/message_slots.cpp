// The two dialogue panels' records: posting a message into its panel, the per-frame step that opens, counts
// down, chains to the next message ten frames before the end and closes a panel, and the skip input.
#include "story/story_local.h"

#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"

#include <algorithm>
#include <cstring>

MessageSlot gMessageSlots[3];

namespace {

constexpr int kKeyLeftControl = 29;
constexpr int kChainFramesLeft = 10;
constexpr int kSkipFramesLeft = 11;

// The time of a message that waits for the skip input; every playback (the demo and a saved replay)
// advances without input. A played-back event scene that follows its recorded clicks keeps the recorded wait.
int WaitingMessageTime()
{
    return IsPlaybackRunning() && gEventClicksReplayed == 0 ? kMessageTimePlayback : kMessageTimeWaiting;
}

// The open step shared by every posting: the script fills the record, the panel it names opens.
void OpenMessage(int id, int time)
{
    int panel = RunMessageScript(id);
    if (panel != 0 && panel != 1) return;
    MessageSlot& slot = gMessageSlots[panel];
    slot.openCounter += 1;
    slot.messageId = id;
    slot.framesLeft = time;
    slot.textAlpha = 0;
}

void ResetMessageRecord(MessageSlot& slot)
{
    slot = MessageSlot{};
    slot.messageId = -1;
    slot.nextMessageId = -1;
    // "This message is an error" / "it is normally never shown": what a record shows that was never filled.
    std::strcpy(slot.line1, "\x82\xb1\x82\xcc\x83\x81\x83\x62\x83\x5a\x81\x5b\x83\x57\x82\xcd\x83\x47\x83\x89\x81\x5b\x82\xc5\x82\xb7");
    std::strcpy(slot.line2, "\x92\xca\x8f\xed\x81\x41\x95\x5c\x8e\xa6\x82\xb3\x82\xea\x82\xe9\x82\xb1\x82\xc6\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1");
}

void StepMessageSlot(int index)
{
    MessageSlot& slot = gMessageSlots[index];
    if (slot.openCounter == 0) return;
    slot.openCounter = std::min(slot.openCounter + 1, 10);
    slot.textAlpha = std::min(slot.textAlpha + 12, 255);
    slot.framesLeft -= 1;
    if (slot.framesLeft == 0) {
        // closing: nine steps from fully open, the record held at one frame meanwhile
        slot.openCounter -= 2;
        slot.framesLeft = 1;
        if (slot.openCounter <= 0) {
            ResetMessageSlot(index);
            return;
        }
    }
    if (slot.framesLeft == kChainFramesLeft && slot.nextMessageId > 0) {
        CloseIntroCardOnChain();
        if (gEventRequest == 0 && gStageClearFrame < 0) {
            PostMessageId(slot.nextMessageId, kMessageTimeInPlay);
        } else {
            OpenMessage(slot.nextMessageId, WaitingMessageTime());
        }
    }
}

} // namespace

void ResetMessageSlot(int slot)
{
    if (slot == 0 || slot == 1) ResetMessageRecord(gMessageSlots[slot]);
}

void ResetAllMessageSlots()
{
    for (MessageSlot& slot : gMessageSlots) ResetMessageRecord(slot);
    ResetControlHints(); // the hint block lives in the third record
}

void PostMessageId(int id, int time) { OpenMessage(id, time); }

void PostMessageByCharacter(int idLisette, int idLion, int idCorona, int time)
{
    int id = 1; // the error message for a character the script does not know
    switch (gPlayerCharacter) {
    case 0: id = idLisette; break;
    case 1: id = idLion; break;
    case 2: id = idCorona; break;
    default: break;
    }
    OpenMessage(id, time);
}

void PostMessageByVariant(int idVariant0, int idVariant1)
{
    int variant = GetSelectedMeleeChoice();
    int id = variant == 0 ? idVariant0 : variant == 1 ? idVariant1 : 1;
    OpenMessage(id, kMessageTimeInPlay);
}

void PostMessageIfAllowed(int idLisette, int idLion, int idCorona)
{
    // the silence rule: nothing is said while a stage ends in failure or the player goes down
    if (gEndSequenceCounter != 0 || gDefeatTimer != 0) return;
    PostMessageByCharacter(idLisette, idLion, idCorona, WaitingMessageTime());
}

void UpdateMessageSlots()
{
    StepMessageSlot(0);
    StepMessageSlot(1);
    UpdateControlHints();
}

uint8_t gSkipKeyUsed;

int SkipMessageSlots()
{
    gSkipKeyUsed = 0;
    const bool click = gPressMouseLeft == 1;
    // Played back, only the recorded clicks skip: a key held by the viewer would part the replay from its run.
    const bool key = !IsPlaybackRunning() && KitIsKeyDown(kKeyLeftControl);
    if (click || key) {
        for (int i = 0; i < 2; ++i) {
            if (gMessageSlots[i].framesLeft > kSkipFramesLeft) {
                gMessageSlots[i].framesLeft = kSkipFramesLeft;
                gPressMouseLeft = 2; // the click is spent on the dialogue
                if (!click) gSkipKeyUsed = 1;
            }
        }
    }
    int result = 0;
    for (int i = 0; i < 2; ++i) {
        if (gMessageSlots[i].openCounter == 0) result += 2;
        else if (gMessageSlots[i].openCounter > 0) result += 1;
    }
    return result;
}
