// The dialogue triggers: the first message each stage start, stage clear, event and one-shot moment posts
// for the character, the story variant, the difficulty and the stage counter; the silence rule; and the
// triggers that clear the panels first.
#include "story/story_local.h"

#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"
#include "tests/shell/ingame_test_support.h"

#include <functional>

namespace {

// Every test starts with both panels empty and normal difficulty, with no end sequence, defeat
// timer, event request or playback, so a post is silenced only where a test sets that up.
class TriggersTest : public ingametest::GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        ResetAllMessageSlots();
        gPlayerCharacter = 0;
        // Each character has its own story variant, indexed by character number, so all three are
        // cleared.
        gMeleeChoice[0] = gMeleeChoice[1] = gMeleeChoice[2] = 0;
        gDifficultyCode = DifficultyNormal;
        // Stage counter 4 is the one the stage-clear cases choose by.
        gStageCounters[4] = 0;
        gEventRequest = 0;
        // A stage-clear frame of -1 means no clear is under way.
        gStageClearFrame = -1;
        gPlaybackMode = 0;
        gEndSequenceCounter = 0;
        gDefeatTimer = 0;
        gSceneId = SceneInGame;
    }

    // The id of the one panel a post opened and its display time, or -1 when none opened.
    static int PostedId(int* time = nullptr)
    {
        for (int i = 0; i < 2; ++i) {
            // A slot counts as open while its open counter is above zero; the first open slot of
            // the two is reported, whichever one the post used.
            if (gMessageSlots[i].openCounter > 0) {
                if (time) *time = gMessageSlots[i].framesLeft;
                return gMessageSlots[i].messageId;
            }
        }
        return -1;
    }
};

// One row per trigger and setting: the character and variant go into gPlayerCharacter and that
// character's entry of gMeleeChoice, and the counter into stage counter 4. The time is how many
// frames the panel stays up: 290 for lines spoken in play and 3600 for scenes that wait for the
// skip.
struct TriggerCase {
    const char* what;
    std::function<void()> post;
    int character, variant;
    uint8_t difficulty;
    uint8_t counter;
    int id; // -1: no panel opens
    int time;
};

