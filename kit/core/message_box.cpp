// Message boxes. The game's texts are Shift-JIS; the kit turns them into UTF-8 here, at its edge. The box is
// a small SDL window of the kit's own whose picture is drawn with the kit's text (the game's Japanese font),
// so it reads on any desktop, whatever fonts the window system has. Every box is also written to stderr, and
// without a display (or headless) stderr is all there is.
#include "kit/core/modal_window.h"
#include "kit/kit_internal.h"
#include "kit/kit_test.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kFontHeight = 16;
constexpr int kLineHeight = 22;
constexpr int kMargin = 24;
constexpr int kMaxTextWidth = 520;
constexpr int kMinWidth = 260;
constexpr int kButtonW = 96, kButtonH = 30;
constexpr uint32_t kBackground = 0xFFF0F0F0u;
constexpr uint32_t kTextColour = 0xFF000000u;
constexpr uint32_t kButtonFace = 0xFFE1E1E1u;
constexpr uint32_t kButtonPressed = 0xFFCCE4F7u;
constexpr uint32_t kButtonBorder = 0xFF0078D7u;
const char kOk[] = "OK";

struct Layout {
    int width = 0, height = 0;
    std::vector<std::string> lines; // Shift-JIS
    int buttonX = 0, buttonY = 0;
};

struct LastBox {
    std::string text, caption;
    int count = 0;
} gLast;

size_t CharLength(const std::string& s, size_t at)
{
    const uint8_t c = uint8_t(s[at]);
    const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    return lead && at + 1 < s.size() ? 2 : 1;
}

// Lines at the text's own breaks, and wherever a line would grow wider than the box allows: at a space
// (English is broken between words), or next to a Japanese character, which may be broken anywhere. Only a
// word wider than the whole box is broken inside.
Layout MakeLayout(const std::string& text, FontHandle font)
{
    Layout l;
    int widest = 0;
    auto push = [&](std::string line) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        widest = std::max(widest, KitGetTextWidth(line.c_str(), int(line.size()), font));
        l.lines.push_back(std::move(line));
    };
    struct Char {
        size_t at, size;
        bool wide, space;
    };
    std::vector<Char> chars;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        start = end + 1;
        chars.clear();
        for (size_t i = 0; i < line.size(); i += chars.back().size)
            chars.push_back({i, CharLength(line, i), CharLength(line, i) == 2, line[i] == ' '});
        auto from = [&](size_t first, size_t last) { // characters first..last-1
            const size_t a = first < chars.size() ? chars[first].at : line.size();
            const size_t b = last < chars.size() ? chars[last].at : line.size();
            return line.substr(a, b - a);
        };
        size_t first = 0, lastBreak = 0; // the line's first character, and where it may end (0: nowhere yet)
        for (size_t k = 0; k < chars.size(); ++k) {
            if (k > first && !chars[k].space && (chars[k].wide || chars[k - 1].wide)) lastBreak = k;
            const std::string candidate = from(first, k + 1);
            if (k > first && !chars[k].space &&
                KitGetTextWidth(candidate.c_str(), int(candidate.size()), font) > kMaxTextWidth) {
                const size_t cut = lastBreak > first ? lastBreak : k;
                push(from(first, cut));
                first = cut;
                while (first < k && chars[first].space) ++first;
                lastBreak = 0;
            }
            if (chars[k].space) lastBreak = k + 1;
        }
        push(from(first, chars.size()));
    }
    l.width = std::max(kMinWidth, widest + 2 * kMargin);
    l.height = kMargin + int(l.lines.size()) * kLineHeight + kMargin + kButtonH + 14;
    l.buttonX = (l.width - kButtonW) / 2;
    l.buttonY = l.height - 14 - kButtonH;
    return l;
}

void Fill(kit::Pixels& p, int x, int y, int w, int h, uint32_t colour)
{
    for (int yy = std::max(y, 0); yy < std::min(y + h, p.h); ++yy)
        for (int xx = std::max(x, 0); xx < std::min(x + w, p.w); ++xx) p.Row(yy)[xx] = colour;
}

// The box's picture into `image` (at least the layout's size).
void Render(const Layout& l, ImageHandle image, FontHandle font, bool okPressed)
{
    kit::Image* img = kit::GetImage(image);
    if (!img || !img->store) return;
    kit::Pixels& p = *img->store;
    Fill(p, 0, 0, l.width, l.height, kBackground);
    Fill(p, l.buttonX, l.buttonY, kButtonW, kButtonH, kButtonBorder);
    Fill(p, l.buttonX + 2, l.buttonY + 2, kButtonW - 4, kButtonH - 4, okPressed ? kButtonPressed : kButtonFace);
    kit::DrawState saved = kit::State();
    if (KitSetDrawTarget(image) == 0) {
        KitSetDrawBlendMode(BlendModeNone, 0);
        for (size_t i = 0; i < l.lines.size(); ++i)
            KitDrawText(kMargin, kMargin + int(i) * kLineHeight + (kLineHeight - kFontHeight) / 2, l.lines[i].c_str(),
                        kTextColour, font);
        const int w = KitGetTextWidth(kOk, -1, font);
        KitDrawText(l.buttonX + (kButtonW - w) / 2, l.buttonY + (kButtonH - kFontHeight) / 2, kOk, kTextColour, font);
    }
    kit::State() = saved;
}

