// The kit's small windows that wait for the player before the game goes on (the launcher, message boxes):
// one window, one picture drawn by the kit, one default button, and a loop that waits on SDL's events.
#pragma once

#include "kit/kit.h"

#include <SDL.h>

namespace kit {

// What a key press means to a modal window.
enum class ModalKey { Ignore, Redraw, Confirm };

// How a modal window ended: its default button (or a key that means it), or the close box / a quit.
enum class ModalEnd { Closed, Confirmed };

// Which of the window's events are swept from the queue when it closes, so that none reaches the game
// window's message pump.
enum class ModalDrain {
    Everything,    // the launcher: the game window is not open yet
    InputAndWindow // a message box: a quit the game posted meanwhile must survive
};

struct ModalWindow {
    void* context = nullptr;
    // Draws the picture (the default button pressed or not) into the image the loop presents.
    void (*render)(void* context, bool buttonPressed) = nullptr;
    ImageHandle picture = -1;
    // Whether (x, y) lies on the default button.
    bool (*onButton)(void* context, int x, int y) = nullptr;
    // A left click anywhere (the launcher's radio marks); may be null.
    void (*click)(void* context, int x, int y) = nullptr;
    // A key press.
    ModalKey (*key)(void* context, SDL_Keycode key) = nullptr;
    // Clicks and keys count only when SDL says they were meant for this window.
    bool ownWindowInputOnly = false;
    // Called once, right after the first picture reached the window; may be null.
    void (*firstPictureShown)() = nullptr;
};

// Starts SDL's video and its events on a display a player can see. With none, SDL falls back to a driver that
// shows nothing (offscreen, dummy), where the launcher would wait for ever for a click: that counts as no video
// (false, SDL's error saying why) unless SDL_VIDEODRIVER names such a driver on purpose.
bool InitVideoOnADisplay();
// Starts SDL's video for the window and opens it, centred and on top. Null (video let go again) when no
// window could be made.
SDL_Window* OpenModalWindow(const char* utf8Title, int width, int height);
// Runs the window until it is confirmed or closed.
ModalEnd RunModalWindow(SDL_Window* window, const ModalWindow& modal);
// What becomes of SDL's video when a modal window closes. A window the game's own window follows at once keeps
// it for KitStartup: opening the window system again costs more than all the rest of the start-up together.
enum class ModalVideo { LetGo, KeepForGame };
// Closes the window, sweeps its events as `drain` says and lets SDL's video go, or keeps it as `video` says.
void CloseModalWindow(SDL_Window* window, ModalDrain drain, ModalVideo video = ModalVideo::LetGo);
// Hands the keyboard back to the game's window (when it is open) after a modal window over it closed: without
// a window manager nothing else does, and the game would hear no key until it was clicked.
void GiveKeyboardBackToGameWindow();
// Lets go of the video a modal window kept for the game; KitStartup calls it once it holds the video itself.
void ReleaseKeptVideo();

} // namespace kit
