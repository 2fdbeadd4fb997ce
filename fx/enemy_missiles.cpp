// Enemy homing missiles: the pool of 128 and everything that happens to a missile apart from its steering.
// Launches by units, by other missiles and by the event scene; the per-frame flight with life, dark-zone decay,
// the dodge test, smoke, flight sounds and the incoming-missile warning list; strikes on the shield and the
// body; the player's shots; self-destruction and explosion.
#include "fx/fx_local.h"
#include "fx/missiles_local.h"

#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>
#include <iterator>

// Holds the 128 enemy missile records in one ring that gMissileNext walks, so a launch onto a busy
// slot first explodes the missile already there. Each frame UpdateEnemyMissiles ages, guides,
// decays and moves every active record. It then refreshes the record's player distance, screen
// position and on-screen flag, which the collision and shot routines read afterwards; most of
// those skip records whose flag is 0. Every removal goes through ExplodeEnemyMissile, which gives
// the launcher back its in-flight count before ClearEnemyMissile resets the record.
// ResetEnemyMissiles clears the records, the counts of live units and the shared guidance state
// for a new stage.
EnemyMissile gEnemyMissiles[kEnemyMissileCount];
uint8_t gMissileNext;
// Frames during which TakeLaunchSlot refuses every launch; UpdateEnemyMissiles counts it down by
// one a frame and halves the turn limit while it is nonzero.
int32_t gMissileLaunchLock;
// Rebuilt from empty by each UpdateEnemyMissiles, so only the first gMissileWarnCount entries are
// current; each missile adds itself at most once per frame, so 128 slots cannot overflow.
uint8_t gMissileWarnList[kEnemyMissileCount];
uint8_t gMissileWarnCount;
// Eased a fixed step per frame toward a target that depends on the player; 6.0 is also the value
// ResetEnemyMissiles restores.
double gMissileSpeedFactor = 6.0;
// Both turn scales are rebuilt from 1.0 at the start of every UpdateEnemyMissiles.
double gMissileTurnLimitScale = 1.0;
double gMissileTurnStepScale = 1.0;
uint8_t gMissileSplitCooldown;
uint8_t gMissileCoastToggle;
// Next of the 20 pitched voices, range-checked before use and wrapped to 0 after the last.
uint8_t gPitchedVoiceNext;
ImageHandle gMissileAlertImage = -1;

