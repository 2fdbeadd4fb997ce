// The device-style render of a model into an image: camera and orientation, the fixed-function light,
// culling, depth order, skinning with the file's last animation set, and the loop of its clock.
//
// device.x (written below): one mesh on two bones, every quad a square-ish patch at z 0 unless said.
//   red     x -7..-3, y 0..8        Lower      faces the camera
//   cyan    x -6..-4, y 3..5, z -3  Lower      nearer, over the red, first in the file
//   green   x 3..7,   y 0..8        Upper      faces the camera
//   blue    x 3..7,   y -8..-4      Lower      faces away (counter-clockwise on the screen), emissive blue
//   lit     x -2..2,  y -8..-4      Lower      grey 0.5 with emissive (0.25, 0, 0), normal tilted 60 degrees
// "Rest" holds still; "Turn", the last set, turns Upper half a turn about z at key 30 of 60 (60 a second).
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "kit/model/model.h"
#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using KitDeviceRenderTest = vqtest::HeadlessTest;

std::string Quad(double x1, double y1, double x2, double y2, double z)
{
    // Bottom-left, top-left, top-right, bottom-right: clockwise seen from the camera at -z.
    auto v = [z](double x, double y) {
        return std::to_string(x) + ";" + std::to_string(y) + ";" + std::to_string(z) + ";";
    };
    return v(x1, y1) + "," + v(x1, y2) + "," + v(x2, y2) + "," + v(x2, y1);
}

std::string Material(const char* diffuse, const char* emissive)
{
    return std::string("Material { ") + diffuse + ";1.0;; 1.0; 0.0;0.0;0.0;; " + emissive + ";; }";
}

const std::string& DeviceX()
{
    static const std::string text = [] {
        std::string s = "xof 0303txt 0032\n";
        s += "Frame Root { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }\n";
        s += " Frame Lower { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; } }\n";
        s += " Frame Upper { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; } }\n";
        s += " Mesh Plate {\n  20;\n";
        s += "  " + Quad(-6, 3, -4, 5, -3) + ",\n"; // cyan 0..3
        s += "  " + Quad(-7, 0, -3, 8, 0) + ",\n";  // red 4..7
        s += "  " + Quad(3, 0, 7, 8, 0) + ",\n";    // green 8..11
        s += "  " + Quad(3, -8, 7, -4, 0) + ",\n";  // blue 12..15
        s += "  " + Quad(-2, -8, 2, -4, 0) + ";\n"; // lit 16..19
        s += "  5; 4;0,1,2,3;, 4;4,5,6,7;, 4;8,9,10,11;, 4;15,14,13,12;, 4;16,17,18,19;;\n";
        s += "  MeshNormals { 2; 0.0;0.0;-1.0;, 0.0;0.8660254;-0.5;;\n"
             "   5; 4;0,0,0,0;, 4;0,0,0,0;, 4;0,0,0,0;, 4;0,0,0,0;, 4;1,1,1,1;; }\n";
        s += "  MeshMaterialList { 5; 5; 0,1,2,3,4;;\n   " + Material("0.0;1.0;1.0", "0.0;0.0;0.0") + "\n   " +
             Material("1.0;0.0;0.0", "0.0;0.0;0.0") + "\n   " + Material("0.0;1.0;0.0", "0.0;0.0;0.0") + "\n   " +
             Material("0.0;0.0;0.0", "0.0;0.0;1.0") + "\n   " + Material("0.5;0.5;0.5", "0.25;0.0;0.0") + " }\n";
        std::string lower, lowerW;
        for (int v : {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16, 17, 18, 19}) {
            lower += (lower.empty() ? "" : ",") + std::to_string(v);
            lowerW += (lowerW.empty() ? "" : ",") + std::string("1.0");
        }
        s += "  SkinWeights { \"Lower\"; 16; " + lower + "; " + lowerW + "; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }\n";
        s += "  SkinWeights { \"Upper\"; 4; 8,9,10,11; 1.0,1.0,1.0,1.0; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }\n";
        s += " }\n}\n";
        s += "AnimTicksPerSecond { 60; }\n";
        s += "AnimationSet Rest { Animation { { Upper } AnimationKey { 0; 2; 0;4;1.0,0.0,0.0,0.0;;, "
             "60;4;1.0,0.0,0.0,0.0;;; } } }\n";
        s += "AnimationSet Turn { Animation { { Upper } AnimationKey { 0; 3; 0;4;1.0,0.0,0.0,0.0;;, "
             "30;4;0.0,0.0,0.0,1.0;;, 60;4;1.0,0.0,0.0,0.0;;; } } }\n";
        return s;
    }();
    return text;
}

