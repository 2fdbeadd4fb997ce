// The fight on screen: a held trigger puts rounds and their tracers on the canvas, and a lost fight runs
// its defeat to the title. Each frame is also written as a PNG beside the test output to be looked at.
#include "tests/player/player_test_support.h"

#include "tests/support/harness.h"

#include <cstdlib>
#include <string>

namespace {

using playertest::PlayerTest;

class FightFramesTest : public PlayerTest {
protected:
    static int PixelsThatDiffer(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        int n = 0;
        for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
        return n;
    }

    static std::vector<uint32_t> Canvas()
    {
        const uint32_t* p = KitTestGetCanvas();
        return std::vector<uint32_t>(p, p + 800 * 600);
    }

    static void Save(const char* name)
    {
        KitTestSaveCanvasPng((vqtest::OutputPath("player") + "/" + name).c_str());
    }
};

TEST_F(FightFramesTest, HeldFireDrawsRoundsAndTracers)
{
    BeginWith(1); // Lion
    gMainShotChoice[1] = 0; // weapon 20: a round every 5 frames, 30 to a magazine
    ConfigureGuns();
    LoadWeaponImages(0);
    for (int f = 0; f < 24; ++f) Frame(700, 150, playertest::kLeftButton);
    int flying = 0;
    for (const PlayerShot& shot : gPlayerShots) flying += shot.active != 0;
    EXPECT_GE(flying, 4) << "a round every 5 frames";
    EXPECT_LT(gGunRounds[1], 30);
    Save("held_fire.png");

    // The same frame drawn again without the rounds and ribbons: the rounds are what differs.
    const std::vector<uint32_t> withShots = Canvas();
    for (PlayerShot& shot : gPlayerShots) shot.active = 0;
    ResetShotRibbons();
    KitClearScreen();
    DrawInGameFrame(TruncToInt(gCameraCenterX - 400.0), TruncToInt(gCameraCenterY - 300.0), 0);
    EXPECT_GT(PixelsThatDiffer(withShots, Canvas()), 50);
}

TEST_F(FightFramesTest, ALostFightEndsAtTheTitle)
{
    BeginWith(0);
    gShieldRecovery = 300;
    gLife = 50;
    DamagePlayerLife(AttackTypeMelee, gPlayer.worldX, gPlayer.worldY);
    ASSERT_EQ(gDefeatTimer, 1);
    int frames = 0;
    for (; frames < 400 && gSceneId == SceneInGame; ++frames) {
        Frame(600, 300);
        if (gDefeatTimer == 80) Save("defeat_80.png");
    }
    EXPECT_NE(gSceneId, SceneInGame);
    EXPECT_LT(frames, 330) << "the fade from frame 281 passes 120 within a few dozen frames";
}

} // namespace
