// The radar and the unit markers: which units become dots and where, the picture kept while the refresh
// countdown runs, the marker list's order, cap and edge-arrow placement, the arrows' reach, the field test,
// and the full-map key, which replays do not record and so must leave the game exactly as it was.
#include "tests/player/player_test_support.h"

#include "fx/effects.h"
#include "kit/kit_test.h"
#include "shell/state_digest.h"

namespace {

using playertest::PlayerTest;

constexpr double kCamX = 9000.0;
constexpr double kCamY = 9000.0;

ImageHandle SolidImage(int w, int h, uint32_t colour)
{
    ImageHandle image = KitCreateImage(w, h);
    KitSetDrawTarget(image);
    KitDrawBox(0, 0, w, h, colour, 1);
    KitSetDrawTarget(kKitBackBuffer);
    return image;
}

uint32_t ChipColour(int cell)
{
    return KitPackColor(40 + 20 * cell, 200 - 15 * cell, 30 + 25 * cell);
}

uint32_t Pixel(int x, int y)
{
    return KitTestGetCanvas()[size_t(y) * kKitScreenWidth + size_t(x)] & 0xFFFFFFu;
}

class RadarTest : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        BeginWith(PlayerCharacterLisette); // stage 1: 18000 x 18000
        for (UnitRecord& u : gUnits) u = UnitRecord{};
        for (EnemyMissile& m : gEnemyMissiles) m.active = 0;
        for (PlayerMissile& m : gPlayerMissiles) m.state = 0;
        ResetDarkZones();
        gPropCount = 0;
        gRadarFrameImage = -1;
        gLockOnRange = 0;
        gRadarScale = 50;
        gCameraZoom = 1.0;
        gCameraCenterX = kCamX;
        gCameraCenterY = kCamY;
        gPlayer.worldX = kCamX;
        gPlayer.worldY = kCamY;
        gOutsideFieldFrames = 0;
        gRadarRefreshCountdown = 0;
        for (int k = 0; k < 9; ++k) gRadarChipImages[k] = SolidImage(12, 6, ChipColour(k));
    }

    static UnitRecord& Unit(int index, double dx, double dy, int targetClass = 0, int kindFlag = 0)
    {
        UnitRecord& u = gUnits[index];
        u = UnitRecord{};
        u.alive = 1;
        u.behaviourType = UnitTypeWisp;
        u.parentUnit = -1;
        u.worldX = kCamX + dx;
        u.worldY = kCamY + dy;
        u.targetClass = uint8_t(targetClass);
        u.kindFlag = uint8_t(kindFlag);
        return u;
    }

    // The radar picture copied to the back buffer's top-left corner.
    static void ShowRadarPicture()
    {
        KitSetDrawTarget(kKitBackBuffer);
        KitClearScreen();
        KitSetDrawBlendMode(BlendModeNone, 0);
        KitDrawImage(0, 0, gRadarImage, 0);
    }
};

TEST_F(RadarTest, UnitsInRangeBecomeChipsAtTheirRadarPoint)
{
    // Radar point: trunc((w - camera) / 50) + 50, within +-49 radar pixels; chip about (6, 3).
    const struct {
        const char* name;
        double dx, dy;
        int targetClass, kindFlag, behaviour, alive;
        int x, y, cell; // cell -1: no dot
    } cases[] = {
        {"normal unit", 500.0, 0.0, 0, 0, UnitTypeWisp, 1, 60, 50, 0},
        {"stage target", -1000.0, 250.0, 1, 0, UnitTypeWisp, 1, 30, 55, 1},
        {"no-score class", 0.0, -1200.0, 2, 1, UnitTypeWisp, 1, 50, 26, 2},
        {"a standing unit of class 1", 700.0, 700.0, 1, 2, UnitTypeWisp, 1, 64, 64, 4},
        {"-49.98 truncates to -49", -2499.0, 0.0, 0, 0, UnitTypeWisp, 1, 1, 50, 0},
        {"+50 is out of range", 2500.0, 0.0, 0, 0, UnitTypeWisp, 1, 99, 50, -1},
        {"behaviour 99 is not shown", 500.0, 0.0, 0, 0, 99, 1, 60, 50, -1},
        {"a free record is not shown", 500.0, 0.0, 0, 0, UnitTypeWisp, 0, 60, 50, -1},
    };
    for (const auto& c : cases) {
        for (UnitRecord& u : gUnits) u = UnitRecord{};
        UnitRecord& u = Unit(3, c.dx, c.dy, c.targetClass, c.kindFlag);
        u.behaviourType = uint8_t(c.behaviour);
        u.alive = uint8_t(c.alive);
        RenderRadarBackground();
        ShowRadarPicture();
        if (c.cell < 0) {
            EXPECT_NE(Pixel(c.x, c.y), ChipColour(0)) << c.name;
        } else {
            EXPECT_EQ(Pixel(c.x, c.y), ChipColour(c.cell)) << c.name;
            if (c.x >= 6) {
                EXPECT_EQ(Pixel(c.x - 6, c.y - 3), ChipColour(c.cell)) << c.name << ": the chip's corner";
            }
        }
    }
}

