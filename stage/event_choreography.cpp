// The event scenes' update cases: what each event moves, spawns and aims the camera at, frame by frame,
// between the dialogue update and the camera move. The flags the dialogue raises switch their steps.
#include "stage/stage_local.h"
#include "stage/stage_scripts.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/services.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>

namespace {

// Shorthands that return references into the event counters, event flags and unit table, so that
// ++C(0) and F(2) = 3 write straight through.
int32_t& C(int i) { return gEventCounters[i]; }
uint8_t& F(int i) { return gEventFlags[i]; }
UnitRecord& R(int i) { return gUnits[i]; }

// Adds k times AngleDifference(a, b) to a, so repeated calls ease a toward b by a fixed fraction
// of what remains.
void TurnToward(double& a, double b, double k) { a += k * AngleDifference(a, b); }

void MoveAlong(UnitRecord& u, double s, double h)
{
    u.worldX += s * std::cos(h);
    u.worldY += s * std::sin(h);
}

void PanToward(double x, double y) { StartCameraPan(x, y); }
void PanToward(const UnitRecord& u) { StartCameraPan(u.worldX, u.worldY); }

PilotRecord* PilotOf(int unit)
{
    const int p = gUnits[unit].pilotIndex;
    // Returns null when pilotIndex is not a valid pilot slot, so every helper below has to handle
    // a unit that has no pilot.
    return IsPilotIndex(p) ? &gPilots[p] : nullptr;
}

// A dash or a hit: the pilot flashes (255, or 1) and its countdown restarts.
void FlashPilot(int unit, int flash, int countdown)
{
    if (PilotOf(unit) == nullptr) return;
    PilotRecord& p = *PilotOf(unit);
    // 255 passes through the unsigned cast, so the signed timer stores -1; 1 stays 1. A negative
    // countdown leaves the pilot's countdown unchanged.
    p.flashTimer = int8_t(uint8_t(flash));
    if (countdown >= 0) p.countdown = uint8_t(countdown);
}

int PilotPose(int unit)
{
    const PilotRecord* p = PilotOf(unit);
    return p ? p->poseCode : 0;
}

int PilotSide(int unit)
{
    const PilotRecord* p = PilotOf(unit);
    return p ? p->spriteSide : 0;
}

void WingTrailAt(const UnitRecord& u, double angle, double value)
{
    PushWingTrailPair(u.worldX, u.worldY, angle, value);
}

double ViewX() { return gCameraCenterX - 400.0; }
double ViewY() { return gCameraCenterY - 300.0; }

// ---- event 1 -------------------------------------------------------------------------------------------------

void UpdateEvent1()
{
    for (UnitRecord& u : gUnits) u.onScreen = 0;
    RevealRecord0Group();
    MoveRecord0GroupInEvent();
    ++C(0);
    UnitRecord& r0 = R(0);
    // The heading sways 0.2 to either side of pi, one full sway about every 628 frames. The steer
    // target points the opposite way.
    r0.heading = kGamePi + 0.2 * std::cos(0.01 * C(0));
    r0.steerTargetX = r0.heading + kGamePi;
    MoveAlong(r0, 3.0, r0.heading);
    const int c0 = C(0);
    // On frame 1 the camera starts 398 above r0 and closes by 2 a frame until it is level at frame
    // 200. Horizontally it stays 160 left of r0 until frame 220, then closes to 60 left by frame
    // 320.
    PanToward(r0.worldX + std::clamp(c0 - 220, 0, 100) - 160.0, r0.worldY - (400 - std::min(2 * c0, 400)));
}

// ---- event 2 -------------------------------------------------------------------------------------------------

constexpr int kTourRecords[4] = {2, 13, 24, 35};

void UpdateEvent2()
{
    ++C(0);
    StepGuideMarker();
    UnitRecord& r1 = R(1);
    if (F(1) == 0) {
        if (F(0) == 0) {
            // Only the step from 0 to 1 happens here; the tour below waits for F(2) to reach 2.
            if (F(2) == 0) F(2) = 1;
            PanToward(9500.0 + C(0), 8800.0);
            if (C(0) > 240) {
                C(0) = 0;
                F(0) = 1;
            }
        }
        // the tour: each stop lasts until c2 passes 80 and places one launcher, on its first frame
        if (F(2) >= 2 && F(2) <= 5) {
            // On frame 81 of a stop, F(2) moves on and C(2) drops to 0. The next stop therefore
            // pans with c2 = 0 on its first frame, and its launcher appears one frame later, at c2
            // = 1. After stop 5, C(2) = 100 and stop 6 skips the block.
            ++C(2);
            if (C(2) > 80) {
                F(2) = uint8_t(F(2) + 1);
                C(2) = F(2) == 6 ? 100 : 0;
            }
            const int stop = F(2);
            if (stop <= 5) {
                const int record = kTourRecords[stop - 2];
                const UnitRecord& t = R(record);
                const int c2 = C(2);
                // Each stop drifts the pan by c2. Stop 2 climbs to 80 above its record; stop 3
                // runs from 100 below to 20 above; stop 4 from 100 left to 20 left; stop 5 from 70
                // left to 10 right, at 88 above.
                switch (stop) {
                case 2:
                    gEventZoomMode = -2;
                    PanToward(t.worldX, t.worldY - c2);
                    break;
                case 3: PanToward(t.worldX, t.worldY + 100 - c2); break;
                case 4: PanToward(t.worldX + c2 - 100, t.worldY); break;
                default: PanToward(t.worldX + c2 - 70, t.worldY - 88); break;
                }
                if (c2 == 1) SpawnSoulFireLauncher(record, TruncToInt(t.worldX), TruncToInt(t.worldY));
            }
        }
    } else {
        if (F(1) == 1) {
            if (gBgmFadeCounter > 0) --gBgmFadeCounter;
            F(1) = 2;
            gEventZoomMode = 1;
        }
        PanToward(r1);
        SpawnParticleKind0(r1.worldX, r1.worldY);
        r1.heading = 1.8 + 0.1 * std::cos(0.05 * C(0));
        MoveAlong(r1, 3.0, r1.heading);
        // A fresh stateTimer gets one extra particle pair. After that, pairs come every frame
        // while the timer is below 4.
        if (r1.stateTimer == 0) {
            r1.stateTimer = 1;
            SpawnParticlePairKind2(r1.worldX, r1.worldY);
        }
        if (r1.stateTimer < 4) SpawnParticlePairKind2(r1.worldX, r1.worldY);
        r1.steerTargetY = r1.heading + kGamePi / 2;
        if (F(1) == 3) {
            ++C(1);
            // Two wands spawn from r1's truncated position, ten frames apart, with -2.0 and then
            // 0.0 as their last argument.
            if (C(1) == 2) SpawnUnitType38(std::trunc(r1.worldX), std::trunc(r1.worldY), -2.0);
            if (C(1) == 12) SpawnUnitType38(std::trunc(r1.worldX), std::trunc(r1.worldY), 0.0);
            for (int i = 0; i < kUnitCount; ++i) {
                UnitRecord& u = gUnits[i];
                if (!u.alive || u.behaviourType != UnitTypeWand) continue;
                UpdateUnitType38(i);
                ++u.stateTimer; // twice the pace in the scene
            }
        }
    }
    UpdateEffects();
    SnapShipPartsToOwners();
    AnimatePilotFlash();
    MoveEventSceneMissiles(ViewX(), ViewY());
}

// ---- event 21 ------------------------------------------------------------------------------------------------

void UpdateEvent21()
{
    UnitRecord& r1 = R(1);
    SnapShipPartsToOwners();
    ++C(0);
    UpdateEffects();
    if (r1.stateTimer == 0) r1.stateTimer = 1;
    AnimatePilotFlash();
    r1.alive = 1;
    SpawnParticleKind0(r1.worldX, r1.worldY);
    // From frame 60 the craft falls. There is one explosion on frame 60, then each frame the steer
    // angle spins by 0.2, velocityY gains 0.02 (2 after 100 frames) and speed keeps 99%.
    if (C(0) >= 60) {
        if (C(0) == 60) ExplodeAtPoint(r1.worldX, r1.worldY, 0.0);
        r1.steerTargetY += 0.2;
        r1.velocityY += 0.02;
        r1.speed *= 0.99;
    }
    r1.worldX += std::cos(r1.heading) * r1.speed + r1.velocityX;
    r1.worldY += std::sin(r1.heading) * r1.speed + r1.velocityY;
    // C(1) grows only once F(0) is raised, and the camera stops following r1 when C(1) reaches 34.
    if (F(0) > 0) ++C(1);
    if (C(1) < 34) PanToward(r1);
}

// ---- event 3 -------------------------------------------------------------------------------------------------

void UpdateEvent3()
{
    UnitRecord& r0 = R(0);
    PilotRecord* pilot = PilotOf(0);
    // the pilot's pose frame runs while above 0 and rests after 64
    if (pilot && pilot->recoilTimer > 0)
        pilot->recoilTimer = int8_t(pilot->recoilTimer >= 64 ? 0 : pilot->recoilTimer + 1);

    UpdateEffects();
    gPressShieldBash = 2; // the shield strikes on its own
    if (F(2) == 12) gShieldTargets[0].aimAngle = 0.7;
    UpdatePlayerShields();
    AimShieldTargetForEvent();
    SetShieldModelAnimTime();
    UpdateEnemyGunfire(ViewX(), ViewY());
    TickPilotCountdown(r0.pilotIndex);
    AnimatePilotSprite(0, 1);

    ++C(0);
    // The push runs while C(0) is below 120 and F(2) is below 10. Its first argument stays
    // negative until frame 84.
    if (C(0) < 120 && F(2) < 10) PushPlayerInEvent3(C(0) - 84, -2.0);

    const double toPlayer = AngleFromTo(r0.worldX, r0.worldY, gPlayer.worldX, gPlayer.worldY);
    switch (F(2)) {
    case 0:
        // After frame 140, the player's facing eases a tenth of the way to 0 each frame.
        if (C(0) > 140) TurnToward(gPlayer.facing, 0.0, 0.1);
        gShieldGlow[0] = 0;
        break;
    case 1: {
        FlashPilot(0, 255, -1);
        // The turn rate is capped at 0.01 radians a frame, so r0 swings round gradually while
        // closing at 4 a frame.
        r0.heading += std::clamp(AngleDifference(r0.heading, toPlayer), -0.01, 0.01);
        MoveAlong(r0, 4.0, r0.heading);
        r0.steerTargetY = r0.heading;
        gPlayer.facing = 0.0;
        AnimatePilotSprite(1, 1);
        if (PointDistance(r0.worldX, r0.worldY, gPlayer.worldX, gPlayer.worldY) < 200.0) F(2) = 2;
        break;
    }
    case 2:
        // The steer angle spins 0.5 a frame until C(0) passes 24. Then recoilTimer % 24 + 1 makes
        // a non-negative timer positive again, which restarts the pose run counted at the top.
        r0.steerTargetY += 0.5;
        AnimatePilotSprite(0, 1);
        if (C(0) > 24) {
            r0.steerTargetY = kGamePi;
            F(2) = 3;
            if (pilot) pilot->recoilTimer = int8_t(pilot->recoilTimer % 24 + 1);
        }
        break;
    default: break;
    }
    if (F(2) >= 1) {
        AdvanceShieldGlow();
        PanToward((r0.worldX + gPlayer.worldX) * 0.5, (r0.worldY + gPlayer.worldY) * 0.5);
    }
    switch (F(2)) {
    case 10:
        F(2) = 11;
        C(0) = 0;
        r0.speed = 0.0;
        break;
    case 11: {
        // the three dashes: frame, heading, flash
        static constexpr struct {
            int frame;
            double heading;
            int flash;
        } kDashes[3] = {{4, 1.3, 255}, {34, -0.8, 255}, {64, -0.1, 1}};
        // Only one dash can match a given frame. The third dash, on frame 64, also moves the scene
        // to stage 12 and sets zoom mode -1.
        for (const auto& dash : kDashes) {
            if (C(0) != dash.frame) continue;
            r0.speed = 8.0;
            r0.heading = dash.heading;
            FlashPilot(0, dash.flash, 11);
            if (dash.frame == 64) {
                F(2) = 12;
                C(0) = 0;
                gEventZoomMode = -1;
            }
            break;
        }
        TurnToward(r0.steerTargetY, toPlayer, 0.07);
        // Between dashes the heading stays fixed; only the steer target tracks the player.
        MoveAlong(r0, r0.speed, r0.heading);
        // Speed is 8 on a dash frame and keeps 95% each frame. 8 x 0.95^k stays above 4 for k up
        // to 13, which gives 14 frames of trail per dash.
        if (r0.speed > 4.0) {
            WingTrailAt(r0, r0.heading, -r0.heading);
            AnimatePilotSprite(1, 1);
        }
        r0.speed *= 0.95;
        break;
    }
    case 12:
        // Speed no longer decays here, so r0 keeps the 7.6 left after the last dash frame's decay.
        // It travels along its steer target, which eases toward the fixed heading of -0.1.
        PanToward(r0);
        TurnToward(r0.steerTargetY, r0.heading, 0.07);
        MoveAlong(r0, r0.speed, r0.steerTargetY);
        WingTrailAt(r0, r0.steerTargetY, -r0.steerTargetY);
        AnimatePilotSprite(1, 0);
        break;
    default: break;
    }
}

// ---- event 4 -------------------------------------------------------------------------------------------------

void UpdateEvent4()
{
    UnitRecord& r1 = R(1);
    gPlayer.facing *= 0.9;
    r1.steerTargetY = kGamePi;
    const double tx = gPlayer.worldX + 200.0;
    const double ty = gPlayer.worldY;
    // r1 walks at 2 a frame toward a point 200 right of the player. Stopping within 2 pixels keeps
    // a 2-pixel step from jumping back and forth over that point.
    if (PointDistance(r1.worldX, r1.worldY, tx, ty) > 2.0) {
        r1.heading = AngleFromTo(r1.worldX, r1.worldY, tx, ty);
        MoveAlong(r1, 2.0, r1.heading);
    }
    // The last argument is 1 when the player's worldY exceeds r1's by more than 40.
    GetPilotSpriteFrame(1, gEventAnimCycle / 4, PilotPose(1), gPlayer.worldY - r1.worldY > 40.0 ? 1 : 0);
}

// ---- event 6 -------------------------------------------------------------------------------------------------

void UpdateEvent6()
{
    UnitRecord& r1 = R(1);
    UpdateEffects();
    GetPilotSpriteFrame(1, gEventAnimCycle / 4, PilotPose(1), r1.speed > 4.0 ? 1 : 0);
    switch (F(2)) {
    case 1:
        C(3) = 0;
        F(2) = 2;
        break;
    case 2:
        ++C(3);
        // C(1) rises on frames 1 to 59, holds, then falls on frames 181 to 299, never below 1.
        if (C(3) < 60) ++C(1);
        if (C(3) >= 181 && C(3) <= 299 && C(1) > 1) --C(1);
        // On frame 120, r1 appears 230 right of the player, facing pi, at speed 5. Speed drops
        // back to 0 on frame 130. Because the sprite frame is picked before this switch, the
        // moving frame shows on frames 121 to 130.
        if (C(3) == 120) {
            r1.worldX = gPlayer.worldX + 230.0;
            r1.worldY = gPlayer.worldY;
            r1.alive = 1;
            SetPilotSide(1, 1);
            r1.heading = kGamePi;
            r1.steerTargetY = kGamePi;
            r1.speed = 5.0;
        }
        if (C(3) == 130) r1.speed = 0.0;
        if (gBgmFadeCounter > 0) --gBgmFadeCounter;
        break;
    case 3:
        // Case 3 starts the big effect at r1, and case 4 finishes it after 120 frames.
        StartBigEffectType40(r1.worldX, r1.worldY, kGamePi);
        C(3) = 0;
        F(2) = 4;
        break;
    case 4:
        ++C(3);
        if (C(3) > 120) {
            FinishBigEffect();
            F(2) = 5;
        }
        break;
    case 5: F(2) = 6; break;
    case 100:
        AdvanceBgmQueue();
        F(2) = 101;
        break;
    default: break;
    }
}

// ---- event 59 ------------------------------------------------------------------------------------------------

void LeaveBlueGlow(double x, double y)
{
    // Overwrites whatever sits in the ring's next slot, then advances the ring. The glow has a
    // timer of 100, scale 0.7 and alpha 180.
    EffectSlot& e = gEffectSlots[gEffectSlotNext];
    e.effectType = EffectTypeBlueGlow;
    e.worldX = x;
    e.worldY = y;
    e.timer = 100;
    e.scale = 0.7;
    e.alphaParam = 180;
    AdvanceEffectSlotRing();
}

void UpdateEvent59()
{
    UnitRecord& r1 = R(1);
    UpdatePlayerMissiles();
    TickPilotCountdown(r1.pilotIndex);
    UpdateEffects();
    ++C(0);
    const int c0 = C(0);
    gPlayer.facing = AngleFromTo(gPlayer.worldX, gPlayer.worldY, r1.worldX, r1.worldY);
    // Particles come on odd frames in the last 20 of every 32 (13, 15, ..., 31): ten per cycle.
    if (c0 % 2 == 1 && c0 % 32 > 11) SpawnParticleKind0(r1.worldX, r1.worldY);
    r1.steerTargetY = AngleFromTo(r1.worldX, r1.worldY, gPlayer.worldX, gPlayer.worldY);

    const double away = AngleFromTo(gPlayer.worldX, gPlayer.worldY, r1.worldX, r1.worldY);
    // r1's timeline: anim state on frame 24; explosion and flash on 32; dashes of 14 on 60 and
    // 120, aimed 0.5 to either side of the line away from the player.
    if (c0 == 24) {
        r1.animState = 24;
        ClearRecord1PilotState();
    }
    if (c0 == 32) {
        ExplodeAtPoint(r1.worldX, r1.worldY, r1.heading);
        FlashPilot(1, 255, 11);
    }
    if (c0 == 60 || c0 == 120) {
        r1.heading = away + (c0 == 60 ? 0.5 : -0.5);
        r1.speed = 14.0;
        r1.animState = 24;
        FlashPilot(1, 255, 11);
    }
    // Until frame 180, speed keeps 93% a frame, so 14 falls to about 0.18 in 60 frames. Frame 180
    // itself changes nothing here. After it, r1 cruises at 6 and turns toward -0.4 pi.
    if (c0 < 180) {
        r1.speed *= 0.93;
        PanToward(r1);
    } else if (c0 > 180) {
        r1.speed = 6.0;
        TurnToward(r1.heading, -0.4 * kGamePi, 0.01);
        PanToward(r1);
    }

    // the player's answer
    if (F(1) == 1) PanToward(gPlayer.worldX, gPlayer.worldY);
    if (F(1) > 0) ++C(2);
    const int c2 = C(2);
    // From frame 54 to 86 a missile launches on every even frame, indices 0 to 16. Meanwhile the
    // player sidesteps across its facing, 10 frames of 6 and then 23 of 2, 106 pixels in all, with
    // the shield carried along.
    if (c2 >= 54 && c2 <= 86) {
        if (c2 % 2 == 0) LaunchEventMissile((c2 - 54) / 2);
        const double step = c2 < 64 ? 6.0 : 2.0;
        gPlayer.worldX += step * std::cos(gPlayer.facing + kGamePi / 2);
        gPlayer.worldY += step * std::sin(gPlayer.facing + kGamePi / 2);
        gShields[0].worldX = gPlayer.worldX;
        gShields[0].worldY = gPlayer.worldY;
        F(4) = 1;
    } else {
        F(4) = 0;
    }
    if (c2 >= 55 && c2 <= 143) PanToward(MeanPlayerMissileX(), MeanPlayerMissileY());
    if (c2 == 144) F(1) = uint8_t(F(1) + 1);

    // On frame 200, r1 dashes again and units 2 to 17 launch. Their headings fan from 0.5 before
    // to 1.0 past the away line.
    if (c2 == 200) {
        r1.speed = 14.0;
        r1.animState = 24;
        gEventZoomMode = -2;
        r1.heading = (away + kGamePi / 2) * 0.5;
        FlashPilot(1, 255, 11);
        for (int i = 2; i <= 17; ++i) {
            UnitRecord& f = R(i);
            f.stateTimer = 0;
            f.alive = 1;
            f.speed = 4.0 + 0.3 * KitGetRandom(10);
            f.heading = away + (i - 7) * 0.1;
        }
    }
    if (c2 > 200) r1.speed *= 0.94;
    // On frame 296, r1 turns to -1.3. From then on its speed is held at 4.1 and its steer target
    // follows the heading.
    if (c2 == 296) {
        r1.heading = -1.3;
        FlashPilot(1, 255, 11);
    }
    if (c2 > 296) {
        r1.speed = 4.1;
        r1.steerTargetY = r1.heading;
    }

    for (int i = 1; i <= 17; ++i) {
        UnitRecord& u = R(i);
        MoveAlong(u, u.speed, u.heading);
        PlayerMissile& m = gPlayerMissiles[i - 1];
        // Each of the 17 missile delays counts down through the unsigned cast, so 0 wraps to 255.
        m.delay = uint8_t(m.delay - 1);
        if (i == 1) continue;
        // A unit that has not launched yet waits at r1's position.
        if (u.speed <= 0.0) {
            u.worldX = r1.worldX;
            u.worldY = r1.worldY;
            continue;
        }
        SpawnSparkle(u.worldX, u.worldY);
        ++u.stateTimer;
        if (u.stateTimer > 136) TurnToward(u.heading, kGamePi / 2, 0.1);
        if (u.alive && u.hitPoints < 0) {
            LeaveBlueGlow(u.worldX, u.worldY);
            F(3) = uint8_t(F(3) + 1);
            ResetUnit(i);
        }
    }

    UnitRecord& r6 = R(6);
    // While unit 6 flies, the camera tracks r1 until frame 260. It then blends from unit 6 to the
    // missiles' mean position over 100 frames, reaching halfway at 310.
    if (r6.speed > 0.0) {
        if (c2 < 260) {
            PanToward(r1);
        } else {
            const double t = std::min(c2 - 260, 100) * 0.01;
            const double mx = MeanPlayerMissileX();
            const double my = MeanPlayerMissileY();
            r6.steerTargetY = 1.0 - t;
            r6.typeDouble = t;
            PanToward(r6.worldX * (1.0 - t) + mx * t, r6.worldY * (1.0 - t) + my * t);
        }
        // Once unit 6 is down or missile 4 is idle, unit 6's timer counts. Below 120 it zeroes
        // gCameraPanFrames every frame; after that, a slow pan heads back to r1.
        if (r6.hitPoints < 0 || gPlayerMissiles[4].state == 0) {
            ++r6.stateTimer;
            if (r6.stateTimer < 120) gCameraPanFrames = 0;
            else StartSlowCameraPan(r1.worldX, r1.worldY);
        }
    }

    // The ending starts when F(2) is set or there are more than five kills. From C(3) = 33 the pan
    // target moves one pixel a frame further in +y from r1.
    if (F(2) > 0 || F(3) > 5) {
        ++C(3);
        if (C(3) == 33) gEventZoomMode = 1;
        if (C(3) > 33) PanToward(r1.worldX, r1.worldY + C(3) - 33);
    }
    GetPilotSpriteFrame(1, gEventAnimCycle / 4, PilotPose(1), r1.speed > 3.0 ? 1 : 0);
}

// ---- event 71 ------------------------------------------------------------------------------------------------

void UpdateEvent71()
{
    C(0) = std::min(C(0) + 1, 300);
    if (C(1) > 0) ++C(1);
    UpdateEffects();
    UpdatePlayerShields();
    PushShieldHistory();
    gHeldItem.steerTargetX = gShields[0].angle - 0.3 * kGamePi;
    gHeldItem.heading += 0.02;
    gEventModel.spinA += 0.005;
    gEventModel.spinB += 0.01;
    AdvanceShieldGlow();
    gEventModel.drawA = 100;
    gEventModel.drawB = 100;

    PlayerPose& p = gPlayer;
    const int c0 = C(0);
    // For the first 59 frames the model waits at 2000, 1000 from the player. The camera slides in
    // from an offset of (472, -236) on frame 1 toward no offset.
    if (c0 < 60) {
        gEventModel.x = p.worldX + 2000.0;
        gEventModel.y = p.worldY + 1000.0;
        F(4) = 1;
        gShieldTargets[0].aimAngle = 0.2;
        gShieldTargets[0].aimHold = 60;
        PanToward(p.worldX + (60 - c0) * 8, p.worldY - (60 - c0) * 4);
    } else {
        StartSlowCameraPan(p.worldX + 100.0 * std::cos(p.facing), p.worldY + 100.0 * std::sin(p.facing));
    }

    // Frames 121 to 299: the player spins 0.1 a frame. Passing -1.5 pi jumps C(0) to 300, which
    // ends the spin and the 4-a-frame flight, resets facing to 2 pi and starts C(1).
    if (C(0) >= 121 && C(0) <= 299) {
        p.facing -= 0.1;
        gShieldTargets[0].aimAngle = 1.2;
        gShieldTargets[0].aimHold = 60;
        if (p.facing < -1.5 * kGamePi) {
            ++C(1);
            C(0) = 300;
            p.facing = kGameTwoPi;
            F(4) = 0;
            gEventZoomMode = 2;
        }
    } else if (C(1) == 0) {
        p.facing -= 0.01;
    } else if (p.facing > 0.0) {
        p.facing -= 0.01;
        gEventAvatarScale = std::max(gEventAvatarScale - 0.01, -0.5);
        // uint8_t(-1) stores 255, which passes the F(4) > 0 test for the wing trails below.
        F(4) = uint8_t(-1);
        gShieldTargets[0].aimAngle = 0.2;
        gShieldTargets[0].aimHold = 60;
    }

    if (C(0) < 300) {
        p.worldX += 4.0 * std::cos(p.facing);
        p.worldY += 4.0 * std::sin(p.facing);
    } else {
        p.worldX += 2.0 * std::cos(1.0);
        p.worldY += 2.0 * std::sin(1.0);
        if (F(1) == 0) PanToward(p.worldX + 100.0 * std::cos(p.facing), p.worldY + 100.0 * std::sin(p.facing));
    }

    // One-shot: the model is placed 4000, 2000 from the player, and the camera is aimed 800 back
    // from it along 1 radian. F(1) = 2 then runs the chase.
    if (F(1) == 1) {
        C(0) = 300;
        gEventZoomMode = -2;
        PanToward(p.worldX + 4000.0 - 800.0 * std::cos(1.0), p.worldY + 2000.0 - 800.0 * std::sin(1.0));
        F(1) = 2;
        StartFieldEffectType42();
        gEventModel.x = p.worldX + 4000.0;
        gEventModel.y = p.worldY + 2000.0;
    }
    if (F(1) == 2) {
        ++C(1);
        gEventModel.x += 4.0 * std::cos(1.0);
        gEventModel.y += 4.0 * std::sin(1.0);
        // The camera sits (600 - C(1)) x 2 behind the model along its path. That distance is 0 at
        // 600 and puts the camera ahead of the model after that. At 900 a slow pan takes over.
        if (C(1) < 900) {
            const double back = (600 - C(1)) * 2.0;
            PanToward(gEventModel.x - back * std::cos(1.0), gEventModel.y - back * std::sin(1.0));
        } else {
            StartSlowCameraPan(gEventModel.x + 100.0, gEventModel.y - 50.0);
            if (C(1) == 900) gEventZoomMode = 1;
        }
    }

    if (F(2) > 0) {
        PanToward(p.worldX, p.worldY);
        EffectSlot& big = gEffectSlots[kEffectSlotBigSpecial];
        if (big.effectType != 0) {
            big.timer -= 2;
            if (big.timer < 0) ClearEffectSlot(kEffectSlotBigSpecial);
        }
        gEventZoomMode = 2;
    }

    // The shield target rides 110 ahead of the player. The held item eases a tenth of the way each
    // frame toward a point 30 out along the shield's angle.
    gShieldTargets[0].x = p.worldX + 110.0 * std::cos(p.facing);
    gShieldTargets[0].y = p.worldY + 110.0 * std::sin(p.facing);
    const ShieldRecord& s = gShields[0];
    gHeldItem.worldX += 0.1 * (s.worldX + 30.0 * std::cos(s.angle) - gHeldItem.worldX);
    gHeldItem.worldY += 0.1 * (s.worldY + 30.0 * std::sin(s.angle) - gHeldItem.worldY);
    if (F(4) > 0) PushWingTrailPair(p.worldX, p.worldY, p.facing, -p.facing);
    gSoulFires[0].worldX = s.worldX + 100.0;
    gSoulFires[0].worldY = s.worldY;

    if (F(3) > 0) {
        if (F(3) == 2) {
            LaunchEventMissileVolley();
            F(3) = 3;
            C(3) = 1;
        }
        if (F(3) == 4) C(3) = 2;
        PanToward(p.worldX + 100.0, p.worldY);
        // Missile updates follow a 150-frame cycle on gEventFrames: every 3rd frame for positions
        // 0 to 60, every 2nd up to 120, and every 4th up to 149.
        const int t = gEventFrames % 150;
        const int every = t <= 60 ? 3 : t <= 120 ? 2 : 4;
        if (gEventFrames % every == 0) UpdatePlayerMissiles();
        R(77).worldX = p.worldX + 150.0;
        R(77).worldY = p.worldY + 64.0;
    }
}

// ---- event 81 ------------------------------------------------------------------------------------------------

void UpdateEvent81()
{
    UnitRecord& r0 = R(0);
    SnapShipPartsToOwners();
    UpdateEffects();
    ++C(0);
    const int c0 = C(0);
    // The pan target moves from 199 past r0 in +y by one pixel a frame, jittered horizontally by
    // KitGetRandom(40) - 20.
    PanToward(r0.worldX + KitGetRandom(40) - 20, r0.worldY + 200 - c0);
    r0.onScreen = 1;
    // Every 3rd frame spawns an explosion, and frames 1, 43, 85 and so on spawn an effect of type
    // 6 or 39. Each is offset from r0 by KitGetRandom(600) - 300 on both axes.
    if (c0 % 3 == 0) {
        const double x = r0.worldX + KitGetRandom(600) - 300;
        const double y = r0.worldY + KitGetRandom(600) - 300;
        SpawnEffectType7Explosion(x, y, 0.0);
    }
    if (c0 % 42 == 1) {
        const double x = r0.worldX + KitGetRandom(600) - 300;
        const double y = r0.worldY + KitGetRandom(600) - 300;
        SpawnEffectType6Or39(64, 0, x, y);
    }
    // the dialogue is skipped for the player so that the stage end follows
    if (c0 > 600 && gPressMouseLeft == 0) {
        gPressMouseLeft = 1;
        gEventClickInjected = 1;
    }
}

} // namespace

