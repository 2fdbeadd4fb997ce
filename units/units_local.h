// What only the units' own files (and their tests) share: the unit table's inner steps, the passes' tails and
// images, the spawners, ship parts and turrets, the per-type behaviours and their drawing, and the rival
// pilots' steps and pictures.
#pragma once

#include "units/units.h"

// ---- The unit table ----------------------------------------------------------------------------------------

void ShiftUnitHistory(int unit);
void SetHomeOnPlayerCircle(int unit);
void StepTurnRate(int unit, double signal, double step, double limit);
int TurnSignTowardPlayer(int unit, double angle);

// ---- Update and draw passes, tails and trails --------------------------------------------------------------

void LoadUnitImages();
void SpawnSegmentedTail(int unit);
void UpdateSegmentedTails();
void DrawSegmentedTails(double cameraX, double cameraY);
void DrawUnitTrail(int unit, double cameraX, double cameraY);
void LaunchOffscreenUnitMissiles();

// Unit images, loaded by LoadUnitImages.
extern ImageHandle gEnemy01Images[4];
extern ImageHandle gTankImages[4];
extern ImageHandle gMissileTankImages[4];
extern ImageHandle gSmallJetImages[2];
extern ImageHandle gCoreBoxImage;
extern ImageHandle gMineImages[7];
extern ImageHandle gEggImage; // the sleeping dragon's egg, drawn as a ship part

// ---- Damage, destruction and wrecks ------------------------------------------------------------------------

void UpdateUnitType99(int unit);
void ApplyKnockbacks();

// ---- Spawners and routes (world pixels unless "hundreds"); each returns the record or -1 -------------------

void FollowUnitRoute(int unit);
int SpawnUnitType4(double x, double y, double heading, int group);
int SpawnUnitType27(double x, double y, double heading);
int SpawnChainRing(double x, double y, int count);
int SpawnUnitType36(double x, double y, double heading);
int SpawnUnitType39Delayed(double x, double y, double heading, int delay);

// ---- Capital ships, turrets and ship parts -----------------------------------------------------------------

int SpawnShipType71(int hull);
int FindFreeShipPartRun(int count);
int AddFrigateParts(int hull);
int AddProtectorParts(int hull);
void UpdateShipParts();
void DrawShipParts(double cameraX, double cameraY);
void AddRadarMarkerImage(int unit);
void AddRadarMarkerCircle70(int unit);
void AddRadarMarkerCircle400(int unit);
void DrawRadarMarkers(double cameraX, double cameraY);
// Hulls, turrets and parts of the draw kinds 65..105.
void DrawShipUnit(int unit);
void LoadShipImages();
void UpdateUnitType98(int hull);
void UpdateProtectorWreck(int unit);
double AimTurret(int turret, int leadFrames, double shotSpeed);
// Every part of the hull breaks at once, without coins.
void DestroyAllPartsOfHull(int hull);
// The live turrets among the ten records after the hull die as in DestroyUnit.
void DestroyHullTurrets(int hull);
void SetUpFrigateTurret(int hull, int slot, int drawKind);
void SetUpProtectorTurret(int hull, int slot, int drawKind);
void LoadTurretImages();
// The protector's main gun at the marked unit's hull (or at the unit itself without one).
void DrawMainGunMarker(int unit);

// ---- Behaviours (one per unit type) and the framework they share -------------------------------------------