TEST_F(RadarTest, MovingUnitsChipsTurnWithTheHeadingAndMissilesGetTheMissileDot)
{
    Unit(0, 500.0, 0.0, 0, 0).heading = kGamePi / 2;
    Unit(1, -500.0, 0.0, 0, 2).heading = kGamePi / 2; // a standing unit's chip does not turn
    gEnemyMissiles[5].active = 1;
    gEnemyMissiles[5].worldX = kCamX;
    gEnemyMissiles[5].worldY = kCamY + 1000.0;
    RenderRadarBackground();
    ShowRadarPicture();
    EXPECT_EQ(Pixel(60, 54), ChipColour(0)) << "turned a quarter: the chip runs down from its point";
    EXPECT_NE(Pixel(55, 50), ChipColour(0));
    EXPECT_EQ(Pixel(35, 50), ChipColour(3)) << "unturned: the chip runs across";
    EXPECT_NE(Pixel(40, 54), ChipColour(3));
    EXPECT_EQ(Pixel(50, 70), ChipColour(8));
}

TEST_F(RadarTest, TheRadarPictureKeepsItsContentWhileTheCountdownRuns)
{
    UnitRecord& u = Unit(0, 500.0, 0.0);
    RenderRadarBackground();
    u.worldX = kCamX - 500.0;
    gRadarRefreshCountdown = 3;
    RenderRadarBackground();
    ShowRadarPicture();
    EXPECT_EQ(Pixel(60, 50), ChipColour(0)) << "the old picture";
    EXPECT_NE(Pixel(40, 50), ChipColour(0));
    gRadarRefreshCountdown = 0;
    RenderRadarBackground();
    ShowRadarPicture();
    EXPECT_EQ(Pixel(40, 50), ChipColour(0));
    EXPECT_NE(Pixel(60, 50), ChipColour(0));
}

TEST_F(RadarTest, OutsideTheFieldTheRadarShowsNoUnitsAndBlinksAreaOver)
{
    Unit(0, 500.0, 0.0);
    const struct {
        double x, y;
        bool inside;
    } points[] = {{2000.0, 2000.0, true},    {16000.0, 16000.0, true}, {1999.0, 9000.0, false},
                  {9000.0, 16001.0, false}, {16001.0, 2000.0, false}};
    for (const auto& p : points) {
        EXPECT_EQ(IsInsideField(p.x, p.y), p.inside ? 1 : 0) << p.x << ", " << p.y;
    }

    gPlayer.worldX = 1999.0;
    for (int frame = 1; frame <= 16; ++frame) {
        DrawRadar(575, 55, 0, 0);
        EXPECT_EQ(gOutsideFieldFrames, frame <= 15 ? frame : 1) << frame;
    }
    DrawRadar(575, 55, 0, 1);
    EXPECT_EQ(gOutsideFieldFrames, 1) << "kept while the caller keeps the field state";
    RenderRadarBackground();
    ShowRadarPicture();
    EXPECT_NE(Pixel(60, 50), ChipColour(0)) << "no unit dots outside the field";

    gPlayer.worldX = kCamX;
    DrawRadar(575, 55, 0, 0);
    EXPECT_EQ(gOutsideFieldFrames, 0);
}