namespace {

// Frames a normal launch (860) and a carrier (1360) live; the update takes one per frame and
// explodes the missile when it reaches 0.
constexpr int16_t kMissileLife = 860;
constexpr int16_t kCarrierLife = 1360;
constexpr int kPitchedVoiceCount = 20;
// Flight sounds per frame parity, shared with the player's homing missiles.
constexpr int kFlightSoundBudget = 3;
// Player missile records scanned for flight sounds after the enemy missiles, drawing on the same
// per-parity budget.
constexpr int kHomingPlayerMissiles = 56;

bool IsMissileIndex(int i)
{
    return i >= 0 && i < kEnemyMissileCount;
}

bool IsOnScreenBox(int32_t x, int32_t y)
{
    // The box behind the on-screen flag reaches from -160 to 960 across and from -200 to 800 down
    // in screen coordinates.
    return x >= -160 && x <= 960 && y >= -200 && y <= 800;
}

// A missile launched for a launcher row; the row's count and timer when the row is a unit.
void CountLaunch(int row)
{
    // Rows outside the unit table count nothing; the in-flight count saturates at 255, and the
    // timer is armed to 120 only when it is idle at 0.
    if (!IsUnitIndex(row)) return;
    UnitRecord& u = gUnits[row];
    if (u.missilesInFlight < 255) ++u.missilesInFlight;
    if (u.missileLaunchTimer == 0) u.missileLaunchTimer = 120;
}

// The launch shared by every launcher: the oldest missile gives way when the ring comes round to it.
int TakeLaunchSlot(int row, int arg, double x, double y, double heading, int shape)
{
    if (gEnemyFireEnabled == 0 || gMissileLaunchLock != 0) return -1;
    // Pulls an out-of-range ring index back to 0 before it indexes the pool.
    if (gMissileNext >= kEnemyMissileCount) gMissileNext = 0;
    const int i = gMissileNext;
    EnemyMissile& m = gEnemyMissiles[i];
    // The displaced missile gets killed 0, so it drops no coin, but it still returns its
    // launcher's count before the slot is reused.
    if (m.active != 0) {
        m.killed = 0;
        ExplodeEnemyMissile(i);
    }
    m.launcherUnit = row;
    m.lifeFrames = kMissileLife;
    m.pairIndex = 0;
    m.active = 1;
    m.hitPoints = 6;
    CountLaunch(row);
    m.guidance = MissileGuidanceLaunch;
    // Shape 1 gives fast guidance with speedParam 8 and shape 2 slow guidance with 6; any other
    // shape leaves speedParam as the record holds it.
    m.variant = 0;
    if (shape == 1) {
        m.guidance = MissileGuidanceLaunchFast;
        m.speedParam = 8.0;
    } else if (shape == 2) {
        m.guidance = MissileGuidanceLaunchSlow;
        m.speedParam = 6.0;
    }
    // The carrier argument overrides the shape's guidance with 26 hit points, variant 1 and 1360
    // frames of life, but keeps the speedParam the shape set.
    if (arg == MissileLaunchArgCarrier) {
        m.hitPoints = 26;
        m.variant = 1;
        m.guidance = MissileGuidanceCarrier;
        m.lifeFrames = kCarrierLife;
    }
    m.worldX = x;
    m.worldY = y;
    m.heading = heading;
    m.launchKind = uint8_t(arg);
    // Example: i = 127 wraps the ring to 0, while i = 5 moves it to 6.
    gMissileNext = i >= kEnemyMissileCount - 1 ? 0 : i + 1;
    return i;
}

void WriteScreenPosition(EnemyMissile& m, double originX, double originY)
{
    m.screenX = TruncToInt(m.worldX - originX);
    m.screenY = TruncToInt(m.worldY - originY);
}

void LeaveSmoke(const EnemyMissile& m)
{
    // Only active 1 smokes, so the curving pair (active 2) leaves no trail; the smoke box is wider
    // than the on-screen box, so puffs keep coming just past the edge.
    if (m.active != 1) return;
    if (m.screenX >= -360 && m.screenX <= 1160 && m.screenY >= -400 && m.screenY <= 1000)
        SpawnMissileSmokePuff(m.worldX, m.worldY);
}

// A reach of 0 or more is a round shot; a negative reach is a blade from (x, y) to (endX, endY).
bool ShotTouches(const EnemyMissile& m, int reach, double x, double y, double endX, double endY)
{
    // Example: reach 20 touches a missile within 30 px, and reach 0 one within 10 px.
    if (reach >= 0) return PointDistance(x, y, m.worldX, m.worldY) < reach + 10.0;
    return SegmentDistance(m.worldX, m.worldY, x, y, endX, endY) < 12;
}

void DamageMissile(int i, int damage)
{
    EnemyMissile& m = gEnemyMissiles[i];
    // Signed: a 10-damage shot on 6 hit points must bring the missile down, not wrap the byte to 252.
    const int left = int(m.hitPoints) - damage;
    // Example: 6 hit points minus 4 leaves 2 and the missile flies on; minus 6 leaves 0 and
    // destroys it.
    if (left > 0) {
        m.hitPoints = uint8_t(std::min(left, 255));
        return;
    }
    // killed = 1 makes ExplodeEnemyMissile drop a coin.
    AddDestroyedMissileScore(1, m.scoreKind);
    m.killed = 1;
    ExplodeEnemyMissile(i);
}

// The speed target follows the player: faster while zoomed out, dashing or flying steadily.
void EaseSpeedFactor()
{
    // Example: zoom 1, no overboost and no steady flight give 5.5; zoom 0.5 gives 4.3 + 5.5 = 9.8;
    // each overboost level adds 1.5.
    const double target = (1.0 - gEffectiveZoom) * 8.6 + 5.5 + gOverboostLevel * 1.5 + gSteadyFlight;
    // The steps are fixed, so the factor settles within one step of the target: it falls 0.05 a
    // frame and rises 0.007 plus 0.02 per overboost level.
    if (gMissileSpeedFactor > target)
        gMissileSpeedFactor -= 0.05;
    else if (gMissileSpeedFactor < target)
        gMissileSpeedFactor += gOverboostLevel * 0.02 + 0.007;
}

// The dodge test of the timed missiles; 1 when the missile exploded.
int TestTimedMissilePassed(int i)
{
    EnemyMissile& m = gEnemyMissiles[i];
    // Guidance values of 60 and above are exempt from the dodge test.
    if (m.guidance >= 60) return 0;
    // onScreen still holds the previous frame's value, because the update calls this before it
    // refreshes the flag. timed == 2 means the missile was on screen at an earlier test, so
    // leaving the box explodes it without score.
    if (m.onScreen == 0) {
        if (m.timed == 2) {
            ExplodeEnemyMissile(i);
            return 1;
        }
        return 0;
    }
    if (m.timed == 0) return 0;
    // On every fourth life frame the test takes the point 240 px behind the missile along its
    // heading; within 200 px (40000 = 200²) of the chased point, the missile counts as avoided and
    // explodes.
    if (m.lifeFrames % 4 == 0) {
        const double behindX = m.worldX - 240.0 * std::cos(m.heading);
        const double behindY = m.worldY - 240.0 * std::sin(m.heading);
        if (ClippedDistanceSquared(behindX, behindY, gMissileTargetX, gMissileTargetY) < 40000) {
            AddAvoidedMissileScore(m.scoreKind);
            ExplodeEnemyMissile(i);
            return 1;
        }
    }
    // Marks the missile as seen on screen, which arms the off-screen explosion above.
    m.timed = 2;
    return 0;
}

} // namespace

