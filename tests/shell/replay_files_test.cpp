// Replay files: the stream with its stage markers and snapshots, the slot file's header byte for byte, the
// list read back from the slots, loading one stage of a story run, the demo's choice of replay, and the
// failures that must lose nothing (a save that cannot be written, a file removed or damaged).
#include "tests/shell/ingame_test_support.h"

#include "fx/effects.h"
#include "player/player.h"
#include "shell/shell_local.h"
#include "stage/stage.h"

#include <fstream>
#include <iterator>

namespace {

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

int32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
    return int32_t(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24));
}
int Le16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }

class ReplayFilesTest : public ingametest::GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        ResetReplayRecording();
        std::memset(gReplayTitle, 0, sizeof gReplayTitle);
    }

    // Frames 0..count-1 of the buffer, each telling its stage and index apart.
    // The stage's recorded frames, and its frame count as the stage's end stores it in the header.
    static void FillStage(int stage, int count)
    {
        for (int i = 0; i < count; ++i)
            gReplayFrames[i] = ReplayFrame{int16_t(100 * stage + i % 500), int16_t(stage), 1000 * stage + i};
        if (stage < 10) gStageFrameCounts[stage] = count;
    }
};

TEST_F(ReplayFilesTest, TheSlotFileKeepsItsHeaderLayoutByteForByte)
{
    std::strcpy(gReplayTitle, "RUN1");
    gDifficultyCode = DifficultyHard;
    gStoryMode = 1;
    gStageNumber = 3;
    gPlayerCharacter = 1;
    gMeleeChoice[1] = 2;
    gMainShotChoice[1] = 2;
    gShieldShotChoice[1] = 1;
    gThirdSlotChoice[1] = 0;
    for (int i = 0; i < 10; ++i) {
        gScore[i] = 1000 + i;
        gAvoidCount[i] = 20 + i;
        gDestroyCount[i] = 30 + i;
    }
    gStageFrameCounts[1] = 500;
    gStageFrameCounts[2] = 600;
    gStageLifeSnapshot[2] = 777;
    gStageBonusTickSnapshot[2] = 12;
    gStageDropLevelSnapshot[2] = 34;
    gStageGaugeSnapshot[2] = 70000; // the file keeps the low 16 bits: 4464
    gReplayLastStoredStage = 3;
    FillStage(3, 5);

    ASSERT_EQ(WriteReplayFile(7), 0);
    const std::vector<uint8_t> b = ReadBytes("Replay/Rre07.rpl");
    ASSERT_EQ(b.size(), 300u + 6 * 8) << "header, five frames and the marker of the next stage";
    EXPECT_EQ(Le16(b, 0), 1193);
    EXPECT_EQ(b[2], 104);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[3])), "RUN1");
    EXPECT_EQ(b[19], DifficultyHard);
    EXPECT_EQ(b[20], 3);
    EXPECT_EQ(b[21], 1);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(Le32(b, 22 + 12 * i), 1000 + i);
        EXPECT_EQ(Le32(b, 26 + 12 * i), 20 + i);
        EXPECT_EQ(Le32(b, 30 + 12 * i), 30 + i);
    }
    KitDateTime now{};
    KitGetLocalDateTime(&now);
    EXPECT_EQ(b[142], now.month);
    EXPECT_EQ(b[143], now.day);
    EXPECT_EQ(b[144], 1 * 4 + 2) << "character x 4 + melee";
    EXPECT_EQ(b[145], 2 + 3 * 1) << "main + 3 shield + 9 third";
    EXPECT_EQ(Le32(b, 146 + 4 * 1), 500);
    EXPECT_EQ(Le32(b, 146 + 4 * 2), 600);
    EXPECT_EQ(Le16(b, 186 + 7 * 2), 777);
    EXPECT_EQ(Le16(b, 188 + 7 * 2), 12);
    EXPECT_EQ(b[190 + 7 * 2], 34);
    EXPECT_EQ(Le16(b, 191 + 7 * 2), 70000 & 0xffff);
    for (int at = 256; at < 300; ++at) ASSERT_EQ(b[at], 0) << at;
    EXPECT_EQ(Le16(b, 300), 300) << "the first frame's x";
    EXPECT_EQ(Le32(b, 304), 3000);
    EXPECT_EQ(int16_t(Le16(b, 340)), -4) << "the marker names the stage after the last stored one";
    EXPECT_EQ(Le32(b, 344), -4);
}

