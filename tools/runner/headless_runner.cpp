// The headless runner's pieces, shared by the command-line tool, the determinism tests and the benchmark.
#include "tools/runner/headless_runner.h"
#include "tools/destination/replace_file.h"

#include "archive/archive.h"
#include "kit/kit_internal.h"
#include "kit/kit_test.h"
#include "player/player.h"
#include "shell/shell.h"
#include "shell/shell_local.h"
#include "stage/stage.h"
#include "story/story.h"
#include "units/units.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace vqrunner {

bool ParseInputScript(const std::string& text, std::vector<InputEntry>& out, std::string& error)
{
    out.clear();
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        InputEntry entry;
        if (!(fields >> entry.frame)) {
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            error = "line " + std::to_string(lineNumber) + ": expected a frame number";
            return false;
        }
        if (!(fields >> entry.mouseX >> entry.mouseY >> entry.buttons)) {
            error = "line " + std::to_string(lineNumber) + ": expected mouseX mouseY buttons";
            return false;
        }
        int key = 0;
        while (fields >> key) {
            if (key < 0 || key > 255) {
                error = "line " + std::to_string(lineNumber) + ": key code outside 0..255";
                return false;
            }
            entry.keys.push_back(key);
        }
        if (!fields.eof()) {
            error = "line " + std::to_string(lineNumber) + ": a key code is not a number";
            return false;
        }
        if (entry.frame < 0 || (!out.empty() && entry.frame <= out.back().frame)) {
            error = "line " + std::to_string(lineNumber) + ": frames must rise";
            return false;
        }
        out.push_back(std::move(entry));
    }
    return true;
}

void UseDataFolder()
{
    // The key the game uses: the first line of the key setting file beside the data, or the default.
    char key[64];
    ReadArchiveKeySetting(key, sizeof key);
    EnableArchiveLookup(1);
    SetArchiveExtension(kGameArchiveExtension);
    SetArchiveKeyString(key);
}

void StartStage(const StageSetup& setup)
{
    LoadSettings();
    LoadDigitImages();
    // The weapon panel's pictures, which the game loads with the title's assets before any stage.
    LoadAmmoIcons();
    LoadSoundEffects();
    gSceneId = SceneInGame;
    gPaused = 0;
    gStageNumber = uint8_t(setup.stage);
    gPlayerCharacter = uint8_t(std::clamp(setup.character, 0, 2));
    gStoryMode = uint8_t(setup.storyMode ? 1 : 0);
    gSurvivalMode = setup.stage == 8 && !setup.storyMode ? 1 : 0;
    gDifficultyCode = uint8_t(setup.difficultyCode);
    SetDifficultyTuningForCode(setup.difficultyCode);
    ResetScores(setup.stage, 1);
    // The C library's rand as a fresh process has it: the game never seeds it, so without this a stage
    // run here would show other jitter depending on what ran before it in this process.
    KitSetCRandState(1);
    BeginStage(setup.difficultyCode, 1);
    if (setup.extraUnits > 0) PlaceStandInUnits(setup.extraUnits);
}

void StartRun(const StageSetup& setup)
{
    // What the game does before its first stage: the launcher creates or repairs the player's files, the
    // score file is loaded (the stage start counts story attempts in it, a story result is ranked in its
    // tables), then the settings and shared images; the game pumps its messages once before its first pass.
    PrepareLauncherFiles();
    LoadScoreFile();
    StartStage(setup);
    if (setup.storyMode && setup.stage > 1) AppendStageToReplayTemp(setup.stage);
    KitPumpMessages();
}

namespace {

// The slot a played-back file is put in.
constexpr int kPlaybackSlot = 20;

} // namespace

