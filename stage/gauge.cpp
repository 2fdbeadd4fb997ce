// The contamination gauge: the stage-long value beside the play field, the pending charge that hits feed, the
// eight pickups that carry released charge back into the gauge, the perk flags derived from the character,
// the story variant and the high mode, the popups of perk 6, and the gauge's corner of the HUD.
#include "stage/stage.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/services.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

// This is the true gauge value; gGaugeShown trails it and is eased toward it by
// UpdateGaugeDisplay.
int32_t gGaugeValue;
int32_t gGaugeShown;
int32_t gGaugeCharge;
// This is the displayed charge, which DrawGaugeChargeDial steps toward gGaugeCharge.
int32_t gGaugeChargeShown;
int8_t gGaugeChargeFlash;
// This is the announcement counter: 0 when idle, set to 1 by AnnounceGaugeSkill2, then advanced on
// each widget draw and cleared after 181.
int32_t gGaugeEventFlag;
uint8_t gGaugeBonus;
// Each perk number has one flag here; index 20 marks the high mode and raises the cap.
uint8_t gGaugePerks[32];
uint8_t gGaugeSkill2Shown;
GaugePickup gGaugePickups[kGaugePickupCount];
// This is the next slot of the pickup ring, and a new pickup overwrites whatever occupied it.
uint8_t gGaugePickupNext;
GaugePopup gGaugePopups[kGaugePopupCount];
uint8_t gGaugePopupNext;
uint8_t gLifeRegenSetting;

ImageHandle gGaugeMeterImages[3];
ImageHandle gGaugeExpImage;
ImageHandle gGaugePickupFrameImages[3];
ImageHandle gGaugePickupKindImages[8];
ImageHandle gGaugeDialRingImages[4];
ImageHandle gGaugeDialGlowImage;
ImageHandle gGaugeDialFlashImage;

