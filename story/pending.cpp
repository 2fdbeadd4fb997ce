// Services of the story and dialogue subsystem that are not built yet, with minimal safe bodies (a neutral
// result, no crash) so that every caller builds against the real declarations. The work that builds a
// service moves its body out of here.
#include "story/story.h"
#include "services/stand_in_calls.h"

#include <cstring>

namespace {

void ResetMessageRecord(MessageSlot& slot)
{
    slot = MessageSlot{};
    slot.messageId = -1;
    slot.nextMessageId = -1;
    // The placeholder lines say the message is an error and is never normally shown.
    std::strcpy(slot.line1, "\x82\xb1\x82\xcc\x83\x81\x83\x62\x83\x5a\x81\x5b\x83\x57\x82\xcd\x83\x47\x83\x89\x81\x5b\x82\xc5\x82\xb7");
    std::strcpy(slot.line2, "\x92\xca\x8f\xed\x81\x41\x95\x5c\x8e\xa6\x82\xb3\x82\xea\x82\xe9\x82\xb1\x82\xc6\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1");
}

} // namespace

// Stands in until the dialogue panels are built.
void ResetMessageSlot(int slot)
{
    if (slot == 0 || slot == 1) ResetMessageRecord(gMessageSlots[slot]);
}

// Stands in until the dialogue panels are built.
void ResetAllMessageSlots()
{
    NoteStandInCall("ResetAllMessageSlots");
    for (MessageSlot& slot : gMessageSlots) ResetMessageRecord(slot);
}

// Stands in until the dialogue panels are built: both panels closed.
int SkipMessageSlots() { return 4; }

// Message slots and dialogue panels: stand in until their owners are built.
MessageSlot gMessageSlots[3];
void PostMessageId(int id, int time) {}
void PostMessageByCharacter(int idLisette, int idLion, int idCorona, int time) {}
void PostMessageByVariant(int idVariant0, int idVariant1) {}
void PostMessageIfAllowed(int idLisette, int idLion, int idCorona) {}
void UpdateMessageSlots() { NoteStandInCall("UpdateMessageSlots"); }
void DrawMessageSlots() { NoteStandInCall("DrawMessageSlots"); }

// Message script, faces, the intro card: stand in until their owners are built.
int RunMessageScript(int id) { return -1; }
void LoadFaceImages() {}
void SetupIntroCard(int cardType) {}

// Dialogue triggers: stand in until their owners are built.
void PostStageStartDialogue(int stage) {}
void PostStageClearDialogue(int stage) {}
void PostEventDialogue(int eventId) {}
void PostMessageGroup952() {}
void PostMessageGroup2550() {}
int PostMessageGroup360() { return 0; }
void PostMessage350() {}
void PostMessage353() {}
void PostMessageGroup220() {}
void PostMessageGroup620() {}
void PostMessageGroup950() {}
void PostMessage1230() {}
void PostMessage1300() {}
void PostMessageGroup1480() {}
void PostMessageGroup2200() {}
void PostStage6WaveDialogue(int step) {}
void PostStage7RouteDialogue() {}

// Ending and credits: stand in until their owners are built.
void StartEnding() {}
void RunCreditsRoll() {}
