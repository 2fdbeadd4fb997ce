// Any bytes as Shift-JIS text: drawn plain, scaled, vertical and formatted, measured, and typed into a field.
#include "kit/kit.h"
#include "kit/kit_test.h"

#include <cstdint>
#include <algorithm>
#include <string>

namespace {

struct Setup {
    bool started = false;
    FontHandle fonts[4] = {-1, -1, -1, kKitDefaultFont};
    int field = -1;
};

Setup& Kit()
{
    static Setup s = [] {
        Setup k;
        KitStartOptions options{1, 1, 1};
        KitSetStartOptions(&options);
        k.started = KitStartup() == 0;
        // "HGPｺﾞｼｯｸE", "@ＭＳ ゴシック" and a stand-in caption face with an edge and tight spacing.
        k.fonts[0] = KitCreateFont("HGP\xBA\xDE\xBC\xAF\xB8" "E", 20, 4, 2);
        k.fonts[1] = KitCreateFont("@\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E", 20, 1, 2);
        k.fonts[2] = KitCreateFont("\x82\xB5\x82\xCB\x82\xAB\x82\xE1\x82\xD5\x82\xB5\x82\xE5\x82\xF1", 36, 4, 3, 4, -6);
        return k;
    }();
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Setup& k = Kit();
    if (!k.started || size == 0) return 0;
    const uint8_t mode = data[0];
    std::string text(reinterpret_cast<const char*>(data + 1), std::min<size_t>(size - 1, 4096));
    text = text.c_str(); // the game's strings end at their first NUL
    FontHandle font = k.fonts[mode & 3];
    double sx = 0.25 + (mode >> 4) * 0.25, sy = 0.25 + ((mode >> 2) & 3) * 0.5;
    int x = int(mode) * 3 - 100, y = int(mode) * 2 - 50;

    KitSetDrawBlendMode((mode & 0x40) ? BlendModeAlpha : BlendModeNone, mode);
    KitDrawText(x, y, text.c_str(), 0xFFFFFF, font, 0x000000);
    KitDrawScaledText(x, y, sx, sy, text.c_str(), 0x80FF80, font);
    KitDrawVerticalText(700 - x, y, text.c_str(), 0xFF8080, font);
    KitDrawScaledFormattedText(x, 300, sx, sy, 0xFFFFFF, font, "%s|%d", text.c_str(), int(size));
    KitGetTextWidth(text.c_str(), -1, font);
    KitGetTextWidth(text.c_str(), int(mode) % (int(text.size()) + 2) - 1, font);
    KitSetDrawBlendMode(BlendModeNone, 255);

    // The same bytes as typing into a field that takes double-byte characters.
    if (k.field < 0 || KitCheckTextInput(k.field) != 0) {
        if (k.field > 0) KitDeleteTextInput(k.field);
        k.field = KitCreateTextInput(1 + mode % 40, 1, 0, (mode & 0x80) ? 1 : 0, 0);
        KitSetActiveTextInput(k.field);
    }
    KitTestTypeText(text.c_str());
    KitPumpMessages();
    KitCheckTextInput(k.field);
    KitDrawTextInput(x, y, k.field);
    char out[64];
    KitGetTextInputString(out, k.field);
    return 0;
}
