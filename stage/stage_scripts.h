// What only the stage world's script files (and their tests) share: each stage's placement list, wave script
// and target-destroyed hook, and the stage steps the event scene calls.
#pragma once

#include "stage/stage.h"

#include <cstdint>

// The difficulty index the scripts count with: 0 easy .. 3 very hard.
int StageDifficulty();

void PlaceStage1Units();
void RunStage1Script(int tick);
void OnStage1TargetDestroyed(int isTarget, int targetsLeft);
void FinishStage1Event();

void PlaceStage2Units();
void RunStage2Script(int tick);
void OnStage2TargetDestroyed(int unit, int isTarget, int targetsLeft);
void PlaceStage3Units();
void RunStage3Script(int tick);
void OnStage3TargetDestroyed(int targetsLeft);
void PlaceStage4Units();
void RunStage4Script(int tick);
void OnStage4TargetDestroyed();
void PlaceStage5Units();
void RunStage5Script(int tick);
void OnStage5TargetDestroyed(int unit, int isTarget, int targetsLeft);
void PlaceStage6Units();
void RunStage6Script(int tick);
void PlaceStage7Units();
void RunStage7Script(int tick);
void OnStage7TargetDestroyed(int unit, int isTarget);

void PlaceStage8Units();
void PlaceStage8Escorts();
void RunStage8Script(int tick);