// ---- named cases ---------------------------------------------------------------------------------------------

void UpdateEvent5Companion()
{
    UnitRecord& r2 = R(2);
    UnitRecord& r3 = R(3);
    UpdateEffects();
    GetPilotSpriteFrame(3, gEventAnimCycle / 4, PilotPose(3), 0);
    ++C(0);
    if (F(0) == 0) {
        PanToward((r3.worldX + gPlayer.worldX) * 0.5, (r3.worldY + gPlayer.worldY) * 0.5);
        // Until F(0) is set, r3 faces the player but moves at 1.2 toward a point 200 right of it.
        // It stops once the player's worldY exceeds r3's by less than 0.5.
        r3.steerTargetY = AngleFromTo(r3.worldX, r3.worldY, gPlayer.worldX, gPlayer.worldY);
        r3.heading = AngleFromTo(r3.worldX, r3.worldY, gPlayer.worldX + 200.0, gPlayer.worldY);
        r3.speed = 1.2;
        SetPilotSide(3, 1);
        if (gPlayer.worldY - r3.worldY < 0.5) {
            F(0) = 1;
            r3.speed = 0.0;
        }
    }
    // F(1) = 1 is a one-shot reveal of r2. In state 2, r2's heading eases toward -4, and after 64
    // frames typeDouble falls 0.15 a frame until it is below -1.5 pi, which takes 32 frames from
    // 0.
    if (F(1) == 1) {
        r2.alive = 1;
        r2.heading = -1.0;
        SpawnEffectType17(2, r2.worldX, r2.worldY);
        F(1) = 2;
        PlayStandOnSoundAt(0);
    } else if (F(1) == 2) {
        ++C(1);
        r2.heading += 0.1 * (-4.0 - r2.heading);
        if (C(1) > 64) {
            r2.typeDouble -= 0.15;
            if (r2.typeDouble < -1.5 * kGamePi) F(1) = 3;
        }
    }
    // r2 is placed against r3 before r3 moves, so it lags by one step. Its y bobs 6 to either side
    // of r3's, one cycle about every 209 frames.
    r2.worldX = r3.worldX - 24.0;
    r2.worldY = r3.worldY + 6.0 * std::cos(0.03 * gEventFrames);
    MoveAlong(r3, r3.speed, r3.heading);
}

