// File encoders of the generator: PNG through libpng, BMP and WAV by hand, Ogg Vorbis through
// libvorbisenc, MP3 through LAME. None of them writes a time stamp, so equal input gives equal bytes.
#include "tools/datagen/datagen.h"

#include <lame/lame.h>
#include <png.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <map>

namespace datagen {

namespace {

// Writes the low 16 bits little-endian, low byte first: 0x1234 becomes 34 12, and any bits above
// 0xFFFF are dropped.
void PutU16(Bytes& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// Writes all four bytes little-endian: 0x0A0B0C0D becomes 0D 0C 0B 0A, the byte order the BMP and
// WAV headers use.
void PutU32(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Copies exactly four characters and no terminator, so `tag` must hold at least four.
void PutTag(Bytes& out, const char* tag)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag[i]));
}

// Reaches libpng's callbacks through both its io pointer and its error pointer; `message` stays
// empty unless PngError ran.
struct PngSink {
    Bytes* out;
    char message[200];
};

// Appends each chunk libpng emits, so the PNG is built wholly in memory.
void PngWrite(png_structp png, png_bytep data, png_size_t length)
{
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    sink->out->insert(sink->out->end(), data, data + length);
}

// Bytes go straight into the vector, so there is nothing to flush.
void PngFlush(png_structp) {}

// Copies the message, cut to 199 characters, then jumps back to the setjmp in WritePngRows; libpng
// requires an error handler not to return.
void PngError(png_structp png, png_const_charp message)
{
    auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
    std::snprintf(sink->message, sizeof sink->message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are dropped so encoding prints nothing.
void PngWarning(png_structp, png_const_charp) {}

// Kept apart from any object with a destructor: libpng leaves by longjmp on an error.
bool WritePngRows(PngSink* sink, png_bytepp rows, int w, int h, bool withAlpha, int level)
{
    // The sink is the error pointer, so PngError can find its message buffer.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, PngError, PngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // Only the write struct exists yet, so only it is freed.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // setjmp returns nonzero when PngError jumps back here; both structs are freed and the caller
    // reads the message from the sink.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, sink, PngWrite, PngFlush);
    // Eight bits per channel, RGBA or RGB as `withAlpha` says, matching the channel count
    // EncodePng packs.
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, level);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

// Repacks the 0xAARRGGBB words into libpng's byte order in one contiguous buffer and points a row
// table into it; that buffer must outlive WritePngRows.
bool EncodePng(const std::vector<uint32_t>& pixels, int w, int h, bool withAlpha, Bytes& out, std::string& error,
               int level)
{
    // Guards the indexing below: w=3, h=2 needs exactly 6 pixels.
    if (w <= 0 || h <= 0 || pixels.size() != size_t(w) * size_t(h)) {
        error = "bad picture size";
        return false;
    }
    const int channels = withAlpha ? 4 : 3;
    std::vector<uint8_t> data(size_t(w) * size_t(h) * size_t(channels));
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        uint8_t* row = data.data() + size_t(y) * size_t(w) * size_t(channels);
        rows[size_t(y)] = row;
        for (int x = 0; x < w; ++x) {
            const uint32_t p = pixels[size_t(y) * size_t(w) + size_t(x)];
            uint8_t* q = row + size_t(x) * size_t(channels);
            // 0x80FF2010 gives R=FF, G=20, B=10 and, with alpha, A=80.
            q[0] = uint8_t(p >> 16);
            q[1] = uint8_t(p >> 8);
            q[2] = uint8_t(p);
            if (withAlpha) q[3] = uint8_t(p >> 24);
        }
    }
    out.clear();
    // The message starts zeroed, so an empty one means libpng failed before PngError ran (a create
    // call returning null), reported as out of memory.
    PngSink sink{&out, {0}};
    if (!WritePngRows(&sink, rows.data(), w, h, withAlpha, level)) {
        error = std::string("PNG encoder: ") + (sink.message[0] ? sink.message : "out of memory");
        return false;
    }
    return true;
}

// Alpha is masked off, so colours that differ only in alpha share one palette entry.
bool EncodeBmp(const std::vector<uint32_t>& pixels, int w, int h, Bytes& out)
{
    if (w <= 0 || h <= 0 || pixels.size() != size_t(w) * size_t(h)) return false;
    std::map<uint32_t, int> palette;
    for (uint32_t p : pixels) {
        palette.emplace(p & 0xFFFFFFu, 0);
        // Stopping at the 257th distinct colour is enough to know the palette cannot be used.
        if (palette.size() > 256) break;
    }
    const bool indexed = palette.size() <= 256;
    if (indexed) {
        int i = 0;
        // std::map is ordered, so indices follow ascending 0x00RRGGBB values and equal pictures
        // give equal palettes.
        for (auto& entry : palette) entry.second = i++;
    }
    const int bits = indexed ? 8 : 24;
    // Rows are padded to a multiple of 4 bytes: w=5 at 24 bits is 15 bytes, and (15+3)&~3 gives
    // 16; at 8 bits, 5 gives 8.
    const uint32_t stride = (uint32_t(w) * uint32_t(bits) / 8 + 3) & ~3u;
    const uint32_t paletteBytes = indexed ? uint32_t(palette.size()) * 4 : 0;
    // A 14-byte file header and a 40-byte info header come first, then 4 bytes per palette entry.
    const uint32_t dataOffset = 14 + 40 + paletteBytes;
    const uint32_t fileSize = dataOffset + stride * uint32_t(h);
    out.clear();
    out.reserve(fileSize);
    out.push_back('B');
    out.push_back('M');
    PutU32(out, fileSize);
    PutU32(out, 0);
    PutU32(out, dataOffset);
    PutU32(out, 40);
    PutU32(out, uint32_t(w));
    PutU32(out, uint32_t(h)); // positive: rows run bottom-up
    PutU16(out, 1);
    PutU16(out, uint32_t(bits));
    PutU32(out, 0); // BI_RGB
    PutU32(out, stride * uint32_t(h));
    PutU32(out, 2835); // 72 dpi
    PutU32(out, 2835);
    // Number of palette colours used, and zero for 24-bit.
    PutU32(out, indexed ? uint32_t(palette.size()) : 0);
    PutU32(out, 0);
    if (indexed) {
        for (auto& entry : palette) {
            // Palette entries are stored blue, green, red, then a zero byte.
            out.push_back(uint8_t(entry.first));
            out.push_back(uint8_t(entry.first >> 8));
            out.push_back(uint8_t(entry.first >> 16));
            out.push_back(0);
        }
    }
    // A positive height means rows run bottom-up, so the last row of `pixels` is written first.
    for (int y = h - 1; y >= 0; --y) {
        const size_t rowStart = out.size();
        for (int x = 0; x < w; ++x) {
            const uint32_t p = pixels[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFFu;
            if (indexed) {
                // Every colour is in the map, because the scan only stops early when the picture
                // is not indexed.
                out.push_back(uint8_t(palette[p]));
            } else {
                // 24-bit pixels are stored blue, green, red.
                out.push_back(uint8_t(p));
                out.push_back(uint8_t(p >> 8));
                out.push_back(uint8_t(p >> 16));
            }
        }
        while (out.size() - rowStart < stride) out.push_back(0);
    }
    return true;
}

void EncodeWav(const std::vector<int16_t>& samples, int rate, Bytes& out)
{
    // Two bytes per mono 16-bit sample.
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    out.clear();
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size counts everything after its first 8 bytes: 4 for "WAVE", 24 for the fmt chunk,
    // 8 for the data header, and the data itself.
    PutU32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, 1); // PCM
    PutU16(out, 1); // mono
    PutU32(out, uint32_t(rate));
    // Byte rate is rate × 2, so 22050 Hz gives 44100 bytes per second; the block align below is 2.
    PutU32(out, uint32_t(rate) * 2);
    PutU16(out, 2);
    PutU16(out, 16);
    PutTag(out, "data");
    PutU32(out, dataBytes);
    // The cast keeps the two's-complement bits: -1 is written as FF FF.
    for (int16_t s : samples) PutU16(out, uint16_t(s));
}

bool EncodeOgg(const std::vector<float>& samples, int rate, float quality, uint32_t serial, Bytes& out,
               std::string& error)
{
    vorbis_info vi;
    vorbis_info_init(&vi);
    // A nonzero result means libvorbis refuses this rate and quality pair; only `vi` exists yet to
    // clear.
    if (vorbis_encode_init_vbr(&vi, 1, rate, quality) != 0) {
        vorbis_info_clear(&vi);
        error = "Vorbis encoder refused rate " + std::to_string(rate);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // Masking to 31 bits keeps the int conversion non-negative; a fixed serial, rather than a
    // random one, keeps the bytes equal from run to run.
    ogg_stream_init(&os, int(serial & 0x7FFFFFFF));
    out.clear();
    auto takePage = [&out](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&os, &page) != 0) takePage(page);

    constexpr size_t kChunk = 4096;
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        // `n` reaches 0 once every sample has been handed over, including on the first pass when
        // `samples` is empty.
        const size_t n = std::min(kChunk, samples.size() - done);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, int(n));
            // The stream is mono, so only channel 0 of the analysis buffer is filled.
            std::memcpy(buffer[0], samples.data() + done, n * sizeof(float));
            vorbis_analysis_wrote(&vd, int(n));
            done += n;
        } else {
            // Writing zero samples marks the end of input, so the encoder emits the remaining
            // blocks and the end-of-stream packet.
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                // pageout returns only full pages; taking pages stops at the one flagged
                // end-of-stream.
                while (!eos && ogg_stream_pageout(&os, &page) != 0) {
                    takePage(page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        // Catches a stream whose last packets did not fill a page, so the final page is still
        // written.
        if (n == 0 && !eos) {
            // Everything was handed over: whatever the stream still holds is the last page.
            while (ogg_stream_flush(&os, &page) != 0) takePage(page);
            eos = true;
        }
    }
    // Cleared in the reverse order of initialisation.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return true;
}

// Constant bitrate mono at `kbps`, with no VBR tag frame, so the output is bare MP3 frames.
bool EncodeMp3(const std::vector<int16_t>& samples, int rate, int kbps, Bytes& out, std::string& error)
{
    lame_global_flags* gf = lame_init();
    if (!gf) {
        error = "LAME did not start";
        return false;
    }
    lame_set_in_samplerate(gf, rate);
    lame_set_out_samplerate(gf, rate);
    lame_set_num_channels(gf, 1);
    lame_set_mode(gf, MONO);
    lame_set_VBR(gf, vbr_off);
    lame_set_brate(gf, kbps);
    lame_set_quality(gf, 5);
    lame_set_bWriteVbrTag(gf, 0);
    // A negative result means LAME refuses the settings, for example a rate and bitrate pair it
    // cannot encode.
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        error = "LAME refused the settings";
        return false;
    }
    out.clear();
    constexpr int kChunk = 8192;
    // LAME's worst case for n samples is 1.25 × n + 7200 bytes; for 8192 samples that is 10240 +
    // 7200 = 17440.
    std::vector<unsigned char> buffer(size_t(kChunk) * 5 / 4 + 7200);
    std::vector<short> pcm(kChunk);
    for (size_t done = 0; done < samples.size();) {
        const int n = int(std::min<size_t>(kChunk, samples.size() - done));
        std::copy(samples.begin() + long(done), samples.begin() + long(done) + n, pcm.begin());
        // The same buffer is passed as both channels; with one channel set, LAME reads only the
        // first. A return of 0 just means LAME is still holding the input.
        const int bytes = lame_encode_buffer(gf, pcm.data(), pcm.data(), n, buffer.data(), int(buffer.size()));
        if (bytes < 0) {
            lame_close(gf);
            error = "LAME encode failed";
            return false;
        }
        out.insert(out.end(), buffer.begin(), buffer.begin() + bytes);
        done += size_t(n);
    }
    // The flush emits the frames LAME still buffers.
    const int tail = lame_encode_flush(gf, buffer.data(), int(buffer.size()));
    if (tail > 0) out.insert(out.end(), buffer.begin(), buffer.begin() + tail);
    lame_close(gf);
    return true;
}

} // namespace datagen
