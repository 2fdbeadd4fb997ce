// The headless runner: starts the game's kit with no window on a data folder, begins a stage with a given
// loadout and difficulty, feeds scripted input frame by frame and reports the state digest. The determinism
// tests, soak runs and the frame benchmark drive the game through it.
#pragma once

#include "shell/state_digest.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vqrunner {

// The input from one frame on, held until the next entry: the mouse, its buttons (bit 0 left, 1 right,
// 2 middle) and the keys held down (DirectInput codes).
struct InputEntry {
    int frame = 0;
    int mouseX = 400;
    int mouseY = 300;
    int buttons = 0;
    std::vector<int> keys;
};

// Text format, one entry per line: "frame mouseX mouseY buttons [key ...]"; '#' starts a comment.
// False (with a message) for a line that does not read as numbers or for frames out of order.
bool ParseInputScript(const std::string& text, std::vector<InputEntry>& out, std::string& error);

struct StageSetup {
    int stage = 1;
    int difficultyCode = 33;
    int character = 0;
    int storyMode = 0;
    // Wisps placed around the start point on top of what the stage places (a load for the passes while
    // the stage's own waves are not built).
    int extraUnits = 0;
};

// Opens the data archives of the working folder (RES.vud and the others beside it) for the kit's loaders,
// with the key the game reads.
void UseDataFolder();

// Everything a run starts with, then BeginStage. The kit must be started (headless) and the working
// folder must hold the data.
void StartStage(const StageSetup& setup);

// A run as vq-run starts it: the score file loaded, StartStage, one message pump. A story stage after the
// first then follows its stage's marker in the run's stream, with the state it starts from, as when the
// stage before it has just ended: its replay plays from that marker.
void StartRun(const StageSetup& setup);

// A stage of a saved replay file started as the replay list starts it: the file is put in the working
// folder's slot 20 and played from there. stage 0 picks the replay's own stage (a free run's only stage, the
// first a story run holds frames of). False with a message when the file is no replay, holds no such stage or
// is damaged; a stage without frames is told with its frame count and the stages the file can play.
// extraUnits places the wisps the recording placed (StageSetup::extraUnits).
bool StartReplayRun(const std::string& path, int stage, int extraUnits, std::string& error);

// Whether the playback has shown its last recorded frame (or left the replay scene). A recording that ended
// inside an event scene ends where that scene began; one that ended as its scene closed plays the scene.
bool ReplayRunOver();

// Whether an event scene is running.
bool InEventScene();

// The state digest as play reads it: the replay's own bookkeeping is set aside (the scene, the stage
// results and snapshots loaded from a replay's header, the event clicks on their way to or from the
// stream, the fade that ends a playback) and so is the pause question's fade-in count, which a pause leaves
// behind and a playback never steps. A run and its playback give the same value at every game frame.
uint64_t PlayedStateDigest();
void CapturePlayedState(StateSnapshot& out);

// A game frame's state as play reads it (CapturePlayedState) and, when asked, its picture: what a run's last
// line stands for when the passes after that frame did not step the game.
struct KeptGameFrame {
    StateSnapshot state;
    std::vector<uint32_t> canvas; // empty unless the picture was kept
};
void KeepGameFrame(KeptGameFrame& frame, bool picture);
// Runs `what` with the kept frame's state (and picture) in place of the present ones, then puts those back.
void AsKeptGameFrame(const KeptGameFrame& frame, const std::function<void()>& what);

// Whether the coming pass is sure to be a game frame (RunOneFrame): a pass of an event scene, or one of a
// stage or its playback that is not paused and whose pause key is up. Asked after the pass's input is set.
// Any other pass may leave the game where it is, and may still change what its digest reads (the pause's own
// flags, the draws' screen points): the state of the game frame before such a pass is kept before it runs.
bool NextPassStepsTheGame();

// Wisps of draw kind 0 on a ring around the camera centre, in the first free records.
void PlaceStandInUnits(int count);

// The scripted input: ApplyForFrame(f) before frame f sets the keys and mouse of the last entry at or
// before f.
class ScriptedInput {
public:
    explicit ScriptedInput(std::vector<InputEntry> entries) : entries_(std::move(entries)) {}
    void ApplyForFrame(int frame);

private:
    std::vector<InputEntry> entries_;
    size_t next_ = 0;
    std::vector<int> held_;
};

// Whether the run is over: the game has left its stages and asks whether to keep the run's replay (a lost
// stage, a free stage's tally left, the story's end). The passes after it would answer the question.
bool RunHasLeftItsStages();

// Saves the run's replay through the game's own slot file and writes it to path, beside it and renamed into
// place. A stage under way is ended first as leaving it from the pause menu does; a stage the game ended
// itself keeps the frame count it stored. False with a message when the game could not save it, when it
// holds no stage with frames to play (path is then left alone) or when path cannot be written.
bool SaveRecordedReplay(const std::string& path, std::string& error);

// One pass of the game's frame loop (every scene, the mouse clamp, the FPS meter, the slow-down request and
// the message pump) with the pacing of PaceOnManualClock. 1 when the game asked to quit.
int RunOneFrame();
// The same, telling whether the pass was a game frame: one where the stage moved on, or one of an event
// scene. A paused pass is none; a replay holds game frames only, so its playback has no paused ones.
int RunOneFrame(bool& gameFrame);
// The runner's pacing: the frame-skip step of the game, and the manual clock moved to the end of the period
// instead of a flip, a sleep and a wait.
void PaceOnManualClock(int32_t frameStartMs);

} // namespace vqrunner
