// Unit main-gun lasers: a large unit's gun charges a visible beam along its aim, then fires once. The shot is
// a single hit test along the whole beam on one frame, with a screen flash near it and a heavy hit within
// 50 px. The beam follows its owner while it charges and vanishes with it.
#include "fx/fx_local.h"
#include "player/player.h"
#include "services/services.h"
#include "units/units.h"

#include <cmath>

// Fixed pool of laser records; update and draw skip any record in LaserStateFree, and
// ClearUnitLaser puts a record back to its defaults.
UnitLaser gUnitLasers[kUnitLaserCount];
// The slot the next laser takes. TakeLaserRecord moves it round the pool, so once every slot is
// used, the record taken longest ago is overwritten whatever its state.
uint8_t gUnitLaserNext;
// Beam sprites, indexed by flashStage (0 to 2).
ImageHandle gLaserBeamImages[3];
ImageHandle gLaserMuzzleImages[2][4];

namespace {

constexpr double kHalfPi = 1.5707963267948966;

// The record the next laser takes, with its owner, or null when the owner row lies outside the unit table.
UnitLaser* TakeLaserRecord(int unit, const UnitRecord** owner)
{
    *owner = UnitAt(unit);
    // With no owner the ring index stays where it was, so a failed take uses up no slot.
    if (!*owner) return nullptr;
    // The index is checked before use as well as wrapped after, so a value out of range still
    // lands on record 0.
    if (gUnitLaserNext >= kUnitLaserCount) gUnitLaserNext = 0;
    UnitLaser* l = &gUnitLasers[gUnitLaserNext];
    gUnitLaserNext = uint8_t(gUnitLaserNext + 1 >= kUnitLaserCount ? 0 : gUnitLaserNext + 1);
    l->ownerUnit = uint8_t(unit);
    return l;
}

// The fade of the screen darkens the tints with it.
double FadeFactor()
{
    // Example: a fade level of 40 gives 0.6, which turns the red tint into 153, 90, 90.
    return gFadeLevel != 0 ? (100 - gFadeLevel) * 0.01 : 1.0;
}

void SetLaserTint(int colour, double f)
{
    // White sets no bright, so a white beam draws with whatever bright is already in force.
    // DrawUnitLasers resets it to 255 * f only after a tinted laser.
    if (colour == LaserColourRed)
        KitSetDrawBright(TruncToInt(255 * f), TruncToInt(150 * f), TruncToInt(150 * f));
    else if (colour == LaserColourViolet)
        KitSetDrawBright(TruncToInt(215 * f), TruncToInt(100 * f), TruncToInt(255 * f));
}

} // namespace

void ClearUnitLaser(int index)
{
    if (index < 0 || index >= kUnitLaserCount) return;
    gUnitLasers[index] = UnitLaser{};
}

void ChargeUnitLaser(int unit, int muzzleOffset, double angle)
{
    // While enemy fire is off no record is taken, so the request is dropped rather than queued.
    if (gEnemyFireEnabled == 0) return;
    const UnitRecord* owner = nullptr;
    UnitLaser* l = TakeLaserRecord(unit, &owner);
    if (!l) return;
    l->colour = LaserColourWhite;
    l->state = LaserStateLive;
    // Each update lowers the timer first and shoots at 19, so this beam charges for 91 updates
    // before its shot.
    l->timer = 110;
    l->muzzleOffset = muzzleOffset;
    l->angle = angle;
    l->muzzleX = owner->worldX + muzzleOffset * std::cos(angle);
    l->muzzleY = owner->worldY + muzzleOffset * std::sin(angle);
}

void FireUnitLaser(int unit, int muzzleOffset)
{
    if (gEnemyFireEnabled == 0) return;
    const UnitRecord* owner = nullptr;
    UnitLaser* l = TakeLaserRecord(unit, &owner);
    if (!l) return;
    l->colour = LaserColourRed;
    l->state = LaserStateLive;
    // 151 updates to the shot, counted the same way as in ChargeUnitLaser.
    l->timer = 170;
    l->muzzleOffset = muzzleOffset;
    // The muzzle starts at the owner's centre; the first update moves it muzzleOffset along the
    // gun angle.
    l->muzzleX = owner->worldX;
    l->muzzleY = owner->worldY;
    l->angle = owner->steerTargetY; // the gun angle takes over at the first update
}

