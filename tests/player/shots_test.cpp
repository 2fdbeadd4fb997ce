// The guns' shots: the falling-off round, the spawn patterns of the guns, lead aim, hits on units with the
// pair rule and the pilots' near-miss warning, the area hit at a point, and the culling in the draw pass.
#include "tests/player/player_test_support.h"

#include <cmath>

namespace {

using playertest::PlayerTest;

// Every test calls `Arm` before building its state. `Arm` configures the character's guns and
// resets the weapons, then kills every unit and stops camera tracking, so only the units a test
// places can be hit or tracked.
class ShotsTest : public PlayerTest {
protected:
    void Arm(int character, int shieldChoice, int mainChoice)
    {
        BeginWith(character);
        gShieldShotChoice[character] = uint8_t(shieldChoice);
        gMainShotChoice[character] = uint8_t(mainChoice);
        ConfigureGuns();
        LoadWeaponImages(0);
        ResetWeapons();
        for (UnitRecord& unit : gUnits) unit.alive = 0;
        // -1 means no unit is tracked; the lead test relies on this when it falls back to firing
        // along the facing.
        gCameraFollowUnit = -1;
    }

    // A shot of the slot flying along the angle from (x, y).
    static PlayerShot& ShotAt(int record, int slot, double x, double y, double angle = 0.0)
    {
        // The position is overwritten after spawning, so each test sets the shot's start point
        // itself.
        SpawnShot(record, slot, angle, 1);
        gPlayerShots[record].x = x;
        gPlayerShots[record].y = y;
        return gPlayerShots[record];
    }