void UpdateUnitType0(int unit);
void UpdateUnitType2(int unit);
void UpdateUnitType3(int unit);
void UpdateUnitType4(int unit);
void UpdateUnitType5(int unit);
void UpdateUnitType6(int unit);
void UpdateUnitType7(int unit);
void UpdateUnitType8(int unit);
void UpdateUnitType9(int unit);
void UpdateUnitType11(int unit);
void UpdateUnitType12(int unit);
void UpdateUnitType13(int unit);
void UpdateUnitType14(int unit);
void UpdateUnitType15(int unit);
void UpdateUnitType16(int unit);
void UpdateUnitType17(int unit);
void UpdateUnitType20(int unit);
void UpdateUnitType21(int unit);
void UpdateUnitType22(int unit);
void UpdateUnitType27(int unit);
void UpdateUnitType29(int unit);
void UpdateUnitType31(int unit);
void UpdateUnitType33(int unit);
void UpdateUnitType34(int unit);
void UpdateUnitType45(int unit);
void UpdateUnitType46(int unit);
void UpdateUnitType48(int unit);
void UpdateUnitType51(int unit);
void UpdateUnitType64(int unit);
void UpdateUnitType65(int unit);
void UpdateUnitType70(int unit);
void UpdateUnitType71(int unit);
void UpdateUnitType80(int unit);
void UpdateUnitType86(int unit);
void UpdateRecurringRival(int unit);
void EmitRecurringRivalParticle(int unit);
void UpdateStage3Rival(int unit);
void UpdateStage4Rival(int unit);
void UpdateStage5Rival(int unit);
void UpdateStage6Rival(int unit);
void UpdateStage8Rival(int unit);
void UpdateRivalCompanion(int unit);
void UpdateOrbitingBlade(int unit, int trail);
void UpdateFallingSword(int unit);
void FollowLeaderUnit(int unit);
// The formation of a dead leader: member becomes the leader (type 0, or 11 for a ring) and the others of its
// type that followed oldLeader follow it in slots 1, 1, 2, 2, ...
void TakeOverFormation(int member, int oldLeader);
// -1 or 1, the side to turn away from the first record within 150 px (the unit itself counts, at angle 0);
// 0 only for an index outside the table.
int PickAvoidSide(int unit);

// Routines of the tailed wisps, jets, tanks, bayonets and chains.
// Two missiles at record 0 for a variant-1 unit within 2500 px of it: 1 when they were launched.
int FireMissilesAtUnitZero(int unit);
void FireRearGunBurst(int unit);
void LaunchCarrierSalvo(int unit);
void LaunchJetVolley(int unit);
void FireJetGunShot(int unit, double angle);
// The first other alive, on-screen tank within 90 px, or -1.
int FindNearbyTank(int unit);
void StartTankDash(int unit, int pilot);
// 0 for any type but 49; 1 after the missile tank's weapons ran.
int RunMissileTankWeapons(int unit);
void RunBayonetLunge(int unit);
// 1 while the dash dodge runs, 0 when the unit is not dodging.
int RunDashDodge(int unit, int pilot, double step);
// Clears the remnants hanging from a Brond body that is placed again.
void PrepareBrondArms(int body);
void LoadBrondArmImages();
// 1 when linked to a gem.
int LinkGemLauncher(int launcher);
void MoveRadius(int unit);
// Sets turnRate to the lead angle toward the player.
void AimRadius(int unit);
double LeadAngleForRadius(int unit);
// The line of three and the vanishing; skipped (only counted) by the difficulty rule.
void FireRadiusShot(int unit, double x, double y, double angle, int preAdvance);
// Frees the record behind an afterimage: no wreck, no score.
void VanishRadius(int unit, double angle);
void AlertOtherRadius(int unit);
void PushRadius(int unit, double x, double y);
void StartRadiusEvasion(int unit);
void RunRadiusVolley(int unit);
void StartRadiusVolley(int unit);

// The arm-wielding Brond. A body's hold level is its missilesInFlight (0..100).
// 1 while the body holds a live unit.
int StepBrondHold(int body);
void SweepBrondLaser(int body, double playerDistance);
void AimBrondGunArm(int arm);
void StepBrondMissileArm(int arm);
void SetArmShielding(int arm, int holdLevel);
void ReleaseBrondMissiles(int body);
void BrondSlam(int body);
void ReleaseBrondPieces(int body);
// Another held unit (type 29) within 300 px, or -1.
int FindNearbyHeldUnit(int unit);
// The nearest free on-screen unit within 300 px (a Brond at once), or -1.
int FindBrondTarget(int body);
void ShapeBrondGunArm(int arm);

// ---- Enemy drawing -----------------------------------------------------------------------------------------

void DrawUnitKind2(int unit);
void DrawUnitKind3(int unit);
void DrawUnitKind4(int unit, int cycle);
void DrawUnitKind5(int unit, int cycle);
void DrawUnitKind6(int unit);
void DrawUnitKind7(int unit);
void DrawUnitKind8(int unit);
void DrawUnitKind9(int unit);
void DrawUnitKind10(int unit);
void DrawUnitKind17(int unit);
void DrawUnitKind18(int unit);
void DrawUnitKind21(int unit);
void DrawUnitKind30(int unit);
void DrawUnitKind31(int unit);

