// Replays: the run's input stream with a marker at each following stage and the state that stage starts
// from, the 20 titled slot files, the list of them, loading one stage of a replay, the playback frame and the
// title's demo. Files are read field by field in their fixed little-endian layout; nothing read is trusted
// for a length or an index.
#include "shell/shell_local.h"

#include "archive/archive.h"
#include "fx/effects.h"
#include "player/player.h"
#include "stage/stage.h"
#include "story/story.h"
#include "units/units.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

ReplayFrame gReplayFrames[kReplayFrameCount];
int32_t gStageFrameCounts[10];
uint8_t gReplayLastStoredStage;
int32_t gStageLifeSnapshot[10];
int32_t gStageBonusTickSnapshot[10];
uint8_t gStageDropLevelSnapshot[10];
int32_t gStageGaugeSnapshot[10];
uint8_t gPlaybackMode;
uint8_t gReplayEndRequest;
int32_t gBonusTickCount;
char gReplayTitle[16];
int8_t gDemoNextEntry = -1;
ReplayListEntry gReplayList[kReplayListCount];

namespace {

// "リプレイファイルが破損しています"
constexpr const char kCorruptReplayMessage[] =
    "\x83\x8a\x83v\x83\x8c\x83" "C\x83t\x83@\x83" "C\x83\x8b\x82\xaa\x94j\x91\xb9\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb7";

// Set when a stage's frames could not be appended to the stream: the run's replay has a hole, so saving it
// must not claim success.
bool gReplayStreamLost;
// Why the stream first lost frames, and why the last save failed ("" after a success). The first failure is
// the one the player can mend; the later ones it causes (a stream file that was never made cannot be read)
// would only mislead.
std::string gReplayStreamProblem;
std::string gReplaySaveProblem;

void NoteProblem(std::string& problem, const char* path, const char* reason)
{
    if (problem.empty()) problem = std::string(path) + ": " + (reason && reason[0] ? reason : "not written");
}

// The stream bytes of one append: every recorded frame and the marker.
uint8_t gAppendBytes[(kReplayFrameCount + 1) * kReplayRecordSize];

// The blink counter of the playback captions; wraps as a signed byte.
int8_t gPlaybackBlink;

uint16_t ReadLe16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

void WriteLe16(uint8_t* p, uint32_t value)
{
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
}

void PutRecord(uint8_t* p, int16_t x, int16_t y, int32_t digits)
{
    WriteLe16(p, uint16_t(x));
    WriteLe16(p + 2, uint16_t(y));
    WriteLe32(p + 4, digits);
}

ReplayFrame GetRecord(const uint8_t* p)
{
    return ReplayFrame{int16_t(ReadLe16(p)), int16_t(ReadLe16(p + 2)), ReadLe32(p + 4)};
}

void ClearEntry(ReplayListEntry& e)
{
    e = ReplayListEntry{};
    for (int i = 0; i < 10; ++i) {
        e.score[i] = -1;
        e.avoided[i] = -1;
        e.destroyed[i] = -1;
    }
    std::fill(std::begin(e.weaponDigits), std::end(e.weaponDigits), uint8_t(255));
}

// The whole file, up to limit bytes. False when it cannot be opened or read.
bool ReadWholeFile(const char* path, size_t limit, std::vector<uint8_t>& out)
{
    out.clear();
    FILE* f = KitFileOpen(path, "rb");
    if (!f) return false;
    uint8_t chunk[65536];
    bool ok = true;
    while (out.size() < limit) {
        const size_t want = std::min(sizeof chunk, limit - out.size());
        const size_t got = std::fread(chunk, 1, want, f);
        out.insert(out.end(), chunk, chunk + got);
        if (got < want) {
            ok = std::ferror(f) == 0;
            break;
        }
    }
    std::fclose(f);
    return ok;
}

bool ReadDemoAsset(std::vector<uint8_t>& out)
{
    out.clear();
    const int64_t size = GetAssetFileSize(kDemoReplayAsset);
    if (size <= 0) return false;
    const AssetFileHandle file = OpenAssetFile(kDemoReplayAsset, 0);
    if (file <= 0) return false;
    out.resize(size_t(std::min<int64_t>(size, int64_t(kReplayFileReadLimit))));
    const int64_t got = ReadAssetFile(out.data(), int64_t(out.size()), file);
    CloseAssetFile(file);
    if (got != int64_t(out.size())) {
        out.clear();
        return false;
    }
    return true;
}

int LoadFailed()
{
    ChangeWindowMode(1); // a message box cannot be seen over a full screen
    KitMessageBox(kCorruptReplayMessage, "");
    return 0;
}

// The last frame of the loaded stage: its count, held to the buffer.
int PlaybackFrameLimit()
{
    const int stage = gStageNumber;
    const int count = stage < 10 ? gStageFrameCounts[stage] : 0;
    return std::clamp(count, 0, kReplayFrameCount);
}

void DrawFastForwardArrows()
{
    for (int k = -1; k <= 1; ++k) {
        const int x = 380 - 44 * k;
        const int alpha = int8_t(uint8_t(2 * (gPlaybackBlink + 64 * k)));
        KitSetDrawBlendMode(BlendModeAlpha, std::max(alpha, 0));
        KitDrawTriangle(x, 436, x + 40, 456, x, 476, KitPackColor(255, 255, 255), 1);
    }
    KitSetDrawBlendMode(BlendModeNone, 255);
}

} // namespace

