// The stage-clear tally: the stage's bonuses added to the score, then the frozen playfield blurring behind
// "STAGE CLEAR", four bonus rows appearing one by one and the score counting up; a click skips ahead, then
// leaves for the next stage, the ending or the title.
#include "shell/shell.h"

#include "player/player.h"
#include "stage/stage.h"
#include "story/story.h"

#include <algorithm>
#include <cstdio>

uint8_t gStageEndScene;
int32_t gTallyScoreBefore;
int32_t gTallyShownScore;
int32_t gTallyBonusTextFlag;
double gTallyLifePercent;
int32_t gTallyRowPoints[4];
int32_t gTallyDemoWaitFrames;

namespace {

constexpr int kTallyLoopStart = 400;
constexpr int kTallyLoopEnd = 497;
// A demo's tally leaves after one showing of the prompt with the total: from 400 to its fade-out at 479.
constexpr int kDemoTallyWaitFrames = 80;

uint32_t HeadingColour() { return KitPackColor(255, 182, 122); }
uint32_t LabelColour() { return KitPackColor(255, 122, 122); }
uint32_t White() { return KitPackColor(255, 255, 255); }

const char kRowLabels[4][40] = {
    "\x89\xf1\x94\xf0\x82\xb5\x82\xbd\x83\x7e\x83\x54\x83\x43\x83\x8b\x81\x45\x81\x45\x81\x45", // avoided missiles
    "\x8c\x82\x92\xc4\x82\xb5\x82\xbd\x83\x7e\x83\x54\x83\x43\x83\x8b\x81\x45\x81\x45\x81\x45", // destroyed missiles
    "\x8e\x63\x82\xe8LIFE\x81\x45\x81\x45\x81\x45",                                               // life left
    "\x83\x5e\x83\x43\x83\x80\x83\x7b\x81\x5b\x83\x69\x83\x58\x81\x45\x81\x45\x81\x45",         // time bonus
};
const char kAllClear[] = "\x82\x60\x82\x6b\x82\x6b\x81\x40\x82\x62\x82\x6b\x82\x64\x82\x60\x82\x71\x81\x49";
const char kBonusTextNotice[] = "\x82\xa8\x82\xdc\x82\xaf\x83\x65\x83\x4c\x83\x58\x83\x67\x82\xf0\x90\xb6\x90\xac\x82\xb5\x82\xdc\x82\xb7";
const char kClickToLeave[] = "\x83\x4e\x83\x8a\x83\x62\x83\x4e\x82\xb7\x82\xe9\x82\xc6\x20\x82\xca\x82\xaf\x82\xdc\x82\xb7";

// Life left in percent; no life gauge counts as none left.
double LifePercent() { return gLifeMax > 0 ? gLife * 100.0 / gLifeMax : 0.0; }

// Only a story run keeps the life a stage starts with, as it writes the stage before it to the stream. With
// none kept (a stage played on its own, a stream that could not be written) there is nothing to give back:
// the empty record would take the player's life to 0.
bool StageStartLifeKept(int stage) { return gStoryMode != 0 && gStageLifeSnapshot[stage] > 0; }

int HeadingAlpha(int f)
{
    if (f < 120) return 0;
    if (f <= 160) return TruncToInt(255 - 0.155 * (160 - f) * (160 - f));
    return 255;
}

// The frame each row shows from; its sound plays one frame before.
constexpr int kRowFrames[4] = {161, 197, 233, 269};
constexpr int kRowY[4] = {160, 220, 280, 340};

void LeaveTally()
{
    KitPlaySound(gSeSentak, SoundPlayTypeBackground, 1);
    if (gStoryMode) {
        if (gStageEndScene == SceneInGame && gStageNumber == 7) {
            StartEnding();
        } else if (gStageNumber > 6 || gPlaybackMode != 0) {
            // the demo plays one stage of its own choosing; the next stage would come from the slot last
            // picked in the replay list, which is not the demo's
            ReturnToTitle(gStageEndScene);
        } else {
            StartStageOrReplay(gStageEndScene, gStageNumber + 1);
        }
    } else {
        ReturnToTitle(gStageEndScene);
    }
    FreeScreenCapture();
    if (gPlayfieldCaptureImage > 0) KitDeleteHandle(gPlayfieldCaptureImage);
    gPlayfieldCaptureImage = 0;
    CaptureScreen();
    TileScreenCapture();
}

void DrawTallyRows(int f, int x)
{
    char text[32];
    for (int row = 0; row < 4; ++row) {
        if (f == kRowFrames[row] - 1) KitPlaySound(gSeGetItem, SoundPlayTypeBackground, 1);
        if (f < kRowFrames[row]) continue;
        const int y = kRowY[row];
        DrawGlowText(x, y, kRowLabels[row], LabelColour(), 255);
        switch (row) {
        case 0: std::snprintf(text, sizeof text, "%5d", int(gAvoidCount[0])); break;
        case 1: std::snprintf(text, sizeof text, "%5d", int(gDestroyCount[0])); break;
        case 2: std::snprintf(text, sizeof text, "%4.1f\x81\x93", gTallyLifePercent); break;
        default: std::snprintf(text, sizeof text, "%5d", int(gStageTimeLeft)); break;
        }
        DrawGlowText(x + 270, y, text, LabelColour(), 255);
        std::snprintf(text, sizeof text, "=%5d", int(gTallyRowPoints[row]) * 10);
        KitDrawScaledText(x + 340, y + 28, 1.0, 0.6, text, LabelColour(), gMenuFont20);
    }
}

// The score the tally counts up to by frame f: the score before the clear and the points of every row shown.
int32_t TallyTarget(int f)
{
    int32_t target = 10 * gTallyScoreBefore;
    for (int row = 0; row < 4; ++row)
        if (f >= kRowFrames[row]) target += 10 * gTallyRowPoints[row];
    return target;
}

// Nobody at the screen answers the prompt: once the total has counted up, the demo's tally leaves as a click
// would after the wait.
bool DemoLeavesTally(int f)
{
    if (gPlaybackMode == 0 || f < kTallyLoopStart || gTallyShownScore < TallyTarget(f)) return false;
    return ++gTallyDemoWaitFrames >= kDemoTallyWaitFrames;
}

void CountScoreUp(int32_t target)
{
    const int32_t gap = target - gTallyShownScore;
    if (gap <= 0) return;
    gTallyShownScore += gap > 100000 ? 11110 : gap > 10000 ? 1110 : gap > 1000 ? 110 : 10;
}

} // namespace

