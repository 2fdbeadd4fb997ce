// The loadout screen, page 1 of scene 131: the character (chosen backwards round the three), per character a
// main shot, a shield shot and a guardian; the fixed melee and shield-bash weapons, the stat chart, the perk
// set and a tooltip for every control. "決定" moves on to the mode screens, a right click back to the title.
// The button painters here also serve the mode screens, the replay list and the records screen.
#include "shell/shell.h"

#include "fx/effects.h"
#include "player/player.h"
#include "services/asset_layouts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

// Rises by 2 per frame to kRevealMax once gMenuAnimFrames reaches 0, and is held at 0 while an
// animation runs or after a character change. The buttons (RevealFor), the stat chart, the perk
// header and the shield name plate (from 35) all grow with it, so every stage of the page's
// build-up reads this one count.
uint8_t gLoadoutRevealFrames;
// Set to kChangeFrames when a choice is cycled and counted down once per frame. PickLoadoutControl
// zeroes it whenever the mouse is off the five buttons and the stat chart. While it is above 24,
// DrawPerkPanel rebuilds the perk list, so a change shows in the perk set within six frames.
uint8_t gLoadoutChangeFrames;
// Nonzero blocks every click and the right click back to the title, and makes PickLoadoutControl
// return 0.
uint8_t gLoadoutLock;
// Nonzero draws the key tags beside the buttons; DrawButtonTag checks it itself as well.
uint8_t gShowButtonTags;
// Perk indices held as doubles and truncated on read; the first entry outside 0..kPerkCount-1 ends
// the list. BuildPerkList fills at most six entries (three base and three guardian perks).
double gPerkList[kPerkListLength] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
// 0..kPortraitZoomMax. It is zeroed on every frame of a menu animation and then rises by one per
// frame, which drives the shield portrait's shrink toward its corner.
int32_t gShieldPortraitZoom;
int32_t gLoadoutHighlightFrames[3];
// Eased each frame toward x -10 (or 40 for character 2) and y 140; these starting values equal the
// first character's resting place.
double gLoadoutPortraitX = -10.0;
double gLoadoutPortraitY = 140.0;
// Eased by 20% per frame toward the hovered side's title spot, or toward (300, 300) when neither
// side is hovered.
double gLoadoutTitleX = 300.0;
double gLoadoutTitleY = 300.0;

// Every handle starts at -1 and is filled by LoadLoadoutImages.
ImageHandle gLoadoutBackdropImage = -1;
ImageHandle gLoadoutHoldImage = -1;
ImageHandle gCharacterPortraitImages[3] = {-1, -1, -1};
// A strip of six: [c] the upper name of character c and [c + 3] its lower line, as
// DrawCharacterName reads them.
ImageHandle gCharacterNameImages[6] = {-1, -1, -1, -1, -1, -1};
ImageHandle gShieldPictureImages[3] = {-1, -1, -1};
// Also a strip of six: [c] the name plate of character c and [c + 3] the larger backing behind it
// (DrawLoadoutShieldPicture).
ImageHandle gShieldNameImages[6] = {-1, -1, -1, -1, -1, -1};
ImageHandle gButtonFrameImages[2] = {-1, -1};
ImageHandle gGuardianImages[2] = {-1, -1};

