// Coins and sparkles: what a drop makes, the bonus counter and the bonus coin's level, the two ways of
// collecting (the touch near the screen centre and the flight to the player or the shield's grab point),
// the drawn sizes, and the draw pass's part in the pickups.
#include "tests/fx/fx_test_support.h"
#include "tests/support/draw_records.h"

#include <cmath>
#include <vector>

namespace {

using fxtest::EffectTest;

class CoinTest : public EffectTest {
protected:
    void SetUp() override
    {
        EffectTest::SetUp();
        gCoinBonusCounter = 0;
        gMagic = 0;
        gMagicMax = 1000;
        gShieldRecovery = 0;
        gShield = 0;
        gShieldMax = 100;
        for (uint8_t& perk : gGaugePerks) perk = 0;
        gShields[0].worldX = -50000.0; // the grab point far away unless a test places it
        gShields[0].worldY = -50000.0;
        gShieldGlow[0] = 0;
        gShieldBusy[0] = 0;
        // A gun in the player's slot, so that a refill starts its ammunition popup.
        gGunDamage[1] = 10;
        ClearAmmoPopups();
    }

    static void ClearAmmoPopups()
    {
        for (int8_t& timer : gAmmoPopupTimer) timer = 0;
    }

    // A refill shows itself by the ammunition popup it starts.
    static int AmmoRefills() { return gAmmoPopupTimer[1] == 120 ? 1 : 0; }

    static int ActiveCoins()
    {
        int n = 0;
        for (const Coin& c : gCoins) n += c.active != 0;
        return n;
    }

    // The pixels of a picture drawn alone at the top-left corner, to tell strip cells apart.
    static std::vector<uint32_t> Picture(ImageHandle image)
    {
        fxtest::ClearCanvas();
        KitDrawImage(0, 0, image, 0);
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) pixels.push_back(fxtest::PixelAt(x, y));
        return pixels;
    }

    // A coin resting in free flight at a world point, touchable from the next update.
    static Coin& RestingCoin(int slot, int kind, int healing, double x, double y)
    {
        Coin& c = gCoins[slot];
        c.kind = int8_t(kind);
        c.healing = uint8_t(healing);
        c.active = 1;
        c.motion = 1;
        c.phase = 20;
        c.velocityX = 0.0;
        c.velocityY = 6.0; // past the gravity gain
        c.worldX = x;
        c.worldY = y;
        return c;
    }
};

