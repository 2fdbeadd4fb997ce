// Warp-in portals and summon circles: a magic circle fades in, sheds fragments and on its fixed frame lets
// a unit through (or, kind 0, turns into a gun); a summon circle streaks to a point and opens a portal there.
#include "fx/fx_local.h"
#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
// Countdown a warp-in starts from. The gun kind aims at the player when its countdown equals this
// value, which the 180-frame long portal passes on its way down.
constexpr int kPortalTimer = 124;
constexpr int kLongPortalTimer = 180;
// Countdown value at which kinds 1 to 5 let their unit through. Each update decrements before
// testing, so a 124-frame portal does so 108 updates after it spawns.
constexpr int kSpawnFrame = 16;

// Frames of lead on the player's velocity for a unit leaving portal P. A closing speed of 0 or less means
// the player is not approaching: no lead, as the shot leads do; a tiny one is held to the int range.
int PortalLeadFrames(double px, double py)
{
    const double d1 = PointDistance(gPlayer.worldX, gPlayer.worldY, px, py);
    const double d0 = PointDistance(gPlayerLeadPoint[0], gPlayerLeadPoint[1], px, py);
    // Distance now minus distance from the lead point, plus 6. With d1 = 300 and d0 = 280, den is
    // 26 and the lead is trunc(300 / 26 + 0.5) = 12 frames, since the 8 and the 0.125 cancel.
    const double den = d1 - d0 + 6.0;
    int n = 0;
    if (den > 0.0) n = TruncToInt(d1 * 8.0 / den * 0.125 + 0.5);
    // The darkness level is taken off after rounding, so the result can go negative and put the
    // lead point behind the player.
    return n - GetDarknessLevel();
}

// The heading from the portal toward where the player will be.
double HeadingToLeadPoint(double px, double py)
{
    const double n = PortalLeadFrames(px, py);
    const double lx = gPlayer.worldX + n * gPlayerVelocity[0];
    const double ly = gPlayer.worldY + n * gPlayerVelocity[1];
    return AngleToPoint(lx, ly, px, py);
}

// The bayonet pair facing away from the player, or a wisp facing the player when there is no room for the pair.
int SpawnBayonetOrWisp(const EffectSlot& e)
{
    const int bearer = SpawnUnitType15Or16(0, e.worldX, e.worldY,
                                           AngleToPoint(e.worldX, e.worldY, gPlayer.worldX, gPlayer.worldY), 0);
    // A negative index means the pair did not spawn. Only then is the wisp tried, and its own
    // result is returned.
    if (bearer >= 0) return bearer;
    return SpawnUnitType7(e.worldX, e.worldY, AngleToPoint(gPlayer.worldX, gPlayer.worldY, e.worldX, e.worldY), 0);
}

// Shows a flash on every call, then lets the unit for the portal's kind through. Kinds outside 1
// to 5 get the flash alone.
void SpawnPortalUnit(int slot)
{
    const EffectSlot& e = gEffectSlots[slot];
    // subKind is stored unsigned and read signed, so a stored 255 reads as -1.
    const int kind = int8_t(e.subKind);
    SpawnEffectType11WithFlash(e.worldX, e.worldY);
    switch (kind) {
    case 1: SpawnBayonetOrWisp(e); break;
    case 2:
        // A wisp aimed at the lead point. If it cannot spawn, the bayonet pair or a player-facing
        // wisp is tried instead.
        if (SpawnUnitType7(e.worldX, e.worldY, HeadingToLeadPoint(e.worldX, e.worldY), 0) < 0) SpawnBayonetOrWisp(e);
        break;
    case 3: SpawnUnitType5(e.worldX, e.worldY, HeadingToLeadPoint(e.worldX, e.worldY), 0, -1); break;
    case 4: SpawnUnitType3(e.worldX, e.worldY, HeadingToLeadPoint(e.worldX, e.worldY), 0, -1); break;
    case 5: {
        const double x = TruncToInt(e.worldX);
        const double y = TruncToInt(e.worldY);
        const double heading = TruncToInt(gFlightAngle);
        // Slot parity picks the unit: an even slot gets a type 39 whose state timer is cut by 46,
        // an odd slot a type 38 with variant 1. The checks skip the tweak when no unit came back.
        if (slot % 2 == 0) {
            const int i = SpawnUnitType39(x, y, heading);
            if (UnitRecord* u = UnitAt(i)) u->stateTimer -= 46;
        } else {
            const int i = SpawnUnitType38(x, y, heading);
            if (UnitRecord* u = UnitAt(i)) u->variant = 1;
        }
        break;
    }
    default: break;
    }
}

