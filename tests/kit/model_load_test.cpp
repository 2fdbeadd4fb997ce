// Model loading: Metasequoia and X-file fixtures, malformed files, texture look-up and the handle rules.
#include "kit/kit.h"
#include "kit/model/model.h"
#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using KitModelLoad = vqtest::HeadlessTest;
namespace fs = std::filesystem;

// Resolves a fixture name to its path under the test data's model folder.
std::string ModelData(const std::string& name)
{
    return vqtest::DataPath("model/" + name);
}

// Writes the text under the test output's model_load folder, creating any parent folders, and
// returns the full path. Binary mode keeps newlines and NUL bytes as given. The stream is a
// temporary, so it is closed and flushed at the end of the statement, before the path is returned.
std::string WriteFile(const std::string& relative, const std::string& text)
{
    fs::path path = fs::path(vqtest::OutputPath("model_load")) / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

// A mesh stores one material index per triangle, so the number of those indices is its triangle
// count.
size_t TriangleCount(const kit::model::Mesh& mesh)
{
    return mesh.triangleMaterial.size();
}

TEST_F(KitModelLoad, FixturesLoadWithTheirMeshesInFileOrder)
{
    struct Case {
        const char* file;
        std::vector<size_t> triangles; // per mesh
        std::vector<bool> visible;
        bool textured;
    };
    // Each case lists per-mesh triangle counts and visibility in the order the file declares its
    // meshes, plus whether any material ended up with a texture.
    const Case cases[] = {
        {"cube.mqo", {12}, {true}, true},
        {"pair.mqo", {2, 2}, {true, true}, false},
        // The two-vertex face of the gem is a line and is dropped; "hidden" keeps its place as mesh 2.
        {"standin.mqo", {8, 12, 1}, {true, true, false}, false},
        {"bend.x", {4}, {true}, false}, // its texture file does not exist: the colour stays
    };
    for (const Case& c : cases) {
        // Tags every failure in this iteration with the fixture's name.
        SCOPED_TRACE(c.file);
        ModelHandle h = KitLoadModel(ModelData(c.file).c_str());
        ASSERT_GT(h, 0);
        const kit::model::Model* m = kit::model::GetModel(h);
        ASSERT_NE(m, nullptr);
        // This is an assert rather than an expect so the loop below never indexes past the end of
        // meshes.
        ASSERT_EQ(m->data.meshes.size(), c.triangles.size());
        for (size_t i = 0; i < c.triangles.size(); ++i) {
            EXPECT_EQ(TriangleCount(m->data.meshes[i]), c.triangles[i]) << "mesh " << i;
            EXPECT_EQ(m->data.meshes[i].visible, c.visible[i]) << "mesh " << i;
        }
        bool textured = false;
        // The flag is true when at least one material holds a loaded texture. A texture name alone
        // does not count.
        for (const auto& mat : m->data.materials) textured = textured || mat.texture != nullptr;
        EXPECT_EQ(textured, c.textured);
        // Each case frees its own handle, so later cases start with no models left over.
        EXPECT_EQ(KitDeleteModel(h), 0);
    }
}

TEST_F(KitModelLoad, MetasequoiaValuesAreReadAsWritten)
{
    ModelHandle h = KitLoadModel(ModelData("standin.mqo").c_str());
    ASSERT_GT(h, 0);
    const kit::model::ModelData& d = kit::model::GetModel(h)->data;
    // The expected values are the ones written in the fixture's first material.
    ASSERT_EQ(d.materials.size(), 3u);
    EXPECT_FLOAT_EQ(d.materials[0].g, 0.9f);
    EXPECT_FLOAT_EQ(d.materials[0].a, 0.8f);
    EXPECT_FLOAT_EQ(d.materials[0].diffuse, 0.7f);
    EXPECT_FLOAT_EQ(d.materials[0].emissive, 0.1f);
    // The gem is flat-shaded: every corner of a face carries that face's normal.
    const kit::model::Mesh& gem = d.meshes[0];
    // triangles is a flat index list with three entries per triangle, and normal holds three
    // floats per vertex. For triangle t, corner k therefore has its normal at 3 * triangles[3 * t
    // + k].
    for (size_t t = 0; t < TriangleCount(gem); ++t) {
        const float* n0 = &gem.normal[3 * gem.triangles[3 * t]];
        const float* n1 = &gem.normal[3 * gem.triangles[3 * t + 1]];
        EXPECT_FLOAT_EQ(n0[0], n1[0]);
        EXPECT_FLOAT_EQ(n0[1], n1[1]);
        EXPECT_FLOAT_EQ(n0[2], n1[2]);
    }
    // The plinth's right angles are sharper than its 30-degree facet: each cube corner splits in three.
    EXPECT_EQ(d.meshes[1].VertexCount(), 24u);
    KitDeleteModel(h);
}

TEST_F(KitModelLoad, MalformedFilesReturnMinusOne)
{
    // These pieces build otherwise well-formed files. tri declares exactly three vertices, so only
    // indices 0, 1 and 2 are valid and a single material makes only M(0) valid.
    const std::string head = "Metasequoia Document\nFormat Text Ver 1.0\n";
    const std::string mat = "Material 1 {\n\t\"m\" col(1 1 1 1)\n}\n";
    auto object = [](const std::string& vertices, const std::string& faces) {
        return "Object \"o\" {\n" + vertices + faces + "}\n";
    };
    const std::string tri = "\tvertex 3 {\n\t\t0 0 0\n\t\t1 0 0\n\t\t0 1 0\n\t}\n";
    const std::string xHead = "xof 0303txt 0032\n";
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not_a_model", "hello\n"},
        {"no_format_line", "Metasequoia Document\nObject \"o\" {\n}\nEof\n"},
        {"compressed_format", "Metasequoia Document\nFormat Text Ver 1.0 Compress\nEof\n"},
        {"cut_short_without_eof", head + mat + object(tri, "\tface 1 {\n\t\t3 V(0 1 2) M(0)\n\t}\n")},
        {"vertex_count_beyond_data", head + object("\tvertex 900 {\n\t\t0 0 0\n\t}\n", "") + "Eof\n"},
        {"vertex_count_short", head + object("\tvertex 2 {\n\t\t0 0 0\n\t\t1 0 0\n\t\t0 1 0\n\t}\n", "") + "Eof\n"},
        {"face_index_out_of_range", head + mat + object(tri, "\tface 1 {\n\t\t3 V(0 1 3) M(0)\n\t}\n") + "Eof\n"},
        {"face_index_negative", head + mat + object(tri, "\tface 1 {\n\t\t3 V(0 -1 2) M(0)\n\t}\n") + "Eof\n"},
        {"face_count_beyond_data", head + mat + object(tri, "\tface 5 {\n\t\t3 V(0 1 2) M(0)\n\t}\n") + "Eof\n"},
        {"material_index_out_of_range", head + mat + object(tri, "\tface 1 {\n\t\t3 V(0 1 2) M(1)\n\t}\n") + "Eof\n"},
        {"material_count_mismatch", head + "Material 2 {\n\t\"m\" col(1 1 1 1)\n}\nEof\n"},
        {"uv_count_mismatch", head + mat + object(tri, "\tface 1 {\n\t\t3 V(0 1 2) M(0) UV(0 0 1 0)\n\t}\n") + "Eof\n"},
        {"vertex_list_of_wrong_length", head + mat + object(tri, "\tface 1 {\n\t\t3 V(0 1) M(0)\n\t}\n") + "Eof\n"},
        {"number_not_a_number", head + object("\tvertex 1 {\n\t\t0 nan 0\n\t}\n", "") + "Eof\n"},
        {"unterminated_string", head + "Object \"o {\n}\nEof\n"},
        {"unclosed_unknown_chunk", head + "Scene {\n\tpos 0 0 0\n"},
        {"x_binary_form", "xof 0303bin 0032\n" + std::string(64, '\0')},
        {"x_truncated", xHead + "Frame Root {\n  Mesh m {\n    3;\n    0.0;0.0;0.0;,\n"},
        {"x_skin_names_no_frame",
         xHead + "Frame Root {\n Mesh m {\n 3;\n 0.0;0.0;0.0;,\n 1.0;0.0;0.0;,\n 0.0;1.0;0.0;;\n 1;\n 3;0,1,2;;\n"
                 " SkinWeights {\n \"Nowhere\";\n 1;\n 0;\n 1.0;\n"
                 " 1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;;\n }\n }\n}\n"},
    };
    for (const Case& c : cases) {
        // Each case is written to a file named after the case, so a failure message points at the
        // file that was loaded.
        std::string path = WriteFile(std::string(c.name), c.text);
        EXPECT_EQ(KitLoadModel(path.c_str()), -1) << c.name << " must fail the load";
    }
    // A null path, an empty path and a file that does not exist also fail with -1 instead of a
    // handle.
    EXPECT_EQ(KitLoadModel(nullptr), -1);
    EXPECT_EQ(KitLoadModel(""), -1);
    EXPECT_EQ(KitLoadModel(ModelData("no_such_model.mqo").c_str()), -1);
}

