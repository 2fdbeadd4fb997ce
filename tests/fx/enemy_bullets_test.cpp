// Enemy bullets with their streaks, and fast bullets with tracer rounds: the fire switch, the rings, the
// screen box, hits on the body, the shield and props, the streak that outlives its bullet, the volleys and
// spreads, and the kit generator numbers the update and draw passes take.
#include "tests/fx/gunfire_test_support.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

using gunfiretest::GunfireTest;

constexpr double kPi = 3.141592653589793;

// Byte copy of every gunfire pool and its next index. Comparing two snapshots catches any write,
// including a moved cursor, with no need to know the record layouts.
struct PoolSnapshot {
    std::vector<unsigned char> bytes;
    static PoolSnapshot Take()
    {
        PoolSnapshot s;
        // Appends the raw bytes of one object to the snapshot, in the order the calls are made.
        auto add = [&](const void* p, size_t n) {
            const auto* b = static_cast<const unsigned char*>(p);
            s.bytes.insert(s.bytes.end(), b, b + n);
        };
        add(gEnemyBullets, sizeof gEnemyBullets);
        add(&gEnemyBulletNext, sizeof gEnemyBulletNext);
        add(gBulletStreaks, sizeof gBulletStreaks);
        add(&gBulletStreakNext, sizeof gBulletStreakNext);
        add(gFlakShells, sizeof gFlakShells);
        add(&gFlakNext, sizeof gFlakNext);
        add(gFastBullets, sizeof gFastBullets);
        add(&gFastBulletNext, sizeof gFastBulletNext);
        add(gUnitLasers, sizeof gUnitLasers);
        add(&gUnitLaserNext, sizeof gUnitLaserNext);
        return s;
    }
};

// Every gated fire entry point is called with fire switched off. After each call, the pools must
// be byte-identical to the snapshot and neither gunfire sound may be playing.
TEST_F(GunfireTest, EveryGatedFireCallDoesNothingWhileFireIsOff)
{
    // Sounds are loaded so that KitIsSoundPlaying reflects what the calls started.
    LoadSoundEffects();
    // Unit 5 is made alive with hit points, so that only the fire switch can stop the laser calls.
    gUnits[5].alive = 1;
    gUnits[5].hitPoints = 100;
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"FireEnemyBullet", [] { FireEnemyBullet(2, 0, 900.0, 900.0, 0.5, 1); }},
        {"FireLeadAimedBullet", [] { FireLeadAimedBullet(3, 900.0, 900.0); }},
        {"FireLeadAimedBulletTrio", [] { FireLeadAimedBulletTrio(900.0, 900.0); }},
        {"FireBulletTrio", [] { FireBulletTrio(1, 2, 900.0, 900.0, 0.5); }},
        {"FireBulletFastWithSound", [] { FireBulletFastWithSound(900.0, 900.0, 0.5); }},
        {"FireBulletSpreadVolleys", [] { FireBulletSpreadVolleys(900.0, 900.0, 0.5); }},
        {"FireFastTracerRound", [] { FireFastTracerRound(900.0, 900.0, 0.5); }},
        {"FireFlakShellStandard", [] { FireFlakShellStandard(0, 900.0, 900.0, 0.5); }},
        {"FireFlakShellFuse42", [] { FireFlakShellFuse42(900.0, 900.0, 0.5, 5.0); }},
        {"FireFlakShellKind2", [] { EXPECT_EQ(FireFlakShellKind2(900.0, 900.0, 0.0), 0.0); }},
        {"FireFlakWithSpark", [] { FireFlakWithSpark(900.0, 900.0, 0.0); }},
        {"FireFlakShellPair", [] { EXPECT_EQ(FireFlakShellPair(900.0, 900.0), 0.0); }},
        {"FireFlakShellKind3", [] { FireFlakShellKind3(900.0, 900.0, 0.5); }},
        {"FireFlakRing24", [] { FireFlakRing24(900.0, 900.0); }},
        {"ChargeUnitLaser", [] { ChargeUnitLaser(5, 10, 0.5); }},
        {"FireUnitLaser", [] { FireUnitLaser(5, 10); }},
    };
    gEnemyFireEnabled = 0;
    // One snapshot taken before the loop. A write by any call would also fail every later entry,
    // but the first failing name is the culprit.
    const PoolSnapshot before = PoolSnapshot::Take();
    for (const auto& [name, call] : calls) {
        call();
        EXPECT_EQ(PoolSnapshot::Take().bytes, before.bytes) << name;
        EXPECT_EQ(KitIsSoundPlaying(gSeEnemyTama), 0) << name;
        EXPECT_EQ(KitIsSoundPlaying(gSeFlak), 0) << name;
    }

    // With fire on the same call writes its bullet and plays its sound.
    gEnemyFireEnabled = 1;
    // Control case: with fire on, the same call takes record 0, moves the cursor to 1 and starts
    // the bullet sound.
    FireEnemyBullet(2, 0, 900.0, 900.0, 0.5, 1);
    EXPECT_EQ(gEnemyBullets[0].active, 1);
    EXPECT_EQ(gEnemyBulletNext, 1);
    EXPECT_EQ(KitIsSoundPlaying(gSeEnemyTama), 1);
}

