// Services of the stage world that are not built yet, with minimal safe bodies (a neutral result, no crash)
// so that every caller builds against the real declarations. The work that builds a service moves its body
// out of here.
#include "stage/stage.h"
#include "stage/stage_scripts.h"
#include "services/stand_in_calls.h"

#include "player/player.h"
#include "services/services.h"
#include "units/units.h"