TEST_F(KitModelLoad, UnknownChunksAndAttributesAreSkipped)
{
    // Only the col and tex attributes and the V and M face entries are expected to matter here.
    // Every other chunk and attribute is present to prove it gets skipped.
    std::string text = "Metasequoia Document\nFormat Text Ver 1.0\n"
                       "Thumbnail 2 2 24 rgb raw {\n\t00ff00 00ff00\n\t00ff00 00ff00\n}\n"
                       "IncludeXml \"x.mqx\"\n"
                       "Material 1 {\n\t\"m\" shader(3) vcol(1) col(1 0.5 0 1) newattr(\"a\" 1) tex(\"none.png\")\n}\n"
                       "Object \"o\" {\n\tmirror 1\n\tpatch 3\n\tvertex 3 {\n\t\t0 0 0\n\t\t1 0 0\n\t\t0 1 0\n\t}\n"
                       "\tvertexattr {\n\t\tuid {\n\t\t\t1\n\t\t}\n\t}\n"
                       "\tface 1 {\n\t\t3 V(0 1 2) M(0) UV(0 0 1 0 0 1) COL(1 2 3) UID(9)\n\t}\n}\nEof\n";
    ModelHandle h = KitLoadModel(WriteFile("skipped.mqo", text).c_str());
    ASSERT_GT(h, 0);
    const kit::model::ModelData& d = kit::model::GetModel(h)->data;
    ASSERT_EQ(d.meshes.size(), 1u);
    EXPECT_EQ(TriangleCount(d.meshes[0]), 1u);
    // col(1 0.5 0 1) is read as r g b a, so green is the second value, 0.5.
    EXPECT_FLOAT_EQ(d.materials[0].g, 0.5f);
    // The texture name is kept as written even though no such file exists.
    EXPECT_EQ(d.materials[0].textureName, "none.png");
    KitDeleteModel(h);
}

