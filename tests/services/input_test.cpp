// Press counters over scripted keys and mouse buttons, and the key labels.
#include "tests/shell/shell_test_support.h"

#include <string>

namespace {

using shelltest::ShellTest;

// Bits combined into the button mask passed to KitTestSetMouse.
constexpr int kLeft = 1, kRight = 2, kMiddle = 4; // the kit's mouse button bits

TEST_F(ShellTest, CounterGoesOneTwoTwoThenZeroThenOne)
{
    const struct {
        bool down;
        int expected;
    } frames[] = {{true, 1}, {true, 2}, {true, 2}, {false, 0}, {true, 1}, {false, 0}, {false, 0}};
    for (const auto& f : frames) {
        KitTestSetKey(17, f.down ? 1 : 0); // W, the dash key
        PollInput();
        EXPECT_EQ(gPressDash, f.expected);
    }
}

TEST_F(ShellTest, EveryActionCountsIntoItsOwnByte)
{
    // Block order differs from action order: byte -> action.
    const int actionOfByte[11] = {0, 3, 1, 6, 7, 5, 4, 10, 8, 9, 2};
    for (int b = 0; b < 11; ++b) {
        // Each action gets its own key, 20 + i, and the table is reset on every pass, so pressing
        // one key should raise exactly one counter byte.
        for (int i = 0; i < kKeyActionCount; ++i) gActionKeys[i] = uint8_t(20 + i);
        KitTestSetKey(20 + actionOfByte[b], 1);
        PollInput();
        for (int k = 0; k < 11; ++k)
            EXPECT_EQ(gActionCounters[k], k == b ? 1 : 0) << "byte " << k << ", key of byte " << b;
        // Releasing and polling again clears the counters before the next byte is tried.
        KitTestSetKey(20 + actionOfByte[b], 0);
        PollInput();
    }
}

TEST_F(ShellTest, MouseButtonsBecomeKeysAfterThePauseCounter)
{
    gActionKeys[KeyActionPause] = kKeyMouseLeft;
    gActionKeys[KeyActionFlare] = kKeyMouseRight;
    gActionKeys[KeyActionReload] = kKeyMouseMiddle;
    // All three buttons are held with each mapped to an action, so the pause counter (read before
    // the buttons are merged) and the others can be told apart.
    KitTestSetMouse(400, 300, kLeft | kRight | kMiddle);
    PollInput();
    EXPECT_EQ(gPressPause, 0) << "pause reads the keys before the buttons are written in";
    EXPECT_EQ(gPressFlare, 1);
    EXPECT_EQ(gPressReload, 1);
    EXPECT_EQ(gPressMouseLeft, 1);
    EXPECT_EQ(gPressMouseRight, 1);
    EXPECT_EQ(gPressAttackPlayer, 1) << "default: left click";
    EXPECT_EQ(gPressShieldBash, 1) << "default: right click";
    EXPECT_EQ(gPressAttackShield, 1) << "default: middle button";
    EXPECT_EQ(gKeyStates[kKeyMouseLeft], 1);
    EXPECT_EQ(gKeyStates[kKeyMouseRight], 1);
    EXPECT_EQ(gKeyStates[kKeyMouseMiddle], 1);
    // With only the middle button still held, left and right drop to 0 while reload climbs to 2.
    KitTestSetMouse(400, 300, kMiddle);
    PollInput();
    EXPECT_EQ(gPressMouseLeft, 0);
    EXPECT_EQ(gPressMouseRight, 0);
    EXPECT_EQ(gPressReload, 2);
}

TEST_F(ShellTest, TwoActionsOnOneKeyBothCount)
{
    // Both actions are bound to key 57, so one held key must raise both counters.
    gActionKeys[KeyActionDash] = 57;
    gActionKeys[KeyActionFullMap] = 57;
    KitTestSetKey(57, 1);
    PollInput();
    EXPECT_EQ(gPressDash, 1);
    EXPECT_EQ(gPressFullMap, 1);
}

TEST_F(ShellTest, ScreenshotCounterFollowsF11)
{
    KitTestSetKey(kKeyScreenshot, 1);
    PollInput();
    EXPECT_EQ(gPressScreenshot, 1);
    // F11 stays held, so the second poll raises the counter to 2.
    PollInput();
    EXPECT_EQ(gPressScreenshot, 2);
}

TEST_F(ShellTest, FirstPressedKeySeesTheMouseOnlyAfterPolling)
{
    EXPECT_EQ(GetFirstPressedKey(), -1);
    KitTestSetMouse(400, 300, kLeft);
    EXPECT_EQ(GetFirstPressedKey(), -1) << "the key array is not read until PollInput";
    PollInput();
    EXPECT_EQ(GetFirstPressedKey(), kKeyMouseLeft);
    // The left button is still held from the earlier poll, so this checks that key 203 is picked
    // over it.
    KitTestSetKey(203, 1);
    PollInput();
    EXPECT_EQ(GetFirstPressedKey(), 203) << "the lowest code wins";
}

TEST_F(ShellTest, KeyNames)
{
    const char* invalid = "\x96\xb3\x8c\xf8\x82\xc8\x83L\x81["; // "invalid key"
    const struct {
        int code;
        const char* name;
    } cases[] = {
        {0, invalid},   {87, invalid},  {13, invalid},  {56, invalid},  {88, invalid},  {212, invalid},
        {245, invalid}, {255, invalid}, {-1, invalid},  {1000, invalid},
        {1, "Esc"},     {11, "0"},      {16, "Q"},      {38, "L"},      {50, "M"},      {68, "F10"},
        {83, "Num."},   {211, "Delete"},
        {12, "\x81|"},                                       // full-width minus
        {125, "\x81\x8f"},                                   // yen
        {200, "\x81\xaa"},                                   // up arrow
        {240, "\x8d\xb6\x83N\x83\x8a\x83" "b\x83N"},         // left click
        {244, "\x83}\x83" "E\x83X\x83{\x83^\x83\x93" "4"},   // mouse button 4
    };
    // EXPECT_STREQ compares the text, so the labels need not share storage.
    for (const auto& c : cases) EXPECT_STREQ(GetKeyName(c.code), c.name) << "code " << c.code;

    int named = 0;
    // Counts every code from 0 to 255 whose label differs from the invalid-key text.
    for (int code = 0; code < 256; ++code) named += std::string(GetKeyName(code)) != invalid ? 1 : 0;
    EXPECT_EQ(named, 98);
}

} // namespace
