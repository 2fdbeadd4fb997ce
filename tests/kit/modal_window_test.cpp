// The launcher and the message box as the player meets them: real windows (SDL's dummy video driver) answered
// by events in SDL's queue, the way the desktop would send them.
#include "kit/kit.h"
#include "kit/kit_test.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// The shell's launcher layout: three radio items and OK.
KitLauncherLayout Layout(int initialChoice)
{
    KitLauncherLayout l{};
    l.title = "velquorine";
    l.width = 200;
    l.height = 188;
    const char* names[3] = {"800x600", "1024x768", "full"};
    for (int i = 0; i < 3; ++i) l.radios[i] = KitLauncherItem{names[i], 20, 10 + 28 * i, 260, 28};
    l.ok = KitLauncherItem{"OK", 24, 116, 100, 28};
    l.fontHeight = 14;
    l.initialChoice = initialChoice;
    return l;
}

// What the test sends once the window shows its first picture; windowId 0 stands for the window itself.
struct Send {
    Uint32 type;
    SDL_Keycode key; // keys
    int x, y;        // mouse buttons
    Uint32 windowId;
};
std::vector<Send> gToSend;
Uint32 gShownWindow = 0;
int gShownCount = 0;
uint32_t gOkFrameSeen = 0;

void PushAll(uint32_t windowId)
{
    gShownWindow = windowId;
    for (const Send& s : gToSend) {
        SDL_Event e{};
        e.type = s.type;
        const Uint32 id = s.windowId ? s.windowId : windowId;
        if (s.type == SDL_KEYDOWN) {
            e.key.windowID = id;
            e.key.state = SDL_PRESSED;
            e.key.keysym.sym = s.key;
        } else if (s.type == SDL_MOUSEBUTTONDOWN || s.type == SDL_MOUSEBUTTONUP) {
            e.button.windowID = id;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = s.type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = s.x;
            e.button.y = s.y;
        }
        SDL_PushEvent(&e);
    }
}

// The launcher's first-picture hook: counts, and reads the OK button's frame off the window itself.
void OnLauncherShown()
{
    ++gShownCount;
    SDL_Surface* s = SDL_GetWindowSurface(SDL_GetWindowFromID(gShownWindow));
    if (!s) return;
    const KitLauncherLayout l = Layout(0);
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(*reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + l.ok.y * s->pitch +
                                                l.ok.x * s->format->BytesPerPixel),
               s->format, &r, &g, &b);
    gOkFrameSeen = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

int Queued(Uint32 type)
{
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, type, type);
}

Send Key(SDL_Keycode k, Uint32 windowId = 0) { return Send{SDL_KEYDOWN, k, 0, 0, windowId}; }
Send Down(int x, int y, Uint32 windowId = 0) { return Send{SDL_MOUSEBUTTONDOWN, 0, x, y, windowId}; }
Send Up(int x, int y, Uint32 windowId = 0) { return Send{SDL_MOUSEBUTTONUP, 0, x, y, windowId}; }
Send Marker() { return Send{SDL_USEREVENT, 0, 0, 0, 0}; }
Send Quit() { return Send{SDL_QUIT, 0, 0, 0, 0}; }

// The game kit started with a window, as after the launcher's OK; the modal windows open beside it.
class KitModalWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        KitStartOptions options{0, 1, 1};
        KitSetStartOptions(&options);
        if (KitStartup() != 0) {
            KitShutdown();
            GTEST_SKIP() << "no dummy video driver";
        }
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        gToSend.clear();
        gShownWindow = 0;
        gShownCount = 0;
        gOkFrameSeen = 0;
        KitTestSetModalWindowShownHook(PushAll);
    }
    void TearDown() override
    {
        KitTestSetModalWindowShownHook(nullptr);
        KitTestSetLauncherShownHook(nullptr);
        KitShutdown();
        KitStartOptions headless{1, 1, 1};
        KitSetStartOptions(&headless);
    }
};

TEST_F(KitModalWindowTest, LauncherArrowKeysWalkTheRadioItemsRoundAndReturnTakesTheMarkedOne)
{
    const struct {
        int initial;
        std::vector<Send> keys;
        int expected; // the marked item, -2 OK with none marked
    } cases[] = {
        {0, {Key(SDLK_DOWN), Key(SDLK_RETURN)}, 1},
        {0, {Key(SDLK_DOWN), Key(SDLK_DOWN), Key(SDLK_DOWN), Key(SDLK_RETURN)}, 0}, // round past the last
        {0, {Key(SDLK_UP), Key(SDLK_RETURN)}, 2},                                   // round past the first
        {2, {Key(SDLK_UP), Key(SDLK_UP), Key(SDLK_KP_ENTER)}, 0},
        {-1, {Key(SDLK_DOWN), Key(SDLK_RETURN)}, 0}, // none marked: an arrow marks the first
        {-1, {Key(SDLK_UP), Key(SDLK_RETURN)}, 0},
        {-1, {Key(SDLK_ESCAPE), Key(SDLK_SPACE), Key(SDLK_RETURN)}, -2}, // only Return and Enter answer
    };
    for (const auto& c : cases) {
        gToSend = c.keys;
        const KitLauncherLayout l = Layout(c.initial);
        EXPECT_EQ(KitRunLauncher(&l), c.expected) << "starting from " << c.initial;
    }
}

