// Image loaders: files and memory blocks to image handles, plain, mirrored and cut into strips.
#include "kit/image/image_decode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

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

// The file's bytes are part of the key, so a file written anew under the same name is decoded anew.
std::string LoadedKey(const char* path, bool mirrored, const UnsetBytes& bytes)
{
    uint64_t hash = 0x9E3779B97F4A7C15ull ^ bytes.size();
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 32;
    }
    for (; i < bytes.size(); ++i) hash = (hash ^ bytes[i]) * 0x100000001B3ull;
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

std::shared_ptr<Pixels> LoadPixels(const char* path, bool mirrored)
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