// The gun arm's strip: its head and the slices along its shaped history.
void DrawBrondArmQuad(int unit, double cameraX, double cameraY);
// The arm head (16 x 44), then 14 slices of 16 x 6.
constexpr int kBrondArmImageCount = 15;
extern ImageHandle gBrondArmImages[kBrondArmImageCount];

// ---- Pilot records and rivals ------------------------------------------------------------------------------

// Pilot sprites: three frames per set (entry set * 3 + gPilotSpritePhase); the moving table goes on at 24
// with six flash frames per set (entry 24 + set * 6 + frame). Sets 0..5 are the rivals' rivalId.
constexpr int kPilotSpriteSets = 6;
constexpr int kPilotFacingSpriteCount = kPilotSpriteSets * 3;
constexpr int kPilotFlashSpriteBase = 24;
constexpr int kPilotMovingSpriteCount = kPilotFlashSpriteBase + kPilotSpriteSets * 6;
extern ImageHandle gPilotFacingSprites[kPilotFacingSpriteCount];
extern ImageHandle gPilotMovingSprites[kPilotMovingSpriteCount];

// What BounceRivalOffPlayer answers when there was no contact.
constexpr int kNoBodyContact = -128;

void ResetPilotRecord(int pilot);
void AdvancePilotSpritePhase();

// The rival framework: the per-frame pilot step and the moves every rival routine shares. Each takes the
// unit and, where it writes pilot fields, the pilot record; a unit without a pilot record is left alone.
// The ended pilotKind (0 none), plus 100 while the barrier regenerates.
int StepRivalPilot(int unit, int pilot, int dodgeDelay, int chargeLength, int trailMark);
void MoveRival(int unit, int mode, int facePlayer);
// 1 when the barrier changed.
int RegenerateRivalBarrier(int unit, int pilot);
// The whole-radian angle from the player to the unit on contact, else kNoBodyContact.
int BounceRivalOffPlayer(int unit);
// One frame of AI state 4; 4 when a contact recoil ended (the caller counter-dashes), else 0.
int RunRivalRecoil(int unit, int pilot, int mode);
void RunRivalRecoilAndCounter(int unit, int pilot, int mode);
void ResolveRivalMelee(int unit, int pilot, int range);
void StepPilotSwing(int pilot);
void SteerPilot(int pilot, double direction);
double ClampAngleStep(double from, double to, double limit);
void StartRivalLunge(int unit, int pilot);
void StartRivalLungeLong(int unit, int pilot);
// angle 99 aims at the player.
void StartRivalSlashAt(int unit, double angle);
void StartRivalSideStep(int unit, int pilot);
void StartRivalDash(int unit, int pilot, double angle);
void StartRivalOrbit(int unit);
void RivalMissileFanOrSideStep(int unit);
void FireRivalShot(int unit, int preAdvance);
void KnockBackRivalAndSwing(int unit, double angle, double swingAngle);
void KnockBackRivalFrom(int unit, int pilot, double angle, int byContact);
int CanRivalCatchShield(int unit);
int TryRivalCatchShield(int unit);

// The recurring rival's state entries and state routines (the stage 5 rival shares several).
void EnterRivalCircleStrafe(int unit);
void EnterRivalUnitHunt(int unit);
void EnterRivalMissileChase(int unit);
void StartRivalDashThenFan(int unit, double angle);
void RunRivalCircleStrafe(int unit);
void RunRivalTracerStrafe(int unit);
void RunRivalOrbit(int unit, int set, double slowDown);
void RunRivalSweep(int unit);
void RunRivalUnitHunt(int unit);
void FindHuntTarget(int unit);
void RunRivalMissileChase(int unit);
void RunRecurringRivalStage5Pursuit(int unit);
// The hunting flight (AI state 0) of the recurring rival; with stage5Rules the stage 5 rival's form (wide
// edge margins turned by a slash, no missile from afar, no unit hunt, no missile chase).
void RunRivalHuntingFlight(int unit, int stage5Rules);
void CastRivalScrollOrArc(int unit, double x, double y, double angle);
void CastRivalWandOrArc(int unit, double x, double y, double angle);
void BindPilotRecord(int unit, int pilot, int barrier);
// The barrier of the unit's pilot record, or -1 without one.
int GetUnitPilotHitPoints(int unit);
// 1 when no swing, flash or recoil runs (0 without a pilot record).
int IsPilotIdle(int unit);
// 1 while a pose counts down or an action runs (0 without a pilot record).
int IsPilotBusy(int unit);
// Starts the charged rush unless one runs or is cooling down.
void StartPilotCharge(int pilot);
void StepRivalShield(int unit);
void DamageRivalBarrier(int unit, int damage, double angle);
void AgeDashMarks();

