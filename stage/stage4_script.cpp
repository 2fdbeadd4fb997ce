// Stage 4, played in fog: wisps hold big gems beside pairs of gem launchers, and every gem seated in a
// launcher is counted. The fourth seating calls a guard wave from the bottom edge; eight open the way to event
// 41. The hook recounts the targets itself and reacts at 12, 9, 8 and 1 left; then jets stream up from below
// the player until the rival shows (event 4).
//   gStageCounters[0] 1 once the player went north after a target died, [1] 1 at 8 targets (the stream), 2 at
//   1 (the rival may enter), [2] gems seated, [3] 1 after event 4, [4] +1 at 9 targets (the event scene
//   writes 88 and 99 after its events).
#include "stage/stage_scripts.h"

#include "player/player.h"
#include "services/services.h"
#include "story/story.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kGuardWaveSeating = 4;
constexpr int kSecondEventSeatings = 8;
constexpr int kEmplacementClass = 23;

// A gem held by a wisp: the wisp becomes type 47 and the gem's parent.
void PlaceHeldGem(double wispX, double wispY)
{
    const int g = SpawnUnitType46(wispX, wispY);
    const int w = SpawnUnitType3WithRubble(wispX, wispY, 0.0, 1, -1);
    if (w < 0) return;
    // a gem that found no record has nothing to hold
    if (g >= 0) gUnits[g].parentUnit = int8_t(w);
    gUnits[w].behaviourType = UnitTypeTailedWispB;
}

// A fog zone of radius r (hundreds of pixels) at a world point.
void AddFogZone(double x, double y, int r)
{
    if (gDarkZoneCount >= kDarkZoneCount) return;
    DarkZone& zone = gDarkZones[gDarkZoneCount++];
    zone.zoneKind = 2;
    zone.radius = int16_t(r);
    zone.zoneScale = 1.2 * r;
    zone.worldX = x;
    zone.worldY = y;
}

void PlaceFogZones()
{
    AddFogZone(2000, 6050, 6);
    AddFogZone(3000, 5050, 4);
    AddFogZone(5000, 5000, 2);
    AddFogZone(5500, 6000, 1);
    AddDarkZoneRing(110, 120, 0.148, 2);
    AddFogZone(6500, 5600, 2);
    AddDarkZoneRing(130, 112, -1.0, 1);
    AddFogZone(8000, 5900, 2);
    AddFogZone(9500, 5850, 3);
    AddDarkZoneRing(56, 86, 0.48, 2);
    AddDarkZoneRing(226, 89, 0.88, 2);
    AddFogZone(10500, 4600, 2);
    AddFogZone(12000, 5050, 3);
    AddFogZone(12700, 5200, 2);
    AddFogZone(13600, 5150, 2);
    AddFogZone(14800, 5200, 2);
    AddFogZone(15200, 5000, 3);
    AddFogZone(15600, 5300, 5);
}

bool IsStreamOrGuardType(uint8_t type)
{
    return type == UnitTypeMissileCarrier || type == UnitTypeJet || type == UnitTypeTrioTank ||
           type == UnitTypeDashingWisp;
}

// Record 1's pilot, when it has one, faces the player's side with its swing and charge stopped.
void StopRivalPilot()
{
    const int pilot = gUnits[1].pilotIndex;
    if (!IsPilotIndex(pilot)) return;
    ClearRecord1PilotState();
    gPilots[pilot].spriteSide = 1;
}

} // namespace

int PlaceGemLauncherPair(int x, int y, int spacing, int single)
{
    SpawnUnitType48(x - spacing, y);
    const int launcher = SpawnUnitType48(x + spacing, y);
    PlaceHeldGem(x - spacing - 100, y - 100);
    if (single != 0) return launcher;
    PlaceHeldGem(x + spacing + 100, y - 100);
    return -1;
}

