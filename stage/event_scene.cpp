// The event scene: the frame of scene 21 from the request until both dialogue panels have closed and the
// closing fade has run. It saves the view, sets the event up, opens its dialogue on the 71st frame, runs
// the event's own update and draw layers, and on the last frame restores the view and the scene it
// interrupted and applies the event's after-action.
#include "stage/stage_local.h"
#include "stage/stage_scripts.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/services.h"
#include "story/story.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>

uint8_t gEventRequest;
int32_t gEventId;
int32_t gEventSavedScene;
int8_t gEventFade;
uint8_t gEventFlags[5];
int32_t gEventCounters[6];
EventSnapshot gEventSnapshot;
uint8_t gEventAnimCycle;
double gEventAvatarScale;
int32_t& gEventFrames = gEventCounters[5];
int32_t& gEventRunningId = gEventCounters[4];
int32_t gEventChosenGem = -1;
EventModel gEventModel;
EventClickLog gEventClickLog;
uint8_t gEventClicksReplayed;
uint8_t gEventClickInjected;
EventClickWords gEventClickWords;
int32_t gEventClickReadFrame;

namespace {

constexpr int8_t kEventFadeEntry = -120;
constexpr int8_t kEventFadeDialogue = -50;
constexpr int8_t kEventFadeClosing = 40;
constexpr int8_t kEventFadeEnd = 120;

double OriginX() { return gCameraCenterX - 400.0; }
double OriginY() { return gCameraCenterY - 300.0; }

void ResetUnitsOfType(int type)
{
    for (int i = 0; i < kUnitCount; ++i)
        if (gUnits[i].behaviourType == type) ResetUnit(i);
}

// The stage 5 events' shared ending.
void FinishStage5Common()
{
    ResetPlayerVitals();
    ResetEnemyMissiles(0);
    ResetEnemyGunfire();
    ResetEffectsForStage(0, 1);
    StartStageTimer(120);
    gStageTimerRunning = 1;
}

void SetPilotCountdown(int unit, int value)
{
    const int pilot = gUnits[unit].pilotIndex;
    if (IsPilotIndex(pilot)) gPilots[pilot].countdown = uint8_t(value);
}

void StartEventPanToward(double x, double y) { StartCameraPan(x, y); }

// The view and the player as the scene's first frame finds them.
void SaveEventView()
{
    gEventSnapshot.pushFrames = gPlayerKnockback.frames;
    gPlayerKnockback.frames = 0;
    gEventSnapshot.centreX = gCameraCenterX;
    gEventSnapshot.centreY = gCameraCenterY;
    gEventSnapshot.farScrollX = gFarBgScrollX;
    gEventSnapshot.farScrollY = gFarBgScrollY;
    gEventSnapshot.zoom = gCameraZoom;
    gFlightSpeed = 0.0;
    gCameraZoom = 1.0;
}

void ClearEventState()
{
    gEventAnimCycle = 0;
    gBgmFadeCounter = 100;
    for (int i = 0; i < 4; ++i) gEventCounters[i] = 0;
    for (uint8_t& flag : gEventFlags) flag = 0;
    gEventZoomMode = 0;
    gEventFrames = 0;
    gEventAvatarScale = 0.0;
    gEventChosenGem = -1;
    gEventClickInjected = 0;
    KitSetSoundVolume(0, gSeMAlart);
    ClearEffectSlotsOfType2();
    CreditGaugePickupsNow();
    // a roll the last scene left unfinished does not go on in this one
    gEventRollCounter = 0;
}

void StepEventMusicFade()
{
    const int n = gBgmFadeCounter - 1;
    if (n < 0 || n > 98) return;
    gBgmFadeCounter = uint8_t(n);
    SetBgmFadeVolume(n);
}

// The stage timers' six-frame tick runs on in the scene (the blinks keep their pace).
void StepEventTick()
{
    if (gSixFrameTick == 0) {
        gBlinkStepA = uint8_t(gBlinkStepA >= 2 ? 0 : gBlinkStepA + 1);
        gSixFrameTick = 5;
    } else {
        --gSixFrameTick;
    }
}

void DrawEventVeil()
{
    int a = 0;
    if (gEventFade > 70) a = int((gEventFade - 70) * 12.5);
    if (gEventFade < -60) a = int((gEventFade + 60) * -12.5);
    if (a == 0) return;
    // the kit saturates the parameter: the ends of the timeline (737 on the first frame) draw full black
    KitSetDrawBlendMode(BlendModeAlpha, a);
    KitDrawBox(0, 0, 800, 600, 0x000000, 1);
    KitSetDrawBlendMode(BlendModeNone, 0);
}

void DrawAvatar(double scale, int flag, double ox, double oy)
{
    DrawPlayerAvatarEvent(gEventAnimCycle / 4, flag, ox, oy, scale);
}

int ScreenOf(double world, double origin) { return TruncToInt(world - origin); }

void DrawEventCase(int id)
{
    const double ox = OriginX();
    const double oy = OriginY();
    const int c0 = gEventCounters[0];
    const int cycle = gEventAnimCycle;
    const UnitRecord& r0 = gUnits[0];
    const UnitRecord& r1 = gUnits[1];
    switch (id) {
    case EventStage1Boss: {
        DrawUnits(c0, ox, oy);
        // 30 px ahead of the boss: back along its second angle
        const double x = r0.worldX - 30.0 * std::cos(r0.steerTargetX);
        const double y = r0.worldY - 30.0 * std::sin(r0.steerTargetX);
        DrawEnemy03Frame(c0, ScreenOf(x, ox), ScreenOf(y, oy));
        break;
    }
    case EventStage2:
        DrawUnits(cycle, ox, oy);
        DrawGuideMarker(cycle / 4, ox, oy);
        DrawEnemyMissiles();
        DrawEffects(ox, oy);
        if (gEventFlags[1] == 0) DrawUnitSenseMarks(gEventFlags[2]);
        break;
    case EventStage3:
        DrawBulletsAndEventObject(ox, oy);
        DrawEnemyGunfire(ox, oy);
        DrawEffects(ox, oy);
        DrawUnits(cycle, ox, oy);
        DrawAvatar(0.0, gEventFlags[1], ox, oy);
        DrawPlayerShields(ox, oy);
        DrawEquipmentModelAura(0, 0);
        break;
    case EventStage4:
        DrawFogZoneClouds(ox, oy);
        DrawUnits(cycle, ox, oy);
        DrawAvatar(0.0, gEventFlags[4], ox, oy);
        break;
    case EventStage5:
        DrawUnits(0, ox, oy);
        DrawAvatar(r0.heading, 0, ox, oy);
        DrawPlayerShields(ox, oy);
        DrawPlayerSpecialMove(ox, oy);
        DrawEffects(ox, oy);
        break;
    case EventStage6Finale:
        if (gUnits[123].variant == 1) DrawWrappingBackgroundStrip();
        DrawEventDarkening(ox, oy);
        DrawUnits(cycle, ox, oy);
        DrawAvatar(0.0, gEventFlags[4], ox, oy);
        DrawMeteorActorModel(ox, oy);
        StepStage6Finale();
        DrawEffects(ox, oy);
        DrawShieldSparkles(r1.worldX - ox, r1.worldY - oy);
        DrawScreenFlash();
        break;
    case EventStage2Rescue:
    case EventDefenceLost:
        DrawUnits(cycle, ox, oy);
        DrawEffects(ox, oy);
        break;
    case EventStage4Second:
        DrawEventDarkening(ox, oy);
        DrawUnits(cycle, ox, oy);
        DrawAvatar(0.0, gEventFlags[4], ox, oy);
        DrawEffects(ox, oy);
        DrawShieldSparkles(r1.worldX - ox, r1.worldY - oy);
        DrawScreenFlash();
        break;
    case EventStage5Scripted:
        DrawUnits(cycle, ox, oy);
        DrawPlayerShields(ox, oy);
        DrawEffects(ox, oy);
        DrawAvatar(r1.typeDouble, gEventFlags[4], ox, oy);
        break;
    case EventStage5LowLife:
        DrawUnits(cycle, ox, oy);
        DrawPlayerShields(ox, oy);
        DrawEffects(ox, oy);
        break;
    case EventStage5TargetDown:
        DrawEffectsBackLayer(ox, oy);
        DrawUnits(cycle, ox, oy);
        DrawEffects(ox, oy);
        DrawAvatar(gUnits[3].turnRate, gEventFlags[4], ox, oy);
        DrawPlayerMissileSprites(ox, oy);
        break;
    case EventStage7:
        DrawEventModel(ox, oy);
        DrawHeldItemAndThrown(ox, oy);
        DrawAvatar(gEventAvatarScale, gEventFlags[4], ox, oy);
        DrawPlayerShields(ox, oy);
        DrawEffects(ox, oy);
        DrawPlayerSpecialMove(ox, oy);
        DrawPlayerMissileSprites(ox, oy);
        if (gEventFlags[3] > 0 && cycle % 2 == 0)
            DrawPilotIcon(gEventCounters[3], cycle / 4, ScreenOf(gShields[0].worldX + 94.0, ox),
                          ScreenOf(gShields[0].worldY - 20.0, oy), 0);
        DrawSoulFires(ox, oy);
        break;
    default: break;
    }
}

void RunAfterAction(int id)
{
    switch (id) {
    case EventStage1Boss:
        gStageCounters[1] = uint8_t(gStageCounters[1] + 1);
        FinishStage1Event();
        break;
    case EventStage2:
        ResetEnemyMissiles(0);
        ResetEnemyGunfire();
        ResetEffectsForStage(0, 0);
        FinishStage2Event();
        AdvanceBgmQueue();
        PostMessageGroup220();
        PlaceSoulFireFormation();
        gSoulFireFade = 120;
        break;
    case EventStage3:
        ResetEnemyMissiles(0);
        ResetEnemyGunfire();
        ResetEffectsForStage(0, 0);
        ResetPlayerShieldSystem();
        LoadBoostGauge(0);
        FinishStage3Event();
        gEnemyFireEnabled = 1;
        break;
    case EventStage4:
        FinishStage4Event();
        SetStageGoalTypeByStage();
        ResetEnemyMissiles(0);
        ResetEnemyGunfire();
        ResetWeapons();
        gStageCounters[4] = 88;
        break;
    case EventStage5:
        FinishStage5Event();
        ResetEnemyGunfire();
        gPlayerKnockback.frames = 0;
        gPlayerKnockback.stepX = 0.0;
        gPlayerKnockback.stepY = 0.0;
        gCameraZoom = 1.0;
        StartStageTimer(120);
        gStageTimerRunning = 1;
        SetStageGoalTypeByStage();
        break;
    case EventStage6Finale:
        EndBigEffect();
        ResetEnemyMissiles(0);
        ResetEnemyGunfire();
        ResetEffectsForStage(0, 1);
        PlacePlayerAt(8000.0, 11000.0);
        gUnits[0].alive = 1;
        gUnits[1].alive = 1;
        gUnits[1].worldX = gPlayer.worldX + 300.0;
        gUnits[1].worldY = gPlayer.worldY;
        SetStageGoalTypeByStage();
        PostMessageGroup2200();
        break;
    case EventStage2Rescue:
        if (gStageCounters[4] != 0 && GetDifficultyIndex() > 0)
            DropCoins(12, 1, kCoinDropBonusSpray, 24, gPlayer.worldX, gPlayer.worldY + 360.0);
        ResetUnit(0);
        ResetUnit(1);
        for (int i = 0; i < kUnitCount; ++i) {
            const int type = gUnits[i].behaviourType;
            if (type == UnitTypeWand || type == UnitTypeScroll) ResetUnit(i);
        }
        ClearDashMarks();
        if (gStageTargetsLeft != 0) --gStageTargetsLeft;
        ResetEnemyMissiles(0);
        ResetEnemyGunfire();
        BurstSoulFiresOnHulls();
        CheckStageGoal(1, -1);
        break;
    case EventStage4Second:
        ResetUnit(0);
        ResetUnit(1);
        ResetEffectsForStage(0, 0);
        ResetEnemyMissiles(0);
        ResetEnemyGunfire();
        ResetWeapons();
        KitStopSound(gBgmCurrent);
        gStageCounters[4] = 99;
        ResetAndCheckStageGoal();
        break;
    case EventStage5Scripted:
        FinishStage5ScriptedEvent();
        FinishStage5Common();
        break;
    case EventStage5LowLife:
        FinishStage5LowLifeEvent();
        FinishStage5Common();
        break;
    case EventStage5TargetDown: {
        ResetEffectsForStage(0, 1);
        ResetPlayerVitals();
        ResetEnemyMissiles(0);
        ResetEnemyGunfire();
        AddScore(4000000);
        UnitRecord& r1 = gUnits[1];
        r1.heading = AngleToPoint(r1.worldX, r1.worldY, gPlayer.worldX, gPlayer.worldY);
        DropCoins(24, 1, kCoinDropBonusSpray, 24, gPlayer.worldX + 400.0 * std::cos(r1.heading),
                  gPlayer.worldY + 400.0 * std::sin(r1.heading));
        for (int i = 0; i < kUnitCount; ++i) ResetUnit(i);
        gEnemyFireEnabled = 1;
        gStageGoalType = 0;
        gStageTargetsLeft = 0;
        CheckStageGoal(0, -1);
        break;
    }
    case EventStage7: {
        ResetEnemyMissiles(0);
        ResetEnemyGunfire();
        ResetEffectsForStage(0, 1);
        gStageGoalType = 9;
        FinishStage7Event();
        // the record the stage 7 script keeps in counter 4 is a unit index: one past the table has no point
        const UnitRecord* r = UnitAt(gStageCounters[4]);
        if (r) PlacePlayerAt(r->worldX - 6000.0, r->worldY - 4000.0);
        break;
    }
    case EventDefenceLost:
        ResetEnemyMissiles(0);
        ResetEnemyGunfire();
        ResetEffectsForStage(0, 1);
        StartStageEndFromEvent();
        break;
    default: break;
    }
}

// Back to the interrupted frame: the view, the scene, the player's point under the restored camera.
void EndEventScene(int id)
{
    gCameraCenterX = gEventSnapshot.centreX;
    gCameraCenterY = gEventSnapshot.centreY;
    gFarBgScrollX = gEventSnapshot.farScrollX;
    gFarBgScrollY = gEventSnapshot.farScrollY;
    gPlayerKnockback.frames = uint8_t(gEventSnapshot.pushFrames);
    gCameraZoom = gEventSnapshot.zoom;
    gEventRequest = 0;
    gSceneId = uint8_t(gEventSavedScene);

    UpdateVisibleProps(OriginX(), OriginY());
    ApplySoundEffectVolume(gSeVolume);
    for (int i = 0; i < gRadarMarkerCount && i < kRadarMarkerCount; ++i) {
        const RadarMarker& marker = gRadarMarkers[i];
        if (marker.markerKind >= 2) {
            if (UnitRecord* u = UnitAt(marker.unit)) u->onScreen = 0;
        }
    }
    gWorldCursorX = gPlayer.worldX;
    gWorldCursorY = gPlayer.worldY;
    gReticleX = 400;
    gReticleY = 300;
    gCameraFollowUnit = -1;
    gTrackedFrames = 0;
    gSixFrameTick = 0;
    gBlinkStepA = 0;
    // The missile power comes back full: nothing of an overdrawn or refused state stays with it.
    gMissilePowerEmpty = 0;
    gMissilePowerDelay = 0;
    gPowerFlash = 0;
    gMissilePower = 42.0;
    gPlayer.worldX = gPlayer.screenX + gCameraCenterX - 400.0;
    gPlayer.worldY = gPlayer.screenY + gCameraCenterY - 300.0;
    gShields[0].anchorX = gPlayer.worldX;
    gShields[0].anchorY = gPlayer.worldY;
    gShields[0].anchorAngle = gPlayer.facing;

    gEventClicksReplayed = 0;
    // handed to the recorder, one word per following in-game frame (before the after-action, which may ask
    // for the next scene at once)
    if (!IsPlaybackRunning()) QueueEventClickRecord(gEventClickLog);
    RunAfterAction(id);
    UpdateShipPartScreenPositions(OriginX(), OriginY());
    UpdateUnitScreenPositions(OriginX(), OriginY());
    FinishDeathsPutOffForEvent();
}

// The words the frames after the entry carry: the click count, then the clicks. The record starts at the entry
// frame, or later when the scene before it ended so shortly before that its words were still being written.
// True when the stream holds the scene's record, a count of 0 included (the player let every line run out). A
// missing record, or a count that does not fit the log (the recorder had no room for this scene's clicks, or a
// damaged or foreign stream), is read as no clicks, and the scene keeps the playback clock.
bool ReadEventClicksFromReplay()
{
    gEventClickLog.count = 0;
    const int first = std::max<int>(gStageFrame, gEventClickReadFrame);
    const int count = ReplayExtraWordAt(first);
    if (count < 0) return false;
    if (count > kEventClickLogCapacity) {
        gEventClickReadFrame = first + 1; // a record of its count alone: the next scene's follows it
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const int frame = ReplayExtraWordAt(first + 1 + i);
        if (frame < 0) return false;
        gEventClickLog.frames[i] = frame;
    }
    gEventClickLog.count = count;
    gEventClickReadFrame = first + 1 + count;
    return true;
}

// Played back, the recorded clicks are put back on their scene frames so the dialogue (and every flag it
// raises) keeps the recorded pace.
void ReplayEventClick()
{
    if (!IsPlaybackRunning() || !gEventClicksReplayed) return;
    gPressMouseLeft = EventClickLogHas(gEventClickLog, gEventFrames) ? 1 : 0;
}

// Whether the event's own update read the press this frame: after 600 frames event 81 clicks for a player who
// has not.
bool EventUpdateReadsThePress(int id)
{
    return id == EventDefenceLost && gEventCounters[0] > 600;
}

// A recorded scene keeps only the presses that took effect: one the dialogue spent (a skip), or one the
// event's update read. Any other press would replay as nothing at all, and a fast clicker's would fill the log
// and leave the lines after it waiting in the playback.
void LogEventClick(int id, bool pressed, bool spent)
{
    if (IsPlaybackRunning()) return;
    const bool tookEffect = (pressed && (spent || EventUpdateReadsThePress(id))) || gSkipKeyUsed;
    if (tookEffect) AddEventClick(gEventClickLog, gEventFrames);
}

} // namespace

