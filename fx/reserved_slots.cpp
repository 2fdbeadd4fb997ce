// The three reserved effect slots, set by name: the big special effect, the heat field and prop trampling in
// slot 79; the skill announcement, the defence bar, forced darkness and the background scroll in slot 80;
// the goal caption and the score-bonus caption in slot 81. Also the score gain with its bonus caption.
#include "fx/fx_local.h"
#include "player/player.h"
#include "services/services.h"
#include "stage/stage.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Set to 180 when a finishing big special passes its end count; nothing here reads or lowers it.
int32_t gBlackoutFrames;

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Returns drawing to no blending at full strength after a faded draw.
void SetBlendOff()
{
    KitSetDrawBlendMode(BlendModeNone, 255);
}

// Clip rectangle x 100 to 700, y 20 to 580, put back after draws that set their own.
void RestorePlayFieldClip()
{
    KitSetClipRect(100, 20, 700, 580);
}

// ---- goal caption ---------------------------------------------------------------------------------------

struct GoalCaptionText {
    const char* stageLine; // formatted with the stage number
    const char* englishLine;
};

// By goal type. Goal type 2 has no caption of its own: it shows the stage line alone.
constexpr GoalCaptionText kGoalCaptions[10] = {
    {"Stage %d  \x96\xda\x95W:\x8f" "d\x97v\x83^\x81[\x83Q\x83" "b\x83g\x82\xcc\x91S\x96\xc5", // 重要ターゲットの全滅
     "Destroy All Red Target on Rader"},
    {"Stage %d  \x96\xda\x95W:\x83h\x83\x89\x83S\x83\x93\x82\xcc\x96\x9a\x82\xf0\x96h\x89q\x82\xb9\x82\xe6", // ドラゴンの繭を防衛せよ
     "Defend a Cocoon of Black Dragon"},
    {"Stage %d", ""},
    {"Stage %d  \x96\xda\x95W:\x93G\x82\xb7\x82\xd7\x82\xc4\x82\xcc\x8c\x82\x92\xc4", "Destroy All Enemies"}, // 敵すべての撃墜
    {"Stage %d  \x96\xda\x95W:\x93\xcb\x93\xfc\x82\xb7\x82\xe9\x9a\x99\x91" "D\x82\xcc\x8c\xec\x89q", // 突入する囮船の護衛
     "Escort Decoy Ships"},
    {"Stage %d  \x96\xda\x95W:\x8d" "c\x92\xe9\x82\xcc\x81u\x8cR\x92" "c\x81v\x82\xcc\x92\xc7\x90\xd5", // 皇帝の「軍団」の追跡
     "Track The Imperial 'Region'"},
    {"Stage %d  \x96\xda\x95W\x82\xc8\x82\xb5", "No Target"}, // 目標なし
    {"Stage %d  \x96\xda\x95W:\x90\x85\x8f\xbb\x82\xcc\x8d\xc4\x90\xdd\x92u", "Set Big Gem on Rouncher"}, // 水晶の再設置
    {"Stage %d  \x96\xda\x95W:\x8c\x95\x90\xb8\x81w\x83v\x83\x89\x83X\x81x\x82\xcc\x8c\x82\x92\xc4", // 剣精『プラス』の撃墜
     "Shoot Down 'PLUS'"},
    {"Stage %d  \x96\xda\x95W:\xe8\xa6\x90\xce\x82\xcc\x94j\x89\xf3", "Destroy Meteor"}, // 隕石の破壊
};