TEST_F(GunfireTest, ABulletStartsDownItsPathWithAStreakFortyPixelsLongAndTwentyWide)
{
    // With a pre-advance of 3 and an extra speed of 4 at angle 0, the speed is 8.6 + 4 = 12.6. The
    // start x is 500 + 3 x 12.6 = 537.8.
    FireEnemyBullet(3, 4, 500.0, 600.0, 0.0, 0);
    const EnemyBullet& b = gEnemyBullets[0];
    EXPECT_DOUBLE_EQ(b.velocityX, 12.6); // 4 + 8.6
    EXPECT_DOUBLE_EQ(b.velocityY, 0.0);
    EXPECT_DOUBLE_EQ(b.worldX, 500.0 + 3 * 12.6);
    EXPECT_EQ(b.screenX, 0) << "the screen point waits for the first update";
    const BulletStreak& s = gBulletStreaks[0];
    EXPECT_EQ(s.growCounter, 60);
    EXPECT_EQ(s.fade, 24);
    // The streak starts with its head on the bullet and its two tail points 40 px behind, 10 px
    // either side of the path.
    EXPECT_DOUBLE_EQ(s.headX, b.worldX);
    EXPECT_NEAR(s.tailAX, b.worldX - 40.0, 1e-6);
    EXPECT_NEAR(s.tailBX, b.worldX - 40.0, 1e-6);
    EXPECT_NEAR(s.tailAY, 600.0 - 10.0, 1e-6);
    EXPECT_NEAR(s.tailBY, 600.0 + 10.0, 1e-6);

    // While it grows the tail crawls 5 px a frame; once grown it keeps pace with the head.
    for (int k = 0; k < 58; ++k) StepBulletStreak(0);
    EXPECT_EQ(s.growCounter, 2);
    // For 58 steps the head moves 12.6 while the tail moves 5. The streak grows 7.6 a step, to 40
    // + 58 x 7.6 = 480.8.
    EXPECT_NEAR(s.headX - s.tailAX, 40.0 + 58 * (12.6 - 5.0), 1e-6);
    StepBulletStreak(0);
    StepBulletStreak(0);
    EXPECT_EQ(s.growCounter, 0);
    const double length = s.headX - s.tailAX;
    // The counter reaches 0 on the 60th step, but that step no longer grows the streak, so the
    // length stops at 40 + 59 x 7.6 = 488.4.
    EXPECT_NEAR(length, 40.0 + 59 * (12.6 - 5.0), 1e-6) << "the 60th step moves the tail at full speed";
    StepBulletStreak(0);
    EXPECT_NEAR(s.headX - s.tailAX, length, 1e-6);
}

