// WAV through SDL's loader (PCM of every width, float, ADPCM, a-law, mu-law), converted to S16 stereo.
#include "kit/sound/decode.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace kit::sound {
namespace {

uint32_t Read32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Write32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// SDL sizes its buffers by the chunk headers, so a 50-byte file claiming a 4 GB data chunk would make it
// ask for 4 GB. Chunk sizes larger than what the file holds are cut to the file before SDL sees them.
// Returns false when nothing needed cutting.
bool CutChunksToFile(const uint8_t* data, size_t size, std::vector<uint8_t>& fixed)
{
    bool cut = false;
    auto mark = [&](size_t at, uint32_t value) {
        if (!cut) fixed.assign(data, data + size);
        cut = true;
        Write32(fixed.data() + at, value);
    };
    if (Read32(data + 4) > size - 8) mark(4, uint32_t(size - 8));
    size_t pos = 12;
    while (pos + 8 <= size) {
        const uint32_t length = Read32(data + pos + 4);
        const size_t left = size - pos - 8;
        if (length > left) {
            mark(pos + 4, uint32_t(left));
            break;
        }
        pos += 8 + size_t(length) + (length & 1);
    }
    return cut;
}

} // namespace

bool DecodeWav(const uint8_t* data, size_t size, Pcm& out)
{
    out = Pcm{};
    if (!data || size < 12 || size > size_t(INT_MAX)) return false;
    std::vector<uint8_t> fixed;
    if (CutChunksToFile(data, size, fixed)) data = fixed.data();
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    if (!rw) return false;
    SDL_AudioSpec format;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &format, &buffer, &length)) return false;

    bool ok = false;
    const int sampleBytes = int(SDL_AUDIO_BITSIZE(format.format)) / 8;
    const int frameBytes = sampleBytes * int(format.channels);
    if (FileRateAllowed(format.freq) && format.channels >= 1 && frameBytes > 0) {
        const int64_t frames = int64_t(length) / frameBytes;
        SDL_AudioCVT cvt;
        if (frames > 0 && frames <= MaxFramesAt(format.freq) &&
            SDL_BuildAudioCVT(&cvt, format.format, format.channels, format.freq, AUDIO_S16SYS, 2, format.freq) >= 0) {
            const int64_t inBytes = frames * frameBytes;
            const int64_t workBytes = inBytes * std::max(cvt.len_mult, 1);
            if (workBytes <= INT_MAX) {
                std::vector<uint8_t> work(size_t(workBytes) + 4);
                std::memcpy(work.data(), buffer, size_t(inBytes));
                cvt.len = int(inBytes);
                cvt.buf = work.data();
                if (!cvt.needed || SDL_ConvertAudio(&cvt) == 0) {
                    const size_t outBytes = cvt.needed ? size_t(cvt.len_cvt) : size_t(inBytes);
                    const size_t outFrames = outBytes / 4;
                    out.rate = format.freq;
                    out.samples.resize(outFrames * 2);
                    std::memcpy(out.samples.data(), work.data(), outFrames * 4);
                    ok = outFrames > 0;
                }
            }
        }
    }
    SDL_FreeWAV(buffer);
    if (!ok) out = Pcm{};
    return ok;
}

} // namespace kit::sound
