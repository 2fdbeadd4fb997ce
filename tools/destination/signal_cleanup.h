// What a tool leaves behind when a signal ends it: the scratch folder and a file on its way into place are
// removed by the signal's handler, which then lets the signal end the process as it would have. The signals are
// those a terminal sends to end a job (SIGINT, SIGQUIT, SIGHUP when it closes), SIGTERM, and SIGPIPE, which ends
// a tool whose output goes into a pipe that was closed.
#pragma once

#include <string>

namespace vqtools {

// Installs the handler for those signals (once; later calls do nothing).
void RemoveLeftoversOnSignal();

// The handler's record of the file (or folder, with everything in it) to remove, filled with a pattern ending
// in XXXXXX for mkstemp (mkdtemp) to complete in place: the handler then removes what they make from the
// moment it exists, whichever thread takes the signal. nullptr when the pattern does not fit.
char* SignalLeftoverFilePattern(const std::string& pattern);
char* SignalLeftoverFolderPattern(const std::string& pattern);
// A file of a known name to remove; nullptr forgets the file.
void SetSignalLeftoverFile(const char* path);
// Forgets the folder.
void ForgetSignalLeftoverFolder();

} // namespace vqtools
