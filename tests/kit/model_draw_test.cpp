// Model draws: golden frames in both projections, placement by the game's screen-point formulas,
// opacity, mesh rate, material blend, clip, depth and the per-model camera.
#include "kit/kit.h"
#include "kit/kit_internal.h"
#include "kit/kit_test.h"
#include "kit/model/model.h"
#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

namespace {

std::string ModelData(const std::string& name)
{
    return vqtest::DataPath("model/" + name);
}

class KitModelDraw : public vqtest::HeadlessTest {
protected:
    void SetUp() override
    {
        vqtest::HeadlessTest::SetUp();
        KitSetPerspective(1.0471976);
        KitSetCameraScreenCenter(400, 300);
        ClearFrame();
    }

    void TearDown() override
    {
        for (ModelHandle h : loaded_) KitDeleteModel(h);
        vqtest::HeadlessTest::TearDown();
    }

    ModelHandle Load(const char* name)
    {
        ModelHandle h = KitLoadModel(ModelData(name).c_str());
        EXPECT_GT(h, 0) << name;
        loaded_.push_back(h);
        return h;
    }

    static void ClearFrame(uint32_t colour = 0xFF000000u)
    {
        KitSetClipRect(0, 0, kKitScreenWidth, kKitScreenHeight);
        std::fill(kit::BackBuffer().px.begin(), kit::BackBuffer().px.end(), colour);
        kit::ClearModelDepth(&kit::BackBuffer(), 0, 0, kKitScreenWidth, kKitScreenHeight);
    }

    // The game's two ways of placing a model at a screen point (zoom 1).
    static void PlaceLikeThePlainHelper(ModelHandle h, int x, int y, double scale)
    {
        double X = std::trunc((x - 300) * 2.05 + (x - 700) + (x + 100));
        double Y = std::trunc((y - 372) * 2.05 + (y - 672) + (y - 72));
        KitSetModelScale(h, 28 * scale, 28 * scale, 28 * scale);
        KitSetModelPosition(h, X, -Y, 1600);
        KitSetModelRotation(h, 0.0005 * Y, 0.0005 * X, 0);
    }

    static void PlaceLikeTheOrthoHelper(ModelHandle h, int x, int y, double s)
    {
        KitSetModelScale(h, s * 0.005, s * 0.005, s * 0.005);
        KitSetModelPosition(h, (x - 400) * 0.002 + 400, 300 - (y - 300) * 0.002, 1600);
        KitSetModelRotation(h, 0, 0, 0);
    }

    struct Coverage {
        int count = 0;
        double cx = 0, cy = 0;
        int minX = 9999, maxX = -1;
    };

    // Pixels that differ from the background colour, with their centroid in pixel-centre coordinates.
    static Coverage Covered(uint32_t background = 0xFF000000u)
    {
        Coverage c;
        const uint32_t* px = KitTestGetCanvas();
        for (int y = 0; y < kKitScreenHeight; ++y)
            for (int x = 0; x < kKitScreenWidth; ++x)
                if ((px[y * kKitScreenWidth + x] | 0xFF000000u) != background) {
                    ++c.count;
                    c.cx += x + 0.5;
                    c.cy += y + 0.5;
                    c.minX = std::min(c.minX, x);
                    c.maxX = std::max(c.maxX, x);
                }
        if (c.count) {
            c.cx /= c.count;
            c.cy /= c.count;
        }
        return c;
    }

    static int CountColour(uint32_t rgb)
    {
        int n = 0;
        const uint32_t* px = KitTestGetCanvas();
        for (int i = 0; i < kKitScreenWidth * kKitScreenHeight; ++i) n += (px[i] & 0xFFFFFFu) == rgb;
        return n;
    }

