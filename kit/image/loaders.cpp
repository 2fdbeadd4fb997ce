// Image loaders: files and memory blocks to image handles, plain, mirrored and cut into strips.
#include "kit/image/image_decode.h"
#include "kit/kit_test.h"

#include <libdeflate.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kit {

namespace {
thread_local const char* gDecodeProblem = "";
}

bool ImageSizeAllowed(int64_t w, int64_t h)
{
    const bool allowed = w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide && w * h <= kMaxImagePixels;
    if (!allowed) gDecodeProblem = "its size is empty or past the image limits (4096 a side, 4096 x 2048 pixels)";
    return allowed;
}

const char* ImageDecodeProblem()
{
    return gDecodeProblem;
}

bool DecodeImage(const uint8_t* data, size_t size, Pixels& out)
{
    static const uint8_t kPngSignature[4] = {0x89, 'P', 'N', 'G'};
    gDecodeProblem = "damaged or unsupported image data";
    if (data && size >= 4 && std::memcmp(data, kPngSignature, 4) == 0) return DecodePng(data, size, out);
    if (data && size >= 2 && data[0] == 'B' && data[1] == 'M') return DecodeBmp(data, size, out);
    gDecodeProblem = "not a PNG or BMP image";
    out = Pixels();
    return false;
}

namespace {

void MirrorRows(Pixels& pixels)
{
    for (int y = 0; y < pixels.h; ++y) std::reverse(pixels.Row(y), pixels.Row(y) + pixels.w);
}

// Pictures decoded from a file, while a handle still shows them: loading the same picture again (a stage start
// reloads its effect images over themselves) shares the pixels instead of decoding them once more, and no
// picture is held twice. Loaded pictures are never drawn into, so the sharers cannot tell.
struct LoadedPictures {
    std::mutex lock;
    std::unordered_map<std::string, std::weak_ptr<Pixels>> byPath;
    size_t sweepAt = 256;
};

LoadedPictures& Loaded()
{
    static LoadedPictures loaded;
    return loaded;
}

// The file's bytes are part of the key, so a file written anew under the same name is decoded anew. Two
// checksums of them (libdeflate's, a small part of a word-by-word hash's time) must both match as well as
// the size.
std::string LoadedKey(const char* path, bool mirrored, const UnsetBytes& bytes)
{
    const uint64_t hash = (uint64_t(libdeflate_crc32(0, bytes.data(), bytes.size())) << 32) |
                          libdeflate_adler32(1, bytes.data(), bytes.size());
    char tail[40];
    std::snprintf(tail, sizeof tail, "|%zu|%016llx", bytes.size(), static_cast<unsigned long long>(hash));
    std::string key = path;
    key += mirrored ? "|M" : "|P";
    key += tail;
    return key;
}

// An archived file the reader vouches for by its stamp (the archive file and the entry): known without reading.
std::string StampedKey(const char* path, bool mirrored, const KitFileStamp& stamp)
{
    std::string key = path;
    key += mirrored ? "|M|stamp|" : "|P|stamp|";
    key.append(reinterpret_cast<const char*>(stamp.words), sizeof stamp.words);
    return key;
}

std::shared_ptr<Pixels> FindLoadedPixels(const std::string& key)
{
    LoadedPictures& loaded = Loaded();
    std::lock_guard<std::mutex> hold(loaded.lock);
    auto it = loaded.byPath.find(key);
    return it == loaded.byPath.end() ? nullptr : it->second.lock();
}

void RememberLoadedPixels(const std::string& key, const std::shared_ptr<Pixels>& pixels)
{
    LoadedPictures& loaded = Loaded();
    std::lock_guard<std::mutex> hold(loaded.lock);
    if (loaded.byPath.size() >= loaded.sweepAt) {
        std::erase_if(loaded.byPath, [](const auto& entry) { return entry.second.expired(); });
        loaded.sweepAt = std::max<size_t>(256, loaded.byPath.size() * 2);
    }
    loaded.byPath[key] = pixels;
}

std::shared_ptr<Pixels> ReadPixels(const char* path, bool mirrored)
{
    if (!path) return nullptr;
    // The stamp is taken before the bytes are read, so pixels are never filed under a newer stamp than theirs.
    KitFileStamp stamp;
    std::string stampedKey;
    if (LoaderFileStamp(path, stamp)) {
        stampedKey = StampedKey(path, mirrored, stamp);
        if (std::shared_ptr<Pixels> shown = FindLoadedPixels(stampedKey)) return shown;
    }
    // The file's bytes are only needed while it is decoded: one block per thread serves every load, so a
    // stage start does not fault in fresh pages for each file it reads.
    thread_local UnsetBytes bytes;
    if (!ReadWholeFile(path, bytes)) {
        KitReportAssetProblem(path, "the file cannot be found or read");
        return nullptr;
    }
    const std::string key = LoadedKey(path, mirrored, bytes);
    std::shared_ptr<Pixels> pixels = FindLoadedPixels(key);
    if (!pixels) {
        pixels = std::make_shared<Pixels>();
        if (!DecodeImage(bytes.data(), bytes.size(), *pixels)) {
            KitReportAssetProblem(path, ImageDecodeProblem());
            return nullptr;
        }
        if (mirrored) MirrorRows(*pixels);
        pixels->settled = true;
        RememberLoadedPixels(key, pixels);
    }
    if (!stampedKey.empty()) RememberLoadedPixels(stampedKey, pixels);
    return pixels;
}

// Pictures read and decoded ahead on worker threads while the game does other set-up work. The workers only
// fill the picture table: the loads that follow still make every handle, in their own order, and a file that
// failed ahead (missing, damaged) is read again by its load, which reports it as it always would.
struct Preload {
    std::mutex lock;
    std::vector<std::thread> workers;
    std::vector<std::string> paths;
    std::atomic<size_t> next{0};
    std::vector<std::shared_ptr<Pixels>> held; // alive until the loads have taken theirs
    std::unordered_set<const Pixels*> taken;
    bool active = false;
    KitImagePreloadCounts counts;

