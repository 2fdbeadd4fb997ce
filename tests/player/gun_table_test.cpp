// The player's tables row by row: every gun of the loadout, every character's shield factors with the attack
// types' damage and gauge charge, the magazine thrown away for a missile volley, the shield gun refilled when
// the shield breaks; the shots against enemy missiles, ship parts and armour, the four-barrel gun, the shot
// ribbons; and the shield model's pose and camera.
#include "tests/player/strike_test_support.h"

#include "fx/effects.h"
#include "kit/kit_test.h"

#include <cctype>
#include <cstring>
#include <cmath>
#include <string>
#include <vector>

namespace {

using playertest::StrikeTest;

class GunTableTest : public StrikeTest {
protected:
    void Arm(int character, int shieldChoice, int mainChoice)
    {
        Begin(character);
        Load(character, shieldChoice, mainChoice);
    }

    // The loadout's choices taken by the guns, as a stage start takes them.
    static void Load(int character, int shieldChoice, int mainChoice)
    {
        gShieldShotChoice[character] = uint8_t(shieldChoice);
        gMainShotChoice[character] = uint8_t(mainChoice);
        gSurvivalMode = 0;
        ConfigureGuns();
        LoadWeaponImages(0);
        ResetWeapons();
        gCameraFollowUnit = -1;
        gPressAttackPlayer = gPressAttackShield = gPressReload = gPressShieldBash = 0;
    }

    void TearDown() override
    {
        gSurvivalMode = 0;
        StrikeTest::TearDown();
    }

