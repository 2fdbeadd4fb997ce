// The player's missiles: 80 records, 0..55 homing missiles of the volleys, the LAY launcher, thrown items and
// the guided event missiles, 56..79 the counter-missiles rivals send after guided ones. A missile rides its
// launch point for a moment, then homes in four sub-steps a frame with a limited, accelerating turn rate,
// leaving a 16-point trail and smoke; it hits (explodes or sticks), fizzles in dark zones and under blasts, or
// expires far from the player. Enemy code asks about them through the queries at the end.
#include "player/player_local.h"

#include "fx/effects.h"
#include "services/asset_layouts.h"
#include "services/services.h"
#include "stage/stage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Runs every player missile from one shared table of records, where the record index decides the
// role. UpdatePlayerMissiles drives each frame: homing records go through StepHomingMissile or
// StepGuidedMissile and then StepStateTwoExtras, and counter records go through StepCounterMissile
// afterwards, so they chase this frame's positions of their prey. All three step routines first
// call AgeMissile, whose age, hitAge and phase counters decide when steering stops and when the
// record is cleared through EndMissile. The launch routines fill free records through
// InitPlayerMissile and then set power, itemCode and launchTimer themselves. The queries change
// records in place, and the draw routines only read them.
PlayerMissile gPlayerMissiles[kPlayerMissileCount];
int8_t gMissileHitCount;
int32_t gMissileHitDisplay;
ImageHandle gSparkTrailImages[4] = {-1, -1, -1, -1};
ImageHandle gMissileHitImage = -1;
ImageHandle gMissileHitFrames[4] = {-1, -1, -1, -1};