void ComputeStageScore()
{
    ConvertGaugeChargeAtClear(gStageTimeLeft);
    // The next story stage starts without the pickups still on their way, and its replay keeps the gauge as
    // it stands when the tally is left: they pay now, or the player would lose them.
    CreditFlyingGaugePickups();
    gTallyScoreBefore = gScore[0];
    gTallyShownScore = 0;
    gTallyDemoWaitFrames = 0;
    gTallyBonusTextFlag = 0;
    const double m = GetDifficultyScoreMultiplier();
    // The tally shows these very figures: stage 2 may take the life back below, after it was credited.
    gTallyLifePercent = LifePercent();
    gTallyRowPoints[0] = TruncToInt(gAvoidCount[0] * 10 * m);
    gTallyRowPoints[1] = TruncToInt(gDestroyCount[0] * 30 * m);
    gTallyRowPoints[2] = TruncToInt(gTallyLifePercent * 10 * m);
    gTallyRowPoints[3] = TruncToInt(gStageTimeLeft * 10 * m);
    gScore[0] += gTallyRowPoints[3] + gTallyRowPoints[1] + gTallyRowPoints[2] + gTallyRowPoints[0];
    if (gStageNumber == 2 && gStageCounters[4] == 0 && StageStartLifeKept(2)) {
        gLife = gStageLifeSnapshot[2];
        gLifeBarWidth = gLifeMax > 0 ? gLife * 140 / gLifeMax : 0;
    }
}