TEST_F(ReplayFilesTest, AStoryRunSavedAndLoadedPlaysEachStageFromItsMarker)
{
    gStoryMode = 1;
    gDifficultyCode = DifficultyNormal;
    gPlayerCharacter = 0;
    FillStage(1, 40);
    gLife = 640;
    gGaugeValue = 12345;
    gCoinBonusCounter = 17;
    gBonusTickCount = 9;
    ASSERT_EQ(AppendStageToReplayTemp(2), 0);
    EXPECT_EQ(gReplayFrames[0].mouseX, -1) << "the buffer is cleared for the next stage";
    EXPECT_EQ(gStageLifeSnapshot[2], 640);
    EXPECT_EQ(gStageGaugeSnapshot[2], 12345);
    EXPECT_EQ(gStageDropLevelSnapshot[2], 17);
    EXPECT_EQ(gStageBonusTickSnapshot[2], 9);
    FillStage(2, 30);
    ASSERT_EQ(AppendStageToReplayTemp(3), 0);
    FillStage(3, 25);
    gScore[2] = 4321;
    gAvoidCount[2] = 5;
    gDestroyCount[2] = 6;
    gReplayLastStoredStage = 3;
    std::strcpy(gReplayTitle, "STORY");
    ASSERT_EQ(WriteReplayFile(2), 0);

    ScanReplaySlots();
    const ReplayListEntry& e = gReplayList[1];
    ASSERT_TRUE(e.present);
    EXPECT_STREQ(e.title, "STORY");
    EXPECT_EQ(e.storyFlag, 1);
    EXPECT_EQ(e.lifeSnapshot[2], 640);
    EXPECT_FALSE(gReplayList[0].present);

    struct Case {
        int stage, frames;
    } cases[] = {{1, 40}, {2, 30}, {3, 25}};
    for (const Case& c : cases) {
        ASSERT_EQ(LoadReplay(1, c.stage, 1), 1) << "stage " << c.stage;
        for (int i = 0; i < c.frames; ++i)
            ASSERT_EQ(gReplayFrames[i].pressDigits, 1000 * c.stage + i) << "stage " << c.stage << " frame " << i;
        EXPECT_EQ(gReplayFrames[c.frames].mouseX, -(c.stage + 1)) << "the next stage's marker ends it";
    }
    // From stage 3 the running score starts from what stage 2 stored; from stage 1 at zero.
    EXPECT_EQ(gScore[0], 4321);
    EXPECT_EQ(gAvoidCount[0], 5);
    EXPECT_EQ(gDestroyCount[0], 6);
    ASSERT_EQ(LoadReplay(1, 1, 1), 1);
    EXPECT_EQ(gScore[0], 0);

    // A stage the stream has no marker for is a damaged file.
    EXPECT_EQ(LoadReplay(1, 5, 1), 0);
    // Outside story mode the stream is played from its start, not from the stage's marker.
    ASSERT_EQ(LoadReplay(1, 3, 0), 1);
    EXPECT_EQ(gReplayFrames[0].pressDigits, 1000);
}