int32_t ClippedDistanceSquared(double x1, double y1, double x2, double y2)
{
    // Truncated to int32 so the squared thresholds used here (900, 10000, 40000, 160000) compare
    // as integers.
    return TruncToInt(PointDistanceSquaredClipped(x1, y1, x2, y2));
}

void ReturnMissileToLauncher(const EnemyMissile& m)
{
    // Missiles flagged uncounted never took a count, so they give none back.
    if (m.uncounted == 1) return;
    // The row may have been reused or never counted: stay in the pool and never wrap below 0.
    if (!IsUnitIndex(m.launcherUnit)) return;
    uint8_t& count = gUnits[m.launcherUnit].missilesInFlight;
    if (count > 0) --count;
}

int LaunchEnemyMissile(int launcherUnit, int launchArgument, double x, double y, double heading, int shape)
{
    return TakeLaunchSlot(launcherUnit, launchArgument, x, y, heading, shape);
}

// Launches two missiles from the unit's own position; if the ring refuses the second, the first
// flies alone. Both get 26 hit points and a 22-frame life. Active 2 keeps them out of smoke,
// flight sounds and cursor intercept, and variant 2 keeps them out of the player hit test. The
// sign of speedParam follows side.
void LaunchCurvingMissilePair(int launcherUnit, int side, double heading)
{
    if (!IsUnitIndex(launcherUnit)) return;
    const UnitRecord& u = gUnits[launcherUnit];
    for (int member = 0; member < 2; ++member) {
        const int i = TakeLaunchSlot(launcherUnit, 0, u.worldX, u.worldY, heading, 0);
        if (i < 0) return;
        EnemyMissile& m = gEnemyMissiles[i];
        m.hitPoints = 26;
        m.variant = 2;
        m.guidance = MissileGuidanceCurvingPair;
        m.lifeFrames = 22;
        m.pairIndex = uint8_t(member);
        m.active = 2;
        m.speedParam = side != 0 ? -0.01 : 0.01;
    }
}

void LaunchTimedMissile(int launcherUnit, double x, double y, double heading)
{
    // Shape 1 gives fast guidance; timed = 1 arms the dodge test, and 300 frames replaces the
    // normal life.
    const int i = LaunchEnemyMissile(launcherUnit, 0, x, y, heading, 1);
    if (i < 0) return;
    gEnemyMissiles[i].timed = 1;
    gEnemyMissiles[i].lifeFrames = 300;
}

int LaunchFromMissile(int missile, int shape, double angleOffset)
{
    // Returns -1 for a bad index or a refused launch. The child inherits the parent's launcher
    // row, so it counts against the same unit, and flies at the parent's heading plus angleOffset.
    if (!IsMissileIndex(missile)) return -1;
    const EnemyMissile m = gEnemyMissiles[missile];
    return LaunchEnemyMissile(m.launcherUnit, 0, m.worldX, m.worldY, m.heading + angleOffset, shape);
}

