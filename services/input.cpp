// Input polling: the key array, the mouse buttons as keys 240..242, and the per-action press counters.
#include "services/services.h"

// Filled from the kit by PollInput each poll; PollInput then sets the mouse codes 240..242 to 1
// for buttons that are down, so bindings can name a mouse button like any key.
uint8_t gKeyStates[256];
// The defaults until the settings file is read.
uint8_t gActionKeys[kKeyActionCount] = {
    kDefaultActionKeys[0], kDefaultActionKeys[1], kDefaultActionKeys[2], kDefaultActionKeys[3],
    kDefaultActionKeys[4], kDefaultActionKeys[5], kDefaultActionKeys[6], kDefaultActionKeys[7],
    kDefaultActionKeys[8], kDefaultActionKeys[9], kDefaultActionKeys[10],
};
// Fourteen counters: the eleven actions plus the left and right mouse buttons and the screenshot
// key. They follow the block order of the named references below, not KeyAction order.
uint8_t gActionCounters[14];

uint8_t& gPressAttackPlayer = gActionCounters[0];
uint8_t& gPressFlare = gActionCounters[1];
uint8_t& gPressAttackShield = gActionCounters[2];
uint8_t& gPressRollRight = gActionCounters[3];
uint8_t& gPressRollLeft = gActionCounters[4];
uint8_t& gPressAimAssist = gActionCounters[5];
uint8_t& gPressDash = gActionCounters[6];
uint8_t& gPressPause = gActionCounters[7];
uint8_t& gPressFullMap = gActionCounters[8];
uint8_t& gPressReload = gActionCounters[9];
uint8_t& gPressShieldBash = gActionCounters[10];
uint8_t& gPressMouseLeft = gActionCounters[11];
uint8_t& gPressMouseRight = gActionCounters[12];
uint8_t& gPressScreenshot = gActionCounters[13];

namespace {

// The counter goes 0 while up, 1 on the first down poll and 2 after that, capped so holding never
// wraps it. For down, down, down, up it reads 1, 2, 2, 0. A test for `== 1` therefore fires once
// per press.
void StepPressCounter(uint8_t& counter, bool down)
{
    if (!down) {
        counter = 0;
    } else if (counter < 2) {
        ++counter;
    }
}

// The action must be below kKeyActionCount. A binding to 240..242 only reads as down once
// PollInput has written the mouse entries for this poll.
bool IsActionKeyDown(int action)
{
    return gKeyStates[gActionKeys[action]] == 1;
}

// Bit masks tested against KitGetMouseButtons' result.
constexpr int kMouseBitLeft = 1;
constexpr int kMouseBitRight = 2;
constexpr int kMouseBitMiddle = 4;

} // namespace

// Order matters. The key snapshot comes first, then Pause, then the mouse entries are written into
// gKeyStates, then the other actions. Actions bound to mouse buttons, such as the defaults for
// AttackPlayer, AttackShield and ShieldBash, see the click in the same poll. Counters move one
// step per call, so call it once per frame.
void PollInput()
{
    KitGetKeyStates(gKeyStates);
    // Pause reads the keys before the mouse buttons are written in, so it cannot be bound to a button.
    StepPressCounter(gPressPause, IsActionKeyDown(KeyActionPause));

    bool left = (KitGetMouseButtons() & kMouseBitLeft) != 0;
    // The entry is only ever set to 1 here, never cleared.
    if (left) gKeyStates[kKeyMouseLeft] = 1;
    StepPressCounter(gPressMouseLeft, left);

    bool right = (KitGetMouseButtons() & kMouseBitRight) != 0;
    if (right) gKeyStates[kKeyMouseRight] = 1;
    StepPressCounter(gPressMouseRight, right);

    // The screenshot key is fixed to kKeyScreenshot and does not go through gActionKeys.
    StepPressCounter(gPressScreenshot, gKeyStates[kKeyScreenshot] == 1);

    // The middle button gets no counter of its own. It reaches play only through an action bound
    // to code 242, as AttackShield is by default.
    if (KitGetMouseButtons() & kMouseBitMiddle) gKeyStates[kKeyMouseMiddle] = 1;

    StepPressCounter(gPressAttackPlayer, IsActionKeyDown(KeyActionAttackPlayer));
    StepPressCounter(gPressShieldBash, IsActionKeyDown(KeyActionShieldBash));
    StepPressCounter(gPressAttackShield, IsActionKeyDown(KeyActionAttackShield));
    StepPressCounter(gPressRollRight, IsActionKeyDown(KeyActionRollRight));
    StepPressCounter(gPressRollLeft, IsActionKeyDown(KeyActionRollLeft));
    StepPressCounter(gPressAimAssist, IsActionKeyDown(KeyActionAimAssist));
    StepPressCounter(gPressDash, IsActionKeyDown(KeyActionDash));
    StepPressCounter(gPressReload, IsActionKeyDown(KeyActionReload));
    StepPressCounter(gPressFullMap, IsActionKeyDown(KeyActionFullMap));
    StepPressCounter(gPressFlare, IsActionKeyDown(KeyActionFlare));
}

