// The mixer: 32 voices for one second of audio. The counter "audio_share" is the time one core spends
// mixing each second of sound (2.5ms = a quarter of a percent).
#include "kit/sound/mixer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace kit::sound;

namespace {

constexpr int kVoices = 32;
constexpr int kSourceFrames = 3 * kMixerRate; // a 3-second effect

std::shared_ptr<SampleData> NoiseData(int rate)
{
    std::vector<int16_t> s(size_t(kSourceFrames) * 2);
    uint32_t x = 12345;
    for (auto& v : s) {
        x = x * 1103515245u + 12345u;
        v = int16_t(int32_t(x >> 16) - 32768);
    }
    return MakeSampleData(s.data(), kSourceFrames, rate);
}

// kind 0: every voice at the device rate; 1: rates spread from 2500 to 48000 Hz (resampling); 2: as 1,
// each voice looping a short section so the loop jump is taken often.
void MixThirtyTwoVoices(benchmark::State& state)
{
    const int kind = int(state.range(0));
    auto data = NoiseData(kMixerRate);
    std::vector<Voice> voices(kVoices);
    std::vector<Voice*> list;
    for (int i = 0; i < kVoices; ++i) {
        Voice& v = voices[size_t(i)];
        v.data = data.get();
        v.gain = VolumeToGain(128 + i * 3);
        v.step = FrequencyToStep(kind == 0 ? kMixerRate : 2500 + i * 1400, kMixerRate);
        v.loop = true;
        if (kind == 2) {
            v.loopBack = 1000 + i * 50;
            v.loopEnd = v.loopBack + 2000;
        }
        list.push_back(&v);
    }
    std::vector<int16_t> out(size_t(kMixerRate) * 2);
    for (auto _ : state) {
        for (auto& v : voices) {
            v.active = true;
            v.position = 0;
        }
        MixVoices(list.data(), kVoices, out.data(), kMixerRate, false);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["audio_share"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate |
                                                                                    benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * int64_t(kMixerRate) * kVoices);
}

} // namespace

BENCHMARK(MixThirtyTwoVoices)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
