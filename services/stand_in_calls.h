// The stand-in bodies of services not built yet note their calls here while a listener is on, so that the
// order in which a frame or a stage start reaches them can be checked before the services exist. A built
// service no longer notes anything; listeners compare the order of what was noted.
#pragma once

void NoteStandInCall(const char* name);
// The same with up to six numeric arguments, kept beside the name (unused ones are 0).
void NoteStandInCall(const char* name, double a0, double a1 = 0, double a2 = 0, double a3 = 0, double a4 = 0,
                     double a5 = 0);
// Clears the log and starts noting (at most 4096 calls are kept; later ones are counted but dropped).
void StartStandInCallLog();
void StopStandInCallLog();
int StandInCallCount();
// The name of the index-th noted call, or "" outside the log.
const char* StandInCallAt(int index);
// The arguments noted with the index-th call (six numbers), or null outside the log.
const double* StandInCallArgsAt(int index);
