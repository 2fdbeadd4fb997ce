// Stage 3, the paper-screen hall: the boss sleeps until event 3, snipers wait beyond the four map edges and
// hulls cross the map and are removed once they have left it. One target left starts the countdown to event
// 3; after it the hall is a dark arena, and once the boss has woken the script heals it for a while, drops
// escorts at the corners and sends a Brond carrier up from below.
//   gStageCounters[0] the event-3 countdown (0 idle), [4] the stage state the boss starts (the heal window
//   runs while it climbs to 64; any value above 0 arms the drops and sends).
#include "stage/stage_scripts.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/services.h"
#include "story/story.h"
#include "units/units.h"

#include <cmath>

namespace {

constexpr int kCountdownTicks = 54;
constexpr int kHealWindowEnd = 64;
constexpr int kCarrierClass = 26;
constexpr int kDarkZoneCoreHitPoints = 200;

// A type-34 Brond carrier in the record: what the placement list writes, and later each send.
void MakeCarrier(int i, double x, double y)
{
    ResetUnit(i);
    UnitRecord& u = gUnits[i];
    u.behaviourType = UnitTypeBrondCarrier;
    u.variant = 0;
    u.drawKind = UnitDrawKindBrondBody;
    u.hitPoints = -6;
    u.slotClass = kCarrierClass;
    u.drawLayer = 1;
    u.alive = 1;
    u.onScreen = 0;
    u.worldX = u.velocityX = x;
    u.worldY = u.velocityY = y;
    u.heading = 0.0;
    u.stateTimer = 0;
    u.kindFlag = 0;
    u.targetClass = 0;
    u.routeIndex = -1;
    u.sizeClass = 0;
    u.targetable = 0;
    u.parentUnit = -1;
}

int CountLiveType31()
{
    int n = 0;
    for (const UnitRecord& u : gUnits)
        if (u.alive != 0 && u.behaviourType == UnitTypeBrond) ++n;
    return n;
}

} // namespace

