// The control hints of the first stage: one line above the play area naming an action with its key cap, a
// small state machine that moves on when the player has done it or the situation changes, and the grab
// prompts a later stage shows through the same block.
#include "player/player_local.h"

#include "services/services.h"
#include "stage/stage.h"
#include "story/story.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>

// Counters and timers of the hint machine, cleared whole when hints start or reset.
ControlHintBlock gControlHints;
// 0 is off, 1..100 the step hints, above 100 the grab prompts.
int32_t gControlHintState;
ImageHandle gHintIconImage = -1;

namespace {

constexpr int kHintStateOff = 0;
constexpr int kHintStateMap = 1;
constexpr int kHintStateMapOpened = 2;
constexpr int kHintStateFindEnemies = 3;
constexpr int kHintStateLockOn = 4;
constexpr int kHintStateRam = 5;
constexpr int kHintStateSword = 6;
constexpr int kHintStateItem = 7;
constexpr int kHintStateShoot = 8;
constexpr int kHintStateRoll = 9;
constexpr int kHintStateLastStep = 100; // 101 and above are the grab prompts

// The fade counts up to 64 frames.
constexpr int kFadeFull = 64;
constexpr int kFadeCounts = 17;     // frames in a hint count once the fade is this far
constexpr int kSuccessFrames = 120; // a success counts only once the hint has been read
// Frames a hint waits before it can give up or move on.
constexpr int kHintPatience = 180;
// A shield hit circle of this radius marks a ram.
constexpr int kRamRadius = 70;
constexpr double kNearRange = 2000.0;

// The hint texts (Shift-JIS); the full-width blanks leave room for the key caps.
constexpr const char kTextFindEnemies[] = "\x82\xc5\x91S\x91\xcc\x83}\x83" "b\x83v\x82\xf0\x8aJ\x82\xab\x81" "A\x93G\x82\xf0\x92T\x82\xb7"; // で全体マップを開き、敵を探す
constexpr const char kTextDash[] = "\x83}\x83" "E\x83X\x82\xcc\x95\xfb\x8c\xfc\x82\xc9\x81@\x81@\x81@\x82\xc5\x8b}\x89\xc1\x91\xac"; // マウスの方向に　　　で急加速
constexpr const char kTextLockOnDone[] = "\x83~\x83T\x83" "C\x83\x8b\x83\x8d\x83" "b\x83N\x83I\x83\x93\x8a\xae\x97\xb9"; // ミサイルロックオン完了
constexpr const char kTextFireUnassisted[] = "\x83G\x83" "C\x83\x80\x83" "A\x83V\x83X\x83g\x82\xf0\x90\xd8\x82\xc1\x82\xc4\x81@\x81@\x81@\x81@\x81@\x82\xc5 \x94\xad\x8e\xcb"; // エイムアシストを切って　　　　　で 発射
constexpr const char kTextRam[] = "(\x92\xb7\x89\x9f\x82\xb5)\x82\xcd\x83V\x81[\x83\x8b\x83h\x82\xc9\x82\xe6\x82\xe9\x91\xcc\x93\x96\x82\xbd\x82\xe8\x8dU\x8c\x82"; // (長押し)はシールドによる体当たり攻撃
constexpr const char kTextNearSword[] = "\x83}\x83" "E\x83X\x82\xaa\x8b\xdf\x82\xa2\x81" "B\x81@\x81@\x81@\x82\xcd\x8c\x95\x8dU\x8c\x82\x82\xc6\x82\xc8\x82\xe9"; // マウスが近い。　　　は剣攻撃となる
constexpr const char kTextFarAssist[] = "\x82\xc5 \x83G\x83" "C\x83\x80\x83" "A\x83V\x83X\x83g\x82\xf0\x82\xb5\x82\xc8\x82\xaa\x82\xe7"; // で エイムアシストをしながら
constexpr const char kTextFarGun[] = "\x82\xc5 \x83K\x83\x93\x8e\xcb\x8c\x82"; // で ガン射撃
constexpr const char kTextItemGrabbed[] = "\x83V\x81[\x83\x8b\x83h\x82\xaa\x82\xc2\x82\xa9\x82\xf1\x82\xbe\x82\xe0\x82\xcc\x82\xcd"; // シールドがつかんだものは
constexpr const char kTextItemUse[] = "\x82\xc5\x8eg\x97p\x82\xb7\x82\xe9"; // で使用する
constexpr const char kTextRoll[] = "\x97\xbc\x89\x9f\x82\xb5\x82\xc5\x83\x8d\x81[\x83\x8b"; // 両押しでロール
constexpr const char kTextRollDodge[] = "\x8b}\x8ap\x93x\x89\xf1\x94\xf0"; // 急角度回避
constexpr const char kTextChest[] = "\x95\xf3\x94\xa0\x82\xcc\x94j\x89\xf3\x82\xcd\x81@\x81@\x81@"; // 宝箱の破壊は
constexpr const char kTextTargetIs[] = "\x82\xaa\x83^\x81[\x83Q\x83" "b\x83g"; // がターゲット
constexpr const char kTextRedDot[] = "\x90\xd4\x82\xa2\x8c\xf5\x93_"; // 赤い光点
constexpr const char kTextBreakGrabbed[] = "\x82\xc5\x81@\x82\xc2\x82\xa9\x82\xf1\x82\xbe\x95\xa8\x82\xf0\x94j\x89\xf3\x82\xb9\x82\xe6"; // で　つかんだ物を破壊せよ
constexpr const char kTextGrabTarget[] = "\x82\xc5\x83^\x81[\x83Q\x83" "b\x83g\x82\xf0\x82\xc2\x82\xa9\x82\xdf\x81I"; // でターゲットをつかめ！

const uint32_t kWhite = 0xFFFFFFu;

// Maps alpha 0..1 to a byte; 0.5 gives 127.
int AlphaByte(double alpha) { return std::clamp(TruncToInt(alpha * 255.0), 0, 255); }

void ClearDialoguePanels()
{
    ResetMessageSlot(0);
    ResetMessageSlot(1);
}

bool ItemHeld() { return gHeldItem.alive != 0; }
bool LockOnHeld() { return gLockOnCount > 0; }

int KeyOf(int action) { return action >= 0 && action < kKeyActionCount ? gActionKeys[action] : 0; }

void DrawBacking(int x1, int y1, int x2, int y2, int alpha)
{
    KitSetDrawBlendMode(BlendModeAlpha, alpha);
    // Four outlines, each inset by one more pixel.
    for (int k = 0; k < 4; ++k) KitDrawBox(x1 + k, y1 + k, x2 - k, y2 - k, 0, 1);
    KitSetDrawBlendMode(BlendModeNone, 0);
}

void DrawShadowedText(const char* text, int x, int y, uint32_t colour, int alpha)
{
    KitSetDrawBlendMode(BlendModeAlpha, alpha);
    // The colour-0 copy one pixel down and right forms the shadow.
    KitDrawScaledText(x + 1, y + 1, 1.0, 0.6, text, 0, gMenuFont20);
    KitDrawScaledText(x, y, 1.0, 0.6, text, colour, gMenuFont20);
    KitSetDrawBlendMode(BlendModeNone, 0);
}

void DrawRingCircles(int x, int y, double alpha)
{
    KitSetDrawBlendMode(BlendModeAlpha, std::clamp(TruncToInt(40.0 * alpha), 0, 255));
    KitDrawCircle(x, y + 12, 25, 0, 0, 2);
    KitDrawCircle(x, y + 12, 24, kWhite, 0, 1);
    KitSetDrawBlendMode(BlendModeNone, 0);
}

// The combat hints: the sword up close, aim assist and the gun with the cursor away from the player.
void DrawAimHint(int y, double alpha)
{
    // The first frame the cursor is far arms a 30-frame delay, counted down in DrawControlHints,
    // and restarts the hint frames so the text slides in again.
    if (gCursorFar && gCursorFarFrames == 0) {
        // the cursor just went far: the near text stays a moment, then the far text slides in
        gControlHints.aimSwitchDelay = 30;
        gControlHints.hintFrames = 0;
    }
    if (!gCursorFar || gControlHints.aimSwitchDelay > 0) {
        DrawHintText(kTextNearSword, 0, kWhite, alpha, 250, y);
        DrawHintIcon(244, y - 10, alpha);
        DrawKeyCap(KeyOf(KeyActionAttackPlayer), 420, alpha, y - 10);
        return;
    }
    DrawHintText(kTextFarAssist, 0, kWhite, alpha, 300, y);
    DrawHintText(kTextFarGun, 0, kWhite, alpha, 350, y + 50);
    DrawHintIcon(254, y - 10, alpha);
    DrawKeyCap(KeyOf(KeyActionAimAssist), 270, alpha, y - 10);
    DrawAttackKeysRing(300, y + 40, alpha);
}

} // namespace