// The ids show how choices fall: at stage 1 hard, character 0 with variant 0 gets 100 and
// character 1 with variant 1 gets 110, while character 0 with variant 2 opens nothing. Clear 2
// gives 340 with counter 0 but 251 with counter 3. Event 7 opens message 1 with the skip wait.
const TriggerCase kCases[] = {
    // stage openings at stage frame 359
    {"stage 1 easy, variant 0", [] { PostStageStartDialogue(1); }, 1, 0, DifficultyEasy, 0, 4, 290},
    {"stage 1 normal, variant 1", [] { PostStageStartDialogue(1); }, 2, 1, DifficultyNormal, 0, 14, 290},
    {"stage 1 hard, Lion, variant 1", [] { PostStageStartDialogue(1); }, 1, 1, DifficultyHard, 0, 110, 290},
    {"stage 1 hard, Lisette, variant 0", [] { PostStageStartDialogue(1); }, 0, 0, DifficultyHard, 0, 100, 290},
    {"stage 1 very hard, Corona, variant 1", [] { PostStageStartDialogue(1); }, 2, 1, DifficultyVeryHard, 0, 117, 290},
    {"stage 1 hard, no such variant", [] { PostStageStartDialogue(1); }, 0, 2, DifficultyHard, 0, -1, 0},
    {"stage 2, Lion", [] { PostStageStartDialogue(2); }, 1, 0, DifficultyNormal, 0, 135, 290},
    {"stage 3, Corona", [] { PostStageStartDialogue(3); }, 2, 0, DifficultyNormal, 0, 420, 290},
    {"stage 4, Lisette", [] { PostStageStartDialogue(4); }, 0, 1, DifficultyNormal, 0, 700, 290},
    {"stage 5, Lion", [] { PostStageStartDialogue(5); }, 1, 0, DifficultyNormal, 0, 1215, 290},
    {"stage 6, Corona", [] { PostStageStartDialogue(6); }, 2, 0, DifficultyNormal, 0, 1720, 290},
    {"stage 7, Corona, variant 1", [] { PostStageStartDialogue(7); }, 2, 1, DifficultyNormal, 0, 3025, 290},
    {"stage 7, Lisette, variant 1", [] { PostStageStartDialogue(7); }, 0, 1, DifficultyNormal, 0, 3005, 290},
    {"stage 7, Lion, variant 1", [] { PostStageStartDialogue(7); }, 1, 1, DifficultyNormal, 0, 3015, 290},
    {"stage 8 opens no panel", [] { PostStageStartDialogue(8); }, 0, 0, DifficultyNormal, 0, -1, 0},
    // stage clears, waiting for the skip
    {"clear 1, Lion", [] { PostStageClearDialogue(1); }, 1, 0, DifficultyNormal, 0, 75, 3600},
    {"clear 2, counter 0, Corona", [] { PostStageClearDialogue(2); }, 2, 0, DifficultyNormal, 0, 340, 3600},
    {"clear 2, counter 3, variant 1", [] { PostStageClearDialogue(2); }, 0, 1, DifficultyNormal, 3, 251, 3600},
    {"clear 3, Lisette", [] { PostStageClearDialogue(3); }, 0, 0, DifficultyNormal, 0, 570, 3600},
    {"clear 4, counter 99, Lion, variant 1", [] { PostStageClearDialogue(4); }, 1, 1, DifficultyNormal, 99, 986, 3600},
    {"clear 4, counter 99, Lisette, variant 0", [] { PostStageClearDialogue(4); }, 0, 0, DifficultyNormal, 99, 970, 3600},
    {"clear 4, counter 0, Corona, variant 1", [] { PostStageClearDialogue(4); }, 2, 1, DifficultyNormal, 0, 1035, 3600},
    {"clear 5, counter 0", [] { PostStageClearDialogue(5); }, 1, 0, DifficultyNormal, 0, 1500, 3600},
    {"clear 5, counter 1, Corona", [] { PostStageClearDialogue(5); }, 2, 0, DifficultyNormal, 1, 1503, 3600},
    {"clear 6, Lion", [] { PostStageClearDialogue(6); }, 1, 0, DifficultyNormal, 0, 2510, 3600},
    {"clear 7 goes to the ending", [] { PostStageClearDialogue(7); }, 0, 0, DifficultyNormal, 0, -1, 0},
    // event scenes, waiting for the skip
    {"event 1, Corona", [] { PostEventDialogue(1); }, 2, 0, DifficultyNormal, 0, 55, 3600},
    {"event 2, Lion", [] { PostEventDialogue(2); }, 1, 0, DifficultyNormal, 0, 180, 3600},
    {"event 3", [] { PostEventDialogue(3); }, 2, 1, DifficultyNormal, 0, 449, 3600},
    {"event 4, Lion, variant 0", [] { PostEventDialogue(4); }, 1, 0, DifficultyNormal, 0, 790, 3600},
    {"event 4, Corona, variant 1", [] { PostEventDialogue(4); }, 2, 1, DifficultyNormal, 0, 870, 3600},
    {"event 4, no such variant", [] { PostEventDialogue(4); }, 2, 3, DifficultyNormal, 0, -1, 0},
    {"event 5, Corona", [] { PostEventDialogue(5); }, 2, 0, DifficultyNormal, 0, 1170, 3600},
    {"event 6, Lisette", [] { PostEventDialogue(6); }, 0, 0, DifficultyNormal, 0, 1900, 3600},
    {"event 21", [] { PostEventDialogue(21); }, 1, 0, DifficultyNormal, 0, 218, 3600},
    {"event 41, Corona", [] { PostEventDialogue(41); }, 2, 0, DifficultyNormal, 0, 910, 3600},
    {"event 51", [] { PostEventDialogue(51); }, 0, 0, DifficultyNormal, 0, 1301, 3600},
    {"event 52", [] { PostEventDialogue(52); }, 0, 0, DifficultyNormal, 0, 1310, 3600},
    {"event 59", [] { PostEventDialogue(59); }, 0, 0, DifficultyNormal, 0, 1520, 3600},
    {"event 71, Corona, variant 0", [] { PostEventDialogue(71); }, 2, 0, DifficultyNormal, 0, 3400, 3600},
    {"event 71, Corona, variant 1", [] { PostEventDialogue(71); }, 2, 1, DifficultyNormal, 0, 3800, 3600},
    {"event 71, Lisette, variant 1", [] { PostEventDialogue(71); }, 0, 1, DifficultyNormal, 0, 3200, 3600},
    {"event 71, Lion", [] { PostEventDialogue(71); }, 1, 0, DifficultyNormal, 0, 3300, 3600},
    {"event 81", [] { PostEventDialogue(81); }, 1, 0, DifficultyNormal, 0, 4000, 3600},
    {"event 7 has no dialogue of its own", [] { PostEventDialogue(7); }, 1, 0, DifficultyNormal, 0, 1, 3600},
    // one-shot moments
    {"350", [] { PostMessage350(); }, 2, 0, DifficultyNormal, 0, 350, 290},
    {"353", [] { PostMessage353(); }, 1, 0, DifficultyNormal, 0, 353, 290},
    {"group 220, Lion", [] { PostMessageGroup220(); }, 1, 0, DifficultyNormal, 0, 221, 290},
    {"group 620, Corona", [] { PostMessageGroup620(); }, 2, 0, DifficultyNormal, 0, 622, 290},
    {"group 950, Lion, variant 1", [] { PostMessageGroup950(); }, 1, 1, DifficultyNormal, 0, 959, 290},
    {"group 950, no such variant", [] { PostMessageGroup950(); }, 1, 2, DifficultyNormal, 0, -1, 0},
    {"group 952, Corona, variant 0", [] { PostMessageGroup952(); }, 2, 0, DifficultyNormal, 0, 964, 290},
    {"1230", [] { PostMessage1230(); }, 0, 0, DifficultyNormal, 0, 1230, 290},
    {"1300", [] { PostMessage1300(); }, 2, 0, DifficultyNormal, 0, 1300, 290},
    {"group 1480, Lisette", [] { PostMessageGroup1480(); }, 0, 0, DifficultyNormal, 0, 1480, 290},
    {"group 2200, Lion", [] { PostMessageGroup2200(); }, 1, 0, DifficultyNormal, 0, 2220, 290},
    {"stage 6 wave 1", [] { PostStage6WaveDialogue(1); }, 2, 1, DifficultyNormal, 0, 1751, 290},
    {"stage 6 wave 2, variant 1", [] { PostStage6WaveDialogue(2); }, 0, 1, DifficultyNormal, 0, 1755, 290},
    {"stage 6 wave 4 says nothing", [] { PostStage6WaveDialogue(4); }, 0, 1, DifficultyNormal, 0, -1, 0},
    {"stage 6 wave 7, variant 0", [] { PostStage6WaveDialogue(7); }, 0, 0, DifficultyNormal, 0, 1780, 290},
    {"stage 7 route, Lion, variant 0", [] { PostStage7RouteDialogue(); }, 1, 0, DifficultyNormal, 0, 3060, 290},
    {"stage 7 route, Corona, variant 1", [] { PostStage7RouteDialogue(); }, 2, 1, DifficultyNormal, 0, 3770, 290},
    {"group 2550, Lion", [] { PostMessageGroup2550(); }, 1, 0, DifficultyNormal, 0, 2555, 290},
};