namespace {

// Controls of the hit test.
constexpr int kControlMainShot = 1;
// Only the values matter: RunLoadoutScreen opens the tooltip for any code below 91. That covers
// the five buttons, the shield portrait (89), the character panel (90) and the 0 of a locked page,
// but not the stat chart, "決定" or nothing.
constexpr int kControlShieldBash = 2;
constexpr int kControlShieldShot = 3;
constexpr int kControlMelee = 5;
constexpr int kControlGuardian = 7;
constexpr int kControlStatChart = 92;
constexpr int kControlDecide = 99;
constexpr int kControlNothing = 250;
constexpr int kControlShieldPortrait = 89;
constexpr int kControlCharacterPanel = 90;

// Indices into gLoadoutHighlightFrames.
constexpr int kHighlightLeft = 0;
constexpr int kHighlightRight = 1;
constexpr int kHighlightDecide = 2;

// At 2 per frame the reveal takes 120 frames to reach this cap; the last button is fully in by
// count 40.
constexpr int kRevealMax = 240;
// The perk list is rebuilt during the first six of these frames (while the count is above 24).
constexpr int kChangeFrames = 30;
// The zoom at which the shield portrait rests in its corner and its glow starts to pulse.
constexpr int kPortraitZoomMax = 40;

// Rows of kPerkTooltips, kPerkNames and gTitlePerkImages, all indexed by the same perk number.
constexpr int kPerkCount = 15;
constexpr int kStatAxisCount = 5;
// Perk tooltips: the title line, then the text (at most seven lines).
const char* const kPerkTooltips[kPerkCount][7] = {
    // long-range missiles
    {"- \x83\x8d\x83\x93\x83O\x83\x8c\x83\x93\x83W\x83~\x83T\x83" "C\x83\x8b -", "SRM\x82\xf0\x92\xb7\x8e\xcb\x92\xf6\x82\xcc\x82\xe0\x82\xcc\x82\xc9\x92u\x82\xab\x8a\xb7\x82\xa6", "\x89\xe6\x96\xca\x92[\x82\xcc\x93G\x83}\x81[\x83J\x81[\x82\xf0", "\x83\x8d\x83" "b\x83N\x82\xc5\x82\xab\x82\xe9\x82\xe6\x82\xa4\x82\xc9\x82\xb7\x82\xe9\x81" "B"},
    // earth armour
    {"- \x83" "A\x81[\x83X\x83" "A\x81[\x83}\x81[ -", "\x83V\x81[\x83\x8b\x83h\x82\xcc\x96h\x8c\xe4\x97\xcd\x82\xaa\x8d\x82\x82\xad", "\x8f\xac\x97\xb1\x82\xcc\x92" "e\x82\xcc\x91\xe5\x94\xbc\x82\xf0", "\x82\xcd\x82\xb6\x82\xab\x95\xd4\x82\xb5\x82\xc4\x96\xb3\x8c\xf8\x89\xbb\x82\xb7\x82\xe9\x81" "B"},
    // priestess of the emperor
    {"- \x81w\x8d" "c\x92\xe9\x81x\x82\xcc\x9b\xde\x8f\x97 -", "\x90\xed\x90_\x82\xcc\x97\xcd\x82\xcc\x8f\xac\x82\xb3\x82\xc8\x96\xcd\x95\xed\x81" "B", "DHp\x82\xf0\x92\x99\x82\xdf\x82\xbd\x82\xd4\x82\xf1\x82\xbe\x82\xaf", "\x96h\x8c\xe4\x97\xcd\x82\xc6\x83}\x83W\x83" "b\x83N\x82\xaa\x91\x9d\x89\xc1\x82\xb7\x82\xe9\x81" "B", "\x81u\x8d" "c\x92\xe9\x82\xcc\x8b\xc0\x89\x83\x81v\x82\xc6\x8f" "d\x95\xa1\x82\xb7\x82\xe9"},
    // alchemist
    {"- \x98" "B\x8b\xe0\x8fp\x8et -", "\x8fo\x8c\xbb\x82\xb7\x82\xe9\x83S\x81[\x83\x8b\x83h\x82\xaa", "\x82\xe6\x82\xe8\x91\xe5\x82\xab\x82\xad\x82\xc8\x82\xe9\x89\xc2\x94\x5c\x90\xab\x82\xaa\x82\xa0\x82\xe9\x81" "B"},
    // (unused, no title)
    {"-  -", "\x83V\x81[\x83\x8b\x83h\x83o\x83" "b\x83V\x83\x85\x8e\x9e\x82\xc9", "\x82\xe6\x82\xe8\x91\xe5\x82\xab\x82\xc8\x94\xcd\x88\xcd\x82\xcc\x93G\x92" "e\x82\xf0", "\x96h\x8c\xe4\x82\xb7\x82\xe9\x81" "B"},
    // small guarding world
    {"- \x8e\xe7\x8c\xec\x82\xcc\x90\xa2\x8a" "E(\x8f\xac) -", "\x83V\x81[\x83\x8b\x83h\x83o\x83" "b\x83V\x83\x85\x8e\x9e\x82\xc9", "\x82\xe6\x82\xe8\x91\xe5\x82\xab\x82\xc8\x94\xcd\x88\xcd\x82\xcc\x93G\x92" "e\x82\xf0", "\x96h\x8c\xe4\x82\xb7\x82\xe9\x81" "B"},
    // homing laser
    {"- \x83z\x81[\x83~\x83\x93\x83O\x83\x8c\x81[\x83U\x81[ -", "SRM\x94\xad\x8e\xcb\x8e\x9e\x82\xcc\x92\xc7\x89\xc1\x8dU\x8c\x82\x81" "B", "\x8e\xa9\x93\xae\x82\xc5\x90\xd4\x82\xa2\x92\xc7\x94\xf6\x83\x8c\x81[\x83U\x81[\x82\xf0", "DHp\x82\xc9\x89\x9e\x82\xb6\x82\xbd\x90\x94\x82\xbe\x82\xaf\x8c\x82\x82\xc2\x81" "B"},
    // terror in depth
    {"- \x90Z\x93\xa7\x82\xb7\x82\xe9\x8b\xb0\x95| -", "\x8e\xcb\x8c\x82\x82\xf0\x93\x96\x82\xc4\x82\xbd\x93G\x82\xa8\x82\xe6\x82\xd1", "\x82\xbb\x82\xcc\x8e\xfc\x95\xd3\x82\xcc\x93G\x82\xc9\x83V\x83\x87\x83" "b\x83N\x82\xf0\x97^\x82\xa6", "\x92Z\x82\xa2\x8a\xd4\x82\xbe\x82\xaa\x8dU\x8c\x82\x82\xc9\x8e\xb8\x94s\x82\xb7\x82\xe9", "\x89\xc2\x94\x5c\x90\xab\x82\xf0\x90\xb6\x82\xdd\x8fo\x82\xb7\x81" "B"},
    // healer
    {"- \x8e\xa1\x97\xc3\x8et -", "\x83S\x81[\x83\x8b\x83h\x82\xccLIFE\x89\xf1\x95\x9c\x8c\xf8\x97\xa6\x82\xaa", "\x8f\xe3\x8f\xb8\x82\xb7\x82\xe9\x81" "B"},
    // the emperor's feast
    {"- \x8d" "c\x92\xe9\x82\xcc\x8b\xc0\x89\x83 -", "DHp\x82\xf0\x92\x99\x82\xdf\x82\xbd\x82\xd4\x82\xf1\x82\xbe\x82\xaf", "\x96h\x8c\xe4\x97\xcd\x82\xc6\x83}\x83W\x83" "b\x83N\x82\xaa\x91\x9d\x89\xc1\x82\xb7\x82\xe9\x81" "B"},
    // fire mage
    {"- \x89\x8a\x91\xae\x90\xab\x8fp\x8et -", "\x83t\x83\x8c\x83" "A\x95\xfa\x8fo\x92\x86\x82\xc9\x82\xe0\x82\xa4\x88\xea\x93x", "\x83L\x81[\x82\xf0\x89\x9f\x89\xba\x82\xb7\x82\xe9\x82\xb1\x82\xc6\x82\xc5\x81" "A", "DHp\x82\xf0" "1000\x8f\xc1\x94\xef\x82\xb5\x82\xc4", "\x83t\x83\x8c\x83" "A\x82\xf0\x94\x9a\x94\xad\x82\xb3\x82\xb9\x82\xe7\x82\xea\x82\xe9\x81" "B", "\x81@\x82\xdc\x82\xbd\x81" "A\x83t\x83\x8c\x83" "A\x8e\xcb\x8fo\x82\xcc" "DHp\x8f\xc1\x94\xef\x82\xc6", "\x83_\x83\x81\x81[\x83W\x82\xaa" "50\x81\x93\x8c\xb8\x8f\xad\x82\xb7\x82\xe9"},
    // ultimate fire
    {"- \x8b\x86\x8b\xc9\x82\xcc\x89\x8a -", "\x83t\x83\x8c\x83" "A\x95\xfa\x8fo\x92\x86\x82\xc9\x82\xe0\x82\xa4\x88\xea\x93x", "\x83L\x81[\x82\xf0\x89\x9f\x89\xba\x82\xb7\x82\xe9\x82\xb1\x82\xc6\x82\xc5\x81" "A", "DHp\x82\xf0" "1000\x8f\xc1\x94\xef\x82\xb5\x82\xc4", "\x83t\x83\x8c\x83" "A\x82\xf0\x94\x9a\x94\xad\x82\xb3\x82\xb9\x82\xe7\x82\xea\x82\xe9\x81" "B"},
    // autonomous turret
    {"- \x8e\xa9\x97\xa5\x96" "C\x91\xe4 -", "\x8cR\x92" "c\x95W\x82\xcc\x8c`\x82\xf0\x82\xc6\x82\xc1\x82\xc4\x8c\xbb\x82\xea\x82\xe9", "\x81u\x8d" "c\x92\xe9\x81v\x82\xcc\x95\xaa\x97\xec\x81" "B", "\x83V\x81[\x83\x8b\x83hSRM\x82\xcc\x91\xe3\x82\xed\x82\xe8\x82\xc9\x8e\xcb\x8fo\x82\xb3\x82\xea", "\x93G\x82\xc9\x8b\xdf\x82\xc3\x82\xa2\x82\xc4\x8dU\x8c\x82\x82\xb7\x82\xe9\x81" "B"},
    // anti-shield rounds
    {"- \x91\xce\x83V\x81[\x83\x8b\x83h\x92" "e -", "\x97\xec\x91\xcc\x82\xc9\x8c\xf8\x89\xca\x93I\x82\xc8\x93\xc1\x8e\xea\x92" "e\x93\xaa\x81" "B", "\x93G\x83{\x83X\x82\xcc\x83V\x81[\x83\x8b\x83h\x82\xc9\x91\xce\x82\xb5\x82\xc4", "\x8e\xcb\x8c\x82\x82\xcc\x83_\x83\x81\x81[\x83W\x82\xaa\x91\x9d\x89\xc1\x82\xb7\x82\xe9\x81" "B"},
    // scatter flare
    {"- \x8eU\x92" "e\x83t\x83\x8c\x83" "A -", "IR\x83t\x83\x8c\x83" "A\x82\xf0\x94\x9a\x94\xad\x82\xb3\x82\xb9\x82\xbd\x8e\x9e\x82\xc9", "\x95s\x89\xc2\x8e\x8b\x82\xcc\x8d\x82\x91\xac\x92" "e\x82\xe0\x8eT\x82\xab\x8eU\x82\xe7\x82\xb5\x81" "A", "\x82\xa0\x82\xe9\x92\xf6\x93x\x97\xa3\x82\xea\x82\xbd\x93G\x82\xe0\x8dU\x8c\x82\x82\xb7\x82\xe9"},
};

// Weapon tooltips by weapon id: title, kind, type, then the text.
struct WeaponTooltip {
    // The lookup key; FindWeaponTooltip takes the first entry with a matching id.
    int16_t weaponId;
    // Lines past those given are null, and SetControlTooltip skips null lines.
    const char* lines[6];
};
// An id without an entry here gets no tooltip: SetWeaponTooltip returns before touching the panel.
const WeaponTooltip kWeaponTooltips[] = {
    // 0 single rifle
    {0, {"-\x83\x81\x83" "C\x83\x93\x83V\x83\x87\x83" "b\x83g-", "\x81@\x8b\xc9\x8d\x82\x91\xac\x92" "e\x81" "E\x92P\x94\xad", "\x81@\x81@\x81@(\x92P\x94\xad\x83\x89\x83" "C\x83t\x83\x8b\x8c^)", "\x96\xbd\x92\x86\x90\xb8\x93x\x82\xf0\x8f" "d\x8e\x8b\x82\xb5\x82\xbd\x95\x90\x8a\xed\x81" "B", "\x8dU\x8c\x82\x94\xcd\x88\xcd\x82\xcd\x8b\xb7\x82\xa2\x81" "B"}},
    // 1 grenade
    {1, {"-\x83\x81\x83" "C\x83\x93\x83V\x83\x87\x83" "b\x83g-", "\x81@\xe0y\x97\xf4\x92" "e\x81" "E\x92P\x94\xad", "\x81@\x81@\x81@(\x83O\x83\x8c\x83l\x81[\x83h\x8c^)", "\x93G\x82\xcc\x8b\xdf\x82\xad\x82\xc5\x8f\xac\x82\xb3\x82\xc8\x94\x9a\x94\xad\x82\xf0\x8bN\x82\xb1", "\x82\xb5\x82\xc4\x96\xbd\x92\x86\x90\xb8\x93x\x82\xf0\x95\xe2\x82\xa4\x95\x90\x8a\xed\x81" "B"}},
    // 2 rifle
    {2, {"-\x83\x81\x83" "C\x83\x93\x83V\x83\x87\x83" "b\x83g-", "\x81@\x8d\x82\x91\xac\x92" "e\x81" "E\x92P\x94\xad", "\x81@\x81@\x81@(\x83\x89\x83" "C\x83t\x83\x8b\x8c^)", "\x8d\x82\x91\xac\x92" "e\x82\xf0\x82\xa0\x82\xe9\x92\xf6\x93x\x98" "A\x8e\xcb\x82\xc5\x82\xab\x82\xe9", "\x82\xe6\x82\xa4\x82\xc9\x82\xb5\x82\xbd\x90\xdc\x92\x8f\x8c^\x82\xcc\x95\x90\x8a\xed\x81" "B"}},
    // 10 heavy machine gun
    {10, {"-\x83V\x81[\x83\x8b\x83h\x83V\x83\x87\x83" "b\x83g-", "\x81@\x92\xca\x8f\xed\x92" "e\x81" "E\x98" "A\x94\xad", "\x81@\x81@\x81@(\x8f" "d\x83}\x83V\x83\x93\x83K\x83\x93\x8c^)", "\x98" "A\x8e\xcb\x91\xac\x93x\x81" "A\x96\xbd\x92\x86\x90\xb8\x93x\x81" "A\x8dU\x8c\x82\x97\xcd", "\x82\xf0\x83o\x83\x89\x83\x93\x83X\x97\xc7\x82\xad\x82\xbb\x82\xc8\x82\xa6\x82\xbd\x95\x90\x8a\xed"}},
    // 11 cannon
    {11, {"-\x83V\x81[\x83\x8b\x83h\x83V\x83\x87\x83" "b\x83g-", "\x81@\xe0y\x97\xf4\x92" "e\x81" "E\x98" "A\x94\xad", "\x81@\x81@\x81@(\x83L\x83\x83\x83m\x83\x93\x8c^)", "\x94\x9a\x94\xad\x82\xb7\x82\xe9\x92" "e\x82\xf0\x98" "A\x91\xb1\x82\xc5\x8c\x82\x82\xbf\x82\xb1\x82\xdd", "\x8fu\x8a\xd4\x93I\x82\xc9\x8d\x82\x82\xa2\x8dU\x8c\x82\x97\xcd\x82\xf0\x94\xad\x8a\xf6\x81" "B", "\x83\x8a\x83\x8d\x81[\x83h\x82\xaa\x94\xf1\x8f\xed\x82\xc9\x92x\x82\xa2"}},
    // 20 submachine gun
    {20, {"-\x83\x81\x83" "C\x83\x93\x83V\x83\x87\x83" "b\x83g-", "\x81@\x8f\xac\x8c^\x92" "e\x81" "E\x98" "A\x8e\xcb", "\x81@\x81@\x81@(\x83T\x83u\x83}\x83V\x83\x93\x83K\x83\x93\x8c^)", "\x8dU\x8c\x82\x94\xcd\x88\xcd\x82\xaa\x8dL\x82\xa2\x81" "A\x8b\xdf\x8b\x97\x97\xa3\x8c\xfc\x82\xab", "\x82\xcc\x95\x90\x8a\xed"}},
    // 21 burst rifle
    {21, {"-\x83\x81\x83" "C\x83\x93\x83V\x83\x87\x83" "b\x83g-", "\x81@\x8f\xac\x8c^\x92" "e\x81" "E\x98" "A\x8e\xcb", "\x81@\x81@\x81@(\x98" "A\x94\xad\x83\x89\x83" "C\x83t\x83\x8b\x8c^)", "\x96\xbd\x92\x86\x90\xb8\x93x\x82\xf0\x8d\x82\x82\xdf\x82\xc4\x92\x86\x8b\x97\x97\xa3\x90\xed\x82\xc9", "\x91\xce\x89\x9e\x82\xb5\x82\xbd\x95\x90\x8a\xed\x81" "B\x98" "A\x8e\xcb\x97\xcd\x82\xc6\x8dU\x8c\x82", "\x94\xcd\x88\xcd\x82\xcd\x82\xe2\x82\xe2\x8e\xe3\x82\xad\x82\xc8\x82\xc1\x82\xbd"}},
    // 22 handgun
    {22, {"-\x83\x81\x83" "C\x83\x93\x83V\x83\x87\x83" "b\x83g-", "\x81@\x8b\xdf\x8b\x97\x97\xa3\x92" "e", "\x81@\x81@\x81@(\x83n\x83\x93\x83h\x83K\x83\x93\x8c^)", "\x8b\x97\x97\xa3\x82\xc9\x82\xe6\x82\xc1\x82\xc4\x91\xe5\x82\xab\x82\xad\x8dU\x8c\x82\x97\xcd\x82\xaa", "\x92\xe1\x89\xba\x82\xb7\x82\xe9\x95\x90\x8a\xed\x81" "B\x90\xda\x8b\xdf\x82\xb5\x82\xc4\x82\xa2\x82\xe9", "\x8f\xea\x8d\x87\x82\xcc\x82\xdd\x94\xf1\x8f\xed\x82\xc9\x8b\xad\x97\xcd"}},
    // 30 shotgun
    {30, {"-\x83V\x81[\x83\x8b\x83h\x83V\x83\x87\x83" "b\x83g-", "\x81@\x8f\xac\x8c^\x8ag\x8eU\x92" "e", "\x81@\x81@\x81@(\x83V\x83\x87\x83" "b\x83g\x83K\x83\x93\x8c^)", "\x91\xbd\x97\xca\x82\xcc\x92" "e\x82\xf0\x88\xea\x93x\x82\xc9\x94\xad\x8e\xcb\x82\xb7\x82\xe9\x95\x90", "\x8a\xed\x81" "B\x81@\x92\x86\x8b\x97\x97\xa3\x82\xc5\x82\xcc\x96\xbd\x92\x86\x97\xa6\x82\xc6\x81" "A", "\x8b\xdf\x8b\x97\x97\xa3\x82\xc5\x82\xcc\x8dU\x8c\x82\x97\xcd\x82\xc9\x97" "D\x82\xea\x82\xe9"}},
    // 31 light machine gun
    {31, {"-\x83V\x81[\x83\x8b\x83h\x83V\x83\x87\x83" "b\x83g-", "\x81@\x8f\xac\x8c^\x92" "e\x81" "E\x98" "A\x8e\xcb", "\x81@\x81@\x81@(\x8cy\x83}\x83V\x83\x93\x83K\x83\x93\x8c^)", "\x98" "A\x8e\xcb\x97\xcd\x82\xf0\x92\xc7\x8b\x81\x82\xb5\x82\xbd\x95\x90\x8a\xed\x81" "B", "\x92P\x94\xad\x82\xc5\x82\xcd\x92\xe1\x82\xa2\x8dU\x8c\x82\x97\xcd\x82\xc6\x96\xbd\x92\x86\x97\xa6", "\x82\xf0\x90\x94\x82\xc5\x83J\x83o\x81[\x82\xb7\x82\xe9"}},
    // 60 burst machine gun
    {60, {"-\x83\x81\x83" "C\x83\x93\x83V\x83\x87\x83" "b\x83g-", "\x81@\x8f\xac\x8c^\x92" "e\x81" "E\x98" "A\x94\xad", "\x81@\x81@\x81@(\x83o\x81[\x83X\x83gMG\x8c^)", "\x82\xbb\x82\xea\x8e\xa9\x91\xcc\x82\xcc\x8dU\x8c\x82\x97\xcd\x82\xe6\x82\xe8\x82\xe0", "\x83\x8a\x83\x8d\x81[\x83h\x82\xcc\x91\xac\x82\xb3\x82\xc9\x82\xe6\x82\xe9", "SRM\x82\xcc\x8a\x88\x97p\x82\xf0\x8f" "d\x8e\x8b\x82\xb5\x82\xbd\x95\x90\x8a\xed"}},
    // 62 spread shotgun
    {62, {"-\x83\x81\x83" "C\x83\x93\x83V\x83\x87\x83" "b\x83g-", "\x81@\x8dL\x94\xcd\x88\xcd\x8ag\x8eU\x92" "e", "\x81@\x81@\x81@(\x83V\x83\x87\x83" "b\x83g\x83K\x83\x93\x8c^)", "\x8f\xac\x8c^\x92" "e\x82\xf0\x95\xa1\x90\x94\x94\xad\x8e\xcb\x82\xb7\x82\xe9\x81" "B", "\x8ag\x8eU\x97\xa6\x82\xaa\x91\xe5\x82\xab\x82\xa2\x82\xbd\x82\xdf", "\x93\x96\x82\xbd\x82\xe7\x82\xc8\x82\xa2\x92" "e\x82\xe0\x91\xbd\x82\xa2\x81" "B"}},
    // 63 homing laser launcher
    {63, {"-\x83\x81\x83" "C\x83\x93\x83V\x83\x87\x83" "b\x83g-", "\x81@\x97U\x93\xb1\x83\x8c\x81[\x83U\x81[", "\x81@\x81@\x81@(\x93\xc1\x8e\xea\x83~\x83T\x83" "C\x83\x8b\x8c^)", "\x83T\x83" "C\x83g\x82\xc9\x91\xa8\x82\xa6\x82\xbd\x93G\x82\xc9", "\x97U\x93\xb1\x83\x8c\x81[\x83U\x81[\x82\xf0\x8c\x82\x82\xbf\x8d\x9e\x82\xde\x81" "B", "\x95\xca\x82\xcc\x93G\x82\xe2\x92n\x8c`\x82\xc9\x82\xcd\x93\x96\x82\xbd\x82\xe7\x82\xc8\x82\xa2"}},
    // 70 lingering blast
    {70, {"-\x83V\x81[\x83\x8b\x83h\x83V\x83\x87\x83" "b\x83g-", "\x81@\x8e" "c\x97\xaf\x94\x9a\x94\xad\x92" "e\x81" "E\x92P\x94\xad", "\x81@\x81@\x81@(\x92n\x93_\x94\x9a\x8c\x82\x8c^)", "\x89\xbd\x82\xa9\x82\xc9\x82\xd4\x82\xc2\x82\xa9\x82\xe9\x82\xc6", "\x82\xbb\x82\xcc\x8f\xea\x82\xc5\x94\x9a\x94\xad\x82\xb5\x91\xb1\x82\xaf\x82\xe9\x95\x90\x8a\xed"}},
    // 71 variable-power gun
    {71, {"-\x83V\x81[\x83\x8b\x83h\x83V\x83\x87\x83" "b\x83g-", "\x81@\x95\xcf\x93\xae\x88\xd0\x97\xcd\x92" "e\x81" "E\x98" "A\x94\xad", "\x81@\x81@\x81@(\x93\xc1\x8e\xea\x83}\x83V\x83\x93\x83K\x83\x93\x8c^)", "\x83\x89\x83" "C\x83t\x82\xaa\x8c\xb8\x82\xc1\x82\xc4\x82\xa2\x82\xe9\x82\xc6", "\x83_\x83\x81\x81[\x83W\x82\xaa\x91\x9d\x91\xe5\x82\xb7\x82\xe9\x95\x90\x8a\xed"}},
    // 300 heavy sword
    {300, {"-\x83V\x81[\x83\x8b\x83h\x83o\x83" "b\x83V\x83\x85-", "\x91\xe5\x88\xd0\x97\xcd\x82\xcc\x8c\x95\x8dU\x8c\x82", "\x83\x81\x83\x8c\x81[\x82\xc6\x93\xaf\x8e\x9e\x82\xc9\x8eg\x82\xa4\x82\xb1\x82\xc6\x82\xcd", "\x82\xc5\x82\xab\x82\xc8\x82\xa2"}},
    // 301 cut and thrust
    {301, {"-\x83V\x81[\x83\x8b\x83h\x83o\x83" "b\x83V\x83\x85-", "\x8e" "a\x82\xe8\x81" "A\x93\xcb\x82\xab\x82\xcc" "2\x92i\x8c\x95\x8dU\x8c\x82"}},
    // 302 lance
    {302, {"-\x83V\x81[\x83\x8b\x83h\x83o\x83" "b\x83V\x83\x85-", "\x91\x84\x82\xc9\x82\xe6\x82\xe9\x8eh\x93\xcb", "\x91O\x95\xfb\x82\xc9\x92\xb7\x82\xad\x8dU\x8c\x82\x82\xb7\x82\xe9"}},
};

// Melee weapon tooltips by character.
const char* const kMeleeTooltips[3][4] = {
    // heavy sword; not usable with the shield bash
    {"-\x83\x81\x83\x8c\x81[\x83" "E\x83" "F\x83|\x83\x93-", "\x91\xe5\x88\xd0\x97\xcd\x82\xcc\x8c\x95\x8dU\x8c\x82", "\x83V\x81[\x83\x8b\x83h\x83o\x83" "b\x83V\x83\x85\x82\xc6\x93\xaf\x8e\x9e\x82\xc9", "\x8eg\x82\xa4\x82\xb1\x82\xc6\x82\xcd\x82\xc5\x82\xab\x82\xc8\x82\xa2"},
    // long forward sword strike
    {"-\x83\x81\x83\x8c\x81[\x83" "E\x83" "F\x83|\x83\x93-", "\x91O\x95\xfb\x82\xc9\x92\xb7\x82\xa2\x8c\x95\x8dU\x8c\x82"},
    // awkward bludgeon
    {"-\x83\x81\x83\x8c\x81[\x83" "E\x83" "F\x83|\x83\x93-", "\x95\xc8\x82\xcc\x8b\xad\x82\xa2\x89\xa3\x91\xc5\x8dU\x8c\x82", "\x8c\x84\x82\xaa\x91\xbd\x82\xad\x88\xb5\x82\xa2\x82\xaa\x93\xef\x82\xb5\x82\xa2"},
};

// Guardian tooltips.
const char* const kGuardianTooltips[2][5] = {
    // guardian: the dragon
    {"\x83K\x81[\x83" "f\x83" "B\x83" "A\x83\x93\x9c\xdf\x88\xcb-\x97\xb3-", "SRM\x82\xc6\x93\xaf\x8e\x9e\x94\xad\x8e\xcb\x82\xb3\x82\xea\x82\xe9", "\x83z\x81[\x83~\x83\x93\x83O\x83\x8c\x81[\x83U\x81[", "DHp\x82\xc9\x89\x9e\x82\xb6\x82\xc4\x8d\xc5\x91\xe5" "6\x96{\x94\xad\x8e\xcb"},
    // guardian: the emperor
    {"\x83K\x81[\x83" "f\x83" "B\x83" "A\x83\x93\x9c\xdf\x88\xcb-\x8d" "c\x92\xe9-", "DHp\x82\xf0\x92\x99\x82\xdf\x82\xe9\x82\xd9\x82\xc7", "\x96h\x8c\xe4\x82\xc6" "CoIF\x8c\xf8\x97\xa6\x82\xf0\x8b\xad\x89\xbb\x82\xb7\x82\xe9\x81" "B", "\x83V\x81[\x83\x8b\x83hSRM\x82\xf0", "\x8e\xa9\x97\xa5\x96" "C\x91\xe4\x82\xc9\x95\xcf\x8dX\x82\xb7\x82\xe9\x81" "B"},
};

// Shield portrait tooltips by character (the second line stays empty).
const char* const kShieldTooltips[3][4] = {
    // heavy shield, cancels about half of the small rounds
    {"\x83V\x81[\x83\x8b\x83h\x81u\x83T\x83\x93\x83V\x83I\x83\x93\x81v", "", "\x8f" "d\x91\x95\x8d" "b\x83V\x81[\x83\x8b\x83h\x81" "B", "\x8f\xac\x97\xb1\x82\xcc\x92" "e\x82\xf0\x94\xbc\x95\xaa\x92\xf6\x96\xb3\x8c\xf8\x89\xbb\x82\xb7\x82\xe9"},
    // average shield
    {"\x83V\x81[\x83\x8b\x83h\x81u\x83v\x83\x8d\x83N\x83X\x81v", "", "\x95\xbd\x8b\xcf\x93I\x90\xab\x94\x5c\x82\xcc\x83V\x81[\x83\x8b\x83h\x81" "B"},
    // clears a slightly larger area while bashing
    {"\x83V\x81[\x83\x8b\x83h\x81u\x83z\x81[\x83\x8a\x81[\x83N\x83\x89\x83" "E\x83\x93\x81v", "", "\x83o\x83" "b\x83V\x83\x85\x92\x86\x82\xc9\x92" "e\x82\xf0\x8f\xc1\x82\xb7\x94\xcd\x88\xcd\x82\xaa", "\x8f\xad\x82\xb5\x91\xe5\x82\xab\x82\xa2"},
};

// "Player character select"
constexpr const char kCharacterTooltipTitle[] = "-\x83v\x83\x8c\x83" "C\x83\x84\x81[\x83L\x83\x83\x83\x89\x91I\x91\xf0-";
// Character panel tooltips: the type line, then the text.
const char* const kCharacterTooltips[3][5] = {
    // heavy fighter
    {"(\x8f" "d\x90\xed\x8c^)", "\x81@\x8dU\x8c\x82\x97\xcd\x82\xc6\x8d\xc5\x8d\x82\x91\xac\x93x\x82\xc9\x82\xb7\x82\xae\x82\xea", "\x83V\x81[\x83\x8b\x83h\x82\xcd\x8c\x98\x82\xa2\x82\xaa\x92\xe1HP\x81" "B", "\x81@\x83K\x83\x93\x83\x8d\x83" "b\x83N\x82\xcd\x8b\xb7\x82\xad\x82\xc8\x82\xe9\x82\xaa", "\x89\xe6\x96\xca\x8aO\x82\xcc\x93G\x82\xe0SRM\x83\x8d\x83" "b\x83N\x82\xc5\x82\xab\x82\xe9"},
    // light fighter
    {"(\x8cy\x90\xed\x8c^)", "\x81@\x89\xc1\x91\xac\x82\xcd\x97\xc7\x82\xa2\x82\xaa\x8d\xc5\x8d\x82\x91\xac\x93x\x82\xcd", "\x82\xe2\x82\xe2\x8dT\x82\xa6\x82\xdf\x81" "A\x83K\x83\x93\x83\x8d\x83" "b\x83N", "\x94\xcd\x88\xcd\x82\xaa\x8dL\x82\xad\x81" "A\x98" "A\x8e\xcb\x95\x90\x8a\xed\x92\x86\x90S\x82\xc5", "\x90\xed\x82\xa2\x82\xe2\x82\xb7\x82\xa2\x81" "B"},
    // special type
    {"(\x93\xc1\x8e\xea\x8c^)", "\x81@\x90\xab\x94\x5c\x82\xcd\x91S\x91\xcc\x93I\x82\xc9\x88\xab\x82\xa2\x82\xaa", "DHp\x82\xf0\x92\x99\x82\xdf\x82\xe9\x82\xc6\x96h\x8c\xe4\x97\xcd\x82\xc6", "CoIF\x8c\xf8\x97\xa6\x82\xaa\x89\xfc\x91P\x82\xb3\x82\xea\x82\xc4\x82\xe4\x82\xad\x81" "B"},
};

// "End the selection," / "start the game"
constexpr const char kDecideTooltip[2][20] = {"\x91I\x91\xf0\x82\xf0\x8fI\x97\xb9\x81" "A", "\x81@\x83Q\x81[\x83\x80\x82\xf0\x8en\x82\xdf\x82\xdc\x82\xb7"};
// "Decide"
constexpr const char kDecideLabel[] = "\x8c\x88\x92\xe8";
// "Character select", "Weapon select"
constexpr const char kSectionTitles[2][20] = {"\x83L\x83\x83\x83\x89\x83N\x83^\x81[\x91I\x91\xf0", "\x8eg\x97p\x95\x90\x8a\xed\x91I\x91\xf0"};
// English names drawn over each perk row, in perk-number order.
const char* const kPerkNames[kPerkCount] = {
    "LR-Missile",       "Earth Armour", "Sibylla of Emperor", "Alchemist",  "Eye of Gorgon",
    "Limited World",    "Dragoon Pz.Lay", "Terror in Depth",  "Healer",     "Imperators Feast",
    "Pyromancer",       "SuperNova",    "Radius",             "HE.A.T.ammo", "Cluster Flare",
};

// Perk lists: the character's base perks, then what each guardian adds (-1 ends a list).
constexpr int8_t kBasePerks[3][4] = {{0, 1, -1, -1}, {3, 10, 13, -1}, {2, 5, 8, -1}};
// Indexed [character][guardian]; the guardian is gMeleeChoice of the character, 0 or 1. Only
// character 1's first guardian adds perk 14.
constexpr int8_t kGuardianPerks[3][2][4] = {
    {{6, 11, -1, -1}, {12, 9, 7, -1}},
    {{6, 11, 14, -1}, {12, 9, 7, -1}},
    {{6, 11, -1, -1}, {12, 9, 7, -1}},
};

// Stat chart values 0..10 by character, axes in chart order.
constexpr int kStatValues[3][kStatAxisCount] = {{10, 3, 10, 4, 8}, {7, 8, 6, 8, 5}, {6, 5, 7, 7, 6}};
// Axis k lies at StatAxisAngle(k): axis 0 points straight up, and each later axis turns a fifth of
// a circle clockwise on screen.
constexpr const char* kStatAxisNames[kStatAxisCount] = {"SPEED", "LIFE", "SHIELD", "MOBILITY", "ATTACK"};

// The face of a weapon button: bar cell and x offset, label strip (0 shotTXT, 1 shotTXT02), cell and x
// offset, the magazine figure (-1 none) and its x offset.
struct WeaponFace {
    // Matched against the id from WeaponIdFor or MeleeWeaponIdFor by FindWeaponFace.
    int16_t weaponId;
    int8_t barCell;
    int8_t barDx;
    int8_t labelStrip;
    int8_t labelCell;
    int8_t labelDx;
    // Drawn by DrawDigits2 at figureDx; the three melee ids (300..302) have -1, so no figure.
    int8_t figure;
    int8_t figureDx;
};
// An id missing from this table makes DrawWeaponButton draw nothing at all, backdrop included.
constexpr WeaponFace kWeaponFaces[] = {
    {0, 0, 45, 0, 0, 49, 1, 35},    {1, 0, 45, 0, 9, 49, 1, 35},    {2, 0, 49, 1, 0, 53, 8, 39},
    {10, 1, 65, 0, 1, 69, 45, 51},  {11, 1, 65, 0, 10, 69, 6, 52},  {20, 0, 55, 0, 4, 59, 30, 41},
    {21, 0, 55, 0, 8, 59, 20, 41},  {22, 0, 55, 1, 1, 59, 6, 31},   {30, 1, 50, 0, 5, 54, 4, 35},
    {31, 1, 50, 0, 11, 54, 68, 34}, {60, 0, 45, 1, 2, 49, 6, 35},   {62, 0, 45, 1, 3, 49, 2, 35},
    {63, 0, 45, 1, 4, 49, 6, 35},   {70, 1, 65, 1, 5, 69, 7, 52},   {71, 1, 65, 1, 6, 69, 22, 51},
    {300, 2, 52, 0, 3, 56, -1, 0},  {301, 2, 52, 0, 7, 56, -1, 0},  {302, 2, 52, 1, 7, 56, -1, 0},
};

// Tooltip height factors of the fixed weapons: shield bash by weapon id 300..302, melee by character.
constexpr int8_t kShieldBashTooltipHeights[3] = {80, 50, 70};
// Indexed by character. The shield bash row is indexed by weaponId - 300; only ids 300..302 have
// tooltips, so no other id reaches that lookup.
constexpr int8_t kMeleeTooltipHeights[3] = {80, 50, 65};

// Indexed by character 0..2, like kShieldPicturePaths; kGuardianPaths is indexed by guardian 0..1.
constexpr const char* kCharacterPortraitPaths[3] = {"RES\\sys\\sele_lise.png", "RES\\sys\\sele_lion.png",
                                                    "RES\\sys\\sele_Colona.png"};
constexpr const char* kShieldPicturePaths[3] = {"RES\\sys\\seb.bmp", "RES\\sys\\prox2.bmp", "RES\\sys\\Hcrown.bmp"};
constexpr const char* kGuardianPaths[2] = {"RES\\sys\\PLUS_crim2.png", "RES\\sys\\PLUS_radius.png"};
// x of the shield's name plate by character.
constexpr int kShieldNameX[3] = {219, 235, 209};

// The bright and dim greens of the frames and chart lines.
uint32_t Green() { return KitPackColor(0, 255, 0); }
uint32_t DimGreen() { return KitPackColor(0, 85, 0); }

// A character byte outside the three reads as the first character, so no table is read past its end.
int ShownCharacter()
{
    // Every per-character table on this page is read through this index.
    return gPlayerCharacter > 2 ? 0 : gPlayerCharacter;
}

void SetBlendOff()
{
    KitSetDrawBlendMode(BlendModeNone, 255);
}

void PlaySoundEffect(SoundHandle sound)
{
    KitPlaySound(sound, SoundPlayTypeBackground, 1);
}

void SetWholeScreenClip()
{
    KitSetClipRect(0, 0, kKitScreenWidth, kKitScreenHeight);
}

// The face's blend: alpha-blended at the button's alpha, unblended for -1.
void SetFaceBlend(int alpha)
{
    if (alpha < 0) SetBlendOff();
    else KitSetDrawBlendMode(BlendModeAlpha, alpha);
}

// Strict bounds, so the box covers x - 1..x + 134 and y - 1..y + 44. For the main shot at (430,
// 100), that is mouse x 429..564 and y 99..144.
bool IsInButtonBox(int x, int y)
{
    return x - 2 < gMouseX && gMouseX < x + 135 && y - 2 < gMouseY && gMouseY < y + 45;
}

// Inclusive on all four edges.
bool IsMouseWithin(int x1, int y1, int x2, int y2)
{
    return gMouseX >= x1 && gMouseX <= x2 && gMouseY >= y1 && gMouseY <= y2;
}

bool IsInWeaponArea()
{
    // No right bound: anything from x 401 to the screen edge between y 41 and 299 counts as the
    // weapon side.
    return gMouseX >= 401 && gMouseY >= 41 && gMouseY <= 299;
}

bool IsInLeftArea()
{
    // The left side is the big panel minus the weapon area and minus the lower-right block (stat
    // chart, perk set and "決定"). Hovering that block lights neither half.
    return IsMouseWithin(30, 30, 770, 520) && !IsInWeaponArea() && !IsMouseWithin(300, 310, 800, 600);
}

// Writes a tooltip: the title line in brown, the rest in the grey of tooltip text.
void SetControlTooltip(const char* const* lines, int count)
{
    SetTooltipLine(0, lines[0], gMenuColours[MenuColourBrown], gMenuFont16);
    for (int k = 1; k < count && k < kTooltipLineCount; ++k)
        if (lines[k]) SetTooltipLine(k, lines[k], gMenuColours[MenuColourGrey], gMenuFont16);
}

void SetTooltipFooter(int footer, uint32_t colour, FontHandle font)
{
    gTooltipFooter = uint8_t(footer);
    gTooltipLines[6].colour = int32_t(colour);
    gTooltipLines[6].font = font;
}

void OpenTooltip(int side)
{
    // With the -1 of every front-end frame, the panel opens one step per hovered frame.
    gTooltipOpen = int8_t(std::min(gTooltipOpen + 2, 12));
    gTooltipSide = int8_t(side);
}

const WeaponFace* FindWeaponFace(int weaponId)
{
    for (const WeaponFace& face : kWeaponFaces)
        if (face.weaponId == weaponId) return &face;
    return nullptr;
}

const WeaponTooltip* FindWeaponTooltip(int weaponId)
{
    for (const WeaponTooltip& tip : kWeaponTooltips)
        if (tip.weaponId == weaponId) return &tip;
    return nullptr;
}

// The blurred backdrop of a button: faint while the button fades in, then at 180.
int BackdropAlpha(int alpha)
{
    // Below 37 the backdrop is 5 × alpha, clamped at 0 (alpha 20 gives 100; the -1 of an unblended
    // face gives 0). From 37 it stays at 180, which 5 × 36 just reaches.
    return alpha < 37 ? std::max(0, 5 * alpha) : 180;
}

void DrawButtonBackdrop(int x, int y, int alpha)
{
    KitSetDrawBlendMode(BlendModeAlpha, BackdropAlpha(alpha));
    // Centred on the button box at (x + 70, y + 24), at full scale.
    KitDrawRotatedImage(x + 70, y + 24, 1.0, 0.0, gBlurBoxImage, 1);
    SetBlendOff();
}

// The ammunition picture of a weapon at a full magazine.
void DrawWeaponAmmoPicture(int weaponId, int x, int y)
{
    // Each case draws the full magazine of that weapon id; an id not listed draws no picture.
    switch (weaponId) {
    case 0:
        KitDrawImage(x, y, gAmmoRifleImages[1], 1);
        KitDrawImage(x, y, gAmmoRifleImages[0], 1);
        break;
    case 1:
        KitDrawImage(x, y, gAmmoGrenadeFrameImage, 1);
        KitDrawImage(x + 3, y + 2, gAmmoGrenadeImage, 1);
        break;
    case 2: DrawAmmoIconsBtl(x, y, 8, 0, 0); break;
    case 10:
        KitDrawImage(x, y, gAmmoHmgFrameImages[0], 1);
        KitDrawImage(x, y + 35, gAmmoHmgRoundImage, 1);
        // Six more rounds are stacked 6 pixels apart from y - 1, over the one already drawn at y +
        // 35.
        for (int k = 0; k < 6; ++k) KitDrawImage(x, y - 1 + 6 * k, gAmmoHmgRoundImage, 1);
        break;
    case 11:
        KitDrawImage(x, y, gAmmoFlakFrameImages[0], 1);
        // Two columns 27 pixels apart, three rounds in each.
        for (int o : {0, 27}) {
            KitDrawImage(x + o + 2, y + 2, gAmmoFlakImage, 1);
            KitDrawImage(x + o + 2, y + 13, gAmmoFlakImage, 1);
            KitDrawImage(x + o + 9, y + 24, gAmmoFlakImage, 1);
        }
        break;
    case 20: DrawAmmoIconsSmg(x, y, 30); break;
    case 21: DrawAmmoIconsStg(x, y, 20); break;
    case 22: DrawAmmoIconsRevolver(x, y, 0, 6); break;
    case 30: DrawAmmoIconsShot(x, y); break;
    case 31:
        KitDrawImage(x + 31, y + 1, gAmmoMgFrameImages[0], 1);
        KitDrawImage(x, y, gAmmoShotFrameImages[0], 1);
        // A 4 × 17 grid of belt links, 7 pixels across and 2 pixels down.
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 17; ++j) KitDrawImage(x + 7 * i + 3, y + 2 * j + 3, gAmmoHmgLinkImage, 1);
        break;
    case 60: DrawAmmoIconsVulcan(x, y, 6, 0); break;
    case 62: DrawAmmoIconsSawedOff(x, y, 2); break;
    case 63: DrawAmmoIconsLay(x, y, 180); break;
    case 70: DrawAmmoIconsDgd(x, y, 7); break;
    case 71: DrawAmmoIconsPop(x, y, 22); break;
    case 300: KitDrawImage(x, y, gMeleeIconImages[0], 1); break;
    case 301: KitDrawImage(x, y, gMeleeIconImages[1], 1); break;
    case 302: KitDrawImage(x, y, gMeleeIcon03Images[1], 1); break;
    default: break;
    }
}