namespace {

constexpr int kGaugeCap = 65535;
constexpr int kGaugeHighModeCap = 99999;
constexpr int kPerkHighMode = 20;

// Pay factor of a pickup by kind; kind 4 pays a flat amount instead.
constexpr int kPickupFactors[7] = {5, 7, 10, 16, 0, 2, 12};
constexpr int kFlatPickupValue = 2000;

// Perks every character, story variant and the high mode bring with them.
constexpr int kPerksOfCharacter[3][5] = {{9, 10, 14, -1, -1}, {1, 2, 17, 21, -1}, {0, 7, 11, 16, -1}};
constexpr int kPerksOfVariant[2][3] = {{15, 18, -1}, {6, 13, 19}};

int GaugeCap() { return gGaugePerks[kPerkHighMode] != 0 ? kGaugeHighModeCap : kGaugeCap; }

bool InHighMode() { return gStageCounters[6] == 1; }

// Every addition ends here: held under the cap (never raised from below), then the bonus follows the value.
void AddClamped(int points)
{
    // A negative points value can still lower the value, and a value already above the cap is
    // pulled down to it by any addition.
    gGaugeValue = std::min(gGaugeValue + points, GaugeCap());
    RecomputeGaugeBonus(gGaugeValue);
}

int ChargeOfHitType(int hitType)
{
    switch (hitType) {
    case 0: return 8;
    case 1: return 16;
    case 2: return 12;
    case 3: return 2;
    case 4: return 4;
    case 5:
    case 10: return 100;
    default: return 0;
    }
}

uint8_t StoryVariant() { return GetSelectedMeleeChoice(); }

void StepPopup(GaugePopup& popup)
{
    if (!popup.active) return;
    popup.countdown -= 1;
    // Starting from 8, the clear runs at countdowns 6, 4, 2 and 0, four times in all, before the
    // popup goes inactive.
    if (popup.countdown % 2 == 0) ClearProjectilesInRadius(100, 2, popup.x, popup.y);
    if (popup.countdown <= 0) popup.active = 0;
}

void StepPickup(GaugePickup& pickup)
{
    // A countdown of 0 marks an empty slot.
    if (pickup.countdown == 0) return;
    pickup.countdown -= 1;
    const double c = std::cos(pickup.angle), s = std::sin(pickup.angle);
    if (pickup.anchor == kGaugePickupAnchorPlayer) {
        // the flat pickup circles the player for as long as the fighting has not begun
        if (pickup.kind == 4 && gEnemyFireEnabled == 0 && pickup.countdown < 4) pickup.countdown = 120;
        // With the countdown reset to 120, the pickup stays above 90, where DrawPickup hides it.
        pickup.x = gPlayer.worldX + 60.0 * c;
        pickup.y = gPlayer.worldY + 60.0 * s;
    } else if (pickup.anchor >= 0 && pickup.anchor < kUnitCount) {
        const UnitRecord& unit = gUnits[pickup.anchor];
        pickup.x = unit.worldX + 60.0 * c;
        pickup.y = unit.worldY + 60.0 * s;
    } else if (pickup.anchor == kGaugePickupAnchorFree) {
        pickup.x += gFlightStepX * 0.97;
        pickup.y += gFlightStepY * 0.97;
        // After spawning at 90, the first eleven frames (countdown 89 down to 79) push it 3 px per
        // frame outward along its angle.
        if (pickup.countdown >= 79) {
            pickup.x += 3.0 * c;
            pickup.y += 3.0 * s;
        }
        if (pickup.countdown < 12) {
            pickup.x += 6.0 * c;
            pickup.y += 6.0 * s;
            for (int i = 0; i < 8; ++i) SpawnSparkleInRadius(3 * pickup.countdown, pickup.x, pickup.y);
        }
        // It pays on the frame the countdown reaches 1, so a slot left at 1 has already been
        // credited, and the credit functions skip such slots.
        if (pickup.countdown == 1) {
            AddClamped(GaugePickupValue(pickup));
            SpawnEffectType2(TruncToInt(pickup.x - (gCameraCenterX - 400.0)),
                             TruncToInt(pickup.y - (gCameraCenterY - 300.0)));
        }
    }
}

void DrawPickup(const GaugePickup& pickup, double viewX, double viewY)
{
    if (pickup.countdown < 1 || pickup.countdown > 90) return; // a held flat pickup above 90 is not shown
    const int x = TruncToInt(pickup.x - viewX);
    const int y = TruncToInt(pickup.y - viewY);
    double scale = 1.0;
    // In the last eleven frames it fades and shrinks: at countdown 6 the alpha is 120 and the
    // scale is 1 - 6 * 0.04 = 0.76.
    if (pickup.countdown < 12) {
        KitSetDrawBlendMode(BlendModeAlpha, pickup.countdown * 20);
        scale = 1.0 - (12 - pickup.countdown) * 0.04;
    }
    DrawZoomedRotatedImage(x, y, scale, 0.0, gGaugePickupFrameImages[1], 0);
    DrawZoomedRotatedImagePivot(x, y, 16, 32, scale, pickup.angle + kGamePi, gGaugePickupFrameImages[2], 1, 0);
    DrawZoomedRotatedImage(x, y, scale, 0.0, gGaugePickupFrameImages[0], 0);
    // Kind images exist only for kinds 0 to 7.
    if (pickup.kind < 8) DrawZoomedRotatedImage(x, y, scale, 0.0, gGaugePickupKindImages[pickup.kind], 0);
    KitSetDrawBlendMode(BlendModeNone, 0);
}

// The HUD clips the play field while it draws the widget; the dial and the bars sit outside it.
void ClipToPlayField() { KitSetClipRect(100, 20, 700, 580); }
void ClipToScreen() { KitSetClipRect(0, 0, kKitScreenWidth, kKitScreenHeight); }

// One text, first outlined in black at the nine offsets 0..2 from (outline x, outline y).
void DrawOutlinedText(int x, int y, double sx, double sy, const char* text)
{
    // Colour 0 is drawn at nine positions, each offset by -1 to +1 in x and y around (x, y).
    for (int dy = 0; dy < 3; ++dy)
        for (int dx = 0; dx < 3; ++dx) KitDrawScaledText(x - 1 + dx, y - 1 + dy, sx, sy, text, 0, gMenuFont20);
}

// The text again inside a band of rows, for the bright core of the digits.
void DrawTextInRows(int x, int y, double sx, double sy, const char* text, uint32_t colour, int firstRow, int lastRow)
{
    KitSetClipRect(0, firstRow, kKitScreenWidth, lastRow + 1);
    KitDrawScaledText(x, y, sx, sy, text, colour, gMenuFont20);
    // This leaves the clip at the full screen rather than the caller's clip; DrawGaugeWidget
    // restores the play-field clip at its end.
    ClipToScreen();
}

void DrawGaugeValueText(int x, int y)
{
    char low[8];
    char high[8];
    // The shown value is split into four low digits and the ten-thousands digit, so 23456 draws
    // "3456" and a larger "2"; a negative shown value draws as 0.
    const int shown = std::max(0, gGaugeShown);
    std::snprintf(low, sizeof low, "%04d", shown % 10000);
    std::snprintf(high, sizeof high, "%1d", shown / 10000 % 10);
    DrawOutlinedText(x + 140, y + 530, 1.0, 0.6, low);
    DrawOutlinedText(x + 124, y + 525, 1.44, 0.864, high);

    // Each string is drawn in a base colour and then twice more in lighter colours, clipped to
    // narrower row bands.
    KitDrawScaledText(x + 140, y + 530, 1.0, 0.6, low, KitPackColor(85, 85, 255), gMenuFont20);
    DrawTextInRows(x + 140, y + 530, 1.0, 0.6, low, KitPackColor(187, 187, 255), y + 531, y + 540);
    DrawTextInRows(x + 140, y + 530, 1.0, 0.6, low, KitPackColor(238, 238, 255), y + 533, y + 538);

    // Below 10000 the leading "0" is drawn dimmed, at alpha 64.
    if (gGaugeShown < 10000) KitSetDrawBlendMode(BlendModeAlpha, 64);
    KitDrawScaledText(x + 124, y + 525, 1.44, 0.864, high, KitPackColor(255, 238, 255), gMenuFont20);
    DrawTextInRows(x + 124, y + 525, 1.44, 0.864, high, KitPackColor(255, 85, 255), y + 528, y + 539);
    DrawTextInRows(x + 124, y + 525, 1.44, 0.864, high, KitPackColor(255, 51, 255), y + 530, y + 537);
    KitSetDrawBlendMode(BlendModeNone, 0);
}

// The skill-2 announcement on the widget: a yellow glow that swells, then two rings that spread as it fades.
void DrawSkill2Announcement(int x, int y)
{
    if (gGaugeEventFlag <= 0) return;
    const int flag = ++gGaugeEventFlag;
    const int cx = x + 146, cy = y + 530;
    const uint32_t yellow = KitPackColor(255, 255, 0);
    // Up to flag 150 the filled glow brightens (alpha 2 * flag, at most 120) and grows from 24 px
    // by 1 px per 10 frames; from 151 it fades at alpha (180 - flag) * 4 while two outline rings
    // spread 2 and 4 px per frame.
    if (flag <= 150) {
        KitSetDrawBlendMode(BlendModeAdd, std::min(2 * flag, 120));
        KitDrawCircle(cx, cy, 24 + flag / 10, yellow, 1);
    } else {
        KitSetDrawBlendMode(BlendModeAdd, std::max(0, (180 - flag) * 4));
        KitDrawCircle(cx, cy, 40, yellow, 1);
        KitDrawCircle(cx, cy, 40 + (flag - 150) * 2, yellow, 0);
        KitDrawCircle(cx, cy, 40 + (flag - 150) * 4, yellow, 0);
        // Setting this flag lets DrawGaugeWidget switch to the third meter image in the high mode.
        gGaugeSkill2Shown = 1;
    }
    KitSetDrawBright(255, 255, 0);
    // Three flash images, 120 degrees apart, turn 0.05 rad per frame.
    for (int k = 0; k < 3; ++k)
        KitDrawRotatedImage(cx, cy, 0.4, flag * 0.05 + k * (kGameTwoPi / 3.0), gGaugeDialFlashImage, 1);
    KitSetDrawBright(255, 255, 255);
    KitSetDrawBlendMode(BlendModeNone, 0);
    if (flag > 180) gGaugeEventFlag = 0;
}

} // namespace

