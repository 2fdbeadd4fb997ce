// Services of the stage world that are not built yet, with minimal safe bodies (a neutral result, no crash)
// so that every caller builds against the real declarations. The work that builds a service moves its body
// out of here.
#include "stage/stage.h"
#include "stage/stage_scripts.h"
#include "services/stand_in_calls.h"

#include "player/player.h"
#include "services/services.h"
#include "units/units.h"

// Stands in until the gauge is built.
void FreeGaugePickups()
{
    for (GaugePickup& pickup : gGaugePickups) pickup = GaugePickup{-1, 0, 0, 0, 0.0, 0.0, 0.0};
    gGaugePickupNext = 0;
}

// Stands in until the gauge is built: the value rule without the animation flags.
void SetGaugeValue(int value)
{
    if (value < 0) value = 10000;
    if (value > 65535) value = 65535;
    gGaugeValue = gGaugeShown = value;
    gGaugeCharge = 0;
    gGaugeEventFlag = 0;
    gGaugeSkill2Shown = 0;
    FreeGaugePickups();
}

// Stands in until the gauge is built.
void InitGaugeForStage(int level)
{
    NoteStandInCall("InitGaugeForStage");
    if (level < 1) return;
    SetGaugeValue(level * 10000);
    if (level > 7) SetGaugeValue(10000);
}

// Model units: chests, walls, meteors, item units, the flying Brond: stand in until their owners are built.
void DrawMeteorUnit(int unit) {}
void DrawUnitKind32(int unit) {}
void MarkUnitVisibleByGroup(int unit) {}
void UpdateUnitType35(int unit) {}
void UpdateUnitType36(int unit) {}
void UpdateUnitType37(int unit) {}
void UpdateUnitType38(int unit) {}
void UpdateUnitType39(int unit) {}
void UpdateUnitType40(int unit) {}
void UpdateUnitType41(int unit) {}
void UpdateUnitType81(int unit) {}
void SpawnFlyingBrond() {}

// Stage scripts: stand in until their owners are built.
int32_t gStage7Clock;
int32_t gSwordEventFrames;
void AdvanceStage4Marker() {}
void PostStage2Dialogue360Once() {}
void MoveCinematicMarkers() {}
void BringUnit0BesidePlayer() {}
void BurstSoulFiresOnHulls() {}

// Event scene: stand in until their owners are built.
uint8_t gEventRequest;
int32_t gEventId;
int32_t gEventSavedScene;
int8_t gEventFade;
uint8_t gEventFlags[5];
int32_t gEventCounters[6];
void RaiseEventCloseCounter() {}

// Contamination gauge: stand in until their owners are built.
int32_t gGaugeValue;
int32_t gGaugeShown;
int32_t gGaugeCharge;
int32_t gGaugeEventFlag;
uint8_t gGaugeBonus;
uint8_t gGaugePerks[32];
uint8_t gGaugeSkill2Shown;
GaugePickup gGaugePickups[kGaugePickupCount];
uint8_t gGaugePickupNext;
// Stands in until the gauge is built: the points added, held at 0 below (the flare skill spends only what the
// value holds).
void AddGaugePoints(int points)
{
    gGaugeValue = gGaugeValue + points < 0 ? 0 : gGaugeValue + points;
}
void AnnounceGaugeSkill2() {}
void AddGaugeChargeForHit(int hitType, int full, int hold, double angle) {}
int TakeGaugeChargeAsPickupKind() { return 0; }
void SpawnGaugePickup(int kind, double angle) {}
void AddGaugePopup(int x, int y) {}
void ConvertGaugeChargeAtClear(int secondsLeft) {}
void DrawGaugeWidget(int x, int y) {}
void UpdateGaugeDisplay() { NoteStandInCall("UpdateGaugeDisplay"); }
void ResetGaugePerks(int gaugeValue) { NoteStandInCall("ResetGaugePerks"); }
void EnterGaugeHighMode() {}
void LeaveGaugeHighMode() {}
void LoadGaugeImages() { NoteStandInCall("LoadGaugeImages"); }

// The scripts of stages 2 to 7: stand in until their owners are built (no units placed, no waves, no hooks).
void PlaceStage2Units() {}
void RunStage2Script(int tick) {}
void OnStage2TargetDestroyed(int unit, int isTarget, int targetsLeft) {}
void PlaceStage3Units() {}
void RunStage3Script(int tick) {}
void OnStage3TargetDestroyed(int targetsLeft) {}
void PlaceStage4Units() {}
void RunStage4Script(int tick) {}
void OnStage4TargetDestroyed() {}
void PlaceStage5Units() {}
void RunStage5Script(int tick) {}
void OnStage5TargetDestroyed(int unit, int isTarget, int targetsLeft) {}
void PlaceStage6Units() {}
void RunStage6Script(int tick) {}
void PlaceStage7Units() {}
void RunStage7Script(int tick) {}
void OnStage7TargetDestroyed(int unit, int isTarget) {}

// Gauge popups and pickups of a frame: stand in until the gauge is built (nothing to step or draw).
void UpdateGaugePopups() { NoteStandInCall("UpdateGaugePopups"); }
void ResetGaugePopups() {}
void UpdateGaugePickups() { NoteStandInCall("UpdateGaugePickups"); }
void DrawGaugePickups(double viewX, double viewY) { NoteStandInCall("DrawGaugePickups"); }