// ---- recording -------------------------------------------------------------------------------------------------

bool IsPlaybackRunning()
{
    return gPlaybackMode != 0 || gSceneId == SceneReplay ||
           (gSceneId == SceneEvent && uint8_t(gEventSavedScene) == SceneReplay);
}

void ClearReplayBuffer()
{
    std::fill(std::begin(gReplayFrames), std::end(gReplayFrames), ReplayFrame{-1, -1, -1});
}

void ResetReplayRecording()
{
    gReplayLastStoredStage = 0;
    std::fill(std::begin(gStageFrameCounts), std::end(gStageFrameCounts), 0);
    std::fill(std::begin(gStageLifeSnapshot), std::end(gStageLifeSnapshot), 0);
    std::fill(std::begin(gStageBonusTickSnapshot), std::end(gStageBonusTickSnapshot), 0);
    std::fill(std::begin(gStageDropLevelSnapshot), std::end(gStageDropLevelSnapshot), uint8_t(0));
    std::fill(std::begin(gStageGaugeSnapshot), std::end(gStageGaugeSnapshot), 0);
    ClearReplayBuffer();
    KitFileDelete(kReplayTempFileName);
    gReplayStreamLost = false;
    gReplayStreamProblem.clear();
}

void StoreStageFrameCount(int frames, int resultArgument, int stageOffset)
{
    gReplayLastStoredStage = gStageNumber;
    if (gStageNumber < 10) gStageFrameCounts[gStageNumber] = frames;
    StoreStageResult(gStageNumber + stageOffset, resultArgument);
}

