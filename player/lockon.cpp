// Lock-on and missile volleys: the unit nearest the steering cursor becomes the candidate, a lock builds while
// it stays so, and locked units line up in a list of ten. A gun pull with units locked launches a volley from
// that gun's side; missiles spend missile power, which refills slowly and locks the launcher out when
// overdrawn. Also the lock HUD: the reticles on locked units, the fading marks of lost locks, the sight at the
// cursor and the power panel.
#include "player/player_local.h"

#include "fx/effects.h"
#include "services/asset_layouts.h"
#include "services/services.h"
#include "stage/stage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Locked units in lock order, with unit -1 marking a free entry. New locks are written at index
// gLockOnCount and removals shift the later entries up, so used entries stay packed at the front.
// A unit can hold several entries.
LockOnEntry gLockOnList[kLockOnListSize] = {{-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0},
                                            {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}};
// Number of used entries, which is also the index where the next lock goes.
int8_t gLockOnCount;
// Unit being built toward a lock, or -1 when there is none.
int8_t gLockCandidate = -1;
// Lowest cost scored in the current choice pass. kNoCost means no unit was in range, and
// SweepLockOnAndFire then lets the candidate's progress decay.
int32_t gLockBestCost = 9999;
// How many entries the best-scoring unit already held, so the sweep can take the 300-per-lock
// penalty back off the cost.
int8_t gLockCandidateTimes;
// Frames of lock build-up. A lock is taken once it exceeds gLockOnTime.
int8_t gLockProgress;
// Count-down set to 20 after each lock. While it runs the sweep holds still, and when it reaches
// zero the candidate is dropped.
int8_t gLockFlash;
// 1 once the lock-on delay has run out. The sight uses it to pick its spoke image.
uint8_t gLockReady;
uint8_t gLockPingCounter;
// Scales the capture radius (80), the quick-lock radius (40), the sight circle (62) and its dot
// ring (70).
double gLockRadiusScale = 1.0;
// Frames before a new lock may build. The sweep counts it down by one per frame, and volleys and
// melee frames add to it.
double gLockOnDelay;
// Reticle fade level from 1 to 10, moved one step per choice pass. LoadLockOnImages sets it to 0,
// which hides the reticles.
int8_t gLockOnMeter;
// Frames left for the second tap of a double tap.
int8_t gLockReleaseWindow;
// Ring of fading marks left where locks were lost. gLockMarkNext is the slot the next mark
// overwrites.
LockMark gLockMarks[kLockMarkCount];
int32_t gLockMarkNext;
// Full power is 42. Overdrawing sets it to -60, and it climbs back to 0 at 0.08 per frame (750
// frames) before snapping back to full.
double gMissilePower = 42.0;
uint8_t gMissilePowerEmpty;
// Frames after a spend before the refill resumes.
int32_t gMissilePowerDelay;
int8_t gPowerFlash;
// Frames until an armed shield volley launches. At 0 no shield volley is pending.
int8_t gVolleyTimer;
// -1 for a volley that spends power. Otherwise it holds the held item's code, which is passed to
// each shield missile.
int8_t gVolleyItemCode = -1;
// Loaded fraction of each gun's magazine, indexed by slot. It scales how many missiles a volley
// launches.
double gVolleyRatio[2];
uint8_t gMissileLaunchedFlag;
// Image handles stay -1 until LoadLockOnImages fills them.
ImageHandle gLockBarImages[5] = {-1, -1, -1, -1, -1};
ImageHandle gLockReticleImage = -1;
ImageHandle gLockTextImage = -1;
ImageHandle gLockSpokeImages[2] = {-1, -1};
ImageHandle gSquareReticleImages[6] = {-1, -1, -1, -1, -1, -1};

