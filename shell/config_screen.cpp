// The config screen (scene 132): the key configuration of the eleven actions with a manual page for the
// hovered action, the two volume sliders, the cursor line density, the four option rows, the reset buttons and
// the way back to the title, and the demo idle time set with the arrow keys. Leaving saves setting.ini.
#include "shell/shell.h"

#include "player/player.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

// Key row under the mouse, 1 to kKeyActionCount, or 0; recomputed at the top of each
// RunConfigScreen.
uint8_t gConfigHoverRow;
// Row waiting for a key, or 0; row r binds gActionKeys[r - 1]. A right press, a click off the rows
// and hovering any button all clear it.
uint8_t gConfigCaptureRow;
// 1 is the back button, 2 the volume reset, 3 the key reset and 0 none. FindHoverButton sets it at
// the end of a frame, so presses act on the previous frame's hover.
uint8_t gConfigHoverButton;
// [0] music, [1] effects, [2] cursor line density. FindSliderGrabs sets them at the end of a frame
// and DragSliders reads them while the left button is down, so a knob only moves if it was under
// the mouse the frame before.
uint8_t gConfigSliderGrab[3];
// Set while drawing by DrawFrameSkipRow and read by HandleLeftPress in the next RunConfigScreen.
uint8_t gFrameSkipRowHover;
// Set in RunConfigScreen from the mouse.
uint8_t gConfineRowHover;
uint8_t gSmokeRowHover;
// Opening counts, 0 to kPanelOpenFrames, of the two side panels; DrawHelpPanels steps them once
// per drawn frame.
int32_t gManualPanelFrames;
int32_t gHelpPanelFrames;
// Frames the demo idle number stays up; 0 hides it.
int32_t gConfigIdleNumberFrames;
// -1 means not loaded; the pictures are loaded on entry and deleted on leaving.
ImageHandle gSoundBarImage = -1;
ImageHandle gSoundKnobImage = -1;
ImageHandle gManualImages[kManualImageCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

namespace {

// Indexes into gKeyStates.
constexpr int kKeyUpArrow = 200;
constexpr int kKeyDownArrow = 208;
// Largest demo idle time either way, in seconds.
constexpr int kDemoIdleLimit = 120;
constexpr int kIdleNumberFrames = 180;
// gMenuEntryFrames stops here; the cross-fade uses only the first 25.
constexpr int kEntryFramesCap = 80;
// A side panel draws its text only at this count.
constexpr int kPanelOpenFrames = 10;
constexpr uint8_t kVolumeAfterReset = 74;
// What the drag formula of DragSliders gives for 74: 74 × 255 / 100 = 188.7, truncated.
constexpr int kMusicVolumeAfterReset = 188;
// Inside the back button, so after a right press moves the mouse here the next frame hovers button
// 1 and a second right press leaves.
constexpr int kBackPointX = 400;
constexpr int kBackPointY = 566;

// Picture files in the order of gManualImages: the melee page first (no row shows it), then one per page.
constexpr const char* kManualImagePaths[kManualImageCount] = {
    "RES\\sys\\manual\\Melee.png", "RES\\sys\\manual\\Mainshot.png", "RES\\sys\\manual\\SLDshot.png",
    "RES\\sys\\manual\\Bush.png",  "RES\\sys\\manual\\MSSL.png",     "RES\\sys\\manual\\Dash.png",
    "RES\\sys\\manual\\Aiming.png", "RES\\sys\\manual\\Roll.png",    "RES\\sys\\manual\\Map.png",
    "RES\\sys\\manual\\Reload.png"};

// Longest explanation a manual page can have.
constexpr int kManualLinesMax = 11;

// One key row: its label and the label's x offset in its box, and its manual page: the title, the picture
// (index into gManualImages, -1 none) and the explanation, drawn in pairs.
struct KeyRowInfo {
    const char* label;
    // Horizontal offset of the label inside its 121-pixel box.
    int offset;
    const char* pageTitle;
    // Index into gManualImages, or -1 for no picture.
    int picture;
    // Unfilled lines are null, and DrawManualPage stops at the first null.
    const char* lines[kManualLinesMax];
};

// Row r uses entry r - 1, the same index as gActionKeys and gActionKeyLabels, so this order must
// match theirs.
const KeyRowInfo kKeyRows[kKeyActionCount] = {
    // Attack (player): the main shot and the melee.
    {"\x8dU\x8c\x82(\x83v\x83\x8c\x83" "C\x83\x84\x81[)", 4, "\x81\xa1\x83\x81\x83" "C\x83\x93\x83V\x83\x87\x83" "b\x83g & \x83\x81\x83\x8c\x81[", 1,
     {"\x83v\x83\x8c\x83" "C\x83\x84\x81[\x96{\x91\xcc\x82\xcc\x83K\x83\x93\x82\xf0\x8c\x82\x82\xc2\x81" "B", "\x89\x9f\x82\xb5\x82\xc1\x82\xcf\x82\xc8\x82\xb5\x82\xc5\x98" "A\x8e\xcb\x82\xc5\x82\xab\x82\xe9\x81" "B", "\x93G\x82\xcc\x82\xb7\x82\xae\x8b\xdf\x82\xad\x82\xc5\x89\x9f\x82\xb7\x82\xc6",
      "\x8c\x95\x82\xf0\x90U\x82\xe9\x83\x81\x83\x8c\x81[\x8dU\x8c\x82\x82\xc9\x82\xc8\x82\xe9\x81" "B", "\x83\x81\x83\x8c\x81[\x82\xcd\x91\xb1\x82\xaf\x82\xc4\x89\x9f\x82\xb7\x82\xc6", "\x83R\x83\x93\x83{\x82\xaa\x82\xc2\x82\xc8\x82\xaa\x82\xe9\x81" "B"}},
    // Attack (shield): the shield shot.
    {"\x8dU\x8c\x82(\x83V\x81[\x83\x8b\x83h)", 12, "\x81\xa1\x83V\x81[\x83\x8b\x83h\x83V\x83\x87\x83" "b\x83g", 2,
     {"\x95\x82\x82\xa9\x82\xf1\x82\xc5\x82\xa2\x82\xe9\x83V\x81[\x83\x8b\x83h\x82\xcc\x83K\x83\x93\x82\xf0", "\x8c\x82\x82\xc2\x81" "B\x91_\x82\xa2\x82\xcd\x83J\x81[\x83\x5c\x83\x8b\x82\xcc\x95\xfb\x8c\xfc\x81" "B", "\x8e" "c\x92" "e\x82\xcd\x83\x81\x83" "C\x83\x93\x83V\x83\x87\x83" "b\x83g\x82\xc6\x82\xcd",
      "\x95\xca\x82\xc9\x90\x94\x82\xa6\x82\xe7\x82\xea\x82\xe9\x81" "B"}},
    // Shield bash.
    {"\x83V\x81[\x83\x8b\x83h\x83o\x83" "b\x83V\x83\x85", 4, "\x81\xa1\x83V\x81[\x83\x8b\x83h\x83o\x83" "b\x83V\x83\x85", 3,
     {"\x83V\x81[\x83\x8b\x83h\x82\xf0\x83J\x81[\x83\x5c\x83\x8b\x82\xcc\x95\xfb\x8c\xfc\x82\xd6", "\x94\xf2\x82\xce\x82\xb5\x82\xc4\x91\xcc\x93\x96\x82\xbd\x82\xe8\x82\xb3\x82\xb9\x82\xe9\x81" "B", "\x94\xf2\x82\xf1\x82\xc5\x82\xa2\x82\xe9\x8a\xd4\x82\xcd\x93G\x82\xcc\x92" "e\x82\xf0",
      "\x96h\x82\xa2\x82\xc5\x82\xad\x82\xea\x82\xe9\x81" "B", "\x83\x8d\x81[\x83\x8b\x82\xc5\x8e\xe8\x8c\xb3\x82\xc9\x88\xf8\x82\xab\x96\xdf\x82\xb9\x82\xe9\x81" "B"}},
    // Flare: the magic missile page.
    {"\x83t\x83\x8c\x83" "A", 40, "\x81\xa1\x83}\x83W\x83" "b\x83N\x83~\x83T\x83" "C\x83\x8b", 4,
     {"MAGIC\x82\xf0\x8f\xc1\x94\xef\x82\xb5\x82\xc4\x83t\x83\x8c\x83" "A\x82\xf0\x95\xfa\x82\xbf\x81" "A", "\x93G\x82\xcc\x83~\x83T\x83" "C\x83\x8b\x82\xf0\x88\xf8\x82\xab\x82\xc2\x82\xaf\x82\xe9\x81" "B", "\x83\x8d\x83" "b\x83N\x83I\x83\x93\x82\xb5\x82\xbd\x93G\x82\xc9\x82\xcd",
      "\x83~\x83T\x83" "C\x83\x8b\x82\xaa\x94\xf2\x82\xf1\x82\xc5\x82\xa2\x82\xad\x81" "B"}},
    // Dash.
    {"\x83_\x83" "b\x83V\x83\x85", 32, "\x81\xa1\x83_\x83" "b\x83V\x83\x85", 5,
     {"\x89\x9f\x82\xb5\x82\xc4\x82\xa2\x82\xe9\x8a\xd4\x81" "A\x91\xac\x82\xad\x94\xf2\x82\xd4\x81" "B", "MAGIC\x82\xf0\x8f\xad\x82\xb5\x82\xb8\x82\xc2\x8f\xc1\x94\xef\x82\xb7\x82\xe9\x81" "B", "\x97\xa3\x82\xea\x82\xbd\x93G\x82\xc9\x8b\xdf\x82\xc3\x82\xad\x8e\x9e\x82\xe2",
      "\x92" "e\x82\xa9\x82\xe7\x93\xa6\x82\xb0\x82\xe9\x8e\x9e\x82\xc9\x82\xc7\x82\xa4\x82\xbc\x81" "B"}},
    // Aim assist: aiming, and what the radar colours mean.
    {"\x83G\x83" "C\x83\x80\x83" "A\x83V\x83X\x83g", 12, "\x81\xa1\x91_\x82\xa4", 6,
     {"\x89\x9f\x82\xb5\x82\xc4\x82\xa2\x82\xe9\x8a\xd4\x81" "A\x83J\x81[\x83\x5c\x83\x8b\x8b\xdf\x82\xad\x82\xcc", "\x93G\x82\xc9\x8f\xc6\x8f\x80\x82\xaa\x8d\x87\x82\xa2\x82\xe2\x82\xb7\x82\xad\x82\xc8\x82\xe9\x81" "B", "\x83\x8c\x81[\x83_\x81[\x82\xcc\x93_\x82\xcc\x90" "F\x82\xc9\x82\xc2\x82\xa2\x82\xc4\x81" "B",
      "\x97\xce\x82\xcd\x95\x81\x92\xca\x82\xcc\x93G\x81" "B", "\x90\xc2\x82\xcd\x8e\xe7\x82\xe9\x82\xd7\x82\xab\x96\xda\x95W\x82\xa9\x81" "A\x96\xb3\x97\xcd\x89\xbb\x82\xb5\x82\xbd\x93G\x81" "B"}},
    // Roll (right) and roll (left) share one page.
    {"\x83\x8d\x81[\x83\x8b(\x89" "E)", 28, "\x81\xa1\x83\x8d\x81[\x83\x8b (\x83L\x81[2\x82\xc2\x97\xbc\x89\x9f\x82\xb5)", 7,
     {"\x8f" "d\x97v\x81" "B\x8d\xb6\x89" "E\x82\xcc\x83\x8d\x81[\x83\x8b\x83L\x81[\x97\xbc\x89\x9f\x82\xb5\x82\xc5\x8eg\x97p\x81" "B", "MAGIC\x82\xf0\x8f\xc1\x94\xef\x82\xb5\x82\xc2\x82\xc2\x89\xa1\x82\xc9\x83_\x83" "b\x83V\x83\x85\x82\xb7\x82\xe9\x81" "B",
      "\x8b}\x90\xf9\x89\xf1\x82\xc9\x89\xc1\x82\xa6\x81" "A\x82\xb2\x82\xad\x82\xed\x82\xb8\x82\xa9\x82\xc8\x96\xb3\x93G\x8e\x9e\x8a\xd4\x82\xaa", "\x94\xad\x90\xb6\x82\xb7\x82\xe9\x82\xcc\x82\xc5\x81" "A\x8a\xeb\x82\xc8\x82\xa2\x82\xc6\x8ev\x82\xc1\x82\xbd\x82\xe7\x82\xb1\x82\xea\x81" "B",
      "\x8e\x80\x82\xc9\x82\xbb\x82\xa4\x82\xbe\x82\xc6\x8ev\x82\xc1\x82\xbd\x82\xe7\x82\xc6\x82\xc9\x82\xa9\x82\xad\x97\xbc\x89\x9f\x82\xb5\x81" "B", "\x82\xd9\x82\xf1\x82\xc6\x8f" "d\x97v\x81" "B", "\x82\xdc\x82\xbd\x81" "A\x83o\x83" "b\x83V\x83\x85\x82\xc5\x94\xf2\x82\xf1\x82\xc5\x82\xa2\x82\xc1\x82\xbd\x83V\x81[\x83\x8b\x83h\x82\xf0",
      "\x8e\xe8\x8c\xb3\x82\xc9\x88\xf8\x82\xab\x96\xdf\x82\xb7\x8c\xf8\x89\xca\x82\xe0\x82\xa0\x82\xe9\x81" "B"}},
    {"\x83\x8d\x81[\x83\x8b(\x8d\xb6)", 28, "\x81\xa1\x83\x8d\x81[\x83\x8b (\x83L\x81[2\x82\xc2\x97\xbc\x89\x9f\x82\xb5)", 7,
     {"\x8f" "d\x97v\x81" "B\x8d\xb6\x89" "E\x82\xcc\x83\x8d\x81[\x83\x8b\x83L\x81[\x97\xbc\x89\x9f\x82\xb5\x82\xc5\x8eg\x97p\x81" "B", "MAGIC\x82\xf0\x8f\xc1\x94\xef\x82\xb5\x82\xc2\x82\xc2\x89\xa1\x82\xc9\x83_\x83" "b\x83V\x83\x85\x82\xb7\x82\xe9\x81" "B",
      "\x8b}\x90\xf9\x89\xf1\x82\xc9\x89\xc1\x82\xa6\x81" "A\x82\xb2\x82\xad\x82\xed\x82\xb8\x82\xa9\x82\xc8\x96\xb3\x93G\x8e\x9e\x8a\xd4\x82\xaa", "\x94\xad\x90\xb6\x82\xb7\x82\xe9\x82\xcc\x82\xc5\x81" "A\x8a\xeb\x82\xc8\x82\xa2\x82\xc6\x8ev\x82\xc1\x82\xbd\x82\xe7\x82\xb1\x82\xea\x81" "B",
      "\x8e\x80\x82\xc9\x82\xbb\x82\xa4\x82\xbe\x82\xc6\x8ev\x82\xc1\x82\xbd\x82\xe7\x82\xc6\x82\xc9\x82\xa9\x82\xad\x97\xbc\x89\x9f\x82\xb5\x81" "B", "\x82\xd9\x82\xf1\x82\xc6\x8f" "d\x97v\x81" "B", "\x82\xdc\x82\xbd\x81" "A\x83o\x83" "b\x83V\x83\x85\x82\xc5\x94\xf2\x82\xf1\x82\xc5\x82\xa2\x82\xc1\x82\xbd\x83V\x81[\x83\x8b\x83h\x82\xf0",
      "\x8e\xe8\x8c\xb3\x82\xc9\x88\xf8\x82\xab\x96\xdf\x82\xb7\x8c\xf8\x89\xca\x82\xe0\x82\xa0\x82\xe9\x81" "B"}},
    // Full map.
    {"\x91S\x91\xcc\x83}\x83" "b\x83v", 28, "\x81\xa1\x91S\x91\xccMAP", 8,
     {"\x89\x9f\x82\xb5\x82\xc4\x82\xa2\x82\xe9\x8a\xd4\x81" "A\x83X\x83" "e\x81[\x83W\x91S\x91\xcc\x82\xcc", "\x92n\x90}\x82\xf0\x95\x5c\x8e\xa6\x82\xb7\x82\xe9\x81" "B", "\x93G\x82\xe2\x96\xda\x95W\x82\xcc\x88\xca\x92u\x82\xf0\x8am\x82\xa9\x82\xdf\x82\xbd\x82\xa2",
      "\x8e\x9e\x82\xc9\x82\xc7\x82\xa4\x82\xbc\x81" "B"}},
    // Reload.
    {"\x83\x8a\x83\x8d\x81[\x83h", 32, "\x81\xa1\x83\x8a\x83\x8d\x81[\x83h", 9,
     {"\x83\x81\x83" "C\x83\x93\x83V\x83\x87\x83" "b\x83g\x82\xc6\x83V\x81[\x83\x8b\x83h\x83V\x83\x87\x83" "b\x83g\x82\xcc", "\x8e" "c\x92" "e\x82\xf0\x89\xf1\x95\x9c\x82\xb3\x82\xb9\x82\xe9\x81" "B \x8eg\x97p\x96\xb3\x90\xa7\x8c\xc0\x81" "B",
      "\x8e" "c\x92" "e\x83[\x83\x8d\x82\xc5\x8b\xad\x90\xa7\x83\x8a\x83\x8d\x81[\x83h\x82\xb7\x82\xe9\x82\xe6\x82\xe8\x82\xe0", "\x8e\xa9\x94\xad\x93I\x82\xc9\x8ds\x82\xc1\x82\xbd\x82\xd9\x82\xa4\x82\xaa\x82\xe2\x82\xe2\x91\xac\x82\xad\x8d\xcf\x82\xde\x81" "B",
      "\x82\xc8\x82\xa8\x81" "A\x83\x8a\x83\x8d\x81[\x83h\x92\x86\x82\xcd\x8b\xad\x90\xa7\x81" "E\x8e\xe8\x93\xae\x96\xe2\x82\xed\x82\xb8", "MAGIC\x82\xcc\x89\xf1\x95\x9c\x82\xaa\x8f\xad\x82\xb5\x93\xdd\x82\xad\x82\xc8\x82\xe9\x81" "B"}},
    // Pause.
    {"\x88\xea\x8e\x9e\x92\xe2\x8e~", 32, "\x81\xa1\x88\xea\x8e\x9e\x92\xe2\x8e~", -1, {"\x88\xea\x8bx\x82\xdd\x82\xb5\x82\xbd\x82\xa2\x8e\x9e\x81" "A", "\x83^\x83" "C\x83g\x83\x8b\x82\xc9\x96\xdf\x82\xe8\x82\xbd\x82\xa2\x8e\x9e\x82\xc9\x82\xc7\x82\xa4\x82\xbc\x81" "B"}},
};

// Help of the settings column, by what is under the mouse.
constexpr const char* kVolumeHelp[] = {"\x89\xb9\x97\xca\x82\xcc\x92\xb2\x90\xdf\x82\xc5\x82\xb7\x81" "B", "\x8f" "c\x92\xb7\x83{\x83^\x83\x93\x82\xf0\x8d\xb6\x89" "E\x82\xc9\x83h\x83\x89\x83" "b\x83O\x82\xb5\x82\xc4",
                                       "\x92\xb2\x90\xae\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81" "B"};
// DrawHelpLines takes the line count from each array's size.
constexpr const char* kDensityHelp[] = {"\x83}\x83" "E\x83X\x83J\x81[\x83\x5c\x83\x8b\x82\xc9\x95t\x91\xae\x82\xb7\x82\xe9", "\x8f\x5c\x8e\x9a\x90\xfc\x82\xcc\x94Z\x93x\x82\xf0\x81" "A\x8el\x8ap\x83{\x83^\x83\x93\x82\xcc",
                                        "\x8d\xb6\x89" "E\x83h\x83\x89\x83" "b\x83O\x82\xc5\x92\xb2\x90\xae\x82\xc5\x82\xab\x82\xdc\x82\xb7\x81" "B"};
constexpr const char* kFrameSkipHelp[] = {"\x8f\x88\x97\x9d\x82\xaa\x8f" "d\x82\xa2\x8e\x9e\x82\xc9\x95`\x89\xe6\x82\xf0\x82\xa0\x82\xab\x82\xe7\x82\xdf", "\x82\xc4" "fps\x82\xf0\x88\xdb\x8e\x9d\x82\xb5\x82\xdc\x82\xb7\x81" "B",
                                          "\x83J\x83N\x83J\x83N\x82\xc8\x8c\xa9\x82\xbd\x96\xda\x82\xc6\x88\xf8\x82\xab\x8a\xb7\x82\xa6\x82\xc9", "\x83Q\x81[\x83\x80\x83X\x83s\x81[\x83h\x82\xaa(\x82\xa0\x82\xdc\x82\xe8)\x97\x8e\x82\xbf\x82\xc8",
                                          "\x82\xa2\x82\xc6\x82\xa2\x82\xa4\x82\xb1\x82\xc6\x82\xc5\x82\xb7\x81" "B"};
constexpr const char* kConfineHelp[] = {"\x83" "E\x83" "C\x83\x93\x83h\x83" "E\x83\x82\x81[\x83h\x82\xc5\x83v\x83\x8c\x83" "C\x8e\x9e\x82\xc9\x81" "A", "\x83}\x83" "E\x83X\x83J\x81[\x83\x5c\x83\x8b\x82\xf0\x8f\xed\x82\xc9\x83Q\x81[\x83\x80\x89\xe6\x96\xca",
                                        "\x82\xcc\x8f\xe3\x82\xc9\x92u\x82\xad\x82\xe6\x82\xa4\x82\xc9\x82\xb5\x82\xdc\x82\xb7\x81" "B", "\x81\xa6\x81@\x89\xe6\x96\xca\x8aO\x82\xc9\x82\xa0\x82\xe9\x83J\x81[\x83\x5c\x83\x8b\x82\xcd\x88\xf8\x82\xc1\x92\xa3\x82\xe8\x96\xdf\x82\xb5\x82\xdc\x82\xb7\x82\xaa",
                                        "\x81@\x82\xc7\x82\xa4\x82\xb5\x82\xc4\x82\xe0\x88\xea\x8fu\x82\xcd\x8aO\x82\xc9\x8fo\x82\xc4\x82\xb5\x82\xdc\x82\xa4\x82\xbd\x82\xdf\x81" "A",
                                        "\x81@\x8a\xae\x91S\x82\xc9\x83Q\x81[\x83\x80\x82\xcc\x94\xf1\x83" "A\x83N\x83" "e\x83" "B\x83u\x89\xbb\x82\xf0\x96h\x82\xae\x82\xe0\x82\xcc", "\x81@\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81" "B",
                                        "\x81\xa6\x81@\x83Q\x81[\x83\x80\x83v\x83\x8c\x83" "C\x92\x86\x82\xcc\x82\xdd\x8b@\x94\x5c\x82\xb5\x82\xdc\x82\xb7\x81" "B"};

constexpr const char kKeyConfigTitle[] = "\x83L\x81[\x83R\x83\x93\x83t\x83" "B\x83O";
constexpr const char kResetLabel[] = "\x8f\x89\x8a\xfa\x90\xdd\x92\xe8\x82\xc9\x96\xdf\x82\xb7";
constexpr const char kBackLabel[] = "\x83^\x83" "C\x83g\x83\x8b\x82\xd6\x96\xdf\x82\xe9";
constexpr const char kVolumeTitle[] = "\x89\xb9\x97\xca";
constexpr const char kBgmLabel[] = "\x82" "a\x82" "f\x82l";
constexpr const char kSeLabel[] = "\x82r\x82" "d";
constexpr const char kDensityLabel[] = "\x83}\x83" "E\x83X\x83J\x81[\x83\x5c\x83\x8b\x95\xe2\x8f\x95\x90\xfc\x94Z\x93x";

// A text with the colour it is drawn in.
struct OptionText {
    const char* text;
    uint8_t r, g, b;
};
// Indexed by gFrameSkipLevel, 0 to 3; DrawFrameSkipRow also draws that many small boxes in the
// entry's colour.
const OptionText kFrameSkipTexts[4] = {
    {"\x83t\x83\x8c\x81[\x83\x80\x83X\x83L\x83" "b\x83v\x82\xf0\x8eg\x97p\x82\xb5\x82\xc8\x82\xa2", 155, 155, 155},
    {"\x83t\x83\x8c\x81[\x83\x80\x83X\x83L\x83" "b\x83v\x82\xf0\x8eg\x97p\x82\xb7\x82\xe9(\x8e\xe3)", 205, 150, 90},
    {"\x83t\x83\x8c\x81[\x83\x80\x83X\x83L\x83" "b\x83v\x82\xf0\x8eg\x97p\x82\xb7\x82\xe9(\x92\x86)", 255, 120, 10},
    {"\x83t\x83\x8c\x81[\x83\x80\x83X\x83L\x83" "b\x83v\x82\xf0\x8eg\x97p\x82\xb7\x82\xe9(\x8b\xad)", 255, 10, 10},
};
// [0] off, [1] on.
const OptionText kBossShieldTexts[2] = {{"\x83{\x83X\x82\xcc\x83V\x81[\x83\x8b\x83h\x8e" "c\x97\xca\x82\xf0\x95\x5c\x8e\xa6\x82\xb5\x82\xc8\x82\xa2", 155, 155, 155},
                                        {"\x83{\x83X\x82\xcc\x83V\x81[\x83\x8b\x83h\x8e" "c\x97\xca\x82\xf0\x95\x5c\x8e\xa6\x82\xb7\x82\xe9", 255, 150, 90}};
// Index 0 while gMouseConfine is 0, 1 otherwise.
const OptionText kConfineTexts[2] = {{"\x83}\x83" "E\x83X\x82\xcc\x88\xca\x92u\x82\xf0\x90\xa7\x8c\xc0\x82\xb5\x82\xc8\x82\xa2", 155, 155, 155},
                                     {"\x83}\x83" "E\x83X\x82\xf0\x8f\xed\x82\xc9\x83" "E\x83" "C\x83\x93\x83h\x83" "E\x93\xe0\x82\xc9\x92u\x82\xad", 255, 195, 205}};
// Index 0 while gBlueMissileSmoke is 0, 1 otherwise.
const OptionText kSmokeTexts[2] = {{"\x83~\x83T\x83" "C\x83\x8b\x82\xcd\x91S\x82\xc4\x94\x92\x82\xa2\x89\x8c\x82\xf0\x82\xd0\x82\xad", 155, 155, 155},
                                   {"\x8e\xa9\x95\xaa\x82\xcc\x83~\x83T\x83" "C\x83\x8b\x82\xf0\x90\xc2\x82\xa2\x89\x8c\x82\xc5\x8b\xe6\x95\xca\x82\xb7\x82\xe9", 155, 195, 255}};

// The mouse of the previous frame, for the idle number's "mouse moved" rule.
int16_t gIdleNumberMouseX;
int16_t gIdleNumberMouseY;

// The slide shift of every panel: twice the slide count.
int Slide()
{
    // gMenuAnimFrames counts down in RunConfigScreen, so panels slide into place: at 20 the left
    // column is drawn 40 pixels left and the right column 40 pixels right, and the hit tests shift
    // with them.
    return 2 * int(gMenuAnimFrames);
}

void PlaySoundEffect(SoundHandle sound)
{
    KitPlaySound(sound, SoundPlayTypeBackground, 1);
}

void SetBlendOff()
{
    KitSetDrawBlendMode(BlendModeNone, 255);
}

void MoveMouseTo(int x, int y)
{
    // The cached position is set too, so hit tests later in this frame already see the new point.
    KitSetMousePos(x, y);
    gMouseX = int16_t(x);
    gMouseY = int16_t(y);
}

void DeleteImage(ImageHandle& handle)
{
    // Afterwards the handle is -1, so deleting twice does nothing.
    if (handle > 0) KitDeleteHandle(handle);
    handle = -1;
}

// The screen's pictures go as it is left: each visit loads them again.
void DeleteConfigImages()
{
    DeleteImage(gSoundBarImage);
    DeleteImage(gSoundKnobImage);
    for (ImageHandle& image : gManualImages) DeleteImage(image);
}

void RefreshKeyNames()
{
    // Labels are looked up here and on each change, not every frame.
    for (int i = 0; i < kKeyActionCount; ++i) gActionKeyLabels[i] = GetKeyName(gActionKeys[i]);
}

bool IsNamedKey(int keyCode)
{
    // A code named like -1 has no real name and is refused as a binding.
    return std::strcmp(GetKeyName(keyCode), GetKeyName(-1)) != 0;
}

void LeaveConfigScreen()
{
    // Saving comes first. The music setting 0..144 maps to 0..255: 144 gives 255 and 74 gives 131.
    SaveSettings();
    KitSetMusicVolume(TruncToInt(gBgmVolume * 255.0 / 144.0));
    RequestTitleScene();
    // EnterConfigScreen loads these again on the next visit.
    DeleteConfigImages();
    // The slide count is cleared for the next screen.
    gMenuAnimFrames = 0;
}

int ClampInt(int v, int lo, int hi)
{
    return std::clamp(v, lo, hi);
}

void DragSliders()
{
    const int c = Slide();
    if (gConfigSliderGrab[0]) {
        // The knob's left edge sits 154 pixels past the slid origin: with c at 0 and the mouse at
        // 200 the volume is 46, clamped to 0..144.
        gBgmVolume = uint8_t(ClampInt(gMouseX - c - 154, 0, 144));
        // Music follows the drag at once; setting 74 gives 188, the same as after a reset.
        KitSetSoundVolume(TruncToInt(gBgmVolume * 255.0 / 100.0), gBgmCurrent);
    }
    // The effect setting is only stored here; the handles get it when HandleLeftPress next calls
    // ApplySoundEffectVolume.
    if (gConfigSliderGrab[1]) gSeVolume = uint8_t(ClampInt(gMouseX - c - 154, 0, 144));
    // Density is twice the drag offset, so it runs 0 to 200 in steps of 2: the mouse at 228 with c
    // at 0 gives 100.
    if (gConfigSliderGrab[2]) gCursorLineDensity = uint8_t(2 * ClampInt(gMouseX - c - 178, 0, 100));
}

void ResetVolumes()
{
    // The click plays only when the reset changes something.
    if (gBgmVolume != kVolumeAfterReset || gSeVolume != kVolumeAfterReset) PlaySoundEffect(gSeSentak);
    gBgmVolume = kVolumeAfterReset;
    gSeVolume = kVolumeAfterReset;
    // Music is set straight to what the drag would give for 74.
    KitSetSoundVolume(kMusicVolumeAfterReset, gBgmCurrent);
    ApplySoundEffectVolume(gSeVolume);
}

void ResetKeys()
{
    // The defaults are copied over every binding, then the labels follow.
    std::copy(std::begin(kDefaultActionKeys), std::end(kDefaultActionKeys), gActionKeys);
    PlaySoundEffect(gSeSentak);
    RefreshKeyNames();
}

void HandleLeftPress()
{
    switch (gConfigHoverButton) {
    case 2: ResetVolumes(); break;
    case 3: ResetKeys(); break;
    default: break;
    }
    // Choosing a row other than the capturing one plays a click; a press on the capturing row
    // keeps it quietly.
    if (gConfigHoverRow != 0 && gConfigHoverRow != gConfigCaptureRow) {
        PlaySoundEffect(gSeSentak);
        gPressMouseLeft = 2; // the press that chose the row is not taken as its key
    }
    // A press off the rows clears the capture.
    gConfigCaptureRow = gConfigHoverRow;
    // Every left press pushes the current effect setting to all handles, taking up any slider
    // change since the last press.
    ApplySoundEffectVolume(gSeVolume);
    if (gFrameSkipRowHover) {
        // Cycles 0, 1, 2, 3, 0.
        gFrameSkipLevel = uint8_t((gFrameSkipLevel + 1) % 4);
        PlaySoundEffect(gSeSentak);
    }
    if (gConfineRowHover) {
        gMouseConfine = gMouseConfine ? 0 : 1;
        PlaySoundEffect(gSeSentak);
    }
    if (gSmokeRowHover) {
        gBlueMissileSmoke = gBlueMissileSmoke ? 0 : 1;
        PlaySoundEffect(gSeSentak);
    }
}

void CaptureKey()
{
    // Nothing to bind, or the press that chose the row is still marked 2.
    if (gConfigCaptureRow == 0 || gPressMouseLeft == 2) return;
    const int key = GetFirstPressedKey();
    // With no key pressed, or a key without a name, the row keeps waiting.
    if (key < 0 || !IsNamedKey(key)) return;
    uint8_t& bound = gActionKeys[gConfigCaptureRow - 1];
    // Pressing the key already bound changes nothing and makes no sound.
    if (key == bound) return;
    bound = uint8_t(key);
    // The row stays in capture, so a further key replaces this one.
    gActionKeyLabels[gConfigCaptureRow - 1] = GetKeyName(key);
    PlaySoundEffect(gSeSentak);
}

bool MouseIn(int x1, int x2, int y1, int y2)
{
    // All four edges are inclusive.
    return gMouseX >= x1 && gMouseX <= x2 && gMouseY >= y1 && gMouseY <= y2;
}

void FindSliderGrabs()
{
    const int c = Slide();
    // The music and effect knobs sit at 148 to 160 plus their value, on the bands y 100..130 and
    // 150..180.
    gConfigSliderGrab[0] = MouseIn(148 - c + gBgmVolume, 160 - c + gBgmVolume, 100, 130) ? 1 : 0;
    gConfigSliderGrab[1] = MouseIn(148 - c + gSeVolume, 160 - c + gSeVolume, 150, 180) ? 1 : 0;
    // The density knob moves half its value, 0 to 100 pixels.
    const int half = gCursorLineDensity / 2;
    gConfigSliderGrab[2] = MouseIn(160 - c + half, 178 - c + half, 342, 368) ? 1 : 0;
}

void FindHoverButton()
{
    const int c = Slide();
    // The back button does not slide.
    if (MouseIn(340, 464, 556, 580)) gConfigHoverButton = 1;
    else if (MouseIn(160 - c, 284 - c, 220, 244)) gConfigHoverButton = 2;
    else if (MouseIn(570 + c, 694 + c, 526, 550)) gConfigHoverButton = 3;
    else gConfigHoverButton = 0;
    // Hovering any button ends key capture.
    if (gConfigHoverButton != 0) gConfigCaptureRow = 0;
}

// ---- drawing ---------------------------------------------------------------------------------------------------

void DrawButton(int x, int y, const char* label, bool hovered, uint32_t frameColour)
{
    // Full alpha when hovered, 105 otherwise.
    KitSetDrawBlendMode(BlendModeAlpha, hovered ? 255 : 105);
    DrawDoubleFrame(x, y, 120, 24, frameColour);
    KitDrawText(x + 11, y + 5, label, KitPackColor(225, 225, 225), gMenuFont14);
    SetBlendOff();
}

void DrawCheckBox(int x, int y, bool on)
{
    KitDrawBox(x, y, x + 18, y + 18, KitPackColor(199, 199, 199), 0);
    // An inner box 3 pixels in marks the option as on.
    if (on) KitDrawBox(x + 3, y + 3, x + 15, y + 15, KitPackColor(199, 199, 199), 1);
}

void DrawOptionText(int x, int y, const OptionText& t)
{
    KitDrawText(x, y, t.text, KitPackColor(t.r, t.g, t.b), gMenuFont14);
}

void DrawRowFill(int x1, int y1, int x2, int y2)
{
    KitSetDrawBlendMode(BlendModeAlpha, 42);
    KitDrawBox(x1, y1, x2, y2, KitPackColor(255, 255, 255), 1);
    SetBlendOff();
}

// A help panel at opening count n: five black rectangles growing from the left edge, or mirrored from the
// right one.
void DrawHelpPanelShade(int n, bool fromRight)
{
    // The alpha rises to full at count 8: at count 4 it is half.
    const double f = n > 7 ? 1.0 : n / 8.0;
    for (int k = 0; k < 5; ++k) {
        // Each of the five boxes is a pixel wider on each side than the one before and fainter: at
        // count 10, box 0 spans x 20..380 and box 4 spans 16..384 and y 26..544.
        int x1 = 2 * n - k;
        int x2 = 38 * n + k;
        // Mirrored about the screen width, so from the right box 0 spans width − 380 to width −
        // 20.
        if (fromRight) {
            const int left = kKitScreenWidth - x2;
            x2 = kKitScreenWidth - x1;
            x1 = left;
        }
        // Alphas 150, 120, 90, 60 and 30, each times f.
        KitSetDrawBlendMode(BlendModeAlpha, TruncToInt((150 - 30 * k) * f));
        KitDrawBox(x1, 30 - k, x2, 540 + k, 0, 1);
    }
    SetBlendOff();
}

void DrawManualPage(int row)
{
    const KeyRowInfo& info = kKeyRows[row - 1];
    // A picture index of -1 draws no picture.
    if (info.picture >= 0) KitDrawRotatedImage(200, 200, 1.0, 0.0, gManualImages[info.picture], 1);
    const uint32_t white = KitPackColor(235, 235, 235);
    KitDrawText(50, 334, info.pageTitle, KitPackColor(255, 215, 125), gMenuFont14);
    // Stops at 11 lines or the first null.
    for (int i = 0; i < kManualLinesMax && info.lines[i]; ++i) {
        const int pair = i / 2;
        const bool continuation = (i % 2) != 0;
        KitDrawText(continuation ? 64 : 78, 358 + 32 * pair + (continuation ? 14 : 0), info.lines[i], white,
                    gMenuFont14);
    }
}

template <size_t N>
void DrawHelpLines(const char* const (&lines)[N])
{
    // One line every 18 pixels from y 80.
    for (size_t i = 0; i < N; ++i)
        KitDrawText(436, 80 + 18 * int(i), lines[i], KitPackColor(235, 235, 235), gMenuFont14);
}

void DrawSettingsHelp()
{
    // First match wins: the volume area above y 280, then the density band 321..379, then the
    // frame skip and confine rows. The boss shield and smoke rows show no help.
    if (gMouseY < 280) DrawHelpLines(kVolumeHelp);
    else if (gMouseY >= 321 && gMouseY <= 379) DrawHelpLines(kDensityHelp);
    else if (gFrameSkipRowHover) DrawHelpLines(kFrameSkipHelp);
    else if (gConfineRowHover) DrawHelpLines(kConfineHelp);
}

int StepPanel(int n, bool opening)
{
    // Opening counts up to 10 and closing down to 0, one step per call.
    return opening ? std::min(n + 1, kPanelOpenFrames) : std::max(n - 1, 0);
}

void DrawHelpPanels()
{
    const bool inHeight = gMouseY >= 61 && gMouseY <= 519;
    // The manual panel opens while the mouse is right of 490, over the key column, and is drawn
    // from the left edge; the help panel opens for the left column and is drawn from the right, so
    // each opens on the side away from the mouse.
    gManualPanelFrames = StepPanel(gManualPanelFrames, gMouseX >= 491 && inHeight);
    gHelpPanelFrames = StepPanel(gHelpPanelFrames, gMouseX <= 369 && inHeight);
    if (gManualPanelFrames > 0) {
        DrawHelpPanelShade(gManualPanelFrames, false);
        // The page appears only when the panel is fully open and a row is hovered.
        if (gManualPanelFrames >= kPanelOpenFrames && gConfigHoverRow != 0) DrawManualPage(gConfigHoverRow);
    }
    if (gHelpPanelFrames > 0) {
        DrawHelpPanelShade(gHelpPanelFrames, true);
        if (gHelpPanelFrames >= kPanelOpenFrames) DrawSettingsHelp();
    }
}

void DrawCrossFadeFromTitle()
{
    // The title fades over the first 25 frames: alpha 255 at 0 and 5 at 25.
    if (gMenuEntryFrames > 25) return;
    // max keeps the alpha from going negative.
    KitSetDrawBlendMode(BlendModeAlpha, std::max(255 - 10 * gMenuEntryFrames, 0));
    KitDrawImage(0, 0, gTitleImage, 0);
    SetBlendOff();
    DrawTitleItemsFading(122 - 5 * gMenuEntryFrames);
}

} // namespace

// ---- entering ----------------------------------------------------------------------------------------------------

void EnterConfigScreen()
{
    // Loaded on every entry, because LeaveConfigScreen deletes them.
    ReplaceImage(gSoundBarImage, "RES\\sys\\sound_bar.png");
    ReplaceImage(gSoundKnobImage, "RES\\sys\\sound_bar.bmp");
    for (int i = 0; i < kManualImageCount; ++i) ReplaceImage(gManualImages[i], kManualImagePaths[i]);
    gConfigHoverRow = 0;
    gConfigCaptureRow = 0;
    gConfigHoverButton = 0;
    std::fill(std::begin(gConfigSliderGrab), std::end(gConfigSliderGrab), 0);
    gFrameSkipRowHover = 0;
    gConfineRowHover = 0;
    gSmokeRowHover = 0;
    gManualPanelFrames = 0;
    gHelpPanelFrames = 0;
    gConfigIdleNumberFrames = 0;
    // Zero restarts the cross-fade from the title.
    gMenuEntryFrames = 0;
    // Taking the current mouse as the last one keeps the first frame from counting as a move.
    gIdleNumberMouseX = gMouseX;
    gIdleNumberMouseY = gMouseY;
    RefreshKeyNames();
}

// ---- the frame ---------------------------------------------------------------------------------------------------

void RunConfigScreen()
{
    // Counts the slide down to 0.
    if (gMenuAnimFrames > 0) --gMenuAnimFrames;
    gMenuEntryFrames = std::min(gMenuEntryFrames + 1, kEntryFramesCap);
    const int c = Slide();

    gConfigHoverRow = 0;
    // Rows are 40 pixels high from y 80: y 81 gives row 1, y 519 row 11, and y 520 would be row
    // 12, which counts as none.
    if (gMouseX > 500 + c && gMouseX < 758 + c && gMouseY > 80) {
        const int row = (gMouseY - 80) / 40 + 1;
        gConfigHoverRow = uint8_t(row >= 12 ? 0 : row);
    }

    // A right press on the back button leaves at once.
    if (gPressMouseRight == 1 && gConfigHoverButton == 1) {
        LeaveConfigScreen();
        return;
    }
    // Any other right press cancels the capture, plays the cancel sound and moves the mouse to the
    // back button; a right press on the row waiting for a key does none of this.
    if (gPressMouseRight == 1 && !(gConfigCaptureRow != 0 && gConfigHoverRow == gConfigCaptureRow)) {
        gConfigCaptureRow = 0;
        PlaySoundEffect(gSeCansel);
        MoveMouseTo(kBackPointX, kBackPointY);
        gBoostFrames = 30;
    }

    // The confine and smoke rows; the frame skip row's hover comes from the last draw.
    gConfineRowHover = (gMouseX > 80 - c && gMouseX < 370 - c && gMouseY >= 475 && gMouseY <= 499) ? 1 : 0;
    gSmokeRowHover = (gMouseX > 80 - c && gMouseX < 370 - c && gMouseY >= 515 && gMouseY <= 539) ? 1 : 0;

    // Drags run while the left button is held, with grabs from the previous frame.
    if (gPressMouseLeft != 0) DragSliders();
    if (gPressMouseLeft == 1) {
        // The back button wins over everything else on a left press.
        if (gConfigHoverButton == 1) {
            LeaveConfigScreen();
            return;
        }
        HandleLeftPress();
    }
    // After the press handling, so the 2 set on choosing a new row blocks capture in this frame.
    CaptureKey();
    // Hover state for the next frame is found last, after this frame's input.
    FindSliderGrabs();
    FindHoverButton();
}

void DrawKeyRow(int row, int x, int y, const char* label, const char* keyName, int offset, int hoveredRow)
{
    const bool hovered = row == hoveredRow;
    KitDrawBox(x, y, x + 121, y + 25, hovered ? KitPackColor(95, 105, 125) : KitPackColor(125, 125, 175), 1);
    KitDrawBox(x, y, x + 121, y + 25, KitPackColor(155, 155, 255), 0);
    KitDrawText(x + offset, y + 5, label, KitPackColor(205, 205, 205), gMenuFont14);

    KitDrawBox(x + 140, y, x + 250, y + 25, hovered ? KitPackColor(125, 125, 175) : KitPackColor(55, 55, 255), 1);
    const int width = KitGetTextWidth(keyName, -1, gMenuFont14);
    // The key name is centred in the 110-pixel box: a width of 30 puts it 40 pixels in.
    KitDrawText(x + 140 + (110 - width) / 2, y + 4, keyName, KitPackColor(255, 255, 255), gMenuFont14);

    if (row == gConfigCaptureRow) {
        const int c = Slide();
        KitSetDrawBlendMode(BlendModeAdd, 100);
        // The capture row gets an added grey band from 7 pixels above its boxes to 6 below: row 1
        // spans y 73..111.
        KitDrawBox(493 + c, 40 * row + 33, 757 + c, 40 * row + 71, KitPackColor(128, 128, 128), 1);
        SetBlendOff();
    }
}

void DrawVolumeSlider(int x, int y, int /*unused*/, int value, int which, int hovered)
{
    DrawDoubleFrame(x - 70, y - 4, 270, 38, hovered ? KitPackColor(0, 255, 0) : KitPackColor(0, 155, 0));
    KitDrawImage(x, y + 4, gSoundBarImage, 1);
    // Only which 0 or 1 reads a grab; any other value draws the knob dimmed.
    const bool grabbed = which >= 0 && which < 2 && gConfigSliderGrab[which];
    // The knob is dimmed unless grabbed; full brightness is restored right after.
    if (!grabbed) KitSetDrawBright(155, 155, 155);
    KitDrawImage(x + value, y, gSoundKnobImage, 1);
    KitSetDrawBright(255, 255, 255);
    // The value is printed beside the bar.
    DrawDigits3Large(value, x + 154, y + 6);
}

void DrawDensitySlider(int x, int /*unused*/, int /*unused*/, int hovered)
{
    KitDrawBox(x + 18, 344, x + 140, 366, hovered ? KitPackColor(255, 255, 255) : KitPackColor(199, 199, 199), 0);
    const int half = gCursorLineDensity / 2;
    const uint32_t knob = gConfigSliderGrab[2] ? KitPackColor(255, 255, 255) : KitPackColor(100, 100, 100);
    // The knob moves half the density, as FindSliderGrabs expects.
    KitDrawBox(x + half + 20, 346, x + half + 38, 364, knob, 1);
}

void DrawFrameSkipRow(int x)
{
    const int c = Slide();
    // The hover found here is read by HandleLeftPress in the next frame.
    gFrameSkipRowHover = (gMouseX >= 91 - c && gMouseX <= 349 - c && gMouseY >= 396 && gMouseY <= 414) ? 1 : 0;
    if (gFrameSkipRowHover) DrawRowFill(x + 12, 392, x + 298, 418);
    KitDrawBox(x + 30, 395, x + 59, 415, KitPackColor(199, 199, 199), 0);
    // Clamped so an out-of-range level still indexes the table.
    const int level = std::min<int>(gFrameSkipLevel, 3);
    const OptionText& t = kFrameSkipTexts[level];
    // One small box per level in that level's colour: level 2 draws two.
    for (int i = 0; i < level; ++i)
        KitDrawBox(x + 33 + 8 * i, 398, x + 40 + 8 * i, 412, KitPackColor(t.r, t.g, t.b), 1);
    DrawOptionText(x + 74, 398, t);
}

void DrawBossShieldRow(int x)
{
    const int c = Slide();
    const bool hovered = gMouseX >= 91 - c && gMouseX <= 349 - c && gMouseY >= 441 && gMouseY <= 459;
    // This option toggles here while drawing, on the frame of the press, not in HandleLeftPress.
    if (hovered && gPressMouseLeft == 1) {
        gShowBossShield = gShowBossShield ? 0 : 1;
        PlaySoundEffect(gSeSentak);
    }
    if (hovered) DrawRowFill(x + 12, 437, x + 298, 463);
    DrawCheckBox(94 - c, 433, gShowBossShield != 0);
    DrawOptionText(x + 60, 441, kBossShieldTexts[gShowBossShield ? 1 : 0]);
}

void DrawConfigScreen()
{
    const int c = Slide();
    KitDrawImage(0, 0, gTitleImage, 0);
    DrawShadedPanel(40 - c, 40, 330, 230);
    DrawShadedPanel(480 + c, 40, 288, 520);
    DrawShadedPanel(40 - c, 320, 330, 145);
    DrawShadedPanel(40 - c, 474, 330, 30);
    DrawShadedPanel(40 - c, 514, 330, 30);

    // Keys.
    DrawGlowText(530 + c, 46, kKeyConfigTitle, KitPackColor(205, 205, 255), 255);
    for (int r = 1; r <= kKeyActionCount; ++r) {
        const KeyRowInfo& info = kKeyRows[r - 1];
        // Row r sits at y 40 + 40r, so row 1 is at 80, matching the hover formula of
        // RunConfigScreen.
        DrawKeyRow(r, 500 + c, 40 + 40 * r, info.label, gActionKeyLabels[r - 1], info.offset, gConfigHoverRow);
    }

    // Buttons.
    const uint32_t green = KitPackColor(0, 155, 0);
    DrawButton(570 + c, 526, kResetLabel, gConfigHoverButton == 3, green);
    DrawButton(160 - c, 220, kResetLabel, gConfigHoverButton == 2, green);
    KitSetDrawBlendMode(BlendModeAlpha, 155);
    KitDrawBox(340, 556, 460, 580, 0, 1);
    SetBlendOff();
    DrawButton(340, 556, kBackLabel, gConfigHoverButton == 1,
               gConfigHoverButton == 1 ? KitPackColor(255, 0, 0) : green);

    // Volumes.
    DrawGlowText(194 - c, 50, kVolumeTitle, KitPackColor(205, 205, 255), 255);
    DrawVolumeSlider(150 - c, 100, 0, gBgmVolume, 0, MouseIn(80 - c, 350 - c, 96, 134) ? 1 : 0);
    DrawVolumeSlider(150 - c, 150, 0, gSeVolume, 1, MouseIn(80 - c, 350 - c, 146, 184) ? 1 : 0);
    const uint32_t labelColour = KitPackColor(205, 205, 205);
    KitDrawText(86 - c, 108, kBgmLabel, labelColour, gMenuFont14);
    KitDrawText(86 - c, 158, kSeLabel, labelColour, gMenuFont14);

    // Cursor lines and the options.
    KitDrawText(128 - c, 324, kDensityLabel, labelColour, gMenuFont14);
    // The grab flag doubles as the hover highlight.
    DrawDensitySlider(140 - c, 0, 0, gConfigSliderGrab[2]);
    // These two rows also set hover state and, for the boss shield, act on a press, so drawing
    // them is part of the input handling.
    DrawFrameSkipRow(60 - c);
    DrawBossShieldRow(60 - c);
    if (gConfineRowHover) DrawRowFill(72 - c, 476, 358 - c, 502);
    DrawCheckBox(94 - c, 478, gMouseConfine != 0);
    DrawOptionText(120 - c, 481, kConfineTexts[gMouseConfine ? 1 : 0]);
    if (gSmokeRowHover) DrawRowFill(72 - c, 516, 358 - c, 542);
    DrawCheckBox(94 - c, 518, gBlueMissileSmoke != 0);
    DrawOptionText(120 - c, 521, kSmokeTexts[gBlueMissileSmoke ? 1 : 0]);

    // The panels and then the fade are drawn last, over everything else.
    DrawHelpPanels();
    DrawCrossFadeFromTitle();
}

void AdjustDemoIdleSeconds()
{
    const bool up = gKeyStates[kKeyUpArrow] != 0;
    const bool down = gKeyStates[kKeyDownArrow] != 0;
    int value = gDemoIdleSeconds;
    // Both arrows held cancel out to a step of 0.
    int step = 0;
    if (up) step += 1;
    if (down) step -= 1;
    // The number shows for 180 frames after any arrow press, even at a limit.
    if (up || down) gConfigIdleNumberFrames = kIdleNumberFrames;
    value = std::clamp(value + step, -kDemoIdleLimit, kDemoIdleLimit);
    // Below four seconds either way the title would start the demo at once; the value steps over that gap in
    // the direction it moves, so both signs stay reachable.
    if (value > -4 && value < 4) value = step >= 0 ? 4 : -4;
    // For example 4 with down goes to 3 and then -4, -4 with up goes to 4, and a stored 0 with no
    // key becomes 4.
    gDemoIdleSeconds = int8_t(value);

    // Compared with the position of the last call.
    const bool mouseMoved = gMouseX != gIdleNumberMouseX || gMouseY != gIdleNumberMouseY;
    gIdleNumberMouseX = gMouseX;
    gIdleNumberMouseY = gMouseY;
    if (gConfigIdleNumberFrames <= 0) return;
    --gConfigIdleNumberFrames;
    // Any click or mouse move hides the number at once.
    if (gPressMouseLeft != 0 || gPressMouseRight != 0 || mouseMoved) {
        gConfigIdleNumberFrames = 0;
        return;
    }
    // Full alpha until fewer than 32 frames remain, then fading: at 10 frames the alpha is 80.
    KitSetDrawBlendMode(BlendModeAlpha, std::min(8 * gConfigIdleNumberFrames, 255));
    char text[16];
    std::snprintf(text, sizeof text, "%d", int(gDemoIdleSeconds));
    KitDrawText(20, 570, text, KitPackColor(0, 255, 0));
    SetBlendOff();
}
