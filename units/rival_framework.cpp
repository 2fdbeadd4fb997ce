// The rival framework: what every rival pilot shares. The per-frame pilot step (body bounce, dash trail,
// flash, barrier, dash marks, charged rush, pose, dodge, recoil), the movement, the barrier, the blade swing
// and its resolution against the player, the rival shield hook and the dashes, lunges and knock-backs the
// rival routines start. Rivals draw no random numbers: every choice here is fixed by the state.
#include "units/units_local.h"
#include "units/behaviour_shared.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"

#include <cmath>

namespace {

constexpr double kHalfPi = kGamePi / 2.0;
constexpr double kAimAtPlayer = 99.0;   // the angle argument that means "toward the player"
constexpr double kNoHitAngle = 99.0;    // a barrier hit without a direction shows no hit cone
// Break value of the barrier count. RegenerateRivalBarrier adds 1 on each frame the regen delay is
// 0, and DamageRivalBarrier sets that delay to 0 on a break, so the barrier returns after 700 such
// frames (-700 up to 0).
constexpr int kBarrierBrokenPoints = -700;
constexpr int kSwingSlowdown = 186;
constexpr int kRivalShieldPerk = 21;    // the gauge perk that makes the barrier slower and weaker

// An index outside the pilot table yields null, and every caller in this file returns early on
// null instead of touching a record.
PilotRecord* PilotAt(int pilot) { return IsPilotIndex(pilot) ? &gPilots[pilot] : nullptr; }

PilotRecord* PilotOfUnit(const UnitRecord& u) { return PilotAt(u.pilotIndex); }

int DistanceToPlayer(const UnitRecord& u)
{
    // Truncated to whole pixels, so the 301 px missile threshold and the melee range test compare
    // integers.
    return TruncToInt(PointDistance(gPlayer.worldX, gPlayer.worldY, u.worldX, u.worldY));
}

// Keeps a table index inside the sprite tables whatever set a caller passes.
int SpriteSet(int set) { return set >= 0 && set < kPilotSpriteSets ? set : 0; }

// The flame shows again: the countdown re-arms from its top.
void ReArmFlame(PilotRecord& p, int8_t blinkMode)
{
    p.blinkMode = blinkMode;
    // Every caller pairs this with a blink mode: -1 for dodge and recoil re-arms, 1 for lunges,
    // slashes and dashes.
    p.countdown = 11;
}

} // namespace

// Three frames per set, cycled by gPilotSpritePhase; set 2 at phase 7 picks entry 2*3+1 = 7.
ImageHandle PilotFacingSprite(int set) { return gPilotFacingSprites[SpriteSet(set) * 3 + gPilotSpritePhase % 3]; }

ImageHandle PilotMovingSprite(int set) { return gPilotMovingSprites[SpriteSet(set) * 3 + gPilotSpritePhase % 3]; }

ImageHandle PilotFlashSprite(int set, int frame)
{
    // Six flash frames per set. The double modulo keeps the frame in 0..5 even when the caller's
    // timer is negative: frame -1 gives ((-1 % 6) + 6) % 6 = 5. RunRivalRecoil can pass a negative
    // frame after it sets stateTimer to -260.
    return gPilotMovingSprites[kPilotFlashSpriteBase + SpriteSet(set) * 6 + ((frame % 6) + 6) % 6];
}

void PushRivalDashMark(const UnitRecord& u, const PilotRecord& p)
{
    // A ring of kDashMarkCount entries: the oldest mark is overwritten and gDashMarkNext wraps
    // back to 0.
    DashMark& mark = gDashMarks[gDashMarkNext % kDashMarkCount];
    mark.life = 22;
    // Kind 7 while the barrier holds and kind 5 once it is broken, so the marks show the barrier
    // state.
    mark.markKind = p.hitPoints > 0 ? 7 : 5;
    mark.worldX = u.worldX;
    mark.worldY = u.worldY;
    gDashMarkNext = uint8_t((gDashMarkNext + 1) % kDashMarkCount);
}

// chargeTimer is 0 when idle and counts up once started. The end of a rush sets it to -120, and it
// then counts back up to 0, one per call. StepRivalDodge and MoveRival treat any value at or below
// 0 as "no rush". Timeline for chargeLength 40: a warning sound at 20, a burst to speed 11 at 60,
// speed 7 at 76, the end at 100 with a 36-frame pose.
void StepRivalChargedRush(UnitRecord& u, PilotRecord& p, int chargeLength)
{
    if (p.chargeTimer == 0) return;
    const int c = ++p.chargeTimer;
    if (c == 20) {
        if (u.onScreen && KitIsSoundPlaying(gSeOb) != 1) KitPlaySound(gSeOb, SoundPlayTypeBackground, 1);
    } else if (c == 60) {
        u.speed = 11.0;
        p.pilotKind = 1;
        p.recoilTimer = 0;
        p.countdown = 11;
        p.blinkMode = 1;
    } else if (c == 76) {
        u.speed = 7.0;
        p.pilotKind = 0;
    } else if (c >= chargeLength + 60) {
        p.chargeTimer = -120;
        p.poseCode = 36;
    }
    // The trail timer is refilled each rush frame, so the trail lasts 30 frames past the rush.
    if (c >= 60) p.dashTrailTimer = 30;
}