namespace {

constexpr double kPi = std::numbers::pi;
// No-candidate sentinel; it must match the initial gLockBestCost.
constexpr int kNoCost = 9999;

void Play(SoundHandle sound)
{
    KitPlaySound(sound, SoundPlayTypeBackground, 1);
}

bool OverboostOn()
{
    return gOverboostLevel != 0;
}

// The shield carries an item whose volley needs no power (anything but the big gem and the sword).
bool ShieldHoldsPowerFreeItem()
{
    // With no live held item, every shield volley spends power.
    if (gHeldItem.alive == 0) return false;
    const int kind = gHeldItem.behaviourType;
    return kind != HeldItemKindNone && kind != HeldItemKindBigGem && kind != HeldItemKindSword;
}

// Gives Wisp 1; Brond, Bayonet and Scroll 0; and any other kind -1. RunVolley and
// LaunchVolleyMissile treat -1 as an ordinary powered volley.
int VolleyCodeForItem(int kind)
{
    switch (kind) {
    case HeldItemKindWisp:
        return 1;
    case HeldItemKindBrond:
    case HeldItemKindBayonet:
    case HeldItemKindScroll:
        return 0;
    default:
        return -1;
    }
}

double GunRatio(int slot)
{
    // A magazine of zero or less reads as empty, which avoids a division by zero. For example, 3
    // rounds of 12 gives 0.25.
    return gGunMagazine[slot] > 0 ? double(gGunRounds[slot]) / gGunMagazine[slot] : 0.0;
}

// Takes entry `index` off the list: the later entries move up one place and the last becomes free.
void ShiftListFrom(int index)
{
    // For example, with index 2, entries 3 to 9 move to 2 to 8. Moved entries lose their flag.
    // gLockOnCount is left to the callers.
    for (int k = index; k < kLockOnListSize - 1; ++k) {
        gLockOnList[k].unit = gLockOnList[k + 1].unit;
        gLockOnList[k].aux = gLockOnList[k + 1].aux;
        gLockOnList[k].flag = 0;
    }
    gLockOnList[kLockOnListSize - 1] = LockOnEntry{-1, 0, 0};
}

void MarkLockedUnitsOnScreen()
{
    // A unit locked twice leaves two marks. Callers run this before emptying the list so the lost
    // locks stay visible.
    for (const LockOnEntry& entry : gLockOnList) {
        if (!IsUnitIndex(entry.unit)) continue;
        const UnitRecord& u = gUnits[entry.unit];
        if (u.onScreen) PushDashMark(u.worldX, u.worldY);
    }
}

void ClearCandidate()
{
    gLockCandidate = -1;
    gLockProgress = 0;
    gLockFlash = 0;
}

bool CandidateOnScreen()
{
    // Checked before the draw code indexes gUnits with the candidate.
    return IsUnitIndex(gLockCandidate) && gUnits[gLockCandidate].alive && gUnits[gLockCandidate].onScreen;
}

// Launches one volley missile at the unit from the record; the record is replaced whatever it held.
void LaunchVolleyMissile(int record, int unit, int slot, int itemCode, double ratio)
{
    // The record is ended first so it can be reused whatever state it was in.
    EndMissile(record);
    // Only powered volleys spend power, once per missile. A gun missile costs 6 and a shield
    // missile costs 1.
    if (itemCode < 0) SpendMissilePower(slot == 1 ? 1 : 0);
    InitPlayerMissile(record, unit, slot == 0 ? 1 : 0);
    PlayerMissile& m = gPlayerMissiles[record];
    // Powered missiles are put in state 2, which FanOutVolley looks for. Item missiles keep the
    // state InitPlayerMissile gives them.
    if (itemCode < 0) {
        m.state = 2;
        m.speed = 4.0;
    }
    int power = gMissileLaunchValue;
    // Shield missiles start at shield 0 with half the launch power. For example, a launch value of
    // 40 gives 20.
    if (slot == 0) {
        m.x = gShields[0].worldX;
        m.y = gShields[0].worldY;
        power /= 2;
        m.itemCode = int8_t(itemCode);
    }
    // Item volleys scale their power by the ratio, with a floor of 1. ArmShieldVolley sets that
    // ratio to 1.0.
    if (itemCode >= 0) power = std::max(1, int(power * ratio));
    // Clamped so the value fits the int8_t field.
    m.power = int8_t(std::clamp(power, -128, 127));
}

// Spreads the volley's missiles so that they leave in a fan rather than in one line.
void FanOutVolley(int slot, int launched)
{
    const double facing = gPlayer.facing;
    if (slot == 1) {
        int o = 0;
        // With an odd count, record 0 keeps its straight angle and the rest pair off.
        for (int i = launched % 2 == 1 ? 1 : 0; i < kHomingMissileCount; ++i) {
            PlayerMissile& m = gPlayerMissiles[i];
            if (m.state != 2 || m.fromShield != 0) continue;
            // Even o goes to one side and odd o to the other. Since o - w is the same for each
            // pair, every pair shares one offset.
            const int w = o % 2;
            const double b = o % 2 == 0 ? 1.0 : -1.0;
            if (gPlayerCharacter == PlayerCharacterLisette) {
                // The wide angle is the one EjectMissile sees. Afterwards it is narrowed to ±0.1,
                // with the sign flipping every second pair.
                m.angle = facing + b * 1.8849555921538759;
                EjectMissile(i);
                m.launchStyle = 2;
                // Pairs leave 0, 0, 8, 8, 16, 16... frames apart.
                m.launchTimer = uint8_t((o - w) * 4);
                m.angle = facing + b * 0.1 * (o % 4 < 2 ? 1.0 : -1.0);
            } else {
                // Behind the facing, spreading out in pairs. For example, o = 0, 1, 2, 3 gives
                // offsets +0.12, -0.12, +0.36 and -0.36.
                m.angle = facing + kPi + (o - w + 1) * 0.12 * b;
            }
            ++o;
        }
        return;
    }
    const double base = gShields[0].angle;
    // This covers every record not in state 0, including records outside this volley, spaced
    // evenly round the shield's angle. For example, with 4 launched, offsets are π, 1.5π, 2π and
    // 2.5π.
    for (int i = 0; i < kHomingMissileCount; ++i) {
        PlayerMissile& m = gPlayerMissiles[i];
        if (m.state == 0) continue;
        const double offset = kPi + 2.0 * kPi * i / launched;
        m.angle = base + offset;
        if (m.state == 2) {
            // The delay grows with the wrapped size of the offset, so the missiles leave
            // staggered.
            m.delay = uint8_t(int(2.0 * std::fabs(WrapAngle(offset))));
            if (gPlayerCharacter == PlayerCharacterLisette) m.launchStyle = -1;
        }
    }
}

// The volley itself: perk missiles first, then p missiles per locked entry from record 0 up to the cap.
int RunVolley(int slot)
{
    // While latched, FirePlayerMissile returns 1 for this slot without firing.
    gTriggerLatch[slot] = 1;
    gLockFlash = 0;
    const bool lisette = gPlayerCharacter == PlayerCharacterLisette;
    int perEntry = 0;
    int entries = kLockOnListSize;
    int itemCode = -1;
    double ratio = 0.0;
    // Shield volleys use 3 missiles per entry (Lisette 5) over all ten entries, with the ratio
    // taken at arming. Gun volleys use 1 (Lisette 2) over the first gLockOnSlots entries, with the
    // ratio read now.
    if (slot == 0) {
        perEntry = lisette ? 5 : 3;
        itemCode = gVolleyItemCode;
        ratio = gVolleyRatio[0];
    } else {
        perEntry = lisette ? 2 : 1;
        entries = std::clamp(gLockOnSlots, 0, int(kLockOnListSize));
        gVolleyRatio[1] = GunRatio(1);
        ratio = gVolleyRatio[1];
    }

    int cap = 0;
    // Item volleys are capped at 120, so kHomingMissileCount is what limits them. Powered volleys
    // are capped at perEntry × locked × ratio, with a floor of 1. For example, a Lisette gun
    // volley with 3 locked and a ratio of 0.5 allows 3 missiles. A ratio of 0 gives a cap of 0, so
    // only perk missiles leave.
    if (itemCode >= 0) {
        cap = 120;
        Play(gSeRadius);
    } else if (ratio > 0.0) {
        int locked = 0;
        for (int k = 0; k < entries; ++k) locked += gLockOnList[k].unit >= 0;
        cap = std::max(1, int(perEntry * locked * ratio));
    }

    LaunchPerkMissiles();
    if (slot == 0) LaunchShieldPerkMissiles();

    int launched = 0;
    if (cap > 0) {
        // Each pass takes the front entry, so k counts passes rather than indices. Entries past
        // the cap are still taken off the list, and records fill from 0 upward.
        for (int k = 0; k < entries; ++k) {
            const int unit = gLockOnList[0].unit;
            ShiftListFrom(0);
            if (unit < 0) continue;
            --gLockOnCount;
            for (int j = 0; j < perEntry && launched < cap && launched < kHomingMissileCount; ++j)
                LaunchVolleyMissile(launched++, unit, slot, itemCode, ratio);
        }
    }
    if (launched > 1) FanOutVolley(slot, launched);

    // ClearLockOnList sets the delay to 60, so a shield volley leaves 80 frames before the next
    // lock can build. A gun volley adds 60 to whatever delay is already running.
    if (slot == 0) {
        ClearLockOnList();
        gLockOnDelay += 20.0;
    } else {
        gLockOnDelay += 60.0;
    }
    gMissileLaunchedFlag = 1;
    return 1;
}

// Arms the shield-side volley on a fresh pull; the missiles leave 43 frames later.
int ArmShieldVolley()
{
    const bool powerFree = ShieldHoldsPowerFreeItem();
    // Refused with -1 when power is overdrawn, unless the held item needs no power or perk 19 is
    // set.
    if (!powerFree && gMissilePowerEmpty && gGaugePerks[19] == 0) return -1;
    gTriggerLatch[0] = 1;
    // The ratio is stored now because RunVolley reads it when the timer expires.
    gVolleyRatio[0] = GunRatio(0);
    ReleaseShield(0);
    gShieldReleaseHold[0] = 60;
    gShieldPush[0].frames = 80;
    gGunCooldown[0] = 60;
    gVolleyTimer = 44;
    if (powerFree) {
        gVolleyItemCode = int8_t(VolleyCodeForItem(gHeldItem.behaviourType));
        gVolleyRatio[0] = 1.0;
        gHeldItem.spawnMark = 1;
    } else {
        gVolleyItemCode = -1;
        // With perk 19 and no power-free item, the ratio of 0 makes RunVolley's cap 0, so only
        // perk missiles launch.
        if (gGaugePerks[19]) gVolleyRatio[0] = 0.0;
    }
    gLockFlash = 0;
    gLockCandidate = -1;
    return 1;
}

} // namespace