    // Builds a live, on-screen unit from a blank record. `typeParam` carries the hit radius, and
    // -1 in `pilotIndex` and `parentUnit` gives it no pilot and no parent.
    static UnitRecord& UnitAtPoint(int index, double x, double y, int radius)
    {
        UnitRecord& unit = gUnits[index];
        unit = UnitRecord{};
        unit.alive = 1;
        unit.onScreen = 1;
        unit.worldX = x;
        unit.worldY = y;
        unit.typeParam = radius;
        unit.hitPoints = 500;
        unit.pilotIndex = -1;
        unit.parentUnit = -1;
        unit.behaviourType = UnitTypeWisp;
        return unit;
    }
};

// The shot moves 23 px a frame. It keeps the full 62 damage for the first four frames (up to 92
// px), then loses about 8.5 a frame until it holds at 6. The drawn size goes from falloff 100 (100
// × 0.0175 + 0.25 = 2.0) to falloff 10 (0.425).
TEST_F(ShotsTest, AWeapon22RoundFallsOffWithDistance)
{
    Arm(1, 0, 2); // speed 23, damage 62, falloff from 100
    PlayerShot& shot = ShotAt(7, 1, 0.0, 0.0);
    EXPECT_DOUBLE_EQ(shot.falloff * 0.0175 + 0.25, 2.0) << "drawn at twice the size out of the muzzle";
    const int expected[] = {62, 62, 62, 62, 57, 49, 40, 32, 23, 15, 6, 6, 6, 6};
    for (int frame = 1; frame <= 14; ++frame) {
        MovePlayerShots();
        EXPECT_EQ(ShotDamage(7), expected[frame - 1]) << "frame " << frame;
    }
    EXPECT_DOUBLE_EQ(shot.falloff * 0.0175 + 0.25, 0.425);
    EXPECT_DOUBLE_EQ(shot.x, 14 * 23.0);

    Arm(1, 0, 0); // weapon 20 never falls off
    ShotAt(7, 1, 0.0, 0.0);
    for (int frame = 0; frame < 12; ++frame) MovePlayerShots();
    EXPECT_EQ(ShotDamage(7), 11);
}

// The first shot leaves from 20 px beside the shield at `angle - 1.5`, plus one 26 px step along
// the facing of 0; the second leaves from `angle + 1.5`. `gBarrelIndex` flips 0, 1, 0, and each
// shot flashes the side of the new index for 12 frames. The shots fill ring records 10 and 11.
TEST_F(ShotsTest, TheTwinBarrelsAlternateAndFlashTheirSide)
{
    Arm(0, 0, 0); // shield gun 10: speed 26, interval 6
    RestShieldAt(1000.0, 1000.0);
    gShields[0].angle = 0.3;
    gPlayer.facing = 0.0;
    gBarrelIndex = 0;
    gShotRingNext = 10;
    FireTwinBarrelShieldGun();
    const PlayerShot& first = gPlayerShots[10];
    EXPECT_EQ(gBarrelIndex, 1);
    EXPECT_EQ(gBarrelFlash[1], 12);
    EXPECT_DOUBLE_EQ(first.x, 1000.0 + 20.0 * std::cos(0.3 - 1.5) + 26.0);
    EXPECT_DOUBLE_EQ(first.y, 1000.0 + 20.0 * std::sin(0.3 - 1.5));
    EXPECT_EQ(gShieldGuarding[0], 0) << "the shield leaves its guard to fire";
    EXPECT_EQ(gShieldTargets[0].aimHold, 60);
    EXPECT_EQ(gShotRibbons[10].active, 1) << "a size-0 round trails a ribbon";

    FireTwinBarrelShieldGun();
    EXPECT_EQ(gBarrelIndex, 0);
    EXPECT_EQ(gBarrelFlash[0], 12);
    EXPECT_DOUBLE_EQ(gPlayerShots[11].y, 1000.0 + 20.0 * std::sin(0.3 + 1.5));
    EXPECT_EQ(gGunRounds[0], 43);
}

// Gun 30 fires 12 pellets at facing + k × 0.025: k runs -3 to 3, then -2 to 2. The first seven
// alternate 12.5 and 13 px a frame, and the last five use 11.9, 13.6, 11.6, 13.6 and 11.9. The
// spread costs one round and fills records 0 to 11.
TEST_F(ShotsTest, TheShotgunsSpreadTheirPellets)
{
    Arm(1, 0, 0); // shield gun 30: speed 13
    RestShieldAt(0.0, 0.0);
    gPlayer.facing = 0.5;
    const int k[12] = {-3, -2, -1, 0, 1, 2, 3, -2, -1, 0, 1, 2};
    const double speed[12] = {12.5, 13, 12.5, 13, 12.5, 13, 12.5, 11.9, 13.6, 11.6, 13.6, 11.9};
    FireShieldShotgun();
    for (int i = 0; i < 12; ++i) {
        const PlayerShot& p = gPlayerShots[i];
        EXPECT_EQ(p.active, 1) << i;
        EXPECT_DOUBLE_EQ(p.angle, 0.5 + k[i] * 0.025) << i;
        EXPECT_NEAR(std::hypot(p.velocityX, p.velocityY), speed[i], 1e-9) << i;
    }
    EXPECT_EQ(gPlayerShots[12].active, 0);
    EXPECT_EQ(gShotRingNext, 12);
    EXPECT_EQ(gGunRounds[0], 3) << "one round for the whole spread";

    Arm(2, 0, 1); // weapon 62: speed 14, ten pellets
    gPlayer.facing = 0.0;
    FireSpreadShotgun();
    const int k2[10] = {-3, -2, -1, 0, 1, 2, 3, -2, 0, 2};
    const double speed2[10] = {13.15, 14, 13.15, 14, 13.15, 14, 13.15, 12.15, 11.85, 12.15};
    for (int i = 0; i < 10; ++i) {
        EXPECT_DOUBLE_EQ(gPlayerShots[i].angle, k2[i] * 0.065) << i;
        EXPECT_NEAR(std::hypot(gPlayerShots[i].velocityX, gPlayerShots[i].velocityY), speed2[i], 1e-9) << i;
    }
    EXPECT_EQ(gShotRingNext, 10);
}

// A pair takes two adjacent records, the rear marked 2 and the front marked 3. With the ring at 77
// it takes 77 and 78 and the next is 79. At 78 it starts again at 0, so the pair never straddles
// the end of the 80 records, and the next is 2.
TEST_F(ShotsTest, AFastPairFliesAsTwoHalvesThatGoTogether)
{
    Arm(0, 0, 0); // player gun 0: speed 36
    gPlayer.worldX = 2000.0;
    gPlayer.worldY = 2000.0;
    gPlayer.facing = 0.0;
    const struct {
        int next;
        int first;
    } rings[] = {{77, 77}, {78, 0}, {5, 5}};
    for (const auto& r : rings) {
        ResetWeapons();
        gShotRingNext = uint8_t(r.next);
        FireFastMainPair();
        EXPECT_EQ(gPlayerShots[r.first].active, 2) << r.next;
        EXPECT_EQ(gPlayerShots[r.first + 1].active, 3) << r.next;
        EXPECT_EQ(gShotRingNext, (r.first + 2) % 80) << r.next;
    }
    // The rear half starts 18 px out, half of the 36 px step, and the front half a full step out.
    EXPECT_DOUBLE_EQ(gPlayerShots[5].x, 2018.0) << "the rear half half a step out";
    EXPECT_DOUBLE_EQ(gPlayerShots[6].x, 2036.0);
    EXPECT_EQ(gShotRibbons[6].active, 1);

    // Either half hitting a unit clears both.
    for (int half = 0; half < 2; ++half) {
        ResetWeapons();
        gShotRingNext = 5;
        FireFastMainPair();
        const PlayerShot& hitter = gPlayerShots[5 + half];
        UnitAtPoint(3, hitter.x, hitter.y + 5.0, 10);
        UpdatePlayerShots();
        EXPECT_EQ(gPlayerShots[5].active, 0) << "half " << half;
        EXPECT_EQ(gPlayerShots[6].active, 0) << "half " << half;
        // The pair does 30 damage once, whichever half made contact.
        EXPECT_EQ(gUnits[3].hitPoints, 500 - 30) << "half " << half;
        gUnits[3].alive = 0;
    }
}

TEST_F(ShotsTest, AShotHitsWithinTheUnitRadiusPlusItsSize)
{
    Arm(2, 1, 0); // shield gun 71: size 4, damage 3
    const struct {
        double offset;
        int radius;
        bool hit;
    } cases[] = {{14.0, 10, true}, {14.5, 10, false}, {0.0, 0, true}, {0.5, 0, false}};
    for (const auto& c : cases) {
        // The size is set to 0 for the radius-0 cases so the reach is exactly 0.
        gGunShotSize[0] = c.radius == 0 ? 0 : 4;
        ShotAt(0, 0, 100.0 + c.offset, 100.0);
        UnitAtPoint(0, 100.0, 100.0, c.radius);
        UpdatePlayerShots();
        EXPECT_EQ(gPlayerShots[0].active == 0, c.hit) << "offset " << c.offset << ", radius " << c.radius;
        EXPECT_EQ(gUnits[0].hitPoints == 500, !c.hit) << "offset " << c.offset << ", radius " << c.radius;
    }
}

// A pilot's unit near the shot's path gets `aiCounter` 1 without being hit. The squared side
// offset is compared with 160 when the unit is untracked at 40 px ahead (12² = 144 warns, 13² =
// 169 does not), and with 640 when tracked at 80 px ahead.
TEST_F(ShotsTest, APilotNearTheShotsPathIsWarned)
{
    Arm(0, 0, 1);
    gGunShotSize[1] = 0;
    const struct {
        bool tracked;
        double ahead;
        double side;
        int warned;
    } cases[] = {
        {false, 40.0, 12.0, 1}, // 144 <= 160
        {false, 40.0, 13.0, 0}, // 169
        {true, 80.0, 25.0, 1},  // 625 <= 640
        {true, 80.0, 26.0, 0},  // 676
    };
    for (const auto& c : cases) {
        ResetWeapons();
        ShotAt(0, 1, 500.0, 500.0);
        UnitRecord& unit = UnitAtPoint(9, 500.0 + c.ahead, 500.0 + c.side, 0);
        unit.pilotIndex = 0;
        gCameraFollowUnit = c.tracked ? 9 : -1;
        UpdatePlayerShots();
        EXPECT_EQ(unit.aiCounter, c.warned) << c.ahead << " ahead, " << c.side << " aside";
        EXPECT_EQ(gPlayerShots[0].active, 1) << "a warning is no hit";
    }
}

TEST_F(ShotsTest, TheLeadAimsWhereTheTrackedPointWillBe)
{
    Arm(0, 0, 1);
    // Shooter at the origin, the point at (1000, 0) stepping (0, 5) a frame.
    gTrackedPoint[0] = 1000.0;
    gTrackedPoint[1] = 0.0;
    gTrackedStep[0] = 0.0;
    gTrackedStep[1] = 5.0;
    gCameraLookPoint[0] = 1000.0;
    gCameraLookPoint[1] = 5.0;
    // e = 1000, g = sqrt(1000^2 + 25), o = e - g + 20, n = int(e / o + 0.5) - 1 = 49
    EXPECT_DOUBLE_EQ(LeadAngleAtTrackedForSpeed(20.0, 0.0, 0.0), AngleToPoint(1000.0, 245.0, 0.0, 0.0));
    // A speed that never closes (o < 0): n = -1, aimed one step behind the point.
    EXPECT_DOUBLE_EQ(LeadAngleAtTrackedForSpeed(0.0, 0.0, 0.0), AngleToPoint(1000.0, -5.0, 0.0, 0.0));

    // Receding straight away: o = 0 exactly, and a hair above it (e / o beyond any frame count).
    gTrackedPoint[0] = 100.0;
    gTrackedPoint[1] = 0.0;
    gTrackedStep[0] = 10.0;
    gTrackedStep[1] = 0.0;
    gCameraLookPoint[0] = 110.0;
    gCameraLookPoint[1] = 0.0;
    EXPECT_EQ(LeadAngleAtTrackedForSpeed(10.0, 0.0, 0.0), 0.0) << "o = 0: no lead, still ahead";
    EXPECT_EQ(LeadAngleAtTrackedForSpeed(10.0 + 1e-12, 0.0, 0.0), 0.0) << "a tiny o: a long lead, still ahead";

    // Nothing tracked: the guns fire along the facing.
    gPlayer.facing = 1.25;
    gCameraFollowUnit = -1;
    FireSingleMainShot();
    EXPECT_DOUBLE_EQ(gPlayerShots[0].angle, 1.25);
}

// A point call first resets every marker slot to kind 255. It then marks each unit in reach and
// returns 1 even when the damage is 0. The unit whose pilot has -700 hit points is left unmarked.
TEST_F(ShotsTest, DamageAtAPointMarksAndReportsEvenWithoutDamage)
{
    Arm(0, 0, 0);
    gMarkerSlots[3] = MarkerSlot{77, 0, 1.0, 1.0, 0.0};
    UnitAtPoint(12, 500.0, 500.0, 20);
    UnitRecord& ghost = UnitAtPoint(13, 500.0, 500.0, 20);
    ghost.pilotIndex = 2;
    gPilots[2].hitPoints = -700;
    // (520, 510) lies about 22.4 px from the units at (500, 500), inside the reach of the call;
    // (600, 500) lies 100 px away, outside it.
    EXPECT_EQ(DamageTargetsAtPoint(5, 0, 0, 520.0, 510.0), 1);
    EXPECT_EQ(gUnits[12].hitPoints, 500);
    EXPECT_EQ(gMarkerSlots[0].unit, 12);
    EXPECT_EQ(gMarkerSlots[1].kind, 255) << "the downed pilot's unit is not marked";
    EXPECT_EQ(gMarkerSlots[3].kind, 255) << "the markers are reset first";

    EXPECT_EQ(DamageTargetsAtPoint(5, 40, 0, 600.0, 500.0), 0) << "out of reach";
    EXPECT_EQ(DamageTargetsAtPoint(5, 40, 0, 500.0, 510.0), 1);
    // The third call, with 40 damage, takes unit 12 from 500 to 460.
    EXPECT_EQ(gUnits[12].hitPoints, 460);
}

// The update pass only moves and hits shots; the draw pass clears those past the screen margins.
// Here those are 961 px right of the camera, -161 left and -201 above. A shot kept on screen gets
// its screen position, for example `screenX` 400 for a shot 400 px right of the camera.
TEST_F(ShotsTest, ShotsLeavingTheScreenAreClearedByTheDrawPass)
{
    Arm(0, 0, 0);
    const double camX = 1000.0, camY = 1000.0;
    ShotAt(0, 1, camX + 400.0, camY + 300.0);
    ShotAt(1, 1, camX + 961.0, camY + 300.0);
    ShotAt(2, 1, camX + 400.0, camY - 201.0);
    ShotAt(3, 1, camX + 400.0, camY + 300.0).active = 2;
    // Active 3 marks the front half of a pair; here it is placed off the left edge while record 3,
    // marked 2, stays on screen.
    ShotAt(4, 1, camX - 161.0, camY + 300.0).active = 3;
    UpdatePlayerShots();
    EXPECT_EQ(gPlayerShots[1].active, 1) << "the update pass culls nothing";
    DrawWeaponOverlays(camX, camY);
    EXPECT_EQ(gPlayerShots[0].active, 1);
    EXPECT_EQ(gPlayerShots[0].screenX, 400);
    EXPECT_EQ(gPlayerShots[1].active, 0);
    EXPECT_EQ(gPlayerShots[2].active, 0);
    EXPECT_EQ(gPlayerShots[4].active, 0);
    EXPECT_EQ(gPlayerShots[3].active, 2) << "culling clears one record, not its pair";
    EXPECT_EQ(gPlayerShots[4].pivotX, 30);
}

} // namespace
