// One frame of replay input: the mouse and the nine recorded press counters as base-3 digits, written before
// each in-game update and put back before each played-back one. Above the nine digits a frame may carry one
// word of an event scene's recorded clicks; a reader that takes only the nine digits never sees it.
#include "shell/shell.h"

#include "stage/stage.h"

namespace {

constexpr int32_t kWordUnit = 19683; // 3^9: the first value above the nine digits
// The largest word that keeps the digits below the int32 top: (word + 1) * 3^9 + (3^9 - 1) <= 2^31 - 1.
constexpr int32_t kMaxWord = 109100;

// The recorded counters in digit order, units first.
struct RecordedCounters {
    uint8_t* counters[9];
};
RecordedCounters Counters()
{
    return {{&gPressAttackPlayer, &gPressAttackShield, &gPressShieldBash, &gPressFlare, &gPressDash,
             &gPressRollLeft, &gPressRollRight, &gPressReload, &gPressAimAssist}};
}

bool InBuffer(int frame) { return frame >= 0 && frame < kReplayFrameCount; }

// A scene's click word above the nine digits; a word past what fits reads back as too large for the log.
int32_t WordDigits(int word) { return (word > kMaxWord ? kMaxWord + 1 : word + 1) * kWordUnit; }

} // namespace

void RecordReplayFrame()
{
    // a stage longer than the buffer keeps playing; its replay ends where the buffer does
    if (!InBuffer(gStageFrame)) return;
    int32_t digits = 0;
    int32_t place = 1;
    for (uint8_t* counter : Counters().counters) {
        digits += (*counter > 2 ? 2 : *counter) * place;
        place *= 3;
    }
    const int word = TakeEventClickWord();
    if (word >= 0) digits += WordDigits(word);
    gReplayFrames[gStageFrame] = ReplayFrame{gMouseX, gMouseY, digits};
}

void PlacePendingEventClickWords()
{
    int frame = 0;
    while (InBuffer(frame) && gReplayFrames[frame].mouseX >= 0) ++frame;
    if (frame == 0) return; // no frame of this stage was recorded, so no scene of it ran
    const ReplayFrame last = gReplayFrames[frame - 1];
    const int32_t counters = last.pressDigits % kWordUnit;
    for (; InBuffer(frame); ++frame) {
        const int word = TakeEventClickWord();
        if (word < 0) return;
        gReplayFrames[frame] = ReplayFrame{last.mouseX, last.mouseY, counters + WordDigits(word)};
    }
}

void PlaybackReplayFrame()
{
    if (!InBuffer(gStageFrame)) return;
    const ReplayFrame& f = gReplayFrames[gStageFrame];
    if (f.mouseX < 0 || f.pressDigits < 0) return; // an empty frame or a stage marker carries no input
    gMouseX = f.mouseX;
    gMouseY = f.mouseY;
    int32_t digits = f.pressDigits % kWordUnit;
    for (uint8_t* counter : Counters().counters) {
        *counter = uint8_t(digits % 3);
        digits /= 3;
    }
}

int32_t ReplayExtraWordAt(int frame)
{
    if (!InBuffer(frame)) return -1;
    const ReplayFrame& f = gReplayFrames[frame];
    if (f.mouseX < 0 || f.pressDigits < 0) return -1;
    return f.pressDigits / kWordUnit - 1;
}
