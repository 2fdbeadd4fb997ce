// Stage 2, fought beside the rival pilot over four hulls that neither score nor count: single escorts dropped
// beyond the map edge, the rival cutting down what comes near it, the rescue event when time runs short or the
// rival is hurt, and event 2 with its guide marker when the last target falls.
//   gStageCounters[1] event-2 requests, [2] 1 once dialogue 360 was posted, [3] hulls destroyed, [4] event-21
//   requests.
#include "stage/stage_scripts.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/services.h"
#include "story/story.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>

GuideMarker gGuideMarker;

namespace {

constexpr int kHullHitPoints = 16960; // every class-2 record from tick 2: the hulls survive ordinary fire
constexpr int kRivalHurtHitPoints = 500;
constexpr int kRescueSecondsLeft = 100;
constexpr double kRivalReach = 100.0;
constexpr int kRivalCutDamage = 150;
constexpr double kWaypointReach = 64.0;

bool IsHull(const UnitRecord& u) { return u.targetClass == 2 && u.behaviourType == UnitTypeProtectorHull; }

// The first record from 2 up that the rival may cut: alive, on screen, not an item in flight, not lying on
// the model layer, not cut in the last 16 frames, and within reach.
int FindUnitToCut(const UnitRecord& rival)
{
    for (int i = 2; i < kUnitCount; ++i) {
        const UnitRecord& u = gUnits[i];
        if (u.alive == 0 || u.onScreen == 0) continue;
        if (u.behaviourType == UnitTypeWand || u.behaviourType == UnitTypeScroll) continue;
        if (u.drawLayer == 99 || u.countdownB != 0 || u.hitPoints <= 0) continue;
        if (PointDistance(rival.worldX, rival.worldY, u.worldX, u.worldY) < kRivalReach) return i;
    }
    return -1;
}

void RivalCuts(int i)
{
    UnitRecord& rival = gUnits[1];
    UnitRecord& u = gUnits[i];
    PilotRecord* pilot = IsPilotIndex(rival.pilotIndex) ? &gPilots[rival.pilotIndex] : nullptr;
    // the strike must not arm the rival's own melee: the byte the manoeuvre clears is put back afterwards
    const uint8_t kept = pilot ? pilot->meleeArmed : 0;
    StartPilotManoeuvre(rival.pilotIndex, 0, AngleFromTo(rival.worldX, rival.worldY, u.worldX, u.worldY));
    u.countdownB = 16;
    DamageUnit(i, kRivalCutDamage, 3, 99, 99.0);
    SpawnRingBurst(u.worldX, u.worldY);
    PlayHitSoundAt(TruncToInt(PointDistance(gPlayer.worldX, gPlayer.worldY, u.worldX, u.worldY)));
    SpawnRingExplosionWithCell(-1, u.worldX, u.worldY, rival.heading + kGamePi, 6);
    DestroyUnit(i, 0);
    if (pilot) pilot->meleeArmed = kept;
}

void RequestRescue()
{
    gStageCounters[4]++;
    TriggerEventScene(EventStage2Rescue);
}

} // namespace

void PlaceStage2Units()
{
    SpawnRivalType78(-100, -180); // record 1 at (-5000, -9000), its blade in record 0
    for (const auto& at : {std::pair{6000, 8500}, {7000, 8900}, {10000, 8800}, {12000, 8300}})
        SpawnShipType70(12, at.first, at.second, 0.0, 0, -1);
    for (int k = 0; k < 4; ++k) SpawnUnitType38(0, 0, 0.0); // reserves for the rival's wands
    PlaceWestFacingFormation(10000, 10000, 2);
    PlaceWestFacingFormation(11000, 7000, 2);
    SpawnUnitType3Row(78, 86, 1, 1, -1);
    SpawnUnitType3Row(90, 92, 1, 1, -1);
    SpawnUnitType5Row(110, 118, 1, 1, -1);
    SpawnUnitType3WithRubble(10900, 8900, 0.0, 1, -1);
    SpawnUnitType2(9000, 11150, 0.0, 1);
    SpawnUnitType2(8900, 11300, 0.0, 1);
    SpawnUnitType6Trio(9000, 7000, 1, 1, -1, 0);
    SpawnUnitType37(6000, 10500, 0.0);
    SpawnUnitType37(6300, 10400, 0.0);
    SpawnUnitType35(9000, 13900, 0.0);
    SpawnUnitType37(10100, 13100, 0.0);
    SpawnUnitType37(11000, 12500, 0.0);
    SpawnUnitType37(11900, 8600, 0.0);
    SpawnUnitType35(10000, 6900, 0.0);
    SpawnUnitType14Ring(0, 0, 0.0, 1);
    SpawnUnitType14Ring(150, 150, 0.0, 1);
    SpawnUnitType14Ring(60, 180, 0.0, 1);

    // The rival and its blade wait for the stage to start; the hulls and their parts neither count nor score.
    gUnits[0].alive = 0;
    gUnits[1].alive = 0;
    for (UnitRecord& u : gUnits) {
        if (u.drawKind < 64) continue;
        u.targetable = 0;
        u.targetClass = 2;
        u.sizeClass = 0;
    }
}

