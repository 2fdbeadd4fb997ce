// Kit set-up after the launcher, the frame loop with its pacing, frame skip, FPS meter and screenshots, the
// bonus-text export and the exit sequence.
#include "archive/archive.h"
#include "player/player.h"
#include "shell/shell_local.h"
#include "stage/stage.h"
#include "story/story.h"

#include <cstdio>
#include <cstring>

uint8_t gSceneId;
uint8_t gPaused;
int32_t gLauncherChoice;
int8_t gVersion100 = 104;
const char gVersionSuffix[] = "c";

int32_t gFramePeriodMs = 17;
int32_t gSleepTargetMs = 16;
int32_t gSlowdownRequest;
uint8_t gFlipOneInSix;
int32_t gFrameCounter;
int32_t gStageFrame;

int32_t gFpsFrameTimes[60];
int32_t gFpsPreviousSampleMs;
int32_t gFpsAverageMs;

uint8_t gFrameSkipLevel = 1;
int8_t gFrameSkipPattern[3] = {-1, 0, 0};
int8_t gFrameSkipLastIndex = 2;
int8_t gFrameSkipPhase;

int16_t gMouseX;
int16_t gMouseY;

namespace {

constexpr int kNominalFrameMs = 17; // also the frame-skip threshold, whatever the pacing period
constexpr int kNominalSleepMs = 16;
constexpr int32_t kLongestSlowdownMs = 60000; // keeps N + 16 in range

// Where a player who owns the original data puts the archive key string (its first line).
constexpr const char* kArchiveKeySettingFile = "archive_key.txt";
// The bonus text, copied out of the archive beside the game.
constexpr const char* kBonusTextFile = "\x82\xa8\x82\xdc\x82\xaf.txt";
constexpr const char* kBonusTextAsset = "UDT\\\x82\xa8\x82\xdc\x82\xaf.txt";
constexpr int64_t kBonusTextLimit = 16 << 20;

} // namespace

void ReadArchiveKeySetting(char* out, size_t outSize)
{
    std::snprintf(out, outSize, "%s", kDefaultArchiveKeyString);
    std::vector<uint8_t> bytes;
    if (ReadGameFile(kArchiveKeySettingFile, bytes) != 0) return;
    size_t n = 0;
    while (n < bytes.size() && n + 1 < outSize && bytes[n] != '\n' && bytes[n] != '\r' && bytes[n] != 0) ++n;
    if (n == 0) return;
    std::memcpy(out, bytes.data(), n);
    out[n] = 0;
}

namespace {

void ClampMouseToPlayfield()
{
    int x = 0, y = 0;
    KitGetMousePos(&x, &y);
    gMouseX = int16_t(x);
    gMouseY = int16_t(y);
    if (gMouseX < 10) gMouseX = 10;
    if (gMouseX > 790) gMouseX = 790;
    if (gMouseY < 10) gMouseY = 10;
    if (gMouseY > 590) gMouseY = 590;
}

void RunSceneFrame()
{
    switch (gSceneId) {
    case SceneInGame: RunInGameFrame(); break;
    case SceneStageClear: RunStageClearTally(); break;
    case SceneEnding: RunEndingScene(); break;
    case SceneEvent: RunEventScene(); break;
    case SceneReplay: RunReplayFrame(); break;
    default:
        if (gSceneId >= SceneTitle) RunFrontEndFrame();
        break; // any other scene runs nothing; the pass still draws, flips and paces
    }
}

void AdvanceFrameSkipPhase()
{
    ++gFrameSkipPhase;
    if (gFrameSkipPhase > gFrameSkipLastIndex) gFrameSkipPhase = 0;
}

void ApplySlowdownRequest()
{
    if (gSlowdownRequest == 0) return;
    if (gSlowdownRequest == 1) {
        gSlowdownRequest = 0;
        gFramePeriodMs = kNominalFrameMs;
        gSleepTargetMs = kNominalSleepMs;
    } else if (gSlowdownRequest > 1) {
        int32_t n = gSlowdownRequest < kLongestSlowdownMs ? gSlowdownRequest : kLongestSlowdownMs;
        gFramePeriodMs = n + 16;
        gSleepTargetMs = n + 15;
        gSlowdownRequest = 1;
    }
}

} // namespace

