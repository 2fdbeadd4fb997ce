// MP3 bytes through the decoder, then through a sound handle into the mixer.
#include "tests/fuzz/sound_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kit::sound::Pcm pcm;
    kit::sound::DecodeMp3(data, size, pcm);
    soundfuzz::PlayThroughMixer(data, size);
    return 0;
}