    std::vector<ModelHandle> loaded_;
};

TEST_F(KitModelDraw, GoldenFramesInBothProjections)
{
    struct Case {
        const char* name;
        const char* file;
        bool ortho;
    };
    const Case cases[] = {
        {"model_cube_perspective", "cube.mqo", false},
        {"model_cube_ortho", "cube.mqo", true},
        {"model_standin_perspective", "standin.mqo", false},
        {"model_standin_ortho", "standin.mqo", true},
    };
    for (const Case& c : cases) {
        ClearFrame(0xFF203040u);
        ModelHandle h = Load(c.file);
        if (c.ortho) {
            KitSetOrthographic(1.2);
            PlaceLikeTheOrthoHelper(h, 400, 300, 0.5);
        } else {
            KitSetPerspective(1.0471976);
            PlaceLikeThePlainHelper(h, 400, 300, 0.15);
        }
        KitSetModelRotation(h, 0.5, 0.6, 0.2);
        ASSERT_EQ(KitDrawModel(h), 0);
        EXPECT_TRUE(vqtest::MatchesGoldenFrame("model", c.name));
    }
    KitSetPerspective(1.0471976);
}

// The plain helper's constants put a model within a few pixels of its point (its factor 4.05 against the
// camera's exact 4.079 at depth 1600 leaves up to 4.2 px at the play field's corners); the orthographic
// helper lands on the point itself.
TEST_F(KitModelDraw, ModelsLandOnTheirScreenPoints)
{
    ModelHandle h = Load("pair.mqo"); // two rectangles symmetric about the model's origin, facing the camera
    const int points[][2] = {{100, 20}, {700, 20}, {100, 580}, {700, 580}, {400, 300}, {250, 450}};
    for (bool ortho : {false, true}) {
        for (auto& p : points) {
            SCOPED_TRACE(std::string(ortho ? "ortho " : "plain ") + std::to_string(p[0]) + "," + std::to_string(p[1]));
            ClearFrame();
            if (ortho) {
                KitSetOrthographic(1.2);
                PlaceLikeTheOrthoHelper(h, p[0], p[1], 0.08);
            } else {
                KitSetPerspective(1.0471976);
                PlaceLikeThePlainHelper(h, p[0], p[1], 0.03);
                KitSetModelRotation(h, 0, 0, 0); // the helper's small tilt would skew the centroid
            }
            ASSERT_EQ(KitDrawModel(h), 0);
            Coverage c = Covered();
            ASSERT_GT(c.count, 100);
            double tolerance = ortho ? 1.0 : 4.5;
            EXPECT_NEAR(c.cx, p[0], tolerance);
            EXPECT_NEAR(c.cy, p[1], tolerance);
        }
    }
    KitSetPerspective(1.0471976);
}

TEST_F(KitModelDraw, OpacityIsClampedAndZeroDrawsNothing)
{
    ModelHandle h = Load("pair.mqo");
    KitSetOrthographic(1.2);
    PlaceLikeTheOrthoHelper(h, 400, 300, 0.5);
    struct Case {
        double opacity;
        uint32_t redPixel; // at the left rectangle's centre, over black
    };
    const Case cases[] = {{0.0, 0x000000}, {-3.0, 0x000000}, {0.5, 0x800000}, {1.0, 0xFF0000}, {7.0, 0xFF0000}};
    for (const Case& c : cases) {
        ClearFrame();
        KitSetModelOpacity(h, c.opacity);
        KitDrawModel(h);
        // The left rectangle spans model x -60..-10: its centre is 35 units left of the origin.
        int x = 400 - int(35 * 0.5 * 0.005 * 500);
        EXPECT_EQ(KitTestGetCanvas()[300 * kKitScreenWidth + x] & 0xFFFFFFu, c.redPixel) << c.opacity;
        if (c.opacity <= 0) {
            EXPECT_EQ(Covered().count, 0) << c.opacity;
        }
    }
    KitSetPerspective(1.0471976);
}

TEST_F(KitModelDraw, MeshRateZeroHidesThatMeshOnly)
{
    ModelHandle h = Load("pair.mqo");
    KitSetOrthographic(1.2);
    PlaceLikeTheOrthoHelper(h, 400, 300, 0.5);
    KitDrawModel(h);
    int red = CountColour(0xFF0000), blue = CountColour(0x0000FF);
    ASSERT_GT(red, 500);
    ASSERT_GT(blue, 500);

    struct Case {
        double rate;
        int red;
    };
    const Case cases[] = {{0.0, 0}, {-1.0, 0}, {1.0, red}, {5.0, red}};
    for (const Case& c : cases) {
        ClearFrame();
        EXPECT_EQ(KitSetMeshRate(h, 0, c.rate), 0);
        KitDrawModel(h);
        EXPECT_EQ(CountColour(0xFF0000), c.red) << c.rate;
        EXPECT_EQ(CountColour(0x0000FF), blue) << "mesh 1 keeps its rate";
    }
    ClearFrame();
    KitSetMeshRate(h, 0, 0.5);
    KitDrawModel(h);
    EXPECT_EQ(CountColour(0x800000), red) << "a rate between 0 and 1 fades the mesh like opacity";
    KitSetPerspective(1.0471976);
}

TEST_F(KitModelDraw, MaterialBlendModesUseTheCanvasFormulas)
{
    ModelHandle h = Load("pair.mqo");
    KitSetOrthographic(1.2);
    PlaceLikeTheOrthoHelper(h, 400, 300, 0.5);
    const int x = 400 - int(35 * 0.5 * 0.005 * 500);
    struct Case {
        int mode, param;
        uint32_t pixel; // red material over grey 0x404040
    };
    const Case cases[] = {
        {-1, 0, 0xFF0000},                      // default: alpha blending of an opaque fragment
        {BlendModeAdd, 255, 0xFF4040},          // min(255, d + c)
        {BlendModeAdd, 128, 0xC04040},          // 0x40 + round(255 * 128 / 255) = 0xC0
        {BlendModeSubtract, 255, 0x004040},     // max(0, d - c)
        {BlendModeAlpha, 128, 0xA02020},        // lerp(0x40, 0xFF, 128) = 0xA0, lerp(0x40, 0, 128) = 0x20
        {BlendModeMultiply, 255, 0x400000},
    };
    for (const Case& c : cases) {
        ClearFrame(0xFF404040u);
        if (c.mode >= 0) {
            ASSERT_EQ(KitSetMaterialBlendMode(h, 0, c.mode, c.param), 0);
        }
        KitDrawModel(h);
        EXPECT_EQ(KitTestGetCanvas()[300 * kKitScreenWidth + x] & 0xFFFFFFu, c.pixel) << c.mode << " " << c.param;
        EXPECT_EQ(KitTestGetCanvas()[300 * kKitScreenWidth + 800 - x] & 0xFFFFFFu, 0x0000FFu)
            << "material 1 keeps plain alpha blending";
    }
    KitSetPerspective(1.0471976);
}

TEST_F(KitModelDraw, ClipRectangleCutsTheModel)
{
    ModelHandle h = Load("cube.mqo");
    PlaceLikeThePlainHelper(h, 400, 300, 0.15);
    KitDrawModel(h);
    Coverage whole = Covered();
    ASSERT_LT(whole.minX, 400);
    ASSERT_GT(whole.maxX, 400);

    ClearFrame();
    KitSetClipRect(0, 0, 400, 600);
    KitDrawModel(h);
    Coverage left = Covered();
    EXPECT_EQ(left.minX, whole.minX);
    EXPECT_EQ(left.maxX, 399);
    KitSetClipRect(0, 0, 800, 600);
}

TEST_F(KitModelDraw, DepthHidesFartherModelsUntilTheTargetIsCleared)
{
    ModelHandle front = Load("pair.mqo");
    ModelHandle back = Load("cube.mqo");
    KitSetOrthographic(1.2);
    PlaceLikeTheOrthoHelper(front, 400, 300, 0.5);
    PlaceLikeTheOrthoHelper(back, 400, 300, 0.5);
    KitSetModelPosition(back, 400, 300, 1700); // behind the pair, and larger on screen than its gap
    KitDrawModel(front);
    int red = CountColour(0xFF0000), blue = CountColour(0x0000FF);
    KitDrawModel(back);
    EXPECT_EQ(CountColour(0xFF0000), red) << "the farther cube must not cover the nearer pair";
    EXPECT_EQ(CountColour(0x0000FF), blue);

    kit::ClearModelDepth(&kit::BackBuffer(), 0, 0, kKitScreenWidth, kKitScreenHeight);
    KitDrawModel(back);
    EXPECT_LT(CountColour(0xFF0000), red / 4) << "after the depth is cleared the cube draws over the pair";

    // A model behind the camera draws nothing; one reaching through the near plane is cut, not dropped.
    ClearFrame();
    KitSetPerspective(1.0471976);
    KitSetModelScale(back, 20, 20, 20);
    KitSetModelPosition(back, 400, 300, -3000);
    KitDrawModel(back);
    EXPECT_EQ(Covered().count, 0);
    KitSetModelPosition(back, 400, 300, -519.6);
    KitDrawModel(back);
    EXPECT_GT(Covered().count, 0);
}

TEST_F(KitModelDraw, LoadingMakesTheScreensDepthAndClearingResetsOnlyItsRectangle)
{
    kit::model::ClearAllDepth();
    ASSERT_EQ(kit::model::FindDepth(&kit::BackBuffer()), nullptr);
    ModelHandle cube = Load("cube.mqo");
    const float* depth = kit::model::FindDepth(&kit::BackBuffer());
    ASSERT_NE(depth, nullptr) << "loading a model makes the screen's depth buffer";
    EXPECT_TRUE(std::all_of(depth, depth + kKitScreenWidth * kKitScreenHeight, [](float d) { return std::isinf(d); }));

    KitSetOrthographic(1.2);
    PlaceLikeTheOrthoHelper(cube, 400, 300, 0.5);
    KitDrawModel(cube);
    EXPECT_EQ(kit::model::FindDepth(&kit::BackBuffer()), depth) << "the first draw uses the buffer made at load";
    auto farCount = [&](int x1, int y1, int x2, int y2) {
        int n = 0;
        for (int y = y1; y < y2; ++y)
            for (int x = x1; x < x2; ++x) n += std::isinf(depth[y * kKitScreenWidth + x]) ? 1 : 0;
        return n;
    };
    int drawn = kKitScreenWidth * kKitScreenHeight - farCount(0, 0, kKitScreenWidth, kKitScreenHeight);
    ASSERT_GT(drawn, 100);

    // A clear of a part of the screen (an odd width, not from the left edge) resets only that part.
    kit::ClearModelDepth(&kit::BackBuffer(), 0, 0, 401, 600);
    EXPECT_EQ(farCount(0, 0, 401, 600), 401 * 600);
    int rightHalf = 399 * 600 - farCount(401, 0, 800, 600);
    EXPECT_GT(rightHalf, 0);
    EXPECT_LT(rightHalf, drawn);
    KitClearScreen();
    // Asked for again, as every read must: the screen's clear may be painted with the screen's draws.
    ASSERT_EQ(kit::model::FindDepth(&kit::BackBuffer()), depth);
    EXPECT_EQ(farCount(0, 0, kKitScreenWidth, kKitScreenHeight), kKitScreenWidth * kKitScreenHeight);
}

TEST_F(KitModelDraw, DrawsIntoTheCurrentDrawTarget)
{
    ModelHandle h = Load("pair.mqo");
    ImageHandle target = KitCreateImage(200, 100);
    ASSERT_GT(target, 0);
    ASSERT_EQ(KitSetDrawTarget(target), 0);
    KitSetOrthographic(1.2);
    KitSetCameraScreenCenter(100, 50);
    PlaceLikeTheOrthoHelper(h, 400, 300, 2.0);
    KitDrawModel(h);
    KitSetDrawTarget(kKitBackBuffer);
    KitSetCameraScreenCenter(400, 300);
    EXPECT_EQ(Covered().count, 0) << "nothing reaches the back buffer";
    kit::Image* img = kit::GetImage(target);
    ASSERT_NE(img, nullptr);
    // The image is 100 pixels tall: 1.2 units across it makes 1/0.012 px per unit.
    int red = 0;
    for (uint32_t p : img->store->px) red += (p & 0xFFFFFFu) == 0xFF0000u;
    EXPECT_GT(red, 50);
    EXPECT_EQ(img->store->Row(50)[100 - 10] & 0xFFFFFFu, 0xFF0000u) << "centred on the camera's screen centre";
    KitDeleteHandle(target);
    KitSetPerspective(1.0471976);
}

TEST_F(KitModelDraw, AModelsOwnCameraLeavesTheOthersAlone)
{
    ModelHandle own = Load("pair.mqo");
    ModelHandle plain = Load("pair.mqo");
    // The equipment-model camera: looking at the origin from 515 units in front.
    ASSERT_EQ(KitSetCamera(own, 0, 0, -515, 0, 0, 0, 0, 0.1, 0), 0);
    KitSetModelPosition(own, 0, 0, 0);
    KitDrawModel(own);
    Coverage c = Covered();
    EXPECT_NEAR(c.cx, 400, 0.5);
    EXPECT_NEAR(c.cy, 300, 0.5);

    ClearFrame();
    KitSetModelPosition(plain, 400, 300, 0);
    KitDrawModel(plain);
    c = Covered();
    EXPECT_NEAR(c.cx, 400, 0.5) << "the kit camera shows (400, 300, 0) at the screen centre";
    EXPECT_NEAR(c.cy, 300, 0.5);
}

} // namespace