// Ids 300 and up get the red footer 2 and a height from kShieldBashTooltipHeights. A hovered value
// of 2 sets only the height factor 85 and no footer. Any other hovered value gets the green footer
// 1.
void SetWeaponTooltip(int weaponId, FontHandle font, int hovered)
{
    const WeaponTooltip* tip = FindWeaponTooltip(weaponId);
    if (!tip) return;
    SetControlTooltip(tip->lines, 6);
    if (weaponId >= 300) {
        SetTooltipFooter(2, KitPackColor(255, 99, 99), font);
        gTooltipHeightFactor = kShieldBashTooltipHeights[weaponId - 300];
    } else if (hovered == 2) {
        gTooltipHeightFactor = 85;
    } else {
        SetTooltipFooter(1, KitPackColor(19, 255, 155), font);
    }
}

// The stat chart's point k at radius r about its centre.
double StatAxisAngle(int k)
{
    // Worked: k = 0 gives -π/2 (straight up), and k = 1 gives -π/2 + 2π/5 (-18°). Because screen y
    // grows downward, each step turns clockwise.
    return k * 2.0 * kGamePi / kStatAxisCount - kGamePi / 2.0;
}

// The frame highlights: a count rises by 54 while its region is hovered and falls by 44 otherwise (0..300).
void StepHighlight(int which, bool hovered)
{
    int32_t& count = gLoadoutHighlightFrames[which];
    // Worked: from 0, five hovered frames reach 270 and the sixth caps at 300. Unhovered, 300
    // falls to 0 in seven frames (the last step clamps at 0).
    count = hovered ? std::min(count + 54, 300) : std::max(count - 44, 0);
}

