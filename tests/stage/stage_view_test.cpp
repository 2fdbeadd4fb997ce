// Stage views on the stand-in data: far and near layers, background sprites and the terrain props around a
// camera point, drawn as the frame draws them before the units. Stage 1's opening view, two clusters of stones a
// little further on, and stage 5's books and dark-zone cores.
#include "tests/stage/stage_world_support.h"

namespace {

using stagetest::StageWorldTest;

struct ViewCase {
    const char* name;
    int stage;
    double cameraX, cameraY; // < 0: the start point
    double zoom;
};

void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

const ViewCase kViews[] = {
    {"stage1_opening", 1, -1.0, -1.0, 1.0},
    {"stage1_clusters", 1, 7050.0, 15200.0, 1.0},
    {"stage1_clusters_zoomed", 1, 7050.0, 15200.0, 0.8},
    {"stage5_opening", 5, -1.0, -1.0, 1.0},
};

class StageViewTest : public StageWorldTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(StageViewTest, MatchesItsGoldenFrame)
{
    if (!HasData()) GTEST_SKIP() << "the view is drawn from the stand-in data set";
    const ViewCase& view = GetParam();
    gStageNumber = uint8_t(view.stage);
    LoadAllModels();
    LoadStage(DifficultyNormal, 1);
    if (view.cameraX >= 0.0) MoveCamera(0, view.cameraX - gCameraCenterX, view.cameraY - gCameraCenterY);
    MoveCamera(1, 0.0, 0.0);
    ASSERT_GT(gVisiblePropCells.endX, gVisiblePropCells.startX);
    gCameraZoom = view.zoom;

    KitClearScreen();
    KitSetClipRect(100, 20, 700, 580);
    DrawFarBackground();
    DrawNearBackground();
    DrawProps();
    KitSetClipRect(0, 0, 800, 600);
    gCameraZoom = 1.0;
    FreeAllModels();
    EXPECT_TRUE(vqtest::MatchesGoldenFrame("stage", view.name));
}

std::string ViewName(const ::testing::TestParamInfo<ViewCase>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Views, StageViewTest, ::testing::ValuesIn(kViews), ViewName);

} // namespace
