// Flares and pellets. The player's flares decoy enemy missiles: while any of them live the missiles chase their
// centre. Units' flares pull the player's own homing missiles aside. With the detonation perks the player's
// flares end early in impact marks, and with one more perk in bursts of invisible pellets that hurt what they
// touch.
#include "fx/effects.h"
#include "fx/fx_local.h"

#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"
#include "units/units.h"

#include <cmath>

Flare gFlares[kFlareCount];
uint8_t gPlayerFlareNext;
uint8_t gUnitFlareNext = kPlayerFlareCount;
uint8_t gPlayerFlareCount;
double gFlareCentroidX, gFlareCentroidY;
double gFlarePrevCentroidX, gFlarePrevCentroidY;
int16_t gFlareSkillTimer;
Pellet gPellets[kPelletCount];
int32_t gPelletNext;
uint8_t gPelletBurstTimer;

namespace {

constexpr int kFlareSkillCost = 10000;
constexpr int kFlareSkillCostPerk = 5000; // with gauge perk 2
constexpr int kDetonateCost = 1000;
constexpr int kPelletsPerBurst = 48;

void FreeFlare(Flare& f)
{
    // The owner's row may hold another unit by now: its count never wraps below 0.
    if (f.ownerUnit >= 0 && IsUnitIndex(f.ownerUnit) && gUnits[f.ownerUnit].flaresOut > 0)
        --gUnits[f.ownerUnit].flaresOut;
    f = Flare{};
    f.ownerUnit = -1;
}

uint8_t TakePlayerFlareSlot()
{
    if (gPlayerFlareNext >= kPlayerFlareCount) gPlayerFlareNext = 0;
    const uint8_t slot = gPlayerFlareNext;
    gPlayerFlareNext = slot >= kPlayerFlareCount - 1 ? 0 : slot + 1;
    return slot;
}

// Overwriting a live unit flare does not give its old owner's count back: the unit behaviours only test the
// count against a small limit, and a stale count merely holds off that unit's next pair.
uint8_t TakeUnitFlareSlot()
{
    if (gUnitFlareNext < kPlayerFlareCount || gUnitFlareNext >= kFlareCount) gUnitFlareNext = kPlayerFlareCount;
    const uint8_t slot = gUnitFlareNext;
    gUnitFlareNext = slot >= kFlareCount - 1 ? kPlayerFlareCount : slot + 1;
    return slot;
}

// Four flares fanning out to both sides and behind the player; lean is 0.14 for the first volley.
void ReleasePlayerVolley(double lean)
{
    const double moveX = gFlightSpeed * std::cos(gFlightAngle);
    const double moveY = gFlightSpeed * std::sin(gFlightAngle);
    for (int k = 0; k < 4; ++k) {
        const double side = k % 2 == 0 ? -1.0 : 1.0;
        const double back = k < 2 ? 0.0 : 1.0;
        const double a = gPlayer.facing + side * kGamePi * (back * 0.1 + 0.5 + lean);
        Flare& f = gFlares[TakePlayerFlareSlot()];
        f.velocityX = 18.0 * std::cos(a) + moveX;
        f.velocityY = 18.0 * std::sin(a) + moveY;
        f.worldX = std::trunc(gPlayer.worldX);
        f.worldY = std::trunc(gPlayer.worldY);
        f.age = 0;
        f.ownerUnit = -1;
        f.active = 1;
    }
}

int FlareStrength(const Flare& f)
{
    int a = f.age < 12 ? f.age * 8 : f.age <= 100 ? 128 : (128 - f.age) * 5;
    if (f.ownerUnit >= 0) a /= 2;
    return a;
}

} // namespace

void UpdatePlayerFlareAbility()
{
    const int cost = gGaugePerks[2] != 0 ? kFlareSkillCostPerk : kFlareSkillCost;
    if (gPressFlare == 1) {
        if (gFlareSkillTimer <= 0 && gGaugeValue >= cost) {
            gInvulnerableTicks = 2;
            gFlareSkillTimer = 360;
            AddGaugePoints(-cost);
        } else if ((gGaugePerks[17] != 0 || gGaugePerks[18] != 0) && gFlareSkillTimer > 200 &&
                   gGaugeValue >= kDetonateCost) {
            DetonatePlayerFlares();
            gFlareSkillTimer = 0;
            AddGaugePoints(-kDetonateCost);
            return;
        }
    }

    if (gFlareSkillTimer <= 0) return;
    --gFlareSkillTimer;
    if (gFlareSkillTimer == 359)
        ReleasePlayerVolley(0.14);
    else if (gFlareSkillTimer == 350)
        ReleasePlayerVolley(0.0);
    else if (gFlareSkillTimer < 350 && gStageCounters[6] != 0)
        gFlareSkillTimer = int16_t(gFlareSkillTimer - 4);
}

void ReleaseUnitFlarePair(int unit, double x, double y, double angle)
{
    const double jitter = ((TruncToInt(x * 10.0) % 15) - 7) * 0.1;
    const double turns[2] = {angle + 1.0 + jitter, angle - 1.0 + jitter};
    for (double a : turns) {
        Flare& f = gFlares[TakeUnitFlareSlot()];
        f.ownerUnit = unit;
        f.age = 0;
        f.active = 1;
        f.worldX = std::trunc(x);
        f.worldY = std::trunc(y);
        f.velocityX = 6.0 * std::cos(a);
        f.velocityY = 6.0 * std::sin(a);
    }
    if (IsUnitIndex(unit)) gUnits[unit].flaresOut = uint8_t(gUnits[unit].flaresOut + 2);
}

