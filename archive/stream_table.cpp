// The stream table every file read goes through, the archive settings, memory streams and asset files.
#include "archive/archive_internal.h"

#include <cstring>

namespace {

constexpr StreamOpsTable kArchiveAwareStreamOps = {
    ArchiveAwareOpen, ArchiveAwareClose,           ArchiveAwareTell,           ArchiveAwareSeek,
    ArchiveAwareRead, ArchiveAwareEof,             ArchiveAwareIsIdle,         ArchiveAwareSetCurrentDir,
    ArchiveAwareGetCurrentDir, ArchiveAwareFindFirst, ArchiveAwareFindNext,    ArchiveAwareFindClose,
};

// Picks the table the switch stands for: a nonzero lookupOff gives the kit's plain stream
// operations and zero gives the archive-aware set, so callers can compare gStreamOps against
// whichever built-in set the current switch selects.
const StreamOpsTable& BuiltinStreamOps(int lookupOff)
{
    return lookupOff ? *KitGetPlainStreamOps() : kArchiveAwareStreamOps;
}

bool SameOps(const StreamOpsTable& a, const StreamOpsTable& b)
{
    // Two tables count as the same only when all twelve function pointers match, so a caller's
    // table that copies most entries but replaces one is treated as a foreign table.
    return a.open == b.open && a.close == b.close && a.tell == b.tell && a.seek == b.seek && a.read == b.read &&
           a.eof == b.eof && a.isIdle == b.isIdle && a.setCurrentDir == b.setCurrentDir &&
           a.getCurrentDir == b.getCurrentDir && a.findFirst == b.findFirst && a.findNext == b.findNext &&
           a.findClose == b.findClose;
}

// Only the built-in archive-aware set is known to serve what its stamps describe.
int StampThroughStreamOps(const char* path, KitFileStamp* out)
{
    // A caller's table, or the plain set chosen while lookup is off, yields -1, so the loaders get
    // no stamp instead of one describing files the table may not serve.
    if (!SameOps(gStreamOps, kArchiveAwareStreamOps)) return -1;
    return ArchiveAwareStamp(path, out);
}

// The kit's loaders read through gStreamOps; tell the kit again whenever it may have changed.
void PublishStreamOps()
{
    KitSetLoaderStreamOps(&gStreamOps);
    KitSetLoaderStampHook(StampThroughStreamOps);
}

// An asset file handle's record. The operations it was opened with stay with it, so a table changed
// while the file is open never closes a stream with another table's close.
struct AssetFileRecord {
    int32_t mode; // 0 stream, 1 memory buffer
    void* stream;
    void* buffer;
    size_t (*read)(void* buffer, size_t elementSize, size_t count, void* stream);
    int (*close)(void* stream);
};

void ReleaseAssetFileStream(void* recordBytes)
{
    // The kit passes the handle's record bytes here. Mode 0 closes with the close captured at open
    // time, and mode 1 frees the buffer. Both pointers are cleared afterwards, so a repeated
    // release finds no stream to close.
    auto* record = static_cast<AssetFileRecord*>(recordBytes);
    if (!record) return;
    if (record->mode == 0) {
        if (record->stream && record->close) record->close(record->stream);
    } else {
        KitFree(record->buffer);
    }
    record->stream = nullptr;
    record->buffer = nullptr;
}

int gAssetFileLayerReady;

AssetFileRecord* AssetRecordOf(AssetFileHandle handle)
{
    return static_cast<AssetFileRecord*>(KitGetHandleRecord(handle, AssetFileHandleType));
}

int OpenAssetFileStream(AssetFileHandle handle, const char* path, int asyncRead)
{
    AssetFileRecord* record = AssetRecordOf(handle);
    // A record that already holds a buffer is refused, as is a table with no open. The read and
    // close entries are captured before the open, so the stream stays tied to the table that
    // created it.
    if (!record || record->buffer || !gStreamOps.open) return -1;
    record->mode = 0;
    record->read = gStreamOps.read;
    record->close = gStreamOps.close;
    record->stream = gStreamOps.open(path, 0, 1, asyncRead);
    return record->stream ? 0 : -1;
}

AssetFileHandle OpenAssetFileWithMode(const char* path, int asyncRead, int asyncMode)
{
    // The layer initialises itself on first use. Its -1 on a second init is ignored here because
    // the ready flag is checked first.
    if (!gAssetFileLayerReady) InitAssetFileLayer();
    if (!path) return 0;
    AssetFileHandle handle = KitCreateHandle(AssetFileHandleType);
    // Failing to create a handle returns -1, while a null path or a failed open returns 0, so
    // callers must treat both values as failure.
    if (handle <= 0) return -1;
    // The kit loads synchronously, so the queued form runs at once as well.
    (void)asyncMode;
    if (OpenAssetFileStream(handle, path, asyncRead) != 0) {
        KitFreeHandleSlot(handle);
        return 0;
    }
    return handle;
}

int64_t ReadAssetFileNow(AssetFileRecord* record, void* buffer, int64_t size)
{
    if (!record->read || !record->stream) return -1;
    // With an element size of 1, the element count returned by read equals the byte count. A
    // negative size never reaches here because ReadAssetFileWithMode rejects it.
    return int64_t(record->read(buffer, 1, size_t(size), record->stream));
}

int64_t ReadAssetFileWithMode(void* buffer, int64_t size, AssetFileHandle handle, int asyncMode)
{
    AssetFileRecord* record = AssetRecordOf(handle);
    // Only stream-mode records can be read. A buffer-mode record gives -1, as do a null buffer and
    // a negative size.
    if (!record || record->mode != 0 || !buffer || size < 0) return -1;
    (void)asyncMode; // no asynchronous queue: the read completes here
    return ReadAssetFileNow(record, buffer, size);
}

} // namespace

