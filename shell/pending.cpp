// Services of modules that are not built yet, with minimal safe bodies so the program runs end to end.
#include "shell/shell.h"
#include "player/player.h"

void ShutdownShieldRenderer() {} // stands in until the 3D shield renderer is built