TEST_F(KitModalWindowTest, LauncherClicksMarkItemsAndOnlyAReleaseOnOkAnswers)
{
    const KitLauncherLayout l = Layout(0);
    const int okX = l.ok.x + 10, okY = l.ok.y + 10;
    // The second item clicked; OK pressed but let go beside it (no answer), then clicked whole.
    gToSend = {Down(30, l.radios[1].y + 5), Up(30, l.radios[1].y + 5), Down(okX, okY), Up(okX + 200, okY),
               Marker(), Down(okX, okY), Up(okX, okY)};
    EXPECT_EQ(KitRunLauncher(&l), 1);

    // The close box (a quit from the desktop) answers nothing: -1.
    gToSend = {Down(30, l.radios[2].y + 5), Up(30, l.radios[2].y + 5), Quit()};
    EXPECT_EQ(KitRunLauncher(&l), -1);
}

TEST_F(KitModalWindowTest, LauncherCallsItsFirstPictureHookOnceWithThePictureOnScreenAndLeavesNoEvents)
{
    KitTestSetLauncherShownHook(OnLauncherShown);
    const KitLauncherLayout l = Layout(0);
    // Every arrow redraws the picture; the hook still runs once. What follows OK is swept with the window.
    gToSend = {Key(SDLK_DOWN), Key(SDLK_DOWN), Key(SDLK_RETURN), Marker(), Quit(), Key(SDLK_ESCAPE)};
    EXPECT_EQ(KitRunLauncher(&l), 2);
    EXPECT_EQ(gShownCount, 1);
    EXPECT_EQ(gOkFrameSeen, 0x0078D7u) << "the hook runs once the picture, OK's frame and all, is in the window";
    EXPECT_EQ(Queued(SDL_USEREVENT), 0) << "nothing of the launcher reaches the game window's pump";
    EXPECT_EQ(Queued(SDL_QUIT), 0);
    EXPECT_EQ(Queued(SDL_KEYDOWN), 0);

    // A second launcher in the same sitting does not call the hook again.
    gToSend = {Key(SDLK_RETURN)};
    EXPECT_EQ(KitRunLauncher(&l), 0);
    EXPECT_EQ(gShownCount, 1);
}

TEST_F(KitModalWindowTest, MessageBoxHearsOnlyItsOwnWindowAndKeepsTheGamesQuit)
{
    // Events meant for another window (the game's, behind the box) are not the box's; the marker behind
    // them is read only when the box stayed open past them.
    const Uint32 other = 4242;
    struct Case {
        const char* what;
        std::vector<Send> events;
    };
    const Case cases[] = {
        {"Return", {Key(SDLK_RETURN, other), Key(SDLK_ESCAPE, other), Marker(), Key(SDLK_RETURN)}},
        {"Escape", {Key(SDLK_SPACE, other), Marker(), Key(SDLK_ESCAPE)}},
        {"Space", {Key(SDLK_KP_ENTER, other), Marker(), Key(SDLK_SPACE)}},
        {"Enter", {Marker(), Key(SDLK_KP_ENTER)}},
        {"a click on OK", {Down(-1, -1, other), Up(-1, -1, other), Marker(), Down(-1, -1), Up(-1, -1)}},
    };
    for (const Case& c : cases) {
        gToSend = c.events;
        gShownWindow = 0;
        KitTestSetModalWindowShownHook([](uint32_t id) {
            // OK sits centred at the bottom of the box: found from the window's size.
            int w = 0, h = 0;
            SDL_GetWindowSize(SDL_GetWindowFromID(id), &w, &h);
            for (Send& s : gToSend)
                if (s.x < 0) {
                    s.x = w / 2;
                    s.y = h - 14 - 15;
                }
            PushAll(id);
        });
        testing::internal::CaptureStderr();
        KitMessageBox("RES.vud", "initialize failed");
        testing::internal::GetCapturedStderr();
        EXPECT_NE(gShownWindow, 0u) << c.what << ": the box was shown in a window";
        EXPECT_EQ(Queued(SDL_USEREVENT), 0) << c.what << ": another window's input closed the box";
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    // A quit the game posted while the box was open is still there for the game's pump; the box's own
    // input is not.
    gToSend = {Key(SDLK_RETURN), Quit(), Key(SDLK_ESCAPE)};
    KitTestSetModalWindowShownHook(PushAll);
    testing::internal::CaptureStderr();
    KitMessageBox("RES.vud", "initialize failed");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Queued(SDL_QUIT), 1);
    EXPECT_EQ(Queued(SDL_KEYDOWN), 0);
    EXPECT_EQ(KitPumpMessages(), 1) << "the game sees its quit";
}

} // namespace
