// The step trace for the tests that pin orders: the frame driver, the stage start and the stage timer note
// every call they make by the function's name, through VQ_STEP. A fixed array that notes nothing while off;
// compiled into every build, one test of a flag per step while off.
#pragma once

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
