// The decoders on tiny fixtures: WAV variants built here, Ogg Vorbis and MP3 files made by
// tests/data/sound/make_fixtures.sh (0.3 s of a 441 Hz sine, left channel only, or mono).
#include "kit/kit.h"
#include "kit/kit_test.h"
#include "kit/sound/decode.h"
#include "kit/sound/mixer.h"
#include "tests/kit/sound_fixtures.h"
#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

using namespace kit::sound;
using soundtest::MakeWavRaw;

namespace {

// The tests assert the result is non-empty before decoding it.
std::vector<uint8_t> ReadFixture(const std::string& name)
{
    return vqtest::ReadBytes(vqtest::DataPath("sound/" + name));
}

// Each int keeps only its low 8 bits when cast to uint8_t.
std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> b;
    for (int v : values) b.push_back(uint8_t(v));
    return b;
}

double Rms(const Pcm& pcm, int channel)
{
    double sum = 0;
    // Samples are interleaved stereo: channel c of frame i sits at i * 2 + c.
    for (int64_t i = 0; i < pcm.Frames(); ++i) sum += double(pcm.samples[size_t(i * 2 + channel)]) * pcm.samples[size_t(i * 2 + channel)];
    // The max with 1 avoids dividing by zero, so an empty Pcm gives 0.
    return std::sqrt(sum / double(std::max<int64_t>(pcm.Frames(), 1)));
}

// Cycles of one channel: swings from below -4000 to above +4000, so coding noise near zero does not count.
int Cycles(const Pcm& pcm, int channel)
{
    int cycles = 0;
    // Latch: a crossing above +4000 counts only after the signal has been below -4000, so each
    // full swing counts once.
    bool low = false;
    for (int64_t i = 0; i < pcm.Frames(); ++i) {
        const int s = pcm.samples[size_t(i * 2 + channel)];
        if (s < -4000) low = true;
        if (s > 4000 && low) {
            ++cycles;
            low = false;
        }
    }
    return cycles;
}

} // namespace