TEST_F(RadarTest, TheMarkerListTakesTheFirst32UnitsInRangeInTableOrder)
{
    Unit(0, 100.0, 0.0, 0, 4);  // kind flag 4: never a marker
    Unit(1, 3000.0, 0.0);       // beyond the radar
    for (int i = 2; i < 40; ++i) Unit(i, 10.0 * i, 0.0);
    gUnits[5].behaviourType = 99;
    BuildUnitArrowList();
    ASSERT_EQ(gUnitArrowCount, 32);
    std::vector<int> expected;
    for (int i = 2; i < 40 && expected.size() < 32; ++i)
        if (i != 5) expected.push_back(i);
    for (int k = 0; k < 32; ++k) EXPECT_EQ(gUnitArrows[k].unit, expected[size_t(k)]) << k;

    for (UnitRecord& u : gUnits) u = UnitRecord{};
    BuildUnitArrowList();
    EXPECT_EQ(gUnitArrowCount, 0) << "rebuilt from nothing each frame";
    EXPECT_EQ(gUnitArrows[0].unit, -1);
}

TEST_F(RadarTest, OffScreenUnitsGetAnEdgeArrowPlacedByTheirBearing)
{
    const struct {
        double dx, dy, zoom;
        int offScreen, x, y;
    } cases[] = {
        {300.0, 280.0, 1.0, 0, 0, 0},    // the edge of the view is still on screen
        {500.0, 0.0, 0.5, 0, 0, 0},      // zoomed out, the view is twice as wide
        {1000.0, 0.0, 1.0, 1, 690, 300}, // |cos| above 0.7327958: the side edges
        {-1000.0, 333.0, 1.0, 1, 110, 396},  // trunc(0.333 x 290 + 300)
        {1000.0, 1000.0, 1.0, 1, 0, 570},    // cos 0.7071: the top and bottom edges
        {1000.0, 1300.0, 1.0, 1, 607, 570},  // trunc(1000 / 1300 x 270 + 400)
        {0.0, -1000.0, 1.0, 1, 400, 30},
        {-650.0, -1000.0, 1.0, 1, 224, 30},
    };
    for (const auto& c : cases) {
        for (UnitRecord& u : gUnits) u = UnitRecord{};
        Unit(0, c.dx, c.dy);
        gCameraZoom = c.zoom;
        BuildUnitArrowList();
        ASSERT_EQ(gUnitArrowCount, 1);
        const UnitArrow& a = gUnitArrows[0];
        EXPECT_EQ(a.offScreen, c.offScreen) << c.dx << ", " << c.dy;
        if (!c.offScreen) continue;
        if (c.x) {
            EXPECT_EQ(a.x, c.x) << c.dx << ", " << c.dy;
        }
        EXPECT_EQ(a.y, c.y) << c.dx << ", " << c.dy;
    }
}

TEST_F(RadarTest, EdgeArrowsReachTo50RadarScalesAndShrinkBeyond340Pixels)
{
    // The arrow's tip sits on the entry's point and it runs 50 pixels back along the bearing at size 1.
    const struct {
        double distance;
        int litAt;   // a pixel this far behind the tip is drawn (0: none checked)
        int darkAt;  // and this far is not (0: none checked)
    } cases[] = {
        {340.0, 45, 0},   // full size
        {1590.0, 20, 30}, // size 1 - 1250/2500 = 0.5
        {2400.0, 4, 10},  // size 0.176
        {2500.0, 0, 2},   // 50 x scale: no arrow
    };
    for (const auto& c : cases) {
        for (UnitRecord& u : gUnits) u = UnitRecord{};
        Unit(0, c.distance, 0.0);
        KitSetDrawTarget(kKitBackBuffer);
        KitClearScreen();
        DrawEdgeArrow(300, 0, 0.0, 690);
        if (c.litAt) {
            EXPECT_NE(Pixel(690 - c.litAt, 300), 0u) << c.distance;
        }
        if (c.darkAt) {
            EXPECT_EQ(Pixel(690 - c.darkAt, 300), 0u) << c.distance;
        }
    }
}

