// The sound decoders: a whole file in memory to signed 16-bit stereo at the file's own rate. The decoder
// is chosen by content ("RIFF....WAVE", "OggS", an ID3 tag or an MPEG frame sync), never by a file name.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace kit::sound {

enum class SoundFormat { Unknown, Wav, Ogg, Mp3 };
SoundFormat SniffSoundFormat(const uint8_t* data, size_t size);

// Files at rates outside this range are refused, and decoding stops after this much sound (no asset comes
// near it; a hostile header could claim far more).
constexpr int kMinFileRate = 1000;
constexpr int kMaxFileRate = 192000;
constexpr int64_t kMaxSoundSeconds = 20 * 60;
bool FileRateAllowed(int64_t rate);
int64_t MaxFramesAt(int rate);

// Decoded sound: interleaved stereo frames.
struct Pcm {
    int rate = 0;
    std::vector<int16_t> samples;
    int64_t Frames() const { return int64_t(samples.size() / 2); }
};

// A decoder that hands out frames piece by piece, for music decoded in the background. The bytes it reads
// must outlive it.
class StreamDecoder {
public:
    virtual ~StreamDecoder() = default;
    int Rate() const { return rate_; }
    // Total frames as the file states them; 0 when unknown.
    int64_t LengthEstimate() const { return length_; }
    // Writes up to `maxFrames` stereo frames; 0 at the end of the stream or on a fault it cannot pass.
    virtual int64_t Read(int16_t* stereo, int64_t maxFrames) = 0;

protected:
    int rate_ = 0;
    int64_t length_ = 0;
};

// Null when the bytes are not a stream the decoder can play.
std::unique_ptr<StreamDecoder> OpenOggDecoder(const uint8_t* data, size_t size);
std::unique_ptr<StreamDecoder> OpenMp3Decoder(const uint8_t* data, size_t size);

// Reads a stream to its end (at most MaxFramesAt its rate). False when it gave no frames.
bool DecodeStream(StreamDecoder& decoder, Pcm& out);

// Each fills `out` and returns true, or returns false with `out` empty.
bool DecodeWav(const uint8_t* data, size_t size, Pcm& out);
bool DecodeOgg(const uint8_t* data, size_t size, Pcm& out);
bool DecodeMp3(const uint8_t* data, size_t size, Pcm& out);
bool DecodeSound(const uint8_t* data, size_t size, Pcm& out);

// A file held in memory, read and seeked by the codec libraries' callbacks.
struct MemoryReader {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;

    // Copies up to `bytes`; returns how many were copied.
    size_t Read(void* buffer, size_t bytes)
    {
        const size_t n = std::min(bytes, size - pos);
        std::memcpy(buffer, data + pos, n);
        pos += n;
        return n;
    }

    // whence as for fseek; the new position, or -1 (and no move) when it would leave the data.
    int64_t Seek(int64_t offset, int whence)
    {
        int64_t base = 0;
        switch (whence) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = int64_t(pos); break;
        case SEEK_END: base = int64_t(size); break;
        default: return -1;
        }
        if (offset < -base || offset > int64_t(size) - base) return -1;
        pos = size_t(base + offset);
        return int64_t(pos);
    }
};

} // namespace kit::sound