int GaugePickupValue(const GaugePickup& pickup)
{
    if (pickup.kind == 4) return kFlatPickupValue;
    if (pickup.kind > 6) return 0; // no such kind: nothing to pay
    // Pay scales with the stage time left, up to 360: kind 2 with amount 120 at 180 left pays 120
    // * 0.5 * 10 = 600, while the flat kind 4 ignores time.
    const double timeFactor = std::min(1.0, gStageTimeLeft / 360.0);
    return TruncToInt(pickup.amount * timeFactor * kPickupFactors[pickup.kind]);
}

// ---- value -------------------------------------------------------------------------------------------------

void AddGaugePoints(int points) { AddClamped(points); }

void SetGaugeValue(int value)
{
    gGaugeEventFlag = 0;
    gGaugeSkill2Shown = 0;
    // A negative value becomes 10000, and anything above 65535 is held there even in the high
    // mode; the shown value jumps with it, so no easing follows.
    if (value < 0) value = 10000;
    if (value > kGaugeCap) value = kGaugeCap;
    gGaugeValue = gGaugeShown = value;
    gGaugeCharge = 0;
    FreeGaugePickups();
}

void InitGaugeForStage(int level)
{
    if (level < 1) return;
    // Level 3 starts at 30000, level 7 asks for 70000 and is held at 65535, and levels above 7
    // restart at 10000; a level below 1 changes nothing.
    SetGaugeValue(level * 10000);
    if (level > 7) SetGaugeValue(10000);
}

