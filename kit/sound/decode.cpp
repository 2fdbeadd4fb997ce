// Format sniffing, limits and the whole-file paths shared by the decoders.
#include "kit/sound/decode.h"

#include <algorithm>
#include <cstring>

namespace kit::sound {

SoundFormat SniffSoundFormat(const uint8_t* data, size_t size)
{
    // A null pointer is rejected before any size check, so it never reaches the header compares.
    if (!data) return SoundFormat::Unknown;
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0)
        return SoundFormat::Wav;
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0) return SoundFormat::Ogg;
    if (size >= 3 && std::memcmp(data, "ID3", 3) == 0) return SoundFormat::Mp3;
    // An MPEG frame sync with no ID3 tag: byte 0xFF followed by a byte whose top three bits are
    // set.
    if (size >= 2 && data[0] == 0xFF && (data[1] & 0xE0) == 0xE0) return SoundFormat::Mp3;
    return SoundFormat::Unknown;
}

bool FileRateAllowed(int64_t rate)
{
    return rate >= kMinFileRate && rate <= kMaxFileRate;
}

int64_t MaxFramesAt(int rate)
{
    // A negative rate clamps to zero, giving a zero frame limit, so DecodeStream reads nothing and
    // fails.
    return kMaxSoundSeconds * int64_t(std::max(rate, 0));
}

bool DecodeStream(StreamDecoder& decoder, Pcm& out)
{
    out.rate = decoder.Rate();
    out.samples.clear();
    const int64_t limit = MaxFramesAt(decoder.Rate());
    int64_t frames = 0;
    // The stated length is only a hint: a hostile header may claim hours.
    const int64_t hint = std::min({decoder.LengthEstimate(), limit, int64_t(60) * decoder.Rate()});
    // Each frame holds two samples. The reservation is capped at sixty seconds of audio, so a huge
    // claimed length cannot force a huge allocation.
    if (hint > 0) out.samples.reserve(size_t(hint) * 2);
    constexpr int64_t kPiece = 8192;
    while (frames < limit) {
        const int64_t want = std::min(kPiece, limit - frames);
        // The buffer grows before each read so the decoder writes straight into it. Unused space
        // is trimmed after the loop.
        out.samples.resize(size_t(frames + want) * 2);
        const int64_t got = decoder.Read(out.samples.data() + frames * 2, want);
        // A zero or negative count ends decoding but keeps the frames already read.
        if (got <= 0) break;
        frames += got;
    }
    out.samples.resize(size_t(frames) * 2);
    out.samples.shrink_to_fit();
    // With no frames, the rate is reset so the result looks empty as well as failing.
    if (frames == 0) {
        out.rate = 0;
        return false;
    }
    return true;
}

bool DecodeOgg(const uint8_t* data, size_t size, Pcm& out)
{
    // Clearing first leaves an empty Pcm when the decoder cannot be opened.
    out = Pcm{};
    auto decoder = OpenOggDecoder(data, size);
    return decoder && DecodeStream(*decoder, out);
}

bool DecodeMp3(const uint8_t* data, size_t size, Pcm& out)
{
    out = Pcm{};
    auto decoder = OpenMp3Decoder(data, size);
    return decoder && DecodeStream(*decoder, out);
}

bool DecodeSound(const uint8_t* data, size_t size, Pcm& out)
{
    switch (SniffSoundFormat(data, size)) {
    case SoundFormat::Wav:
        return DecodeWav(data, size, out);
    case SoundFormat::Ogg:
        return DecodeOgg(data, size, out);
    case SoundFormat::Mp3:
        return DecodeMp3(data, size, out);
    default:
        // Unrecognised data also clears the output.
        out = Pcm{};
        return false;
    }
}

} // namespace kit::sound