ModelHandle LoadDeviceModel()
{
    const std::string& x = DeviceX();
    return kit::model::AddModelFromBytes(reinterpret_cast<const uint8_t*>(x.data()), x.size(), "");
}

// The shield renderer's device set-up: eye (0, 0, -515), up (0, -0.1, 0), 4.5 degrees, white light along +z.
KitDeviceRender ShieldView(double seconds = 0.0, double yaw = 0.0)
{
    KitDeviceRender r{};
    r.world[0][0] = std::cos(yaw);
    r.world[0][2] = -std::sin(yaw);
    r.world[1][1] = 1.0;
    r.world[2][0] = std::sin(yaw);
    r.world[2][2] = std::cos(yaw);
    r.world[3][3] = 1.0;
    r.eye[2] = -515.0;
    r.up[1] = -0.1;
    r.fovY = 0.07853982;
    r.nearZ = 1.0;
    r.farZ = 1000.0;
    r.lightDirection[2] = 1.0;
    r.ambient = 0xFFFFFF;
    r.seconds = seconds;
    return r;
}

std::vector<uint32_t> Render(ModelHandle model, const KitDeviceRender& r)
{
    const ImageHandle image = KitCreateImage(240, 240);
    EXPECT_EQ(KitRenderModelLikeDevice(model, image, &r), 0);
    const kit::Image* img = kit::GetImage(image);
    std::vector<uint32_t> out(240 * 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 240; ++x) out[size_t(y * 240 + x)] = img->store->Row(img->y + y)[img->x + x] & 0xFFFFFF;
    KitDeleteHandle(image);
    return out;
}

// Where a model point lands in the image: 120 px from the centre is 515 * tan(2.25 degrees) units; the
// image is upright and mirrored left-right.
uint32_t At(const std::vector<uint32_t>& image, double x, double y)
{
    const double k = 120.0 / (515.0 * std::tan(0.07853982 / 2.0));
    const int col = int(std::floor(120.0 - x * k));
    const int row = int(std::floor(120.0 - y * k));
    return image[size_t(row * 240 + col)];
}

int Channel(uint32_t c, int shift)
{
    return int((c >> shift) & 0xFF);
}