void SetupEventScene(int eventId)
{
    switch (eventId) {
    case EventStage1Boss: {
        UnitRecord& r0 = gUnits[0];
        r0.worldX = 11500.0;
        r0.worldY = 3000.0;
        for (UnitRecord& u : gUnits) u.onScreen = 0;
        StartEventPanToward(r0.worldX - 400.0, r0.worldY - 400.0);
        break;
    }
    case EventStage2:
        SetUpStage2Event();
        ResetEffectsForStage(0, 0);
        ResetEnemyMissiles(0);
        ResetEnemyGunfire();
        ResetMarkerSlots();
        StartEventPanToward(9500.0, 8800.0);
        break;
    case EventStage3: {
        ResetEffectsForStage(0, 0);
        ResetEnemyMissiles(0);
        ResetEnemyGunfire();
        ResetCarrySystem();
        ResetPlayerVitals();
        for (int i = 5; i < kUnitCount; ++i) ResetUnit(i);
        ClearRadarMarkers();
        ClearShipParts();
        ShieldRecord& s = gShields[0];
        gShieldTargets[0].x = s.anchorX;
        gShieldTargets[0].y = s.anchorY;
        s.worldX = s.anchorX;
        s.worldY = s.anchorY;
        s.angle = s.anchorAngle;
        gShieldStates[0] = ShieldStateIdle;
        gShieldGuarding[0] = 1;
        gShieldBusy[0] = 0;
        ResetShieldHistory(0);
        gCameraCenterX += 200.0 * std::cos(gPlayer.facing);
        gCameraCenterY += 200.0 * std::sin(gPlayer.facing);
        gWingTrailTimer = 0;
        break;
    }
    case EventStage4: SetUpStage4Event(); break;
    case EventStage5:
        ResetPlayerForEvent();
        ResetPlayerVitals();
        ResetEffectsForStage(0, 1);
        gPlayer.facing = 0.0;
        ResetPlayerShieldSystem();
        AdvanceSpecialState();
        ResetEnemyGunfire();
        ResetEnemyMissiles(0);
        StartEventPanToward(9000.0, 9600.0);
        ResetEffectsForStage(0, 1);
        SetUpStage5Event();
        gWingTrailTimer = 0;
        break;
    case EventStage6Finale:
        ResetEffectsForStage(0, 0);
        ResetEnemyGunfire();
        gPlayer.worldX = 9000.0;
        gPlayer.worldY = 14000.0;
        gPlayer.facing = 0.0;
        gShields[0].anchorX = 9000.0;
        gShields[0].anchorY = 14000.0;
        gShields[0].anchorAngle = 0.0;
        StartEventPanToward(9100.0, 14000.0);
        ResetUnit(123);
        gWingTrailTimer = 0;
        break;
    case EventStage2Rescue: {
        SetPilotCountdown(1, 0);
        ResetEffectsForStage(0, 0);
        PlaceSoulFireFormation();
        gSoulFireFade = 120;
        ResetPlayerShieldSystem();
        AdvanceSpecialState();
        ResetEnemyMissiles(0);
        ResetEnemyGunfire();
        ResetUnit(0);
        UnitRecord& r1 = gUnits[1];
        StartEventPanToward(r1.worldX, r1.worldY + 200.0);
        r1.speed = 5.0;
        r1.onScreen = 1;
        r1.alive = 1;
        r1.heading = -2.5;
        r1.steerTargetY = -4.070796326794897;
        r1.velocityX = std::cos(-2.5);
        r1.velocityY = 0.0;
        ResetUnitsOfType(UnitTypeEscortJet);
        break;
    }
    case EventStage4Second: SetUpStage4SecondEvent(); break;
    case EventStage5Scripted:
        SetUpStage5ScriptedEvent();
        ResetEffectsForStage(0, 1);
        ResetEnemyGunfire();
        break;
    case EventStage5LowLife:
        SetUpStage5LowLifeEvent();
        ResetEffectsForStage(0, 1);
        ResetEnemyGunfire();
        break;
    case EventStage5TargetDown:
        SetUpStage5TargetDownEvent();
        ResetEffectsForStage(0, 0);
        ResetEnemyGunfire();
        gWingTrailTimer = 0;
        break;
    case EventStage7:
        ResetEffectsForStage(0, 0);
        ResetEnemyGunfire();
        if (gShieldStates[0] != ShieldStateBroken) gShieldGlow[0] = 20;
        PlacePlayerAt(-30000.0, -30000.0);
        gWingTrailTimer = 0;
        break;
    case EventDefenceLost:
        ResetEffectsForStage(0, 0);
        ResetEnemyGunfire();
        StartEventPanToward(gUnits[0].worldX, gUnits[0].worldY + 200.0);
        KitPlaySound(gSeCliffFailure1, SoundPlayTypeBackground, 1);
        gWingTrailTimer = 0;
        break;
    default: break;
    }
}