void PlaceStage3Units()
{
    const int d = StageDifficulty();
    gShields[1].characterIndex = 0; // the rival's shield carries no model here
    SetUpStage3Rival();
    // Snipers beyond the four edges, armed once one target is left.
    struct Sniper {
        double x, y;
        int aux;
    };
    const Sniper snipers[4] = {{9000, -5000, 990}, {23000, 9000, 920}, {9000, 23000, 940}, {-5000, 9000, 900}};
    for (int k = 0; k < 4; ++k) {
        UnitRecord& u = gUnits[k + 1];
        u.behaviourType = UnitTypeSniper;
        u.hitPoints = 9999;
        u.deathMarker = 99;
        u.stateTimer = 0;
        u.typeParam = 0;
        u.onScreen = 0;
        u.alive = 2;
        u.worldX = snipers[k].x;
        u.worldY = snipers[k].y;
        u.auxTimer = snipers[k].aux;
    }
    const int carrier = FindFreeUnit(kCarrierClass);
    if (carrier >= 0) MakeCarrier(carrier, 0.0, 0.0);
    SpawnUnitType31(0, -20000, 0.0, 0, -1);
    SpawnUnitType31(0, -20000, 0.0, 0, -1);
    PlaceWestFacingFormation(13000, 9000, 4);
    SpawnUnitType15Or16(1, 12800, 9000, 0.0, 1);
    SpawnUnitType3WithRubble(12100, 9100, 0.0, 0, -1);
    for (int k = 0; k < 3; ++k) SpawnUnitType15Or16(0, -99999, -99999, 0.0, 0);
    SpawnUnitChainType27(0, 0, 5);
    SpawnUnitChainType27(0, 0, 5);
    SpawnShipType70(36, 9500, 3500, 0.0, 0, 3);
    SpawnShipType70(36, 14000, 16000, 0.0, 0, 4);
    SpawnUnitType5WithRubble(8000, 8000, 0.0, 1, -1);
    SpawnUnitType3Row(84, 82, 3, 0, -1);
    SpawnUnitType5Row(-50, 110, 2, 1, 5);
    SpawnUnitType5Row(120, -70, 2, 1, 6);
    SpawnUnitType3WithRubble(7700, 11000, 0.0, 0, -1);
    SpawnUnitType11Ring(110, 106, d + 3, 1, 0.0);
    SpawnUnitType2(10500, 11050, 0.0, 1);
    SpawnUnitType3Row(0, -60, 1, 1, 7);
    SpawnUnitType5Row(1, -60, 1, 1, 7);
    SpawnUnitType14Ring(0, 0, 0.0, 5);
    SpawnUnitType37(3400, 12880, 0.0);
    SpawnUnitType37(3800, 12800, 0.0);
    SpawnUnitType37(3400, 3880, 0.0);
    SpawnUnitType35(4100, 12990, 0.0);
    SpawnUnitType35(9100, 4990, 0.0);
    SpawnUnitType35(15100, 8690, 0.0);
    SpawnUnitType35(5100, 5690, 0.0);

    // Waypoints in hundreds of pixels; routes 3 and 4 carry the hulls off the left edge.
    SetUnitRoute(0, 100, 48, 0, 0, 0, 0, 0, 0, 0, 0);
    SetUnitRoute(1, 50, 98, 0, 0, 0, 0, 0, 0, 0, 0);
    SetUnitRoute(2, 120, 125, 0, 0, 0, 0, 0, 0, 0, 0);
    SetUnitRoute(3, 120, 45, 85, 85, 70, 66, -40, 80, 0, 0);
    SetUnitRoute(4, 95, 81, 66, 122, -40, 100, 0, 0, 0, 0);
    SetUnitRoute(5, 60, 100, 0, 0, 0, 0, 0, 0, 0, 0);
    SetUnitRoute(6, 94, 60, 0, 0, 0, 0, 0, 0, 0, 0);
    SetUnitRoute(7, 44, 44, 51, 130, 126, 110, 117, 51, 57, 90);

    // The boss, the snipers, the Bronds with their arms, the carrier, the chains, the escorts and the
    // far-away bayonet pairs sleep until the script or the hook wakes them.
    for (UnitRecord& u : gUnits) {
        if (u.behaviourType == UnitTypeChain || u.behaviourType == UnitTypeEscortJet) u.alive = 0;
        if (u.worldX < -65535) u.alive = 0;
        if (u.alive != 0 && u.behaviourType == UnitTypeStage3Rival) u.alive = 0;
        if (u.alive == 2 && u.behaviourType == UnitTypeSniper) u.alive = 0;
        if (u.drawKind >= UnitDrawKindBrondBody && u.drawKind <= UnitDrawKindBrondArm) u.alive = 0;
    }
}

void RunStage3Script(int tick)
{
    if (gStageCounters[4] >= 1 && gStageCounters[4] < kHealWindowEnd) {
        gStageCounters[4]++;
        UnitRecord& boss = gUnits[0];
        if (boss.hitPoints > 0) boss.hitPoints = boss.maxHitPoints;
        if (gStageCounters[4] == 60) PostMessageGroup620();
    }
    if (gStageCounters[0] > 0) {
        gStageCounters[0]++;
        if (gStageCounters[0] > kCountdownTicks) {
            gStageCounters[0] = 0;
            TriggerEventScene(EventStage3);
        }
    }
    if (tick % 20 == 0) {
        WeakenDarkZoneCores();
        // a hull that has left the map on the left goes once it is off screen
        for (int i = 0; i < kUnitCount; ++i) {
            UnitRecord& u = gUnits[i];
            if (u.behaviourType != UnitTypeProtectorHull || u.hitPoints <= 0 || u.onScreen != 0 || u.worldX >= 0)
                continue;
            u.hitPoints = 0;
            u.sizeClass = 0;
            DestroyUnit(i, u.lockOnCount);
        }
    }
    if (gStageCounters[4] == 0 || gEnemyFireEnabled != 1) return;
    if (tick % 10 == 0) {
        static constexpr double kCorners[4][2] = {{0, 0}, {0, 18000}, {18000, 18000}, {18000, 0}};
        const int q = (tick % 40) / 10;
        SpawnUnitType14(kCorners[q][0], kCorners[q][1], 0.0);
    }
    if (tick % 60 == 0 && CountLiveType31() < 2 && CountLiveType27() < 5) {
        const int i = FindFreeUnit(kCarrierClass);
        if (i >= 0) {
            MakeCarrier(i, gPlayer.worldX, 20000);
            gUnits[i].typeParam = -16;
        }
    }
}

