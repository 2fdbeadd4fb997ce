// Skinned X-file models: frames, skin weights and an animation set that bends the upper bone.
//
// bend.x: a strip from y = 0 to y = 20 on two bones. "Lower" holds the bottom row, "Upper" (its joint at
// y = 10) the top row, and the middle row is shared half and half. The set "Bend" turns "Upper" a quarter
// turn about z between keys 0 and 100.
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "kit/model/model.h"
#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>

namespace {

using KitModelSkin = vqtest::HeadlessTest;
using Point = std::array<double, 3>;

// Posed positions of the mesh's vertices, keyed by their bind positions (the import may split or reorder).
std::map<Point, Point> Pose(kit::model::Model& m, int animation, double time)
{
    kit::model::PoseNodes(m, animation, time);
    const kit::model::Mesh& mesh = m.data.meshes[0];
    kit::model::PoseMesh(m, mesh);
    std::map<Point, Point> out;
    for (size_t v = 0; v < mesh.VertexCount(); ++v)
        out[{mesh.position[3 * v], mesh.position[3 * v + 1], mesh.position[3 * v + 2]}] = {
            m.posed[3 * v], m.posed[3 * v + 1], m.posed[3 * v + 2]};
    return out;
}

void ExpectNear(const Point& a, const Point& b, const char* what)
{
    EXPECT_NEAR(a[0], b[0], 1e-4) << what;
    EXPECT_NEAR(a[1], b[1], 1e-4) << what;
    EXPECT_NEAR(a[2], b[2], 1e-4) << what;
}

TEST_F(KitModelSkin, ABoneRotationMovesTheVerticesItHolds)
{
    ModelHandle h = KitLoadModel(vqtest::DataPath("model/bend.x").c_str());
    ASSERT_GT(h, 0);
    kit::model::Model& m = *kit::model::GetModel(h);
    ASSERT_EQ(m.data.bones.size(), 2u);
    ASSERT_EQ(m.data.animations.size(), 1u);
    EXPECT_DOUBLE_EQ(m.data.animations[0].duration, 100.0);

    // The bind pose and key 0 leave every vertex where the file put it.
    for (int animation : {-1, 0}) {
        for (auto& [bind, posed] : Pose(m, animation, 0)) ExpectNear(posed, bind, "rest");
    }

    auto bent = Pose(m, 0, 100);
    ASSERT_EQ(bent.size(), 6u);
    ExpectNear(bent[{-1, 0, 0}], {-1, 0, 0}, "held by the lower bone alone: stays");
    ExpectNear(bent[{1, 0, 0}], {1, 0, 0}, "held by the lower bone alone: stays");
    // Held by the upper bone alone: turned a quarter about the joint at (0, 10), (x, y) -> (y, -x).
    ExpectNear(bent[{-1, 20, 0}], {10, 11, 0}, "upper bone");
    ExpectNear(bent[{1, 20, 3}], {10, 9, 3}, "upper bone, off the plane");
    // Shared half and half: midway between staying and turning.
    ExpectNear(bent[{-1, 10, 0}], {-0.5, 10.5, 0}, "shared");
    ExpectNear(bent[{1, 10, 0}], {0.5, 9.5, 0}, "shared");

    // Halfway through the set the upper vertices are on the way round, not at either end.
    auto half = Pose(m, 0, 50);
    Point p = half[{-1, 20, 0}];
    EXPECT_NEAR(std::hypot(p[0], p[1] - 10), std::hypot(-1.0, 10.0), 1e-4) << "a turn keeps the distance to the joint";
    EXPECT_GT(p[0], 0);
    EXPECT_LT(p[0], 10);
    KitDeleteModel(h);
}

TEST_F(KitModelSkin, AnimationTimeChangesTheDrawnFrame)
{
    ModelHandle h = KitLoadModel(vqtest::DataPath("model/bend.x").c_str());
    ASSERT_GT(h, 0);
    EXPECT_EQ(KitAttachAnimation(h, 1), -1) << "the file has one animation set";
    ASSERT_EQ(KitAttachAnimation(h, 0), 0);
    KitSetModelScale(h, 8, 8, 8);
    KitSetModelPosition(h, 400, 250, 0);

    auto frameAt = [&](double time) {
        KitClearScreen();
        kit::ClearModelDepth(&kit::BackBuffer(), 0, 0, kKitScreenWidth, kKitScreenHeight);
        EXPECT_EQ(KitSetModelAnimationTime(h, 0, time), 0);
        EXPECT_EQ(KitDrawModel(h), 0);
        return KitTestHashCanvas();
    };
    uint64_t rest = frameAt(0), bent = frameAt(100);
    EXPECT_NE(rest, bent);
    EXPECT_EQ(frameAt(500), bent) << "times past the set's end hold its last pose";
    EXPECT_EQ(frameAt(-20), rest);
    EXPECT_EQ(KitSetModelAnimationTime(h, 1, 10), -1) << "attachment ids other than 0 are refused";
    KitDeleteModel(h);
}

} // namespace
