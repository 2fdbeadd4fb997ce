// The call log of the stand-in bodies: a fixed array, no allocation, nothing noted while it is off.
#include "services/stand_in_calls.h"

namespace {

constexpr int kCapacity = 4096;
const char* gCalls[kCapacity];
double gArgs[kCapacity][6];
int gCallCount;
bool gListening;

} // namespace

void NoteStandInCall(const char* name)
{
    if (!gListening) return;
    if (gCallCount < kCapacity) {
        gCalls[gCallCount] = name;
        for (double& a : gArgs[gCallCount]) a = 0;
    }
    ++gCallCount;
}

void NoteStandInCall(const char* name, double a0, double a1, double a2, double a3, double a4, double a5)
{
    if (!gListening) return;
    if (gCallCount < kCapacity) {
        gCalls[gCallCount] = name;
        const double args[6] = {a0, a1, a2, a3, a4, a5};
        for (int i = 0; i < 6; ++i) gArgs[gCallCount][i] = args[i];
    }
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

const double* StandInCallArgsAt(int index)
{
    return index >= 0 && index < StandInCallCount() ? gArgs[index] : nullptr;
}