StreamOpsTable gStreamOps = kArchiveAwareStreamOps;
int gArchiveLookupOff;
// These entries route through the Stream* wrappers, so a reader built on them follows whatever
// table gStreamOps holds at the time of each call, not the table in place when the reader was set
// up.
StreamReaderOps gFileStreamReaderOps = {StreamTell, StreamSeek, StreamRead, StreamEof, StreamIsIdle, StreamClose};
StreamReaderOps gMemoryStreamReaderOps = {MemoryStreamTell, MemoryStreamSeek,   MemoryStreamRead,
                                          MemoryStreamEof,  MemoryStreamIsIdle, FreeMemoryStream};

// ---- settings --------------------------------------------------------------------------------------------

int EnableArchiveLookup(int flag)
{
    // When the switch actually changes, a gStreamOps that equals the old built-in set is replaced
    // by the new one. For example, with lookup on and the archive-aware set installed, passing 0
    // sets off to 1 and installs the plain kit set.
    const int off = flag ? 0 : 1;
    if (off != gArchiveLookupOff) {
        // only a built-in table follows the switch; a caller's table stays
        if (SameOps(gStreamOps, BuiltinStreamOps(gArchiveLookupOff))) gStreamOps = BuiltinStreamOps(off);
        gArchiveLookupOff = off;
    }
    PublishStreamOps();
    return 0;
}

int SetArchiveExtension(const char* extension)
{
    // The table is republished before the extension is stored, so the loaders hold the current
    // table and stamp hook even when the store fails.
    PublishStreamOps();
    return StoreArchiveExtension(extension);
}

int SetArchiveKeyString(const char* keyString)
{
    PublishStreamOps();
    // "" has nothing to repeat into a key: it means no key string
    return StoreArchiveKeyString(keyString && keyString[0] ? keyString : nullptr);
}

// ---- the table -------------------------------------------------------------------------------------------

int InstallStreamOps(const StreamOpsTable* table)
{
    // Passing null restores the built-in set for the current switch instead of clearing the table.
    // A non-null table is copied, so the caller's struct can go away afterwards.
    gStreamOps = table ? *table : BuiltinStreamOps(gArchiveLookupOff);
    PublishStreamOps();
    return 0;
}