    // A program that ends while the workers still read must not end on a joinable thread.
    ~Preload()
    {
        for (std::thread& t : workers)
            if (t.joinable()) t.join();
    }
};

Preload& Ahead()
{
    Loaded(); // made first, so the picture table the workers fill is still there when the preload ends
    static Preload preload;
    return preload;
}

void ReadAheadFromList(Preload* preload)
{
    for (;;) {
        const size_t i = preload->next.fetch_add(1);
        if (i >= preload->paths.size()) break;
        std::shared_ptr<Pixels> pixels = ReadPixels(preload->paths[i].c_str(), false);
        if (!pixels) continue;
        std::lock_guard<std::mutex> hold(preload->lock);
        preload->held.push_back(std::move(pixels));
    }
}

void PreloadWorker(Preload* preload)
{
    QuietAssetProblemsOnThisThread();
    ReadAheadFromList(preload);
}

int PreloadWorkerCount(size_t files)
{
    cpu_set_t cpus;
    const int usable = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
    // A core is left to the thread that opens the window; one worker even on one core, as that thread mostly
    // waits on the window system. More than three only crowd each other's page faults.
    const int wanted = int(std::min<size_t>(files, 3));
    return std::max(std::min(usable - 1, wanted), 1);
}

void JoinPreloadWorkers(Preload& preload)
{
    for (std::thread& t : preload.workers) t.join();
    preload.workers.clear();
}

// The first load finds the workers still reading: rather than wait idle, its thread reads what is left of the
// list with them, and then waits for them.
void FinishPreloadHere(Preload& preload)
{
    if (preload.workers.empty()) return;
    const bool wasQuiet = QuietAssetProblemsOnThisThread(true);
    ReadAheadFromList(&preload);
    QuietAssetProblemsOnThisThread(wasQuiet);
    JoinPreloadWorkers(preload);
}

// Called by every load from a file: the pictures under way are finished before the load looks for its own.
std::shared_ptr<Pixels> LoadPixels(const char* path, bool mirrored)
{
    FinishScreenPaint(false); // a frame painted while a stage loads is shown, not held until the load ends
    Preload& preload = Ahead();
    FinishPreloadHere(preload);
    if (!preload.active || !path) return ReadPixels(path, mirrored);
    std::shared_ptr<Pixels> pixels = ReadPixels(path, mirrored);
    const bool ahead = pixels && std::find(preload.held.begin(), preload.held.end(), pixels) != preload.held.end();
    if (ahead) {
        ++preload.counts.readAhead;
        preload.taken.insert(pixels.get());
    } else {
        ++preload.counts.readHere;
    }
    return pixels;
}

ImageHandle AddWholeImage(std::shared_ptr<Pixels> pixels)
{
    if (!pixels) return -1;
    Image img;
    img.w = pixels->w;
    img.h = pixels->h;
    img.store = std::move(pixels);
    return Images().Add(std::move(img));
}

// Cell k sits at ((k mod perRow) * w, (k div perRow) * h) of the unmirrored file; a mirrored load flips
// the whole picture, so the same cell is found at the mirrored position and shows its own pixels flipped.
int CutStrip(const char* path, bool mirrored, int cells, int perRow, int w, int h, ImageHandle* handles)
{
    if (!handles || cells <= 0) return -1;
    for (int k = 0; k < cells; ++k) handles[k] = -1;
    if (perRow <= 0 || w <= 0 || h <= 0) return -1;

    std::shared_ptr<Pixels> pixels = LoadPixels(path, mirrored);
    if (!pixels) return -1;

    // Every cell must lie inside the picture, or none is made.
    const int64_t lastRow = int64_t(cells - 1) / perRow;
    const int64_t widest = int64_t(std::min(cells, perRow)) * w;
    if (widest > pixels->w || (lastRow + 1) * h > pixels->h) return -1;

    for (int k = 0; k < cells; ++k) {
        Image cell;
        cell.store = pixels;
        const int x = (k % perRow) * w;
        cell.x = mirrored ? pixels->w - x - w : x;
        cell.y = (k / perRow) * h;
        cell.w = w;
        cell.h = h;
        handles[k] = Images().Add(std::move(cell));
        if (handles[k] == -1) {
            for (int j = 0; j < k; ++j) {
                Images().Remove(handles[j]);
                handles[j] = -1;
            }
            return -1;
        }
    }
    return 0;
}

} // namespace

} // namespace kit

