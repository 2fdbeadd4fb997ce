// Services of the unit subsystem that are not built yet, with minimal safe bodies (a neutral result, no
// crash) so that every caller builds against the real declarations. The work that builds a service moves
// its body out of here.
#include "units/units.h"
#include "services/stand_in_calls.h"

// Behaviours: stand in until their owners are built.

// Pilot records and rivals: stand in until their owners are built.
void DrawPilotIcon(int icon, int frame, int x, int y, int flag) {}
void DrawPilotPortrait(int kind, int x, int y, double angle, int index, int time) {}
void DrawRecurringRival(int unit) {}
void DrawStage3Rival(int unit) {}
void DrawStage4Rival(int unit) {}
void DrawStage5Rival(int unit) {}
void DrawRivalSprite(int unit, int boosterSet) {}
void DrawStage8Rival(int unit) {}
void LoadRecurringRivalImages() { NoteStandInCall("LoadRecurringRivalImages"); }
void LoadStage3RivalImages() { NoteStandInCall("LoadStage3RivalImages"); }
void LoadStage4RivalImages() { NoteStandInCall("LoadStage4RivalImages"); }
void LoadStage5RivalImages() { NoteStandInCall("LoadStage5RivalImages"); }
void LoadStage6RivalImages() { NoteStandInCall("LoadStage6RivalImages"); }