int IsBuiltinStreamOps()
{
    // The check is made against the set chosen by the current switch. For example, the
    // archive-aware set left installed while lookup is off reports 0.
    return SameOps(gStreamOps, BuiltinStreamOps(gArchiveLookupOff)) ? 1 : 0;
}

const StreamOpsTable* GetStreamOps()
{
    return &gStreamOps;
}

const StreamOpsTable* GetArchiveAwareStreamOps()
{
    // The constant set is returned whatever the switch and gStreamOps hold, so callers can wrap it
    // or reinstall it.
    return &kArchiveAwareStreamOps;
}

void* StreamOpen(const char* path, int plainArg, int third, int async)
{
    // Each wrapper below dispatches through the table current at the call. A missing entry yields
    // null, 0 or -1 instead of a crash.
    return gStreamOps.open ? gStreamOps.open(path, plainArg, third, async) : nullptr;
}

int StreamClose(void* stream)
{
    return gStreamOps.close ? gStreamOps.close(stream) : -1;
}

int64_t StreamTell(void* stream)
{
    return gStreamOps.tell ? gStreamOps.tell(stream) : -1;
}

int StreamSeek(void* stream, int64_t offset, int whence)
{
    return gStreamOps.seek ? gStreamOps.seek(stream, offset, whence) : -1;
}

size_t StreamRead(void* buffer, size_t elementSize, size_t count, void* stream)
{
    return gStreamOps.read ? gStreamOps.read(buffer, elementSize, count, stream) : 0;
}

int StreamEof(void* stream)
{
    return gStreamOps.eof ? gStreamOps.eof(stream) : -1;
}

int StreamIsIdle(void* stream)
{
    return gStreamOps.isIdle ? gStreamOps.isIdle(stream) : -1;
}

int StreamSetCurrentDir(const char* path)
{
    return gStreamOps.setCurrentDir ? gStreamOps.setCurrentDir(path) : -1;
}

int StreamGetCurrentDir(char* buffer)
{
    return gStreamOps.getCurrentDir ? gStreamOps.getCurrentDir(buffer) : -1;
}

intptr_t StreamFindFirst(const char* pattern, KitFindData* out)
{
    return gStreamOps.findFirst ? gStreamOps.findFirst(pattern, out) : -1;
}

int StreamFindNext(intptr_t find, KitFindData* out)
{
    return gStreamOps.findNext ? gStreamOps.findNext(find, out) : -1;
}

int StreamFindClose(intptr_t find)
{
    return gStreamOps.findClose ? gStreamOps.findClose(find) : -1;
}

const StreamReaderOps* GetFileStreamReaderOps()
{
    return &gFileStreamReaderOps;
}

const StreamReaderOps* GetMemoryStreamReaderOps()
{
    return &gMemoryStreamReaderOps;
}

// ---- memory streams --------------------------------------------------------------------------------------

MemoryStream* CreateMemoryStream(const void* buffer, int32_t size)
{
    // A null buffer is allowed only with size 0. The stream keeps the caller's pointer without
    // copying the bytes, so that memory must stay valid until FreeMemoryStream.
    if (size < 0 || (!buffer && size > 0)) return nullptr;
    auto* s = static_cast<MemoryStream*>(KitAlloc(sizeof(MemoryStream)));
    if (!s) return nullptr;
    std::memset(s, 0, sizeof *s);
    s->buffer = static_cast<const uint8_t*>(buffer);
    s->size = size;
    return s;
}

int FreeMemoryStream(void* stream)
{
    KitFree(stream);
    return 0;
}

int64_t MemoryStreamTell(void* stream)
{
    auto* s = static_cast<MemoryStream*>(stream);
    return s ? s->position : -1;
}

int MemoryStreamSeek(void* stream, int64_t offset, int whence)
{
    auto* s = static_cast<MemoryStream*>(stream);
    if (!s) return -1;
    int64_t base;
    switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = s->position; break;
    case SEEK_END: base = s->size; break;
    default: base = 0; offset = 0; break;
    }
    int64_t target;
    // On overflow the target is pinned to the nearer end. Otherwise it is clamped to [0, size].
    // For example, with size 100 and SEEK_END, an offset of -10 gives 90 and +5 gives 100. An
    // unknown whence moves to 0.
    if (__builtin_add_overflow(base, offset, &target)) target = offset < 0 ? 0 : s->size;
    if (target < 0) target = 0;
    if (target > s->size) target = s->size;
    s->position = int32_t(target);
    // Any seek clears eof, even one that lands on the end, so eof is set again only by a read
    // there.
    s->eof = 0;
    return 0;
}