void FreeGaugePickups()
{
    for (GaugePickup& pickup : gGaugePickups) pickup = GaugePickup{};
    gGaugePickupNext = 0;
}

// ---- charge and pickups ------------------------------------------------------------------------------------

void AddGaugeChargeForHit(int hitType, int full, int hold, double angle)
{
    const int base = ChargeOfHitType(hitType);
    // A full type-1 hit adds no charge; instead it releases a kind-5 pickup of amount 20, written
    // into the slot SpawnGaugePickup is about to fill.
    if (hitType == 1 && full) {
        gGaugePickups[gGaugePickupNext].amount = 20;
        SpawnGaugePickup(5, angle);
        return;
    }
    // A partial hit pays three quarters, truncated but at least 1: type 0 gives 6, type 3 gives 1,
    // and an unknown type still gives 1.
    gGaugeCharge += full ? base : std::max(1, TruncToInt(base * 0.75));
    // Holding keeps the charge, capped at 1000, without releasing a pickup.
    if (hold) {
        gGaugeCharge = std::min(gGaugeCharge, 1000);
        return;
    }
    // Past 30 the whole charge is released as one pickup, while type-3 hits only accumulate.
    if (hitType != 3 && gGaugeCharge > 30) {
        const int kind = TakeGaugeChargeAsPickupKind();
        SpawnGaugePickup(kind, angle);
    }
}

int TakeGaugeChargeAsPickupKind()
{
    const int charge = gGaugeCharge;
    // For example, a charge of 175 becomes kind 6, whose factor is 12; charges of 200 and above
    // become kind 3.
    const int kind = charge < 50 ? 0 : charge < 100 ? 1 : charge < 150 ? 2 : charge < 200 ? 6 : 3;
    // The amount goes into the slot that gGaugePickupNext names, which SpawnGaugePickup then
    // fills, so the two calls must run with no other spawn between them.
    gGaugePickups[gGaugePickupNext].amount = charge;
    gGaugeCharge = 0;
    return kind;
}

