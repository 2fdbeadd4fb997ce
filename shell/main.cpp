// The program's entry: the launcher, the kit and front-end set-up, the frame loop and the exit sequence.
#include "shell/shell.h"

int main()
{
    if (!RunLauncher()) {
        // Closed without OK: the kit never started.
        KitShutdown();
        return 0;
    }
    if (SetUpGameKit() != 0) return -1;
    if (KitPumpMessages() == 0)
        while (RunFramePass() == 0) {
        }
    RunExitSequence();
    return 0;
}
