// The game kit: window, canvas drawing, text, sound, input, clock, random numbers, files and handles.
//
// Everything the game asks of the platform goes through these calls. Handles are positive ints; -1 means
// failure; -2 names the back buffer as draw target and the default font in text calls. Every string, file
// name and path is Shift-JIS (code page 932) bytes; the kit converts only at its edges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// ---------------------------------------------------------------------------------------------------------
// Handles and conventions
// ---------------------------------------------------------------------------------------------------------

using KitHandle = int;
using ImageHandle = KitHandle;
using SoundHandle = KitHandle;
using FontHandle = KitHandle;
using ModelHandle = KitHandle;

constexpr int kKitScreenWidth = 800;
constexpr int kKitScreenHeight = 600;
constexpr KitHandle kKitBackBuffer = -2;  // draw target
constexpr KitHandle kKitDefaultFont = -2; // text calls

enum BlendMode : int {
    BlendModeNone = 0,
    BlendModeAlpha = 1,
    BlendModeAdd = 2,
    BlendModeSubtract = 3,
    BlendModeMultiply = 4,
    BlendModeInvertedSource = 10,
    BlendModeAlphaMultiply = 11,
};

enum SoundPlayType : int {
    SoundPlayTypeWait = 0,       // play to the end before returning
    SoundPlayTypeBackground = 1,
    SoundPlayTypeLoop = 3,
};

// 0x00RRGGBB.
uint32_t KitPackColor(int r, int g, int b);

// Deletes an image, sound, font, model or text-input handle. -1 for a bad, stale or already deleted handle.
int KitDeleteHandle(KitHandle handle);

// ---------------------------------------------------------------------------------------------------------
// Window, loop and time
// ---------------------------------------------------------------------------------------------------------

int KitSetWindowIcon(int resourceId);
int KitSetWindowTitle(const char* text);
int ChangeWindowMode(int windowed);                  // 1 window, 0 full screen
int KitSetWindowScale(double scaleX, double scaleY); // scaleY < 0: same as x
int KitSetScreenMode(int width, int height, int bits, int refreshRate);
int KitSetThreadSafeGraphics(int flag);
int KitSetUseXAudio(int flag);
int KitSetUseDirectInput(int flag);
int KitSetLogFile(int enabled);
int KitWriteLog(const char* text);
int KitStartup();  // 0, or -1 when the window or the canvas cannot be made
int KitShutdown(); // safe when the kit never started
// Non-zero once the window was closed or the game posted its quit.
int KitPumpMessages();
void KitPostQuit();
int KitIsWindowed();
int KitSetSystemKeyLock(int lock, void* reserved);
int KitClearScreen();
int KitFlipScreen();
// Millisecond clock, 31 bits. Paces the loop and measures play time; never game logic.
int KitGetMillis();
int KitWait(int ms);
void KitSleep(int ms);
// A modal message box (an error report written to standard error when there is no window).
int KitMessageBox(const char* text, const char* caption);

struct KitDateTime {
    int year, month, day, dayOfWeek, hour, minute, second, millisecond;
};
int KitGetLocalDateTime(KitDateTime* out);

// The launcher: a small window shown before the kit starts, with radio items and an OK button.
struct KitLauncherItem {
    const char* text; // Shift-JIS
    int x, y, w, h;   // window pixels
};
struct KitLauncherLayout {
    const char* title; // Shift-JIS
    int width, height;
    KitLauncherItem radios[3];
    KitLauncherItem ok;
    int fontHeight;    // of the radio texts
    int initialChoice; // radio index marked at first, -1 none
};
// Runs the launcher until it closes: the marked radio index when OK was pressed (-2: OK with none marked),
// or -1 when the window was closed without OK. Headless: the initial choice at once (-2 for none).
int KitRunLauncher(const KitLauncherLayout* layout);

// ---------------------------------------------------------------------------------------------------------
// Images
// ---------------------------------------------------------------------------------------------------------