// Runs kind 0 as a turret over its countdown. It aims at the player at 124, turns and fires fast
// bullets between 124 and 64, then fires flak between 64 and 32.
void StepPortalGun(EffectSlot& e)
{
    const int t = e.timer;
    if (t == kPortalTimer) e.angle = AngleToPoint(gPlayer.worldX, gPlayer.worldY, e.worldX, e.worldY);
    if (t > 64 && t < kPortalTimer) {
        const double lead = LeadAngleForUnitShot(2, e.worldX, e.worldY, 9.25);
        // A fixed 0.05 step each update, so once on target it rocks across the lead angle rather
        // than locking onto it.
        e.angle += AngleDifference(e.angle, lead) < 0.0 ? -0.05 : 0.05;
        if (t % 3 == 0) {
            // t is a multiple of 3, so t % 6 is 0 or 3. At t = 99 the shot leaves 8 units to the
            // +90 degree side, at t = 96 to the other side, alternating every third frame.
            const double side = (t % 6) % 2 == 1 ? e.angle + kPi / 2 : e.angle - kPi / 2;
            FireFastBullet(2, 1, e.worldX + 8.0 * std::cos(side), e.worldY + 8.0 * std::sin(side), e.angle);
        }
    }
    // Fires at t = 60, 48 and 36: three flak volleys.
    if (t > 32 && t < 64 && t % 12 == 0) {
        if (gEnemyFireEnabled != 0) {
            const double a = FireFlakShell(12, GetDifficultyIndex(), e.worldX, e.worldY, -1.0);
            SpawnSmallFlareKind2(e.worldX, e.worldY, a);
        } else {
            // With enemy fire off no shell is fired, but the flare still shows.
            SpawnSmallFlareKind2(e.worldX, e.worldY, 99.0);
        }
    }
}

// Counts down first, so a 124-frame portal is live for 123 updates and cleared on the 124th.
// Fading, fragments, the unit or gun, and drift all hang off that count.
void UpdateWarpIn(int slot)
{
    EffectSlot& e = gEffectSlots[slot];
    --e.timer;
    if (e.timer <= 0) {
        ClearEffectSlot(slot);
        return;
    }
    if (e.timer > 12) {
        // Fade in: alpha climbs 8 per update to 100, taking 13 updates from 0, while scale falls
        // 0.1 per update from 3.0 to its floor of 1.0 in 20 updates.
        e.alphaParam = int16_t(std::min(e.alphaParam + 8, 100));
        e.scale = std::max(e.scale - 0.1, 1.0);
    } else {
        e.alphaParam = int16_t(std::max(e.alphaParam - 8, 0));
        e.scale = std::max(e.scale - 0.01, 0.0);
    }
    const int kind = int8_t(e.subKind);
    // A negative kind only fades and shrinks: no fragments, no unit and no drift with the flight.
    if (kind < 0) return;
    // Kind 0 sheds fragment type 1 below 124 and type 2 before that, which only the long portal
    // reaches. Kinds 1 to 5 shed type 0 until the last 12 updates; kinds above 5 shed none.
    if (kind == 0) SpawnFragment(slot, e.timer < kPortalTimer ? 1 : 2, e.worldX, e.worldY);
    else if (kind <= 5 && e.timer > 12) SpawnFragment(slot, 0, e.worldX, e.worldY);
    if (kind == 0) StepPortalGun(e);
    else if (kind <= 5 && e.timer == kSpawnFrame) SpawnPortalUnit(slot);
    // The portal rides along with the player's flight.
    e.worldX += 0.5 * gFlightSpeed * std::cos(gFlightAngle);
    e.worldY += 0.5 * gFlightSpeed * std::sin(gFlightAngle);
}

// Lives 24 updates. At countdown 4 it opens a warp-in at its own point, handing over its variant
// and kind.
void UpdateSummonCircle(int slot)
{
    EffectSlot& e = gEffectSlots[slot];
    --e.timer;
    if (e.timer <= 0) {
        ClearEffectSlot(slot);
        return;
    }
    if (e.timer != 4) return;
    // The slot is read before the spawn, which fills it and then advances the ring, so portal
    // names the new warp-in.
    const int portal = NextEffectRingSlot();
    SpawnWarpInEffect(255, e.worldX, e.worldY);
    EffectSlot& p = gEffectSlots[portal];
    p.frame = e.frame;
    // kindAndMode 0 gives a 180-frame kind 0 portal, the gun. Otherwise the low byte is the kind,
    // so 0x103 opens a 124-frame kind 3 portal. Either way this overwrites the 255 the spawn
    // wrote.
    if (e.alphaParam == 0) p.timer = kLongPortalTimer;
    p.subKind = uint8_t(e.alphaParam & 0xFF);
}

