// The shield renderer: pictures of the posed model handed to the drawing as the newest image and a ring of ten
// older ones, the animation clock in 1/600 s looping with the model's set, and the renderer's lifetime.
#include "tests/player/strike_test_support.h"

#include "kit/kit_test.h"
#include "tests/support/harness.h"

#include <set>
#include <vector>

namespace {

using playertest::StrikeTest;

class ShieldRendererTest : public StrikeTest {
protected:
    void SetUp() override
    {
        StrikeTest::SetUp();
        Begin(0);
    }

    static bool Live(ImageHandle image)
    {
        int w = 0, h = 0;
        return image > 0 && KitGetImageSize(image, &w, &h) == 0;
    }

    // The newest picture as the drawing shows it (mirrored), as canvas pixels.
    static std::vector<uint32_t> Shown()
    {
        ReadyShieldPicture(gShieldImages.newest[0]);
        KitClearScreen();
        KitSetDrawBlendMode(BlendModeNone, 0);
        KitDrawRotatedImageAt(400, 300, 120, 120, 1.0, 0.0, gShieldImages.newest[0], 0, 1);
        const uint32_t* canvas = KitTestGetCanvas();
        return std::vector<uint32_t>(canvas, canvas + 800 * 600);
    }
};

TEST_F(ShieldRendererTest, EachRenderAddsTheNewestAndTheRingDropsItsOldest)
{
    ASSERT_GT(gShieldRenderer.model, 0) << "the stage start loads the character's model";
    std::vector<ImageHandle> made;
    for (int i = 0; i < 12; ++i) {
        ASSERT_EQ(RenderShieldModel(0, 0.0, 0.0, 0.0), 0);
        made.push_back(gShieldImages.newest[0]);
    }
    // Newest first: the ring holds the ten renders before the newest.
    EXPECT_EQ(gShieldImages.newest[0], made[11]);
    for (int k = 0; k < 10; ++k) EXPECT_EQ(gShieldImages.ring[k], made[size_t(10 - k)]) << k;
    std::set<ImageHandle> shown(gShieldImages.ring, gShieldImages.ring + 10);
    shown.insert(gShieldImages.newest[0]);
    EXPECT_EQ(shown.size(), 11u) << "eleven different pictures";
    for (ImageHandle image : shown) EXPECT_TRUE(Live(image));
    // The first render's picture fell off the ring: it is gone, or drawn over as a later picture.
    EXPECT_TRUE(!Live(made[0]) || shown.count(made[0]) == 1);

    // A jump leaves one picture as both the newest and ring entry 0; when it falls off the ring it is deleted,
    // so the entry still holding it shows nothing, and the newest is a new picture.
    const ImageHandle shared = gShieldImages.newest[0];
    gShieldImages.ring[0] = shared;
    for (int i = 0; i < 9; ++i) RenderShieldModel(0, 0.0, 0.0, 0.0);
    EXPECT_EQ(gShieldImages.ring[8], shared);
    EXPECT_EQ(gShieldImages.ring[9], shared);
    EXPECT_TRUE(Live(shared));
    RenderShieldModel(0, 0.0, 0.0, 0.0);
    EXPECT_EQ(gShieldImages.ring[9], shared);
    EXPECT_FALSE(Live(shared));
    EXPECT_NE(gShieldImages.newest[0], shared);
    EXPECT_TRUE(Live(gShieldImages.newest[0]));
}

TEST_F(ShieldRendererTest, TheClockCountsSixHundredthsAndTheModelsSetLoops)
{
    // The stand-in model's set runs 60 keys at 60 a second: one second, 600 units.
    gShieldRenderer.clock = 0;
    RenderShieldModel(0, 0.0, 0.0, 0.0);
    const auto rest = Shown();
    RenderShieldModel(300, 0.0, 0.0, 0.0);
    EXPECT_EQ(gShieldRenderer.clock, 300);
    EXPECT_NE(Shown(), rest) << "half way the upper part has swayed";
    RenderShieldModel(300, 0.0, 0.0, 0.0);
    EXPECT_EQ(Shown(), rest) << "a whole period on";
    RenderShieldModel(0, 0.0, 0.0, 0.0);
    EXPECT_EQ(Shown(), rest) << "the same inputs, the same pixels";
    EXPECT_TRUE(vqtest::MatchesGoldenFrame("player", "shield_render_rest"));
}

TEST_F(ShieldRendererTest, PicturesTakenWhileNothingShowsThemShowTheirOwnPosesLater)
{
    // The device camera of the renderer, at a clock and a roll.
    auto camera = [](int64_t clock, double roll) { return playertest::ShieldCamera(0.0, 0.0, roll, double(clock) / 600.0); };
    auto pixels = [](ImageHandle image) {
        KitClearScreen();
        KitSetDrawBlendMode(BlendModeNone, 0);
        KitDrawImage(0, 0, image, 0);
        const uint32_t* canvas = KitTestGetCanvas();
        std::vector<uint32_t> out;
        for (int y = 0; y < 240; ++y) out.insert(out.end(), canvas + y * 800, canvas + y * 800 + 240);
        return out;
    };
    // Twelve pictures, each a tenth of the set and a tenth of a turn on, drawn without a glow (every draw of
    // them adds nothing); the oldest ring pictures are drawn over by newer ones on the way.
    gShieldRenderer.clock = 0;
    gShieldGlow[0] = 0;
    for (int i = 1; i <= 12; ++i) {
        RenderShieldModel(60, 0.0, 0.0, 0.1 * i);
        DrawPlayerShield(0.0, 0.0);
    }
    // The glow comes: the after-images show render 11 - k in ring entry k, each at its own clock and roll.
    DrawShieldAfterimages(1.0, 20, 0.0, 0.0);
    const ImageHandle reference = KitCreateImage(240, 240);
    for (int k = 0; k < 10; ++k) {
        const int i = 11 - k;
        const KitDeviceRender r = camera(60 * i, 0.1 * i);
        ASSERT_EQ(KitRenderModelLikeDevice(gShieldRenderer.model, reference, &r), 0);
        EXPECT_TRUE(pixels(gShieldImages.ring[k]) == pixels(reference)) << "ring entry " << k;
    }
    KitDeleteHandle(reference);
}

TEST_F(ShieldRendererTest, TheRendererComesAndGoesWholeAndShowsNothingWithoutItsModel)
{
    RenderShieldModel(0, 0.0, 0.0, 0.0);
    RenderShieldModel(0, 0.0, 0.0, 0.0);
    const ImageHandle newest = gShieldImages.newest[0], older = gShieldImages.ring[0];
    const ModelHandle model = gShieldRenderer.model;
    ShutdownShieldRenderer();
    EXPECT_FALSE(Live(newest));
    EXPECT_FALSE(Live(older));
    EXPECT_EQ(gShieldImages.newest[0], 0);
    for (ImageHandle image : gShieldImages.ring) EXPECT_EQ(image, 0);
    for (ModelHandle m : gEquipmentModels) EXPECT_EQ(m, -1);
    EXPECT_EQ(KitDeleteModel(model), -1) << "already released";
    ShutdownShieldRenderer(); // a second shutdown finds nothing to release

    // Without a model no pictures are made and the drawing has nothing to show.
    EXPECT_LT(RenderShieldModel(10, 0.0, 0.0, 0.0), 0);
    EXPECT_EQ(gShieldImages.newest[0], 0);

    // Started twice without a shutdown, the first renderer is released, not leaked.
    InitShieldRenderer(1);
    const ModelHandle first = gShieldRenderer.model;
    ASSERT_GT(first, 0);
    InitShieldRenderer(2);
    EXPECT_GT(gShieldRenderer.model, 0);
    EXPECT_EQ(KitDeleteModel(first), -1);
    for (ModelHandle m : gEquipmentModels) EXPECT_GT(m, 0) << "the equipment models load with the renderer";
}

} // namespace