// ---- state --------------------------------------------------------------------------------------------------

void ResetControlHints()
{
    gControlHints = ControlHintBlock{};
    gControlHintState = kHintStateOff;
}

void StartControlHints()
{
    // The stage counter is bumped even when hints are skipped.
    gStageCounters[1] += 1;
    ClearDialoguePanels();
    // Hints run only on the two lowest difficulty indices and never in a replay.
    if (GetDifficultyIndex() > 1 || gSceneId == SceneReplay) return;
    gControlHints = ControlHintBlock{};
    // Fade 1 makes the first update reach 2, the frame on which the dialogue panels are cleared.
    gControlHints.fade = 1;
    gControlHintState = kHintStateMap;
}

void NextHintState()
{
    // Callers that set a state afterwards still rely on the cleared key flag and frame count.
    gControlHintState += 1;
    gControlHints.mapKeyHeld = 0;
    gControlHints.hintFrames = 0;
}

int IsUnitNearPlayer()
{
    // Checks only every fourth stage frame; other frames report no unit.
    if (gStageFrame % 4 != 0) return 0;
    // every record counts, in use or not
    for (const UnitRecord& u : gUnits)
        if (PointDistance(u.worldX, u.worldY, gPlayer.worldX, gPlayer.worldY) < kNearRange) return 1;
    return 0;
}

