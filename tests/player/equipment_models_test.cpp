// The equipment models: loaded with the shield renderer, drawn glowing at a screen point (the point's offset
// and the turn it adds), nothing from a model that failed to load; and the melee cue's six-frame count.
#include "tests/player/strike_test_support.h"

#include <algorithm>
#include <vector>

namespace {

using playertest::StrikeTest;

struct Box {
    int left = 800, top = 600, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
    double centreX() const { return (left + right) / 2.0; }
    double centreY() const { return (top + bottom) / 2.0; }
};

Box LitBox()
{
    const uint32_t* canvas = KitTestGetCanvas();
    Box box;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            if ((canvas[y * 800 + x] & 0xFFFFFF) != 0) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

class EquipmentModelsTest : public StrikeTest {
protected:
    void SetUp() override
    {
        StrikeTest::SetUp();
        Begin(0);
    }

    // One model at full glow at a screen point, with the base turn that cancels the point's own turn.
    static Box DrawAlone(int model, int x, int y, bool cancelTurn = true)
    {
        KitClearScreen();
        const double X = x + 100, Y = y - 50;
        gEquipmentModelRotation[0] = cancelTurn ? float(-Y * 0.0005) : 0.0f;
        gEquipmentModelRotation[1] = cancelTurn ? float(-X * 0.0005) : 0.0f;
        gEquipmentModelRotation[2] = 0.0f;
        DrawEquipmentModel(model, 20, x, y);
        return LitBox();
    }
};

TEST_F(EquipmentModelsTest, ModelsLandAtTheirPointsAndFollowIt)
{
    for (int m = 0; m < 4; ++m) EXPECT_GT(gEquipmentModels[m], 0) << "loaded with the shield renderer, model " << m;

    // The screen point (300, 350) is the model's origin, which the kit camera shows at (400, 300); then the model
    // moves 4.05 world units a pixel, close to one pixel on the screen at its depth.
    const Box home = DrawAlone(1, 300, 350);
    ASSERT_FALSE(home.empty());
    EXPECT_TRUE(home.left < 400 && home.right > 400 && home.top < 300 && home.bottom > 300)
        << home.left << "," << home.top << " - " << home.right << "," << home.bottom;
    const Box moved = DrawAlone(1, 500, 450);
    ASSERT_FALSE(moved.empty());
    EXPECT_NEAR(moved.centreX() - home.centreX(), 200.0, 4.0);
    EXPECT_NEAR(moved.centreY() - home.centreY(), 100.0, 4.0);

    // Without the cancelling base turn the point's own turn (0.0005 rad a pixel) shows.
    const Box turned = DrawAlone(1, 500, 450, false);
    EXPECT_TRUE(turned.left != moved.left || turned.right != moved.right || turned.top != moved.top ||
                turned.bottom != moved.bottom);
}

TEST_F(EquipmentModelsTest, NothingIsDrawnWithoutAModelOrAGlow)
{
    EXPECT_TRUE(DrawAlone(2, 300, 350).empty() == false);
    gEquipmentModels[2] = -1;
    EXPECT_TRUE(DrawAlone(2, 300, 350).empty()) << "a model that failed to load";
    for (int m : {-1, 4}) EXPECT_TRUE(DrawAlone(m, 300, 350).empty()) << "model " << m;
    KitClearScreen();
    DrawEquipmentModel(1, 0, 300, 350);
    EXPECT_TRUE(LitBox().empty()) << "glow 0 is fully transparent";
}

TEST_F(EquipmentModelsTest, TheFourModelsGlowAtTheirPoints)
{
    KitClearScreen();
    for (float& r : gEquipmentModelRotation) r = 0.0f;
    gEquipmentModelRotation[0] = 0.6f;
    const int points[4][2] = {{100, 200}, {400, 200}, {100, 450}, {400, 450}};
    for (int m = 0; m < 4; ++m) DrawEquipmentModel(m, 14 + 2 * m, points[m][0], points[m][1]);
    EXPECT_TRUE(vqtest::MatchesGoldenFrame("player", "equipment_models"));
}

TEST_F(EquipmentModelsTest, TheMeleeCueCountsSixFrameTicksUpToFour)
{
    gMeleeStartTick = 3;
    gMeleeCue = 255; // a step starts
    gPaused = 0;
    std::vector<int> cues;
    int tick = 5;
    for (int frame = 0; frame < 36; ++frame) {
        gSixFrameTick = uint8_t(tick);
        StepMeleeCue();
        if (tick == 3) cues.push_back(gMeleeCue);
        tick = tick == 0 ? 5 : tick - 1;
    }
    EXPECT_EQ(cues, (std::vector<int>{0, 1, 2, 3, 4, 4}));

    gMeleeCue = 1;
    gPaused = 1;
    gSixFrameTick = 3;
    StepMeleeCue();
    EXPECT_EQ(gMeleeCue, 1) << "nothing while paused";
    gPaused = 0;
    gSixFrameTick = 2;
    StepMeleeCue();
    EXPECT_EQ(gMeleeCue, 1) << "only on the step's own tick";
}

} // namespace