// PNG or BMP by content, read through the file stream table.
ImageHandle KitLoadImage(const char* path, int reserved = 0);
ImageHandle KitLoadMirroredImage(const char* path);
// Cuts cell k at ((k mod perRow) * w, (k div perRow) * h). 0, or -1 with every handle set to -1.
int KitLoadImageStrip(const char* path, int cells, int perRow, int rows, int w, int h, ImageHandle* handles);
int KitLoadMirroredImageStrip(const char* path, int cells, int perRow, int rows, int w, int h, ImageHandle* handles);
ImageHandle KitCreateSubImage(int x, int y, int w, int h, ImageHandle parent);
ImageHandle KitCreateImage(int w, int h);
ImageHandle KitCreateImageFromMemory(const void* data, int size, const void* alphaData, int alphaSize);
int KitGetImageSize(ImageHandle image, int* w, int* h);
int KitDeleteAllImages();
// Starts reading and decoding these pictures on worker threads, for loads that are about to ask for them;
// the loads still make the handles, in their order, and report any file that fails. A load from a file
// waits for the workers first. KitEndImagePreload waits too, then lets go of pictures no handle took. The
// loaders' stream table must stay as it is while the workers read.
int KitPreloadImages(const char* const* paths, int count);
void KitEndImagePreload();

// ---------------------------------------------------------------------------------------------------------
// Draw state and draws (all honour the blend mode, the colour scale and the clip rectangle)
// ---------------------------------------------------------------------------------------------------------

int KitSetDrawBlendMode(int mode, int param);
int KitSetDrawBright(int r, int g, int b);
int KitSetClipRect(int x1, int y1, int x2, int y2); // half-open [x1, x2) x [y1, y2)
int KitSetDrawTarget(ImageHandle image);            // -2: the back buffer; resets the clip
int KitSetFilterMode(int mode);                     // 1: bilinear

int KitDrawImage(int x, int y, ImageHandle image, int transparent);
int KitDrawImagePart(int dx, int dy, int sx, int sy, int w, int h, ImageHandle image, int transparent);
int KitDrawRotatedImage(int x, int y, double scale, double angle, ImageHandle image, int transparent, int mirror = 0);
int KitDrawRotatedImageAt(int x, int y, int cx, int cy, double scale, double angle, ImageHandle image,
                          int transparent, int mirror = 0);
// A one-pixel-wide image drawn 1:1 count times side by side, its top-left at (x + i, y) for column i, each
// at the current blend mode with params[i] as its parameter: the pixels of count KitDrawImage calls, a
// KitSetDrawBlendMode before each, in one pass. The draw state's parameter is left as it was.
int KitDrawImageColumns(int x, int y, ImageHandle image, int transparent, const int* params, int count);
// Corners in the order image top-left, top-right, bottom-right, bottom-left.
int KitDrawImageQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, ImageHandle image,
                     int transparent);
// The image centred on (x, y), showing the sector from startPercent to endPercent of a turn
// (0 at twelve o'clock, clockwise).
int KitDrawRadialGauge(int x, int y, double endPercent, ImageHandle image, double startPercent = 0.0);
int KitDrawLine(int x1, int y1, int x2, int y2, uint32_t colour, int thickness = 1);
int KitDrawCircle(int x, int y, int r, uint32_t colour, int fill = 1, int thickness = 1);
int KitDrawBox(int x1, int y1, int x2, int y2, uint32_t colour, int fill);
int KitDrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, uint32_t colour, int fill);
int KitDrawPixel(int x, int y, uint32_t colour);

// Copies the back buffer's current content into an image.
int KitCaptureScreen(int x1, int y1, int x2, int y2, ImageHandle image);
// saveType 0 = 24-bit BMP; the JPEG and PNG arguments are kept for the call's shape.
int KitSaveScreenshot(int x1, int y1, int x2, int y2, const char* fileName, int saveType, int jpegQuality,
                      int jpegSampling, int pngLevel);

// ---------------------------------------------------------------------------------------------------------
// Text and fonts
// ---------------------------------------------------------------------------------------------------------

int KitSetDefaultFontSize(int size);
int KitSetDefaultFontType(int type);
// A face name starting with '@' writes vertically. type 2 anti-aliased, 3 anti-aliased with edge.
FontHandle KitCreateFont(const char* face, int size, int thickness, int type, int edgeSize = -1, int spacing = 0);
int KitDeleteAllFonts();
// Registers a TrueType file read through the file stream table; its faces become available by name.
int KitAddPrivateFont(const char* path);
int KitDrawText(int x, int y, const char* text, uint32_t colour, FontHandle font = kKitDefaultFont,
                uint32_t edgeColour = 0);
int KitDrawScaledText(int x, int y, double scaleX, double scaleY, const char* text, uint32_t colour,
                      FontHandle font = kKitDefaultFont, uint32_t edgeColour = 0);