int IsUnitOnScreen()
{
    for (const UnitRecord& u : gUnits)
        if (u.alive != 0 && u.onScreen == 1) return 1;
    return 0;
}

void PickAfterLockOn()
{
    ControlHintBlock& h = gControlHints;
    // Follow-ups in order: the sword until shown, then the ram, then the roll if not yet shown,
    // and otherwise the hints switch off.
    if (h.swordHints == 0) {
        gControlHintState = kHintStateSword;
    } else if (h.bashHints == 0) {
        gControlHintState = kHintStateRam;
    } else if (h.rollHints != 0) {
        gControlHintState = kHintStateOff;
        h.fade = 0;
    } else {
        gControlHintState = kHintStateRoll;
    }
}

void PickAfterMapHint()
{
    ControlHintBlock& h = gControlHints;
    // Callers advance the state first, so this sees the step after the one that ended: leaving the
    // search (3) arrives as 4 and goes to the lock-on follow-ups.
    if (gControlHintState == kHintStateLockOn) {
        PickAfterLockOn();
        return;
    }
    // The roll comes, at most twice, once lock-on, sword and ram have each been shown; otherwise
    // the search comes back.
    if (h.rollHints <= 1 && h.lockOnHints >= 1 && h.swordHints >= 1 && h.bashHints >= 1) {
        gControlHintState = kHintStateRoll;
        h.rollHints += 1;
    } else {
        gControlHintState = kHintStateFindEnemies;
    }
}

void PickAfterAction(int state)
{
    ControlHintBlock& h = gControlHints;
    // With nothing on screen the combat hints give way to the map path.
    if (!IsUnitOnScreen()) {
        NextHintState();
        PickAfterMapHint();
        return;
    }
    // After a shot any move with fewer than 124 hits qualifies; otherwise a move qualifies while
    // it has fewer hits than shooting.
    const int a = state == kHintStateShoot ? 124 : h.shotHits;
    int next = kHintStateShoot;
    // The sword is tried before the ram, neither repeats the hint just done, each is shown at most
    // twice, and shooting is the default.
    if (h.swordHits < a && state != kHintStateSword && h.swordHints <= 1) {
        h.swordHints += 1;
        next = kHintStateSword;
    } else if (h.bashHits < a && state != kHintStateRam && h.bashHints <= 1) {
        h.bashHints += 1;
        next = kHintStateRam;
    }
    h.hintFrames = 0;
    h.mapKeyHeld = 0;
    gControlHintState = next;
    // After a shot success the lock-on follow-ups decide the state, though the counters above were
    // still raised.
    if (state == kHintStateShoot) PickAfterLockOn();
}

void CountHintSuccess()
{
    ControlHintBlock& h = gControlHints;
    h.successCalls += 1;
    // Successes in the first 120 frames are counted in successCalls only.
    if (h.hintFrames < kSuccessFrames) return;
    const int state = gControlHintState;
    // A ram is told by a shield hit circle of radius 70 and a sword by running attack frames; a
    // shot counts only when neither is happening.
    const bool ram = TruncToInt(gShieldHitCircles[0].radius) == kRamRadius;
    const bool sword = gSwordAttackFrames != 0;
    switch (state) {
    case kHintStateRam:
        if (!ram) return;
        h.bashHits += 1;
        break;
    case kHintStateSword:
        if (!sword) return;
        h.swordHits += 1;
        break;
    case kHintStateShoot:
        if (sword || ram) return;
        h.shotHits += 1;
        break;
    default: return;
    }
    PickAfterAction(state);
}

