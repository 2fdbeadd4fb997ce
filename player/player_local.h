// What only the player's own files (and their tests) share: the inner steps of movement, targeting, vitals,
// the HUD, held items, the avatar, the shield and its melee, the guns, lock-on and missiles, the radar and the
// control hints, and the images only their draws use.
#pragma once

#include "player/player.h"

// ---- Pose, movement and camera zoom ------------------------------------------------------------------------

extern ImageHandle gSwordRangeImages[2];     // "RES\sys\SWDrange.png"
extern ImageHandle gSwordRangeGlowImages[2]; // "RES\sys\SWDrangeGlow.png"
extern ImageHandle gReticleTriangleImages[4];

// offset: the player's whole-pixel distance from the screen centre; keepStep 1 reuses the previous step.
void IntegratePlayerMotion(int offset, int keepStep);
int SteeringSpeedForCursor(double dx, double dy);
int ApplyRollKeys(int speedTerm);
void UpdateBankAngle(double newFacing, double oldFacing);
void CheckOutOfArea(double x, double y);
void SetCharacterRadarScale();
uint8_t GetPlayerCharacter();

// ---- Dash, overboost and target tracking -------------------------------------------------------------------

extern ImageHandle gTargetSquareImages[4]; // "RES\gra\TargetSqua.png"
extern ImageHandle gLockLineImage;         // "RES\gra\player\Lockline.bmp", the aim cone's edges

// 1 when the dash may start (its magic paid), else 0.
int PayDashCost();
// Starts the dash; the angle from the player's screen point toward the mouse.
double StartDash();
// 1 when it moved the steering cursor ahead of the player, else 0.
int BeginDash();
// Starts a roll; the speed term of the roll.
int StartRoll();
// 1 while overboost runs.
int UpdateOverboost();
int IsUnitInAimCone(int unit);
void DrawAimCone();
void AddUnitHealthBar(int unit);
void DrawUnitHealthBars();
void AddMarkerSlot(int kind, double x, double y, double angle, int unit);

// ---- Vitals, damage and defeat -----------------------------------------------------------------------------

// The HUD's player-hit indicator rows; row r shows cell r - 1 of the indicator strip.
enum HitIndicatorRow : int {
    HitIndicatorBodyHit = 3,
    HitIndicatorBreak = 4,
    HitIndicatorShieldHit = 5,
};

// Takes amount from the shield; a low shield bleeds into life first.
void ApplyShieldDamage(int amount);
void BreakPlayerShield();
void StartPlayerDefeat();

// The out-of-area drain: with drain set the shield (or, once broken, the life) loses amount.
void DrainVitals(int drain, int amount);
// Lights one of the HUD's player-hit indicators (3, 4, 5) for 396 frames unless the next one is skipped.
void LightHitIndicator(int row);
// The shield's recovery countdown and regeneration: once per drawn HUD frame.
void RegenerateShield();
// Magic regeneration, or the overboost drain: once per drawn HUD frame; slow from the weapon panel.
void UpdateMagic(int slow);
// life x 140 / max, held to the bar's 0..140.
void UpdateLifeBarWidth();

// ---- HUD ---------------------------------------------------------------------------------------------------

extern uint8_t gFullMapOpen;   // the full map's own open count and blink
void DrawShieldGauge(int sx, int sy);
void DrawLifeGauge(int sx, int sy);
void DrawMagicGauge(int sx, int sy);
void DrawOutOfAreaWarning();
void DrawPlayerShieldRing(int x, int y);
void DrawOverboostGauge();

// The HUD's shake offset for an amplitude (two C-library random numbers when it is at least 1).
struct HudShake {
    int x, y;
};
HudShake HudShakeFor(int amplitude);
// 1..3 the switch-on, fade and switch-off pictures of the overboost animation (a signed byte), 0 none.
int OverboostGaugePhase(int anim);
// The magic ring's frame cell for the percent left: 0 plenty, 1 low, 2 very low.
int MagicRingFrameCell(double percent);

// Radar, full map, weapon panel and captions that the HUD places.
void DrawReturnToField();
void DrawRadar(int x, int y, int jam, int keepFieldState);
void DrawFullMap(int x, int y, int jam);
void DrawRadarFrame(int x, int y, int jam, int zoom);
void LoadRadarImages();
void DrawUnitCaptions();
void ResetUnitCaptions();