// Starts a choice pass, so the ScoreLockOnCandidate calls that follow compete afresh.
void BeginLockOnChoice()
{
    gLockBestCost = kNoCost;
    gLockCandidateTimes = 0;
    // Steps toward 1 while aim assist is pressed or the sword is swinging, and otherwise toward
    // 10.
    if (gPressAimAssist != 0 || gSwordAttackFrames > 0) gLockOnMeter = int8_t(std::max(1, gLockOnMeter - 1));
    else gLockOnMeter = int8_t(std::min(10, gLockOnMeter + 1));
}

int TimesLocked(int unit)
{
    int n = 0;
    // unit >= 0 keeps a -1 argument from counting the free entries.
    for (const LockOnEntry& entry : gLockOnList) n += entry.unit == unit && unit >= 0;
    return n;
}

void ScoreLockOnCandidate(int unit, int distance, double rangeFactor)
{
    const int n = TimesLocked(unit);
    // Only units closer than 80 × scale × rangeFactor are scored. For example, at scale 1 and
    // factor 0.8 a unit must be under 64 px.
    if (80.0 * gLockRadiusScale * rangeFactor <= distance) return;
    // Each existing lock adds 300 to the cost, so an unlocked unit at 70 px beats a once-locked
    // unit at 50 px (cost 350). Ties keep the earlier unit.
    const int cost = distance + 300 * n;
    if (cost >= gLockBestCost) return;
    gLockBestCost = cost;
    gLockCandidateTimes = int8_t(n);
    gLockCandidate = int8_t(unit);
}

