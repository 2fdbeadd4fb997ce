// Shared by the enemy gunfire tests: a headless game with the fire switch on, normal difficulty's bullet
// speed, the player standing still at (1000, 1000) under the camera, the shield out of the way and no props,
// plus a small reader of the kit generator.
#pragma once

#include "fx/fx_local.h"
#include "tests/fx/fx_test_support.h"
#include "units/units.h"

#include <cstring>
#include <ostream>
#include <string>

namespace gunfiretest {

// What hits did to the player's vitals from the primed start: the shield's loss, the life's loss and the
// gauge charge they gave. Attack types differ in all three, so equal changes mean equal hits.
struct VitalsChange {
    int32_t shieldLoss;
    int32_t lifeLoss;
    int32_t charge;
    bool operator==(const VitalsChange&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const VitalsChange& c)
{
    return out << "{shield -" << c.shieldLoss << ", life -" << c.lifeLoss << ", charge +" << c.charge << "}";
}

class GunfireTest : public fxtest::EffectTest {
protected:
    void SetUp() override
    {
        EffectTest::SetUp();
        ResetAllProps();
        gEnemyFireEnabled = 1;
        gBulletSpeedBonus = 8.6;
        gFastBulletStyle = 8;
        gDarknessLevel = 0;
        gInvulnerableTicks = 0;
        gShieldRecovery = 0;
        gShieldBusy[0] = 0;
        gShieldGuarding[0] = 0;
        gShieldHitCircles[0] = ShieldHitCircle{-50000.0, -50000.0, 30.0};
        gShields[0].worldX = -50000.0;
        gShields[0].worldY = -50000.0;
        gShieldPush[0] = KnockbackStep{};
        gShieldRecoil[0] = KnockbackStep{};
        gPlayerKnockback = KnockbackStep{};
        PutPlayer(1000.0, 1000.0, 0.0, 0.0);
        gCameraCenterX = 1000.0;
        gCameraCenterY = 1000.0;
        gGaugeCharge = 0;
        gShieldSparkleTimer = 0;
        for (UnitRecord& u : gUnits) u = UnitRecord{};
        ResetEnemyGunfire();
        for (int k = 0; k < kTracerStreakCount; ++k) gTracerStreakOwner[k] = 0;
        PrimeVitals();
    }

    // A standing shield far from breaking, full life, no gauge charge, no speed bonus.
    static void PrimeVitals()
    {
        gShieldMax = gShield = 100000;
        gLifeMax = gLife = 1000;
        gShieldRecovery = 0;
        gGaugeCharge = 0;
        gBaseZoom = 1.0;
        gOverboostLevel = 0;
        gStageCounters[7] = 0;
        gPlayerCharacter = 0;
    }

    static VitalsChange Change() { return VitalsChange{100000 - gShield, 1000 - gLife, gGaugeCharge}; }

    // The change one direct hit of attack type t makes, on the body or on the shield, from the primed start.
    static VitalsChange BodyHit(int t, int count = 1)
    {
        PrimeVitals();
        for (int k = 0; k < count; ++k) DamagePlayerLife(t, gPlayer.worldX, gPlayer.worldY);
        const VitalsChange c = Change();
        PrimeVitals();
        return c;
    }
    static VitalsChange ShieldHit(int t)
    {
        PrimeVitals();
        DamagePlayerShield(t, 0.0);
        const VitalsChange c = Change();
        PrimeVitals();
        return c;
    }
    static VitalsChange NoHit() { return VitalsChange{0, 0, 0}; }

    // The player at (x, y), moving (vx, vy) per frame.
    static void PutPlayer(double x, double y, double vx, double vy)
    {
        gPlayer.worldX = x;
        gPlayer.worldY = y;
        gPlayerVelocity[0] = vx;
        gPlayerVelocity[1] = vy;
        gPlayerLeadPoint[0] = x + vx;
        gPlayerLeadPoint[1] = y + vy;
    }

    static double OriginX() { return gCameraCenterX - 400.0; }
    static double OriginY() { return gCameraCenterY - 300.0; }
    static void Update() { UpdateEnemyGunfire(OriginX(), OriginY()); }
    static void Draw() { DrawEnemyGunfire(OriginX(), OriginY()); }

    // How many numbers `run` takes from the kit generator (bounded by `limit`), found by replaying the draws.
    template <typename Run>
    static int RandomDrawsTaken(Run&& run, int limit = 64)
    {
        KitRandomState before;
        KitRandomState after;
        KitGetRandomState(&before);
        run();
        KitGetRandomState(&after);
        KitSetRandomState(&before);
        for (int n = 0; n <= limit; ++n) {
            KitRandomState now;
            KitGetRandomState(&now);
            if (std::memcmp(&now, &after, sizeof now) == 0) return n;
            KitGetRandom(1);
        }
        return -1;
    }
};

} // namespace gunfiretest