void DrawGoalCaption(const EffectSlot& e)
{
    // timer counts up from 0, so elapsed starts at -30. The alpha clamps to 0 and the caption
    // stays hidden for the first 30 frames.
    const int elapsed = e.timer - 30;
    int dx = 0;
    if (elapsed < 40) {
        // Slide in over 40 frames: the sine reaches a quarter turn at elapsed 40, taking dx from
        // -40 to 0 while alpha climbs 6.25 a frame.
        dx = TruncToInt(std::sin(elapsed * 0.039269908169872414) * 40.0 - 40.0);
        KitSetDrawBlendMode(BlendModeAlpha, std::max(0, TruncToInt(elapsed * 6.25)));
    } else if (elapsed > 290) {
        // Slide out: from elapsed 290 to 310, dx grows to 20 and alpha falls 12.5 a frame to 0 at
        // elapsed 310 (timer 340). The slot lives to 360, drawn fully faded.
        dx = TruncToInt(20.0 - std::cos((elapsed - 290) * 0.07853981633974483) * 20.0);
        KitSetDrawBlendMode(BlendModeAlpha, std::max(0, TruncToInt((310 - elapsed) * 12.5)));
    }
    // Goal types past the table show the stage line alone, like goal type 2.
    const GoalCaptionText& text = kGoalCaptions[e.alphaParam >= 0 && e.alphaParam < 10 ? e.alphaParam : 2];
    // The lines are fixed texts; they are formatted here and drawn as plain text so that no caption can act
    // as a format of its own.
    char line[64];
    std::snprintf(line, sizeof line, text.stageLine, int(gStageNumber));
    // Each line is drawn twice, a black copy one pixel down and right, then the colour on top. The
    // English line slides the other way because it subtracts dx.
    KitDrawScaledText(dx + 341, 377, 0.6, 0.5, line, KitPackColor(0, 0, 0));
    KitDrawScaledText(dx + 340, 376, 0.6, 0.5, line, KitPackColor(215, 255, 215));
    KitDrawScaledText(351 - dx, 397, 0.54, 0.45, text.englishLine, KitPackColor(0, 0, 0));
    KitDrawScaledText(350 - dx, 396, 0.54, 0.45, text.englishLine, KitPackColor(255, 115, 115));
    // Blend goes back off even on the middle frames, which never set it.
    SetBlendOff();
}

// ---- score bonus ------------------------------------------------------------------------------------------

void UpdateScoreBonus(EffectSlot& e)
{
    // Counted in 64 bits: a bonus near the top of the range must not wrap the count past it.
    const int64_t shown = int64_t(e.paramB) + 63103 + gStageFrame % 100;
    // Counts toward paramA by 63103 plus 0 to 99 per update and stops there, so a 200000 bonus
    // reaches its total on the fourth update.
    e.paramB = int32_t(std::min<int64_t>(shown, e.paramA));
    ++e.timer;
    // Clears the caption slot by name, the only slot AddScore puts a score bonus in. The bonus
    // lives 300 updates.
    if (e.timer > 300) ClearEffectSlot(kEffectSlotCaption);
}

void DrawScoreBonus(const EffectSlot& e)
{
    char text[64];
    std::snprintf(text, sizeof text, "SCORE BONUS %d", int(e.paramB));
    // From update 290 the text sinks half a pixel a frame.
    const int y = e.timer <= 290 ? 200 : TruncToInt((e.timer - 290) * 0.5 + 200.0);
    uint32_t colour = KitPackColor(255, 170, 170);
    // Once the count has reached the total, it flashes white two frames in four.
    if (e.paramB == e.paramA && gStageFrame % 4 >= 2) colour = KitPackColor(255, 255, 255);
    // Glow strength holds 255 through update 290, then falls 20 per update, from 235 at 291 to 55
    // at 300.
    const int strength = e.timer < 291 ? 255 : 6055 - 20 * e.timer;
    DrawGlowText(260, y, text, colour, strength);
    RestorePlayFieldClip();
}

// ---- skill announcement --------------------------------------------------------------------------------