int KitDrawScaledFormattedText(int x, int y, double scaleX, double scaleY, uint32_t colour, FontHandle font,
                               const char* format, ...);
int KitDrawVerticalText(int x, int y, const char* text, uint32_t colour, FontHandle font, uint32_t edgeColour = 0);
// Width in pixels of the first byteCount bytes (-1: the whole string).
int KitGetTextWidth(const char* text, int byteCount, FontHandle font);

// Text input fields.
int KitCreateTextInput(int maxBytes, int escCancels, int singleByteOnly, int digitsOnly, int reserved);
int KitSetActiveTextInput(int handle);
int KitDrawTextInput(int x, int y, int handle);
int KitCheckTextInput(int handle); // 0 typing, 1 confirmed, 2 cancelled, -1 bad handle
int KitGetTextInputString(char* buffer, int handle);
int KitDeleteTextInput(int handle);
int KitClearCharBuffer();

// ---------------------------------------------------------------------------------------------------------
// Sound and music
// ---------------------------------------------------------------------------------------------------------

SoundHandle KitLoadSound(const char* path, int playBuffers = 3, int reserved = -1);
// Starts reading these sound files (and decoding the WAV files) on a thread, for loads that are about to ask
// for them; the loads still make the handles, in their order, and report any file that fails. A load waits for
// the thread first. KitEndSoundPreload waits too, then lets go of files no load took.
int KitPreloadSounds(const char* const* paths, int count);
void KitEndSoundPreload();
SoundHandle KitDuplicateSound(SoundHandle source, int playBuffers = 3);
int KitPlaySound(SoundHandle sound, int playType, int restart = 1);
int KitStopSound(SoundHandle sound);
int KitIsSoundPlaying(SoundHandle sound); // 1, 0, or -1 for a bad handle
int KitSetSoundVolume(int volume, SoundHandle sound);
int KitSetNextPlayVolume(int volume, SoundHandle sound);
int KitSetMusicVolume(int volume);
int KitSetSoundFrequency(int frequency, SoundHandle sound);
int KitSetLoopBackTime(int ms, SoundHandle sound);
int KitSetLoopEndTime(int ms, SoundHandle sound);
// Volume 0..255 as hundredths of a decibel: 5000 * log10(v / 255), rounded, floor -10000, ceiling 0.
int KitVolumeToHundredthsDb(int volume);

// ---------------------------------------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------------------------------------

// All 256 entries rewritten, 1 = down, by DirectInput scan code.
int KitGetKeyStates(uint8_t* states);
int KitIsKeyDown(int keyCode);
int KitGetMouseButtons(); // bit 0 left, bit 1 right, bit 2 middle
int KitGetMousePos(int* x, int* y);
int KitSetMousePos(int x, int y);

// ---------------------------------------------------------------------------------------------------------
// Random numbers
// ---------------------------------------------------------------------------------------------------------

void KitSeedRandom(uint32_t seed);
int KitGetRandom(int max); // 0..max

struct KitRandomState {
    uint32_t words[624];
    int index;
    int seeded;
};
void KitGetRandomState(KitRandomState* out);
void KitSetRandomState(const KitRandomState* state);

// The C library's linear congruential rand, never seeded: visual jitter only. 0..32767.
int KitCRand();
uint32_t KitGetCRandState();
void KitSetCRandState(uint32_t state);

// ---------------------------------------------------------------------------------------------------------
// Files: the plain-file layer beneath the archive reader
// ---------------------------------------------------------------------------------------------------------

struct KitFindData {
    char name[260]; // stored case, Shift-JIS
    int isDirectory;
    uint64_t size;
    KitDateTime creationTime;
    KitDateTime lastWriteTime;
};

// The twelve stream operations every file read of the program goes through.
struct StreamOpsTable {
    void* (*open)(const char* path, int plainArg, int third, int async);
    int (*close)(void* stream);
    int64_t (*tell)(void* stream);
    int (*seek)(void* stream, int64_t offset, int whence);
    size_t (*read)(void* buffer, size_t elementSize, size_t count, void* stream);
    int (*eof)(void* stream);
    int (*isIdle)(void* stream);
    int (*setCurrentDir)(const char* path);
    int (*getCurrentDir)(char* buffer);
    intptr_t (*findFirst)(const char* pattern, KitFindData* out);
    int (*findNext)(intptr_t find, KitFindData* out);
    int (*findClose)(intptr_t find);
};

