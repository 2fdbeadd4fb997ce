// The triggers that open a conversation: which first message a stage start, a stage clear, an event scene or
// a fixed moment of a script posts, by the character and the story variant. The message script's chains
// carry the conversation on from there.
#include "story/story_local.h"

#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"

namespace {

// Nothing is said while a stage ends in failure or the player goes down.
bool Silenced() { return gEndSequenceCounter != 0 || gDefeatTimer != 0; }

// Posts the same id for all three characters, so the message does not depend on who is played.
void PostForAll(int id) { PostMessageByCharacter(id, id, id, kMessageTimeInPlay); }

// Takes the ids in the order Lisette, Lion, Corona, the order every caller below uses. All of them
// post at the in-play message time.
void PostByCharacter(int idLisette, int idLion, int idCorona)
{
    PostMessageByCharacter(idLisette, idLion, idCorona, kMessageTimeInPlay);
}

// A first message of a stage that does not have one: the script runs for the error message, no panel opens.
void RunScriptWithoutPanel() { RunMessageScript(1); }

// Story variant 0 or 1; any other value selects nothing.
int StoryVariant() { return GetSelectedMeleeChoice(); }

} // namespace

// Returns at once while the stage is failing or the player is down. A stage number outside 1 to 7
// runs the script for the error message and opens no panel.
void PostStageStartDialogue(int stage)
{
    if (Silenced()) return;
    const int v = StoryVariant();
    switch (stage) {
    case 1:
        // Difficulty index 0 or 1 takes the tutorial opening whatever the variant. Above that, a
        // variant other than 0 or 1 posts nothing.
        if (GetDifficultyIndex() <= 1) {
            PostMessageByVariant(4, 14); // the tutorial opening
        } else if (v == 0) {
            PostByCharacter(100, 107, 114);
        } else if (v == 1) {
            PostByCharacter(103, 110, 117);
        }
        break;
    case 2: PostByCharacter(130, 135, 140); break;
    case 3: PostByCharacter(400, 410, 420); break;
    case 4: PostByCharacter(700, 705, 710); break;
    case 5: PostByCharacter(1210, 1215, 1220); break;
    case 6: PostByCharacter(1700, 1710, 1720); break;
    // Variant 0 gives 3001, 3010, 3020; variant 1 gives 3005, 3015, 3025.
    case 7: PostByCharacter(3001 + 4 * v, 3010 + 5 * v, 3020 + 5 * v); break;
    default: RunScriptWithoutPanel(); break;
    }
}

void PostStageClearDialogue(int stage)
{
    if (Silenced()) return;
    const int v = StoryVariant();
    // Stage counter 4 picks the branch, with a different rule per stage. Stage 2 checks for zero
    // or below, stage 4 for exactly 99, and stage 5 for exactly 0.
    const int counter = gStageCounters[4];
    switch (stage) {
    case 1: PostMessageIfAllowed(65, 75, 85); break;
    case 2:
        // Any positive counter takes the variant's single id for all three characters: 250 for
        // variant 0, 251 for variant 1.
        if (counter <= 0) PostMessageIfAllowed(320, 330, 340);
        else PostMessageIfAllowed(250 + v, 250 + v, 250 + v);
        break;
    case 3: PostMessageIfAllowed(570, 580, 590); break;
    case 4:
        // Only a counter of exactly 99 takes this set. For example, variant 1 gives 976, 986, 995.
        if (counter == 99) PostMessageIfAllowed(970 + 6 * v, 982 + 4 * v, 990 + 5 * v);
        else PostMessageIfAllowed(1010 + 5 * v, 1020 + 6 * v, 1030 + 5 * v);
        break;
    case 5:
        if (counter == 0) PostMessageIfAllowed(1500, 1500, 1500);
        else PostMessageIfAllowed(1501, 1502, 1503);
        break;
    case 6: PostMessageIfAllowed(2500, 2510, 2520); break;
    default: RunScriptWithoutPanel(); break; // stage 7 goes on to the ending instead
    }
}