bool StartReplayRun(const std::string& path, int stage, int extraUnits, std::string& error)
{
    std::error_code ec;
    std::filesystem::create_directories("Replay", ec);
    char name[32];
    std::snprintf(name, sizeof name, "Replay/Rre%02d.rpl", kPlaybackSlot);
    if (!ec) std::filesystem::copy_file(path, name, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        error = "cannot read " + path;
        return false;
    }
    PrepareLauncherFiles();
    LoadScoreFile();
    LoadSettings();
    LoadDigitImages();
    LoadAmmoIcons();
    LoadSoundEffects();
    ScanReplaySlots();
    const int entry = kPlaybackSlot - 1;
    const ReplayListEntry& e = gReplayList[entry];
    if (!e.present) {
        error = path + " is no replay of this game's version";
        return false;
    }
    // A story run's first stage is the first one it holds frames of (a run begun at a later stage has none
    // of the stages before it); failing that, the first it has a frame count for, which is then told.
    if (stage == 0 && e.storyFlag) {
        for (int s = 1; s <= 7 && stage == 0; ++s)
            if (e.frameCounts[s] > 0) stage = s;
        for (int s = 1; s <= 7 && stage == 0; ++s)
            if (e.frameCounts[s] != 0) stage = s;
        if (stage == 0) stage = 1;
    }
    if (stage == 0) stage = std::clamp<int>(e.lastStage, 1, 8);
    if (stage < 1 || stage > 8 || e.frameCounts[stage] <= 0) {
        error = path + (stage >= 1 && stage <= 8 && e.frameCounts[stage] < 0 ? " holds no frame of stage "
                                                                               : " holds no stage ") +
                std::to_string(stage);
        if (stage >= 1 && stage <= 8)
            error += " (its frame count is " + std::to_string(e.frameCounts[stage]) + ")";
        std::string playable;
        for (int s = 1; s <= 8; ++s)
            if (e.frameCounts[s] > 0) playable += (playable.empty() ? "" : ", ") + std::to_string(s);
        error += playable.empty() ? "; it has no stage with frames to play"
                                  : "; the stages it can play: " + playable;
        return false;
    }
    // As the replay list's stage row starts it.
    gReplayChosenEntry = entry;
    gSceneId = SceneReplay;
    gPaused = 0;
    gStoryMode = e.storyFlag;
    gStageNumber = uint8_t(stage);
    ResetScores(stage, 1);
    gSurvivalMode = stage == 8 && e.lastStage == 8 ? 1 : 0;
    if (LoadReplay(entry, stage, e.storyFlag) == 0) {
        error = path + " is damaged: its stage " + std::to_string(stage) + " cannot be found or holds no frames";
        return false;
    }
    ReleaseStageAssets();
    BeginStage(gDifficultyCode, 1);
    if (extraUnits > 0) PlaceStandInUnits(extraUnits);
    KitPumpMessages();
    return true;
}

namespace {

// Whether the event scene under way follows clicks its recording kept: read on its first frame, or, before that,
// waiting in the stream where that frame will read them.
bool SceneFollowsKeptClicks()
{
    if (gEventFade != -120) return gEventClicksReplayed != 0;
    const int count = ReplayExtraWordAt(std::max<int>(gStageFrame, gEventClickReadFrame));
    return count >= 0 && count <= kEventClickLogCapacity;
}

} // namespace

bool ReplayRunOver()
{
    if (gSceneId != SceneReplay && gSceneId != SceneEvent) return true;
    // A scene entered on the last recorded frame is played when the run went on to its end (its clicks are
    // kept), as the game's own playback plays it before its closing fade.
    if (gSceneId == SceneEvent && SceneFollowsKeptClicks()) return false;
    const int stage = gStageNumber;
    const int limit = stage < 10 ? std::clamp(gStageFrameCounts[stage], 0, kReplayFrameCount) : 0;
    return gStageFrame >= limit || gReplayFrames[std::min(gStageFrame, kReplayFrameCount - 1)].mouseX < 0;
}

bool InEventScene()
{
    return gSceneId == SceneEvent;
}