void AimLaserAtPlayer()
{
    gEnemyFireEnabled = 1;
    // Mirrors TakeLaserRecord's wrap, so i is the record FireUnitLaser is about to fill.
    const int i = gUnitLaserNext < kUnitLaserCount ? gUnitLaserNext : 0;
    FireUnitLaser(0, 0);
    UnitLaser& l = gUnitLasers[i];
    l.colour = LaserColourViolet;
    const double a = AngleToPoint(gPlayer.worldX, gPlayer.worldY, gUnits[0].worldX, gUnits[0].worldY);
    l.angle = a;
    // A live laser copies steerTargetX into its angle on every update, so writing it here keeps
    // this aim through the first update.
    gUnits[0].steerTargetX = a;
    // With a timer of 30 the shot comes 11 updates later.
    l.timer = 30;
    // The scripted shot leaves the guns silent whatever they were before; the script opens fire again.
    gEnemyFireEnabled = 0;
}

void CancelUnitLasers(int unit)
{
    // Lasers at timer 18 or below have passed the shot at 19 and are left to fade out.
    for (int i = 0; i < kUnitLaserCount; ++i)
        if (gUnitLasers[i].ownerUnit == unit && gUnitLasers[i].timer > 18) ClearUnitLaser(i);
}

void ResetUnitLasers()
{
    for (int i = 0; i < kUnitLaserCount; ++i) ClearUnitLaser(i);
    gUnitLaserNext = 0;
}

int LocateLaserInView(int index)
{
    if (index < 0 || index >= kUnitLaserCount) return LaserBeamViewAway;
    UnitLaser& l = gUnitLasers[index];
    const double cx = gCameraCenterX;
    const double cy = gCameraCenterY;
    // Truncation counts 599.9 as 599, so that muzzle is near and the beam is drawn from it.
    if (TruncToInt(PointDistance(cx, cy, l.muzzleX, l.muzzleY)) < 600) return LaserBeamViewNear;
    const double c = std::cos(l.angle);
    const double s = std::sin(l.angle);
    // The beam is taken as a segment 45000 long from the muzzle, and d is the camera centre's
    // distance from it.
    const int d = SegmentDistance(cx, cy, l.muzzleX, l.muzzleY, l.muzzleX + 45000.0 * c, l.muzzleY + 45000.0 * s);
    if (d > 600) return LaserBeamViewAway;
    double a = AngleToPoint(cx, cy, l.muzzleX, l.muzzleY) - l.angle;
    if (a > kGamePi) a -= kGameTwoPi;
    else if (a < -kGamePi) a += kGameTwoPi;
    // The sign of the wrapped difference picks one of the two perpendiculars to the beam. nearX
    // and nearY then lie d along it from the camera centre.
    const double toBeam = a >= 0.0 ? l.angle - kHalfPi : l.angle + kHalfPi;
    l.nearX = cx + d * std::cos(toBeam);
    l.nearY = cy + d * std::sin(toBeam);
    return LaserBeamViewCrossing;
}

void HitTestUnitLaser(int index)
{
    if (index < 0 || index >= kUnitLaserCount) return;
    const UnitLaser& l = gUnitLasers[index];
    const double px = gPlayer.worldX;
    const double py = gPlayer.worldY;
    const double a = AngleToPoint(px, py, l.muzzleX, l.muzzleY);
    const double c = std::cos(l.angle);
    const double s = std::sin(l.angle);
    int x1, y1, x2, y2;
    if (l.beamView == LaserBeamViewCrossing) {
        // m is the camera's distance from the muzzle, so the tested stretch runs 1000 either way
        // from the beam point that far along.
        const int m = TruncToInt(PointDistance(gCameraCenterX, gCameraCenterY, l.muzzleX, l.muzzleY));
        const double mx = l.muzzleX + m * c;
        const double my = l.muzzleY + m * s;
        x1 = TruncToInt(mx - 1000.0 * c);
        y1 = TruncToInt(my - 1000.0 * s);
        x2 = TruncToInt(mx + 1000.0 * c);
        y2 = TruncToInt(my + 1000.0 * s);
    } else if (l.beamView == LaserBeamViewNear) {
        x1 = TruncToInt(l.muzzleX);
        y1 = TruncToInt(l.muzzleY);
        x2 = TruncToInt(l.muzzleX + 800.0 * c);
        y2 = TruncToInt(l.muzzleY + 600.0 * s);
    } else {
        return;
    }
    const int d = SegmentDistance(px, py, x1, y1, x2, y2);
    // Example: a player 30 away starts a flash of 120 and is hit. At 100 away the flash is 50 and
    // there is no hit.
    if (d < 150) StartScreenFlash(150 - d, l.colour);
    if (d >= 50) return;
    // A true result ends the hit here, with no spray, damage or knockback.
    if (ResolveLaserAgainstShield(l.muzzleX, l.muzzleY, l.angle)) return;
    const int side = SpawnSlashSpray(px, py, l.angle, a);
    DamagePlayerLife(5, px, py); // attack type 5: the unit laser
    // The push runs along the beam, turned 1.2 radians toward the side the spray returned.
    gPlayerKnockback = KnockbackStep{12.0 * std::cos(l.angle + 1.2 * side), 12.0 * std::sin(l.angle + 1.2 * side), 20};
}

