// Stage 2 played on its own (free play) and cleared by play into its tally. Only a story run keeps the life a
// stage starts with, so a clear here gives none back: the player's life stays as the clear credited it, and
// the tally shows that life and counts to the score the clear kept.
#include "tests/shell/ingame_test_support.h"
#include "tests/shell/stage_two_player.h"

#include "player/player.h"
#include "shell/shell.h"
#include "stage/stage.h"

namespace {

class FreePlayStageTwoTallyTest : public ingametest::FrontEndPathTest {};

TEST_F(FreePlayStageTwoTallyTest, TheClearKeepsTheLifeItCreditedAndTheTallyShowsIt)
{
    OpenTheTitle();
    vqrunner::StageSetup setup = stagetwo::StorySetup();
    setup.storyMode = 0;
    vqrunner::StartRun(setup);
    stagetwo::LifeAtClear atClear;
    for (int pass = 0; pass < 9000 && gSceneId != SceneStageClear; ++pass) {
        stagetwo::PlayerInput(pass, 4);
        vqrunner::RunOneFrame();
        atClear.Note();
    }
    ASSERT_EQ(gSceneId, SceneStageClear) << "stage 2 was cleared";
    ASSERT_EQ(gStageCounters[4], 0) << "no rescue asked for by the wave script";
    ASSERT_GT(atClear.life, 0);
    EXPECT_EQ(gLife, atClear.life) << "no life was kept at the start, so none is given back";
    EXPECT_EQ(gLifeBarWidth, atClear.bar);

    const stagetwo::TallyFigures tally = stagetwo::WatchTheTallyCountUp();
    EXPECT_EQ(tally.lifePercent, stagetwo::LifePercentText(atClear.life, atClear.max));
    EXPECT_EQ(tally.lifePoints, stagetwo::EasyLifePointsText(atClear.life, atClear.max));
    EXPECT_EQ(tally.score, stagetwo::ScoreText(10 * gScore[2])) << "the score stage 2 kept, shown times ten";

    // Outside the story the tally leaves for the title; the life is the player's to the end.
    for (int i = 0; i < 900 && gSceneId == SceneStageClear; ++i) Pass(400, 300, i % 2);
    EXPECT_NE(gSceneId, SceneStageClear);
    EXPECT_EQ(gLife, atClear.life);
    EXPECT_EQ(gLifeBarWidth, atClear.bar);
}

} // namespace
