// The mixing step on its own: volume curve, resampling, loops and background data, with no device.
#include "kit/kit.h"
#include "kit/sound/mixer.h"
#include "tests/kit/sound_fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

using namespace kit::sound;
using soundtest::FlatFrames;
using soundtest::RampFrames;

namespace {

// Mixes a single voice into a zeroed stereo buffer of `frames` frames. The voice is taken by
// reference, so its position and active flag carry over from one call to the next. Several tests
// rely on this and mix the same voice in stages.
std::vector<int16_t> Mix(Voice& v, int frames, bool wait = false)
{
    std::vector<int16_t> out(size_t(frames) * 2);
    Voice* list[] = {&v};
    MixVoices(list, 1, out.data(), frames, wait);
    return out;
}

// Only the data pointer and the active flag are set; step, gain and loop keep the Voice defaults.
// The loop tests show those defaults read one source frame per output frame at unity gain. Only
// the address of `data` is kept, so the SampleData must outlive the voice.
Voice PlayingVoice(const SampleData& data)
{
    Voice v;
    v.data = &data;
    v.active = true;
    return v;
}

} // namespace

// Worked cases: 200 gives 5000 * log10(0.7843) = -527.6, which rounds to -528. 3 gives -9647. 2
// would give -10458, so it is held at the floor of -10000.
TEST(SoundVolume, HundredthsOfADecibelFollowTheCurve)
{
    // 5000 * log10(v / 255), rounded; the floor -10000 also catches 1 and 2; above 255 plays at full level.
    const struct {
        int volume;
        int hundredths;
    } cases[] = {{255, 0},       {200, -528},    {128, -1497},   {74, -2687},    {10, -7033}, {3, -9647},
                 {2, -10000},    {1, -10000},    {0, -10000},    {-5, -10000},   {300, 0},    {500, 0},
                 {1000, 0},      {-100000, -10000}};
    for (auto& c : cases) EXPECT_EQ(KitVolumeToHundredthsDb(c.volume), c.hundredths) << "volume " << c.volume;
}

// Gains are compared in units of 1/65536. For example, 128 gives (128/255)^2.5 = 0.1784. Volumes
// at or below the floor must return exactly 0.
TEST(SoundVolume, GainIsTheLinearFormOfTheCurve)
{
    // (v/255)^2.5 within the rounding of the hundredths; the floor is true silence, not 1e-5.
    const struct {
        int volume;
        double gain;
    } cases[] = {{255, 1.0}, {200, 0.5445}, {128, 0.1784}, {74, 0.0453}, {300, 1.0}};
    for (auto& c : cases) EXPECT_NEAR(VolumeToGain(c.volume) / 65536.0, c.gain, 5e-4) << "volume " << c.volume;
    for (int v : {2, 1, 0, -5}) EXPECT_EQ(VolumeToGain(v), 0) << "volume " << v;
    EXPECT_EQ(VolumeToGain(255), kUnityGain);
}

// The source and the output have the same number of frames, so the output should equal the input.
// The end is only noticed on the following mix, which is why a single extra frame is needed to
// clear `active`.
TEST(SoundMixer, UnityVoiceAtItsOwnRateReproducesTheSamples)
{
    auto frames = RampFrames(3000);
    auto data = MakeSampleData(frames.data(), 3000, 44100);
    Voice v = PlayingVoice(*data);
    v.step = FrequencyToStep(44100, 44100);
    auto out = Mix(v, 3000);
    EXPECT_EQ(out, frames);
    EXPECT_TRUE(v.active) << "the last frame has been heard, not passed";
    Mix(v, 1);
    EXPECT_FALSE(v.active) << "a one-shot voice ends after its last frame";
}