void RunEventScene()
{
    // 1. the first frame
    if (gEventFade == kEventFadeEntry) {
        // the event runs as it was requested: a request written while it runs changes nothing (events do
        // not nest, and the update, draw and after-action must stay those of the event that was set up)
        gEventRunningId = gEventId;
        gEventClickLog.count = 0;
        gEventClicksReplayed = IsPlaybackRunning() && ReadEventClicksFromReplay() ? 1 : 0;
        SaveEventView();
        SetupEventScene(gEventRunningId);
        ClearEventState();
    }
    gEventId = gEventRunningId;
    const int id = gEventRunningId;

    // 2. the clock
    if (gEventFade == kEventFadeDialogue) {
        PostEventDialogue(id);
        gEventFade = 0;
    } else if (gEventFade != 0) {
        ++gEventFade;
    }

    // 3, 4
    ++gEventFrames;
    gEventAnimCycle = uint8_t(gEventAnimCycle >= 11 ? 0 : gEventAnimCycle + 1);
    StepEventMusicFade();

    // 5
    PollInput();
    // a click the event's own update made on the last frame would be polled away (the button is up) before
    // the dialogue could read it, and the scene would never close: it is kept for this frame's skip
    if (gEventClickInjected) {
        if (gPressMouseLeft == 0) gPressMouseLeft = 1;
        gEventClickInjected = 0;
    }
    ReplayEventClick();
    const bool pressed = gPressMouseLeft == 1;
    StepEventZoom();
    int r = SkipMessageSlots();
    const bool spent = pressed && gPressMouseLeft != 1;
    if (r < 4) r = 0;
    UpdateMessageSlots();

    // 6, 7
    StepEventTick();
    if (r >= 4 && gEventFade == 0) gEventFade = kEventFadeClosing;

    // 8: the step is taken before the update, so a pan set there moves the camera from the next frame on
    double stepX = 0.0;
    double stepY = 0.0;
    if (gCameraPanFrames != 0) {
        stepX = gCameraPan.x;
        stepY = gCameraPan.y;
        if (--gCameraPanFrames == 0) gCameraPan = {0.0, 0.0};
    }

    // 9, 10
    UpdateEventScene(id);
    LogEventClick(id, pressed, spent);
    MoveCamera(1, stepX, stepY);

    // 11
    KitDrawImage(0, 0, gFrameImages[0], 0);
    KitDrawImage(0, 580, gFrameImages[1], 0);
    KitDrawImage(0, 20, gFrameImages[2], 0);
    KitDrawImage(700, 20, gFrameImages[3], 0);
    DrawModeLabel();
    KitSetClipRect(100, 20, 700, 580);
    DrawFarBackground();
    DrawNearBackground();
    DrawProps();
    DrawEventCase(id);
    DrawMessageSlots();
    KitSetClipRect(0, 0, 800, 600);

    // 12, 13
    DrawEventVeil();
    DrawMouseCursor(gMouseX, gMouseY, gCursorAlpha);

    // 14
    if (gEventFade == kEventFadeEnd) EndEventScene(id);
}

