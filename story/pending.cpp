// Services of the story and dialogue subsystem that are not built yet, with minimal safe bodies (a neutral
// result, no crash) so that every caller builds against the real declarations. The work that builds a
// service moves its body out of here.
#include "story/story.h"
#include "story/story_local.h"

// The intro card's part in the dialogue: stands in until the intro card is built.
void CloseIntroCardOnChain() {}
void UpdateAndDrawIntroCard() {}
void StartIntroCard() {}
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
