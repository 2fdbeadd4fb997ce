// The data archive reader as the game and the kit see it: the archive settings made at start-up, the
// stream table every file read goes through, memory streams, and whole asset files read by path.
//
// Paths are Shift-JIS with '\' (or '/') separators, relative to the working directory: "RES\gra\a.png" is
// read from the archive "RES.vud" when it exists (name "gra\a.png" inside it), else from the plain file.
#pragma once

#include "kit/kit.h"

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------------------------------
// Settings (made once, right after the kit has started)
// ---------------------------------------------------------------------------------------------------------

// The key string our own stand-in data set is scrambled with. It is only a default: the game passes the
// key string of its settings to SetArchiveKeyString, and a player with other data sets it there. Only the
// first 12 characters count.
constexpr const char kDefaultArchiveKeyString[] = "VelquorineStandIn";
// The archive extension the game sets ("RES" + ".vud").
constexpr const char kGameArchiveExtension[] = "vud";

// 1: paths under an archive's folder are served from the archive; 0: plain files only. Swaps only a
// built-in stream table; a table a caller installed stays.
int EnableArchiveLookup(int flag);
// 1 to 63 characters; null, "" or longer clears it, which means "DXA".
int SetArchiveExtension(const char* extension);
// Null (or "") scrambles with no key string; archives written without one open under any key string.
int SetArchiveKeyString(const char* keyString);

// 1 when an archive that looks whole was refused because the key in use does not fit it (its path in
// archivePathOut); the game names the key as the cause instead of damaged data.
int GetArchiveKeyMismatch(char* archivePathOut, size_t outSize);
// Forgets the archive problems told so far (a new run).
void ResetArchiveProblems();

// Frees cached archives no open file uses. Init runs on the first open; End at shutdown (the game's
// archives otherwise stay open, head block in memory, for the whole run). -1 when already done / not done.
int InitArchiveLayer();
int EndArchiveLayer();

// ---------------------------------------------------------------------------------------------------------
// The stream table (StreamOpsTable is declared by the kit)
// ---------------------------------------------------------------------------------------------------------

// The current table: the archive-aware set from program start, the kit's plain set with lookup off. The
// kit's image, sound, font and model loaders read through it.
extern StreamOpsTable gStreamOps;
// 1 when the built-in table is the plain set.
extern int gArchiveLookupOff;

// Copies a caller's table into gStreamOps, or with null installs the built-in set of the lookup state.
int InstallStreamOps(const StreamOpsTable* table);
int IsBuiltinStreamOps();
const StreamOpsTable* GetStreamOps();
// The built-in archive-aware set.
const StreamOpsTable* GetArchiveAwareStreamOps();

// Each calls its slot of gStreamOps.
void* StreamOpen(const char* path, int plainArg, int third, int async);
int StreamClose(void* stream);
int64_t StreamTell(void* stream);
int StreamSeek(void* stream, int64_t offset, int whence);
size_t StreamRead(void* buffer, size_t elementSize, size_t count, void* stream);
int StreamEof(void* stream);
int StreamIsIdle(void* stream);
int StreamSetCurrentDir(const char* path);
int StreamGetCurrentDir(char* buffer); // 512 bytes
intptr_t StreamFindFirst(const char* pattern, KitFindData* out);
int StreamFindNext(intptr_t find, KitFindData* out);
int StreamFindClose(intptr_t find);

// Six operations over one kind of stream, so that one decoder reads files and memory buffers alike.
struct StreamReaderOps {
    int64_t (*tell)(void* stream);
    int (*seek)(void* stream, int64_t offset, int whence);
    size_t (*read)(void* buffer, size_t elementSize, size_t count, void* stream);
    int (*eof)(void* stream);
    int (*isIdle)(void* stream);
    int (*close)(void* stream);
};
extern StreamReaderOps gFileStreamReaderOps;   // the Stream* dispatchers
extern StreamReaderOps gMemoryStreamReaderOps; // the MemoryStream* operations
const StreamReaderOps* GetFileStreamReaderOps();
const StreamReaderOps* GetMemoryStreamReaderOps();

// ---------------------------------------------------------------------------------------------------------
// Memory streams
// ---------------------------------------------------------------------------------------------------------

struct MemoryStream {
    const uint8_t* buffer;
    int32_t size;
    int32_t position;
    int32_t eof;
};

// Null on a bad size or allocation failure. The buffer stays the caller's.
MemoryStream* CreateMemoryStream(const void* buffer, int32_t size);
int FreeMemoryStream(void* stream);
int64_t MemoryStreamTell(void* stream);
int MemoryStreamSeek(void* stream, int64_t offset, int whence);
// A last piece shorter than one element is copied and counted as one element.
size_t MemoryStreamRead(void* buffer, size_t elementSize, size_t count, void* stream);
int MemoryStreamEof(void* stream);
int MemoryStreamIsIdle(void* stream);

// ---------------------------------------------------------------------------------------------------------
// Asset files: whole files read by path through the stream table
// ---------------------------------------------------------------------------------------------------------

using AssetFileHandle = int;
constexpr int AssetFileHandleType = 17;
constexpr int AssetFileMaxHandles = 0x8000;

int InitAssetFileLayer(); // -1 when already done; OpenAssetFile runs it
// 0 when the file cannot be opened, -1 when no handle is free.
AssetFileHandle OpenAssetFile(const char* path, int asyncRead);
// Bytes read (fewer at the end of the file, then 0); -1 for a bad handle or size. Callers compare the
// count with the size they asked for.
int64_t ReadAssetFile(void* buffer, int64_t size, AssetFileHandle handle);
int CloseAssetFile(AssetFileHandle handle);
// The file's size (unpacked, for a packed archived file); -1 when it cannot be opened.
int64_t GetAssetFileSize(const char* path);
