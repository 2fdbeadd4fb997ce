// One data archive: opening it (streamed or from memory), walking its directories and reading its files.
//
// Nothing read from the file is trusted: every size, offset and count is checked against the head block
// or the archive's length before it is used, and a check that fails makes the open or the read fail.
#include "archive/archive_internal.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>
#include <unordered_set>

namespace {

// Blocks of packed and unpacked bytes that closed files gave back, kept for the next open: a fresh block is
// paid for with a page fault for every page the unpacking first writes, and a stage start opens hundreds of
// packed files, one after another. The two largest are kept (a packed file needs two at once), none past
// kMaxSpareBlock.
constexpr uint64_t kMaxSpareBlock = 8ull << 20;
// One kept block: data is null and capacity 0 when the slot is empty, and a filled slot owns its
// allocation until it is taken or swapped out.
struct SpareBlock {
    uint8_t* data = nullptr;
    uint64_t capacity = 0;
};
// Guards both slots, so files opened and closed on different threads can take and give back blocks
// at the same time.
std::mutex gSpareLock;
// Two slots, matching the two blocks a packed file holds at once: its packed bytes and its
// unpacked bytes.
SpareBlock gSpareBlocks[2];

// Picks the smallest kept block that holds size bytes and empties its slot, so a large block is
// not spent on a small request. With nothing kept that fits, it allocates exactly size bytes.
// *capacity gets the block's real size, which can exceed size; it must be passed back to
// GiveBackBlock with the block. A failed allocation gives null and capacity 0.
uint8_t* TakeBlock(uint64_t size, uint64_t* capacity)
{
    {
        std::lock_guard<std::mutex> hold(gSpareLock);
        SpareBlock* best = nullptr;
        for (SpareBlock& b : gSpareBlocks)
            if (b.data && b.capacity >= size && (!best || b.capacity < best->capacity)) best = &b;
        if (best) {
            uint8_t* data = best->data;
            *capacity = best->capacity;
            *best = SpareBlock{};
            return data;
        }
    }
    // The block is not zeroed: every caller writes all of the bytes it later reads.
    auto* data = static_cast<uint8_t*>(KitAllocUnset(size_t(size)));
    *capacity = data ? size : 0;
    return data;
}

// Keeps the block only if it is no larger than kMaxSpareBlock and larger than the smaller of the
// two kept blocks. It then takes that slot, and the block it pushes out is freed instead. Over
// time the slots hold the two largest blocks seen, and at most one block is freed per call.
void GiveBackBlock(uint8_t* data, uint64_t capacity)
{
    if (!data) return;
    if (capacity <= kMaxSpareBlock) {
        std::lock_guard<std::mutex> hold(gSpareLock);
        // An empty slot has capacity 0, so it is chosen before any filled slot.
        SpareBlock* smallest = &gSpareBlocks[0];
        for (SpareBlock& b : gSpareBlocks)
            if (b.capacity < smallest->capacity) smallest = &b;
        if (smallest->capacity < capacity) {
            std::swap(smallest->data, data); // the smaller one (or none) is freed instead
            std::swap(smallest->capacity, capacity);
        }
    }
    KitFree(data);
}

// A per-thread message for why the last file open on this thread failed, read through
// LastArchiveFileProblem.
thread_local const char* gArchiveFileProblem = "";
// The per-thread reason the last archive open on this thread failed, read through
// LastArchiveOpenProblem.
thread_local int gArchiveOpenProblem = ArchiveOpenFine;

// a + b <= limit, without wrapping.
bool FitsWithin(uint64_t a, uint64_t b, uint64_t limit)
{
    // Testing b against limit - a rather than a + b against limit avoids wrapping: with a = 10, b
    // = UINT64_MAX and limit = 100, a + b would wrap to 9 and pass, but 90 < b fails.
    return a <= limit && b <= limit - a;
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// Reads from the archive at an absolute offset: the memory image, or the given plain stream.
uint64_t ReadRaw(const ArchiveContext* context, void* stream, uint64_t offset, void* buffer, uint64_t length)
{
    // In memory, a read past the end gives 0, and a read that runs over the end is cut to the
    // bytes that remain.
    if (context->memoryImage) {
        if (offset >= context->memorySize) return 0;
        uint64_t n = context->memorySize - offset;
        if (n > length) n = length;
        std::memcpy(buffer, context->memoryImage + offset, size_t(n));
        return n;
    }
    // The seek takes a signed offset, so offsets that would turn negative are refused.
    if (!stream || offset > uint64_t(INT64_MAX)) return 0;
    if (KitPlainFileSeek(stream, int64_t(offset), SEEK_SET) != 0) return 0;
    return uint64_t(KitPlainFileRead(buffer, 1, size_t(length), stream));
}

// Measures by seeking to the end, then rewinds so the next read starts at offset 0. Gives -1 if
// either seek fails.
int64_t PlainStreamSize(void* stream)
{
    if (KitPlainFileSeek(stream, 0, SEEK_END) != 0) return -1;
    int64_t size = KitPlainFileTell(stream);
    if (KitPlainFileSeek(stream, 0, SEEK_SET) != 0) return -1;
    return size;
}

// An image descrambled in place already holds plain bytes, so reads from it must not descramble
// again.
bool NeedsDescramble(const ArchiveContext* context)
{
    return !context->memoryInPlace;
}

// Before version 5 a byte's key position is its absolute offset in the archive. From version 5 on,
// the head block is keyed as if it began at 0.
uint64_t HeadKeyPosition(const ArchiveContext* context)
{
    return context->version < 5 ? context->headOffset : 0;
}

// Key position of byte index of a file's stored bytes at absolute offset dataPos.
uint64_t FileKeyPosition(const ArchiveContext* context, const ArchiveFileEntry& entry, uint64_t dataPos,
                         uint64_t index)
{
    // Example: in version 6, byte 3 of a file of size 100 uses key position 103 wherever the file
    // lies. In version 3 it uses dataPos + 3.
    return context->version < 5 ? dataPos + index : entry.size + index;
}

bool IsStored(const ArchiveContext* context, const ArchiveFileEntry& entry)
{
    // Version 1 has no packed files. Later versions mark a stored file with the stored-size value
    // in packedSize.
    return context->version <= 1 || entry.packedSize == ArchiveStoredSize64;
}

int HeaderSize(int version)
{
    // Versions 1 to 3 use the V1 header, 4 and 5 the V4 header, and 6 and later the 64-bit header.
    return version < 4 ? ArchiveHeaderSizeV1 : version < 6 ? ArchiveHeaderSizeV4 : ArchiveHeaderSize64;
}

// Reads and checks the header, trying the set key and then the alternative key.
int ReadHeader(ArchiveContext* context)
{
    // Sized for the largest header, so every version fits.
    uint8_t raw[ArchiveHeaderSize64];
    // Only the magic and the version are read first, because the version decides how long the rest
    // of the header is.
    if (ReadRaw(context, context->stream, 0, raw, 4) != 4) return -1;
    std::memcpy(context->header, raw, 4);
    DescrambleArchiveBytes(context->header, 4, 0, context->key);
    if (ArchiveGetU16(context->header) != ArchiveMagic) {
        // This overwrites the context's key, so after a successful open the context keeps
        // whichever key matched.
        GetAlternativeArchiveKey(context->key);
        std::memcpy(context->header, raw, 4);
        DescrambleArchiveBytes(context->header, 4, 0, context->key);
        if (ArchiveGetU16(context->header) != ArchiveMagic) return -1;
    }
    int rawVersion = ArchiveGetU16(context->header + 2);
    if (rawVersion > ArchiveMaxVersion) return -1;
    // A raw version of 0 is read as version 1.
    context->version = rawVersion == 0 ? 1 : rawVersion;
    int size = HeaderSize(context->version);
    // The rest of the header is descrambled at key position 4, so its bytes match their offsets in
    // the file.
    if (ReadRaw(context, context->stream, 4, context->header + 4, uint64_t(size - 4)) != uint64_t(size - 4))
        return -1;
    DescrambleArchiveBytes(context->header + 4, uint64_t(size - 4), 4, context->key);

    const uint8_t* h = context->header;
    context->headSize = ArchiveGetU32(h + 4);
    // Before version 6 every field is 32 bits wide and the tables use the 32-bit entry layouts.
    // Version 1 file entries have no packed-size field.
    if (context->version < 6) {
        context->is32Bit = 1;
        context->dataStart = ArchiveGetU32(h + 8);
        context->headOffset = ArchiveGetU32(h + 12);
        context->fileTableOffset = ArchiveGetU32(h + 16);
        context->dirTableOffset = ArchiveGetU32(h + 20);
        context->codePage = context->version >= 4 ? ArchiveGetU32(h + 24) : 0;
        context->fileEntrySize = context->version <= 1 ? ArchiveFileEntrySizeV1 : ArchiveFileEntrySizeV2;
        context->dirEntrySize = ArchiveDirEntrySize32;
    } else {
        context->is32Bit = 0;
        context->dataStart = ArchiveGetU64(h + 8);
        context->headOffset = ArchiveGetU64(h + 16);
        context->fileTableOffset = ArchiveGetU64(h + 24);
        context->dirTableOffset = ArchiveGetU64(h + 32);
        context->codePage = ArchiveGetU64(h + 40);
        context->fileEntrySize = ArchiveFileEntrySize64;
        context->dirEntrySize = ArchiveDirEntrySize64;
    }
    context->charSet = CharSetFromCodePage(context->codePage);

    // The head block must lie inside the archive, and both tables inside the head block.
    if (context->headSize == 0 || context->headSize > ArchiveMaxHeadSize) return -1;
    // From here on, headOffset + headSize <= fileSize. The table offsets are below headSize, so
    // headSize - fileTableOffset and headSize - dirTableOffset cannot wrap.
    if (!FitsWithin(context->headOffset, context->headSize, context->fileSize)) return -1;
    if (context->fileTableOffset >= context->headSize || context->dirTableOffset >= context->headSize) return -1;
    if (context->dataStart > context->fileSize) return -1;
    return 0;
}

// A name entry is a fixed part (the word count at +0, a sum at +2) followed by two copies of the
// name, each words * 4 bytes. The first copy is the one compared with the key. The word count and
// the sum are compared before the bytes, so most mismatches are rejected without a memcmp.
bool NameMatches(const ArchiveContext* context, uint64_t nameOffset, const ArchiveNameKey* key)
{
    // A key with no words never matches.
    if (key->words == 0) return false;
    const uint64_t headSize = context->headSize;
    if (!FitsWithin(nameOffset, ArchiveNameEntryFixedSize, headSize)) return false;
    const uint8_t* entry = context->headBlock + nameOffset;
    uint16_t words = ArchiveGetU16(entry);
    // both copies of the name must lie inside the head block
    if (!FitsWithin(nameOffset + ArchiveNameEntryFixedSize, uint64_t(words) * 8, headSize)) return false;
    if (words != key->words || ArchiveGetU16(entry + 2) != key->sum) return false;
    return std::memcmp(entry + ArchiveNameEntryFixedSize, key->name, size_t(words) * 4) == 0;
}

// Offset of the first entry of a directory matching key (directories or files), or -1.
int64_t SearchDirectory(const ArchiveContext* context, uint64_t dir, const ArchiveNameKey* key, bool wantDirectory,
                        ArchiveFileEntry* found)
{
    // The directory entry check guarantees that all count entries from first lie inside the file
    // table, so the loop cannot run past the table.
    ArchiveDirEntry d;
    if (ReadArchiveDirEntry(context, dir, &d) != 0) return -1;
    for (uint64_t i = 0; i < d.count; ++i) {
        uint64_t offset = d.first + i * uint64_t(context->fileEntrySize);
        ArchiveFileEntry e;
        // A damaged entry ends the search with -1 rather than being skipped.
        if (ReadArchiveFileEntry(context, offset, &e) != 0) return -1;
        bool isDirectory = (e.attributes & ArchiveDirAttribute) != 0;
        if (isDirectory != wantDirectory) continue;
        if (!NameMatches(context, e.nameOffset, key)) continue;
        if (found) *found = e;
        return int64_t(offset);
    }
    return -1;
}

// Fails at the root, whose parent field holds the no-entry marker for the archive's width. The
// parent is checked for readability before currentDir moves, so a bad parent leaves the context
// where it was.
int GoToParent(ArchiveContext* context)
{
    ArchiveDirEntry d;
    if (ReadArchiveDirEntry(context, context->currentDir, &d) != 0) return -1;
    if (context->is32Bit ? d.parent == ArchiveNoEntry : d.parent == ArchiveNoEntry64) return -1;
    ArchiveDirEntry parent;
    if (ReadArchiveDirEntry(context, d.parent, &parent) != 0) return -1;
    context->currentDir = d.parent;
    return 0;
}

// The file-table offset of the entry a path names, or -1.
int64_t LookUpFile(ArchiveContext* context, const char* path, ArchiveFileEntry* found)
{
    // currentDir is saved and put back on every path past this point, so a lookup never changes
    // the directory the caller is in.
    if (!context->open || !path) return -1;
    const uint64_t saved = context->currentDir;
    ArchiveNameKey key;
    int length = 0;
    int64_t result = -1;
    // Builds the key for the first path component. length is its byte length, so path[length] == 0
    // means the path is a single name.
    if (MakeArchiveNameKey(path, context->charSet, &key, &length) != 0) return -1;
    if (path[length] == 0) {
        result = SearchDirectory(context, context->currentDir, &key, false, found);
    } else if (ChangeArchiveDir(context, path, 0, &key) != 0) {
        // the walk stopped at a component that is no directory: that component is looked up as a file
        result = SearchDirectory(context, context->currentDir, &key, false, found);
    }
    // When the path names a directory and the walk succeeds, result stays -1: only files are
    // found.
    context->currentDir = saved;
    return result;
}

int CheckFileData(const ArchiveContext* context, const ArchiveFileEntry& entry, uint64_t* dataPos,
                  uint64_t* storedLength)
{
    // Both offsets come from the archive, so their sum is checked before it is used. For a packed
    // file, the check covers the packed length, not the unpacked size.
    if (!FitsWithin(context->dataStart, entry.dataOffset, context->fileSize)) return -1;
    *dataPos = context->dataStart + entry.dataOffset;
    *storedLength = IsStored(context, entry) ? entry.size : entry.packedSize;
    return FitsWithin(*dataPos, *storedLength, context->fileSize) ? 0 : -1;
}

// Collects the stored bytes of every file under dir (each directory and each data range once). A file
// entry listed twice fails: directories whose lists overlap would make the walk quadratic.
int CollectFileRegions(ArchiveContext* context, uint64_t dir, std::vector<ArchiveScrambledRegion>& regions)
{
    std::unordered_set<uint64_t> seenDirs, seenEntries, seenData;
    std::vector<uint64_t> pending{dir};
    while (!pending.empty()) {
        uint64_t d = pending.back();
        pending.pop_back();
        // A directory seen before is skipped rather than failed.
        if (!seenDirs.insert(d).second) continue; // a directory reached twice (or a loop in a bad archive)
        ArchiveDirEntry de;
        if (ReadArchiveDirEntry(context, d, &de) != 0) return -1;
        for (uint64_t i = 0; i < de.count; ++i) {
            const uint64_t at = de.first + i * uint64_t(context->fileEntrySize);
            ArchiveFileEntry e;
            // seenEntries makes a second visit to any file-table slot a failure. Since directories
            // are visited only once, this catches only lists that overlap.
            if (ReadArchiveFileEntry(context, at, &e) != 0 || !seenEntries.insert(at).second) return -1;
            if (e.attributes & ArchiveDirAttribute) {
                pending.push_back(e.dataOffset);
                continue;
            }
            uint64_t pos, length;
            if (CheckFileData(context, e, &pos, &length) != 0) return -1;
            // Two entries sharing one data range give one region. Descrambling the same bytes
            // twice would bring back the scrambled bytes. Empty files give no region.
            if (length == 0 || !seenData.insert(pos).second) continue;
            regions.push_back({pos, length, FileKeyPosition(context, e, pos, 0)});
        }
    }
    return 0;
}

// Runs every recorded region through the descrambler. At open this descrambles the image, and at
// close the same pass scrambles a borrowed image back.
void ApplyRegions(ArchiveContext* context)
{
    for (const ArchiveScrambledRegion& r : context->inPlaceRegions)
        DescrambleArchiveBytes(context->memoryImage + r.offset, r.length, r.keyPosition, context->key);
}

int DescrambleMemoryArchive(ArchiveContext* context)
{
    std::vector<ArchiveScrambledRegion> files;
    // The walk starts at the root, directory-table offset 0. It reads the head block, which must
    // already be descrambled in the image.
    if (CollectFileRegions(context, 0, files) != 0) return -1;
    for (const ArchiveScrambledRegion& r : files)
        DescrambleArchiveBytes(context->memoryImage + r.offset, r.length, r.keyPosition, context->key);
    // Recorded only after the whole walk and the descrambling succeed. On failure the list holds
    // only the header and head-block regions, which is what close scrambles back.
    context->inPlaceRegions.insert(context->inPlaceRegions.end(), files.begin(), files.end());
    return 0;
}

void FreeContextMemory(ArchiveContext* context)
{
    // Only a borrowed in-place image is scrambled back. An owned image is freed as it is.
    if (context->memoryInPlace && !context->memoryOwned && context->memoryImage) ApplyRegions(context);
    if (context->headBlockOwned) KitFree(context->headBlock);
    if (context->memoryOwned) KitFree(context->memoryImage);
    if (context->stream) KitPlainFileClose(context->stream);
}

// Both opens end alike: the root directory must be readable before the archive counts as open.
int FinishArchiveOpen(ArchiveContext* context)
{
    // Reading the root is the final check: a head block whose directory table has no readable
    // entry at 0 is rejected here.
    ArchiveDirEntry root;
    if (ReadArchiveDirEntry(context, 0, &root) != 0) {
        // This frees whatever the caller's open had taken, so the caller must not clean up again
        // after -1.
        CloseAndClearArchive(context);
        return -1;
    }
    context->currentDir = 0;
    context->open = 1;
    return 0;
}

} // namespace

// ---- key-level reads -------------------------------------------------------------------------------------

uint64_t ReadArchiveBytes(void* stream, void* buffer, uint64_t length, const uint8_t key[ArchiveKeyLength],
                          int64_t keyPosition)
{
    // A negative keyPosition means the stream's current position is used, as it is when the stream
    // is read from its start without skipping. If the position cannot be told, nothing is read.
    if (!stream || !buffer) return 0;
    if (keyPosition < 0) keyPosition = KitPlainFileTell(stream);
    if (keyPosition < 0) return 0;
    uint64_t n = uint64_t(KitPlainFileRead(buffer, 1, size_t(length), stream));
    // Only the bytes actually read are descrambled, so a short read leaves the rest of buffer as
    // it was.
    DescrambleArchiveBytes(buffer, n, uint64_t(keyPosition), key);
    return n;
}

// ---- open and close --------------------------------------------------------------------------------------

int OpenArchiveStreamed(ArchiveContext* context, const char* path, const char* keyString)
{
    // The path is checked before the context is cleared, so a refused call leaves the context
    // untouched.
    if (!context || context->open || !path) return -1;
    size_t pathLength = std::strlen(path);
    if (pathLength == 0 || pathLength >= sizeof context->path) return -1;
    ClearArchiveContext(context);
    // Each step moves the reported reason forward: missing until the file opens, damaged after
    // that, and fine only when the open succeeds.
    gArchiveOpenProblem = ArchiveOpenMissing;
    context->stream = KitPlainFileOpen(path, 0, 1, 0);
    if (!context->stream) return -1;
    gArchiveOpenProblem = ArchiveOpenDamaged;
    std::memcpy(context->path, path, pathLength + 1);
    ExpandArchiveKey(keyString, context->key);

    int64_t fileSize = PlainStreamSize(context->stream);
    // fileSize must be set before ReadHeader, which checks the head block against it.
    context->fileSize = fileSize < 0 ? 0 : uint64_t(fileSize);
    if (fileSize < 0 || ReadHeader(context) != 0) {
        // A magic that reads with neither key, on a file whose header still shows an archive's structure:
        // the data is whole, and the key in use is not its key.
        uint8_t raw[ArchiveHeaderSize64];
        // The raw, still-scrambled header is read again, because ReadHeader kept only the
        // descrambled copy.
        const uint64_t got = fileSize < 0 ? 0 : ReadRaw(context, context->stream, 0, raw, sizeof raw);
        // context->header holds the result of the last key tried. If its magic reads correctly,
        // the failure lies in a later check, not in the key.
        const bool magicRead = ArchiveGetU16(context->header) == ArchiveMagic;
        if (!magicRead && ArchiveHeaderShowsThroughKey(raw, got, context->fileSize))
            gArchiveOpenProblem = ArchiveOpenKeyMismatch;
        CloseAndClearArchive(context);
        return -1;
    }
    // The head block is read whole and descrambled once here. All table and name lookups then read
    // it from memory.
    context->headBlock = static_cast<uint8_t*>(KitAlloc(size_t(context->headSize)));
    context->headBlockOwned = 1;
    if (!context->headBlock ||
        ReadRaw(context, context->stream, context->headOffset, context->headBlock, context->headSize) !=
            context->headSize) {
        CloseAndClearArchive(context);
        return -1;
    }
    DescrambleArchiveBytes(context->headBlock, context->headSize, HeadKeyPosition(context), context->key);
    if (FinishArchiveOpen(context) != 0) return -1;
    // Counts opens across all threads, so each successful streamed open gets a distinct,
    // increasing serial.
    static std::atomic<uint64_t> openings{0};
    context->openSerial = ++openings;
    gArchiveOpenProblem = ArchiveOpenFine;
    return 0;
}

// Frees what the context holds, scrambles back a borrowed in-place image, and then zeroes the
// context so it can be opened again.
int CloseArchiveContext(ArchiveContext* context)
{
    if (!context) return 0;
    FreeContextMemory(context);
    *context = ArchiveContext{};
    return 0;
}

// Zeroes without freeing anything, so it is only for a context that holds nothing, or whose
// resources were already freed.
int ClearArchiveContext(ArchiveContext* context)
{
    if (context) *context = ArchiveContext{};
    return 0;
}

// The second clear finds the context already zeroed, and its result is what is returned.
int CloseAndClearArchive(ArchiveContext* context)
{
    CloseArchiveContext(context);
    return ClearArchiveContext(context);
}

// ---- tables ----------------------------------------------------------------------------------------------

int ReadArchiveFileEntry(const ArchiveContext* context, uint64_t tableOffset, ArchiveFileEntry* out)
{
    // Table offsets count from the start of the file table, and every entry must end inside the
    // head block. For example, with 1000 table bytes and an entry size of 44, offset 956 fits but
    // offset 957 does not.
    const uint64_t tableBytes = context->headSize - context->fileTableOffset;
    if (!FitsWithin(tableOffset, uint64_t(context->fileEntrySize), tableBytes)) return -1;
    const uint8_t* p = context->headBlock + context->fileTableOffset + tableOffset;
    if (context->is32Bit) {
        out->nameOffset = ArchiveGetU32(p);
        out->attributes = ArchiveGetU32(p + 4);
        // The three times are 64 bits wide in both layouts.
        out->creationTime = ArchiveGetU64(p + 8);
        out->lastAccessTime = ArchiveGetU64(p + 16);
        out->lastWriteTime = ArchiveGetU64(p + 24);
        out->dataOffset = ArchiveGetU32(p + 32);
        out->size = ArchiveGetU32(p + 36);
        // Entries without a packed-size field, and those carrying the 32-bit stored marker, both
        // get the 64-bit marker, so IsStored needs only one test.
        uint32_t packed = context->version >= 2 ? ArchiveGetU32(p + 40) : ArchiveStoredSize;
        out->packedSize = packed == ArchiveStoredSize ? ArchiveStoredSize64 : packed;
    } else {
        out->nameOffset = ArchiveGetU64(p);
        out->attributes = ArchiveGetU64(p + 8);
        out->creationTime = ArchiveGetU64(p + 16);
        out->lastAccessTime = ArchiveGetU64(p + 24);
        out->lastWriteTime = ArchiveGetU64(p + 32);
        out->dataOffset = ArchiveGetU64(p + 40);
        out->size = ArchiveGetU64(p + 48);
        out->packedSize = ArchiveGetU64(p + 56);
    }
    return 0;
}

// Directory offsets count from the start of the directory table. The root is at 0.
int ReadArchiveDirEntry(const ArchiveContext* context, uint64_t dirOffset, ArchiveDirEntry* out)
{
    const uint64_t dirBytes = context->headSize - context->dirTableOffset;
    if (!FitsWithin(dirOffset, uint64_t(context->dirEntrySize), dirBytes)) return -1;
    const uint8_t* p = context->headBlock + context->dirTableOffset + dirOffset;
    if (context->is32Bit) {
        out->parent = ArchiveGetU32(p + 4);
        out->count = ArchiveGetU32(p + 8);
        out->first = ArchiveGetU32(p + 12);
    } else {
        out->parent = ArchiveGetU64(p + 8);
        out->count = ArchiveGetU64(p + 16);
        out->first = ArchiveGetU64(p + 24);
    }
    // the children must all lie inside the file table
    const uint64_t tableBytes = context->headSize - context->fileTableOffset;
    if (out->first > tableBytes) return -1;
    // Dividing the room that is left, rather than multiplying count, cannot overflow. With 1000
    // table bytes, first at 920 and 40-byte entries, at most 2 entries are allowed.
    if (out->count > (tableBytes - out->first) / uint64_t(context->fileEntrySize)) return -1;
    return 0;
}

// upper selects the first copy of the name, and any other value the second. The copy is cut to
// outSize - 1 bytes and always ends with a 0: with outSize 8, a 12-byte name gives its first 7
// bytes.
int GetArchiveEntryName(const ArchiveContext* context, const ArchiveFileEntry& entry, int upper, char* out,
                        size_t outSize)
{
    if (!out || outSize == 0) return -1;
    out[0] = 0;
    if (!FitsWithin(entry.nameOffset, ArchiveNameEntryFixedSize, context->headSize)) return -1;
    const uint8_t* p = context->headBlock + entry.nameOffset;
    uint64_t words = ArchiveGetU16(p);
    if (!FitsWithin(entry.nameOffset + ArchiveNameEntryFixedSize, words * 8, context->headSize)) return -1;
    const char* name = reinterpret_cast<const char*>(p + ArchiveNameEntryFixedSize + (upper ? 0 : words * 4));
    // The name may fill all of its words without a terminating 0, so the scan stops at words * 4
    // bytes.
    size_t n = strnlen(name, size_t(words * 4));
    if (n >= outSize) n = outSize - 1;
    std::memcpy(out, name, n);
    out[n] = 0;
    return 0;
}

// ---- lookup ----------------------------------------------------------------------------------------------

int BuildArchiveNameKey(const char* component, ArchiveNameKey* key, const ArchiveContext* context,
                        int* byteLength)
{
    // Without a context, the default character set is used.
    return MakeArchiveNameKey(component, context ? context->charSet : CharSetDefault, key, byteLength);
}

int EnterArchiveSubdir(ArchiveContext* context, const ArchiveNameKey* key)
{
    ArchiveFileEntry e;
    // Only directory entries match, so a file with the same name is never entered.
    if (SearchDirectory(context, context->currentDir, key, true, &e) < 0) return -1;
    ArchiveDirEntry d;
    // The child's directory entry is checked before currentDir moves onto it.
    if (ReadArchiveDirEntry(context, e.dataOffset, &d) != 0) return -1;
    context->currentDir = e.dataOffset;
    return 0;
}

// Walks path one component at a time from currentDir. Separators send the walk to the root, "."
// stays in place and ".." goes up. The key of the last component tried is left in keyOut, and
// LookUpFile relies on this. With restore 0, a failure leaves currentDir wherever the walk
// stopped.
int ChangeArchiveDir(ArchiveContext* context, const char* path, int restore, ArchiveNameKey* keyOut)
{
    ArchiveNameKey local;
    ArchiveNameKey* key = keyOut ? keyOut : &local;
    // The key is zeroed first, so a path that builds no key leaves an empty key, which NameMatches
    // never accepts.
    std::memset(key, 0, sizeof *key);
    if (!context || !context->open || !path) return -1;
    const uint64_t saved = context->currentDir;
    auto fail = [&]() {
        if (restore) context->currentDir = saved;
        return -1;
    };
    if (std::strcmp(path, ".") == 0) return 0;
    if (IsSeparator(path[0]) && path[1] == 0) {
        context->currentDir = 0;
        return 0;
    }
    const char* p = path;
    for (;;) {
        if (IsSeparator(*p)) {
            // an empty component before a separator: the root
            context->currentDir = 0;
            ++p;
            if (*p == 0) return 0;
            continue;
        }
        int length = 0;
        // length is the component's byte length, up to the next separator or the end of the path.
        if (MakeArchiveNameKey(p, context->charSet, key, &length) != 0) return fail();
        int r;
        if (length == 1 && p[0] == '.') r = 0;
        else if (length == 2 && p[0] == '.' && p[1] == '.') r = GoToParent(context);
        else r = EnterArchiveSubdir(context, key);
        if (r != 0) return fail();
        p += length;
        if (*p == 0) return 0;
        ++p;
        if (*p == 0) return 0; // a trailing separator
    }
}

const uint8_t* FindArchiveFileEntry32(const char* path, ArchiveContext* context)
{
    // The raw entry pointer is returned only when the archive's width matches the layout the
    // caller expects. It points into the head block and is valid until the archive is closed.
    if (!context || !context->is32Bit) return nullptr;
    int64_t offset = LookUpFile(context, path, nullptr);
    return offset < 0 ? nullptr : context->headBlock + context->fileTableOffset + uint64_t(offset);
}

const uint8_t* FindArchiveFileEntry64(const char* path, ArchiveContext* context)
{
    if (!context || context->is32Bit) return nullptr;
    int64_t offset = LookUpFile(context, path, nullptr);
    return offset < 0 ? nullptr : context->headBlock + context->fileTableOffset + uint64_t(offset);
}

int FindArchiveFileEntry(ArchiveContext* context, const char* path, ArchiveFileEntry* out)
{
    if (!context) return -1;
    return LookUpFile(context, path, out) < 0 ? -1 : 0;
}

// offset is the absolute position of the stored bytes in the archive. size is the unpacked size,
// which for a packed file differs from the length stored at offset.
int GetArchiveFileDataRange(ArchiveContext* context, const char* path, uint64_t* offset, uint64_t* size)
{
    ArchiveFileEntry e;
    if (FindArchiveFileEntry(context, path, &e) != 0) return -1;
    uint64_t pos, stored;
    if (CheckFileData(context, e, &pos, &stored) != 0) return -1;
    if (offset) *offset = pos;
    if (size) *size = e.size;
    return 0;
}

// ---- files -----------------------------------------------------------------------------------------------

int OpenFileInArchive(ArchivedFileState* state, ArchiveContext* context, const char* name, int async)
{
    ArchiveFileEntry entry{};
    const bool found = name && context && context->open && FindArchiveFileEntry(context, name, &entry) == 0;
    // With no name, the context is dropped, so the open fails as "not open". With a name that is
    // not found, found is null and the open fails as "no file of that name".
    return OpenArchiveEntry(state, name ? context : nullptr, found ? &entry : nullptr, async);
}

int OpenArchiveEntry(ArchivedFileState* state, ArchiveContext* context, const ArchiveFileEntry* found, int async)
{
    gArchiveFileProblem = "the archive is not open";
    if (!state) return -1;
    *state = ArchivedFileState{};
    if (!context || !context->open) return -1;
    // Only streamed archives have a stream. Memory modes read straight from the image.
    if (context->stream) {
        // every open file reads through its own handle, so open files never move each other's position
        state->stream = KitPlainFileOpen(context->path, 0, 1, 0);
        gArchiveFileProblem = "the archive file cannot be opened again";
        if (!state->stream) return -1;
    }
    state->context = context;
    ArchiveFileEntry& e = state->entry;
    uint64_t pos, stored;
    if (!found) {
        gArchiveFileProblem = "the archive holds no file of that name";
        CloseFileInArchive(state);
        return -1;
    }
    e = *found;
    if (CheckFileData(context, e, &pos, &stored) != 0) {
        gArchiveFileProblem = "its entry in the archive points outside the archive (damaged archive)";
        CloseFileInArchive(state);
        return -1;
    }
    if (IsStored(context, e)) {
        // No position matches UINT64_MAX, so the first read of a stored file always seeks.
        state->streamPos = UINT64_MAX;
        state->open = 1;
        return 0;
    }

    // Packed: the codes must fit the entry's sizes, and the unpacked size what they can produce at most.
    const uint64_t maxExpansion = (stored >= uint64_t(ArchiveLzHeaderSize))
                                      ? (stored - ArchiveLzHeaderSize) / 3 * ArchiveLzMaxMatch + ArchiveLzMaxMatch
                                      : 0;
    if (stored < uint64_t(ArchiveLzHeaderSize) || stored > 0xFFFFFFFFull || e.size > ArchiveMaxUnpackedSize ||
        e.size > maxExpansion) {
        gArchiveFileProblem = "its packed sizes in the archive are impossible (damaged archive)";
        CloseFileInArchive(state);
        return -1;
    }
    state->packed = 1;
    // Both are written whole before anything reads them (a short read or unpack fails the open).
    state->packedBuffer = TakeBlock(stored, &state->packedCapacity);
    // Asks for at least one byte, so a zero-size file still gets a buffer and the null check below
    // does not fail it.
    state->unpacked = TakeBlock(e.size ? e.size : 1, &state->unpackedCapacity);
    if (!state->packedBuffer || !state->unpacked ||
        ReadRaw(context, state->stream, pos, state->packedBuffer, stored) != stored) {
        gArchiveFileProblem = "its packed data cannot be read from the archive";
        CloseFileInArchive(state);
        return -1;
    }
    if (NeedsDescramble(context))
        DescrambleArchiveBytes(state->packedBuffer, stored, FileKeyPosition(context, e, pos, 0), context->key);
    // The LZ header's first two 32-bit fields must repeat the entry's unpacked and packed sizes.
    // The decoder must then produce exactly e.size bytes.
    if (ArchiveGetU32(state->packedBuffer) != e.size || ArchiveGetU32(state->packedBuffer + 4) != stored ||
        DecodeArchiveLz(state->packedBuffer, stored, state->unpacked, e.size) != int64_t(e.size)) {
        gArchiveFileProblem = "its packed data does not unpack (damaged archive)";
        CloseFileInArchive(state);
        return -1;
    }
    // The packed bytes are no longer needed once unpacked. The unpacked block is kept until close,
    // where it is given back.
    GiveBackBlock(state->packedBuffer, state->packedCapacity);
    state->packedBuffer = nullptr;
    // The packed file is whole in memory; its own stream is no longer needed.
    if (state->stream) {
        KitPlainFileClose(state->stream);
        state->stream = nullptr;
    }
    (void)async; // the kit loads synchronously: the read above has completed
    state->open = 1;
    gArchiveFileProblem = "";
    return 0;
}

const char* LastArchiveFileProblem()
{
    return gArchiveFileProblem;
}

int LastArchiveOpenProblem()
{
    return gArchiveOpenProblem;
}

// Returns 1 when the raw header has an archive's structure even though no key descrambled it. This
// works without knowing the key, because two bytes scrambled with the same key byte XOR to the XOR
// of their plain values.
int ArchiveHeaderShowsThroughKey(const uint8_t* raw, uint64_t size, uint64_t fileSize)
{
    // The key repeats every 12 bytes, so two header fields 12 or 24 bytes apart were scrambled with the same
    // key bytes: their XOR is the XOR of the plain values, whatever the key.
    if (size >= uint64_t(ArchiveHeaderSizeV4)) {
        // versions 4 and 5: "DX" and the version (bytes 0-3) against the code page (bytes 24-27)
        uint8_t x[4];
        for (int i = 0; i < 4; ++i) x[i] = uint8_t(raw[i] ^ raw[24 + i]);
        // The code page's high two bytes are assumed 0, so x[2] and x[3] should then be the
        // version and its high byte.
        const uint32_t codePage = uint32_t(x[0] ^ 'D') | uint32_t(x[1] ^ 'X') << 8;
        const bool knownCodePage = codePage == 0 || codePage == 932 || codePage == 936 || codePage == 949 ||
                                   codePage == 950 || codePage == 1252 || codePage == 65001;
        if ((x[2] == 4 || x[2] == 5) && x[3] == 0 && knownCodePage) {
            // the key's first four bytes follow, and with them the head offset (bytes 12-15): inside the file
            uint8_t key[4] = {uint8_t(raw[0] ^ 'D'), uint8_t(raw[1] ^ 'X'), uint8_t(raw[2] ^ x[2]), raw[3]};
            uint32_t headOffset = 0;
            for (int i = 0; i < 4; ++i) headOffset |= uint32_t(raw[12 + i] ^ key[i]) << (8 * i);
            // The head offset field shares key bytes 0 to 3 with the magic. It must point past the
            // header and inside the file.
            if (headOffset >= uint32_t(ArchiveHeaderSizeV4) && headOffset < fileSize) return 1;
        }
    }
    if (size >= uint64_t(ArchiveHeaderSize64)) {
        // version 6: "DX", 6 (bytes 0-3) against the high half of the directory-table offset (bytes 36-39), 0
        if ((raw[0] ^ raw[36]) == 'D' && (raw[1] ^ raw[37]) == 'X' && (raw[2] ^ raw[38]) == 6 && raw[3] == raw[39])
            return 1;
    }
    return 0;
}

uint64_t ReadFileInArchive(ArchivedFileState* state, void* buffer, uint64_t n)
{
    // Once eof is set, reads give 0 until a seek clears it.
    if (!state || !state->open || !buffer || state->eof) return 0;
    const ArchiveFileEntry& e = state->entry;
    if (state->position >= e.size) {
        state->eof = 1;
        return 0;
    }
    // Reads stop at the end of the file. With size 10, position 8 and n 5, two bytes are read, and
    // the next call sets eof and returns 0.
    if (n > e.size - state->position) n = e.size - state->position;
    if (state->packed) {
        std::memcpy(buffer, state->unpacked + state->position, size_t(n));
    } else {
        const ArchiveContext* context = state->context;
        const uint64_t dataPos = context->dataStart + e.dataOffset; // checked at open
        const uint64_t at = dataPos + state->position;
        uint64_t got;
        if (context->memoryImage) {
            got = ReadRaw(context, nullptr, at, buffer, n);
        } else {
            // Sequential reads skip the seek, because streamPos follows the file's own handle
            // after each read.
            if (state->streamPos != at) {
                // A failed seek returns 0 without setting eof, so the caller may try again.
                if (KitPlainFileSeek(state->stream, int64_t(at), SEEK_SET) != 0) return 0;
                state->streamPos = at;
            }
            got = uint64_t(KitPlainFileRead(buffer, 1, size_t(n), state->stream));
            state->streamPos += got;
        }
        if (NeedsDescramble(context))
            DescrambleArchiveBytes(buffer, got, FileKeyPosition(context, e, dataPos, state->position), context->key);
        // a short physical read (the archive changed under us) reports what was read, never stale bytes
        if (got == 0) {
            state->eof = 1;
            return 0;
        }
        // A short read moves the position only by the bytes actually read.
        n = got;
    }
    state->position += n;
    state->eof = 0;
    return n;
}

// Targets are clamped to [0, size] rather than refused, and eof is cleared on every seek. An
// addition that overflows clamps to 0 for a negative offset and to size otherwise.
int SeekFileInArchive(ArchivedFileState* state, int64_t offset, int whence)
{
    if (!state || !state->open) return -1;
    const int64_t size = int64_t(state->entry.size); // at most the archive's length, checked at open
    int64_t base;
    switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = int64_t(state->position); break;
    case SEEK_END: base = size; break;
    default: return -1;
    }
    int64_t target;
    if (__builtin_add_overflow(base, offset, &target)) target = offset < 0 ? 0 : size;
    if (target < 0) target = 0;
    if (target > size) target = size;
    state->position = uint64_t(target);
    state->eof = 0;
    return 0;
}