// Each call steps every laser by one update. originX and originY are subtracted from world points
// to give screen positions.
void UpdateUnitLasers(double originX, double originY)
{
    int shots = 0;
    for (int i = 0; i < kUnitLaserCount; ++i) {
        UnitLaser& l = gUnitLasers[i];
        if (l.state == LaserStateFree) continue;
        // The timer is lowered before the checks, so a timer that reaches 0 clears its record on
        // this update.
        l.timer -= 1;
        const UnitRecord* owner = UnitAt(l.ownerUnit);
        // A missing or destroyed owner takes its laser with it at once, even while the beam is
        // flashing.
        if (!owner || l.timer <= 0 || owner->hitPoints <= 0) {
            ClearUnitLaser(i);
            continue;
        }
        if (l.state == LaserStateLive) {
            l.angle = owner->steerTargetX;
        } else if (l.state == LaserStateGlow) {
            // Glow lasers dim from timer 63 and are cleared at 24, so they never reach the shot at
            // 19.
            if (l.timer < 64) l.intensity = uint8_t(l.intensity - 5);
            if (l.timer <= 24) {
                ClearUnitLaser(i);
                continue;
            }
        }
        // The ramp stops at 155. The flash frames below set 255.
        if (l.intensity < 155) l.intensity = uint8_t(l.intensity + 3);
        l.muzzleX = owner->worldX + l.muzzleOffset * std::cos(l.angle);
        l.muzzleY = owner->worldY + l.muzzleOffset * std::sin(l.angle);
        l.beamView = uint8_t(LocateLaserInView(i));
        if (l.beamView == LaserBeamViewCrossing) {
            l.screenX = TruncToInt(l.nearX - originX);
            l.screenY = TruncToInt(l.nearY - originY);
        } else if (l.beamView == LaserBeamViewNear) {
            l.screenX = TruncToInt(l.muzzleX - originX);
            l.screenY = TruncToInt(l.muzzleY - originY);
        }
        if (l.timer <= 15) l.intensity = uint8_t(l.intensity - 14);
        // Timers 16 to 19 are the flash: stage 2 and full intensity, with sparks 40 along the beam
        // when the muzzle is near.
        if (l.timer >= 16 && l.timer <= 19) {
            l.flashStage = 2;
            l.intensity = 255;
            if (l.beamView == LaserBeamViewNear) {
                const double sx = l.muzzleX + 40.0 * std::cos(l.angle);
                const double sy = l.muzzleY + 40.0 * std::sin(l.angle);
                SpawnLaserSpark(200, sx, sy);
                SpawnLaserSpark(40, sx, sy);
                SpawnLaserSpark(60, sx, sy);
            }
            // The shot frame skips the rest of the loop. Only beams that were hit-tested count
            // toward the sound.
            if (l.timer == 19 && l.beamView != LaserBeamViewAway) {
                HitTestUnitLaser(i);
                ++shots;
                continue;
            }
        }
        l.flashStage = l.timer == 15 || l.timer == 14 ? 1 : 0;
        // For a beam charged from 110, particles come on the first 40 updates (timers 109 to 70),
        // and only while the muzzle is near.
        if (l.timer > 69 && l.beamView == LaserBeamViewNear)
            SpawnChargeParticlePair(i, l.colour, l.muzzleX, l.muzzleY, l.angle);
    }
    // Lasers that fire together make one sound.
    if (shots != 0) KitPlaySound(gSeMaingun, SoundPlayTypeBackground, 1);
}

// dx and dy shift the screen anchor. spread scales the across-beam offset by 12 per unit, and its
// sign swaps the sides.
void DrawLaserChargeDots(int index, int dx, int dy, int spread)
{
    if (index < 0 || index >= kUnitLaserCount) return;
    const UnitLaser& l = gUnitLasers[index];
    static const int kSides[2][2] = {{-75, -1}, {75, 1}};
    for (const auto& side : kSides) {
        for (int n = 0; n < 4; ++n) {
            // As the timer falls, the dashes slide 20 per update and repeat every 60 updates.
            // Example: timer 100, first side, n 0 gives (2000 - 75) % 1200 - 600 = 125. Callers
            // draw only above timer 20, so the left operand stays positive.
            const int p = ((l.timer * 20 + side[0] + 300 * n) % 1200) - 600;
            // Near the muzzle only the dashes behind it along the beam are drawn.
            if (l.beamView == LaserBeamViewNear && p >= 0) continue;
            // Each dash is 18 points at along-beam offsets p to p + 17.
            for (int m = 0; m < 18; ++m)
                DrawZoomedRotatedImagePivot(l.screenX + dx, l.screenY + dy, p + m, side[1] * spread * 12, 1.0, l.angle,
                                            gWhitePointImage, 1, 0);
        }
    }
}

