// What the archive reader's own files share (and its tests look at): one open archive and its files, the
// archive cache, the open-file slots and the archive-aware stream operations.
#pragma once

#include "archive/archive.h"
#include "archive/archive_format.h"

#include <cstdint>
#include <vector>

// ---------------------------------------------------------------------------------------------------------
// One archive
// ---------------------------------------------------------------------------------------------------------

// A file-table entry of either layout, read field by field.
struct ArchiveFileEntry {
    uint64_t nameOffset;
    uint64_t attributes;
    uint64_t creationTime;   // FILETIME
    uint64_t lastAccessTime;
    uint64_t lastWriteTime;
    uint64_t dataOffset;     // files: from the data start; directories: their directory entry
    uint64_t size;           // unpacked bytes
    uint64_t packedSize;     // ArchiveStoredSize64 when stored
};

// A directory entry whose children lie inside the file table.
struct ArchiveDirEntry {
    uint64_t parent; // ArchiveNoEntry64 for the root
    uint64_t count;
    uint64_t first;  // offset of the first child in the file table
};

// A stretch of a memory image that was descrambled in place, to scramble again at close.
struct ArchiveScrambledRegion {
    uint64_t offset;
    uint64_t length;
    uint64_t keyPosition;
};

// Largest head block and largest unpacked file the reader allocates.
constexpr uint64_t ArchiveMaxHeadSize = 64ull << 20;
constexpr uint64_t ArchiveMaxUnpackedSize = 1ull << 30;
constexpr int ArchivePathCapacity = 1024;

struct ArchiveContext {
    int open;
    int is32Bit;
    uint8_t header[ArchiveHeaderSize64];
    int version;       // 0 reads as 1
    uint64_t headSize;
    uint64_t dataStart;
    uint64_t headOffset;
    uint64_t fileTableOffset; // in the head block
    uint64_t dirTableOffset;  // in the head block
    uint64_t codePage;
    int charSet;
    int fileEntrySize;
    int dirEntrySize;
    uint64_t fileSize; // bytes of the archive file or memory image
    void* stream;      // streamed mode: the archive file
    // Memory modes.
    uint8_t* memoryImage;
    uint64_t memorySize;
    int memoryMode;
    int memoryOwned;         // the image is ours to free
    int memoryInPlace;       // the image was descrambled in place (and is scrambled again at close)
    std::vector<ArchiveScrambledRegion> inPlaceRegions;
    uint8_t* headBlock;      // descrambled; ours unless it lies in an in-place image
    int headBlockOwned;
    uint64_t currentDir;     // offset of the current directory's entry in the directory table
    char path[ArchivePathCapacity];
    uint8_t key[ArchiveKeyLength];
    int asyncPending;
    uint64_t openSerial; // streamed mode: counts every opening of an archive in the run, never 0
};

struct ArchivedFileState {
    int open;
    ArchiveContext* context;
    ArchiveFileEntry entry;
    int packed;
    uint8_t* unpacked;     // packed files: the whole file
    uint8_t* packedBuffer; // packed bytes while they are read
    uint64_t unpackedCapacity, packedCapacity; // bytes the two blocks hold (a reused block may be larger)
    void* stream;          // streamed mode: this file's own stream on the archive
    uint64_t streamPos;    // where that stream stands
    int eof;
    uint64_t position;
    int asyncPending;
};

// Reads at the stream's position and descrambles from key position keyPosition (-1: the stream's position).
// Returns the bytes actually read.
uint64_t ReadArchiveBytes(void* stream, void* buffer, uint64_t length, const uint8_t key[ArchiveKeyLength],
                          int64_t keyPosition);

