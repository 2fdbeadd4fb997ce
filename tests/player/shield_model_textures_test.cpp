// The shield model names its textures under a folder of their own ("TD/porigon/BLUE_TEX.bmp"); the renderer
// finds them by their last name part beside the model in "RES\TD\".
#include "kit/kit.h"
#include "kit/model/model.h"
#include "player/player_local.h"
#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Each test runs in a fresh output folder with an empty RES/TD inside it. The current directory is
// moved there, so the renderer's relative paths land in this folder.
class ShieldModelTexturesTest : public vqtest::HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        previous_ = fs::current_path();
        dir_ = vqtest::OutputPath("shield_model_textures");
        fs::remove_all(dir_);
        fs::create_directories(fs::path(dir_) / "RES" / "TD");
        fs::current_path(dir_);
    }

    void TearDown() override
    {
        // The renderer is shut down before the old directory comes back, so its model and pictures
        // are released while this folder is still current.
        ShutdownShieldRenderer();
        fs::current_path(previous_);
        HeadlessTest::TearDown();
    }

    static void Put(const char* fixture, const char* asset)
    {
        fs::copy_file(vqtest::DataPath(fixture), fs::path("RES") / "TD" / asset, fs::copy_options::overwrite_existing);
    }

    fs::path previous_;
    std::string dir_;
};

TEST_F(ShieldModelTexturesTest, TexturesNamedUnderTheirOwnFolderAreFoundBesideTheModel)
{
    Put("model/porigon_shield.x", "seb");
    // Both textures sit directly in RES/TD, with no porigon folder, so they load only when the
    // lookup goes by the last name part.
    Put("model/checker.png", "BLUE_TEX.bmp");
    Put("model/checker.png", "EYE.bmp");
    InitShieldRenderer(0);
    ASSERT_GT(gShieldRenderer.model, 0);
    const kit::model::Model* m = kit::model::GetModel(gShieldRenderer.model);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->data.materials.size(), 2u);
    // One name uses forward slashes and one uses backslashes. Each must come down to its last
    // part, while textureName keeps the name as written.
    const char* names[] = {"TD/porigon/BLUE_TEX.bmp", "TD\\porigon\\EYE.bmp"};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(m->data.materials[i].textureName, names[i]) << "the name as the file writes it";
        ASSERT_NE(m->data.materials[i].texture, nullptr) << names[i];
        EXPECT_EQ(m->data.materials[i].texture->w, 16) << names[i];
    }
}

} // namespace
