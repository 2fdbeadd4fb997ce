// The hit captions: the four-entry list (pushing out, refreshing, the skip flag), the texts by draw kind, stage,
// character and parent, and the ageing by drawn frames.
#include "tests/player/player_test_support.h"

#include <string>

namespace {

using playertest::PlayerTest;

// Fixture for hit captions. SetUp clears every unit record and the caption list and unpauses, so
// each test starts with no captions.
class HitCaptionTest : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        BeginWith(0);
        for (int i = 0; i < kUnitCount; ++i) gUnits[i] = UnitRecord{};
        ResetUnitCaptions();
        gPaused = 0;
    }

    void TearDown() override
    {
        gPaused = 0;
        PlayerTest::TearDown();
    }

    // Makes a live unit for a caption. A parent of -1 means it has no parent unit.
    static void LiveUnit(int row, int drawKind, int parent = -1, int behaviour = 0)
    {
        gUnits[row].alive = 1;
        gUnits[row].drawKind = uint8_t(drawKind);
        gUnits[row].parentUnit = int8_t(parent);
        gUnits[row].behaviourType = uint8_t(behaviour);
    }

    // Copies a caption entry's text into a std::string so it can be compared.
    static std::string Text(int entry) { return gHitCaption[entry]; }

    static void Draws(int n)
    {
        // Each call is one drawn frame, which ages the live captions by one unless gPaused is set.
        for (int k = 0; k < n; ++k) DrawUnitCaptions();
    }
};

// Entry 0 always holds the newest caption. After four posts, unit 10 sits in entry 3 with its
// timer capped at 10, while entry 2 has 140. A fifth post moves unit 11 into entry 3, also capped
// at 10, and drops unit 10. Entries stand 12 px apart on screen, since 80 - 3 * 12 = 44.
TEST_F(HitCaptionTest, AFifthCaptionPushesTheOldestOutAtOnce)
{
    for (int row = 10; row < 15; ++row) LiveUnit(row, 0);
    for (int row = 10; row < 14; ++row) PostUnitCaption(1, row);
    EXPECT_EQ(gUnitCaptions[3].captionUnit, 10);
    EXPECT_EQ(gUnitCaptions[3].captionTimer, 10) << "moved into the last place: capped at 10";
    EXPECT_EQ(gUnitCaptions[2].captionTimer, 140);
    PostUnitCaption(0, 14);
    EXPECT_EQ(gUnitCaptions[0].captionUnit, 14);
    EXPECT_EQ(Text(0), "WISP  HIT");
    EXPECT_EQ(gUnitCaptions[1].captionUnit, 13);
    EXPECT_EQ(Text(1), "WISP  DESTROY");
    EXPECT_EQ(gUnitCaptions[3].captionUnit, 11);
    EXPECT_EQ(gUnitCaptions[3].captionTimer, 10);
    EXPECT_EQ(gUnitCaptions[0].captionY, 80);
    EXPECT_EQ(gUnitCaptions[3].captionY, 44);
}

// After 30 draws the newest caption is at 110, and another hit on the same unit raises it to 130.
// Entry 3 started capped at 10, so unit 20's caption has expired by then and unit 20 posts anew.
TEST_F(HitCaptionTest, RepeatedHitsRefreshTheNewestInsteadOfStacking)
{
    for (int row : {20, 21, 22, 23}) LiveUnit(row, 2);
    for (int row : {20, 21, 22, 23}) PostUnitCaption(0, row);
    Draws(30);
    ASSERT_EQ(gUnitCaptions[0].captionTimer, 110);
    PostUnitCaption(0, 23);
    EXPECT_EQ(gUnitCaptions[0].captionTimer, 130) << "the newest unit's hit refreshes it";
    EXPECT_EQ(gUnitCaptions[1].captionUnit, 22) << "and stacks nothing";
    PostUnitCaption(0, 22);
    PostUnitCaption(0, 21);
    EXPECT_EQ(gUnitCaptions[0].captionUnit, 23) << "hits on the second and third entries post nothing";
    PostUnitCaption(0, 20);
    EXPECT_EQ(gUnitCaptions[0].captionUnit, 20) << "a unit whose caption has gone posts anew";
    PostUnitCaption(1, 20);
    EXPECT_EQ(gUnitCaptions[0].captionUnit, 20) << "a destruction always posts";
    EXPECT_EQ(gUnitCaptions[1].captionUnit, 20);
    EXPECT_EQ(Text(0), "TANK  DESTROY");
    EXPECT_EQ(Text(1), "TANK  HIT");
}