// Volume 128 scales 20000 to about 3568. Two unity voices of 20000 sum to 40000, which saturates
// at 32767 instead of wrapping to a negative value. The sum buffer holds 20 samples, which is 10
// stereo frames.
TEST(SoundMixer, GainScalesAndVoicesSumWithClipping)
{
    auto flat = FlatFrames(100, 20000);
    auto data = MakeSampleData(flat.data(), 100, 44100);
    Voice a = PlayingVoice(*data);
    Voice b = PlayingVoice(*data);
    a.gain = VolumeToGain(128);
    auto out = Mix(a, 10);
    EXPECT_NEAR(out[0], 20000 * 0.1784, 3);

    a.gain = kUnityGain;
    std::vector<int16_t> sum(20);
    Voice* both[] = {&a, &b};
    MixVoices(both, 2, sum.data(), 10, false);
    EXPECT_EQ(sum[0], 32767) << "two loud voices clip instead of wrapping";
}

// The frequencies cover rates below, equal to and above the source rate. At 88200 the step is 2,
// so output frame 4409 reads source frame 8818. 20000 source frames cover the 8820 needed.
// `position` keeps the whole frame above bit 32.
TEST(SoundMixer, FrequencySetsTheStepAndInterpolatesLinearly)
{
    auto frames = RampFrames(20000);
    auto data = MakeSampleData(frames.data(), 20000, 44100);
    for (int frequency : {2500, 19500, 44100, 88200}) {
        Voice v = PlayingVoice(*data);
        v.step = FrequencyToStep(frequency, 44100);
        auto out = Mix(v, 4410);
        // A ramp read at a fractional position gives that position back (truncated by the fixed point).
        const double expected = 4409.0 * frequency / 44100.0;
        EXPECT_NEAR(out[4409 * 2], expected, 1.0) << frequency << " Hz";
        EXPECT_NEAR(out[4409 * 2 + 1], -expected, 1.0) << frequency << " Hz";
        EXPECT_NEAR(double(v.position >> 32), 4410.0 * frequency / 44100.0, 1.0) << frequency << " Hz";
    }
}

// The ramp rises 250 per frame. At k = 0 the voice reads frame 1.5, which is halfway between 250
// and 500, so the output is 375. Each following output frame is 250 higher.
TEST(SoundMixer, BackAtItsOwnRateBetweenTwoFramesStillInterpolates)
{
    // One frame at 1.5 times the rate leaves the voice half-way between frames 1 and 2; at its own rate
    // again it reads 1.5, 2.5, 3.5 ...: halves of a steep ramp, not the frames themselves.
    std::vector<int16_t> steep(200);
    for (int i = 0; i < 100; ++i) {
        steep[size_t(2 * i)] = int16_t(1000 * i / 4);
        steep[size_t(2 * i + 1)] = int16_t(-1000 * i / 4);
    }
    auto data = MakeSampleData(steep.data(), 100, 44100);
    Voice v = PlayingVoice(*data);
    v.step = FrequencyToStep(66150, 44100);
    Mix(v, 1);
    v.step = FrequencyToStep(44100, 44100);
    auto out = Mix(v, 8);
    for (int k = 0; k < 8; ++k) {
        const int whole = 1 + k;
        EXPECT_EQ(out[size_t(2 * k)], 250 * whole + 125) << "frame " << k;
        EXPECT_EQ(out[size_t(2 * k + 1)], -250 * whole - 125) << "frame " << k;
    }
}

// With back 441 and end 882 the loop is 441 frames long. Frame 882 itself is never heard: output
// frame 882 and output frame 882 + 441 both read frame 441. Output frame 882 + 440 is the last
// frame before the second jump.
TEST(SoundMixer, LoopJumpsFromTheEndPointToTheBackPoint)
{
    auto frames = RampFrames(2000);
    auto data = MakeSampleData(frames.data(), 2000, 44100);
    Voice v = PlayingVoice(*data);
    v.loop = true;
    v.loopBack = MillisecondsToFrames(10, 44100); // 441
    v.loopEnd = MillisecondsToFrames(20, 44100);  // 882
    auto out = Mix(v, 2000);
    EXPECT_EQ(out[881 * 2], 881);
    EXPECT_EQ(out[882 * 2], 441) << "frame 882 is the end point: playback is back at 441";
    EXPECT_EQ(out[(882 + 441) * 2], 441) << "and again one loop later";
    EXPECT_EQ(out[(882 + 440) * 2], 881);
    EXPECT_TRUE(v.active);
}