TEST(SoundDecode, WavSampleFormatsBecomeSigned16Stereo)
{
    // Builds one stereo frame of two 32-bit floats from their in-memory bytes.
    auto f32 = [](float a, float b) {
        std::vector<uint8_t> p(8);
        std::memcpy(p.data(), &a, 4);
        std::memcpy(p.data() + 4, &b, 4);
        return p;
    };
    // Traced conversions: 8-bit is unsigned around 0x80, so 0xC0 gives (0xC0 - 0x80) * 256 = 16384
    // and 0x00 gives -32768; mono frames are doubled into both sides; bytes CC ED read
    // little-endian give -0x1234; float 0.5 gives 16384. The tolerance of 1 allows for rounding.
    const struct {
        const char* name;
        std::vector<uint8_t> wav;
        int rate;
        std::vector<int16_t> expected; // stereo frames
    } cases[] = {
        {"8-bit mono", MakeWavRaw(1, 1, 11025, 8, Bytes({0x80, 0xC0, 0x00})), 11025, {0, 0, 16384, 16384, -32768, -32768}},
        {"16-bit stereo", MakeWavRaw(1, 2, 44100, 16, Bytes({0x34, 0x12, 0xCC, 0xED})), 44100, {0x1234, -0x1234}},
        {"16-bit mono", MakeWavRaw(1, 1, 22050, 16, Bytes({0x00, 0x80, 0xFF, 0x7F})), 22050, {-32768, -32768, 32767, 32767}},
        {"float stereo", MakeWavRaw(3, 2, 48000, 32, f32(0.5f, -0.25f)), 48000, {16384, -8192}},
    };
    for (auto& c : cases) {
        Pcm pcm;
        ASSERT_TRUE(DecodeWav(c.wav.data(), c.wav.size(), pcm)) << c.name;
        EXPECT_EQ(pcm.rate, c.rate) << c.name;
        ASSERT_EQ(pcm.samples.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(pcm.samples[i], c.expected[i], 1) << c.name << " sample " << i;
    }
}

TEST(SoundDecode, OggAndMp3FixturesDecodeToTheirTone)
{
    const struct {
        const char* file;
        int rate;
        bool mono;
    } cases[] = {
        {"tone_stereo44.ogg", 44100, false},
        {"tone_mono22.ogg", 22050, true},
        {"tone_stereo44.mp3", 44100, false},
        {"tone_mono22.mp3", 22050, true},
    };
    for (auto& c : cases) {
        auto bytes = ReadFixture(c.file);
        ASSERT_FALSE(bytes.empty()) << c.file;
        Pcm pcm;
        ASSERT_TRUE(DecodeSound(bytes.data(), bytes.size(), pcm)) << c.file;
        EXPECT_EQ(pcm.rate, c.rate) << c.file;
        // 0.3 s exactly: the MP3s carry the encoder's delay and padding, which mpg123 trims.
        EXPECT_NEAR(double(pcm.Frames()), 0.3 * c.rate, 2.0) << c.file;
        // 441 Hz for 0.3 s is 132.3 cycles; the margin of 2 covers the partial cycles at the ends.
        EXPECT_NEAR(Cycles(pcm, 0), 441 * 0.3, 2) << c.file;
        EXPECT_GT(Rms(pcm, 0), 8000.0) << c.file << ": the sine is on the left";
        if (c.mono) {
            EXPECT_NEAR(Rms(pcm, 1), Rms(pcm, 0), 1.0) << c.file << ": mono is spread to both sides";
        } else {
            // The 800 bound leaves room for coding noise leaking into the right channel.
            EXPECT_LT(Rms(pcm, 1), 800.0) << c.file << ": the right channel stays (nearly) silent";
        }
    }
}

TEST(SoundDecode, FormatIsChosenByContent)
{
    // "ID3" and a leading 0xFF 0xFB frame sync are enough for MP3; a RIFF container that is not a
    // WAVE, a bitmap header and empty input stay Unknown.
    const struct {
        std::vector<uint8_t> head;
        SoundFormat format;
    } cases[] = {
        {MakeWavRaw(1, 1, 8000, 8, Bytes({0x80})), SoundFormat::Wav},
        {ReadFixture("tone_mono22.ogg"), SoundFormat::Ogg},
        {ReadFixture("tone_mono22.mp3"), SoundFormat::Mp3},
        {Bytes({'I', 'D', '3', 4, 0}), SoundFormat::Mp3},
        {Bytes({0xFF, 0xFB, 0x90, 0x00}), SoundFormat::Mp3},
        {Bytes({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}), SoundFormat::Unknown},
        {Bytes({'B', 'M', 0, 0}), SoundFormat::Unknown},
        {{}, SoundFormat::Unknown},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(SniffSoundFormat(cases[i].head.data(), cases[i].head.size()), cases[i].format) << "case " << i;
}

TEST(SoundDecode, CorruptFilesAreRefused)
{
    auto ogg = ReadFixture("tone_stereo44.ogg");
    auto mp3 = ReadFixture("tone_stereo44.mp3");
    auto wav = MakeWavRaw(1, 2, 44100, 16, std::vector<uint8_t>(400, 0x11));
    // Writes a little-endian 32-bit value at a header offset of the 44-byte canonical WAV header:
    // 20 is the format tag, 22 the channel count, 24 the sample rate, 40 the data size.
    auto withField = [&](size_t offset, uint32_t value) {
        auto w = wav;
        for (int i = 0; i < 4; ++i) w[offset + size_t(i)] = uint8_t(value >> (8 * i));
        return w;
    };
    auto headOf = [](const std::vector<uint8_t>& b, size_t n) { return std::vector<uint8_t>(b.begin(), b.begin() + std::ptrdiff_t(n)); };
    // The magic followed by 2000 bytes of (i * 37 + 11) mod 256, so sniffing matches but decoding
    // must fail.
    auto garbage = [](const char* magic) {
        std::vector<uint8_t> b(magic, magic + std::strlen(magic));
        for (int i = 0; i < 2000; ++i) b.push_back(uint8_t(i * 37 + 11));
        return b;
    };
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"RIFF only", Bytes({'R', 'I', 'F', 'F'})},
        {"wav cut in its header", headOf(wav, 30)},
        {"wav with no data chunk", headOf(wav, 36)},
        {"wav rate 0", withField(24, 0)},
        {"wav rate 50", withField(24, 50)},
        {"wav of 0 channels", [&] { auto w = wav; w[22] = 0; w[23] = 0; return w; }()},
        {"wav of an unknown format tag", [&] { auto w = wav; w[20] = 0x77; w[21] = 0x77; return w; }()},
        {"ogg cut in its header", headOf(ogg, 60)},
        {"OggS and garbage", garbage("OggS")},
        {"ID3 and garbage", garbage("ID3")},
        {"mp3 cut before a frame", headOf(mp3, 3)},
        {"no known format", garbage("junk")},
    };
    for (auto& c : cases) {
        Pcm pcm;
        EXPECT_FALSE(DecodeSound(c.bytes.data(), c.bytes.size(), pcm)) << c.name;
        // The output must stay empty after a refusal, not hold part of a decode.
        EXPECT_TRUE(pcm.samples.empty()) << c.name;
        // The loader reports the same refusal as -1.
        EXPECT_EQ(LoadSoundFromMemory(c.bytes.data(), c.bytes.size(), 3), -1) << c.name;
    }
}