void UpdateEvent51()
{
    UnitRecord& r1 = R(1);
    UnitRecord& r3 = R(3);
    ++C(0);
    UpdateEffects();
    DecayWingTrails();
    GetPilotSpriteFrame(1, gEventAnimCycle / 4, PilotPose(1), r1.speed > 3.0 ? 1 : 0);
    GetPilotSpriteFrame(3, gEventAnimCycle / 4, PilotPose(3), 1);
    if (r1.speed > 4.0) WingTrailAt(r1, r1.steerTargetY, -r1.steerTargetY);
    if (r3.alive) SpawnParticleKind0(r3.worldX, r3.worldY);

    // The charge: speed 12, aimed one radian off r3. ++C(0) followed by --C(0) holds the counter
    // at 80, so only contact can move it to 90.
    if (C(0) < 90) {
        PanToward((r1.worldX + r3.worldX) * 0.5, (r1.worldY + r3.worldY) * 0.5);
        r1.speed = 12.0;
        r1.heading = AngleFromTo(r1.worldX, r1.worldY, r3.worldX, r3.worldY) - 1.0;
        r1.steerTargetY = r1.heading;
        if (C(0) > 80) --C(0);
        // tested every frame of the charge, so the craft never passes its target by more than a step
        if (PointDistance(r1.worldX, r1.worldY, r3.worldX, r3.worldY) < 64.0) {
            F(2) = uint8_t(F(2) + 1);
            C(0) = 90;
        }
    }
    // C(0) equals 90 only on the contact frame, because the next frame's increment takes it to 91.
    // r3 therefore explodes and resets once.
    if (C(0) == 90) {
        ExplodeAtPoint(r3.worldX, r3.worldY, 0.0);
        SpawnRingExplosionWithCell(1, r3.worldX, r3.worldY, kGamePi, 6);
        SetPilotSide(1, 0);
        ResetUnit(3);
    }
    switch (F(2)) {
    case 1:
        // Case 1 bounces r1 away at heading 3.0 and speed 14. In case 2, speed keeps 92% a frame
        // and drops below 2 after 24 frames, when the steer target starts easing to 0.
        r1.heading = 3.0;
        r1.speed = 14.0;
        F(2) = 2;
        break;
    case 2:
        r1.speed *= 0.92;
        if (r1.speed < 2.0) {
            TurnToward(r1.steerTargetY, 0.0, 0.1);
            // the turn settles on the nearest whole turn (it may be -2pi): test the facing, not the number
            if (std::fabs(AngleDifference(r1.steerTargetY, 0.0)) < 0.02) F(2) = 3;
        }
        break;
    case 3:
        F(4) = 1;
        StartSlowCameraPan(r1.worldX - 100.0, r1.worldY);
        gPlayer.worldX = r1.worldX - 200.0;
        gPlayer.worldY = r1.worldY - 500.0;
        gPlayer.facing = 0.0;
        r1.speed = 0.0;
        F(2) = 4;
        break;
    case 4:
        // The player closes at 2 a frame, then at 1 once within 12 pixels, which also stops the
        // trails. Stage 5 starts once its worldY reaches r1's.
        if (r1.worldY - gPlayer.worldY > 12.0) {
            gPlayer.worldY += 2.0;
        } else {
            gPlayer.worldY += 1.0;
            F(4) = 0;
        }
        if (gPlayer.worldY >= r1.worldY) F(2) = 5;
        break;
    case 5:
        ++C(1);
        if (C(1) > 59) {
            SetPilotSide(1, 1);
            TurnToward(r1.steerTargetY, kGamePi, 0.1);
        }
        break;
    default: break;
    }
    // r3 keeps moving even after ResetUnit: its speed grows 0.05 a frame up to 10, and its heading
    // falls 0.025 a frame down to 0.6 pi.
    r3.speed = std::min(r3.speed + 0.05, 10.0);
    r3.heading = std::max(r3.heading - 0.025, 0.6 * kGamePi);
    MoveAlong(r3, r3.speed, r3.heading);
    MoveAlong(r1, r1.speed, r1.heading);
}