int KitPreloadImages(const char* const* paths, int count)
{
    kit::Preload& preload = kit::Ahead();
    KitEndImagePreload();
    if (!paths || count <= 0) return -1;
    preload.paths.clear();
    for (int i = 0; i < count; ++i)
        if (paths[i]) preload.paths.emplace_back(paths[i]);
    preload.next = 0;
    preload.counts = KitImagePreloadCounts{};
    preload.active = true;
    const int workers = kit::PreloadWorkerCount(preload.paths.size());
    for (int k = 0; k < workers; ++k) preload.workers.emplace_back(kit::PreloadWorker, &preload);
    return 0;
}

void KitEndImagePreload()
{
    kit::Preload& preload = kit::Ahead();
    kit::JoinPreloadWorkers(preload);
    if (!preload.active) return;
    // A picture only the preload holds was never asked for: the list names a file the set-up no longer loads.
    for (const auto& pixels : preload.held)
        if (!preload.taken.count(pixels.get())) ++preload.counts.unused;
    preload.held.clear();
    preload.held.shrink_to_fit();
    preload.taken.clear();
    preload.paths.clear();
    preload.active = false;
}

KitImagePreloadCounts KitTestImagePreloadCounts()
{
    return kit::Ahead().counts;
}

ImageHandle KitLoadImage(const char* path, int)
{
    return kit::AddWholeImage(kit::LoadPixels(path, false));
}

ImageHandle KitLoadMirroredImage(const char* path)
{
    return kit::AddWholeImage(kit::LoadPixels(path, true));
}

// `rows` only describes the file; where each cell lies follows from perRow, w and h.
int KitLoadImageStrip(const char* path, int cells, int perRow, int, int w, int h, ImageHandle* handles)
{
    return kit::CutStrip(path, false, cells, perRow, w, h, handles);
}

int KitLoadMirroredImageStrip(const char* path, int cells, int perRow, int, int w, int h, ImageHandle* handles)
{
    return kit::CutStrip(path, true, cells, perRow, w, h, handles);
}

// An optional second image gives the alpha channel: its blue channel, pixel for pixel, on a picture of
// the same size. Without it the image keeps the black key of images without alpha.
ImageHandle KitCreateImageFromMemory(const void* data, int size, const void* alphaData, int alphaSize)
{
    if (!data || size <= 0) return -1;
    auto pixels = std::make_shared<kit::Pixels>();
    if (!kit::DecodeImage(static_cast<const uint8_t*>(data), size_t(size), *pixels)) return -1;
    if (alphaData && alphaSize > 0) {
        kit::Pixels alpha;
        if (!kit::DecodeImage(static_cast<const uint8_t*>(alphaData), size_t(alphaSize), alpha)) return -1;
        if (alpha.w != pixels->w || alpha.h != pixels->h) return -1;
        for (size_t i = 0; i < pixels->px.size(); ++i)
            pixels->px[i] = (pixels->px[i] & 0x00FFFFFFu) | ((alpha.px[i] & 0xFFu) << 24);
        pixels->hasAlpha = true;
    }
    return kit::AddWholeImage(std::move(pixels));
}
