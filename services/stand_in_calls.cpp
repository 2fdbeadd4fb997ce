// The stand-in call log and the step trace: fixed arrays, no allocation, nothing noted while off.
#include "services/stand_in_calls.h"

namespace {

constexpr int kCapacity = 4096;

struct CallLog {
    const char* calls[kCapacity];
    int count;
    bool listening;

    void Note(const char* name)
    {
        if (count < kCapacity) calls[count] = name;
        ++count;
    }
    int Kept() const { return count < kCapacity ? count : kCapacity; }
    const char* At(int index) const { return index >= 0 && index < Kept() ? calls[index] : ""; }
};

CallLog gStandIns;
CallLog gSteps;

} // namespace

bool gStepTraceOn;

void NoteStandInCall(const char* name)
{
    if (gStandIns.listening) gStandIns.Note(name);
}

void StartStandInCallLog()
{
    gStandIns.count = 0;
    gStandIns.listening = true;
}

void StopStandInCallLog()
{
    gStandIns.listening = false;
}

int StandInCallCount()
{
    return gStandIns.Kept();
}

const char* StandInCallAt(int index)
{
    return gStandIns.At(index);
}

void NoteStepSlow(const char* name)
{
    gSteps.Note(name);
}

void StartStepTrace()
{
    gSteps.count = 0;
    gStepTraceOn = true;
}

void StopStepTrace()
{
    gStepTraceOn = false;
}

int StepTraceCount()
{
    return gSteps.Kept();
}

const char* StepTraceAt(int index)
{
    return gSteps.At(index);
}
