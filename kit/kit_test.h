// Start options and injection calls for the headless harness. The game never includes this: it cannot
// tell a headless kit from a windowed one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct KitStartOptions {
    int headless;      // no window and no audio device
    int manualClock;   // KitGetMillis moves only by KitTestAdvanceClock, KitWait and 1 ms per read
    int noAudioDevice; // the mixer is stepped by the clock
};

// Before KitStartup.
void KitSetStartOptions(const KitStartOptions* options);

void KitTestSetKey(int keyCode, int down);           // DirectInput code; a press is also queued as an event
void KitTestSetMouse(int x, int y, int buttons);     // 800x600 coordinates, kit button bits
void KitTestTypeText(const char* ascii);             // as if typed into the window
void KitTestAdvanceClock(int ms);
// The ms asked of KitSleep by its last call since the previous take, or -1 when it was not called.
int KitTestTakeSleepRequest();
void KitTestRequestClose();                          // as if the window's close button was pressed
// Called once, right after the launcher's first picture reaches its window (the start-up benchmark's mark;
// it may push SDL events to answer the launcher).
void KitTestSetLauncherShownHook(void (*hook)());
// Called with the SDL window id of every modal window of the kit (the launcher, a message box) right after its
// first picture reaches it, so that a test can push events at it.
void KitTestSetModalWindowShownHook(void (*hook)(uint32_t windowId));
// Loads from files since the last KitPreloadImages: found ready, read by the load itself, and pictures read
// ahead that no load took (counted by KitEndImagePreload).
struct KitImagePreloadCounts {
    int readAhead = 0;
    int readHere = 0;
    int unused = 0;
};
KitImagePreloadCounts KitTestImagePreloadCounts();
// The same for the sound loads since the last KitPreloadSounds.
struct KitSoundPreloadCounts {
    int readAhead = 0;
    int readHere = 0;
    int unused = 0;
};
KitSoundPreloadCounts KitTestSoundPreloadCounts();
// The back buffer, 800x600 ARGB, row by row.
const uint32_t* KitTestGetCanvas(); // the canvas with every draw so far painted: ask again after more draws
// FNV-1a over the back buffer's RGB bytes.
uint64_t KitTestHashCanvas();
// Writes the back buffer as a PNG (for a person to look at). 0 or -1.
int KitTestSaveCanvasPng(const char* hostPath);
// The same PNG as bytes, for a caller that writes the file its own way. 0 or -1 (out empty).
int KitTestCanvasPng(std::vector<uint8_t>& out);
// Host path of the font file a Shift-JIS face name resolves to (null: the default face); "" when none.
const char* KitTestFontFilePath(const char* face);

// The last message box as the player reads it (UTF-8), and how many were shown; "" and 0 before any.
const char* KitTestLastMessageText();
const char* KitTestLastMessageCaption();
int KitTestMessageBoxCount();
// The lines a message box lays a Shift-JIS text out in, as UTF-8.
std::vector<std::string> KitTestMessageBoxLines(const char* text);
// Draws the picture of a message box for a Shift-JIS text at the back buffer's top-left, with its size.
int KitTestDrawMessageBox(const char* text, int okPressed, int* width, int* height);

// A sound's loop points as set (ms; 0 for none) and the path it was loaded from ("" for a bad handle).
int KitTestGetSoundLoop(int sound, int* loopBackMs, int* loopEndMs);
const char* KitTestSoundPath(int sound);

// One draw call as the game made it, with the draw state it met. Kinds: 'T' text, 'I' image, 'P' image part,
// 'R' rotated image, 'Q' image quad, 'G' radial gauge, 'B' box, 'L' line, 'C' circle, 'V' triangle, 'X' pixel.
struct KitDrawRecord {
    char kind;
    int x, y;           // the first point (a text's or image's position, a shape's first corner or centre)
    int more[6];        // the further points, or (part) source x, y, w, h, or (rotated at) cx, cy, or radius
    double scaleX, scaleY, angle;
    int image;          // image handle, or font handle for text
    uint32_t colour;    // text and shapes
    int fill;           // shapes; mirror for rotated images
    int blendMode, blendParam, brightR, brightG, brightB, target;
    std::string text;   // Shift-JIS as drawn
};
// Starts (1) or stops (0) keeping a list of draw calls; starting empties the list.
void KitTestRecordDraws(int enabled);

// Threads that paint the screen (0: the default, one for each core the process may run on, up to four; 1: every
// draw painted at once on the calling thread). The picture is the same for every number.
void KitSetDrawThreads(int threads);
int KitGetDrawThreads();
const std::vector<KitDrawRecord>& KitTestDrawRecords();