constexpr int kAnnouncementSets = 5;
// One row per text set; a nullptr line is skipped.
constexpr const char* kAnnouncementLines[kAnnouncementSets][4] = {
    {"INVOKE BLASS DRAGON", "READY DRAGOON Pz.LAY", "READY REMOTE-EXPLODE FLARE", nullptr},
    {"INVOKE DIVINE ASPECT", "READY RADIUS", "BUFF STR+ AGI+ INT+", nullptr},
    {"INVOCATION HACKED", "DEBUFF AGI- AGI-", "READY FALSE BLADE", nullptr},
    {"OPTIC NERVE HACKED", nullptr, nullptr, nullptr},
    {"INVOCATION HACKED", "OPTIC NERVE HACKED", "DEBUFF AGI- AGI-", "READY FALSE BLADE"},
};
struct AnnouncementPlace {
    int start, x, y;
};
// Per line: the timer it starts at, then its x and y. Each later line starts 10 frames later, 20
// lower and 20 further left.
constexpr AnnouncementPlace kAnnouncementPlaces[4] = {{100, 240, 200}, {110, 220, 220}, {120, 200, 240}, {130, 180, 260}};

// Each line rises into place over 12 frames and sinks out below its clip line after 240.
void DrawAnnouncementLine(int x, int y, const char* text, int elapsed)
{
    if (elapsed > 340) return;
    // The clip ends 11 pixels below y, so text pushed down by d is cut off there. At elapsed 0 it
    // sits 12 pixels low and rises a pixel a frame; after 240 it sinks a pixel a frame.
    KitSetClipRect(0, 0, 800, y + 11);
    const int d = elapsed < 12 ? 12 - elapsed : (elapsed > 240 ? elapsed - 240 : 0);
    KitDrawScaledText(x - 50, y + d, 1.0, 0.6, text, KitPackColor(0, 255, 0), gMenuFont20);
    RestorePlayFieldClip();
}

void DrawSkillAnnouncement(const EffectSlot& e)
{
    // Drawn on even timers only, so the text flickers.
    if (e.timer % 2 != 0) return;
    // The text set comes from the melee choice or the message script; an unknown one shows nothing.
    if (e.frame < 0 || e.frame >= kAnnouncementSets) return;
    for (int line = 0; line < 4; ++line) {
        const char* text = kAnnouncementLines[e.frame][line];
        const AnnouncementPlace& p = kAnnouncementPlaces[line];
        // ShowSkillAnnouncement starts the timer at 90, so the lines appear 10, 20, 30 and 40
        // frames later. Code 1 of TriggerBannerByCode starts it at 0, so the first line waits 100
        // frames.
        if (text && e.timer >= p.start) DrawAnnouncementLine(p.x, p.y, text, e.timer - p.start);
    }
}

// ---- defence bar ----------------------------------------------------------------------------------------

int ClampColour(double value)
{
    return std::clamp(TruncToInt(value), 0, 255);
}

// Bar for unit 0's hit points, centred at x 400 and up to 300 wide, with a fading label.
void DrawDefenceBar(EffectSlot& e)
{
    const UnitRecord& target = gUnits[0];
    // A record not yet set up (or freed) has no maximum: show an empty bar rather than divide by zero.
    double f = target.maxHitPoints > 0 ? double(target.hitPoints) / target.maxHitPoints : 0.0;
    if (f < 0.0) f = 0.0;
    // Colour by fraction f: full health gives (0, 153, 255), f = 0.3 gives (137, 255, 0), and f =
    // 0 gives (252, 255, 0).
    uint32_t colour = KitPackColor(ClampColour((0.66 - f) * 382.5), ClampColour((1.0 - std::fabs(f - 0.3)) * 510.0),
                                   ClampColour(f * 765.0 - 255.0));
    // The label's fade counts in this draw; a paused frame draws it as it stands and changes nothing.
    int32_t timer = e.timer;
    // While unit 0 flashes from a hit, the bar blinks black and red every three frames and the
    // label is drawn at the full 120.
    if (target.hitFlash > 0) {
        colour = gStageFrame % 6 < 3 ? KitPackColor(0, 0, 0) : KitPackColor(255, 0, 0);
        timer = 120;
    }
    KitDrawBox(248, 518, 552, 532, colour, 0);
    // The filled bar grows out from x 400 by 150 times f each way, inside the outline drawn just
    // before.
    KitDrawBox(TruncToInt(400.0 - 150.0 * f), 520, TruncToInt(400.0 + 150.0 * f), 530, colour, 1);

    if (timer <= 0) {
        // During the first 600 stage frames an expired label is rearmed to 120, so it fades in
        // cycles. After that it stays gone until a hit rearms it.
        if (gStageFrame < 600 && !gPaused) e.timer = 120;
        return;
    }
    --timer;
    if (!gPaused) e.timer = timer;
    KitSetDrawBlendMode(BlendModeAlpha, 4 * timer);
    KitDrawScaledText(330, 500, 1.0, 0.6, "DEFENCE TARGET", colour, gMenuFont20);
    SetBlendOff();
}

