// The kit's own X-file reader: what it keeps of each form the models use, and the faults it refuses.
#include "kit/model/model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using kit::model::ModelData;

// Hands the string's bytes and length to ParseXFile, so the text needs no terminating null and the
// size never counts one.
bool Parse(const std::string& text, ModelData& out)
{
    return kit::model::ParseXFile(reinterpret_cast<const uint8_t*>(text.data()), text.size(), out);
}

// The text-form header that every case starts from; the faults test swaps "txt" for "bin" to show
// the binary form is refused.
const std::string kHead = "xof 0303txt 0032\n";

// Concatenates s n times; n of zero or less gives an empty string. The faults test uses it to
// build 300 nested Frame openings and their 300 closing braces.
std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}
// A Mesh body of three vertices and one face 0,1,2, left without the Mesh's closing brace so that
// cases can append children such as MeshNormals or SkinWeights and then close it.
const std::string kTriangle = "3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,2;;";

TEST(KitXFile, FramesMeshesMaterialsAndKeysAreReadAsWritten)
{
    // Traced values: the quad 0,1,2,3 takes material 1 and the triangle 0,2,1 takes material 0
    // (list "1,0"); uv is position / 2; the rotation key (0,0,0,2) normalises to (0,0,0,1); the
    // matrix key carries scale 2 and translation 4,5,6. The unused template only has to be passed
    // over.
    const std::string text = kHead +
        "template Unused { <3D82AB43-62DA-11cf-AB39-0020AF71E433> DWORD n; }\n"
        "Material Shared { 0.25;0.5;0.75;1.0;; 8.0; 0.0;0.0;0.0;; 0.3;0.6;0.9;; TextureFilename { \"tex\\\\a.png\"; } }\n"
        "Frame Root {\n"
        "  FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 5.0,6.0,7.0,1.0;; }\n"
        "  Frame Arm { FrameTransformMatrix { 0.0,1.0,0.0,0.0, -1.0,0.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,2.0,0.0,1.0;; } }\n"
        "  Mesh Plate {\n"
        "    4; 0.0;0.0;0.0;, 2.0;0.0;0.0;, 2.0;2.0;0.0;, 0.0;2.0;0.0;;\n"
        "    2; 4;0,1,2,3;, 3;0,2,1;;\n"
        "    MeshNormals { 1; 0.0;0.0;-1.0;; 2; 4;0,0,0,0;, 3;0,0,0;; }\n"
        "    MeshTextureCoords { 4; 0.0;0.0;, 1.0;0.0;, 1.0;1.0;, 0.0;1.0;; }\n"
        "    MeshMaterialList { 2; 2; 1,0;; { Shared } Material { 1.0;0.0;0.0;0.5;; 1.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; } }\n"
        "  }\n"
        "}\n"
        "AnimTicksPerSecond { 60; }\n"
        "AnimationSet Wave { Animation { { Arm }\n"
        "  AnimationKey { 0; 2; 0;4;1.0,0.0,0.0,0.0;;, 90;4;0.0,0.0,0.0,2.0;;; }\n"
        "  AnimationKey { 2; 1; 30;3;1.0,2.0,3.0;;; }\n"
        "  AnimationKey { 4; 1; 120;16;2.0,0.0,0.0,0.0, 0.0,2.0,0.0,0.0, 0.0,0.0,2.0,0.0, 4.0,5.0,6.0,1.0;;; } } }\n";
    ModelData d;
    ASSERT_TRUE(Parse(text, d));

    // Frames in order, parents first; the file's row-vector matrices become column-vector ones.
    ASSERT_EQ(d.nodes.size(), 2u);
    EXPECT_EQ(d.nodes[0].name, "Root");
    // Arm is declared inside Root, so its parent is index 0.
    EXPECT_EQ(d.nodes[1].parent, 0);
    // Root's last row 5,6,7 is the translation; in the column-vector layout it becomes column 3,
    // rows 0 to 2.
    EXPECT_EQ(d.nodes[0].local.m[0][3], 5.0);
    EXPECT_EQ(d.nodes[0].local.m[2][3], 7.0);
    EXPECT_EQ(d.nodes[1].local.m[0][1], -1.0) << "x' = -y: the file's second row is the image of y";
    // Arm's first row (0,1,0) sends x to y, so column 0 holds 1 in row 1.
    EXPECT_EQ(d.nodes[1].local.m[1][0], 1.0);

    // One kit mesh per material the faces use, in material order; the quad cut in two.
    ASSERT_EQ(d.meshes.size(), 2u);
    EXPECT_EQ(d.meshes[0].triangleMaterial.size(), 1u) << "the triangle uses material 0";
    EXPECT_EQ(d.meshes[1].triangleMaterial.size(), 2u) << "the quad uses material 1";
    // The mesh sits inside Root, so both split meshes hang on node 0.
    EXPECT_EQ(d.meshes[0].node, 0);
    // The material by reference is the shared one.
    ASSERT_EQ(d.materials.size(), 2u);
    // Entry 0 comes from the reference { Shared }: the list's order decides material indices, not
    // the order of declaration.
    EXPECT_FLOAT_EQ(d.materials[0].r, 0.25f);
    EXPECT_FLOAT_EQ(d.materials[0].b, 0.75f);
    // Emissive is written as 0.3,0.6,0.9, whose mean and middle value are both 0.6, so this check
    // does not tell which one the reader keeps.
    EXPECT_FLOAT_EQ(d.materials[0].emissive, 0.6f);
    // Both the X text and the expected value hold two backslashes, so the name is kept exactly as
    // written, with no escape folding.
    EXPECT_EQ(d.materials[0].textureName, "tex\\\\a.png");
    EXPECT_FLOAT_EQ(d.materials[1].a, 0.5f);
    EXPECT_EQ(d.materials[1].textureName, "");
    // Texture coordinates and normals as written.
    const kit::model::Mesh& quad = d.meshes[1];
    // Loops over VertexCount() rather than 4, because the split mesh's vertex count is not fixed
    // by the file.
    for (size_t v = 0; v < quad.VertexCount(); ++v) {
        EXPECT_EQ(quad.normal[3 * v + 2], -1.0f);
        EXPECT_EQ(quad.uv[2 * v], quad.position[3 * v] / 2.0f);
        EXPECT_EQ(quad.uv[2 * v + 1], quad.position[3 * v + 1] / 2.0f);
    }

    // Keys: rotation (w, x, y, z) normalised and turned from the file's row-vector sense into the kit's (its
    // conjugate), position, and a matrix key split into all three; the set lasts until its last key.
    ASSERT_EQ(d.animations.size(), 1u);
    const kit::model::Animation& a = d.animations[0];
    EXPECT_EQ(a.name, "Wave");
    // 120 is the last key's time in file ticks; the 60 ticks per second do not rescale it.
    EXPECT_EQ(a.duration, 120.0);
    ASSERT_EQ(a.channels.size(), 1u);
    const kit::model::Channel& ch = a.channels[0];
    // Node 1 is Arm, named by the { Arm } reference inside the Animation.
    EXPECT_EQ(ch.node, 1);
    // Three rotations: the two from the rotation key plus the one taken from the matrix key at
    // 120.
    ASSERT_EQ(ch.rotation.size(), 3u);
    EXPECT_EQ(ch.rotation[1].value.w, 0.0);
    // The normalised (0,0,0,1) has w 0; its conjugate flips z to -1.
    EXPECT_EQ(ch.rotation[1].value.z, -1.0);
    EXPECT_EQ(ch.rotation[1].time, 90.0);
    ASSERT_EQ(ch.position.size(), 2u);
    // Index 0 is the position key (1,2,3) at 30; index 1 is the matrix key's translation row
    // 4,5,6.
    EXPECT_EQ(ch.position[0].value.y, 2.0);
    EXPECT_EQ(ch.position[1].value.z, 6.0);
    ASSERT_EQ(ch.scaling.size(), 1u);
    // The matrix key's diagonal 2 becomes the scale.
    EXPECT_EQ(ch.scaling[0].value.x, 2.0);
}