void RunStageClearTally()
{
    gStageFrame += 1;
    if (gStageFrame >= kTallyLoopEnd) gStageFrame = kTallyLoopStart;
    int f = gStageFrame;
    PollInput();
    if (f == 10) PostStageClearDialogue(gStageNumber);
    const int s = SkipMessageSlots();
    UpdateMessageSlots();
    SetBgmFadeVolume(0);

    const int scale = gFadeLevel == 0 ? 255 : TruncToInt((100 - gFadeLevel) * 0.01 * 255);
    KitSetDrawBright(scale, scale, scale);
    DrawScreenCapture();
    if (f > 40) {
        KitSetDrawBlendMode(BlendModeAlpha, f - 40 < 20 ? f - 40 : 20);
        KitSetClipRect(100, 20, 700, 580);
        static const int kBlurX[4] = {102, 98, 101, 99};
        static const int kBlurY[4] = {22, 18, 21, 19};
        for (int bx : kBlurX)
            for (int by : kBlurY) KitDrawImage(bx, by, gPlayfieldCaptureImage, 0);
        KitDrawImage(100, 20, gPlayfieldCaptureImage, 0);
        KitSetDrawBlendMode(BlendModeNone, 0);
    }
    KitSetDrawBright(scale, scale, scale);

    const bool click = gPressMouseLeft == 1 || gPressMouseRight == 1;
    if ((click || DemoLeavesTally(f)) && s != 0) {
        if (f < 160) {
            f = gStageFrame = 160;
            KitPlaySound(gSeSentak, SoundPlayTypeBackground, 1);
        } else if (f < kTallyLoopStart) {
            f = gStageFrame = kTallyLoopStart;
            KitPlaySound(gSeSentak, SoundPlayTypeBackground, 1);
        } else {
            LeaveTally();
            return;
        }
    }

    const int a = HeadingAlpha(f);
    const int x = TruncToInt((255 - a) * (255 - a) * 0.001 + 200);
    DrawGlowText(x + 118, 100, "STAGE CLEAR", HeadingColour(), a);
    DrawTallyRows(f, x);

    CountScoreUp(TallyTarget(f));
    char text[32];
    DrawGlowText(x + 78, 400, "SCORE", HeadingColour(), a);
    std::snprintf(text, sizeof text, "%10d", int(gTallyShownScore));
    DrawGlowText(x + 178, 400, text, HeadingColour(), a);

    DrawMessageSlots();

    if (s != 0 && f >= kTallyLoopStart) {
        if (gStageNumber == 7) {
            if (gStoryMode) DrawGlowText(270, 450, kAllClear, f % 6 > 2 ? White() : LabelColour(), 255);
            if (f == kTallyLoopStart && gTallyBonusTextFlag == 0 && gStageEndScene == SceneInGame &&
                GetDifficultyIndex() >= 1)
                gTallyBonusTextFlag = ExportBonusText();
            if (gTallyBonusTextFlag == 1) {
                KitSetDrawBlendMode(BlendModeAlpha, 40);
                for (int grow = 0; grow < 4; ++grow)
                    KitDrawBox(278 - grow, 499 - grow, 541 + grow, 514 + grow, 0, 1);
                KitSetDrawBlendMode(BlendModeNone, 0);
                KitDrawScaledText(280, 500, 1.0, 0.6, kBonusTextNotice, White(), gMenuFont20);
            }
        }
        // the prompt pulses: full from 400, fading from 429 to 479, then hidden until the loop restarts
        const int promptAlpha = f < 429 ? 255 : std::max(0, std::min(255, 2395 - 5 * f));
        KitSetDrawBlendMode(BlendModeAlpha, promptAlpha);
        KitDrawScaledText(322, 542, 1.0, 0.6, kClickToLeave, 0, gMenuFont20);
        KitDrawScaledText(320, 540, 1.0, 0.6, kClickToLeave, White(), gMenuFont20);
        KitSetDrawBlendMode(BlendModeNone, 0);
    }
    DrawMouseCursor(gMouseX, gMouseY, 100);
}
