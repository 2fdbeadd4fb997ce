// The call log and the step trace: fixed arrays, no allocation, nothing noted while off.
#include "services/stand_in_calls.h"

namespace {

constexpr int kCapacity = 4096;
constexpr int kArgCount = 6;

// Stores at most kCapacity entries but counts every noted call, so count can exceed what is
// stored; Kept gives the stored number.
struct CallLog {
    const char* calls[kCapacity];
    double args[kCapacity][kArgCount];
    int count;
    bool listening;

    void Note(const char* name, const double* values)
    {
        if (count < kCapacity) {
            calls[count] = name;
            // Without values, the six arguments are stored as zeros.
            for (int i = 0; i < kArgCount; ++i) args[count][i] = values ? values[i] : 0.0;
        }
        ++count;
    }
    int Kept() const { return count < kCapacity ? count : kCapacity; }
    // Out-of-range indexes, including those of dropped calls, give "" rather than failing.
    const char* At(int index) const { return index >= 0 && index < Kept() ? calls[index] : ""; }
    // Likewise the arguments give null.
    const double* ArgsAt(int index) const { return index >= 0 && index < Kept() ? args[index] : nullptr; }
};

CallLog gStandIns;
CallLog gSteps;

} // namespace

bool gStepTraceOn;

void NoteStandInCall(const char* name)
{
    if (gStandIns.listening) gStandIns.Note(name, nullptr);
}

void NoteStandInCall(const char* name, double a0, double a1, double a2, double a3, double a4, double a5)
{
    const double values[kArgCount] = {a0, a1, a2, a3, a4, a5};
    if (gStandIns.listening) gStandIns.Note(name, values);
}

void StartStandInCallLog()
{
    // The count is cleared before listening starts, so the first call noted afterwards lands at
    // index 0.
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

const double* StandInCallArgsAt(int index)
{
    return gStandIns.ArgsAt(index);
}

void NoteStepSlow(const char* name)
{
    // No flag check here: NoteStep tests gStepTraceOn first.
    gSteps.Note(name, nullptr);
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