// Rival draw routines by draw kind: 24, 25, 26, 28, 27 (booster set 2), 22.
void DrawRecurringRival(int unit);
void DrawStage3Rival(int unit);
void DrawStage4Rival(int unit);
void DrawStage5Rival(int unit);
void DrawRivalSprite(int unit, int boosterSet);
void DrawStage8Rival(int unit);
void LoadRecurringRivalImages();
void LoadStage3RivalImages();
// The stage-4 rival wears the player character's images: loaded with the stage's units.
void LoadStage4RivalImages();
void LoadStage5RivalImages();
void LoadStage6RivalImages();
void LoadStage8RivalImages();
// A booster-flame set (0..2) from its strip: twelve entries, one for each pilot countdown value.
void LoadRivalBoosterImages(int set, const char* path);
// The recurring rival's images wait in holding tables until its spawn copies them into sprite set 0.
void FillRecurringRivalSprites();
void DrawRivalChargeGauge(int unit);
void DrawStage4Lance(int unit);
void DrawStage5Afterimages(int unit);
// The stage 4 rival's lance frames and the three booster-flame sets.
constexpr int kRivalLanceFrames = 5;
constexpr int kRivalBoosterSets = 3;
constexpr int kRivalBoosterEntries = 12;
extern ImageHandle gRivalLanceImages[kRivalLanceFrames];
extern ImageHandle gRivalBoosterImages[kRivalBoosterSets][kRivalBoosterEntries];
int SpawnRivalType77(double x, double y);

// 1 when the stage 5 rival guards the hit (the damage is cancelled).
int GuardStage5RivalHit(int unit, int source, double angle);
void WarpStrikeStage5Rival(int unit, double x, double y);
// The stage 5 rival's strike routine aimed at another unit (the recurring rival's duel uses it too).
void StrikeAtUnit(int unit, int other);
void RunStage5RivalDuel(int unit);
void RunStage5RivalAfterWarp(int unit);
void ExtendStage5RivalMelee(int unit, int pilot);
void RunStage5RivalCastStrafe(int unit);
void StartDuelBounceSlash(int unit, int other);
void TickRivalGuardMarks();

// The stage 3 rival's jump to another route.
void WarpStage3Rival(int unit);
void RunRival83Lunge(int unit);
void RunRival83ChargeCircle(int unit);
void RunRival83ShieldCatch(int unit);
void RunRival83LanceSpin(int unit);
void StartRival83SideSlash(int unit);
void StartRival83Charge(int unit);
void StepRival83Lance(int unit);
// Character 0: one burst at once; the others: curving pairs on counter values 1 modulo 12.
void RunRivalMissileBarrage(int unit);
void FireRivalLeadShot(int unit);
void FireRivalTracerAtLead(int unit);
void FireFromRivalShield(int unit);
void FireSpreadFromRivalShield(int unit);
void FireRival85Strike(int unit);
void MarkRival85Strikes(int unit);
void FireFlakFromRivalShield();
void LaunchRival85MissileRing(int unit);
void StartRival85Slash(int unit);
void RunRival85Slash(int unit);

// The stage 8 rival: its own pilot step, the twin-blade spin and the states 1 hover, 2 rush, 3 sweep and
// 4 recoil (its hunting flight is state 0).
void StepStage8RivalPilot(int unit, int pilot);
void StartStage8Slash(int unit, double angle);
void StartTwinBladeSpin(int pilot);
void RunStage8Rush(int unit);
void RunStage8Hover(int unit);
void RunStage8Recoil(int unit, int pilot);
void RunStage8Sweep(int unit);

// The type-24 blade's own state: it drops while its rival's barrier is broken.
void StepDroppedBlade(int unit);
