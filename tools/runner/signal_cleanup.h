// What a run leaves behind when SIGINT or SIGTERM ends it: the scratch folder and a file on its way into place
// are removed by the signal's handler, which then lets the signal end the process as it would have.
#pragma once

#include <signal.h>

namespace vqrunner {

// Installs the handler for SIGINT and SIGTERM (once; later calls do nothing).
void RemoveLeftoversOnSignal();

// The folder (with everything in it) to remove; nullptr forgets it. The path is copied.
void SetSignalLeftoverFolder(const char* path);
// The file to remove; nullptr forgets it. The path is copied.
void SetSignalLeftoverFile(const char* path);

// Holds SIGINT and SIGTERM back while it lives, so a file made and recorded in its span is never made
// without being recorded; a signal that came meanwhile is handled when it ends.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t saved_;
};

} // namespace vqrunner