void UpdateEvent52()
{
    UnitRecord& r1 = R(1);
    ++C(0);
    UpdateEffects();
    DecayWingTrails();
    UpdateSlashQuads();
    GetPilotSpriteFrame(1, gEventAnimCycle / 4, PilotPose(1), r1.speed > 3.0 ? 1 : 0);
    if (C(0) == 1) PanToward(r1.worldX, r1.worldY + 500.0);
    if (C(0) >= 101) PanToward(r1.worldX - 100.0, r1.worldY + 100.0);
    if (gStageCounters[3] == 0) {
        // Each 80-frame cycle draws trails on frames 0 to 49. On frame 79 it places a slash behind
        // r1 and swaps r1's side.
        const int k = C(0) % 80;
        const int side = PilotSide(1);
        // Side 1 offsets the trail angle by +1 radian; side 0 offsets it by -1.
        const double h = (side % 2 == 1 && side > 0) ? r1.heading + 1.0 : r1.heading - 1.0;
        if (k == 79) {
            SpawnSlashHitSilent(r1.worldX, r1.worldY, h + kGamePi);
            SetPilotSide(1, side == 0 ? 1 : 0);
            F(2) = uint8_t(F(2) + 1);
        }
        if (k < 50) {
            WingTrailAt(r1, h, -h);
            // When F(2) % 3 == 2, the steer target spins 0.3 a frame for 24 frames: 7.2 radians,
            // more than a full turn.
            if (F(2) % 3 == 2 && k < 24) r1.steerTargetY += 0.3;
        }
    }
    // Speed is fixed at 5.5, and both heading and steer target ease toward 1.7. The slash steps
    // above stop while gStageCounters[3] is non-zero.
    r1.speed = 5.5;
    TurnToward(r1.heading, 1.7, 0.05);
    TurnToward(r1.steerTargetY, 1.7, 0.05);
    MoveAlong(r1, 5.5, r1.heading);
}

