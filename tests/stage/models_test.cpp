// The stage world's model draws: the zoom rule, each member's factor and turn, the orthographic members,
// the sphere and circle rates, and the indexes that come from effect and unit fields.
#include "kit/kit_test.h"
#include "kit/model/model.h"
#include "player/player.h"
#include "shell/shell.h"
#include "stage/stage.h"
#include "units/units.h"
#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace {

constexpr double kHalfPi = std::numbers::pi / 2;

// Each test starts at zoom 1, model draw scale 1 and stage frame 0. TearDown frees every model
// slot it knows and resets zoom and draw scale, so a test that changes them cannot leak into the
// next one.
class StageModels : public vqtest::HeadlessTest {
protected:
    void SetUp() override
    {
        vqtest::HeadlessTest::SetUp();
        // At zoom 1 the zoom step leaves a point where it is, so a test that keeps this zoom can
        // pass its draw point straight to ExpectPlainPlacement.
        gCameraZoom = 1.0;
        gModelDrawScale = 1.0;
        gStageFrame = 0;
    }

    void TearDown() override
    {
        // The slots are freed before the globals are reset, so the models are released while the
        // state they were drawn with is still in place.
        ReleaseAll();
        gCameraZoom = 1.0;
        gModelDrawScale = 1.0;
        vqtest::HeadlessTest::TearDown();
    }

    // Every slot back to -1 (the fixtures share handles between slots).
    static void ReleaseAll()
    {
        // Tests often put one handle into several slots, so the same handle can be deleted more
        // than once here. The loading test shows that deleting an already freed handle returns -1.
        ModelHandle* singles[] = {&gCrystalCoreModel, &gSingleWallModel, &gPillarModel, &gPillarShardModel,
                                  &gGlassShardModel, &gSwordModel, &gWandModel, &gScrollModel, &gMeteorModel,
                                  &gMeteorFragmentModel};
        for (ModelHandle* h : singles) {
            KitDeleteModel(*h);
            *h = -1;
        }
        // The counts below must match the sizes of the global tables. The index test treats 7 as
        // past the wall table and 2 as past the circle table, which agrees with 7 walls and 2
        // circles.
        auto clear = [](ModelHandle* table, int n) {
            for (int i = 0; i < n; ++i) {
                KitDeleteModel(table[i]);
                table[i] = -1;
            }
        };
        clear(gWallModels, 7);
        clear(gBookModels, 2);
        clear(gMagicCircleModels, 2);
        clear(gGreenSphereModels, 4);
        clear(gMeteorPieceModels, 12);
        clear(gMeteorBrokenPieceModels, 12);
    }

    // Each call loads the pair model again and returns a new handle, so slots filled by separate
    // calls hold separate models.
    static ModelHandle Fixture()
    {
        return KitLoadModel(vqtest::DataPath("model/pair.mqo").c_str());
    }

    // The handle must be a live model, such as one returned by Fixture. The reference reads
    // whatever the last draw set on it.
    static const kit::model::Model& Placed(ModelHandle h)
    {
        return *kit::model::GetModel(h);
    }

    // What DrawModelAtScreenPoint sets for a zoomed point (x, y) and a scale.
    static void ExpectPlainPlacement(ModelHandle h, int x, int y, double scale, double rx, double ry, double rz)
    {
        const kit::model::Model& m = Placed(h);
        // This expands to trunc(4.05x - 1215), so a screen x of 300 maps to 0 and 400 maps to 405.
        double X = std::trunc((x - 300) * 2.05 + (x - 700) + (x + 100));
        // This expands to trunc(4.05y - 1506.6). For y 200 that is -696.6, which truncates toward
        // zero to -696, so position.y is expected to be 696.
        double Y = std::trunc((y - 372) * 2.05 + (y - 672) + (y - 72));
        EXPECT_DOUBLE_EQ(m.scale.x, 28 * scale);
        EXPECT_DOUBLE_EQ(m.position.x, X);
        EXPECT_DOUBLE_EQ(m.position.y, -Y);
        EXPECT_DOUBLE_EQ(m.position.z, 1600);
        // The turn gains a tilt of 0.0005 per unit of mapped offset: Y tilts the x-rotation and X
        // tilts the y-rotation. The results are sums of doubles, so they are compared within 1e-12
        // rather than exactly.
        EXPECT_NEAR(m.rotation.x, rx + 0.0005 * Y, 1e-12);
        EXPECT_NEAR(m.rotation.y, ry + 0.0005 * X, 1e-12);
        EXPECT_NEAR(m.rotation.z, rz, 1e-12);
    }
};

