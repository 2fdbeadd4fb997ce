// The hit captions: whenever the player's attacks hit or destroy a unit, a short line in capitals names the
// target and what happened ("WISP  HIT", "TANK  DESTROY", "PARRY!"). Four captions stack at the left of the play
// area, the newest at the bottom; each slides and fades in, stays, then rises and fades out over 140 drawn
// frames. A repeated hit on the newest caption's unit refreshes it instead of stacking another. The same
// postings light the three player-hit indicators (body hit, shield break, shield hit) for 396 drawn frames.
#include "player/player_local.h"

#include "services/services.h"
#include "stage/stage.h"
#include "units/units.h"

#include <cstdio>
#include <cstring>

UnitCaption gUnitCaptions[kUnitCaptionCount] = {{-1, 80, 0, 0}, {-1, 68, 0, 0}, {-1, 56, 0, 0}, {-1, 44, 0, 0}};
char gHitCaption[kUnitCaptionCount][kHitCaptionBytes] = {"UNKNOWN", "UNKNOWN", "UNKNOWN", "UNKNOWN"};
ImageHandle gIndicatorImages[5] = {-1, -1, -1, -1, -1};

namespace {

constexpr uint8_t kCaptionFrames = 140;
constexpr uint8_t kRefreshedFrames = 130;
constexpr uint8_t kPushedOutFrames = 10;
constexpr int32_t kCaptionRowY[kUnitCaptionCount] = {80, 68, 56, 44};
constexpr const char* kUnknownCaption = "UNKNOWN";
// The player-hit indicators stand in a column under the radar, one strip cell each, clear of the shaking gauges.
constexpr int kIndicatorX = 565;
constexpr int kIndicatorY = 180;
constexpr int kIndicatorStep = 9;
constexpr int kIndicatorFadeFrames = 32;

// Captions by draw kind: the first text when the unit was destroyed, the second when it was only hit.
struct CaptionRow {
    uint8_t drawKind;
    const char* destroyed;
    const char* hit;
};
constexpr CaptionRow kCaptionRows[] = {
    {0, "WISP  DESTROY", "WISP  HIT"},
    {3, "WISP  DESTROY", "WISP  HIT"},
    {4, "WISP  DESTROY", "WISP  HIT"},
    {2, "TANK  DESTROY", "TANK  HIT"},
    {31, "TANK  DESTROY", "TANK  HIT"},
    {5, "BAYONET  GUARD", "BAYONET  GUARD"},
    {6, "F_MINE  DESTROY", "F_MINE  HIT"},
    {7, "BROND  DESTROY", "BROND  GUARD"},
    {8, "BROND  DESTROY", "BROND  GUARD"},
    {9, "BROND  DESTROY", "BROND  GUARD"},
    {11, "CHEST  DESTROY", "CHEST  HIT"},
    {12, "RUBBLE  DESTROY", "RUBBLE  HIT"},
    {13, "RUBBLE  DESTROY", "RUBBLE  HIT"},
    {15, "WAND OF MAGIC MISSILE", "WAND OF MAGIC MISSILE"},
    {16, "SCROLL OF ENERGY BOLT", "SCROLL OF ENERGY BOLT"},
    {17, "CONTROL GEM  HIT", "CONTROL GEM  HIT"},
    {19, "PARRY!", "PARRY!"},
    {21, "RADIUS  DESTROY", "RADIUS  HIT"},
    {22, "AKAGANE  SHOOT DOWN", "AKAGANE  HIT"},
    {23, "THE EMPEROR  SHOOT DOWN", "THE EMPEROR  HIT"},
    {25, "YADORIGI  HIT", "YADORIGI  HIT"},
    {27, "SYUROGAYATSURI  SHOOT DOWN", "SYUROGAYATSURI  HIT"},
    {28, "KINOSAKI  SHOOT DOWN", "KINOSAKI  HIT"},
    {30, "BROND OF HUMANBANE  DESTROY", "BROND OF HUMANBANE  HIT"},
    {32, "UNDEAD BROND", "UNDEAD BROND"},
    {33, "METEOR  HIT", "METEOR  HIT"},
    {90, "BLACK DRAGON (SLEEPING)", "BLACK DRAGON (SLEEPING)"},
    {92, "CRIMSON NOTE", "CRIMSON NOTE"},
    {93, "PROTECTOR  DESTROY", "PROTECTOR  HIT"},
    {107, "PROTECTOR  DESTROY", "PROTECTOR  HIT"},
    {94, "SANCION GUARDED", "SANCION GUARDED"},
    {95, "PROX GUARDED", "PROX GUARDED"},
    {96, "VENTISCA GUARDED", "VENTISCA GUARDED"},
    {101, "FRIGATE CORE  DESTROY", "PROTECTOR  HIT"},
    {105, "IRONCRAD  DESTROY", "IRONCRAD  HIT"},
    {106, "IRONCRAD  DESTROY", "IRONCRAD  HIT"},
};

// The fallen sword's caption names it only on its own stage.
const char* BrokenSwordCaption()
{
    return gStageNumber == 7 ? "EXCHALYBS APO DRUMVANE" : "?BROKEN SWORD  HIT";
}

// Parts of a capital ship go by their hull.
const char* ParentCaption(const UnitRecord& unit, bool destroyed)
{
    if (!IsUnitIndex(unit.parentUnit)) return kUnknownCaption;
    const UnitRecord& parent = gUnits[unit.parentUnit];
    if (parent.behaviourType == 70) return destroyed ? "PROTECTOR DESTROY" : "PROTECTOR  HIT";
    switch (parent.drawKind) {
    case 100: return destroyed ? "MAN O'WAR  DESTROY" : "MAN O'WAR  HIT";
    case 101: return destroyed ? "FRIGATE  DESTROY" : "FRIGATE  HIT";
    case 102: return destroyed ? "RAIDER  DESTROY" : "RAIDER  HIT";
    case 105:
    case 106: return destroyed ? "IRONCRAD  DESTROY" : "IRONCRAD  HIT";
    default: return kUnknownCaption;
    }
}

const char* CaptionText(int unitRow, bool destroyed)
{
    if (!IsUnitIndex(unitRow)) return kUnknownCaption;
    const UnitRecord& unit = gUnits[unitRow];
    switch (unit.drawKind) {
    case 14: return BrokenSwordCaption();
    case 24:
        if (gStageNumber == 2) return "?ENCHANTED  HIT";
        if (gStageNumber == 5 || gStageNumber == 7) return destroyed ? "PLUS  SHOOT DOWN" : "PLUS  HIT";
        return BrokenSwordCaption();
    case 26: return gPlayerCharacter == 0 ? "LION  HIT" : "LISETTE  HIT";
    default: break;
    }
    for (const CaptionRow& row : kCaptionRows)
        if (row.drawKind == unit.drawKind) return destroyed ? row.destroyed : row.hit;
    return ParentCaption(unit, destroyed);
}

// The whole buffer is written, so that no tail of a longer earlier text stays behind the new one.
void WriteCaption(int entry, const char* text)
{
    std::memset(gHitCaption[entry], 0, kHitCaptionBytes);
    std::snprintf(gHitCaption[entry], kHitCaptionBytes, "%s", text);
}

void FreeCaption(int entry)
{
    gUnitCaptions[entry].captionUnit = -1;
    gUnitCaptions[entry].captionTimer = 0;
    gUnitCaptions[entry].captionActive = 0;
    WriteCaption(entry, kUnknownCaption);
}

} // namespace

