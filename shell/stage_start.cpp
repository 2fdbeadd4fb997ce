// Stage start: every system reset for the stage in a fixed order, ending with the generator seeded with 1,
// so that a replay of the stage makes the same draws. The difficulty code, its index and score factor, and
// the tuning values the enemy code reads; a few small stage functions.
#include "shell/shell.h"
#include "services/step_trace.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/asset_layouts.h"
#include "stage/stage.h"
#include "story/story.h"
#include "units/units.h"

uint8_t gDifficultyCode = DifficultyNormal;
double gBulletSpeedBonus = 8.6;
double gLifeRegenRate = 1.0;
uint8_t gFastBulletStyle = 2;
int32_t gFireRestFrames;
double gUnitSpeedFactor = 1.0;
int32_t gScrollStripCounter;

namespace {

// The images a run loads once, at its first stage.
void LoadRunImages()
{
    ReplaceImage(gFrameImages[0], "RES\\gra\\bg\\wak01.png");
    ReplaceImage(gFrameImages[1], "RES\\gra\\bg\\wak02.png");
    ReplaceImage(gFrameImages[2], "RES\\gra\\bg\\wak03.png");
    ReplaceImage(gFrameImages[3], "RES\\gra\\bg\\wak04.png");
    ReplaceImage(gFrameFullImage, "RES\\gra\\bg\\wak.png");
    VQ_STEP(LoadMouseCursor);
    VQ_STEP(InitShieldRenderer, gPlayerCharacter);
    ReplaceStrip(gSlashImages, 8, "RES\\gra\\player\\force.png");
    ReplaceStrip(gGearImages, 3, "RES\\gra\\player\\gear_circle02.png");
    VQ_STEP(LoadRedTrailImages);
}

// What the last event scene left: a replay started from the list must begin the stage from the same state
// as the run it recorded, whatever scene ran before it in this process.
void ClearEventLeftovers()
{
    gEventId = 0;
    gEventSavedScene = 0;
    gEventFade = 0;
    for (uint8_t& flag : gEventFlags) flag = 0;
    for (int32_t& counter : gEventCounters) counter = 0;
    gEventZoomMode = 0;
    gCameraPan = CameraPan{};
    gCameraPanFrames = 0;
    gEventSnapshot = EventSnapshot{};
    gEventAnimCycle = 0;
    gEventAvatarScale = 0.0;
    gEventChosenGem = -1;
    gEventModel = EventModel{};
    gEventClickLog = EventClickLog{};
    gEventClicksReplayed = 0;
    gEventClickInjected = 0;
    gEventClickWords = EventClickWords{}; // a scene of the stage before leaves no clicks to record here
    gEventClickReadFrame = 0;
}

} // namespace

void BeginStage(int difficultyCode, int runStartFlag)
{
    const int load = runStartFlag ? 1 : 0;
    gWarpMouseEachFrame = (gMouseConfine && KitIsWindowed()) ? 1 : 0;
    gReplayEndRequest = 0;
    // combat starts with the stage's start sequence; a stage left mid-fight must not hand it on
    gEnemyFireEnabled = 0;
    // nor does a lost stage hand on its failure end, or the run after it would not be the one its replay plays
    gEndSequenceCounter = 0;
    gStageEndKind = 0;

    if (gSceneId == SceneInGame) {
        if (load) VQ_STEP(ResetReplayRecording);
        else VQ_STEP(ClearReplayBuffer);
    }

    // Counted only for a played run: a replay or the demo must not write the score file, and an unknown
    // difficulty has no column to count in.
    const int column = DifficultyTableIndex();
    if (gStageNumber == 1 && gStoryMode && gSceneId == SceneInGame && column >= 0 && gPlayerCharacter < 3) {
        ++gStoryAttempts[gPlayerCharacter][column];
        VQ_STEP(WriteStoryCounters);
    }

    if (load) VQ_STEP(LoadTargetImages);

    VQ_STEP(InitPlayerForStage, load);
    VQ_STEP(LoadWeaponImages, load);
    VQ_STEP(ResetWeapons);
    VQ_STEP(LoadStage, difficultyCode, load);
    if (load) VQ_STEP(SetDifficultyCaption);
    VQ_STEP(LoadHud, load);
    // A run's first stage empties the panels as it loads the faces; a following stage loads none, and the
    // dialogue its tally left showing would go on into a stage whose replay starts here without it.
    if (!load) VQ_STEP(ResetAllMessageSlots);
    VQ_STEP(PrepareStageUnits, gStageNumber, load);
    VQ_STEP(ResetEnemyMissiles, load);
    VQ_STEP(ResetEnemyGunfire);
    if (load) VQ_STEP(LoadEnemyGunfireImages);
    VQ_STEP(ResetEffectsForStage, load, 1);

    gPaused = 0;
    gWingTrailTimer = 0;
    gHudVisible = 1;
    if (load) ReplaceStrip(gCentreMessageImages, 6, "RES\\sys\\center_messe.png");

    gSixFrameTick = 0;
    // The radar's refresh timing decides when its noise draws take random numbers: a run must not inherit
    // it from the previous one, or a replay started from the title would not match its recording.
    gRadarRefreshCountdown = 0;
    // The shield ring grows from nothing at every start, whatever the last run left.
    gShieldBarLength = 0;
    // The coins a clear flies to the player raise the ammunition popups, which step only in survival: a story
    // stage after a clear would start with them up, and its replay without.
    ResetAmmoPopups();
    gCycle12 = 0;
    gBlinkStepA = 0;
    gBlinkStepB = 0;
    gBlinkPhase = 0;
    gInvulnerableTicks = 0;
    gFadeLevel = 0;
    gFlightStepX = 0.0;
    gFlightStepY = 0.0;
    gEventRequest = 0;
    // The pause menu's and the front end's counters: a stage never starts halfway through their animation.
    gMenuAnimFrames = 0;
    gMenuDelayFrames = 0;
    ClearEventLeftovers();

    if (load) LoadRunImages();

    VQ_STEP(ResetPlayerShieldSystem);

    if (load) {
        // A run drops its bonus coins from the lowest level; a story replay's later stage restores its own
        // level below.
        gCoinBonusCounter = 0;
        // The gauge's whole state, pickups included: in story mode InitGaugeForStage(0) leaves it alone.
        gGaugeEventFlag = 0;
        gGaugeValue = gGaugeShown = 10000;
        gGaugeCharge = 0;
        gGaugeChargeShown = 0; // the dial chases the charge: a run left mid-stage would start it elsewhere
        gGaugeChargeFlash = 0;
        gGaugeSkill2Shown = 0;
        VQ_STEP(FreeGaugePickups);
        VQ_STEP(InitGaugeForStage, gStoryMode ? 0 : gStageNumber);
        VQ_STEP(LoadGaugeImages);
    } else {
        // A story stage after a tally keeps the gauge's value, which is what its replay records for it (the
        // clear paid the pickups still flying to it), and starts the rest as the replay's playback does: the
        // pickups left circling at the clear and the dial's lag would go on into a stage whose playback starts
        // without them.
        gGaugeEventFlag = 0;
        gGaugeShown = gGaugeValue;
        gGaugeCharge = 0;
        gGaugeChargeShown = 0;
        gGaugeChargeFlash = 0;
        gGaugeSkill2Shown = 0;
        FreeGaugePickups();
    }
    VQ_STEP(ResetGaugePerks, gGaugeValue);

    // Every stage starts the generator afresh, after everything that loads.
    VQ_STEP(KitSeedRandom, 1);
    // The C generator back to its never-seeded start too: coins and shards take their angles from it, and a
    // replay of this stage must see them fall as they fell when it was recorded, whatever was played before.
    KitSetCRandState(1);

    if (gSceneId != SceneInGame && gStoryMode && gStageNumber > 1) VQ_STEP(RestoreStageSnapshot, gStageNumber);
}