// The pool has 80 records, and the cursor wraps to 0 after the 80th shot. A new shot then
// overwrites record 0 even while that bullet is still flying.
TEST_F(GunfireTest, TheEightyFirstBulletTakesRecordZeroInFlightAndRestartsItsStreak)
{
    for (int k = 0; k < 80; ++k) FireEnemyBullet(0, 0, 900.0, 1000.0 + k, -kPi / 2, 0);
    EXPECT_EQ(gEnemyBulletNext, 0);
    Update();
    ASSERT_EQ(gEnemyBullets[0].active, 1);
    // One update after firing, the streak counter has come down from 60 to 59.
    EXPECT_EQ(gBulletStreaks[0].growCounter, 59);
    FireEnemyBullet(0, 0, 1200.0, 1100.0, 0.0, 0);
    EXPECT_EQ(gEnemyBullets[0].worldX, 1200.0);
    EXPECT_EQ(gEnemyBullets[0].angle, 0.0);
    EXPECT_EQ(gBulletStreaks[0].growCounter, 60);
    EXPECT_EQ(gBulletStreaks[0].headX, 1200.0);
    // Record 1 was fired at y 1001 and heading -pi/2, so one update carried it up 8.6 px. The 81st
    // shot did not disturb it.
    EXPECT_EQ(gEnemyBullets[1].worldY, 1001.0 - 8.6) << "the rest fly on";
    EXPECT_EQ(gEnemyBulletNext, 1);
}

TEST_F(GunfireTest, ABulletLivesOnTheEdgesOfItsScreenBoxAndDiesPastThem)
{
    struct Case {
        int screenX, screenY;
        bool alive;
    };
    // The boundary pairs show the live box is inclusive: x from -160 to 960 and y from -200 to
    // 800. One pixel beyond any edge kills the bullet.
    const Case cases[] = {{-160, 300, true}, {960, 300, true},  {400, -200, true}, {400, 800, true},
                          {-161, 300, false}, {961, 300, false}, {400, -201, false}, {400, 801, false}};
    for (const Case& c : cases) {
        ResetEnemyGunfire();
        FireEnemyBullet(0, 0, 0.0, 0.0, 0.0, 0);
        EnemyBullet& b = gEnemyBullets[0];
        // With the velocity zeroed, the update does not move the bullet. Its screen point is
        // exactly the world point minus the origins passed in, so the case's offset lands on the
        // edge.
        b.velocityX = b.velocityY = 0.0;
        b.worldX = OriginX() + c.screenX;
        b.worldY = OriginY() + c.screenY;
        UpdateEnemyBullet(0, OriginX(), OriginY());
        EXPECT_EQ(b.active, c.alive ? 1 : 0) << c.screenX << "," << c.screenY;
    }
}

TEST_F(GunfireTest, ABulletOnTheBodyHurtsOnceAndLeavesAStreakThatFadesOverTwentyFourFramesWithElevenSparks)
{
    // 15 px left of the player, flying right at 8.6: the first update brings it within 10 px.
    FireEnemyBullet(0, 0, 985.0, 1000.0, 0.0, 0);
    // Thirty steps take the streak past its growing frames, so the fade check below starts from a
    // full-speed streak.
    for (int k = 0; k < 30; ++k) StepBulletStreak(0); // a streak past its growing frames
    const double speed = 8.6;
    const int sparksBefore = gSparkNext;
    Update();
    EXPECT_EQ(gEnemyBullets[0].active, 0);
    // A body hit clears only the active flag, so the record keeps its last position. The prop hit
    // below clears the whole record instead.
    EXPECT_DOUBLE_EQ(gEnemyBullets[0].worldX, 993.6) << "only active falls";
    const auto hit = Change();
    EXPECT_EQ(hit, BodyHit(AttackTypeBullet)) << "one bullet's hit";

    // The count starts at 1 for the update that made the hit. The cap of 100 stops the loop if the
    // fade never reaches 0.
    int frames = 1;
    double head = gBulletStreaks[0].headX;
    while (gBulletStreaks[0].fade != 0 && frames < 100) {
        Update();
        ++frames;
        EXPECT_NEAR(gBulletStreaks[0].headX - head, speed, 1e-9) << "the streak keeps the bullet's speed";
        head = gBulletStreaks[0].headX;
    }
    EXPECT_EQ(frames, 24);
    EXPECT_EQ(gSparkNext - sparksBefore, 11);
    EXPECT_EQ(gSparks[sparksBefore].image, gTrailImages[2]) << "the sparks wear the streak image";
    EXPECT_EQ(Change(), NoHit()) << "the streak hurts nobody";
}