int64_t TellFileInArchive(ArchivedFileState* state)
{
    return (state && state->open) ? int64_t(state->position) : -1;
}

// Returns -1 once a read has hit the end of the file, and 0 otherwise. A state that is not open
// also gives -1.
int EofFileInArchive(ArchivedFileState* state)
{
    if (!state || !state->open) return -1;
    return state->eof ? -1 : 0;
}

int CloseFileInArchive(ArchivedFileState* state)
{
    if (!state) return 0;
    // Both blocks go back to the spares. After a successful open only the unpacked block is still
    // held, and after a failed one either may be.
    GiveBackBlock(state->unpacked, state->unpackedCapacity);
    GiveBackBlock(state->packedBuffer, state->packedCapacity);
    if (state->stream) KitPlainFileClose(state->stream);
    *state = ArchivedFileState{};
    return 0;
}

// ---- memory modes ----------------------------------------------------------------------------------------

int OpenArchiveFromMemory(ArchiveContext* context, void* image, uint64_t size, int copy, int descrambleInPlace,
                          const char* keyString)
{
    if (!context || context->open || !image || size == 0) return -1;
    ClearArchiveContext(context);
    // A copy is owned and freed at close. Without a copy the caller's memory is borrowed and must
    // outlive the context.
    if (copy) {
        if (size > ArchiveMaxUnpackedSize) return -1;
        context->memoryImage = static_cast<uint8_t*>(KitAlloc(size_t(size)));
        if (!context->memoryImage) return -1;
        std::memcpy(context->memoryImage, image, size_t(size));
        context->memoryOwned = 1;
    } else {
        context->memoryImage = static_cast<uint8_t*>(image);
    }
    context->memorySize = size;
    // fileSize equals the image size, so every offset check in ReadHeader and CheckFileData is
    // against the image.
    context->fileSize = size;
    context->memoryMode = 1;
    ExpandArchiveKey(keyString, context->key);
    if (ReadHeader(context) != 0) {
        CloseAndClearArchive(context);
        return -1;
    }

    if (!descrambleInPlace) {
        context->headBlock = static_cast<uint8_t*>(KitAlloc(size_t(context->headSize)));
        if (!context->headBlock) {
            CloseAndClearArchive(context);
            return -1;
        }
        context->headBlockOwned = 1;
        // ReadHeader already checked that the head block lies inside the image.
        std::memcpy(context->headBlock, context->memoryImage + context->headOffset, size_t(context->headSize));
        DescrambleArchiveBytes(context->headBlock, context->headSize, HeadKeyPosition(context), context->key);
    } else {
        context->memoryInPlace = 1;
        // The head block is read straight from the image, so it must be descrambled before any
        // table is read.
        context->headBlock = context->memoryImage + context->headOffset;
        if (context->version < 5) {
            // every byte's key position is its offset
            context->inPlaceRegions.push_back({0, size, 0});
            ApplyRegions(context);
        } else {
            // The header and head block are descrambled first, because DescrambleMemoryArchive
            // then walks the now-plain tables to find each file's data and its own key position.
            context->inPlaceRegions.push_back({0, uint64_t(HeaderSize(context->version)), 0});
            context->inPlaceRegions.push_back({context->headOffset, context->headSize, 0});
            ApplyRegions(context);
            int r = context->is32Bit ? DescrambleMemoryArchive32(context) : DescrambleMemoryArchive64(context);
            if (r != 0) {
                CloseAndClearArchive(context); // scrambles header and head block back
                return -1;
            }
        }
    }
    return FinishArchiveOpen(context);
}