TEST_F(ReplayFilesTest, TheListTakesOnlyWholeHeadersOfThisVersion)
{
    ResetReplayRecording();
    std::strcpy(gReplayTitle, "GOOD");
    FillStage(1, 3);
    ASSERT_EQ(WriteReplayFile(1), 0);
    const std::vector<uint8_t> good = ReadBytes("Replay/Rre01.rpl");

    struct Case {
        int slot;
        const char* why;
        bool listed;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {2, "another version", false, good},
        {3, "another magic", false, good},
        {4, "a header cut short", false, std::vector<uint8_t>(good.begin(), good.begin() + 200)},
        {5, "a title without its terminator", true, good},
        {6, "an empty file", false, {}},
    };
    cases[0].bytes[2] = 103;
    cases[1].bytes[0] = 0;
    std::fill(cases[3].bytes.begin() + 3, cases[3].bytes.begin() + 19, uint8_t('X'));
    for (const Case& c : cases) {
        char name[32];
        ReplaySlotFileName(c.slot, name, sizeof name);
        WriteBytes(name, c.bytes);
    }
    ScanReplaySlots();
    EXPECT_TRUE(gReplayList[0].present);
    EXPECT_STREQ(gReplayList[0].title, "GOOD");
    for (const Case& c : cases) EXPECT_EQ(gReplayList[c.slot - 1].present != 0, c.listed) << c.why;
    EXPECT_EQ(std::string(gReplayList[4].title), std::string(15, 'X')) << "at most 15 characters, terminated";
    for (int e = 6; e < 20; ++e) {
        EXPECT_FALSE(gReplayList[e].present);
        EXPECT_EQ(gReplayList[e].score[3], -1) << "a cleared entry has no results";
        EXPECT_EQ(gReplayList[e].weaponDigits[0], 255);
    }
    // The shipped demo counts whatever its version.
    EXPECT_TRUE(gReplayList[kDemoEntry].present);
    EXPECT_FALSE(std::filesystem::exists("Replay/demo")) << "no copy of the demo is left behind";
}

TEST_F(ReplayFilesTest, AFailedSaveKeepsTheSlotsOldReplayAndSaysSo)
{
    std::strcpy(gReplayTitle, "OLD");
    FillStage(1, 3);
    ASSERT_EQ(WriteReplayFile(4), 0);
    const std::vector<uint8_t> old = ReadBytes("Replay/Rre04.rpl");

    // The stream cannot be written (a folder stands where it goes): the stage's frames are lost, so the
    // save must fail and leave the old slot whole.
    ResetReplayRecording();
    std::filesystem::create_directories("Replay/Rtemp");
    std::strcpy(gReplayTitle, "NEW");
    FillStage(1, 3);
    EXPECT_EQ(AppendStageToReplayTemp(2), -1);
    std::filesystem::remove_all("Replay/Rtemp");
    FillStage(2, 3);
    EXPECT_EQ(WriteReplayFile(4), -1) << "the stream has lost stage 1";
    EXPECT_EQ(ReadBytes("Replay/Rre04.rpl"), old);

    // A fresh recording saves again; the slot number is checked.
    ResetReplayRecording();
    FillStage(1, 3);
    EXPECT_EQ(WriteReplayFile(21), -1);
    EXPECT_EQ(WriteReplayFile(0), -1);
    EXPECT_EQ(WriteReplayFile(4), 0);
    EXPECT_NE(ReadBytes("Replay/Rre04.rpl"), old);
}