double GetDifficultyScoreMultiplier()
{
    switch (gDifficultyCode) {
    case DifficultyEasy: return 0.1;
    case DifficultyNormal: return 1.0;
    case DifficultyHard: return 2.0;
    case DifficultyVeryHard: return 2.0;
    default: return 0.0;
    }
}

int DifficultyTableIndex()
{
    int index = GetDifficultyIndex();
    return index >= 0 && index <= 3 ? index : -1;
}

void ApplyDifficultyTuning(int tuningCode)
{
    switch (tuningCode + 3) {
    case DifficultyVeryHard:
        gBulletSpeedBonus += 6.0;
        gLifeRegenRate = 0.25;
        gFastBulletStyle = 3;
        gFireRestFrames = 0;
        gStageCounters[5] = 0;
        gUnitSpeedFactor = 1.0;
        break;
    case DifficultyHard:
        gBulletSpeedBonus += 6.0;
        gLifeRegenRate = 0.5;
        gFastBulletStyle = 4;
        gFireRestFrames = 0;
        gStageCounters[5] = 0;
        gUnitSpeedFactor = 1.0;
        break;
    case DifficultyNormal:
        gLifeRegenRate = 0.75;
        gFastBulletStyle = 8;
        gFireRestFrames = 60;
        gStageCounters[5] = 4;
        gUnitSpeedFactor = 0.9;
        break;
    case DifficultyEasy:
        gBulletSpeedBonus -= 0.5;
        gFastBulletStyle = 2;
        gFireRestFrames = 120;
        gStageCounters[5] = 10;
        gUnitSpeedFactor = 0.8;
        break;
    default: break;
    }
}

void SetDifficultyTuningForCode(int difficultyCode)
{
    gBulletSpeedBonus = 8.6;
    gLifeRegenRate = 1.0;
    gFastBulletStyle = 2;
    if (unsigned(difficultyCode - 3) <= 114u) ApplyDifficultyTuning(difficultyCode - 3);
}

void SetStageGoalTypeByStage()
{
    switch (gStageNumber) {
    case 4: gStageGoalType = 7; break;
    case 5: gStageGoalType = 6; break;
    case 6: gStageGoalType = 0; break;
    case 7: gStageGoalType = 8; break;
    default: break;
    }
}

int IsOutsideStageBounds(double x, double y)
{
    if (x < -2000.0 || y < -2000.0) return 1;
    const StageInfo& info = CurrentStageInfo();
    if (x > info.mapWidth || y > info.mapHeight) return 1;
    if (gStageNumber >= 6 && PointDistance(gPlayer.worldX, gPlayer.worldY, x, y) > 1000.0) return 1;
    return 0;
}

void InitScrollingStageBackground()
{
    ResetAllProps();
    gFarBgImage = gSkyBgImage;
    gBgScrollMode = 2;
    ClearEffectSlot(kEffectSlotBanner);
    gEffectSlots[kEffectSlotBanner].effectType = EffectTypeVerticalScroll;
    gFarBgScrollX = 0.0;
    gFarBgScrollY = -1600.0;
}

void DrawWrappingBackgroundStrip()
{
    int a = -(gScrollStripCounter % 800);
    KitDrawImage(a + 800, 0, gSkyBgImage, 1);
    KitDrawImage(a, 0, gSkyBgImage, 1);
}

void IncrementScriptCounter(int index)
{
    if (index < 0 || index >= 8) return;
    ++gStageCounters[index];
}
