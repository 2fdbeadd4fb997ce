// Whole-file reads and safe rewrites of the game's own files, and the default images of setting.ini and
// VOrivur.dat.
#include "archive/archive.h"
#include "shell/shell_local.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The files the player has already been told about this run: one message each, not one per save.
std::vector<std::string> gToldAbout;
// Set by the first key-mismatch message; later calls still report the mismatch but show nothing
// until ResetGameFileReports clears it.
bool gKeyProblemTold = false;
// Only the first missing asset gets a message; StopStartForMissingAsset posts the quit on every
// call regardless.
bool gMissingAssetTold = false;

// A linear search by exact path string: the first call for a path records it and returns true, and
// each later call for it returns false, so one message per file per run.
bool FirstTimeFor(const char* path)
{
    for (const std::string& name : gToldAbout)
        if (name == path) return false;
    gToldAbout.emplace_back(path);
    return true;
}

// Returns -1 when the file does not exist (reason untouched), -2 when it exists but cannot be
// opened, is over kGameFileReadLimit or fails to read, and 0 with the whole content otherwise; out
// is empty on any nonzero result.
int ReadGameFileWithReason(const char* path, std::vector<uint8_t>& out, std::string* reason)
{
    out.clear();
    if (!KitFileExists(path)) return -1;
    FILE* f = KitFileOpen(path, "rb");
    if (!f) {
        if (reason) *reason = KitLastFileError();
        return -2;
    }
    uint8_t chunk[4096];
    int state = 0;
    for (;;) {
        size_t n = std::fread(chunk, 1, sizeof chunk, f);
        if (n > 0) {
            // Checked before appending, so out never grows past the limit: a file exactly at the
            // limit is read, one byte more is refused.
            if (out.size() + n > kGameFileReadLimit) {
                if (reason) *reason = "larger than any file the game writes";
                state = -2;
                break;
            }
            out.insert(out.end(), chunk, chunk + n);
        }
        // A short read means end of file or an error, and ferror tells them apart; a file whose
        // size is a multiple of 4096 ends on a further read that returns 0.
        if (n < sizeof chunk) {
            if (std::ferror(f)) {
                if (reason) *reason = std::string("read error: ") + std::strerror(errno);
                state = -2;
            }
            break;
        }
    }
    std::fclose(f);
    // Partial bytes are never handed back, so a caller cannot mistake a truncated read for the
    // file.
    if (state != 0) out.clear();
    return state;
}

} // namespace

int ReadGameFile(const char* path, std::vector<uint8_t>& out)
{
    return ReadGameFileWithReason(path, out, nullptr);
}

void TellSaveProblemOnce(const char* path, const char* text)
{
    // Keyed by whatever string the caller passes, so a second problem with the same key stays
    // silent.
    if (!FirstTimeFor(path)) return;
    std::fprintf(stderr, "velquorine: %s\n", text);
    KitMessageBox(text, "velquorine");
}

void ResetGameFileReports()
{
    gToldAbout.clear();
    gKeyProblemTold = false;
    gMissingAssetTold = false;
}

// Returns 1 whenever GetArchiveKeyMismatch reports a mismatch, even when the message was already
// shown, so callers can skip their own less precise message every time; 0 when there is none.
int TellArchiveKeyProblemOnce(const char* caption)
{
    char archive[256];
    if (!GetArchiveKeyMismatch(archive, sizeof archive)) return 0;
    if (gKeyProblemTold) return 1;
    gKeyProblemTold = true;
    char text[1024];
    std::snprintf(text, sizeof text,
                  "%s looks whole, but the archive key in use does not fit it.\n"
                  "The key is read from the first line of archive_key.txt in the game folder (without that file, "
                  "the stand-in data's own key is used). Put the key that belongs to this data there and start "
                  "the game again.",
                  archive);
    std::fprintf(stderr, "velquorine: %s\n", text);
    KitMessageBox(text, caption);
    return 1;
}

void StopStartForMissingAsset(const char* path)
{
    if (!gMissingAssetTold) {
        gMissingAssetTold = true;
        // The key, when it is the cause, says more than the file it made unreadable.
        if (!TellArchiveKeyProblemOnce("velquorine")) {
            char text[512];
            std::snprintf(text, sizeof text,
                          "%s is missing or damaged, and the game cannot run without it. Put whole data archives "
                          "(RES.vud, UDT.vud, PA090.vud) beside the game and start it again.",
                          path);
            std::fprintf(stderr, "velquorine: %s\n", text);
            KitMessageBox(text, "velquorine");
        }
    }
    KitPostQuit();
}

void TellSetAsideOnce(const char* path, const char* backup, const char* reason)
{
    // Keyed by the backup's name: a later failed save of the same file is a new thing to tell.
    char text[512];
    std::snprintf(text, sizeof text,
                  "%s could not be used (%s). Nothing in it is lost: it was kept as %s, and a new %s was "
                  "started.",
                  path, reason, backup, path);
    TellSaveProblemOnce(backup, text);
}