// The HUD's jam level: above 0 the radar shows its second backdrop, from 10 on no unit marker is drawn in the
// play area. The jamming noise counts 52 above its level and replaces the darkness's: a green box at alpha
// 4n + 15 over the radar (besides two random scan lines).
TEST_F(RadarTest, JammingSwapsTheBackdropHidesTheMarkersFrom10AndOutshinesTheDark)
{
    const ImageHandle backdrop = gRadarImages[0], jammed = gRadar2Image, marker = gTargetSquareImages[0],
                      noise = gRadarNoiseImage;
    const uint32_t plainColour = KitPackColor(30, 60, 90), jammedColour = KitPackColor(90, 20, 40);
    gRadarImages[0] = SolidImage(100, 100, plainColour);
    gRadar2Image = SolidImage(100, 100, jammedColour);
    gTargetSquareImages[0] = SolidImage(8, 8, KitPackColor(255, 0, 0));
    gRadarNoiseImage = -1; // the noise picture's random place is not what this looks at
    KitSetDrawTarget(gRadarImage);
    KitClearScreen();
    KitSetDrawTarget(kKitBackBuffer);
    gCameraFollowUnit = -1;
    Unit(0, 100.0, 0.0); // on screen at (500, 300)
    BuildUnitArrowList();

    const struct {
        int jam, radarNoise, darkness;
        bool jammedBackdrop, marker;
        int boxAlpha; // 0: no box
    } cases[] = {
        {0, 0, 0, false, true, 0},  {1, 0, 0, true, true, 0},     {9, 0, 0, true, true, 0},
        {10, 0, 0, true, false, 0}, {0, 0, 10, false, true, 55},  {0, 1, 10, false, true, 227},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "jam " << c.jam << ", noise " << c.radarNoise << ", dark " << c.darkness);
        // The radar's column at x 580 as it should look.
        KitClearScreen();
        KitDrawImage(575, 55, c.jammedBackdrop ? gRadar2Image : gRadarImages[0], 1);
        if (c.boxAlpha) {
            KitSetDrawBlendMode(BlendModeAlpha, c.boxAlpha);
            KitDrawBox(575, 55, 675, 155, KitPackColor(0, 255, 0), 1);
            KitSetDrawBlendMode(BlendModeNone, 0);
        }
        std::vector<uint32_t> expected;
        for (int y = 55; y < 155; ++y) expected.push_back(Pixel(580, y));

        KitClearScreen();
        gRadarNoise = uint8_t(c.radarNoise);
        gDarknessLevel = uint8_t(c.darkness);
        DrawRadar(575, 55, c.jam, 0);
        int differing = 0;
        for (int y = 55; y < 155; ++y) differing += Pixel(580, y) != expected[size_t(y - 55)] ? 1 : 0;
        EXPECT_LE(differing, c.boxAlpha ? 2 : 0) << "at most the two scan lines differ";
        EXPECT_EQ(Pixel(500, 300) != 0u, c.marker);
    }
    gRadarNoise = 0;
    gDarknessLevel = 0;
    gRadarImages[0] = backdrop;
    gRadar2Image = jammed;
    gTargetSquareImages[0] = marker;
    gRadarNoiseImage = noise;
}

// Holding the full-map key swaps the radar for the map. The key is not in the replay, so a run must end in the
// same game state, generators included, whether it was held or not: here with the radar's noise running in a
// dark zone, the draw that takes random numbers.
TEST_F(RadarTest, HoldingTheFullMapKeyLeavesTheGameAsItWas)
{
    auto run = [](bool hold, StateSnapshot& out) {
        vqrunner::StageSetup setup;
        setup.stage = 1;
        setup.difficultyCode = DifficultyHard;
        setup.extraUnits = 6;
        vqrunner::StartStage(setup);
        gEnemyFireEnabled = 1;
        gStageFrame = 300;
        ResetDarkZones();
        DarkZone& zone = gDarkZones[gDarkZoneCount++];
        zone.zoneKind = 1;
        zone.radius = 30;
        zone.coreProp = -1;
        zone.worldX = gPlayer.worldX;
        zone.worldY = gPlayer.worldY;
        gDarknessLevel = 30;
        KitTestSetKey(gActionKeys[KeyActionFullMap], hold ? 1 : 0);
        for (int f = 0; f < 24; ++f) {
            KitTestSetMouse(430 + f % 7, 280, 0);
            vqrunner::RunOneFrame();
        }
        KitTestSetKey(gActionKeys[KeyActionFullMap], 0);
        EXPECT_EQ(gFullMapFrames, hold ? 16 : 0);
        EXPECT_GT(gDarknessLevel, 0);
        CaptureStateSnapshot(out);
        // Let go of the key as a player does, through a frame that reads it: the held counter goes back to 0
        // and no later test starts with the map key down.
        KitTestSetMouse(430, 280, 0);
        vqrunner::RunOneFrame();
        EXPECT_EQ(gPressFullMap, 0);
    };
    StateSnapshot plain, held;
    run(false, plain);
    run(true, held);
    const std::vector<std::string> differences = DescribeStateDifferences(plain, held);
    EXPECT_TRUE(differences.empty()) << differences.front();
}

} // namespace