namespace {

// Runs `what` with the replay's bookkeeping and the pause question's fade-in count put to the values play
// has, then puts them back.
template <typename What>
void AsPlayed(What what)
{
    const uint8_t scene = gSceneId;
    const auto saved = gEventSavedScene;
    const uint8_t endScene = gStageEndScene;
    const uint8_t playback = gPlaybackMode;
    const uint8_t replayed = gEventClicksReplayed;
    const EventClickWords words = gEventClickWords;
    const int32_t readFrame = gEventClickReadFrame;
    const EventClickLog clicks = gEventClickLog;
    const uint8_t lastStored = gReplayLastStoredStage;
    const uint8_t fadeLevel = gFadeLevel;
    const uint8_t fadeMode = gFadeMode;
    const uint8_t menuDelay = gMenuDelayFrames;
    int32_t counts[10], life[10], ticks[10], gauge[10], score[10], avoided[10], destroyed[10];
    uint8_t drop[10];
    for (int i = 0; i < 10; ++i) {
        counts[i] = gStageFrameCounts[i];
        life[i] = gStageLifeSnapshot[i];
        ticks[i] = gStageBonusTickSnapshot[i];
        gauge[i] = gStageGaugeSnapshot[i];
        drop[i] = gStageDropLevelSnapshot[i];
        score[i] = gScore[i];
        avoided[i] = gAvoidCount[i];
        destroyed[i] = gDestroyCount[i];
    }
    if (gSceneId == SceneReplay) gSceneId = SceneInGame;
    if (uint8_t(gEventSavedScene) == SceneReplay) gEventSavedScene = SceneInGame;
    // A replay's stage ends in the replay scene, the run's in play; only the tally that follows reads it.
    if (gStageEndScene == SceneReplay) gStageEndScene = SceneInGame;
    gPlaybackMode = 0;
    gEventClicksReplayed = 0;
    gEventClickWords = EventClickWords{};
    gEventClickReadFrame = 0;
    gEventClickLog = EventClickLog{};
    gReplayLastStoredStage = 0;
    gFadeLevel = 0;
    gFadeMode = 0;
    gMenuDelayFrames = 0;
    for (int i = 0; i < 10; ++i) {
        gStageFrameCounts[i] = gStageLifeSnapshot[i] = gStageBonusTickSnapshot[i] = gStageGaugeSnapshot[i] = 0;
        gStageDropLevelSnapshot[i] = 0;
        if (i > 0) gScore[i] = gAvoidCount[i] = gDestroyCount[i] = -1;
    }
    what();
    gSceneId = scene;
    gEventSavedScene = saved;
    gStageEndScene = endScene;
    gPlaybackMode = playback;
    gEventClicksReplayed = replayed;
    gEventClickWords = words;
    gEventClickReadFrame = readFrame;
    gEventClickLog = clicks;
    gReplayLastStoredStage = lastStored;
    gFadeLevel = fadeLevel;
    gFadeMode = fadeMode;
    gMenuDelayFrames = menuDelay;
    for (int i = 0; i < 10; ++i) {
        gStageFrameCounts[i] = counts[i];
        gStageLifeSnapshot[i] = life[i];
        gStageBonusTickSnapshot[i] = ticks[i];
        gStageGaugeSnapshot[i] = gauge[i];
        gStageDropLevelSnapshot[i] = drop[i];
        gScore[i] = score[i];
        gAvoidCount[i] = avoided[i];
        gDestroyCount[i] = destroyed[i];
    }
}

} // namespace

uint64_t PlayedStateDigest()
{
    uint64_t digest = 0;
    AsPlayed([&] { digest = ComputeStateDigest(); });
    return digest;
}

void CapturePlayedState(StateSnapshot& out)
{
    AsPlayed([&] { CaptureStateSnapshot(out); });
}

void KeepGameFrame(KeptGameFrame& frame, bool picture)
{
    CapturePlayedState(frame.state);
    frame.canvas.clear();
    if (picture) {
        const uint32_t* canvas = KitTestGetCanvas();
        frame.canvas.assign(canvas, canvas + size_t(kKitScreenWidth) * kKitScreenHeight);
    }
}

void AsKeptGameFrame(const KeptGameFrame& frame, const std::function<void()>& what)
{
    StateSnapshot present;
    CaptureStateSnapshot(present);
    std::vector<uint32_t> picture;
    kit::Pixels& back = kit::BackBuffer();
    if (!frame.canvas.empty()) {
        KitTestGetCanvas(); // every kept draw painted before the picture is swapped
        picture.assign(back.px.begin(), back.px.end());
        std::copy(frame.canvas.begin(), frame.canvas.end(), back.px.begin());
    }
    // The kept state is already as play reads it: the played digest of it is its own.
    RestoreStateSnapshot(frame.state);
    what();
    RestoreStateSnapshot(present);
    if (!picture.empty()) std::copy(picture.begin(), picture.end(), back.px.begin());
}

bool NextPassStepsTheGame()
{
    if (gSceneId == SceneEvent) return true;
    if (gSceneId != SceneInGame && gSceneId != SceneReplay) return false;
    // Between two game frames only the pause key opens the pause. The pass's first step reads the keys as
    // this does, before any pump, so reading them here changes nothing it sees.
    return !gPaused && !KitIsKeyDown(gActionKeys[KeyActionPause]);
}