TEST_F(CoinTest, WhatADropMakes)
{
    struct Case {
        const char* name;
        int stage, count, bonus, kind, small;
        int plainAmmo, plainHealing, bonusCoins, smallCoins;
    } cases[] = {
        {"plain drop", 1, 5, 0, -1, 0, 5, 0, 0, 0},
        {"bonus drop: healing plain coins and one bonus coin", 1, 5, 1, -1, 0, 0, 4, 1, 0},
        {"count 1 with bonus: only the bonus part", 1, 1, 1, -1, 0, 0, 0, 1, 0},
        {"stage 8: no bonus, ammunition coins", 8, 5, 1, -1, 0, 5, 0, 0, 0},
        {"small coins", 1, 2, 0, -1, 10, 2, 0, 0, 10},
        {"special kind 12 with bonus", 1, 3, 1, 12, 0, 0, 2, 1, 0},
        {"no coins at all", 1, 0, 1, -1, 10, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ResetEffectsForStage(0, 1);
        gStageNumber = uint8_t(c.stage);
        DropCoins(c.count, c.bonus, c.kind, c.small, 500.0, 500.0);
        int ammo = 0, healing = 0, bonus = 0, small = 0;
        for (const Coin& coin : gCoins) {
            if (!coin.active) continue;
            EXPECT_TRUE(std::isfinite(coin.velocityX)) << c.name;
            if (coin.kind == CoinKindSmall) ++small;
            else if (coin.kind >= 0) ++bonus;
            else if (coin.healing) ++healing;
            else ++ammo;
        }
        EXPECT_EQ(ammo, c.plainAmmo) << c.name;
        EXPECT_EQ(healing, c.plainHealing) << c.name;
        EXPECT_EQ(bonus, c.bonusCoins) << c.name;
        EXPECT_EQ(small, c.smallCoins) << c.name;
    }
}

TEST_F(CoinTest, TheBonusSprayStepsItsLevelsDownByTwoFromEverLowerTops)
{
    gCoinBonusCounter = 65; // top level 6
    DropCoins(6, 1, kCoinDropBonusSpray, 0, 0.0, 0.0);
    const int expected[10] = {6, 4, 2, 0, 5, 3, 1, 4, 2, 0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(gCoins[i].kind, expected[i]) << i;
    EXPECT_EQ(gCoins[10].kind, CoinKindPlain); // then the five healing plain coins
    EXPECT_EQ(gCoins[10].healing, 1);
    EXPECT_EQ(gCoinNext, 15);
}

TEST_F(CoinTest, TheBonusCounterAndTheBonusCoinsLevel)
{
    struct Case {
        int counter, perk0, perk1, recovery, coinNext;
        int level, healing, counterAfter;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0},       // nothing saved up: a plain level-0 coin that does not heal
        {21, 0, 0, 0, 0, 2, 1, 22},     // 10 mod 11: the saved-up level, heals, moves on
        {21, 0, 1, 0, 3, 3, 1, 22},     // with the boost (perk 1, shield whole, coin index mod 7 below 4)
        {21, 0, 1, 0, 4, 2, 1, 22},     // no boost at coin index 4
        {21, 0, 1, 5, 0, 2, 1, 22},     // no boost while the shield recovers without perk 0
        {21, 1, 1, 5, 0, 3, 1, 22},     // ... but with it
        {120, 0, 0, 0, 0, 10, 1, 121},  // level (c + 1) / 11 = 11 held to 10
        {253, 0, 0, 0, 0, 9, 1, 243},   // high counters heal on their own; 254 wraps to 243
        {150, 0, 0, 0, 0, 0, 0, 150},   // t - r = 0 - 7: nothing
    };
    for (const Case& c : cases) {
        ResetEffectsForStage(0, 1);
        gCoinBonusCounter = uint8_t(c.counter);
        gGaugePerks[0] = uint8_t(c.perk0);
        gGaugePerks[1] = uint8_t(c.perk1);
        gShieldRecovery = c.recovery;
        gCoinNext = uint8_t(c.coinNext);
        SpawnBonusCoin(0.0, 0.0, 0.0);
        const Coin& coin = gCoins[c.coinNext];
        EXPECT_EQ(coin.kind, c.level) << "counter " << c.counter;
        EXPECT_EQ(coin.healing, c.healing) << "counter " << c.counter;
        EXPECT_EQ(gCoinBonusCounter, c.counterAfter) << "counter " << c.counter;
    }
}

TEST_F(CoinTest, ACoinTakenInFlightRefillsAmmunitionAndCountsWhileTheCounterWaits)
{
    struct Case {
        int counter, kind, healing;
        int counterAfter, ammo;
    } cases[] = {
        {5, -1, 0, 6, 1},   // counts
        {21, -1, 0, 21, 1}, // waits at 10 mod 11 for the next bonus coin
        {253, 3, 0, 243, 1},
        {5, 11, 0, 5, 1},   // special kinds do not count
        {5, 99, 0, 5, 1},   // nor small coins
        {5, -1, 1, 5, 0},   // a healing coin neither refills ammunition nor counts
    };
    for (const Case& c : cases) {
        ResetEffectsForStage(0, 1);
        ClearAmmoPopups();
        gCoinBonusCounter = uint8_t(c.counter);
        gMagic = 950;
        gShield = 0;
        Coin& coin = RestingCoin(0, c.kind, c.healing, gPlayer.worldX + 30, gPlayer.worldY);
        coin.phase = 50;
        UpdateEffects();
        EXPECT_EQ(coin.active, 0) << "kind " << c.kind;
        EXPECT_EQ(gCoinBonusCounter, c.counterAfter) << "counter " << c.counter << " kind " << c.kind;
        EXPECT_EQ(AmmoRefills(), c.ammo) << "kind " << c.kind;
        EXPECT_EQ(gShield, 10) << "the shield refill";
        EXPECT_EQ(gMagic, 1000) << "magic is capped at its maximum";
        EXPECT_EQ(gCoinCollected, 1);
        EXPECT_EQ(coin.screenX, -65535);
    }
}

TEST_F(CoinTest, TheTouchNearTheScreenCentreGivesNoAmmunitionAndNoCount)
{
    gCoinBonusCounter = 5;
    Coin& coin = RestingCoin(0, -1, 0, gPlayer.worldX + 5, gPlayer.worldY - 10);
    const double originX = gPlayer.worldX - 400;
    const double originY = gPlayer.worldY - 300;
    DrawCoinsAndSparkles(originX, originY); // the touch reads the point of this draw
    EXPECT_EQ(coin.screenX, 405);
    UpdateEffects();
    EXPECT_EQ(coin.active, 0);
    EXPECT_EQ(gCoinCollected, 1);
    EXPECT_EQ(gCoinBonusCounter, 5);
    EXPECT_EQ(AmmoRefills(), 0);
    EXPECT_EQ(gShield, 10);
    EXPECT_EQ(gMagic, 100);
}

TEST_F(CoinTest, TheTouchTestUsesTheLastDrawnScreenPoint)
{
    // The same coin without a draw still holds the far-off point of its last draw: not touched.
    Coin& coin = RestingCoin(0, -1, 0, gPlayer.worldX + 5, gPlayer.worldY - 10);
    coin.screenX = 900;
    coin.screenY = 900;
    UpdateEffects();
    EXPECT_EQ(coin.active, 1);
    EXPECT_EQ(coin.phase, 20);
}

TEST_F(CoinTest, ANearCoinIsDrawnInAndFliesToThePlayer)
{
    Coin& coin = RestingCoin(0, -1, 0, gPlayer.worldX + 50, gPlayer.worldY);
    DrawCoinsAndSparkles(gPlayer.worldX - 400, gPlayer.worldY - 300);
    UpdateEffects();
    EXPECT_EQ(coin.phase, 21) << "within 70 px";
    const double before = coin.worldX - gPlayer.worldX;
    UpdateEffects();
    EXPECT_EQ(coin.phase, 22);
    EXPECT_NEAR(coin.worldX - gPlayer.worldX, before * (1 - 22 * 0.005), 1e-9);
    for (int k = 0; k < 20 && coin.active; ++k) UpdateEffects();
    EXPECT_EQ(coin.active, 0);
    EXPECT_EQ(AmmoRefills(), 1);
}

TEST_F(CoinTest, TheShieldsGrabPointDrawsCoinsInUnlessTheShieldIsBusyAndGlowing)
{
    struct Case {
        int glow, busy;
        int phase;
    } cases[] = {{0, 0, 21}, {1, 0, 21}, {0, 1, 21}, {1, 1, 20}};
    for (const Case& c : cases) {
        ResetEffectsForStage(0, 1);
        gShields[0].worldX = 3000.0;
        gShields[0].worldY = 3000.0;
        gShieldGlow[0] = uint8_t(c.glow);
        gShieldBusy[0] = uint8_t(c.busy);
        Coin& coin = RestingCoin(0, -1, 0, 3040.0, 3040.0); // 56.6 px from the grab point
        coin.screenX = 900;
        UpdateEffects();
        EXPECT_EQ(coin.phase, c.phase) << "glow " << c.glow << " busy " << c.busy;
    }
}

TEST_F(CoinTest, CollectingCallsAttractFreeCoins)
{
    Coin& nearCoin = RestingCoin(0, -1, 0, gPlayer.worldX + 150, gPlayer.worldY + 100); // 180 px
    Coin& farCoin = RestingCoin(1, -1, 0, gPlayer.worldX + 150, gPlayer.worldY + 150);  // 212 px
    Coin& young = RestingCoin(2, -1, 0, gPlayer.worldX + 2000, gPlayer.worldY);
    young.phase = 3;
    CollectFarCoins();
    EXPECT_EQ(nearCoin.phase, 21);
    EXPECT_EQ(farCoin.phase, 20);
    EXPECT_EQ(young.phase, 3);
    CollectAllCoins();
    EXPECT_EQ(farCoin.phase, 21);
    EXPECT_EQ(young.phase, 21);
}

TEST_F(CoinTest, ABurstCoinSlowsDownThenFalls)
{
    gPlayer.worldX = 0.0; // no jitter from the player's position
    SpawnCoinWithKind(-1, 0, 100.0, 100.0, 0.0);
    const Coin& coin = gCoins[0];
    EXPECT_EQ(coin.motion, 2);
    EXPECT_EQ(coin.active, 13 + 0 + 0);
    EXPECT_NEAR(coin.velocityX, std::cos(-5 * 0.02), 1e-12);
    UpdateCoin(0);
    EXPECT_EQ(coin.active, 12);
    EXPECT_NEAR(coin.worldX, 100.0 + std::cos(-0.1) * 0.02 * 144, 1e-9);
    for (int k = 0; k < 10; ++k) UpdateCoin(0);
    EXPECT_EQ(coin.motion, 1);
    EXPECT_EQ(coin.active, 1);
    EXPECT_EQ(coin.velocityY, -0.02);
    const double y = coin.worldY;
    UpdateCoin(0);
    EXPECT_NEAR(coin.worldY, y - 0.02, 1e-12);
    EXPECT_NEAR(coin.velocityY, -0.02 - 0.1 + 0.12, 1e-12);
}

TEST_F(CoinTest, BonusCoinsAreDrawnBiggerWithTheirValue)
{
    struct Case {
        int kind;
        double scale;
    } cases[] = {{0, 0.5}, {3, 0.68}, {4, 1.04}, {10, 2.0}, {11, 1.4}, {12, 0.8}, {13, 0.26}};
    for (const Case& c : cases) {
        SpawnCoinWithKind(c.kind, 0, 0.0, 0.0, 0.0);
        EXPECT_NEAR(gCoins[(gCoinNext + kCoinCount - 1) % kCoinCount].scale, c.scale, 1e-12) << c.kind;
    }

    LoadImages();
    gCameraZoom = 0.5;
    auto litWidth = [](int kind) {
        ResetEffectsForStage(0, 1);
        Coin& coin = gCoins[0];
        coin.active = 1;
        coin.kind = int8_t(kind);
        coin.scale = (GetCoinValue(kind) - 50) * 0.006 + 0.5;
        coin.worldX = 400.0;
        coin.worldY = 300.0;
        fxtest::ClearCanvas();
        DrawCoinsAndSparkles(0.0, 0.0);
        int width = 0;
        for (int x = 300; x < 500; ++x) width += fxtest::PixelAt(x, 300) != 0;
        return width;
    };
    // The big coin is 32 px: kind 10 at 2.0 x zoom 0.5 covers about 32 px, kind 0 at 0.5 x 0.5 about 8.
    EXPECT_NEAR(litWidth(10), 32, 3);
    EXPECT_NEAR(litWidth(0), 8, 3);
    // A small coin is the 16 px coin at the zoom alone.
    EXPECT_NEAR(litWidth(CoinKindSmall), 8, 3);
}

TEST_F(CoinTest, TheDrawFreesCoinsThatLeaveTheViewDownwardOrSideways)
{
    struct Case {
        int kind;
        double x, y;
        int kept;
    } cases[] = {
        {-1, 400, 801, 0}, {-1, 400, 800, 1}, {-1, -401, 300, 0}, {-1, 1201, 300, 0}, {-1, 400, -5000, 1},
        {5, 400, 1600, 1}, {5, 400, 1601, 0},
    };
    for (const Case& c : cases) {
        ResetEffectsForStage(0, 1);
        Coin& coin = RestingCoin(0, c.kind, 0, c.x, c.y);
        DrawCoinsAndSparkles(0.0, 0.0);
        EXPECT_EQ(coin.active != 0, c.kept != 0) << c.kind << " at " << c.x << ", " << c.y;
    }
}

TEST_F(CoinTest, BonusCoinsLeaveSparklesThatShrink)
{
    LoadImages();
    Coin& coin = RestingCoin(0, 4, 0, 400.0, 300.0);
    coin.screenX = 900;
    UpdateEffects();
    EXPECT_EQ(gSparkleNext, 1);
    EXPECT_EQ(gSparkles[0].life, 29);
    EXPECT_NEAR(std::hypot(gSparkles[0].worldX - 400.0, gSparkles[0].worldY - 300.0), 6.0, 1e-9);
    EXPECT_EQ(gSparklesAlive, 1);

    SpawnSparkleInRadius(20, 0.0, 0.0);
    const Sparkle s = gSparkles[1];
    EXPECT_NEAR(std::hypot(s.worldX, s.worldY), 20.0, 1e-9);
    EXPECT_EQ(s.moving, 1);
    fxtest::ClearCanvas();
    DrawCoinsAndSparkles(0.0, 0.0);
    EXPECT_GT(fxtest::LitPixels(380, 280, 420, 320), 0);
}

TEST_F(CoinTest, TheAnimationRowsRunTheirCellTablesEveryThirdFrameAndSparklesShrinkWithTheirLife)
{
    LoadImages();
    // The rows as cut from the strips: coin cells 0,1,2,3,4,4,3,2 and 5,6,7,8,9,9,8,7, big coin 0,1,2,3,4,4,3,2.
    ImageHandle coinCells[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    ImageHandle bigCells[5] = {-1, -1, -1, -1, -1};
    ReplaceStrip(coinCells, 10, "RES\\gra\\obj\\ITEMcoin.png");
    ReplaceStrip(bigCells, 5, "RES\\gra\\obj\\ITEM_BIGcoin.png");
    const int table[8] = {0, 1, 2, 3, 4, 4, 3, 2};
    for (int f = 0; f < 8; ++f) {
        EXPECT_EQ(Picture(gCoinImages[0][f]), Picture(coinCells[table[f]])) << "row 0 frame " << f;
        EXPECT_EQ(Picture(gCoinImages[1][f]), Picture(coinCells[5 + table[f]])) << "row 1 frame " << f;
        EXPECT_EQ(Picture(gBigCoinImages[f]), Picture(bigCells[table[f]])) << "big frame " << f;
    }
    EXPECT_NE(Picture(coinCells[0]), Picture(coinCells[1])) << "the stand-in cells differ";

    // An ammunition coin, a healing coin, a bonus coin of kind 4 and a small coin, far from the player and
    // the screen centre, at zoom 0.5: each frame they are drawn in slot order after the sparkles.
    gCameraZoom = 0.5;
    SpawnCoinWithKind(CoinKindPlain, 0, 700.0, 100.0, 0.0);
    SpawnCoinWithKind(CoinKindPlain, 1, 700.0, 100.0, 0.0);
    SpawnCoinWithKind(4, 0, 700.0, 100.0, 0.0);
    SpawnCoinWithKind(CoinKindSmall, 0, 700.0, 100.0, 0.0);
    vqtest::DrawRecording recording;
    for (int n = 1; n <= 26; ++n) {
        SCOPED_TRACE(testing::Message() << "update " << n);
        UpdateEffects();
        recording.Restart();
        DrawEffects(0.0, 0.0);
        const int f = n / 3 % 8; // a step on every third update, 7 back to 0
        std::vector<KitDrawRecord> coins, sparkles;
        for (const KitDrawRecord& r : recording.All()) {
            if (r.image == gSparkleImage) sparkles.push_back(r);
            else if (r.image > 0) coins.push_back(r);
        }
        ASSERT_EQ(coins.size(), 4u);
        const struct {
            ImageHandle image;
            double scale;
        } want[4] = {{gCoinImages[0][f], 0.5}, {gCoinImages[1][f], 0.5}, {gBigCoinImages[f], 0.5 * 1.04},
                     {gCoinImages[1][f], 0.5}};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(gCoins[k].animFrame, f) << "coin " << k;
            EXPECT_EQ(coins[k].image, want[k].image) << "coin " << k;
            EXPECT_NEAR(coins[k].scaleX, want[k].scale, 1e-9) << "coin " << k;
            EXPECT_EQ(coins[k].blendMode, BlendModeNone) << "coin " << k;
        }
        // The bonus coin leaves one sparkle each update (life 30, one off in the same update); the small coin
        // none. The oldest is drawn first at zoom x life x 0.03, added at 150.
        ASSERT_EQ(sparkles.size(), size_t(n));
        for (int k = 0; k < n; ++k) {
            const int life = 30 - (n - k);
            EXPECT_NEAR(sparkles[k].scaleX, 0.5 * life * 0.03, 1e-9) << "sparkle " << k;
            EXPECT_EQ(sparkles[k].blendMode, BlendModeAdd) << "sparkle " << k;
            EXPECT_EQ(sparkles[k].blendParam, 150) << "sparkle " << k;
        }
    }
    for (ImageHandle image : coinCells) KitDeleteHandle(image);
    for (ImageHandle image : bigCells) KitDeleteHandle(image);
}

} // namespace