void OfferArrowLockCandidates()
{
    // Nothing is offered during a lock delay or a pending shield volley, with enemy fire off, or
    // with a full list.
    if (gLockOnDelay > 0.0 || gVolleyTimer > 0 || !gEnemyFireEnabled || gLockOnCount >= kLockOnListSize) return;
    for (int k = 0; k < gUnitArrowCount && k < kUnitArrowCount; ++k) {
        const UnitArrow& arrow = gUnitArrows[k];
        if (!IsUnitIndex(arrow.unit)) continue;
        const UnitRecord& u = gUnits[arrow.unit];
        if (!u.targetable) continue;
        // Dark-zone units are skipped only while gCycle12 is 0.
        if (gCycle12 == 0 && IsPointInDarkZone(u.worldX, u.worldY)) continue;
        // Distance is measured from the arrow's point, not from the unit itself.
        const double d = PointDistance(arrow.x, arrow.y, gSteerCursorX, gSteerCursorY);
        ScoreLockOnCandidate(arrow.unit, TruncToInt(d), 0.8);
    }
}

void SweepLockOnAndFire()
{
    // The capture radius eases toward its target: wide in overboost, narrow while the flight step is held.
    const double target = gLockOnRateFactor * (OverboostOn() ? 1.75 : gAimLock ? 0.4 : 1.0);
    // Rises by 0.01 + 0.02 × overboost level per frame and falls by 0.02 per frame. For example,
    // at level 1 it goes from 1.0 to 1.75 in 25 frames.
    if (gLockRadiusScale < target)
        gLockRadiusScale = std::min(target, gLockRadiusScale + 0.01 + 0.02 * gOverboostLevel);
    else if (gLockRadiusScale > target)
        gLockRadiusScale = std::max(target, gLockRadiusScale - 0.02);

    // Arrows are offered only when no regular unit scored this frame and perk 14 is set.
    if (gLockBestCost == kNoCost && gGaugePerks[14]) OfferArrowLockCandidates();

    if (gLockOnDelay > 0.0) {
        gLockOnDelay -= 1.0;
        gLockReady = 0;
        // During the delay this frame's score is discarded, so the candidate decays below instead
        // of building.
        gLockBestCost = kNoCost;
    } else {
        gLockReady = 1;
        gLockOnDelay = 0.0;
    }

    if (gVolleyTimer > 0) {
        --gVolleyTimer;
        // When the timer reaches 1, the latch is cleared and FirePlayerMissile takes its volley
        // branch. The volley still needs at least one lock left.
        if (gVolleyTimer == 1) {
            gTriggerLatch[0] = 0;
            FirePlayerMissile(0);
        }
        return;
    }

    if (gLockFlash > 0) {
        if (--gLockFlash == 0) ClearCandidate();
        return;
    }

    if (gLockBestCost == kNoCost) {
        if (gLockCandidate >= 0) {
            // The candidate loses 4 progress per frame out of range, and is dropped at 0.
            gLockProgress = int8_t(gLockProgress - 4);
            if (gLockProgress <= 0) ClearCandidate();
        }
        return;
    }

    // The counter is modular on purpose: it only paces the ping.
    ++gLockPingCounter;
    ++gLockProgress;
    if (gLockPingCounter % 12 == 0) Play(gSePing);
    // The raw distance is recovered from the cost. For example, a cost of 345 with 1 existing lock
    // gives 45.
    const int distance = gLockBestCost - 300 * gLockCandidateTimes;
    // Inside the quick-lock radius, overboost locks at once. Otherwise progress builds at 5 per
    // frame and pings twice as often.
    if (distance < 40.0 * gLockRadiusScale) {
        if (OverboostOn()) {
            gLockProgress = int8_t(std::min(gLockOnTime + 1, 127));
        } else {
            gLockProgress = int8_t(std::min(gLockProgress + 4, 127));
            if (gLockPingCounter % 6 == 0 && gLockPingCounter % 12 != 0) Play(gSePing);
        }
    }
    // The new lock goes at index gLockOnCount. It is followed by a 20-frame flash and a 30-frame
    // delay.
    if (gLockProgress > gLockOnTime && gLockOnCount < kLockOnListSize && gLockCandidate >= 0) {
        gLockOnList[gLockOnCount].unit = gLockCandidate;
        ++gLockOnCount;
        gLockFlash = 20;
        gLockProgress = 0;
        gLockOnDelay = 30.0;
        gLockPingCounter = 0;
        Play(gSeLock);
    }
}