// gSkipNextIndicator takes one posting and clears itself. A dead unit, unit -1 and unit kUnitCount
// post nothing, and an entry with no caption reads "UNKNOWN".
TEST_F(HitCaptionTest, TheSkipFlagDropsOnePostingAndDeadOrMissingUnitsPostNothing)
{
    LiveUnit(5, 0);
    gSkipNextIndicator = 1;
    PostUnitCaption(1, 5);
    EXPECT_EQ(gSkipNextIndicator, 0);
    EXPECT_EQ(gUnitCaptions[0].captionActive, 0);
    gUnits[6].alive = 0;
    PostUnitCaption(1, 6);
    PostUnitCaption(4, -1);
    PostUnitCaption(1, kUnitCount);
    EXPECT_EQ(gUnitCaptions[0].captionActive, 0);
    EXPECT_EQ(Text(0), "UNKNOWN");
    PostUnitCaption(1, 5);
    EXPECT_EQ(gUnitCaptions[0].captionUnit, 5);
}

TEST_F(HitCaptionTest, TextsFollowTheDrawKindStageCharacterAndParent)
{
    struct Case {
        int drawKind, stage, character, destroyed;
        const char* text;
    } cases[] = {
        {3, 1, 0, 0, "WISP  HIT"},
        {31, 1, 0, 1, "TANK  DESTROY"},
        {5, 1, 0, 1, "BAYONET  GUARD"},
        {8, 1, 0, 0, "BROND  GUARD"},
        {14, 7, 0, 1, "EXCHALYBS APO DRUMVANE"},
        {14, 3, 0, 0, "?BROKEN SWORD  HIT"},
        {19, 1, 0, 1, "PARRY!"},
        {24, 2, 0, 1, "?ENCHANTED  HIT"},
        {24, 5, 0, 1, "PLUS  SHOOT DOWN"},
        {24, 7, 0, 0, "PLUS  HIT"},
        {24, 4, 0, 1, "?BROKEN SWORD  HIT"},
        {26, 1, 0, 0, "LION  HIT"},
        {26, 1, 2, 1, "LISETTE  HIT"},
        {27, 1, 0, 1, "SYUROGAYATSURI  SHOOT DOWN"},
        {30, 1, 0, 0, "BROND OF HUMANBANE  HIT"},
        {101, 1, 0, 0, "PROTECTOR  HIT"},
        {101, 1, 0, 1, "FRIGATE CORE  DESTROY"},
        {107, 1, 0, 1, "PROTECTOR  DESTROY"},
    };
    // The stage and character are set before each format because they change the text of the same
    // draw kind, as kinds 14, 24 and 26 show.
    for (const Case& c : cases) {
        gStageNumber = uint8_t(c.stage);
        gPlayerCharacter = uint8_t(c.character);
        LiveUnit(30, c.drawKind);
        FormatUnitHitCaption(30, c.destroyed);
        EXPECT_EQ(Text(0), c.text) << "kind " << c.drawKind << " stage " << c.stage;
    }

    struct ParentCase {
        int parentBehaviour, parentKind, destroyed;
        const char* text;
    } parents[] = {
        {70, 100, 1, "PROTECTOR DESTROY"}, // one blank, as written
        {70, 0, 0, "PROTECTOR  HIT"},
        {0, 100, 1, "MAN O'WAR  DESTROY"},
        {0, 101, 0, "FRIGATE  HIT"},
        {0, 102, 1, "RAIDER  DESTROY"},
        {0, 106, 0, "IRONCRAD  HIT"},
        {0, 103, 1, "UNKNOWN"},
    };
    // Kind 60 has no text of its own, so its text comes from its parent's behaviour and kind.
    // Parent kind 103 and a unit with no parent both give "UNKNOWN".
    for (const ParentCase& c : parents) {
        LiveUnit(40, c.parentKind, -1, c.parentBehaviour);
        LiveUnit(41, 60, 40); // a part without a text of its own
        FormatUnitHitCaption(41, c.destroyed);
        EXPECT_EQ(Text(0), c.text) << "parent " << c.parentBehaviour << "/" << c.parentKind;
    }
    LiveUnit(42, 60, -1);
    FormatUnitHitCaption(42, 1);
    EXPECT_EQ(Text(0), "UNKNOWN") << "no parent";
}

// A caption starts at 140. Paused draws leave it there. After 139 drawn frames it is at 1 and
// still active, and the 140th frame frees the entry: inactive, unit -1 and text "UNKNOWN".
TEST_F(HitCaptionTest, ACaptionLives140DrawnFramesAndPausedFramesDoNotAgeIt)
{
    LiveUnit(7, 21);
    PostUnitCaption(1, 7);
    EXPECT_EQ(Text(0), "RADIUS  DESTROY");
    gPaused = 1;
    Draws(50);
    EXPECT_EQ(gUnitCaptions[0].captionTimer, 140);
    gPaused = 0;
    Draws(139);
    EXPECT_EQ(gUnitCaptions[0].captionActive, 1);
    EXPECT_EQ(gUnitCaptions[0].captionTimer, 1);
    DrawUnitCaptions();
    EXPECT_EQ(gUnitCaptions[0].captionActive, 0);
    EXPECT_EQ(gUnitCaptions[0].captionUnit, -1);
    EXPECT_EQ(Text(0), "UNKNOWN");
}

} // namespace