void* KitPlainFileOpen(const char* path, int plainArg, int third, int async);
int KitPlainFileClose(void* stream);
int64_t KitPlainFileTell(void* stream);
int KitPlainFileSeek(void* stream, int64_t offset, int whence);
size_t KitPlainFileRead(void* buffer, size_t elementSize, size_t count, void* stream);
int KitPlainFileEof(void* stream);
int KitPlainFileIsIdle(void* stream);
int KitPlainSetCurrentDir(const char* path);
int KitPlainGetCurrentDir(char* buffer); // 512 bytes
intptr_t KitPlainFindFirst(const char* pattern, KitFindData* out);
int KitPlainFindNext(intptr_t find, KitFindData* out);
int KitPlainFindClose(intptr_t find);
const StreamOpsTable* KitGetPlainStreamOps();
// The table the kit's loaders read through (the archive layer installs its own); null restores the plain set.
// Also drops the stamp hook below: a new table serves its own bytes.
void KitSetLoaderStreamOps(const StreamOpsTable* table);

// What a file's bytes are known by without reading them: two equal stamps of one path promise the same bytes.
struct KitFileStamp {
    uint64_t words[12];
};
// The plain file's device, inode, size and modification and change times in words 0..4 (the rest 0); -1 when
// it cannot be looked at.
int KitPlainFileStamp(const char* path, KitFileStamp* out);
// Lets the image loaders know a file they already show by its stamp, without reading it again (a stage start
// loads its pictures over themselves). The hook fills the stamp and returns 0, or returns -1 when it cannot
// vouch for the file, which is then read. Set after KitSetLoaderStreamOps; null removes it.
void KitSetLoaderStampHook(int (*stamp)(const char* path, KitFileStamp* out));

// A Windows FILETIME (100 ns ticks since 1601) as a local date.
int KitFileTimeToLocalDate(uint64_t fileTime, KitDateTime* out);
// Upper-cases single-byte a-z; a Shift-JIS lead byte and its trail byte are copied unchanged.
void KitUppercaseString(char* text);
// Character sets 0 and 1: Shift-JIS lead bytes 0x81-0x9F and 0xE0-0xFC; sets 2-4: any byte with the high bit.
int KitIsLeadByte(int charset, uint8_t byte);
void* KitAlloc(size_t size);
// A block left unset for a caller that writes it whole at once (its pages are made ready in one go); KitFree
// releases it.
void* KitAllocUnset(size_t size);
void KitFree(void* memory);
// Joins a relative path to the current directory (separators '\'); 0, or -1 when it does not fit.
int KitBuildFullPath(const char* path, char* out, int outSize);

// Handle types of the kit's handle manager for records owned by other layers (asset files are type 17).
int KitInitHandleType(int type, int recordSize, int maxCount, void (*onCreate)(void* record),
                      void (*onDelete)(void* record), const char* name);
int KitCreateHandle(int type);
void* KitGetHandleRecord(int handle, int type);
int KitFreeHandleSlot(int handle);
int KitAddHandleAsyncRef(int handle, int delta);
int KitIsAsyncLoadMode(); // always 0: this kit loads synchronously

// The game's own files (settings, scores, replays, screenshots): Shift-JIS names mapped to the file system.
FILE* KitFileOpen(const char* path, const char* mode);
int KitFileDelete(const char* path);
int KitFileExists(const char* path);
int KitMakeDirectory(const char* path);
// Writes a whole file through a temporary file (PATH.tmp) renamed over the old one, so a failed write loses
// nothing. The temporary is always a file made by this write, never opened through a link: a plain file of one
// name at PATH.tmp is what a killed save left, and is made anew; anything else there is left as it is.
// 0; -2 when the temporary file cannot be made (nothing was touched); -1 when writing failed (the temporary
// is removed).
int KitWriteFileAtomic(const char* path, const void* data, size_t size);
// Rewrites an existing file in place from its first byte, flushed to the disk; a longer file is cut to
// size. For a folder that cannot be written where the file itself can. 0 or -1 (the file must exist).
int KitWriteFileInPlace(const char* path, const void* data, size_t size);
// Renames a file; never replaces an existing one. 0 or -1.
int KitFileRename(const char* from, const char* to);
// Names an asset that failed to load or decode, with the reason, on stderr: once per path for the run, so a
// damaged archive shows which files it lost without repeating itself every frame. Returns 1 when printed.
int KitReportAssetProblem(const char* path, const char* reason);
// Forgets which assets were reported (a new run).
void KitResetAssetProblems();
// Why the last failed KitFileOpen, KitMakeDirectory, KitWriteFileAtomic, KitWriteFileInPlace or KitFileRename
// failed, in words (ASCII, but for a game path they name), or "" after a success.
const char* KitLastFileError();

