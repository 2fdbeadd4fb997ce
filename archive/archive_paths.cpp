// Asset paths onto archives: "RES\gra\a.png" is "gra\a.png" inside RES.vud when that archive exists. Keeps
// the open archives in a reference-counted cache and hands out the stream handles of the archive-aware set.
#include "archive/archive_internal.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

// The extension and key string as the settings last stored them; a length of 0 makes
// ArchiveExtension answer "DXA". gArchiveKeySet tells a stored string, even "", from none, and
// FindOrOpenCachedArchive passes null as the key string when it is 0.
char gArchiveExtension[64];
int gArchiveExtensionLength;
int gArchiveKeySet;
char gArchiveKeyString[13];
// Free cache slots are null and gArchiveCacheCount counts the others. An entry whose refCount
// falls to 0 stays open, ready for reuse, until FreeUnusedArchives closes it.
ArchiveCacheEntry* gArchiveCache[ArchiveCacheCapacity];
int gArchiveCacheCount;
// A stream handle is ArchiveHandleTag ORed with an index into this table. gOpenFileSlotCount also
// counts slots still pending an open, so the capacity check in ArchiveAwareOpen covers opens in
// flight.
OpenFileSlot* gOpenFileSlots[OpenFileSlotCapacity];
int gOpenFileSlotCount;
// The archive prefix matched last, so MapPathToArchive can skip probing every directory of the
// next path under the same folder.
LastArchivePath gLastArchivePath;

