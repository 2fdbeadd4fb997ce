// Two call logs for the tests that pin orders, both fixed arrays that note nothing while they are off.
// - The call log: a service may note a call here with its arguments; no game code does so now, and the tests
//   that still read it count the pools instead when it is empty.
// - The step trace: the frame driver, the stage start and the stage timer note every call they make by the
//   function's name, through VQ_STEP. Compiled into every build; one test of a flag per step while off.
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

extern bool gStepTraceOn;
void NoteStepSlow(const char* name);
inline void NoteStep(const char* name)
{
    if (gStepTraceOn) NoteStepSlow(name);
}
// Clears the trace and starts noting (at most 4096 steps kept).
void StartStepTrace();
void StopStepTrace();
int StepTraceCount();
const char* StepTraceAt(int index);

// Notes the step by the function's name, then makes the call: VQ_STEP(LoadStage, code, load). The note and
// the call are one expression, so a step cannot move without its note.
#define VQ_STEP(function, ...) (NoteStep(#function), function(__VA_ARGS__))
// The arguments noted with the index-th call (six numbers), or null outside the log.
const double* StandInCallArgsAt(int index);