void StepRivalDashTrail(const UnitRecord& u, PilotRecord& p, int trailMark)
{
    if (p.dashTrailTimer == 0) return;
    --p.dashTrailTimer;
    if (!u.onScreen) return;
    PushWingTrailPair(TruncToInt(u.worldX), TruncToInt(u.worldY), u.heading, u.heading);
    if (trailMark) {
        // Both trail rows are marked at the same index, so the pair glows together.
        gWingTrails[0][gWingTrailNext].glow = 2;
        gWingTrails[1][gWingTrailNext].glow = 2;
    }
}

namespace {

// poseCode at or below -120 freezes the pose, which is how StartRivalDash holds it. Above 0 the
// code keeps counting past 0 down to -120, so the clean-up at 0 runs once per pose. From 36, speed
// is pinned at 7 for 6 frames (36..31) and falls 0.16 a frame for 20 frames (30..11) to 3.8. It
// drifts for 10 more frames, then the pose ends.
void StepPoseCountdown(UnitRecord& u, PilotRecord& p)
{
    if (p.poseCode <= -120) return;
    if (p.poseCode > 30) {
        u.speed = 7.0;
        p.dashTrailTimer = 30;
    } else if (p.poseCode >= 11) {
        u.speed -= 0.16;
    }
    --p.poseCode;
    if (p.poseCode == 0) {
        p.pilotKind = 0;
        p.blinkMode = -1;
        if (u.speed > 6.2) u.speed = 6.2;
    }
}

// Shield 0 counts as coming at the rival while it flies out or strikes.
bool PlayerShieldThreatens(const UnitRecord& u)
{
    const int8_t state = gShieldStates[0];
    const bool attacking = state == ShieldStateLaunched || (state >= ShieldStateStrike && state <= ShieldStateHeld);
    // 40000 is 200 squared, so only a threatening shield within 200 px counts.
    return attacking && PointDistanceSquaredClipped(gShields[0].worldX, gShields[0].worldY, u.worldX, u.worldY) < 40000.0;
}

} // namespace

// aiCounter is the dodge clock: 0 means idle, and once started it advances by one each frame. At
// turnAt = dodgeDelay + gStageCounters[5] the rival flips side and turns. If it was slower than 5,
// it also gets a boost, marked by a doubled dodgeSide (±2). Six frames later the boost ends at
// speed 4. For example, dodgeDelay 10 with counter 2 turns at 12 and slows at 18.
void StepRivalDodge(int unit, int dodgeDelay, bool mayStart, bool awayFromGrabPoint)
{
    UnitRecord* up = UnitAt(unit);
    PilotRecord* pp = up ? PilotOfUnit(*up) : nullptr;
    if (!pp) return;
    UnitRecord& u = *up;
    PilotRecord& p = *pp;
    const int pilot = u.pilotIndex;
    // A dash is taken only on every third stage frame. On other frames the clock just runs on.
    // recoilTimer must be 0 because StartRivalDash sets it to 45.
    if (u.aiCounter == 1 && p.recoilTimer == 0 && gStageFrame % 3 == 0 && p.chargeTimer <= 0) {
        u.aiCounter = 0;
        StartRivalDash(unit, pilot, u.heading + p.dodgeSide * kHalfPi);
        // The side flips after each dash, so the next dodge goes the other way.
        p.dodgeSide = int8_t(-p.dodgeSide);
    }
    if (u.aiCounter != 0) {
        int t = u.aiCounter + 1;
        if (t >= 40) t = 0; // a window of 40 or more never comes round
        u.aiCounter = uint8_t(t);
        const int turnAt = dodgeDelay + gStageCounters[5];
        if (t == turnAt && u.variant != 1) {
            ReArmFlame(p, -1);
            p.dodgeSide = int8_t(-p.dodgeSide);
            const double gx = gShields[0].worldX;
            const double gy = gShields[0].worldY;
            // When shield 0 is within 200 px, the heading is set from the shield's position toward
            // the rival rather than a quarter turn to the side.
            if (awayFromGrabPoint && PointDistanceSquaredClipped(gx, gy, u.worldX, u.worldY) < 40000.0)
                u.heading = AngleToPoint(u.worldX, u.worldY, gx, gy);
            else
                u.heading += p.dodgeSide * kHalfPi;
            if (u.speed < 5.0) {
                u.speed = 5.0;
                p.dodgeSide = int8_t(p.dodgeSide * 2);
            }
        }
        if (t == turnAt + 6 && (p.dodgeSide == 2 || p.dodgeSide == -2)) {
            u.speed = 4.0;
            p.dodgeSide = int8_t(p.dodgeSide / 2);
        }
        if (t == 1) ReArmFlame(p, -1);
    }
    // New dodges start only on frames where gSixFrameTick is a multiple of 3.
    if (mayStart && u.aiCounter == 0 && gSixFrameTick % 3 == 0 && PlayerShieldThreatens(u)) u.aiCounter = 1;
}