namespace {

// Guards the path mapping, the archive cache (each archive's current directory with it) and the slot table.
// Files are read, unpacked and given back outside it.
std::mutex gArchiveLock;
// Set by InitArchiveLayer or the first open, and cleared by EndArchiveLayer, so the first open
// after an end frees unused archives again.
int gArchiveLayerReady;
// Slots taken by an open still reading its file; they stay empty in the table until it is done.
uint8_t gSlotPending[OpenFileSlotCapacity];

// A find handed out by ArchiveAwareFindFirst: archived (a find state) or a plain find of the kit.
struct ArchiveFindRecord {
    // used marks the record as taken; archived picks state over plainFind; archiveIndex holds a
    // cache reference that ArchiveAwareFindClose gives back.
    int used;
    int archived;
    int archiveIndex;
    intptr_t plainFind;
    ArchiveFindState* state;
};
ArchiveFindRecord gFindRecords[ArchiveFindCapacity];
// A find handle is this tag ORed with a record index below ArchiveFindCapacity, e.g. 0x40000003
// for record 3. FindRecordOf wants all other bits to equal the tag exactly.
constexpr intptr_t kFindHandleTag = 0x40000000;

constexpr int kPathCharSet = CharSetShiftJis; // game paths are Shift-JIS

// "同時に開けるファイルの数が限界を超えました\n"
constexpr const char kTooManyOpenFilesMessage[] =
    "\x93\xaf\x8e\x9e\x82\xc9\x8a\x4a\x82\xaf\x82\xe9\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xcc\x90\x94\x82\xaa"
    "\x8c\xc0\x8a\x45\x82\xf0\x92\xb4\x82\xa6\x82\xdc\x82\xb5\x82\xbd\n";
// "ファイルの情報を格納するメモリの確保に失敗しました\n"
constexpr const char kSlotAllocFailedMessage[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xcc\x8f\xee\x95\xf1\x82\xf0\x8a\x69\x94\x5b\x82\xb7\x82\xe9\x83\x81"
    "\x83\x82\x83\x8a\x82\xcc\x8a\x6d\x95\xdb\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd\n";

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// Copies only when the text fits whole with its NUL; on false, out is left untouched, so a caller
// never works with a cut path.
bool CopyString(char* out, size_t outSize, const char* text)
{
    size_t n = std::strlen(text);
    if (n >= outSize) return false;
    std::memcpy(out, text, n + 1);
    return true;
}

const char* ArchiveExtension()
{
    return gArchiveExtensionLength > 0 ? gArchiveExtension : "DXA";
}

void CurrentDirectory(char* out)
{
    // A directory we cannot name still keys the cache consistently.
    if (KitPlainGetCurrentDir(out) != 0) out[0] = 0;
}

// Callers hold gArchiveLock.
void EnsureLayerReady()
{
    if (!gArchiveLayerReady) {
        gArchiveLayerReady = 1;
        FreeUnusedArchives();
    }
}

// The slot of a stream handle, or null. Only tagged handles below the slot count are accepted, so a
// forged or stale number never indexes past the table.
OpenFileSlot* SlotOf(void* handle)
{
    // Only a value that fits in 32 bits with top nibble 0xF passes, e.g. 0xF0000005 is slot 5. A
    // pending or closed slot holds null, so its handle also gives null.
    uintptr_t h = reinterpret_cast<uintptr_t>(handle);
    if (h > 0xFFFFFFFFu || (uint32_t(h) & 0xF0000000u) != ArchiveHandleTag) return nullptr;
    uint32_t slot = uint32_t(h) & 0x0FFFFFFFu;
    if (slot >= uint32_t(OpenFileSlotCapacity)) return nullptr;
    return gOpenFileSlots[slot];
}

ArchiveFindRecord* FindRecordOf(intptr_t find)
{
    if ((find & ~intptr_t(0xFFFF)) != kFindHandleTag) return nullptr;
    intptr_t index = find & 0xFFFF;
    if (index >= ArchiveFindCapacity || !gFindRecords[index].used) return nullptr;
    return &gFindRecords[index];
}

// Dot names have no entry: only the name and the directory flag are set, and the size and times
// stay zero from the memset. Entry times are FILETIME values turned into local dates by the kit.
void FillFindData(const ArchiveContext* context, const ArchiveFileEntry* entry, const char* dotName,
                  KitFindData* out)
{
    std::memset(out, 0, sizeof *out);
    if (dotName) {
        CopyString(out->name, sizeof out->name, dotName);
        out->isDirectory = 1;
        return;
    }
    GetArchiveEntryName(context, *entry, 0, out->name, sizeof out->name);
    out->isDirectory = (entry->attributes & ArchiveDirAttribute) ? 1 : 0;
    out->size = entry->size;
    KitFileTimeToLocalDate(entry->creationTime, &out->creationTime);
    KitFileTimeToLocalDate(entry->lastWriteTime, &out->lastWriteTime);
}

} // namespace

// ---- settings --------------------------------------------------------------------------------------------

int StoreArchiveExtension(const char* extension)
{
    // Null, "" or more than 63 characters clears the setting; 63 is the most that fits the 64-byte
    // array with its NUL.
    size_t n = extension ? std::strlen(extension) : 0;
    if (n == 0 || n > 63) {
        gArchiveExtension[0] = 0;
        gArchiveExtensionLength = 0;
        return 0;
    }
    std::memcpy(gArchiveExtension, extension, n + 1);
    gArchiveExtensionLength = int(n);
    return 0;
}

// Null clears gArchiveKeySet, while "" sets it with an empty string. Longer strings are cut to 12
// characters, e.g. "VelquorineStandIn" is kept as "VelquorineSt".
int StoreArchiveKeyString(const char* keyString)
{
    if (!keyString) {
        gArchiveKeySet = 0;
        gArchiveKeyString[0] = 0;
        return 0;
    }
    size_t n = std::strlen(keyString);
    if (n > 12) n = 12;
    std::memcpy(gArchiveKeyString, keyString, n);
    gArchiveKeyString[n] = 0;
    gArchiveKeySet = 1;
    return 0;
}

// ---- paths -----------------------------------------------------------------------------------------------

int BuildFullUpperPath(char* upperOut, char* caseOut, size_t outSize, const char* path)
{
    // Until the end, upperOut stays "" on every failure; caseOut may hold a partial path.
    if (!upperOut || !caseOut || outSize == 0) return -1;
    upperOut[0] = caseOut[0] = 0;
    if (!path) return 0; // the working directory itself
    // Archives are looked for only under the working directory: the game's paths are relative, and this
    // keeps a plain open from probing "/home.vud"-style files above it.
    if (IsSeparator(path[0]) || (path[0] != 0 && path[1] == ':')) return -1;
    // length counts the bytes in caseOut. starts holds the offset of each kept component, so ".."
    // can cut back to where the last one began.
    size_t length = 0;
    size_t starts[ArchivePathCapacity / 2 + 1]; // where each kept component begins
    size_t depth = 0;
    const char* p = path;
    while (*p) {
        if (IsSeparator(*p)) {
            ++p;
            continue;
        }
        const char* start = p;
        while (*p && !IsSeparator(*p)) {
            // A lead byte takes its trail byte with it, so a trail byte 0x5C is never taken as a
            // separator.
            if (KitIsLeadByte(kPathCharSet, uint8_t(*p)) && p[1]) ++p;
            ++p;
        }
        size_t n = size_t(p - start);
        if (n == 1 && start[0] == '.') continue;
        // Trace for "a\b\..\c": after "a" and "b", caseOut is "a\b" with starts {0, 2}. ".." sets
        // length to 2, then 1 to drop the separator, leaving "a". Then "c" gives "a\c".
        if (n == 2 && start[0] == '.' && start[1] == '.') {
            if (depth == 0) return -1; // above the working directory
            length = starts[--depth];
            if (length > 0) --length; // its separator
            caseOut[length] = 0;
            continue;
        }
        // need counts the separator in front of the component; need >= outSize keeps one byte for
        // the NUL.
        size_t need = length + (length ? 1 : 0) + n;
        if (need >= outSize || depth >= sizeof starts / sizeof starts[0]) return -1;
        if (length) caseOut[length++] = '\\';
        starts[depth++] = length;
        std::memcpy(caseOut + length, start, n);
        length += n;
        caseOut[length] = 0;
    }
    // The uppercase copy is made from the resolved path, so both outputs have the same length and
    // the same byte offsets, which MapPathToArchive relies on when it cuts at a prefix.
    std::memcpy(upperOut, caseOut, length + 1);
    KitUppercaseString(upperOut);
    return 0;
}

namespace {

// Archives that are there but cannot be opened, each told once; the first refused for its key is kept for
// the game's data check.
std::vector<std::string> gReportedArchives;
char gKeyMismatchArchive[ArchivePathCapacity];

// A path is told only once until ResetArchiveProblems. gKeyMismatchArchive keeps only the first
// archive refused for its key.
void ReportArchiveOpenProblem(const char* path, int problem)
{
    if (problem != ArchiveOpenDamaged && problem != ArchiveOpenKeyMismatch) return; // a missing archive is normal
    for (const std::string& name : gReportedArchives)
        if (name == path) return;
    gReportedArchives.emplace_back(path);
    if (problem == ArchiveOpenKeyMismatch) {
        if (!gKeyMismatchArchive[0]) CopyString(gKeyMismatchArchive, sizeof gKeyMismatchArchive, path);
        std::fprintf(stderr, "velquorine: %s looks whole, but the archive key in use does not fit it\n", path);
    } else {
        std::fprintf(stderr, "velquorine: %s cannot be opened: it is damaged or not a data archive\n", path);
    }
}

} // namespace

// Answers 1 even when no output buffer is given, so callers can just ask.
int GetArchiveKeyMismatch(char* archivePathOut, size_t outSize)
{
    if (!gKeyMismatchArchive[0]) return 0;
    if (archivePathOut && outSize > 0) CopyString(archivePathOut, outSize, gKeyMismatchArchive);
    return 1;
}

void ResetArchiveProblems()
{
    gReportedArchives.clear();
    gKeyMismatchArchive[0] = 0;
}

// The key is the pair of path and working directory, so the same relative path under another
// working directory is another archive. The hint is tried before the scan. Each success adds one
// reference, which the caller gives back with ReleaseCachedArchive.
int FindOrOpenCachedArchive(int hint, const char* path, const char* directory)
{
    if (!path || !directory) return -1;
    auto same = [&](const ArchiveCacheEntry* e) {
        return e && std::strcmp(e->path, path) == 0 && std::strcmp(e->directory, directory) == 0;
    };
    if (hint >= 0 && hint < ArchiveCacheCapacity && same(gArchiveCache[hint])) {
        ++gArchiveCache[hint]->refCount;
        return hint;
    }
    for (int i = 0; i < ArchiveCacheCapacity; ++i)
        if (same(gArchiveCache[i])) {
            ++gArchiveCache[i]->refCount;
            return i;
        }
    // Checked before opening so that the CopyString calls below cannot fail on a freshly opened
    // archive.
    if (std::strlen(path) >= ArchivePathCapacity || std::strlen(directory) >= ArchivePathCapacity) return -1;
    // A full cache first drops archives no file uses; only when all are referenced does the open
    // fail.
    if (gArchiveCacheCount >= ArchiveCacheCapacity) {
        FreeUnusedArchives();
        if (gArchiveCacheCount >= ArchiveCacheCapacity) return -1;
    }
    auto* entry = new (std::nothrow) ArchiveCacheEntry{};
    if (!entry) return -1;
    if (OpenArchiveStreamed(&entry->context, path, gArchiveKeySet ? gArchiveKeyString : nullptr) != 0) {
        delete entry;
        ReportArchiveOpenProblem(path, LastArchiveOpenProblem());
        return -1;
    }
    entry->refCount = 1;
    CopyString(entry->path, sizeof entry->path, path);
    CopyString(entry->directory, sizeof entry->directory, directory);
    for (int i = 0; i < ArchiveCacheCapacity; ++i)
        if (!gArchiveCache[i]) {
            gArchiveCache[i] = entry;
            ++gArchiveCacheCount;
            return i;
        }
    // The count said there was room but no null slot was found: the archive just opened is closed
    // again.
    CloseArchiveContext(&entry->context);
    delete entry;
    return -1;
}

// Runs at InitArchiveLayer, at EndArchiveLayer, on the first open and when the cache is full.
// Referenced entries are left alone.
void FreeUnusedArchives()
{
    for (int i = 0; i < ArchiveCacheCapacity; ++i) {
        ArchiveCacheEntry* e = gArchiveCache[i];
        if (!e || e->refCount > 0) continue;
        CloseArchiveContext(&e->context);
        delete e;
        gArchiveCache[i] = nullptr;
        --gArchiveCacheCount;
    }
}

// Only lowers the count, never below 0; closing is left to FreeUnusedArchives, so an archive read
// again soon is not reopened.
void ReleaseCachedArchive(int index)
{
    if (index < 0 || index >= ArchiveCacheCapacity || !gArchiveCache[index]) return;
    if (gArchiveCache[index]->refCount > 0) --gArchiveCache[index]->refCount;
}

// Trace for "RES\gra\a.png" with extension "vud": "RES.vud" is tried first, then "RES\gra.vud"; on
// the first hit the name inside is "gra\a.png". A success leaves one cache reference with the
// caller.
int MapPathToArchive(const char* path, int* archiveIndex, char* archivePathOut, size_t archivePathSize,
                     char* nameInsideOut, size_t nameInsideSize)
{
    // Static buffers are shared by every call; each caller shown holds gArchiveLock around it.
    static char upper[ArchivePathCapacity], kept[ArchivePathCapacity], candidate[ArchivePathCapacity];
    static char directory[ArchivePathCapacity];
    if (archiveIndex) *archiveIndex = -1;
    if (!path || BuildFullUpperPath(upper, kept, sizeof upper, path) != 0) return -1; // too long: plain
    CurrentDirectory(directory);

    int index = -1;
    size_t prefix = 0;
    LastArchivePath& last = gLastArchivePath;
    // The shortcut needs the same working directory and the remembered prefix followed by a
    // separator. Prefix "RES" thus matches "RES\X" but not "RESX\Y". The comparison is on the
    // uppercased path.
    if (last.prefixLength > 0 && std::strcmp(last.directory, directory) == 0 &&
        std::strncmp(upper, last.upperPath, size_t(last.prefixLength)) == 0 &&
        IsSeparator(upper[last.prefixLength])) {
        // the archive found last, without trying the prefixes again
        index = FindOrOpenCachedArchive(last.archiveIndex, last.path, last.directory);
        // When the remembered archive cannot be opened now, the path counts as plain without
        // probing other prefixes.
        if (index < 0) return -1;
        prefix = size_t(last.prefixLength);
        CopyString(candidate, sizeof candidate, last.path);
    } else {
        const char* extension = ArchiveExtension();
        const size_t extensionLength = std::strlen(extension);
        const char* p = kept;
        for (;;) {
            while (*p && *p != '\\') {
                if (KitIsLeadByte(kPathCharSet, uint8_t(*p)) && p[1]) ++p;
                ++p;
            }
            // The component left at the end names the file, not a directory, so no archive can
            // hold it.
            if (*p == 0) return -1; // the last component names the file: no archive
            prefix = size_t(p - kept);
            if (prefix + 1 + extensionLength >= sizeof candidate) return -1;
            std::memcpy(candidate, kept, prefix);
            candidate[prefix] = '.';
            std::memcpy(candidate + prefix + 1, extension, extensionLength + 1);
            index = FindOrOpenCachedArchive(-1, candidate, directory);
            if (index >= 0) break;
            // Step past the separator to probe the next, deeper directory.
            ++p;
        }
        // upperPath is cut at the prefix so that the next strncmp compares the prefix alone. The
        // archive path keeps its given case.
        CopyString(last.path, sizeof last.path, candidate);
        CopyString(last.upperPath, sizeof last.upperPath, upper);
        last.upperPath[prefix] = 0;
        CopyString(last.directory, sizeof last.directory, directory);
        last.prefixLength = int(prefix);
        last.archiveIndex = index;
    }
    // The name inside keeps the case as given; the lookup builds uppercased name keys itself.
    const char* inside = kept + prefix + 1;
    // If an output does not fit, the reference taken above is given back before failing.
    if ((archivePathOut && !CopyString(archivePathOut, archivePathSize, candidate)) ||
        (nameInsideOut && !CopyString(nameInsideOut, nameInsideSize, inside))) {
        ReleaseCachedArchive(index);
        return -1;
    }
    if (archiveIndex) *archiveIndex = index;
    return 0;
}

int InitArchiveLayer()
{
    std::lock_guard<std::mutex> guard(gArchiveLock);
    if (gArchiveLayerReady) return -1;
    gArchiveLayerReady = 1;
    FreeUnusedArchives();
    return 0;
}

// Archives still referenced by open files stay open. Forgetting the last path makes the next
// mapping probe every prefix again.
int EndArchiveLayer()
{
    std::lock_guard<std::mutex> guard(gArchiveLock);
    if (!gArchiveLayerReady) return -1;
    FreeUnusedArchives();
    gLastArchivePath = LastArchivePath{};
    gArchiveLayerReady = 0;
    return 0;
}

// ---- finding files ---------------------------------------------------------------------------------------

int SplitDirAndFileName(const char* path, char* fileOut, char* dirOut, size_t outSize, int charSet)
{
    if (fileOut && outSize) fileOut[0] = 0;
    if (dirOut && outSize) dirOut[0] = 0;
    if (!path || outSize == 0) return -1;
    // cut falls just after the last '\', '/' or ':' outside a lead-byte pair, e.g. "gra\*.png"
    // gives dir "gra\" and file "*.png".
    size_t cut = 0; // bytes of the directory part, its last separator included
    size_t n = 0;
    while (path[n]) {
        if (KitIsLeadByte(charSet, uint8_t(path[n])) && path[n + 1]) {
            n += 2;
            continue;
        }
        if (IsSeparator(path[n]) || path[n] == ':') cut = n + 1;
        ++n;
    }
    // Each part needs room for its NUL within outSize.
    if (cut >= outSize || n - cut >= outSize) return -1;
    if (dirOut) {
        std::memcpy(dirOut, path, cut);
        dirOut[cut] = 0;
    }
    if (fileOut) std::memcpy(fileOut, path + cut, n - cut + 1);
    return 0;
}

// Trace: "*.PNG" against "A.PNG" skips to the first '.' and matches. There is no backtracking:
// "*A" against "BAA" stops at the first 'A', then finds the pattern done with "A" left in the
// name, and gives -1.
int MatchWildcard(const char* name, const char* pattern, int charSet)
{
    const uint8_t* n = reinterpret_cast<const uint8_t*>(name);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(pattern);
    while (*p) {
        if (*p == '*') {
            while (*p == '*') ++p;
            // A star at the end of the pattern matches whatever is left.
            if (*p == 0) return 0;
            // up to the first occurrence of the pattern's next character; no backtracking after it
            const bool pair = KitIsLeadByte(charSet, *p) && p[1];
            while (*n) {
                if (n[0] == p[0] && (!pair || n[1] == p[1])) break;
                n += (KitIsLeadByte(charSet, *n) && n[1]) ? 2 : 1;
            }
            if (*n == 0) return -1;
            continue;
        }
        if (*n == 0) return -1;
        // '?' takes one byte, even if that byte is a lead byte.
        if (*p == '?') {
            ++p;
            ++n;
            continue;
        }
        if (KitIsLeadByte(charSet, *p) && p[1]) {
            if (n[0] != p[0] || n[1] != p[1]) return -1;
            p += 2;
            n += 2;
            continue;
        }
        if (*n != *p) return -1;
        ++p;
        ++n;
    }
    return *n == 0 ? 0 : -1;
}

// Resolves the directory part with ChangeArchiveDir and then puts currentDir back, so the search
// never moves the archive's directory. The state keeps the target directory's offset instead. The
// pattern is uppercased because names are compared in their uppercased form. The first match goes
// to out; no match gives null.
ArchiveFindState* FindFirstInArchive(ArchiveContext* context, const char* pattern, KitFindData* out)
{
    if (!context || !context->open || !pattern || !out) return nullptr;
    char file[ArchivePathCapacity], dir[ArchivePathCapacity];
    if (SplitDirAndFileName(pattern, file, dir, sizeof file, context->charSet) != 0) return nullptr;
    KitUppercaseString(file);
    KitUppercaseString(dir);
    const uint64_t saved = context->currentDir;
    uint64_t target = saved;
    if (dir[0]) {
        if (ChangeArchiveDir(context, dir, 1, nullptr) != 0) return nullptr;
        target = context->currentDir;
        context->currentDir = saved;
    }
    auto* state = new (std::nothrow) ArchiveFindState{};
    if (!state) return nullptr;
    state->context = context;
    state->dir = target;
    CopyString(state->pattern, sizeof state->pattern, file);
    if (FindNextInArchiveDir(state, out) != 0) {
        delete state;
        return nullptr;
    }
    return state;
}

// next runs 0 for ".", 1 for "..", then i for child i - 2 of the directory. ".." is left out at
// the root, which is directory offset 0. Entries whose names lie outside the head block are
// skipped.
int FindNextInArchiveDir(ArchiveFindState* state, KitFindData* out)
{
    if (!state || !out) return -1;
    const ArchiveContext* context = state->context;
    ArchiveDirEntry dir;
    if (ReadArchiveDirEntry(context, state->dir, &dir) != 0) return -1;
    for (;;) {
        uint64_t i = state->next++;
        if (i == 0) {
            if (MatchWildcard(".", state->pattern, context->charSet) == 0) {
                FillFindData(context, nullptr, ".", out);
                return 0;
            }
            continue;
        }
        if (i == 1) {
            if (state->dir != 0 && MatchWildcard("..", state->pattern, context->charSet) == 0) {
                FillFindData(context, nullptr, "..", out);
                return 0;
            }
            continue;
        }
        // next stays at the end, so later calls keep answering -1.
        if (i - 2 >= dir.count) {
            state->next = i; // stay at the end
            return -1;
        }
        ArchiveFileEntry e;
        // A child's entry lies at first plus index times the entry size of the archive's layout.
        if (ReadArchiveFileEntry(context, dir.first + (i - 2) * uint64_t(context->fileEntrySize), &e) != 0) return -1;
        char upper[ArchiveMaxComponentBytes * 2 + 8];
        if (GetArchiveEntryName(context, e, 1, upper, sizeof upper) != 0) continue;
        if (MatchWildcard(upper, state->pattern, context->charSet) != 0) continue;
        FillFindData(context, &e, nullptr, out);
        return 0;
    }
}

// ---- the archive-aware stream set ------------------------------------------------------------------------

void* ArchiveAwareOpen(const char* path, int plainArg, int third, int async)
{
    if (!path) return nullptr;
    (void)third;
    // Under the lock: a slot (held for this open until it is filled), the archive the path names and the
    // lookup of the entry, which moves the archive's current directory for a moment. The entry itself is read,
    // unscrambled and unpacked outside it, so threads loading pictures and sounds at once do that in
    // parallel; the archive stays open meanwhile, as the reference taken here keeps it in the cache.
    int slot = 0;
    int index = -1;
    ArchiveContext* context = nullptr;
    ArchiveFileEntry entry{};
    bool found = false;
    OpenFileSlot* record;
    {
        std::lock_guard<std::mutex> guard(gArchiveLock);
        EnsureLayerReady();
        // The count covers pending opens; the scan below also skips pending slots, so two opens in
        // flight never take the same slot.
        if (gOpenFileSlotCount >= OpenFileSlotCapacity) {
            KitWriteLog(kTooManyOpenFilesMessage);
            return nullptr;
        }
        while (slot < OpenFileSlotCapacity && (gOpenFileSlots[slot] || gSlotPending[slot])) ++slot;
        if (slot == OpenFileSlotCapacity) {
            KitWriteLog(kTooManyOpenFilesMessage);
            return nullptr;
        }
        record = new (std::nothrow) OpenFileSlot{};
        if (!record) {
            KitWriteLog(kSlotAllocFailedMessage);
            return nullptr;
        }
        static char inside[ArchivePathCapacity];
        // A successful mapping holds a cache reference. It is given back below on failure, or by
        // ArchiveAwareClose. The lookup stays under the lock because it moves the archive's
        // current directory.
        if (MapPathToArchive(path, &index, nullptr, 0, inside, sizeof inside) == 0) {
            context = &gArchiveCache[index]->context;
            found = FindArchiveFileEntry(context, inside, &entry) == 0;
        }
        // Reserving the slot and counting it before unlocking keeps other opens off it while this
        // file is read.
        gSlotPending[slot] = 1;
        ++gOpenFileSlotCount;
    }

    int ok;
    if (!context) {
        record->archived = 0;
        record->archiveIndex = -1;
        // The plain open always passes 1 as its third argument, whatever third is.
        record->plainStream = KitPlainFileOpen(path, plainArg, 1, async);
        ok = record->plainStream != nullptr;
    } else {
        // the archive has no such name: no plain-file attempt
        record->archived = 1;
        record->archiveIndex = index;
        // When the name is not found, null goes to OpenArchiveEntry, and the open fails without
        // trying a plain file.
        ok = OpenArchiveEntry(&record->state, context, found ? &entry : nullptr, async) == 0;
    }

    std::lock_guard<std::mutex> guard(gArchiveLock);
    gSlotPending[slot] = 0;
    if (!ok) {
        if (context) {
            char reason[ArchivePathCapacity + 128];
            // LastArchiveFileProblem is per thread, so it still describes this thread's failed
            // open.
            std::snprintf(reason, sizeof reason, "%s (in %s)", LastArchiveFileProblem(), context->path);
            KitReportAssetProblem(path, reason);
            ReleaseCachedArchive(index);
        }
        --gOpenFileSlotCount;
        delete record;
        return nullptr;
    }
    gOpenFileSlots[slot] = record;
    // E.g. slot 5 gives handle 0xF0000005, which SlotOf decodes.
    return reinterpret_cast<void*>(uintptr_t(ArchiveHandleTag | uint32_t(slot)));
}

// Words 5 to 11 take the open serial and the entry's fields, so reopening the archive or changing
// the entry changes the stamp even when the archive file's own stamp does not.
int ArchiveAwareStamp(const char* path, KitFileStamp* out)
{
    if (!path || !out) return -1;
    *out = KitFileStamp{};
    int index = -1;
    const ArchiveContext* context;
    ArchiveFileEntry e{};
    bool found;
    {
        std::lock_guard<std::mutex> guard(gArchiveLock);
        EnsureLayerReady();
        static char inside[ArchivePathCapacity];
        if (MapPathToArchive(path, &index, nullptr, 0, inside, sizeof inside) != 0) return -1;
        context = &gArchiveCache[index]->context;
        // A context without a stream is not in streamed mode, and its paths get no stamp.
        found = context->stream && FindArchiveFileEntry(&gArchiveCache[index]->context, inside, &e) == 0;
    }
    // Every open file reads the archive file by its path again, so that file's stamp is the one that counts.
    // It is asked of the system outside the lock; the reference taken above keeps the archive open.
    int result = -1;
    if (found && KitPlainFileStamp(context->path, out) == 0) {
        out->words[5] = context->openSerial;
        out->words[6] = e.nameOffset;
        out->words[7] = e.attributes;
        out->words[8] = e.lastWriteTime;
        out->words[9] = e.dataOffset;
        out->words[10] = e.size;
        out->words[11] = e.packedSize;
        result = 0;
    } else {
        *out = KitFileStamp{};
    }
    // The reference from MapPathToArchive is given back on every path past the mapping, found or
    // not.
    std::lock_guard<std::mutex> guard(gArchiveLock);
    ReleaseCachedArchive(index);
    return result;
}

int ArchiveAwareClose(void* handle)
{
    OpenFileSlot* record;
    {
        // Only taking the handle out of the table shares state; a closed file no longer reads its archive,
        // so its blocks and stream are given back outside the lock.
        std::lock_guard<std::mutex> guard(gArchiveLock);
        record = SlotOf(handle);
        if (!record) return -1;
        if (record->archived) ReleaseCachedArchive(record->archiveIndex);
        // The slot index is the handle's low 28 bits, as in SlotOf.
        gOpenFileSlots[uint32_t(reinterpret_cast<uintptr_t>(handle)) & 0x0FFFFFFFu] = nullptr;
        --gOpenFileSlotCount;
    }
    // Read buffers and the file's stream are freed outside the lock.
    if (record->archived) CloseFileInArchive(&record->state);
    else KitPlainFileClose(record->plainStream);
    delete record;
    return 0;
}

// Tell, seek, read, eof and idle run without the lock: they touch only the slot's own state.
int64_t ArchiveAwareTell(void* handle)
{
    OpenFileSlot* record = SlotOf(handle);
    if (!record) return -1;
    return record->archived ? TellFileInArchive(&record->state) : KitPlainFileTell(record->plainStream);
}

int ArchiveAwareSeek(void* handle, int64_t offset, int whence)
{
    OpenFileSlot* record = SlotOf(handle);
    if (!record) return -1;
    return record->archived ? SeekFileInArchive(&record->state, offset, whence)
                            : KitPlainFileSeek(record->plainStream, offset, whence);
}

size_t ArchiveAwareRead(void* buffer, size_t elementSize, size_t count, void* handle)
{
    OpenFileSlot* record = SlotOf(handle);
    // the table's read counts elements, so a bad handle reads nothing rather than -1
    if (!record || !buffer || elementSize == 0) return 0;
    if (!record->archived) return KitPlainFileRead(buffer, elementSize, count, record->plainStream);
    // The clamp keeps elementSize times count from overflowing. A partial last element is dropped
    // by the division, e.g. 10 bytes read with elementSize 4 count as 2.
    if (count > SIZE_MAX / elementSize) count = SIZE_MAX / elementSize;
    return size_t(ReadFileInArchive(&record->state, buffer, uint64_t(elementSize) * count)) / elementSize;
}

int ArchiveAwareEof(void* handle)
{
    OpenFileSlot* record = SlotOf(handle);
    if (!record) return -1; // a bad handle reads as the end
    if (record->archived) return EofFileInArchive(&record->state);
    // A plain end of file is answered as -1, anything else as 0.
    return KitPlainFileEof(record->plainStream) ? -1 : 0;
}

int ArchiveAwareIsIdle(void* handle)
{
    OpenFileSlot* record = SlotOf(handle);
    if (!record) return -1;
    // An archived file is idle once no asynchronous read is pending.
    if (record->archived) return record->state.asyncPending ? 0 : 1;
    return KitPlainFileIsIdle(record->plainStream);
}

// The cache is keyed on the working directory, so after a change later paths map to other cache
// entries.
int ArchiveAwareSetCurrentDir(const char* path)
{
    return KitPlainSetCurrentDir(path);
}

int ArchiveAwareGetCurrentDir(char* buffer)
{
    return KitPlainGetCurrentDir(buffer);
}

intptr_t ArchiveAwareFindFirst(const char* pattern, KitFindData* out)
{
    if (!pattern || !out) return -1;
    std::lock_guard<std::mutex> guard(gArchiveLock);
    // The whole find-first runs under the lock, which also guards the static inside buffer.
    int slot = 0;
    while (slot < ArchiveFindCapacity && gFindRecords[slot].used) ++slot;
    if (slot == ArchiveFindCapacity) return -1;
    ArchiveFindRecord record{};
    static char inside[ArchivePathCapacity];
    int index = -1;
    if (MapPathToArchive(pattern, &index, nullptr, 0, inside, sizeof inside) != 0) {
        record.plainFind = KitPlainFindFirst(pattern, out);
        // The kit's -1 is passed on, and the record is not taken.
        if (record.plainFind == -1) return -1;
        record.archiveIndex = -1;
    } else {
        record.archived = 1;
        record.archiveIndex = index;
        record.state = FindFirstInArchive(&gArchiveCache[index]->context, inside, out);
        if (!record.state) {
            ReleaseCachedArchive(index);
            return -1;
        }
    }
    record.used = 1;
    gFindRecords[slot] = record;
    // E.g. record 3 gives handle 0x40000003.
    return kFindHandleTag | slot;
}

int ArchiveAwareFindNext(intptr_t find, KitFindData* out)
{
    ArchiveFindRecord* record = FindRecordOf(find);
    if (!record || !out) return -1;
    return record->archived ? FindNextInArchiveDir(record->state, out) : KitPlainFindNext(record->plainFind, out);
}

// Deletes the find state and gives back the archive reference. Zeroing the record clears used, so
// its slot can be taken again.
int ArchiveAwareFindClose(intptr_t find)
{
    std::lock_guard<std::mutex> guard(gArchiveLock);
    ArchiveFindRecord* record = FindRecordOf(find);
    if (!record) return -1;
    if (record->archived) {
        delete record->state;
        ReleaseCachedArchive(record->archiveIndex);
    } else {
        KitPlainFindClose(record->plainFind);
    }
    *record = ArchiveFindRecord{};
    return 0;
}
