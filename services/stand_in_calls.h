// The stand-in bodies of services not built yet note their calls here while a listener is on, so that the
// order in which a frame or a stage start reaches them can be checked before the services exist. A built
// service no longer notes anything; listeners compare the order of what was noted.
#pragma once

void NoteStandInCall(const char* name);
// Clears the log and starts noting (at most 4096 calls are kept; later ones are counted but dropped).
void StartStandInCallLog();
void StopStandInCallLog();
int StandInCallCount();
// The name of the index-th noted call, or "" outside the log.
const char* StandInCallAt(int index);