TEST_F(StageModels, TheZoomMovesThePointAndScalesTheModel)
{
    gChestModel = Fixture();
    gCameraZoom = 0.5;
    gModelDrawScale = 0.8;
    // Rotation y takes the third argument (0.2) and rotation x takes the fourth (0.3), which is
    // why they appear swapped in the expectation.
    DrawChestModelAt(600, 100, 0.2, 0.3);
    // (600, 100) at zoom 0.5 about (400, 300) is (499, 199); the scale 0.015 x 0.5 = 0.0075 of the model draw scale.
    ExpectPlainPlacement(gChestModel, 499, 199, 0.0075 * 0.8, 0.3, 0.2, 0);
    // The chest slot is not in ReleaseAll's list, so the test frees it itself.
    KitDeleteModel(gChestModel);
    gChestModel = -1;
}

TEST_F(StageModels, MembersTurnTheirModelsAsTheTableSays)
{
    ModelHandle h = Fixture();
    // One model backs every member's slot, so each draw overwrites the same placement. The check
    // after each draw sees only that member's values.
    gWallModels[2] = gPillarModel = gSingleWallModel = gWandModel = gScrollModel = gBookModels[0] = gBookModels[1] = h;
    // Frame 40 drives the big book's turn. Rotation y is (frame + prop) x 0.005, giving 43 x 0.005
    // for prop 3 and 44 x 0.005 for prop 4. The sign of rotation x follows the prop's parity.
    gStageFrame = 40;
    struct Case {
        const char* name;
        void (*draw)();
        double k, rx, ry, rz;
    };
    // For a wall, the sign of its a argument decides the turn. Rotation x is 0.1 - sin(a) in both
    // cases, but only negative a adds pi and subtracts 1.57 cos(0.1); positive a adds 1.57
    // cos(0.1) instead.
    const double c = std::cos(0.1);
    // k is each member's factor before the 28 multiplier. Walls, the pillar and the single wall
    // use 0.025, the wand 0.03, the scroll 0.06 and both books 0.05.
    const Case cases[] = {
        {"wall a -0.1", [] { DrawWallModelAt(300, 200, -0.1, 2, 0.2, 0.1, 0.3); }, 0.025, 0.1 - std::sin(-0.1),
         0.2 - 0.25 * c, 0.3 + 0.4 * c + std::numbers::pi - 1.57 * c},
        {"wall a +0.1", [] { DrawWallModelAt(300, 200, 0.1, 2, 0.2, 0.1, 0.3); }, 0.025, 0.1 - std::sin(0.1),
         0.2 - 0.25 * c, 0.3 + 0.4 * c + 1.57 * c},
        {"pillar", [] { DrawPillarModel(300, 200, 0.2, 0.5, 0.1); }, 0.025, 0.1, 0.2, -0.5 - kHalfPi},
        {"single wall", [] { DrawSingleWallModel(300, 200, 0.2, 0.1, 0.3); }, 0.025, 0.1, 0.2, 0.3},
        {"wand", [] { DrawWandModel(300, 200, 0.5); }, 0.03, 0, 0, -0.5 - kHalfPi},
        {"scroll", [] { DrawScrollModel(300, 200, 0.5, 2.0); }, 0.06, 0, 0, -0.5 - kHalfPi},
        {"big book, odd prop", [] { DrawBigBookModel(3, 300, 0.5, 200); }, 0.05, 40 * 0.005, 43 * 0.005,
         3 * 0.2 - (0.5 + kHalfPi)},
        {"big book, even prop", [] { DrawBigBookModel(4, 300, 0.5, 200); }, 0.05, -40 * 0.005, 44 * 0.005,
         4 * 0.2 - (0.5 + kHalfPi)},
        {"small book", [] { DrawSmallBookModel(300, 0.5, 200); }, 0.05, 0, 0, -0.5 - kHalfPi},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        tc.draw();
        ExpectPlainPlacement(h, 300, 200, tc.k, tc.rx, tc.ry, tc.rz);
    }
    // The slots go back to -1 before the one handle is deleted, so TearDown finds nothing left to
    // free in them.
    gWallModels[2] = gPillarModel = gSingleWallModel = gWandModel = gScrollModel = gBookModels[0] = gBookModels[1] = -1;
    KitDeleteModel(h);
}