// How far a highlight frame still stands out: 100 - count pixels on every side until it reaches 0.
int HighlightMargin(int count, int full)
{
    // Worked: a count of 54 with full 100 gives a margin of 46, so the frame stands 46 pixels out
    // on each side. From count 100 the frame sits at its own size.
    return std::max(0, full - count);
}

uint32_t ScaleGreen(uint32_t colourGreen, double factor)
{
    // colourGreen is a 0..255 level, not a packed colour; the result is a pure green at that level
    // times factor.
    return KitPackColor(0, TruncToInt(colourGreen * factor), 0);
}

void DrawHighlights(int control)
{
    // The character panel frame. It is bright only while the character panel itself is the picked
    // control, not merely anywhere on the left side.
    const int left = gLoadoutHighlightFrames[kHighlightLeft];
    if (left >= 1) {
        const int m = HighlightMargin(left, 100);
        DrawDoubleFrame(60 - m, 230 - m, 180 + 2 * m, 270 + 2 * m,
                        control == kControlCharacterPanel ? Green() : DimGreen());
    }
    // The shield portrait frame appears only once the left count passes 100, and its margin counts
    // from 200. At count 154 it stands 46 pixels out.
    if (left > 100) {
        const int m = HighlightMargin(left, 200);
        const int green = control == kControlShieldPortrait ? 255 : 85;
        DrawDoubleFrame(215 - m, 60 - m, 190 + 2 * m, 190 + 2 * m, KitPackColor(0, green, 0));
        // The same frame is drawn again, clipped to the row bands 74..113 and then 76..111, in two
        // darker greens. Only the parts of the frame inside those bands get the darker overdraw.
        KitSetClipRect(0, 74, kKitScreenWidth, 113);
        DrawDoubleFrame(215 - m, 60 - m, 190 + 2 * m, 190 + 2 * m, ScaleGreen(green, 0.6));
        KitSetClipRect(0, 76, kKitScreenWidth, 111);
        DrawDoubleFrame(215 - m, 60 - m, 190 + 2 * m, 190 + 2 * m, ScaleGreen(green, 0.45));
        SetWholeScreenClip();
    }
    // Drawn between the left and right frames, so the name plate covers the portrait frames but
    // not the weapon-side frame.
    if (gLoadoutRevealFrames >= 35) DrawLoadoutShieldPicture();
    const int right = gLoadoutHighlightFrames[kHighlightRight];
    if (right >= 1) {
        const int m = HighlightMargin(right, 100);
        // The weapon-side frame is always the bright green, whichever control is hovered there.
        DrawDoubleFrame(400 - m, 70 - m, 360 + 2 * m, 230 + 2 * m, Green());
    }
    const int decide = gLoadoutHighlightFrames[kHighlightDecide];
    if (decide >= 1) {
        const int m = HighlightMargin(decide, 100);
        DrawDoubleFrame(596 - m, 526 - m, 128 + 2 * m, 32 + 2 * m, DimGreen());
    }
}

