// What the kit's own files share: pixel stores, the handle tables, draw state, file reading, character
// conversion and the hooks between the kit's groups. Nothing above kit/ includes this.
#pragma once

#include "kit/kit.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kit {

// ---- start options (see kit_test.h) ----------------------------------------------------------------------

struct StartOptions {
    bool headless = false;      // no window, no audio device
    bool manualClock = false;   // the clock moves only by code
    bool noAudioDevice = false; // mixer stepped by the clock instead of a device
};
StartOptions& Options();
bool IsStarted();

// ---- pixels ----------------------------------------------------------------------------------------------

uint64_t NextPixelsSerial();

// Asks the system to back a fresh block with memory at once, in one call, rather than a page fault at a time
// as it is first written (a loaded picture or a file's bytes are written whole straight away). Small
// blocks and systems without the call are left as they are.
void PrepareBlockPages(void* block, size_t bytes);

// Storage that a resize leaves unset, for a maker that writes every pixel itself (the PNG decoder); the
// other makers still fill what they make.
template <class T>
struct UnsetOnResize : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UnsetOnResize<U>;
    };
    UnsetOnResize() = default;
    template <class U>
    UnsetOnResize(const UnsetOnResize<U>&) noexcept {}
    // Large blocks start on a 2 MiB boundary, so the system can back them with large pages.
    static constexpr size_t kLargeBlock = size_t(2) << 20;
    T* allocate(size_t n)
    {
        const size_t bytes = n * sizeof(T);
        T* block = bytes >= kLargeBlock ? static_cast<T*>(::operator new(bytes, std::align_val_t(kLargeBlock)))
                                        : std::allocator<T>::allocate(n);
        PrepareBlockPages(block, bytes);
        return block;
    }
    void deallocate(T* block, size_t n)
    {
        if (n * sizeof(T) >= kLargeBlock)
            ::operator delete(block, std::align_val_t(kLargeBlock));
        else
            std::allocator<T>::deallocate(block, n);
    }
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// 32-bit ARGB, straight alpha. Images without their own alpha treat pure black as transparent when drawn
// with the transparent flag; their alpha byte is then 0xFF throughout.
struct Pixels {
    int w = 0;
    int h = 0;
    bool hasAlpha = false;
    // Set for a picture loaded from a file, cleared for good once anything draws into the store: while it
    // is set, the pixels are those of the load, and work derived from them may be kept.
    bool settled = false;
    uint64_t serial = NextPixelsSerial(); // tells stores apart that reuse an address
    std::vector<uint32_t, UnsetOnResize<uint32_t>> px;

    Pixels() = default;
    Pixels(int width, int height, bool alpha = false)
        : w(width), h(height), hasAlpha(alpha), px(size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0),
                                                   0xFF000000u) {}
    uint32_t* Row(int y) { return px.data() + size_t(y) * size_t(w); }
    const uint32_t* Row(int y) const { return px.data() + size_t(y) * size_t(w); }
};

// A loaded image, a strip cell, a sub-image or a drawable image: a view onto a shared pixel store.
struct Image {
    std::shared_ptr<Pixels> store;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool drawable = false; // may be a draw target
};

// ---- handles ---------------------------------------------------------------------------------------------

// Handle = kind (bits 27..30) | generation (bits 16..26) | slot (bits 0..15). Never 0, never negative.
enum class HandleKind : int {
    Image = 1,
    Sound = 2,
    Font = 3,
    Model = 4,
    TextInput = 5,
    User = 6, // records of KitInitHandleType
};

int MakeHandle(HandleKind kind, int generation, int slot);
bool SplitHandle(int handle, HandleKind* kind, int* generation, int* slot);

// A table of objects behind generation-checked handles.
template <class T>
class HandleTable {
public:
    explicit HandleTable(HandleKind kind, int maxCount = 0xFFFF) : kind_(kind), max_(maxCount) {}

    int Add(T value)
    {
        int slot = -1;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else if (int(slots_.size()) < max_) {
            slot = int(slots_.size());
            slots_.push_back(Slot{});
        } else {
            return -1;
        }
        Slot& s = slots_[size_t(slot)];
        s.generation = (s.generation + 1) & 0x7FF;
        s.live = true;
        s.value = std::make_unique<T>(std::move(value));
        return MakeHandle(kind_, s.generation, slot);
    }

    T* Get(int handle)
    {
        Slot* s = Find(handle);
        return s ? s->value.get() : nullptr;
    }

    bool Remove(int handle)
    {
        Slot* s = Find(handle);
        if (!s) return false;
        s->live = false;
        s->value.reset();
        free_.push_back(int(s - slots_.data()));
        return true;
    }

