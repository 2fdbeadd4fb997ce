// Ogg Vorbis through libvorbisfile, read from memory.
#include "kit/sound/decode.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kit::sound {
namespace {

// Works like fread: it counts whole elements only, so the count is cut to the elements that fit in
// the bytes left. For example, 10 bytes left with elementSize 4 copies 8 bytes and returns 2.
size_t ReadMemory(void* ptr, size_t elementSize, size_t count, void* source)
{
    if (elementSize == 0) return 0;
    auto* m = static_cast<MemoryReader*>(source);
    const size_t n = std::min(count, (m->size - m->pos) / elementSize);
    return m->Read(ptr, n * elementSize) / elementSize;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence)
{
    // Vorbisfile wants 0 or -1 here, not the new position. A refused seek leaves pos where it was.
    return static_cast<MemoryReader*>(source)->Seek(int64_t(offset), whence) < 0 ? -1 : 0;
}

long TellMemory(void* source)
{
    return long(static_cast<MemoryReader*>(source)->pos);
}

class OggDecoder final : public StreamDecoder {
public:
    bool Open(const uint8_t* data, size_t size)
    {
        reader_ = MemoryReader{data, size, 0};
        // There is no close callback because the bytes belong to the caller. Vorbisfile keeps the
        // address of reader_, so the decoder must stay where it is while file_ is open.
        const ov_callbacks callbacks = {ReadMemory, SeekMemory, nullptr, TellMemory};
        if (ov_open_callbacks(&reader_, &file_, nullptr, 0, callbacks) != 0) return false; // file_ is cleared
        // This is set before the checks below, so the destructor still clears file_ when Open
        // fails after this point.
        open_ = true;
        const vorbis_info* info = ov_info(&file_, -1);
        if (!info || info->channels < 1 || !FileRateAllowed(info->rate)) return false;
        rate_ = int(info->rate);
        const ogg_int64_t total = ov_pcm_total(&file_, -1);
        // A total of zero or less leaves the length at 0, meaning unknown. Any other total is
        // capped at MaxFramesAt the rate.
        length_ = total > 0 ? std::min<int64_t>(total, MaxFramesAt(rate_)) : 0;
        return true;
    }

    ~OggDecoder() override
    {
        if (open_) ov_clear(&file_);
    }

    int64_t Read(int16_t* stereo, int64_t maxFrames) override
    {
        int64_t done = 0;
        int faults = 0;
        while (done < maxFrames) {
            // Decode straight into the output when it is stereo; otherwise through the scratch buffer.
            const vorbis_info* info = ov_info(&file_, -1);
            const int channels = info ? info->channels : 0;
            if (channels < 1) break;
            char* target = channels == 2 ? reinterpret_cast<char*>(stereo + done * 2)
                                         : reinterpret_cast<char*>(scratch_);
            // Stereo may fill the rest of the output at 4 bytes a frame. Other layouts fit whole
            // frames into the 16384-byte scratch buffer: for 6 channels that is 1365 frames, or
            // 16380 bytes.
            const int64_t room = channels == 2 ? (maxFrames - done) * 4
                                               : std::min<int64_t>(sizeof scratch_ / (2 * channels),
                                                                   maxFrames - done) * 2 * channels;
            if (room < 2 * channels) break;
            int section = 0;
            // The arguments ask for little-endian, 2-byte, signed samples. The 1 MB cap keeps the
            // size within int.
            const long got = ov_read(&file_, target, int(std::min<int64_t>(room, 1 << 20)), 0, 2, 1, &section);
            if (got == 0) break;
            if (got < 0) {
                // A hole in the data is passed over; anything else ends the stream.
                if (got == OV_HOLE && ++faults < 64) continue;
                break;
            }
            // The link that was just read may have a channel count of its own.
            const vorbis_info* now = ov_info(&file_, section);
            const int readChannels = now ? now->channels : channels;
            if (readChannels != channels) break;
            // A read may end partway through the room, so frames come from the bytes actually
            // returned.
            const int64_t frames = got / (2 * channels);
            if (channels != 2) Spread(scratch_, channels, frames, stereo + done * 2);
            done += frames;
        }
        return done;
    }

private:
    // Mono is doubled; more channels keep the front left and right (Vorbis order: L, C, R ... except 4).
    static void Spread(const int16_t* in, int channels, int64_t frames, int16_t* out)
    {
        // The right channel's index is 0 for mono, so it is doubled, 1 for 2 or 4 channels, and 2
        // otherwise. For 6 channels, L takes index 0 and R takes index 2.
        const int right = channels == 1 ? 0 : (channels == 4 || channels == 2) ? 1 : 2;
        for (int64_t i = 0; i < frames; ++i) {
            out[i * 2] = in[i * channels];
            out[i * 2 + 1] = in[i * channels + right];
        }
    }

    MemoryReader reader_;
    OggVorbis_File file_{};
    bool open_ = false;
    int16_t scratch_[8192];
};

} // namespace

std::unique_ptr<StreamDecoder> OpenOggDecoder(const uint8_t* data, size_t size)
{
    if (!data || size < 4) return nullptr;
    auto decoder = std::make_unique<OggDecoder>();
    if (!decoder->Open(data, size)) return nullptr;
    return decoder;
}

} // namespace kit::sound