void RunStage2Script(int tick)
{
    if (tick == 2)
        for (UnitRecord& u : gUnits)
            if (u.targetClass == 2) u.hitPoints = kHullHitPoints;

    UnitRecord& rival = gUnits[1];
    if (tick % 10 == 0) {
        const StageInfo& stage = CurrentStageInfo();
        const int cx = TruncToInt(stage.mapWidth * 0.5);
        const int cy = TruncToInt(stage.mapHeight * 0.5);
        // beyond the map edge, on the far side of the middle from the player
        const double a = AngleFromTo(gPlayer.worldX, gPlayer.worldY, cx, cy);
        const int x = TruncToInt(TruncToInt(cx + 0.7 * stage.mapWidth * std::cos(a)) * 0.01);
        const int y = TruncToInt(TruncToInt(cy + 0.7 * stage.mapHeight * std::sin(a)) * 0.01);
        SpawnUnitType14Ring(x, y, 0.0, 1);
        if (tick % 20 == 0 && rival.alive != 0 && rival.onScreen != 0) SpawnGaugePickupAtRecord1();
        if (gStageTimeLeft < kRescueSecondsLeft) {
            RequestRescue();
            return;
        }
    }
    if (rival.alive != 0 && rival.hitPoints < kRivalHurtHitPoints) RequestRescue();
    if (tick % 4 == 0 && rival.alive != 0 && rival.onScreen != 0 && (rival.variant == 9 || rival.variant == 0)) {
        const int i = FindUnitToCut(rival);
        if (i >= 0) RivalCuts(i);
    }
}

void OnStage2TargetDestroyed(int unit, int isTarget, int targetsLeft)
{
    if (isTarget && targetsLeft == 1) {
        gStageCounters[1]++;
        TriggerEventScene(EventStage2);
    }
    const UnitRecord* u = UnitAt(unit);
    if (!u || !IsHull(*u)) return;
    gStageCounters[3]++;
    switch (gStageCounters[3]) {
    case 1: PostMessage350(); break;
    case 2: PostMessage353(); break;
    case 4: TriggerEventScene(EventStage2Rescue); break;
    default: break;
    }
}

void PostStage2Dialogue360Once()
{
    if (gStageCounters[2] > 0 || gStageNumber != 2) return;
    if (PostMessageGroup360() == 1) gStageCounters[2]++;
}

void SetUpStage2Event()
{
    ResetWeapons();
    UnitRecord& rival = gUnits[1];
    rival.worldX = 17000;
    rival.worldY = 2000;
    rival.heading = 1.9;
    rival.alive = 1;
    for (int i = 0; i < kUnitCount; ++i) {
        const uint8_t type = gUnits[i].behaviourType;
        if (type == UnitTypeEscortJet || type == UnitTypeRingLeader || type == UnitTypeRingMember) ResetUnit(i);
    }
}

void ResetGuideMarker()
{
    gGuideMarker = GuideMarker{};
    gGuideMarker.step = -1;
    gGuideMarker.blinkTimer = -1;
    gGuideMarker.portraitFlag = 255;
    gGuideMarker.soulFireIndex = -1;
}

void MoveCinematicMarkers()
{
    const UnitRecord& anchor = gUnits[24];
    GuideMarker& m = gGuideMarker;
    m.step = 0;
    m.blinkTimer = 1;
    m.x = anchor.worldX;
    m.y = anchor.worldY;
    m.heading = 3.0;
    m.portraitCounter = 0;
    m.portraitFlag = 0;
    m.targetX = anchor.worldX - 200;
    m.targetY = anchor.worldY + 10;
    m.speed = 3.0;
    m.soulFireIndex = -1;
}