// ---- big special effect ---------------------------------------------------------------------------------

void UpdateBigSpecial(EffectSlot& e)
{
    // frame holds a spin drawn at frame times 0.001. Each update it moves 5 percent of the way
    // toward 2000 times the target angle: e.angle while resting, kTwoPi once finishing. From 6283
    // with a rest angle of 1, it becomes 6068.
    const int f = e.frame;
    const double spin = f * 0.0005;
    ++e.timer;
    if (e.alphaParam != 0) {
        e.frame = TruncToInt((kTwoPi - spin) * 100.0 + f);
        // Finishing: the sphere grows 0.15 an update to 16, and the timer runs at double rate.
        e.scale = std::min(16.0, e.scale + 0.15);
        ++e.paramA;
        ++e.timer;
        // paramA starts at 200 and rests down to 75. If it is still above 120 when finishing
        // starts, the effect ends on the next update; from 75 it takes 46 updates.
        if (e.paramA > 120) {
            ClearEffectSlot(kEffectSlotBigSpecial);
            gBlackoutFrames = 180;
            if (gStageNumber == 6) InitScrollingStageBackground();
        }
        return;
    }
    e.frame = TruncToInt((e.angle - spin) * 100.0 + f);
    // Resting: scale shrinks 0.05 an update to 0 over 20 updates, after which paramA steps down to
    // 75.
    e.scale -= 0.05;
    if (e.scale < 0.0) e.scale = 0.0;
    if (e.scale == 0.0 && e.paramA > 75) --e.paramA;
}

void DrawBigSpecial(const EffectSlot& e, double originX, double originY)
{
    const int sx = TruncToInt(e.worldX - originX);
    const int sy = TruncToInt(e.worldY - originY);
    // The sphere is never drawn below a scale of 0.7.
    DrawGreenSphereModel(sx, sy, 1.0, e.angle, e.frame * 0.001, std::max(0.35, e.scale) * 2.0);
    // The magic circle shows below the sphere once scale drops under 0.6, about eight or nine
    // resting updates in.
    if (e.scale < 0.6) DrawMagicCircleModelAt(1, sx, 1.0, sy + 48, e.timer * 0.03, std::max(1.0, e.scale * 3.0));
    DrawGreenSphereSet(sx, sy, e.timer * 0.04, e.timer * 0.01, e.paramA * 0.01);
}

// ---- heat field -----------------------------------------------------------------------------------------

double HeatFieldStrength(const EffectSlot& e)
{
    double c = 1.0;
    // Frame 0 fades with the player's distance from the stage's unit: 500 away gives 0.75, and
    // 2000 or more, or no unit, gives 0. Other frames, such as StartFieldEffectType42's 1, stay at
    // 1.0.
    if (e.frame == 0) {
        // The stage keeps the unit the field gathers around in its counter 4.
        const UnitRecord* unit = UnitAt(gStageCounters[4]);
        const double d = unit ? PointDistance(gPlayer.worldX, gPlayer.worldY, unit->worldX, unit->worldY) : 2000.0;
        c = std::clamp(TruncToInt(2000.0 - d), 0, 2000) * 0.0005;
    }
    // Over the first 100 updates the strength ramps up; timer 50 halves it.
    if (e.timer < 100) c *= e.timer * 0.01;
    return c;
}