int FindGemUnit(int mode, int exclude)
{
    // Mode 0 picks the live big gem with the smallest worldX, mode 1 the largest, and mode 2 the
    // smallest worldY while skipping exclude. Strict comparisons keep the lowest index on ties. -1
    // means no gem or a bad mode.
    if (mode < 0 || mode > 2) return -1;
    int chosen = -1;
    for (int i = 0; i < kUnitCount; ++i) {
        const UnitRecord& u = gUnits[i];
        if (!u.alive || u.behaviourType != UnitTypeBigGem) continue;
        if (mode == 2 && i == exclude) continue;
        if (chosen < 0) {
            chosen = i;
            continue;
        }
        const UnitRecord& best = gUnits[chosen];
        if ((mode == 0 && u.worldX < best.worldX) || (mode == 1 && u.worldX > best.worldX) ||
            (mode == 2 && u.worldY < best.worldY))
            chosen = i;
    }
    return chosen;
}

void CastEventLightning(double x, double y)
{
    const UnitRecord& r1 = R(1);
    const double a = AngleFromTo(r1.worldX, r1.worldY, x, y);
    // The bolt starts 100 pixels out from r1 toward the target. Every 6th frame adds a shard pair,
    // jittered by (KitGetRandom(32) - 16) hundredths of a radian.
    const double sx = r1.worldX + 100.0 * std::cos(a);
    const double sy = r1.worldY + 100.0 * std::sin(a);
    SpawnLightningBolt(sx, sy, x, y);
    if (gEventFrames % 6 == 1) SpawnShardPairKind2(sx, sy, a + (KitGetRandom(32) - 16) * 0.01);
}

