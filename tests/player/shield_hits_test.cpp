// The hit tests of attacks against the player's shield and body, as tables of attack points and angles for
// each condition of the shield (busy, guarding, free at rest, free striking), and the shield's side of the
// outcomes: the knock-back of a guarding shield, the give of a free one, the parries and the body's push.
#include "tests/player/player_test_support.h"

#include <functional>
#include <string>

namespace {

using playertest::PlayerTest;

// The player sits here, and the shield's circle is centred 100 px to its right on the same row.
constexpr double kX = 3000.0; // the player
constexpr double kY = 5000.0;
constexpr double kCx = kX + 100.0; // the shield's circle
// Full-precision pi for the expected angles; the knock-back checks allow 1e-4 for the game's
// shorter one.
constexpr double kPi = 3.141592653589793;

// The conditions Set builds; Invulnerable is a guarding shield plus a running invulnerability
// count.
enum class Cond { Busy, Guarding, FreeRest, FreeStrike, Invulnerable };

const char* Name(Cond c)
{
    switch (c) {
    case Cond::Busy: return "busy";
    case Cond::Guarding: return "guarding";
    case Cond::FreeRest: return "free at rest";
    case Cond::FreeStrike: return "free, striking";
    case Cond::Invulnerable: return "invulnerable";
    }
    // Reached only by a value outside the five enumerators.
    return "";
}

// What the shield did besides the result.
enum class Effect { None, KnockedBack, Pushed, Parried };

// One table row: a label, the condition to build, a deferred call to the hit function, the value
// it must return and the side effect Check verifies; knockAngle is read only for KnockedBack.
struct HitCase {
    const char* what;
    Cond cond;
    // A closure, so the hit function runs inside Check after Set has built the condition, not when
    // the table is built.
    std::function<int()> test;
    int result;
    Effect effect;
    double knockAngle = 0.0; // the direction the knocked shield is thrown from the player
};

class ShieldHitsTest : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        BeginWith(0);
    }

    // Puts the player at (kX, kY), rests the shield at the circle's centre with its anchor on the
    // player, and clears the knock-back and glow, so each row starts from the same state.
    static void Set(Cond c)
    {
        gPlayer.worldX = kX;
        gPlayer.worldY = kY;
        RestShieldAt(kCx, kY);
        gShields[0].anchorX = kX;
        gShields[0].anchorY = kY;
        // A striking shield's circle has radius 70 and every other condition's has 30; a bullet at
        // kCx + 60 lands inside only when striking.
        gShieldHitCircles[0] = ShieldHitCircle{kCx, kY, c == Cond::FreeStrike ? 70.0 : 30.0};
        gShieldBusy[0] = c == Cond::Busy ? 1 : 0;
        // Invulnerable also sets the guarding flag, so only the tick count separates it from
        // Guarding: the same body hit returns 0 instead of 2.
        gShieldGuarding[0] = c == Cond::Guarding || c == Cond::Invulnerable ? 1 : 0;
        gInvulnerableTicks = c == Cond::Invulnerable ? 3 : 0;
        gPlayerKnockback = KnockbackStep{};
        gShieldGlow[0] = 0;
    }

    // Builds the condition, checks the return value, then checks only the fields the expected
    // effect touches.
    static void Check(const HitCase& c)
    {
        SCOPED_TRACE(std::string(c.what) + " (" + Name(c.cond) + ")");
        Set(c.cond);
        EXPECT_EQ(c.test(), c.result);
        switch (c.effect) {
        // No recoil, no push, and the shield has not left the circle's centre.
        case Effect::None:
            EXPECT_EQ(gShieldRecoil[0].frames, 0);
            EXPECT_EQ(gShieldPush[0].frames, 0);
            EXPECT_EQ(gShields[0].worldX, kCx);
            break;
        // An 80-frame recoil with the shield thrown 60 px from the player along knockAngle; a
        // bullet flying right (angle 0) gives kPi, so worldX is about kX - 60.
        case Effect::KnockedBack:
            EXPECT_EQ(gShieldRecoil[0].frames, 80);
            // (the game's pi is a little short of pi)
            EXPECT_NEAR(gShields[0].worldX, kX + 60.0 * std::cos(c.knockAngle), 1e-4);
            EXPECT_NEAR(gShields[0].worldY, kY + 60.0 * std::sin(c.knockAngle), 1e-4);
            break;
        // A 70-frame give whose step vector is 60 long; its direction is checked after the missile
        // table.
        case Effect::Pushed:
            EXPECT_EQ(gShieldPush[0].frames, 70);
            EXPECT_NEAR(std::hypot(gShieldPush[0].stepX, gShieldPush[0].stepY), 60.0, 1e-9);
            break;
        // A parry lights the glow at 70 and starts an 80-frame push whose step is 120 long.
        case Effect::Parried:
            EXPECT_EQ(gShieldGlow[0], 70);
            EXPECT_EQ(gShieldPush[0].frames, 80);
            EXPECT_NEAR(std::hypot(gShieldPush[0].stepX, gShieldPush[0].stepY), 120.0, 1e-9);
            break;
        }
    }
};

