// Services of the unit subsystem that are not built yet, with minimal safe bodies (a neutral result, no
// crash) so that every caller builds against the real declarations. The work that builds a service moves
// its body out of here.
#include "units/units.h"
#include "services/stand_in_calls.h"

// ---- record housekeeping the stage preparation and ResetUnit rely on ---------------------------------------

// Stands in until the ship parts are built.
void ClearShipParts()
{
    NoteStandInCall("ClearShipParts");
    for (ShipPartRecord& part : gShipParts) {
        part = ShipPartRecord{};
        part.coinCode = 255;
    }
}

// Stands in until the ship parts are built.
void ClearRadarMarkers()
{
    NoteStandInCall("ClearRadarMarkers");
    for (RadarMarker& marker : gRadarMarkers) marker = RadarMarker{0, -1, 0};
    gRadarMarkerCount = 0;
}

// Spawners and routes: stand in until their owners are built.
int32_t gUnitRoutes[kRouteCount][kRoutePoints][2];
void SetUnitRoute(int route, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int x5, int y5) {}
void FollowUnitRoute(int unit) {}
int SpawnUnitType0(double x, double y, double heading, int route) { return -1; }
int SpawnUnitType2(double x, double y, double heading, int targetFlag) { return -1; }
int SpawnUnitType3(double x, double y, double heading, int targetFlag, int route) { return -1; }
int SpawnUnitType4(double x, double y, double heading, int group) { return -1; }
int SpawnUnitType5(double x, double y, double heading, int targetFlag, int route) { return -1; }
int SpawnUnitType3WithRubble(double x, double y, double heading, int targetFlag, int route) { return -1; }
int SpawnUnitType5WithRubble(double x, double y, double heading, int targetFlag, int route) { return -1; }
int SpawnUnitType6(double x, double y, double heading, int targetFlag, int route, int pilotKind) { return -1; }
void SpawnUnitType6Trio(double x, double y, int count, int targetFlag, int route, int pilotKind) {}
int SpawnUnitType7(double x, double y, double heading, int targetFlag) { return -1; }
int SpawnUnitType8(double x, double y, double heading) { return -1; }
int SpawnUnitType9(double x, double y, double heading) { return -1; }
int SpawnUnitType11(double x, double y, double heading) { return -1; }
int SpawnUnitType12(int leader, double x, double y, double heading) { return -1; }
int SpawnUnitType13(double x, double y, double heading, int route, int pilotKind) { return -1; }
int SpawnUnitType14(double x, double y, double heading) { return -1; }
int SpawnUnitType27(double x, double y, double heading) { return -1; }
void SpawnUnitType11Ring(int x, int y, int count, int keepPilotKind, double heading) {}
void SpawnUnitType14Ring(int x, int y, double heading, int count) {}
int SpawnUnitChainType27(int x, int y, int count) { return -1; }
int SpawnChainRing(double x, double y, int count) { return -1; }
void SpawnUnitType3Row(int x, int y, int count, int targetFlag, int route) {}
void SpawnUnitType5Row(int x, int y, int count, int targetFlag, int route) {}
int SpawnUnitType15Or16(int targetFlag, double x, double y, double heading, int pilotKind) { return -1; }
int SpawnUnitType17(double x, double y, double heading) { return -1; }
int SpawnUnitType31(double x, double y, double heading, int targetFlag, int route) { return -1; }
int SpawnUnitType31Variant99(int targetFlag, double x, double y) { return -1; }
int SpawnUnitType51(double x, double y, double heading) { return -1; }
int SpawnUnitType35(double x, double y, double heading) { return -1; }
int SpawnUnitType36(double x, double y, double heading) { return -1; }
int SpawnUnitType37(double x, double y, double heading) { return -1; }
int SpawnUnitType38(double x, double y, double heading)
{
    NoteStandInCall("SpawnUnitType38", x, y, heading);
    return -1;
}
int SpawnUnitType39(double x, double y, double heading)
{
    NoteStandInCall("SpawnUnitType39", x, y, heading);
    return -1;
}
int SpawnUnitType39Delayed(double x, double y, double heading, int delay) { return -1; }
int SpawnUnitType42(int x, int y) { return -1; }
int SpawnUnitType46(double x, double y) { return -1; }
int SpawnUnitType48(int x, int y) { return -1; }
int SpawnDroppedGemOrSword(int kind, double speed, double x, double y, double heading) { return -1; }
int SpawnUnitType40Or41() { return -1; }
void PlaceSleepingDragon(int n) {}