TEST(KitXFile, FacesWithoutNormalsGetTheMeanOfTheirFacesAtEachPoint)
{
    // Two triangles folded along the y axis: the shared edge's points lean halfway between them.
    const std::string text = kHead + "Mesh { 4; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;, 0.0;0.0;1.0;;\n"
                                     "2; 3;0,1,2;, 3;0,3,1;; }\n";
    ModelData d;
    ASSERT_TRUE(Parse(text, d));
    ASSERT_EQ(d.meshes.size(), 1u);
    const kit::model::Mesh& m = d.meshes[0];
    // Vertices 0 and 1 lie on the fold and touch both faces; vertices 2 and 3 touch one face only,
    // so only their unit length is checked.
    for (size_t v = 0; v < m.VertexCount(); ++v) {
        const float* p = &m.position[3 * v];
        const float* n = &m.normal[3 * v];
        EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0, 1e-6);
        if (p[0] == 0.0f && p[2] == 0.0f) { // on the fold
            EXPECT_NEAR(n[0], n[2], 1e-6) << "halfway between the two faces' normals";
            // The two face normals lie along x and along z, so their normalised mean has two equal
            // components of size sqrt(0.5).
            EXPECT_NEAR(std::fabs(n[0]), std::sqrt(0.5), 1e-6);
        }
    }
}