int OpenArchiveLoadedWhole(ArchiveContext* context, const char* path, const char* keyString,
                           int descrambleInPlace, int async)
{
    if (!context || context->open || !path) return -1;
    void* stream = KitPlainFileOpen(path, 0, 1, 0);
    if (!stream) return -1;
    // The whole archive is read in a single call, and an empty or oversized file is refused
    // without allocating.
    int64_t size = PlainStreamSize(stream);
    uint8_t* image = nullptr;
    if (size > 0 && uint64_t(size) <= ArchiveMaxUnpackedSize) image = static_cast<uint8_t*>(KitAlloc(size_t(size)));
    bool ok = image && KitPlainFileRead(image, 1, size_t(size), stream) == size_t(size);
    KitPlainFileClose(stream);
    (void)async; // read synchronously; FinishAsyncArchiveLoad has nothing left to do
    // The image is passed without copy, so the context borrows it. It is freed here on failure,
    // because the failed open did not take ownership.
    if (!ok || OpenArchiveFromMemory(context, image, uint64_t(size), 0, descrambleInPlace, keyString) != 0) {
        KitFree(image);
        return -1;
    }
    // Ownership is taken only after the open succeeds, so close frees the image without scrambling
    // it back.
    context->memoryOwned = 1;
    size_t pathLength = std::strlen(path);
    // A path that does not fit is not copied: this context never reopens the archive by path.
    if (pathLength < sizeof context->path) std::memcpy(context->path, path, pathLength + 1);
    return 0;
}

int DescrambleMemoryArchive32(ArchiveContext* context)
{
    if (!context || !context->is32Bit || !context->memoryImage) return -1;
    return DescrambleMemoryArchive(context);
}

int DescrambleMemoryArchive64(ArchiveContext* context)
{
    if (!context || context->is32Bit || !context->memoryImage) return -1;
    return DescrambleMemoryArchive(context);
}

const void* GetArchiveMemoryImage(const ArchiveContext* context, uint64_t* size)
{
    // In the in-place mode the returned image holds plain bytes, and a borrowed one only until
    // close scrambles it back.
    if (!context || !context->memoryImage) return nullptr;
    if (size) *size = context->memorySize;
    return context->memoryImage;
}

// Loads complete during the open, so this only reports whether the context is open.
int FinishAsyncArchiveLoad(ArchiveContext* context)
{
    return (context && context->open) ? 0 : -1;
}

// Reads complete during the open, so this only reports whether the file is open.
int FinishAsyncArchiveRead(ArchivedFileState* state)
{
    return (state && state->open) ? 0 : -1;
}
