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

// The event steps of stage 7: stand in until their owner is built.
void FinishStage7Event() {}

// The script of stage 7: stands in until its owner is built (no units placed, no waves, no hooks).
void PlaceStage7Units() {}
void RunStage7Script(int tick) {}
void OnStage7TargetDestroyed(int unit, int isTarget) {}