// Scans from code 0 up, so a key beats a mouse button and a lower code beats a higher one. After
// PollInput a held left click gives 240 when no key is down.
int GetFirstPressedKey()
{
    for (int i = 0; i < 256; ++i)
        if (gKeyStates[i] != 0) return i;
    return -1;
}

namespace {

// One row of the name table, a key code paired with its display label.
struct KeyName {
    uint8_t code;
    const char* label; // Shift-JIS
};

// Labels of the key-configuration screen; F11 is the screenshot key and stays unnamed.
constexpr KeyName kKeyNames[] = {
    {1, "Esc"},
    {2, "1"}, {3, "2"}, {4, "3"}, {5, "4"}, {6, "5"}, {7, "6"}, {8, "7"}, {9, "8"}, {10, "9"}, {11, "0"},
    {12, "\x81|"},                                                  // full-width minus
    {14, "BackSpace"},
    {15, "Tab"},
    {16, "Q"}, {17, "W"}, {18, "E"}, {19, "R"}, {20, "T"}, {21, "Y"}, {22, "U"}, {23, "I"}, {24, "O"}, {25, "P"},
    {26, "["},
    {27, "]"},
    {28, "Enter"},
    {29, "\x8d\xb6" "Ctrl"},                                        // left Ctrl
    {30, "A"}, {31, "S"}, {32, "D"}, {33, "F"}, {34, "G"}, {35, "H"}, {36, "J"}, {37, "K"}, {38, "L"},
    {39, ";"},
    {42, "\x8d\xb6Shift"},                                          // left Shift
    {43, "\x81_"},                                                  // full-width backslash
    {44, "Z"}, {45, "X"}, {46, "C"}, {47, "V"}, {48, "B"}, {49, "N"}, {50, "M"},
    {51, "<"},
    {52, ">"},
    {53, "\x81^"},                                                  // full-width slash
    {54, "\x89" "EShift"},                                          // right Shift
    {55, "*(\x83" "e\x83\x93\x83L\x81[)"},                          // *(numeric pad)
    {57, "Space"},
    {59, "F1"}, {60, "F2"}, {61, "F3"}, {62, "F4"}, {63, "F5"},
    {64, "F6"}, {65, "F7"}, {66, "F8"}, {67, "F9"}, {68, "F10"},
    {70, "ScrollLock"},
    {71, "Num7"}, {72, "Num8"}, {73, "Num9"},
    {74, "\x81|(\x83" "e\x83\x93\x83L\x81[)"},                      // minus (numeric pad)
    {75, "Num4"}, {76, "Num5"}, {77, "Num6"},
    {78, "\x81{(\x83" "e\x83\x93\x83L\x81[)"},                      // plus (numeric pad)
    {79, "Num1"}, {80, "Num2"}, {81, "Num3"}, {82, "Num0"}, {83, "Num."},
    {125, "\x81\x8f"},                                              // yen
    {145, "@"},
    {146, ":"},
    {157, "\x89" "ECtrl"},                                          // right Ctrl
    {181, "\x83" "e\x83\x93\x83L\x81[/"},                           // numeric pad /
    {197, "Pause"},
    {199, "Home"},
    {200, "\x81\xaa"},                                              // up arrow
    {201, "PageUp"},
    {203, "\x81\xa9"},                                              // left arrow
    {205, "\x81\xa8"},                                              // right arrow
    {207, "End"},
    {208, "\x81\xab"},                                              // down arrow
    {209, "PageDown"},
    {210, "Insert"},
    {211, "Delete"},
    {240, "\x8d\xb6\x83N\x83\x8a\x83" "b\x83N"},                    // left click
    {241, "\x89" "E\x83N\x83\x8a\x83" "b\x83N"},                    // right click
    {242, "\x83}\x83" "E\x83X\x92\x86\x83{\x83^\x83\x93"},          // middle mouse button
    {243, "\x83}\x83" "E\x83X\x83{\x83^\x83\x93" "3"},              // mouse button 3
    {244, "\x83}\x83" "E\x83X\x83{\x83^\x83\x93" "4"},              // mouse button 4
};

// Returned for any code without a row, including the -1 that GetFirstPressedKey gives when nothing
// is down.
constexpr const char* kInvalidKeyName = "\x96\xb3\x8c\xf8\x82\xc8\x83L\x81["; // "invalid key"

} // namespace

// Linear search returning the first matching row's literal, so the result is never null and lives
// for the whole program.
const char* GetKeyName(int keyCode)
{
    for (const KeyName& k : kKeyNames)
        if (k.code == keyCode) return k.label;
    return kInvalidKeyName;
}