void UpdateFlares()
{
    UpdatePellets();

    gFlarePrevCentroidX = gFlareCentroidX;
    gFlarePrevCentroidY = gFlareCentroidY;
    double sumX = 0.0, sumY = 0.0;
    int count = 0;
    for (int i = 0; i < kPlayerFlareCount; ++i) {
        if (gFlares[i].active == 0) continue;
        sumX += gFlares[i].worldX;
        sumY += gFlares[i].worldY;
        ++count;
        UpdateFlare(i, 0);
    }
    if (count > 0) {
        gFlareCentroidX = sumX / count;
        gFlareCentroidY = sumY / count;
    } else {
        gFlareCentroidX = gPlayer.worldX;
        gFlareCentroidY = gPlayer.worldY;
    }
    gPlayerFlareCount = uint8_t(count);

    for (int i = kPlayerFlareCount; i < kFlareCount; ++i) {
        if (gFlares[i].active == 0) continue;
        UpdateFlare(i, 1);
        const Flare& f = gFlares[i];
        if (f.active != 0 && f.age % 3 == i % 3)
            TestPlayerMissilesAtPoint(gGaugePerks[2] != 0 ? 180 : 300, f.worldX, f.worldY);
    }
}

void UpdateFlare(int flare, int unitFlare)
{
    if (flare < 0 || flare >= kFlareCount) return;
    Flare& f = gFlares[flare];
    ++f.age;
    if (f.age > 300) {
        FreeFlare(f);
        return;
    }
    if (f.age > 128) return; // inert: not drawn, but a player flare still draws the missiles

    if (f.age == 12) {
        f.velocityX *= 0.3;
        f.velocityY *= 0.3;
    }
    if (f.age >= 23) f.velocityY += 0.1;
    f.worldX += f.velocityX;
    f.worldY += f.velocityY;

    const int spark = gSparkNext >= 0 && gSparkNext < kSparkCount ? gSparkNext : 0;
    SpawnSpark(30, f.worldX, f.worldY);
    gSparks[spark].image = gExpColorImages[5];
    if (unitFlare != 0)
        SpawnParticlePairKind1Long(f.worldX, f.worldY);
    else
        SpawnParticlePairKind2(f.worldX, f.worldY);
}

void DetonatePlayerFlares()
{
    const int kind = (gGaugePerks[17] + gGaugePerks[18]) * 12;
    for (int i = 0; i < kPlayerFlareCount; ++i) {
        Flare& f = gFlares[i];
        if (f.active == 0) continue;
        SpawnImpactMark(kind, f.worldX, f.worldY, AngleToPoint(gPlayer.worldX, gPlayer.worldY, f.worldX, f.worldY));
        if (gGaugePerks[22] != 0) SpawnPelletBurst(f.worldX, f.worldY);
        FreeFlare(f);
    }
}

void DrawFlares(double originX, double originY)
{
    for (const Flare& f : gFlares) {
        if (f.active == 0 || f.age > 128) continue;
        const int a = FlareStrength(f);
        const bool big = f.age % 4 < 2;
        const int x = TruncToInt(f.worldX - originX);
        const int y = TruncToInt(f.worldY - originY);
        KitSetDrawBlendMode(BlendModeAdd, a);
        DrawZoomedRotatedImage(x, y, big ? 3.0 : 2.0, 0.0, gShipExpImages[0], 0);
        KitSetDrawBlendMode(BlendModeNone, 255);
        DrawZoomedRotatedImage(x, y, (big ? 1.0 : 0.8) * a * 0.01, 0.0, gBurstRingImages[0], 0);
    }
    KitSetDrawBlendMode(BlendModeNone, 255);
}

void SpawnPelletBurst(double x, double y)
{
    gPelletBurstTimer = 20;
    for (int k = 0; k < kPelletsPerBurst; ++k) {
        if (gPelletNext < 0 || gPelletNext >= kPelletCount) gPelletNext = 0;
        Pellet& p = gPellets[gPelletNext];
        const double a = k * kGamePi / 24;
        p.worldX = x;
        p.worldY = y;
        p.velocityX = 6.0 * std::cos(a);
        p.velocityY = 6.0 * std::sin(a);
        p.active = 1;
        gPelletNext = gPelletNext >= kPelletCount - 1 ? 0 : gPelletNext + 1;
    }
}

void UpdatePellets()
{
    if (gPelletBurstTimer == 0) return;
    --gPelletBurstTimer;
    for (Pellet& p : gPellets) {
        if (p.active == 0) continue;
        for (int step = 0; step < 4; ++step) {
            p.worldX += p.velocityX;
            p.worldY += p.velocityY;
            if (DamageTargetsAtPoint(12, 24, 1, p.worldX, p.worldY) != 0) {
                p = Pellet{};
                break;
            }
        }
    }
}

void ResetFlaresAndPellets()
{
    for (Flare& f : gFlares) {
        f = Flare{};
        f.ownerUnit = -1;
    }
    gPlayerFlareNext = 0;
    gUnitFlareNext = kPlayerFlareCount;
    gFlareSkillTimer = 0;
    // The last stage's centre would otherwise be the previous centre of this stage's first frame, and a replay
    // started in a fresh game would not see it.
    gFlareCentroidX = gFlareCentroidY = 0.0;
    gFlarePrevCentroidX = gFlarePrevCentroidY = 0.0;
    gPlayerFlareCount = 0;
    for (Pellet& p : gPellets) p = Pellet{};
    gPelletNext = 0;
    gPelletBurstTimer = 0;
}
