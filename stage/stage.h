// The stage world: what other modules may use of it.
#pragma once

#include "kit/kit.h"
#include "services/services.h"

#include <cstdint>

// ---------------------------------------------------------------------------------------------------------
// Stage table, loader, camera and backgrounds
// ---------------------------------------------------------------------------------------------------------

struct StageInfo {
    int32_t mapWidth;
    int32_t mapHeight;
    int32_t startX;
    int32_t startY;
    double parallaxX;
    double parallaxY;
};
constexpr int kStageTableRows = 9; // row 0 while no stage runs, 1..8 the stages
extern const StageInfo gStageTable[kStageTableRows];
extern uint8_t gStageNumber; // 1..8 in play
// The row of the current stage; row 0 when the number has no row (never read past the table).
const StageInfo& CurrentStageInfo();
// A stage target left on a straight course (a protector hull whose route is done, the meteor) would cruise off
// the map for good, out of reach of a player who is drained outside it. Within `band` px of an edge its course
// turns back toward the map's middle by up to `turn` rad a step; true when it did. The band holds the unit's
// half turn (a quarter turn where it meets an edge square on, up to a half turn by a corner), its reach and
// room for a player fighting it besides.
bool TurnBackFromMapEdge(double& heading, double x, double y, double band, double turn);

extern ImageHandle gFarBgImage;
extern ImageHandle gNearBgImage; // 0 = no near layer
extern ImageHandle gSkyBgImage;  // "RES\gra\bg\soar.png", also the scrolling strip
extern uint8_t gBgScrollMode;    // 0 tiled, 1 vertical strip, 2 strip scrolled by an effect
extern double gFarBgScrollX, gFarBgScrollY;

void LoadStage(int difficultyCode, int firstLoad);
void MoveCamera(int refreshProps, double dx, double dy);
void DrawFarBackground();
void DrawNearBackground();
void ScrollBackgroundDown();

// ---------------------------------------------------------------------------------------------------------
// Background layers and background sprites
// ---------------------------------------------------------------------------------------------------------

extern double gNearBgScrollX, gNearBgScrollY; // screen pixels; tiled: x in (-700, 100), y in (-580, 20)
extern double gBgVerticalFactor;              // mode 1: far y follows (camera y - 3000) times this
extern int32_t gFarBgMinScrollY;              // mode 1: 580 - the far image's height
extern double gFarBgParallaxScale;            // extra factor of the far layer's step (1.0 at load)
extern double gBgSpriteParallaxScale;         // extra factor of the sprites' step (1.0 at load)

// Screen-space images moved with three times the parallax and wrapped in a 1024-pixel period.
struct BgSprite {
    int32_t image; // -1 free
    double x, y;   // top-left corner on the screen
    double velocityX, velocityY;
    double depth;  // multiplier of the parallax step
    uint8_t active;
};
constexpr int kBgSpriteCount = 32;
extern BgSprite gBgSprites[kBgSpriteCount];
extern uint8_t gBgSpriteCount;   // placed this stage
extern int8_t gPaperScreenCycle; // stage 3's screen-decoration counter (wraps 127 -> -128)
extern ImageHandle gDebrisImages[2];
extern ImageHandle gPaperScreenImages[5]; // [0] plain, [1..4] decorated
extern ImageHandle gSmallBookImages[3];

void ResetBgSprites();
void LoadBgSpriteImages();
void PlaceDebrisSprites();
void PlaceBookSprites();
void PlacePaperScreenSprites();

// ---------------------------------------------------------------------------------------------------------
// Props and the prop grid
// ---------------------------------------------------------------------------------------------------------

struct PropRecord {
    uint8_t placed;
    uint8_t active;
    uint8_t breakSound;
    int8_t brokenImage;
    int16_t screenX, screenY;
    int16_t hitPoints;
    int16_t darkZoneIndex;
    int16_t radius;
    int16_t mapX, mapY;
    int16_t radarX, radarY;
    uint8_t fade; // contact cooldown
    int8_t dropKind;
    uint8_t dropAmount;
    uint8_t grabbable;
    int8_t imageIndex;
    int32_t worldX, worldY;
};
constexpr int kPropCount = 3000;
extern PropRecord gProps[kPropCount];
extern int16_t gPropCount;
extern int16_t gNearProps[30];
extern int16_t gNearPropCount;