void ExplodeEnemyMissile(int missile)
{
    if (!IsMissileIndex(missile)) return;
    const EnemyMissile& m = gEnemyMissiles[missile];
    // The count goes back before ClearEnemyMissile, which sets launcherUnit to -1 and would make
    // the return a no-op.
    ReturnMissileToLauncher(m);
    SpawnEffectType7Explosion(m.worldX, m.worldY, 0.0);
    SpawnRingBurst(m.worldX, m.worldY);
    // Only a killed missile drops a coin, thrown along the bearing from the missile to the player.
    if (m.killed > 0) SpawnBonusCoin(m.worldX, m.worldY, AngleToPoint(m.worldX, m.worldY, gPlayer.worldX, gPlayer.worldY));
    ClearEnemyMissile(missile);
}

void ClearEnemyMissile(int missile)
{
    if (!IsMissileIndex(missile)) return;
    EnemyMissile& m = gEnemyMissiles[missile];
    m = EnemyMissile{};
    m.launcherUnit = -1;
    // 100000000 (10000²) makes a cleared record read as far from the player to anything that
    // checks distance.
    m.playerDistSq = 100000000;
    m.guidance = MissileGuidanceNone;
}

void PlayDistancePitchedSound(int squaredDistance)
{
    // Beyond 400 px (160000) it stays silent, and from 200 px out it plays at 2500. Nearer, the
    // pitch rises linearly: d = 20000 gives 19500 - 8500 = 11000, and d = 0 gives 19500, so the
    // two ranges meet near 2500.
    if (squaredDistance > 160000) return;
    const int frequency = squaredDistance >= 40000 ? 2500 : TruncToInt(19500.0 - squaredDistance * 0.425);
    if (gPitchedVoiceNext >= kPitchedVoiceCount) gPitchedVoiceNext = 0;
    const SoundHandle voice = gSeSwing30CVoices[gPitchedVoiceNext];
    KitSetSoundFrequency(frequency, voice);
    KitPlaySound(voice, SoundPlayTypeBackground, 1);
    gPitchedVoiceNext = gPitchedVoiceNext >= kPitchedVoiceCount - 1 ? 0 : gPitchedVoiceNext + 1;
}

