// Dialogue: the message script's ids, chains and actions; the panels' open, count-down, chain, close and skip
// steps with their display times and the silence rule; and the panel draw's generator use, survival rule and
// clip.
#include "story/story_local.h"

#include "kit/kit_test.h"
#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"
#include "tests/shell/ingame_test_support.h"

#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace {

// Fixture on the in-game test base. SetUp resets every global the message code reads, so one
// test's character, event, scene or click state cannot leak into the next.
class DialogueTest : public ingametest::GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // With every slot cleared, no panel holds a message. The skip tests rely on this when they
        // expect SkipMessageSlots to return 4 before anything is posted.
        ResetAllMessageSlots();
        // Character 0 with variant 0 for all three characters gives the chains and next ids a
        // fixed starting route.
        gPlayerCharacter = 0;
        gMeleeChoice[0] = gMeleeChoice[1] = gMeleeChoice[2] = 0;
        gEventRequest = 0;
        gStageClearFrame = -1;
        gPlaybackMode = 0;
        gEndSequenceCounter = 0;
        // The posting test sets these two counters nonzero to show a post being held back, so both
        // start at zero here.
        gDefeatTimer = 0;
        gPressMouseLeft = 0;
        // RunMessageScript refuses message 13 with -99 under SceneReplay, so tests start in the
        // in-game scene.
        gSceneId = SceneInGame;
        // In survival mode DrawMessageSlots takes no random numbers, so it is off by default.
        gSurvivalMode = 0;
        // Every event flag is cleared by reference, because the action checks read exact values
        // such as flag 2 at 100 and then 101.
        for (uint8_t& flag : gEventFlags) flag = 0;
    }

    // Looks up an id's script entry and returns its panel, or -1 when the id has no entry. Callers
    // can then assert on a real panel before indexing gMessageSlots.
    static int PanelOf(int id)
    {
        const MessageContent* m = FindMessageContent(id);
        return m ? m->panel : -1;
    }
};

// The script's ids as listed, first-last runs.
const std::pair<int, int> kScriptRuns[] = {
    {1, 6}, {8, 9}, {11, 16}, {18, 19}, {21, 22}, {35, 38}, {40, 42}, {45, 48}, {50, 52}, {55, 58}, {60, 62},
    {65, 73}, {75, 83}, {85, 93}, {100, 105}, {107, 112}, {114, 119}, {130, 144}, {150, 157}, {160, 165},
    {170, 187}, {190, 193}, {200, 207}, {210, 215}, {218, 224}, {250, 258}, {260, 266}, {270, 276}, {278, 284},
    {288, 293}, {296, 303}, {320, 328}, {330, 338}, {340, 348}, {350, 353}, {360, 369}, {400, 403}, {405, 407},
    {410, 413}, {415, 417}, {420, 423}, {425, 427}, {449, 455}, {457, 465}, {467, 469}, {471, 473}, {488, 503},
    {505, 527}, {530, 556}, {570, 578}, {580, 588}, {590, 592}, {594, 606}, {609, 617}, {620, 623}, {650, 652},
    {700, 703}, {705, 708}, {710, 713}, {720, 720}, {725, 725}, {730, 757}, {760, 797}, {799, 811}, {820, 840},
    {849, 890}, {900, 903}, {905, 908}, {910, 927}, {930, 933}, {935, 938}, {940, 943}, {949, 967}, {970, 993},
    {995, 998}, {1010, 1013}, {1015, 1018}, {1020, 1033}, {1035, 1039}, {1170, 1179}, {1181, 1187}, {1189, 1192},
    {1195, 1196}, {1210, 1224}, {1230, 1231}, {1239, 1265}, {1270, 1287}, {1289, 1296}, {1299, 1312},
    {1470, 1478}, {1480, 1485}, {1500, 1516}, {1520, 1534}, {1700, 1702}, {1710, 1712}, {1720, 1722},
    {1751, 1777}, {1780, 1781}, {1785, 1786}, {1900, 1911}, {1920, 1928}, {1940, 1948}, {1950, 1953},
    {1955, 1958}, {1960, 1965}, {1970, 1975}, {1980, 1987}, {1990, 1993}, {1995, 1998}, {2000, 2006},
    {2010, 2014}, {2025, 2033}, {2035, 2038}, {2040, 2046}, {2048, 2062}, {2073, 2079}, {2100, 2103},
    {2110, 2129}, {2200, 2200}, {2203, 2204}, {2206, 2210}, {2220, 2220}, {2222, 2224}, {2230, 2230},
    {2232, 2235}, {2250, 2261}, {2265, 2266}, {2500, 2505}, {2510, 2515}, {2520, 2525}, {2550, 2552},
    {2555, 2557}, {2560, 2562}, {3001, 3003}, {3005, 3007}, {3010, 3011}, {3013, 3013}, {3015, 3017},
    {3020, 3021}, {3023, 3023}, {3025, 3027}, {3050, 3052}, {3060, 3061}, {3070, 3071}, {3100, 3101},
    {3105, 3106}, {3111, 3111}, {3115, 3116}, {3121, 3121}, {3125, 3126}, {3150, 3150}, {3155, 3157},
    {3160, 3160}, {3200, 3210}, {3212, 3218}, {3300, 3310}, {3312, 3317}, {3400, 3410}, {3412, 3417},
    {3600, 3600}, {3605, 3606}, {3611, 3613}, {3615, 3616}, {3700, 3702}, {3705, 3708}, {3710, 3712},
    {3720, 3728}, {3730, 3731}, {3750, 3758}, {3760, 3761}, {3770, 3771}, {3780, 3785}, {3800, 3828},
    {3830, 3835}, {4000, 4000},
};