TEST(SoundMixer, LoopPointsOutsideTheDataFallBackToItsEnds)
{
    auto frames = RampFrames(500);
    auto data = MakeSampleData(frames.data(), 500, 44100);
    const struct {
        int64_t back, end;
        int outputFrame;
        int16_t expected;
    } cases[] = {
        {0, 0, 500, 0},      // no points: the whole sound loops
        {100, 0, 500, 100},  // back point only: to the data's end, then back
        {100, 9999, 500, 100}, // end past the data: the data's end
        {400, 300, 300, 0},  // back at or past the end point: from the start
    };
    for (auto& c : cases) {
        Voice v = PlayingVoice(*data);
        v.loop = true;
        v.loopBack = c.back;
        v.loopEnd = c.end;
        // Every case mixes 501 frames from the start of the data. Output frame 500 is therefore
        // the first frame after a jump made at the data's end of 500 frames, whenever the end
        // point falls back to it.
        auto out = Mix(v, 501);
        EXPECT_EQ(out[size_t(c.outputFrame) * 2], c.expected) << "back " << c.back << " end " << c.end;
    }
}

TEST(SoundMixer, LoopPointsInMillisecondsRoundToFrames)
{
    EXPECT_EQ(MillisecondsToFrames(20573, 44100), 907269); // 907269.3
    EXPECT_EQ(MillisecondsToFrames(10, 22050), 221);       // 220.5 rounds up
    EXPECT_EQ(MillisecondsToFrames(1, 48000), 48);
    EXPECT_EQ(MillisecondsToFrames(0, 44100), 0);
    EXPECT_EQ(MillisecondsToFrames(-5, 44100), 0);
}

TEST(SoundMixer, UndecodedFramesLeaveAGapAndKeepThePlace)
{
    auto frames = RampFrames(4000);
    auto data = MakePendingSampleData(4000, 44100);
    // Sizes here are in bytes: 4 bytes per stereo frame. The `pcm` pointer advances in int16
    // samples, two per frame.
    std::memcpy(data->pcm.get(), frames.data(), 1000 * 4);
    data->Publish(1000, false);

    Voice v = PlayingVoice(*data);
    auto out = Mix(v, 2000);
    EXPECT_EQ(out[998 * 2], 998);
    EXPECT_EQ(out[1500 * 2], 0) << "the decoder has not got this far: silence";
    // The missing frames are mixed as silence, but the voice neither ends nor moves past data that
    // has not been published.
    EXPECT_TRUE(v.active) << "waiting for data is not the end";

    std::memcpy(data->pcm.get() + 1000 * 2, frames.data() + 1000 * 2, 3000 * 4);
    data->Publish(4000, true);
    out = Mix(v, 10);
    // The assertion shows the held position is frame 999, one short of the 1000 frames published.
    EXPECT_EQ(out[0], 999) << "playback carries on where the data ran out";
}

// The decoder thread publishes 500-frame blocks with short sleeps between them. With `wait` set,
// MixVoices must hold each output frame until its source frame is published, so the output has no
// silent gaps. The thread captures `data` and `frames` by reference and is joined before both go
// out of scope.
TEST(SoundMixer, HeadlessStepsWaitForTheDecoder)
{
    auto frames = RampFrames(4000);
    auto data = MakePendingSampleData(4000, 44100);
    std::thread decoder([&] {
        for (int done = 500; done <= 4000; done += 500) {
            std::memcpy(data->pcm.get() + (done - 500) * 2, frames.data() + (done - 500) * 2, 500 * 4);
            data->Publish(done, done == 4000);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    Voice v = PlayingVoice(*data);
    auto out = Mix(v, 4000, true);
    decoder.join();
    EXPECT_EQ(out, frames) << "every frame is heard in order, however slow the decoder";
}
