// The stage countdown, the scores of enemy missiles avoided and shot down, the score arrays of the run and
// the HUD lines that show them. Scores are kept as a tenth of the shown value.
#include "shell/shell.h"

#include "player/player.h"
#include "services/step_trace.h"
#include "stage/stage.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

int16_t gStageTimeLeft;
int8_t gStageTimerFrames;
uint8_t gStageTimerRunning;
uint32_t gStageTimerColour;
uint32_t gStageTimerSecondColour;
uint8_t gTimeBonusHundreds;
int32_t gScore[10];
int32_t gAvoidCount[10];
int32_t gDestroyCount[10];
double gPulsingCounterPhase;

namespace {

uint8_t WholeHundreds(int seconds)
{
    return uint8_t(std::clamp(TruncToInt(seconds * 0.01), 0, 255));
}

// 1 in survival mode, else the square root of the whole hundreds the timer started with.
double TimeScoreFactor()
{
    return gSurvivalMode ? 1.0 : std::sqrt(double(gTimeBonusHundreds));
}

} // namespace

void StartStageTimer(int seconds)
{
    gStageTimeLeft = int16_t(std::clamp(seconds, -32768, 32767));
    gStageTimerFrames = 0;
    gStageTimerRunning = 0;
    gStageTimerSecondColour = KitPackColor(255, 255, 255);
    gStageTimerColour = KitPackColor(0, 255, 0);
    gTimeBonusHundreds = WholeHundreds(seconds - seconds % 100);
}

void TickStageTimer()
{
    if (!gStageTimerRunning) return;
    if (--gStageTimerFrames >= 0) return;
    gStageTimerFrames = 59;
    const int previous = gStageTimeLeft;
    const int t = previous - 1;
    gStageTimeLeft = int16_t(t);
    gTimeBonusHundreds = WholeHundreds(t);
    if (previous >= 61) return;

    gStageTimerColour = KitPackColor(255, 0, 0);
    KitPlaySound(gSeSelect, SoundPlayTypeBackground, 1);
    if (t == 0 && gStageGoalType == 1) VQ_STEP(ResetAndCheckStageGoal);
    if (t < 0) {
        // The timeout comes one second after the display reaches 0.
        gStageTimeLeft = 0;
        gStageTimerFrames = 0;
        gStageTimerRunning = 0;
        VQ_STEP(StartStageEndOnTimeout);
    }
}

void DrawStageTimer()
{
    KitDrawScaledText(454, 27, 1.0, 0.6, "TIME", gStageTimerColour, gMenuFont20);
    KitDrawScaledFormattedText(500, 27, 1.0, 0.6, gStageTimerColour, gMenuFont20, "%3d", int(gStageTimeLeft));
}

double GaugeScoreFactor(int32_t gaugeValue)
{
    if (gaugeValue < 20000) return 1.0;
    return std::max(0.01, 1.0 - (gaugeValue - 20000) / 80000.0);
}

void AddAvoidedMissileScore(int base)
{
    int a = TruncToInt(TruncToInt(base * TimeScoreFactor()) * 0.5);
    if (a < 1) a = 1;
    gScore[0] += TruncToInt(a * GaugeScoreFactor(gGaugeValue));
    ++gAvoidCount[0];
}

void AddDestroyedMissileScore(int scaled, int base)
{
    int a = scaled ? TruncToInt(base * TimeScoreFactor()) : base;
    gScore[0] += TruncToInt(std::max(1, a) * GaugeScoreFactor(gGaugeValue));
    ++gDestroyCount[0];
}

void ResetScores(int stage, int all)
{
    if (all) {
        for (int i = 1; i < 10; ++i) gScore[i] = gAvoidCount[i] = gDestroyCount[i] = -1;
        gScore[0] = gAvoidCount[0] = gDestroyCount[0] = 0;
        gBonusTickCount = 0;
    }
    if (stage >= 1 && stage <= 9) gScore[stage] = gAvoidCount[stage] = gDestroyCount[stage] = 0;
    gShieldBreakCount = 0;
    gRefillCount = 0;
}

void StoreStageResult(int stageIndex, int noRanking)
{
    if (stageIndex < 0 || stageIndex >= 10) return;
    gScore[stageIndex] = gScore[0];
    gAvoidCount[stageIndex] = gAvoidCount[0];
    gDestroyCount[stageIndex] = gDestroyCount[0];
    if (noRanking || gSceneId == SceneReplay) return;

    if (gSurvivalMode) {
        if (gPlayerCharacter >= 3) return;
        const int c = gPlayerCharacter;
        gSurvivalScore[c] = gScore[0];
        // Both shares divide by a maximum that a broken record could leave at 0.
        // A lost run stores life 0 (shown as shot down), not a negative share.
        gSurvivalPlayerLife[c] = gLifeMax > 0 ? TruncToInt(std::max(gLife, 0) * 100.0 / gLifeMax * 10000) : 0;
        const UnitRecord& target = gUnits[0];
        gSurvivalTargetLife[c] = target.maxHitPoints > 0 ? target.hitPoints * 10000 / target.maxHitPoints : 0;
        WriteCharacterStats();
    } else if (gStoryMode) {
        InsertHighScore(gScore[0], stageIndex, gAvoidCount[0], gDestroyCount[0]);
    }
}

void DrawScore()
{
    const uint32_t white = KitPackColor(255, 255, 255);
    KitDrawScaledFormattedText(570, 36, 1.0, 0.6, white, gMenuFont20, "%010d0", int(gScore[0]));
    KitDrawScaledText(566, 24, 1.0, 0.6, "SCORE", white, gMenuFont20);
}

void DrawMissileCounters()
{
    const uint32_t green = KitPackColor(0, 255, 0);
    KitDrawScaledText(20, 160, 0.8, 0.48, "AVOID", green, gMenuFont20);
    KitDrawScaledFormattedText(20, 172, 0.8, 0.48, green, gMenuFont20, "%8d", int(gAvoidCount[0]));
    KitDrawScaledText(20, 188, 0.8, 0.48, "DESTROY", green, gMenuFont20);
    KitDrawScaledFormattedText(20, 200, 0.8, 0.48, green, gMenuFont20, "%8d", int(gDestroyCount[0]));
}

void DrawPulsingCounter(int x, int y)
{
    const uint32_t white = KitPackColor(255, 255, 255);
    const int shown = gBonusTickCount >= 10000 ? 9999 : int(gBonusTickCount);
    KitDrawScaledFormattedText(x, y, 1.0, 0.6, white, gMenuFont20, "%4d", shown);
    // The pulse is the one thing this draw advances; a paused frame leaves it where it is.
    if (!gPaused) {
        gPulsingCounterPhase += 0.05;
        if (gPulsingCounterPhase > kGamePi) gPulsingCounterPhase = -kGamePi;
    }
    const uint8_t k = uint8_t(TruncToInt(std::cos(gPulsingCounterPhase) * 100.0 + 150.0));
    KitDrawScaledText(x - 20, y - 2, 1.0, 0.6, "\x81\x9c", KitPackColor(k, k, 0), gMenuFont20);
}
