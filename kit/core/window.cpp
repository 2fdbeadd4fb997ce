// Window, message pump, presentation, clock and input. SDL stays in this file and the group files;
// in headless mode nothing here touches SDL's video or audio.
#include "kit/core/keymap.h"
#include "kit/core/modal_window.h"
#include "kit/kit_internal.h"
#include "kit/kit_test.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <thread>

namespace kit {

namespace {

struct WindowState {
    bool started = false;
    bool quit = false;
    bool windowed = true;
    double scale = 1.0;
    int screenW = kKitScreenWidth;
    int screenH = kKitScreenHeight;
    bool logEnabled = false;
    std::string titleUtf8 = "velquorine";
    bool iconWanted = false;

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    bool sdlVideo = false;

    // Manual clock and injected input (headless).
    int64_t manualMillis = 0;
    uint8_t injectedKeys[256] = {};
    int injectedMouseX = 400;
    int injectedMouseY = 300;
    int injectedButtons = 0;

    std::vector<int> pendingKeyPresses;
    // Presses seen since the last pump (pending) and the ones the current frame reads as down although
    // the key or button was already let go again: a tap quicker than one frame still counts once.
    uint8_t pendingKeyLatch[256] = {};
    uint8_t keyLatch[256] = {};
    int pendingButtonLatch = 0;
    int buttonLatch = 0;
    std::chrono::steady_clock::time_point epoch = std::chrono::steady_clock::now();
};

WindowState& W()
{
    static WindowState w;
    return w;
}

// The back buffer into the window's texture and onto its renderer, letterboxed in black; shown at the next
// present.
void CopyBackBufferToWindow(WindowState& w)
{
    const Pixels& back = BackBuffer();
    SDL_UpdateTexture(w.texture, nullptr, back.px.data(), back.w * 4);
    SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    SDL_RenderClear(w.renderer);
    SDL_RenderCopy(w.renderer, w.texture, nullptr, nullptr);
}

bool UsesSdlVideo()
{
    return !Options().headless;
}

void AdvanceManualClock(int ms)
{
    if (ms <= 0) return;
    W().manualMillis += ms;
    SoundAdvanceClock(ms);
}

// A small built-in icon: a ring over a dark field, drawn once.
void ApplyIcon()
{
    WindowState& w = W();
    if (!w.window) return;
    constexpr int kSize = 32;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    auto* px = static_cast<uint32_t*>(s->pixels);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            double d = std::hypot(x - 15.5, y - 15.5);
            uint32_t c = 0xFF101828u;
            if (d > 9.0 && d < 13.5) c = 0xFF40C0FFu;
            if (d < 4.0) c = 0xFFFFFFFFu;
            px[y * (s->pitch / 4) + x] = c;
        }
    SDL_SetWindowIcon(w.window, s);
    SDL_FreeSurface(s);
}

void ApplyWindowMode()
{
    WindowState& w = W();
    if (!w.window) return;
    if (w.windowed) {
        SDL_SetWindowFullscreen(w.window, 0);
        SDL_SetWindowSize(w.window, int(std::lround(w.screenW * w.scale)), int(std::lround(w.screenH * w.scale)));
    } else {
        SDL_SetWindowFullscreen(w.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
}

} // namespace

void GiveKeyboardBackToGameWindow()
{
    SDL_Window* window = W().window;
    if (!window) return;
    SDL_RaiseWindow(window);
    SDL_SetWindowInputFocus(window);
}

StartOptions& Options()
{
    static StartOptions options;
    return options;
}

bool IsStarted()
{
    return W().started;
}

} // namespace kit

using kit::W;

// ---- start options and test injection ---------------------------------------------------------------------

void KitSetStartOptions(const KitStartOptions* options)
{
    if (!options) return;
    kit::Options().headless = options->headless != 0;
    kit::Options().manualClock = options->manualClock != 0;
    kit::Options().noAudioDevice = options->noAudioDevice != 0 || options->headless != 0;
}

void KitTestSetKey(int keyCode, int down)
{
    if (keyCode < 0 || keyCode > 255) return;
    if (down && !W().injectedKeys[keyCode]) {
        W().pendingKeyPresses.push_back(keyCode);
        W().pendingKeyLatch[keyCode] = 1;
    }
    W().injectedKeys[keyCode] = down ? 1 : 0;
}

void KitTestSetMouse(int x, int y, int buttons)
{
    W().injectedMouseX = x;
    W().injectedMouseY = y;
    W().pendingButtonLatch |= buttons & 7 & ~W().injectedButtons;
    W().injectedButtons = buttons & 7;
}

void KitTestTypeText(const char* ascii)
{
    if (ascii) kit::CharBuffer() += ascii;
}

void KitTestAdvanceClock(int ms)
{
    kit::AdvanceManualClock(ms);
}

namespace {
int gLastSleepRequestMs = -1;
}

int KitTestTakeSleepRequest()
{
    const int ms = gLastSleepRequestMs;
    gLastSleepRequestMs = -1;
    return ms;
}

void KitTestRequestClose()
{
    W().quit = true;
}

// ---- window and loop ---------------------------------------------------------------------------------------

int KitSetWindowIcon(int)
{
    W().iconWanted = true;
    kit::ApplyIcon();
    return 0;
}

int KitSetWindowTitle(const char* text)
{
    if (!text) return -1;
    W().titleUtf8 = kit::SjisToUtf8(text);
    if (W().window) SDL_SetWindowTitle(W().window, W().titleUtf8.c_str());
    return 0;
}

int ChangeWindowMode(int windowed)
{
    W().windowed = windowed != 0;
    kit::ApplyWindowMode();
    return 0;
}

int KitSetWindowScale(double scaleX, double)
{
    if (!(scaleX > 0.0) || scaleX > 8.0) return -1;
    W().scale = scaleX;
    kit::ApplyWindowMode();
    return 0;
}

int KitSetScreenMode(int width, int height, int, int)
{
    kit::FlushScreenDraws();
    // The game draws an 800x600 screen; any other size is refused rather than half-supported.
    if (width != kKitScreenWidth || height != kKitScreenHeight) return -1;
    W().screenW = width;
    W().screenH = height;
    return 0;
}

int KitSetThreadSafeGraphics(int) { return 0; }
int KitSetUseXAudio(int) { return 0; }
int KitSetUseDirectInput(int) { return 0; }

int KitSetLogFile(int enabled)
{
    W().logEnabled = enabled != 0;
    return 0;
}

int KitWriteLog(const char* text)
{
    if (W().logEnabled && text) std::fprintf(stderr, "%s\n", kit::SjisToUtf8(text).c_str());
    return 0;
}

int KitStartup()
{
    kit::WindowState& w = W();
    if (w.started) return 0;
    w.quit = false;
    w.epoch = std::chrono::steady_clock::now();
    w.manualMillis = 0;
    std::memset(w.pendingKeyLatch, 0, sizeof w.pendingKeyLatch);
    std::memset(w.keyLatch, 0, sizeof w.keyLatch);
    w.pendingButtonLatch = w.buttonLatch = 0;
    if (kit::UsesSdlVideo()) {
        const bool videoUp = kit::InitVideoOnADisplay();
        kit::ReleaseKeptVideo(); // the launcher's hold, if any: the game's window holds the video from here on
        if (!videoUp) {
            std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
            return -1;
        }
        w.sdlVideo = true;
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
        Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;
        if (!w.windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        w.window = SDL_CreateWindow(w.titleUtf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    int(std::lround(w.screenW * w.scale)), int(std::lround(w.screenH * w.scale)),
                                    flags);
        if (w.window) {
            // The loop paces itself: no vsync wait. A window that shows the canvas pixel for pixel only needs
            // the frame copied to it, which SDL's software renderer does without loading a GL driver (on a
            // machine without a GPU that driver is most of the start-up, the memory and the present); a
            // scaled window or full screen leaves the scaling to the GPU.
            const bool oneToOne = w.windowed && w.scale == 1.0;
            if (oneToOne) {
                // The software renderer draws into the window surface; left to itself, SDL backs that surface
                // with a GL texture again.
                SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
                w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
            }
            if (!w.renderer) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_ACCELERATED);
            if (!w.renderer) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
        }
        if (w.renderer) {
            SDL_RenderSetLogicalSize(w.renderer, w.screenW, w.screenH);
            w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                          w.screenW, w.screenH);
        }
        if (!w.window || !w.renderer || !w.texture) {
            std::fprintf(stderr, "SDL window: %s\n", SDL_GetError());
            w.started = true;
            KitShutdown();
            return -1;
        }
        SDL_ShowCursor(SDL_DISABLE);
        SDL_StartTextInput();
        if (w.iconWanted) kit::ApplyIcon();
    }
    w.started = true;
    kit::CanvasReset(); // every run starts from the same canvas state
    kit::StartScreenDraws();
    // A new window's first picture costs many times what the next ones do. The copy into the window's own
    // pixels is made once here, unseen (nothing shows before a flip), so the first flip finds it ready.
    if (w.texture) {
        kit::CopyBackBufferToWindow(w);
        SDL_RenderFlush(w.renderer);
    }
    kit::SoundStart(!kit::Options().noAudioDevice);
    return 0;
}