TEST_F(ReplayFilesTest, ARunUpToTheReadLimitIsSavedWholeAndALongerOneIsRefused)
{
    static_assert((kReplayFileReadLimit - kReplayStreamOffset) % kReplayRecordSize == 0);
    const int streamRecords = int((kReplayFileReadLimit - kReplayStreamOffset) / kReplayRecordSize);
    std::vector<uint8_t> saved;
    for (int over : {0, 1}) {
        SCOPED_TRACE(over ? "one frame over" : "at the limit");
        ResetReplayRecording();
        // ten stages run to the buffer's end, then a last stage whose frames and marker reach the limit
        for (int s = 1; s <= 10; ++s) {
            FillStage(s, kReplayFrameCount);
            ASSERT_EQ(AppendStageToReplayTemp(s + 1), 0);
        }
        const int lastFrames = streamRecords - 10 * kReplayFrameCount - 1 + over;
        FillStage(11, lastFrames);
        const int boxes = KitTestMessageBoxCount();
        if (!over) {
            ASSERT_EQ(WriteReplayFile(5), 0);
            saved = ReadBytes("Replay/Rre05.rpl");
            ASSERT_EQ(saved.size(), kReplayFileReadLimit);
            std::vector<uint8_t> loaded;
            ASSERT_TRUE(ReadReplayEntryFile(4, loaded));
            EXPECT_TRUE(loaded == saved) << "read back byte for byte";
            const size_t lastFrame = saved.size() - 2 * kReplayRecordSize;
            EXPECT_EQ(Le32(saved, lastFrame + 4), 11000 + lastFrames - 1) << "the last stage's last frame";
            EXPECT_EQ(Le32(saved, saved.size() - 4), -1) << "then its marker";
            EXPECT_EQ(KitTestMessageBoxCount(), boxes);
        } else {
            EXPECT_EQ(WriteReplayFile(5), -1) << "never saved cut short";
            EXPECT_TRUE(ReadBytes("Replay/Rre05.rpl") == saved) << "the slot keeps its old replay";
            EXPECT_EQ(KitTestMessageBoxCount(), boxes + 1);
            EXPECT_NE(std::string(KitTestLastMessageText()).find("Replay/Rre05.rpl could not be saved"),
                      std::string::npos)
                << KitTestLastMessageText();
        }
    }
}

TEST_F(ReplayFilesTest, TheReplayFolderIsMadeWhenMissing)
{
    std::filesystem::remove_all("Replay");
    FillStage(1, 2);
    EXPECT_EQ(AppendStageToReplayTemp(2), 0);
    EXPECT_EQ(std::filesystem::file_size("Replay/Rtemp"), 3u * 8);
}

TEST_F(ReplayFilesTest, AFullBufferIsWrittenWholeWithoutMarkerOrSnapshot)
{
    FillStage(1, kReplayFrameCount);
    gLife = 99;
    ASSERT_EQ(AppendStageToReplayTemp(2), 0);
    EXPECT_EQ(std::filesystem::file_size("Replay/Rtemp"), size_t(kReplayFrameCount) * 8);
    EXPECT_EQ(gStageLifeSnapshot[2], 0);
    // A stage after the tenth has no snapshot to keep, and nothing past the arrays is written.
    FillStage(1, 2);
    gLife = 55;
    const int32_t nextRow = gStageGaugeSnapshot[0];
    ASSERT_EQ(AppendStageToReplayTemp(10), 0);
    EXPECT_EQ(gStageLifeSnapshot[9], 0);
    EXPECT_EQ(gStageGaugeSnapshot[0], nextRow);
}

TEST_F(ReplayFilesTest, LoadingFailsForAFileRemovedSinceTheList)
{
    FillStage(1, 3);
    ASSERT_EQ(WriteReplayFile(9), 0);
    ScanReplaySlots();
    ASSERT_TRUE(gReplayList[8].present);
    std::filesystem::remove("Replay/Rre09.rpl");
    EXPECT_EQ(LoadReplay(8, 1, 0), 0);
    EXPECT_EQ(LoadReplay(-1, 1, 0), 0);
    EXPECT_EQ(LoadReplay(21, 1, 0), 0);
}