namespace {

// Appends the buffer and the marker of the next stage to the stream. 1 when the stream could not be opened
// (nothing written, the buffer kept), -1 when it was written in part, 0 when whole; `problem` gets the cause.
int WriteStageToStream(int nextStage, std::string& problem)
{
    // A fresh install may lack the folder; without it every frame of the run would be lost.
    if (KitMakeDirectory(kReplayFolderName) != 0) NoteProblem(problem, kReplayFolderName, KitLastFileError());
    FILE* f = KitFileOpen(kReplayTempFileName, "ab");
    if (!f) {
        NoteProblem(problem, kReplayTempFileName, KitLastFileError());
        return 1;
    }
    PlacePendingEventClickWords();
    int count = 0;
    while (count < kReplayFrameCount && gReplayFrames[count].mouseX >= 0) {
        const ReplayFrame& frame = gReplayFrames[count];
        PutRecord(gAppendBytes + size_t(count) * kReplayRecordSize, frame.mouseX, frame.mouseY, frame.pressDigits);
        ++count;
    }
    // A full buffer is written whole, without marker or snapshot.
    const bool full = count == kReplayFrameCount;
    size_t bytes = size_t(count) * kReplayRecordSize;
    if (!full) {
        PutRecord(gAppendBytes + bytes, int16_t(-nextStage), int16_t(-nextStage), -nextStage);
        bytes += kReplayRecordSize;
    }
    bool ok = std::fwrite(gAppendBytes, 1, bytes, f) == bytes;
    if (!ok) NoteProblem(problem, kReplayTempFileName, std::strerror(errno));
    if (std::fclose(f) != 0) {
        ok = false;
        NoteProblem(problem, kReplayTempFileName, std::strerror(errno));
    }

    // The header holds stages 0..9 only; a later stage has no snapshot to keep.
    if (!full && nextStage >= 0 && nextStage <= 9) {
        gStageLifeSnapshot[nextStage] = gLife;
        gStageBonusTickSnapshot[nextStage] = gBonusTickCount;
        gStageDropLevelSnapshot[nextStage] = gCoinBonusCounter;
        gStageGaugeSnapshot[nextStage] = gGaugeValue;
    }
    ClearReplayBuffer();
    return ok ? 0 : -1;
}

void MarkStreamLost(const std::string& problem)
{
    gReplayStreamLost = true;
    if (gReplayStreamProblem.empty()) gReplayStreamProblem = problem;
}

} // namespace

int AppendStageToReplayTemp(int nextStage)
{
    std::string problem;
    if (WriteStageToStream(nextStage, problem) == 0) return 0;
    // At a stage start the buffer is cleared next: whatever did not reach the stream is gone.
    MarkStreamLost(problem);
    return -1;
}

// ---- slot files ------------------------------------------------------------------------------------------------

void ReplaySlotFileName(int slot, char* out, size_t outSize)
{
    std::snprintf(out, outSize, "Replay/Rre%02d.rpl", slot);
}

void BuildReplayHeader(uint8_t header[kReplayStreamOffset])
{
    std::memset(header, 0, kReplayStreamOffset);
    WriteLe16(header, kReplayMagic);
    header[2] = uint8_t(gVersion100);
    std::memcpy(header + kReplayHeaderTitle, gReplayTitle, sizeof gReplayTitle);
    header[kReplayHeaderTitle + 15] = 0; // a title of 16 characters would run into the next field when read
    header[19] = gDifficultyCode;
    header[20] = gReplayLastStoredStage;
    header[21] = gStoryMode;
    for (int i = 0; i < 10; ++i) {
        uint8_t* p = header + kReplayHeaderResults + 12 * i;
        WriteLe32(p, gScore[i]);
        WriteLe32(p + 4, gAvoidCount[i]);
        WriteLe32(p + 8, gDestroyCount[i]);
    }
    KitDateTime now{};
    KitGetLocalDateTime(&now);
    header[kReplayHeaderMonth] = uint8_t(now.month);
    header[kReplayHeaderMonth + 1] = uint8_t(now.day);
    const int c = std::min<int>(gPlayerCharacter, 2);
    header[144] = uint8_t(c * 4 + gMeleeChoice[c]);
    header[145] = uint8_t(gMainShotChoice[c] + 3 * gShieldShotChoice[c] + 9 * gThirdSlotChoice[c]);
    for (int i = 0; i < 10; ++i) WriteLe32(header + kReplayHeaderFrameCounts + 4 * i, gStageFrameCounts[i]);
    for (int i = 0; i < 10; ++i) {
        uint8_t* p = header + kReplayHeaderSnapshots + 7 * i;
        // the file keeps the low 16 bits of each
        WriteLe16(p, uint32_t(gStageLifeSnapshot[i]));
        WriteLe16(p + 2, uint32_t(gStageBonusTickSnapshot[i]));
        p[4] = gStageDropLevelSnapshot[i];
        WriteLe16(p + 5, uint32_t(gStageGaugeSnapshot[i]));
    }
}

