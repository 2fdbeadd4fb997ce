// The launcher window shown before the game window: a small SDL window of its own. The picture is a kit image:
// the background, radio marks and button are filled here, the texts come from the kit's text drawing; the
// window surface shows the result.
#include "kit/core/modal_window.h"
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
    int marked = -1; // the radio item marked, -1 none
    ImageHandle image = -1;
    FontHandle font = kKitDefaultFont;
};

void Render(LauncherPicture& pic, bool okPressed)
{
    kit::Image* img = kit::GetImage(pic.image);
    if (!img || !img->store) return;
    kit::Pixels& p = *img->store;
    const KitLauncherLayout& s = *pic.layout;
    FillRect(p, 0, 0, p.w, p.h, kWhite);
    for (int i = 0; i < 3; ++i) DrawRadioMark(p, s.radios[i].x + 7, s.radios[i].y + s.radios[i].h / 2, i == pic.marked);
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

    std::string title = kit::SjisToUtf8(layout->title ? layout->title : "");
    SDL_Window* window = kit::OpenModalWindow(title.c_str(), layout->width, layout->height);
    if (!window) {
        // No display to ask on: go on with the mode the settings hold.
        std::fprintf(stderr, "launcher: %s\n", SDL_GetError());
        return OkResult(marked);
    }

    LauncherPicture pic;
    pic.layout = layout;
    pic.marked = marked;
    pic.image = KitCreateImage(layout->width, layout->height);
    FontHandle font = KitCreateFont("", layout->fontHeight > 0 ? layout->fontHeight : 14, -1, 2);
    pic.font = font > 0 ? font : kKitDefaultFont;

    kit::ModalWindow modal;
    modal.context = &pic;
    modal.picture = pic.image;
    modal.render = [](void* c, bool okPressed) { Render(*static_cast<LauncherPicture*>(c), okPressed); };
    modal.onButton = [](void* c, int x, int y) { return Inside(static_cast<LauncherPicture*>(c)->layout->ok, x, y); };
    modal.click = [](void* c, int x, int y) {
        auto& p = *static_cast<LauncherPicture*>(c);
        for (int i = 0; i < 3; ++i)
            if (Inside(p.layout->radios[i], x, y)) p.marked = i;
    };
    modal.key = [](void* c, SDL_Keycode key) {
        auto& p = *static_cast<LauncherPicture*>(c);
        if (key == SDLK_UP || key == SDLK_DOWN) {
            // the radio group's own keys: down to the next item, up to the one before, round the ends
            const int step = key == SDLK_UP ? 2 : 1;
            p.marked = p.marked < 0 ? 0 : (p.marked + step) % 3;
            return kit::ModalKey::Redraw;
        }
        if (key == SDLK_RETURN || key == SDLK_KP_ENTER) return kit::ModalKey::Confirm;
        return kit::ModalKey::Ignore;
    };
    modal.firstPictureShown = gLauncherShownHook;
    gLauncherShownHook = nullptr; // the first picture of the first launcher only

    const bool confirmed = kit::RunModalWindow(window, modal) == kit::ModalEnd::Confirmed;
    const int result = confirmed ? OkResult(pic.marked) : -1;

    if (font > 0) KitDeleteHandle(font);
    if (pic.image > 0) KitDeleteHandle(pic.image);
    // Nothing of the launcher's window may reach the game window's message pump. Confirmed, the game's window
    // comes next and opens on the video the launcher already started.
    kit::CloseModalWindow(window, kit::ModalDrain::Everything,
                          confirmed ? kit::ModalVideo::KeepForGame : kit::ModalVideo::LetGo);
    return result;
}