// The placers append at gPropCount and return the new index, or -1 when the table or the grid lists are full.
int PlaceProp(int darkZoneIndex, int worldX, int worldY, int hitPoints);
void ResetAllProps();
void DrawProps();
void CollectPropsNearCamera();
int DamagePropsAt(int damage, int showHitEffect, double x, double y);
void DestroyProp(int prop);
int TryGrabPropAt(double x, double y);
void UpdatePropMapCoords();
void DrawPropsOnRadar(int scale);
void DrawPropsOnRadarWithFrame();
void DrawPropsOnFullMap(double originX, double originY);
void DrawPropsOnFullMapTinted(double originX, double originY);

// The grid: 240 x 240 cells of 100 world pixels (cell (cx, cy) at cx * 240 + cy), each with up to six props
// in one of 1600 lists taken in order. Points beyond the grid fall in its border cells.
struct PropGridCell {
    uint8_t count; // 0..6
    int16_t list;  // index into gPropGridLists while count > 0
};
constexpr int kPropGridCells = 240;
constexpr int kPropGridListCount = 1600;
constexpr int kPropGridListLength = 6;
constexpr int kNearPropCapacity = 30;
constexpr int kPropImageCount = 20; // image indexes below 20; 100 and 101 are the book models
extern PropGridCell gPropGrid[kPropGridCells * kPropGridCells];
extern int16_t gPropGridLists[kPropGridListCount][kPropGridListLength];
extern int16_t gPropGridNextList;
// The cells of the last visible-range refresh; the ends are exclusive.
struct PropCellRange {
    int32_t endX, endY, startX, startY;
};
extern PropCellRange gVisiblePropCells;
extern uint8_t gPropBreakSoundCooldown; // frames until a break may sound again
extern ImageHandle gPropImages[kPropImageCount];
extern int32_t gPropImageAnchors[kPropImageCount][2]; // half width, half height
extern ImageHandle gPropDotImages[2];                 // the 8 x 8 map dots
extern ImageHandle gRadarFrameImage;

// The cell of a world coordinate, held to 0..239.
int PropCellOf(double coordinate);
void InsertPropInGrid(int worldX, int worldY, int propIndex);
// Cell units of 50 world pixels plus offsets.
int PlaceLooseRock(int cellX, int cellY, int offsetX, int offsetY);
int PlaceBoulder(int cellX, int cellY, int offsetX, int offsetY);
// Variant 0 a stone, 1 a loose rock beside a stone, 2 a boulder instead.
int PlaceStone(int cellX, int cellY, int offsetX, int offsetY, int variant);
void ResetProp(int propIndex);
void UpdateVisibleProps(double originX, double originY);
int DamagePropInCell(int cellX, int cellY, int damage, int showHitEffect, double x, double y);
int GrabPropInCell(int cellX, int cellY, double x, double y);
void LoadPropImages();

// ---------------------------------------------------------------------------------------------------------
// Terrain layouts of stages 1 to 6
// ---------------------------------------------------------------------------------------------------------

void BuildStage1Layout();
void BuildStage2Layout();
void BuildStage3Layout();
void BuildStage4Layout();
void BuildStage5Layout();
void BuildStage6Layout();
// Removes two props in three of those strictly inside the rectangle (world pixels).
void ThinPropsInRect(int x, int y, int width, int height);
void ConvertRocksToBooks();

// ---------------------------------------------------------------------------------------------------------
// Model units: chests, walls, meteors, item units, the flying Brond
// ---------------------------------------------------------------------------------------------------------

// (The chest, wall, rival-model and Brond sprite draws are with the model draws below.)
void DrawMeteorUnit(int unit);
void DrawUnitKind32(int unit);
// On screen when any of the 12 records before it lies in the drawing box.
void MarkUnitVisibleByGroup(int unit);
void UpdateUnitType35(int unit);
void UpdateUnitType36(int unit);
void UpdateUnitType37(int unit);
void UpdateUnitType38(int unit);
void UpdateUnitType39(int unit);
void UpdateUnitType40(int unit);
void UpdateUnitType41(int unit);
void UpdateUnitType81(int unit);
void SpawnFlyingBrond();
// The flying Brond's weapons: a missile from `offset` px along the angle; a lead-aimed bullet from its muzzle
// 124 px out, fired only when the lead lies within about 25 degrees of the angle and enemy fire is on.
void LaunchFlyingBrondMissile(int unit, int offset, double angle, int shape);
void FireFlyingBrondBullet(int unit, double angle);

// ---------------------------------------------------------------------------------------------------------
// Stage scripts
// ---------------------------------------------------------------------------------------------------------