void UpdateEnemyMissiles(double originX, double originY)
{
    EaseSpeedFactor();
    if (gMissileLaunchLock != 0) --gMissileLaunchLock;

    gMissileTurnLimitScale = 1.0;
    gMissileTurnStepScale = 1.0;
    // Example: cooldown plus steady flight gives a limit scale of 0.5 × 2 = 1.0, while steady
    // flight alone gives 2.0 for both scales.
    if (gOverboostOffCooldown != 0 || gMissileLaunchLock != 0) gMissileTurnLimitScale = 0.5;
    if (gSteadyFlight != 0) {
        gMissileTurnLimitScale *= 2.0;
        gMissileTurnStepScale = 2.0;
    }

    gMissileWarnCount = 0;
    if (gMissileSplitCooldown != 0) --gMissileSplitCooldown;
    // Only missiles whose index matches this frame's parity may sound, and at most three a frame
    // across enemy and player missiles.
    int soundsPlayed[2] = {0, 0};
    const int parity = gSixFrameTick % 2;
    // The cursor's world position is its offset from (400, 300) divided by zoom plus the camera
    // centre; example: mouse x 500 at zoom 2 lands 50 px right of centre.
    const double cursorX = (gMouseX - 400) / gCameraZoom + gCameraCenterX;
    const double cursorY = (gMouseY - 300) / gCameraZoom + gCameraCenterY;

    for (int i = 0; i < kEnemyMissileCount; ++i) {
        EnemyMissile& m = gEnemyMissiles[i];
        if (m.active == 0) continue;

        // Life is spent before anything moves, so a missile entering the frame with life 1
        // explodes where it stands.
        --m.lifeFrames;
        if (m.lifeFrames <= 0) {
            ExplodeEnemyMissile(i);
            continue;
        }

        GuideEnemyMissile(i);
        // Guidance may remove the missile itself, so the record is checked again before it is
        // used.
        if (m.active == 0) continue;

        if (m.decayCounter > 0) {
            ++m.decayCounter;
            if (m.onScreen != 0) {
                // Shards leave alternately 0.2 rad to either side of the reverse heading.
                const double turn = m.decayCounter % 2 == 0 ? kGamePi - 0.2 : kGamePi + 0.2;
                SpawnShardPairKind2(m.worldX, m.worldY, m.heading + turn);
            }
            // The slowing compounds each frame: counter 2 multiplies velocity by 0.96 and counter
            // 10 by 0.80. Past 24 the missile explodes, so a decay lasts about 23 frames.
            const double slow = 1.0 - m.decayCounter * 0.02;
            m.velocityX *= slow;
            m.velocityY *= slow;
            if (m.decayCounter > 24) {
                ExplodeEnemyMissile(i);
                continue;
            }
        } else if (gSixFrameTick == 0 && IsPointInDarkZone(m.worldX, m.worldY) != 0) {
            m.decayCounter = 1;
        }

        m.worldX += m.velocityX;
        m.worldY += m.velocityY;

        // The dodge test runs after moving but before the on-screen refresh.
        if (TestTimedMissilePassed(i) != 0) continue;

        m.playerDistSq = ClippedDistanceSquared(m.worldX, m.worldY, gPlayer.worldX, gPlayer.worldY);
        WriteScreenPosition(m, originX, originY);
        m.onScreen = IsOnScreenBox(m.screenX, m.screenY) ? 1 : 0;

        LeaveSmoke(m);

        if (m.active == 1 && m.onScreen != 0) {
            // A cursor within 30 px (900) of an on-screen missile picks it as the intercept
            // target; the lockout then lasts 29 frames with gauge perk 11 and 54 without it.
            if (m.guidance >= 0 && gInterceptLockout == 0 &&
                ClippedDistanceSquared(m.worldX, m.worldY, cursorX, cursorY) < 900) {
                gInterceptTarget = i;
                gInterceptHover = 22;
                gInterceptLockout = gGaugePerks[11] != 0 ? 29 : 54;
            }
            if (i % 2 == parity && soundsPlayed[parity] < kFlightSoundBudget) {
                PlayDistancePitchedSound(m.playerDistSq);
                ++soundsPlayed[parity];
            }
        }

        m.targetAngle = WrapMissileAngle(AngleToPoint(m.worldX, m.worldY, gPlayer.worldX, gPlayer.worldY));
        // away is the cosine between heading and bearing to the player, floored at 0. An entry is
        // made when it is at most 0.5, meaning the heading is at least 60° off the bearing:
        // heading straight at the player gives 1 and no entry, perpendicular gives 0 and an entry.
        // Off-screen missiles count too.
        const double away = std::max(0.0, std::cos(m.targetAngle - m.heading));
        if (1.0 - away >= 0.5) gMissileWarnList[gMissileWarnCount++] = uint8_t(i);
    }

    // Starting the alarm only when it is silent keeps it from restarting every frame.
    if (gMissileWarnCount != 0 && KitIsSoundPlaying(gSeMAlart) != 1)
        KitPlaySound(gSeMAlart, SoundPlayTypeBackground, 1);

    for (int j = 0; j < kHomingPlayerMissiles; ++j) {
        const PlayerMissile& p = gPlayerMissiles[j];
        // Player missiles in state 2 sound under the same parity rule, with whatever budget the
        // enemy missiles left.
        if (p.state != 2 || j % 2 != parity || soundsPlayed[parity] >= kFlightSoundBudget) continue;
        PlayDistancePitchedSound(ClippedDistanceSquared(p.x, p.y, gPlayer.worldX, gPlayer.worldY));
        ++soundsPlayed[parity];
    }
}

void CollideEnemyMissilesWithPlayer()
{
    // On a defence stage, missiles that reach the defence target explode without a coin, even off
    // screen and while the player is invulnerable.
    if (gStageGoalType == 1) {
        for (int i = 0; i < kEnemyMissileCount; ++i) {
            const EnemyMissile& m = gEnemyMissiles[i];
            if (m.guidance >= 0 && m.active != 0 && HitDefenceTargetAt(m.worldX, m.worldY) != 0)
                ExplodeEnemyMissile(i);
        }
    }
    if (gInvulnerableTicks != 0) return;
    for (int i = 0; i < kEnemyMissileCount; ++i)
        if (TestMissileHitsPlayer(i) == 1) ExplodeEnemyMissile(i);
}

