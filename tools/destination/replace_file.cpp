/*
 * Writes an output file by way of a temporary one. First the path is checked for refusal. Then a
 * file is made beside it and recorded for the signal handler, written in full, set to the umask
 * mode and fsynced. The path is checked again, and only then renamed over. Each exit after the
 * temp file is opened clears the signal record, and each failure removes the temp file.
 */
#include "tools/destination/replace_file.h"

#include "tools/destination/destination.h"
#include "tools/destination/signal_cleanup.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace vqtools {

unsigned ModeUnderUmask(unsigned full)
{
    // Read by setting it: put back at once, before anything else makes a file.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    // For example, a umask of 022 turns 0666 into 0644, which is what fchmod gives the mkstemp
    // file.
    return full & ~unsigned(mask);
}

std::string DestinationRefusal(const std::string& path)
{
    const std::string what = DestinationProblem(path);
    if (what.empty()) return what;
    return path + " is " + what + ", not a plain file: it is left as it is";
}

int OpenTempBeside(const std::string& path, std::string& temp)
{
    temp = path + ".XXXXXX";
    char* recorded = SignalLeftoverFilePattern(temp);
    // When the pattern is recorded, mkstemp fills in the recorded copy itself, so the handler's
    // record names the real file; temp is then copied back from it.
    const int fd = recorded ? ::mkstemp(recorded) : ::mkstemp(temp.data());
    if (recorded) temp = recorded;
    return fd;
}

bool WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error,
                        const std::function<void()>& written)
{
    if (std::string refusal = DestinationRefusal(path); !refusal.empty()) {
        error = refusal;
        return false;
    }
    std::string temp;
    const int fd = OpenTempBeside(path, temp);
    if (fd < 0) {
        error = "cannot write beside " + path + ": " + std::strerror(errno);
        ForgetSignalLeftoverFile();
        return false;
    }
    size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A write interrupted by a signal before writing anything is retried; any other negative
        // result, and a zero-byte write, ends the loop as a failure, so it cannot spin.
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += size_t(n);
    }
    // errno is taken at once, since fchmod, fsync and close below would overwrite it.
    int cause = ok ? 0 : errno;
    if (ok && ::fchmod(fd, mode_t(ModeUnderUmask(0666))) != 0) ok = false, cause = errno;
    if (ok && ::fsync(fd) != 0) ok = false, cause = errno;
    // Close runs even after a failure, so the descriptor is always released; its own error is
    // reported only when nothing failed before it.
    if (::close(fd) != 0 && ok) ok = false, cause = errno;
    if (ok && written) written();
    // Something else may have taken the path while the file was written.
    std::string refusal = ok ? DestinationRefusal(path) : std::string();
    if (ok && refusal.empty() && std::rename(temp.c_str(), path.c_str()) != 0) ok = false, cause = errno;
    // On a failure or a late refusal the temp file is removed, so nothing is left beside the path.
    if (!ok || !refusal.empty()) std::remove(temp.c_str());
    ForgetSignalLeftoverFile();
    if (!refusal.empty()) {
        error = refusal;
        return false;
    }
    if (!ok) error = "cannot write " + path + ": " + std::strerror(cause);
    return ok;
}

} // namespace vqtools