TEST_F(StageModels, TheSwordGoesThroughTheOrthographicHelper)
{
    gSwordModel = Fixture();
    gCameraZoom = 0.5;
    DrawSwordModel(600, 100, 0.2, 0.5, 10);
    const kit::model::Model& m = Placed(gSwordModel);
    // The length argument 10 enlarges the sword by 0.05 per unit, giving 1.5. That is then
    // multiplied by 0.016, by the orthographic factor 0.005 and by the zoom 0.5.
    double s = (10 * 0.05 + 1) * 0.016 * 0.005 * 0.5;
    EXPECT_DOUBLE_EQ(m.scale.x, s);
    // The expected x is 400 plus 0.002 times the zoomed point's offset from 400: (499 - 400) x
    // 0.002 + 400 = 400.198. The y offset is flipped, giving 300.202.
    EXPECT_DOUBLE_EQ(m.position.x, (499 - 400) * 0.002 + 400) << "the helper maps the unzoomed point itself";
    EXPECT_DOUBLE_EQ(m.position.y, 300 - (199 - 300) * 0.002);
    EXPECT_DOUBLE_EQ(m.rotation.y, 0.2);
    EXPECT_DOUBLE_EQ(m.rotation.z, -0.5 - kHalfPi);
    EXPECT_FALSE(kit::model::CurrentProjection().orthographic) << "the perspective is restored";
}

TEST_F(StageModels, SpheresAndCirclesSetTheirRatesAndOpacities)
{
    // Every sphere and circle slot gets its own model, so a rate set on one slot can be told apart
    // from the untouched ones.
    for (ModelHandle& h : gGreenSphereModels) h = Fixture();
    for (ModelHandle& h : gMagicCircleModels) h = Fixture();

    // A rate of 0.25 reaches every mesh of spheres 0 and 1 only. Sphere 2 keeps the 1.0 that a
    // fresh load has.
    DrawGreenSphereModel(400, 300, 0.25, 0.0, 0.1, 1.0);
    for (int i : {0, 1})
        for (double rate : Placed(gGreenSphereModels[i]).meshRate) EXPECT_DOUBLE_EQ(rate, 0.25) << "sphere " << i;
    for (double rate : Placed(gGreenSphereModels[2]).meshRate) EXPECT_DOUBLE_EQ(rate, 1.0) << "sphere 2 untouched";

    const double phase = 2.0;
    // The phase sets the opacities of spheres 0 and 1 to |0.2 cos| and |0.2 sin| of the phase.
    // With phase 2 these are about 0.083 and 0.182.
    DrawGreenSphereSet(400, 300, phase, 0.0, 1.0);
    EXPECT_DOUBLE_EQ(Placed(gGreenSphereModels[0]).opacity, std::fabs(0.2 * std::cos(phase)));
    EXPECT_DOUBLE_EQ(Placed(gGreenSphereModels[1]).opacity, std::fabs(0.2 * std::sin(phase)));
    EXPECT_DOUBLE_EQ(Placed(gGreenSphereModels[2]).opacity, 1.0) << "a phase of 2 is clamped to full";
    // Sphere 1 is drawn with a factor of 0.15.
    EXPECT_DOUBLE_EQ(Placed(gGreenSphereModels[1]).scale.x, 28 * 0.15);
    // Sphere 2 is placed at y 300 + 64 = 364, which maps through trunc(4.05y - 1506.6).
    EXPECT_DOUBLE_EQ(Placed(gGreenSphereModels[2]).position.y,
                     -std::trunc((364 - 372) * 2.05 + (364 - 672) + (364 - 72))) << "sphere 2 sits 64 px lower";

    // Index 1 with a rate of 0.4 sets both meshes of circle 1. Circle 0 keeps its loaded rate of
    // 1.0.
    DrawMagicCircleModel(1, 400, 0.4, 300, 2.0);
    EXPECT_DOUBLE_EQ(Placed(gMagicCircleModels[1]).meshRate[0], 0.4);
    EXPECT_DOUBLE_EQ(Placed(gMagicCircleModels[1]).meshRate[1], 0.4);
    EXPECT_DOUBLE_EQ(Placed(gMagicCircleModels[0]).meshRate[0], 1.0);
    // The placed form with index 0 and rate 0.7 sets mesh 1 of circle 0. Its x-turn is a quarter
    // turn plus the tilt of y 300: 0.0005 x trunc(-291.6) = -0.1455.
    DrawMagicCircleModelAt(0, 400, 0.7, 300, 0.3, 1.0);
    EXPECT_DOUBLE_EQ(Placed(gMagicCircleModels[0]).meshRate[1], 0.7);
    EXPECT_NEAR(Placed(gMagicCircleModels[0]).rotation.x, kHalfPi + 0.0005 * std::trunc(4.05 * 300 - 1506.6), 1e-12);
}