TEST_F(DialogueTest, TheScriptHoldsExactlyTheListedIdsWithSafeLinesAndFaces)
{
    // Each inclusive first-last run is expanded; for example {1, 6} gives ids 1 to 6 and {720,
    // 720} the single id 720.
    std::set<int> expected;
    for (auto [first, last] : kScriptRuns)
        for (int id = first; id <= last; ++id) expected.insert(id);
    // Checks the run table itself: its ids must total 1240, so an overlapping or dropped run fails
    // here and not only in the set comparison.
    ASSERT_EQ(expected.size(), 1240u);
    std::set<int> held;
    for (int i = 0; i < kMessageContentCount; ++i) {
        const MessageContent& m = kMessageContent[i];
        held.insert(m.id);
        if (i > 0) {
            // Strictly increasing ids also rule out duplicate entries.
            EXPECT_LT(kMessageContent[i - 1].id, m.id) << "the table keeps the order of the ids";
        }
        // Both text lines must fit within kMessageLineBytes and must not contain a '%' character.
        for (const char* line : {m.line1, m.line2}) {
            EXPECT_LE(std::strlen(line), size_t(kMessageLineBytes)) << m.id;
            EXPECT_EQ(std::strchr(line, '%'), nullptr) << m.id;
        }
        // A face passes if it is one of the two markers, or an image index below kFaceImageCount
        // other than 5, 17, 41, 46 and 47.
        const bool face = m.face == kNoFace || m.face == kFaceVoiceOnlyMirrored ||
                          (m.face >= 0 && m.face < kFaceImageCount && m.face != 5 && m.face != 17 &&
                           m.face != 41 && m.face != 46 && m.face != 47);
        EXPECT_TRUE(face) << m.id << " face " << int(m.face);
    }
    // Set equality checks both directions: no listed id is missing and no unlisted id is present.
    EXPECT_EQ(held, expected);
    for (int id : {914, 917, 923, 925, 927}) EXPECT_EQ(FindMessageContent(id)->face, kFaceVoiceOnlyMirrored) << id;
}