TEST_F(ShieldHitsTest, BulletsAndShells)
{
    // The rows make the first argument a squared reach: 49 hits at 6 px and misses at 7, and 4900
    // matches the 70 px striking circle.
    auto bullet = [](int r, double x, double y, double angle) {
        return [=] { return TestPlayerHit(r, x, y, angle); };
    };
    // In these rows 0 is a miss, 1 a body hit and 2 the shield taking the bullet, with a guarding
    // shield knocked back opposite the bullet's flight.
    const HitCase cases[] = {
        {"at the body", Cond::Busy, bullet(4900, kX + 10, kY, 0.0), 1, Effect::None},
        {"at the shield, away from the body", Cond::Busy, bullet(4900, kCx, kY, 0.0), 0, Effect::None},
        {"at the body, flying right", Cond::Guarding, bullet(4900, kX + 10, kY, 0.0), 2, Effect::KnockedBack, kPi},
        {"at the body, flying down", Cond::Guarding, bullet(4900, kX, kY + 10, kPi / 2), 2, Effect::KnockedBack,
         -kPi / 2},
        {"at the shield, away from the body", Cond::Guarding, bullet(4900, kCx, kY, 0.0), 0, Effect::None},
        {"at the shield's circle", Cond::FreeRest, bullet(4900, kCx + 20, kY, 0.0), 2, Effect::None},
        {"at the body", Cond::FreeRest, bullet(4900, kX + 10, kY, 0.0), 1, Effect::None},
        {"past both", Cond::FreeRest, bullet(4900, kX, kY + 200, 0.0), 0, Effect::None},
        {"inside the wide striking circle", Cond::FreeStrike, bullet(4900, kCx + 60, kY, 0.0), 2, Effect::None},
        {"7 px shells reach 6 px", Cond::FreeRest, bullet(49, kX + 6, kY, 0.0), 1, Effect::None},
        {"7 px shells miss at 7 px", Cond::FreeRest, bullet(49, kX + 7, kY, 0.0), 0, Effect::None},
        {"at the body", Cond::Invulnerable, bullet(4900, kX, kY, 0.0), 0, Effect::None},
    };
    for (const HitCase& c : cases) Check(c);

    // A bullet in a resting shield's circle lengthens a running recoil; a striking shield's does not.
    Set(Cond::FreeRest);
    gShieldRecoil[0].frames = 10;
    EXPECT_EQ(TestPlayerHit(4900, kCx, kY, 0.0), 2);
    EXPECT_EQ(gShieldRecoil[0].frames, 16);
    Set(Cond::FreeStrike);
    gShieldRecoil[0].frames = 10;
    EXPECT_EQ(TestPlayerHit(4900, kCx, kY, 0.0), 2);
    EXPECT_EQ(gShieldRecoil[0].frames, 10);
}

