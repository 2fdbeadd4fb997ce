// Two call logs for the tests that pin orders, both fixed arrays that note nothing while they are off.
// - The stand-in log: the stand-in bodies of services not built yet note their calls, so that the order in
//   which a frame or a stage start reaches them can be checked before the services exist.
// - The step trace: the frame driver and the stage start note every call they make, built service or not,
//   by the function's name, through VQ_STEP. Compiled into every build; one test of a flag per step while off.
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
