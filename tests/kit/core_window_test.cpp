// The headless kit: a clock only code moves, injected input, the quit request, and key numbering.
#include "kit/core/keymap.h"
#include "kit/kit.h"
#include "kit/kit_internal.h"
#include "kit/kit_test.h"
#include "tests/support/harness.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using KitHeadless = vqtest::HeadlessTest;

// Traces the manual clock: reads give t0 and then t0+1; KitSleep(16) plus the step of one more
// read brings the next read to t0+18, and advancing 100 then gives t0+119, so only reads, sleeps
// and the test hook move it.
TEST_F(KitHeadless, ManualClockMovesOnlyByCode)
{
    int t0 = KitGetMillis();
    EXPECT_EQ(KitGetMillis(), t0 + 1) << "each read moves the clock by 1 ms so busy-waits end";
    KitSleep(16);
    EXPECT_EQ(KitGetMillis(), t0 + 18);
    KitTestAdvanceClock(100);
    EXPECT_EQ(KitGetMillis(), t0 + 119);
    // A busy-wait to 17 ms ends after a bounded number of reads.
    int start = KitGetMillis(), reads = 0;
    while (KitGetMillis() - start < 17) ++reads;
    // The loop's condition reads start+1, start+2 and so on; reads up to start+16 enter the body
    // and the read of start+17 ends it, so the body runs 16 times.
    EXPECT_EQ(reads, 16);
}

TEST_F(KitHeadless, InjectedInputAndQuit)
{
    // 57 is the kit code the key map test pairs with Space; the mouse is placed at (123, 456) with
    // button bits 2.
    KitTestSetKey(57, 1);
    KitTestSetMouse(123, 456, 2);
    uint8_t keys[256];
    // KitGetKeyStates fills a 256-entry array indexed by kit key code and returns 0; keys never
    // set, such as 1, read 0.
    ASSERT_EQ(KitGetKeyStates(keys), 0);
    EXPECT_EQ(keys[57], 1);
    EXPECT_EQ(keys[1], 0);
    EXPECT_EQ(KitIsKeyDown(57), 1);
    int x, y;
    KitGetMousePos(&x, &y);
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, 456);
    EXPECT_EQ(KitGetMouseButtons(), 2);
    // A position set by code shows in the next read without a pump.
    KitSetMousePos(400, 566);
    KitGetMousePos(&x, &y);
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 566);

    // A pump returns 0 while no quit is pending.
    EXPECT_EQ(KitPumpMessages(), 0);
    ASSERT_EQ(kit::KeyPressEvents().size(), 1u) << "a press injected before the pump is an event after it";
    EXPECT_EQ(kit::KeyPressEvents()[0], 57);
    EXPECT_EQ(KitPumpMessages(), 0);
    EXPECT_TRUE(kit::KeyPressEvents().empty()) << "a held key is not pressed again";
    KitTestSetKey(57, 0);

    KitPostQuit();
    // Once KitPostQuit has run, the next pump returns non-zero.
    EXPECT_NE(KitPumpMessages(), 0);
}

// With no window, clearing and flipping still return 0 and the kit reports windowed; of the two
// modes tried only 800x600 is accepted, 640x480 giving -1.
TEST_F(KitHeadless, ClearAndFlipWithoutAWindow)
{
    EXPECT_EQ(KitClearScreen(), 0);
    EXPECT_EQ(KitFlipScreen(), 0);
    EXPECT_EQ(KitIsWindowed(), 1);
    EXPECT_EQ(KitSetScreenMode(800, 600, 32, 60), 0);
    EXPECT_EQ(KitSetScreenMode(640, 480, 32, 60), -1);
}

// A press and its release that both fall between two polls are still read as down for the one frame after.
TEST_F(KitHeadless, QuickTapsAreReadOnceAfterThePump)
{
    // Key 87 and button bit 1 each go down and up before any pump, so their live state is already
    // up; only what the next pump latches shows them.
    KitTestSetKey(87, 1);
    KitTestSetKey(87, 0);
    KitTestSetMouse(10, 10, 1);
    KitTestSetMouse(10, 10, 0);
    EXPECT_EQ(KitIsKeyDown(87), 0) << "not before the pump that sees it";
    KitPumpMessages();
    EXPECT_EQ(KitIsKeyDown(87), 1);
    EXPECT_EQ(KitGetMouseButtons(), 1);
    EXPECT_EQ(KitIsKeyDown(87), 1) << "every read of the same frame agrees";
    // The second pump drops what the first one latched.
    KitPumpMessages();
    EXPECT_EQ(KitIsKeyDown(87), 0) << "one frame only";
    EXPECT_EQ(KitGetMouseButtons(), 0);

    // A held button is not latched again, and a held key reads down as before.
    KitTestSetMouse(10, 10, 2);
    KitPumpMessages();
    // After two pumps with button 2 held it still reads 2, from the held state rather than a
    // latch.
    KitPumpMessages();
    EXPECT_EQ(KitGetMouseButtons(), 2);
    KitTestSetMouse(10, 10, 0);
    EXPECT_EQ(KitGetMouseButtons(), 0) << "a release after the press was read shows at once";
}