// ---- Held items, thrown objects, swing trails and impact marks ---------------------------------------------

void UseHeldItem(int stateTimer);
// The shield gun fires the held item as a thrown object.
void ThrowHeldItemAsShot();
void DropHeldItem();
int IsHoldingGemOrSword();

// The shield may grab what lies at (x, y) now: nothing held, the shield up and ramming, not already holding.
int CanGrabWithShield(double x, double y);
// The swing of a heavy item at use timer T; 1 when a blade hit this frame.
int SwingHeldItem(int stateTimer, int reach, int offset, int knock, double radiusScale, double turn, double factor);
// The slam of a chest or rubble at use timer T; 1 when it struck something this frame.
int SlamHeldItem(int stateTimer);
// The sword's wear for a frame in which bladesHit blades hit.
void ApplySwordWear(int bladesHit);
void BreakSword(double x, double y);
void DrawHeldItemCard(int mode, int y, int x, int flag);
void DrawGrabHighlight();
// The durability bar's width toward which the panel's bar moves (0..80).
int HeldItemBarTarget(int durability, int durabilityAtGrab);
ImageHandle CarryGradientImage(int set, int cell);
ImageHandle CarryForceImage(int cell);

// Takes the next thrown record with the held item's data (the held item is cleared); its index.
int ThrowHeldItemAsThrown();
int ThrownKindForShot(int heldKind);
double ThrownSpeedForShot(int heldKind);
void UpdateThrownObject(int index);
void CarryNearShield(int index, double d);
// 1 when the flight is done: a strike hit, or the frame passed lastFrame.
int FlyAndStrike(int index, int lastFrame, int radius, double spin);
void DrawThrownObject(int index, double camX, double camY);
void SpawnPillarPieces(double x, double y, double angle);
void SpawnFragments(double x, double y, double angle);
void SpawnWideFragments(double x, double y, double angle);
void UpdateImpactMarks();
void DrawImpactMarks(double camX, double camY);
void ResetImpactMarks();
// The volume of an impact's sound at a distance from the player; -1 beyond hearing (1100 px).
int ImpactSoundVolume(int distance);
void StepSwingTrailCountdowns();

// ---- Avatar ------------------------------------------------------------------------------------------------

void LoadPlayerSprites(int character);
void LoadBoosterImages();
int BoosterFrameFor(int step);
void StepHandSwap();
// The hand-swap frame of gHandSwapAnim (0..7); also sets gWingSpread and ends the swap at 29.
int HandSwapFrame();
// The roll sheet's cell at roll step t (1..29).
int RollFrameFor(int t);
void DrawAvatarBody(int mirrored);

// ---- The shield --------------------------------------------------------------------------------------------

// Clips of the shield's animation time line (start time; the stored time is start + 10).
enum ShieldAnimMode : uint8_t {
    ShieldAnimRest = 0,   // 10
    ShieldAnimMove = 1,   // 10
    ShieldAnimFly = 2,    // 100
    ShieldAnimRam = 3,    // 360
    ShieldAnimSwing = 4,  // 210
    ShieldAnimRecoil = 5, // 410
};

// The rendered shield images: shield 0's ring of ten older images, newest first, and each shield's newest.
struct ShieldImageSet {
    ImageHandle ring[10];
    ImageHandle newest[2];
};
extern ShieldImageSet gShieldImages;
extern float gEquipmentModelRotation[3]; // shield 1's equipment model

// Starts a clip when the mode changes (advance 0), else advances the time; the advance.
uint8_t SetShieldAnimation(int index, int mode);
void JumpShieldAnimation(int index, int start);
void LaunchPlayerShield();
void EndShieldStrike(int index);
void EndShieldBind();

int TestShieldCircleHit(double x, double y);
int IsPointInShieldCircle(double x, double y);
int TestPointAgainstShield(int a, int b, double x, double y);
void BounceShield(int index, int withSound, double angle);
void AdvanceMeleeCombo();
void SetMeleeState(int state);
// 0 allowed, 1 refused (the first character's combo shares its flag with the shield's swing).
int ClaimMelee();
void UpdateMeleeStep1();
void UpdateMeleeStep2();
void UpdateMeleeStep3();
void LisetteSwingStep(int side);
void UpdateLionStep1();
void UpdateLionStep2();
void UpdateLionStep3();
void UpdateCoronaStep1();
void UpdateCoronaStep2();
void UpdateCoronaStep3();
double CoronaSpinStep();
void PushBladeTrail();
int GetMeleePoseFrame();
void DrawSlashQuads(double camX, double camY);

