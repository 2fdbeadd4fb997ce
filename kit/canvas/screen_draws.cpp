// Draws onto the screen, kept in call order and painted at the next flush by a few threads at once, each
// painting whole bands of rows.
#include "kit/canvas/canvas.h"
#include "kit/kit_test.h"

#include <algorithm>
#include <array>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <utility>
#include <thread>
#include <vector>

namespace kit {

bool gRecordScreenDraws = false;
const Pixels* gRecordedStore = nullptr;

namespace {

// Two bands a thread by default, so a thread that finishes early takes another and a band crowded with sprites
// does not hold the frame back. More bands repeat more of each draw's setting up (measured: four bands a thread
// cost more CPU and no less time).
int gChosenBandRows = 0; // 0: by the number of threads
int gBandRows = kKitScreenHeight;
int BandCount()
{
    return (kKitScreenHeight + gBandRows - 1) / gBandRows;
}
// Fewer draws than this are painted whole on this thread: waking the others would cost more.
constexpr size_t kLeastForBands = 4;
// A light flush (the title's frame, most of a quiet stage's) is painted whole on this thread too: spread, it
// costs more CPU in all (waking the painters, each band's share of every draw's setting up, rows moving between
// the cores' caches) for a frame that is on time anyway. How heavy is judged by the recent flushes' painting
// time (in bands, every thread's together): the heaviest of them, fading by a
// tenth a flush, so that a light flush in the middle of a heavy frame (before a new draw target) does not make
// the frame's heavy one paint alone. A number of threads a test or the runner chose is always used, so that
// they paint in bands whatever the frame.
constexpr double kLeastSpreadWorkMs = 2.0;
double gRecentPaintWorkMs = 0.0;

thread_local int tPaintBand = -1;

struct Entry {
    PaintFn paint;
    size_t offset; // of the command in the store, in words
    int y1, y2;    // the rows it may touch
    Surface surface;
};

class Recorder {
public:
    void* Add(const Surface& surface, int y1, int y2, PaintFn paint, size_t bytes)
    {
        const size_t offset = words_;
        words_ += (bytes + sizeof(uint64_t) - 1) / sizeof(uint64_t);
        if (store_.size() < words_) store_.resize(std::max(words_, store_.size() * 2));
        entries_.push_back({paint, offset, std::max(y1, surface.clipY1), std::min(y2, surface.clipY2), surface});
        return store_.data() + offset;
    }
    void Pin(const std::shared_ptr<Pixels>& store)
    {
        if (pins_.empty() || pins_.back() != store) pins_.push_back(store); // runs of one picture's draws
    }
    // How many of the pins hold the store (each holds one reference to it).
    long PinsOf(const Pixels* store) const
    {
        return long(std::count_if(pins_.begin(), pins_.end(), [store](const auto& pin) { return pin.get() == store; }));
    }
    bool Empty() const { return entries_.empty(); }
    size_t Count() const { return entries_.size(); }

    // Every command that reaches rows [top, bottom), with its clip narrowed to them.
    void PaintRows(int top, int bottom) const
    {
        for (const Entry& e : entries_) {
            if (e.y2 <= top || e.y1 >= bottom) continue;
            Surface band = e.surface;
            band.clipY1 = std::max(band.clipY1, top);
            band.clipY2 = std::min(band.clipY2, bottom);
            if (!band.Empty()) e.paint(store_.data() + e.offset, band);
        }
    }
    void PaintWhole() const
    {
        for (const Entry& e : entries_) e.paint(store_.data() + e.offset, e.surface);
    }
    // Kept for the next frame's commands: their storage is reused.
    void Clear()
    {
        entries_.clear();
        words_ = 0;
        pins_.clear();
    }
    void Release()
    {
        Clear();
        entries_.shrink_to_fit();
        store_ = {};
        pins_.shrink_to_fit();
    }

private:
    std::vector<uint64_t> store_;
    size_t words_ = 0;
    std::vector<Entry> entries_;
    std::vector<std::shared_ptr<Pixels>> pins_; // every store a kept command reads, kept alive until it is painted
};

// Two stores: the frame handed to the painters (in flight) and the one being kept meanwhile.
Recorder gRecorders[2];
int gKeeping = 0;
bool gInFlight = false;
void (*gWhenPainted)() = nullptr; // the present waiting for the frame in flight

Recorder& Commands()
{
    return gRecorders[gKeeping];
}
Recorder& InFlight()
{
    return gRecorders[gKeeping ^ 1];
}

bool gPoolGone = false; // past the pool's end at exit: whatever is still flushed is painted on the caller's thread

// Workers that sleep until a flush hands them bands. A band is taken with its flush's number, so a worker
// still leaving one flush never takes a band of the next.
class PaintPool {
public:
    ~PaintPool()
    {
        Stop();
        gPoolGone = true;
    }

    int Workers() const { return int(threads_.size()); }

    void Start(int workers)
    {
        Stop();
        stopping_.store(false);
        // A worker waits from the flush number of its making: one that starts late still sees every flush after.
        const uint32_t now = flush_.load();
        for (int i = 0; i < workers; ++i) threads_.emplace_back([this, now] { Work(now); });
    }