int32_t ElapsedMillis(int32_t earlier, int32_t later)
{
    return int32_t((uint32_t(later) - uint32_t(earlier)) & 0x7FFFFFFFu);
}

void RestoreNormalFramePace()
{
    gFlipOneInSix = 0;
    gFramePeriodMs = kNominalFrameMs;
    gSleepTargetMs = kNominalSleepMs;
}

int SetUpGameKit()
{
    char title[64];
    std::snprintf(title, sizeof title, "velquorine ver%.2f%s", gVersion100 * 0.01, gVersionSuffix);
    KitSetWindowTitle(title);
    if (gSceneId == LauncherWindow800) {
        ChangeWindowMode(1);
        KitSetWindowScale(1.0, -1.0);
    } else if (gSceneId == LauncherWindow1024) {
        ChangeWindowMode(1);
        KitSetWindowScale(1.28, -1.0);
    } else {
        ChangeWindowMode(0);
    }
    KitSetScreenMode(kKitScreenWidth, kKitScreenHeight, 32, 60);
    KitSetThreadSafeGraphics(1);
    KitSetLogFile(0);
    // The archive is set up before the window opens, so that the title's pictures and sound effects can be
    // read while the window system answers.
    char key[64];
    ReadArchiveKeySetting(key, sizeof key);
    EnableArchiveLookup(1);
    SetArchiveExtension(kGameArchiveExtension);
    SetArchiveKeyString(key);
    PreloadTitleImages();
    PreloadSoundEffects();
    if (KitStartup() == -1) {
        KitEndImagePreload();
        KitEndSoundPreload();
        ChangeWindowMode(1);
        // "The game could not be initialised."
        KitMessageBox("\x83Q\x81[\x83\x80\x82\xcc\x8f\x89\x8a\xfa\x89\xbb\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5"
                      "\x82\xbd\x81" "B",
                      "initialize failed");
        return -1;
    }
    KitSetUseXAudio(0);
    KitSetFilterMode(1);
    KitSetUseDirectInput(0);
    KitSetDefaultFontSize(24);
    KitSetDefaultFontType(3);
    KitSetClipRect(0, 0, kKitScreenWidth, kKitScreenHeight);
    LoadScoreFile();
    KitSetDrawTarget(kKitBackBuffer);
    InitFrontEnd();
    return 0;
}

uint8_t DecideFrameSkip(int32_t frameStartMs)
{
    if (gFrameSkipPhase < 0 || gFrameSkipPhase > 2) gFrameSkipPhase = 0;
    int8_t entry = gFrameSkipPattern[gFrameSkipPhase];
    if (gFrameSkipLevel != 0 && entry != 0 && ElapsedMillis(frameStartMs, KitGetMillis()) > kNominalFrameMs) {
        AdvanceFrameSkipPhase();
        return 1;
    }
    // A -1 entry holds the phase until a slow pass comes.
    if (entry >= 0) AdvanceFrameSkipPhase();
    return 0;
}

void DrawFpsMeter()
{
    // The counter is taken as unsigned so that its wrap cannot index outside the ring.
    int slot = int(uint32_t(gFrameCounter) % 60u);
    gFpsFrameTimes[slot] = ElapsedMillis(gFpsPreviousSampleMs, KitGetMillis());
    gFpsPreviousSampleMs = KitGetMillis();
    if (slot == 59) {
        int64_t sum = 0; // the first sample spans the whole clock since start
        for (int32_t t : gFpsFrameTimes) sum += t;
        gFpsAverageMs = int32_t(sum / 60);
    }
    if (gFpsAverageMs <= 0) return;
    KitSetClipRect(0, 0, kKitScreenWidth, kKitScreenHeight);
    int tenths = FpsMeterFigure(gFpsAverageMs);
    if (tenths < 0) return;
    KitDrawImage(729, 584, gFpsLabelImage, 1);
    KitDrawImage(720, 584, gBlackDigitImages[tenths % 10], 1);
    KitDrawImage(716, 584, gBlackDigitImages[10], 1);
    KitDrawImage(709, 584, gBlackDigitImages[tenths / 10 % 10], 1);
    KitDrawImage(kFpsMeterLeft, 584, gBlackDigitImages[tenths / 100], 1);
}