void UpdateControlHints()
{
    ControlHintBlock& h = gControlHints;
    // Inactive outside the step hints.
    if (gControlHintState < kHintStateMap || gControlHintState > kHintStateLastStep) return;
    h.fade = std::min(h.fade + 1, kFadeFull);
    // The frame count starts only once the fade reaches 17, so a hint must be visible before it
    // counts.
    if (h.fade >= kFadeCounts) h.hintFrames += 1;

    // Grabbing an item interrupts any step after the first, at most twice, and the update goes on
    // with the item step.
    if (ItemHeld() && h.itemHints < 2 && gControlHintState > kHintStateMap && gControlHintState != kHintStateItem) {
        h.itemHints += 1;
        NextHintState();
        gControlHintState = kHintStateItem;
    }
    // A lock-on interrupts every step, at most twice, and ends this update.
    if (LockOnHeld() && h.lockOnHints < 2) {
        h.lockOnHints += 1;
        h.mapKeyHeld = 0;
        h.hintFrames = 0;
        gControlHintState = kHintStateLockOn;
        return;
    }

    const bool mapKeyDown = gPressFullMap != 0;
    const int state = gControlHintState;
    switch (state) {
    case kHintStateMapOpened:
        // Leaves the opened-map step once the map key is up and a unit is near, then handles the
        // key like the first step.
        if (!mapKeyDown && IsUnitNearPlayer()) NextHintState();
        [[fallthrough]];
    case kHintStateMap:
        if (h.fade == 2) ClearDialoguePanels();
        // Each press and each release of the map key restarts the frame count; the first press
        // moves the first step to the opened-map step.
        if (mapKeyDown) {
            if (h.mapKeyHeld == 0) {
                h.mapKeyHeld = 1;
                h.hintFrames = 0;
                if (gControlHintState == kHintStateMap) gControlHintState = kHintStateMapOpened;
            }
        } else if (h.mapKeyHeld != 0) {
            h.mapKeyHeld = 0;
            h.hintFrames = 0;
        }
        return;
    case kHintStateFindEnemies:
        // After 180 frames the search looks, in the first 60 frames of each 180-frame cycle, for a
        // unit on screen and jumps to shooting; each cycle also bumps mapCycles, which swaps the
        // drawn text.
        if (h.hintFrames >= kHintPatience) {
            const int k = h.hintFrames % kHintPatience;
            if (k < 60 && gStageFrame % 4 == 0 && IsUnitOnScreen()) {
                NextHintState();
                gControlHintState = kHintStateShoot;
            }
            if (k == 60) h.mapCycles += 1;
        }
        break;
    case kHintStateLockOn:
        // Leaves after 180 frames, once the lock is released.
        if (h.hintFrames >= kHintPatience && !LockOnHeld()) {
            NextHintState();
            PickAfterAction(state);
        }
        return;
    case kHintStateItem:
        if (!ItemHeld()) {
            NextHintState();
            PickAfterMapHint();
        }
        return;
    case kHintStateRoll:
        // Ends on a roll running after its first 30 frames.
        if (h.hintFrames >= 30 && gPlayerPoseCode != 0) {
            NextHintState();
            PickAfterMapHint();
        }
        return;
    case kHintStateRam:
    case kHintStateSword:
    case kHintStateShoot: break;
    default: return;
    }
    // the combat hints (and the search, after its own step) give up once nothing is left on screen
    if (h.hintFrames >= kHintPatience && !IsUnitOnScreen()) {
        NextHintState();
        PickAfterMapHint();
    }
}

// ---- drawing ------------------------------------------------------------------------------------------------