TEST_F(ReplayFilesTest, TheDemoPlaysTheShippedReplayOrWalksTheSavedOnes)
{
    for (int e = 0; e < kReplayListCount; ++e) ClearReplayListEntry(e);
    gReplayList[kDemoEntry].present = 1;
    gReplayList[2].present = 1;
    gReplayList[2].score[1] = -1;
    gReplayList[2].score[3] = 50; // its lowest stage with a score
    gReplayList[2].frameCounts[3] = 900;
    gReplayList[2].score[4] = 20;
    gReplayList[2].frameCounts[4] = 900;
    gReplayList[6].present = 1;
    gReplayList[6].score[1] = 10;
    gReplayList[6].frameCounts[1] = 900;

    int stage = 0;
    gDemoNextEntry = -1;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ChooseDemoEntry(stage), kDemoEntry);
        EXPECT_EQ(stage, 2);
        EXPECT_EQ(gDemoNextEntry, -1);
    }

    gDemoNextEntry = 0;
    const struct {
        int entry, stage;
    } walk[] = {{2, 3}, {6, 1}, {kDemoEntry, 2}, {kDemoEntry, 2}};
    for (const auto& w : walk) {
        EXPECT_EQ(ChooseDemoEntry(stage), w.entry);
        EXPECT_EQ(stage, w.stage);
    }
    gDemoNextEntry = 30; // past the list: from the start again
    EXPECT_EQ(ChooseDemoEntry(stage), 2);
}

// The demo never asks for a stage its replay holds no frames of (the load would call the file damaged): a
// survival run plays its stage 8, a run that scored nothing its lowest stage with frames, a scored stage
// without frames is passed over, and an entry with no frames at all passes to the next.
TEST_F(ReplayFilesTest, TheDemoPlaysAStageItsReplayHoldsFramesOf)
{
    struct Case {
        const char* name;
        int lastStage;
        int scores[9];
        int frames[9];
        int entry, stage;
    };
    const Case cases[] = {
        {"survival", 8, {0, -1, -1, -1, -1, -1, -1, -1, 40}, {0, 0, 0, 0, 0, 0, 0, 0, 300}, 0, 8},
        {"free run that scored nothing", 5, {0, -1, -1, -1, -1, 0, -1, -1, -1}, {0, 0, 0, 0, 0, 200, 0, 0, 0}, 0, 5},
        {"scored stage without frames", 4, {0, 0, 30, 0, 0, -1, -1, -1, -1}, {0, 100, 0, 0, 50, 0, 0, 0, 0}, 0, 1},
        {"stage 8 of a run that is no survival", 7, {0, -1, -1, -1, -1, -1, -1, -1, -1}, {0, 0, 0, 0, 0, 0, 0, 0, 300},
         1, 3},
        {"no frames at all", 2, {0, 10, 10, -1, -1, -1, -1, -1, -1}, {}, 1, 3},
    };
    for (const Case& c : cases) {
        for (int e = 0; e < kReplayListCount; ++e) ClearReplayListEntry(e);
        ReplayListEntry& first = gReplayList[0];
        first.present = 1;
        first.lastStage = uint8_t(c.lastStage);
        for (int s = 0; s < 9; ++s) first.score[s] = c.scores[s], first.frameCounts[s] = c.frames[s];
        gReplayList[1].present = 1; // the next kept replay: stage 3 played, scored
        gReplayList[1].score[3] = 70;
        gReplayList[1].frameCounts[3] = 500;
        gReplayList[kDemoEntry].present = 1;
        gDemoNextEntry = 0;
        int stage = 0;
        EXPECT_EQ(ChooseDemoEntry(stage), c.entry) << c.name;
        EXPECT_EQ(stage, c.stage) << c.name;
        EXPECT_EQ(gDemoNextEntry, c.entry + 1) << c.name;
    }
}

TEST_F(ReplayFilesTest, TheStageSnapshotIsPutBackBeforeItsPlayback)
{
    gLifeMax = 800;
    gStageLifeSnapshot[3] = 400;
    gStageGaugeSnapshot[3] = 25000;
    gStageBonusTickSnapshot[3] = 7;
    gStageDropLevelSnapshot[3] = 21;
    RestoreStageSnapshot(3);
    EXPECT_EQ(gLife, 400);
    EXPECT_EQ(gLifeBarWidth, 70);
    EXPECT_EQ(gGaugeValue, 25000);
    EXPECT_EQ(gBonusTickCount, 7);
    EXPECT_EQ(gCoinBonusCounter, 21);
    RestoreStageSnapshot(10); // outside the arrays: nothing
    EXPECT_EQ(gLife, 400);
}

} // namespace