// Unlike the stage and one-shot triggers, this does not check for a failing stage or a downed
// player itself.
void PostEventDialogue(int eventId)
{
    const int v = StoryVariant();
    switch (eventId) {
    case EventStage1Boss: PostMessageIfAllowed(35, 45, 55); break;
    case EventStage2: PostMessageIfAllowed(150, 180, 200); break;
    case EventStage3: PostMessageIfAllowed(449, 449, 449); break;
    case EventStage4:
        // A variant other than 0 or 1 posts nothing for this event.
        if (v == 0) PostMessageIfAllowed(735, 790, 850);
        else if (v == 1) PostMessageIfAllowed(760, 820, 870);
        break;
    case EventStage5: PostMessageIfAllowed(1240, 1270, 1170); break;
    case EventStage6Finale: PostMessageIfAllowed(1900, 1920, 1940); break;
    case EventStage2Rescue: PostMessageIfAllowed(218, 218, 218); break;
    case EventStage4Second: PostMessageIfAllowed(900, 905, 910); break;
    case EventStage5Scripted: PostMessageIfAllowed(1301, 1301, 1301); break;
    case EventStage5LowLife: PostMessageIfAllowed(1310, 1310, 1310); break;
    case EventStage5TargetDown: PostMessageIfAllowed(1520, 1520, 1520); break;
    // Only Corona's id depends on the variant: 3800 for variant 1, 3400 for any other.
    case EventStage7: PostMessageIfAllowed(3200, 3300, v == 1 ? 3800 : 3400); break;
    case EventDefenceLost: PostMessageIfAllowed(4000, 4000, 4000); break;
    default: PostMessageIfAllowed(1, 1, 1); break; // the error message
    }
}

// ---- one-shot triggers -------------------------------------------------------------------------------------

void PostMessage350()
{
    if (!Silenced()) PostForAll(350);
}

void PostMessage353()
{
    if (!Silenced()) PostForAll(353);
}

void PostMessageGroup220()
{
    if (!Silenced()) PostByCharacter(220, 221, 222);
}

int PostMessageGroup360()
{
    // Returns 0 without posting while either panel is still opening or open. It returns 1
    // otherwise, even when the silence check skips the post.
    if (gMessageSlots[0].openCounter > 0 || gMessageSlots[1].openCounter > 0) return 0;
    if (!Silenced()) PostMessageByVariant(360, 365);
    return 1;
}

void PostMessageGroup620()
{
    if (!Silenced()) PostByCharacter(620, 621, 622);
}

void PostMessageGroup950()
{
    if (Silenced()) return;
    const int v = StoryVariant();
    if (v == 0) PostByCharacter(950, 956, 962);
    else if (v == 1) PostByCharacter(953, 959, 965);
}

void PostMessageGroup952()
{
    if (Silenced()) return;
    const int v = StoryVariant();
    if (v == 0) PostByCharacter(952, 958, 964);
    else if (v == 1) PostByCharacter(955, 961, 967);
}

void PostMessage1230()
{
    // The slots are reset before the silence check, so the panels close even when nothing new is
    // posted.
    ResetAllMessageSlots();
    if (!Silenced()) PostForAll(1230);
}

void PostMessage1300()
{
    ResetAllMessageSlots();
    if (!Silenced()) PostForAll(1300);
}

void PostMessageGroup1480()
{
    if (!Silenced()) PostByCharacter(1480, 1481, 1482);
}

void PostMessageGroup2200()
{
    if (!Silenced()) PostByCharacter(2200, 2220, 2230);
}

// Steps 4, 6 and any other value post nothing.
void PostStage6WaveDialogue(int step)
{
    if (Silenced()) return;
    switch (step) {
    case 1: PostForAll(1751); break;
    case 2: PostMessageByVariant(1754, 1755); break;
    case 3: PostMessageByVariant(1756, 1761); break;
    case 5: PostMessageByVariant(1766, 1772); break;
    case 7: PostMessageByVariant(1780, 1785); break;
    default: break;
    }
}

// Here any variant other than 0 takes the second set, where the other variant triggers post
// nothing for such a value.
void PostStage7RouteDialogue()
{
    // As with the other resetting triggers, the panels clear before the silence check.
    ResetAllMessageSlots();
    if (Silenced()) return;
    if (StoryVariant() == 0) PostByCharacter(3050, 3060, 3070);
    else PostByCharacter(3730, 3760, 3770);
}

// Clears the slots first, then posts this group only when nothing silences dialogue.
void PostMessageGroup2550()
{
    ResetAllMessageSlots();
    if (!Silenced()) PostByCharacter(2550, 2555, 2560);
}
