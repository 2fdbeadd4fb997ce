// The mixing step and the volume curve. Runs in the audio callback: no allocation, no locks unless the
// headless clock asks it to wait for a background decoder.
#include "kit/sound/mixer.h"

#include "kit/kit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace kit::sound {

void SampleData::Publish(int64_t frames, bool done)
{
    {
        std::lock_guard<std::mutex> hold(mutex_);
        ready.store(frames, std::memory_order_release);
        if (done) complete.store(true, std::memory_order_release);
    }
    changed_.notify_all();
}

void SampleData::WaitForFrames(int64_t frames)
{
    std::unique_lock<std::mutex> hold(mutex_);
    changed_.wait(hold, [&] {
        return complete.load(std::memory_order_acquire) || ready.load(std::memory_order_acquire) >= frames;
    });
}

std::shared_ptr<SampleData> MakeSampleData(const int16_t* stereo, int64_t frames, int rate)
{
    auto data = MakePendingSampleData(frames, rate);
    if (frames > 0) std::memcpy(data->pcm.get(), stereo, size_t(frames) * 2 * sizeof(int16_t));
    data->Publish(frames, true);
    return data;
}

std::shared_ptr<SampleData> MakePendingSampleData(int64_t capacity, int rate)
{
    auto data = std::make_shared<SampleData>();
    data->rate = rate;
    data->capacity = std::max<int64_t>(capacity, 0);
    // Left uninitialised: a long piece's pages are only touched as the decoder reaches them.
    data->pcm.reset(new int16_t[size_t(data->capacity) * 2 + 2]);
    return data;
}

namespace {

constexpr int kBlockFrames = 1024;
constexpr uint64_t kUnitStep = uint64_t(1) << 32;
// The fraction bits of a position that weigh the right-hand neighbour.
constexpr uint64_t kNeighbourWeightBits = 0xFFFE0000u;

// Adds `frames` frames of one voice into `acc` (int32 stereo pairs), moving the voice on.
void MixOneVoice(Voice& v, int32_t* acc, int frames, bool waitForDecode)
{
    const SampleData& d = *v.data;
    const int16_t* pcm = d.pcm.get();
    const int32_t gain = v.gain;
    const uint64_t step = v.step;
    int f = 0;
    while (f < frames) {
        const bool complete = d.complete.load(std::memory_order_acquire);
        const int64_t ready = d.ready.load(std::memory_order_acquire);
        int64_t end = complete ? ready : d.capacity;
        int64_t back = 0;
        if (v.loop) {
            if (v.loopEnd > 0 && v.loopEnd < end) end = v.loopEnd;
            if (v.loopBack > 0 && v.loopBack < end) back = v.loopBack;
        }

        int64_t idx = int64_t(v.position >> 32);
        if (idx >= end) {
            if (!v.loop || end <= 0) {
                v.active = false;
                return;
            }
            idx = back + (idx - end) % (end - back);
            v.position = (uint64_t(idx) << 32) | (v.position & 0xFFFFFFFFu);
        }

        // The frame and its right-hand neighbour must both be decoded.
        if (!complete && idx + (idx + 1 < end ? 1 : 0) >= ready) {
            if (!waitForDecode) return; // a gap; the voice keeps its place
            const_cast<SampleData&>(d).WaitForFrames(std::min(idx + 2, end));
            continue;
        }

        const int64_t fastEnd = complete ? end : std::min(end, ready);
        if (idx + 1 < fastEnd) {
            // Every frame in this run has its neighbour inside the data: no checks in the loop.
            const uint64_t limit = uint64_t(fastEnd - 1) << 32;
            uint64_t run = (limit - v.position + step - 1) / step;
            const int n = int(std::min<uint64_t>(run, uint64_t(frames - f)));
            uint64_t pos = v.position;
            int32_t* a = acc + 2 * f;
            if (step == kUnitStep && (pos & kNeighbourWeightBits) == 0) {
                // At the device's own rate on a whole frame the neighbour weighs nothing: the samples as
                // they are, left and right alike, in one straight run.
                const int16_t* src = pcm + size_t(pos >> 32) * 2;
                for (int i = 0; i < 2 * n; ++i) a[i] += (int32_t(src[i]) * gain) >> 16;
                v.position = pos + uint64_t(n) * step;
                f += n;
                continue;
            }
            for (int i = 0; i < n; ++i) {
                const size_t k = size_t(pos >> 32) * 2;
                const int32_t fr = int32_t((pos >> 17) & 0x7FFF);
                const int32_t l = pcm[k] + (((pcm[k + 2] - pcm[k]) * fr) >> 15);
                const int32_t r = pcm[k + 1] + (((pcm[k + 3] - pcm[k + 1]) * fr) >> 15);
                a[2 * i] += (l * gain) >> 16;
                a[2 * i + 1] += (r * gain) >> 16;
                pos += step;
            }
            v.position = pos;
            f += n;
        } else {
            // The last frame before the end: its neighbour is the loop's back point (or itself).
            const int64_t next = v.loop ? back : idx;
            const size_t k = size_t(idx) * 2;
            const size_t k1 = size_t(next) * 2;
            const int32_t fr = int32_t((v.position >> 17) & 0x7FFF);
            const int32_t l = pcm[k] + (((pcm[k1] - pcm[k]) * fr) >> 15);
            const int32_t r = pcm[k + 1] + (((pcm[k1 + 1] - pcm[k + 1]) * fr) >> 15);
            acc[2 * f] += (l * gain) >> 16;
            acc[2 * f + 1] += (r * gain) >> 16;
            v.position += step;
            ++f;
        }
    }
}

std::array<int32_t, 256> BuildGainTable()
{
    std::array<int32_t, 256> table{};
    for (int v = 0; v < 256; ++v) {
        const int att = KitVolumeToHundredthsDb(v);
        // The floor is silence, not 1e-5.
        table[size_t(v)] = att <= -10000 ? 0 : int32_t(std::lround(65536.0 * std::pow(10.0, att / 2000.0)));
    }
    return table;
}

} // namespace

void MixVoices(Voice* const* voices, int count, int16_t* out, int frames, bool waitForDecode)
{
    int32_t acc[kBlockFrames * 2];
    while (frames > 0) {
        const int n = std::min(frames, kBlockFrames);
        std::memset(acc, 0, sizeof(int32_t) * size_t(n) * 2);
        for (int i = 0; i < count; ++i) {
            Voice* v = voices[i];
            if (v && v->active && v->data) MixOneVoice(*v, acc, n, waitForDecode);
        }
        for (int i = 0; i < n * 2; ++i) out[i] = int16_t(std::clamp(acc[i], -32768, 32767));
        out += n * 2;
        frames -= n;
    }
}

int32_t VolumeToGain(int volume)
{
    static const std::array<int32_t, 256> table = BuildGainTable();
    if (volume <= 0) return 0;
    if (volume >= 255) return kUnityGain;
    return table[size_t(volume)];
}

uint64_t FrequencyToStep(int frequency, int deviceRate)
{
    if (frequency <= 0 || deviceRate <= 0) return uint64_t(1) << 32;
    return (uint64_t(frequency) << 32) / uint64_t(deviceRate);
}

int64_t MillisecondsToFrames(int ms, int rate)
{
    if (ms <= 0 || rate <= 0) return 0;
    return (int64_t(ms) * rate + 500) / 1000;
}

} // namespace kit::sound

int KitVolumeToHundredthsDb(int volume)
{
    if (volume <= 0) return -10000;
    const long att = std::lround(5000.0 * std::log10(double(volume) / 255.0));
    return int(std::clamp<long>(att, -10000, 0));
}