void PlaceStage4Units()
{
    const int d = StageDifficulty();
    LoadBriefingImages();
    SetUpStage4Rivals();
    for (int k = 0; k < 3; ++k) {
        const int i = FindFreeUnit(kEmplacementClass);
        if (i < 0) break;
        ResetUnit(i);
        UnitRecord& u = gUnits[i];
        u.behaviourType = UnitTypeLaserEmplacement;
        u.drawKind = 91;
        u.hitPoints = 9999;
        u.worldX = 8000 + 1000 * k;
        u.worldY = 25000;
        u.heading = 0.0;
        u.alive = 1;
        u.onScreen = 0;
        u.stateTimer = 0;
        u.auxTimer = 0;
        u.kindFlag = 5;
        u.targetClass = 0;
        u.routeIndex = 0;
        u.sizeClass = 0;
        u.targetable = 0;
        u.slotClass = kEmplacementClass;
    }
    for (int k = 0; k < 4; ++k) SpawnUnitType17(0, 0, 0.0);
    SpawnUnitType31Variant99(1, 8000, 13000);
    SpawnUnitType31Variant99(1, 10000, 13000);
    SpawnUnitType31Variant99(1, 9000, 11000);
    SpawnUnitType31Variant99(1, 9000, 9000);
    PlaceGemLauncherPair(8000, 12000, 100, 0);
    const int riding = PlaceGemLauncherPair(10000, 12000, 100, 1);
    SpawnShipType70(12, 10500, 12000, 0.0, 1, -1);
    // The launcher L and one more gem ride on the hull's body record.
    int body = -1;
    for (int i = 0; i < kUnitCount; ++i)
        if (gUnits[i].behaviourType == UnitTypeProtectorBody) {
            body = i;
            break;
        }
    if (riding >= 0) gUnits[riding].parentUnit = int8_t(body);
    const UnitRecord* bodyUnit = UnitAt(body);
    const int gem = SpawnUnitType46(bodyUnit ? bodyUnit->worldX : 0.0, bodyUnit ? bodyUnit->worldY : 0.0);
    if (gem >= 0) {
        gUnits[gem].parentUnit = int8_t(body);
        gUnits[gem].chainFlag = 1;
    }
    PlaceGemLauncherPair(9000, 10000, 200, 0);
    PlaceGemLauncherPair(9000, 7000, 100, 0);
    SpawnUnitType8(13000, 14000, -kGamePi / 2);
    SpawnUnitType8(5000, 14000, kGamePi / 2);
    SpawnUnitType7(-99999, -99999, 0.0, 0);
    SpawnUnitType7(-99999, -99999, 0.0, 0);
    const int tanks = std::min(d + 1, 3);
    SpawnUnitType6Trio(4000, 9000, tanks, 0, 1, 1);
    SpawnUnitType6Trio(14000, 9000, tanks, 0, 2, 1);
    SpawnUnitType13(-99999, -99999, 0.0, -1, 0);
    SpawnUnitType13(-99999, -99999, 0.0, -1, 0);
    SetUnitRoute(1, 110, 110, 0, 0, 0, 0, 0, 0, 0, 0);
    SetUnitRoute(2, 70, 110, 0, 0, 0, 0, 0, 0, 0, 0);
    PlaceFogZones();

    // The rival and its companion, the wisps and jets of the later waves and RADIUS sleep until called.
    gUnits[0].alive = 0;
    gUnits[1].alive = 0;
    for (int i = 2; i < kUnitCount; ++i) {
        UnitRecord& u = gUnits[i];
        if (u.behaviourType == UnitTypeMissileCarrier || u.behaviourType == UnitTypeJet ||
            u.behaviourType == UnitTypeRadius || u.behaviourType == UnitTypeDashingWisp)
            u.alive = 0;
    }
}