void SpawnGaugePickup(int kind, double angle)
{
    // before the fighting starts nothing is released: a charge taken meanwhile is lost
    if (gEnemyFireEnabled == 0) return;
    GaugePickup& pickup = gGaugePickups[gGaugePickupNext];
    pickup.anchor = kGaugePickupAnchorFree;
    // The pickup lives 90 frames and starts 40 px from the player along angle.
    pickup.countdown = 90;
    const int8_t k = int8_t(kind);
    // Negative kinds, including values above 127 after the int8 cast, fall back to kind 0.
    pickup.kind = uint8_t(k < 0 ? 0 : k);
    pickup.angle = angle;
    pickup.x = gPlayer.worldX + 40.0 * std::cos(angle);
    pickup.y = gPlayer.worldY + 40.0 * std::sin(angle);
    gGaugePickupNext = uint8_t((gGaugePickupNext + 1) % kGaugePickupCount);
}

void SpawnGaugePickupAtRecord1()
{
    GaugePickup& pickup = gGaugePickups[gGaugePickupNext];
    pickup.anchor = 1;
    // Anchored to record 1, it circles that unit and expires after 40 frames without paying from
    // StepPickup.
    pickup.countdown = 40;
    // left of the map's origin the remainder would be negative and pick a kind past the tables
    int kind = TruncToInt(gPlayer.worldX * 128.0) % 7;
    if (kind < 0) kind += 7;
    // Kind 5, whose factor is 2, is replaced by kind 2.
    pickup.kind = uint8_t(kind == 5 ? 2 : kind);
    pickup.angle = AngleToPoint(gUnits[1].worldX, gUnits[1].worldY, gPlayer.worldX, gPlayer.worldY);
    gGaugePickupNext = uint8_t((gGaugePickupNext + 1) % kGaugePickupCount);
}

void UpdateGaugePickups()
{
    for (GaugePickup& pickup : gGaugePickups) StepPickup(pickup);
}

void DrawGaugePickups(double viewX, double viewY)
{
    for (const GaugePickup& pickup : gGaugePickups) DrawPickup(pickup, viewX, viewY);
}

void CreditGaugePickupsNow()
{
    for (const GaugePickup& pickup : gGaugePickups) {
        // Every anchor pays here, unlike in CreditFlyingGaugePickups, while slots at 1 have
        // already paid.
        if (pickup.countdown > 1) AddClamped(GaugePickupValue(pickup));
    }
    FreeGaugePickups();
}

void CreditFlyingGaugePickups()
{
    // only free pickups pay on their own; those circling a unit or the player never reach the gauge
    for (GaugePickup& pickup : gGaugePickups) {
        if (pickup.anchor != kGaugePickupAnchorFree || pickup.countdown <= 1) continue;
        AddClamped(GaugePickupValue(pickup));
        pickup = GaugePickup{};
    }
}

void ConvertGaugeChargeAtClear(int secondsLeft)
{
    const double timeFactor = std::min(1.0, secondsLeft / 240.0);
    // For example, a charge of 50 with 120 seconds left adds 50 * 20 * 0.5 = 500; at 240 seconds
    // or more the factor stays 1.
    AddClamped(TruncToInt(gGaugeCharge * 20 * timeFactor));
    gGaugeCharge = 0;
    gGaugeChargeShown = 0;
}

// ---- display, high mode, bonus and perks -------------------------------------------------------------------

void UpdateGaugeDisplay()
{
    if (gGaugePerks[kPerkHighMode] != 0) TickGaugeHighMode();
    // The shown value catches up by 1 a frame, plus 10 when more than 60 behind and 100 when more
    // than 600 behind, so shown 1000 under value 2000 becomes 1111 in one frame.
    if (gGaugeShown < gGaugeValue) {
        gGaugeShown += 1;
        if (gGaugeShown < gGaugeValue - 60) gGaugeShown += 10;
        if (gGaugeShown < gGaugeValue - 600) gGaugeShown += 100;
    } else if (gGaugeShown > gGaugeValue) {
        // It falls faster than it rises: 1 a frame, then 40 and 300 more when beyond 60 and 600
        // above.
        gGaugeShown -= 1;
        if (gGaugeShown > gGaugeValue + 60) gGaugeShown -= 40;
        if (gGaugeShown > gGaugeValue + 600) gGaugeShown -= 300;
    }
}

