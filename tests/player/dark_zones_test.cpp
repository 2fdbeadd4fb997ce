// Dark and fog zones: the two levels the player's position drives, the distance test in whole hundreds of
// pixels, the table's capacity, the cores a script weakens, and the shade over the play area.
#include "tests/player/player_test_support.h"

#include "kit/kit_test.h"

namespace {

using playertest::PlayerTest;

// Every test starts with Lisette, an empty zone table, all gauge perks off and the player at
// (9000, 9000), so zones are placed around that point.
class DarkZoneTest : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        BeginWith(PlayerCharacterLisette);
        ResetDarkZones();
        // Perk 4 halves the dark shade, so all perks are cleared to keep the shade cases at their
        // unhalved values unless a case sets the perk.
        for (uint8_t& perk : gGaugePerks) perk = 0;
        gPlayer.worldX = gPlayer.worldY = 9000.0;
    }

    // A zone written straight into the table (no core prop), centred at (x, y).
    static DarkZone& Zone(int kind, double x, double y, int radius)
    {
        // Appends at index gDarkZoneCount and bumps the count, bypassing AddDarkZone, so no core
        // prop is created and coreProp is set to -1.
        DarkZone& zone = gDarkZones[gDarkZoneCount++];
        // Value-initialising the slot keeps fields from an earlier case from leaking into this
        // zone.
        zone = DarkZone{};
        zone.zoneKind = uint8_t(kind);
        zone.radius = int16_t(radius);
        zone.coreProp = -1;
        zone.worldX = x;
        zone.worldY = y;
        return zone;
    }

    // Reads the canvas row by row and masks off the top byte, so the result compares against
    // packed RGB values such as 0xFFFFFF.
    static uint32_t Pixel(int x, int y) { return KitTestGetCanvas()[size_t(y) * kKitScreenWidth + size_t(x)] & 0xFFFFFFu; }
};

TEST_F(DarkZoneTest, TheLevelsFollowThePlayerThroughDarkAndFogZones)
{
    // Each case gives the starting levels and magic, which zones surround the player and whether
    // darkness is forced, then the expected levels, magic and gInDarkness after one update. For
    // example, forced 29 + 2 = 31 passes 30, so magic drops from 500 to 460.
    const struct {
        const char* name;
        int darkness, fog, magic;
        bool inDark, inFog, forced;
        int darknessAfter, fogAfter, magicAfter, grew;
    } cases[] = {
        {"in a dark zone", 10, 0, 500, true, false, false, 11, 0, 500, 1},
        {"60 in a dark zone falls back to 56", 60, 0, 500, true, false, false, 56, 0, 500, 1},
        {"59 reaches 60", 59, 0, 500, true, false, false, 60, 0, 500, 1},
        {"the dark zone ends the test: fog is left", 10, 20, 500, true, true, false, 11, 20, 500, 1},
        {"in fog: +3 then -2", 0, 10, 500, false, true, false, 0, 11, 500, 0},
        {"fog held at 60 before its fall", 0, 59, 500, false, true, false, 0, 58, 500, 0},
        {"outside both fall by 2", 30, 30, 500, false, false, false, 28, 28, 500, 0},
        {"from 1 they fall by 1", 1, 1, 500, false, false, false, 0, 0, 500, 0},
        {"forced: +2, no magic drain up to 30", 28, 10, 500, false, false, true, 30, 10, 500, 1},
        {"forced above 30 drains 40 magic", 29, 10, 500, false, false, true, 31, 10, 460, 1},
        {"the drain stops at 0", 40, 0, 25, false, false, true, 42, 0, 0, 1},
        {"forced past 60 falls back to 56", 59, 0, 500, false, false, true, 56, 0, 460, 1},
        {"forced ends the frame even in a zone", 10, 10, 500, true, true, true, 12, 10, 500, 1},
    };
    for (const auto& c : cases) {
        ResetDarkZones();
        // Two overlapping dark zones: still one step a frame.
        if (c.inDark) {
            // Two overlapping dark zones around the player still raise darkness only from 10 to
            // 11.
            Zone(1, 9000.0, 9000.0, 3);
            Zone(1, 9050.0, 9000.0, 3);
        }
        // The fog zone sits 100 px below the player with a radius of 2 hundreds, so the player is
        // inside it.
        if (c.inFog) Zone(2, 9000.0, 9100.0, 2);
        gDarknessLevel = uint8_t(c.darkness);
        gFogLevel = uint8_t(c.fog);
        gMagic = c.magic;
        gForceDarkness = c.forced ? 1 : 0;
        UpdateDarkZoneLevels();
        EXPECT_EQ(gDarknessLevel, c.darknessAfter) << c.name;
        EXPECT_EQ(gFogLevel, c.fogAfter) << c.name;
        EXPECT_EQ(gMagic, c.magicAfter) << c.name;
        // gInDarkness is 1 inside a dark zone or when darkness is forced, and 0 in fog alone or
        // outside both.
        EXPECT_EQ(gInDarkness, c.grew) << c.name;
        // Forcing lasts one call: every update clears the flag whatever the case.
        EXPECT_EQ(gForceDarkness, 0) << c.name;
    }
}