// Tries path.bak, then path.bak1 up to path.bak99, skipping names that exist; the first rename
// failure ends the search at once instead of trying the next name. Returns 0 once the file is
// moved, -1 when it stays.
int SetAsideGameFile(const char* path, const char* reason)
{
    char name[256];
    std::string renameError = "every backup name up to .bak99 is taken";
    for (int n = 0; n < 100; ++n) {
        if (n == 0) std::snprintf(name, sizeof name, "%s.bak", path);
        else std::snprintf(name, sizeof name, "%s.bak%d", path, n);
        if (KitFileExists(name)) continue;
        if (KitFileRename(path, name) != 0) {
            renameError = KitLastFileError();
            break;
        }
        TellSetAsideOnce(path, name, reason);
        return 0;
    }
    char text[512];
    std::snprintf(text, sizeof text,
                  "%s could not be used (%s) and could not be kept under another name (%s). It is left as it is, "
                  "and nothing is saved to it until the game starts again.",
                  path, reason, renameError.c_str());
    TellSaveProblemOnce(path, text);
    return -1;
}

// Only the -2 result (present but unreadable) sets the file aside; -1 means no file and goes
// straight to the write. If setting aside fails, nothing is written.
int WriteGameFile(const char* path, const std::vector<uint8_t>& bytes)
{
    // A file that is there but cannot be read may hold a player's records: it is kept, never written over.
    std::vector<uint8_t> old;
    std::string reason;
    if (ReadGameFileWithReason(path, old, &reason) == -2 && SetAsideGameFile(path, reason.c_str()) != 0) return -1;

    // On success the file holds either the old or the new bytes, never a mix.
    int result = KitWriteFileAtomic(path, bytes.data(), bytes.size());
    if (result == 0) return 0;
    // Taken before the in-place attempt, so the message reports why the safe write failed.
    std::string atomicError = KitLastFileError();
    // No temporary file beside it (a folder that cannot be written): the file's own bytes are updated instead.
    if (result == -2 && KitFileExists(path) && KitWriteFileInPlace(path, bytes.data(), bytes.size()) == 0) return 0;
    char text[512];
    std::snprintf(text, sizeof text,
                  "%s could not be saved (%s). Changes made now are kept only until the game ends; check that the "
                  "game folder and the file can be written.",
                  path, atomicError.c_str());
    TellSaveProblemOnce(path, text);
    return -1;
}

// Action keys are zero in the table and overlaid from kDefaultActionKeys at kSettingsActionKeys,
// so the two stay one source.
void BuildDefaultSettingsImage(uint8_t image[kSettingsFileSize])
{
    static const uint8_t kDefault[kSettingsFileSize] = {
        0,  74, 74, 1,  0,  0,  0,  0,  0,  0,                          // mode, volumes, loadout, unused
        0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,                      // action keys, copied in below
        0,  0,  0,  0,  0,  0,  0,                                      // unused
        100, 0, 0, 60, 1, 0, 1, 0,                                      // options, two bytes never read
    };
    std::memcpy(image, kDefault, kSettingsFileSize);
    std::memcpy(image + kSettingsActionKeys, kDefaultActionKeys, sizeof kDefaultActionKeys);
}

void BuildDefaultScoreImage(uint8_t image[kScoreFileSize])
{
    static const int32_t kScores[10] = {5000, 4000, 3000, 2000, 1000, 500, 0, 0, 0, 0};
    static const int32_t kPacked[10] = {1, 0, 2, 1, 0, 2, 0, 0, 0, 0};
    static const int32_t kCounts[10] = {100100, 80020, 20010, 0, 0, 0, 0, 0, 0, 0};
    static const int32_t kMelee[10] = {0, 1, 2, 0, 1, 2, 0, 1, 2, 0};
    std::memset(image, 0, kScoreFileSize);
    // The lowest progress value IsValidScoreImage accepts, so a fresh image passes its own check.
    WriteLe32(image + kScoreProgress, kScoreProgressOffset);
    // Four identical tables, each four columns of ten little-endian 32-bit values at offsets 0,
    // 40, 80 and 120.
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

// Returns -1 with the whole default image when the file is missing or unreadable, 1 when it is at
// least full size (longer files kept as read), and 0 when a short file was completed.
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
    // For a 10-byte file, bytes 10 up to kSettingsFileSize come from the defaults, so the file's
    // own first 10 bytes survive.
    image.insert(image.end(), defaults + have, defaults + kSettingsFileSize);
    return 0;
}

int IsValidScoreImage(const std::vector<uint8_t>& image)
{
    if (image.size() < 4) return 0;
    int64_t progress = ReadLe32(image.data() + kScoreProgress);
    // Ten accepted values, kScoreProgressOffset through kScoreProgressOffset + 9; the 64-bit sum
    // cannot overflow.
    return (progress >= kScoreProgressOffset && progress <= int64_t(kScoreProgressOffset) + 9) ? 1 : 0;
}

void ReadScoreImageForUpdate(std::vector<uint8_t>& image)
{
    // An invalid file's values are never taken over: the defaults stand in for them.
    if (ReadGameFile(kScoreFileName, image) != 0 || !IsValidScoreImage(image)) {
        image.assign(size_t(kScoreFileSize), 0);
        BuildDefaultScoreImage(image.data());
        return;
    }
    // A short but valid file is padded with zeros, not with the default scores; a longer one keeps
    // its extra bytes.
    if (image.size() < size_t(kScoreFileSize)) image.resize(size_t(kScoreFileSize), 0);
}