// A box of side 100 about the origin: its z = -50 face (towards the kit camera) red, its z = +50 face blue,
// the others green, all glowing at full strength so each face shows its own colour unlit.
static std::string BoxText(bool withFront)
{
    std::string s = "Metasequoia Document\nFormat Text Ver 1.0\n\nMaterial 3 {\n"
                    "\t\"red\" col(1 0 0 1) dif(0) amb(0) emi(1)\n"
                    "\t\"blue\" col(0 0 1 1) dif(0) amb(0) emi(1)\n"
                    "\t\"green\" col(0 1 0 1) dif(0) amb(0) emi(1)\n}\n"
                    "Object \"box\" {\n\tvertex 8 {\n"
                    "\t\t-50 50 -50\n\t\t50 50 -50\n\t\t50 -50 -50\n\t\t-50 -50 -50\n"
                    "\t\t-50 50 50\n\t\t50 50 50\n\t\t50 -50 50\n\t\t-50 -50 50\n\t}\n";
    s += withFront ? "\tface 6 {\n\t\t4 V(0 1 2 3) M(0) UV(0 0 1 0 1 1 0 1)\n" : "\tface 5 {\n";
    s += "\t\t4 V(5 4 7 6) M(1) UV(0 0 1 0 1 1 0 1)\n"
         "\t\t4 V(4 0 3 7) M(2) UV(0 0 1 0 1 1 0 1)\n"
         "\t\t4 V(1 5 6 2) M(2) UV(0 0 1 0 1 1 0 1)\n"
         "\t\t4 V(4 5 1 0) M(2) UV(0 0 1 0 1 1 0 1)\n"
         "\t\t4 V(3 2 6 7) M(2) UV(0 0 1 0 1 1 0 1)\n\t}\n}\nEof\n";
    return s;
}