void StepGuideMarker()
{
    GuideMarker& m = gGuideMarker;
    m.blinkTimer = int8_t(m.blinkTimer + 1 >= 120 ? 0 : m.blinkTimer + 1);
    if (++m.portraitCounter > 120) {
        m.portraitFlag = gPlayerCharacter == PlayerCharacterCorona && m.portraitFlag == 1 ? 2 : 0;
        m.portraitCounter = 0;
    }
    if (m.step > 4) {
        // arrived: the portrait and its soul fire bob up and down with the blink
        const int e = m.blinkTimer - 60;
        if (std::abs(e) > 20 && std::abs(e) < 40) {
            const double d = e > 0 ? 0.15 : -0.15;
            m.y += d;
            if (m.soulFireIndex >= 0 && m.soulFireIndex < kSoulFireCount) gSoulFires[m.soulFireIndex].worldY += d;
        }
        return;
    }
    // Steer toward the waypoint; the move uses the speed the step began with.
    const double s = m.speed;
    const double t = AngleDifference(m.heading, AngleFromTo(m.x, m.y, m.targetX, m.targetY)) * 0.04;
    m.speed = std::abs(t) > 0.03 ? s * 0.99 : std::min(s + 0.1, 4.0);
    m.heading += t;
    m.x += s * std::cos(m.heading);
    m.y += s * std::sin(m.heading);
    if (PointDistance(m.x, m.y, m.targetX, m.targetY) >= kWaypointReach) return;
    m.step++;
    switch (m.step) {
    case 1: m.targetX = m.x - 40; m.targetY = m.y + 100; break;
    case 2: m.targetX = m.x - 100; m.targetY = m.y - 80; break;
    case 3: m.targetX = m.x + 120; m.targetY = m.y - 20; break;
    case 4:
        SpawnEffectType8Flash(m.x, m.y);
        m.soulFireIndex = gSoulFireNext;
        SpawnDriftingSoulFire(TruncToInt(m.x + 4), TruncToInt(m.y + 12));
        m.step = 5;
        m.portraitFlag = 1;
        m.portraitCounter = 1;
        break;
    default: break;
    }
}

void DrawGuideMarker(int frame, double originX, double originY)
{
    const GuideMarker& m = gGuideMarker;
    const int sx = TruncToInt(m.x - originX);
    const int sy = TruncToInt(m.y - originY);
    if (m.step <= 4) {
        const double scale = m.blinkTimer % 4 > 1 ? 2.0 : 1.0;
        DrawZoomedRotatedImagePivot(sx, sy, 16, 16, scale, 0.0, gEnemy03Images[2], 1, 0);
        return;
    }
    KitSetDrawBlendMode(BlendModeAlpha, 124);
    DrawPilotPortrait(m.portraitFlag, sx, sy, 0.0, frame, m.portraitCounter);
    KitSetDrawBlendMode(BlendModeNone, 0);
}

void FinishStage2Event()
{
    ResetUnit(0);
    ResetUnit(1);
    if (gStageTargetsLeft > 0) gStageTargetsLeft--;
    const StageInfo& stage = CurrentStageInfo();
    const int h = stage.mapHeight;
    SpawnRivalType78(TruncToInt((400 + h / 2) * 0.02), TruncToInt((h / 2 - 1200) * 0.02));
    SetPilotSide(1, 1);
    ResetWeapons();
    ResetPlayerShieldSystem();
    gCameraCenterX = stage.mapWidth / 2 - 400;
    gCameraCenterY = stage.mapHeight / 2;
    for (int i = 1; i < kUnitCount; ++i) {
        UnitRecord& u = gUnits[i];
        if (u.targetClass == 2) u.hitPoints = u.maxHitPoints;
        else if (u.targetClass == 0) u.alive = 0;
    }
    BurstSoulFiresOnHulls();
}

void BurstSoulFiresOnHulls()
{
    for (int i = 1; i < kUnitCount; ++i) {
        const UnitRecord& u = gUnits[i];
        if (IsHull(u) && u.hitPoints > 0) SpawnSoulFireRingBurst(i, TruncToInt(u.worldX), TruncToInt(u.worldY));
    }
}
