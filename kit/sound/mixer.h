// The kit's software mixer: decoded sample data shared between handles, the voices that play it, and the
// mixing step the audio callback (or the headless clock) runs. Plain C++: no SDL, no codec library.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace kit::sound {

constexpr int kMixerRate = 44100;      // what the kit asks of the device, and the headless rate
constexpr int kMaxPlayBuffers = 16;    // play buffers per handle
constexpr int kMaxActiveVoices = 512;  // voices sounding at once, over all handles
constexpr int kMinFrequency = 100;     // playback rates a handle may be set to, Hz
constexpr int kMaxFrequency = 384000;
constexpr int kUnityGain = 1 << 16;    // voice gains are 16.16 fixed point

// Decoded sound: interleaved signed 16-bit stereo at the file's own rate. Effects arrive whole; music is
// filled by a background decoder, which publishes how many frames are ready as it goes. `pcm` is allocated
// once at its full size, so the mixer may read the ready part while the decoder writes further on.
struct SampleData {
    int rate = kMixerRate;
    std::unique_ptr<int16_t[]> pcm;
    int64_t capacity = 0; // frames allocated

    std::atomic<int64_t> ready{0};     // frames decoded so far
    std::atomic<bool> complete{false}; // no more frames will come; `ready` is the length
    std::atomic<bool> cancel{false};   // the last handle went away: the decoder may stop

    // Called by the decoder: `frames` are now ready; `done` ends the data there.
    void Publish(int64_t frames, bool done);
    // Blocks until `frames` are ready or the data is complete (headless stepping only: never in the callback).
    void WaitForFrames(int64_t frames);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
};

// Whole-sound data from stereo frames already in memory (tests and the effect loaders).
std::shared_ptr<SampleData> MakeSampleData(const int16_t* stereo, int64_t frames, int rate);
// Data of `capacity` frames whose content a background decoder is still to write.
std::shared_ptr<SampleData> MakePendingSampleData(int64_t capacity, int rate);

// One play buffer. Owned by its sound handle; the mixer only reads its settings and moves its position.
struct Voice {
    const SampleData* data = nullptr;
    uint64_t position = 0;        // frames, 32.32 fixed point
    uint64_t step = uint64_t(1) << 32; // source frames per output frame, 32.32
    int32_t gain = kUnityGain;
    bool active = false;
    bool loop = false;
    int64_t loopBack = 0; // frames; used when looping
    int64_t loopEnd = 0;  // frames; 0 = the end of the data
    uint64_t serial = 0;  // start order, to find the oldest play
};

// Mixes `frames` stereo frames of the given voices into `out` (interleaved S16, overwritten, clipped).
// A voice that plays past its end is marked inactive. A voice that reaches frames a background decoder has
// not written yet leaves a gap and keeps its place, unless `waitForDecode` is set: then the call blocks
// until the frames arrive, so headless stepping gives the same result on every run.
void MixVoices(Voice* const* voices, int count, int16_t* out, int frames, bool waitForDecode);

// 16.16 linear gain of a kit volume: 10^(hundredths of a dB / 2000), i.e. (v/255)^2.5; silence at the floor.
int32_t VolumeToGain(int volume);
// 32.32 step of a voice playing at `frequency` Hz on a device running at `deviceRate`.
uint64_t FrequencyToStep(int frequency, int deviceRate);
// round(ms * rate / 1000).
int64_t MillisecondsToFrames(int ms, int rate);

// ---- the kit's one mixer (sound.cpp) ------------------------------------------------------------------------

// Mixes the next `frames` frames of every playing voice, as the audio callback does. Tests and benchmarks
// call it directly when there is no device.
void MixOutput(int16_t* out, int frames);
int MixerRate();
// Whether an audio device is open (its callback then does the mixing).
bool HasAudioDevice();
// A sound handle from a file already in memory (the loaders read files through the stream table first).
int LoadSoundFromMemory(const uint8_t* data, size_t size, int playBuffers);
// Sounds longer than this many frames decode in the background; tests lower it to reach that path.
void SetBackgroundDecodeFrames(int64_t frames);
// The value last given to KitSetMusicVolume.
int MusicVolume();

} // namespace kit::sound