// Wall variants and circle indexes come from unit and effect fields that also count time: a value past
// the table draws nothing.
TEST_F(StageModels, IndexesOutsideTheirTablesDrawNothing)
{
    // Every slot holds a model, so any index inside a table would change the canvas.
    for (ModelHandle& h : gWallModels) h = Fixture();
    for (ModelHandle& h : gMagicCircleModels) h = Fixture();
    // The hash of the untouched canvas is the baseline. Any draw that leaks through changes it.
    uint64_t blank = KitTestHashCanvas();
    // The indexes -1, 7 and 1000 all fall outside the seven walls.
    for (int bad : {-1, 7, 1000}) DrawWallModelAt(400, 300, 0, bad, 0, 0, 0);
    // The indexes -1, 2 and 24 fall outside the two circles. Both circle draws are tried with each
    // of them.
    for (int bad : {-1, 2, 24}) {
        DrawMagicCircleModel(bad, 400, 1, 300, 1);
        DrawMagicCircleModelAt(bad, 400, 1, 300, 0, 1);
    }
    EXPECT_EQ(KitTestHashCanvas(), blank);
    // A valid variant must change the hash, which shows the comparison above can detect a draw.
    DrawWallModelAt(400, 300, 0, 6, 0, 0, 0);
    EXPECT_NE(KitTestHashCanvas(), blank) << "variant 6 is the last of the table";
}

TEST_F(StageModels, UnitDrawsReadTheirUnitsFields)
{
    for (ModelHandle& h : gWallModels) h = Fixture();
    gChestModel = Fixture();
    // Unit 5 is saved and written back at the end, so other tests see it unchanged.
    UnitRecord saved = gUnits[5];
    UnitRecord& u = gUnits[5];
    // Screen x and y give the draw point. steerTargetX becomes rotation y and turnRate becomes
    // rotation z. auxTimer 3 picks wall slot 3.
    u.screenX = 300;
    u.screenY = 200;
    u.steerTargetX = 0.4;
    u.turnRate = 0.7;
    u.auxTimer = 3;
    DrawWallUnit(5);
    ExpectPlainPlacement(gWallModels[3], 300, 200, 0.025, 0, 0.4, 0.7);
    // The chest reads the same point and rotation y, but it uses factor 0.015 and ignores
    // turnRate.
    DrawChestUnit(5);
    ExpectPlainPlacement(gChestModel, 300, 200, 0.015, 0, 0.4, 0);

    // auxTimer is a timer in other unit kinds: a value past the seven walls draws nothing.
    uint64_t blank = KitTestHashCanvas();
    for (int bad : {-1, 7, 250}) {
        u.auxTimer = bad;
        DrawWallUnit(5);
    }
    // Unit indexes -1 and kUnitCount are outside the unit table and must draw nothing for either
    // draw.
    DrawWallUnit(-1);
    DrawWallUnit(kUnitCount);
    DrawChestUnit(kUnitCount);
    EXPECT_EQ(KitTestHashCanvas(), blank);
    gUnits[5] = saved;
    KitDeleteModel(gChestModel);
    gChestModel = -1;
}

TEST_F(StageModels, KindNineteenSwitchesPathWithAnEventRequest)
{
    for (ModelHandle& h : gWallModels) h = Fixture();
    // Kind 19 draws wall slot 6. The reference stays valid because that slot is not reassigned
    // during the test.
    const kit::model::Model& m = Placed(gWallModels[6]);
    // With no event requested, the orthographic path is taken. Scale is 0.056 x 0.005, position x
    // is 400 + 100 x 0.002 = 400.2, and rotation y ignores the 0.3.
    gEventRequest = 0;
    DrawUnitKind19(500, 200, 0.5, 0.3);
    EXPECT_DOUBLE_EQ(m.scale.x, 0.056 * 0.005) << "orthographic while no event is requested";
    EXPECT_DOUBLE_EQ(m.position.x, (500 - 400) * 0.002 + 400);
    EXPECT_DOUBLE_EQ(m.rotation.y, 0);
    EXPECT_DOUBLE_EQ(m.rotation.z, -0.5 - kHalfPi);

    gEventRequest = 1;
    DrawUnitKind19(500, 200, 0.5, 0.3);
    // mm is 300 minus the draw y, so 100 here, and o = mm / 300 = 1/3. The last term uses x's
    // offset of -100 over 400.
    double c = std::cos(0.5), mm = 300 - 200, o = mm / 300;
    double rz = 0.046 * c - (0.5 + kHalfPi) - 0.25 * c * o - 0.15 * (c + 1) * mm / 300 + 0.23 * o * (400 - 500) / 400;
    // With an event requested, the perspective placement is used at factor 0.021, with rotation y
    // 0.3.
    ExpectPlainPlacement(gWallModels[6], 500, 200, 0.021, 0, 0.3, rz);
    // The request is cleared so that no later test starts with an event pending.
    gEventRequest = 0;
}