bool ParseReplayHeader(const uint8_t* bytes, size_t size, bool anyVersion, ReplayListEntry& e)
{
    ClearEntry(e);
    if (size < size_t(kReplayHeaderSize) || ReadLe16(bytes) != kReplayMagic) return false;
    if (!anyVersion && bytes[2] != uint8_t(gVersion100)) return false;
    // The title is shown as text: a file without a terminator must not run past its field.
    std::memcpy(e.title, bytes + kReplayHeaderTitle, 15);
    e.title[15] = 0;
    e.difficulty = bytes[19];
    e.lastStage = bytes[20];
    e.storyFlag = bytes[21];
    for (int i = 0; i < 10; ++i) {
        const uint8_t* p = bytes + kReplayHeaderResults + 12 * i;
        e.score[i] = ReadLe32(p);
        e.avoided[i] = ReadLe32(p + 4);
        e.destroyed[i] = ReadLe32(p + 8);
    }
    e.month = bytes[kReplayHeaderMonth];
    e.day = bytes[kReplayHeaderMonth + 1];
    e.character = uint8_t(bytes[144] / 4);
    e.melee = uint8_t(bytes[144] % 4);
    e.weaponCode = bytes[145];
    for (int i = 0; i < 10; ++i) e.frameCounts[i] = ReadLe32(bytes + kReplayHeaderFrameCounts + 4 * i);
    for (int i = 0; i < 10; ++i) {
        const uint8_t* p = bytes + kReplayHeaderSnapshots + 7 * i;
        e.lifeSnapshot[i] = ReadLe16(p);
        e.bonusTickSnapshot[i] = ReadLe16(p + 2);
        e.dropLevelSnapshot[i] = p[4];
        e.gaugeSnapshot[i] = ReadLe16(p + 5);
    }
    e.present = 1;
    return true;
}

void ClearReplayListEntry(int entry)
{
    if (entry < 0 || entry >= kReplayListCount) return;
    ClearEntry(gReplayList[entry]);
}

void DecodeListWeaponCode(int code, int entry)
{
    if (entry < 0 || entry >= kReplayListCount) return;
    uint8_t* digits = gReplayList[entry].weaponDigits;
    digits[0] = uint8_t(code % 3);
    digits[1] = uint8_t(code / 3 % 3);
    digits[2] = uint8_t(code / 9 % 3);
}

int WriteReplayFile(int slot)
{
    gReplaySaveProblem.clear();
    if (slot < 1 || slot > 20) {
        gReplaySaveProblem = "there is no such slot";
        return -1;
    }
    uint8_t header[kReplayStreamOffset];
    BuildReplayHeader(header);
    // The frames of the stage in progress go to the stream first. A stream that cannot be opened takes none of
    // them: they stay in the buffer for another try.
    std::string problem;
    const int flushed = WriteStageToStream(gReplayLastStoredStage + 1, problem);
    if (flushed < 0) MarkStreamLost(problem);
    if (gReplayStreamLost) {
        gReplaySaveProblem = gReplayStreamProblem;
        return -1;
    }
    if (flushed != 0) {
        gReplaySaveProblem = problem;
        return -1;
    }

    // One byte more than a slot can hold is enough to know the stream is too long.
    constexpr size_t kStreamLimit = kReplayFileReadLimit - kReplayStreamOffset;
    std::vector<uint8_t> stream;
    if (!ReadWholeFile(kReplayTempFileName, kStreamLimit + 1, stream)) {
        NoteProblem(gReplaySaveProblem, kReplayTempFileName,
                    KitLastFileError()[0] ? KitLastFileError() : "could not be read back");
        return -1;
    }
    char name[32];
    ReplaySlotFileName(slot, name, sizeof name);
    if (stream.size() > kStreamLimit) {
        // Cut short, it would load as a replay that ends early: nothing is saved, and the player is told why.
        gReplaySaveProblem = "the run is longer than a replay file can hold";
        char text[160];
        std::snprintf(text, sizeof text, "%s could not be saved (%s).", name, gReplaySaveProblem.c_str());
        TellSaveProblemOnce(name, text);
        return -1;
    }

    std::vector<uint8_t> file(header, header + kReplayStreamOffset);
    file.insert(file.end(), stream.begin(), stream.end());
    if (KitMakeDirectory(kReplayFolderName) != 0) {
        NoteProblem(gReplaySaveProblem, kReplayFolderName, KitLastFileError());
        return -1;
    }
    // Built beside the slot and renamed over it: a failed save leaves the slot's old replay whole.
    if (KitWriteFileAtomic(name, file.data(), file.size()) != 0) {
        gReplaySaveProblem = KitLastFileError()[0] ? KitLastFileError() : "it could not be written";
        return -1;
    }
    return 0;
}

