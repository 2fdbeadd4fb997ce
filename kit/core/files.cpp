// The plain-file layer: Shift-JIS names mapped to the host, plain streams, directory search, and the
// game's own files. The archive reader sits on top of these.
#include "kit/kit_internal.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <iconv.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

namespace {

// A byte in either range opens a two-byte Shift-JIS character; the path splitters and the
// upper-caser below use it to step over the next byte, so a trail byte that looks like a separator
// or a lowercase letter is never taken on its own.
bool IsSjisLead(uint8_t b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Used only by Convert, to decide whether a bad sequence counts as one two-byte character; 0x7F
// lies outside both ranges, so a lead byte followed by it is skipped alone.
bool IsSjisTrail(uint8_t b)
{
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// One iconv conversion; invalid input bytes become the replacement (or '?' going to Shift-JIS).
std::string Convert(const char* to, const char* from, std::string_view in, const char* replacement)
{
    std::string out;
    // Empty input returns empty without opening a converter.
    if (in.empty()) return out;
    iconv_t cd = iconv_open(to, from);
    // When iconv knows neither encoding, the bytes come back unchanged rather than lost.
    if (cd == (iconv_t)-1) return std::string(in);
    // Four output bytes per input byte plus slack usually suffices in one pass; for example, 10
    // input bytes get 56. The E2BIG branch doubles the buffer when it does not.
    out.resize(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    while (srcLeft > 0) {
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        // A result other than -1 means all the input was converted.
        if (r != size_t(-1)) break;
        if (errno == E2BIG) {
            // dst is kept as an offset across the resize, because resize may move the buffer.
            size_t used = size_t(dst - out.data());
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = out.size() - used;
            continue;
        }
        // EILSEQ or EINVAL: skip one byte (two for a Shift-JIS lead byte) and emit the replacement.
        size_t skip = 1;
        // Only when converting from Shift-JIS does a lead/trail pair count as one bad character,
        // so a single replacement stands for both bytes.
        if (std::strcmp(from, "CP932") == 0 && srcLeft >= 2 && IsSjisLead(uint8_t(*src)) && IsSjisTrail(uint8_t(src[1])))
            skip = 2;
        src += skip;
        srcLeft -= skip;
        size_t repLen = std::strlen(replacement);
        // The growth adds the replacement's length, so it fits even when the buffer is exactly
        // full.
        if (dstLeft < repLen) {
            size_t used = size_t(dst - out.data());
            out.resize(out.size() * 2 + repLen);
            dst = out.data() + used;
            dstLeft = out.size() - used;
        }
        std::memcpy(dst, replacement, repLen);
        dst += repLen;
        dstLeft -= repLen;
        // Resets the converter's shift state, so the byte after the skipped one starts a fresh
        // sequence.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // Trims the string to what was written.
    out.resize(size_t(dst - out.data()));
    iconv_close(cd);
    return out;
}

} // namespace

std::string SjisToUtf8(std::string_view sjis)
{
    return Convert("UTF-8", "CP932", sjis, "\xEF\xBF\xBD");
}

std::string Utf8ToSjis(std::string_view utf8)
{
    // Input that fails to convert is replaced byte by byte with '?', because the two-byte skip
    // applies only when converting from CP932.
    return Convert("CP932", "UTF-8", utf8, "?");
}

std::u32string SjisToUtf32(std::string_view sjis)
{
    // The UTF-8 produced by iconv is decoded by hand below; the lead byte's top bits give the
    // length: 0xxxxxxx is one byte, 110xxxxx two, 1110xxxx three, and anything else is taken as
    // four.
    std::string utf8 = SjisToUtf8(sjis);
    std::u32string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        uint8_t c = uint8_t(utf8[i]);
        char32_t cp;
        size_t n;
        if (c < 0x80) { cp = c; n = 1; }
        else if ((c >> 5) == 6) { cp = c & 0x1F; n = 2; }
        else if ((c >> 4) == 14) { cp = c & 0x0F; n = 3; }
        else { cp = c & 0x07; n = 4; }
        // A sequence cut off at the end yields one U+FFFD and stops decoding.
        if (i + n > utf8.size()) { out.push_back(0xFFFD); break; }
        // Each continuation byte adds six bits. For example, E3 81 82 gives 3, then 3<<6|1 = 0xC1,
        // then 0xC1<<6|2 = 0x3042.
        for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (uint8_t(utf8[i + k]) & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

namespace {

// Splits a Shift-JIS path at '\' and '/' outside double-byte characters (a trail byte may be 0x5C).
std::vector<std::string> SplitSjisPath(std::string_view path, bool* absolute)
{
    std::vector<std::string> parts;
    std::string cur;
    *absolute = !path.empty() && (path[0] == '\\' || path[0] == '/');
    for (size_t i = 0; i < path.size(); ++i) {
        uint8_t b = uint8_t(path[i]);
        // A lead byte takes its next byte with it. A lead byte at the very end has no partner and
        // is kept as an ordinary byte.
        if (IsSjisLead(b) && i + 1 < path.size()) {
            cur.push_back(char(b));
            cur.push_back(path[++i]);
        } else if (b == '\\' || b == '/') {
            if (!cur.empty()) parts.push_back(std::move(cur));
            cur.clear();
        } else {
            cur.push_back(char(b));
        }
    }
    if (!cur.empty()) parts.push_back(std::move(cur));
    return parts;
}

// Compares a UTF-8 name with a directory entry, folding only ASCII letters; bytes 0x80 and up must
// match exactly.
bool EqualsFolded(const std::string& a, const char* b)
{
    size_t n = a.size();
    // Names of different lengths never match, which also keeps the loop within both strings.
    if (std::strlen(b) != n) return false;
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = uint8_t(a[i]), y = uint8_t(b[i]);
        if (x < 0x80) x = uint8_t(std::tolower(x));
        if (y < 0x80) y = uint8_t(std::tolower(y));
        if (x != y) return false;
    }
    return true;
}

bool Exists(const std::string& p)
{
    struct stat st;
    // stat follows symbolic links, so a dangling link counts as missing.
    return ::stat(p.c_str(), &st) == 0;
}

} // namespace

FILE* OpenPlainHostFile(const std::string& host, const char* mode, std::string* error)
{
    // Every failure fills *error when it is given and returns null.
    auto fail = [&](const char* why) -> FILE* {
        if (error) *error = why;
        return nullptr;
    };
    int flags = 0;
    // Only the first letter picks the access. For example, "r+" becomes O_RDWR and "wx" adds
    // O_EXCL; any other first letter fails with EINVAL's message.
    switch (mode[0]) {
    case 'r': flags = O_RDONLY; break;
    case 'w': flags = O_WRONLY | O_CREAT | O_TRUNC; break;
    case 'a': flags = O_WRONLY | O_CREAT | O_APPEND; break;
    default: return fail(std::strerror(EINVAL));
    }
    // For 'r' the access bits are zero, so OR-ing O_RDWR gives read-write; for 'w' and 'a' the
    // write-only bit is swapped for it.
    if (std::strchr(mode, '+')) flags = (flags & ~O_WRONLY) | O_RDWR;
    if (std::strchr(mode, 'x')) flags |= O_EXCL;
    // A named pipe, a device or a folder in the file's place is refused at once: opened as a file, a pipe
    // would wait for a writer for ever. The look before the open keeps a pipe without a reader from being
    // taken for a missing device; the look after it is the one that counts.
    struct stat st;
    if (::stat(host.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return fail(kNotARegularFile);
    // O_NONBLOCK keeps the open itself from waiting on a pipe, and O_CLOEXEC keeps the descriptor
    // out of child processes.
    const int fd = ::open(host.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return fail(std::strerror(errno));
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(kNotARegularFile);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // fdopen's mode is rebuilt from the first letter, 'b' and an optional '+', so 'x' and other
    // letters are not passed on; for example, "wx" becomes "wb".
    char fdMode[4] = {mode[0], 'b', std::strchr(mode, '+') ? '+' : '\0', 0};
    FILE* f = ::fdopen(fd, fdMode);
    if (!f) {
        // errno is saved because close may overwrite it.
        const int e = errno;
        ::close(fd);
        return fail(std::strerror(e));
    }
    // On success the error string is cleared, which is how callers tell success from a stale
    // message.
    if (error) error->clear();
    return f;
}

// Each part is converted to UTF-8. If no entry of that exact name exists, its folder is scanned
// for one that differs only in ASCII case; with no match the converted name is kept, so the result
// can name a file still to be made.
std::string HostPath(const char* sjisPath)
{
    if (!sjisPath) return {};
    bool absolute = false;
    std::vector<std::string> parts = SplitSjisPath(sjisPath, &absolute);
    std::string out = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string name = SjisToUtf8(parts[i]);
        std::string candidate = out + name;
        // '.' and '..' pass through as they are, and an exact match is always preferred over a
        // folded one.
        if (name != "." && name != ".." && !Exists(candidate)) {
            // Fold case within the folder; the game upper-cases whole paths before it looks for archives.
            std::string dir = out.empty() ? "." : out;
            // The first match readdir yields wins, in the folder's own order.
            if (DIR* d = ::opendir(dir.c_str())) {
                while (dirent* e = ::readdir(d)) {
                    if (EqualsFolded(name, e->d_name)) {
                        candidate = out + e->d_name;
                        break;
                    }
                }
                ::closedir(d);
            }
        }
        out = candidate;
        if (i + 1 < parts.size()) out += '/';
    }
    // An empty or all-separator path maps to "/" or "."; for example, "\\" gives "/" and "" gives
    // ".".
    if (out.empty()) out.push_back(absolute ? '/' : '.');
    return out;
}

namespace {

// The object behind a plain stream's void* handle: the FILE plus an end flag that a short read
// sets and a successful seek clears.
struct PlainFile {
    FILE* file = nullptr;
    bool eof = false;
};

// Positional initialisation: the entries must stay in StreamOpsTable's member order.
const StreamOpsTable kPlainOps = {
    KitPlainFileOpen,   KitPlainFileClose,     KitPlainFileTell,     KitPlainFileSeek,
    KitPlainFileRead,   KitPlainFileEof,       KitPlainFileIsIdle,   KitPlainSetCurrentDir,
    KitPlainGetCurrentDir, KitPlainFindFirst,  KitPlainFindNext,     KitPlainFindClose,
};

// The ops ReadWholeFile reads through. KitSetLoaderStreamOps replaces them and, in doing so, drops
// the stamp hook.
const StreamOpsTable* gLoaderOps = &kPlainOps;
// Optional hook for LoaderFileStamp; while it is null, every stamp request fails.
int (*gLoaderStamp)(const char* path, KitFileStamp* out) = nullptr;

// The results of one search, gathered and sorted by FindFirst; next indexes the entry FindNext
// hands out.
struct FindState {
    std::vector<KitFindData> entries;
    size_t next = 0;
};

// Guards only the handle table. FindFirst gathers its results without the lock and takes it just
// to insert.
std::mutex gFindLock;
HandleTable<FindState>& Finds()
{
    static HandleTable<FindState> table(HandleKind::User);
    return table;
}

void StatToDate(time_t t, KitDateTime* out)
{
    struct tm tmv;
    // localtime_r fills tm_year counted from 1900 and tm_mon from 0, hence the offsets; the source
    // time has whole seconds only.
    localtime_r(&t, &tmv);
    out->year = tmv.tm_year + 1900;
    out->month = tmv.tm_mon + 1;
    out->day = tmv.tm_mday;
    out->dayOfWeek = tmv.tm_wday;
    out->hour = tmv.tm_hour;
    out->minute = tmv.tm_min;
    out->second = tmv.tm_sec;
    out->millisecond = 0;
}

} // namespace

namespace {

template <class Bytes>
bool ReadWholeFileInto(const char* path, Bytes& out)
{
    out.clear();
    const StreamOpsTable* ops = gLoaderOps;
    // Reads through the current loader ops, not the host directly; the size comes from seeking to
    // the end.
    void* s = ops->open(path, 0, 1, 0);
    if (!s) return false;
    bool ok = false;
    if (ops->seek(s, 0, SEEK_END) == 0) {
        int64_t size = ops->tell(s);
        // Assets are at most a few tens of megabytes; refuse anything absurd.
        if (size >= 0 && size <= (int64_t(1) << 30) && ops->seek(s, 0, SEEK_SET) == 0) {
            out.resize(size_t(size));
            // A zero size skips the read entirely.
            ok = size == 0 || ops->read(out.data(), 1, size_t(size), s) == size_t(size);
        }
    }
    ops->close(s);
    // Any failure leaves out empty.
    if (!ok) out.clear();
    return ok;
}

} // namespace

bool ReadWholeFile(const char* path, std::vector<uint8_t>& out)
{
    return ReadWholeFileInto(path, out);
}

bool ReadWholeFile(const char* path, UnsetBytes& out)
{
    return ReadWholeFileInto(path, out);
}

// Rounds the block inward to whole 4 KiB pages, asks for them to be faulted in ahead of writing,
// and offers any whole 2 MiB spans inside for huge pages. madvise results are ignored.
void PrepareBlockPages(void* block, size_t bytes)
{
#ifndef MADV_POPULATE_WRITE
    constexpr int MADV_POPULATE_WRITE = 23; // Linux 5.14; older kernels refuse it, which changes nothing
#endif
    constexpr size_t kPage = 4096;
    constexpr size_t kWorthIt = 64 * 1024;
    // Blocks under 64 KiB are left alone.
    if (!block || bytes < kWorthIt) return;
    // The start is rounded up and the end down, so no page outside the block is advised. For
    // example, a block at 0x1010 of 0x3000 bytes gives start 0x2000 and end 0x4000.
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kPage - 1) & ~uintptr_t(kPage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~uintptr_t(kPage - 1);
    // No whole page lies inside the block.
    if (end <= start) return;
    constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
    // The same inward rounding at 2 MiB.
    const uintptr_t largeStart = (start + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t largeEnd = end & ~(kLargePage - 1);
    if (largeEnd > largeStart) ::madvise(reinterpret_cast<void*>(largeStart), largeEnd - largeStart, MADV_HUGEPAGE);
    ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
}

bool LoaderFileStamp(const char* path, KitFileStamp& out)
{
    // out is zeroed first, so a failure leaves zero words. The hook is read once, so the check and
    // the call use the same value.
    out = KitFileStamp{};
    const auto stamp = gLoaderStamp;
    return path && stamp && stamp(path, &out) == 0;
}

bool MapHostFile(const std::string& host, WholeFile& out)
{
    out = WholeFile{};
    const int fd = ::open(host.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // Only regular files up to 1 GiB are mapped. O_NONBLOCK keeps the open from waiting on a pipe.
    bool plain = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= (off_t(1) << 30);
    void* map = MAP_FAILED;
    if (plain && st.st_size > 0) map = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd); // the mapping keeps the file
    // mmap cannot map zero bytes, so an empty regular file succeeds with an empty WholeFile.
    if (plain && st.st_size == 0) return true; // read, and empty
    if (map == MAP_FAILED) return false;
    const size_t size = size_t(st.st_size);
    // The owner unmaps with the captured size when the last copy of it is released.
    out.owner = std::shared_ptr<const void>(map, [size](const void* p) { ::munmap(const_cast<void*>(p), size); });
    out.data = static_cast<const uint8_t*>(map);
    out.size = size;
    return true;
}

bool ReadOrMapWholeFile(const char* path, WholeFile& out)
{
    out = WholeFile{};
    if (!path || !*path) return false;
    // With the plain ops in place the host file is mapped; otherwise the bytes are read through
    // the loader ops.
    if (gLoaderOps == &kPlainOps) return MapHostFile(HostPath(path), out);
    auto bytes = std::make_shared<UnsetBytes>();
    if (!ReadWholeFile(path, *bytes)) return false;
    // The data pointer is taken before the move; moving the shared_ptr does not move the buffer it
    // owns.
    out.data = bytes->data();
    out.size = bytes->size();
    out.owner = std::move(bytes);
    return true;
}

} // namespace kit

// ---- plain streams ----------------------------------------------------------------------------------------

void* KitPlainFileOpen(const char* path, int, int, int)
{
    if (!path || !*path) return nullptr;
    // The mode arguments are ignored: plain streams are always opened for binary reading.
    FILE* f = kit::OpenPlainHostFile(kit::HostPath(path), "rb", nullptr);
    if (!f) return nullptr;
    // Freed by KitPlainFileClose, which must be called exactly once per handle.
    auto* pf = new kit::PlainFile;
    pf->file = f;
    return pf;
}

int KitPlainFileClose(void* stream)
{
    auto* pf = static_cast<kit::PlainFile*>(stream);
    if (!pf) return -1;
    // fclose's result is not checked; closing a valid handle always returns 0.
    std::fclose(pf->file);
    delete pf;
    return 0;
}

int64_t KitPlainFileTell(void* stream)
{
    auto* pf = static_cast<kit::PlainFile*>(stream);
    return pf ? int64_t(::ftello(pf->file)) : -1;
}

int KitPlainFileSeek(void* stream, int64_t offset, int whence)
{
    auto* pf = static_cast<kit::PlainFile*>(stream);
    if (!pf || whence < 0 || whence > 2) return -1;
    // Only whence 0, 1 and 2 are accepted; they index this table.
    static const int kWhence[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (::fseeko(pf->file, off_t(offset), kWhence[whence]) != 0) return -1;
    pf->eof = false;
    return 0;
}

size_t KitPlainFileRead(void* buffer, size_t elementSize, size_t count, void* stream)
{
    auto* pf = static_cast<kit::PlainFile*>(stream);
    if (!pf || !buffer || elementSize == 0) return 0;
    size_t n = std::fread(buffer, elementSize, count, pf->file);
    // A short read sets the end flag, whether the file ended or the read failed.
    if (n < count) pf->eof = true;
    return n;
}

int KitPlainFileEof(void* stream)
{
    auto* pf = static_cast<kit::PlainFile*>(stream);
    // A null stream reports end of file.
    return pf ? (pf->eof ? 1 : 0) : 1;
}

int KitPlainFileIsIdle(void*)
{
    // Plain reads finish inside KitPlainFileRead, so a plain stream is always idle.
    return 1;
}

int KitPlainSetCurrentDir(const char* path)
{
    if (!path) return -1;
    return ::chdir(kit::HostPath(path).c_str()) == 0 ? 0 : -1;
}

int KitPlainGetCurrentDir(char* buffer)
{
    // The caller's buffer must hold 512 bytes; a longer Shift-JIS path fails rather than being
    // cut.
    if (!buffer) return -1;
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd)) return -1;
    std::string sjis = kit::Utf8ToSjis(cwd);
    if (sjis.size() >= 512) return -1;
    std::memcpy(buffer, sjis.c_str(), sjis.size() + 1);
    return 0;
}

intptr_t KitPlainFindFirst(const char* pattern, KitFindData* out)
{
    if (!pattern || !out) return -1;
    // Split the pattern into its folder and the wildcard name (separators outside double-byte characters).
    std::string pat = pattern;
    size_t cut = std::string::npos;
    // cut ends up at the last separator outside a double-byte character.
    for (size_t i = 0; i < pat.size(); ++i) {
        uint8_t b = uint8_t(pat[i]);
        if (kit::IsSjisLead(b) && i + 1 < pat.size()) { ++i; continue; }
        if (b == '\\' || b == '/') cut = i;
    }
    // The folder part keeps its trailing separator, and a pattern with no separator searches ".";
    // for example, "SAVE\\*.DAT" gives the folder "SAVE\\" and the name "*.DAT".
    std::string dirPart = cut == std::string::npos ? std::string(".") : pat.substr(0, cut + 1);
    std::string namePart = cut == std::string::npos ? pat : pat.substr(cut + 1);
    std::string hostDir = kit::HostPath(dirPart.c_str());
    // The name is handed to fnmatch, so '*', '?' and '[' follow its syntax.
    std::string hostPattern = kit::SjisToUtf8(namePart);

    kit::FindState state;
    DIR* d = ::opendir(hostDir.c_str());
    if (!d) return -1;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) names.push_back(e->d_name);
    ::closedir(d);
    // Sorted by bytes, so the order does not depend on the file system.
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
        // Matches case-insensitively; "." and ".." are listed whenever the pattern matches them.
        if (::fnmatch(hostPattern.c_str(), n.c_str(), FNM_CASEFOLD) != 0) continue;
        std::string full = hostDir + "/" + n;
        struct stat st;
        // Entries that vanish, or whose links point nowhere, are skipped; stat reports a link's
        // target.
        if (::stat(full.c_str(), &st) != 0) continue;
        KitFindData fd{};
        std::string sj = kit::Utf8ToSjis(n);
        // snprintf cuts names too long for the field.
        std::snprintf(fd.name, sizeof fd.name, "%s", sj.c_str());
        fd.isDirectory = S_ISDIR(st.st_mode) ? 1 : 0;
        fd.size = uint64_t(st.st_size);
        // st_ctime is the status-change time and stands in for the creation time.
        kit::StatToDate(st.st_ctime, &fd.creationTime);
        kit::StatToDate(st.st_mtime, &fd.lastWriteTime);
        state.entries.push_back(fd);
    }
    // No match gives -1 and allocates no handle.
    if (state.entries.empty()) return -1;
    *out = state.entries[0];
    state.next = 1;
    std::lock_guard<std::mutex> guard(kit::gFindLock);
    int h = kit::Finds().Add(std::move(state));
    return h < 0 ? -1 : intptr_t(h);
}

int KitPlainFindNext(intptr_t find, KitFindData* out)
{
    std::lock_guard<std::mutex> guard(kit::gFindLock);
    kit::FindState* s = kit::Finds().Get(int(find));
    // Running past the last entry returns -1, but the handle stays until KitPlainFindClose.
    if (!s || !out || s->next >= s->entries.size()) return -1;
    *out = s->entries[s->next++];
    return 0;
}

int KitPlainFindClose(intptr_t find)
{
    std::lock_guard<std::mutex> guard(kit::gFindLock);
    return kit::Finds().Remove(int(find)) ? 0 : -1;
}

const StreamOpsTable* KitGetPlainStreamOps()
{
    return &kit::kPlainOps;
}

void KitSetLoaderStreamOps(const StreamOpsTable* table)
{
    // A null table restores the plain ops. The stamp hook is always cleared, so it must be set
    // after the ops.
    kit::gLoaderOps = table ? table : &kit::kPlainOps;
    kit::gLoaderStamp = nullptr;
}

void* KitAllocUnset(size_t size)
{
    // Asks for one byte when size is zero, so a null return signals only a failed allocation.
    void* block = std::malloc(size ? size : 1);
    kit::PrepareBlockPages(block, size);
    return block;
}

void KitSetLoaderStampHook(int (*stamp)(const char* path, KitFileStamp* out))
{
    kit::gLoaderStamp = stamp;
}

int KitPlainFileStamp(const char* path, KitFileStamp* out)
{
    // The five words together identify one version of a file: device, inode, size, and
    // modification and status-change times in nanoseconds.
    if (!path || !*path || !out) return -1;
    *out = KitFileStamp{};
    struct stat st;
    if (::stat(kit::HostPath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    out->words[0] = uint64_t(st.st_dev);
    out->words[1] = uint64_t(st.st_ino);
    out->words[2] = uint64_t(st.st_size);
    // For example, an mtime of 2 s and 5 ns gives 2000000005.
    out->words[3] = uint64_t(st.st_mtim.tv_sec) * 1000000000ull + uint64_t(st.st_mtim.tv_nsec);
    out->words[4] = uint64_t(st.st_ctim.tv_sec) * 1000000000ull + uint64_t(st.st_ctim.tv_nsec);
    return 0;
}

// ---- names, dates and characters ---------------------------------------------------------------------------

int KitFileTimeToLocalDate(uint64_t fileTime, KitDateTime* out)
{
    if (!out) return -1;
    // 100 ns ticks since 1601-01-01 to seconds since 1970-01-01.
    constexpr uint64_t kEpochDelta = 11644473600ull;
    uint64_t seconds = fileTime / 10000000ull;
    // Times before 1970 clamp to the epoch.
    time_t t = seconds >= kEpochDelta ? time_t(seconds - kEpochDelta) : 0;
    kit::StatToDate(t, out);
    // Ticks / 10000 counts milliseconds; for example, 12345678 ticks gives 1234, and % 1000 leaves
    // 234.
    out->millisecond = int((fileTime / 10000ull) % 1000ull);
    return 0;
}

void KitUppercaseString(char* text)
{
    if (!text) return;
    for (size_t i = 0; text[i]; ++i) {
        uint8_t b = uint8_t(text[i]);
        if (kit::IsSjisLead(b)) {
            // A lead byte right before the terminator ends the scan, so the loop never steps past
            // the end.
            if (!text[i + 1]) break;
            ++i; // the trail byte stays as it is
        } else if (b >= 'a' && b <= 'z') {
            text[i] = char(b - 'a' + 'A');
        }
    }
}

int KitIsLeadByte(int charset, uint8_t byte)
{
    // Charsets 0 and 1 use the Shift-JIS lead ranges, 2 to 4 treat any byte with the high bit set
    // as a lead byte, and any other charset has none.
    if (charset == 0 || charset == 1) return kit::IsSjisLead(byte) ? 1 : 0;
    if (charset >= 2 && charset <= 4) return (byte & 0x80) ? 1 : 0;
    return 0;
}

int KitBuildFullPath(const char* path, char* out, int outSize)
{
    if (!path || !out || outSize <= 0) return -1;
    std::string full;
    // An absolute path is kept; otherwise the Shift-JIS current folder is joined to it with '\\'.
    if (path[0] == '\\' || path[0] == '/') {
        full = path;
    } else {
        char cwd[512];
        if (KitPlainGetCurrentDir(cwd) != 0) return -1;
        full = std::string(cwd) + "\\" + path;
    }
    // The trail bytes tested above start at 0x40, so '/' is never part of a double-byte character.
    for (char& c : full)
        if (c == '/') c = '\\';
    // The output needs room for the terminator too.
    if (int(full.size()) >= outSize) return -1;
    std::memcpy(out, full.c_str(), full.size() + 1);
    return 0;
}

// ---- the game's own files ----------------------------------------------------------------------------------

namespace kit {
namespace {

// Kept per thread, so KitLastFileError reports the last call made on the caller's own thread.
thread_local std::string gLastFileError;

// Music decodes in the background: its loads may report from another thread.
std::mutex gReportedAssetsLock;

std::vector<std::string>& ReportedAssets()
{
    static std::vector<std::string> names;
    return names;
}

// Success empties the message; failure stores strerror's text for the given error.
void NoteFileResult(bool ok, int error)
{
    gLastFileError = ok ? std::string() : std::string(std::strerror(error));
}

FILE* OpenNoting(const std::string& host, const char* mode)
{
    std::string error;
    // OpenPlainHostFile empties the string on success, so a successful open clears the last error.
    FILE* f = OpenPlainHostFile(host, mode, &error);
    gLastFileError = error;
    return f;
}

// A new file at `host` for the atomic write, made now, never one that was there nor a link's target: a plain
// file of one name in its place is what a killed save left, and is made anew once; anything else is left as
// it is and refused. `name` is the temporary's game path, for the words.
FILE* CreateTemporaryFile(const std::string& host, const std::string& name, struct stat* made)
{
    // The loop runs at most twice: a second pass happens only after a leftover file has been
    // removed.
    for (bool leftoverRemoved = false;; leftoverRemoved = true) {
        // O_EXCL together with O_NOFOLLOW means that neither an existing file nor a link's target
        // is ever opened.
        const int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // made records the new file's identity, so a later cleanup removes only this file.
            FILE* f = ::fstat(fd, made) == 0 ? ::fdopen(fd, "wb") : nullptr;
            if (f) {
                gLastFileError.clear();
                return f;
            }
            // errno is saved before close and unlink can change it.
            const int e = errno;
            ::close(fd);
            ::unlink(host.c_str());
            NoteFileResult(false, e);
            return nullptr;
        }
        int e = errno;
        struct stat st;
        // Only an EEXIST failure is looked into, and lstat looks at the link itself, not its
        // target.
        if (e == EEXIST && ::lstat(host.c_str(), &st) == 0) {
            if (S_ISLNK(st.st_mode)) {
                gLastFileError = name + " is a symbolic link";
                return nullptr;
            }
            if (!S_ISREG(st.st_mode)) {
                gLastFileError = kNotARegularFile;
                return nullptr;
            }
            // More than one name for the same file means a hard link.
            if (st.st_nlink != 1) {
                gLastFileError = name + " is a hard link";
                return nullptr;
            }
            // On the first pass a leftover is removed and the open retried; on the second, the
            // EEXIST from open is what gets reported.
            if (!leftoverRemoved && ::unlink(host.c_str()) == 0) continue;
            if (!leftoverRemoved) e = errno;
        }
        NoteFileResult(false, e);
        return nullptr;
    }
}

} // namespace
} // namespace kit

FILE* KitFileOpen(const char* path, const char* mode)
{
    if (!path || !mode) return nullptr;
    // Accepts any mode OpenPlainHostFile does and records the last error.
    return kit::OpenNoting(kit::HostPath(path), mode);
}

int KitFileDelete(const char* path)
{
    if (!path) return -1;
    // remove also deletes an empty folder; the last error is not updated here.
    return std::remove(kit::HostPath(path).c_str()) == 0 ? 0 : -1;
}

int KitFileExists(const char* path)
{
    if (!path) return 0;
    struct stat st;
    // Any kind of entry counts as existing, and a link counts only when its target exists.
    return ::stat(kit::HostPath(path).c_str(), &st) == 0 ? 1 : 0;
}

int KitMakeDirectory(const char* path)
{
    if (!path) return -1;
    std::string host = kit::HostPath(path);
    int error = ::mkdir(host.c_str(), 0755) == 0 ? 0 : errno;
    struct stat st;
    // EEXIST counts as success only when a folder already stands there; anything else reports
    // ENOTDIR.
    if (error == EEXIST) error = ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    kit::NoteFileResult(error == 0, error);
    return error == 0 ? 0 : -1;
}

int KitWriteFileAtomic(const char* path, const void* data, size_t size)
{
    if (!path || (!data && size)) return -1;
    std::string host = kit::HostPath(path);
    // The temporary sits beside the target, so the rename never crosses file systems.
    std::string temp = host + ".tmp";
    struct stat made;
    FILE* f = kit::CreateTemporaryFile(temp, std::string(path) + ".tmp", &made);
    // -2 means the temporary could not be made; -1 means bad arguments or a failure later on.
    if (!f) return -2;
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    int error = ok ? 0 : errno;
    // Each later step runs even after a failure, so the stream is always closed, and only the
    // first error is kept.
    if (std::fflush(f) != 0 && ok) ok = false, error = errno;
    // The data reaches the disk before rename switches the name, so the target holds either the
    // old contents or the new.
    if (::fsync(::fileno(f)) != 0 && ok) ok = false, error = errno;
    if (std::fclose(f) != 0 && ok) ok = false, error = errno;
    if (ok && std::rename(temp.c_str(), host.c_str()) != 0) ok = false, error = errno;
    // Only the file made here goes: whatever took its name since is someone else's.
    struct stat now;
    if (!ok && ::lstat(temp.c_str(), &now) == 0 && now.st_dev == made.st_dev && now.st_ino == made.st_ino)
        ::unlink(temp.c_str());
    kit::NoteFileResult(ok, error);
    return ok ? 0 : -1;
}

int KitWriteFileInPlace(const char* path, const void* data, size_t size)
{
    if (!path || (!data && size)) return -1;
    // "r+b" needs the file to exist already; nothing is created.
    FILE* f = kit::OpenNoting(kit::HostPath(path), "r+b");
    if (!f) return -1;
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    int error = ok ? 0 : errno;
    if (std::fflush(f) != 0 && ok) ok = false, error = errno;
    // A longer old file would keep its tail past the new end.
    if (ok && ::ftruncate(::fileno(f), off_t(size)) != 0) ok = false, error = errno;
    // Errors from the steps after a failure are not recorded; the first error is the one reported.
    if (::fsync(::fileno(f)) != 0 && ok) ok = false, error = errno;
    if (std::fclose(f) != 0 && ok) ok = false, error = errno;
    kit::NoteFileResult(ok, error);
    return ok ? 0 : -1;
}

int KitFileRename(const char* from, const char* to)
{
    if (!from || !to) return -1;
    std::string hostTo = kit::HostPath(to);
    // link() never replaces a file that exists; the old name goes only once the new one stands.
    std::string hostFrom = kit::HostPath(from);
    // After link both names point at the file, so unlinking the old name completes the move.
    bool ok = ::link(hostFrom.c_str(), hostTo.c_str()) == 0;
    int error = errno;
    // These errors mean the file system has no hard links; any other link failure, such as EEXIST,
    // is reported as it is.
    if (!ok && (error == EPERM || error == ENOTSUP || error == ENOSYS)) {
        // a file system without hard links: look, then rename
        struct stat st;
        if (::stat(hostTo.c_str(), &st) == 0) error = EEXIST;
        else if (std::rename(hostFrom.c_str(), hostTo.c_str()) == 0) ok = true, error = 0;
        else error = errno;
        kit::NoteFileResult(ok, error);
        return ok ? 0 : -1;
    }
    // If the old name cannot be removed, the new one is taken away again, so the file keeps only
    // its first name.
    if (ok && ::unlink(hostFrom.c_str()) != 0) {
        error = errno;
        ::unlink(hostTo.c_str());
        ok = false;
    }
    kit::NoteFileResult(ok, error);
    return ok ? 0 : -1;
}

namespace kit {
namespace {
// Per thread, so background loads can be silenced without muting other threads.
thread_local bool gQuietAssetProblems = false;
}

bool QuietAssetProblemsOnThisThread(bool quiet)
{
    // Returns the previous setting, so the caller can restore it.
    const bool was = gQuietAssetProblems;
    gQuietAssetProblems = quiet;
    return was;
}
} // namespace kit

int KitReportAssetProblem(const char* path, const char* reason)
{
    // A silenced report is not recorded, so the same path can still be reported later from another
    // thread.
    if (kit::gQuietAssetProblems) return 0;
    std::lock_guard<std::mutex> guard(kit::gReportedAssetsLock);
    std::string name = path ? path : "";
    std::vector<std::string>& told = kit::ReportedAssets();
    // Each path is printed at most once until KitResetAssetProblems; the return is 1 only when a
    // line was printed.
    if (std::find(told.begin(), told.end(), name) != told.end()) return 0;
    told.push_back(name);
    // The Shift-JIS path is converted to UTF-8 for the terminal.
    std::fprintf(stderr, "velquorine: cannot load %s: %s\n", kit::SjisToUtf8(name).c_str(), reason ? reason : "");
    return 1;
}

void KitResetAssetProblems()
{
    std::lock_guard<std::mutex> guard(kit::gReportedAssetsLock);
    kit::ReportedAssets().clear();
}

const char* KitLastFileError()
{
    // The pointer stays valid until the next file call on the same thread.
    return kit::gLastFileError.c_str();
}
