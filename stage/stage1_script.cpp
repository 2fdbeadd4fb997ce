// Stage 1, the field battle: the opening forces and a hidden reserve that wakes as the targets fall, chains
// sent from beyond the map edge, and the boss's event when four targets are left.
//   gStageCounters[0] chains sent (0..20), [1] events played, [2] target deaths counted, [3] 1 once event 1
//   was requested.
#include "stage/stage_scripts.h"

#include "player/player.h"
#include "services/services.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxChains = 20;
constexpr int kChainPeriodTicks = 180;

double MapWidth() { return CurrentStageInfo().mapWidth; }

// The point 1.2 half-widths from the middle of the (square) map, opposite the direction `angle`.
void PointBeyondEdge(double angle, double& x, double& y)
{
    double half = MapWidth() / 2;
    x = half - 1.2 * half * std::cos(angle);
    y = half - 1.2 * half * std::sin(angle);
}

// The direction from the middle of the map toward the player.
double AngleFromMiddleToPlayer()
{
    double half = MapWidth() / 2;
    return AngleToPoint(gPlayer.worldX, gPlayer.worldY, half, half);
}

void SpawnType11IfFree(double x, double y)
{
    if (FindFreeUnit(0) >= 0) SpawnUnitType11(x, y, 0.0);
}

bool IsUnparentedBrond(const UnitRecord& u) { return u.behaviourType == UnitTypeBrond && u.parentUnit < 0; }

} // namespace

void PlaceStage1Units()
{
    int d = StageDifficulty();
    SpawnUnitType31(0, -19000, 0.0, 1, -1); // record 0: the boss event 1 brings in
    SpawnUnitType35(11000, 12000, 0.0);
    SpawnUnitType37(3800, 6800, 0.0);
    SpawnUnitType37(12400, 7000, 0.0);
    SpawnUnitType37(10000, 7200, 0.0);
    SpawnUnitType37(8800, 8900, 0.0);
    SpawnUnitType35(8900, 9100, 0.0);
    SpawnUnitType37(6800, 11800, 0.0);
    SpawnUnitType37(8800, 12400, 0.0);
    SpawnUnitType3Row(85, 71, d + 1, 1, -1);
    SpawnUnitType2(11500, 10050, 0.0, 1);
    if (d >= 1) SpawnUnitType2(11400, 10200, 0.0, 1);
    if (d >= 2) SpawnUnitType2(11600, 10200, 0.0, 1);
    SpawnUnitType6Trio(11000, 13000, 1, 0, -1, 0);
    SpawnUnitType3Row(78, 186, d + 1, 1, 5);
    SpawnUnitType3Row(0, 76, 1, 1, 7);
    SpawnUnitType6Trio(9000, 9000, 1, 0, -1, 0);
    MarkLastUnitForBonusDrop();
    SpawnUnitType2(10500, 7350, 0.0, 1);
    SpawnUnitType2(10400, 7500, 0.0, 1);
    SpawnUnitType2(10600, 7500, 0.0, 1);
    SpawnUnitType2(7000, 14150, 0.0, 0);
    SpawnUnitType6Trio(3000, 13000, 1, 0, -1, 0);
    MarkLastUnitForBonusDrop();
    SpawnType11IfFree(7000, 14000);
    SpawnUnitChainType27(180, -10, 5);
    SpawnUnitChainType27(160, 190, 5);
    SpawnUnitChainType27(80, 170, 5);
    SpawnUnitType5WithRubble(0, 0, 0.0, 0, 3);
    int gunners = std::max(d, 1);
    SpawnUnitType5Row(150, 0, gunners, 0, 0);
    SpawnUnitType5Row(0, 180, gunners, 0, 2);
    SpawnUnitType5Row(150, 180, gunners, 0, 1);
    SpawnUnitType31(0, -10000, 0.0, 1, -1);
    SpawnUnitType31(0, 69000, 0.0, 1, -1);
    SpawnShipType70(12, 14000, -30000, 0.0, 1, 6);
    SpawnUnitType11Ring(110, 130, d + 3, 1, 0.0);
    SpawnType11IfFree(13000, 1700);
    SpawnType11IfFree(3000, 13000);

    // One waypoint each, in hundreds of pixels.
    SetUnitRoute(0, 130, 86, 0, 0, 0, 0, 0, 0, 0, 0);
    SetUnitRoute(1, 100, 118, 0, 0, 0, 0, 0, 0, 0, 0);
    SetUnitRoute(2, 50, 98, 0, 0, 0, 0, 0, 0, 0, 0);
    SetUnitRoute(3, 80, 68, 0, 0, 0, 0, 0, 0, 0, 0);
    SetUnitRoute(4, 101, 58, 0, 0, 0, 0, 0, 0, 0, 0);
    SetUnitRoute(5, 78, 105, 0, 0, 0, 0, 0, 0, 0, 0);
    SetUnitRoute(6, 110, 70, 0, 0, 0, 0, 0, 0, 0, 0);
    SetUnitRoute(7, 50, 70, 0, 0, 0, 0, 0, 0, 0, 0);

    // The reserve sleeps until the hook wakes it: gunners, the hull with its part, the later Bronds and the
    // wisps on the late routes.
    for (UnitRecord& u : gUnits) {
        if (u.hitPoints > 0 &&
            (u.behaviourType == UnitTypeTailedWispGunner || u.behaviourType == UnitTypeProtectorHull || u.drawKind == 77))
            u.alive = 0;
        if (u.hitPoints > 0 && IsUnparentedBrond(u)) u.alive = 0;
        if (u.behaviourType == UnitTypeTailedWisp && u.routeIndex >= 5) u.alive = 0;
    }
}

