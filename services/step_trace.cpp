// The step trace: a fixed array, no allocation, nothing noted while off.
#include "services/step_trace.h"

namespace {

constexpr int kCapacity = 4096;

// Stores up to 4096 names but counts every call; StepTraceCount reports only the stored ones, and
// At gives "" outside them.
struct StepLog {
    const char* calls[kCapacity];
    int count;

    void Note(const char* name)
    {
        if (count < kCapacity) calls[count] = name;
        ++count;
    }
    int Kept() const { return count < kCapacity ? count : kCapacity; }
    const char* At(int index) const { return index >= 0 && index < Kept() ? calls[index] : ""; }
};

StepLog gSteps;

} // namespace

bool gStepTraceOn;

void NoteStepSlow(const char* name)
{
    gSteps.Note(name);
}

void StartStepTrace()
{
    // Cleared before the flag goes on, so the next step lands at index 0.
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