    static std::string Lower(std::string s)
    {
        for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }
};

struct GunRowCase {
    int weapon;
    int character, slot, choice;
    int speed, damage, interval, magazine, reload;
    const char* sound;
    int ribbon; // TRAIL frame, -1 none
    int size, pivotX, pivotY, falloff, reloadCue;
    int holdOff;  // slot 0
    double cone;  // slot 1
};

TEST_F(GunTableTest, EveryRowOfTheGunTable)
{
    const GunRowCase rows[] = {
        {10, 0, 0, 0, 26, 18, 6, 45, 250, "hmg.wav", 1, 0, 30, 2, 0, 1, 8, 0.0},
        {11, 0, 0, 1, 14, 12, 20, 6, 350, "gaon.wav", -1, 20, 0, 3, 0, 1, 22, 0.0},
        {0, 0, 1, 0, 36, 30, 26, 1, 38, "rifle.wav", 2, 0, 30, 2, 0, 0, 0, 0.22},
        {1, 0, 1, 1, 13, 10, 72, 1, 72, "gaon.wav", -1, 18, 0, 3, 0, 0, 0, 0.18},
        {2, 0, 1, 2, 24, 18, 14, 8, 97, "btlrifle.wav", 0, 0, 30, 2, 0, 1, 0, 0.34},
        {30, 1, 0, 0, 13, 10, 30, 4, 180, "shotgun.wav", 0, 0, 30, 2, 0, 1, 32, 0.0},
        {31, 1, 0, 1, 16, 6, 2, 68, 210, "mg.wav", -1, 0, 30, 2, 0, 1, 4, 0.0},
        {20, 1, 1, 0, 13, 11, 5, 30, 90, "smg.wav", 0, 0, 30, 2, 0, 1, 0, 0.9},
        {21, 1, 1, 1, 18, 14, 8, 20, 112, "stg.wav", 0, 0, 30, 2, 0, 1, 0, 0.55},
        {22, 1, 1, 2, 23, 62, 14, 6, 98, "pistle.wav", 2, 0, 26, 5, 100, 1, 0, 0.97},
        {70, 2, 0, 0, 12, 10, 27, 7, 204, "blackshot.wav", 2, 12, 4, 8, 0, 1, 29, 0.0},
        {71, 2, 0, 1, 16, 3, 7, 22, 120, "mg.wav", -1, 4, 30, 2, 0, 1, 9, 0.0},
        {60, 2, 1, 0, 14, 10, 8, 6, 32, "mg.wav", -1, 0, 30, 2, 0, 0, 0, 0.55},
        {62, 2, 1, 1, 14, 8, 24, 2, 170, "shotgun.wav", -1, 0, 30, 2, 0, 1, 0, 0.85},
        {63, 2, 1, 2, 0, 20, 28, 180, 340, "flak.wav", -1, 0, 30, 2, 0, 0, 0, 0.9},
    };
    int begun = -1;
    for (const GunRowCase& r : rows) {
        if (r.character != begun) Begin(begun = r.character);
        // The other slot keeps choice 0; the row's slot takes the row's choice, as the loadout screen sets it.
        Load(r.character, r.slot == 0 ? r.choice : 0, r.slot == 1 ? r.choice : 0);
        const int s = r.slot;
        const std::string what = "weapon " + std::to_string(r.weapon);
        EXPECT_EQ(WeaponIdFor(r.character, s, r.choice), r.weapon) << what;
        EXPECT_EQ(gGunSpeed[s], r.speed) << what;
        EXPECT_EQ(gGunDamage[s], r.damage) << what;
        EXPECT_EQ(gGunInterval[s], r.interval) << what;
        EXPECT_EQ(gGunMagazine[s], r.magazine) << what;
        EXPECT_EQ(gGunRounds[s], r.magazine) << what << ": loaded full";
        EXPECT_EQ(gGunReloadTime[s], r.reload) << what;
        EXPECT_EQ(gGunShotSize[s], r.size) << what;
        EXPECT_EQ(gGunPivotX[s], r.pivotX) << what;
        EXPECT_EQ(gGunPivotY[s], r.pivotY) << what;
        EXPECT_EQ(gGunFalloffStart[s], r.falloff) << what;
        EXPECT_EQ(gGunReloadCue[s], r.reloadCue) << what;
        EXPECT_EQ(gGunRibbonImage[s], r.ribbon >= 0 ? gTrailImages[r.ribbon] : 0) << what;
        const std::string sound = Lower(KitTestSoundPath(gGunFireSound[s]));
        EXPECT_TRUE(sound.size() >= std::strlen(r.sound) && sound.ends_with(r.sound)) << what << ": " << sound;
        EXPECT_EQ(gGunAmmoUnit[s], r.weapon == 63 ? 30 : 1) << what;
        EXPECT_EQ(gAmmoGauges[s], double(60 / r.damage)) << what;
        if (s == 0) {
            EXPECT_EQ(gShieldReleaseFrames, r.holdOff) << what;
        } else {
            EXPECT_DOUBLE_EQ(gAimConeHalfAngle, r.cone) << what;
            EXPECT_EQ(gAimConePercent, int(std::lround(r.cone * 100.0))) << what;
            EXPECT_EQ(gMainGunMode, r.weapon == 62 ? 1 : r.weapon == 63 ? 2 : 0) << what;
        }
    }
}

TEST_F(GunTableTest, EveryCharactersShieldFactorsAndEveryAttackTypesDamage)
{
    const int shieldMax[3] = {600, 900, 1000};
    const int factor[3][6] = {{10, 20, 40, 0, 20, 25}, {20, 60, 80, 50, 50, 40}, {20, 60, 80, 50, 50, 20}};
    const int bodyDamage[6] = {100, 100, 100, 2, 4, 200};
    const int baseShield[6] = {100, 150, 200, 4, 30, 300};
    const int gaugeCharge[6] = {8, 16, 12, 2, 4, 100};
    for (int c = 0; c < 3; ++c) {
        Begin(c);
        EXPECT_EQ(gShieldMax, shieldMax[c]) << "character " << c;
        for (int t = 0; t < 6; ++t) {
            gShieldHitCircles[0].radius = 30.0;
            gBaseZoom = 1.0;
            gOverboostLevel = 0;
            gStageCounters[7] = 0;
            gShieldRecovery = 0;
            gShield = gShieldMax; // above the bleed threshold: the block costs the shield alone
            gHitStun = 0;
            gGaugeCharge = 0;
            const int32_t life = gLife;
            DamagePlayerShield(uint8_t(t), 0.0);
            const std::string what = "character " + std::to_string(c) + ", attack " + std::to_string(t);
            EXPECT_EQ(gShieldMax - gShield, baseShield[t] * factor[c][t] / 100) << what;
            EXPECT_EQ(gLife, life) << what;
            EXPECT_EQ(gHitStun, factor[c][t] != 0 ? 120 : 0) << what;
            // A charge above 30 leaves as a pickup; below it stays pending.
            const int charge = std::max(1, gaugeCharge[t] * 3 / 4);
            if (charge <= 30) {
                EXPECT_EQ(gGaugeCharge, charge) << what;
            }

            // With the shield broken the body pays the attack's life damage.
            gShieldRecovery = 421;
            const int32_t before = gLife;
            DamagePlayerLife(uint8_t(t), gPlayer.worldX, gPlayer.worldY);
            EXPECT_EQ(before - gLife, bodyDamage[t]) << what;
            gLife = gLifeMax;
        }
    }
}

TEST_F(GunTableTest, AVolleyFromTheTriggerThrowsTheMagazineAway)
{
    struct Case {
        const char* what;
        int character, mainChoice;
        bool perk14, survival;
        int cooldown;     // after the volley
        double gauge;     // spare rounds after it (survival rule only)
    };
    // Lion's weapon 21 (magazine 20, reload 112) and Corona's weapon 60 (magazine 6, reload 32).
    const Case cases[] = {
        {"a full reload, 1.4 times as long", 1, 1, false, false, 156, 0.0},
        {"perk 14: at least 180", 1, 1, true, false, 180, 0.0},
        {"Corona reloads in the plain time", 2, 0, false, false, 32, 0.0},
        {"under the survival rule half the rounds go back", 1, 1, false, true, 156, 0.0 + (20 - 10)},
    };
    for (const Case& c : cases) {
        Arm(c.character, 0, c.mainChoice);
        gGaugePerks[14] = c.perk14 ? 1 : 0;
        gSurvivalMode = c.survival ? 1 : 0;
        gAmmoGauges[1] = 0.0;
        for (UnitRecord& u : gUnits) u.alive = 0;
        for (int k = 0; k < 2; ++k) {
            UnitRecord& u = PlaceUnit(10 + k, gPlayer.worldX + 300.0, gPlayer.worldY + 100.0 * k, 10, 500);
            u.targetable = 1;
            gLockOnList[gLockOnCount++].unit = int8_t(10 + k);
        }
        gPressAttackPlayer = 1;
        const int shots = gShotRingNext;
        TryFireGun(1, 0);
        EXPECT_EQ(gShotRingNext, shots) << c.what << ": no shot";
        EXPECT_EQ(gGunRounds[1], 0) << c.what;
        EXPECT_EQ(gGunReloadPending[1], 1) << c.what;
        EXPECT_EQ(gGunCooldown[1], c.cooldown) << c.what;
        EXPECT_EQ(gEmptySoundCount, 0) << c.what;
        if (c.survival) {
            EXPECT_EQ(gAmmoGauges[1], c.gauge) << c.what;
        }
    }
}

TEST_F(GunTableTest, ABrokenShieldRefillsTheShieldGun)
{
    struct Case {
        const char* what;
        bool survival, perk12;
        int roundsBefore;
        double gaugeBefore;
        int rounds;
        double gauge;
        int quickReloads;
    };
    // Lisette's shield gun 10: magazine 45.
    const Case cases[] = {
        {"outside the survival rule: a full magazine", false, false, 3, 0.0, 45, 0.0, 0},
        {"perk 12 gives one quick reload", false, true, 3, 0.0, 45, 0.0, 1},
        {"an empty spare gauge changes nothing", true, false, 3, 0.0, 3, 0.0, 0},
        {"fewer spare rounds than a magazine: all of them", true, false, 3, 20.0, 20, 0.0, 0},
        {"enough spare rounds: the loaded ones are kept back", true, false, 3, 100.0, 45, 97.0, 0},
    };
    for (const Case& c : cases) {
        Arm(0, 0, 0);
        gSurvivalMode = c.survival ? 1 : 0;
        gGaugePerks[12] = c.perk12 ? 1 : 0;
        gGunRounds[0] = uint8_t(c.roundsBefore);
        gGunReloadPending[0] = 1;
        gGunCooldown[0] = 200;
        gAmmoGauges[0] = c.gaugeBefore;
        gShield = 10;
        gShieldRecovery = 0;
        DamagePlayerShield(AttackTypeMissile, 0.0); // breaks the shield
        ASSERT_EQ(gShieldRecovery, 421) << c.what;
        EXPECT_EQ(gGunRounds[0], c.rounds) << c.what;
        EXPECT_EQ(gAmmoGauges[0], c.gauge) << c.what;
        EXPECT_EQ(gQuickReloads[0], c.quickReloads) << c.what;
        const bool untouched = c.survival && c.gaugeBefore <= 0.0;
        EXPECT_EQ(gGunReloadPending[0], untouched ? 1 : 0) << c.what;
        EXPECT_EQ(gGunCooldown[0], untouched ? 200 : 0) << c.what;
    }
}

TEST_F(GunTableTest, TheFourBarrelGunTurnsThroughItsBarrels)
{
    Arm(1, 1, 0); // weapon 31: speed 16, size 0
    RestShieldAt(kCamX, kCamY);
    gShields[0].angle = 0.4;
    gPlayer.facing = 0.0;
    // The barrel index advances first: 1, 2, 3, then 0.
    const struct {
        int index;
        double distance, turn;
    } barrels[] = {{1, 10.0, -1.2}, {2, 20.0, 1.5}, {3, 20.0, -1.5}, {0, 10.0, 1.2}};
    for (const auto& b : barrels) {
        const int record = gShotRingNext;
        FireFourBarrelShieldGun();
        EXPECT_EQ(gBarrelIndex, b.index);
        const PlayerShot& shot = gPlayerShots[record];
        const double bx = kCamX + b.distance * std::cos(0.4 + b.turn);
        const double by = kCamY + b.distance * std::sin(0.4 + b.turn);
        EXPECT_NEAR(shot.x, bx + 16.0, 1e-9) << "barrel " << b.index << ", one step out along the facing";
        EXPECT_NEAR(shot.y, by, 1e-9) << "barrel " << b.index;
        EXPECT_EQ(gShotRibbons[record].active, 1) << "a size-0 round trails a ribbon";
        EXPECT_NEAR(gShotRibbons[record].originX, bx, 1e-9) << "from the muzzle";
        RestShieldAt(kCamX, kCamY);
        gShields[0].angle = 0.4;
    }
}

TEST_F(GunTableTest, ARibbonClosesInBehindItsRoundAndFadesTwelveStepsAfterIt)
{
    Arm(0, 0, 0); // shield gun 10: speed 26, ribbon frame 1
    const double a = 0.5;
    const double ox = 1000.0, oy = 2000.0;
    SpawnShot(4, 0, a, 1);
    SpawnShotRibbon(4, ox, oy, a);
    const ShotRibbon& r = gShotRibbons[4];
    EXPECT_EQ(r.timer, 60);
    EXPECT_EQ(r.fadeSteps, 12);
    EXPECT_EQ(r.image, gTrailImages[1]);
    const double dc = std::cos(a), ds = std::sin(a);
    const double nc = std::cos(a + kGamePi / 2), ns = std::sin(a + kGamePi / 2);
    EXPECT_NEAR(r.points[0][0], ox + 20.0 * nc - 20.0 * dc, 1e-5);
    EXPECT_NEAR(r.points[0][1], oy + 20.0 * ns - 20.0 * ds, 1e-5);
    EXPECT_NEAR(r.points[1][0], ox - 20.0 * nc - 20.0 * dc, 1e-5);
    EXPECT_NEAR(r.points[2][0], ox, 1e-9);

    // Each frame: the timer falls to 14, the tail closes in by 0.4 and moves 2 px, the head moves at gun speed.
    for (int frame = 1; frame <= 50; ++frame) {
        UpdateShotRibbons();
        const int closing = std::min(frame, 46);
        EXPECT_EQ(r.timer, std::max(60 - frame, 14)) << frame;
        const double w = 20.0 - 0.4 * closing;
        EXPECT_NEAR(r.points[0][0], ox + w * nc + (2.0 * frame - 20.0) * dc, 1e-5) << frame;
        EXPECT_NEAR(r.points[1][1], oy - w * ns + (2.0 * frame - 20.0) * ds, 1e-5) << frame;
        EXPECT_NEAR(r.points[2][0], ox + 26.0 * frame * dc, 1e-5) << frame;
    }
    // Once its round is gone it fades: twelve more updates, then it is cleared.
    RemoveShot(4);
    for (int step = 11; step >= 0; --step) {
        ASSERT_EQ(r.active, 1) << step;
        UpdateShotRibbons();
        EXPECT_EQ(r.fadeSteps, step);
    }
    UpdateShotRibbons();
    EXPECT_EQ(r.active, 0);
}

TEST_F(GunTableTest, ShotsAgainstMissilesShipPartsAndArmour)
{
    // Enemy missiles: reach half the shot size, 10 damage; a single round stops, a fast pair's half flies on.
    Arm(2, 0, 0); // shield gun 70: size 12, so a reach of 6 (within 16 px)
    ResetEnemyMissiles(0);
    gEnemyFireEnabled = 1;
    const double mx = kCamX + 200.0, my = kCamY;
    const struct {
        double offset;
        bool hit;
    } reach[] = {{15.5, true}, {16.5, false}};
    for (const auto& c : reach) {
        ResetEnemyMissiles(0);
        ASSERT_EQ(LaunchEnemyMissile(-1, 0, mx, my, kGamePi, 0), 0);
        gEnemyMissiles[0].guidance = MissileGuidanceNone; // flying straight at the player
        UpdateEnemyMissiles(kCamX - 400.0, kCamY - 300.0);
        ASSERT_GT(gMissileWarnCount, 0);
        const EnemyMissile m = gEnemyMissiles[0];
        SpawnShot(0, 0, 0.0, 1);
        gPlayerShots[0].x = m.worldX - c.offset;
        gPlayerShots[0].y = m.worldY;
        UpdatePlayerShots();
        EXPECT_EQ(gEnemyMissiles[0].active == 0, c.hit) << c.offset << ": 10 damage on 6 hit points";
        EXPECT_EQ(gPlayerShots[0].active == 0, c.hit) << c.offset;
    }
    Arm(0, 0, 0); // player gun 0 fires fast pairs
    ResetEnemyMissiles(0);
    gEnemyFireEnabled = 1;
    ASSERT_EQ(LaunchEnemyMissile(-1, 0, mx, my, kGamePi, 0), 0);
    gEnemyMissiles[0].guidance = MissileGuidanceNone;
    gEnemyMissiles[0].hitPoints = 30;
    UpdateEnemyMissiles(kCamX - 400.0, kCamY - 300.0);
    SpawnShot(6, 1, 0.0, 2);
    SpawnShot(7, 1, 0.0, 3);
    gPlayerShots[7].x = gEnemyMissiles[0].worldX;
    gPlayerShots[7].y = gEnemyMissiles[0].worldY;
    UpdatePlayerShots();
    EXPECT_EQ(gEnemyMissiles[0].hitPoints, 20);
    EXPECT_EQ(gPlayerShots[7].active, 3) << "the pair flies on";
    EXPECT_EQ(gPlayerShots[6].active, 2);

    // Ship parts: the part loses the shot's damage and the shot stops.
    Arm(1, 0, 1); // player gun 21: damage 14
    PrepareStageUnits(0, 0);
    const int hull = SpawnShipType65(kCamX, kCamY, kGamePi);
    ASSERT_GE(hull, 0);
    UpdateShipPartScreenPositions(kCamX - 400.0, kCamY - 300.0);
    const int part = gUnits[hull].typeValue + 1; // kind 6, a circle of 25 about (76, 79)
    const int hp = gShipParts[part].hitPoints;
    SpawnShot(3, 1, 0.0, 1);
    gPlayerShots[3].x = kCamX + 76.0;
    gPlayerShots[3].y = kCamY + 79.0 + 20.0;
    UpdatePlayerShots();
    EXPECT_EQ(gShipParts[part].hitPoints, hp - 14);
    EXPECT_EQ(gPlayerShots[3].active, 0);

    // Armour: a ricochet from 80 % up; the big gem always rings and is pushed half the way round.
    for (UnitRecord& u : gUnits) u = UnitRecord{};
    for (const auto& c : {std::pair{79, 0}, std::pair{80, 1}, std::pair{100, 1}}) {
        UnitRecord& u = PlaceUnit(5, kCamX, kCamY, 10, 500);
        u.armourPercent = int8_t(c.first);
        EXPECT_EQ(ShotArmourResponse(5, kCamX - 10.0, kCamY, 0.0), c.second) << "armour " << c.first;
    }
    UnitRecord& gem = PlaceUnit(6, kCamX, kCamY, 10, 500);
    gem.behaviourType = UnitTypeBigGem;
    gem.armourPercent = 0;
    const int next = gKnockbackNext;
    // A shot flying along 0 strikes from up-left of the gem: the angle from it to the gem is pi/4, so the gem
    // is pushed 8 px along 0 + pi/8.
    EXPECT_EQ(ShotArmourResponse(6, kCamX - 10.0, kCamY - 10.0, 0.0), 1);
    const UnitKnockback& k = gKnockbacks[next];
    EXPECT_EQ(k.unit, 6);
    EXPECT_NEAR(k.pushX, 8.0 * std::cos(kGamePi / 8.0), 1e-6);
    EXPECT_NEAR(k.pushY, 8.0 * std::sin(kGamePi / 8.0), 1e-6);
}

// The pose of the shield model: roll, then pitch, then yaw, applied to row vectors.
void RotateLikeThePose(double yaw, double pitch, double roll, double v[3])
{
    // Roll about z.
    double x = v[0] * std::cos(roll) - v[1] * std::sin(roll);
    double y = v[0] * std::sin(roll) + v[1] * std::cos(roll);
    v[0] = x;
    v[1] = y;
    // Pitch about x.
    y = v[1] * std::cos(pitch) - v[2] * std::sin(pitch);
    double z = v[1] * std::sin(pitch) + v[2] * std::cos(pitch);
    v[1] = y;
    v[2] = z;
    // Yaw about y.
    x = v[0] * std::cos(yaw) + v[2] * std::sin(yaw);
    z = -v[0] * std::sin(yaw) + v[2] * std::cos(yaw);
    v[0] = x;
    v[2] = z;
}

TEST_F(GunTableTest, TheShieldModelIsPosedRollPitchYawAndSeenFromItsCamera)
{
    const double yaw = 0.6, pitch = 0.4, roll = 0.9;
    double world[4][4];
    ShieldYawPitchRoll(yaw, pitch, roll, world);
    const double axes[3][3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
    for (int r = 0; r < 3; ++r) {
        double v[3] = {axes[r][0], axes[r][1], axes[r][2]};
        RotateLikeThePose(yaw, pitch, roll, v);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(world[r][c], v[c], 1e-12) << "row " << r << ", column " << c;
        EXPECT_EQ(world[r][3], 0.0);
        EXPECT_EQ(world[3][r], 0.0);
    }
    EXPECT_EQ(world[3][3], 1.0);

    // The picture equals one rendered from the device camera: eye (0, 0, -515), up (0, -0.1, 0), a field of
    // view of 0.07853982 rad, depth 1..1000, the full ambient and the default light along +z.
    Begin(0);
    ASSERT_GT(gShieldRenderer.model, 0);
    const int64_t clock = gShieldRenderer.clock;
    ASSERT_EQ(RenderShieldModel(25, yaw, pitch, roll), 0);
    const KitDeviceRender expected = playertest::ShieldCamera(yaw, pitch, roll, (clock + 25) / 600.0);
    const ImageHandle reference = KitCreateImage(240, 240);
    ASSERT_EQ(KitRenderModelLikeDevice(gShieldRenderer.model, reference, &expected), 0);

    auto pixels = [](ImageHandle image) {
        ReadyShieldPicture(image);
        KitClearScreen();
        KitSetDrawBlendMode(BlendModeNone, 0);
        KitDrawImage(0, 0, image, 0);
        const uint32_t* canvas = KitTestGetCanvas();
        std::vector<uint32_t> out;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 240; ++x) out.push_back(canvas[y * 800 + x] & 0xFFFFFFu);
        return out;
    };
    const std::vector<uint32_t> shown = pixels(gShieldImages.newest[0]);
    int lit = 0;
    for (uint32_t p : shown) lit += p != 0;
    EXPECT_GT(lit, 200) << "the model shows";
    EXPECT_TRUE(shown == pixels(reference));
    KitDeleteHandle(reference);
}

} // namespace