// Entries 0..4 the stage scripts' state, 5 the dodge delay, 6 the gauge's high mode, 7 its bonus.
extern uint8_t gStageCounters[8];
extern int32_t gStage7Clock;
// Stage 6: the pause before the next wave (ticks), then the count toward the finale.
extern int32_t gWaveTimer;
// The stage script's sword event: 1 when it starts, then +1 per call up to 9998 (0 before it). It is stage 7's
// clock under the name the shield's sword throw reads it by.
extern int32_t& gSwordEventFrames;

void SetupStage(int stage);
void RunStageScript(int stage, int tick);
void RunStageTargetDestroyedHook(int unit, int isTarget, int targetsLeft);
int HitDefenceTargetAt(double x, double y);
void AdvanceStage4Marker();
void PostStage2Dialogue360Once();
void StepEventZoom();
void StartCameraPan(double x, double y);
void StartSlowCameraPan(double x, double y);
// Message-script actions of the stages.
void MoveCinematicMarkers();
void BringUnit0BesidePlayer();
void BurstSoulFiresOnHulls();

// Stage 2's guide marker: flies a short path in event 2 and ends as a pilot portrait beside a soul fire.
struct GuideMarker {
    int32_t step;       // 0..4 flying through waypoints, 5 and above arrived; -1 idle
    int8_t blinkTimer;  // 0..119
    double x, y;
    double heading;
    int32_t portraitCounter; // 0..120
    uint8_t portraitFlag;    // pose 0, 1 or 2
    double targetX, targetY;
    double speed;            // 0..4 px per frame
    int32_t soulFireIndex;   // the soul fire lit on arrival, -1 none
};
extern GuideMarker gGuideMarker;
// Idle: step -1, blink -1, numbers 0, portrait flag 255, no soul fire (the marker slots' reset calls it).
void ResetGuideMarker();

// ---------------------------------------------------------------------------------------------------------
// Event scene
// ---------------------------------------------------------------------------------------------------------

// The event scenes, by the id a script, a hook, a damage rule or the message script requests.
enum EventId : int32_t {
    EventStage1Boss = 1,
    EventStage2 = 2,
    EventStage3 = 3,
    EventStage4 = 4,
    EventStage5 = 5,
    EventStage6Finale = 6,
    EventStage2Rescue = 21,
    EventStage4Second = 41,
    EventStage5Scripted = 51,
    EventStage5LowLife = 52,
    EventStage5TargetDown = 59,
    EventStage7 = 71,
    EventDefenceLost = 81,
};

extern uint8_t gEventRequest;   // 1: enter the event scene at the end of this update
extern int32_t gEventId;
extern int32_t gEventSavedScene; // only its low byte is used
extern int8_t gEventFade;
extern uint8_t gEventFlags[5];
extern int32_t gEventCounters[6];
// The event zoom: 0 none, 1 up to 1.0, 2 up to 1.25, -1 down to 1.0, -2 down to 0.75, 0.01 a frame.
extern int8_t gEventZoomMode;
// A camera pan: this velocity is added to the camera while frames are left (10 quick, 100 slow).
struct CameraPan {
    double x, y;
};
extern CameraPan gCameraPan;
extern uint8_t gCameraPanFrames;

void TriggerEventScene(int eventId);
void SetEventFlag(int index, int value);
void IncrementEventFlag(int index);
void RaiseEventCloseCounter();
void RunEventScene();

// The view the scene's first frame saves and its last frame restores.
struct EventSnapshot {
    double zoom;
    double centreX, centreY;
    double farScrollX, farScrollY;
    int32_t pushFrames;
};
extern EventSnapshot gEventSnapshot;
extern uint8_t gEventAnimCycle;    // 0..11, +1 a frame: the unit and avatar animation source
extern double gEventAvatarScale;   // extra avatar scale of event 71
extern int32_t& gEventFrames;      // element 5 of gEventCounters: frames since the scene started
extern int32_t& gEventRunningId;   // element 4 of gEventCounters: the event set up on the first frame
extern int32_t gEventChosenGem;    // event 41's struck gem, -1 none
// The model of events 6 and 71 (the meteor): world point, two spin angles and two draw values.
struct EventModel {
    double x, y;
    double spinA, spinB;
    int32_t drawA, drawB;
};
extern EventModel gEventModel;