void TickGaugeHighMode()
{
    // The value gains 9 each frame, or 99 while enemy fire is disabled, all through AddClamped so
    // the 99999 cap holds.
    AddClamped(9);
    if (gEnemyFireEnabled == 0) AddClamped(90);
    if (gStage7Clock > 150 && gGaugeValue > 50000) {
        // For example, value 80000 gives a limit of 60, and the darkness climbs 3 per frame until
        // it is held at that limit.
        const int limit = TruncToInt((gGaugeValue - 50000) * 0.002);
        if (gDarknessLevel < 125) gDarknessLevel = uint8_t(gDarknessLevel + 3);
        if (gDarknessLevel > limit) gDarknessLevel = uint8_t(limit);
    }
    if (gGaugeValue >= 30000) {
        // For example, value 60000 gives 0.7; the scale only ever moves down here, and each
        // lowering rearms its 12-frame timer.
        const double f = 1.0 - (gGaugeValue - 30000) * 0.00001;
        if (f <= gCursorGainScale) {
            gCursorGainScale = f;
            gCursorGainScaleTimer = 12;
        }
    }
}

void RecomputeGaugeBonus(int value)
{
    // n counts perks 7 and 13; with neither set, the bonus keeps whatever the caller left, which
    // is 5 after a reset.
    const int n = gGaugePerks[7] + gGaugePerks[13];
    if (n == 0) return;
    const double v = std::clamp(value, 0, 50000);
    // Perk 7 also grows the factor with the value: at 50000, g = (50 + 100) * 0.01 = 1.5, so with
    // both perks b = 2 * 0.001 * 1.5 * 50000 = 150.
    const double g = gGaugePerks[7] != 0 ? (v * 0.001 + 100.0) * 0.01 : 1.0;
    const int b = TruncToInt(n * 0.001 * g * v);
    gStageCounters[7] = uint8_t(b);
    // Character 2 gets b as it is, and the others get 5 more.
    gGaugeBonus = uint8_t(gPlayerCharacter == 2 ? b : b + 5);
}

void ResetGaugePerks(int gaugeValue)
{
    std::fill(std::begin(gGaugePerks), std::end(gGaugePerks), uint8_t(0));
    gStageCounters[7] = 0;
    gGaugeBonus = 5;
    const uint8_t variant = StoryVariant();
    // The high mode replaces the story-variant perks, and a variant above 1 adds none.
    if (InHighMode()) {
        gGaugePerks[kPerkHighMode] = 1;
    } else if (variant <= 1) {
        for (int perk : kPerksOfVariant[variant])
            if (perk >= 0) gGaugePerks[perk] = 1;
    }
    if (gPlayerCharacter <= 2) {
        for (int perk : kPerksOfCharacter[gPlayerCharacter])
            if (perk >= 0) gGaugePerks[perk] = 1;
    }
    if (gPlayerCharacter == 1 && variant == 0 && !InHighMode()) gGaugePerks[22] = 1;
    RecomputeGaugeBonus(gaugeValue);
    // With the default bonus of 5 this gives trunc(21.5) = 21.
    gLifeRegenSetting = uint8_t(TruncToInt(gGaugeBonus * 0.3 + 20.0));
}

void EnterGaugeHighMode()
{
    // The counter must be set before ResetGaugePerks, which reads it through InHighMode to grant
    // perk 20.
    gStageCounters[6] = 1;
    ResetGaugePerks(gGaugeValue);
    ShowSkillAnnouncement(4);
}