void DrawUnitLasers()
{
    const double f = FadeFactor();
    for (int i = 0; i < kUnitLaserCount; ++i) {
        const UnitLaser& l = gUnitLasers[i];
        if (l.state == LaserStateFree || l.beamView == LaserBeamViewAway) continue;
        const int pivotY = l.flashStage == 2 ? 10 : 5;
        const int pivotX = l.beamView == LaserBeamViewNear ? -8 : 175;
        KitSetDrawBlendMode(BlendModeAlpha, l.intensity);
        SetLaserTint(l.colour, f);
        // Glow lasers show only their dots. The flashStage check keeps the index inside the three
        // beam images.
        if (l.state != LaserStateGlow && l.flashStage < 3)
            DrawZoomedRotatedImagePivot(l.screenX, l.screenY, pivotX, pivotY, 5.0, l.angle,
                                        gLaserBeamImages[l.flashStage], 1, 0);
        if (l.timer > 20) {
            // The dots draw at 30% of the beam's intensity, so 155 gives 46.
            KitSetDrawBlendMode(BlendModeAlpha, TruncToInt(l.intensity * 0.3));
            DrawLaserChargeDots(i, 0, 0, 1);
            // Glow adds four more dot rows, each shifted and with a wider or reversed spread.
            if (l.state == LaserStateGlow) {
                DrawLaserChargeDots(i, 90, 80, -1);
                DrawLaserChargeDots(i, -70, 80, -1);
                DrawLaserChargeDots(i, 0, 40, -4);
                DrawLaserChargeDots(i, 0, 40, 4);
            }
        }
        KitSetDrawBlendMode(BlendModeNone, 255);
        if (l.colour != LaserColourWhite)
            KitSetDrawBright(TruncToInt(255 * f), TruncToInt(255 * f), TruncToInt(255 * f));
        // Only the white and red guns have muzzle sprites.
        if (l.beamView != LaserBeamViewNear || l.colour > LaserColourRed) continue;
        // The colour picks the row of muzzle sprites. Stages 0, 1 and 2 draw frames 2, 1 and 0,
        // the last at double scale.
        const ImageHandle* muzzle = gLaserMuzzleImages[l.colour];
        switch (l.flashStage) {
        case 0: DrawZoomedRotatedImagePivot(l.screenX, l.screenY, -15, 25, 1.0, l.angle, muzzle[2], 1, 0); break;
        case 1: DrawZoomedRotatedImagePivot(l.screenX, l.screenY, -15, 60, 1.0, l.angle, muzzle[1], 1, 0); break;
        case 2: DrawZoomedRotatedImagePivot(l.screenX, l.screenY, 20, 60, 2.0, l.angle, muzzle[0], 1, 0); break;
        default: break;
        }
    }
}

void LoadUnitLaserImages()
{
    ReplaceImage(gLaserBeamImages[0], "RES\\gra\\Laser\\Laser_mainGUN_001.png");
    ReplaceImage(gLaserBeamImages[1], "RES\\gra\\Laser\\Laser_mainGUN_002.png");
    ReplaceImage(gLaserBeamImages[2], "RES\\gra\\Laser\\Laser_mainGUN_003.png");
    // Row 0 holds the white gun and row 1 the red. ReplaceStrip is given slot 2 and a count of 2,
    // so the last slots of each row come from one file.
    ReplaceImage(gLaserMuzzleImages[0][0], "RES\\gra\\Laser\\Laser_mainGUN3.png");
    ReplaceImage(gLaserMuzzleImages[0][1], "RES\\gra\\Laser\\Laser_mainGUN35.png");
    ReplaceStrip(&gLaserMuzzleImages[0][2], 2, "RES\\gra\\Laser\\Laser_mainGUN4.png");
    ReplaceImage(gLaserMuzzleImages[1][0], "RES\\gra\\Laser\\Laser_mainGUNred3.png");
    ReplaceImage(gLaserMuzzleImages[1][1], "RES\\gra\\Laser\\Laser_mainGUNred35.png");
    ReplaceStrip(&gLaserMuzzleImages[1][2], 2, "RES\\gra\\Laser\\Laser_mainGUNred4.png");
}