TEST_F(ShieldHitsTest, MissilesAndMeleePoints)
{
    auto missile = [](int k, double x, double y, double heading) {
        return [=] { return TestMissileAgainstShield(k, x, y, heading); };
    };
    auto point = [](int a, int b, double x, double y) { return [=] { return TestPointAgainstShield(a, b, x, y); }; };
    const HitCase cases[] = {
        {"a missile on the body", Cond::Busy, missile(100, kX, kY, 0.0), 1, Effect::None},
        {"a missile in the circle, not close", Cond::Busy, missile(300, kCx, kY, 0.0), 0, Effect::None},
        {"a missile on the body", Cond::Guarding, missile(100, kX, kY, kPi / 2), 2, Effect::KnockedBack, -kPi / 2},
        {"a missile not close", Cond::Guarding, missile(300, kCx, kY, 0.0), 0, Effect::None},
        {"a missile in the resting circle", Cond::FreeRest, missile(300, kCx - 20, kY, 0.0), 2, Effect::Pushed},
        {"a missile in the striking circle", Cond::FreeStrike, missile(300, kCx - 60, kY, 0.0), 2, Effect::None},
        {"a missile on the body", Cond::FreeRest, missile(100, kX, kY, 0.0), 1, Effect::None},
        {"a missile nowhere", Cond::FreeRest, missile(300, kX, kY + 300, 0.0), 0, Effect::None},
        {"a blade at the body", Cond::Busy, point(10, 20, kX, kY), 1, Effect::None},
        {"a blade short of the body", Cond::Busy, point(20, 20, kX, kY), 0, Effect::None},
        // thrown back toward where the blade came from
        {"a blade right of the body", Cond::Guarding, point(10, 20, kX + 20, kY), 2, Effect::KnockedBack, 0.0},
        {"a blade above the body", Cond::Guarding, point(10, 20, kX, kY - 20), 2, Effect::KnockedBack, -kPi / 2},
        {"a blade in the resting circle", Cond::FreeRest, point(30, 20, kCx, kY + 10), 2, Effect::Pushed},
        {"a blade at the body", Cond::FreeRest, point(10, 20, kX, kY), 1, Effect::None},
    };
    for (const HitCase& c : cases) Check(c);

    // The give of a resting shield is away from the attack.
    Set(Cond::FreeRest);
    TestMissileAgainstShield(300, kCx - 20, kY, 0.0);
    EXPECT_NEAR(gShieldPush[0].stepX, 60.0, 1e-9);
    EXPECT_EQ(gShieldTargets[0].aimHold, 60);
}

TEST_F(ShieldHitsTest, SegmentsAndLasers)
{
    auto segment = [](int a, int b, double x1, double y1, double x2, double y2) {
        return [=] { return TestSegmentAgainstShield(a, b, x1, y1, x2, y2); };
    };
    auto laser = [](double x, double y, double angle) {
        return [=] { return ResolveLaserAgainstShield(x, y, angle); };
    };
    // For segments, crossing the resting circle returns 3 and the body 1; for lasers, 1 means
    // parried, and a guarding shield parries even a beam 400 px off.
    const HitCase cases[] = {
        {"a lance through the circle", Cond::FreeRest, segment(50, 12, kCx, kY - 200, kCx, kY + 200), 3, Effect::None},
        {"a lance at the body", Cond::FreeRest, segment(5, 12, kX, kY - 200, kX, kY + 200), 1, Effect::None},
        {"a lance past both", Cond::FreeRest, segment(50, 12, kX - 300, kY - 200, kX - 300, kY + 200), 0,
         Effect::None},
        {"a lance through the circle", Cond::Busy, segment(50, 12, kCx, kY - 200, kCx, kY + 200), 0, Effect::None},
        {"a lance at the body", Cond::Busy, segment(5, 12, kX, kY - 200, kX, kY + 200), 1, Effect::None},
        {"a lance from below at the body", Cond::Guarding, segment(5, 12, kX, kY + 200, kX, kY - 200), 2,
         Effect::KnockedBack, kPi / 2},
        {"a laser at the circle", Cond::FreeRest, laser(kCx - 300, kY, 0.0), 1, Effect::Parried},
        {"a laser aimed away, its backward line 30 px off", Cond::FreeRest, laser(kCx + 300, kY + 30, 0.0), 1,
         Effect::Parried},
        {"a laser 80 px off", Cond::FreeRest, laser(kCx - 300, kY + 80, 0.0), 0, Effect::None},
        {"a laser far off", Cond::Guarding, laser(kCx - 300, kY + 400, 0.0), 1, Effect::Parried},
        {"a laser at the circle", Cond::Busy, laser(kCx - 300, kY, 0.0), 0, Effect::None},
    };
    for (const HitCase& c : cases) Check(c);

    // While the shield flies the beam's push lasts one frame.
    Set(Cond::FreeRest);
    // A launched shield's push from a beam lasts 1 frame, not the 80 a resting parry gets.
    gShieldStates[0] = ShieldStateLaunched;
    ResolveLaserAgainstShield(kCx - 300, kY, 0.0);
    EXPECT_EQ(gShieldPush[0].frames, 1);
}