void ResetUnitCaptions()
{
    gSkipNextIndicator = 0;
    ReplaceStrip(gIndicatorImages, 5, "RES\\sys\\indicater.png");
    for (int i = 0; i < kUnitCaptionCount; ++i) {
        FreeCaption(i);
        gUnitCaptions[i].captionY = kCaptionRowY[i];
    }
}

void FormatUnitHitCaption(int unitRow, int destroyed)
{
    WriteCaption(0, CaptionText(unitRow, destroyed != 0));
}

void PostUnitCaption(int kind, int unitRow)
{
    if (gSkipNextIndicator) {
        gSkipNextIndicator = 0;
        return;
    }
    if (kind >= HitIndicatorBodyHit && kind <= HitIndicatorShieldHit) {
        LightHitIndicator(kind);
        return;
    }
    const int destroyed = kind;
    if (!IsUnitIndex(unitRow) || gUnits[unitRow].alive == 0) return;
    if (destroyed == 0) {
        if (gUnitCaptions[1].captionUnit == unitRow || gUnitCaptions[2].captionUnit == unitRow) return;
        if (gUnitCaptions[0].captionUnit == unitRow) {
            if (gUnitCaptions[0].captionTimer < kRefreshedFrames) gUnitCaptions[0].captionTimer = kRefreshedFrames;
            return;
        }
    }
    for (int i = kUnitCaptionCount - 2; i >= 0; --i) {
        if (gUnitCaptions[i].captionActive == 0) continue;
        UnitCaption& older = gUnitCaptions[i + 1];
        older.captionUnit = gUnitCaptions[i].captionUnit;
        older.captionTimer = gUnitCaptions[i].captionTimer;
        older.captionActive = 1;
        std::memcpy(gHitCaption[i + 1], gHitCaption[i], kHitCaptionBytes);
        // Pushed to the last place, it leaves at once.
        if (i + 1 == kUnitCaptionCount - 1 && older.captionTimer > kPushedOutFrames)
            older.captionTimer = kPushedOutFrames;
    }
    FormatUnitHitCaption(unitRow, destroyed);
    gUnitCaptions[0].captionUnit = unitRow;
    gUnitCaptions[0].captionTimer = kCaptionFrames;
    gUnitCaptions[0].captionActive = 1;
}