size_t MemoryStreamRead(void* buffer, size_t elementSize, size_t count, void* stream)
{
    auto* s = static_cast<MemoryStream*>(stream);
    if (!s || !buffer || elementSize == 0) return 0;
    if (s->position >= s->size) {
        s->eof = 1;
        return 0;
    }
    const size_t remaining = size_t(s->size - s->position);
    size_t bytes = 0;
    size_t result = count;
    // With remaining 10, elementSize 4 and count 3, the result is 2 elements and 8 bytes, leaving
    // 2 bytes for the next call. With remaining 2, bytes is 2 and the result is reported as 1.
    if (count > remaining / elementSize) {
        result = remaining / elementSize;
        // a last piece shorter than one element is still counted as one
        bytes = result ? result * elementSize : remaining;
        if (result == 0) result = 1;
    } else {
        bytes = elementSize * count;
    }
    std::memcpy(buffer, s->buffer + s->position, bytes);
    s->position += int32_t(bytes);
    s->eof = 0;
    return result;
}

int MemoryStreamEof(void* stream)
{
    auto* s = static_cast<MemoryStream*>(stream);
    return s ? s->eof : -1;
}

int MemoryStreamIsIdle(void*)
{
    // The bytes are already in memory, so a memory stream is always idle.
    return 1;
}

// ---- asset files -----------------------------------------------------------------------------------------

int InitAssetFileLayer()
{
    // A second init returns -1 without touching anything. Records are sized to AssetFileRecord,
    // and ReleaseAssetFileStream is registered as this handle type's release routine.
    if (gAssetFileLayerReady) return -1;
    // "ファイル"
    if (KitInitHandleType(AssetFileHandleType, int(sizeof(AssetFileRecord)), AssetFileMaxHandles, nullptr,
                          ReleaseAssetFileStream, "\x83\x74\x83\x40\x83\x43\x83\x8b") != 0)
        return -1;
    // Both reader tables are reset to their defaults here, which replaces any entries a caller
    // changed before the layer was ready.
    gFileStreamReaderOps = {StreamTell, StreamSeek, StreamRead, StreamEof, StreamIsIdle, StreamClose};
    gMemoryStreamReaderOps = {MemoryStreamTell,   MemoryStreamSeek,   MemoryStreamRead,
                              MemoryStreamEof,    MemoryStreamIsIdle, FreeMemoryStream};
    gAssetFileLayerReady = 1;
    PublishStreamOps();
    return 0;
}

AssetFileHandle OpenAssetFile(const char* path, int asyncRead)
{
    return OpenAssetFileWithMode(path, asyncRead, KitIsAsyncLoadMode());
}

int64_t ReadAssetFile(void* buffer, int64_t size, AssetFileHandle handle)
{
    return ReadAssetFileWithMode(buffer, size, handle, KitIsAsyncLoadMode());
}

int CloseAssetFile(AssetFileHandle handle)
{
    // The handle is checked to be an asset file handle first, so a handle of another type is never
    // freed through this call.
    if (!AssetRecordOf(handle)) return -1;
    return KitFreeHandleSlot(handle);
}

int64_t GetAssetFileSize(const char* path)
{
    if (!path || !gStreamOps.open) return -1;
    // The table is copied once, so open, seek, tell and close all come from one table even if
    // gStreamOps is replaced meanwhile. The size is the tell after seeking to the end, or -1 if
    // the seek fails.
    const StreamOpsTable ops = gStreamOps;
    void* s = ops.open(path, 0, 1, 0);
    if (!s) return -1;
    int64_t size = -1;
    if (ops.seek(s, 0, SEEK_END) == 0) size = ops.tell(s);
    ops.close(s);
    return size;
}
