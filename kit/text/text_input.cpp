// Text input fields: the characters typed into the window, edited by Backspace, confirmed by Enter and
// (when the field allows it) cancelled by Esc.
#include "kit/text/text_internal.h"

#include <cstring>

namespace kit {

std::string& CharBuffer()
{
    // A function-local static holds typed characters between frames until Process consumes and
    // clears them.
    static std::string buffer;
    return buffer;
}

std::vector<int>& KeyPressEvents()
{
    static std::vector<int> events;
    return events;
}

namespace text {

namespace {

// DirectInput codes of the keys a field reacts to.
constexpr int kKeyEscape = 1;
// Each Backspace press event erases one whole character.
constexpr int kKeyBackspace = 14;
// Enter and keypad Enter both confirm the field.
constexpr int kKeyEnter = 28;
constexpr int kKeyPadEnter = 156;

// The largest maxBytes that KitCreateTextInput accepts, so KitGetTextInputString copies at most
// 1025 bytes including the terminator.
constexpr int kMaxFieldBytes = 1024;
// The caret shows for 32 draws, then hides for 32.
constexpr int kCaretBlinkFrames = 32;

// These values are what KitCheckTextInput returns for a live field.
enum FieldState : int { FieldTyping = 0, FieldConfirmed = 1, FieldCancelled = 2 };

struct TextInput {
    // A byte cap, not a character count: a double-byte character uses two of it.
    int maxBytes = 0;
    bool escCancels = false;
    bool singleByteOnly = false;
    bool digitsOnly = false;
    std::string text; // Shift-JIS
    int state = FieldTyping;
    uint32_t drawCount = 0;
};

struct InputState {
    // Fields are reached by handle, and -1 in active means no field takes input.
    HandleTable<TextInput> fields{HandleKind::TextInput, 256};
    int active = -1;
};

InputState& In()
{
    static InputState state;
    return state;
}

bool IsLead(uint8_t b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

size_t Utf8Length(uint8_t b)
{
    // The bit pattern of the lead byte gives the sequence length, for example 0xE3 gives 3.
    if ((b & 0xE0) == 0xC0) return 2;
    if ((b & 0xF0) == 0xE0) return 3;
    if ((b & 0xF8) == 0xF0) return 4;
    return 0; // a stray continuation or invalid byte
}

void Append(TextInput& f, std::string_view sjis)
{
    // A piece that would pass the cap is dropped whole, so a double-byte character is never split.
    // With maxBytes 5 and 4 bytes held, an ASCII byte fits but a double-byte character does not.
    if (f.text.size() + sjis.size() <= size_t(f.maxBytes)) f.text.append(sjis);
}

// Typed text arrives as UTF-8 from the window; the field keeps Shift-JIS like every string of the game.
void TakeTypedCharacters(TextInput& f, const std::string& typed)
{
    for (size_t i = 0; i < typed.size();) {
        uint8_t b = uint8_t(typed[i]);
        if (b < 0x80) {
            ++i;
            // Control characters and DEL never enter the field.
            if (b < 0x20 || b == 0x7F) continue;
            if (f.digitsOnly && (b < '0' || b > '9')) continue;
            Append(f, std::string_view(&typed[i - 1], 1));
            continue;
        }
        size_t n = Utf8Length(b);
        // A sequence counts only if every continuation byte is present. Otherwise just the lead
        // byte is skipped and decoding resumes at the next byte.
        bool whole = n > 0 && i + n <= typed.size();
        for (size_t k = 1; whole && k < n; ++k) whole = (uint8_t(typed[i + k]) & 0xC0) == 0x80;
        if (!whole) {
            ++i;
            continue;
        }
        std::string_view utf8(&typed[i], n);
        i += n;
        // Fields limited to single bytes or digits drop any non-ASCII character.
        if (f.singleByteOnly || f.digitsOnly) continue;
        std::string sjis = Utf8ToSjis(utf8);
        // '?' is what a character without a Shift-JIS form becomes.
        bool mapped = (sjis.size() == 2 && IsLead(uint8_t(sjis[0]))) ||
                      (sjis.size() == 1 && uint8_t(sjis[0]) >= 0xA1 && uint8_t(sjis[0]) <= 0xDF);
        // Only a lead-plus-trail pair or a half-width byte from 0xA1 to 0xDF is kept, so a '?'
        // fallback is dropped.
        if (mapped) Append(f, sjis);
    }
}

void EraseLastCharacter(std::string& text)
{
    size_t last = 0;
    // Steps by character so last lands on the final character's start. For "A" plus a two-byte
    // character, i goes 0 then 1, so both trailing bytes are erased. A lone trailing lead byte
    // counts as one byte.
    for (size_t i = 0; i < text.size(); i += (IsLead(uint8_t(text[i])) && i + 1 < text.size()) ? 2 : 1) last = i;
    if (!text.empty()) text.erase(last);
}

// The active field takes what was typed since it last looked; keys and characters are consumed so a
// second call in the same frame sees nothing new.
void Process(int handle, TextInput& f)
{
    // An inactive or finished field leaves the buffers untouched.
    if (handle != In().active || f.state != FieldTyping) return;
    TakeTypedCharacters(f, CharBuffer());
    CharBuffer().clear();
    for (int key : KeyPressEvents()) {
        if (key == kKeyBackspace) {
            EraseLastCharacter(f.text);
        } else if (key == kKeyEnter || key == kKeyPadEnter) {
            f.state = FieldConfirmed;
            // Keys after Enter in the same batch are lost, because the list is cleared below.
            break;
        } else if (key == kKeyEscape && f.escCancels) {
            f.state = FieldCancelled;
            break;
        }
    }
    KeyPressEvents().clear();
}

} // namespace

void ShutdownInput()
{
    In().fields.Clear();
    In().active = -1;
    CharBuffer().clear();
    KeyPressEvents().clear();
}

} // namespace text

void TextShutdown()
{
    text::ShutdownInput();
    text::ShutdownDraw();
    text::ShutdownFonts();
}

bool DeleteTextInputHandle(int handle)
{
    if (!text::In().fields.Remove(handle)) return false;
    // Deleting the active field leaves no field active.
    if (text::In().active == handle) text::In().active = -1;
    return true;
}

} // namespace kit

using kit::text::In;

int KitCreateTextInput(int maxBytes, int escCancels, int singleByteOnly, int digitsOnly, int)
{
    // The last argument is ignored.
    if (maxBytes <= 0 || maxBytes > kit::text::kMaxFieldBytes) return -1;
    kit::text::TextInput f;
    f.maxBytes = maxBytes;
    f.escCancels = escCancels != 0;
    f.singleByteOnly = singleByteOnly != 0;
    f.digitsOnly = digitsOnly != 0;
    return In().fields.Add(std::move(f));
}

int KitSetActiveTextInput(int handle)
{
    // -1 deactivates every field.
    if (handle == -1) {
        In().active = -1;
        return 0;
    }
    if (!In().fields.Get(handle)) return -1;
    In().active = handle;
    return 0;
}

int KitDrawTextInput(int x, int y, int handle)
{
    kit::text::TextInput* f = In().fields.Get(handle);
    if (!f) return -1;
    // Drawing also processes input, so a field drawn each frame takes typing without
    // KitCheckTextInput.
    kit::text::Process(handle, *f);
    uint32_t white = 0xFFFFFF;
    KitDrawText(x, y, f->text.c_str(), white, kKitDefaultFont, 0);
    bool typing = handle == In().active && f->state == kit::text::FieldTyping;
    // drawCount advances only while typing: draws 0–31 show the caret, 32–63 hide it.
    if (typing && (f->drawCount++ / kit::text::kCaretBlinkFrames) % 2 == 0) {
        int width = KitGetTextWidth(f->text.c_str(), -1, kKitDefaultFont);
        kit::text::Font* font = kit::text::GetFont(kKitDefaultFont);
        int height = font ? font->cellHeight : 16;
        // The caret is a 2-pixel-wide box, one pixel past the text's advance.
        if (width >= 0) KitDrawBox(x + width + 1, y, x + width + 3, y + height, white, 1);
    }
    return 0;
}

int KitCheckTextInput(int handle)
{
    kit::text::TextInput* f = In().fields.Get(handle);
    if (!f) return -1;
    kit::text::Process(handle, *f);
    return f->state;
}

int KitGetTextInputString(char* buffer, int handle)
{
    if (!buffer) return -1;
    kit::text::TextInput* f = In().fields.Get(handle);
    if (!f) {
        buffer[0] = '\0';
        return -1;
    }
    // The caller's buffer must hold the text plus its terminating zero, which is up to maxBytes +
    // 1 bytes.
    std::memcpy(buffer, f->text.c_str(), f->text.size() + 1);
    return 0;
}

int KitDeleteTextInput(int handle)
{
    return kit::DeleteTextInputHandle(handle) ? 0 : -1;
}

int KitClearCharBuffer()
{
    kit::CharBuffer().clear();
    return 0;
}
