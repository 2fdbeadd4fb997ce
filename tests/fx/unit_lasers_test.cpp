// Unit main-gun lasers: charge, fire and aim timings, one strike per firing, the owner's death, beams out of
// view, the flash and the hit with its knock-back, the glow-only laser, the scripted aim, and a look at a beam.
#include "tests/fx/gunfire_test_support.h"

#include <cmath>

namespace {

using gunfiretest::GunfireTest;

class LaserTest : public GunfireTest {
protected:
    void SetUp() override
    {
        GunfireTest::SetUp();
        gScreenFlashLevel = 0;
        // The gunner 300 px left of the player, its gun aimed straight at him.
        UnitRecord& u = gUnits[kGunner];
        u.alive = 1;
        u.hitPoints = 500;
        u.worldX = 700.0;
        u.worldY = 1000.0;
        u.steerTargetX = 0.0;
        u.steerTargetY = 0.0;
    }

    // Updates until the laser has fired (its flash stage shows the shot) or is gone; the updates it took.
    static int UpdatesToShot(int laser, int limit = 400)
    {
        for (int n = 1; n <= limit; ++n) {
            Update();
            if (gUnitLasers[laser].flashStage == 2) return n;
            if (gUnitLasers[laser].state == LaserStateFree) return -n;
        }
        return 0;
    }

