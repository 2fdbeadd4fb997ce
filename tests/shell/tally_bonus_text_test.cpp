// The last stage's tally: "ALL CLEAR" in story mode, and the bonus text written beside the game once, only for
// a played clear on normal or harder when it is not there yet, with its notice for as long as the tally runs.
// Stage 7 is played, cleared and its tally entered as the game does it.
#include "tests/shell/ingame_test_support.h"

#include "player/player.h"
#include "stage/stage.h"
#include "tests/support/draw_records.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using vqtest::Rgb;

const std::string kAllClear = "\x82\x60\x82\x6b\x82\x6b\x81\x40\x82\x62\x82\x6b\x82\x64\x82\x60\x82\x71\x81\x49";
const std::string kWritingNotice =
    "\x82\xa8\x82\xdc\x82\xaf\x83\x65\x83\x4c\x83\x58\x83\x67\x82\xf0\x90\xb6\x90\xac\x82\xb5\x82\xdc\x82\xb7";
const char kBonusTextName[] = "\x82\xa8\x82\xdc\x82\xaf.txt";
// The same name as it lies in the working folder.
const std::filesystem::path kBonusTextFile = std::filesystem::u8path("\xe3\x81\x8a\xe3\x81\xbe\xe3\x81\x91.txt");

class TallyBonusTextTest : public ingametest::GameTest {
protected:
    // Stage 7 played until combat runs, then its goal reached at once (as the stage timer or an event does),
    // and the clear sequence played out into the tally.
    static void ClearStageSeven(int difficulty, int storyMode)
    {
        vqrunner::StageSetup setup;
        setup.stage = 7;
        setup.difficultyCode = difficulty;
        setup.storyMode = storyMode;
        vqrunner::StartRun(setup);
        KitTestSetMouse(400, 300, 0);
        while (!gEnemyFireEnabled && gStageFrame < 400) vqrunner::RunOneFrame();
        ASSERT_EQ(gEnemyFireEnabled, 1);
        ResetAndCheckStageGoal();
        ASSERT_GT(gStageClearFrame, 0);
        for (int pass = 0; pass < 400 && gSceneId == SceneInGame; ++pass) vqrunner::RunOneFrame();
        ASSERT_EQ(gSceneId, SceneStageClear);
        ASSERT_EQ(gStageEndScene, SceneInGame);
    }

    // Tally passes until its counter reads f; a click in the last one when asked.
    static void TallyTo(vqtest::DrawRecording& recording, int f, bool click = false)
    {
        for (int pass = 0; pass < 600; ++pass) {
            KitTestSetMouse(400, 300, click ? 1 : 0);
            recording.Restart();
            vqrunner::RunOneFrame();
            KitTestSetMouse(400, 300, 0);
            ASSERT_EQ(gSceneId, SceneStageClear);
            if (gStageFrame == f) return;
            if (click) {
                // a click is one press; the next pass lets go
                recording.Restart();
                vqrunner::RunOneFrame();
                if (gStageFrame == f) return;
            }
        }
        FAIL() << "the tally never read " << f;
    }

    static bool BonusTextWritten() { return KitFileExists(kBonusTextName) == 1; }
};