int OpenArchiveStreamed(ArchiveContext* context, const char* path, const char* keyString);
// Why the last OpenArchiveStreamed on this thread failed.
enum ArchiveOpenProblem : int {
    ArchiveOpenFine = 0,
    ArchiveOpenMissing = 1,     // no such file (or it cannot be opened)
    ArchiveOpenDamaged = 2,     // not an archive, or a damaged one
    ArchiveOpenKeyMismatch = 3, // a whole archive that the key in use does not fit
};
int LastArchiveOpenProblem();
// 1 when the first bytes of a file (size of them read, fileSize of the whole file) show the structure of a
// version 4-6 archive header under any key.
int ArchiveHeaderShowsThroughKey(const uint8_t* raw, uint64_t size, uint64_t fileSize);
int CloseArchiveContext(ArchiveContext* context);
int ClearArchiveContext(ArchiveContext* context);
int CloseAndClearArchive(ArchiveContext* context);

int BuildArchiveNameKey(const char* component, ArchiveNameKey* key, const ArchiveContext* context,
                        int* byteLength);
int EnterArchiveSubdir(ArchiveContext* context, const ArchiveNameKey* key);
int ChangeArchiveDir(ArchiveContext* context, const char* path, int restore, ArchiveNameKey* keyOut);
// The entry's bytes in the head block, or null.
const uint8_t* FindArchiveFileEntry32(const char* path, ArchiveContext* context);
const uint8_t* FindArchiveFileEntry64(const char* path, ArchiveContext* context);
// Either layout: 0 with the entry, or -1.
int FindArchiveFileEntry(ArchiveContext* context, const char* path, ArchiveFileEntry* out);

// Table access with every offset checked against the head block: 0, or -1 when out of range.
int ReadArchiveFileEntry(const ArchiveContext* context, uint64_t tableOffset, ArchiveFileEntry* out);
int ReadArchiveDirEntry(const ArchiveContext* context, uint64_t dirOffset, ArchiveDirEntry* out);
// The entry's name (stored case or uppercased), NUL-terminated; -1 for a name outside the head block.
int GetArchiveEntryName(const ArchiveContext* context, const ArchiveFileEntry& entry, int upper, char* out,
                        size_t outSize);

// Unpacks src (header included) into dst of dstSize bytes; with dst null only the header's unpacked size.
// -1 for codes that do not fit the sizes, reach outside the output, or leave it short.
int64_t DecodeArchiveLz(const uint8_t* src, uint64_t srcSize, uint8_t* dst, uint64_t dstSize);

int OpenFileInArchive(ArchivedFileState* state, ArchiveContext* context, const char* name, int async);
// OpenFileInArchive after its lookup: found is the entry FindArchiveFileEntry gave for the name, or null for
// none. It reads only what the archive's open fixed (never the current directory), so threads sharing the
// context can open entries at once once each has looked its name up in turn.
int OpenArchiveEntry(ArchivedFileState* state, ArchiveContext* context, const ArchiveFileEntry* found, int async);
// Why the last OpenFileInArchive on this thread failed, in words ("" after a success).
const char* LastArchiveFileProblem();
uint64_t ReadFileInArchive(ArchivedFileState* state, void* buffer, uint64_t n);
int SeekFileInArchive(ArchivedFileState* state, int64_t offset, int whence);
int64_t TellFileInArchive(ArchivedFileState* state);
int EofFileInArchive(ArchivedFileState* state);
int CloseFileInArchive(ArchivedFileState* state);
int GetArchiveFileDataRange(ArchiveContext* context, const char* path, uint64_t* offset, uint64_t* size);

// Memory modes (the game reads its archives streamed).
int OpenArchiveFromMemory(ArchiveContext* context, void* image, uint64_t size, int copy, int descrambleInPlace,
                          const char* keyString);
int OpenArchiveLoadedWhole(ArchiveContext* context, const char* path, const char* keyString,
                           int descrambleInPlace, int async);
int DescrambleMemoryArchive32(ArchiveContext* context);
int DescrambleMemoryArchive64(ArchiveContext* context);
const void* GetArchiveMemoryImage(const ArchiveContext* context, uint64_t* size);
int FinishAsyncArchiveLoad(ArchiveContext* context);
int FinishAsyncArchiveRead(ArchivedFileState* state);

