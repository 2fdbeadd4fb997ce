// Services of the unit subsystem that are not built yet, with minimal safe bodies (a neutral result, no
// crash) so that every caller builds against the real declarations. The work that builds a service moves
// its body out of here.
#include "units/units.h"
#include "services/stand_in_calls.h"

// Behaviours: stand in until their owners are built.
void UpdateStage6Rival(int unit) {}
void UpdateStage8Rival(int unit) {}
void UpdateRivalCompanion(int unit) {}
void UpdateOrbitingBlade(int unit, int trail) {}
void UpdateFallingSword(int unit) {}

// Pilot records and rivals: stand in until their owners are built.
void SetUpStage6Rivals() {}
void SetUpStage8Rivals() {}