int FpsMeterFigure(int32_t averageMs)
{
    if (averageMs <= 0) return -1;
    int tenths = TruncToInt(10000.0 / averageMs);
    if (tenths >= 1000) tenths = 999;
    return tenths < 100 ? -1 : tenths; // below 10 fps the meter stays blank
}

bool IsFlipDue(uint8_t skip)
{
    return skip == 0 && (gFlipOneInSix == 0 || gStageFrame % 6 == 1);
}

int FindFreeScreenshotName(char* out, size_t outSize)
{
    const char* format = gSceneId == SceneReplay ? "ScreenShot_Replay%03d.bmp" : "ScreenShot%03d.bmp";
    for (int n = 0; n < 1000; ++n) {
        std::snprintf(out, outSize, format, n);
        if (!KitFileExists(out)) return n;
    }
    return -1;
}

void SaveScreenshotOnKey()
{
    if (gPressScreenshot != 1) return;
    char name[64];
    if (FindFreeScreenshotName(name, sizeof name) < 0) return;
    KitSaveScreenshot(0, 0, kKitScreenWidth, kKitScreenHeight, name, 0, 80, 1, -1);
}

// The flip, the sleep, the screenshot key and the wait to the end of the period: what the game does
// between the frame's work and its slow-down step.
void PaceFramePass(int32_t frameStartMs)
{
    if (IsFlipDue(DecideFrameSkip(frameStartMs))) KitFlipScreen();
    gFlipOneInSix = 0;

    // The sleep is counted from the pass's start, not from the end of the previous sleep: counted that way
    // each wait comes out about 1 ms shorter than the last until it is 0 for good, and the loop spins a
    // whole core. Sleeping to one period less the last moment and spinning only that moment keeps every
    // period as it was (17/16, slow-down, fast-forward). Both count on the 31-bit clock across its wrap.
    int32_t wait = gSleepTargetMs - ElapsedMillis(frameStartMs, KitGetMillis());
    if (wait > 0) KitSleep(wait);
    SaveScreenshotOnKey();
    while (ElapsedMillis(frameStartMs, KitGetMillis()) < gFramePeriodMs) {
    }
}

int RunFrameWork(void (*pace)(int32_t frameStartMs))
{
    if (KitClearScreen() != 0) return 1;
    int32_t frameStart = KitGetMillis();
    ClampMouseToPlayfield();
    RunSceneFrame();
    DrawFpsMeter();
    gFrameCounter = int32_t(uint32_t(gFrameCounter) + 1u);
    if (pace) pace(frameStart);
    ApplySlowdownRequest();
    return KitPumpMessages() != 0 ? 1 : 0;
}

int RunFramePass()
{
    return RunFrameWork(PaceFramePass);
}

int ExportBonusText()
{
    if (KitFileExists(kBonusTextFile)) return 0;
    AssetFileHandle handle = OpenAssetFile(kBonusTextAsset, 0);
    if (handle <= 0) return -1;
    int64_t size = GetAssetFileSize(kBonusTextAsset);
    if (size < 0 || size > kBonusTextLimit) {
        CloseAssetFile(handle);
        return -1;
    }
    std::vector<uint8_t> bytes(size_t(size), 0);
    int64_t got = size > 0 ? ReadAssetFile(bytes.data(), size, handle) : 0;
    CloseAssetFile(handle);
    // Nothing is written unless the whole text was read, so a later call can try again.
    if (got != size) return -1;
    return WriteGameFile(kBonusTextFile, bytes) == 0 ? 1 : -1;
}

void RunExitSequence()
{
    ShutdownShieldRenderer();
    KitFileDelete("Replay/Rtemp");
    AddPlayTimeToScoreFile();
    FreeAllModels();
    KitShutdown();
}
