// Shared by the tests of the shield's strikes, the blade hits and the slash quads: a stage of a character with
// an empty unit table, the camera on a fixed point, and units placed by hand.
#pragma once

#include "tests/player/player_test_support.h"

#include "fx/effects.h"

namespace playertest {

class StrikeTest : public PlayerTest {
public:
    static constexpr double kCamX = 3000.0; // the camera centre, so the screen point (400, 300)
    static constexpr double kCamY = 5000.0;

protected:

    // A stage of the character with no units, the camera at (kCamX, kCamY), the player there and the zoom 1.
    static void Begin(int character)
    {
        BeginWith(character);
        for (UnitRecord& u : gUnits) u = UnitRecord{};
        for (PropRecord& p : gProps) p.active = 0;
        gCameraCenterX = kCamX;
        gCameraCenterY = kCamY;
        gCameraZoom = 1.0;
        gPlayer.worldX = kCamX;
        gPlayer.worldY = kCamY;
        gPlayer.screenX = 400;
        gPlayer.screenY = 300;
        gPlayerKnockback = KnockbackStep{};
        gInvulnerableTicks = 0;
        for (uint8_t& perk : gGaugePerks) perk = 0;
    }

    // A live, on-screen unit of the given hit radius and hit points at a world point; its screen point set as the
    // draw pass would.
    static UnitRecord& PlaceUnit(int i, double x, double y, int radius, int hitPoints)
    {
        UnitRecord& u = gUnits[i];
        u = UnitRecord{};
        u.alive = 1;
        u.onScreen = 1;
        u.worldX = x;
        u.worldY = y;
        u.screenX = TruncToInt(x - (kCamX - 400.0));
        u.screenY = TruncToInt(y - (kCamY - 300.0));
        u.typeParam = radius;
        u.hitPoints = u.maxHitPoints = int16_t(hitPoints);
        u.parentUnit = u.followUnit = u.shipPartIndex = u.pilotIndex = u.routeIndex = -1;
        u.drawKind = 1;
        return u;
    }

    // Unless it is already held, the sword lying at shield 0 is grabbed by the ramming shield; then the held
    // state swings it through frames 1..t.
    static void SwingTheSwordTo(int t)
    {
        if (!gHeldItem.alive) {
            UnitRecord& sword = PlaceUnit(kSwordRecord, gShields[0].worldX, gShields[0].worldY, 20, 400);
            sword.behaviourType = 42;
            const ShieldHitCircle circle = gShieldHitCircles[0];
            gShieldHitCircles[0].radius = 70.0;
            GrabUnitWithShield(kSwordRecord);
            gShieldHitCircles[0] = circle;
        }
        ASSERT_EQ(gHeldItem.behaviourType, HeldItemKindSword);
        for (int frame = 1; frame <= t; ++frame) UseHeldItem(frame);
    }
    static constexpr int kSwordRecord = 123;

    // A unit at distance `along` from (x, y) in direction `angle`.
    static UnitRecord& PlaceUnitAlong(int i, double x, double y, double angle, double along, int radius, int hp)
    {
        return PlaceUnit(i, x + along * std::cos(angle), y + along * std::sin(angle), radius, hp);
    }
};

} // namespace playertest