bool InsideButton(const Layout& l, int x, int y)
{
    return x >= l.buttonX && x < l.buttonX + kButtonW && y >= l.buttonY && y < l.buttonY + kButtonH;
}

struct Box {
    Layout layout;
    ImageHandle image = -1;
    FontHandle font = kKitDefaultFont;
};

// Shows the box and waits for OK, Enter, Escape or the close button. False when no window could be made.
bool ShowWindowBox(const std::string& sjisText, const std::string& utf8Caption)
{
    Box box;
    FontHandle font = KitCreateFont("", kFontHeight, -1, 2);
    box.font = font > 0 ? font : kKitDefaultFont;
    box.layout = MakeLayout(sjisText, box.font);
    box.image = KitCreateImage(box.layout.width, box.layout.height);
    SDL_Window* window =
        box.image > 0 ? kit::OpenModalWindow(utf8Caption.c_str(), box.layout.width, box.layout.height) : nullptr;
    if (!window) {
        if (box.image > 0) KitDeleteHandle(box.image);
        if (font > 0) KitDeleteHandle(font);
        return false;
    }
    SDL_RaiseWindow(window);

    kit::ModalWindow modal;
    modal.context = &box;
    modal.picture = box.image;
    modal.render = [](void* c, bool pressed) {
        const Box& b = *static_cast<Box*>(c);
        Render(b.layout, b.image, b.font, pressed);
    };
    modal.onButton = [](void* c, int x, int y) { return InsideButton(static_cast<Box*>(c)->layout, x, y); };
    modal.key = [](void*, SDL_Keycode key) {
        return key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE || key == SDLK_SPACE
                   ? kit::ModalKey::Confirm
                   : kit::ModalKey::Ignore;
    };
    // The game window may be open behind the box: its clicks and keys are not the box's.
    modal.ownWindowInputOnly = true;
    kit::RunModalWindow(window, modal);

    KitDeleteHandle(box.image);
    if (font > 0) KitDeleteHandle(font);
    // The box's own events stay out of the game window's message pump; the quit the game may post later is
    // not among them.
    kit::CloseModalWindow(window, kit::ModalDrain::InputAndWindow);
    kit::GiveKeyboardBackToGameWindow();
    return true;
}

} // namespace

int KitMessageBox(const char* text, const char* caption)
{
    const std::string sjis = text ? text : "";
    const std::string t = kit::SjisToUtf8(sjis);
    const std::string c = kit::SjisToUtf8(caption ? caption : "");
    gLast.text = t;
    gLast.caption = c;
    ++gLast.count;
    std::fprintf(stderr, "[%s] %s\n", c.c_str(), t.c_str());
    if (kit::Options().headless) return 0;
    if (!ShowWindowBox(sjis, c)) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, c.c_str(), t.c_str(), nullptr);
    return 0;
}

const char* KitTestLastMessageText()
{
    return gLast.text.c_str();
}

const char* KitTestLastMessageCaption()
{
    return gLast.caption.c_str();
}

int KitTestMessageBoxCount()
{
    return gLast.count;
}

std::vector<std::string> KitTestMessageBoxLines(const char* text)
{
    FontHandle font = KitCreateFont("", kFontHeight, -1, 2);
    const Layout l = MakeLayout(text ? text : "", font > 0 ? font : kKitDefaultFont);
    if (font > 0) KitDeleteHandle(font);
    std::vector<std::string> lines;
    for (const std::string& line : l.lines) lines.push_back(kit::SjisToUtf8(line));
    return lines;
}

int KitTestDrawMessageBox(const char* text, int okPressed, int* width, int* height)
{
    FontHandle font = KitCreateFont("", kFontHeight, -1, 2);
    if (font <= 0) font = kKitDefaultFont;
    const Layout l = MakeLayout(text ? text : "", font);
    ImageHandle image = KitCreateImage(l.width, l.height);
    int result = -1;
    if (image > 0) {
        Render(l, image, font, okPressed != 0);
        kit::DrawState saved = kit::State();
        KitSetDrawTarget(kKitBackBuffer);
        KitSetDrawBlendMode(BlendModeNone, 0);
        result = KitDrawImage(0, 0, image, 0);
        kit::State() = saved;
        KitDeleteHandle(image);
    }
    if (font > 0) KitDeleteHandle(font);
    if (width) *width = l.width;
    if (height) *height = l.height;
    return result;
}
