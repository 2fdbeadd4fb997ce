// The records table, the replay list's stage rows and totals, and the demo's end by either button, held to the
// texts, places and colours they are drawn with, each reached the way a player reaches it.
#include "tests/shell/menu_screen_test_support.h"

#include "kit/kit_test.h"
#include "shell/shell_local.h"
#include "tests/support/draw_records.h"

#include <cstdio>
#include <string>

#ifdef VQ_GAME_DATA_DIR

namespace {

using menutest::MenuScreenTest;
using vqtest::FindText;
using vqtest::Rgb;

const uint32_t kTableColour = Rgb(255, 155, 155);
const uint32_t kGrey = Rgb(166, 166, 166);

class RecordsTableTest : public MenuScreenTest {
protected:
    void SetUp() override
    {
        MenuScreenTest::SetUp();
        PrepareLauncherFiles(); // the launcher writes the default tables
        LoadScoreFile();
    }

    static void OpenRecords()
    {
        gSceneId = SceneRecords;
        EnterRecordsScreen();
        gMenuEntryFrames = 0;
        Passes(30);
    }
};

TEST_F(RecordsTableTest, TheNormalTableShowsTheDefaultsAndAClearedStoryRun)
{
    // Corona clears the story on normal with 45000 points: the last stage's result ranks with stage 8.
    gDifficultyCode = DifficultyNormal;
    gPlayerCharacter = 2;
    gStoryMode = 1;
    gSceneId = SceneInGame;
    ResetScores(1, 1);
    gScore[0] = 4500;
    gAvoidCount[0] = 12;
    gDestroyCount[0] = 3;
    StoreStageResult(8, 0);
    gStoryMode = 0;
    LoadScoreFile(); // as the next start of the game reads it

    vqtest::DrawRecording recording;
    MoveTo(300, 96 + 24 * 1 + 5); // over the second row
    OpenRecords();
    recording.Restart();
    Pass();
    ASSERT_EQ(gRecordsPage, 1);

    struct Row {
        const char* place;
        const char* score;
        const char* name;
        uint32_t nameColour;
    } rows[] = {
        {" 1st", "     50000", "Lion", Rgb(255, 159, 159)},   {" 2nd", "     45000", "Corona", Rgb(255, 199, 255)},
        {" 3rd", "     40000", "Lisette", Rgb(159, 159, 255)}, {" 4th", "     30000", "Corona", Rgb(255, 199, 255)},
        {" 5th", "     20000", "Lion", Rgb(255, 159, 159)},   {" 6th", "     10000", "Lisette", Rgb(159, 159, 255)},
        {" 7th", "      5000", "Corona", Rgb(255, 199, 255)},
    };
    for (int r = 0; r < 7; ++r) {
        const int y = 96 + 24 * r;
        const KitDrawRecord* place = FindText(rows[r].place, Rgb(225, 125, 125));
        ASSERT_NE(place, nullptr) << rows[r].place;
        EXPECT_EQ(place->x, 60);
        EXPECT_EQ(place->y, y);
        const KitDrawRecord* score = FindText(rows[r].score, kTableColour);
        ASSERT_NE(score, nullptr) << rows[r].score;
        EXPECT_EQ(score->x, 146);
        EXPECT_EQ(score->y, y);
        bool named = false;
        for (const KitDrawRecord& d : vqtest::TextDraws(rows[r].name))
            named |= d.x == 330 && d.y == y && d.colour == rows[r].nameColour;
        EXPECT_TRUE(named) << rows[r].name << " on row " << r;
    }
    const KitDrawRecord* cleared = FindText("Cleared", Rgb(255, 255, 122));
    ASSERT_NE(cleared, nullptr);
    EXPECT_EQ(cleared->x, 460);
    EXPECT_EQ(cleared->y, 120);
    char date[16];
    std::snprintf(date, sizeof date, "%2d/%2d", gHighScores[1][1].month, gHighScores[1][1].day);
    const KitDrawRecord* dated = FindText(date, kTableColour);
    ASSERT_NE(dated, nullptr);
    EXPECT_EQ(dated->x, 570);
    EXPECT_EQ(dated->y, 120);
    EXPECT_GE(gHighScores[1][1].month, 1) << "the clear is dated";
    // The default rows have no stage and no date.
    int stageless = 0, undated = 0;
    for (const KitDrawRecord& d : vqtest::TextDraws("------"))
        stageless += d.x == 460 && d.colour == kTableColour;
    for (const KitDrawRecord& d : vqtest::TextDraws("--/--"))
        undated += d.x == 570 && d.colour == kTableColour;
    EXPECT_EQ(stageless, 6);
    EXPECT_EQ(undated, 6);
    // Three empty rows: dashes in grey.
    int empty = 0;
    for (const KitDrawRecord& d : vqtest::TextDraws("----------"))
        if (d.x == 146 && d.colour == kGrey) {
            EXPECT_EQ(d.y, 96 + 24 * (7 + empty));
            ++empty;
        }
    EXPECT_EQ(empty, 3);
    const KitDrawRecord* tenth = FindText("10th", Rgb(225, 125, 125));
    ASSERT_NE(tenth, nullptr);
    EXPECT_EQ(tenth->y, 96 + 24 * 9);

    // The hovered row's counts.
    const KitDrawRecord* avoided = FindText("  12", Rgb(222, 222, 222));
    ASSERT_NE(avoided, nullptr);
    EXPECT_EQ(avoided->x, 300);
    EXPECT_EQ(avoided->y, 410);
    const KitDrawRecord* destroyed = FindText("   3", Rgb(222, 222, 222));
    ASSERT_NE(destroyed, nullptr);
    EXPECT_EQ(destroyed->x, 300);
    EXPECT_EQ(destroyed->y, 440);

    // The arrows of a middle page: both, the one on the mouse's side blinking yellow.
    const auto triangles = vqtest::KindDraws('V');
    bool left = false, right = false;
    for (const KitDrawRecord& t : triangles) {
        left |= t.x == 20 && t.y == 300 && t.more[0] == 40 && t.more[1] == 280 && t.more[2] == 40 && t.more[3] == 320;
        right |= t.x == 780 && t.y == 300 && t.more[0] == 760 && t.more[1] == 280 && t.more[2] == 760 &&
                 t.more[3] == 320;
    }
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);
}

