// The stage scripts' shared frame: the set-up of a stage's units (its placement list), the wave script run
// every sixth update, the hook run when the goal is tested after a death, the defence-target rule, the small
// actions the message script calls, and the camera pans and zoom steps of the event scenes. What each stage
// places and sends is in its own file.
#include "stage/stage_scripts.h"

#include "player/player.h"
#include "services/services.h"
#include "story/story.h"
#include "units/units.h"

#include <cmath>

uint8_t gStageCounters[8];

int8_t gEventZoomMode;
CameraPan gCameraPan;
uint8_t gCameraPanFrames;

namespace {

// The placement list, wave script and target-destroyed hook of one stage; null where the stage has none.
struct StageScript {
    void (*place)();
    void (*wave)(int tick);
    void (*onTargetDestroyed)(int unit, int isTarget, int targetsLeft);
};

void OnStage1Hook(int unit, int isTarget, int targetsLeft) { OnStage1TargetDestroyed(isTarget, targetsLeft); }
void OnStage3Hook(int unit, int isTarget, int targetsLeft)
{
    if (isTarget) OnStage3TargetDestroyed(targetsLeft);
}
void OnStage4Hook(int unit, int isTarget, int targetsLeft)
{
    if (isTarget) OnStage4TargetDestroyed();
}
void OnStage7Hook(int unit, int isTarget, int targetsLeft) { OnStage7TargetDestroyed(unit, isTarget); }

// Row k is stage k; row 0 and every number past 8 have no script.
constexpr StageScript kStageScripts[9] = {
    {nullptr, nullptr, nullptr},
    {PlaceStage1Units, RunStage1Script, OnStage1Hook},
    {PlaceStage2Units, RunStage2Script, OnStage2TargetDestroyed},
    {PlaceStage3Units, RunStage3Script, OnStage3Hook},
    {PlaceStage4Units, RunStage4Script, OnStage4Hook},
    {PlaceStage5Units, RunStage5Script, OnStage5TargetDestroyed},
    {PlaceStage6Units, RunStage6Script, nullptr},
    {PlaceStage7Units, RunStage7Script, OnStage7Hook},
    {PlaceStage8Units, RunStage8Script, nullptr},
};

const StageScript* ScriptOfStage(int stage)
{
    if (stage < 1 || stage > 8) return nullptr;
    return &kStageScripts[stage];
}

void StartPan(double x, double y, double factor, int frames)
{
    gCameraPan.x = (gCameraCenterX - x) * factor;
    gCameraPan.y = (gCameraCenterY - y) * factor;
    gCameraPanFrames = uint8_t(frames);
}

} // namespace

int StageDifficulty()
{
    int d = GetDifficultyIndex();
    // an unknown difficulty code has no index; the scripts count with it, so it plays as easy
    return d < 0 ? 0 : d;
}

bool EndOrDefeatRuns() { return gEndSequenceCounter != 0 || gDefeatTimer != 0; }

void SetPilotSide(int unit, int side)
{
    const int pilot = gUnits[unit].pilotIndex;
    if (IsPilotIndex(pilot)) gPilots[pilot].spriteSide = uint8_t(side);
}

void PlaceWestFacingFormation(double x, double y, int members)
{
    const int k = FindFreeUnit(0);
    if (k < 0) return;
    SpawnUnitType11(x, y, kGamePi);
    for (int j = 1; j <= members; ++j)
        SpawnUnitType12(k, x + 100.0 * std::cos(j * 1.047), y + 100.0 * std::sin(j * 1.047), kGamePi);
}

void SetupStage(int stage)
{
    gMagicCircleMeshRate = 1.0;
    ReleaseImages(gBriefingImages, 6);
    SetupIntroCard(stage);
    if (const StageScript* script = ScriptOfStage(stage)) script->place();
    FinishStageUnitSetup();
    gSpawnByClassOnly = 1;
}

void RunStageScript(int stage, int tick)
{
    if (const StageScript* script = ScriptOfStage(stage)) script->wave(tick);
}

void RunStageTargetDestroyedHook(int unit, int isTarget, int targetsLeft)
{
    const StageScript* script = ScriptOfStage(gStageNumber);
    if (script && script->onTargetDestroyed) script->onTargetDestroyed(unit, isTarget, targetsLeft);
}

int HitDefenceTargetAt(double x, double y)
{
    if (gStageGoalType != 1) return 0;
    UnitRecord& target = gUnits[0];
    double dx = target.worldX - x;
    double dy = target.worldY - y;
    if (dx > 10000.0 || dx < -10000.0 || dy > 10000.0 || dy < -10000.0) return 0;
    if (dx * dx + dy * dy > 40000.0) return 0;
    target.hitFlash = 24;
    target.hitPoints = int16_t(target.hitPoints - 50);
    if (target.hitPoints <= 0) {
        gEventRequest = 1;
        gEventId = EventDefenceLost;
    }
    return 1;
}

void TriggerEventScene(int eventId)
{
    // events do not nest: a request from a line of a running scene's dialogue is not taken
    if (gSceneId == SceneEvent) return;
    gEventRequest = 1;
    gEventId = eventId;
}

void SetEventFlag(int index, int value)
{
    if (index < 0 || index >= int(sizeof gEventFlags)) return;
    gEventFlags[index] = uint8_t(value);
}

void IncrementEventFlag(int index)
{
    if (index < 0 || index >= int(sizeof gEventFlags)) return;
    gEventFlags[index] = uint8_t(gEventFlags[index] + 1);
}

void StepEventZoom()
{
    double target;
    bool upward;
    switch (gEventZoomMode) {
    case 1: target = 1.0; upward = true; break;
    case 2: target = 1.25; upward = true; break;
    case -1: target = 1.0; upward = false; break;
    case -2: target = 0.75; upward = false; break;
    default: return;
    }
    gCameraZoom = upward ? gCameraZoom + 0.01 : gCameraZoom - 0.01;
    // landing exactly on the target keeps the mode: the next step passes it and settles
    if (upward ? gCameraZoom > target : gCameraZoom < target) {
        gCameraZoom = target;
        gEventZoomMode = 0;
    }
}

void StartCameraPan(double x, double y) { StartPan(x, y, -0.1, 10); }

void StartSlowCameraPan(double x, double y) { StartPan(x, y, -0.01, 100); }