void CountLockOnsPerUnit()
{
    // Per-unit lock counts are rebuilt from the list every call.
    for (UnitRecord& u : gUnits) u.lockOnCount = 0;
    for (int k = 0; k < kLockOnListSize; ++k) {
        const int unit = gLockOnList[k].unit;
        if (!IsUnitIndex(unit)) continue;
        UnitRecord& u = gUnits[unit];
        ++u.lockOnCount;
        // Entries are dropped when the unit is farther than gLockOnRange from the player, or in a
        // dark zone while gCycle12 is 0.
        const bool far = PointDistance(u.worldX, u.worldY, gPlayer.worldX, gPlayer.worldY) > gLockOnRange;
        const bool dark = gCycle12 == 0 && IsPointInDarkZone(u.worldX, u.worldY);
        if (!far && !dark) continue;
        if (u.onScreen) PushDashMark(u.worldX, u.worldY);
        RemoveLockOnTarget(unit);
        --u.lockOnCount;
        // RemoveLockOnTarget removes every entry of this unit, so the same index is checked again.
        --k; // the later entries moved up into this place
    }
}

void ReleaseLocksOnDoubleTap()
{
    if (gLockReleaseWindow > 0) --gLockReleaseWindow;
    if (gPressAimAssist != 1) return;
    // The first press opens a 30-frame window. A second press inside it drops every lock, leaving
    // marks. Unlike ClearLockOnList, this adds no lock delay.
    if (gLockReleaseWindow <= 0) {
        gLockReleaseWindow = 30;
        return;
    }
    gLockReleaseWindow = 0;
    for (UnitRecord& u : gUnits) u.lockOnCount = 0;
    MarkLockedUnitsOnScreen();
    for (LockOnEntry& entry : gLockOnList) entry = LockOnEntry{-1, 0, 0};
    gLockOnCount = 0;
}