namespace {

// The ring explosion of a blade hit, in the blade's own image cell.
void SpawnBladeHitRing(double x, double y, double angle, int cell)
{
    SpawnRingExplosionWithCell(1, x, y, angle, cell);
}

} // namespace

// ---- the pilot step ----------------------------------------------------------------------------------------

int StepRivalPilot(int unit, int pilot, int dodgeDelay, int chargeLength, int trailMark)
{
    UnitRecord* up = UnitAt(unit);
    PilotRecord* pp = PilotAt(pilot);
    if (!up || !pp) return 0;
    UnitRecord& u = *up;
    PilotRecord& p = *pp;
    int result = 0;

    const int contact = BounceRivalOffPlayer(unit);
    // A bounce returns the whole-radian angle, which becomes the rival's own knock-back heading.
    if (contact != kNoBodyContact) KnockBackRivalFrom(unit, pilot, contact, 0);

    StepRivalDashTrail(u, p, trailMark);

    // flashTimer is 0 when off. Once at 1 or more, it counts up to 64 and then clears.
    if (p.flashTimer > 0 && ++p.flashTimer > 64) p.flashTimer = 0;

    if (p.barrierRegenDelay > 0) --p.barrierRegenDelay;
    else if (RegenerateRivalBarrier(unit, pilot)) result += 100;

    if (p.maxHitPoints > 0) PushRivalDashMark(u, p);

    StepRivalChargedRush(u, p, chargeLength);
    StepPoseCountdown(u, p);
    StepRivalDodge(unit, dodgeDelay, true, true);

    // This is the dash recoil started by StartRivalDash (45). At 36, nine frames in, the dash
    // eases to speed 4. At 0 the rival faces the player. Kind 5 then turns it away by pi, and kind
    // 6 fires a missile fan or side-steps.
    if (p.recoilTimer != 0) {
        --p.recoilTimer;
        if (p.recoilTimer == 36) {
            u.speed = 4.0;
            TickPilotCountdown(pilot);
            return result;
        }
        if (p.recoilTimer <= 0) {
            u.heading = AngleToPlayerFrom(u);
            if (p.pilotKind == 5) u.heading += kGamePi;
            else if (p.pilotKind == 6) RivalMissileFanOrSideStep(unit);
            result += p.pilotKind;
            p.pilotKind = 0;
            p.blinkMode = -1;
            p.flashTimer = 0;
        }
    }

    TickPilotCountdown(pilot);
    return result;
}

void MoveRival(int unit, int mode, int facePlayer)
{
    UnitRecord* up = UnitAt(unit);
    if (!up) return;
    UnitRecord& u = *up;
    PilotRecord* p = PilotOfUnit(u);
    if (!p) return;

    // A dead rival's flash timer mirrors the low byte of its stateTimer.
    if (u.hitPoints <= 0) {
        p->flashTimer = int8_t(uint8_t(u.stateTimer)); // the death flash
    } else {
        // Only in free flight (kind 0) does the unit's turn rate bend the heading.
        if (p->pilotKind == 0) u.heading += u.turnRate;
        double v = u.speed;
        if (mode == 3 && p->hitPoints > 0 && unit != gCameraFollowUnit && u.variant != 14 && p->pilotKind != 2 &&
            p->chargeTimer <= 0)
            v *= 0.6 + 0.05 * GetDifficultyIndex();
        if (gStageNumber == 6 && gRivalShieldVolley != 0) v *= 0.5;
        u.worldX += std::cos(u.heading) * v * gUnitSpeedFactor;
        u.worldY += std::sin(u.heading) * v * gUnitSpeedFactor;

        if (facePlayer) {
            p->spriteImage = PilotFacingSprite(mode);
            u.steerTargetY = AngleToPlayerFrom(u);
        } else {
            p->spriteImage = PilotMovingSprite(mode);
            u.steerTargetY = u.heading;
        }
    }
    // The flash sprite overrides either pose. flashTimer 64 gives frame 21, shown as flash frame
    // 21 % 6 = 3.
    if (p->flashTimer > 0) p->spriteImage = PilotFlashSprite(mode, p->flashTimer / 3);
}