void LeaveGaugeHighMode()
{
    gStageCounters[6] = 0;
    std::fill(std::begin(gGaugePerks), std::end(gGaugePerks), uint8_t(0));
    gStageCounters[7] = 0;
    gGaugeBonus = 5;
    // The value drops to the normal cap first, so the perks and bonus are rebuilt from a value
    // that the normal mode allows.
    gGaugeValue = std::min(gGaugeValue, kGaugeCap);
    RecomputeGaugeBonus(gGaugeValue);
    ResetGaugePerks(gGaugeValue);
    // The announcement index is the story variant.
    ShowSkillAnnouncement(StoryVariant());
}

void AnnounceGaugeSkill2()
{
    gGaugeSkill2Shown = 0;
    // The draw pre-increments the counter, so the first frame drawn sees 2.
    gGaugeEventFlag = 1;
    ShowSkillAnnouncement(2);
}

// ---- popups ------------------------------------------------------------------------------------------------

void AddGaugePopup(int x, int y)
{
    // Popups exist only with perk 6, and each clears projectiles around its point for 8 frames.
    if (gGaugePerks[6] == 0) return;
    GaugePopup& popup = gGaugePopups[gGaugePopupNext];
    popup.active = 1;
    popup.countdown = 8;
    popup.x = x;
    popup.y = y;
    gGaugePopupNext = uint8_t((gGaugePopupNext + 1) % kGaugePopupCount);
}

void UpdateGaugePopups()
{
    for (GaugePopup& popup : gGaugePopups) StepPopup(popup);
}

void ResetGaugePopups()
{
    for (GaugePopup& popup : gGaugePopups) popup = GaugePopup{};
    gGaugePopupNext = 0;
}

// ---- HUD ---------------------------------------------------------------------------------------------------

void DrawGaugeWidget(int x, int y)
{
    ClipToScreen();
    const uint8_t variant = StoryVariant();
    // The third meter appears only in the high mode once the skill-2 announcement has reached its
    // fading half; otherwise variant 1 picks the second meter.
    const ImageHandle meter =
        InHighMode() && gGaugeSkill2Shown == 1 ? gGaugeMeterImages[2] : gGaugeMeterImages[variant == 1 ? 1 : 0];
    KitSetDrawBlendMode(BlendModeAlpha, 128);
    KitDrawImage(x + 126, y + 510, meter, 1);
    KitSetDrawBlendMode(BlendModeNone, 0);
    DrawGaugeValueText(x, y);
    KitDrawImage(x + 182, y + 532, gGaugeExpImage, 1);
    DrawSkill2Announcement(x, y);
    DrawGaugeLevelBars();
    // This leaves the play-field clip in place for the drawing that follows.
    ClipToPlayField();
}

void DrawGaugeLevelBars()
{
    const double factor = GaugeScoreFactor(gGaugeValue);
    DrawDigits3(TruncToInt(factor * 100.0), 25, 499);
    // The blue column rises factor * 64 px above row 570.
    KitDrawBox(24, TruncToInt(570 - factor * 64), 28, 570, KitPackColor(0, 68, 204), 1);
    const uint32_t grey = KitPackColor(85, 85, 85);
    for (int tickY : {569, 538, 506}) KitDrawLine(21, tickY, 22, tickY, grey);
    DrawGaugeChargeDial();
    int rest = gGaugeValue;
    // There is one bar per 10000 of value, at most ten, stacked 6 px apart upward; a full bar is
    // 50 px wide (10000 * 0.005).
    for (int k = 0; k < 10 && rest > 0; ++k, rest -= 10000) {
        // The (red, green) pair runs from (0, 64) at k = 0 to (255, 155) at k = 8.
        const int red = std::clamp(-500 + 100 * k, 0, 255);
        const int green = std::min(64 + 40 * k, 255) - std::clamp(-700 + 100 * k, 0, 255);
        const int top = 566 - 6 * k;
        KitDrawBox(34, top, TruncToInt(34 + std::min(rest, 10000) * 0.005), top + 3, KitPackColor(red, green, 0), 1);
    }
}