// Every slash quad cleared and the ring index back to 0.
void ResetSlashQuads();
// The tapering blade quad of phase 0..21 centred at (x, y) (screen pixels before the zoom), pointing along angle;
// mode 0, 1 or -1 (1 mirrors it), w1 the width of its far end.
void DrawBladeQuad(double x, double y, int phase, int mode, int w1, double angle, double scale, ImageHandle image);

// The shield drawing's pieces: shield 0's glowing picture with its after-images (the ring image k at history
// entry k, added at trunc(n x alpha x 0.3) for n = 12..3), the combo blades and the red trail of Corona's blade.
void DrawPlayerShield(double camX, double camY);
void DrawShieldAfterimages(double scale, int alpha, double camX, double camY);
void DrawMeleeBladeQuad(int phase, int mode, int kind, double angle, double scale, double x, double y);
void DrawThrustQuad(int length, int frame, int kind, int variant);
void DrawLionMelee();
void DrawCoronaMelee();
void DrawBladeTrail();
extern ImageHandle gRedTrailStrips[32]; // "RES\gra\player\RedTrail.png": 16 x 8 at x 24, y = 2k
extern ImageHandle gCoronaHeadImage;    // "RES\gra\player\Colo_crystal.png"
extern ImageHandle gCoronaShineImage;   // "RES\gra\ji_shot07.png"
void ReturnRivalShield(int restore);
int IsRivalShieldStriking();
void ClearShieldStrikeMarks();
void StrikeUnitsWithShield(int index);
void SwingPlayerShield(int stateTimer);
void LanceStrikeUnits(int stateTimer);
void LungePlayerShield(int index);
void SwingRivalShield(int stateTimer);
void RunRivalShieldVolley(int stateTimer);

// 1 when something it cut survives or an enemy missile was hit, else 0.
int HitWithItemBlade(int x, int y, int length, int damage, int withEffects, double angle);
// 1 when the armour turned the blade (the caller does no more to the unit), else 0.
int DeflectOffArmour(int unit, int screenX, int screenY, int damage, int fromItem);

// ---- Guns, shots, lock-on and missiles ---------------------------------------------------------------------

extern SoundHandle gGunFireSound[2];
extern ImageHandle gGunShotImage[2];
extern ImageHandle gGunRibbonImage[2]; // 0 none
extern ImageHandle gShot05Images[2];     // "RES\gra\ji_shot05.png"
extern ImageHandle gMissileImages[4];    // cells 0, 6, 2, 3 of "RES\gra\missile.png"
extern ImageHandle gMissileContainerImage;
extern ImageHandle gMissileFireImages[2];
extern ImageHandle gMissileFire02Images[2];
void ConfigureGuns();
void TryFireGun(int slot, int forced);
void ConsumeRounds(int slot, int n);
void FinishReload(int slot);
// Adds to a spare gauge under the survival rule only; the gauge as an int.
int AddToAmmoGauge(int slot, int amount);
void RefillShieldGunNow();

void SpawnShot(int record, int slot, double angle, int active);
void SpawnShotAtMuzzle(int record, int slot, double angle, double dx, double dy);
double LeadAngleAtTracked(int slot, double x, double y);
double LeadAngleAtTrackedForSpeed(double speed, double x, double y);
double AimShieldThrow(double speed);
void FireTwinBarrelShieldGun();
void FireFourBarrelShieldGun();
void FireSingleShieldShot();
void FireShieldShotgun();
void FireSingleMainShot();
void FireFastMainPair();
void FireSpreadShotgun();
void FireLayRound();
void SpawnShieldPellet(int k, double aim, double speed);
void SpawnMainPellet(int k, double aim, double speed);
// Moves every shot one step, with the falling-off damage and the flight effects.
void MovePlayerShots();
void RemoveShot(int record);
int ShotDamage(int record);
void ShotImpactEffect(int record);
int ShotArmourResponse(int unit, double x, double y, double angle);
void SpawnShotRibbon(int record, double x, double y, double angle);
void UpdateShotRibbons();
void DrawShotRibbons(double camX, double camY);
void ResetShotRibbons();