TEST_F(GunfireTest, ABulletTheShieldTakesHurtsTheShieldAndAPropStopsABullet)
{
    // The shield circle is centred at 990 with radius 30. The bullet's first update puts it at
    // 983.6, inside the circle.
    gShieldHitCircles[0] = ShieldHitCircle{990.0, 900.0, 30.0};
    FireEnemyBullet(0, 0, 975.0, 900.0, 0.0, 0);
    Update();
    EXPECT_EQ(gEnemyBullets[0].active, 0);
    const auto blocked = Change();
    EXPECT_EQ(blocked, ShieldHit(AttackTypeBullet));

    // The prop at x 700 is met by the bullet at 698.6 after one update. A hit takes exactly one of
    // the prop's 100 hit points.
    const int prop = PlaceProp(0, 700, 1000, 100);
    FireEnemyBullet(0, 0, 690.0, 1000.0, 0.0, 0);
    Update();
    EXPECT_EQ(gEnemyBullets[1].active, 0);
    EXPECT_EQ(gEnemyBullets[1].worldX, 0.0) << "a prop clears the whole record";
    EXPECT_EQ(gProps[prop].hitPoints, 99);
}

TEST_F(GunfireTest, TheLeadAndVolleyFireFunctionsWriteTheirBulletsInOrder)
{
    // Fast rifle bullet on normal difficulty: 24 + 8.6.
    FireBulletFastWithSound(800.0, 1000.0, 0.0);
    // The fast rifle shot's speed is 24 + 8.6 = 32.6. It is pre-advanced two steps, to 800 + 65.2
    // = 865.2.
    EXPECT_DOUBLE_EQ(std::hypot(gEnemyBullets[0].velocityX, gEnemyBullets[0].velocityY), 32.6);
    EXPECT_DOUBLE_EQ(gEnemyBullets[0].worldX, 800.0 + 2 * 32.6);

    ResetEnemyGunfire();
    FireBulletSpreadVolleys(0.0, 0.0, 1.0);
    struct Expected {
        double offset;
        double speed;
        int preAdvance;
    };
    // Ten bullets in three volleys. Three at 12.6 are pre-advanced 6 steps (75.6 px from the
    // origin). Three at 11.6 are pre-advanced 2 steps, and four at 11.6 are pre-advanced 4 steps.
    // The offsets are relative to the aim angle of 1.0.
    const Expected volleys[] = {{-0.1, 12.6, 6},  {0.0, 12.6, 6},   {0.1, 12.6, 6},   {-0.1, 11.6, 2},
                                {0.0, 11.6, 2},   {0.1, 11.6, 2},   {-0.15, 11.6, 4}, {-0.05, 11.6, 4},
                                {0.05, 11.6, 4},  {0.15, 11.6, 4}};
    EXPECT_EQ(gEnemyBulletNext, 10);
    for (int k = 0; k < 10; ++k) {
        const EnemyBullet& b = gEnemyBullets[k];
        EXPECT_DOUBLE_EQ(b.angle, 1.0 + volleys[k].offset) << k;
        EXPECT_NEAR(std::hypot(b.velocityX, b.velocityY), volleys[k].speed, 1e-12) << k;
        // Fired from the origin, so each bullet's distance from 0,0 equals its pre-advance times
        // its speed.
        EXPECT_NEAR(std::hypot(b.worldX, b.worldY), volleys[k].preAdvance * volleys[k].speed, 1e-9) << k;
    }

    // The lead trio: one aim, pre-advances 0, 2 and 4 along it.
    ResetEnemyGunfire();
    FireLeadAimedBulletTrio(700.0, 1000.0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(gEnemyBullets[k].angle, 0.0);
        // The trio shares angle 0. Its x values are 700, 717.2 and 734.4: pre-advances 0, 2 and 4
        // at 8.6 px.
        EXPECT_DOUBLE_EQ(gEnemyBullets[k].worldX, 700.0 + 2 * k * 8.6);
    }
}