TEST_F(KitModelLoad, TexturesAreFoundOnlyInTheModelsFolder)
{
    std::ifstream png(ModelData("checker.png"), std::ios::binary);
    std::string pngBytes((std::istreambuf_iterator<char>(png)), std::istreambuf_iterator<char>());
    // up.png sits one folder above the model, so only a parent step in the texture name could
    // reach it.
    WriteFile("tex/up.png", pngBytes);
    WriteFile("tex/inner/checker.png", pngBytes);
    WriteFile("tex/inner/sub/checker.png", pngBytes);
    struct Case {
        const char* tex;
        bool found;
    };
    const Case cases[] = {
        {"checker.png", true},
        {"sub\\checker.png", true},
        {"..\\up.png", false},             // a parent step is cut to the bare name, which inner/ lacks
        {"../../tex/up.png", false},
        {"C:\\art\\checker.png", true},    // a drive path becomes the name in the model's folder
        {"\\checker.png", true},
        {"missing.png", false},
    };
    for (const Case& c : cases) {
        std::string text = "Metasequoia Document\nFormat Text Ver 1.0\nMaterial 1 {\n\t\"m\" col(1 1 1 1) tex(\"" +
                           std::string(c.tex) + "\")\n}\nEof\n";
        // Every case overwrites the same model file, so the texture is always looked up relative
        // to tex/inner.
        ModelHandle h = KitLoadModel(WriteFile("tex/inner/m.mqo", text).c_str());
        ASSERT_GT(h, 0) << c.tex;
        EXPECT_EQ(kit::model::GetModel(h)->data.materials[0].texture != nullptr, c.found) << c.tex;
        KitDeleteModel(h);
    }
}

