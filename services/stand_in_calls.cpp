// The call log of the stand-in bodies: a fixed array, no allocation, nothing noted while it is off.
#include "services/stand_in_calls.h"

namespace {

constexpr int kCapacity = 4096;
const char* gCalls[kCapacity];
int gCallCount;
bool gListening;

} // namespace

void NoteStandInCall(const char* name)
{
    if (!gListening) return;
    if (gCallCount < kCapacity) gCalls[gCallCount] = name;
    ++gCallCount;
}

void StartStandInCallLog()
{
    gCallCount = 0;
    gListening = true;
}

void StopStandInCallLog()
{
    gListening = false;
}

int StandInCallCount()
{
    return gCallCount < kCapacity ? gCallCount : kCapacity;
}

const char* StandInCallAt(int index)
{
    return index >= 0 && index < StandInCallCount() ? gCalls[index] : "";
}