namespace {

constexpr double kPi = std::numbers::pi;

// The grey puff of the smoke trails: laid out as SpawnSmokePuff writes it, in the enemy missiles' row.
void SpawnGreySmokePuff(double x, double y)
{
    // Wrapping the cursor first keeps the index arithmetic below inside the table.
    if (gSmokeNext < 0 || gSmokeNext >= kSmokeTrailCount) gSmokeNext = 0;
    SpawnSmokePuff(x, y);
    // Steps back one record, wrapping 0 to the last, to reach the puff that SpawnSmokePuff has
    // just written.
    const int written = gSmokeNext == 0 ? kSmokeTrailCount - 1 : gSmokeNext - 1;
    gSmokeTrails[written][kSmokeTrailColumns - 1].row = 0;
}

bool IsGuided(const PlayerMissile& m)
{
    // Guided missiles are told apart only by power 0 in state 1; counter, event and item missiles
    // get a non-zero power so they home normally.
    return m.state == 1 && m.power == 0;
}

bool TargetHasHitPoints(int unit)
{
    return IsUnitIndex(unit) && gUnits[unit].alive != 0 && gUnits[unit].hitPoints > 0;
}

void FillTrail(PlayerMissile& m)
{
    // Collapsing all 16 points onto the current position stops the trail from drawing a streak
    // back to wherever the record was before a jump.
    for (int k = 0; k < 16; ++k) {
        m.trailX[k] = m.x;
        m.trailY[k] = m.y;
        m.trailAngle[k] = m.angle;
    }
}

// Entries 4..15 move back one place; entries 0..3 take this frame's sub-steps.
void ShiftTrail(PlayerMissile& m)
{
    for (int k = 15; k >= 4; --k) {
        m.trailX[k] = m.trailX[k - 1];
        m.trailY[k] = m.trailY[k - 1];
        m.trailAngle[k] = m.trailAngle[k - 1];
    }
}

void RecordSubStep(PlayerMissile& m, int n)
{
    // Sub-step n goes to index 3-n, so the last sub-step of the frame lands at index 0 and index 0
    // always holds the newest point. Each point is recorded before that sub-step's move.
    m.trailX[3 - n] = m.x;
    m.trailY[3 - n] = m.y;
    m.trailAngle[3 - n] = m.angle;
}

int DistanceToPlayer(double x, double y)
{
    // Gives the integer distance that the sound calls use for volume.
    return TruncToInt(PointDistance(x, y, gPlayer.worldX, gPlayer.worldY));
}

void Explode(const PlayerMissile& m)
{
    PlayMissileExplosionSoundAt(DistanceToPlayer(m.x, m.y));
    SpawnEffectType7Explosion(m.x, m.y, m.angle);
}

// The shared ageing of homing and counter-missiles; false when the record ended.
bool AgeMissile(int record)
{
    PlayerMissile& m = gPlayerMissiles[record];
    // While the delay runs, only the delay counts down and the caller still steps the missile;
    // ejected missiles drift during it.
    if (m.delay > 0) {
        --m.delay;
        return true;
    }
    if (m.age < 127) ++m.age;
    // Age starts at -120, so a missile that is not delayed stops homing after 151 aged frames,
    // when age reaches 31.
    if (m.age > 30) m.phase = 2;
    if (m.hitAge < 127) ++m.hitAge;
    // Before phase 2, hitAge is held at 60. Once phase 2 is reached, it climbs from there and the
    // record ends at 91, which is 31 frames after a hit sets 60.
    if (m.hitAge > 60) {
        if (m.phase == 2) {
            if (m.hitAge > 90) {
                EndMissile(record);
                return false;
            }
            // A missile stuck in a unit throws shards on frames 63, 66, …, 78, placed at its stuck
            // offset so they follow the unit.
            if (m.speed == 0.0 && m.hitAge < 80 && m.hitAge % 3 == 0 && IsUnitIndex(m.target)) {
                const UnitRecord& u = gUnits[m.target];
                SpawnShardPairKind2(u.worldX - m.stuckX, u.worldY - m.stuckY, m.angle);
            }
        } else {
            m.hitAge = 60;
        }
    }
    return true;
}

// One steering adjustment toward the desired heading, `times` times: the rate creeps by `step` within ±limit.
void AdjustTurnRate(PlayerMissile& m, double error, int times, double step, double limit)
{
    for (int k = 0; k < times; ++k) {
        // Each adjustment moves the rate by one step toward the heading error, clamped to ±limit.
        // Within 0.001 the rate snaps to the error itself.
        if (error > m.turnRate + 0.001) m.turnRate = std::min(m.turnRate + step, limit);
        else if (error < m.turnRate - 0.001) m.turnRate = std::max(m.turnRate - step, -limit);
        else m.turnRate = error;
    }
}

// The smaller turn of the direct bearing and the lead bearing to the target point interpolated for sub-step n.
double DesiredHeading(const PlayerMissile& m, double tx, double ty, int n)
{
    const double direct = AngleToPoint(tx, ty, m.x, m.y);
    // f is 0.25, 0.5, 0.75, 1.0 for sub-steps 0..3, which walks the target from last frame's
    // position to its current one.
    const double f = (n + 1) * 0.25;
    const double ix = m.targetPrevX + (tx - m.targetPrevX) * f;
    const double iy = m.targetPrevY + (ty - m.targetPrevY) * f;
    const double lead = LeadAngleBetweenPoints(4.0 * m.speed, m.x, m.y, m.angle, ix, iy, m.targetPrevX, m.targetPrevY);
    // Picking whichever bearing needs the smaller turn keeps the missile from swinging wide when
    // leading would cost more heading change.
    return std::fabs(AngleDifference(m.angle, direct)) <= std::fabs(AngleDifference(m.angle, lead)) ? direct : lead;
}

// Gain d and adjustment count a for hit age L; may move phase 0 to phase 1 near the target.
void SteeringGain(int record, PlayerMissile& m, double distance, double& d, int& a)
{
    const int l = m.hitAge;
    if (l < 30) {
        // The gain forms a bump over hitAge 0..29 that peaks at 15. At l=15, mm=225 gives d=0.055
        // and a=19. At l=0, mm=0 gives d=0.01 and a=1. At l=29, mm=29 gives d≈0.0158 and a=3.
        const double mm = 225.0 - double(l - 15) * (l - 15);
        d = 0.0002 * mm + 0.01;
        a = int(0.08 * mm + 1.0);
    } else {
        d = 0.01;
        a = 1;
        // Reaching within 100 of the target in phase 0 arms phase 1, where a large heading error
        // gives up the chase. Setting hitAge to 60 also ends the bump gain.
        if (m.phase == 0 && distance < 100.0) {
            m.phase = 1;
            m.hitAge = 60;
        }
    }
    // Halving the limit for one record in three, chosen by the blink phase, staggers how tightly
    // neighbouring missiles turn.
    if (l > 18 && record % 3 == gBlinkPhase) d *= 0.5;
}

void RideLaunchPoint(int record)
{
    PlayerMissile& m = gPlayerMissiles[record];
    --m.launchTimer;
    bool onItem = false;
    if (m.fromShield) {
        // Only a held item of a kind other than none, big gem or sword carries the missile;
        // otherwise it sits on the first shield.
        const int kind = gHeldItem.behaviourType;
        onItem = gHeldItem.alive != 0 && kind != HeldItemKindNone && kind != HeldItemKindBigGem &&
                 kind != HeldItemKindSword;
        m.x = onItem ? gHeldItem.worldX : gShields[0].worldX;
        m.y = onItem ? gHeldItem.worldY : gShields[0].worldY;
    } else {
        m.x = gPlayer.worldX;
        m.y = gPlayer.worldY;
    }
    // The missile stays pinned until the timer reaches zero; release happens on that same frame.
    if (m.launchTimer != 0) return;
    if (onItem) DropHeldItem();
    // For these records the stored angle is an offset, which becomes absolute here by adding the
    // reversed player facing.
    if (!m.fromShield && m.itemCode == 1) m.angle += gPlayer.facing + kPi;
    FillTrail(m);
}

void StepStateTwoExtras(int record)
{
    PlayerMissile& m = gPlayerMissiles[record];
    if (m.state != 2) return;
    // Speed rises by 0.1 a frame up to 4, so an ejected missile restarting at 1 needs 30 frames to
    // reach full speed.
    m.speed = std::min(4.0, m.speed + 0.1);
    if (gBlueMissileSmoke) SpawnSmokePuff(m.x, m.y);
    else SpawnGreySmokePuff(m.x, m.y);
    if (m.fizzle > 0) {
        // A fizzling missile keeps smoking, throws shards to alternating sides behind it and loses
        // 10% speed a frame. It explodes and ends once fizzle passes 24, which is 24 frames after
        // it starts at 1.
        ++m.fizzle;
        SpawnShardPairKind2(m.x, m.y, m.angle + kPi + (m.fizzle % 2 == 0 ? 0.2 : -0.2));
        m.speed *= 0.9;
        if (m.fizzle > 24) {
            SpawnEffectType7Explosion(m.x, m.y, m.angle);
            EndMissile(record);
        }
        return;
    }
    // Dark zones are tested only on frames where the six-frame tick is 0.
    if (gSixFrameTick == 0 && IsPointInDarkZone(m.x, m.y)) m.fizzle = 1;
}

int NearestTargetableUnit(double x, double y)
{
    int best = -1;
    double bestDistance = 1e300;
    for (int i = 0; i < kUnitCount; ++i) {
        const UnitRecord& u = gUnits[i];
        // Units with no hit points are skipped, so a retargeted guided missile never picks a dying
        // unit.
        if (!u.alive || !u.targetable || u.hitPoints <= 0) continue;
        const double d = PointDistance(u.worldX, u.worldY, x, y);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

bool IsChasedByCounterMissile(int record)
{
    // Counter-missiles store a homing record index in target, so this compares against the record
    // rather than a unit.
    for (int c = kHomingMissileCount; c < kPlayerMissileCount; ++c)
        if (gPlayerMissiles[c].state != 0 && gPlayerMissiles[c].target == record) return true;
    return false;
}

// The locked units in list order, starting again at the first when a free entry is met; -1 when none.
int LockedUnitInTurn(int& entry)
{
    if (gLockOnList[0].unit < 0) return -1;
    // A free entry or the end of the list restarts at entry 0. With units A and B locked and four
    // missiles asked for, the order is A, B, A, B.
    if (entry >= kLockOnListSize || gLockOnList[entry].unit < 0) entry = 0;
    return gLockOnList[entry++].unit;
}

} // namespace

void InitPlayerMissile(int record, int unit, int fromShield)
{
    // Only the flight fields are set here. Power, itemCode, launchTimer and launchStyle stay as
    // the previous user or EndMissile left them, so callers set them afterwards.
    if (unit < 0 || record < 0 || record >= kPlayerMissileCount) return;
    PlayerMissile& m = gPlayerMissiles[record];
    // The target is stored as int8_t, so unit indices must fit a signed byte.
    m.target = int8_t(unit);
    m.x = gPlayer.worldX;
    m.y = gPlayer.worldY;
    m.fromShield = uint8_t(fromShield);
    m.state = 1;
    m.phase = 0;
    m.delay = 0;
    m.angle = gPlayer.facing + kPi;
    m.turnRate = 0.0;
    m.speed = 6.0;
    FillTrail(m);
    // Starting age at -120 gives the guided course its frame 0 and gives homing missiles a long
    // flight before the age limit.
    m.age = -120;
    m.hitAge = 0;
    // Counter-missiles pass a record index here, and their callers overwrite the previous target
    // point.
    if (IsUnitIndex(unit)) {
        m.targetPrevX = gUnits[unit].worldX;
        m.targetPrevY = gUnits[unit].worldY;
    }
}

void EjectMissile(int record)
{
    PlayerMissile& m = gPlayerMissiles[record];
    m.state = 3;
    // The missile drifts for 20 frames, then re-arms in state 2 facing the player's direction.
    m.delay = 20;
    // While the missile is ejected, trailX[0] and trailY[0] hold a drift velocity of 8 along the
    // old heading rather than trail points; StepHomingMissile damps it and FillTrail later
    // overwrites it.
    m.trailX[0] = 8.0 * std::cos(m.angle);
    m.trailY[0] = 8.0 * std::sin(m.angle);
    m.angle = gPlayer.facing;
    m.speed = 1.0;
}

void EndMissile(int record)
{
    if (record < 0 || record >= kPlayerMissileCount) return;
    // Clearing to a default record sets state 0, which frees the slot.
    gPlayerMissiles[record] = PlayerMissile{};
    gPlayerMissiles[record].target = -1;
    // Because launchTimer is left at 1, a record reused without clearing it spends one update
    // riding its launch point.
    gPlayerMissiles[record].launchTimer = 1;
}

void ResetPlayerMissiles()
{
    for (int i = 0; i < kPlayerMissileCount; ++i) EndMissile(i);
    gMissileHitCount = 0;
    gMissileHitDisplay = 0;
    // The flag makes the next hit restart the hit counter at 1.
    gMissileLaunchedFlag = 1;
}

void UpdatePlayerMissiles()
{
    ReleaseLocksOnDoubleTap();
    StepLockMarks();
    if (gMissileHitDisplay > 0) --gMissileHitDisplay;

    for (int i = 0; i < kHomingMissileCount; ++i) {
        PlayerMissile& m = gPlayerMissiles[i];
        if (m.state == 0) continue;
        // A guided missile whose target dies turns toward the nearest live unit and enters phase
        // 2, which runs out its life. Other missiles drop their target and coast.
        if (m.target >= 0 && !TargetHasHitPoints(m.target)) {
            if (IsGuided(m)) {
                RetargetGuidedMissile(i);
                m.phase = 2;
            } else {
                m.target = -1;
            }
        }
        if (m.launchTimer > 0) {
            RideLaunchPoint(i);
            continue;
        }
        if (IsGuided(m)) StepGuidedMissile(i);
        else StepHomingMissile(i);
        StepStateTwoExtras(i);
    }

    for (int i = kHomingMissileCount; i < kPlayerMissileCount; ++i) {
        PlayerMissile& m = gPlayerMissiles[i];
        if (m.state == 0) continue;
        // Counter targets must be live homing records; anything else is dropped so the counter
        // coasts.
        if (m.target >= 0 && (m.target >= kHomingMissileCount || gPlayerMissiles[m.target].state == 0)) m.target = -1;
        StepCounterMissile(i);
    }
}

void StepHomingMissile(int record)
{
    if (!AgeMissile(record)) return;
    PlayerMissile& m = gPlayerMissiles[record];

    if (m.state == 3) {
        // In state 3 the record only drifts on the stored velocity, which shrinks 4% a frame.
        m.x += m.trailX[0];
        m.y += m.trailY[0];
        m.trailX[0] *= 0.96;
        m.trailY[0] *= 0.96;
        if (m.delay == 0) {
            m.state = 2;
            // Re-arming with hitAge 32 skips the launch gain bump, so the missile steers with the
            // base gain.
            m.hitAge = 32;
            FillTrail(m);
        }
        return;
    }

    ShiftTrail(m);
    // Homing needs a target, no delay, more than 6 frames of hitAge and a phase below 2. Otherwise
    // the turn rate decays 10% each sub-step and the missile keeps curving less and less.
    const bool homing = m.target >= 0 && m.delay == 0 && m.hitAge > 6 && m.phase < 2;
    if (!homing) {
        for (int n = 0; n < 4; ++n) {
            m.turnRate *= 0.9;
            m.angle += m.turnRate;
            RecordSubStep(m, n);
            m.x += std::cos(m.angle) * m.speed;
            m.y += std::sin(m.angle) * m.speed;
        }
        return;
    }

    const int target = m.target;
    for (int n = 0; n < 4; ++n) {
        const UnitRecord& u = gUnits[target];
        if (TargetHasHitPoints(target)) {
            const double desired = DesiredHeading(m, u.worldX, u.worldY, n);
            double d = 0.0;
            int a = 0;
            SteeringGain(record, m, PointDistance(u.worldX, u.worldY, m.x, m.y), d, a);
            // After hitAge 26, steering gets two extra adjustments when the wanted heading lies
            // within 0.25 of the player's facing. Otherwise only the first sub-step steers, which
            // favours targets ahead of the player.
            if (m.hitAge > 26) {
                if (std::fabs(AngleDifference(gPlayer.facing, desired)) < 0.25) a += 2;
                else if (n > 0) a = 0;
            }
            const double error = AngleDifference(m.angle, desired);
            // In phase 1, an error above 1.4 radians means the target has fallen well off the
            // nose. The chase ends with hitAge restarting at 0, so the record still lives about 91
            // more frames.
            if (m.phase == 1 && std::fabs(error) > 1.4) {
                m.phase = 2;
                m.hitAge = 0;
            }
            AdjustTurnRate(m, error, a, 0.001, d);
        }
        m.angle += m.turnRate;
        RecordSubStep(m, n);
        // Early sub-steps are slowed: at speed 6 and hitAge 10 each sub-step moves 4.2. From
        // hitAge 20 on, the full speed applies.
        const double step = m.hitAge < 20 ? m.speed * (1.0 - 0.03 * m.hitAge) : m.speed;
        m.x += std::cos(m.angle) * step;
        m.y += std::sin(m.angle) * step;

        if (!TargetHasHitPoints(target)) continue;
        UnitRecord& tu = gUnits[target];
        // When the point 160 ahead of the nose comes near a piloted target whose aiCounter is 0,
        // the counter is set to 1 once.
        if (tu.pilotIndex >= 0 && tu.aiCounter == 0) {
            const double ax = m.x + std::cos(m.angle) * 160.0;
            const double ay = m.y + std::sin(m.angle) * 160.0;
            if (PointDistanceSquaredClipped(ax, ay, tu.worldX, tu.worldY) < 160.0) tu.aiCounter = 1;
        }
        // The hit radius is the target's typeParam plus 10, checked after every sub-step.
        if (m.phase < 2 && PointDistance(tu.worldX, tu.worldY, m.x, m.y) < tu.typeParam + 10) {
            MissileHit(record, 0);
            // MissileHit ends state-2 records, so stepping must stop here.
            if (gPlayerMissiles[record].state == 0) return;
        }
    }
    if (IsUnitIndex(m.target)) {
        // Saving the target position for the next frame feeds the sub-step interpolation in
        // DesiredHeading.
        m.targetPrevX = gUnits[m.target].worldX;
        m.targetPrevY = gUnits[m.target].worldY;
    }
}

// Guided missiles follow a set course: out along the launch heading, then dashes and pauses that slash past
// the target.
void StepGuidedMissile(int record)
{
    if (!AgeMissile(record)) return;
    PlayerMissile& m = gPlayerMissiles[record];
    ShiftTrail(m);
    // The course runs on its own clock: age counts from -120 at launch.
    const int frame = m.age + 120;
    double speed = 0.0;
    // For frames 0..10 the missile holds still. For 11..47 it moves 10 a frame, and after frame 24
    // it bends 5% a frame toward the player's facing.
    if (frame < 48) {
        if (frame >= 11) speed = 10.0;
        if (frame > 24) m.angle += AngleDifference(m.angle, gPlayer.facing) * 0.05;
        if (frame == 23) SpawnSlashQuad(m.angle, 0.03, 3, 0, m.x, m.y);
    } else {
        const int t = frame - 48;
        double aimX = m.x, aimY = m.y;
        // For the next 28 frames it runs at 16 toward a point 300 ahead of the player.
        if (t < 28) {
            speed = 16.0;
            aimX = gPlayer.worldX + std::cos(gPlayer.facing) * 300.0;
            aimY = gPlayer.worldY + std::sin(gPlayer.facing) * 300.0;
            if (t == 0) SpawnSlashQuad(m.angle, 0.03, 3, 0, m.x, m.y);
        } else {
            // After that the course repeats 23-frame cycles: 20 frames at rest re-aiming, then 3
            // frames at 80, which covers 240.
            const int cycle = (t - 28) % 23;
            const int dash = (t - 28) / 23;
            if (cycle >= 20) {
                speed = 80.0;
                if (cycle == 20) SpawnSlashQuad(m.angle, 0.03, 3, 0, m.x, m.y);
            }
            if (IsUnitIndex(m.target)) {
                const UnitRecord& u = gUnits[m.target];
                // The aim point sits 200 to one side of the target, square to the bearing. The
                // side flips each dash and differs between neighbouring records, so dashes cross
                // the target.
                const double side = (record + dash) % 2 == 0 ? 1.0 : -1.0;
                const double across = AngleToPoint(u.worldX, u.worldY, m.x, m.y) + side * kPi / 2.0;
                aimX = u.worldX + std::cos(across) * 200.0;
                aimY = u.worldY + std::sin(across) * 200.0;
            }
        }
        if (aimX != m.x || aimY != m.y) m.angle += AngleDifference(m.angle, AngleToPoint(aimX, aimY, m.x, m.y)) * 0.1;
    }
    for (int n = 0; n < 4; ++n) {
        RecordSubStep(m, n);
        // A quarter of the speed per sub-step makes the whole frame cover the full speed.
        m.x += std::cos(m.angle) * speed * 0.25;
        m.y += std::sin(m.angle) * speed * 0.25;
    }
}

void RetargetGuidedMissile(int record)
{
    PlayerMissile& m = gPlayerMissiles[record];
    PlayHeavySwingSoundAt(DistanceToPlayer(m.x, m.y));
    // The course in StepGuidedMissile uses its own speed table, so this value matters to the draw
    // and hit code that reads m.speed.
    m.speed = 14.0;
    const int unit = NearestTargetableUnit(m.x, m.y);
    m.target = int8_t(unit);
    // The missile swings 90% of the way toward the new target at once; with none found, target
    // becomes -1.
    if (unit >= 0) m.angle += AngleDifference(m.angle, AngleToPoint(gUnits[unit].worldX, gUnits[unit].worldY, m.x, m.y)) * 0.9;
}

void StepCounterMissile(int record)
{
    if (!AgeMissile(record)) return;
    PlayerMissile& m = gPlayerMissiles[record];
    ShiftTrail(m);
    // Once the prey stops being a guided missile, the counter gives up: phase 2 with hitAge 0
    // leaves about 91 frames of coasting.
    if (m.target >= 0 && !IsGuided(gPlayerMissiles[m.target]) && m.phase < 2) {
        m.phase = 2;
        m.hitAge = 0;
    }
    const bool steering = m.delay == 0 && m.target >= 0 && m.hitAge >= 7 && m.phase < 2;
    for (int n = 0; n < 4; ++n) {
        if (steering) {
            const PlayerMissile& t = gPlayerMissiles[m.target];
            const double desired = DesiredHeading(m, t.x, t.y, n);
            double d = 0.0;
            int a = 0;
            SteeringGain(record, m, PointDistance(t.x, t.y, m.x, m.y), d, a);
            // Counters turn twice as fast as homing missiles: step 0.002 and double the limit.
            AdjustTurnRate(m, AngleDifference(m.angle, desired), a, 0.002, 2.0 * d);
        } else {
            m.turnRate *= 0.9;
        }
        m.angle += m.turnRate;
        RecordSubStep(m, n);
        m.x += std::cos(m.angle) * m.speed;
        m.y += std::sin(m.angle) * m.speed;
        if (m.target < 0 || m.phase >= 2) continue;
        PlayerMissile& t = gPlayerMissiles[m.target];
        // A counter catches its prey within 24 after any sub-step.
        if (PointDistance(t.x, t.y, m.x, m.y) >= 24.0) continue;
        m.phase = 2;
        m.hitAge = 60;
        SpawnEffectType7Explosion(t.x, t.y, t.angle);
        const int distance = DistanceToPlayer(t.x, t.y);
        // The explosion always spawns, but its sound plays only within 1100 of the player.
        if (distance <= 1100) PlayMissileExplosionSoundAt(distance);
        // The prey record is cleared at once, and the counter then coasts out its 31 remaining
        // frames.
        EndMissile(m.target);
        m.target = -1;
        return;
    }
    if (m.target >= 0) {
        m.targetPrevX = gPlayerMissiles[m.target].x;
        m.targetPrevY = gPlayerMissiles[m.target].y;
    }
}

void ExpireFarPlayerMissiles()
{
    for (int i = 0; i < kHomingMissileCount; ++i) {
        PlayerMissile& m = gPlayerMissiles[i];
        if (m.state == 0) continue;
        if (PointDistance(m.x, m.y, gPlayer.worldX, gPlayer.worldY) <= 360.0) continue;
        ++m.farFrames;
        // Frames beyond 360 from the player accumulate and are never reset here. The allowance is
        // 20 + 15 × launchStyle: 35 for style 1, 80 for style 4.
        if (m.farFrames > m.launchStyle * 15 + 20) EndMissile(i);
    }
}

int MissileHitDamage(int record)
{
    const PlayerMissile& m = gPlayerMissiles[record];
    double factor = 1.0;
    if (IsUnitIndex(m.target)) {
        const UnitRecord& u = gUnits[m.target];
        // Perk missiles weaken against a live pilot the farther it is from the player.
        if (m.itemFlag == 1 && m.state != 2 && u.pilotIndex >= 0 && u.pilotIndex < kPilotCount &&
            gPilots[u.pilotIndex].hitPoints > 0) {
            const double distance = PointDistance(gPlayer.worldX, gPlayer.worldY, u.worldX, u.worldY);
            // The factor is 1.0 up to 400 away, 0.5 at 800 and bottoms at 0.05 from 1160. A gauge
            // of 20000 cuts it by a further 14%, to 0.86 of that.
            factor = std::clamp((1200.0 - distance) / 800.0, 0.05, 1.0);
            if (gGaugeValue >= 10000) factor *= 1.0 - (gGaugeValue - 10000) / 10000.0 * 0.14;
        }
    }
    // Every hit deals at least 8.
    return std::max(8, int(m.power * factor));
}

void MissileHit(int record, int glance)
{
    PlayerMissile& m = gPlayerMissiles[record];
    m.phase = 2;
    m.hitAge = 60;
    // The first hit after the flag is set restarts the counter at 1 and shows it for 300 frames.
    // Later hits add one, capped at 127, and keep at least 280 frames of display.
    if (gMissileLaunchedFlag == 1) {
        gMissileHitCount = 1;
        gMissileHitDisplay = 300;
    } else {
        if (gMissileHitCount < 127) ++gMissileHitCount;
        gMissileHitDisplay = std::max(gMissileHitDisplay, 280);
    }
    gMissileLaunchedFlag = 0;
    if (!IsUnitIndex(m.target)) return;
    UnitRecord& u = gUnits[m.target];

    // Against behaviour type 92 the stored power itself drops to a tenth, with a floor of 8, so
    // every later damage call with this record uses the reduced value.
    if (u.behaviourType == 92) m.power = int8_t(std::max(8, int(m.power * 0.1)));
    DamageUnit(m.target, MissileHitDamage(record), 2, 99, m.angle);
    SpawnBulletHitEffect(1, 0, m.x, m.y, m.x, m.y);

    if (u.deathMarker <= 96) {
        const bool inScene = gSceneId == SceneEvent;
        if (gEventRequest && (inScene || u.hitPoints <= 0)) {
            // The sound distance is measured to a point offset 400, 300 from the player's screen
            // origin.
            PlayCrash26SoundAt(TruncToInt(PointDistance(u.worldX, u.worldY, gPlayer.worldX - gPlayer.screenX + 400,
                                                        gPlayer.worldY - gPlayer.screenY + 300)));
            u.hitPoints = -1;
            // Killed in the frame that asks for a scene: no death (and no stage hook) before the scene, but
            // the scene's end runs it, or the unit could never die. A scene's own missiles only strike actors.
            if (!inScene) u.deathMarker = kDeathMarkerAfterEvent;
        } else {
            DestroyUnit(m.target, 1); // a unit the hit left alive only gets its hit caption
        }
    }
    if (u.hitPoints > 0) {
        // A surviving target makes state-2 and item-3 perk missiles explode, makes glancing hits
        // scatter debris and creep on at 0.1, and makes other missiles stick.
        if (m.state == 2 || (m.itemCode == 3 && m.itemFlag == 1)) {
            Explode(m);
        } else if (glance) {
            SpawnDebrisBurst(m.x, m.y, m.angle);
            m.speed = 0.1;
        } else {
            m.speed = 0.0;
            // The offset from the missile to the unit is clamped to int16 range; the unit position
            // minus this offset is where the stuck head is drawn and where its shards spawn.
            m.stuckX = int16_t(std::clamp(TruncToInt(u.worldX - m.x), -32768, 32767));
            m.stuckY = int16_t(std::clamp(TruncToInt(u.worldY - m.y), -32768, 32767));
        }
    }
    // State-2 missiles are one-shot and clear on any hit.
    if (m.state == 2) EndMissile(record);
}

void LaunchPerkMissiles()
{
    if (!gGaugePerks[15]) return;
    // One missile is launched per full 10000 of gauge.
    const int k = gGaugeValue / 10000;
    int entry = 0;
    // With an odd count, the first missile gets s = -1 and flies centred at angle 0. The rest
    // alternate -1.4 and +1.4, scaled to 0.5 for s 2..3 and 0.75 beyond. For three missiles that
    // gives 0, -1.4, +1.4.
    int side = k % 2 == 1 ? -1 : 0;
    for (int n = 0; n < k; ++n) {
        const int unit = LockedUnitInTurn(entry);
        if (unit < 0) return;
        const int record = LaunchSideMissile(unit);
        // The side counter advances even when no record is free, so later missiles keep their
        // positions in the pattern.
        const int s = side++;
        if (record < 0) continue;
        PlayerMissile& m = gPlayerMissiles[record];
        m.power = 80;
        m.itemFlag = 1;
        m.launchStyle = 1;
        m.itemCode = 1;
        m.launchTimer = 22;
        double c = 0.0;
        if (s >= 0) {
            c = s % 2 == 0 ? -1.4 : 1.4;
            if (s > 3) c *= 0.75;
            else if (s >= 2) c *= 0.5;
        }
        m.angle = c;
    }
}

void LaunchShieldPerkMissiles()
{
    if (!gGaugePerks[19]) return;
    // One guided missile is launched per 5000 of gauge, and always at least one.
    const int k = std::max(1, gGaugeValue / 5000);
    int entry = 0;
    for (int n = 0; n < k; ++n) {
        const int unit = LockedUnitInTurn(entry);
        if (unit < 0) return;
        const int record = LaunchSideMissile(unit);
        if (record < 0) continue;
        PlayerMissile& m = gPlayerMissiles[record];
        m.state = 1;
        // Power 0 in state 1 makes these guided missiles.
        m.power = 0;
        m.launchStyle = 4;
        m.itemCode = 2;
        m.launchTimer = 4;
        // The starting heading fans by record index around -π/2.
        m.angle = record * 0.1 - kPi / 2.0;
    }
}

int LaunchItemMissiles(double x, double y, int range, int count, int fanned, double angle, int source)
{
    constexpr int kNearest = 14;
    int units[kNearest];
    double distances[kNearest];
    int found = 0;
    for (int i = 0; i < kUnitCount; ++i) {
        const UnitRecord& u = gUnits[i];
        if (!u.alive || !u.targetable) continue;
        const double d = PointDistance(u.worldX, u.worldY, x, y);
        if (d >= range) continue;
        // Insertion into the sorted nearest list; equal distances keep unit order.
        int at = found;
        while (at > 0 && distances[at - 1] > d) --at;
        if (at >= kNearest) continue;
        for (int k = std::min(found, kNearest - 1); k > at; --k) {
            units[k] = units[k - 1];
            distances[k] = distances[k - 1];
        }
        units[at] = i;
        distances[at] = d;
        found = std::min(found + 1, kNearest);
    }
    if (found == 0) return 0;
    // The missile count is capped at 8. Missiles cycle through the found units: with 3 found and 8
    // missiles, the units are 0, 1, 2, 0, 1, 2, 0, 1.
    const int n = count < 1 ? 0 : std::min(count, 8);
    for (int k = 0; k < n; ++k) {
        int record = -1;
        // Free records are taken from the top of the homing range downward.
        for (int r = kHomingMissileCount - 1; r >= 0; --r)
            if (gPlayerMissiles[r].state == 0) {
                record = r;
                break;
            }
        if (record < 0) continue;
        InitPlayerMissile(record, units[k % found], 1);
        gPlayerMissiles[record].angle = gPlayer.facing + kPi;
        if (fanned) PlaceFannedMissile(record, k, x, y, angle);
        else PlaceMissileAtThrown(record, k, source);
    }
    // The return value reports that units were found, even if no record was free.
    return 1;
}

void PlaceFannedMissile(int record, int k, double x, double y, double angle)
{
    PlayerMissile& m = gPlayerMissiles[record];
    m.power = 100;
    m.itemCode = 0;
    m.launchTimer = 0;
    // Missiles come in pairs: even k to one side, odd k to the other. Each pair sits 80 farther
    // along the angle and opens 0.25 wider, starting at 1.8.
    const double spread = 0.25 * (k / 2) + 1.8;
    m.angle = angle + (k % 2 == 0 ? -spread : spread);
    m.x = x + (k / 2) * 80.0 * std::cos(angle) + 40.0 * std::cos(m.angle);
    m.y = y + (k / 2) * 80.0 * std::sin(angle) + 40.0 * std::sin(m.angle);
    // Stepping back 80 after the forward 40 leaves the missile 40 behind its start point along its
    // own heading. For k=0 that is x - 40·cos(angle - 1.8).
    m.x -= 80.0 * std::cos(m.angle);
    m.y -= 80.0 * std::sin(m.angle);
    FillTrail(m);
}

void PlaceMissileAtThrown(int record, int k, int source)
{
    PlayerMissile& m = gPlayerMissiles[record];
    m.power = 30;
    m.launchTimer = 0;
    if (source >= 0 && source < kThrownObjectCount) {
        m.x = gThrownObjects[source].worldX;
        m.y = gThrownObjects[source].worldY;
    }
    // Pairs open in steps of 0.3π from ±0.5π, so k=0 and 1 get ±0.5π and k=2 and 3 get ±0.8π,
    // measured from the first shield's angle.
    const double spread = (0.3 * (k / 2) + 0.5) * kPi;
    m.angle = gShields[0].angle + (k % 2 == 0 ? -spread : spread);
    FillTrail(m);
}

int FindPlayerMissileNear(int radius, double x, double y)
{
    for (int i = 0; i < kHomingMissileCount; ++i) {
        const PlayerMissile& m = gPlayerMissiles[i];
        // Only state-2 missiles that are not fizzling are reported, and the first match by index
        // wins.
        if (m.state == 2 && m.fizzle == 0 && PointDistance(m.x, m.y, x, y) < radius) return i;
    }
    return -1;
}

int RetargetPlayerMissilesAtUnit(int unit, int radius, double x, double y)
{
    for (int i = 0; i < kHomingMissileCount; ++i) {
        const PlayerMissile& m = gPlayerMissiles[i];
        // Returns the first state-1 missile aimed at the unit within the radius. A guided one
        // qualifies only if no counter chases it yet; a homing one qualifies only while it is
        // actively steering.
        if (m.state != 1 || m.target != unit || PointDistance(m.x, m.y, x, y) >= radius) continue;
        if (IsGuided(m)) {
            if (!IsChasedByCounterMissile(i)) return i;
        } else if (m.delay == 0 && m.hitAge >= 7 && m.phase < 2) {
            return i;
        }
    }
    return -1;
}

void StealPlayerMissile(int unit, int record)
{
    if (!IsUnitIndex(unit) || record < 0 || record >= kHomingMissileCount) return;
    for (int c = kPlayerMissileCount - 1; c >= kHomingMissileCount; --c) {
        if (gPlayerMissiles[c].state != 0) continue;
        // The counter's target is the record index of the prey missile, not a unit.
        InitPlayerMissile(c, record, 0);
        PlayerMissile& m = gPlayerMissiles[c];
        const PlayerMissile& prey = gPlayerMissiles[record];
        m.x = gUnits[unit].worldX;
        m.y = gUnits[unit].worldY;
        m.angle = AngleToPoint(prey.x, prey.y, m.x, m.y);
        m.targetPrevX = prey.x;
        m.targetPrevY = prey.y;
        FillTrail(m);
        // Power 1 keeps the counter from counting as guided.
        m.power = 1;
        m.speed = 6.0;
        m.itemCode = 1;
        m.launchTimer = 0;
        return;
    }
}

void DeflectPlayerMissile(int unit, int record)
{
    if (!IsUnitIndex(unit) || record < 0 || record >= kHomingMissileCount) return;
    // A melee choice of 1 steals the missile with a counter. A choice of 0 lures it onto a
    // summoned unit 120 ahead, but only while the unit's pilot lives. Any other choice does
    // nothing.
    const int choice = gPlayerCharacter < 3 ? gMeleeChoice[gPlayerCharacter] : -1;
    if (choice == 1) {
        StealPlayerMissile(unit, record);
        return;
    }
    if (choice != 0) return;
    const int pilot = gUnits[unit].pilotIndex;
    if (pilot < 0 || pilot >= kPilotCount || gPilots[pilot].hitPoints <= 0) return;
    PlayerMissile& m = gPlayerMissiles[record];
    const int decoy = SummonUnitType17(m.x + std::cos(m.angle) * 120.0, m.y + std::sin(m.angle) * 120.0);
    if (decoy >= 0) m.target = int8_t(decoy);
}

void DamagePlayerMissilesInRadius(int radius, double x, double y)
{
    for (int i = 0; i < kHomingMissileCount; ++i) {
        PlayerMissile& m = gPlayerMissiles[i];
        if (m.state != 2 || m.fizzle != 0 || PointDistance(m.x, m.y, x, y) >= radius) continue;
        m.fizzle = 1;
        // Speed drops to a tenth, and StepStateTwoExtras then runs the 24-frame fizzle.
        m.speed *= 0.1;
    }
}

void TestPlayerMissilesAtPoint(int radius, double x, double y)
{
    for (int i = 0; i < kHomingMissileCount; ++i) {
        PlayerMissile& m = gPlayerMissiles[i];
        if (m.state != 2 || m.fizzle != 0 || PointDistance(m.x, m.y, x, y) >= radius) continue;
        // Each call bends the missile 15% of the way toward the point.
        m.angle += AngleDifference(m.angle, AngleToPoint(x, y, m.x, m.y)) * 0.15;
    }
}

int RetargetPlayerMissilesToPoint(int unit, double x, double y)
{
    int last = -1;
    for (int i = 0; i < kHomingMissileCount; ++i) {
        PlayerMissile& m = gPlayerMissiles[i];
        if (m.state == 0 || IsGuided(m) || m.phase >= 2 || PointDistance(m.x, m.y, x, y) >= 60.0) continue;
        m.target = int8_t(unit);
        // Missiles within 60 of the point lose 60% of their power and strike the unit as a
        // glancing hit. The index of the last one affected is returned.
        m.power = int8_t(m.power * 0.4);
        MissileHit(i, 1);
        last = i;
    }
    return last;
}

void RetargetPlayerMissilesToUnit(int unit)
{
    if (!IsUnitIndex(unit)) return;
    const UnitRecord& u = gUnits[unit];
    for (int i = 0; i < kHomingMissileCount; ++i) {
        PlayerMissile& m = gPlayerMissiles[i];
        if (m.state == 0 || IsGuided(m) || m.phase >= 2 || m.target == unit) continue;
        // Missiles already aimed elsewhere switch to the unit when the clipped squared distance is
        // under 900.
        if (PointDistanceSquaredClipped(m.x, m.y, u.worldX, u.worldY) < 900.0) m.target = int8_t(unit);
    }
}

int CatchPlayerMissilesAtPoint(double x, double y)
{
    int caught = 0;
    for (int i = 0; i < kPlayerMissileCount; ++i) {
        const PlayerMissile& m = gPlayerMissiles[i];
        // Counter records are caught as well; state-2 ones explode with a ring burst.
        if (m.state == 0 || PointDistance(m.x, m.y, x, y) >= 20.0) continue;
        if (m.state == 2) {
            SpawnEffectType7Explosion(m.x, m.y, m.angle);
            SpawnRingBurst(m.x, m.y);
        }
        EndMissile(i);
        caught = 1;
    }
    return caught;
}

namespace {

// The mean of one coordinate over the first sixteen missiles in flight; -1 when none flies.
double MeanOfLiveMissiles(double PlayerMissile::*axis)
{
    double sum = 0.0;
    int n = 0;
    // Only records 0..15 are averaged.
    for (int i = 0; i < 16; ++i)
        if (gPlayerMissiles[i].state != 0) {
            sum += gPlayerMissiles[i].*axis;
            ++n;
        }
    return n > 0 ? sum / n : -1.0;
}

} // namespace

double MeanPlayerMissileX() { return MeanOfLiveMissiles(&PlayerMissile::x); }

double MeanPlayerMissileY() { return MeanOfLiveMissiles(&PlayerMissile::y); }

void LaunchEventMissile(int slot)
{
    if (slot < 0 || slot > 15) return;
    // Event slot s uses unit s+2 as its launcher, moved onto unit 1.
    UnitRecord& launcher = gUnits[slot + 2];
    launcher.drawKind = 35;
    launcher.worldX = gUnits[1].worldX;
    launcher.worldY = gUnits[1].worldY;
    EndMissile(slot);
    InitPlayerMissile(slot, slot + 2, 1);
    PlayerMissile& m = gPlayerMissiles[slot];
    m.power = 1;
    m.x = launcher.worldX;
    m.y = launcher.worldY;
    // The speed starts at 3.0 and rises in steps of 0.1 with the random value. The heading aims at
    // the player, shifted by 0.1 per random step around the middle value 8.
    m.speed = 3.0 + 0.1 * KitGetRandom(32);
    m.angle = AngleToPoint(gPlayer.worldX, gPlayer.worldY, launcher.worldX, launcher.worldY) +
              0.1 * (int(KitGetRandom(16)) - 8);
    FillTrail(m);
}

void LaunchEventMissileVolley()
{
    // Up to 13 guided missiles target unit 77. The loop stops at the first missing free record.
    for (int k = 0; k < 13; ++k) {
        int record = -1;
        for (int r = kHomingMissileCount - 1; r >= 0; --r)
            if (gPlayerMissiles[r].state == 0) {
                record = r;
                break;
            }
        if (record < 0) return;
        InitPlayerMissile(record, 77, 0);
        PlayerMissile& m = gPlayerMissiles[record];
        m.state = 1;
        m.power = 0;
        m.launchStyle = 4;
        m.itemCode = 2;
        m.launchTimer = 4;
        m.angle = record * 0.1 - kPi / 2.0;
        // They start on an arc 500 from the player, at angles 0 to 2.4 in steps of 0.2.
        m.x = gPlayer.worldX + std::cos(0.2 * k) * 500.0;
        m.y = gPlayer.worldY + std::sin(0.2 * k) * 500.0;
        FillTrail(m);
    }
}

void LoadMissileHitCounterImages()
{
    static const char* const kTrails[4] = {"RES\\sys\\SprkTrail02.png", "RES\\sys\\SprkTrail03.png",
                                           "RES\\sys\\SprkTrail04.png", "RES\\sys\\SprkTrail05.png"};
    for (int k = 0; k < 4; ++k) ReplaceImage(gSparkTrailImages[k], kTrails[k]);
    ReplaceImage(gMissileHitImage, "RES\\sys\\DigitalMOJI.png");
    ReplaceStrip(gMissileHitFrames, 4, "RES\\sys\\DigitalMOJI.bmp");
}

void DrawPlayerMissileSprites(double camX, double camY)
{
    for (const PlayerMissile& m : gPlayerMissiles) {
        if (m.state == 0 || m.launchTimer != 0) continue;
        if (m.state == 1) {
            // Trail brightness is 160 until hitAge 60, then fades: 145 at 61 and gone by 90.
            const int alpha = m.hitAge > 60 ? std::clamp(450 - 5 * m.hitAge, 0, 160) : 160;
            KitSetDrawBlendMode(BlendModeAdd, alpha);
            const ImageHandle image = gSparkTrailImages[std::clamp(int(m.itemCode), 0, 3)];
            // The 16 trail points give 15 quads, each 6 wide across the recorded heading.
            for (int k = 0; k < 15; ++k) {
                const double a0 = m.trailAngle[k] + kPi / 2.0;
                const double a1 = m.trailAngle[k + 1] + kPi / 2.0;
                const double x0 = m.trailX[k] - camX, y0 = m.trailY[k] - camY;
                const double x1 = m.trailX[k + 1] - camX, y1 = m.trailY[k + 1] - camY;
                DrawZoomedQuad(TruncToInt(x0 + std::cos(a0) * 3.0), TruncToInt(y0 + std::sin(a0) * 3.0),
                               TruncToInt(x0 - std::cos(a0) * 3.0), TruncToInt(y0 - std::sin(a0) * 3.0),
                               TruncToInt(x1 - std::cos(a1) * 3.0), TruncToInt(y1 - std::sin(a1) * 3.0),
                               TruncToInt(x1 + std::cos(a1) * 3.0), TruncToInt(y1 + std::sin(a1) * 3.0), image);
            }
            if (IsGuided(m)) {
                DrawZoomedRotatedImagePivot(TruncToInt(m.x - camX), TruncToInt(m.y - camY), 4, 4, 1.0, m.angle,
                                            gMissileImages[0], 1, 0);
            } else if (m.speed == 0.0 && IsUnitIndex(m.target)) {
                const UnitRecord& u = gUnits[m.target];
                // The stuck head stays fully bright until about hitAge 87 and reaches 0 at 90.
                KitSetDrawBlendMode(BlendModeAdd, std::clamp(7200 - 80 * m.hitAge, 0, 255));
                DrawZoomedRotatedImagePivot(TruncToInt(u.worldX - m.stuckX - camX),
                                            TruncToInt(u.worldY - m.stuckY - camY), 4, 4, 1.0, m.angle,
                                            gMissileImages[0], 1, 0);
            }
            KitSetDrawBlendMode(BlendModeNone, 0);
        } else {
            DrawZoomedRotatedImagePivot(TruncToInt(m.x - camX), TruncToInt(m.y - camY), 4, 4, 1.0, m.angle,
                                        gMissileImages[m.state == 2 ? 0 : 1], 1, 0);
        }
    }
    KitSetDrawBlendMode(BlendModeAdd, 80);
    // A second pass lays an additive 48×48 flame over every state-2 missile after all bodies are
    // drawn.
    for (const PlayerMissile& m : gPlayerMissiles) {
        if (m.state != 2 || m.launchTimer != 0) continue;
        DrawZoomedRotatedImagePivot(TruncToInt(m.x - camX), TruncToInt(m.y - camY), 48, 48, 1.0, m.angle,
                                    gMissileFireImages[1], 1, 0);
    }
    KitSetDrawBlendMode(BlendModeNone, 0);
}

void DrawMissileHitCounter(int x, int y)
{
    if (gMissileHitDisplay <= 0) return;
    const int d = gMissileHitDisplay;
    int alpha = 255;
    // The counter fades in over its first 20 frames (300 gives 0, 290 gives 120) and fades out
    // over its last 60 (4 per frame).
    if (d > 280) alpha = 3600 - 12 * d;
    else if (d < 60) alpha = 4 * d;
    KitSetDrawBlendMode(BlendModeAlpha, std::clamp(alpha, 0, 255));
    KitDrawRotatedImage(x + 42, y + 6, 0.75, 0.0, gMissileHitImage, 1);
    // Frame 1 shows while d is 261 or more, after which the frames cycle with d % 4.
    KitDrawImage(x, y, gMissileHitFrames[d >= 261 ? 1 : d % 4], 1);
    DrawDigits2(gMissileHitCount, x + 44, y + 14);
    KitSetDrawBlendMode(BlendModeNone, 0);
}
