// Services of the player subsystem that are not built yet, with minimal safe bodies (a neutral result, no
// crash) so that every caller builds against the real declarations. The work that builds a service moves
// its body out of here.
#include "player/player.h"
#include "services/stand_in_calls.h"

#include "fx/effects.h"
#include "services/asset_layouts.h"
#include "services/services.h"
#include "story/story.h"
#include "stage/stage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Stands in until the shield's absorb glow is built.
uint8_t gAbsorbGlowTimer;

// Guns, shots, lock-on and missiles: stand in until their owners are built.
ImageHandle gEnemyMissileImages[3] = {-1, -1, -1};
ImageHandle gMissileGlowImage = -1;

// The event scenes' missile overlays: stand in until the player's missiles draw them.
void DrawPlayerMissileOverlays(double camX, double camY) {}
