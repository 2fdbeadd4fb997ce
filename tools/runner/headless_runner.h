// The headless runner: starts the game's kit with no window on a data folder, begins a stage with a given
// loadout and difficulty, feeds scripted input frame by frame and reports the state digest. The determinism
// tests, soak runs and the frame benchmark drive the game through it.
#pragma once

#include <cstdint>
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

// Opens the data archives of the folder (RES.vud and the others beside it) for the kit's loaders.
void UseDataFolder();

// Everything a run starts with, then BeginStage. The kit must be started (headless) and the working
// folder must hold the data.
void StartStage(const StageSetup& setup);

// Wisps of draw kind 0 on a ring around the camera centre, in the first free records.
void PlaceStandInUnits(int count);

// One frame as the frame loop runs it for the current scene, with the input of that frame applied first.
class ScriptedInput {
public:
    explicit ScriptedInput(std::vector<InputEntry> entries) : entries_(std::move(entries)) {}
    void ApplyForFrame(int frame);

private:
    std::vector<InputEntry> entries_;
    size_t next_ = 0;
    std::vector<int> held_;
};

void RunOneFrame();

} // namespace vqrunner