TEST_F(ShieldHitsTest, ParriesAndBodyHitsOfMeleeAndLances)
{
    // A rival's blade parried by the resting shield: the give, then the parry's own push along the blow.
    Set(Cond::FreeRest);
    EXPECT_EQ(ResolveMeleeAgainstShield(30, 20, kCx - 20, kY), 2);
    EXPECT_EQ(gShieldGlow[0], 70);
    EXPECT_EQ(gShieldPush[0].frames, 80);
    // The give (+60, away from the blade at kCx - 20) plus the parry along the blow: kX - (kCx -
    // 20) = -80 gives angle pi and cos -1, so stepX = 60 - 120 = -60.
    EXPECT_NEAR(gShieldPush[0].stepX, 60.0 + 120.0 * std::cos(std::atan2(0.0, kX - (kCx - 20))), 1e-9);
    EXPECT_EQ(gPlayerKnockback.frames, 0);

    // The same blade at the body while the shield is out of play: the body is pushed away from it.
    Set(Cond::Busy);
    // The blade at kX - 20, left of the body, pushes the body 30 px a step to the right for 20
    // frames.
    EXPECT_EQ(ResolveMeleeAgainstShield(10, 20, kX - 20, kY), 1);
    EXPECT_EQ(gPlayerKnockback.frames, 20);
    EXPECT_NEAR(gPlayerKnockback.stepX, 30.0, 1e-9);
    EXPECT_NEAR(gPlayerKnockback.stepY, 0.0, 1e-6);

    Set(Cond::FreeRest);
    // This variant lights the glow but gives only the 70-frame give, without the parry's 80-frame
    // push.
    EXPECT_EQ(ResolveMeleeAgainstShieldAlt(10, AttackTypeMelee, 0, kCx, kY), 2);
    EXPECT_EQ(gShieldGlow[0], 70);
    EXPECT_EQ(gShieldPush[0].frames, 70) << "without effects only the give";
    Set(Cond::Busy);
    EXPECT_EQ(ResolveMeleeAgainstShieldAlt(10, AttackTypeMelee, 0, kX, kY - 20), 1);
    EXPECT_EQ(gPlayerKnockback.frames, 0) << "without effects the body is not pushed";

    // A lance: across the resting circle it is parried; at the body it strikes; past both it misses.
    Set(Cond::FreeRest);
    // Unlike the segment test, a parried lance returns 1 here, with the parry's glow and push and
    // no body knock-back.
    EXPECT_EQ(ResolveLanceAgainstShield(kCx, kY - 200, kCx, kY + 200, kPi / 2), 1);
    EXPECT_EQ(gShieldGlow[0], 70);
    EXPECT_EQ(gShieldPush[0].frames, 80);
    EXPECT_EQ(gPlayerKnockback.frames, 0);
    Set(Cond::Busy);
    EXPECT_EQ(ResolveLanceAgainstShield(kX, kY - 200, kX, kY + 200, kPi / 2), 1);
    EXPECT_EQ(gPlayerKnockback.frames, 20);
    // The lance's base is at kY - 200, above the body, so the push runs downward.
    EXPECT_NEAR(gPlayerKnockback.stepY, 30.0, 1e-9) << "pushed away from the lance's base";
    Set(Cond::Busy);
    EXPECT_EQ(ResolveLanceAgainstShield(kX - 300, kY - 200, kX - 300, kY + 200, kPi / 2), 0);

    // The helpers the missile code asks.
    Set(Cond::FreeStrike);
    EXPECT_EQ(IsShieldNotRamming(), 0);
    EXPECT_EQ(IsPointInShieldCircle(kCx + 50, kY), 1);
    Set(Cond::FreeRest);
    EXPECT_EQ(IsShieldNotRamming(), 1);
    EXPECT_EQ(IsPointInShieldCircle(kCx + 50, kY), 0);
    Set(Cond::Guarding);
    EXPECT_EQ(IsPointInShieldCircle(kCx, kY), 0);
}

} // namespace