TEST_F(DialogueTest, SpeakersKeepTheirPanelsAndOnlyTheRadioCrackles)
{
    // Speakers by their face indices, with their messages on the left and the right panel and how many of
    // those set the radio noise; the voice-only card and no face at all close the table.
    struct Speaker {
        const char* name;
        int first, last; // face indices (the patch face 27 is Vilen's, not emp's)
        int left, right;
        int noisy; // -1: every one of them, -2: only counted with the others below
    };
    // Each row gives a face range, the expected message counts on panel 0 and panel 1, and the
    // noisy column described above.
    const Speaker speakers[] = {
        {"Lion", 0, 4, 172, 15, 0},     {"Lise", 6, 11, 177, 25, 0},  {"Aka", 12, 16, 72, 117, -1},
        {"General", 18, 18, 0, 16, 0},  {"PLUSsan", 19, 19, 0, 3, 0}, {"emp", 24, 29, 85, 140, 218},
        {"Corona", 30, 35, 181, 0, 0},  {"Yado", 36, 40, 0, 29, 0},   {"Vilen", 27, 27, 5, 6, 8},
        {"PLUS", 20, 23, 0, 14, -2},    {"kino", 42, 45, 2, 36, -2},  {"syro", 48, 52, 0, 83, -2},
    };
    int left = 0, noise[2] = {}, sweat[2] = {}, noFace = 0, noFaceNoisy = 0, metNoisy = 0;
    for (const Speaker& sp : speakers) {
        int n[2] = {}, noisy = 0;
        for (int i = 0; i < kMessageContentCount; ++i) {
            const MessageContent& m = kMessageContent[i];
            // Face 27 lies inside emp's range 24..29 but has its own Vilen row, so emp's tally
            // skips it. emp's 85 and 140 therefore exclude Vilen's 5 and 6.
            const bool emp = sp.first == 24 && m.face == 27;
            if (m.face < sp.first || m.face > sp.last || emp) continue;
            // m.panel indexes a two-element array, so every entry's panel must be 0 or 1.
            ++n[m.panel];
            noisy += m.noise;
        }
        EXPECT_EQ(n[0], sp.left) << sp.name << " on the left";
        EXPECT_EQ(n[1], sp.right) << sp.name << " on the right";
        // With -1, every one of the speaker's messages must be noisy (Aka: 72 + 117 = 189). Rows
        // with -2 are checked only together, through metNoisy below.
        if (sp.noisy != -2) {
            EXPECT_EQ(noisy, sp.noisy < 0 ? n[0] + n[1] : sp.noisy) << sp.name << " over the radio";
        }
    }
    for (int i = 0; i < kMessageContentCount; ++i) {
        const MessageContent& m = kMessageContent[i];
        left += m.panel == 0;
        noise[m.panel] += m.noise;
        sweat[m.panel] += m.sweat;
        if (m.face == kNoFace) {
            ++noFace;
            noFaceNoisy += m.noise;
        }
        // Covers the three -2 rows' faces: PLUS 20..23, kino 42..45, and every face from 48 up.
        const bool met = (m.face >= 20 && m.face <= 23) || (m.face >= 42 && m.face <= 45) || m.face >= 48;
        if (met) metNoisy += m.noise;
    }
    EXPECT_EQ(left, 696);
    // 696 + 544 = 1240, the whole script.
    EXPECT_EQ(kMessageContentCount - left, 544);
    EXPECT_EQ(noise[0], 162);
    EXPECT_EQ(noise[1], 272);
    EXPECT_EQ(sweat[0], 106);
    EXPECT_EQ(sweat[1], 28);
    EXPECT_EQ(noFace, 57);
    EXPECT_EQ(noFaceNoisy, 14);
    EXPECT_EQ(metNoisy, 5) << "PLUS, kino and syro now and then over the radio";
}

TEST_F(DialogueTest, EveryChainEndsForEveryCharacterAndVariant)
{
    for (int character = 0; character < 3; ++character) {
        for (int variant = 0; variant < 2; ++variant) {
            // NextMessageIdOf branches on the character and its variant, so all six combinations
            // are walked.
            gPlayerCharacter = uint8_t(character);
            gMeleeChoice[character] = uint8_t(variant);
            for (int i = 0; i < kMessageContentCount; ++i) {
                int id = kMessageContent[i].id;
                int steps = 0;
                // Follows next ids until one is not positive (a chain end such as -1) or 300 steps
                // pass. The cap turns a looping chain into a failure instead of a hang.
                while (id > 0 && steps < 300) {
                    ASSERT_NE(FindMessageContent(id), nullptr) << "a chain reaches the missing id " << id;
                    id = NextMessageIdOf(id);
                    ++steps;
                }
                EXPECT_LT(steps, 300) << "chain from " << kMessageContent[i].id << " does not end";
            }
        }
    }
}