int KitShutdown()
{
    kit::WindowState& w = W();
    if (!w.started) return 0;
    kit::StopScreenDraws();
    kit::TextShutdown();
    kit::SoundShutdown();
    kit::ModelsShutdown();
    kit::ImagesShutdown();
    if (w.texture) SDL_DestroyTexture(w.texture);
    if (w.renderer) SDL_DestroyRenderer(w.renderer);
    if (w.window) SDL_DestroyWindow(w.window);
    w.texture = nullptr;
    w.renderer = nullptr;
    w.window = nullptr;
    if (w.sdlVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    w.sdlVideo = false;
    w.started = false;
    return 0;
}

int KitPumpMessages()
{
    kit::FinishScreenPaint(false); // a frame painted meanwhile is shown
    kit::WindowState& w = W();
    if (w.sdlVideo) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT:
                w.quit = true;
                break;
            case SDL_TEXTINPUT:
                kit::CharBuffer() += e.text.text;
                break;
            case SDL_KEYDOWN:
                if (int code = kit::KeyCodeFromScancode(e.key.keysym.scancode)) {
                    w.pendingKeyPresses.push_back(code);
                    w.pendingKeyLatch[code] = 1;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                w.pendingButtonLatch |= kit::KitButtonsFromSdl(SDL_BUTTON(e.button.button));
                break;
            default:
                break;
            }
        }
    }
    // Key presses seen since the previous pump become this frame's events.
    kit::KeyPressEvents().swap(w.pendingKeyPresses);
    w.pendingKeyPresses.clear();
    std::memcpy(w.keyLatch, w.pendingKeyLatch, sizeof w.keyLatch);
    std::memset(w.pendingKeyLatch, 0, sizeof w.pendingKeyLatch);
    w.buttonLatch = w.pendingButtonLatch;
    w.pendingButtonLatch = 0;
    return w.quit ? 1 : 0;
}