// The skip clicks of a scene by scene frame: filled while a run is recorded and put back on the same frames
// while it plays back, so that the dialogue, the flags it raises and the scene's length match the recording.
// Only a press that took effect is kept, at most one per line a panel opens, however fast the player clicks.
constexpr int kEventClickLogCapacity = 256; // a finale of some seventy lines, and room to spare
struct EventClickLog {
    int32_t count;
    int32_t frames[kEventClickLogCapacity];
};
extern EventClickLog gEventClickLog;
extern uint8_t gEventClicksReplayed; // 1 while a played-back scene follows its recorded clicks
extern uint8_t gEventClickInjected;  // 1 when the event's update clicked for the player on the last frame
bool EventClickLogHas(const EventClickLog& log, int frame);
void AddEventClick(EventClickLog& log, int frame);
// A recorded scene's clicks travel in the replay stream as words above the nine press digits of the in-game
// frames that follow the scene: first the count, then each click's scene frame. The recorder takes one word
// per frame (-1 when none is waiting); a scene that ends while another's words still wait queues its own
// behind them, so the records lie in the stream in the order the scenes ran. A played-back scene reads its
// record ahead, from its entry frame or from the frame after the last record read, whichever is later.
constexpr int kEventClickRecordWords = kEventClickLogCapacity + 1;
constexpr int kEventClickWordCapacity = 4 * kEventClickRecordWords;
struct EventClickWords {
    int32_t count; // words queued, those taken included
    int32_t next;  // the next word to take
    int32_t words[kEventClickWordCapacity];
};
extern EventClickWords gEventClickWords;
extern int32_t gEventClickReadFrame; // playback: the stage frame after the last scene record read
void QueueEventClickRecord(const EventClickLog& log);
int TakeEventClickWord();

void SetupEventScene(int eventId);
void DrawEventDarkening(double originX, double originY);
void DrawEventModel(double originX, double originY);
// The update cases of the scene's events with names of their own, and their helpers.
void UpdateEvent5Companion();
void UpdateEvent41();
void UpdateEvent41Collapse();
void UpdateEvent51();
void UpdateEvent52();
// Mode 0 the smallest x, 1 the largest x, 2 the smallest y other than exclude, among live big gems; -1 none.
int FindGemUnit(int mode, int exclude);
void CastEventLightning(double x, double y);

// ---------------------------------------------------------------------------------------------------------
// Contamination gauge
// ---------------------------------------------------------------------------------------------------------

constexpr int32_t kGaugePickupAnchorPlayer = -2;
constexpr int32_t kGaugePickupAnchorFree = -1;
struct GaugePickup {
    int32_t anchor; // -2 the player, -1 free drift, 0..123 a unit record
    int32_t amount;
    uint8_t countdown; // 0 free
    uint8_t kind;
    double angle;
    double x, y;
};
constexpr int kGaugePickupCount = 8;

extern int32_t gGaugeValue;
extern int32_t gGaugeShown;
extern int32_t gGaugeCharge; // pending charge
extern int32_t gGaugeEventFlag;
extern uint8_t gGaugeBonus;
extern uint8_t gGaugePerks[32];
extern uint8_t gGaugeSkill2Shown;
extern GaugePickup gGaugePickups[kGaugePickupCount];
extern uint8_t gGaugePickupNext;

// Adds to the gauge (the flare skill spends by passing a negative amount).
void AddGaugePoints(int points);
void AnnounceGaugeSkill2();
// hold 1: the charge is capped at 1000 and nothing is released.
void AddGaugeChargeForHit(int hitType, int full, int hold, double angle);
int TakeGaugeChargeAsPickupKind();
void SpawnGaugePickup(int kind, double angle);
void AddGaugePopup(int x, int y);
void UpdateGaugePopups();
// The four popups inactive and their ring index 0.
void ResetGaugePopups();
void UpdateGaugePickups();
void DrawGaugePickups(double viewX, double viewY);
void ConvertGaugeChargeAtClear(int secondsLeft);
void SetGaugeValue(int value);
void InitGaugeForStage(int level);
void DrawGaugeWidget(int x, int y);
void UpdateGaugeDisplay();
void ResetGaugePerks(int gaugeValue);
void EnterGaugeHighMode();
void LeaveGaugeHighMode();
void LoadGaugeImages();
// Frees the eight pickups (their countdowns 0) and the ring index.
void FreeGaugePickups();

