// Services of the stage world that are not built yet, with minimal safe bodies (a neutral result, no crash)
// so that every caller builds against the real declarations. The work that builds a service moves its body
// out of here.
#include "stage/stage.h"
#include "stage/stage_scripts.h"
#include "services/stand_in_calls.h"

#include "player/player.h"
#include "services/services.h"
#include "units/units.h"

// Model units: chests, walls, meteors, item units, the flying Brond: stand in until their owners are built.
void DrawMeteorUnit(int unit) {}
void MarkUnitVisibleByGroup(int unit) {}
void UpdateUnitType40(int unit) {}
void UpdateUnitType41(int unit) {}

// Stage scripts: stand in until their owners are built.
int32_t gStage7Clock;
int32_t gSwordEventFrames;

// Event scene: stand in until their owners are built.
uint8_t gEventRequest;
int32_t gEventId;
int32_t gEventSavedScene;
int8_t gEventFade;
uint8_t gEventFlags[5];
int32_t gEventCounters[6];
void RaiseEventCloseCounter() {}

// The scripts of stages 5 and 7: stand in until their owners are built (no units placed, no waves, no hooks).
void PlaceStage5Units() {}
void RunStage5Script(int tick) {}
void OnStage5TargetDestroyed(int unit, int isTarget, int targetsLeft) {}
void PlaceStage7Units() {}
void RunStage7Script(int tick) {}
void OnStage7TargetDestroyed(int unit, int isTarget) {}