// Faces turned away are left out only where the front faces hide them; everywhere else they still show.
TEST_F(KitModelDraw, BackFacesShowOnlyWhereNothingHidesThem)
{
    struct Case {
        const char* what;
        bool withFront;
        double scaleX, scale, opacity;
        uint32_t centre; // the screen centre over black
    };
    const Case cases[] = {
        {"closed box", true, 1, 1, 1, 0xFF0000},
        {"mirrored closed box", true, -1, 1, 1, 0xFF0000},
        {"see-through closed box", true, 1, 1, 0.5, 0x400080}, // red at half, then the far face over it
        {"box open towards the eye", false, 1, 1, 1, 0x0000FF},
        {"eye inside the box", true, 20, 20, 1, 0x0000FF},
    };
    for (const Case& c : cases) {
        std::string path = vqtest::OutputPath(std::string("backface_box_") + (c.withFront ? "closed" : "open") + ".mqo");
        std::ofstream(path, std::ios::binary) << BoxText(c.withFront);
        ModelHandle h = KitLoadModel(path.c_str());
        ASSERT_GT(h, 0) << c.what;
        loaded_.push_back(h);
        ClearFrame();
        KitSetModelScale(h, c.scaleX, c.scale, c.scale);
        KitSetModelPosition(h, 400, 300, 0);
        KitSetModelOpacity(h, c.opacity);
        KitDrawModel(h);
        EXPECT_EQ(KitTestGetCanvas()[300 * kKitScreenWidth + 400] & 0xFFFFFFu, c.centre) << c.what;
    }
}

