// Services of the story and dialogue subsystem that are not built yet, with minimal safe bodies (a neutral
// result, no crash) so that every caller builds against the real declarations. The work that builds a
// service moves its body out of here.
#include "story/story.h"
#include "story/story_local.h"

// Ending and credits: stand in until their owners are built.
void StartEnding() {}
void RunCreditsRoll() {}