int RemoveLockOnTarget(int unit)
{
    int removed = 0;
    // Scanning from the end means shifting never skips a later match. Passing -1 shifts free
    // entries but leaves the count unchanged.
    for (int k = kLockOnListSize - 1; k >= 0; --k) {
        if (gLockOnList[k].unit != unit) continue;
        ShiftListFrom(k);
        ++removed;
        if (unit >= 0) --gLockOnCount;
    }
    if (gLockOnCount < 0) gLockOnCount = 0;
    return removed;
}

void ClearLockOnList()
{
    for (LockOnEntry& entry : gLockOnList) entry = LockOnEntry{-1, 0, 0};
    gLockOnCount = 0;
    // Clearing also imposes a 60-frame lock delay and cancels any pending shield volley. The
    // reticle meter, marks and power are left as they are.
    gLockOnDelay = 60.0;
    gLockCandidate = -1;
    gLockFlash = 0;
    gLockProgress = 0;
    gLockBestCost = kNoCost;
    gLockRadiusScale = 1.0;
    gLockReady = 0;
    gVolleyTimer = 0;
    gLockPingCounter = 0;
    gLockReleaseWindow = 0;
}

int FirePlayerMissile(int slot)
{
    // Returns 0 when nothing fires, 1 when a volley fires, is armed or is latched, and -1 when
    // power refuses the pull.
    if (slot < 0 || slot > 1) return 0;
    if (gTriggerLatch[slot] == 1) return 1;
    // While aim assist is pressed, only the scheduled shield volley can fire.
    if (gPressAimAssist != 0 && gVolleyTimer != 1) return 0;
    // With no locks nothing fires. A pending shield volley also blocks the gun.
    if (gLockOnCount <= 0 || gVolleyTimer > 1) return 0;

    if (slot == 0) {
        if (gVolleyTimer == 1) return RunVolley(0);
        if (gPressAttackShield != 1) return 0;
        return ArmShieldVolley();
    }
    if (gPressAttackPlayer != 1) return 0;
    // The gun has no perk or item bypass for overdrawn power.
    if (gMissilePowerEmpty) return -1;
    return RunVolley(1);
}

void RefuseMissiles()
{
    Play(gSeBuzzer);
    // 82 frames of panel blinking, shown with the "empty" text while power is overdrawn.
    gPowerFlash = 82;
    MarkLockedUnitsOnScreen();
    ClearLockOnList();
}

int LaunchSideMissile(int unit)
{
    if (!IsUnitIndex(unit)) return -1;
    // The highest free record is taken, keeping clear of volleys, which fill from record 0 up.
    for (int record = kHomingMissileCount - 1; record >= 0; --record) {
        if (gPlayerMissiles[record].state != 0) continue;
        InitPlayerMissile(record, unit, 0);
        gPlayerMissiles[record].power = 64;
        gPlayerMissiles[record].angle = gPlayer.facing + kPi;
        return record;
    }
    return -1;
}

void RefillMissilePower()
{
    if (gPowerFlash > 0) --gPowerFlash;
    if (gMissilePowerEmpty) {
        gMissilePower += 0.08;
        // Recovery ends once power climbs past 0, and then the bar is full at once.
        if (gMissilePower > 0.0) {
            gMissilePower = 42.0;
            gMissilePowerEmpty = 0;
            gMissilePowerDelay = 0;
            gPowerFlash = 0;
        }
        return;
    }
    // Normal refill waits out the 300-frame spend delay.
    if (gMissilePower < 42.0 && gMissilePowerDelay == 0) gMissilePower += 0.08;
    if (gMissilePowerDelay > 0) --gMissilePowerDelay;
}

void SpendMissilePower(int playerSide)
{
    if (!playerSide && ShieldHoldsPowerFreeItem()) return;
    // Every spend restarts the refill delay. For example, from 42, seven gun missiles reach
    // exactly 0, and the eighth overdraws.
    gMissilePowerDelay = 300;
    gMissilePower -= 1.0;
    if (playerSide) gMissilePower -= 5.0;
    if (gMissilePower < 0.0) {
        gMissilePowerEmpty = 1;
        gMissilePowerDelay = 0;
        gMissilePower = -60.0;
    }
}

void PushDashMark(double x, double y)
{
    // The clamp keeps a stray index inside the ring. The oldest mark is overwritten when the ring
    // is full.
    const int k = std::clamp(gLockMarkNext, 0, kLockMarkCount - 1);
    gLockMarks[k] = LockMark{24, x, y};
    gLockMarkNext = k >= kLockMarkCount - 1 ? 0 : k + 1;
}