void UpdateEvent41()
{
    UnitRecord& r1 = R(1);
    UpdateEffects();
    GetPilotSpriteFrame(1, gEventAnimCycle / 4, PilotPose(1), 0);
    ++C(0);
    if (F(1) != 0) {
        UpdateEvent41Collapse();
        return;
    }
    // There are four rounds of 48 frames each. Round 0 asks for mode -1 and gets -1. Rounds 1 to 3
    // strike the leftmost gem, the rightmost gem and the gem with the smallest y.
    if (F(0) < 4) {
        if (C(0) == 12) {
            // the struck gem is kept signed: "none" must never index the unit table
            gEventChosenGem = FindGemUnit(F(0) - 1, gEventChosenGem);
            // F(3) keeps only the low byte, so -1 is stored there as 255.
            F(3) = uint8_t(gEventChosenGem);
        }
        const UnitRecord* gem = C(0) >= 12 ? UnitAt(gEventChosenGem) : nullptr;
        if (gem) {
            const double a = AngleFromTo(gem->worldX, gem->worldY, r1.worldX, r1.worldY);
            SpawnLightningBolt(gem->worldX, gem->worldY, gem->worldX + 600.0 * std::cos(a),
                               gem->worldY + 600.0 * std::sin(a));
        }
        if (C(0) > 48) {
            F(0) = uint8_t(F(0) + 1);
            C(0) = 0;
            if (F(0) < 4) {
                // Between rounds the camera moves to the gem the next round would pick, or to r1
                // after the last round.
                if (const UnitRecord* next = UnitAt(FindGemUnit(F(0) - 1, gEventChosenGem))) PanToward(*next);
            } else {
                PanToward(r1);
            }
        }
        return;
    }
    // the ring the scene draws around the rival: no shield step runs here to turn a timer into a count
    gShieldSparkleCount = 30;
    if (C(0) > 48) {
        TurnToward(r1.steerTargetY, kGamePi, 0.1);
        // After 48 frames, r1 turns toward pi and eases a tenth of the way to x 9040 each frame.
        r1.worldX += 0.1 * (9040.0 - r1.worldX);
    }
    CastEventLightning(9000.0, r1.worldY - 500.0);
    CastEventLightning(9600.0, 9200.0);
    CastEventLightning(8400.0, 9200.0);
}