// ---- the barrier -------------------------------------------------------------------------------------------

void DamageRivalBarrier(int unit, int damage, double angle)
{
    UnitRecord* up = UnitAt(unit);
    if (!up) return;
    UnitRecord& u = *up;
    PilotRecord* pp = PilotOfUnit(u);
    if (!pp || pp->hitPoints <= 0) {
        ApplyUnitDamage(unit, damage);
        return;
    }
    PilotRecord& p = *pp;
    // Barrier damage is 1.5 times the hit, truncated, so 7 becomes 10. With the shield perk, 10
    // more is taken and regeneration waits 120 frames instead of 60.
    p.hitPoints -= TruncToInt(damage * 1.5);
    // The delay is still above 30 only when the previous hit came within about 30 frames, so the
    // hit flash marks repeated hits.
    if (p.barrierRegenDelay > 30) u.hitFlash = 24;
    p.barrierRegenDelay = 60;
    if (gGaugePerks[kRivalShieldPerk]) {
        p.barrierRegenDelay = 120;
        p.hitPoints -= 10;
    }

    if (p.hitPoints > 0) {
        // The cone stands 50 px behind the unit, seen from the hit.
        if (angle != kNoHitAngle) SpawnEffectType19(1, u.worldX, u.worldY, angle + kGamePi);
        return;
    }
    SpawnEffectType8Flash(u.worldX, u.worldY);
    KitPlaySound(gSeExpMid, SoundPlayTypeBackground, 1);
    ++p.barrierBreaks;
    p.hitPoints = kBarrierBrokenPoints;
    // A zero delay lets regeneration start on the very next pilot step.
    p.barrierRegenDelay = 0;
    // A rival of class 41 without a shield body has no rival shield to break.
    if (u.slotClass == 41 && u.parentUnit >= 0) BreakRivalShield(u.parentUnit);
}

int RegenerateRivalBarrier(int unit, int pilot)
{
    UnitRecord* up = UnitAt(unit);
    PilotRecord* pp = PilotAt(pilot);
    if (!up || !pp) return 0;
    UnitRecord& u = *up;
    PilotRecord& p = *pp;
    // Returns 1 on each frame the count rises, whether it is climbing back from a break or topping
    // up a damaged barrier. A barrier at 40 of 50 takes 10 frames to refill.
    if (p.hitPoints >= p.maxHitPoints) return 0;
    if (++p.hitPoints == 0) {
        p.hitPoints = p.maxHitPoints;
        if (UnitRecord* companion = UnitAt(u.parentUnit)) {
            // The record may have been freed and taken by another unit while the barrier was down: only the
            // rival's own companion comes back.
            if (companion->behaviourType == UnitTypeCompanion && companion->parentUnit == unit) {
                companion->alive = 1;
                companion->worldX = u.worldX;
                companion->worldY = u.worldY;
            }
            // Shield 1 is re-anchored on the rival before it is restored, so it reappears there
            // and not where it broke.
            gShields[1].anchorX = u.worldX;
            gShields[1].anchorY = u.worldY;
            RestoreShield(1);
        }
    }
    return 1;
}

// ---- body contact, recoil and knock-backs ------------------------------------------------------------------

int BounceRivalOffPlayer(int unit)
{
    const UnitRecord* up = UnitAt(unit);
    if (!up) return kNoBodyContact;
    const UnitRecord& u = *up;
    const PilotRecord* p = PilotOfUnit(u);
    // No contact happens during invulnerability, during a knock-back (variant 4) or while the
    // blade is armed.
    if (gInvulnerableTicks != 0 || u.variant == 4 || (p && p->meleeArmed)) return kNoBodyContact;
    // 900 is 30 squared: the bodies touch within 30 px.
    if (PointDistanceSquaredClipped(gPlayer.worldX, gPlayer.worldY, u.worldX, u.worldY) >= 900.0) return kNoBodyContact;

    const double a = AngleFromPlayerTo(u);
    // The player is pushed 4 px a frame for 44 frames. The push runs along the angle opposite to
    // the one from the player to the rival. The two invulnerable ticks stop the same contact from
    // firing again on the next frame.
    gPlayerKnockback.stepX = std::cos(a + kGamePi) * 4.0;
    gPlayerKnockback.stepY = std::sin(a + kGamePi) * 4.0;
    gPlayerKnockback.frames = 44;
    gInvulnerableTicks = 2;
    KitPlaySound(gSeTuckle, SoundPlayTypeBackground, 1);
    SpawnEffectType19(0, gPlayer.worldX, gPlayer.worldY, a);
    return int(a); // whole radians: the rival's own knock-back heading is truncated with it
}