    template <class F>
    void ForEach(F&& f)
    {
        for (size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].live) f(MakeHandle(kind_, slots_[i].generation, int(i)), *slots_[i].value);
    }

    void Clear()
    {
        for (size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].live) {
                slots_[i].live = false;
                slots_[i].value.reset();
                free_.push_back(int(i));
            }
    }

    int LiveCount() const
    {
        int n = 0;
        for (auto& s : slots_) n += s.live ? 1 : 0;
        return n;
    }

private:
    struct Slot {
        int generation = 0;
        bool live = false;
        std::unique_ptr<T> value;
    };

    Slot* Find(int handle)
    {
        HandleKind kind;
        int generation, slot;
        if (!SplitHandle(handle, &kind, &generation, &slot) || kind != kind_) return nullptr;
        if (slot >= int(slots_.size())) return nullptr;
        Slot& s = slots_[size_t(slot)];
        return (s.live && s.generation == generation) ? &s : nullptr;
    }

    HandleKind kind_;
    int max_;
    std::vector<Slot> slots_;
    std::vector<int> free_;
};

HandleTable<Image>& Images();
Image* GetImage(int handle);

// Deleters of the other groups, for KitDeleteHandle.
bool DeleteSoundHandle(int handle);
bool DeleteFontHandle(int handle);
bool DeleteTextInputHandle(int handle);
bool DeleteModelHandle(int handle);

// ---- canvas state ----------------------------------------------------------------------------------------

struct DrawState {
    int blendMode = BlendModeNone;
    int blendParam = 255; // clamped 0..255
    int brightR = 255, brightG = 255, brightB = 255;
    int clipX1 = 0, clipY1 = 0, clipX2 = kKitScreenWidth, clipY2 = kKitScreenHeight;
    int targetHandle = kKitBackBuffer;
    int filterMode = 0;
};
DrawState& State();
Pixels& BackBuffer();
// Back to the start-up state: blend none, colour scale 255, whole-screen clip, the back buffer as target
// and black.
void CanvasReset();
// Paints every screen draw kept so far. Called wherever something may read the screen or change what a kept
// draw reads: the present, captures and canvas reads, a new draw target, a write to an image. (A picture
// deleted needs none: every kept draw holds its source alive until it is painted.)
void FlushScreenDraws();
// The same where a kept draw reads the store (a picture about to be drawn into).
void FlushScreenDrawsReading(const Pixels* store);
// Before a picture's store is written at once: where kept draws read it and nothing but the picture and the
// kept draws hold it, the picture gets a copy to write into (the kept draws read the old store, which they
// keep alive) and nothing waits for the painters; else as FlushScreenDrawsReading.
void KeepStoreForWriting(std::shared_ptr<Pixels>& store);
// Threads that paint the screen; 1 paints every draw at once, on the caller's thread. 0 asks for the
// default (the hardware's threads, at most four).
int DrawThreads();
void SetDrawThreads(int threads);
// Rows per band of the screen's painters (0: the default), at least 10: no more bands than kMaxPaintBands,
// the samplers' caches. Every height gives the same pixels.
void SetPaintBandRows(int rows);
// Hands the kept screen draws to the painters and returns at once, so the game goes on with its next frame
// while they paint (a light frame is painted at once instead). whenPainted (the present) runs on this thread
// once they are painted: at the next flush or submit, or at FinishScreenPaint.
void SubmitScreenDraws(void (*whenPainted)() = nullptr);
// Finishes the frame handed to the painters: waiting for it, or only if it is painted already.
void FinishScreenPaint(bool wait);
// Forgets the draws kept and not yet handed over: a clear of the whole screen is about to hide them.
void DropScreenDraws();
void StartScreenDraws();
void StopScreenDraws(); // paints what is kept, joins the threads and frees the command store
// The pixel store and rectangle the next draw writes into (the back buffer or a drawable image).
Pixels* TargetPixels(int* originX, int* originY, int* width, int* height);

// Draws a view with the current draw state: image point (cx, cy) lands on (x, y), scaled by (sx, sy)
// about it and turned clockwise by angle; mirror flips left-right. Text draws its glyph runs through this.
void CanvasDrawImage(const Image& image, double x, double y, double cx, double cy, double sx, double sy,
                     double angle, bool transparent, bool mirror);

// ---- the tests' record of draw calls (kit_test.h) -----------------------------------------------------------