const char* ReplaySaveProblem()
{
    return gReplaySaveProblem.c_str();
}

bool ReadReplayEntryFile(int entry, std::vector<uint8_t>& out)
{
    out.clear();
    if (entry < 0 || entry >= kReplayListCount) return false;
    if (entry == kDemoEntry) return ReadDemoAsset(out);
    char name[32];
    ReplaySlotFileName(entry + 1, name, sizeof name);
    return ReadWholeFile(name, kReplayFileReadLimit, out);
}

void ScanReplaySlots()
{
    gPlaybackMode = 0;
    for (int e = 0; e < kReplayListCount; ++e) ClearReplayListEntry(e);
    std::vector<uint8_t> bytes;
    for (int e = 0; e < kReplayListCount; ++e) {
        if (e == kDemoEntry) {
            // The demo is read straight out of the data: no copy is left behind for a later scan to trip on.
            if (!ReadDemoAsset(bytes)) continue;
        } else {
            char name[32];
            ReplaySlotFileName(e + 1, name, sizeof name);
            if (!KitFileExists(name) || !ReadWholeFile(name, kReplayStreamOffset, bytes)) continue;
        }
        if (ParseReplayHeader(bytes.data(), bytes.size(), e == kDemoEntry, gReplayList[e]))
            DecodeListWeaponCode(gReplayList[e].weaponCode, e);
    }
}

// ---- loading and playback -------------------------------------------------------------------------------------

int64_t FindReplayStageStart(const uint8_t* bytes, size_t size, int startStage, int storyFlag)
{
    if (startStage == 1 || storyFlag == 0) return kReplayStreamOffset;
    int64_t start = -1;
    for (int64_t at = kReplayStreamOffset; at + kReplayRecordSize <= int64_t(size) && at < kReplayScanLimit;
         at += kReplayRecordSize) {
        const ReplayFrame r = GetRecord(bytes + at);
        if (r.mouseX == -startStage && r.mouseY == -startStage) start = at + kReplayRecordSize;
    }
    return start;
}

void ReadReplayFrames(const uint8_t* bytes, size_t size, int64_t offset)
{
    ClearReplayBuffer();
    for (int i = 0; i < kReplayFrameCount; ++i) {
        const int64_t at = offset + int64_t(i) * kReplayRecordSize;
        if (at < 0 || at + kReplayRecordSize > int64_t(size)) break;
        gReplayFrames[i] = GetRecord(bytes + at);
    }
}

int LoadReplay(int entry, int startStage, int storyFlag)
{
    return LoadReplayQuietly(entry, startStage, storyFlag) ? 1 : LoadFailed();
}