// Writes the screen point back into the slot as it draws. alphaParam's 0 to 100 becomes an opacity
// of 0 to 1.
void DrawWarpIn(EffectSlot& e, double originX, double originY)
{
    e.screenX = TruncToInt(e.worldX - originX);
    e.screenY = TruncToInt(e.worldY - originY);
    DrawMagicCircleModel(e.frame, e.screenX, e.alphaParam * 0.01, e.screenY, e.scale);
}

// Draws ten fading copies of the variant's circle. Copy i sits 5 percent of the way per step
// toward the paramA, paramB point, so copy 9 is 45 percent along.
void DrawSummonCircle(const EffectSlot& e, double originX, double originY)
{
    if (e.frame < 0 || e.frame > 1) return;
    const ModelHandle model = gMagicCircleModels[e.frame];
    for (int i = 0; i < 10; ++i) {
        // Opacity falls 0.1 per copy and 0.04 per elapsed frame. At timer 4, copy 0 has 0.2, copy
        // 1 has 0.1, and later copies about nothing.
        const double c = 1.0 - 0.1 * i - (24 - e.timer) * 0.04;
        if (c <= 0.0) continue;
        KitSetMeshRate(model, 0, c);
        KitSetMeshRate(model, 1, c);
        const double x = e.worldX - (e.worldX - e.paramA) * 0.05 * i - originX;
        const double y = e.worldY - (e.worldY - e.paramB) * 0.05 * i - originY;
        DrawModelAtScreenPoint(ZoomScreenX(TruncToInt(x)), ZoomScreenY(TruncToInt(y)),
                               gCameraZoom * 0.08 * gModelDrawScale, 0.0, 0.0, gStageFrame * 0.03, model);
    }
}

} // namespace

// Fills the next ring slot with a warp-in of the given kind: 124-frame countdown, scale 3, alpha
// 0, circle frame 0.
void SpawnWarpInEffect(int kind, double x, double y)
{
    const int slot = NextEffectRingSlot();
    // Clearing first keeps fields of the slot's last effect from carrying into the portal.
    ClearEffectSlot(slot);
    EffectSlot& e = gEffectSlots[slot];
    e.effectType = EffectTypeWarpIn;
    e.worldX = x;
    e.worldY = y;
    e.scale = 3.0;
    e.alphaParam = 0;
    e.timer = kPortalTimer;
    e.frame = 0;
    e.subKind = uint8_t(kind);
    // The ring moves on only after the slot is filled. Callers that read NextEffectRingSlot
    // beforehand rely on this to find the slot.
    AdvanceEffectSlotRing();
}

// Reads the slot before the spawn advances the ring, then overrides the circle frame and
// countdown. The order matters, since the spawn writes frame 0 and timer 124.
void SpawnWarpInEffectLong(double x, double y)
{
    const int slot = NextEffectRingSlot();
    SpawnWarpInEffect(0, x, y);
    gEffectSlots[slot].frame = 1;
    gEffectSlots[slot].timer = kLongPortalTimer;
}

// Starts a 24-frame summon circle at x, y, trailing toward fromX, fromY. The slot is not cleared,
// so fields not set here keep their old values; the circle's update and draw read only the ones
// set.
void SpawnEffectType31(int variant, int kindAndMode, double x, double y, double fromX, double fromY)
{
    EffectSlot& e = gEffectSlots[NextEffectRingSlot()];
    e.effectType = EffectTypeSummonCircle;
    e.timer = 24;
    e.alphaParam = int16_t(kindAndMode);
    e.frame = variant;
    e.worldX = x;
    e.worldY = y;
    e.paramA = TruncToInt(fromX);
    e.paramB = TruncToInt(fromY);
    AdvanceEffectSlotRing();
}

// Returns 1 when the slot held one of these three types and was stepped, and 0 when it held none
// of them and nothing was done.
int UpdatePortalOrCoverEffect(int slot)
{
    switch (gEffectSlots[slot].effectType) {
    case EffectTypeWarpIn: UpdateWarpIn(slot); return 1;
    case EffectTypeSummonCircle: UpdateSummonCircle(slot); return 1;
    case EffectTypeContainerCover: UpdateContainerCover(slot); return 1;
    default: return 0;
    }
}

int DrawPortalOrCoverEffect(int slot, double originX, double originY)
{
    EffectSlot& e = gEffectSlots[slot];
    switch (e.effectType) {
    case EffectTypeWarpIn: DrawWarpIn(e, originX, originY); return 1;
    case EffectTypeSummonCircle: DrawSummonCircle(e, originX, originY); return 1;
    case EffectTypeContainerCover: DrawContainerCover(slot, originX, originY); return 1;
    default: return 0;
    }
}