void DrawGaugeChargeDial()
{
    int trend = 0; // 1 rising, -1 falling
    if (gGaugeChargeShown < gGaugeCharge) {
        gGaugeChargeShown += 1;
        // Each rising frame rearms a 24-frame flash that fades at alpha 12 per frame left.
        gGaugeChargeFlash = 24;
        trend = 1;
    } else if (gGaugeChargeShown > gGaugeCharge) {
        gGaugeChargeShown -= 1;
        // When the shown charge is more than 60 above the charge, it drops 4 per frame.
        if (gGaugeChargeShown > gGaugeCharge + 60) gGaugeChargeShown -= 3;
        trend = -1;
    }
    if (gGaugeChargeFlash > 0) {
        gGaugeChargeFlash -= 1;
        KitSetDrawBlendMode(BlendModeAlpha, gGaugeChargeFlash * 12);
        KitDrawRotatedImageAt(51, 461, 128, 128, 1.0, 0.0, gGaugeDialFlashImage, 1);
    }
    // The glow pulses between alpha 15 and 85, half of 100 ± 70.
    KitSetDrawBlendMode(BlendModeAlpha, TruncToInt(TruncToInt(std::cos(gPulsingCounterPhase) * 70.0 + 100.0) * 0.5));
    KitDrawRotatedImage(51, 461, 1.0, 0.0, gGaugeDialGlowImage, 1);
    KitSetDrawBlendMode(BlendModeNone, 0);

    if (trend > 0) KitSetDrawBright(255, 0, 0);
    if (trend < 0) KitSetDrawBright(110, 110, 255);
    // The digits are red while the charge rises and blue while it falls, and they show 30% of the
    // shown charge, capped at 999.
    DrawDigits3(std::min(TruncToInt(gGaugeChargeShown * 0.3), 999), 52, 459);
    KitSetDrawBright(255, 255, 255);

    int rest = gGaugeChargeShown;
    // Each ring holds 50 charge, so a shown charge of 120 fills the first two rings and 40% of the
    // third.
    for (int k = 0; k < 4 && rest > 0; ++k, rest -= 50) {
        KitSetDrawBlendMode(BlendModeAlpha, 55 + 40 * k);
        KitDrawRadialGauge(50, 460, std::min(rest, 50) / 50.0 * 100.0, gGaugeDialRingImages[k]);
    }
    KitSetDrawBlendMode(BlendModeNone, 0);
}

void LoadGaugeImages()
{
    ReplaceImage(gGaugeMeterImages[0], "RES\\sys\\PLUS_crim2.png");
    ReplaceImage(gGaugeMeterImages[1], "RES\\sys\\PLUS_radius.png");
    ReplaceImage(gGaugeMeterImages[2], "PA090\\PLUS_drumvane.png");
    ReplaceImage(gGaugeExpImage, "RES\\sys\\EXPs.bmp");
    ReplaceStrip(gGaugePickupFrameImages, 3, "RES\\gra\\items\\Basute_wind.png");
    ReplaceStrip(gGaugePickupKindImages, 8, "RES\\gra\\items\\Basute_IN.png");
    LoadGaugeDialImages();
    // Loading the images also leaves the high mode counter at 0.
    gStageCounters[6] = 0;
}

void LoadGaugeDialImages()
{
    static const char* const kRingPaths[4] = {"RES\\sys\\OSENmeter_00.png", "RES\\sys\\OSENmeter_01.png",
                                              "RES\\sys\\OSENmeter_02.png", "RES\\sys\\OSENmeter_03.png"};
    for (int k = 0; k < 4; ++k) ReplaceImage(gGaugeDialRingImages[k], kRingPaths[k]);
    ReplaceImage(gGaugeDialGlowImage, "RES\\sys\\OSENmeter_NAKA.png");
    ReplaceImage(gGaugeDialFlashImage, "RES\\sys\\OSENmeter_NAKAred.png");
}