void DrawHitIndicators()
{
    const bool advance = gPaused == 0;
    // The rows stand where the full map opens; there they would cover it, so they only count down.
    const bool hidden = gFullMapFrames != 0;
    for (int k = 0; k < 3; ++k) {
        int16_t& frames = gHitIndicatorFrames[k];
        if (frames <= 0) continue;
        if (hidden) {
            if (advance) --frames;
            continue;
        }
        const int row = HitIndicatorBodyHit + k;
        // Fading out over its last frames.
        if (frames < kIndicatorFadeFrames) KitSetDrawBlendMode(BlendModeAlpha, frames * 256 / kIndicatorFadeFrames);
        else KitSetDrawBlendMode(BlendModeNone, 0);
        KitDrawImage(kIndicatorX, kIndicatorY + k * kIndicatorStep, gIndicatorImages[row - 1], 1);
        if (advance) --frames;
    }
    KitSetDrawBlendMode(BlendModeNone, 0);
}

void DrawUnitCaptions()
{
    // A paused frame shows the list as it stands; the list ages only on frames that advance the game.
    const bool advance = gPaused == 0;
    const int t0 = gUnitCaptions[0].captionTimer;
    const int slide = t0 >= 131 ? t0 - 130 : 0;
    for (int i = 0; i < kUnitCaptionCount; ++i) {
        UnitCaption& caption = gUnitCaptions[i];
        if (caption.captionActive == 0) continue;
        const int t = caption.captionTimer;
        int y = caption.captionY + slide;
        if (t >= 131) {
            KitSetDrawBlendMode(BlendModeAlpha, 3500 - 25 * t);
        } else if (t >= 10) {
            KitSetDrawBlendMode(BlendModeNone, 0);
        } else {
            KitSetDrawBlendMode(BlendModeAlpha, 25 * t);
            y += t - 10;
        }
        KitDrawScaledText(120, y, 1.0, 0.6, gHitCaption[i], KitPackColor(255, 0, 0), gMenuFont20);
        if (!advance) continue;
        if (caption.captionTimer > 0) --caption.captionTimer;
        if (caption.captionTimer == 0) FreeCaption(i);
    }
    KitSetDrawBlendMode(BlendModeNone, 0);
}