TEST_F(GunfireTest, DarknessDimsTheGunfireToAColourScaleOfNinetyFromLevelFiftySix)
{
    LoadImages();
    LoadEnemyGunfireImages();
    // Draws one fast bullet at screen 400,300 on a cleared canvas. It returns the brightest single
    // colour channel in a 60 by 40 box around that point.
    auto brightest = [] {
        fxtest::ClearCanvas();
        ResetEnemyGunfire();
        FireFastBullet(0, 0, 1000.0, 1000.0, 0.0);
        gFastBullets[0].screenX = 400;
        gFastBullets[0].screenY = 300;
        Draw();
        uint32_t best = 0;
        for (int y = 280; y < 320; ++y)
            for (int x = 370; x < 430; ++x) {
                const uint32_t p = fxtest::PixelAt(x, y);
                best = std::max({best, p & 0xFFu, (p >> 8) & 0xFFu, (p >> 16) & 0xFFu});
            }
        return best;
    };
    gDarknessLevel = 0;
    const uint32_t light = brightest();
    // The undimmed peak must be above 100, so the ratio checks below have room to show a
    // difference.
    ASSERT_GT(light, 100u);
    // Levels 56 and 60 expect the same 90/255 scale, so dimming stops falling there. The tolerance
    // of 2 absorbs rounding in the blend.
    for (int level : {56, 60}) {
        gDarknessLevel = uint8_t(level);
        EXPECT_NEAR(double(brightest()), light * 90.0 / 255.0, 2.0) << level;
    }
    gDarknessLevel = 20; // 255 - 60
    EXPECT_NEAR(double(brightest()), light * 195.0 / 255.0, 2.0);
}

TEST_F(GunfireTest, AStreakGlowsBehindItsBulletAndNothingShowsAheadOfIt)
{
    LoadImages();
    LoadEnemyGunfireImages();
    LoadImageStripByLayout("RES\\gra\\player\\TRAIL.png", gTrailImages);
    // Three bullets from the left edge of the view flying right, 20 updates on: 172 px out, streaks of 112 px.
    for (int k = 0; k < 3; ++k) FireEnemyBullet(0, 0, 700.0, 800.0 + 100.0 * k, 0.0, 0);
    for (int k = 0; k < 20; ++k) Update();
    fxtest::ClearCanvas();
    Draw();
    // The canvas is saved as a PNG for looking at by eye. Only the pixel counts below decide the
    // test.
    KitTestSaveCanvasPng(vqtest::OutputPath("enemy-bullet-streaks.png").c_str());
    for (int k = 0; k < 3; ++k) {
        const int y = 100 + 100 * k;
        // After 20 updates the head is 20 x 8.6 = 172 px out. The streak is 40 + 20 x (8.6 - 5) =
        // 112 px long.
        const int head = 100 + 172;
        EXPECT_GT(fxtest::LitPixels(head - 100, y - 3, head - 20, y + 4), 80) << "the streak behind bullet " << k;
        // The box starting 10 px past the head must stay completely dark.
        EXPECT_EQ(fxtest::LitPixels(head + 10, y - 12, head + 120, y + 12), 0) << "nothing ahead of bullet " << k;
    }
}