// The shield portrait: it shrinks from the panel up to its corner as its zoom count z rises to 40.
void DrawShieldPortrait()
{
    // r is the remaining menu animation count. RunLoadoutScreen zeroes the zoom on every animated
    // frame, so z rises from 0 only once r is 0.
    const int r = gMenuAnimFrames;
    if (r == 0 && gShieldPortraitZoom < kPortraitZoomMax) ++gShieldPortraitZoom;
    const int z = gShieldPortraitZoom;
    const ImageHandle picture = gShieldPictureImages[ShownCharacter()];
    // Worked: at z 0 the portrait centres at (195, 220 + r) at scale 1.5 + 0.04r. At z 40, w is
    // 60, the centre is (315, 160) and the scale is 1.5 - 1.02 = 0.48.
    const double w = 0.0375 * z * z;
    const int cx = TruncToInt(195 + 2 * w);
    const int cy = TruncToInt(220 + r - w);
    const double scale = 1.5 + 0.04 * r - 0.0006375 * z * z;
    // Past zoom 20, a 3×3 blur of copies appears. Its alpha rises by 2.5 per step (47 at z 39); at
    // rest it pulses between 20 and 38 with the cosine of gLoadoutSpinB.
    if (z > 20) {
        const int alpha = z < kPortraitZoomMax ? TruncToInt(2.5 * (z - 20))
                                               : TruncToInt((125 - 125 * std::cos(gLoadoutSpinB)) * 0.075 + 20);
        KitSetDrawBlendMode(BlendModeAlpha, alpha);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) KitDrawRotatedImage(cx + dx, cy + dy, scale, 0.0, picture, 1);
    }
    // The additive layer has alpha 40 - 2r, which is 8 at the first animated frame (r 16) and 40
    // at rest. Its five copies fan out by i × r, plus one pixel each while the zoom is still
    // running.
    KitSetDrawBlendMode(BlendModeAdd, std::max(0, 40 - 2 * r));
    for (int i = -2; i <= 2; ++i) {
        const int shift = i * r + (z < kPortraitZoomMax ? i : 0);
        KitDrawRotatedImage(cx + shift, cy, scale, 0.0, picture, 1);
    }
    SetBlendOff();
}

