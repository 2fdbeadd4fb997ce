// The replay list, the question after a run with its save screen, and the records screen, run as the front
// end runs them. Each test also writes its last frame as PNG into the test output for a person to look at.
#include "tests/shell/menu_screen_test_support.h"

#include "kit/kit_test.h"
#include "shell/shell_local.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <vector>

#ifdef VQ_GAME_DATA_DIR

namespace {

using menutest::MenuScreenTest;

constexpr int kEnter = 28;

void SaveFrame(const std::string& name)
{
    KitTestSaveCanvasPng(vqtest::OutputPath("shell/" + name + ".png").c_str());
}

class ReplayScreensTest : public MenuScreenTest {
protected:
    // A story replay of stages 1..3 in slot 3, made through the recording's own stream.
    static void SaveStoryReplay()
    {
        ResetReplayRecording();
        gStoryMode = 1;
        gDifficultyCode = DifficultyNormal;
        gPlayerCharacter = 1;
        for (int stage = 1; stage <= 3; ++stage) {
            for (int i = 0; i < 20; ++i) gReplayFrames[i] = ReplayFrame{int16_t(300 + i), 300, 0};
            gStageFrameCounts[stage] = 20;
            gScore[stage] = 1000 * stage;
            if (stage < 3) AppendStageToReplayTemp(stage + 1);
        }
        gScore[0] = 6000;
        gReplayLastStoredStage = 3;
        std::strcpy(gReplayTitle, "THREE");
        ASSERT_EQ(WriteReplayFile(3), 0);
        gStoryMode = 0;
    }

    // The title's REPLAY, as the player opens the list.
    static void OpenReplayList()
    {
        ASSERT_EQ(gSceneId, SceneTitle);
        MoveTo(100, 384);
        Pass();
        ClickAt(100, 384);
        ASSERT_EQ(gSceneId, SceneReplayList);
        Passes(30);
    }

    // A played run ends as the pause's "yes" ends it: a few recorded frames of stage 1, its frame count
    // stored, and the title's question.
    static void EndAShortRun()
    {
        ResetReplayRecording();
        for (int i = 0; i < 10; ++i) gReplayFrames[i] = ReplayFrame{int16_t(200 + i), 100, 5};
        gStageNumber = 1;
        gStageFrame = 10;
        gSceneId = SceneInGame;
        StoreStageFrameCount(gStageFrame, 1, 0);
        ReturnToTitle(SceneInGame);
        ASSERT_EQ(gSceneId, SceneAskSaveReplay);
    }

    // On the save screen: a row of the list's left column, a one-letter title, Enter.
    static void SaveTitledInSlot(int slot)
    {
        ClickAt(200, 96 + 24 * (slot - 1) + 10);
        ASSERT_GE(gReplayTitleInput, 0);
        KitTestTypeText("X");
        KitTestSetKey(kEnter, 1);
        Pass(); // the pass ends with the message pump, which confirms the field
        KitTestSetKey(kEnter, 0);
        Pass();
    }

    // A whole run from the title's GAME START: the loadout's "決定", the story on normal, then, once combat
    // has begun, Esc and the pause question's "yes". Ends on the question after the run.
    static void PlayRunToTheQuestion()
    {
        ASSERT_EQ(gSceneId, SceneTitle);
        MoveTo(90, 348);
        Pass();
        ClickAt(90, 348); // GAME START
        for (int i = 0; i < 40 && gSceneId != SceneLoadout; ++i) Pass();
        ASSERT_EQ(gSceneId, SceneLoadout);
        Passes(15);
        ClickAt(650, 540); // "決定"
        ASSERT_EQ(gLoadoutPage, 2);
        MoveTo(600, 260);
        Passes(21);
        ClickAt(600, 260); // the story panel
        MoveTo(400, 286);
        Passes(19);
        ClickAt(400, 286); // NORMAL
        for (int i = 0; i < 40 && gSceneId != SceneInGame; ++i) Pass();
        ASSERT_EQ(gSceneId, SceneInGame);
        while (gStageFrame < 295) Pass(); // the pause key works once combat begins at frame 289
        TapKey(1); // Esc
        ASSERT_EQ(gPaused, 1);
        Passes(25); // the question fades in
        ClickAt(325, 330); // yes
        ASSERT_EQ(gSceneId, SceneAskSaveReplay);
    }

