// Small WAV files built in memory for the sound tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace soundtest {

inline void Put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

inline void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A RIFF WAVE file: a "fmt " chunk with the given fields and a "data" chunk holding `payload`.
inline std::vector<uint8_t> MakeWavRaw(int formatTag, int channels, int rate, int bits,
                                       const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> b;
    const uint32_t blockAlign = uint32_t(channels * bits / 8);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    Put32(b, uint32_t(4 + 8 + 16 + 8 + payload.size()));
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(b, 16);
    Put16(b, uint32_t(formatTag));
    Put16(b, uint32_t(channels));
    Put32(b, uint32_t(rate));
    Put32(b, uint32_t(rate) * blockAlign);
    Put16(b, blockAlign);
    Put16(b, uint32_t(bits));
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Put32(b, uint32_t(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// 16-bit PCM from interleaved samples.
inline std::vector<uint8_t> MakeWav16(int rate, int channels, const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> payload(samples.size() * 2);
    std::memcpy(payload.data(), samples.data(), payload.size());
    return MakeWavRaw(1, channels, rate, 16, payload);
}

// Stereo frames whose left sample is the frame's own index and whose right is its negative, so any output
// sample names the source frame it came from.
inline std::vector<int16_t> RampFrames(int frames)
{
    std::vector<int16_t> s(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        s[size_t(i) * 2] = int16_t(i);
        s[size_t(i) * 2 + 1] = int16_t(-i);
    }
    return s;
}

// Stereo frames of one constant value.
inline std::vector<int16_t> FlatFrames(int frames, int16_t value)
{
    return std::vector<int16_t>(size_t(frames) * 2, value);
}

} // namespace soundtest
