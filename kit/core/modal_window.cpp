// The one event loop of the kit's modal windows (the launcher and message boxes). Each window keeps its own
// picture, button and keys; the waiting, redrawing, pressing and closing are the same for both.
#include "kit/core/modal_window.h"

#include "kit/kit_internal.h"
#include "kit/kit_test.h"

#include <algorithm>
#include <cstring>

namespace kit {

namespace {

void (*gModalShownHook)(uint32_t windowId) = nullptr;

void Present(SDL_Window* window, ImageHandle picture)
{
    Image* img = GetImage(picture);
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!img || !img->store || !surface) return;
    const Pixels& p = *img->store;
    int w = std::min(p.w, surface->w), h = std::min(p.h, surface->h);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, p.px.data(), p.w * 4, surface->format->format, surface->pixels,
                      surface->pitch);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window);
}

} // namespace

bool InitVideoOnADisplay()
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool unseen = driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy"));
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!unseen || (asked && asked[0])) return true;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    SDL_SetError("no display to open a window on (no X11 or Wayland session found)");
    return false;
}

SDL_Window* OpenModalWindow(const char* utf8Title, int width, int height)
{
    if (!InitVideoOnADisplay()) return nullptr;
    // The picture goes to the window surface as it is: without this SDL backs the surface with a GL texture,
    // and loading the GL driver alone costs more than the launcher's whole start-up.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* window = SDL_CreateWindow(utf8Title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_SHOWN | SDL_WINDOW_ALWAYS_ON_TOP);
    if (!window) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return window;
}

ModalEnd RunModalWindow(SDL_Window* window, const ModalWindow& modal)
{
    const Uint32 windowId = SDL_GetWindowID(window);
    auto forThisWindow = [&](Uint32 id) { return !modal.ownWindowInputOnly || id == windowId; };
    bool firstPicture = true;
    bool dirty = true;
    bool pressed = false;
    for (;;) {
        if (dirty) {
            modal.render(modal.context, pressed);
            Present(window, modal.picture);
            dirty = false;
            if (firstPicture) {
                firstPicture = false;
                if (gModalShownHook) gModalShownHook(windowId);
                if (modal.firstPictureShown) modal.firstPictureShown();
            }
        }
        // Polled, never waited for: while SDL waits it answers every event it queues with a wake-up message sent
        // to the window over a second display connection, and one still on its way when the window is destroyed
        // comes back as an X error that ends the program as the window closes.
        SDL_Event e;
        if (!SDL_PollEvent(&e)) {
            SDL_Delay(10);
            continue;
        }
        switch (e.type) {
        case SDL_QUIT:
            return ModalEnd::Closed;
        case SDL_WINDOWEVENT:
            if (e.window.windowID != windowId) break;
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) return ModalEnd::Closed;
            dirty = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (!forThisWindow(e.button.windowID) || e.button.button != SDL_BUTTON_LEFT) break;
            if (modal.click) modal.click(modal.context, e.button.x, e.button.y);
            pressed = modal.onButton(modal.context, e.button.x, e.button.y);
            dirty = true;
            break;
        case SDL_MOUSEBUTTONUP:
            if (!forThisWindow(e.button.windowID) || e.button.button != SDL_BUTTON_LEFT) break;
            if (pressed && modal.onButton(modal.context, e.button.x, e.button.y)) return ModalEnd::Confirmed;
            pressed = false;
            dirty = true;
            break;
        case SDL_KEYDOWN:
            if (!forThisWindow(e.key.windowID)) break;
            switch (modal.key(modal.context, e.key.keysym.sym)) {
            case ModalKey::Confirm: return ModalEnd::Confirmed;
            case ModalKey::Redraw: dirty = true; break;
            case ModalKey::Ignore: break;
            }
            break;
        default:
            break;
        }
    }
}

namespace {
bool gVideoKept = false; // a closed modal window's hold on SDL's video, kept for the game's window
}

void CloseModalWindow(SDL_Window* window, ModalDrain drain, ModalVideo video)
{
    SDL_DestroyWindow(window);
    SDL_PumpEvents();
    if (drain == ModalDrain::Everything) {
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    } else {
        SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
        SDL_FlushEvent(SDL_WINDOWEVENT);
    }
    // Events that reach SDL later for the destroyed window find no window of SDL's and are dropped.
    if (video == ModalVideo::KeepForGame && !gVideoKept) {
        gVideoKept = true;
        return;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void ReleaseKeptVideo()
{
    if (!gVideoKept) return;
    gVideoKept = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

} // namespace kit

void KitTestSetModalWindowShownHook(void (*hook)(uint32_t windowId))
{
    kit::gModalShownHook = hook;
}