TEST_F(GunfireTest, FadingStreaksAndMuzzleFlashesTakeTheirNumbersFromTheKitGenerator)
{
    // An update takes one number per streak that fades above 12, none for a live bullet's streak.
    for (int k = 0; k < 5; ++k) FireEnemyBullet(0, 0, 900.0, 800.0 + 10 * k, kPi, 0);
    // Bullets 0 to 2 end, so their streaks fade. Bullets 3 and 4 stay live and take no numbers.
    for (int k = 0; k < 3; ++k) gEnemyBullets[k].active = 0;
    gBulletStreaks[2].fade = 13; // falls to 12: no spark
    // Streaks 0 and 1 fade from 24 to 23 and take one number each. Streak 2 goes from 13 to 12 and
    // takes none, which gives the total of 2.
    EXPECT_EQ(RandomDrawsTaken([] { Update(); }), 2);

    // A draw takes one number per bullet whose streak is in its first nine frames: 59 down to 51.
    ResetEnemyGunfire();
    FireEnemyBullet(0, 0, 900.0, 1000.0, kPi, 0);
    FireEnemyBullet(0, 0, 900.0, 1020.0, kPi, 0);
    const struct {
        int grow0, grow1, draws;
    } cases[] = {{59, 59, 2}, {51, 59, 2}, {50, 59, 1}, {50, 10, 0}, {60, 0, 1}};
    for (const auto& c : cases) {
        // Only the two streak counters change between rows. Each row's count comes from the
        // counter values alone.
        gBulletStreaks[0].growCounter = uint8_t(c.grow0);
        gBulletStreaks[1].growCounter = uint8_t(c.grow1);
        EXPECT_EQ(RandomDrawsTaken([] { Draw(); }), c.draws) << c.grow0 << "," << c.grow1;
    }
    // The spark these draws added carries the muzzle flash image.
    EXPECT_EQ(gSparks[gSparkNext - 1].image, gMuzzleFlashImage);

    // A paused frame draws without moving the game on.
    gPaused = 1;
    gBulletStreaks[0].growCounter = 55;
    const int sparks = gSparkNext;
    EXPECT_EQ(RandomDrawsTaken([] { Draw(); }), 0);
    EXPECT_EQ(gSparkNext, sparks);
    gPaused = 0;
}

TEST_F(GunfireTest, ATracerStreakFadesWhenItsRoundEnds)
{
    FireFastTracerRound(700.0, 1000.0, kPi);
    const FastBullet& round = gFastBullets[0];
    EXPECT_EQ(round.active, 2);
    EXPECT_DOUBLE_EQ(round.velocityX, -13.0);
    // A tracer at heading pi moves at -13 and is pre-advanced four steps: 700 - 52 = 648.
    EXPECT_DOUBLE_EQ(round.worldX, 700.0 - 52.0);
    EXPECT_EQ(round.life, 96);
    // Tracer streaks start at record 80, after the 80 records used by ordinary bullets.
    const BulletStreak& s = gBulletStreaks[80];
    EXPECT_EQ(s.fade, 24);
    EXPECT_DOUBLE_EQ(s.speed, 13.0);
    EXPECT_DOUBLE_EQ(s.headX, round.worldX);
    // gTracerStreakOwner is indexed by streak record minus 80, and holds the fast bullet that owns
    // that streak.
    EXPECT_EQ(gTracerStreakOwner[0], 0);
    EXPECT_EQ(gBulletStreakNext, 81);

    Update();
    EXPECT_EQ(s.fade, 24) << "its round still flies";
    ClearFastBullet(0);
    // The streak starts fading only on the first update after its round is cleared.
    Update();
    EXPECT_EQ(s.fade, 23);

    // The streak ring runs 80..127.
    gBulletStreakNext = 127;
    FireFastTracerRound(700.0, 1000.0, kPi);
    EXPECT_EQ(gBulletStreakNext, 80);
    // From cursor 127 the streak is written to record 127 and the cursor wraps to 80. Owner slot
    // 127 - 80 = 47 holds fast bullet 1.
    EXPECT_EQ(gTracerStreakOwner[47], 1);
}

