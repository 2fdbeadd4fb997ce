// Ogg Vorbis bytes through the decoder, then through a sound handle into the mixer.
#include "tests/fuzz/sound_fuzz_common.h"

// libvorbisfile 1.3.7 drops its list of stream serial numbers when the headers of a damaged file fail to
// parse (8 bytes a time). The library's, not ours, and harmless: keep it out of the leak report.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libvorbisfile.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kit::sound::Pcm pcm;
    kit::sound::DecodeOgg(data, size, pcm);
    soundfuzz::PlayThroughMixer(data, size);
    return 0;
}