void DrawHeatField(const EffectSlot& e, double originX, double originY)
{
    const double c = HeatFieldStrength(e);
    // The band follows the player's screen y at half rate, sitting at 780 when the player is at
    // 300.
    const int y = 780 + TruncToInt(-(gPlayer.screenY - 300) * 0.5);
    // Each column added at its own strength; the kit lays the 600 columns down in one pass.
    int strengths[600];
    // Takes 600 numbers from the kit generator on every drawn frame, which shifts every later draw
    // from it.
    for (int i = 0; i < 600; ++i) strengths[i] = TruncToInt((KitGetRandom(16) + 120) * c);
    // The blend strength is the last column's.
    KitSetDrawBlendMode(BlendModeAdd, strengths[599]);
    // Without the image no columns are drawn, but the particles still are.
    if (gHeatFieldImage >= 0) KitDrawImageColumns(100, y - 512, gHeatFieldImage, 1, strengths, 600);
    SetBlendOff();
    DrawDriftParticles(originX, originY, c);
}

} // namespace

// ---- by name --------------------------------------------------------------------------------------------

void TriggerBannerByCode(uint32_t code)
{
    EffectSlot& big = gEffectSlots[kEffectSlotBigSpecial];
    EffectSlot& banner = gEffectSlots[kEffectSlotBanner];
    // Codes 1, 5, 6 and 8 are handled; any other does nothing. Code 5 sets two slots at once. Code
    // 8 sets only the type, so the bar's label timer keeps whatever the slot held.
    switch (code) {
    case 1:
        ClearEffectSlot(kEffectSlotBanner);
        banner.effectType = EffectTypeSkillAnnouncement;
        banner.frame = GetSelectedMeleeChoice();
        banner.timer = 0;
        break;
    case 5:
        big.effectType = EffectTypeTrampleProps;
        big.timer = 0;
        banner.effectType = EffectTypeForcedDark;
        banner.timer = 0;
        break;
    case 6:
        big.effectType = EffectTypeTrampleProps;
        big.timer = 0;
        break;
    case 8:
        banner.effectType = EffectTypeDefenceBar;
        break;
    default:
        break;
    }
}

void ShowSkillAnnouncement(uint32_t textSet)
{
    ClearEffectSlot(kEffectSlotBanner);
    EffectSlot& e = gEffectSlots[kEffectSlotBanner];
    e.effectType = EffectTypeSkillAnnouncement;
    // Held to the int range; a set past the table then shows nothing.
    e.frame = int32_t(std::min<uint32_t>(textSet, 0x7FFFFFFF));
    e.timer = 90;
}

void ShowStageGoalCaption()
{
    EffectSlot& e = gEffectSlots[kEffectSlotCaption];
    e.effectType = EffectTypeGoalCaption;
    e.timer = 0;
    // The stage's goal type picks the caption; one outside the table shows the stage line alone.
    e.alphaParam = gStageGoalType;
}

int32_t AddScore(int32_t points)
{
    int32_t added;
    // A bonus of 1000 or more starts the count-up caption but adds only a tenth to the score: 5000
    // adds 500.
    if (points >= 1000) {
        EffectSlot& e = gEffectSlots[kEffectSlotCaption];
        e.effectType = EffectTypeScoreBonus;
        e.timer = 0;
        e.paramA = points;
        e.paramB = 0;
        added = TruncToInt(points * 0.1);
    } else if (gGaugeValue >= 20000) {
        // At a gauge of 20000 and up, points are scaled down: 60000 halves them, and from 99200
        // the factor stays at its 0.01 floor.
        const double factor = std::max(0.01, 1.0 - (gGaugeValue - 20000) / 80000.0);
        added = TruncToInt(points * factor);
    } else {
        added = points;
    }
    // Returns what was added, not what was asked.
    gScore[0] += added;
    return added;
}