TEST_F(TallyBonusTextTest, APlayedStorySevenOnNormalWritesTheTextOnceAndShowsItsNotice)
{
    ClearStageSeven(DifficultyNormal, 1);
    vqtest::DrawRecording recording;
    TallyTo(recording, 160, true); // a click skips the rows' wait
    TallyTo(recording, 399);
    EXPECT_EQ(vqtest::FindText(kAllClear, Rgb(255, 255, 255)), nullptr);
    EXPECT_EQ(vqtest::FindText(kAllClear, Rgb(255, 122, 122)), nullptr);
    EXPECT_FALSE(BonusTextWritten()) << "nothing before frame 400";

    // From 400: "ALL CLEAR" at (270, 450), white when f % 6 is above 2, red otherwise.
    const struct {
        int f;
        bool white;
    } blink[] = {{400, true}, {401, true}, {402, false}, {404, false}, {405, true}};
    std::uintmax_t written = 0;
    for (const auto& b : blink) {
        TallyTo(recording, b.f);
        const KitDrawRecord* white = vqtest::FindText(kAllClear, Rgb(255, 255, 255));
        const KitDrawRecord* red = vqtest::FindText(kAllClear, Rgb(255, 122, 122));
        const KitDrawRecord* shown = b.white ? white : red;
        ASSERT_NE(shown, nullptr) << "f " << b.f;
        EXPECT_EQ(b.white ? red : white, nullptr) << "f " << b.f;
        EXPECT_EQ(shown->x, 270);
        EXPECT_EQ(shown->y, 450);

        ASSERT_TRUE(BonusTextWritten()) << "written at 400";
        if (b.f == 400) written = std::filesystem::file_size(kBonusTextFile);
        // The notice: four black boxes at alpha 40 from (278, 499)-(541, 514), each a pixel wider every way.
        std::vector<KitDrawRecord> boxes;
        for (const KitDrawRecord& r : vqtest::KindDraws('B'))
            if (r.colour == 0 && r.blendMode == BlendModeAlpha && r.blendParam == 40) boxes.push_back(r);
        ASSERT_EQ(boxes.size(), 4u) << "f " << b.f;
        for (int g = 0; g < 4; ++g) {
            EXPECT_EQ(boxes[size_t(g)].x, 278 - g);
            EXPECT_EQ(boxes[size_t(g)].y, 499 - g);
            EXPECT_EQ(boxes[size_t(g)].more[0], 541 + g);
            EXPECT_EQ(boxes[size_t(g)].more[1], 514 + g);
        }
        const std::vector<KitDrawRecord> notice = vqtest::TextDraws(kWritingNotice);
        ASSERT_EQ(notice.size(), 1u) << "f " << b.f;
        EXPECT_EQ(notice[0].x, 280);
        EXPECT_EQ(notice[0].y, 500);
        EXPECT_DOUBLE_EQ(notice[0].scaleX, 1.0);
        EXPECT_DOUBLE_EQ(notice[0].scaleY, 0.6);
    }
    EXPECT_GT(written, 0u);

    // The counter comes round to 400 again: the text is not written a second time.
    TallyTo(recording, 496);
    TallyTo(recording, 400);
    EXPECT_EQ(std::filesystem::file_size(kBonusTextFile), written);
    EXPECT_EQ(vqtest::TextDraws(kWritingNotice).size(), 1u) << "the notice stays while the tally runs";
}

TEST_F(TallyBonusTextTest, EasyAnExistingTextAndPracticeEachKeepTheirOwnRule)
{
    struct Case {
        const char* name;
        int difficulty;
        int storyMode;
        bool textThere;
        bool writes;
    };
    const Case cases[] = {
        {"easy", DifficultyEasy, 1, false, false},
        {"normal, the text already there", DifficultyNormal, 1, true, false},
        {"hard, stage select", DifficultyHard, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(kBonusTextFile);
        if (c.textThere) std::ofstream(kBonusTextFile) << "kept";
        ClearStageSeven(c.difficulty, c.storyMode);
        ASSERT_FALSE(HasFatalFailure());
        vqtest::DrawRecording recording;
        TallyTo(recording, 160, true);
        TallyTo(recording, 400, true);
        EXPECT_EQ(BonusTextWritten(), c.writes || c.textThere);
        if (c.textThere) {
            EXPECT_EQ(std::filesystem::file_size(kBonusTextFile), 4u) << "the player's copy is kept";
        }
        EXPECT_EQ(vqtest::TextDraws(kWritingNotice).size(), c.writes ? 1u : 0u);
        const bool allClear = vqtest::FindText(kAllClear, Rgb(255, 255, 255)) != nullptr;
        EXPECT_EQ(allClear, c.storyMode == 1) << "only the story is all clear";
    }
}

} // namespace