TEST(SoundDecode, AWavChunkLongerThanTheFileIsCutToTheFile)
{
    // A data chunk claiming 2 GB in a file of 444 bytes: the 100 frames that are there, and no 2 GB buffer.
    auto wav = MakeWavRaw(1, 2, 44100, 16, std::vector<uint8_t>(400, 0x11));
    // 0x7FFFFFFF written little-endian at offset 40, the data chunk's size.
    wav[40] = 0xFF;
    wav[41] = 0xFF;
    wav[42] = 0xFF;
    wav[43] = 0x7F;
    Pcm pcm;
    ASSERT_TRUE(DecodeWav(wav.data(), wav.size(), pcm));
    // The 400 bytes that are present, at 4 bytes per 16-bit stereo frame, give 100 frames.
    EXPECT_EQ(pcm.Frames(), 100);
    EXPECT_EQ(pcm.samples[0], 0x1111);
}

class SoundBackgroundDecode : public vqtest::HeadlessTest {};

TEST_F(SoundBackgroundDecode, MusicDecodedInTheBackgroundMatchesAWholeDecode)
{
    for (const char* file : {"tone_stereo44.ogg", "tone_mono22.mp3"}) {
        auto bytes = ReadFixture(file);
        Pcm whole;
        ASSERT_TRUE(DecodeSound(bytes.data(), bytes.size(), whole)) << file;

        // Treat anything over 1000 frames as music: the fixture takes the background path.
        SetBackgroundDecodeFrames(1000);
        // The fixture has more than 1000 frames, so this handle takes the background path.
        const int music = LoadSoundFromMemory(bytes.data(), bytes.size(), 3);
        // A threshold of 2^40 frames puts this second load on the whole-decode path.
        SetBackgroundDecodeFrames(int64_t(1) << 40);
        const int effect = LoadSoundFromMemory(bytes.data(), bytes.size(), 3);
        ASSERT_GT(music, 0) << file;
        ASSERT_GT(effect, 0) << file;

        // Both play at the file's rate; headless stepping waits for the decoder, so the mixed output and the
        // moment the sound ends are the same on every run.
        const int frames = int(whole.Frames() * MixerRate() / whole.rate) + 10;
        std::vector<int16_t> a(size_t(frames) * 2), b(size_t(frames) * 2);
        KitPlaySound(music, SoundPlayTypeBackground, 1);
        MixOutput(a.data(), frames);
        EXPECT_EQ(KitIsSoundPlaying(music), 0) << file;
        KitPlaySound(effect, SoundPlayTypeBackground, 1);
        MixOutput(b.data(), frames);
        EXPECT_EQ(KitIsSoundPlaying(effect), 0) << file;
        // Equal buffers mean the background path gave the same samples and the same end point as
        // the whole decode.
        EXPECT_EQ(a, b) << file;

        KitDeleteHandle(music);
        KitDeleteHandle(effect);
    }
}

TEST_F(SoundBackgroundDecode, DeletingMusicStillDecodingIsSafe)
{
    auto bytes = ReadFixture("tone_stereo44.ogg");
    // A 100-frame threshold sends the fixture down the background path on every load.
    SetBackgroundDecodeFrames(100);
    for (int i = 0; i < 8; ++i) {
        const int music = LoadSoundFromMemory(bytes.data(), bytes.size(), 3);
        ASSERT_GT(music, 0);
        KitPlaySound(music, SoundPlayTypeLoop, 1);
        // The clock is advanced by a different amount on each pass (0 to 7), so each deletion
        // lands at a different point of the decode.
        KitTestAdvanceClock(i);
        // Deletion is expected to return 0 even while the decoder may still be running.
        EXPECT_EQ(KitDeleteHandle(music), 0);
    }
    // The last one stays loaded: shutting the kit down must stop its decoder cleanly.
    EXPECT_GT(LoadSoundFromMemory(bytes.data(), bytes.size(), 3), 0);
}