TEST_F(StageModels, TheBrondSpriteReddensWithAgeAndRestoresTheColourScale)
{
    // The held item is saved and restored after the loop, because each case rewrites its alive
    // flag and timer.
    UnitRecord saved = gHeldItem;
    struct Case {
        uint8_t alive;
        int32_t held;
        int expectedE; // -1: no tint
    };
    // 800 is still untinted. From 801 to 1040, e is (held mod 60) x 4.5 truncated, so 801 gives 21
    // x 4.5 = 94. From 1041 on, e is (held mod 30) x 8, so 1041 gives 168. A dead item is
    // untinted.
    const Case cases[] = {{1, 800, -1}, {1, 801, int((801 % 60) * 4.5)}, {1, 1040, int((1040 % 60) * 4.5)},
                          {1, 1041, (1041 % 30) * 8}, {0, 1100, -1}};
    for (const Case& c : cases) {
        gHeldItem.alive = c.alive;
        gHeldItem.auxTimer = c.held;
        // 255 in the green and blue channels means the white pixel comes through untouched.
        int e = c.expectedE < 0 ? 255 : c.expectedE;
        // A drawable image as the frame: the tint shows in its drawn pixels.
        ImageHandle white = KitCreateImage(128, 64);
        KitSetDrawTarget(white);
        KitDrawBox(0, 0, 128, 64, KitPackColor(255, 255, 255), 1);
        KitSetDrawTarget(kKitBackBuffer);
        for (ImageHandle& h : gBrondBodyImages) h = white;
        KitClearScreen();
        DrawBrondSprite(9, 0, 0.0, 400, 300);
        // The mask drops the top byte, so only the RGB channels are compared with KitPackColor.
        uint32_t centre = KitTestGetCanvas()[300 * kKitScreenWidth + 400] & 0xFFFFFFu;
        EXPECT_EQ(centre, KitPackColor(255, e, e)) << c.held;
        EXPECT_EQ(kit::State().brightG, 255) << "the colour scale is restored";
        // Every frame slot holds the same image, so the slots are cleared before that image is
        // deleted.
        for (ImageHandle& h : gBrondBodyImages) h = -1;
        KitDeleteHandle(white);
    }
    gHeldItem = saved;
}

TEST_F(StageModels, LoadingFindsWhatIsThereAndReloadingFreesTheOldSet)
{
    // Only the pillar and the first broken meteor piece exist in this folder.
    namespace fs = std::filesystem;
    // The folder holds only poll.mqo, loaded as the pillar, and PA090/metTOP01_ded.mqo, loaded as
    // broken meteor piece 0. Every other model file is absent.
    fs::path root = fs::path(vqtest::OutputPath("stage_models"));
    fs::create_directories(root / "RES/gra/obj");
    fs::create_directories(root / "PA090");
    fs::copy_file(vqtest::DataPath("model/pair.mqo"), root / "RES/gra/obj/poll.mqo", fs::copy_options::overwrite_existing);
    fs::copy_file(vqtest::DataPath("model/pair.mqo"), root / "PA090/metTOP01_ded.mqo", fs::copy_options::overwrite_existing);
    fs::path previous = fs::current_path();
    // The loader is run from inside the folder, so the relative paths it opens resolve under it.
    // The previous directory is restored before the checks.
    fs::current_path(root);
    LoadAllModels();
    // The first load's pillar handle is kept so the second load can be shown to have freed it.
    ModelHandle pillar = gPillarModel;
    LoadAllModels();
    fs::current_path(previous);
    // A file that is present gives a handle above 0. A missing one leaves its slot at -1.
    EXPECT_GT(gPillarModel, 0);
    EXPECT_GT(gMeteorBrokenPieceModels[0], 0);
    EXPECT_EQ(gMeteorPieceModels[0], -1);
    EXPECT_EQ(gWallModels[0], -1);
    EXPECT_NE(gPillarModel, pillar);
    EXPECT_EQ(KitDeleteModel(pillar), -1) << "the second load freed the first set";
}

} // namespace