bool LoadReplayQuietly(int entry, int startStage, int storyFlag)
{
    if (entry < 0 || entry >= kReplayListCount) return false;
    const ReplayListEntry& e = gReplayList[entry];

    gBulletSpeedBonus = 8.6;
    gLifeRegenRate = 1.0;
    gFastBulletStyle = 2;
    gDifficultyCode = e.difficulty;
    if (e.difficulty - 3 <= 114) ApplyDifficultyTuning(e.difficulty - 3);

    gPlayerCharacter = e.character > 2 ? 0 : e.character;
    DecodeWeaponCode(gPlayerCharacter, e.weaponCode, e.melee);
    gMeleeChoice[gPlayerCharacter] = e.melee;

    for (int i = 0; i < 10; ++i) {
        gStageFrameCounts[i] = e.frameCounts[i];
        gStageLifeSnapshot[i] = e.lifeSnapshot[i];
        gStageBonusTickSnapshot[i] = e.bonusTickSnapshot[i];
        gStageDropLevelSnapshot[i] = e.dropLevelSnapshot[i];
        gStageGaugeSnapshot[i] = e.gaugeSnapshot[i];
        gScore[i] = e.score[i];
        gAvoidCount[i] = e.avoided[i];
        gDestroyCount[i] = e.destroyed[i];
    }

    // A stage its header gives no frames would start and fade out at once without a word: as damaged as one
    // without its marker.
    if (startStage >= 0 && startStage < 10 && gStageFrameCounts[startStage] <= 0) return false;

    // A slot file removed since the list was made fails like a damaged one.
    std::vector<uint8_t> bytes;
    if (!ReadReplayEntryFile(entry, bytes)) return false;
    const int64_t start = FindReplayStageStart(bytes.data(), bytes.size(), startStage, storyFlag);
    if (start < 0) return false;
    ReadReplayFrames(bytes.data(), bytes.size(), start);
    // A stage whose stream ends where it starts (a file cut to its header, a marker straight after the stage's
    // own) would start and fade out at once without a word: it is as damaged as one without its marker.
    if (gReplayFrames[0].mouseX < 0) return false;

    const int before = startStage - 1;
    if (startStage != 1 && before >= 0 && before < 10 && gScore[before] >= 0) {
        gScore[0] = gScore[before];
        gDestroyCount[0] = gDestroyCount[before];
        gAvoidCount[0] = gAvoidCount[before];
    } else {
        gScore[0] = 0;
        gDestroyCount[0] = 0;
        gAvoidCount[0] = 0;
    }
    return true;
}

void RestoreStageSnapshot(int stage)
{
    if (stage < 0 || stage > 9) return;
    const int32_t gauge = gStageGaugeSnapshot[stage];
    SetGaugeValue(gauge);
    gBonusTickCount = gStageBonusTickSnapshot[stage];
    gCoinBonusCounter = gStageDropLevelSnapshot[stage];
    ResetGaugePerks(gauge);
    gLife = gStageLifeSnapshot[stage];
    gLifeBarWidth = gLifeMax > 0 ? uint8_t(std::clamp(gLife * 140 / gLifeMax, 0, 255)) : 0;
}

void RunReplayFrame()
{
    PollInput();
    bool fastForward = false;
    if (gPlaybackMode) {
        gPressDash = 0;
        gPressPause = 0;
        if (gPressMouseLeft == 1 || gPressMouseRight == 1) gReplayEndRequest = 1;
    } else if (gPressDash != 0) {
        fastForward = true;
        gFlipOneInSix = 1;
        gFramePeriodMs = 3;
        gSleepTargetMs = 2;
    }
    if (!fastForward) {
        gFlipOneInSix = 0;
        if (gSlowdownRequest == 0) {
            gFramePeriodMs = 17;
            gSleepTargetMs = 16;
        }
    }
    CheckPauseKey();
    double viewX = gCameraCenterX - 400.0;
    double viewY = gCameraCenterY - 300.0;

    if (gPaused) {
        // A paused frame draws but leaves the game, and both generators, as they were.
        KitRandomState random;
        KitGetRandomState(&random);
        const uint32_t crand = KitGetCRandState();
        DrawInGameFrame(TruncToInt(viewX), TruncToInt(viewY), gPressFullMap);
        KitSetRandomState(&random);
        KitSetCRandState(crand);
    } else {
        PlaybackReplayFrame();
        UpdateStageTimers();
        MoveCamera(gSixFrameTick & 1, gFlightStepX, gFlightStepY);
        viewX = gCameraCenterX - 400.0;
        viewY = gCameraCenterY - 300.0;
        UpdateInGameFrame(viewX, viewY);

        // The recording ends at the stage's frame count, or where its frames run out.
        const bool over = gStageFrame >= PlaybackFrameLimit() ||
                          (gStageFrame < kReplayFrameCount && gReplayFrames[gStageFrame].mouseX < 0);
        if (over || gReplayEndRequest) {
            gFadeMode = 3;
            StepScreenFade();
            if (gFadeLevel > 120) {
                ReturnToTitle(gSceneId);
                return;
            }
            if (gFadeLevel >= 110) gHudVisible = 0;
        }
        if (gEventRequest) {
            gEventSavedScene = gSceneId;
            gSceneId = SceneEvent;
            gEventFade = -120;
            ResetAllMessageSlots();
        }
        DrawInGameFrame(TruncToInt(viewX), TruncToInt(viewY), gPressFullMap);
    }

    gPlaybackBlink = int8_t(uint8_t(gPlaybackBlink + 3));
    const bool caption = gPlaybackBlink > 0 && gPressScreenshot != 1;
    if (caption && gPlaybackMode) {
        DrawGlowText(320, 400, "DEMO PLAY", KitPackColor(255, 182, 122), 255);
        KitSetClipRect(100, 20, 700, 580);
    }
    int mouseX = 0, mouseY = 0;
    KitGetMousePos(&mouseX, &mouseY);
    DrawMouseCursor(std::clamp(mouseX, 0, kKitScreenWidth), std::clamp(mouseY, 0, kKitScreenHeight), 100);
    if (caption && !gPlaybackMode) {
        KitDrawScaledText(340, 584, 1.0, 0.6, "REPLAY MODE", KitPackColor(255, 170, 170), gMenuFont20);
        KitSetClipRect(0, 0, kKitScreenWidth, kKitScreenHeight);
    }
    if (fastForward) DrawFastForwardArrows();
}