// ---------------------------------------------------------------------------------------------------------
// Path mapping, archive cache and open-file slots
// ---------------------------------------------------------------------------------------------------------

constexpr int ArchiveCacheCapacity = 4096;
constexpr int OpenFileSlotCapacity = 0x8000;
constexpr uint32_t ArchiveHandleTag = 0xF0000000u;
constexpr int ArchiveFindCapacity = 256;

struct ArchiveCacheEntry {
    int refCount;
    ArchiveContext context;
    char path[ArchivePathCapacity];      // as opened, relative to directory
    char directory[ArchivePathCapacity]; // the working directory it was opened in
};

struct OpenFileSlot {
    int archived;
    void* plainStream;
    int archiveIndex;
    ArchivedFileState state;
};

struct LastArchivePath {
    char upperPath[ArchivePathCapacity]; // uppercased, for matching
    char path[ArchivePathCapacity];      // as opened
    char directory[ArchivePathCapacity];
    int prefixLength; // the path without "." and the extension; 0 = none known
    int archiveIndex;
};

extern char gArchiveExtension[64];
extern int gArchiveExtensionLength;
extern int gArchiveKeySet;
extern char gArchiveKeyString[13];
extern ArchiveCacheEntry* gArchiveCache[ArchiveCacheCapacity];
extern int gArchiveCacheCount;
extern OpenFileSlot* gOpenFileSlots[OpenFileSlotCapacity];
extern int gOpenFileSlotCount;
extern LastArchivePath gLastArchivePath;

int StoreArchiveExtension(const char* extension);
int StoreArchiveKeyString(const char* keyString);

// The path relative to the working directory, '\' separators, "." and ".." resolved: upperOut uppercased,
// caseOut as given. -1 for an absolute path, a climb above the working directory or one that does not fit.
int BuildFullUpperPath(char* upperOut, char* caseOut, size_t outSize, const char* path);
// 0 with the cache index (reference taken), or -1 when no directory of the path has an archive.
int MapPathToArchive(const char* path, int* archiveIndex, char* archivePathOut, size_t archivePathSize,
                     char* nameInsideOut, size_t nameInsideSize);
int FindOrOpenCachedArchive(int hint, const char* path, const char* directory);
void FreeUnusedArchives();
void ReleaseCachedArchive(int index);

int SplitDirAndFileName(const char* path, char* fileOut, char* dirOut, size_t outSize, int charSet);
// 0 when the name matches; '?' one byte, '*' up to the pattern's next character (no backtracking).
int MatchWildcard(const char* name, const char* pattern, int charSet);

struct ArchiveFindState {
    ArchiveContext* context;
    uint64_t dir;
    uint64_t next; // 0 ".", 1 "..", then the entries
    char pattern[ArchivePathCapacity];
};
ArchiveFindState* FindFirstInArchive(ArchiveContext* context, const char* pattern, KitFindData* out);
int FindNextInArchiveDir(ArchiveFindState* state, KitFindData* out);

void* ArchiveAwareOpen(const char* path, int plainArg, int third, int async);
int ArchiveAwareClose(void* handle);
int64_t ArchiveAwareTell(void* handle);
int ArchiveAwareSeek(void* handle, int64_t offset, int whence);
size_t ArchiveAwareRead(void* buffer, size_t elementSize, size_t count, void* handle);
int ArchiveAwareEof(void* handle);
int ArchiveAwareIsIdle(void* handle);
int ArchiveAwareSetCurrentDir(const char* path);
int ArchiveAwareGetCurrentDir(char* buffer);
intptr_t ArchiveAwareFindFirst(const char* pattern, KitFindData* out);
int ArchiveAwareFindNext(intptr_t find, KitFindData* out);
int ArchiveAwareFindClose(intptr_t find);
// The stamp of a file served from a streamed archive: the archive file's own stamp, the opening of it that
// serves the file and the file's entry. -1 for a path outside every archive or not in its archive.
int ArchiveAwareStamp(const char* path, KitFileStamp* out);