// Each closed piece gets its own outward sign, whichever way its faces wind; a mesh with a hole gets none.
TEST(KitModelSides, OutwardSignsPointOutOfEachClosedPiece)
{
    // One object of two boxes: the second 200 to the right with every face wound the other way.
    std::string twoPieces = "Metasequoia Document\nFormat Text Ver 1.0\n\nObject \"two\" {\n\tvertex 16 {\n";
    const int corner[8][3] = {{-50, 50, -50}, {50, 50, -50}, {50, -50, -50}, {-50, -50, -50},
                              {-50, 50, 50},  {50, 50, 50},  {50, -50, 50},  {-50, -50, 50}};
    for (int box = 0; box < 2; ++box)
        for (const auto& c : corner)
            twoPieces += "\t\t" + std::to_string(c[0] + 200 * box) + " " + std::to_string(c[1]) + " " +
                         std::to_string(c[2]) + "\n";
    twoPieces += "\t}\n\tface 12 {\n";
    const int faces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7}, {1, 5, 6, 2}, {4, 5, 1, 0}, {3, 2, 6, 7}};
    for (int box = 0; box < 2; ++box)
        for (const auto& f : faces) {
            twoPieces += "\t\t4 V(";
            for (int i = 0; i < 4; ++i) twoPieces += std::to_string(f[box ? 3 - i : i] + 8 * box) + (i < 3 ? " " : ")\n");
        }
    twoPieces += "\t}\n}\nEof\n";

    const std::string closed = BoxText(true), open = BoxText(false);
    const std::string* texts[] = {&closed, &open, &twoPieces};
    for (const std::string* text : texts) {
        kit::model::Model m;
        ASSERT_TRUE(kit::model::ParseMqo(reinterpret_cast<const uint8_t*>(text->data()), text->size(), m.data));
        kit::model::PrepareModel(m);
        ASSERT_EQ(m.data.meshes.size(), 1u);
        const kit::model::Mesh& mesh = m.data.meshes[0];
        if (text == &open) {
            EXPECT_TRUE(m.outward[0].empty());
            continue;
        }
        ASSERT_EQ(m.outward[0].size(), mesh.triangleMaterial.size());
        for (size_t t = 0; t < mesh.triangleMaterial.size(); ++t) {
            double p[3][3];
            for (int c = 0; c < 3; ++c)
                for (int i = 0; i < 3; ++i) p[c][i] = mesh.position[3 * mesh.triangles[3 * t + c] + i];
            double a[3], b[3];
            for (int i = 0; i < 3; ++i) a[i] = p[1][i] - p[0][i], b[i] = p[2][i] - p[0][i];
            double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
            // From the centre of the face's own box (x = 0 or 200) through the face is outwards.
            double centreX = p[0][0] > 100 ? 200 : 0;
            double out = n[0] * (p[0][0] + p[1][0] + p[2][0] - 3 * centreX) + n[1] * (p[0][1] + p[1][1] + p[2][1]) +
                         n[2] * (p[0][2] + p[1][2] + p[2][2]);
            EXPECT_GT(out * m.outward[0][t], 0) << t;
        }
    }
}