TEST_F(KitDeviceRenderTest, TheModelShowsUprightMirroredLitCulledAndDepthOrdered)
{
    const ModelHandle model = LoadDeviceModel();
    ASSERT_GT(model, 0);
    const auto image = Render(model, ShieldView());

    EXPECT_EQ(At(image, -5, 7), 0xFF0000u) << "red: x < 0 on the image's right, y > 0 at its top";
    EXPECT_EQ(At(image, 5, 7), 0x00FF00u) << "green: x > 0 on the image's left";
    EXPECT_EQ(At(image, -5, 4), 0x00FFFFu) << "the nearer cyan stays over the red drawn after it";
    EXPECT_EQ(At(image, 5, -6), 0u) << "the blue quad faces away and is culled";
    EXPECT_EQ(image[0], 0u) << "cleared to black";
    // Emissive 0.25 + diffuse 0.5 x cos 60 degrees in red, 0.5 x 0.5 in green and blue.
    const uint32_t lit = At(image, 0, -6);
    EXPECT_NEAR(Channel(lit, 16), 128, 1);
    EXPECT_NEAR(Channel(lit, 8), 64, 1);
    EXPECT_NEAR(Channel(lit, 0), 64, 1);
    // The image is red on its right and green on its left: drawn mirrored, the sprite has x to the right.
    int redRight = 0, redLeft = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 240; ++x)
            if (image[size_t(y * 240 + x)] == 0xFF0000u) (x >= 120 ? redRight : redLeft)++;
    EXPECT_GT(redRight, 100);
    EXPECT_EQ(redLeft, 0);

    // Turned half a turn about y, every front becomes a back: only the blue quad shows, on the other side.
    const auto turned = Render(model, ShieldView(0.0, 3.14159265358979));
    EXPECT_EQ(At(turned, -5, -6), 0x0000FFu);
    EXPECT_EQ(At(turned, 5, 7), 0u);
    EXPECT_EQ(At(turned, -5, 7), 0u);

    KitClearScreen();
    const ImageHandle shown = KitCreateImage(240, 240);
    KitDeviceRender r = ShieldView();
    ASSERT_EQ(KitRenderModelLikeDevice(model, shown, &r), 0);
    KitDrawImage(280, 180, shown, 0);
    EXPECT_TRUE(vqtest::MatchesGoldenFrame("model", "device_render_rest"));
}

TEST_F(KitDeviceRenderTest, TheLastSetBendsOnlyItsBonesVerticesAndLoopsAtItsLength)
{
    const ModelHandle model = LoadDeviceModel();
    ASSERT_GT(model, 0);
    const auto rest = Render(model, ShieldView(0.0));
    const auto bent = Render(model, ShieldView(0.5)); // key 30: Upper half a turn about z
    EXPECT_EQ(At(bent, 5, 4), 0u) << "the green quad left its place";
    EXPECT_EQ(At(bent, -5, -4), 0x00FF00u) << "and turned to (-x, -y)";
    EXPECT_EQ(At(bent, -5, 7), 0xFF0000u) << "the red quad on the other bone stays";
    EXPECT_EQ(At(bent, 0, -6), At(rest, 0, -6));

    EXPECT_EQ(Render(model, ShieldView(1.0)), rest) << "one whole period later the picture is the same";
    EXPECT_EQ(Render(model, ShieldView(3.5)), bent) << "the clock runs on; the set loops";
    EXPECT_EQ(Render(model, ShieldView(0.5)), bent) << "the same inputs give the same pixels";
}

TEST_F(KitDeviceRenderTest, BrokenModelsAndHandlesRenderNothing)
{
    const std::string& x = DeviceX();
    const ImageHandle image = KitCreateImage(240, 240);
    const KitDeviceRender r = ShieldView();
    // Cut anywhere, the file loads or fails as a whole; whatever loads renders without harm.
    for (size_t cut = 0; cut < x.size(); cut += 13) {
        const ModelHandle m = kit::model::AddModelFromBytes(reinterpret_cast<const uint8_t*>(x.data()), cut, "");
        if (m > 0) {
            EXPECT_EQ(KitRenderModelLikeDevice(m, image, &r), 0);
            KitDeleteModel(m);
        }
    }
    const std::string garbage = "xof 0303txt 0032\nFrame { Mesh { 99999999; 1;2;3;;";
    EXPECT_LT(kit::model::AddModelFromBytes(reinterpret_cast<const uint8_t*>(garbage.data()), garbage.size(), ""), 0);
    const ModelHandle model = LoadDeviceModel();
    EXPECT_EQ(KitRenderModelLikeDevice(-1, image, &r), -1);
    EXPECT_EQ(KitRenderModelLikeDevice(model, -1, &r), -1);
    EXPECT_EQ(KitRenderModelLikeDevice(model, image, nullptr), -1);
}

} // namespace
