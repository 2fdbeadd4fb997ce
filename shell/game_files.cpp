// Whole-file reads and safe rewrites of the game's own files, and the default images of setting.ini and
// VOrivur.dat.
#include "shell/shell_local.h"

#include <cstdio>
#include <cstring>

int ReadGameFile(const char* path, std::vector<uint8_t>& out)
{
    out.clear();
    FILE* f = KitFileOpen(path, "rb");
    if (!f) return -1;
    uint8_t chunk[4096];
    bool ok = true;
    for (;;) {
        size_t n = std::fread(chunk, 1, sizeof chunk, f);
        if (n > 0) {
            if (out.size() + n > kGameFileReadLimit) {
                ok = false;
                break;
            }
            out.insert(out.end(), chunk, chunk + n);
        }
        if (n < sizeof chunk) {
            if (std::ferror(f)) ok = false;
            break;
        }
    }
    std::fclose(f);
    if (!ok) out.clear();
    return ok ? 0 : -1;
}

int WriteGameFile(const char* path, const std::vector<uint8_t>& bytes)
{
    return KitWriteFileAtomic(path, bytes.data(), bytes.size());
}

void BuildDefaultSettingsImage(uint8_t image[kSettingsFileSize])
{
    static const uint8_t kDefault[kSettingsFileSize] = {
        0,  74, 74, 1,  0,  0,  0,  0,  0,  0,                          // mode, volumes, loadout, unused
        240, 242, 241, 47, 17, 31, 32, 30, 57, 19, 1,                   // action keys
        0,  0,  0,  0,  0,  0,  0,                                      // unused
        100, 0, 0, 60, 1, 0, 1, 0,                                      // options, two bytes never read
    };
    std::memcpy(image, kDefault, kSettingsFileSize);
}

void BuildDefaultScoreImage(uint8_t image[kScoreFileSize])
{
    static const int32_t kScores[10] = {5000, 4000, 3000, 2000, 1000, 500, 0, 0, 0, 0};
    static const int32_t kPacked[10] = {1, 0, 2, 1, 0, 2, 0, 0, 0, 0};
    static const int32_t kCounts[10] = {100100, 80020, 20010, 0, 0, 0, 0, 0, 0, 0};
    static const int32_t kMelee[10] = {0, 1, 2, 0, 1, 2, 0, 1, 2, 0};
    std::memset(image, 0, kScoreFileSize);
    WriteLe32(image + kScoreProgress, kScoreProgressOffset);
    for (int t = 0; t < 4; ++t) {
        uint8_t* table = image + kScoreTables + kScoreTableSize * t;
        for (int r = 0; r < 10; ++r) {
            WriteLe32(table + 4 * r, kScores[r]);
            WriteLe32(table + 40 + 4 * r, kPacked[r]);
            WriteLe32(table + 80 + 4 * r, kCounts[r]);
            WriteLe32(table + 120 + 4 * r, kMelee[r]);
        }
    }
}

int ReadSettingsImage(std::vector<uint8_t>& image)
{
    uint8_t defaults[kSettingsFileSize];
    BuildDefaultSettingsImage(defaults);
    if (ReadGameFile(kSettingsFileName, image) != 0) {
        image.assign(defaults, defaults + kSettingsFileSize);
        return -1;
    }
    if (image.size() >= size_t(kSettingsFileSize)) return 1;
    // A short file keeps what it has; the default bytes complete it.
    size_t have = image.size();
    image.insert(image.end(), defaults + have, defaults + kSettingsFileSize);
    return 0;
}

int IsValidScoreImage(const std::vector<uint8_t>& image)
{
    if (image.size() < 4) return 0;
    int64_t progress = ReadLe32(image.data() + kScoreProgress);
    return (progress >= kScoreProgressOffset && progress <= int64_t(kScoreProgressOffset) + 9) ? 1 : 0;
}

void ReadScoreImageForUpdate(std::vector<uint8_t>& image)
{
    if (ReadGameFile(kScoreFileName, image) != 0) {
        image.assign(size_t(kScoreFileSize), 0);
        BuildDefaultScoreImage(image.data());
        return;
    }
    if (image.size() < size_t(kScoreFileSize)) image.resize(size_t(kScoreFileSize), 0);
}