// ---------------------------------------------------------------------------------------------------------
// 3D models and camera
// ---------------------------------------------------------------------------------------------------------
//
// Text Metasequoia (.mqo) and text X-files, read through the loaders' stream table; textures are looked up
// in the model's folder. World x points right, y up and z into the screen. A model is placed by
// world = Rz * Ry * Rx * (scale * vertex) + position (angles in radians, turned about x first, then y,
// then z). The kit camera looks from (400, 300, -300 / tan(pi / 6)) at (400, 300, 0), so the z = 0 plane
// shows one world unit per pixel with screen y = 600 - world y. Draws go into the current draw target in
// draw order with the 2D draws, inside the clip rectangle, depth-tested against the other models drawn
// into that target since it was last cleared (KitClearScreen); the 2D blend mode and colour scale do not
// apply. Setters return 0, or -1 for a bad handle or a value out of their domain.

// Handle or -1. A model's meshes are its objects (Metasequoia) or meshes (X-file) in file order.
ModelHandle KitLoadModel(const char* path);
// As KitLoadModel, for a model whose texture names carry a folder of their own ("TD/porigon/BLUE.bmp"): each
// texture is looked up by the last part of its name in the model's folder.
ModelHandle KitLoadModelTexturesBeside(const char* path);
int KitDeleteModel(ModelHandle model); // -1 for a bad, stale or already deleted handle
int KitDrawModel(ModelHandle model);

// Projections shared by every draw: perspective with a vertical field of view (default pi/3), or
// orthographic `size` world units across the draw target's height (1.2: 0.002 units per pixel).
int KitSetPerspective(double fov);
int KitSetOrthographic(double size);
// Where the camera's axis meets the draw target (default (400, 300)).
int KitSetCameraScreenCenter(double x, double y);
// A camera of this model's own, used for its draws instead of the kit camera.
int KitSetCamera(ModelHandle model, double eyeX, double eyeY, double eyeZ, double targetX, double targetY,
                 double targetZ, double upX, double upY, double upZ);

// Settings kept with the model until changed.
int KitSetModelScale(ModelHandle model, double sx, double sy, double sz);
int KitSetModelPosition(ModelHandle model, double x, double y, double z);
int KitSetModelRotation(ModelHandle model, double rx, double ry, double rz);
// Whole-model and per-mesh opacity, each clamped to 0..1 (both default 1).
int KitSetModelOpacity(ModelHandle model, double rate);
int KitSetMeshRate(ModelHandle model, int mesh, double rate);
// A material drawn with one of the kit blend modes at param (0..255) instead of plain alpha blending.
int KitSetMaterialBlendMode(ModelHandle model, int material, int mode, int param);
// Poses the model by its animation set `index` (file order); returns the attachment id (0), or -1 when the
// model has no such set. The time is in the file's own key units, held to the set's length.
int KitAttachAnimation(ModelHandle model, int index);
int KitSetModelAnimationTime(ModelHandle model, int attach, double time);

// A model rendered into the whole of an image the way a fixed-function 3D device of its own draws a frame of
// that size, read back into a bottom-up bitmap (image row r is the frame's row h - 1 - r): the frame cleared
// to opaque black and its 16-bit depth to 1; row-vector matrices; a left-handed look-at camera and
// perspective; counter-clockwise triangles culled; per-corner lighting (emissive + ambient material x the
// ambient light + diffuse material x the one white directional light), shaded smoothly and perspective-
// correct; textures point-sampled with wrapping and multiplied by the light; depth test less-or-equal; no
// blending. The animation that plays is the file's last set, looping at its length; the kit's own model
// settings (scale, position, opacity, camera) do not apply. 0, or -1 for a bad model or image.
struct KitDeviceRender {
    double world[4][4];          // a point p is drawn at p * world
    double eye[3], at[3], up[3];
    double fovY, nearZ, farZ;    // aspect: the image's width / height
    double lightDirection[3];    // where the light shines
    uint32_t ambient;            // 0xRRGGBB
    double seconds;              // the animation's clock
};
int KitRenderModelLikeDevice(ModelHandle model, ImageHandle image, const KitDeviceRender* render);