void UpdateEvent41Collapse()
{
    UnitRecord& r1 = R(1);
    PlayerPose& p = gPlayer;
    if (C(3) > 0) ++C(3);
    // One-shot warp of the player and shield anchor. C(3) starts counting here, so the big effect
    // appears when C(3) reaches 32.
    if (F(1) == 1) {
        p.worldX = 6500.0;
        p.worldY = 11300.0;
        p.facing = 0.0;
        C(0) = 0;
        F(4) = F(4) ? 0 : 1;
        gShields[0].anchorX = 6500.0;
        gShields[0].anchorY = 11300.0;
        gShields[0].anchorAngle = 0.0;
        ++C(3);
        F(1) = 2;
        PanToward(6500.0, 11300.0);
        return;
    }
    if (C(3) == 32) {
        ClearEffectSlot(kEffectSlotBigSpecial);
        EffectSlot& big = gEffectSlots[kEffectSlotBigSpecial];
        big.effectType = EffectTypeBigSpecial;
        big.angle = 0.0;
        big.worldX = p.worldX;
        big.worldY = p.worldY;
        big.frame = 6283;
        big.alphaParam = 0;
        big.scale = 1.0;
        big.paramA = 200;
        F(4) = 0;
    }
    if (F(1) > 2 && gBgmFadeCounter > 0) --gBgmFadeCounter;
    if (F(1) >= 3 && F(1) <= 6) {
        // Stages 3 to 6 raise C(1) up to 120. From stage 7 it falls 2 a frame, taking 60 frames to
        // go from 120 to 0.
        if (F(1) == 3) {
            C(0) = 0;
            F(1) = 4;
            KitPlaySound(gSeBlackout, SoundPlayTypeBackground, 1);
        }
        C(1) = std::min(C(1) + 1, 120);
        if (C(0) == 64) StartSlowCameraPan(p.worldX + 100.0, p.worldY);
    }
    if (F(1) >= 7) {
        C(1) = std::max(C(1) - 2, 0);
        if (F(1) == 8) {
            C(0) = 0;
            F(1) = 9;
            return;
        }
        if (F(1) > 8 && C(0) == 32 && gEffectSlots[kEffectSlotBigSpecial].effectType != 0)
            gEffectSlots[kEffectSlotBigSpecial].alphaParam = 1;
    }
    if (F(1) == 10) {
        F(1) = 11;
        PanToward(r1);
        gRumbleStopCountdown = 100;
        KitPlaySound(gSeGoro05F, SoundPlayTypeLoop, 1);
        C(0) = 0;
    }
    if (F(1) > 10) {
        ++C(2);
        // C(0) advances once per frame in UpdateEvent41, so the shaking pan target changes every 5
        // frames, biased 32 toward -y.
        if (C(0) > 4) {
            C(0) = 0;
            const double dx = KitGetRandom(64) - 32;
            const double dy = KitGetRandom(64) - 32 - 32;
            PanToward(r1.worldX + dx, r1.worldY + dy);
        }
        const int c2 = C(2);
        // For the first 256 frames, shards come every 12 frames. After that, r1 moves 24 a frame
        // toward -y (48 after frame 380) while its steer angle spins, with two shard pairs every
        // 4th frame up to 409.
        if (c2 <= 256) {
            if (gEventFrames % 12 == 1) SpawnShardPairKind2(r1.worldX, r1.worldY, (KitGetRandom(64) - 32) * 0.1);
        } else {
            r1.worldY -= c2 > 380 ? 48.0 : 24.0;
            r1.steerTargetY += 0.95;
            if (c2 <= 409 && gEventFrames % 4 == 1) {
                SpawnShardPairKind2(r1.worldX, r1.worldY, KitGetRandom(64) * 0.1);
                SpawnShardPairKind2(r1.worldX, r1.worldY, (KitGetRandom(64) - 32) * 0.1);
            }
        }
    }
}

void UpdateEventScene(int eventId)
{
    // Ids without a case leave the scene untouched.
    switch (eventId) {
    case EventStage1Boss: UpdateEvent1(); break;
    case EventStage2: UpdateEvent2(); break;
    case EventStage2Rescue: UpdateEvent21(); break;
    case EventStage3: UpdateEvent3(); break;
    case EventStage4: UpdateEvent4(); break;
    case EventStage5: UpdateEvent5Companion(); break;
    case EventStage5Scripted: UpdateEvent51(); break;
    case EventStage5LowLife: UpdateEvent52(); break;
    case EventStage5TargetDown: UpdateEvent59(); break;
    case EventStage6Finale: UpdateEvent6(); break;
    case EventStage4Second: UpdateEvent41(); break;
    case EventStage7: UpdateEvent71(); break;
    case EventDefenceLost: UpdateEvent81(); break;
    default: break;
    }
}