void DrawCharacterPortrait()
{
    const int c = ShownCharacter();
    const double targetX = c == 2 ? 40.0 : -10.0;
    const double targetY = 140.0;
    // While the animation runs, the portrait closes 15% of the gap per frame; otherwise it snaps
    // to the target.
    if (gMenuAnimFrames != 0) {
        gLoadoutPortraitX += (targetX - gLoadoutPortraitX) * 0.15;
        gLoadoutPortraitY += (targetY - gLoadoutPortraitY) * 0.15;
    } else {
        gLoadoutPortraitX = targetX;
        gLoadoutPortraitY = targetY;
    }
    KitDrawImage(TruncToInt(gLoadoutPortraitX), TruncToInt(gLoadoutPortraitY), gCharacterPortraitImages[c], 1);
}

void DrawCharacterName()
{
    const int c = ShownCharacter();
    const ImageHandle upper = gCharacterNameImages[c];
    const ImageHandle lower = gCharacterNameImages[c + 3];
    // Each name line gets a subtractive shadow 2 pixels down-right first. The lower line is then
    // drawn additively and the upper one plainly on top.
    KitSetDrawBlendMode(BlendModeSubtract, 230);
    KitDrawImage(282, 314, lower, 1);
    KitSetDrawBlendMode(BlendModeAdd, 200);
    KitDrawImage(280, 312, lower, 1);
    KitSetDrawBlendMode(BlendModeSubtract, 230);
    KitDrawImage(262, 272, upper, 1);
    SetBlendOff();
    KitDrawImage(260, 270, upper, 1);
}

// A button's fade-in by the reveal count: its alpha and how far it still stands short of its place.
struct ButtonReveal {
    int alpha;
    int offset;
};
ButtonReveal RevealFor(int start)
{
    // Worked: with start 10 and a count of 14, the alpha is trunc(25.5 × 4) = 102 and the offset
    // 12. A button takes ten counts (five frames) to go from 0 to 255 and from 20 pixels short to
    // its place.
    const int n = gLoadoutRevealFrames;
    if (n <= start) return {0, 20};
    if (n >= start + 10) return {255, 0};
    return {TruncToInt(25.5 * (n - start)), 20 - 2 * (n - start)};
}

void DrawTagForAction(int x, int y, int action, int alpha)
{
    // A fixed label for the action wins over the name of the key bound to it.
    const char* name = gActionKeyLabels[action] ? gActionKeyLabels[action] : GetKeyName(gActionKeys[action]);
    KitSetDrawBlendMode(BlendModeAlpha, alpha);
    DrawButtonTag(x, y, name, gMenuColours[MenuColourPaleYellow]);
    SetBlendOff();
}

void DrawLoadoutButtons(int control)
{
    // Hit boxes in PickLoadoutControl use the final places, so a button still sliding in is picked
    // where it will rest.
    const int c = ShownCharacter();
    const ButtonReveal mainShot = RevealFor(0);
    const ButtonReveal shieldBash = RevealFor(10);
    const ButtonReveal shieldShot = RevealFor(20);
    const ButtonReveal melee = RevealFor(30);
    const ButtonReveal guardian = RevealFor(30);
    // The choice indices of the shown character pick the weapon ids.
    const int mainId = WeaponIdFor(c, kGunSlotMain, gMainShotChoice[c]);
    const int shieldId = WeaponIdFor(c, kGunSlotShield, gShieldShotChoice[c]);
    const int bashId = MeleeWeaponIdFor(c);
    // Pass 0 draws every backdrop, and pass 1 every face and tag, so no backdrop is drawn over a
    // face.
    for (int part = 0; part < 2; ++part) {
        DrawWeaponButton(part, 430 - mainShot.offset, 100, mainId, gMenuFont16, mainShot.alpha,
                         control == kControlMainShot);
        // The bash button is on the right at y 160 and slides in from the right; the melee button
        // sits above it at y 100 (fixed inside DrawMeleeWeaponButton).
        DrawWeaponButton(part, 600 + shieldBash.offset, 160, bashId, gMenuFont16, shieldBash.alpha,
                         control == kControlShieldBash);
        DrawWeaponButton(part, 430, 160 - shieldShot.offset, shieldId, gMenuFont16, shieldShot.alpha,
                         control == kControlShieldShot);
        DrawMeleeWeaponButton(part, 600 + melee.offset, c, melee.alpha, control == kControlMelee);
        DrawGuardianButton(part, 430 + guardian.offset, 230, gMeleeChoice[c], gMenuFont16, guardian.alpha,
                           control == kControlGuardian);
        // Tags are right-aligned to the x given, so 413 ends each tag just left of the 430 column.
        // The bash tag sits above its button at y 140.
        if (part == 1 && gShowButtonTags) {
            DrawTagForAction(413 - mainShot.offset, 100, KeyActionAttackPlayer, mainShot.alpha);
            DrawTagForAction(413, 160 - shieldShot.offset, KeyActionAttackShield, shieldShot.alpha);
            DrawTagForAction(703 + shieldBash.offset, 140, KeyActionShieldBash, shieldBash.alpha);
        }
    }
}

void SetCharacterTooltip(int c)
{
    SetTooltipLine(0, kCharacterTooltipTitle, gMenuColours[MenuColourBrown], gMenuFont16);
    SetTooltipLine(1, kCharacterTooltips[c][0], gMenuColours[MenuColourMidGrey], gMenuFont16);
    for (int k = 1; k < 5; ++k)
        if (kCharacterTooltips[c][k]) SetTooltipLine(k + 1, kCharacterTooltips[c][k], gMenuColours[MenuColourGrey],
                                                     gMenuFont16);
}

// "決定": a glowing box that pulses with the turning angle, grey with a red frame while under the mouse.
void DrawDecideButton(int control)
{
    const bool hovered = control == kControlDecide;
    // Hovering pins the angle at π/2, whose cosine is 0. The level is then trunc(125 × 0.7) = 87,
    // a steady grey; unhovered, the red glow swings over 0..250 as the angle changes.
    if (hovered) gLoadoutSpinA = kGamePi / 2.0;
    // While the left button is held over it, the whole button is left undrawn for that frame,
    // which reads as pressed in.
    if (hovered && gPressMouseLeft != 0) return; // pressed in
    const double red = 125 - 125 * std::cos(gLoadoutSpinA);
    const int level = TruncToInt(hovered ? red * 0.7 : red);
    const uint32_t glow = hovered ? KitPackColor(level, level, level) : KitPackColor(level, 0, 0);
    KitSetDrawBlendMode(BlendModeAdd, 15);
    // Eighteen boxes, each a pixel larger, are added at 15 apiece, so the glow is strongest at the
    // centre, where all of them overlap.
    for (int k = 0; k < 18; ++k) KitDrawBox(606 - k, 536 - k, 714 + k, 548 + k, glow, 1);
    SetBlendOff();
    DrawDoubleFrame(600, 530, 120, 24, hovered ? KitPackColor(255, 0, 0) : KitPackColor(105, 0, 0));
    KitDrawText(644, 535, kDecideLabel, KitPackColor(0, 0, 0), gMenuFont14);
}

void DrawSectionTitles(bool leftHovered, bool rightHovered)
{
    // Hovering the left side moves the titles to (130, 24) and the right side to (490, 24);
    // neither sends them back to (300, 300). They ease by 20% per frame.
    const double tx = leftHovered ? 130.0 : rightHovered ? 490.0 : 300.0;
    const double ty = leftHovered || rightHovered ? 24.0 : 300.0;
    gLoadoutTitleX += (tx - gLoadoutTitleX) * 0.2;
    gLoadoutTitleY += (ty - gLoadoutTitleY) * 0.2;
    const int x = TruncToInt(gLoadoutTitleX), y = TruncToInt(gLoadoutTitleY);
    const uint32_t white = gMenuColours[MenuColourWhite];
    // Both titles share one position; each is weighted by its own side's highlight count, capped
    // at 255.
    DrawGlowText(x, y, kSectionTitles[0], white, std::min(gLoadoutHighlightFrames[kHighlightLeft], 255));
    DrawGlowText(x, y, kSectionTitles[1], white, std::min(gLoadoutHighlightFrames[kHighlightRight], 255));
}

} // namespace

