// The handler may run at any point of the run, in any thread: it touches only paths recorded beforehand and
// calls only what a signal handler may (open, getdents64, unlinkat, close, raise).
#include "tools/destination/signal_cleanup.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vqtools {
namespace {

constexpr size_t kPathRoom = 4096;
char gFolder[kPathRoom];
char gFile[kPathRoom];
char gRunFile[kPathRoom];
volatile sig_atomic_t gFolderSet = 0;
volatile sig_atomic_t gFileSet = 0;
volatile sig_atomic_t gRunFileSet = 0;
bool gInstalled = false;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ};

// Deep enough for anything the game makes in its folder (Replay/, TD/porigon/).
constexpr int kMaxDepth = 8;

struct DirEntry64 {
    unsigned long long inode;
    long long offset;
    unsigned short length;
    unsigned char type;
    char name[1];
};

void RemoveTreeAt(int parent, const char* name, int depth)
{
    if (::unlinkat(parent, name, 0) == 0 || errno == ENOENT) return;
    if (depth > kMaxDepth) return;
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    alignas(8) char buffer[2048];
    // Entries removed while the folder is read may hide others from that read: read again from the start
    // until a read finds nothing left to remove.
    for (int pass = 0; pass < 64; ++pass) {
        if (::lseek(fd, 0, SEEK_SET) != 0) break;
        bool removedAny = false;
        for (;;) {
            const long n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
            if (n <= 0) break;
            for (long at = 0; at < n;) {
                const auto* entry = reinterpret_cast<const DirEntry64*>(buffer + at);
                at += entry->length;
                if (!std::strcmp(entry->name, ".") || !std::strcmp(entry->name, "..")) continue;
                RemoveTreeAt(fd, entry->name, depth + 1);
                removedAny = true;
            }
        }
        if (!removedAny) break;
    }
    ::close(fd);
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

void OnSignal(int signal)
{
    const int savedErrno = errno;
    if (gFileSet) ::unlink(gFile);
    if (gRunFileSet) ::unlink(gRunFile);
    if (gFolderSet) RemoveTreeAt(AT_FDCWD, gFolder, 0);
    errno = savedErrno;
    // The handler was reset to the default on entry, and the signal is held until the handler returns:
    // the process then ends by it, as it would have without the handler.
    ::raise(signal);
}

char* Record(char* into, volatile sig_atomic_t& set, const char* path)
{
    set = 0;
    if (!path || std::strlen(path) >= kPathRoom) return nullptr;
    // The handler reads the path only once it is whole.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    std::memcpy(into, path, std::strlen(path) + 1);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    set = 1;
    return into;
}

} // namespace

void RemoveLeftoversOnSignal()
{
    if (gInstalled) return;
    gInstalled = true;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnSignal;
    action.sa_flags = SA_RESETHAND;
    // An ignored SIGXFSZ stays ignored too, and a write past the limit then fails with EFBIG.
    InstallUnlessIgnored(kEndingSignals, action);
}

void InstallUnlessIgnored(std::span<const int> signals, struct sigaction action, struct sigaction* before)
{
    sigemptyset(&action.sa_mask);
    for (int signal : signals) sigaddset(&action.sa_mask, signal);
    for (size_t i = 0; i < signals.size(); ++i) {
        struct sigaction had;
        if (::sigaction(signals[i], nullptr, &had) != 0) continue;
        if (before) before[i] = had;
        if (had.sa_handler != SIG_IGN) ::sigaction(signals[i], &action, nullptr);
    }
}

char* SignalLeftoverFilePattern(const std::string& pattern) { return Record(gFile, gFileSet, pattern.c_str()); }

char* SignalLeftoverFolderPattern(const std::string& pattern)
{
    return Record(gFolder, gFolderSet, pattern.c_str());
}

void ForgetSignalLeftoverFile() { Record(gFile, gFileSet, nullptr); }

void SetSignalLeftoverRunFile(const char* path) { Record(gRunFile, gRunFileSet, path); }

void ForgetSignalLeftoverFolder() { Record(gFolder, gFolderSet, nullptr); }

void RemoveTreeFromHandler(const char* path)
{
    const int savedErrno = errno;
    RemoveTreeAt(AT_FDCWD, path, 0);
    errno = savedErrno;
}

} // namespace vqtools