TEST_F(TriggersTest, EachTriggerPostsItsFirstMessage)
{
    for (const TriggerCase& c : kCases) {
        // Slots are reset for each case so PostedId sees only that case's post.
        ResetAllMessageSlots();
        gPlayerCharacter = uint8_t(c.character);
        // Only the played character's variant is written, so entries for the others keep values
        // from earlier cases.
        gMeleeChoice[c.character] = uint8_t(c.variant);
        gDifficultyCode = c.difficulty;
        gStageCounters[4] = c.counter;
        c.post();
        int time = 0;
        EXPECT_EQ(PostedId(&time), c.id) << c.what;
        // The time is compared only when a panel with a positive id was expected.
        if (c.id > 0) {
            EXPECT_EQ(time, c.time) << c.what;
        }
    }
}

TEST_F(TriggersTest, NothingIsSaidWhileTheStageEndsOrThePlayerIsDown)
{
    const std::function<void()> posts[] = {
        [] { PostStageStartDialogue(2); }, [] { PostStageClearDialogue(3); }, [] { PostEventDialogue(1); },
        [] { PostMessage350(); },          [] { PostMessageGroup620(); },     [] { PostStage6WaveDialogue(1); },
    };
    // Two passes, first with only the end sequence running and then with only the defeat timer
    // running; none of the six posts may open a panel in either.
    for (int which = 0; which < 2; ++which) {
        gEndSequenceCounter = int16_t(which == 0 ? 5 : 0);
        gDefeatTimer = which == 1 ? 3 : 0;
        for (const auto& post : posts) {
            ResetAllMessageSlots();
            post();
            EXPECT_EQ(PostedId(), -1);
        }
    }
}

TEST_F(TriggersTest, TheClearingTriggersClearThePanelsEvenWhenSilenced)
{
    const std::function<void()> posts[] = {[] { PostMessage1230(); }, [] { PostMessage1300(); },
                                           [] { PostStage7RouteDialogue(); }, [] { PostMessageGroup2550(); }};
    // The running end sequence silences posts, yet each of these four triggers must still empty
    // both slots.
    gEndSequenceCounter = 1;
    for (const auto& post : posts) {
        // Message 130 fills a slot first, so the clearing can be seen.
        PostMessageId(130, kMessageTimeInPlay);
        ASSERT_NE(PostedId(), -1);
        post();
        EXPECT_EQ(PostedId(), -1);
        // A message id of -1 in both slots shows they were emptied, not just closed.
        EXPECT_EQ(gMessageSlots[0].messageId, -1);
        EXPECT_EQ(gMessageSlots[1].messageId, -1);
    }
}

TEST_F(TriggersTest, TheIdleTalkWaitsForBothPanelsToClose)
{
    // Character 0 plays with story variant 1, the variant for which the group posts 365.
    gMeleeChoice[0] = 1;
    gMessageSlots[1].openCounter = 3; // still closing
    // A nonzero open counter on either slot holds the group back, and the return of 0 reports that
    // nothing was said.
    EXPECT_EQ(PostMessageGroup360(), 0);
    EXPECT_EQ(gMessageSlots[0].openCounter, 0) << "nothing posted";

    ResetAllMessageSlots();
    // With both slots free, the group posts 365 and returns 1.
    EXPECT_EQ(PostMessageGroup360(), 1);
    EXPECT_EQ(PostedId(), 365);

    ResetAllMessageSlots();
    // The defeat timer silences the group: no panel opens, yet it still returns 1.
    gDefeatTimer = 1;
    EXPECT_EQ(PostMessageGroup360(), 1) << "held back by the silence, but counted as said";
    EXPECT_EQ(PostedId(), -1);
}

} // namespace