TEST_F(DarkZoneTest, InsideADarkZoneTheDarknessSwingsBetween56And60)
{
    // A radius of 4 puts the player at the zone's centre well inside it.
    Zone(1, 9000.0, 9000.0, 4);
    int low = 255, high = 0;
    for (int i = 0; i < 200; ++i) {
        UpdateDarkZoneLevels();
        // The first 70 frames are skipped so the rise from 0, one level a frame, has reached the
        // 56 to 60 swing before the bounds are recorded.
        if (i >= 70) {
            low = std::min<int>(low, gDarknessLevel);
            high = std::max<int>(high, gDarknessLevel);
        }
    }
    EXPECT_EQ(low, 56);
    EXPECT_EQ(high, 60);
    // Levels from 56 to 60 are above 40, so the grade is 2.
    EXPECT_EQ(GetDarknessLevel(), 2);
}

TEST_F(DarkZoneTest, DistancesCountInWholeHundredsSoTheRadiusItselfIsOutside)
{
    Zone(1, 5000.0, 5000.0, 3);
    // This fog zone sits on the last case's point, which must still read 0.
    Zone(2, 9000.0, 9000.0, 5); // fog hides nothing from lock-on
    const struct {
        double x, y;
        int inside;
    } cases[] = {
        {5000.0, 5000.0, 1},
        {5299.9, 5000.0, 1}, // 8.994 truncates to 8 < 9
        {5300.0, 5000.0, 0}, // exactly the radius
        {5000.0, 4700.0, 0},
        {5212.0, 5212.0, 1}, // 2.12^2 * 2 = 8.99
        {5213.0, 5213.0, 0}, // 9.07
        {9000.0, 9000.0, 0},
    };
    // Only dark zones count here: the point at the fog zone's centre reports 0.
    for (const auto& c : cases) EXPECT_EQ(IsPointInDarkZone(c.x, c.y), c.inside) << c.x << ", " << c.y;

    const struct {
        int level, grade;
    } grades[] = {{0, 0}, {1, 1}, {40, 1}, {41, 2}, {60, 2}};
    for (const auto& g : grades) {
        gDarknessLevel = uint8_t(g.level);
        EXPECT_EQ(GetDarknessLevel(), g.grade) << g.level;
    }
}