// -1 refused, 0 declined (the gun may fire), 1 handled.
int FirePlayerMissile(int slot);

// The missile record or -1.
int LaunchSideMissile(int unit);
void RefillMissilePower();
void DrawInterceptBeam(double camX, double camY);
void ClearLockOnList();
extern ImageHandle gLockBarImages[5]; // the targetBAR bitmaps, drawn by the HUD
extern ImageHandle gLockReticleImage;
extern ImageHandle gLockTextImage;
extern ImageHandle gLockSpokeImages[2];
extern ImageHandle gSquareReticleImages[6];

void SweepLockOnAndFire();
void OfferArrowLockCandidates();
void ReleaseLocksOnDoubleTap();
void StepLockMarks();
void DrawLockMarks();
void DrawMissilePowerPanel(int x, int y);
void LoadLockOnImages();
extern ImageHandle gSparkTrailImages[4];  // "RES\sys\SprkTrail02.png" .. 05
extern ImageHandle gMissileHitImage;      // "RES\sys\DigitalMOJI.png"
extern ImageHandle gMissileHitFrames[4];  // "RES\sys\DigitalMOJI.bmp"

void InitPlayerMissile(int record, int unit, int fromShield);
void EjectMissile(int record);
void EndMissile(int record);
void StepHomingMissile(int record);
void StepGuidedMissile(int record);
void RetargetGuidedMissile(int record);
void StepCounterMissile(int record);
void MissileHit(int record, int glance);
// The damage a hit of the record deals its target.
int MissileHitDamage(int record);
void LaunchPerkMissiles();
void LaunchShieldPerkMissiles();
int LaunchItemMissiles(double x, double y, int range, int count, int fanned, double angle, int source);
void PlaceFannedMissile(int record, int k, double x, double y, double angle);
void PlaceMissileAtThrown(int record, int k, int source);
void DrawMissileHitCounter(int x, int y);
void LoadMissileHitCounterImages();
void ResetPlayerMissiles();

// The weapon panel at the HUD's shake offset; 1 while a gun reloads (the magic then regenerates slowly).
int DrawWeaponAmmoPanel(int x, int y);
void DrawReloadFlashRings(int slot, int x, int y);
void DrawHeldItemCover(int x, int y);
void DrawMeleeFrame(int x, int y);
// Painters of the guns that draw directly.
void DrawAmmoIconsHmg(int x, int y);
void DrawAmmoIconsFlak(int x, int y);
void DrawAmmoIconsRifle(int x, int y);
void DrawAmmoIconsGre(int x, int y);
void DrawAmmoIconsMg(int x, int y);
// The HUD wrappers of the icon routines: the gun's rounds left, its reload and quick-reload marks.
void DrawAmmoPanelBtl(int x, int y);
void DrawAmmoPanelShot(int x, int y);
void DrawAmmoPanelSmg(int x, int y);
void DrawAmmoPanelStg(int x, int y);
void DrawAmmoPanelRevolver(int x, int y);
void DrawAmmoPanelDgd(int x, int y);
void DrawAmmoPanelPop(int x, int y);
void DrawAmmoPanelVulcan(int x, int y);
void DrawAmmoPanelSawedOff(int x, int y);
void DrawAmmoPanelLay(int x, int y);

// Shoots the marked missile down at its point (x, y) and starts the beam.
void InterceptMissile(double x, double y);

// ---- 3D shield renderer and equipment models ---------------------------------------------------------------

// Takes one image of shield 0 advanced by time (1/600 s) and posed by the three angles as the newest; 0 or a
// negative code. The picture itself is rendered by ReadyShieldPicture, the first time it is to be shown.
int RenderShieldModel(int time, double yaw, double pitch, double roll);
// Renders a picture of the ring or the newest whose render is still due, from the pose it was taken in.
void ReadyShieldPicture(ImageHandle image);
// The shield renderer's record: live between InitShieldRenderer and ShutdownShieldRenderer; the model (-1 when
// it failed to load: no pictures then) and the animation clock in 1/600 s, which only runs on.
struct ShieldRenderer {
    uint8_t live = 0;
    ModelHandle model = -1;
    int64_t clock = 0;
};
extern ShieldRenderer gShieldRenderer;
// The pose of the rendered shield as a row-vector matrix: roll about z, then pitch about x, then yaw about y.
void ShieldYawPitchRoll(double yaw, double pitch, double roll, double out[4][4]);
extern ModelHandle gEquipmentModels[4]; // the crimson note, then the shields "seb", "procs", "venti"
void LoadEquipmentModels();