// Capital ships, turrets and ship parts: stand in until their owners are built.
ShipPartRecord gShipParts[kShipPartCount];
RadarMarker gRadarMarkers[kRadarMarkerCount];
uint8_t gRadarMarkerCount;
int SpawnShipType65(double x, double y, double heading) { return -1; }
int SpawnShipType70(int sizeClass, double x, double y, double heading, int targetFlag, int route) { return -1; }
int SpawnShipType71(int hull) { return -1; }
int FindFreeShipPartRun(int count) { return -1; }
int AddFrigateParts(int hull) { return -1; }
int AddProtectorParts(int hull) { return -1; }
void SnapShipPartsToOwners() {}
void UpdateShipParts() { NoteStandInCall("UpdateShipParts"); }
void UpdateShipPartScreenPositions(double cameraX, double cameraY) {}
void DrawShipParts(double cameraX, double cameraY) { NoteStandInCall("DrawShipParts"); }
int HitTestShipParts(double x, double y) { return -1; }
void DestroyShipPart(int part) {}
void AddRadarMarkerImage(int unit) {}
void AddRadarMarkerCircle70(int unit) {}
void AddRadarMarkerCircle400(int unit) {}
void DrawRadarMarkers(double cameraX, double cameraY) { NoteStandInCall("DrawRadarMarkers"); }
void DrawShipUnit(int unit) {}
void LoadShipImages() { NoteStandInCall("LoadShipImages"); }
void UpdateUnitType98(int hull) {}
void UpdateProtectorWreck(int unit) {}
double AimTurret(int turret, int leadFrames, double shotSpeed) { return 0.0; }

// Behaviours: stand in until their owners are built.
void UpdateUnitType2(int unit) {}
void UpdateUnitType3(int unit) {}
void UpdateUnitType5(int unit) {}
void UpdateUnitType6(int unit) {}
void UpdateUnitType7(int unit) {}
void UpdateUnitType8(int unit) {}
void UpdateUnitType9(int unit) {}
void UpdateUnitType14(int unit) {}
void UpdateUnitType15(int unit) {}
void UpdateUnitType16(int unit) {}
void UpdateUnitType17(int unit) {}
void UpdateUnitType20(int unit) {}
void UpdateUnitType21(int unit) {}
void UpdateUnitType22(int unit) {}
void UpdateUnitType27(int unit) {}
void UpdateUnitType29(int unit) {}
void UpdateUnitType31(int unit) {}
void UpdateUnitType33(int unit) {}
void UpdateUnitType34(int unit) {}
void UpdateUnitType45(int unit) {}
void UpdateUnitType46(int unit) {}
void UpdateUnitType48(int unit) {}
void UpdateUnitType51(int unit) {}
void UpdateUnitType64(int unit) {}
void UpdateUnitType65(int unit) {}
void UpdateUnitType70(int unit) {}
void UpdateUnitType71(int unit) {}
void UpdateUnitType80(int unit) {}
void UpdateUnitType86(int unit) {}
void UpdateStage3Rival(int unit) {}
void UpdateStage4Rival(int unit) {}
void UpdateStage5Rival(int unit) {}
void UpdateStage6Rival(int unit) {}
void UpdateStage8Rival(int unit) {}
void UpdateRivalCompanion(int unit) {}
void UpdateOrbitingBlade(int unit, int trail) {}
void UpdateFallingSword(int unit) {}
int SummonUnitType17(double x, double y) { return -1; }
int IsArmEnemyAlive() { return 0; }
void LoadBrondArmImages() { NoteStandInCall("LoadBrondArmImages"); }
int LinkGemLauncher(int launcher) { return 0; }

// Enemy drawing: stand in until their owners are built.
void DrawUnitKind2(int unit) {}
void DrawUnitKind3(int unit) {}
void DrawUnitKind4(int unit, int cycle) { NoteStandInCall("DrawUnitKind4"); }
void DrawUnitKind5(int unit, int cycle) {}
void DrawUnitKind6(int unit) {}
void DrawUnitKind7(int unit) {}
void DrawUnitKind8(int unit) {}
void DrawUnitKind9(int unit) {}
void DrawUnitKind10(int unit) {}
void DrawUnitKind17(int unit) {}
void DrawUnitKind18(int unit) {}
void DrawUnitKind21(int unit) {}
void DrawUnitKind30(int unit) {}
void DrawUnitKind31(int unit) {}
void DrawBigGemImage(int x, int y, double rx, double ry, double rz) {}
void DrawEnemy03Frame(int frame, int x, int y) {}

// Pilot records and rivals: stand in until their owners are built.
int32_t gRivalGuardCount;
void DrawPilotIcon(int icon, int frame, int x, int y, int flag) {}
void DrawPilotPortrait(int kind, int x, int y, double angle, int index, int time) {}
void DrawRecurringRival(int unit) {}
void DrawStage3Rival(int unit) {}
void DrawStage4Rival(int unit) {}
void DrawStage5Rival(int unit) {}
void DrawRivalSprite(int unit, int boosterSet) {}
void DrawStage8Rival(int unit) {}
void LoadRecurringRivalImages() { NoteStandInCall("LoadRecurringRivalImages"); }
void LoadStage3RivalImages() { NoteStandInCall("LoadStage3RivalImages"); }
void LoadStage4RivalImages() { NoteStandInCall("LoadStage4RivalImages"); }
void LoadStage5RivalImages() { NoteStandInCall("LoadStage5RivalImages"); }
void LoadStage6RivalImages() { NoteStandInCall("LoadStage6RivalImages"); }
void SetUpStage3Rival() {}
void SetUpStage4Rivals() {}
void SetUpStage5Rivals() {}
void SetUpStage6Rivals() {}
void SetUpStage8Rivals() {}
int GuardStage5RivalHit(int unit, int source, double angle) { return 0; }
void WarpStrikeStage5Rival(int unit, double x, double y) {}
void StrikeAtUnit(int unit, int other) {}