void DrawEventDarkening(double originX, double originY)
{
    const int c1 = gEventCounters[1];
    const int c3 = gEventCounters[3];
    if (c1 > 0) {
        KitSetDrawBlendMode(BlendModeAlpha, 2 * c1);
        KitDrawBox(100, 20, 700, 580, 0x000000, 1);
        KitSetDrawBlendMode(BlendModeNone, 0);
    }
    if (gStageNumber == 4) SpawnFragment(0, 0, gPlayer.worldX + 240.0, gPlayer.worldY);
    DrawMagicCircleModelAt(0, TruncToInt(gPlayer.worldX + 240.0 - originX), gMagicCircleMeshRate,
                           TruncToInt(gPlayer.worldY - originY + 48.0), c3 * -0.03, 1.0);
}

void DrawEventModel(double originX, double originY)
{
    if (gMeteorModel <= 0) return;
    const int x = ZoomScreenX(TruncToInt(gEventModel.x - originX));
    const int y = ZoomScreenY(TruncToInt(gEventModel.y - originY));
    DrawModelAtScreenPoint(x, y, gCameraZoom * gModelDrawScale, gEventModel.spinA, gEventModel.spinB, 0.0,
                           gMeteorModel);
}

bool EventClickLogHas(const EventClickLog& log, int frame)
{
    for (int i = 0; i < log.count && i < kEventClickLogCapacity; ++i)
        if (log.frames[i] == frame) return true;
    return false;
}