void KitPostQuit()
{
    W().quit = true;
}

int KitIsWindowed()
{
    return W().windowed ? 1 : 0;
}

int KitSetSystemKeyLock(int, void*)
{
    return 0;
}

namespace {

void PresentBackBuffer()
{
    kit::WindowState& w = W();
    if (!w.texture) return;
    kit::CopyBackBufferToWindow(w);
    SDL_RenderPresent(w.renderer);
}

} // namespace

// The frame is handed to the kit's painters and shown once painted, as a graphics device shows a frame
// after the program has gone on: the game's next frame starts meanwhile. It is shown on the game's thread by
// the first call after the painting ends that looks at the clock, pumps messages or loads a picture, and at
// the latest when the game sleeps, reads the screen or flips again.
int KitFlipScreen()
{
    kit::WindowState& w = W();
    if (!w.started) {
        kit::FlushScreenDraws();
        return -1;
    }
    kit::SubmitScreenDraws(PresentBackBuffer);
    return 0;
}

// ---- time --------------------------------------------------------------------------------------------------

int KitGetMillis()
{
    kit::FinishScreenPaint(false); // a frame painted meanwhile is shown as soon as the game looks at the time
    kit::WindowState& w = W();
    if (kit::Options().manualClock) {
        // Every read moves the manual clock by 1 ms, so busy-waits end.
        kit::AdvanceManualClock(1);
        return int(w.manualMillis & 0x7FFFFFFF);
    }
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - w.epoch).count();
    return int(ms & 0x7FFFFFFF);
}