// The melee cue's count on the step's six-frame tick: 255 -> 0, then up to 4.
void StepMeleeCue();

// ---- Radar, dark zones, control hints and captions ---------------------------------------------------------

// The radar's own picture, rendered by RenderRadarBackground and drawn by DrawRadar.
extern ImageHandle gRadarImage;
extern uint8_t gOutsideFieldFrames; // 0 inside the field, else the warning's blink count 1..15
extern uint8_t gFullMapBlink;       // 0..40, one step per full-map frame
extern ImageHandle gRadarImages[4]; // "RES\sys\rader.png", loaded with the HUD: cell 0 the radar's backdrop
extern ImageHandle gRadar2Image;    // "RES\sys\rader2.png": the jammed radar's backdrop
extern ImageHandle gRadarNoiseImage; // "RES\sys\ItsDark.bmp"
// A world point on the radar picture (camera centre at 50, 50) and on the full map drawn at (x, y).
int RadarPointX(double worldX);
int RadarPointY(double worldY);
int FullMapPointX(int x, double worldX);
int FullMapPointY(int y, double worldY);
// World pixels per full-map pixel: the field (the map less its 2000-pixel margins) over 300.
int GetFullMapScale();
// 1 while the point lies in the stage's field: at least 2000 from each map edge.
int IsInsideField(double worldX, double worldY);
void ResetRadarNoise();
// Empties the radar picture: a stage starts without the last one's.
void ClearRadarPicture();
void DrawRadarEdgeMarker();
void DrawRadarDots();
void DrawRadarBoundary(int dx, int dy);
void AddUnitArrow(int unit);
void PlaceEdgeArrow(UnitArrow& entry);
void DrawUnitMarker(int unit, const UnitArrow& entry, int offScreen);
void DrawEdgeArrow(int y, int unit, double angle, int x);

// The HUD's parts of the zones: the rims around the cores and, in deep darkness, the cores' markers.
void DrawDarkZoneRims(double cameraX, double cameraY);
void DrawDarknessCoreMarkers();
void DrawDarkZonesOnRadar();
void DrawDarkZonesOnFullMap(int x, int y);
void LoadDarkZoneImages();

// The control-hint block (the dialogue's third message record): frames in the hint (counted once the fade
// reaches 17), the fade 1..64, whether the full-map key was held in this hint, and the hint counters.
struct ControlHintBlock {
    int32_t hintFrames;
    int32_t fade;
    int32_t mapKeyHeld;
    uint8_t bashHints;
    uint8_t swordHints;
    uint8_t mapCycles;
    uint8_t lockOnHints;
    uint8_t itemHints;
    uint8_t swordHits;
    uint8_t bashHits;
    uint8_t shotHits;
    uint8_t rollHints;
    uint8_t aimSwitchDelay; // frames before the far-cursor text replaces the near one
    uint8_t successCalls;
};
extern ControlHintBlock gControlHints;
extern ImageHandle gHintIconImage; // "UDT\tutoliMOJI.bmp", loaded with the radar
void NextHintState();
void PickAfterLockOn();
void PickAfterMapHint();
void PickAfterAction(int state);
// 1 on stage frames divisible by 4 when any unit record lies within 2000 px of the player.
int IsUnitNearPlayer();
int IsUnitOnScreen();
void DrawKeyCap(int key, int x, double alpha, int y);
void DrawAttackKeysRing(int x, int y, double alpha);
void DrawGrabKeysRing(int y, double alpha);
void DrawHintText(const char* text, int boxShift, uint32_t colour, double alpha, int x, int y);
void DrawHintIcon(int x, int y, double alpha);
void DrawTargetDot(int y, double alpha);
void DrawGrabPrompt();
extern ImageHandle gIndicatorImages[5]; // "RES\sys\indicater.png"

// The lit player-hit indicators, aged by one per drawn frame that advances the game.
void DrawHitIndicators();
// Writes the unit's caption into the newest entry's text.
void FormatUnitHitCaption(int unitRow, int destroyed);