int FindFarthestFreeLauncher()
{
    int best = -1;
    int bestDistance = 0;
    for (int i = 0; i < kUnitCount; ++i) {
        const UnitRecord& u = gUnits[i];
        if (u.behaviourType != UnitTypeGemLauncher || u.parentUnit >= 0) continue;
        // whole pixels; a later launcher must be strictly farther to win
        const int distance = TruncToInt(PointDistance(u.worldX, u.worldY, gPlayer.worldX, gPlayer.worldY));
        if (distance > bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void AdvanceStage4Marker()
{
    gStageCounters[2]++;
    if (gStageCounters[2] != kGuardWaveSeating) return;
    const StageInfo& stage = CurrentStageInfo();
    const int w = stage.mapWidth;
    const int h = stage.mapHeight;
    // With no free launcher left there is nothing to aim at: the guards keep the routes they had.
    const int k = FindFarthestFreeLauncher();
    if (k >= 0) {
        // one waypoint each, 400 px either side of the launcher (hundreds of pixels)
        const double kx = gUnits[k].worldX / 100;
        const int ky = TruncToInt(gUnits[k].worldY / 100);
        SetUnitRoute(3, TruncToInt(kx + 4), ky, 0, 0, 0, 0, 0, 0, 0, 0);
        SetUnitRoute(4, TruncToInt(kx - 4), ky, 0, 0, 0, 0, 0, 0, 0, 0);
    }
    SpawnUnitType6Trio(w / 2, h, 3, 0, 3, 0);
    SpawnUnitType13(0, h, 0.0, 3, 0);
    SpawnUnitType13(w, h, 0.0, 4, 0);
    SpawnUnitType3(2000, h, 0.0, 0, 3);
    SpawnUnitType3(w - 2000, h, 0.0, 0, 4);
}

void RunStage4Script(int tick)
{
    const StageInfo& stage = CurrentStageInfo();
    if (gStageCounters[1] > 0 && gStageCounters[3] == 0) {
        // every tick; the class-5 records cap how many fly at once
        SpawnUnitType7(gPlayer.worldX, std::max(stage.mapHeight, TruncToInt(gPlayer.worldY + 1000)), -kGamePi / 2, 0);
        if (gStageCounters[1] > 1 && gUnits[1].onScreen != 0) TriggerEventScene(EventStage4);
    }
    if (gStageCounters[3] > 0 && gStageCounters[2] >= kSecondEventSeatings && gUnits[1].hitPoints > 0)
        TriggerEventScene(EventStage4Second);
    if (tick == 10) gStageCounters[2] = 0;
}

void OnStage4TargetDestroyed()
{
    int n = 0;
    for (const UnitRecord& u : gUnits)
        if (u.hitPoints > 0 && u.targetClass == 1) ++n;
    gStageTargetsLeft = uint8_t(n);
    if (gStageCounters[0] == 0 && gPlayer.worldY < 10000) {
        gStageCounters[0] = 1;
        if (!EndOrDefeatRuns()) PostMessageByVariant(720, 725);
    }
    switch (n) {
    case 9:
        gStageCounters[4]++;
        for (UnitRecord& u : gUnits)
            if (u.behaviourType == UnitTypeTrioTank && u.hitPoints > 0) u.chainFlag = 0;
        break;
    case 12:
        for (UnitRecord& u : gUnits)
            if (u.behaviourType == UnitTypeMissileCarrier && u.hitPoints > 0) u.alive = 1;
        break;
    case 8: gStageCounters[1]++; break;
    case 1: {
        gStageCounters[1] = 2;
        // what the player holds or throws no longer counts as a target
        gHeldItem.targetClass = 0;
        for (UnitRecord& thrown : gThrownObjects) thrown.targetClass = 0;
        if (!EndOrDefeatRuns()) PostMessageByCharacter(730, 780, 785, 290);
        UnitRecord& rival = gUnits[1];
        rival.worldX = gPlayer.worldX;
        rival.worldY = 0;
        rival.onScreen = 0;
        rival.alive = 1;
        gUnits[0].alive = 1;
        break;
    }
    default: break;
    }
}

void SetUpStage4Event()
{
    UnitRecord& rival = gUnits[1];
    rival.worldX = gPlayer.worldX + 400;
    rival.worldY = gPlayer.worldY - 500;
    StopRivalPilot();
    for (int i = 2; i < kUnitCount; ++i) {
        UnitRecord& u = gUnits[i];
        if (IsStreamOrGuardType(u.behaviourType) || u.drawKind == UnitDrawKindWall) u.alive = 0;
    }
}

void FinishStage4Event()
{
    PlacePlayerAt(8950, 8500);
    for (int i : {1, 0}) {
        gUnits[i].worldX = 9600;
        gUnits[i].worldY = 8000;
    }
    for (int i = 2; i < kUnitCount; ++i) {
        UnitRecord& u = gUnits[i];
        if (u.behaviourType != UnitTypeBigGem && u.behaviourType != UnitTypeGemLauncher) continue;
        u.kindFlag = 2;
        u.targetClass = 2;
    }
    gStageCounters[3]++;
    PostMessageGroup950();
}

void SetUpStage4SecondEvent()
{
    gUnits[0].alive = 0;
    UnitRecord& rival = gUnits[1];
    rival.alive = 1;
    rival.worldX = 9000;
    rival.worldY = 9000;
    StopRivalPilot();
    gStageCounters[2] = 0;
    rival.steerTargetY = 0.0;
    for (int i = 1; i < kUnitCount; ++i)
        if (IsStreamOrGuardType(gUnits[i].behaviourType)) gUnits[i].alive = 0;
}