void AddEventClick(EventClickLog& log, int frame)
{
    // a scene long enough to fill the log keeps its first clicks; playback then waits for the rest
    if (log.count >= kEventClickLogCapacity) return;
    log.frames[log.count++] = frame;
}

void RaiseEventCloseCounter()
{
    if (gEventCounters[2] < 380) gEventCounters[2] = 380;
}

void QueueEventClickRecord(const EventClickLog& log)
{
    EventClickWords& q = gEventClickWords;
    // the words still waiting move to the front; those taken are done with
    const int from = std::clamp(int(q.next), 0, kEventClickWordCapacity);
    const int waiting = std::clamp(int(q.count), from, kEventClickWordCapacity) - from;
    for (int i = 0; i < waiting; ++i) q.words[i] = q.words[from + i];
    q.count = waiting;
    q.next = 0;
    const int clicks = std::clamp(int(log.count), 0, kEventClickLogCapacity);
    if (q.count + 1 + clicks >= kEventClickWordCapacity) {
        // A whole record leaves a word free: scenes piled up beyond any stage's chain of them get a count no
        // log holds instead, which keeps such a scene on the playback clock and the records behind it in step.
        if (q.count < kEventClickWordCapacity) q.words[q.count++] = kEventClickLogCapacity + 1;
        return;
    }
    q.words[q.count++] = clicks;
    for (int i = 0; i < clicks; ++i) q.words[q.count++] = log.frames[i];
}

int TakeEventClickWord()
{
    if (gEventClickWords.next < 0 || gEventClickWords.next >= gEventClickWords.count ||
        gEventClickWords.next >= kEventClickWordCapacity)
        return -1;
    return gEventClickWords.words[gEventClickWords.next++];
}
