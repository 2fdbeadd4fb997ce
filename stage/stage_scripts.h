// What only the stage world's script files (and their tests) share: each stage's placement list, wave script
// and target-destroyed hook, and the stage steps the event scene calls.
#pragma once

#include "stage/stage.h"

#include <cstdint>

// The difficulty index the scripts count with: 0 easy .. 3 very hard.
int StageDifficulty();
// Whether the failure end sequence or the player's defeat is under way.
bool EndOrDefeatRuns();
// Turns the pilot of record `unit` to sprite side `side`; a record without a pilot is left alone.
void SetPilotSide(int unit, int side);
// A leader at (x, y) and `members` members on its ring of six (100 px, 1.047 rad apart), all facing west;
// nothing when no class-0 record is free, since the members name the leader's record.
void PlaceWestFacingFormation(double x, double y, int members);

void PlaceStage1Units();
void RunStage1Script(int tick);
void OnStage1TargetDestroyed(int isTarget, int targetsLeft);
void FinishStage1Event();

void PlaceStage2Units();
void RunStage2Script(int tick);
void OnStage2TargetDestroyed(int unit, int isTarget, int targetsLeft);
void SetUpStage2Event();
void StepGuideMarker();
void DrawGuideMarker(int frame, double originX, double originY);
void FinishStage2Event();

void PlaceStage3Units();
void RunStage3Script(int tick);
void OnStage3TargetDestroyed(int targetsLeft);
// Records alive with hit points above 0 and of type 27.
int CountLiveType27();
void PushPlayerInEvent3(int c, double angle);
void FinishStage3Event();
void PlaceStage3DarkZones();

void PlaceStage4Units();
void RunStage4Script(int tick);
void OnStage4TargetDestroyed();
// Two launchers `spacing` either side of (x, y) with a gem-holding wisp (two with `single` 0); the second
// launcher's record when single, else -1.
int PlaceGemLauncherPair(int x, int y, int spacing, int single);
// The launcher without parent farthest from the player, or -1.
int FindFarthestFreeLauncher();
void SetUpStage4Event();
void FinishStage4Event();
void SetUpStage4SecondEvent();

void PlaceStage5Units();
void RunStage5Script(int tick);
void OnStage5TargetDestroyed(int unit, int isTarget, int targetsLeft);
void PlaceStage6Units();
void RunStage6Script(int tick);
// Each frame of the finale event's draw: the actor in record 123, the camera and the black veil.
void StepStage6Finale();
void PlaceStage7Units();
void RunStage7Script(int tick);
void OnStage7TargetDestroyed(int unit, int isTarget);
// The meteor's calls into the stage 7 script: a fan of seven scrolls aimed from the player through (x, y) (none on
// easy); a burst of four shards, with a drop pod toward the player first when withCore; a piece's break.
void SpawnScrollFan(double x, double y);
void SpawnMeteorBurst(int withCore, double x, double y);
void AdvanceStage7MeteorPhase(int unit);

void PlaceStage8Units();
void PlaceStage8Escorts();
void RunStage8Script(int tick);

// The stages' steps of the event scenes (set-ups and ends) not declared with their stage above.
void ResetPlayerForEvent();
// Records 0 and 1 awake, the rival set out of the goal, every record from 4 up free.
void FreeRecordsFrom4();
void SetUpStage5Event();
void FinishStage5Event();
void SetUpStage5ScriptedEvent();
void FinishStage5ScriptedEvent();
void SetUpStage5LowLifeEvent();
void FinishStage5LowLifeEvent();
void SetUpStage5TargetDownEvent();
void FinishStage7Event();