// ---- the screen ---------------------------------------------------------------------------------------------

void RunLoadoutScreen()
{
    // The stat chart and perk panel are drawn before this frame's reveal step, so they use the
    // previous frame's count.
    KitDrawImage(0, 0, gLoadoutBackdropImage, 0);
    DrawMenuParticles();
    SpawnMenuParticles(0.003);
    DrawStatChart();
    DrawPerkPanel();

    // The 16-frame entry animation starts on the frame gMenuDelayFrames equals exactly 10.
    if (gMenuDelayFrames == 10) gMenuAnimFrames = 16;
    if (gLoadoutChangeFrames > 0) --gLoadoutChangeFrames;
    // Every animated frame holds the reveal and the zoom at 0, so the build-up restarts after each
    // animation.
    if (gMenuAnimFrames != 0) {
        --gMenuAnimFrames;
        gShieldPortraitZoom = 0;
        gLoadoutRevealFrames = 0;
    } else {
        gLoadoutRevealFrames = uint8_t(std::min(gLoadoutRevealFrames + 2, kRevealMax));
    }

    const int control = PickLoadoutControl();
    // A click is taken only on a left press counter of exactly 1 and an unlocked page.
    if (gPressMouseLeft == 1 && gMenuAnimFrames < 30 && gLoadoutLock == 0) {
        switch (control) {
        case kControlDecide:
            PlaySoundEffect(gSeOk);
            gPressMouseLeft = 2; // page 2 must not take this press for its own
            gLoadoutPage = 2;
            // Page 2 starts from a fresh state of the mode screens.
            ResetModeScreens();
            break;
        case kControlMainShot:
        case kControlShieldShot:
        // Only these three controls cycle; a click on the bash or melee button changes nothing.
        case kControlGuardian: CycleLoadoutChoice(control); break;
        case kControlShieldPortrait:
        case kControlCharacterPanel:
            // Only backwards round the three: 0, 2, 1, 0.
            gPlayerCharacter = uint8_t((ShownCharacter() + 2) % 3);
            gMenuAnimFrames = 14;
            ResetLoadoutButtons();
            PlaySoundEffect(gSeSelect);
            gLoadoutRevealFrames = 0;
            break;
        default: break;
        }
    }

    // The highlights step after the click handling, so a click that changes character starts from
    // cleared counts before this frame's step.
    const bool leftHovered = IsInLeftArea();
    const bool rightHovered = IsInWeaponArea();
    StepHighlight(kHighlightLeft, leftHovered);
    StepHighlight(kHighlightRight, rightHovered);
    StepHighlight(kHighlightDecide, control == kControlDecide);
    DrawHighlights(control);

    // The right click needs the menu delay at 0 as well. The title's intro counters and offsets
    // are reset and story mode is cleared before the title scene is requested.
    if (gPressMouseRight == 1 && gMenuDelayFrames == 0 && gLoadoutLock == 0) {
        gTitleIntroFrames = 0;
        gTitleLogoOffset = 400;
        gTitleCreditOffset = 400;
        gTitleCreditFrames = 0;
        gStoryMode = 0;
        RequestTitleScene();
    }

    // Panels and buttons are drawn only while the menu delay is below 40; the tooltip lines they
    // set are skipped with them.
    if (gMenuDelayFrames < 40) DrawLoadoutPanels(control);
    DrawSectionTitles(leftHovered, rightHovered);
    if (control < 91) OpenTooltip(1);
}

int PickLoadoutControl()
{
    // The order of the tests decides overlaps. The five buttons come first, then the stat chart;
    // every later outcome also zeroes the change countdown.
    if (gLoadoutLock != 0) return 0;
    if (IsInButtonBox(430, 100)) return kControlMainShot;
    if (IsInButtonBox(600, 160)) return kControlShieldBash;
    if (IsInButtonBox(430, 160)) return kControlShieldShot;
    if (IsInButtonBox(600, 100)) return kControlMelee;
    if (IsInButtonBox(430, 230)) return kControlGuardian;
    if (IsMouseWithin(300, 310, 580, 480)) return kControlStatChart;
    gLoadoutChangeFrames = 0;
    if (IsMouseWithin(592, 522, 728, 562)) return kControlDecide;
    // Inside the weapon area but off the buttons, or outside the big panel, nothing is picked.
    if (!IsMouseWithin(30, 30, 770, 520) || IsInWeaponArea()) return kControlNothing;
    // Tested before the character panel, so the overlap x 220..240, y 220..240 picks the shield
    // portrait.
    if (IsMouseWithin(220, 70, 400, 240)) return kControlShieldPortrait;
    if (IsMouseWithin(60, 220, 240, 490)) return kControlCharacterPanel;
    return kControlNothing;
}

void CycleLoadoutChoice(int control)
{
    const int c = ShownCharacter();
    // The main shot cycles 0, 1, 2, 0. The shield shot and guardian toggle 0 and 1, and any larger
    // stored value returns to 0.
    if (control == kControlMainShot) gMainShotChoice[c] = uint8_t(gMainShotChoice[c] >= 2 ? 0 : gMainShotChoice[c] + 1);
    else if (control == kControlShieldShot) gShieldShotChoice[c] = uint8_t(gShieldShotChoice[c] >= 1 ? 0 : 1);
    else if (control == kControlGuardian) gMeleeChoice[c] = uint8_t(gMeleeChoice[c] >= 1 ? 0 : 1);
    else return;
    // The sound and the change countdown (which rebuilds the perk list) follow only a real change
    // by one of the three controls.
    PlaySoundEffect(gSeSentak);
    gLoadoutChangeFrames = kChangeFrames;
}

uint8_t GetSelectedMeleeChoice()
{
    return gMeleeChoice[ShownCharacter()];
}

void BuildPerkList(int character, int guardian)
{
    // The list is cleared first, so a character outside 0..2 leaves an empty list.
    std::fill(std::begin(gPerkList), std::end(gPerkList), -1.0);
    if (character < 0 || character > 2) return;
    int n = 0;
    for (int8_t perk : kBasePerks[character])
        if (perk >= 0) gPerkList[n++] = perk;
    // A guardian digit of 2 or 3 from the settings file has no perks of its own.
    if (guardian < 0 || guardian > 1) return;
    for (int8_t perk : kGuardianPerks[character][guardian])
        if (perk >= 0) gPerkList[n++] = perk;
}

void DrawStatChart()
{
    // Nothing is drawn before count 4. The frame edges grow 20 pixels per count: the top edge and
    // left edge first, then the right and bottom edges.
    const int n = gLoadoutRevealFrames;
    if (n < 4) return;
    const int grow = 20 * n;
    const uint32_t green = Green();
    const uint32_t dark = KitPackColor(0, 51, 0);
    // Worked: at count 10, grow is 200, so the top edge is 200 long and the left edge full at 190.
    // The bottom edge has started and is 10 long.
    const int top = std::min(grow, 450);
    const int left = std::min(grow, 190);
    KitDrawLine(310, 320, 310 + top, 320, green);
    KitDrawLine(310, 320, 310, 320 + left, green);
    if (grow > 450) KitDrawLine(760, 320, 760, 320 + std::min(grow - 450, 190), green);
    if (grow > 190) KitDrawLine(310, 510, 310 + std::min(grow - 190, 450), 510, green);
    // The first 70 pixels of the top edge and 34 of the left edge are overdrawn dark, marking the
    // corner.
    KitDrawLine(310, 320, 310 + std::min(top, 70), 320, dark);
    KitDrawLine(310, 320, 310, 320 + std::min(left, 34), dark);

    constexpr int cx = 470, cy = 420;
    // The outline pentagon's radius is 3 per count up to 60, reached at count 20.
    const double radius = std::min(3 * n, 60);
    for (int k = 0; k < kStatAxisCount; ++k) {
        const double a = StatAxisAngle(k), b = StatAxisAngle((k + 1) % kStatAxisCount);
        KitDrawLine(cx + TruncToInt(radius * std::cos(a)), cy + TruncToInt(radius * std::sin(a)),
                    cx + TruncToInt(radius * std::cos(b)), cy + TruncToInt(radius * std::sin(b)), green);
    }
    // The labels and the filled values start at count 12.
    if (n < 12) return;

    for (int k = 0; k < kStatAxisCount; ++k) {
        const double a = StatAxisAngle(k);
        const char* name = kStatAxisNames[k];
        // Each label centred on its axis end.
        const int half = TruncToInt(KitGetTextWidth(name, -1, gMenuFont20) * 0.5);
        KitDrawScaledText(cx + TruncToInt(80 * std::cos(a)) - half, cy + TruncToInt(80 * std::sin(a)) - 6, 1.0, 0.6,
                          name, green, gMenuFont20);
    }
    // The scale rises 0.1 pixel per stat point per count, capped at 6. A value of 10 then reaches
    // 60, the outline's radius.
    const double perPoint = std::min(n - 12, 60) * 0.1;
    const int* values = kStatValues[ShownCharacter()];
    int px[kStatAxisCount], py[kStatAxisCount];
    for (int k = 0; k < kStatAxisCount; ++k) {
        const double a = StatAxisAngle(k);
        px[k] = cx + TruncToInt(values[k] * perPoint * std::cos(a));
        py[k] = cy + TruncToInt(values[k] * perPoint * std::sin(a));
    }
    KitSetDrawBlendMode(BlendModeAdd, 80);
    for (int k = 0; k < kStatAxisCount; ++k) {
        const int j = (k + 1) % kStatAxisCount;
        // Each quad repeats the centre as two corners, which fills one triangle of the value
        // polygon.
        KitDrawImageQuad(cx, cy, px[k], py[k], px[j], py[j], cx, cy, gGradationBarBlueImage, 1);
    }
    SetBlendOff();
}