// The same through the window's event queue: SDL's own key and button state never saw these presses.
TEST(KitWindowEvents, QuickPressesFromTheEventQueueAreNotLost)
{
    // The dummy driver lets a window open with no display; the final 1 overwrites any value
    // already set.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // These options differ from the ones put back at the end only in their first field.
    KitStartOptions options{0, 1, 1};
    KitSetStartOptions(&options);
    // A failed start is still shut down before the test is skipped.
    if (KitStartup() != 0) {
        KitShutdown();
        GTEST_SKIP() << "no dummy video driver";
    }
    // Builds a zeroed SDL event: key events carry the scancode, button events the button, and the
    // argument the type does not use is ignored.
    auto push = [](Uint32 type, SDL_Scancode sc, Uint8 button) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_KEYDOWN || type == SDL_KEYUP) {
            e.key.keysym.scancode = sc;
            e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        } else {
            e.button.button = button;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        }
        SDL_PushEvent(&e);
    };
    // All four events are queued before a single pump, so each press is over before the kit looks.
    push(SDL_KEYDOWN, SDL_SCANCODE_F11, 0);
    push(SDL_KEYUP, SDL_SCANCODE_F11, 0);
    push(SDL_MOUSEBUTTONDOWN, SDL_SCANCODE_UNKNOWN, SDL_BUTTON_RIGHT);
    push(SDL_MOUSEBUTTONUP, SDL_SCANCODE_UNKNOWN, SDL_BUTTON_RIGHT);
    KitPumpMessages();
    // F11 is kit key 87 and the right button kit bit 2, as the key map test shows.
    EXPECT_EQ(KitIsKeyDown(87), 1);
    EXPECT_EQ(KitGetMouseButtons(), 2);
    KitPumpMessages();
    EXPECT_EQ(KitIsKeyDown(87), 0);
    EXPECT_EQ(KitGetMouseButtons(), 0);
    KitShutdown();
    // Puts back the options with 1 in the first field, as the next test also does after its
    // starts.
    KitStartOptions headless{1, 1, 1};
    KitSetStartOptions(&headless);
}

// With no X11 or Wayland session SDL still opens a window, on a driver that shows it nowhere; the launcher would
// then wait for ever for a click nobody can give. The kit takes that as no display, unless the driver is asked
// for by name.
TEST(KitWindowWithoutADisplay, TheWindowThatShowsNowhereIsTakenOnlyWhenAskedFor)
{
    // Keeping whether a variable was set lets an unset one be unset again instead of set to an
    // empty string.
    struct SavedVariable {
        const char* name;
        std::string value;
        bool set;
    };
    std::vector<SavedVariable> saved;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        saved.push_back({name, value ? value : "", value != nullptr});
        unsetenv(name);
    }
    KitStartOptions options{0, 1, 1};
    KitSetStartOptions(&options);
    const int unasked = KitStartup();
    // SDL_GetCurrentVideoDriver gives NULL once video is shut down, so the error text and driver
    // name are copied before KitShutdown.
    const std::string why = SDL_GetError();
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string driverName = driver ? driver : "";
    KitShutdown();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const int asked = KitStartup();
    KitShutdown();
    // The environment and options are restored before any assertion, since a failed ASSERT returns
    // from the test and would leave them changed.
    for (const SavedVariable& v : saved) {
        if (v.set) setenv(v.name, v.value.c_str(), 1);
        else unsetenv(v.name);
    }
    KitStartOptions headless{1, 1, 1};
    KitSetStartOptions(&headless);

    // A start that succeeded with the display variables cleared must be on a driver other than
    // offscreen or dummy; then nothing more is checked.
    if (unasked == 0) {
        ASSERT_NE(driverName, "offscreen") << "started on a window nobody can see";
        ASSERT_NE(driverName, "dummy") << "started on a window nobody can see";
        GTEST_SKIP() << "this machine shows windows without X11 or Wayland, on " << driverName;
    }
    EXPECT_NE(why.find("no display"), std::string::npos) << why;
    EXPECT_EQ(asked, 0) << "SDL_VIDEODRIVER=offscreen names the driver on purpose";
}

TEST(KitShutdownAlone, IsSafeWhenNeverStarted)
{
    // Shutdown without a start returns 0, and so does a second call.
    EXPECT_EQ(KitShutdown(), 0);
    EXPECT_EQ(KitShutdown(), 0);
}

TEST(KitKeyMap, DefaultBindingsAndButtonBits)
{
    struct Case { int sdl; int code; };
    // Each pair is checked both ways, so these codes and scancodes map one to one.
    for (Case c : {Case{SDL_SCANCODE_ESCAPE, 1}, Case{SDL_SCANCODE_V, 47}, Case{SDL_SCANCODE_W, 17},
                   Case{SDL_SCANCODE_S, 31}, Case{SDL_SCANCODE_D, 32}, Case{SDL_SCANCODE_A, 30},
                   Case{SDL_SCANCODE_SPACE, 57}, Case{SDL_SCANCODE_R, 19}, Case{SDL_SCANCODE_F11, 87},
                   Case{SDL_SCANCODE_LCTRL, 29}, Case{SDL_SCANCODE_UP, 200}, Case{SDL_SCANCODE_KP_ENTER, 156},
                   Case{SDL_SCANCODE_DELETE, 211}, Case{SDL_SCANCODE_INTERNATIONAL3, 125}}) {
        EXPECT_EQ(kit::KeyCodeFromScancode(c.sdl), c.code) << c.sdl;
        EXPECT_EQ(kit::ScancodeFromKeyCode(c.code), c.sdl) << c.code;
    }
    EXPECT_EQ(kit::KeyCodeFromScancode(SDL_SCANCODE_F13), 0) << "keys the game never names map to nothing";
    // SDL masks are 1 << (button - 1): left 1, middle 2, right 4; the kit gives left 1, right 2,
    // middle 4, so middle and right swap bits.
    EXPECT_EQ(kit::KitButtonsFromSdl(SDL_BUTTON(SDL_BUTTON_LEFT)), 1);
    EXPECT_EQ(kit::KitButtonsFromSdl(SDL_BUTTON(SDL_BUTTON_RIGHT)), 2);
    EXPECT_EQ(kit::KitButtonsFromSdl(SDL_BUTTON(SDL_BUTTON_MIDDLE)), 4);
}

} // namespace