int TestMissileHitsPlayer(int missile)
{
    if (!IsMissileIndex(missile)) return 0;
    const EnemyMissile& m = gEnemyMissiles[missile];
    // Off-screen records, negative guidance and the curving pair (variant 2) never strike the
    // player.
    if (m.onScreen == 0 || m.guidance < 0 || m.variant == 2) return 0;
    // Steady flight lowers the distance handed to the shield test by 1400 per level.
    const int r = TestMissileAgainstShield(m.playerDistSq - 1400 * gSteadyFlight, m.worldX, m.worldY, m.heading);
    if (r == 2) {
        KitPlaySound(gSeMissileExp, SoundPlayTypeBackground, 1);
        if (IsShieldNotRamming() != 0) {
            DamagePlayerShield(2, m.heading);
            CatchMissilesNear(missile);
            uint8_t& flash = gShieldRecoil[0].frames;
            // A recoil flash already running gets 6 more frames, capped at 60; none is started
            // here.
            if (flash != 0) flash = uint8_t(std::min(flash + 6, 60));
        } else {
            PostUnitCaption(4, -1);
            // While ramming, a shield strike costs nothing and adds 9 to the gauge charge, capped
            // at 1000.
            gGaugeCharge = std::min(gGaugeCharge + 9, 1000);
        }
        return 1;
    }
    if (r == 1) {
        DamagePlayerLife(2, m.worldX, m.worldY);
        CatchMissilesNear(missile);
        // Knockback lasts 20 frames, each a 6 px step along the bearing from the player to the
        // missile.
        const double a = AngleToPoint(gPlayer.worldX, gPlayer.worldY, m.worldX, m.worldY);
        gPlayerKnockback.frames = 20;
        gPlayerKnockback.stepX = 6.0 * std::cos(a);
        gPlayerKnockback.stepY = 6.0 * std::sin(a);
        return 1;
    }
    return 0;
}

void CatchMissilesNear(int missile)
{
    // Active only while the camera zoom is below 0.9.
    if (!IsMissileIndex(missile) || !(gCameraZoom < 0.9)) return;
    const EnemyMissile& struck = gEnemyMissiles[missile];
    for (int j = 0; j < kEnemyMissileCount; ++j) {
        EnemyMissile& m = gEnemyMissiles[j];
        if (m.active == 0 || m.onScreen == 0 || m.guidance < 0) continue;
        // Only missiles within 100 px (10000) are caught, the struck one included.
        if (ClippedDistanceSquared(m.worldX, m.worldY, struck.worldX, struck.worldY) >= 10000) continue;
        m.guidance = MissileGuidanceNone;
        // Guidance None stops steering, and lives of 12, 16, 20 or 24 by j % 4 stagger the
        // explosions that follow.
        m.lifeFrames = int16_t((j % 4) * 4 + 12);
    }
}

int DamageEnemyMissileByShot(int missile, int reach, int damage, double x, double y, double angle)
{
    if (!IsMissileIndex(missile)) return 0;
    const EnemyMissile& m = gEnemyMissiles[missile];
    if (m.active == 0 || m.onScreen == 0) return 0;
    // With a negative reach the end point lies |reach| px against angle: reach -40 at angle 0
    // makes a blade from x to x - 40.
    if (!ShotTouches(m, reach, x, y, x + reach * std::cos(angle), y + reach * std::sin(angle))) return 0;
    DamageMissile(missile, damage);
    return 1;
}

int DamageEnemyMissilesNearShot(int reach, int damage, double x, double y)
{
    // The warn count comes from the last update; when it is 0 the whole scan is skipped.
    if (gMissileWarnCount == 0) return 0;
    int hit = 0;
    for (int i = 0; i < kEnemyMissileCount; ++i) {
        const EnemyMissile& m = gEnemyMissiles[i];
        if (m.active == 0 || m.onScreen == 0) continue;
        // Here a blade always runs horizontally from x to x + reach.
        if (!ShotTouches(m, reach, x, y, x + reach, y)) continue;
        DamageMissile(i, damage);
        hit = 1;
    }
    return hit;
}

