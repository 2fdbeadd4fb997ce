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
void UpdateUnitType22(int unit) {}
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