void DrawKeyCap(int key, int x, double alpha, int y)
{
    // Mouse buttons draw an icon numbered from 1 instead of a cap.
    if (key >= kKeyMouseLeft && key <= kKeyMouseMiddle) {
        DrawMouseButtonIcon(x - 11, y + 4, key - kKeyMouseLeft + 1);
        return;
    }
    const char* name = GetKeyName(key);
    int width = KitGetTextWidth(name, -1, gMenuFont36) + 4;
    // A name wider than 80 pixels gets a half-width box and half-scale text; 120 pixels becomes a
    // 60-pixel cap.
    const bool halved = width > 80;
    if (halved) width /= 2;
    const int x1 = x - width / 2;
    const int x2 = x1 + width;
    const int y1 = y - 2;
    const int y2 = y + 32;
    const uint32_t grey = KitPackColor(170, 170, 170);
    KitSetDrawBlendMode(BlendModeAlpha, AlphaByte(alpha));
    KitDrawBox(x1, y1, x2, y2, 0, 1);
    // the grey rim with its corners cut
    KitDrawLine(x1 + 3, y1, x2 - 3, y1, grey);
    KitDrawLine(x1 + 3, y2, x2 - 3, y2, grey);
    KitDrawLine(x1, y1 + 3, x1, y2 - 3, grey);
    KitDrawLine(x2, y1 + 3, x2, y2 - 3, grey);
    KitDrawLine(x1, y1 + 3, x1 + 3, y1, grey);
    KitDrawLine(x2 - 3, y1, x2, y1 + 3, grey);
    KitDrawLine(x1, y2 - 3, x1 + 3, y2, grey);
    KitDrawLine(x2 - 3, y2, x2, y2 - 3, grey);
    KitDrawScaledText(x1 + 2, y, halved ? 0.5 : 1.0, 0.75, name, kWhite, gMenuFont36);
    KitSetDrawBlendMode(BlendModeNone, 0);
}

void DrawAttackKeysRing(int x, int y, double alpha)
{
    DrawRingCircles(x, y, alpha);
    DrawKeyCap(KeyOf(KeyActionAttackPlayer), x + 20, alpha, y - 14);
    DrawKeyCap(KeyOf(KeyActionAttackShield), x - 20, alpha, y + 14);
}

void DrawGrabKeysRing(int y, double alpha)
{
    DrawRingCircles(404, y, alpha);
    DrawKeyCap(KeyOf(KeyActionShieldBash), 424, alpha, y - 14);
    DrawKeyCap(KeyOf(KeyActionAttackShield), 384, alpha, y + 14);
}

void DrawHintText(const char* text, int boxShift, uint32_t colour, double alpha, int x, int y)
{
    // Only white text gets a backing box, which boxShift stretches to the left.
    if ((colour & 0xFFFFFFu) == kWhite) {
        const int width = KitGetTextWidth(text, -1, gMenuFont20);
        DrawBacking(x - boxShift, y - 14, x + width + 12, y + 24, std::clamp(TruncToInt(40.0 * alpha), 0, 255));
    }
    DrawShadowedText(text, x, y, colour, AlphaByte(alpha));
}

void DrawHintIcon(int x, int y, double alpha)
{
    KitSetDrawBlendMode(BlendModeAdd, AlphaByte(alpha));
    KitDrawImage(x, y, gHintIconImage, 1);
    KitSetDrawBlendMode(BlendModeNone, 0);
}

void DrawTargetDot(int y, double alpha)
{
    const int b = gFullMapBlink;
    // Up to 36 the dot is larger, and below 36 it fades 8 per step (10 gives 175 times alpha);
    // later it sits at 0.6 with full alpha.
    const double scale = b <= 36 ? 0.75 : 0.6;
    const int a = b < 36 ? TruncToInt((255 - 8 * b) * alpha) : AlphaByte(alpha);
    KitSetDrawBlendMode(BlendModeAlpha, std::clamp(a, 0, 255));
    KitDrawRotatedImage(500, y, scale, 0.0, gChipBigImages[1], 1, 0);
    KitSetDrawBlendMode(BlendModeNone, 0);
}

void DrawGrabPrompt()
{
    // Hidden for the first 31 frames of every 150, so the prompt blinks.
    if (gStageFrame % 150 < 31) return;
    // A held HeldItemKindBrond item asks to be broken; otherwise a living arm enemy asks to be
    // grabbed.
    if (gHeldItem.alive != 0 && gHeldItem.behaviourType == HeldItemKindBrond) {
        DrawBacking(250, 286, 600, 324, 40);
        DrawRingCircles(300, 290, 1.0);
        DrawKeyCap(KeyOf(KeyActionShieldBash), 320, 1.0, 304);
        DrawKeyCap(KeyOf(KeyActionAttackShield), 280, 1.0, 276);
        DrawShadowedText(kTextBreakGrabbed, 350, 300, KitPackColor(255, 170, 170), 255);
        return;
    }
    if (!IsArmEnemyAlive()) return;
    DrawBacking(290, 286, 580, 324, 40);
    DrawKeyCap(KeyOf(KeyActionShieldBash), 320, 1.0, 290);
    DrawShadowedText(kTextGrabTarget, 350, 300, kWhite, 255);
}