// Runs each frame of a knock-back. For the first 19 frames the speed decays by 0.87 a frame,
// taking 20 down to about 1.4. After frame 30, stateTimer is parked at -260 and the heading is
// restored from steerTargetY. Kind 4 returns 4 and keeps its kind for the caller's counter-dash;
// any other kind is cleared.
int RunRivalRecoil(int unit, int pilot, int mode)
{
    UnitRecord* up = UnitAt(unit);
    PilotRecord* pp = PilotAt(pilot);
    if (!up || !pp) return 0;
    UnitRecord& u = *up;
    PilotRecord& p = *pp;
    ++u.stateTimer;
    p.spriteImage = PilotFlashSprite(mode, u.stateTimer / 4);
    if (u.stateTimer < 20) u.speed *= 0.87;
    u.worldX += std::cos(u.heading) * u.speed;
    u.worldY += std::sin(u.heading) * u.speed;
    if (u.stateTimer == 16) ReArmFlame(p, -1);
    if (u.stateTimer > 30) {
        u.stateTimer = -260;
        u.variant = 0;
        u.heading = u.steerTargetY;
        u.steerTargetX = u.heading;
        if (p.pilotKind == 4) return 4;
        p.pilotKind = 0;
        p.dashTrailTimer = 0;
    }
    return 0;
}

void RunRivalRecoilAndCounter(int unit, int pilot, int mode)
{
    // After a kind-4 recoil, the counter is a sideways dash. Kind 5 makes StepRivalPilot turn it
    // away from the player when that dash's recoil ends.
    if (RunRivalRecoil(unit, pilot, mode) != 4) return;
    const UnitRecord& u = gUnits[unit];
    PilotRecord& p = gPilots[pilot];
    StartRivalDash(unit, pilot, AngleToPlayerFrom(u) + p.dodgeSide * kHalfPi);
    p.pilotKind = 5;
}

void KnockBackRival(int unit, double angle)
{
    UnitRecord* up = UnitAt(unit);
    if (!up) return;
    UnitRecord& u = *up;
    // The rival flies away from the given angle at speed 20. Variant 4 also blocks body contact
    // while it lasts. steerTargetY keeps the angle that RunRivalRecoil restores.
    u.heading = angle + kGamePi;
    u.variant = 4;
    u.speed = 20.0;
    u.stateTimer = 0;
    u.steerTargetY = angle;
    if (PilotRecord* p = PilotOfUnit(u)) {
        p->pilotKind = 1;
        p->dashTrailTimer = 0;
        p->blinkMode = -1;
        p->meleeArmed = 0;
    }
}

void KnockBackRivalAndSwing(int unit, double angle, double swingAngle)
{
    KnockBackRival(unit, angle);
    if (const UnitRecord* u = UnitAt(unit)) StartPilotManoeuvre(u->pilotIndex, 1, swingAngle);
}

void KnockBackRivalFrom(int unit, int pilot, double angle, int byContact)
{
    UnitRecord* up = UnitAt(unit);
    PilotRecord* p = PilotAt(pilot);
    if (!up || !p) return;
    UnitRecord& u = *up;
    // This is the reverse of KnockBackRival: it flies along the angle, and recovers facing the
    // opposite way.
    u.heading = angle;
    u.variant = 4;
    u.stateTimer = 0;
    u.steerTargetY = angle + kGamePi;
    u.speed = 20.0;
    p->pilotKind = byContact ? 4 : 1;
    p->dashTrailTimer = 0;
    p->blinkMode = -1;
}

// ---- the blade ---------------------------------------------------------------------------------------------

void StartPilotManoeuvre(int pilot, int slowDown, double angle)
{
    PilotRecord* p = PilotAt(pilot);
    if (!p) return;
    p->meleeArmed = 0;
    p->swingTimer = 150;
    // Stage 8 mirrors the swing angle.
    p->swingBaseAngle = gStageNumber == 8 ? -angle : angle;
    p->bladeReach = 100;
    p->auxValue = 0.0;
    p->bladeActive = 1;
    // Only a slowing manoeuvre posts the slowdown request.
    if (slowDown) gSlowdownRequest = kSwingSlowdown;
}