void OnStage3TargetDestroyed(int targetsLeft)
{
    if (targetsLeft != 1) return;
    gStageCounters[0] = 1;
    for (UnitRecord& u : gUnits)
        if (u.behaviourType == UnitTypeSniper && u.hitPoints > 0) u.alive = 2;
}

int CountLiveType27()
{
    int n = 0;
    for (const UnitRecord& u : gUnits)
        if (u.alive != 0 && u.hitPoints > 0 && u.behaviourType == UnitTypeChain) ++n;
    return n;
}

void BringUnit0BesidePlayer()
{
    UnitRecord& boss = gUnits[0];
    boss.alive = 1;
    boss.worldX = gPlayer.worldX + 800;
    boss.worldY = gPlayer.worldY - 300;
    boss.heading = kGamePi;
    AimLaserAtPlayer();
    GaugePickup& pickup = gGaugePickups[gGaugePickupNext % kGaugePickupCount];
    gGaugePickupNext = uint8_t((gGaugePickupNext + 1) % kGaugePickupCount);
    pickup.anchor = kGaugePickupAnchorPlayer;
    pickup.amount = 500;
    pickup.countdown = 120;
    pickup.kind = 4;
    pickup.angle = -2.0;
    boss.typeParam = -boss.typeParam;
    StartCameraPan(gPlayer.worldX, gPlayer.worldY);
}

void PushPlayerInEvent3(int c, double angle)
{
    if (c < 0 || c > 36) return;
    double s;
    if (c <= 2) s = 12.0;
    else if (c <= 4) s = 8.0;
    else if (c <= 8) s = 1.0;
    else s = 0.5;
    if (c == 0) gEventRollCounter++;
    gPlayer.worldX += s * std::cos(angle);
    gPlayer.worldY += s * std::sin(angle);
    DecayWingTrails();
}

void FinishStage3Event()
{
    PlaceStage3DarkZones();
    UnitRecord& boss = gUnits[0];
    boss.alive = 1;
    for (int i = 1; i < kUnitCount; ++i) ResetUnit(i);
    boss.typeParam = -boss.typeParam;
    gCameraCenterX = 9000;
    gCameraCenterY = 9000;
    gPlayer.facing = 0.0;
    gPlayer.worldX = 9000;
    gPlayer.worldY = 9000;
    gPlayer.screenX = 400;
    gPlayer.screenY = 300;
    boss.worldX = 10000;
    boss.worldY = 12000;
    for (GaugePickup& pickup : gGaugePickups) {
        if (pickup.kind != 4) continue;
        pickup.anchor = kGaugePickupAnchorFree;
        pickup.countdown = 90;
        pickup.x = 9000 + 40 * std::cos(-2.0);
        pickup.y = 9000 + 40 * std::sin(-2.0);
        break;
    }
    if (!EndOrDefeatRuns()) PostMessageByVariant(611, 612);
    ClearSoulFires();
    ResetShields();
    gMagicCircleMeshRate = 0.4;
}

void PlaceStage3DarkZones()
{
    // (cell x, cell y, radius) in cells of 50 px
    static constexpr int kZones[38][3] = {
        {250, 194, 3}, {255, 224, 5}, {258, 241, 6}, {283, 233, 6}, {233, 220, 6}, {210, 225, 4}, {220, 235, 3},
        {101, 178, 4}, {113, 183, 4}, {130, 163, 3}, {90, 163, 5},  {130, 193, 3}, {130, 210, 3}, {120, 223, 5},
        {150, 203, 2}, {150, 213, 2}, {160, 213, 2}, {180, 226, 3}, {196, 235, 2}, {200, 142, 2}, {214, 152, 2},
        {220, 162, 2}, {214, 170, 2}, {230, 182, 3}, {225, 198, 2}, {128, 135, 2}, {138, 145, 2}, {148, 140, 3},
        {160, 134, 2}, {175, 130, 3}, {170, 120, 2}, {176, 114, 2}, {120, 170, 2}, {124, 150, 2}, {184, 240, 2},
        {154, 225, 3}, {134, 235, 4}, {164, 241, 4},
    };
    for (const auto& z : kZones) AddDarkZone(z[0], z[1], z[2], kDarkZoneCoreHitPoints);
}