TEST_F(KitModelLoad, BadHandlesAndValuesAreRefused)
{
    ModelHandle h = KitLoadModel(ModelData("pair.mqo").c_str());
    ASSERT_GT(h, 0);
    ImageHandle image = KitCreateImage(4, 4);
    // Besides 0 and negative values, a live image handle is refused by every model call, so
    // handles of another kind are told apart.
    for (ModelHandle bad : {0, -1, -2, image}) {
        EXPECT_EQ(KitDrawModel(bad), -1) << bad;
        EXPECT_EQ(KitSetModelScale(bad, 1, 1, 1), -1) << bad;
        EXPECT_EQ(KitSetModelOpacity(bad, 1), -1) << bad;
        EXPECT_EQ(KitSetMeshRate(bad, 0, 1), -1) << bad;
        EXPECT_EQ(KitDeleteModel(bad), -1) << bad;
    }
    // pair.mqo has two meshes and two materials, so index 2 and index -1 are both out of range.
    EXPECT_EQ(KitSetMeshRate(h, 2, 1), -1) << "pair has meshes 0 and 1";
    EXPECT_EQ(KitSetMeshRate(h, -1, 1), -1);
    EXPECT_EQ(KitSetMaterialBlendMode(h, 2, BlendModeAdd, 255), -1) << "pair has materials 0 and 1";
    EXPECT_EQ(KitSetMaterialBlendMode(h, 0, 7, 255), -1) << "7 is no blend mode";
    // Out-of-range blend parameters are clamped, which is why this call returns 0 while a bad
    // blend mode or bad index returns -1.
    EXPECT_EQ(KitSetMaterialBlendMode(h, 1, BlendModeAdd, 900), 0) << "the parameter is clamped, not refused";
    EXPECT_EQ(KitAttachAnimation(h, 0), -1) << "a Metasequoia model has no animation";
    EXPECT_EQ(KitSetModelAnimationTime(h, 0, 1.0), -1) << "nothing attached";
    // Non-finite positions, rotations and projection values are refused, as are a zero or negative
    // projection size.
    EXPECT_EQ(KitSetModelPosition(h, NAN, 0, 0), -1);
    EXPECT_EQ(KitSetModelRotation(h, 0, INFINITY, 0), -1);
    EXPECT_EQ(KitSetPerspective(0.0), -1);
    EXPECT_EQ(KitSetOrthographic(-1.2), -1);

    EXPECT_EQ(KitDeleteModel(h), 0);
    // A handle stops working after its delete. Deleting it again and drawing with it both return
    // -1.
    EXPECT_EQ(KitDeleteModel(h), -1) << "a second delete is harmless";
    EXPECT_EQ(KitDrawModel(h), -1) << "a stale handle draws nothing";
    ModelHandle again = KitLoadModel(ModelData("pair.mqo").c_str());
    // Loading again may reuse the freed slot, but the generation part of the handle changes, so
    // the new handle differs from the old one and the old one stays refused.
    EXPECT_NE(again, h) << "a reused slot gets a new generation";
    EXPECT_EQ(KitSetModelScale(h, 1, 1, 1), -1);
    KitDeleteModel(again);
}

} // namespace
