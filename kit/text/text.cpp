// Placeholder until text lands: text calls draw nothing.
#include "kit/kit_internal.h"

namespace kit {
void TextShutdown() {}
// Returns false for every handle, since no font is ever created here.
bool DeleteFontHandle(int) { return false; }
bool DeleteTextInputHandle(int) { return false; }
// A function-local static, so KitClearCharBuffer empties the same string that any caller filled.
std::string& CharBuffer() { static std::string buffer; return buffer; }
std::vector<int>& KeyPressEvents() { static std::vector<int> events; return events; }
} // namespace kit

int KitSetDefaultFontSize(int) { return 0; }
int KitSetDefaultFontType(int) { return 0; }
// Returns -1 as the handle, and every draw below also returns -1, so callers see text as failing
// rather than silently drawn.
FontHandle KitCreateFont(const char*, int, int, int, int, int) { return -1; }
int KitDeleteAllFonts() { return 0; }
int KitAddPrivateFont(const char*) { return -1; }
int KitDrawText(int, int, const char*, uint32_t, FontHandle, uint32_t) { return -1; }
int KitDrawScaledText(int, int, double, double, const char*, uint32_t, FontHandle, uint32_t) { return -1; }
int KitDrawScaledFormattedText(int, int, double, double, uint32_t, FontHandle, const char*, ...) { return -1; }
int KitDrawVerticalText(int, int, const char*, uint32_t, FontHandle, uint32_t) { return -1; }
// Reports zero width instead of failing, so layout code that measures text keeps working.
int KitGetTextWidth(const char*, int, FontHandle) { return 0; }
int KitCreateTextInput(int, int, int, int, int) { return -1; }
int KitSetActiveTextInput(int) { return -1; }
int KitDrawTextInput(int, int, int) { return -1; }
int KitCheckTextInput(int) { return -1; }
// A non-null buffer still receives an empty string before the failure return.
int KitGetTextInputString(char* buffer, int) { if (buffer) buffer[0] = 0; return -1; }
int KitDeleteTextInput(int) { return -1; }
int KitClearCharBuffer() { kit::CharBuffer().clear(); return 0; }