void RunStage1Script(int tick)
{
    if (gStageCounters[0] >= kMaxChains || tick % kChainPeriodTicks != 0) return;
    int k = gStageCounters[0];
    double g = AngleFromMiddleToPlayer() + (k % 8) / 2 * (kGamePi / 2);
    if (k % 3 == 1) g += kGamePi / 2;
    if (k % 3 == 2) g -= kGamePi / 2;
    double x, y;
    PointBeyondEdge(g, x, y);
    int n = StageDifficulty() >= 2 ? 5 : (gStageCounters[3] > 0 ? 3 : 4);
    // a chain that finds too few records is not made; it is tried again a period later
    if (SpawnUnitChainType27(TruncToInt(x * 0.01), TruncToInt(y * 0.01), n) >= 0) gStageCounters[0]++;
}

void OnStage1TargetDestroyed(int isTarget, int targetsLeft)
{
    CountHintSuccess();
    if (isTarget) {
        int d = StageDifficulty();
        gStageCounters[2]++;
        if (gStageCounters[2] == d + 5) {
            double width = MapWidth();
            for (UnitRecord& u : gUnits) {
                if (u.hitPoints > 0 && u.behaviourType == UnitTypeTailedWispGunner) {
                    u.alive = 1;
                    u.worldX = std::min(double(TruncToInt(u.worldX)), width);
                    u.worldY = std::min(double(TruncToInt(u.worldY)), width);
                }
                if (u.behaviourType == UnitTypeTailedWisp && u.routeIndex >= 5) u.alive = 1;
            }
            gStageCounters[2]++; // past d + 5, so the reserve wakes only once
        }
        if (targetsLeft == 4) {
            gStageCounters[3]++;
            TriggerEventScene(EventStage1Boss);
            return;
        }
        if (targetsLeft == 2) {
            const StageInfo& stage = CurrentStageInfo();
            for (UnitRecord& u : gUnits) {
                if (u.hitPoints <= 0) continue;
                if (IsUnparentedBrond(u)) {
                    u.alive = 1;
                    u.worldX = stage.mapWidth - 2000;
                    u.worldY = stage.mapHeight / 2;
                    SpawnUnitType3(u.worldX, u.worldY, 0.0, 0, -1);
                } else if (u.behaviourType == UnitTypeProtectorHull || u.drawKind == 77) {
                    u.alive = 1;
                    u.worldY = 1800;
                }
            }
            return;
        }
    }
    if (targetsLeft == 1) gControlHintState = 0;
}

void FinishStage1Event()
{
    if (StageDifficulty() <= 1 && gSceneId != SceneReplay) gControlHintState = 101; // the grab prompt
    ParkRecord0Group();
    UnitRecord& boss = gUnits[0];
    boss.heading = kGamePi;
    boss.worldX = gPlayer.worldX + 4000;
    boss.worldY = gPlayer.worldY + 100;
    boss.alive = 1;
    SpawnUnitType3(boss.worldX, boss.worldY, 0.0, 0, -1);
    for (int i = 1; i < kUnitCount; ++i) {
        UnitRecord& u = gUnits[i];
        if (u.targetClass == 0 || u.hitPoints <= 0 || !IsUnparentedBrond(u)) continue;
        double a = AngleFromMiddleToPlayer();
        u.alive = 1;
        PointBeyondEdge(a, u.worldX, u.worldY);
        u.heading = a;
        SpawnUnitType3(u.worldX, u.worldY, 0.0, 0, -1);
        return;
    }
}