void ScoreMissileShotDown(int missile)
{
    if (!IsMissileIndex(missile)) return;
    // killed = 1 before the explosion means this kill drops a coin.
    gEnemyMissiles[missile].killed = 1;
    AddDestroyedMissileScore(1, gEnemyMissiles[missile].scoreKind);
    ExplodeEnemyMissile(missile);
}

void ExplodeMissilesNearPoint(int radius, double x, double y)
{
    for (int i = 0; i < kEnemyMissileCount; ++i) {
        const EnemyMissile& m = gEnemyMissiles[i];
        if (m.active == 0 || m.onScreen == 0) continue;
        // Example: radius 50 catches missiles within 70 px.
        if (!(PointDistance(x, y, m.worldX, m.worldY) < radius + 20.0)) continue;
        // scoreKind 0 still scores 1, scaled by the gauge factor; killed stays unset, so no coin
        // drops.
        const int points = std::max(1, int(m.scoreKind));
        gScore[0] += TruncToInt(points * GaugeScoreFactor(gGaugeValue));
        gDestroyCount[0] += 1;
        ExplodeEnemyMissile(i);
    }
}

void MarkEnemyMissilesInRadius(int radius, double x, double y)
{
    for (EnemyMissile& m : gEnemyMissiles) {
        // Decaying missiles are skipped so their counter is not pushed ahead; off-screen ones are
        // included, and counter 1 hands the decay to the update.
        if (m.active == 0 || m.decayCounter > 0) continue;
        if (PointDistance(x, y, m.worldX, m.worldY) < radius) ++m.decayCounter;
    }
}

void SelfDestructMissilesOfUnit(int unit)
{
    for (EnemyMissile& m : gEnemyMissiles) {
        // Records with negative guidance are skipped; killed = 1 gives a coin, and lives above 30
        // are cut to 30 while shorter ones keep theirs.
        if (m.guidance < 0 || m.launcherUnit != unit) continue;
        m.guidance = MissileGuidanceNone;
        m.killed = 1;
        m.lifeFrames = std::min<int16_t>(m.lifeFrames, 30);
    }
}

void SelfDestructAllMissiles()
{
    // Touches every record, inactive ones included, and sets no killed flag, so these explosions
    // drop no coins.
    for (EnemyMissile& m : gEnemyMissiles) {
        m.guidance = MissileGuidanceNone;
        m.lifeFrames = std::min<int16_t>(m.lifeFrames, 30);
    }
}

void ResetEnemyMissiles(int loadImage)
{
    gMissileSpeedFactor = 6.0;
    // Every guidance step writes the chased point before it reads it; cleared so that a stage begins alike
    // whatever ran before.
    gMissileTargetX = gMissileTargetY = gMissileTargetNextX = gMissileTargetNextY = 0.0;
    gGuidanceBasicStep = 0;
    gGuidanceSmartStep = 0;
    gGuidanceSmartGate = 0;
    gMissileWarnCount = 0;
    gMissileNext = 0;
    gMissileSplitCooldown = 0;
    gMissileCoastToggle = 0;
    for (int i = 0; i < kEnemyMissileCount; ++i) ClearEnemyMissile(i);
    for (UnitRecord& u : gUnits)
        if (u.alive != 0) u.missilesInFlight = 0;
    // The alert bar image is reloaded only when loadImage is nonzero.
    if (loadImage != 0) ReplaceImage(gMissileAlertImage, "RES\\gra\\missileAlart_bar.png");
    gPitchedVoiceNext = 0;
    std::fill(std::begin(gMissileWarnList), std::end(gMissileWarnList), uint8_t(0));
    gMissileLaunchLock = 0;
}

void MoveEventSceneMissiles(double originX, double originY)
{
    for (EnemyMissile& m : gEnemyMissiles) {
        if (m.active == 0) continue;
        // Each missile turns toward heading 1.9 rad by at most 0.06 rad a frame and moves 6 px
        // along it. Life is not spent, and onScreen is forced to 1 so the hit tests treat scene
        // missiles as visible.
        const double turn = WrapMissileAngle(1.9 - m.heading);
        m.heading += std::clamp(turn, -0.06, 0.06);
        m.worldX += 6.0 * std::cos(m.heading);
        m.worldY += 6.0 * std::sin(m.heading);
        m.onScreen = 1;
        WriteScreenPosition(m, originX, originY);
        LeaveSmoke(m);
    }
}
