// Key and button numbering between SDL and the kit.
#pragma once

#include <cstdint>

namespace kit {

// The DirectInput scan code of an SDL scancode, or 0 for a key the game never names.
int KeyCodeFromScancode(int scancode);
// The SDL scancode of a DirectInput scan code, or 0.
int ScancodeFromKeyCode(int code);
// SDL's mouse button mask as the kit's bits: 1 left, 2 right, 4 middle.
int KitButtonsFromSdl(uint32_t sdlMask);

} // namespace kit
