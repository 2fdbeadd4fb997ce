// Entry point. Stands until the program shell is built: starts the kit and shows the canvas.
#include "kit/kit.h"

int main()
{
    KitSetWindowTitle("velquorine");
    if (KitStartup() != 0) return -1;
    KitSetWindowIcon(101);
    while (KitPumpMessages() == 0) {
        KitClearScreen();
        KitFlipScreen();
        KitSleep(16);
    }
    KitShutdown();
    return 0;
}