    void Stop()
    {
        if (threads_.empty()) return;
        stopping_.store(true);
        flush_.fetch_add(1, std::memory_order_release);
        flush_.notify_all();
        for (std::thread& t : threads_) t.join();
        threads_.clear();
    }

    // Hands the commands' bands to the workers and returns at once. The bands that took longest last time are
    // taken first: frames change little from one to the next, and a heavy band begun last would hold the frame
    // back while the other threads have nothing left to take.
    void Begin(const Recorder& commands)
    {
        paintNs_.store(0, std::memory_order_relaxed);
        commands_ = &commands;
        const int bands = BandCount();
        if (bands != bands_.load(std::memory_order_relaxed)) bandNs_.fill(0);
        for (int i = 0; i < bands; ++i) order_[size_t(i)] = i;
        std::stable_sort(order_.begin(), order_.begin() + bands,
                         [this](int a, int b) { return bandNs_[size_t(a)] > bandNs_[size_t(b)]; });
        bands_.store(bands, std::memory_order_relaxed);
        done_.store(0, std::memory_order_relaxed);
        const uint32_t flush = flush_.load(std::memory_order_relaxed) + 1;
        ticket_.store(uint64_t(flush) << 32, std::memory_order_relaxed);
        flush_.store(flush, std::memory_order_release);
        flush_.notify_all();
    }

    // Takes the bands still left (unless `help` is false: the workers paint them all), then waits for the ones the
    // workers hold. Returns the bands' painting time in milliseconds, all threads together.
    double Finish(bool help = true)
    {
        if (help) PaintBands(flush_.load(std::memory_order_relaxed));
        for (int done = done_.load(std::memory_order_acquire); done < bands_; done = done_.load(std::memory_order_acquire))
            done_.wait(done, std::memory_order_acquire);
        commands_ = nullptr;
        return double(paintNs_.load(std::memory_order_relaxed)) * 1e-6;
    }

    // Every band of the flush begun is painted.
    bool Done() const { return done_.load(std::memory_order_acquire) >= bands_.load(std::memory_order_relaxed); }

private:
    void Work(uint32_t seen)
    {
        for (;;) {
            flush_.wait(seen, std::memory_order_acquire);
            seen = flush_.load(std::memory_order_acquire);
            if (stopping_.load()) return;
            PaintBands(seen);
        }
    }

    // Takes bands of this flush until none is left.
    void PaintBands(uint32_t flush)
    {
        uint64_t ticket = ticket_.load(std::memory_order_acquire);
        for (;;) {
            if (uint32_t(ticket >> 32) != flush || int(uint32_t(ticket)) >= bands_) return;
            if (!ticket_.compare_exchange_weak(ticket, ticket + 1, std::memory_order_acq_rel)) continue;
            const int band = order_[uint32_t(ticket)];
            tPaintBand = band;
            const auto start = std::chrono::steady_clock::now();
            commands_->PaintRows(band * gBandRows, std::min(kKitScreenHeight, (band + 1) * gBandRows));
            const int64_t ns =
                std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
            bandNs_[size_t(band)] = ns;
            paintNs_.fetch_add(ns, std::memory_order_relaxed);
            tPaintBand = -1;
            if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == bands_) done_.notify_one();
            ticket = ticket_.load(std::memory_order_acquire);
        }
    }

    std::vector<std::thread> threads_;
    std::atomic<uint32_t> flush_{0};
    std::atomic<uint64_t> ticket_{0}; // the flush's number above, the next band below
    std::atomic<int> done_{0};
    std::atomic<int64_t> paintNs_{0}; // the bands' painting time, all threads together
    std::atomic<bool> stopping_{false};
    const Recorder* commands_ = nullptr;
    std::atomic<int> bands_{0}; // read by a worker still leaving the flush before
    std::array<int, kMaxPaintBands> order_{};     // the bands in the order they are taken
    std::array<int64_t, kMaxPaintBands> bandNs_{}; // each band's painting time at the last flush that painted it
};

PaintPool& Pool()
{
    static PaintPool pool;
    return pool;
}

int gDrawThreads = 0; // 0: not chosen, the default
bool gStarted = false;

// The hardware threads this process may run on (a process held to fewer cores gets fewer painters), at most four.
int DefaultDrawThreads()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int usable = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed)
                                                                            : int(std::thread::hardware_concurrency());
    return std::clamp(usable, 1, 4);
}

void Rearm()
{
    gRecordScreenDraws = gStarted && DrawThreads() > 1;
    gRecordedStore = &BackBuffer();
}

} // namespace

int PaintingBand()
{
    return tPaintBand;
}

void* RecordScreenDraw(const Surface& surface, int y1, int y2, PaintFn paint, size_t bytes)
{
    return Commands().Add(surface, y1, y2, paint, bytes);
}

void PinForScreenDraws(const std::shared_ptr<Pixels>& store)
{
    if (gRecordScreenDraws && store) Commands().Pin(store);
}

namespace {

// The kept draws' pins on the store, the frame in flight's with the frame being kept.
long KeptPinsOf(const Pixels* store)
{
    return Commands().PinsOf(store) + (gInFlight ? InFlight().PinsOf(store) : 0);
}

} // namespace

