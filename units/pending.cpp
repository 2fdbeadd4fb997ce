// Services of the unit subsystem that are not built yet, with minimal safe bodies (a neutral result, no
// crash) so that every caller builds against the real declarations. The work that builds a service moves
// its body out of here.
#include "units/units.h"
#include "services/stand_in_calls.h"

// Summoned RADIUS: stands in until its owner is built.
int SpawnUnitType17(double x, double y, double heading) { return -1; }

// Behaviours: stand in until their owners are built.
void UpdateUnitType17(int unit) {}
void UpdateUnitType20(int unit) {}
void UpdateUnitType21(int unit) {}
void UpdateUnitType29(int unit) {}
void UpdateUnitType31(int unit) {}
void UpdateUnitType33(int unit) {}
void UpdateUnitType34(int unit) {}
void UpdateUnitType45(int unit) {}
void UpdateUnitType46(int unit) {}
void UpdateUnitType48(int unit) {}
void UpdateUnitType51(int unit) {}
void UpdateStage5Rival(int unit) {}
void UpdateStage6Rival(int unit) {}
void UpdateStage8Rival(int unit) {}
void UpdateRivalCompanion(int unit) {}
void UpdateOrbitingBlade(int unit, int trail) {}
void UpdateFallingSword(int unit) {}
int SummonUnitType17(double x, double y) { return -1; }
int IsArmEnemyAlive() { return 0; }
// Stands in until the Brond is built: a body just placed has no remnants hanging from it to clear.
void PrepareBrondArms(int body) {}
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
void SetUpStage5Rivals() {}
void SetUpStage6Rivals() {}
void SetUpStage8Rivals() {}
int GuardStage5RivalHit(int unit, int source, double angle) { return 0; }
void WarpStrikeStage5Rival(int unit, double x, double y) {}
void StrikeAtUnit(int unit, int other) {}