TEST_F(DialogueTest, NextIdsFollowTheCharacterAndTheStoryVariant)
{
    struct Case {
        int id;
        int character;
        int variant;
        int next;
    };
    // Id 4 leads to 5, 8 or 11 by character, and 35 to 36 or 40 by variant. 1248 steps back to
    // 1239, which then moves on to 1249, so the step back does not loop.
    const Case cases[] = {
        {4, 0, 0, 5},       {4, 1, 0, 8},       {4, 2, 0, 11},      {14, 2, 0, 21},     {35, 0, 1, 40},
        {35, 0, 0, 36},     {2010, 0, 0, 2011}, {2010, 1, 1, 2250}, {340, 2, 1, 345},   {572, 0, 1, 574},
        {3011, 0, 0, 3013}, {3021, 1, 1, 3023}, {1, 0, 0, -1},      {4000, 0, 0, -1},   {5, 0, 0, 6},
        {6, 0, 0, 13},      {1248, 0, 0, 1239}, {1239, 0, 0, 1249}, {2026, 2, 0, 2031}, {3835, 0, 0, 3417},
    };
    for (const Case& c : cases) {
        gPlayerCharacter = uint8_t(c.character);
        // Only the current character's slot is written, and it stays set for later cases. For
        // example, {35, 0, 1, 40} leaves gMeleeChoice[0] at 1 until {35, 0, 0, 36} resets it.
        gMeleeChoice[c.character] = uint8_t(c.variant);
        EXPECT_EQ(NextMessageIdOf(c.id), c.next) << c.id << " character " << c.character << " variant " << c.variant;
    }
}

TEST_F(DialogueTest, RunningAMessageFillsItsPanelAndRunsItsAction)
{
    // Ids without a script entry return -1, and memcmp confirms slot 0 is left unchanged byte for
    // byte.
    for (int id : {0, 7, 999, 3999, 4001}) {
        MessageSlot before = gMessageSlots[0];
        EXPECT_EQ(RunMessageScript(id), -1) << id;
        EXPECT_EQ(std::memcmp(&before, &gMessageSlots[0], sizeof before), 0) << id;
    }
    // The return value is the panel filled: id 1 goes to panel 0, while ids 3 and 4000 go to panel
    // 1.
    EXPECT_EQ(RunMessageScript(1), 0);
    EXPECT_STREQ(gMessageSlots[0].line1, "\x83\x58\x83\x65\x81\x5b\x83\x57\x8f\xee\x95\xf1\x82\xcc\x88\xd9\x8f\xed");
    EXPECT_EQ(gMessageSlots[0].nextMessageId, -1);
    EXPECT_EQ(RunMessageScript(3), 1);
    EXPECT_EQ(RunMessageScript(4000), 1);
    EXPECT_EQ(gMessageSlots[1].faceImage, 0);

    // The actions run in this order: 219 sets flag 0 to 1 and 903 sets flag 1 to 3. 2116 puts flag
    // 2 at 100, and 3816 leaves it at 101 and sets flag 3.
    RunMessageScript(219);
    EXPECT_EQ(gEventFlags[0], 1);
    RunMessageScript(903);
    EXPECT_EQ(gEventFlags[1], 3);
    RunMessageScript(2116);
    EXPECT_EQ(gEventFlags[2], 100);
    RunMessageScript(3816);
    EXPECT_EQ(gEventFlags[2], 101);
    EXPECT_EQ(gEventFlags[3], 1);
    // Message 1231 raises an event request for event 5.
    RunMessageScript(1231);
    EXPECT_EQ(gEventRequest, 1);
    EXPECT_EQ(gEventId, 5);

    // The same id is refused in a replay (-99) but opens on panel 1 in game.
    gSceneId = SceneReplay;
    EXPECT_EQ(RunMessageScript(13), -99) << "the hints' message opens no panel in a replay";
    gSceneId = SceneInGame;
    EXPECT_EQ(RunMessageScript(13), 1);
}