void DrawPerkPanel()
{
    const int n = gLoadoutRevealFrames;
    // The list is rebuilt at the start of every reveal (count below 3) and in the six frames after
    // a choice changes.
    if (n < 3 || gLoadoutChangeFrames > 24) BuildPerkList(ShownCharacter(), gMeleeChoice[ShownCharacter()]);

    // The "PERK SET" header wipes in through a clip 6 pixels wider per count, reaching its full
    // 120 at count 22.
    const int width = std::clamp((n - 2) * 6, 0, 120);
    KitSetClipRect(600, 0, 600 + width, kKitScreenHeight);
    KitDrawScaledText(600, 340, 1.0, 0.6, "PERK SET", Green(), gMenuFont20);
    KitDrawLine(600, 353, 720, 353, Green());
    SetWholeScreenClip();

    for (int k = 0; k < kPerkListLength; ++k) {
        const int perk = TruncToInt(gPerkList[k]);
        // The first entry outside the perk range ends the rows, so the -1 fill works as the
        // terminator.
        if (perk < 0 || perk >= kPerkCount) break;
        // Rows are 20 pixels apart from y 360; hovering a row writes its tooltip over whatever
        // lines were set earlier this frame.
        const int y = 360 + 20 * k;
        KitDrawBox(600, y, 728, y + 16, gMenuColours[MenuColourDarkGreen], 1);
        KitDrawImage(600, y, gTitlePerkImages[perk], 1);
        KitDrawText(602, y, kPerkNames[perk], gMenuColours[MenuColourWhite], gMenuFont12);
        if (IsMouseWithin(600, y, 728, y + 16)) {
            SetTooltipLine(0, kPerkTooltips[perk][0], KitPackColor(204, 85, 85), gMenuFont16);
            for (int line = 1; line < 7; ++line)
                if (kPerkTooltips[perk][line])
                    SetTooltipLine(line, kPerkTooltips[perk][line], gMenuColours[MenuColourWhite], gMenuFont16);
            OpenTooltip(-1); // the panel opens upward
        }
    }
}

void DrawLoadoutPanels(int control)
{
    DrawShieldPortrait();
    DrawCharacterPortrait();
    DrawCharacterName();
    DrawLoadoutButtons(control);
    const int c = ShownCharacter();
    // Tooltips of the portrait, the character panel and "決定" are written here. The buttons write
    // their own inside their painters.
    if (control == kControlShieldPortrait) SetControlTooltip(kShieldTooltips[c], 4);
    if (control == kControlCharacterPanel) SetCharacterTooltip(c);
    if (control == kControlDecide) {
        SetTooltipLine(2, kDecideTooltip[0], gMenuColours[MenuColourGrey], gMenuFont16);
        SetTooltipLine(3, kDecideTooltip[1], gMenuColours[MenuColourGrey], gMenuFont16);
    }
    DrawDecideButton(control);
}

void DrawLoadoutShieldPicture()
{
    const int c = ShownCharacter();
    KitSetDrawBlendMode(BlendModeAlpha, 106);
    // The larger backing is drawn at alpha 106, then the plate gets a subtractive shadow 2 pixels
    // down-right, then the plate itself at its per-character x.
    KitDrawRotatedImage(235, 92, 1.3, 0.0, gShieldNameImages[c + 3], 1);
    KitSetDrawBlendMode(BlendModeSubtract, 250);
    KitDrawRotatedImage(kShieldNameX[c] + 2, 94, 0.8, 0.0, gShieldNameImages[c], 1);
    SetBlendOff();
    KitDrawRotatedImage(kShieldNameX[c], 92, 0.8, 0.0, gShieldNameImages[c], 1);
}

// ---- the button painters ------------------------------------------------------------------------------------

void DrawWeaponButton(int part, int x, int y, int weaponId, FontHandle font, int alpha, int hovered)
{
    const WeaponFace* face = FindWeaponFace(weaponId);
    // The lookup comes before the part test, so an unknown id gets no backdrop either.
    if (!face) return; // an id without a face draws nothing
    if (part == 0) {
        DrawButtonBackdrop(x, y, alpha);
        return;
    }
    SetFaceBlend(alpha);
    DrawWeaponAmmoPicture(weaponId, x, y);
    KitDrawImage(x + face->barDx, y, gShotBarImages[face->barCell], 1);
    const ImageHandle label =
        face->labelStrip == 0 ? gShotLabelImages[face->labelCell] : gShotLabel02Images[face->labelCell];
    KitDrawImage(x + face->labelDx, y + 10, label, 1);
    if (face->figure >= 0) {
        // An unblended face (-1) draws its figure at full strength 255.
        KitSetDrawBlendMode(BlendModeSubtract, alpha < 0 ? 255 : alpha);
        DrawDigits2(face->figure, x + face->figureDx, y + 1);
    }
    SetBlendOff();
    // For alpha in -1..255, alpha / 255 is 1 only at a full 255. Any fading or unblended face
    // passes 0.
    DrawLockIcon(hovered, x, alpha / 255, y);
    if (hovered) SetWeaponTooltip(weaponId, font, hovered);
}

void DrawMeleeWeaponButton(int part, int x, int character, int alpha, int hovered)
{
    // A character outside 0..2 draws nothing in either pass.
    if (character < 0 || character > 2) return;
    if (part == 0) {
        // The blurred box in two halves split at x + 70.
        int w = 0, h = 0;
        KitGetImageSize(gBlurBoxImage, &w, &h);
        // The blur box is drawn as its left and right halves, centred on x + 70 and x + 30, both
        // at y 124.
        const int half = w / 2;
        KitSetDrawBlendMode(BlendModeAlpha, BackdropAlpha(alpha));
        KitDrawImagePart(x + 70 - half / 2, 124 - h / 2, 0, 0, half, h, gBlurBoxImage, 1);
        KitDrawImagePart(x + 30 - (w - half) / 2, 124 - h / 2, half, 0, w - half, h, gBlurBoxImage, 1);
        SetBlendOff();
        return;
    }
    // An unblended button (-1) frames at 255 when hovered and 55 otherwise. A blended one frames
    // at a fifth of its alpha (255 gives 51).
    const int frameAlpha = alpha < 0 ? (hovered ? 255 : 55) : TruncToInt(0.2 * alpha);
    KitSetDrawBlendMode(BlendModeAlpha, frameAlpha);
    DrawDoubleFrame(x - 2, 98, 110, 52, Green());
    SetFaceBlend(alpha);
    // The icon is picked per character; character 2 takes its icon from the second icon strip.
    const ImageHandle icon = character == 0   ? gMeleeIconImages[0]
                             : character == 1 ? gMeleeIconImages[2]
                                              : gMeleeIcon03Images[0];
    KitDrawImage(x, 100, icon, 1);
    KitDrawImage(x + 52, 100, gShotBarImages[4], 1);
    KitDrawImage(x + 56, 110, gMeleeLabelImages[character], 1);
    SetBlendOff();
    if (hovered) {
        SetControlTooltip(kMeleeTooltips[character], 4);
        SetTooltipFooter(2, KitPackColor(255, 99, 99), gMenuFont16);
        gTooltipHeightFactor = kMeleeTooltipHeights[character];
    }
}

void DrawGuardianButton(int part, int x, int y, int guardian, FontHandle font, int alpha, int hovered)
{
    // The backdrop is drawn before the range check, so an out-of-range guardian still gets its
    // backdrop.
    if (part == 0) {
        DrawButtonBackdrop(x, y, alpha);
        return;
    }
    // A guardian digit of 2 or 3 from the settings file has no picture or text: nothing to draw.
    if (guardian < 0 || guardian > 1) return;
    SetFaceBlend(alpha);
    KitDrawImage(x, y, gGuardianImages[guardian], 1);
    KitDrawImage(x + 42, y, gShotBarImages[6], 1);
    KitDrawImage(x + 46, y + 10, gPartnerLabelImages[guardian], 1);
    KitSetDrawBlendMode(BlendModeAlpha, LockIconAlpha(hovered, alpha / 255));
    KitDrawImage(x - 4, y - 4, gSelectFrameImages[2], 1);
    SetBlendOff();
    if (hovered) {
        SetControlTooltip(kGuardianTooltips[guardian], 5);
        // A hovered value of 2 keeps the height factor but gets no footer.
        if (hovered != 2) SetTooltipFooter(1, KitPackColor(19, 255, 155), font);
        gTooltipHeightFactor = 90;
    }
}

void DrawButtonTag(int x, int y, const char* text, uint32_t colour)
{
    if (!gShowButtonTags || !text) return;
    // strlen counts bytes, so a one-byte key name gets the fixed 9-pixel box. Longer text gets 0.6
    // of its width in the 20-point font.
    const bool wide = std::strlen(text) >= 2;
    const int w = wide ? TruncToInt(0.6 * KitGetTextWidth(text, -1, gMenuFont20)) : 9;
    // The tag extends left of x, so x is its right edge.
    const int left = x - w;
    // The box with its corners cut by one pixel.
    KitDrawBox(left + 1, y, x - 1, y + 11, colour, 1);
    KitDrawBox(left, y + 1, x, y + 10, colour, 1);
    // The text stays inside its box.
    KitSetClipRect(left, y, x, y + 11);
    KitDrawScaledText(left + 1, y, wide ? 0.6 : 0.8, 0.45, text, KitPackColor(0, 0, 0), gMenuFont20);
    // The whole-screen clip is restored afterwards, replacing any clip the caller had set.
    SetWholeScreenClip();
}

// ---- entry, images and the state of the page ----------------------------------------------------------------

void ResetLoadoutButtons()
{
    // Only the highlight counts are cleared; reveal, zoom and choices are left to the caller.
    std::fill(std::begin(gLoadoutHighlightFrames), std::end(gLoadoutHighlightFrames), 0);
}

void LoadLoadoutImages()
{
    // Each handle is replaced from its file; the strips split one file into the number of images
    // given.
    ReplaceImage(gLoadoutHoldImage, "RES\\sys\\hold.bmp");
    ReplaceImage(gLoadoutBackdropImage, "UDT\\select02.png");
    for (int c = 0; c < 3; ++c) ReplaceImage(gCharacterPortraitImages[c], kCharacterPortraitPaths[c]);
    ReplaceStrip(gCharacterNameImages, 6, "RES\\sys\\CHARACTERS.png");
    for (int c = 0; c < 3; ++c) ReplaceImage(gShieldPictureImages[c], kShieldPicturePaths[c]);
    ReplaceStrip(gShieldNameImages, 6, "RES\\gra\\logo\\SHIELDs.png");
    ReplaceStrip(gButtonFrameImages, 2, "RES\\sys\\messeBox.bmp");
    for (int g = 0; g < 2; ++g) ReplaceImage(gGuardianImages[g], kGuardianPaths[g]);
    // The images of the mode screens, the difficulty caption, the ammunition icons and the weapon
    // select images are loaded with this page, since the painters here draw them.
    LoadModeScreenImages();
    SetDifficultyCaption();
    LoadAmmoIcons();
    LoadWeaponSelectImages();
}
