// What a tool leaves behind when a signal ends it: the scratch folder, the file on its way into place and a file
// the run makes and removes at its end are removed by the signal's handler, which then lets the signal end the
// process as it would have. The signals are those a terminal sends to end a job (SIGINT, SIGQUIT, SIGHUP when it
// closes), SIGTERM, SIGPIPE, which ends a tool whose output goes into a pipe that was closed, and SIGXFSZ, which
// ends a write past the file-size limit (ulimit -f).
#pragma once

#include <span>
#include <string>

#include <signal.h>

namespace vqtools {

// Installs the handler for those signals (once; later calls do nothing).
void RemoveLeftoversOnSignal();

// Installs `action` for each of the signals the process does not ignore (one ignored when it started, as nohup
// leaves SIGHUP, stays ignored), with all of them held while it runs. What each had before goes into
// before[i] when `before` is given: a handler that passes the signal on needs it.
void InstallUnlessIgnored(std::span<const int> signals, struct sigaction action, struct sigaction* before = nullptr);

// The handler's record of the file (or folder, with everything in it) to remove, filled with a pattern ending
// in XXXXXX for mkstemp (mkdtemp) to complete in place: the handler then removes what they make from the
// moment it exists, whichever thread takes the signal. nullptr when the pattern does not fit.
char* SignalLeftoverFilePattern(const std::string& pattern);
char* SignalLeftoverFolderPattern(const std::string& pattern);
// Forgets the file on its way into place: it has been renamed or removed.
void ForgetSignalLeftoverFile();
// A file of a known name that the run makes and removes when it ends (the game's replay stream), removed beside
// the file on its way into place; nullptr forgets it.
void SetSignalLeftoverRunFile(const char* path);
// Forgets the folder.
void ForgetSignalLeftoverFolder();

// Removes a file, or a folder with everything in it, making only the calls a signal handler may make: for a
// handler of another's that cleans up before it passes the signal on.
void RemoveTreeFromHandler(const char* path);

} // namespace vqtools