TEST_F(DialogueTest, APanelOpensShowsItsTimeThenClosesInNineSteps)
{
    // Posting opens the script's panel with openCounter 1, text alpha 0 and framesLeft equal to
    // the time given.
    PostMessageId(1, 290);
    const MessageSlot& left = gMessageSlots[0];
    EXPECT_EQ(left.openCounter, 1);
    EXPECT_EQ(left.textAlpha, 0);
    EXPECT_EQ(left.framesLeft, 290);
    EXPECT_EQ(left.messageId, 1);
    // The 290th update leaves 1 frame, full text alpha and openCounter at 8. Seven more updates
    // bring it to 1, and the ninth closing step reaches 0 and clears the id.
    for (int step = 1; step <= 290; ++step) UpdateMessageSlots();
    EXPECT_EQ(left.openCounter, 8) << "the first closing step";
    EXPECT_EQ(left.framesLeft, 1);
    EXPECT_EQ(left.textAlpha, 255);
    for (int step = 0; step < 7; ++step) UpdateMessageSlots();
    EXPECT_EQ(left.openCounter, 1);
    UpdateMessageSlots();
    EXPECT_EQ(left.openCounter, 0);
    EXPECT_EQ(left.messageId, -1) << "cleared on the ninth step";
    // Once the panel is closed, skip returns 4 again, the same as with nothing posted.
    EXPECT_EQ(SkipMessageSlots(), 4);
}

TEST_F(DialogueTest, AChainPostsItsNextMessageTenFramesBeforeTheEnd)
{
    const int first = 4, second = 5; // 4 continues with 5 for Lisette
    PostMessageId(first, 290);
    // The two messages must sit on different panels so that the second slot can be watched apart
    // from the first.
    const int firstPanel = PanelOf(first);
    const int secondPanel = PanelOf(second);
    ASSERT_NE(firstPanel, secondPanel) << "the fixture needs a chain across panels";
    while (gMessageSlots[firstPanel].framesLeft > 11) UpdateMessageSlots();
    // At 11 frames left nothing has reached the second panel yet.
    EXPECT_EQ(gMessageSlots[secondPanel].openCounter, 0);
    // The update that takes the first panel to 10 frames posts the chained id with 290 frames.
    UpdateMessageSlots();
    EXPECT_EQ(gMessageSlots[firstPanel].framesLeft, 10);
    EXPECT_EQ(gMessageSlots[secondPanel].messageId, second);
    EXPECT_EQ(gMessageSlots[secondPanel].framesLeft, 290);
}

TEST_F(DialogueTest, WhileAnEventWaitsAChainedMessageWaitsForTheSkip)
{
    struct Case {
        int playback;
        int time;
    };
    // While an event request waits, the chained message gets 3600 frames in normal play and 130 in
    // playback mode 1.
    for (const Case& c : {Case{0, 3600}, Case{1, 130}}) {
        ResetAllMessageSlots();
        gPlaybackMode = uint8_t(c.playback);
        gEventRequest = 1;
        PostMessageId(4, 290);
        const int p4 = PanelOf(4), p5 = PanelOf(5), p6 = PanelOf(6);
        while (gMessageSlots[p4].framesLeft > 10) UpdateMessageSlots();
        EXPECT_EQ(gMessageSlots[p5].messageId, 5);
        EXPECT_EQ(gMessageSlots[p5].framesLeft, c.time);

        // A click makes skip cut the waiting message to 11 frames and mark the click as spent by
        // setting it to 2.
        gPressMouseLeft = 1;
        SkipMessageSlots();
        EXPECT_EQ(gMessageSlots[p5].framesLeft, 11);
        EXPECT_EQ(gPressMouseLeft, 2) << "the click is spent on the dialogue";
        // From 11 frames, the next update reaches 10, where a chain posts, so message 6 appears on
        // that same update.
        UpdateMessageSlots();
        EXPECT_EQ(gMessageSlots[p6].messageId, 6) << "the next message comes in the same frame";
    }
}