void DrawControlHints()
{
    ControlHintBlock& h = gControlHints;
    const int state = gControlHintState;
    if (state <= kHintStateOff) return;
    if (state > kHintStateLastStep) {
        DrawGrabPrompt();
        return;
    }
    // The delay DrawAimHint arms counts down only while the cursor stays far; at 0 the frame count
    // restarts so the far text fades in.
    if (h.aimSwitchDelay > 0 && gCursorFar) {
        h.aimSwitchDelay -= 1;
        if (h.aimSwitchDelay == 0) h.hintFrames = 0;
    }

    const int f = gFullMapFrames;
    if (f > 0) {
        // With the map open only the red dot is explained.
        const int g = 192 - 12 * f;
        const double alpha = std::min(0.07 * f, 1.0);
        DrawHintText(kTextTargetIs, 110, kWhite, alpha, 510, 350 - g);
        DrawHintText(kTextRedDot, 0, KitPackColor(255, 51, 0), alpha, 410, 350 - g);
        DrawTargetDot(356 - g, alpha);
        DrawHintIcon(404, 340 - g, alpha);
        return;
    }

    // Each hint slides up and fades in over its first 20 frames: at 0 frames s is 10 and alpha 0,
    // at 6 frames s is 7 and alpha 0.3.
    const int s = std::max((20 - h.hintFrames) / 2, 0);
    const double alpha = 1.0 - std::min(s * 0.1, 1.0);
    const int y = 330 + s;
    const int capY = 320 + s;
    // A held chest overrides whatever step is running.
    if (gHeldItem.alive != 0 && gHeldItem.behaviourType == HeldItemKindChest) {
        DrawHintText(kTextChest, 0, kWhite, alpha, 300, y);
        DrawHintIcon(294, capY, alpha);
        DrawKeyCap(KeyOf(KeyActionAttackShield), 450, alpha, capY);
        return;
    }
    switch (state) {
    case kHintStateMap:
    case kHintStateMapOpened:
        DrawHintText(kTextFindEnemies, 0, kWhite, alpha, 300, y);
        DrawKeyCap(KeyOf(KeyActionFullMap), 270, alpha, capY);
        break;
    case kHintStateFindEnemies:
        // mapCycles alternates the dash text with the map text.
        if (h.mapCycles % 2 == 0) {
            DrawHintText(kTextDash, 0, kWhite, alpha, 280, y);
            DrawHintIcon(264, capY, alpha);
            DrawKeyCap(KeyOf(KeyActionDash), 450, alpha, capY);
        } else {
            DrawHintText(kTextFindEnemies, 0, kWhite, alpha, 300, y);
            DrawHintIcon(254, capY, alpha);
            DrawKeyCap(KeyOf(KeyActionFullMap), 270, alpha, capY);
        }
        break;
    case kHintStateLockOn:
        DrawHintText(kTextLockOnDone, 0, kWhite, alpha, 290, y);
        DrawHintText(kTextFireUnassisted, 0, kWhite, alpha, 220, y + 50);
        DrawHintIcon(284, capY, alpha);
        DrawAttackKeysRing(490, y + 40, alpha);
        break;
    case kHintStateRam:
        DrawHintText(kTextRam, 0, kWhite, alpha, 270, y);
        DrawHintIcon(224, capY, alpha);
        DrawKeyCap(KeyOf(KeyActionShieldBash), 240, alpha, capY);
        break;
    case kHintStateSword:
    case kHintStateShoot: DrawAimHint(y, alpha); break;
    case kHintStateItem:
        DrawHintText(kTextItemGrabbed, 0, kWhite, alpha, 280, y);
        DrawHintText(kTextItemUse, 0, kWhite, alpha, 450, y + 46);
        DrawHintIcon(274, capY, alpha);
        DrawGrabKeysRing(y + 40, alpha);
        break;
    case kHintStateRoll:
        DrawHintText(kTextRoll, 0, kWhite, alpha, 380, y);
        DrawHintText(kTextRollDodge, 0, kWhite, alpha, 390, y + 40);
        DrawKeyCap(KeyOf(KeyActionRollRight), 344, alpha, y + 4);
        DrawKeyCap(KeyOf(KeyActionRollLeft), 296, alpha, y - 14);
        break;
    default: break;
    }
}