void PlaceStandInUnits(int count)
{
    for (int k = 0; k < count; ++k) {
        int i = FindFreeUnit(0);
        if (i < 0) return;
        ResetUnit(i);
        UnitRecord& u = gUnits[i];
        const double angle = k * 0.7;
        const double radius = 150.0 + 25.0 * (k % 12);
        u.worldX = gCameraCenterX + radius * std::cos(angle);
        u.worldY = gCameraCenterY + radius * std::sin(angle);
        u.heading = angle + 1.5707963;
        u.speed = 4.0;
        u.hitPoints = 50;
        u.maxHitPoints = 50;
        u.typeParam = 12;
        u.drawLayer = 1;
        u.historyEnabled = 1;
        u.behaviourType = UnitTypeWisp;
        u.drawKind = UnitDrawKindWisp;
        u.alive = 1;
        FillUnitHistory(i);
    }
}

void ScriptedInput::ApplyForFrame(int frame)
{
    while (next_ < entries_.size() && entries_[next_].frame <= frame) {
        const InputEntry& entry = entries_[next_++];
        for (int key : held_) KitTestSetKey(key, 0);
        held_ = entry.keys;
        for (int key : held_) KitTestSetKey(key, 1);
        KitTestSetMouse(entry.mouseX, entry.mouseY, entry.buttons);
    }
}

void PaceOnManualClock(int32_t frameStartMs)
{
    // The frame-skip phase and the fast-forward flag step as in the game; nothing is shown, slept or saved.
    DecideFrameSkip(frameStartMs);
    gFlipOneInSix = 0;
    const int32_t used = ElapsedMillis(frameStartMs, KitGetMillis());
    if (used < gFramePeriodMs) KitTestAdvanceClock(gFramePeriodMs - used);
}

bool RunHasLeftItsStages()
{
    return gSceneId == SceneAskSaveReplay;
}

namespace {

// Whether the file holds a stage it can play: a header of this version, and a stage with frames in the header
// whose stream starts with a recorded frame.
bool HoldsAPlayableStage(const std::vector<uint8_t>& bytes)
{
    ReplayListEntry e;
    if (!ParseReplayHeader(bytes.data(), bytes.size(), false, e)) return false;
    for (int stage = 1; stage <= 8; ++stage) {
        if (e.frameCounts[stage] <= 0) continue;
        const int64_t start = FindReplayStageStart(bytes.data(), bytes.size(), stage, e.storyFlag);
        if (start < 0 || start + int64_t(kReplayRecordSize) > int64_t(bytes.size())) continue;
        if (int16_t(bytes[size_t(start)] | (bytes[size_t(start) + 1] << 8)) >= 0) return true;
    }
    return false;
}

} // namespace

bool SaveRecordedReplay(const std::string& path, std::string& error)
{
    // A stage under way ends as leaving it from the pause menu does. One the game has ended itself (lost,
    // cleared, or failed) has stored its frame count already, where its replays of such a stage end.
    if (gReplayLastStoredStage != gStageNumber) StoreStageFrameCount(gStageFrame, 1, 0);
    std::snprintf(gReplayTitle, sizeof gReplayTitle, "DEMO");
    constexpr int kSlot = 20;
    if (WriteReplayFile(kSlot) != 0) {
        error = std::string("the game could not save the run's replay (") + ReplaySaveProblem() + ")";
        return false;
    }
    char name[32];
    std::snprintf(name, sizeof name, "Replay/Rre%02d.rpl", kSlot);
    std::ifstream in(name, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        error = std::string("cannot read back ") + name;
        return false;
    }
    if (!HoldsAPlayableStage(bytes)) {
        error = "the run recorded no frame of a stage to play back: no replay is written";
        return false;
    }
    return vqtools::WriteFileReplacing(path, bytes, error);
}

int RunOneFrame()
{
    return RunFrameWork(PaceOnManualClock);
}

int RunOneFrame(bool& gameFrame)
{
    const bool inEvent = gSceneId == SceneEvent;
    const int32_t frame = gStageFrame;
    const int quit = RunOneFrame();
    gameFrame = inEvent || gStageFrame != frame;
    return quit;
}

} // namespace vqrunner
