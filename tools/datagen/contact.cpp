// Contact sheets: one overview picture per folder of the set, every image shrunk to a readable size with its
// path under it, so a person can review the whole set at a glance. Pictures are kept as small copies while
// they are made; the sheets are laid out in path order, so they come out the same on every run.
#include "tools/datagen/datagen.h"
#include "tools/datagen/raster.h"
#include "tools/destination/replace_file.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

namespace datagen {

namespace {

constexpr int kThumbW = 200, kThumbH = 150, kCaptionH = 28, kColumns = 5, kMargin = 10;

struct Thumbnail {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
};

std::mutex gThumbMutex;
bool gKeepThumbnails = false;
std::map<std::string, Thumbnail> gThumbnails; // by game path

// Area average of the source over each thumbnail pixel, in straight alpha.
Thumbnail Shrink(const Raster& r)
{
    const double scale = std::min({1.0, double(kThumbW) / r.w(), double(kThumbH) / r.h()});
    Thumbnail t;
    t.w = std::max(1, int(r.w() * scale));
    t.h = std::max(1, int(r.h() * scale));
    t.px.resize(size_t(t.w) * size_t(t.h));
    for (int y = 0; y < t.h; ++y) {
        const int y0 = y * r.h() / t.h, y1 = std::max(y0 + 1, (y + 1) * r.h() / t.h);
        for (int x = 0; x < t.w; ++x) {
            const int x0 = x * r.w() / t.w, x1 = std::max(x0 + 1, (x + 1) * r.w() / t.w);
            double sr = 0, sg = 0, sb = 0, sa = 0;
            for (int yy = y0; yy < y1; ++yy) {
                for (int xx = x0; xx < x1; ++xx) {
                    const uint32_t p = r.At(xx, yy);
                    const double a = (p >> 24) / 255.0;
                    sr += ((p >> 16) & 255) * a;
                    sg += ((p >> 8) & 255) * a;
                    sb += (p & 255) * a;
                    sa += a;
                }
            }
            const double n = double(x1 - x0) * (y1 - y0);
            const uint32_t a = uint32_t(sa / n * 255 + 0.5);
            const auto c = [&](double s) { return sa > 0 ? uint32_t(std::min(255.0, s / sa + 0.5)) : 0u; };
            t.px[size_t(y) * size_t(t.w) + size_t(x)] = (a << 24) | (c(sr) << 16) | (c(sg) << 8) | c(sb);
        }
    }
    return t;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

void KeepThumbnails(bool on)
{
    std::lock_guard<std::mutex> lock(gThumbMutex);
    gKeepThumbnails = on;
}

void KeepThumbnail(const std::string& path, const Raster& picture)
{
    {
        std::lock_guard<std::mutex> lock(gThumbMutex);
        if (!gKeepThumbnails) return;
    }
    Thumbnail t = Shrink(picture);
    std::lock_guard<std::mutex> lock(gThumbMutex);
    gThumbnails[path] = std::move(t);
}

namespace {

using Item = const std::pair<const std::string, Thumbnail>*;

// "RES\\gra\\bg" -> "RES_gra_bg.png"; the set's root -> "root.png".
std::string SheetName(const std::string& folder)
{
    std::string file = folder.empty() ? std::string("root") : folder;
    std::replace(file.begin(), file.end(), '\\', '_');
    return file + ".png";
}

bool MakeSheet(const std::string& folder, const std::vector<Item>& items, Bytes& png, std::string& error)
{
    const int cellW = kThumbW + kMargin, cellH = kThumbH + kCaptionH + kMargin;
    const int columns = std::min<int>(kColumns, int(items.size()));
    const int rows = (int(items.size()) + kColumns - 1) / kColumns;
    Raster sheet(columns * cellW + kMargin, rows * cellH + kMargin + 30, Rgb(36, 38, 46));
    View all(sheet);
    Text(all, kMargin, 22, folder.empty() ? std::string("(root)") : folder, 16, Rgb(240, 240, 250));
    for (size_t i = 0; i < items.size(); ++i) {
        const Thumbnail& t = items[i]->second;
        const int cx = kMargin + int(i % kColumns) * cellW, cy = kMargin + 30 + int(i / kColumns) * cellH;
        const int ox = cx + (kThumbW - t.w) / 2, oy = cy + (kThumbH - t.h) / 2;
        // A checker behind each picture, so light and dark art and its transparency all show.
        for (int y = 0; y < t.h; ++y) {
            for (int x = 0; x < t.w; ++x) {
                sheet.Set(ox + x, oy + y, ((x / 8 + y / 8) % 2) ? Rgb(110, 110, 118) : Rgb(140, 140, 148));
                const uint32_t p = t.px[size_t(y) * size_t(t.w) + size_t(x)];
                sheet.Blend(ox + x, oy + y, Hex(p & 0xFFFFFF, int(p >> 24)), 1.0);
            }
        }
        const std::string& path = items[i]->first;
        const std::string name = path.substr(path.find_last_of('\\') + 1);
        double size = 12;
        while (size > 7 && TextWidth(name, size) > kThumbW) size -= 0.5;
        Text(all, cx + kThumbW / 2.0, cy + kThumbH + 16, name, size, Rgb(230, 230, 235), Align::Centre);
    }
    return EncodePng(sheet.pixels(), sheet.w(), sheet.h(), false, png, error, 1);
}

} // namespace

std::string ContactSheetOf(const std::string& assetPath)
{
    return SheetName(FolderOf(assetPath));
}

bool WriteContactSheets(const std::string& dir, std::string& error)
{
    std::lock_guard<std::mutex> lock(gThumbMutex);
    std::map<std::string, std::vector<Item>> folders;
    for (const auto& entry : gThumbnails) folders[FolderOf(entry.first)].push_back(&entry);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        error = "cannot make the contact sheet folder " + dir + ": " + ec.message();
        return false;
    }
    // A few sheets at a time: each is independent, and the build waits for them.
    std::vector<std::pair<std::string, const std::vector<Item>*>> work;
    for (const auto& [folder, items] : folders) work.push_back({folder, &items});
    std::vector<std::string> errors(work.size());
    std::vector<Bytes> sheets(work.size());
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i; (i = next++) < work.size();) MakeSheet(work[i].first, *work[i].second, sheets[i], errors[i]);
    };
    std::vector<std::thread> threads;
    for (int k = 0; k < 4; ++k) threads.emplace_back(worker);
    for (std::thread& t : threads) t.join();
    // Written one at a time: the signal handler keeps one file on its way into place.
    for (size_t i = 0; i < work.size(); ++i) {
        if (errors[i].empty())
            vqtools::WriteFileReplacing((std::filesystem::path(dir) / SheetName(work[i].first)).string(), sheets[i],
                                        errors[i]);
        if (!errors[i].empty()) {
            error = errors[i];
            return false;
        }
    }
    return true;
}

} // namespace datagen