TEST_F(DialogueTest, SkipLeavesShortMessagesAndCountsThePanels)
{
    // Nothing posted gives 4. Each panel holding a message lowers the result by one: 3 after the
    // first post, 2 after the second.
    EXPECT_EQ(SkipMessageSlots(), 4);
    PostMessageId(1, 11);
    EXPECT_EQ(SkipMessageSlots(), 3);
    // Neither panel has more than 11 frames, so the click is not spent and slot 0 keeps its 11.
    PostMessageId(3, 8);
    gPressMouseLeft = 1;
    EXPECT_EQ(SkipMessageSlots(), 2);
    EXPECT_EQ(gPressMouseLeft, 1) << "nothing to cut: the click stays";
    EXPECT_EQ(gMessageSlots[0].framesLeft, 11);

    KitTestSetKey(29, 1); // left Ctrl skips like a click
    // With the key held and no click, 500 frames are still cut to 11.
    gMessageSlots[0].framesLeft = 500;
    gPressMouseLeft = 0;
    SkipMessageSlots();
    EXPECT_EQ(gMessageSlots[0].framesLeft, 11);
    // Releasing the key keeps it from carrying into later tests.
    KitTestSetKey(29, 0);
}

TEST_F(DialogueTest, PostingFallsBackToTheErrorMessageAndKeepsSilenceWhenAStageEnds)
{
    // Character 3 is outside 0..2, so the per-character post falls back to message 1.
    gPlayerCharacter = 3;
    PostMessageByCharacter(4, 4, 4, 290);
    EXPECT_EQ(gMessageSlots[0].messageId, 1);
    ResetAllMessageSlots();
    gPlayerCharacter = 0;
    // Variant 2 has no id here, so message 1 is posted with 290 frames.
    gMeleeChoice[0] = 2;
    PostMessageByVariant(3, 3);
    EXPECT_EQ(gMessageSlots[0].messageId, 1);
    EXPECT_EQ(gMessageSlots[0].framesLeft, 290);
    ResetAllMessageSlots();
    gMeleeChoice[0] = 0;

    // A running end sequence or defeat timer stops PostMessageIfAllowed from opening a panel. In
    // playback mode 1 the panel opens with 130 frames.
    gEndSequenceCounter = 5;
    PostMessageIfAllowed(1, 1, 1);
    EXPECT_EQ(gMessageSlots[0].openCounter, 0);
    gEndSequenceCounter = 0;
    gDefeatTimer = 3;
    PostMessageIfAllowed(1, 1, 1);
    EXPECT_EQ(gMessageSlots[0].openCounter, 0);
    gDefeatTimer = 0;
    gPlaybackMode = 1;
    PostMessageIfAllowed(1, 1, 1);
    EXPECT_EQ(gMessageSlots[0].framesLeft, 130);
}

TEST_F(DialogueTest, ANoisyPanelTakesThreeNumbersPerFrameAndSurvivalDrawsNone)
{
    PostMessageId(3, 290); // right panel
    gMessageSlots[1].noiseFlag = 1;
    gMessageSlots[1].openCounter = 10;
    KitRandomState before, after;

    // The state after one draw is compared with the state reached by restoring the earlier state
    // and drawing three numbers by hand. memcmp requires the whole state to match.
    KitGetRandomState(&before);
    DrawMessageSlots();
    KitGetRandomState(&after);
    KitSetRandomState(&before);
    for (int i = 0; i < 3; ++i) KitGetRandom(1);
    KitRandomState reference;
    KitGetRandomState(&reference);
    EXPECT_EQ(std::memcmp(&after, &reference, sizeof after), 0) << "three draws of the game's generator";

    // In survival mode the generator state is unchanged, so no panel was drawn.
    gSurvivalMode = 1;
    KitGetRandomState(&before);
    DrawMessageSlots();
    KitGetRandomState(&after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof after), 0) << "survival draws no panel";
    gSurvivalMode = 0;

    gMessageSlots[1].framesLeft = 0; // still counting down its opening, but nothing to show
    KitGetRandomState(&before);
    DrawMessageSlots();
    KitGetRandomState(&after);
    // With zero frames left, the draw also takes no random numbers.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof after), 0);
}

} // namespace
