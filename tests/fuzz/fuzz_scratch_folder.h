// For fuzz targets whose game code reads and writes the working folder. Each input runs inside a scratch
// folder of the target's own and steps back out when it ends, so the paths libFuzzer was given (a corpus
// folder relative to where it was started) keep their meaning between inputs.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/destination/signal_cleanup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace fuzzfolder {

// Flags libFuzzer takes unless the command line gives its own: crash and timeout files go to the folder it
// was started in (an input that crashes is inside the scratch folder when it does), and inputs may grow to
// maxLen bytes. Call from LLVMFuzzerInitialize, which may replace argv before libFuzzer reads its flags.
inline void AddDefaultFlags(int* argc, char*** argv, const char* maxLen)
{
    static std::vector<std::string> added;
    static std::vector<char*> args;
    bool hasArtifacts = false, hasMaxLen = false;
    for (int i = 1; i < *argc; ++i) {
        const char* a = (*argv)[i];
        if (!std::strncmp(a, "-artifact_prefix=", 17) || !std::strncmp(a, "-exact_artifact_path=", 21))
            hasArtifacts = true;
        if (!std::strncmp(a, "-max_len=", 9)) hasMaxLen = true;
    }
    if (!hasArtifacts) {
        std::error_code error;
        const std::string here = std::filesystem::current_path(error).string();
        if (!error) added.push_back("-artifact_prefix=" + here + "/");
    }
    if (!hasMaxLen && maxLen) added.push_back(std::string("-max_len=") + maxLen);
    if (added.empty()) return;
    args.assign(*argv, *argv + *argc);
    for (std::string& a : added) args.push_back(a.data());
    args.push_back(nullptr);
    *argc = int(args.size()) - 1;
    *argv = args.data();
}

// Ctrl-C and kill end libFuzzer through _Exit, past the exit handlers: the folder is removed first, and the
// signal then goes on to the handler it had before (libFuzzer's, which prints its figures and ends the run), or
// ends the process as it would have.
namespace scratchstop {
constexpr int kSignals[] = {SIGINT, SIGTERM};
inline struct sigaction gBefore[2];
inline const char* gFolder = nullptr;

inline void OnStop(int signal, siginfo_t* info, void* context)
{
    vqtools::RemoveTreeFromHandler(gFolder);
    const struct sigaction& before = gBefore[signal == kSignals[0] ? 0 : 1];
    if ((before.sa_flags & SA_SIGINFO) && before.sa_sigaction) return before.sa_sigaction(signal, info, context);
    if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) return before.sa_handler(signal);
    // Held until this handler returns, then it ends the process.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

inline void RemoveOnStop(const char* folder)
{
    gFolder = folder;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = OnStop;
    action.sa_flags = SA_SIGINFO;
    vqtools::InstallUnlessIgnored(kSignals, action, gBefore);
}
} // namespace scratchstop

// While alive, the working folder is the scratch folder (made on first use, memory-backed when the machine
// has one since every save is synced, and removed at exit or when SIGINT or SIGTERM stops the target); the
// folder before is restored at the end.
class InScratchFolder {
public:
    explicit InScratchFolder(const char* tag)
    {
        home_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (home_ < 0 || ::chdir(Folder(tag).c_str()) != 0) std::abort();
    }
    ~InScratchFolder()
    {
        if (::fchdir(home_) != 0) std::abort();
        ::close(home_);
    }
    InScratchFolder(const InScratchFolder&) = delete;
    InScratchFolder& operator=(const InScratchFolder&) = delete;

private:
    static const std::string& Folder(const char* tag)
    {
        static std::string made;
        if (made.empty()) {
            std::string shm = std::string("/dev/shm/vq-fuzz-") + tag + "-XXXXXX";
            std::string tmp = std::string("/tmp/vq-fuzz-") + tag + "-XXXXXX";
            const char* dir = ::mkdtemp(shm.data());
            if (!dir) dir = ::mkdtemp(tmp.data());
            if (!dir) std::abort();
            made = dir;
            std::atexit([] { std::filesystem::remove_all(made); });
            scratchstop::RemoveOnStop(made.c_str());
        }
        return made;
    }

    int home_ = -1;
};

} // namespace fuzzfolder
