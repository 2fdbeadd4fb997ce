// What the three sound fuzz targets share: a decoded file played through a handle, with loop points and a
// rate taken from the input's last bytes, and a few blocks mixed.
#pragma once

#include "kit/kit.h"
#include "kit/sound/decode.h"
#include "kit/sound/mixer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace soundfuzz {

inline void PlayThroughMixer(const uint8_t* data, size_t size)
{
    // Everything decodes whole here: no threads outlive an input.
    kit::sound::SetBackgroundDecodeFrames(int64_t(1) << 40);
    const int h = kit::sound::LoadSoundFromMemory(data, size, 3);
    if (h <= 0) return;
    const uint8_t a = size > 0 ? data[size - 1] : 0;
    const uint8_t b = size > 1 ? data[size - 2] : 0;
    KitSetLoopBackTime(a * 3, h);
    KitSetLoopEndTime(b * 5, h);
    KitSetSoundFrequency(1000 + a * 700, h);
    KitPlaySound(h, (a & 1) ? SoundPlayTypeLoop : SoundPlayTypeBackground, 1);
    KitPlaySound(h, SoundPlayTypeBackground, b & 1);
    static int16_t out[2048 * 2];
    for (int i = 0; i < 3; ++i) kit::sound::MixOutput(out, 2048);
    KitDeleteHandle(h);
}

} // namespace soundfuzz
