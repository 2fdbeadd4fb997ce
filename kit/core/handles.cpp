// Handle numbering, KitDeleteHandle, and the handle types other layers register (asset files).
#include "kit/kit_internal.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace kit {

// Packs the kind into bits 27 and up, the generation into 11 bits (16–26, wrapping at 2048) and
// the slot into 16 bits. For example, kind 2, generation 5, slot 3 gives (2<<27)|(5<<16)|3 =
// 268763139.
int MakeHandle(HandleKind kind, int generation, int slot)
{
    return (int(kind) << 27) | ((generation & 0x7FF) << 16) | (slot & 0xFFFF);
}

// Undoes MakeHandle. It rejects zero and negative values, and any kind outside Image..User. It
// does not check the generation or slot against any table; the tables do that.
bool SplitHandle(int handle, HandleKind* kind, int* generation, int* slot)
{
    if (handle <= 0) return false;
    int k = (handle >> 27) & 0xF;
    if (k < int(HandleKind::Image) || k > int(HandleKind::User)) return false;
    *kind = HandleKind(k);
    *generation = (handle >> 16) & 0x7FF;
    *slot = handle & 0xFFFF;
    return true;
}

namespace {

// Records of a registered type: raw bytes of the caller's size, behind a generation-checked handle.
struct UserRecord {
    // Index into UserHandles::types; KitGetHandleRecord also compares it against the caller's
    // type.
    int type = 0;
    int asyncRefs = 0;
    std::vector<uint8_t> bytes;
};

struct UserType {
    bool registered = false;
    int recordSize = 0;
    int maxCount = 0;
    // Number of records of this type: creation stops at maxCount, and each free lowers it by one.
    int live = 0;
    void (*onCreate)(void*) = nullptr;
    void (*onDelete)(void*) = nullptr;
};

constexpr int kMaxUserTypes = 32;

struct UserHandles {
    std::mutex lock;
    UserType types[kMaxUserTypes];
    HandleTable<UserRecord> table{HandleKind::User};
};

UserHandles& Users()
{
    // A function-local static, built on first use; C++ makes that first construction thread-safe.
    static UserHandles users;
    return users;
}

} // namespace
} // namespace kit

// Splits the handle and sends it to the deleter for its kind, returning 0 on success and -1 for a
// malformed or stale handle. If the deleted image was the current draw target, drawing goes back
// to the back buffer, so later drawing does not aim at a removed image.
int KitDeleteHandle(KitHandle handle)
{
    kit::HandleKind kind;
    int generation, slot;
    if (!kit::SplitHandle(handle, &kind, &generation, &slot)) return -1;
    switch (kind) {
    case kit::HandleKind::Image:
        if (!kit::Images().Remove(handle)) return -1;
        if (kit::State().targetHandle == handle) KitSetDrawTarget(kKitBackBuffer);
        return 0;
    case kit::HandleKind::Sound:
        return kit::DeleteSoundHandle(handle) ? 0 : -1;
    case kit::HandleKind::Font:
        return kit::DeleteFontHandle(handle) ? 0 : -1;
    case kit::HandleKind::TextInput:
        return kit::DeleteTextInputHandle(handle) ? 0 : -1;
    case kit::HandleKind::Model:
        return kit::DeleteModelHandle(handle) ? 0 : -1;
    case kit::HandleKind::User:
        return KitFreeHandleSlot(handle);
    default:
        return -1;
    }
}

// Calling this again for the same type overwrites the size, the cap and the callbacks but keeps
// the live count. The unnamed last argument is ignored.
int KitInitHandleType(int type, int recordSize, int maxCount, void (*onCreate)(void*), void (*onDelete)(void*),
                      const char*)
{
    auto& u = kit::Users();
    if (type < 0 || type >= kit::kMaxUserTypes || recordSize <= 0 || maxCount <= 0) return -1;
    std::lock_guard<std::mutex> guard(u.lock);
    kit::UserType& t = u.types[type];
    t.registered = true;
    t.recordSize = recordSize;
    t.maxCount = maxCount;
    t.onCreate = onCreate;
    t.onDelete = onDelete;
    return 0;
}

int KitCreateHandle(int type)
{
    auto& u = kit::Users();
    if (type < 0 || type >= kit::kMaxUserTypes) return -1;
    std::lock_guard<std::mutex> guard(u.lock);
    kit::UserType& t = u.types[type];
    if (!t.registered || t.live >= t.maxCount) return -1;
    kit::UserRecord rec;
    rec.type = type;
    rec.bytes.assign(size_t(t.recordSize), 0);
    int h = u.table.Add(std::move(rec));
    if (h < 0) return -1;
    ++t.live;
    // onCreate gets the zero-filled record while the non-recursive mutex is still held, so it must
    // not call back into these handle functions.
    if (t.onCreate) t.onCreate(u.table.Get(h)->bytes.data());
    return h;
}

void* KitGetHandleRecord(int handle, int type)
{
    auto& u = kit::Users();
    std::lock_guard<std::mutex> guard(u.lock);
    kit::UserRecord* rec = u.table.Get(handle);
    if (!rec || rec->type != type) return nullptr;
    return rec->bytes.data();
}

int KitAddHandleAsyncRef(int handle, int delta)
{
    auto& u = kit::Users();
    std::lock_guard<std::mutex> guard(u.lock);
    kit::UserRecord* rec = u.table.Get(handle);
    if (!rec) return -1;
    // The delta may be negative; the new count is returned.
    rec->asyncRefs += delta;
    return rec->asyncRefs;
}

int KitFreeHandleSlot(int handle)
{
    auto& u = kit::Users();
    void (*onDelete)(void*) = nullptr;
    std::vector<uint8_t> bytes;
    {
        std::lock_guard<std::mutex> guard(u.lock);
        kit::UserRecord* rec = u.table.Get(handle);
        if (!rec) return -1;
        kit::UserType& t = u.types[rec->type];
        onDelete = t.onDelete;
        // The bytes are moved out before the record is removed, so onDelete can see them after the
        // lock is released and may itself call the handle functions.
        bytes = std::move(rec->bytes);
        u.table.Remove(handle);
        --t.live;
    }
    // Loads here are synchronous, so nothing is pending; the delete callback runs outside the lock.
    if (onDelete) onDelete(bytes.data());
    return 0;
}

int KitIsAsyncLoadMode()
{
    return 0;
}

void* KitAlloc(size_t size)
{
    // calloc returns zeroed memory; a size of 0 is raised to 1 so that an allocation is still
    // requested.
    return std::calloc(1, size ? size : 1);
}

void KitFree(void* memory)
{
    std::free(memory);
}