namespace {

// The stage of an entry the demo plays: the lowest story stage with a score, as the demo always chose, else
// the lowest it holds frames of (a survival run's one stage, a run that scored nothing); 0 when it holds none.
int DemoStageOf(const ReplayListEntry& e)
{
    for (int s = 1; s <= 7; ++s)
        if (e.score[s] > 0 && e.frameCounts[s] > 0) return s;
    const int last = e.lastStage == 8 ? 8 : 7;
    for (int s = 1; s <= last; ++s)
        if (e.frameCounts[s] > 0) return s;
    return 0;
}

} // namespace

int ChooseDemoEntry(int& stage)
{
    stage = 2;
    if (gDemoNextEntry < 0) return kDemoEntry;
    int from = gDemoNextEntry > 21 ? 0 : gDemoNextEntry;
    if (from == 21) from = kDemoEntry;
    int entry = kDemoEntry;
    // An entry with no stage to play is passed over: asked for a stage without frames, the load would call
    // a good replay damaged.
    for (int e = from; e < kDemoEntry; ++e) {
        if (gReplayList[e].present && DemoStageOf(gReplayList[e]) > 0) {
            entry = e;
            break;
        }
    }
    const int own = DemoStageOf(gReplayList[entry]);
    if (own > 0) stage = own;
    gDemoNextEntry = int8_t(entry + 1);
    return entry;
}

void StartDemoPlayback()
{
    ScanReplaySlots();
    SaveLoadoutSettings(); // the player's own, read back by the title after the demo
    // Nobody is at the screen: an entry that will not load passes to the next one, and in the end to the
    // shipped demo, without a message box (which would also take a full screen down to a window).
    for (;;) {
        int stage = 2;
        const int entry = ChooseDemoEntry(stage);
        const ReplayListEntry& e = gReplayList[entry];
        gSceneId = SceneReplay;
        gStageNumber = uint8_t(stage);
        gStoryMode = e.storyFlag;
        gSurvivalMode = stage == 8 && e.lastStage == 8 ? 1 : 0; // as the list plays a survival run
        ResetScores(stage, 1);
        if (LoadReplayQuietly(entry, stage, gStoryMode)) break;
        if (entry == kDemoEntry) {
            // The demo was started from the title and goes back there.
            ReturnToTitle(SceneReplay);
            gSceneId = SceneTitle;
            gRequestedScene = SceneTitle;
            return;
        }
    }
    ReleaseStageAssets();
    BeginStage(gDifficultyCode, 1);
    gPlaybackMode = 1;
}