// swingTimer rests at 0, 100 and 230; StartPilotManoeuvre's 150 starts at 151. From there the
// reach stays 100 until 173, loses 8 a frame to 44 by 179, then jumps to 181. From 195 it grows
// 44, 62, 80, 98, then by 4 a frame to 122 at 203. That passes 120, so the swing parks at 231 and
// counts to 249, where it ends at 0.
void StepPilotSwing(int pilot)
{
    PilotRecord* pp = PilotAt(pilot);
    if (!pp) return;
    PilotRecord& p = *pp;
    int t = p.swingTimer;
    if (t == 0 || t == 100 || t == 230) return; // resting
    ++t;
    const bool stage8 = gStageNumber == 8;
    if (t > 248) {
        p.bladeReach = 0;
        p.swingTimer = 0;
        if (stage8) {
            p.swingBaseAngle = 0.0;
            p.auxValue = 0.0;
        }
        return;
    }
    if (t >= 231) {
        p.swingTimer = uint8_t(t);
        return;
    }
    if (stage8 && t < 100) {
        if (t >= 1 && t <= 6) p.bladeReach = uint8_t(p.bladeReach - 4);
        else if (t >= 7 && t <= 9) p.bladeReach = uint8_t(p.bladeReach - 14);
        if (t >= 23 && t <= 37) {
            p.auxValue += 0.3;
            if (t >= 33) p.auxValue -= 0.2;
        }
    }
    if (t >= 151 && t <= 179) {
        p.auxValue += stage8 ? 0.2 : 0.1;
        if (t >= 167) p.auxValue -= stage8 ? 0.19 : 0.09;
        if (t >= 173) {
            p.bladeReach = uint8_t(p.bladeReach - 8);
            p.bladeActive = 0;
        }
        // 180 is skipped and the 181 step runs in this same frame.
        if (t == 179) t = 181;
    }
    if (t >= 181 && t <= 187) p.auxValue += 0.05;
    if (t >= 195) {
        p.bladeReach = uint8_t(p.bladeReach + (p.bladeReach <= 96 ? 18 : 4));
        if (p.bladeReach > 120) {
            p.bladeReach = 0;
            p.bladeSweep = 0;
            p.swingTimer = 231;
            p.auxValue = 0.0;
            return;
        }
    }
    p.swingTimer = uint8_t(t);
}

void ResolveRivalMelee(int unit, int pilot, int range)
{
    UnitRecord* up = UnitAt(unit);
    PilotRecord* pp = PilotAt(pilot);
    if (!up || !pp) return;
    UnitRecord& u = *up;
    PilotRecord& p = *pp;
    // Only an orbit arms the blade (StartRivalOrbit), and both outcomes below disarm it through
    // StartPilotManoeuvre or a knock-back.
    if (!p.meleeArmed || !gEnemyFireEnabled) return;
    const bool stage8 = gStageNumber == 8;
    const double toPlayer = AngleToPlayerFrom(u);
    switch (ResolveMeleeAgainstShield(DistanceToPlayer(u), range, u.worldX, u.worldY)) {
    case 1: // the blade cut the player
        if (stage8) {
            p.meleeArmed = 0;
            // The manoeuvre is started before the ring, so the ring uses the fresh swing angle,
            // with auxValue at 0.
            StartPilotManoeuvre(pilot, 1, toPlayer); // the stage-8 swing negates it
            SpawnBladeHitRing(gPlayer.worldX, gPlayer.worldY, p.swingBaseAngle - 1.4 + kGamePi, 2);
            return;
        }
        StartPilotManoeuvre(pilot, 1, toPlayer);
        SpawnBladeHitRing(gPlayer.worldX, gPlayer.worldY, p.swingBaseAngle + p.auxValue - 1.4 + kGamePi, 6);
        PostStage2Dialogue360Once();
        WarpStrikeStage5Rival(unit, gPlayer.worldX, gPlayer.worldY);
        return;
    case 2: // parried by the shield
        if (stage8) {
            KnockBackRivalAndSwing(unit, toPlayer, toPlayer);
            SpawnBladeHitRing(gShields[0].worldX, gShields[0].worldY, p.swingBaseAngle - 1.4 + kGamePi, 2);
            return;
        }
        KnockBackRival(unit, toPlayer);
        SpawnBladeHitRing(gShields[0].worldX, gShields[0].worldY, p.swingBaseAngle + p.auxValue - 1.4 + kGamePi, 6);
        PostStage2Dialogue360Once();
        WarpStrikeStage5Rival(unit, gShields[0].worldX, gShields[0].worldY);
        return;
    default: return;
    }
}

void UpdatePilotApproach()
{
    if (gStageNumber == 4) return;
    for (int i = 0; i < kPilotCount; ++i) {
        // Stage 4 skips all blades. For the others, a hit is resolved before the swing steps, at
        // 80 px, and only for owners whose targetClass is below 2.
        const UnitRecord* owner = UnitAt(gPilots[i].ownerUnit);
        if (!owner || owner->targetClass >= 2) continue;
        ResolveRivalMelee(gPilots[i].ownerUnit, i, 80);
        StepPilotSwing(i);
    }
}

