// Services of the stage world that are not built yet, with minimal safe bodies (a neutral result, no crash)
// so that every caller builds against the real declarations. The work that builds a service moves its body
// out of here.
#include "stage/stage.h"
#include "stage/stage_scripts.h"
#include "services/stand_in_calls.h"

#include "player/player.h"
#include "services/services.h"
#include "units/units.h"

// Stage scripts: stand in until their owners are built.
int32_t gSwordEventFrames;

// The event steps of stage 5 and the player's reset: stand in until their owners are built. The set-ups
// place the actors where the event's choreography expects them.
void ResetPlayerForEvent() {}
void SetUpStage5Event()
{
    gPlayer.facing = 0.0;
    gUnits[3].worldX = gPlayer.worldX + 400.0;
    gUnits[3].worldY = gPlayer.worldY - 60.0;
}
void FinishStage5Event() {}
void SetUpStage5ScriptedEvent()
{
    UnitRecord& r3 = gUnits[3];
    gUnits[1].worldX = r3.worldX + 400.0;
    gUnits[1].worldY = r3.worldY - 800.0;
    r3.alive = 1;
    r3.speed = 0.5;
    r3.heading = 2.7;
}
void FinishStage5ScriptedEvent() {}
void SetUpStage5LowLifeEvent()
{
    gUnits[1].worldX = 18000.0;
    gUnits[1].worldY = 2000.0;
    gUnits[1].heading = 1.8;
    gUnits[3].alive = 0;
}
void FinishStage5LowLifeEvent() {}
void SetUpStage5TargetDownEvent()
{
    for (int i = 0; i < kUnitCount; ++i)
        if (i != 1) ResetUnit(i);
    gUnits[1].hitPoints = 1;
}

// The script of stage 5: stands in until their owners are built (no units placed, no waves, no hooks).
void PlaceStage5Units() {}
void RunStage5Script(int tick) {}
void OnStage5TargetDestroyed(int unit, int isTarget, int targetsLeft) {}