void StepLockMarks()
{
    for (LockMark& mark : gLockMarks)
        if (mark.timer > 0) --mark.timer;
}

void LoadLockOnImages()
{
    static const char* const kBars[5] = {"RES\\sys\\targetBAR.bmp", "RES\\sys\\targetBAR02.bmp",
                                         "RES\\sys\\targetBAR_2.bmp", "RES\\sys\\targetBAR02_2.bmp",
                                         "RES\\sys\\targetBAR02_3.bmp"};
    for (int k = 0; k < 5; ++k) ReplaceImage(gLockBarImages[k], kBars[k]);
    ReplaceImage(gLockReticleImage, "RES\\sys\\SRMreti01.png");
    ReplaceImage(gLockTextImage, "RES\\sys\\SRMlockTXT.png");
    ReleaseImages(gLockSpokeImages, 2);
    KitLoadImageStrip("RES\\sys\\target_re4.png", 2, 2, 1, 4, 42, gLockSpokeImages);
    ReleaseImages(gSquareReticleImages, 6);
    KitLoadImageStrip("RES\\sys\\SquaReticle.png", 6, 3, 2, 124, 124, gSquareReticleImages);
    LoadMissileHitCounterImages();
    // Reticles stay hidden until the first choice pass raises the meter.
    gLockOnMeter = 0;
}

namespace {

// Three reticle arms about a zoomed point, each `pivot` px out from it.
void DrawReticleArms(int x, int y, int pivot)
{
    // The arms are spaced roughly a third of a turn apart.
    for (int i = 0; i < 3; ++i)
        DrawZoomedRotatedImagePivot(x, y, -pivot, 8, 0.7, i * 0.666 * kPi, gLockReticleImage, 1, 0);
}

} // namespace

void DrawLockMarks()
{
    for (const LockMark& mark : gLockMarks) {
        if (mark.timer <= 0) continue;
        const int t = mark.timer;
        // World to screen, using the player's offset between the two.
        const int x = TruncToInt(mark.x - (gPlayer.worldX - gPlayer.screenX));
        const int y = TruncToInt(mark.y - (gPlayer.worldY - gPlayer.screenY));
        // The three passes brighten together with the remaining timer. At t = 24 the third pass
        // reaches 256, which is capped to 255 below.
        const int alphas[3] = {t * 64 / 24, t * 160 / 24, t * 256 / 24};
        for (int pass = 0; pass < 3; ++pass) {
            KitSetDrawBlendMode(BlendModeAdd, std::min(255, alphas[pass]));
            // The arms spread 6 px per frame as the mark fades. For example, t = 16 gives pivots
            // 30, 39 and 48, and t = 1 gives 120, 129 and 138.
            DrawReticleArms(x, y, 6 * (16 - t) + 30 + 9 * pass);
        }
    }
    KitSetDrawBlendMode(BlendModeNone, 0);
}

void DrawLockReticles()
{
    if (gLockFlash > 0 && CandidateOnScreen()) {
        const UnitRecord& u = gUnits[gLockCandidate];
        KitSetDrawBlendMode(BlendModeAdd, 128);
        // Zoom and turn follow gLockFlash, so the square closes from zoom 6.0 at 20 to 0.3 at 1.
        DrawZoomedRotatedImagePivot(u.screenX, u.screenY, 62, 62, gLockFlash * 0.3, gLockFlash * -0.2,
                                    gSquareReticleImages[0], 1, 0);
    }
    if (gLockOnMeter >= 1) {
        // Locked reticles and marks are clipped to the play area, and the full 800×600 clip is
        // restored afterward.
        KitSetClipRect(100, 20, 700, 580);
        // Alpha is 24 per meter step, and 255 at 10.
        KitSetDrawBlendMode(BlendModeAdd, gLockOnMeter < 10 ? gLockOnMeter * 24 : 255);
        for (const LockOnEntry& entry : gLockOnList) {
            if (!IsUnitIndex(entry.unit)) continue;
            const UnitRecord& u = gUnits[entry.unit];
            DrawReticleArms(u.screenX, u.screenY, 16);
        }
        DrawLockMarks();
        KitSetClipRect(0, 0, 800, 600);
    }
    KitSetDrawBlendMode(BlendModeNone, 0);
    DrawGrabHighlight();
}