TEST_F(DarkZoneTest, TheTableHolds120ZonesAndARingStopsAtTheCap)
{
    // These scales feed the zone's sizes: zoneScale = 1.25 × 0.04 × 3 = 0.15.
    gRadarPropScale = 50.0 / 40;
    gFullMapZoneScale = 15000.0 / 14000.0;
    // Grid coordinates are multiplied by 50, so (100, 120) lands at (5000, 6000). A hit-point
    // argument of 0 gives the core 200 × radius = 600.
    AddDarkZone(100, 120, 3, 0);
    ASSERT_EQ(gDarkZoneCount, 1);
    const DarkZone& first = gDarkZones[0];
    EXPECT_EQ(first.zoneKind, 1);
    EXPECT_EQ(first.worldX, 5000.0);
    EXPECT_EQ(first.worldY, 6000.0);
    EXPECT_DOUBLE_EQ(first.zoneScale, 50.0 / 40 * 0.04 * 3);
    EXPECT_DOUBLE_EQ(first.mapScale, 15000.0 / 14000.0 * 0.04 * 3);
    EXPECT_EQ(gProps[first.coreProp].hitPoints, 600) << "200 per unit of radius when none is given";

    // Starting at 118 leaves room for two of the ring's three zones.
    gDarkZoneCount = 118;
    AddDarkZoneRing(100, 100, 0.0, 2);
    EXPECT_EQ(gDarkZoneCount, 120) << "two of the three fit";
    EXPECT_EQ(gDarkZones[118].zoneKind, 2);
    EXPECT_EQ(gDarkZones[118].worldX, 50.0 * (100 + 8));
    EXPECT_EQ(gDarkZones[119].worldX, 50.0 * std::trunc(std::cos(0.666 * kGamePi) * 9 + 100));
    EXPECT_DOUBLE_EQ(gDarkZones[119].zoneScale, 1.2);
    // The prop count is recorded to show that rejected zones also create no core prop.
    const int props = gPropCount;
    AddDarkZone(100, 100, 2, 0);
    AddDarkZoneRing(100, 100, 0.0, 2);
    EXPECT_EQ(gDarkZoneCount, 120) << "the 121st is ignored";
    EXPECT_EQ(gPropCount, props) << "and places no core";
}

TEST_F(DarkZoneTest, WeakenedCoresAbove2000PointsBecomeBreakable)
{
    // The cutoff is strict: 2500 is above 2000 and ends at -6, while exactly 2000 is left
    // unchanged.
    AddDarkZone(100, 100, 2, 2500);
    AddDarkZone(140, 100, 2, 2000);
    ASSERT_EQ(gDarkZoneCount, 2);
    WeakenDarkZoneCores();
    EXPECT_EQ(gProps[gDarkZones[0].coreProp].hitPoints, -6);
    EXPECT_EQ(gProps[gDarkZones[1].coreProp].hitPoints, 2000);

    // Both levels and the force flag are set first, so the reset is seen to clear each of them
    // along with the count and the first table entry.
    gDarknessLevel = gFogLevel = 30;
    gForceDarkness = 1;
    ResetDarkZones();
    EXPECT_EQ(gDarkZoneCount, 0);
    EXPECT_EQ(gDarkZones[0].zoneKind, 0);
    EXPECT_EQ(gDarknessLevel, 0);
    EXPECT_EQ(gFogLevel, 0);
    EXPECT_EQ(gForceDarkness, 0);
}

TEST_F(DarkZoneTest, TheShadeDarkensOnlyThePlayAreaByTheLevel)
{
    // On a white field: black at min(4 x darkness, 220), halved with perk 4; grey 205 at min(4 x fog, 220).
    const struct {
        int darkness, fog, perk4;
        int expected; // the red channel inside the play area
    } cases[] = {
        {0, 0, 0, 255},
        {10, 0, 0, 255 - 40},
        {60, 0, 0, 255 - 220},
        {60, 0, 1, 255 - 110},
        {0, 10, 0, 255 - 40 * 50 / 255},
        {0, 60, 0, 255 - 220 * 50 / 255},
    };
    for (const auto& c : cases) {
        // The whole screen is painted white with a full clip, so any pixel the shade does not
        // touch reads 0xFFFFFF.
        KitSetDrawTarget(kKitBackBuffer);
        KitSetClipRect(0, 0, 800, 600);
        KitDrawBox(0, 0, 800, 600, KitPackColor(255, 255, 255), 1);
        gDarknessLevel = uint8_t(c.darkness);
        gFogLevel = uint8_t(c.fog);
        gGaugePerks[4] = uint8_t(c.perk4);
        // Passes the world position of the view's top-left corner, derived from the camera centre
        // minus half the 800 × 600 screen.
        DrawDarkZoneShade(gCameraCenterX - 400.0, gCameraCenterY - 300.0);
        const int red = int(Pixel(400, 300) >> 16);
        EXPECT_NEAR(red, c.expected, 2) << c.darkness << " " << c.fog << " " << c.perk4;
        // (50, 300) and (400, 10) lie outside the play area, so they must stay white.
        EXPECT_EQ(Pixel(50, 300), 0xFFFFFFu) << "the frame beside the play area stays";
        EXPECT_EQ(Pixel(400, 10), 0xFFFFFFu);
    }
}

} // namespace
