// MP3 through libmpg123 over a reader handle on memory, output forced to S16 stereo.
#include "kit/sound/decode.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/types.h>

namespace kit::sound {
namespace {

mpg123_ssize_t ReadMemory(void* source, void* buffer, size_t bytes)
{
    return mpg123_ssize_t(static_cast<MemoryReader*>(source)->Read(buffer, bytes));
}

off_t SeekMemory(void* source, off_t offset, int whence)
{
    return off_t(static_cast<MemoryReader*>(source)->Seek(int64_t(offset), whence));
}

class Mp3Decoder final : public StreamDecoder {
public:
    bool Open(const uint8_t* data, size_t size)
    {
        static std::once_flag initialised;
        std::call_once(initialised, [] { mpg123_init(); });
        reader_ = MemoryReader{data, size, 0};
        int err = MPG123_OK;
        handle_ = mpg123_new(nullptr, &err);
        if (!handle_) return false;
        mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        // Every rate mpg123 knows, always as 16-bit stereo: it spreads mono itself.
        mpg123_format_none(handle_);
        const long* rates = nullptr;
        size_t count = 0;
        mpg123_rates(&rates, &count);
        for (size_t i = 0; i < count; ++i) mpg123_format(handle_, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);
        if (mpg123_replace_reader_handle(handle_, ReadMemory, SeekMemory, nullptr) != MPG123_OK) return false;
        if (mpg123_open_handle(handle_, &reader_) != MPG123_OK) return false;
        opened_ = true;
        // An exact length needs the whole file scanned (cheap: frame headers only).
        mpg123_scan(handle_);
        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK) return false;
        if (!FileRateAllowed(rate) || channels != 2 || encoding != MPG123_ENC_SIGNED_16) return false;
        rate_ = int(rate);
        const off_t total = mpg123_length(handle_);
        length_ = total > 0 ? std::min<int64_t>(total, MaxFramesAt(rate_)) : 0;
        return true;
    }

    ~Mp3Decoder() override
    {
        if (!handle_) return;
        if (opened_) mpg123_close(handle_);
        mpg123_delete(handle_);
    }

    int64_t Read(int16_t* stereo, int64_t maxFrames) override
    {
        int64_t done = 0;
        int faults = 0;
        while (done < maxFrames && !ended_) {
            size_t bytes = 0;
            const size_t room = size_t(std::min<int64_t>(maxFrames - done, 1 << 18)) * 4;
            const int result = mpg123_read(handle_, reinterpret_cast<unsigned char*>(stereo + done * 2), room, &bytes);
            done += int64_t(bytes / 4);
            if (result == MPG123_OK || result == MPG123_NEW_FORMAT) {
                // A format change cannot alter what we forced; nothing read twice in a row means no progress.
                if (bytes == 0 && ++faults > 16) ended_ = true;
                continue;
            }
            ended_ = true; // MPG123_DONE or an error
        }
        return done;
    }

private:
    MemoryReader reader_;
    mpg123_handle* handle_ = nullptr;
    bool opened_ = false;
    bool ended_ = false;
};

} // namespace

std::unique_ptr<StreamDecoder> OpenMp3Decoder(const uint8_t* data, size_t size)
{
    if (!data || size < 4) return nullptr;
    auto decoder = std::make_unique<Mp3Decoder>();
    if (!decoder->Open(data, size)) return nullptr;
    return decoder;
}

} // namespace kit::sound