TEST(KitXFile, FaultsFailTheWholeLoad)
{
    const std::string mesh = "Mesh { " + kTriangle;
    // Traced faults: 4000000000 vertices with one written; index 3 among three vertices; a
    // three-index face given a four-index normal face; two uv pairs for three vertices; index 1
    // into one material; three indices for two faces; skin vertex 3 of three; 1e999, which
    // overflows to infinity; key type 7; a rotation key with 3 values; a quaternion of all zeros
    // that cannot be normalised.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"binary form", "xof 0303bin 0032\n" + std::string(40, '\0')},
        {"cut short", kHead + "Frame A { " + mesh},
        {"vertex count beyond the data", kHead + "Mesh { 4000000000; 0.0;0.0;0.0;; 1; 3;0,0,0;; }"},
        {"face index out of range", kHead + "Mesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,3;; }"},
        {"normal index out of range", kHead + mesh + " MeshNormals { 1; 0.0;0.0;1.0;; 1; 3;0,0,1;; } }"},
        {"normal faces of another shape", kHead + mesh + " MeshNormals { 1; 0.0;0.0;1.0;; 1; 4;0,0,0,0;; } }"},
        {"texture coordinates short", kHead + mesh + " MeshTextureCoords { 2; 0.0;0.0;, 1.0;0.0;; } }"},
        {"material index out of range",
         kHead + mesh + " MeshMaterialList { 1; 1; 1;; Material { 1.0;1.0;1.0;1.0;; 1.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; } } }"},
        {"material indices not one per face", kHead + "Mesh { 3; 0.0;0.0;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 2; "
                                                      "3;0,1,2;, 3;0,2,1;; MeshMaterialList { 1; 3; 0,0,0;; "
                                                      "Material { 1.0;1.0;1.0;1.0;; 1.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; } } }"},
        {"material reference to nothing", kHead + mesh + " MeshMaterialList { 1; 1; 0;; { Nowhere } } }"},
        {"skin names no frame", kHead + mesh +
                                    " SkinWeights { \"Nowhere\"; 1; 0; 1.0; 1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,"
                                    "1.0,0.0,0.0,0.0,0.0,1.0;; } }"},
        {"skin vertex out of range", kHead + "Frame B { " + mesh +
                                         " SkinWeights { \"B\"; 1; 3; 1.0; 1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,"
                                         "1.0,0.0,0.0,0.0,0.0,1.0;; } } }"},
        {"a value that is not a number", kHead + "Mesh { 3; 0.0;nan;0.0;, 1.0;0.0;0.0;, 0.0;1.0;0.0;; 1; 3;0,1,2;; }"},
        {"an infinite matrix", kHead + "Frame A { FrameTransformMatrix { 1e999,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; } }"},
        {"unknown key type", kHead + "AnimationSet S { Animation { AnimationKey { 7; 1; 0;3;0.0,0.0,0.0;;; } } }"},
        {"key of the wrong size", kHead + "AnimationSet S { Animation { AnimationKey { 0; 1; 0;3;0.0,0.0,0.0;;; } } }"},
        {"a zero rotation", kHead + "Frame A { " + mesh + " } } AnimationSet S { Animation { { A } "
                                                          "AnimationKey { 0; 1; 0;4;0.0,0.0,0.0,0.0;;; } } }"},
        {"frames nested past any model", kHead + Repeat("Frame F{", 300) + Repeat("}", 300)},
    };
    for (const auto& c : cases) {
        ModelData d;
        // Without this entry, an untouched output would pass as well as a cleared one; the check
        // needs the parser to empty what it was given.
        d.meshes.resize(1); // a failure must leave nothing behind
        EXPECT_FALSE(Parse(c.text, d)) << c.name;
        EXPECT_TRUE(d.meshes.empty() && d.materials.empty() && d.nodes.empty()) << c.name;
    }
}

TEST(KitXFile, AnEmptyUnknownObjectInAMaterialListIsSkipped)
{
    // 86 bytes that once took the game down while a stage loaded its models.
    const std::string text = kHead + "Mesh{3;0;0;0;,1;0;0;,0;1;0;;1;3;0,1,2;;MeshMaterialList{1;1;0;;Foo{}}}";
    ModelData d;
    // Foo{} is passed over, but the list's single index 0 then names a material the list never
    // holds.
    EXPECT_FALSE(Parse(text, d)) << "the list names material 0 but holds none";
    const std::string fixed = kHead + "Mesh{3;0;0;0;,1;0;0;,0;1;0;;1;3;0,1,2;;MeshMaterialList{1;1;0;;Foo{}"
                                      "Material{1;1;1;1;;1;0;0;0;;0;0;0;;}}}";
    // The same ModelData is reused after the failed parse, so a mesh count of 1 shows the earlier
    // failure left nothing behind.
    ASSERT_TRUE(Parse(fixed, d));
    EXPECT_EQ(d.meshes.size(), 1u);
}

} // namespace