// The gauge's own state beyond the shared values: the charge dial, the popups of perk 6, the images.
struct GaugePopup {
    int32_t countdown;
    double x, y;
    uint8_t active;
};
constexpr int kGaugePopupCount = 4;
extern int32_t gGaugeChargeShown; // the charge the dial shows, chasing gGaugeCharge
extern int8_t gGaugeChargeFlash;  // dial flash countdown, 24 on each rise
extern GaugePopup gGaugePopups[kGaugePopupCount];
extern uint8_t gGaugePopupNext;
extern uint8_t gLifeRegenSetting; // the player's regeneration setting: trunc(gGaugeBonus * 0.3 + 20)
extern ImageHandle gGaugeMeterImages[3]; // variant 0, variant 1, high mode after the skill-2 announcement
extern ImageHandle gGaugeExpImage;
extern ImageHandle gGaugePickupFrameImages[3]; // A0, A1, A2
extern ImageHandle gGaugePickupKindImages[8];  // one cell per kind
extern ImageHandle gGaugeDialRingImages[4];
extern ImageHandle gGaugeDialGlowImage;
extern ImageHandle gGaugeDialFlashImage;

// What a pickup pays when it lands: its amount by the kind's factor, less once under 360 seconds are left.
int GaugePickupValue(const GaugePickup& pickup);
// Circles unit record 1 (the stage 2 wave script's gift).
void SpawnGaugePickupAtRecord1();
// Pays every pickup still on its way at once and frees them all (an event scene's first frame).
void CreditGaugePickupsNow();
// Pays the free pickups still flying to the gauge at once and frees them (a stage's clear: the next stage
// starts without them).
void CreditFlyingGaugePickups();
void TickGaugeHighMode();
void RecomputeGaugeBonus(int value);
void DrawGaugeLevelBars();
void DrawGaugeChargeDial();
void LoadGaugeDialImages();

// ---------------------------------------------------------------------------------------------------------
// 3D models of the stage world and their draws at screen points
// ---------------------------------------------------------------------------------------------------------

extern double gModelDrawScale; // multiplies every model scale below (0.8 while the held-item card draws)
extern double gMagicCircleMeshRate; // the rate the magic-circle draws are given (1.0 at stage set-up, 0.4 after event 3)

extern ModelHandle gCrystalCoreModel;  // the big gem
extern ModelHandle gWallModels[7];     // by rubble variant 0..6; [6] is the Yomogiu wall of unit kind 19
extern ModelHandle gSingleWallModel;
extern ModelHandle gPillarModel;
extern ModelHandle gPillarShardModel;
extern ModelHandle gGlassShardModel;
extern ModelHandle gSwordModel;
extern ModelHandle gWandModel;
extern ModelHandle gScrollModel;
extern ModelHandle gBookModels[2];      // [0] big, [1] small
extern ModelHandle gMagicCircleModels[2];
extern ModelHandle gGreenSphereModels[4];
extern ModelHandle gMeteorModel;        // the whole meteor
extern ModelHandle gMeteorPieceModels[12];
extern ModelHandle gMeteorBrokenPieceModels[12];
extern ModelHandle gMeteorFragmentModel;

void LoadAllModels();
// Frees every stage model; freeing twice is harmless.
void FreeAllModels();

// Screen points (world minus the camera origin, unzoomed); angles in radians.
void DrawWallModelAt(int x, int y, double a, int variant, double ry, double rx, double rz);
void DrawPillarModel(int x, int y, double ry, double a, double rx);
void DrawSingleWallModel(int x, int y, double ry, double rx, double rz);
void DrawPillarShardModel(int x, int y, double rz);
void DrawWandModel(int x, int y, double a);
void DrawScrollModel(int x, int y, double a, double size);
void DrawBigBookModel(int p, int x, double a, int y);
void DrawSmallBookModel(int x, double a, int y);
void DrawMagicCircleModel(int i, int x, double rate, int y, double size);
void DrawMagicCircleModelAt(int i, int x, double rate, int y, double ry, double size);
void DrawGreenSphereModel(int x, int y, double rate, double a, double spin, double size);
void DrawGreenSphereSet(int x, int y, double phase, double a, double size);
void DrawSwordModel(int x, int y, double ry, double a, double size);
void DrawChestModelAt(int x, int y, double ry, double rx);
void DrawChestUnit(int unit);
void DrawWallUnit(int unit);
// The Yomogiu wall of unit draw kind 19: orthographic while no event is requested, in perspective during one.
void DrawUnitKind19(int x, int y, double a, double ry);
// The event scene's meteor actor: the whole meteor at unit record 123, relative to the view origin.
void DrawMeteorActorModel(double originX, double originY);
// A 2D member: the large (128 x 64) or small (64 x 32) Brond frame, reddening as the held item ages.
void DrawBrondSprite(int frame, int small, double angle, int x, int y);