    // Until the scene is `scene`, at most `limit` passes; the passes it took.
    static int PassUntil(uint8_t scene, int limit)
    {
        int n = 0;
        while (gSceneId != scene && n < limit) {
            Pass();
            ++n;
        }
        return n;
    }

    // After one more pass, whether the loop paces at the normal 17 ms period with its 16 ms sleep.
    static bool PacesNormally()
    {
        Pass();
        return gFramePeriodMs == 17 && gSleepTargetMs == 16;
    }
};

TEST_F(ReplayScreensTest, TheListOpensAStageListAndItsRowStartsThatStage)
{
    SaveStoryReplay();
    OpenReplayList();
    ASSERT_TRUE(gReplayList[2].present);
    EXPECT_STREQ(gReplayList[2].title, "THREE");

    // Slot 3 is the third row of the left column.
    ClickAt(200, 96 + 24 * 2 + 10);
    EXPECT_GT(gReplayStageListFrames, 0);
    EXPECT_EQ(gReplayChosenEntry, 2);
    Passes(10);
    SaveFrame("replay_stage_list");

    // Right click closes the stage list, and the list is interactive again.
    ClickAt(400, 300, 2);
    EXPECT_EQ(gReplayStageListFrames, 0);
    ClickAt(200, 96 + 24 * 2 + 10);
    Passes(10);

    // Stage 3's row stands at y (3 + 0.5 - 5) * 33 + 250 = 200.5; its top is 16 above, stage 4's (no data)
    // at 217.5. A click between starts stage 3 of the replay.
    ClickAt(400, 205);
    EXPECT_EQ(gSceneId, SceneReplay);
    EXPECT_EQ(gStageNumber, 3);
    EXPECT_EQ(gStoryMode, 1);
    EXPECT_EQ(gScore[0], 2000) << "stage 3 starts from what stage 2 stored";
    for (int i = 0; i < 30; ++i) Pass();
    SaveFrame("replay_playing");
}

// A row whose stage has nothing to play is a damaged replay, as one whose stage has no marker: the box says
// so and the list stays, with no stage begun. Slot 3 holds stages 1..3 of 20 frames, each ended by the next
// stage's marker. A header that gives the stage no frames (0 or fewer) has nothing to play either; one frame
// plays.
TEST_F(ReplayScreensTest, ARowWithNothingToPlayIsToldAsADamagedReplay)
{
    SaveStoryReplay();
    const std::vector<uint8_t> whole = vqtest::ReadBytes("Replay/Rre03.rpl");
    constexpr size_t kHeader = 300, kRecord = 8, kStage = 20 * kRecord;
    ASSERT_EQ(whole.size(), kHeader + 3 * (kStage + kRecord));
    auto part = [&](size_t from, size_t to) { return std::vector<uint8_t>(whole.begin() + from, whole.begin() + to); };
    auto joined = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const size_t stage2 = kHeader + kStage + kRecord; // just after stage 2's marker
    // The whole file with stage 2's frame count (the header's i32 at 146 + 4 x stage) set.
    auto counted = [&](int32_t frames) {
        std::vector<uint8_t> bytes = whole;
        for (int b = 0; b < 4; ++b) bytes[146 + 4 * 2 + b] = uint8_t(uint32_t(frames) >> (8 * b));
        return bytes;
    };
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int stage;
        bool damaged;
    } cases[] = {
        {"cut to its header", part(0, kHeader), 1, true},
        {"stage 2 starting at its end record", joined(part(0, stage2), part(stage2 + kStage, whole.size())), 2, true},
        {"no marker of stage 2", part(0, kHeader + kStage), 2, true},
        {"stage 2 given 0 frames", counted(0), 2, true},
        {"stage 2 given -1 frames", counted(-1), 2, true},
        {"stage 2 given 1 frame", counted(1), 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream("Replay/Rre03.rpl", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
        // The list reads the headers as it opens: back to the title and in again.
        if (gSceneId == SceneReplayList) {
            ClickAt(700, 500, 2);
            for (int i = 0; i < 40 && gSceneId != SceneTitle; ++i) Pass();
        }
        OpenReplayList();
        const int boxes = KitTestMessageBoxCount();
        ClickAt(200, 96 + 24 * 2 + 10);
        Passes(10);
        // Row i stands at y (i + 0.5 - 5) * 33 + 250, its top 16 above.
        ClickAt(400, int((c.stage + 0.5 - 5) * 33 + 250) - 10);
        if (!c.damaged) {
            EXPECT_EQ(KitTestMessageBoxCount(), boxes);
            EXPECT_EQ(gSceneId, SceneReplay) << "the stage plays";
            EXPECT_EQ(gStageNumber, c.stage);
            continue;
        }
        EXPECT_EQ(KitTestMessageBoxCount(), boxes + 1);
        EXPECT_STREQ(KitTestLastMessageText(), "リプレイファイルが破損しています");
        EXPECT_EQ(gSceneId, SceneReplayList);
        Passes(30);
        EXPECT_EQ(gSceneId, SceneReplayList);
        SaveFrame("replay_damaged");
    }
}

TEST_F(ReplayScreensTest, ARightClickOnTheListFadesBackToTheTitle)
{
    OpenReplayList();
    SaveFrame("replay_list");
    ClickAt(400, 300, 2);
    EXPECT_EQ(gReplayExitFrames, 1);
    Passes(19);
    EXPECT_EQ(gSceneId, SceneReplayList) << "the fade takes 20 frames";
    Pass();
    EXPECT_EQ(gSceneId, SceneTitle);
}

TEST_F(ReplayScreensTest, TheQuestionAfterARunLeadsToTheSaveScreenAndTheTitledSlot)
{
    EndAShortRun();
    Passes(5);
    SaveFrame("replay_ask");
    // The question stands in light letters on its line at y 260 (still fading in with the scene), over the
    // dark panel and not under it.
    const uint32_t* canvas = KitTestGetCanvas();
    int light = 0;
    for (int y = 250; y < 274; ++y)
        for (int x = 260; x < 540; ++x) light += (canvas[y * 800 + x] & 0x808080u) == 0x808080u;
    EXPECT_GT(light, 200) << "the question's letters on its line";
    ClickAt(325, 330); // yes
    Passes(20);
    EXPECT_EQ(gReplayAskFrames, kReplaySaveScreenStep);
    ClickAt(500, 96 + 24 * 4 + 10); // slot 15
    ASSERT_GE(gReplayTitleInput, 0);
    KitTestTypeText("MY RUN");
    Pass();
    SaveFrame("replay_save_title");
    KitTestSetKey(kEnter, 1);
    Pass(); // the pass ends with the message pump, which confirms the field
    KitTestSetKey(kEnter, 0);
    Pass();
    EXPECT_EQ(gReplayTitleInput, -1);
    EXPECT_EQ(gRequestedScene, SceneTitle);
    EXPECT_EQ(gFadeMode, 1);
    ScanReplaySlots();
    ASSERT_TRUE(gReplayList[14].present);
    EXPECT_STREQ(gReplayList[14].title, "MY RUN");
    EXPECT_FALSE(std::filesystem::exists("Replay/Rtemp")) << "the run's stream is done with";
    EXPECT_LE(PassUntil(SceneTitle, 60), 30) << "the title fades in";
}

// The question's letters stand within its panel (x 250..549) whatever caption face the data brings: the
// question's drawn lines, shadow and all, are painted again alone on a blank screen and their ink measured.
TEST_F(ReplayScreensTest, TheQuestionAfterARunStandsWithinItsPanel)
{
    // "リプレイを保存しますか？"
    const std::string question =
        "\x83\x8a\x83v\x83\x8c\x83" "C\x82\xf0\x95\xdb\x91\xb6\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81H";
    EndAShortRun();
    Passes(5);
    KitTestRecordDraws(1);
    Pass();
    std::vector<KitDrawRecord> lines;
    for (const KitDrawRecord& r : KitTestDrawRecords())
        if (r.kind == 'T' && r.text == question) lines.push_back(r);
    KitTestRecordDraws(0);
    ASSERT_EQ(lines.size(), 2u) << "the shadow and the line";
    KitClearScreen();
    KitSetDrawBlendMode(BlendModeNone, 255);
    for (const KitDrawRecord& r : lines)
        KitDrawScaledText(r.x, r.y, r.scaleX, r.scaleY, r.text.c_str(), KitPackColor(255, 255, 255), r.image);
    const uint32_t* canvas = KitTestGetCanvas();
    int left = 800, right = -1;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            if (canvas[y * 800 + x] & 0xffffffu) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, left) << "the question was painted";
    EXPECT_GE(left, 250);
    EXPECT_LE(right, 549);
    EXPECT_GT(right - left, 200) << "still a line across the panel";
}

TEST_F(ReplayScreensTest, ASaveThatCannotBeWrittenStaysUntilARightClickLeaves)
{
    std::filesystem::create_directories("Replay/Rre02.rpl/taken"); // a folder where the slot file goes
    EndAShortRun();
    ClickAt(325, 330); // yes
    Passes(20);
    ASSERT_EQ(gReplayAskFrames, kReplaySaveScreenStep);
    SaveTitledInSlot(2);
    EXPECT_EQ(gReplaySaveFailed, 1);
    EXPECT_EQ(gReplayAskFrames, kReplaySaveScreenStep) << "still on the save screen";
    EXPECT_NE(gFadeMode, 1);
    EXPECT_TRUE(std::filesystem::exists("Replay/Rtemp")) << "the run's stream is kept for another try";

    // With a title field open a right click closes only the field; with none open it leaves as "No" does.
    ClickAt(200, 96 + 24 + 10);
    ASSERT_GE(gReplayTitleInput, 0);
    ClickAt(400, 300, 2);
    EXPECT_EQ(gReplayTitleInput, -1);
    EXPECT_NE(gFadeMode, 1);
    ClickAt(400, 300, 2);
    EXPECT_EQ(gFadeMode, 1);
    EXPECT_EQ(gRequestedScene, SceneTitle);
    EXPECT_FALSE(std::filesystem::exists("Replay/Rtemp")) << "the run's stream is let go";
    EXPECT_LE(PassUntil(SceneTitle, 60), 30);
    EXPECT_EQ(gSceneId, SceneTitle);
}

// The save screen's texts drawn in one pass.
std::vector<std::string> TextsDrawnInAPass()
{
    KitTestRecordDraws(1);
    RunFramePass();
    std::vector<std::string> texts;
    for (const KitDrawRecord& r : KitTestDrawRecords())
        if (r.kind == 'T') texts.push_back(r.text);
    KitTestRecordDraws(0);
    return texts;
}

bool Drawn(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// A Replay folder the save cannot write into: the message names the first failure, not the ones it causes (a
// stream file never made cannot be read back either), and every failed try is told on the save screen, the
// second one too, which no box repeats. Put right, the same run saves whole. A plain file in the folder's
// place refuses everyone; a folder without write permission refuses all but root. Two runs in one sitting.
TEST_F(ReplayScreensTest, AFailedSaveIsToldByItsFirstCauseOnTheSaveScreenEveryTime)
{
    // "リプレイを保存できませんでした"
    const std::string notice = "\x83\x8a\x83v\x83\x8c\x83" "C\x82\xf0\x95\xdb\x91\xb6\x82\xc5\x82\xab\x82\xdc"
                               "\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd";
    // Each run saves into a slot of its own: a box is shown once a sitting for each slot.
    const struct {
        const char* name;
        int slot;
        std::function<void()> refuse, putRight;
        const char* cause;
    } cases[] = {
        {"a plain file in the folder's place", 2, [] { std::ofstream("Replay") << "not a folder"; },
         [] { std::filesystem::remove("Replay"); }, "Replay: Not a directory"},
        {"a folder without write permission", 3,
         [] {
             std::filesystem::create_directories("Replay");
             std::filesystem::permissions("Replay", std::filesystem::perms::owner_write,
                                          std::filesystem::perm_options::remove);
         },
         [] {
             std::filesystem::permissions("Replay", std::filesystem::perms::owner_write,
                                          std::filesystem::perm_options::add);
         },
         "Replay/Rtemp: Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.refuse();
        if (std::ofstream(std::string("Replay/probe"))) {
            std::filesystem::remove("Replay/probe");
            c.putRight();
            continue; // root writes into any folder: only the plain file refuses it
        }
        PlayRunToTheQuestion();
        ClickAt(325, 330); // yes
        Passes(20);
        ASSERT_EQ(gReplayAskFrames, kReplaySaveScreenStep);
        ASSERT_FALSE(Drawn(TextsDrawnInAPass(), notice)) << "nothing to tell before a try";

        const int boxes = KitTestMessageBoxCount();
        SaveTitledInSlot(c.slot);
        EXPECT_EQ(KitTestMessageBoxCount(), boxes + 1);
        const std::string slotFile = "Replay/Rre0" + std::to_string(c.slot) + ".rpl";
        const std::string told = slotFile + " could not be saved (" + c.cause + ").";
        EXPECT_EQ(KitTestLastMessageText(), told);
        std::vector<std::string> texts = TextsDrawnInAPass();
        EXPECT_TRUE(Drawn(texts, notice));
        EXPECT_TRUE(Drawn(texts, told)) << "in the box's words";

        // The second try: no second box for the slot, but the screen says it again.
        ClickAt(200, 96 + 24 * (c.slot - 1) + 10);
        ASSERT_GE(gReplayTitleInput, 0);
        EXPECT_FALSE(Drawn(TextsDrawnInAPass(), notice)) << "the title field is in front";
        ClickAt(400, 300, 2); // closes the field
        SaveTitledInSlot(c.slot);
        EXPECT_EQ(KitTestMessageBoxCount(), boxes + 1);
        texts = TextsDrawnInAPass();
        EXPECT_TRUE(Drawn(texts, notice)) << "the second failure is shown";
        EXPECT_TRUE(Drawn(texts, told));
        SaveFrame("replay_save_failed");
        EXPECT_EQ(gReplayAskFrames, kReplaySaveScreenStep) << "still on the save screen";

        // Put right, the same run saves with every frame it played.
        c.putRight();
        SaveTitledInSlot(c.slot);
        EXPECT_EQ(gFadeMode, 1);
        const std::vector<uint8_t> saved = vqtest::ReadBytes(slotFile);
        ASSERT_GT(saved.size(), 300u);
        // Every frame of stage 1 up to its stored count, then stage 2's marker.
        const int frames = shelltest::Le32At(saved, 146 + 4);
        ASSERT_GT(frames, 0);
        const size_t records = (saved.size() - 300) / 8;
        ASSERT_GT(records, size_t(frames));
        for (size_t i = 0; i + 1 < records; ++i) ASSERT_GE(int16_t(saved[300 + 8 * i] | saved[301 + 8 * i] << 8), 0);
        EXPECT_EQ(shelltest::Le32At(saved, saved.size() - 4), -2);
        EXPECT_LE(PassUntil(SceneTitle, 60), 40);
        ASSERT_EQ(gSceneId, SceneTitle);
        std::filesystem::remove_all("Replay");
        Passes(20);
    }
}

// Two runs in one sitting, with a saved replay fast-forwarded to its end between them: the question comes
// after each run, and the game keeps its 17 ms pace after the playback.
TEST_F(ReplayScreensTest, TwoRunsInOneSittingAreEachAskedAndAFastForwardedReplayLeavesTheNormalPace)
{
    gSceneId = SceneTitle;
    PlayRunToTheQuestion();
    Passes(5);
    ClickAt(325, 330); // yes: the first run is kept in slot 1
    Passes(20);
    ASSERT_EQ(gReplayAskFrames, kReplaySaveScreenStep);
    ClickAt(200, 96 + 10);
    ASSERT_GE(gReplayTitleInput, 0);
    KitTestTypeText("FIRST");
    KitTestSetKey(kEnter, 1);
    Pass();
    KitTestSetKey(kEnter, 0);
    EXPECT_LE(PassUntil(SceneTitle, 60), 40);
    ASSERT_EQ(gSceneId, SceneTitle);
    EXPECT_TRUE(PacesNormally());

    // REPLAY, slot 1, its stage 1, watched with the dash key held to the end.
    Passes(20);
    MoveTo(100, 384);
    Pass();
    ClickAt(100, 384);
    ASSERT_EQ(gSceneId, SceneReplayList);
    Passes(30);
    ClickAt(200, 96 + 10);
    ASSERT_GT(gReplayStageListFrames, 0);
    Passes(10);
    ClickAt(400, 140); // stage 1's row, y 118.5..151.5
    ASSERT_EQ(gSceneId, SceneReplay);
    KitTestSetKey(17, 1);
    Pass();
    EXPECT_EQ(gFramePeriodMs, 3) << "fast-forward";
    EXPECT_LT(PassUntil(SceneReplayList, 400), 400);
    KitTestSetKey(17, 0);
    ASSERT_EQ(gSceneId, SceneReplayList);
    EXPECT_TRUE(PacesNormally()) << "the playback's end restores the pace";
    ClickAt(400, 300, 2);
    EXPECT_LE(PassUntil(SceneTitle, 40), 25);
    ASSERT_EQ(gSceneId, SceneTitle);
    EXPECT_TRUE(PacesNormally());

    // The second run is asked as the first was; "No" leads back to the title.
    Passes(20);
    PlayRunToTheQuestion();
    Passes(5);
    SaveFrame("replay_ask_second_run");
    EXPECT_EQ(gReplayAskFrames, 0) << "the question stands";
    ClickAt(450, 330); // no
    EXPECT_EQ(gFadeMode, 1);
    EXPECT_LE(PassUntil(SceneTitle, 60), 40) << "the title comes back";
    EXPECT_EQ(gSceneId, SceneTitle);
    EXPECT_TRUE(PacesNormally());
}

TEST_F(ReplayScreensTest, TheTitlePlaysTheShippedDemoAfterItsIdleTime)
{
    gDemoIdleSeconds = 1;
    gDemoNextEntry = -1;
    gSceneId = SceneTitle;
    gTitleIdleFrames = 0;
    MoveTo(700, 150);
    for (int i = 0; i < 80 && gSceneId == SceneTitle; ++i) Pass();
    ASSERT_EQ(gSceneId, SceneReplay);
    EXPECT_EQ(gPlaybackMode, 1);
    EXPECT_EQ(gStageNumber, 2) << "the shipped demo is a run of stage 2";
    EXPECT_GT(gStageFrameCounts[2], 1000) << "its frame count comes from the demo's header";
    Passes(60);
    EXPECT_EQ(gSceneId, SceneReplay);
    EXPECT_EQ(gStageFrame, 60);
    SaveFrame("demo_playing");
    ClickAt(400, 300);
    for (int i = 0; i < 40 && gSceneId == SceneReplay; ++i) Pass();
    EXPECT_EQ(gSceneId, SceneTitle) << "a click ends the demo";
}

// The replay list's details and the records screen's row details draw the loadout faces alone, fully shown
// and not hovered: each ends with its selection frame at (x - 4, y - 4) at the resting alpha 55, and no
// backdrop lies under it.
TEST_F(ReplayScreensTest, ListedLoadoutsShowTheirFacesWithTheirRestingFrames)
{
    SaveStoryReplay();
    ScanReplaySlots();
    ASSERT_TRUE(gReplayList[2].present);
    LoadScoreFile(); // the default tables
    const HighScoreEntry& row = gHighScores[1][0];
    ASSERT_LT(row.character, 3);
    const auto replayDetails = [] { DrawReplayDetails(2); };
    const auto recordDetails = [] { DrawRankingRowDetails(1, 0, gHighScores[1][0].stage); };
    const struct {
        const char* name;
        std::function<void()> draw;
        int x, y;
        ImageHandle frame;
    } cases[] = {
        {"replay list, shield shot", replayDetails, 330, 420, gSelectFrameImages[0]},
        {"replay list, main shot", replayDetails, 490, 420, gSelectFrameImages[0]},
        {"replay list, guardian", replayDetails, 330, 490, gSelectFrameImages[2]},
        {"records, shield shot", recordDetails, 100, 500, gSelectFrameImages[0]},
        {"records, main shot", recordDetails, 260, 500, gSelectFrameImages[0]},
        {"records, guardian", recordDetails, 420, 500, gSelectFrameImages[2]},
    };
    const uint32_t black = KitPackColor(0, 0, 0);
    for (const auto& c : cases) {
        int w = 0, h = 0;
        ASSERT_EQ(KitGetImageSize(c.frame, &w, &h), 0) << c.name;
        // The frame alone at alpha 55 over black, then the screen's own drawing; the frame's left band
        // (4 pixels wide, left of the face) must agree.
        KitDrawBox(0, 0, kKitScreenWidth, kKitScreenHeight, black, 1);
        KitSetDrawBlendMode(BlendModeAlpha, 55);
        KitDrawImage(c.x - 4, c.y - 4, c.frame, 1);
        KitSetDrawBlendMode(BlendModeNone, 255);
        std::vector<uint32_t> expected, got;
        int lit = 0;
        for (int y = c.y - 4; y < c.y - 4 + h; ++y)
            for (int x = c.x - 4; x < c.x; ++x) {
                expected.push_back(KitTestGetCanvas()[y * kKitScreenWidth + x] & 0xFFFFFF);
                lit += expected.back() != 0;
            }
        ASSERT_GT(lit, 0) << c.name << ": the frame shows in its band";
        KitDrawBox(0, 0, kKitScreenWidth, kKitScreenHeight, black, 1);
        c.draw();
        for (int y = c.y - 4; y < c.y - 4 + h; ++y)
            for (int x = c.x - 4; x < c.x; ++x) got.push_back(KitTestGetCanvas()[y * kKitScreenWidth + x] & 0xFFFFFF);
        EXPECT_EQ(got, expected) << c.name;
    }
}

// A demo of a saved story replay that reaches its tally: the click that leaves the tally must not open a
// replay slot the demo did not choose (here the slot last picked in the replay list, which is empty).
TEST_F(ReplayScreensTest, ADemoThatReachesItsTallyGoesBackToTheTitle)
{
    // Slot 1: a story run whose stage 1 lasts 700 quiet frames, then stage 2.
    ResetReplayRecording();
    gStoryMode = 1;
    gDifficultyCode = DifficultyNormal;
    gPlayerCharacter = 1;
    for (int stage = 1; stage <= 2; ++stage) {
        for (int i = 0; i < 700; ++i) gReplayFrames[i] = ReplayFrame{400, 300, 0};
        gStageFrameCounts[stage] = 700;
        gScore[stage] = 1000 * stage;
        if (stage < 2) AppendStageToReplayTemp(stage + 1);
    }
    gReplayLastStoredStage = 2;
    std::strcpy(gReplayTitle, "DEMO SOURCE");
    ASSERT_EQ(WriteReplayFile(1), 0);
    gStoryMode = 0;
    ResetReplayRecording();

    // The player looked at the empty slot 4 in the list, then went back to the title.
    gSceneId = SceneTitle;
    Passes(5);
    MoveTo(100, 384);
    Pass();
    ClickAt(100, 384); // REPLAY
    ASSERT_EQ(gSceneId, SceneReplayList);
    Passes(30);
    ClickAt(200, 96 + 24 * 3 + 10);
    EXPECT_EQ(gReplayChosenEntry, 3);
    ClickAt(400, 300, 2);
    EXPECT_LE(PassUntil(SceneTitle, 40), 25);

    // A negative idle time walks the saved replays: slot 1's first stage with a score.
    gDemoIdleSeconds = -1;
    gDemoNextEntry = 0;
    gTitleIdleFrames = 0;
    MoveTo(700, 150);
    PassUntil(SceneReplay, 120);
    ASSERT_EQ(gSceneId, SceneReplay);
    ASSERT_EQ(gPlaybackMode, 1);
    ASSERT_EQ(gStageNumber, 1);
    ASSERT_EQ(gStoryMode, 1);
    const int boxes = KitTestMessageBoxCount();

    // The stage's last target falls at frame 200, as its script reports it; the clear sequence leaves for
    // the tally 300 frames after the clear frame.
    while (gStageFrame < 200 && gSceneId == SceneReplay) Pass();
    ASSERT_EQ(gSceneId, SceneReplay);
    gStageTargetsLeft = 0;
    gStageGoalType = 0;
    CheckStageGoal(0, -1);
    EXPECT_LT(PassUntil(SceneStageClear, 400), 400);
    ASSERT_EQ(gSceneId, SceneStageClear);
    ASSERT_EQ(gStageEndScene, SceneReplay);

    // Right clicks lead through the tally (a left click would be spent on the dialogue).
    ClickAt(400, 300, 2); // to 160
    ClickAt(400, 300, 2); // to 400
    ClickAt(400, 300, 2); // leaves
    EXPECT_NE(gSceneId, SceneReplay) << "no other replay plays on";
    EXPECT_EQ(KitTestMessageBoxCount(), boxes) << "no slot was opened: no damaged-replay box";
    EXPECT_LE(PassUntil(SceneTitle, 60), 40);
    EXPECT_EQ(gSceneId, SceneTitle);
}

class RecordsScreenTest : public MenuScreenTest {
protected:
    void SetUp() override
    {
        MenuScreenTest::SetUp();
        LoadScoreFile(); // a missing file: the default tables
        gSceneId = SceneRecords;
        EnterRecordsScreen();
        gMenuEntryFrames = 0;
        Passes(30);
    }
};

TEST_F(RecordsScreenTest, PagesSlideAQuarterOfTheWayAndLandOnTheTwentiethFrame)
{
    SaveFrame("records");
    EXPECT_EQ(gRecordsPage, 1);
    EXPECT_DOUBLE_EQ(gRecordsSlideOffset, 0.0);
    KitTestSetKey(205, 1); // right arrow
    Pass();
    KitTestSetKey(205, 0);
    EXPECT_EQ(gRecordsSlideFrames, 20) << "the slide starts after this frame's step";
    Pass();
    EXPECT_EQ(gRecordsSlideFrames, 19);
    EXPECT_DOUBLE_EQ(gRecordsSlideOffset, -200.0) << "a quarter of the way to 800 - 800 x 2";
    Pass();
    EXPECT_DOUBLE_EQ(gRecordsSlideOffset, -350.0);
    // A click on the left arrow during the slide does nothing.
    ClickAt(30, 300);
    Passes(15);
    EXPECT_EQ(gRecordsSlideFrames, 1);
    EXPECT_EQ(gRecordsPage, 1);
    Pass();
    EXPECT_EQ(gRecordsPage, 2);
    EXPECT_DOUBLE_EQ(gRecordsSlideOffset, -800.0);

    // The keys lead only inward from the edges.
    for (int page : {3, 3}) {
        KitTestSetKey(205, 1);
        Passes(21);
        KitTestSetKey(205, 0);
        EXPECT_EQ(gRecordsPage, page);
    }
    ClickAt(30, 300); // the left arrow
    Passes(20);
    EXPECT_EQ(gRecordsPage, 2);
}

TEST_F(RecordsScreenTest, PlayTimeSplitsIntoHoursMinutesAndSeconds)
{
    gProgramStartSeconds = TruncToInt(KitGetMillis() * 0.001);
    gPlayTimeSeconds = 61 * 3600 + 2 * 60 + 3;
    Passes(3);
    EXPECT_EQ(gPlayTimeShown[2], 61);
    EXPECT_EQ(gPlayTimeShown[1], 2);
    EXPECT_EQ(gPlayTimeShown[0], 3);
}

TEST_F(RecordsScreenTest, ARightClickFadesOutToTheTitle)
{
    ClickAt(400, 300, 2);
    EXPECT_GE(gReplayExitFrames, 1);
    Passes(20);
    EXPECT_EQ(gSceneId, SceneTitle);
}

} // namespace

#endif