void FlushScreenDrawsReading(const Pixels* store)
{
    if (store && KeptPinsOf(store) > 0) FlushScreenDraws();
}

void KeepStoreForWriting(std::shared_ptr<Pixels>& store)
{
    if (!store) return;
    const long pins = KeptPinsOf(store.get());
    if (pins == 0) return;
    if (store.use_count() != pins + 1) {
        FlushScreenDraws(); // shared with another picture or a model: both must see the write
        return;
    }
    // The kept draws hold the old store alive and read it as it was; the picture is written in a copy.
    auto copy = std::make_shared<Pixels>(*store);
    copy->serial = NextPixelsSerial();
    copy->settled = false;
    store = std::move(copy);
}

namespace {

void NotePaintWork(double ms)
{
    gRecentPaintWorkMs = std::max(ms, gRecentPaintWorkMs * 0.9);
}

// Waits for the frame in flight (painting what bands are left, unless `help` is false), then lets go of what it
// read and presents it.
void FinishInFlight(bool help = true)
{
    if (!gInFlight) return;
    NotePaintWork(Pool().Finish(help));
    gInFlight = false;
    InFlight().Clear();
    if (auto present = std::exchange(gWhenPainted, nullptr)) present();
}

// Whether the kept commands are painted whole on this thread at once rather than in bands.
bool PaintAtOnce(const Recorder& commands)
{
    const bool light = gDrawThreads == 0 && gRecentPaintWorkMs < kLeastSpreadWorkMs;
    return commands.Count() < kLeastForBands || DrawThreads() <= 1 || light || gPoolGone;
}

void PaintWholeHere(Recorder& commands)
{
    const auto start = std::chrono::steady_clock::now();
    commands.PaintWhole();
    NotePaintWork(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    commands.Clear();
}

PaintPool& ReadyPool()
{
    PaintPool& pool = Pool();
    if (pool.Workers() != DrawThreads() - 1) pool.Start(DrawThreads() - 1);
    const int bands = 2 * DrawThreads();
    gBandRows = gChosenBandRows > 0 ? gChosenBandRows : (kKitScreenHeight + bands - 1) / bands;
    return pool;
}

// The workers paint the kept draws while the game keeps the next ones in the other store.
void HandOver(void (*whenPainted)())
{
    ReadyPool().Begin(Commands());
    gInFlight = true;
    gWhenPainted = whenPainted;
    gKeeping ^= 1;
}

// A frame still in flight when the thread that handed it over ends (a program leaving main with no shutdown) is
// finished first: the exiting thread's thread-locals go before any static object the painters use. The workers
// paint it, and the draws kept after it, alone: this thread's own painting scratch may be gone already.
struct FinishAtExit {
    ~FinishAtExit()
    {
        gWhenPainted = nullptr;
        FinishInFlight(false);
        if (Commands().Empty()) return;
        HandOver(nullptr);
        FinishInFlight(false);
    }
};

} // namespace

void SubmitScreenDraws(void (*whenPainted)())
{
    FinishInFlight();
    Recorder& commands = Commands();
    if (!commands.Empty()) {
        if (PaintAtOnce(commands)) {
            PaintWholeHere(commands);
        } else {
            static thread_local FinishAtExit finishAtExit;
            (void)finishAtExit;
            HandOver(whenPainted);
            return;
        }
    }
    if (whenPainted) whenPainted();
}

// Handed over and waited for at once: painted by every thread, the calling one too.
void FlushScreenDraws()
{
    SubmitScreenDraws();
    FinishInFlight();
}

void FinishScreenPaint(bool wait)
{
    if (gInFlight && (wait || Pool().Done())) FinishInFlight();
}

void DropScreenDraws()
{
    Commands().Clear();
}

int DrawThreads()
{
    if (gDrawThreads > 0) return gDrawThreads;
    static const int byDefault = DefaultDrawThreads(); // asked for at every flush: looked up once
    return byDefault;
}

void SetDrawThreads(int threads)
{
    FlushScreenDraws();
    gDrawThreads = std::clamp(threads, 0, kMaxDrawThreads);
    if (Pool().Workers() > 0 && Pool().Workers() != DrawThreads() - 1) Pool().Stop();
    Rearm();
}

void SetPaintBandRows(int rows)
{
    FlushScreenDraws();
    // No more bands than the samplers keep caches for.
    const int least = (kKitScreenHeight + kMaxPaintBands - 1) / kMaxPaintBands;
    gChosenBandRows = rows <= 0 ? 0 : std::clamp(rows, least, kKitScreenHeight);
}

void StartScreenDraws()
{
    gStarted = true;
    Rearm();
}

void StopScreenDraws()
{
    FlushScreenDraws();
    gStarted = false;
    Rearm();
    Pool().Stop();
    for (Recorder& commands : gRecorders) commands.Release();
}

} // namespace kit

void KitSetDrawThreads(int threads)
{
    kit::SetDrawThreads(threads);
}

int KitGetDrawThreads()
{
    return kit::DrawThreads();
}