void StartBigEffectType40(double x, double y, double restAngle)
{
    ClearEffectSlot(kEffectSlotBigSpecial);
    EffectSlot& e = gEffectSlots[kEffectSlotBigSpecial];
    e.effectType = EffectTypeBigSpecial;
    e.worldX = x;
    e.worldY = y;
    e.angle = restAngle;
    // 6283 starts the spin; paramA 200 is the count the rest and finish phases run from.
    e.frame = 6283;
    e.alphaParam = 0;
    e.scale = 1.0;
    e.paramA = 200;
}

void FinishBigEffect()
{
    EffectSlot& e = gEffectSlots[kEffectSlotBigSpecial];
    // Flags whatever live effect holds slot 79; only the big special's update reads the flag.
    if (e.effectType != EffectTypeFree) e.alphaParam = 1;
}

void EndBigEffect()
{
    // Clears slot 79 whatever it holds, with no blackout, but resets stage 6's background as the
    // finish does.
    if (gEffectSlots[kEffectSlotBigSpecial].effectType == EffectTypeFree) return;
    ClearEffectSlot(kEffectSlotBigSpecial);
    if (gStageNumber == 6) InitScrollingStageBackground();
}

void StartFieldEffectType42()
{
    EffectSlot& e = gEffectSlots[kEffectSlotBigSpecial];
    e.effectType = EffectTypeHeatField;
    // The slot is not cleared first. Timer 1 starts the strength ramp, and frame 1 gives full
    // strength.
    e.timer = 1;
    e.frame = 1;
}

// ---- steps and draws --------------------------------------------------------------------------------------

void UpdateReservedEffect(int slot)
{
    EffectSlot& e = gEffectSlots[slot];
    switch (e.effectType) {
    case EffectTypeGoalCaption:
        ++e.timer;
        if (e.timer > 360) ClearEffectSlot(slot);
        break;
    case EffectTypeBigSpecial: UpdateBigSpecial(e); break;
    case EffectTypeScoreBonus: UpdateScoreBonus(e); break;
    case EffectTypeHeatField:
        ++e.timer;
        RunDriftSchedule(e.timer);
        UpdateDriftParticles();
        break;
    case EffectTypeForcedDark:
        ++e.timer;
        // Forces darkness on each update for 380 updates; nothing here sets it back.
        gForceDarkness = 1;
        if (e.timer > 380) ClearEffectSlot(slot);
        break;
    case EffectTypeTrampleProps:
        // Props under the player are damaged on odd ticks while flight speed is above 4.
        if ((gSixFrameTick & 1) && gFlightSpeed > 4.0) DamagePropsAt(0, 1, gPlayer.worldX, gPlayer.worldY);
        break;
    // No countdown: it scrolls until the slot is cleared.
    case EffectTypeVerticalScroll: ScrollBackgroundDown(); break;
    case EffectTypeSkillAnnouncement:
        ++e.timer;
        // Ends past 800, so a start at 90 gives 710 updates.
        if (e.timer > 800) ClearEffectSlot(slot);
        break;
    default: break;
    }
}

void DrawReservedEffect(int slot, double originX, double originY)
{
    EffectSlot& e = gEffectSlots[slot];
    // Forced darkness, trampling and scrolling have no draw.
    switch (e.effectType) {
    case EffectTypeGoalCaption: DrawGoalCaption(e); break;
    case EffectTypeBigSpecial: DrawBigSpecial(e, originX, originY); break;
    case EffectTypeScoreBonus: DrawScoreBonus(e); break;
    case EffectTypeHeatField: DrawHeatField(e, originX, originY); break;
    case EffectTypeSkillAnnouncement: DrawSkillAnnouncement(e); break;
    case EffectTypeDefenceBar: DrawDefenceBar(e); break;
    default: break;
    }
}