class ReplayListTableTest : public MenuScreenTest {
protected:
    // A run recorded stage by stage through the recording's own stream, saved into a slot.
    static void SaveRun(int slot, int firstStage, int lastStage, const int32_t* stageScores, int32_t total)
    {
        ResetReplayRecording();
        ResetScores(firstStage, 1);
        gStoryMode = 1;
        gDifficultyCode = DifficultyNormal;
        gPlayerCharacter = 0;
        for (int stage = firstStage; stage <= lastStage; ++stage) {
            for (int i = 0; i < 20; ++i) gReplayFrames[i] = ReplayFrame{int16_t(300 + i), 300, 0};
            gStageFrameCounts[stage] = 20;
            gScore[stage] = stageScores[stage - firstStage];
            if (stage < lastStage) AppendStageToReplayTemp(stage + 1);
        }
        gScore[0] = total;
        gReplayLastStoredStage = uint8_t(lastStage);
        std::strcpy(gReplayTitle, "RUN");
        ASSERT_EQ(WriteReplayFile(slot), 0);
        gStoryMode = 0;
    }

    // Opens the list, then the stage list of a slot in the left column.
    static void OpenStageList(int slot)
    {
        gSceneId = SceneReplayList;
        ScanReplaySlots();
        gMenuEntryFrames = 0;
        Passes(30);
        ClickAt(200, 96 + 24 * (slot - 1) + 10);
        Passes(10);
        ASSERT_EQ(gReplayChosenEntry, slot - 1);
    }

    // The stage rows' score texts in the last frame, by stage (y = trunc((stage - 4.5) x 33 + 250) - 12).
    static void ExpectRows(const char* const texts[7])
    {
        for (int stage = 1; stage <= 7; ++stage) {
            const int y = int((stage + 0.5 - 5) * 33 + 250) - 12;
            bool found = false;
            for (const KitDrawRecord& d : vqtest::TextDraws(texts[stage - 1])) {
                if (d.x != 410 || d.y != y) continue;
                found = true;
                EXPECT_EQ(d.blendParam, texts[stage - 1][0] == '-' ? 122 : 255) << "stage " << stage;
            }
            EXPECT_TRUE(found) << "stage " << stage << " shows " << texts[stage - 1] << " at y " << y;
        }
    }
};

TEST_F(ReplayListTableTest, StageRowsShowTheirScoresAndTheLastStageTheRunTotal)
{
    const int32_t firstRun[] = {1000, 2000, 3000};
    SaveRun(3, 1, 3, firstRun, 6000);
    // A practice of stage 7 alone: its own slot keeps 0, so the row shows the run's total.
    const int32_t lastStage[] = {0};
    SaveRun(4, 7, 7, lastStage, 98765);

    vqtest::DrawRecording recording;
    OpenStageList(3);
    recording.Restart();
    Pass();
    const char* const first[7] = {"000010000", "000020000", "000030000", "---------",
                                  "---------", "---------", "---------"};
    ExpectRows(first);
    EXPECT_NE(FindText("00060000", Rgb(255, 255, 255)), nullptr) << "the run's score in the details";

    ClickAt(400, 300, 2); // closes the stage list
    OpenStageList(4);
    recording.Restart();
    Pass();
    const char* const practice[7] = {"---------", "---------", "---------", "---------",
                                     "---------", "---------", "000987650"};
    ExpectRows(practice);
    ClickAt(400, 300, 2); // the player closes the stage list before leaving
    EXPECT_EQ(gReplayStageListFrames, 0);
}

class DemoEndTest : public MenuScreenTest {};

// Either button ends the demo with the fade; the title plays the next demo after its idle time again.
TEST_F(DemoEndTest, EitherButtonEndsTheDemoEachTime)
{
    gDemoIdleSeconds = 1;
    gDemoNextEntry = -1;
    gSceneId = SceneTitle;
    for (int button : {2, 1}) {
        gTitleIdleFrames = 0;
        MoveTo(700, 150);
        for (int i = 0; i < 200 && gSceneId != SceneReplay; ++i) Pass();
        ASSERT_EQ(gSceneId, SceneReplay) << "button " << button;
        ASSERT_EQ(gPlaybackMode, 1);
        Passes(5);
        ClickAt(400, 300, button);
        EXPECT_EQ(gReplayEndRequest, 1) << "button " << button;
        EXPECT_EQ(gFadeMode, 3);
        for (int i = 0; i < 60 && gSceneId == SceneReplay; ++i) Pass();
        EXPECT_EQ(gSceneId, SceneTitle) << "button " << button;
        Passes(30);
    }
}

} // namespace

#endif