// ---- steering ----------------------------------------------------------------------------------------------

void SteerPilot(int pilot, double direction)
{
    PilotRecord* p = PilotAt(pilot);
    if (!p) return;
    // A zero direction stops at once. Otherwise steer ramps 0.05 a call, so reaching full lock
    // from centre takes 20 calls.
    if (direction == 0.0) p->steer = 0.0;
    else if (direction > 0.0) p->steer = std::fmin(p->steer + 0.05, 1.0);
    else p->steer = std::fmax(p->steer - 0.05, -1.0);
}

double ClampAngleStep(double from, double to, double limit)
{
    const double d = AngleDifference(from, to);
    // With a difference of 0.3 and a limit of 0.1, this returns 0.1.
    return d > limit ? limit : (d < -limit ? -limit : d);
}

// ---- lunges, slashes and dashes ----------------------------------------------------------------------------

void StartRivalLunge(int unit, int pilot)
{
    UnitRecord* up = UnitAt(unit);
    PilotRecord* p = PilotAt(pilot);
    if (!up || !p) return;
    UnitRecord& u = *up;
    // Pose 36 gives 6 frames at speed 7 before the slow-down in StepPoseCountdown.
    p->poseCode = 36;
    p->pilotKind = 1;
    u.speed = 6.0;
    SpawnSlashHit(u.worldX, u.worldY, u.heading + kGamePi);
    ReArmFlame(*p, 1);
    u.stateTimer = 0;
    u.auxTimer = 0;
}

void StartRivalLungeLong(int unit, int pilot)
{
    StartRivalLunge(unit, pilot);
    // Pose 96 keeps speed 7 for 66 frames.
    if (PilotRecord* p = PilotAt(pilot)) p->poseCode = 96;
}

void StartRivalSlashAt(int unit, double angle)
{
    UnitRecord* up = UnitAt(unit);
    if (!up) return;
    UnitRecord& u = *up;
    PilotRecord* p = PilotOfUnit(u);
    if (!p) return;
    if (angle == kAimAtPlayer) angle = AngleFromPlayerTo(u);
    // The slash heads away from the player, skewed 0.7 rad per unit of dodgeSide, so a boosted
    // side of 2 gives 1.4.
    u.heading = angle + kGamePi + 0.7 * p->dodgeSide;
    p->poseCode = 36;
    p->pilotKind = 1;
    u.speed = 6.0;
    SpawnSlashHit(u.worldX, u.worldY, u.heading + kGamePi);
    u.stateTimer = 0;
    u.auxTimer = 0;
    u.speed = 4.5;
    ReArmFlame(*p, 1);
    // 36 + 64 = 100 gives 70 pinned frames before the slow-down.
    p->poseCode = int8_t(p->poseCode + 64);
}

void StartRivalSideStep(int unit, int pilot)
{
    UnitRecord* up = UnitAt(unit);
    PilotRecord* p = PilotAt(pilot);
    if (!up || !p) return;
    UnitRecord& u = *up;
    // A quarter turn from the line to the player, then the side flips for the next step.
    u.heading = AngleToPlayerFrom(u) + p->dodgeSide * kHalfPi;
    p->dodgeSide = int8_t(-p->dodgeSide);
    u.speed = 6.0;
    p->poseCode = 36;
    p->pilotKind = 1;
    SpawnSlashHit(u.worldX, u.worldY, u.heading + kGamePi);
    u.stateTimer = 0;
    u.auxTimer = 0;
    ReArmFlame(*p, 1);
}

void StartRivalDash(int unit, int pilot, double angle)
{
    UnitRecord* up = UnitAt(unit);
    PilotRecord* p = PilotAt(pilot);
    if (!up || !p) return;
    UnitRecord& u = *up;
    p->pilotKind = 1;
    // 45 drives the recoil branch of StepRivalPilot. At -120 the pose countdown is frozen, and
    // aiCounter 0 ends any dodge window.
    p->recoilTimer = 45;
    p->poseCode = -120;
    u.heading = angle;
    u.speed = 6.0;
    SpawnSlashFan(u.worldX, u.worldY, angle + kGamePi);
    ReArmFlame(*p, 1);
    p->spriteSide ^= 1;
    p->dashTrailTimer = 30;
    u.auxTimer = 0;
    u.aiCounter = 0;
    // This restarts the flash low in its cycle: 0 becomes 1 and 30 becomes 7, so a dash always
    // flashes.
    p->flashTimer = int8_t(p->flashTimer % 24 + 1);
}