int KitWait(int ms)
{
    KitSleep(ms);
    return 0;
}

void KitSleep(int ms)
{
    gLastSleepRequestMs = ms;
    if (ms <= 0) return;
    // The frame the painters still hold is shown first; the sleep ends when it would have without it.
    const auto start = std::chrono::steady_clock::now();
    kit::FinishScreenPaint(true);
    if (kit::Options().manualClock) {
        kit::AdvanceManualClock(ms);
        return;
    }
    std::this_thread::sleep_until(start + std::chrono::milliseconds(ms));
}

int KitGetLocalDateTime(KitDateTime* out)
{
    if (!out) return -1;
    auto now = std::chrono::system_clock::now();
    time_t t = std::chrono::system_clock::to_time_t(now);
    struct tm tmv;
    localtime_r(&t, &tmv);
    out->year = tmv.tm_year + 1900;
    out->month = tmv.tm_mon + 1;
    out->day = tmv.tm_mday;
    out->dayOfWeek = tmv.tm_wday;
    out->hour = tmv.tm_hour;
    out->minute = tmv.tm_min;
    out->second = tmv.tm_sec;
    out->millisecond =
        int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    return 0;
}

// ---- input -------------------------------------------------------------------------------------------------

int KitGetKeyStates(uint8_t* states)
{
    if (!states) return -1;
    kit::WindowState& w = W();
    if (!w.sdlVideo) {
        std::memcpy(states, w.injectedKeys, 256);
        // an injected press already read as held needs no latch at the next pump
        for (int i = 0; i < 256; ++i)
            if (w.injectedKeys[i]) w.pendingKeyLatch[i] = 0;
    } else {
        std::memset(states, 0, 256);
        int count = 0;
        const Uint8* sdl = SDL_GetKeyboardState(&count);
        for (int sc = 0; sc < count; ++sc)
            if (sdl[sc])
                if (int code = kit::KeyCodeFromScancode(sc)) states[code] = 1;
    }
    for (int i = 0; i < 256; ++i) states[i] |= w.keyLatch[i];
    return 0;
}

int KitIsKeyDown(int keyCode)
{
    if (keyCode < 0 || keyCode > 255) return 0;
    uint8_t states[256];
    KitGetKeyStates(states);
    return states[keyCode];
}

int KitGetMouseButtons()
{
    kit::WindowState& w = W();
    int held = w.sdlVideo ? kit::KitButtonsFromSdl(SDL_GetMouseState(nullptr, nullptr)) : w.injectedButtons;
    if (!w.sdlVideo) w.pendingButtonLatch &= ~held; // already read as held: no latch at the next pump
    return held | w.buttonLatch;
}

int KitGetMousePos(int* x, int* y)
{
    kit::WindowState& w = W();
    int mx = w.injectedMouseX, my = w.injectedMouseY;
    if (w.sdlVideo && w.renderer) {
        int wx = 0, wy = 0;
        SDL_GetMouseState(&wx, &wy);
        float lx = 0, ly = 0;
        SDL_RenderWindowToLogical(w.renderer, wx, wy, &lx, &ly);
        mx = int(std::floor(lx));
        my = int(std::floor(ly));
    }
    if (x) *x = mx;
    if (y) *y = my;
    return 0;
}

int KitSetMousePos(int x, int y)
{
    kit::WindowState& w = W();
    if (w.sdlVideo && w.renderer && w.window) {
        int wx = 0, wy = 0;
        SDL_RenderLogicalToWindow(w.renderer, float(x), float(y), &wx, &wy);
        SDL_WarpMouseInWindow(w.window, wx, wy);
        return 0;
    }
    w.injectedMouseX = x;
    w.injectedMouseY = y;
    return 0;
}