TEST_F(GunfireTest, AFastBulletLivesByItsModeAndFansOutByRecord)
{
    struct Case {
        int mode;
        int life;
    };
    // Modes 1 and -1 live 36 frames; modes 0 and 2 live 96. The y of 5000 keeps the shot far from
    // the player, so only its life ends it.
    for (const Case& c : {Case{1, 36}, Case{0, 96}, Case{2, 96}, Case{-1, 36}}) {
        ResetEnemyGunfire();
        FireFastBullet(0, c.mode, 0.0, 5000.0, 0.0);
        int frames = 0;
        double lastX = 0.0;
        while (gFastBullets[0].active != 0 && frames < 200) {
            lastX = gFastBullets[0].worldX;
            Update();
            ++frames;
        }
        EXPECT_EQ(frames, c.life) << "mode " << c.mode;
        if (c.mode == 0) {
            // lastX is read before each update, so it is the x before the final update. At 9.25 px
            // a frame from x 0, the shot dies on reaching 96 x 9.25 = 888.
            EXPECT_NEAR(lastX + 9.25, 888.0, 1e-9);
        }
    }

    ResetEnemyGunfire();
    // The tenth shot repeats the first offset, so these mode-2 offsets cycle through nine values,
    // one per shot in order.
    const double spreads[] = {-0.035, -0.012, 0.011, -0.026, -0.003, 0.020, -0.017, 0.006, 0.029, -0.035};
    for (int k = 0; k < 10; ++k) FireFastBullet(0, 2, 0.0, 0.0, 1.0);
    for (int k = 0; k < 10; ++k) EXPECT_NEAR(gFastBullets[k].angle - 1.0, spreads[k], 1e-12) << k;

    // The boosted shot with no boost is the plain mode-0 shot.
    ResetEnemyGunfire();
    FireFastBullet(3, 0, 10.0, 20.0, 0.7);
    const FastBullet plain = gFastBullets[0];
    FireFastBulletBoosted(3, 10.0, 20.0, 0.7, 0.0);
    // The whole record is compared, so a zero boost must leave every field equal to the plain
    // shot's.
    EXPECT_EQ(std::memcmp(&plain, &gFastBullets[1], sizeof plain), 0);
    FireFastBulletBoosted(3, 10.0, 20.0, 0.0, 2.75);
    EXPECT_DOUBLE_EQ(gFastBullets[2].velocityX, 12.0);
    // A boost of 2.75 makes the speed 9.25 + 2.75 = 12. With three steps of pre-advance, x is 10 +
    // 36 = 46.
    EXPECT_DOUBLE_EQ(gFastBullets[2].worldX, 46.0);
}

TEST_F(GunfireTest, FastBulletHitsCarryTheirAttackTypeAndPropsStopThemUnharmed)
{
    struct Case {
        uint8_t style;
        int active;
    };
    // The style chooses the active value: 2 gives 2, and 8, 3 and 4 give 1. The body hit's attack
    // type is the active value plus 2.
    for (const Case& c : {Case{2, 2}, Case{8, 1}, Case{3, 1}, Case{4, 1}}) {
        ResetEnemyGunfire();
        PrimeVitals();
        gFastBulletStyle = c.style;
        FireFastBullet(0, 0, 990.0, 1000.0, 0.0); // 9.25 on: 0.75 px from the player
        EXPECT_EQ(gFastBullets[0].active, c.active) << int(c.style);
        Update();
        EXPECT_EQ(gFastBullets[0].active, 0);
        const auto hit = Change();
        EXPECT_EQ(hit, BodyHit(c.active + 2)) << int(c.style);
    }

    ResetEnemyGunfire();
    const int prop = PlaceProp(0, 600, 1000, 100);
    // After the first update the shot is at 569.25, 30.75 px from the prop, outside its 24 px
    // reach. The second update brings it to 578.5, 21.5 px off.
    FireFastBullet(0, 0, 560.0, 1000.0, 0.0); // the prop reaches 24 px
    Update();
    EXPECT_EQ(gFastBullets[0].active, 1) << "30.75 px off";
    Update();
    EXPECT_EQ(gFastBullets[0].active, 0);
    // A fast bullet stopped by a prop leaves the prop's hit points unchanged.
    EXPECT_EQ(gProps[prop].hitPoints, 100);
}

} // namespace