void StartRivalOrbit(int unit)
{
    UnitRecord* up = UnitAt(unit);
    if (!up) return;
    UnitRecord& u = *up;
    const PilotRecord* p = PilotOfUnit(u);
    // A stage-5 rival with its barrier down slashes instead of orbiting.
    if (u.behaviourType == UnitTypeStage5Rival && p && p->hitPoints <= 0) {
        StartRivalSlashAt(unit, kAimAtPlayer);
        return;
    }
    u.stateTimer = 0;
    u.auxTimer = 0;
    u.variant = 8;
    // Arming the blade lets ResolveRivalMelee test it on the next approach update.
    if (PilotRecord* armed = PilotOfUnit(u)) armed->meleeArmed = 1;
}

void RivalMissileFanOrSideStep(int unit)
{
    UnitRecord* up = UnitAt(unit);
    if (!up) return;
    UnitRecord& u = *up;
    // From 301 px, two missiles go out at ±2 rad around steerTargetY, which MoveRival sets. Above
    // easy, four more go at ±3 and ±1.6 rad. Closer in, the rival side-steps and then orbits with
    // its blade armed.
    if (DistanceToPlayer(u) >= 301) {
        const double f = u.steerTargetY;
        LaunchEnemyMissile(unit, 0, u.worldX, u.worldY, f + 2.0, 1);
        LaunchEnemyMissile(unit, 0, u.worldX, u.worldY, f - 2.0, 1);
        if (GetDifficultyIndex() > 0) {
            LaunchEnemyMissile(unit, 0, u.worldX, u.worldY, f + 3.0, 2);
            LaunchEnemyMissile(unit, 0, u.worldX, u.worldY, f - 3.0, 2);
            LaunchEnemyMissile(unit, 1, u.worldX, u.worldY, f - 1.6, 2);
            LaunchEnemyMissile(unit, 1, u.worldX, u.worldY, f + 1.6, 2);
        }
        return;
    }
    StartRivalSideStep(unit, u.pilotIndex);
    StartRivalOrbit(unit);
}

void FireRivalShot(int unit, int preAdvance)
{
    UnitRecord* up = UnitAt(unit);
    if (!up) return;
    UnitRecord& u = *up;
    if (u.behaviourType == UnitTypeStage5Rival) {
        const PilotRecord* p = PilotOfUnit(u);
        const double side = p && p->dodgeSide < 0 ? -1.0 : 1.0;
        // The spread comes from the position, not from chance. For x = 123.45 it is 1234 % 5 - 2 =
        // 2, giving +0.2 rad.
        const int spread = TruncToInt(u.worldX * 10.0) % 5 - 2;
        SpawnSlashArcEffect(0, u.worldX, u.worldY, AngleFromPlayerTo(u) + side * kHalfPi + spread * 0.1);
        return;
    }
    if (!u.onScreen || !gEnemyFireEnabled) return;
    FireEnemyBullet(preAdvance, 0, u.worldX, u.worldY, LeadAngleForBullet(u.worldX, u.worldY), 2);
}

// ---- the rival shield --------------------------------------------------------------------------------------

void StepRivalShield(int unit)
{
    const UnitRecord* up = UnitAt(unit);
    if (!up) return;
    const UnitRecord& u = *up;
    // During a push the anchor stays where the push left it.
    if (gShieldPush[1].frames == 0) {
        gShields[1].anchorX = u.worldX;
        gShields[1].anchorY = u.worldY;
        gShields[1].anchorAngle = u.heading;
    }
    StepShield(1, 1, u.speed > 3.0 ? 1 : 0, 1, 10.0 * u.speed * std::cos(u.heading),
               10.0 * u.speed * std::sin(u.heading));
    if (u.hitPoints <= 0) gShieldGlow[1] = 0;
}

int CanRivalCatchShield(int unit)
{
    const UnitRecord* u = UnitAt(unit);
    if (!u || !gEnemyFireEnabled) return 0;
    const PilotRecord* p = PilotOfUnit(*u);
    if (!p || p->hitPoints <= 0) return 0;
    const int8_t state = gShieldStates[1];
    // A shield that is bound or striking cannot be caught, and neither can one still being pushed
    // or recoiling.
    if (state == ShieldStateBound || state == ShieldStateStrike || state == ShieldStateStrike2) return 0;
    return gShieldPush[1].frames == 0 && gShieldRecoil[1].frames == 0 ? 1 : 0;
}

int TryRivalCatchShield(int unit)
{
    if (!CanRivalCatchShield(unit)) return 0;
    LaunchRivalShield(gUnits[unit].worldX, gUnits[unit].worldY);
    return 1;
}