extern bool drawLogOn;
// Adds a record with the current draw state; only called while drawLogOn.
void LogDraw(char kind, int x, int y, std::initializer_list<int> more, double scaleX, double scaleY, double angle,
             int image, uint32_t colour, int fill, const char* text = nullptr, size_t textLength = 0);

// ---- files and text conversion ---------------------------------------------------------------------------

// Reads a whole file through the loaders' stream table (the archive when it is installed).
bool ReadWholeFile(const char* path, std::vector<uint8_t>& out);
// The same into storage that is not cleared first: the read writes every byte.
using UnsetBytes = std::vector<uint8_t, UnsetOnResize<uint8_t>>;
bool ReadWholeFile(const char* path, UnsetBytes& out);
// A whole file's bytes, held for as long as `owner` lives. A plain host file is mapped, not copied: a font
// file is megabytes, of which a face reads a few tables, and every start of the kit opens its faces anew.
struct WholeFile {
    std::shared_ptr<const void> owner;
    const uint8_t* data = nullptr;
    size_t size = 0;
};
// A host file (already a host path) mapped read-only (an empty file gives no bytes); false when it cannot be
// opened or is not a regular file.
bool MapHostFile(const std::string& host, WholeFile& out);
// A game path: mapped when the loaders read plain files, else read through the stream table as ReadWholeFile.
bool ReadOrMapWholeFile(const char* path, WholeFile& out);
// Asset problems met on this thread are not told (or told again): a thread that reads ahead leaves them to
// the load. Returns the setting it replaces.
bool QuietAssetProblemsOnThisThread(bool quiet = true);
// The stamp the loaders' stamp hook gives the path; false when there is no hook or it cannot vouch for the file.
bool LoaderFileStamp(const char* path, KitFileStamp& out);
// Shift-JIS (code page 932) to UTF-8 / UTF-32. Invalid bytes become U+FFFD.
std::string SjisToUtf8(std::string_view sjis);
std::u32string SjisToUtf32(std::string_view sjis);
std::string Utf8ToSjis(std::string_view utf8);
// A game path (Shift-JIS, '\' separators) as a host path: UTF-8, '/' separators outside double-byte
// characters, and each component matched case-insensitively when the exact name does not exist.
std::string HostPath(const char* sjisPath);
// fopen for a host path ("r", "w", "a", with "+" and "b"), for plain files only: anything else is refused at
// once with kNotARegularFile, never waited on. Null with the reason in *error (may be null) on failure.
inline constexpr const char* kNotARegularFile = "not a regular file";
FILE* OpenPlainHostFile(const std::string& host, const char* mode, std::string* error);

// ---- input, for the text-input fields ----------------------------------------------------------------------

// Printable characters typed since the last KitClearCharBuffer, and DirectInput codes of keys pressed
// since the previous pump (for Enter, Backspace and Esc in text fields).
std::string& CharBuffer();
std::vector<int>& KeyPressEvents();

// ---- group hooks called by the core ----------------------------------------------------------------------

int SoundStart(bool withDevice);
void SoundShutdown();
void SoundAdvanceClock(int ms); // mixer steps when there is no device
void TextShutdown();
void ImagesShutdown();
// Models: the depth buffer under a cleared rectangle of a draw target (KitClearScreen), and the release of
// every model and depth buffer at shutdown.
void ClearModelDepth(const Pixels* target, int originX, int originY, int width, int height);
// Whether model draws keep a depth buffer for the store.
bool HasModelDepth(const Pixels* target);
// The same clear worked out now and filled later, row by row (the screen's clear is painted with its draws): the
// written areas shrink now, the rows are filled by Fill. Returns how many buffers lie under the rectangle
// and need filling, or -1 when more than `room` buffers would (nothing planned then).
struct DepthClearRows {
    float* depth = nullptr;
    uint64_t* blocks = nullptr; // a row's written blocks
    int stride = 0, shift = 0;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0; // the part of the written area inside the clear
    uint64_t touched = 0, inside = 0;   // the blocks of [x1, x2); those whose bits the clear takes away
    void Fill(int fromRow, int toRow) const;
};
int PlanModelDepthClear(const Pixels* target, int originX, int originY, int width, int height,
                        DepthClearRows* out, int room);
void ModelsShutdown();

// The kit's caches hash their keys one multiply a word; HashSpread finishes a hash so that its low bits, which
// pick the slots, depend on every word.
inline uint64_t HashMix(uint64_t h, uint64_t value)
{
    return (h ^ value) * 0x9E3779B97F4A7C15ull;
}

inline uint64_t HashSpread(uint64_t h)
{
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    return h ^ (h >> 32);
}

} // namespace kit