    static constexpr int kGunner = 12;
};

TEST_F(LaserTest, ChargedFiredAndAimedLasersShootAfterTheirOwnDelaysAndStrikeOnce)
{
    LoadSoundEffects();
    struct Case {
        const char* name;
        void (*start)();
        int updates;
    };
    const Case cases[] = {
        {"charged", [] { ChargeUnitLaser(kGunner, 30, 0.0); }, 91},
        {"fired", [] { FireUnitLaser(kGunner, 30); }, 151},
        {"aimed", [] { AimLaserAtPlayer(); }, 11},
    };
    for (const Case& c : cases) {
        ResetEnemyGunfire();
        PrimeVitals();
        gEnemyFireEnabled = 1;
        gUnits[0] = gUnits[kGunner];
        c.start();
        gEnemyFireEnabled = 1; // the scripted aim leaves fire off; the shields only take damage in combat
        EXPECT_EQ(UpdatesToShot(0), c.updates) << c.name;
        EXPECT_EQ(gUnitLasers[0].intensity, 255) << c.name;
        EXPECT_EQ(KitIsSoundPlaying(gSeMaingun), 1) << c.name;
        // The player stands on the beam: one strike, then the beam only fades out.
        for (int k = 0; k < 40; ++k) Update();
        EXPECT_EQ(gUnitLasers[0].state, LaserStateFree) << c.name;
        const auto hit = Change();
        EXPECT_EQ(hit, BodyHit(5)) << c.name << ": one hit of attack type 5, the unit laser";
        KitStopSound(gSeMaingun);
    }
}

TEST_F(LaserTest, ALaserDiesWithItsOwnerAndABeamFarFromTheViewNeverFires)
{
    LoadSoundEffects();
    ChargeUnitLaser(kGunner, 30, 0.0);
    for (int k = 0; k < 50; ++k) Update();
    gUnits[kGunner].hitPoints = 0;
    Update();
    EXPECT_EQ(gUnitLasers[0].state, LaserStateFree);
    EXPECT_EQ(gUnitLasers[0].timer, 0);

    // Far below the view and aimed away from it.
    ResetEnemyGunfire();
    gUnits[kGunner].hitPoints = 500;
    gUnits[kGunner].worldY = 5000.0;
    gUnits[kGunner].steerTargetX = 3.1415926 / 2;
    ChargeUnitLaser(kGunner, 30, 3.1415926 / 2);
    EXPECT_EQ(UpdatesToShot(0), -110) << "never fired; gone when its timer ran out";
    EXPECT_EQ(KitIsSoundPlaying(gSeMaingun), 0);
    EXPECT_EQ(Change(), NoHit());
    EXPECT_EQ(gScreenFlashLevel, 0) << "no flash";
}

TEST_F(LaserTest, TheBeamFlashesWithinOneHundredFiftyPixelsAndStrikesWithinFiftyWithAKnockBack)
{
    struct Case {
        double offsetY; // the player below (+) or above (-) the beam
        int flash;
        bool hit;
    };
    for (const Case& c : {Case{100.0, 50, false}, Case{40.0, 110, true}, Case{-40.0, 110, true},
                          Case{200.0, 0, false}}) {
        ResetEnemyGunfire();
        gScreenFlashLevel = 0;
        gScreenFlashColour = 0;
        PrimeVitals();
        gPlayerKnockback = KnockbackStep{};
        PutPlayer(1000.0, 1000.0 + c.offsetY, 0.0, 0.0);
        gCameraCenterY = 1000.0;
        ChargeUnitLaser(kGunner, 30, 0.0);
        EXPECT_EQ(UpdatesToShot(0), 91);
        EXPECT_EQ(gScreenFlashLevel, c.flash) << c.offsetY;
        if (c.flash != 0) {
            EXPECT_EQ(gScreenFlashColour, KitPackColor(255, 255, 255)) << "the white gun's colour";
        }
        const auto hit = Change();
        EXPECT_EQ(hit, c.hit ? BodyHit(5) : NoHit()) << c.offsetY;
        if (c.hit) {
            // Knocked 1.2 rad off the beam toward the side the player stands on.
            const double side = c.offsetY > 0 ? 1.0 : -1.0;
            EXPECT_NEAR(gPlayerKnockback.stepX, 12.0 * std::cos(1.2 * side), 1e-9);
            EXPECT_NEAR(gPlayerKnockback.stepY, 12.0 * std::sin(1.2 * side), 1e-9);
            EXPECT_EQ(gPlayerKnockback.frames, 20);
        }
    }

    // A free shield lying across the beam takes it instead.
    ResetEnemyGunfire();
    PutPlayer(1000.0, 1040.0, 0.0, 0.0);
    gShieldHitCircles[0] = ShieldHitCircle{900.0, 1005.0, 30.0};
    ChargeUnitLaser(kGunner, 30, 0.0);
    PrimeVitals();
    EXPECT_EQ(UpdatesToShot(0), 91);
    const auto blocked = Change();
    EXPECT_EQ(blocked, ShieldHit(5));
}

TEST_F(LaserTest, AGlowOnlyLaserFadesFromSixtyThreeAndEndsAtTwentyFourWithoutAShot)
{
    UnitLaser& l = gUnitLasers[0];
    l.state = LaserStateGlow;
    l.ownerUnit = kGunner;
    l.timer = 70;
    l.intensity = 155;
    for (int k = 0; k < 6; ++k) Update();
    EXPECT_EQ(l.timer, 64);
    EXPECT_EQ(l.intensity, 155);
    Update();
    EXPECT_EQ(l.timer, 63);
    EXPECT_EQ(l.intensity, 153) << "-5, then +3 below 155";
    for (int k = 0; k < 38; ++k) Update();
    EXPECT_EQ(l.timer, 25);
    EXPECT_EQ(l.state, LaserStateGlow);
    Update();
    EXPECT_EQ(l.state, LaserStateFree);
    EXPECT_EQ(Change(), NoHit());
    EXPECT_EQ(gScreenFlashLevel, 0) << "no flash";
}

TEST_F(LaserTest, TheScriptedAimPointsUnitZeroAtThePlayerAndLeavesFireOff)
{
    for (uint8_t before : {uint8_t(0), uint8_t(1)}) {
        ResetEnemyGunfire();
        gEnemyFireEnabled = before;
        gUnits[0] = gUnits[kGunner];
        gUnits[0].worldY = 700.0; // 300 px above-left: the player lies at 45 degrees
        AimLaserAtPlayer();
        EXPECT_EQ(gEnemyFireEnabled, 0);
        const UnitLaser& l = gUnitLasers[0];
        EXPECT_EQ(l.colour, LaserColourViolet);
        EXPECT_EQ(l.timer, 30);
        EXPECT_EQ(l.ownerUnit, 0);
        EXPECT_NEAR(l.angle, std::atan2(300.0, 300.0), 1e-7);
        EXPECT_EQ(gUnits[0].steerTargetX, l.angle);
        EXPECT_EQ(gUnitLaserNext, 1);
    }

    // Cancelling takes only the lasers of that owner that have not fired yet.
    ResetEnemyGunfire();
    gEnemyFireEnabled = 1;
    ChargeUnitLaser(kGunner, 0, 0.0);
    ChargeUnitLaser(kGunner, 0, 0.0);
    ChargeUnitLaser(3, 0, 0.0); // a row with no unit: gone on the first update, but not by the cancel
    gUnitLasers[1].timer = 18;
    CancelUnitLasers(kGunner);
    EXPECT_EQ(gUnitLasers[0].state, LaserStateFree);
    EXPECT_EQ(gUnitLasers[1].state, LaserStateLive);
    EXPECT_EQ(gUnitLasers[2].state, LaserStateLive);
    ChargeUnitLaser(124, 0, 0.0);
    EXPECT_EQ(gUnitLaserNext, 3) << "a row past the unit table starts nothing";
}

TEST_F(LaserTest, AChargingRedBeamDrawsFromTheMuzzleAcrossThePlayer)
{
    LoadImages();
    LoadEnemyGunfireImages();
    FireUnitLaser(kGunner, 40);
    for (int k = 0; k < 60; ++k) Update();
    fxtest::ClearCanvas();
    Draw();
    // The muzzle is at screen (140, 300); the beam runs right along y = 300.
    const int beam = fxtest::LitPixels(200, 295, 700, 306);
    EXPECT_GT(beam, 1500);
    EXPECT_EQ(fxtest::LitPixels(200, 100, 700, 200), 0);
    const uint32_t p = fxtest::PixelAt(500, 300);
    EXPECT_GT((p >> 16) & 0xFF, (p >> 8) & 0xFF) << "tinted red";
    KitTestSaveCanvasPng(vqtest::OutputPath("unit-laser-red.png").c_str());
}

} // namespace
