// The launcher window shown before the game window: a small SDL window of its own. The picture is a kit image:
// the background, radio marks and button are filled here, the texts come from the kit's text drawing; the
// window surface shows the result.
#include "kit/kit_internal.h"
#include "kit/kit_test.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRingGrey = 0xFF333333u;
constexpr uint32_t kMarkBlack = 0xFF000000u;
constexpr uint32_t kButtonFace = 0xFFE1E1E1u;
constexpr uint32_t kButtonPressed = 0xFFCCE4F7u;
constexpr uint32_t kButtonBorder = 0xFF0078D7u; // the default button's frame

bool Inside(const KitLauncherItem& item, int x, int y)
{
    return x >= item.x && x < item.x + item.w && y >= item.y && y < item.y + item.h;
}

void FillRect(kit::Pixels& p, int x, int y, int w, int h, uint32_t colour)
{
    int x1 = std::max(x, 0), y1 = std::max(y, 0);
    int x2 = std::min(x + w, p.w), y2 = std::min(y + h, p.h);
    for (int yy = y1; yy < y2; ++yy)
        for (int xx = x1; xx < x2; ++xx) p.Row(yy)[xx] = colour;
}

// The round mark of a radio item about (cx, cy), with its dot when marked.
void DrawRadioMark(kit::Pixels& p, int cx, int cy, bool marked)
{
    for (int dy = -7; dy <= 7; ++dy)
        for (int dx = -7; dx <= 7; ++dx) {
            int x = cx + dx, y = cy + dy;
            if (x < 0 || y < 0 || x >= p.w || y >= p.h) continue;
            int d2 = dx * dx + dy * dy;
            if (d2 <= 42 && d2 >= 25) p.Row(y)[x] = kRingGrey;
            else if (marked && d2 <= 8) p.Row(y)[x] = kMarkBlack;
        }
}

struct LauncherPicture {
    const KitLauncherLayout* layout = nullptr;
    ImageHandle image = -1;
    FontHandle font = kKitDefaultFont;
};

void Render(LauncherPicture& pic, int marked, bool okPressed)
{
    kit::Image* img = kit::GetImage(pic.image);
    if (!img || !img->store) return;
    kit::Pixels& p = *img->store;
    const KitLauncherLayout& s = *pic.layout;
    FillRect(p, 0, 0, p.w, p.h, kWhite);
    for (int i = 0; i < 3; ++i) DrawRadioMark(p, s.radios[i].x + 7, s.radios[i].y + s.radios[i].h / 2, i == marked);
    const KitLauncherItem& ok = s.ok;
    FillRect(p, ok.x, ok.y, ok.w, ok.h, kButtonBorder);
    FillRect(p, ok.x + 2, ok.y + 2, ok.w - 4, ok.h - 4, okPressed ? kButtonPressed : kButtonFace);

    kit::DrawState saved = kit::State();
    if (KitSetDrawTarget(pic.image) == 0) {
        for (int i = 0; i < 3; ++i) {
            const KitLauncherItem& r = s.radios[i];
            if (r.text) KitDrawText(r.x + 18, r.y + (r.h - s.fontHeight) / 2, r.text, 0, pic.font);
        }
        if (ok.text) {
            int w = KitGetTextWidth(ok.text, -1, pic.font);
            KitDrawText(ok.x + (ok.w - w) / 2, ok.y + (ok.h - s.fontHeight) / 2, ok.text, 0, pic.font);
        }
    }
    kit::State() = saved;
}

void Present(SDL_Window* window, const LauncherPicture& pic)
{
    kit::Image* img = kit::GetImage(pic.image);
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!img || !img->store || !surface) return;
    const kit::Pixels& p = *img->store;
    int w = std::min(p.w, surface->w), h = std::min(p.h, surface->h);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, p.px.data(), p.w * 4, surface->format->format, surface->pixels,
                      surface->pitch);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window);
}

int OkResult(int marked)
{
    return marked >= 0 ? marked : -2;
}

void (*gLauncherShownHook)() = nullptr;

} // namespace

void KitTestSetLauncherShownHook(void (*hook)())
{
    gLauncherShownHook = hook;
}

int KitRunLauncher(const KitLauncherLayout* layout)
{
    if (!layout || layout->width <= 0 || layout->height <= 0 || layout->width > 4096 || layout->height > 4096)
        return -1;
    int marked = (layout->initialChoice >= 0 && layout->initialChoice < 3) ? layout->initialChoice : -1;
    if (kit::Options().headless) return OkResult(marked);

    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        // No display to ask on: go on with the mode the settings hold.
        std::fprintf(stderr, "launcher: %s\n", SDL_GetError());
        return OkResult(marked);
    }
    // The picture goes to the window surface as it is: without this SDL backs the surface with a GL texture,
    // and loading the GL driver alone costs more than the launcher's whole start-up.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    std::string title = kit::SjisToUtf8(layout->title ? layout->title : "");
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, layout->width,
                                          layout->height, SDL_WINDOW_SHOWN | SDL_WINDOW_ALWAYS_ON_TOP);
    if (!window) {
        std::fprintf(stderr, "launcher: %s\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return OkResult(marked);
    }
    Uint32 windowId = SDL_GetWindowID(window);

    LauncherPicture pic;
    pic.layout = layout;
    pic.image = KitCreateImage(layout->width, layout->height);
    FontHandle font = KitCreateFont("", layout->fontHeight > 0 ? layout->fontHeight : 14, -1, 2);
    pic.font = font > 0 ? font : kKitDefaultFont;

    int result = -1;
    bool done = false;
    bool dirty = true;
    bool okPressed = false;
    while (!done) {
        if (dirty) {
            Render(pic, marked, okPressed);
            Present(window, pic);
            dirty = false;
            if (auto hook = gLauncherShownHook) {
                gLauncherShownHook = nullptr; // the first picture only
                hook();
            }
        }
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, 100)) continue;
        switch (e.type) {
        case SDL_QUIT:
            done = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.windowID != windowId) break;
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) done = true;
            else dirty = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button != SDL_BUTTON_LEFT) break;
            for (int i = 0; i < 3; ++i)
                if (Inside(layout->radios[i], e.button.x, e.button.y)) marked = i;
            okPressed = Inside(layout->ok, e.button.x, e.button.y);
            dirty = true;
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT) break;
            if (okPressed && Inside(layout->ok, e.button.x, e.button.y)) {
                result = OkResult(marked);
                done = true;
            }
            okPressed = false;
            dirty = true;
            break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_UP || e.key.keysym.sym == SDLK_DOWN) {
                int step = e.key.keysym.sym == SDLK_UP ? 2 : 1;
                marked = marked < 0 ? 0 : (marked + step) % 3;
                dirty = true;
            } else if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) {
                result = OkResult(marked);
                done = true;
            }
            break;
        default:
            break;
        }
    }

    if (font > 0) KitDeleteHandle(font);
    if (pic.image > 0) KitDeleteHandle(pic.image);
    SDL_DestroyWindow(window);
    // Nothing of the launcher's window may reach the game window's message pump.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return result;
}