void DrawLockOnSight(int x, int y, int phase)
{
    const double radius = 62.0 * gLockRadiusScale;
    const bool swinging = gSwordAttackFrames > 0;
    const uint32_t green = KitPackColor(0, 204, 0);
    KitSetDrawBlendMode(BlendModeAdd, 160);
    if (!swinging) KitDrawCircle(x, y, TruncToInt(radius), green, 0);

    double spin = 0.0;
    // The spokes split quickly while a candidate builds, slowly while locks are held, and not at
    // all otherwise.
    if (gLockCandidate >= 0) spin = phase * 0.04;
    else if (gLockOnCount > 0) spin = phase * 0.005;
    const ImageHandle spoke = gLockSpokeImages[gLockReady ? 1 : 0];
    for (int k = 0; k < 5; ++k) {
        for (int side = -1; side <= 1; side += 2) {
            const double a = gPlayer.facing + kPi / 2.0 + side * spin + k * 2.0 * kPi / 5.0;
            KitDrawRotatedImageAt(x + TruncToInt(std::cos(a) * radius), y + TruncToInt(std::sin(a) * radius), 2, 21,
                                  1.0, a + kPi / 2.0, spoke, 1);
        }
    }

    if (CandidateOnScreen() && gLockOnTime > 0) {
        const UnitRecord& u = gUnits[gLockCandidate];
        const int ux = ZoomScreenX(u.screenX);
        const int uy = ZoomScreenY(u.screenY);
        // gLockOnTime > 0 guards this division. The bars grow inward from radius 80 toward 8. For
        // example, half progress gives 36 px bars from 44 to 80.
        const int length = int(gLockProgress * 72 / gLockOnTime);
        for (int k = 0; k < 4; ++k) {
            const double a = k * kPi / 2.0 + kPi / 4.0;
            const double reach = 72 - length + 8;
            KitDrawLine(ux + TruncToInt(std::cos(a) * reach), uy + TruncToInt(std::sin(a) * reach),
                        ux + TruncToInt(std::cos(a) * (reach + length)), uy + TruncToInt(std::sin(a) * (reach + length)),
                        green, 1);
        }
    }

    if (!swinging) {
        // The dot ring turns with gFlightAngle. The four boxes at 40 px turn in opposite
        // directions in alternation.
        const double dots = 70.0 * gLockRadiusScale;
        for (int k = 0; k < 50; ++k) {
            const double a = gFlightAngle + k * 2.0 * kPi / 50.0;
            KitDrawPixel(x + TruncToInt(std::cos(a) * dots), y + TruncToInt(std::sin(a) * dots), green);
        }
        for (int k = 0; k < 4; ++k) {
            const double a = k * kPi / 2.0 + phase * (k % 2 == 0 ? 0.02 : -0.02);
            const int mx = x + TruncToInt(std::cos(a) * 40.0);
            const int my = y + TruncToInt(std::sin(a) * 40.0);
            KitDrawBox(mx - 1, my - 1, mx + 2, my + 2, green, 1);
        }
    }
    KitSetDrawBlendMode(BlendModeNone, 0);
}

void DrawMissilePowerPanel(int x, int y)
{
    // While gPowerFlash runs, the panel shows for 3 frames and hides for 3.
    if (gPowerFlash % 6 > 2) return;
    const uint32_t amber = KitPackColor(255, 204, 0);
    if (gMissilePowerEmpty) {
        if (gPowerFlash > 0) KitDrawText(210, 406, "MISSILE POWER EMPTY", amber);
        KitDrawBox(x - 1, y - 1, x + 81, y + 6, KitPackColor(255, 0, 0), 0);
        // When overdrawn, the bar shows recovery from -60 to 0 over 79 px. For example, -30 fills
        // 39 px.
        const int width = TruncToInt(79.0 * (gMissilePower + 60.0) / 60.0);
        if (width > 0) KitDrawBox(x, y, x + width, y + 5, KitPackColor(255, 221, 0), 1);
    } else {
        KitDrawBox(x - 1, y - 1, x + 81, y + 6, KitPackColor(200, 200, 200), 0);
        const int width = TruncToInt(79.0 * gMissilePower / 42.0);
        if (width > 0) KitDrawBox(x, y, x + width, y + 5, KitPackColor(120, 255, 120), 1);
    }
    KitDrawImage(x + 18, y - 7, gLockTextImage, 1);
    for (int k = 0; k < kLockOnListSize; ++k) {
        const int bx = x + k * 8;
        const int by = y + 10;
        // One box per list entry, filled when the entry holds a unit.
        KitDrawBox(bx, by, bx + 7, by + 8, amber, gLockOnList[k].unit >= 0 ? 1 : 0);
    }
}
