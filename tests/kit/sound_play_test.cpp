// Sound handles on the headless kit: play types, restarts, play buffers, volumes, frequency and loops,
// checked on the samples the mixer produces and on KitIsSoundPlaying as the manual clock moves.
#include "kit/kit.h"
#include "kit/kit_internal.h"
#include "kit/kit_test.h"
#include "kit/sound/mixer.h"
#include "tests/kit/sound_fixtures.h"
#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace kit::sound;
using soundtest::FlatFrames;
using soundtest::MakeWav16;
using soundtest::RampFrames;

namespace {

// Load wraps interleaved stereo samples in an in-memory 16-bit WAV and loads it with the given
// number of play buffers. The asserts treat a handle above 0 as success. Mix pulls frames through
// MixOutput, which advances every playing sound of the headless kit together.
class SoundPlay : public vqtest::HeadlessTest {
protected:
    static int Load(const std::vector<int16_t>& frames, int rate = 44100, int playBuffers = 3)
    {
        auto wav = MakeWav16(rate, 2, frames);
        return LoadSoundFromMemory(wav.data(), wav.size(), playBuffers);
    }

    // Each call consumes `frames` frames from every playing voice, so calls whose result is
    // discarded serve to move playback forward.
    static std::vector<int16_t> Mix(int frames)
    {
        std::vector<int16_t> out(size_t(frames) * 2);
        MixOutput(out.data(), frames);
        return out;
    }

    // Left sample of the next output frame.
    static int Next() { return Mix(1)[0]; }
};

} // namespace

// The loop points are set in milliseconds on the handle before it plays: 10 ms is frame 441 and 20
// ms is frame 882 at 44100 Hz. Mixing 2000 frames passes the jump twice, and the right channel
// mirrors the left.
TEST_F(SoundPlay, LoopPointsInMillisecondsLandOnTheirFrames)
{
    const int h = Load(RampFrames(2000));
    ASSERT_GT(h, 0);
    ASSERT_EQ(KitSetLoopBackTime(10, h), 0); // frame 441
    ASSERT_EQ(KitSetLoopEndTime(20, h), 0);  // frame 882
    ASSERT_EQ(KitPlaySound(h, SoundPlayTypeLoop, 1), 0);
    auto out = Mix(2000);
    EXPECT_EQ(out[881 * 2], 881);
    EXPECT_EQ(out[882 * 2], 441);
    EXPECT_EQ(out[882 * 2 + 1], -441);
    EXPECT_EQ(out[(882 + 441) * 2], 441);
    EXPECT_EQ(KitIsSoundPlaying(h), 1);

    // A background play ignores the loop points and ends with the data.
    KitStopSound(h);
    ASSERT_EQ(KitPlaySound(h, SoundPlayTypeBackground, 1), 0);
    // Mixing 2001 frames covers the 2000 data frames plus the one extra frame that ends a one-shot
    // play.
    out = Mix(2001);
    EXPECT_EQ(out[1500 * 2], 1500);
    EXPECT_EQ(KitIsSoundPlaying(h), 0);

    // Negative times are rejected with -1.
    EXPECT_EQ(KitSetLoopEndTime(-1, h), -1);
    EXPECT_EQ(KitSetLoopBackTime(-1, h), -1);
}

// Mixing 500 frames while the sound is stopped does not move its stop position. The resume after
// that therefore still starts at frame 1000.
TEST_F(SoundPlay, RestartZeroResumesWhereTheSoundWasStopped)
{
    const int h = Load(RampFrames(3000));
    ASSERT_EQ(KitPlaySound(h, SoundPlayTypeBackground, 1), 0);
    Mix(1000);
    ASSERT_EQ(KitStopSound(h), 0);
    EXPECT_EQ(KitIsSoundPlaying(h), 0);
    EXPECT_EQ(Mix(500), std::vector<int16_t>(1000, 0)) << "a stopped sound is silent";

    ASSERT_EQ(KitPlaySound(h, SoundPlayTypeLoop, 0), 0);
    EXPECT_EQ(Next(), 1000) << "restart 0 goes on from the stop position";

    KitStopSound(h);
    KitPlaySound(h, SoundPlayTypeBackground, 1);
    EXPECT_EQ(Next(), 0) << "restart 1 starts from the top";

    // Next has already consumed frame 0. Mixing 3000 more frames goes one past the 3000-frame
    // sound, so it ends.
    Mix(3000);
    ASSERT_EQ(KitIsSoundPlaying(h), 0);
    KitPlaySound(h, SoundPlayTypeBackground, 0);
    EXPECT_EQ(Next(), 0) << "after playing to its end there is nothing to resume";
}

// If the play type had not changed to loop, the 300-frame sound would have ended during the
// 1000-frame mix. Output 100 and 101 following directly on the first 100 frames shows that one
// play kept running.
TEST_F(SoundPlay, RestartZeroOnAPlayingSoundOnlyChangesItsPlayType)
{
    const int h = Load(RampFrames(300));
    KitPlaySound(h, SoundPlayTypeBackground, 1);
    Mix(100);
    ASSERT_EQ(KitPlaySound(h, SoundPlayTypeLoop, 0), 0);
    auto out = Mix(2);
    EXPECT_EQ(out[0], 100) << "no second play joins in";
    EXPECT_EQ(out[2], 101);
    Mix(1000);
    EXPECT_EQ(KitIsSoundPlaying(h), 1) << "the running play now loops";
}

// The plays start 100 frames apart, so at Next they sit at frames 300, 200 and 100, and the output
// is their sum. By the fourth play the oldest has reached 301 and drops back to 0. The other two
// are at 201 and 101.
TEST_F(SoundPlay, ThreePlayBuffersOverlapAndAFourthPlayRestartsTheOldest)
{
    const int h = Load(RampFrames(5000));
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(KitPlaySound(h, SoundPlayTypeBackground, 1), 0);
        Mix(100);
    }
    EXPECT_EQ(Next(), 300 + 200 + 100) << "three plays of one handle sound together";
    ASSERT_EQ(KitPlaySound(h, SoundPlayTypeBackground, 1), 0);
    EXPECT_EQ(Next(), 0 + 201 + 101) << "the play that started first starts over";

    const int single = Load(RampFrames(5000), 44100, 1);
    // Stopping `h` silences all three of its plays, so the next output comes from `single` alone.
    KitStopSound(h);
    KitPlaySound(single, SoundPlayTypeBackground, 1);
    Mix(100);
    KitPlaySound(single, SoundPlayTypeBackground, 1);
    EXPECT_EQ(Next(), 0) << "one play buffer: a new play replaces the old";
}

// A frequency of -1 plays at the file's own rate. The handle keeps the frequency set for each
// case, and every case starts over with restart 1. Each pair of clock steps brackets the computed
// length.
TEST_F(SoundPlay, FrequencyChangesTheFramesConsumed)
{
    // 1000 frames at 44100 Hz: 22.7 ms at its own rate, 51.3 ms at 19500 Hz, 400 ms at 2500 Hz.
    const int h = Load(FlatFrames(1000, 1000));
    const struct {
        int frequency;
        int stillPlayingMs;
        int endedMs;
    } cases[] = {{-1, 21, 25}, {19500, 50, 53}, {2500, 398, 402}};
    for (auto& c : cases) {
        ASSERT_EQ(KitSetSoundFrequency(c.frequency, h), 0);
        KitPlaySound(h, SoundPlayTypeBackground, 1);
        KitTestAdvanceClock(c.stillPlayingMs);
        EXPECT_EQ(KitIsSoundPlaying(h), 1) << c.frequency << " Hz at " << c.stillPlayingMs << " ms";
        KitTestAdvanceClock(c.endedMs - c.stillPlayingMs);
        EXPECT_EQ(KitIsSoundPlaying(h), 0) << c.frequency << " Hz at " << c.endedMs << " ms";
    }

    // A file plays at its own rate by default: 1000 frames at 22050 Hz last 45.4 ms.
    const int half = Load(FlatFrames(1000, 1000), 22050);
    KitPlaySound(half, SoundPlayTypeBackground, 1);
    KitTestAdvanceClock(44);
    EXPECT_EQ(KitIsSoundPlaying(half), 1);
    KitTestAdvanceClock(3);
    EXPECT_EQ(KitIsSoundPlaying(half), 0);

    // Each of 0, 50, -2 and 400000 is refused.
    for (int bad : {0, 50, -2, 400000}) EXPECT_EQ(KitSetSoundFrequency(bad, h), -1) << bad;
}

// The new frequency is applied to the voice that is already sounding, not just to later plays.
// Output 100 and 102 shows a step of 2 taking effect on the next frame.
TEST_F(SoundPlay, FrequencyChangeReachesAPlayingVoice)
{
    const int h = Load(RampFrames(20000));
    KitPlaySound(h, SoundPlayTypeBackground, 1);
    Mix(100);
    KitSetSoundFrequency(88200, h);
    auto out = Mix(2);
    EXPECT_EQ(out[0], 100);
    EXPECT_EQ(out[2], 102) << "twice the rate: every other frame";
}

// 200 gives 20000 * 0.5445 = 10890, and 128 gives 20000 * 0.1784 = 3568. The tolerance of 4 covers
// the rounding of the fixed-point gain.
TEST_F(SoundPlay, NextPlayVolumeLastsOnePlay)
{
    const int h = Load(FlatFrames(10000, 20000));
    const int full = 20000, at200 = 10890, at128 = 3568; // 20000 * (v/255)^2.5
    ASSERT_EQ(KitSetSoundVolume(200, h), 0);
    KitPlaySound(h, SoundPlayTypeBackground, 1);
    EXPECT_NEAR(Next(), at200, 4);
    KitStopSound(h);

    ASSERT_EQ(KitSetNextPlayVolume(128, h), 0);
    KitPlaySound(h, SoundPlayTypeBackground, 1);
    EXPECT_NEAR(Next(), at128, 4) << "the next play takes the one-off volume";
    KitStopSound(h);
    KitPlaySound(h, SoundPlayTypeBackground, 1);
    EXPECT_NEAR(Next(), at200, 4) << "and the play after it the handle's own volume";

    KitSetSoundVolume(255, h);
    EXPECT_EQ(Next(), full) << "the handle's volume also reaches a play already sounding";

    KitStopSound(h);
    KitSetNextPlayVolume(0, h);
    KitPlaySound(h, SoundPlayTypeBackground, 1);
    EXPECT_EQ(Next(), 0) << "0 and below are silence";
    EXPECT_EQ(KitIsSoundPlaying(h), 1) << "a silent play still plays";
}

// Both handles play the same flat data at once: 20000 at full volume plus 3568 at volume 128.
TEST_F(SoundPlay, DuplicatesShareTheSamplesAndKeepTheirOwnVolume)
{
    const int h = Load(FlatFrames(10000, 20000));
    const int dup = KitDuplicateSound(h, 3);
    ASSERT_GT(dup, 0);
    ASSERT_NE(dup, h);
    KitSetSoundVolume(128, dup);
    KitPlaySound(h, SoundPlayTypeBackground, 1);
    KitPlaySound(dup, SoundPlayTypeBackground, 1);
    EXPECT_NEAR(Next(), 20000 + 3568, 4);

    // Deleting the source invalidates only its own number. Duplicating a deleted or negative
    // handle fails with -1.
    ASSERT_EQ(KitDeleteHandle(h), 0);
    EXPECT_EQ(KitIsSoundPlaying(h), -1);
    EXPECT_EQ(KitIsSoundPlaying(dup), 1) << "the duplicate outlives the sound it came from";
    EXPECT_NEAR(Next(), 3568, 4);
    EXPECT_EQ(KitDuplicateSound(h, 3), -1);
    EXPECT_EQ(KitDuplicateSound(-1, 3), -1);
}

// 4410 frames at 44100 Hz last 100 ms. The sound still plays after 99 ms and has ended after 101
// ms. The loop then runs for 60 * 17 = 1020 ms, about ten times its length.
TEST_F(SoundPlay, PlayingStateFollowsTheManualClock)
{
    const int h = Load(FlatFrames(4410, 1000)); // 100 ms
    ASSERT_EQ(KitPlaySound(h, SoundPlayTypeWait, 1), 0) << "without a device play type 0 returns at once";
    EXPECT_EQ(KitIsSoundPlaying(h), 1);
    KitTestAdvanceClock(99);
    EXPECT_EQ(KitIsSoundPlaying(h), 1);
    KitTestAdvanceClock(2);
    EXPECT_EQ(KitIsSoundPlaying(h), 0);

    KitPlaySound(h, SoundPlayTypeLoop, 1);
    for (int i = 0; i < 60; ++i) KitTestAdvanceClock(17);
    EXPECT_EQ(KitIsSoundPlaying(h), 1) << "a loop never ends by itself";
    KitStopSound(h);

    // Each rejected play type also leaves the stopped sound not playing.
    for (int type : {2, -1, 4}) {
        EXPECT_EQ(KitPlaySound(h, type, 1), -1) << "play type " << type;
        EXPECT_EQ(KitIsSoundPlaying(h), 0);
    }
}

// A deleted number stays invalid even after a new load, so calls made with it cannot reach the
// reloaded sound. Every call returns -1 for -1, 0, an unknown number and the deleted one. The
// final check shows none of these calls started the reloaded sound.
TEST_F(SoundPlay, BadHandlesDoNothingAndReportMinusOne)
{
    const int h = Load(FlatFrames(100, 1000));
    ASSERT_EQ(KitDeleteHandle(h), 0);
    const int reloaded = Load(FlatFrames(100, 1000));
    ASSERT_NE(reloaded, h) << "a stale number never names the new sound";
    for (int bad : {-1, 0, 12345, h}) {
        EXPECT_EQ(KitPlaySound(bad, SoundPlayTypeBackground, 1), -1) << bad;
        EXPECT_EQ(KitStopSound(bad), -1) << bad;
        EXPECT_EQ(KitIsSoundPlaying(bad), -1) << bad;
        EXPECT_EQ(KitSetSoundVolume(100, bad), -1) << bad;
        EXPECT_EQ(KitSetNextPlayVolume(100, bad), -1) << bad;
        EXPECT_EQ(KitSetSoundFrequency(22050, bad), -1) << bad;
        EXPECT_EQ(KitSetLoopBackTime(10, bad), -1) << bad;
        EXPECT_EQ(KitSetLoopEndTime(10, bad), -1) << bad;
        EXPECT_EQ(KitDeleteHandle(bad), -1) << bad;
    }
    EXPECT_EQ(KitIsSoundPlaying(reloaded), 0);
}

// Two loop plays of 1000 sum to 2000. One delete then silences both of them.
TEST_F(SoundPlay, DeletingAPlayingSoundSilencesIt)
{
    const int h = Load(FlatFrames(10000, 1000));
    KitPlaySound(h, SoundPlayTypeLoop, 1);
    KitPlaySound(h, SoundPlayTypeLoop, 1);
    ASSERT_EQ(Next(), 2000);
    ASSERT_EQ(KitDeleteHandle(h), 0);
    EXPECT_EQ(Mix(100), std::vector<int16_t>(200, 0));
}

// The stored music volume reads back through MusicVolume. A handle played at its default volume
// still gives the full 20000.
TEST_F(SoundPlay, MusicVolumeIsKeptWithoutTouchingTheHandles)
{
    const int h = Load(FlatFrames(1000, 20000));
    ASSERT_EQ(KitSetMusicVolume(131), 0); // trunc(74 * 255 / 144)
    EXPECT_EQ(MusicVolume(), 131);
    KitPlaySound(h, SoundPlayTypeLoop, 1);
    EXPECT_EQ(Next(), 20000) << "music handles carry their own volume; the channel volume is not applied twice";
}

// The WAV is written to disk and a copy is cut to 30 bytes, shorter than the 44-byte header. Once
// seven frames have been mixed, Next returns frame 7 of the ramp. The cut file, a missing path, a
// null path and an empty path each load as -1.
TEST_F(SoundPlay, KitLoadSoundReadsFilesThroughTheFileLayer)
{
    const std::string good = vqtest::OutputPath("sound_ramp.wav");
    const std::string corrupt = vqtest::OutputPath("sound_corrupt.wav");
    {
        auto wav = MakeWav16(44100, 2, RampFrames(100));
        std::ofstream(good, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
        wav.resize(30);
        std::ofstream(corrupt, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
    }
    const int h = KitLoadSound(good.c_str(), 3, -1);
    ASSERT_GT(h, 0);
    KitPlaySound(h, SoundPlayTypeBackground, 1);
    Mix(7);
    EXPECT_EQ(Next(), 7);

    EXPECT_EQ(KitLoadSound(corrupt.c_str(), 3, -1), -1);
    EXPECT_EQ(KitLoadSound(vqtest::OutputPath("no_such_sound.wav").c_str(), 3, -1), -1);
    EXPECT_EQ(KitLoadSound(nullptr, 3, -1), -1);
    EXPECT_EQ(KitLoadSound("", 3, -1), -1);
}

// Effects read ahead on the kit's thread: the loads hand out what they would one by one, and a file that fails
// is told by its own load, in the same words, never by the read ahead.
TEST_F(SoundPlay, LoadsAfterAReadAheadHandOutWhatTheyWouldAlone)
{
    const std::string ramp = vqtest::OutputPath("ahead_ramp.wav");
    const std::string flat = vqtest::OutputPath("ahead_flat.wav");
    const std::string corrupt = vqtest::OutputPath("ahead_corrupt.wav");
    const std::string unused = vqtest::OutputPath("ahead_unused.wav");
    const std::string missing = vqtest::OutputPath("ahead_missing.wav");
    auto write = [](const std::string& path, std::vector<uint8_t> bytes) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    write(ramp, MakeWav16(44100, 2, RampFrames(100)));
    write(flat, MakeWav16(22050, 2, FlatFrames(60, 1234)));
    auto cut = MakeWav16(44100, 2, RampFrames(100));
    cut.resize(30);
    write(corrupt, cut);
    write(unused, MakeWav16(44100, 2, FlatFrames(10, 5)));

    struct Run {
        std::vector<int> handles;
        std::vector<std::vector<int16_t>> played;
        std::string toldAhead, told;
    };
    // Each run loads the same five paths in the same order, then plays every handle for 120 frames
    // and deletes it. A failed load gives -1, which plays as silence in both runs, so the played
    // buffers can still be compared. Standard error is captured separately for the read ahead and
    // for the loads. KitEndSoundPreload falls inside the second capture, so anything it prints
    // must match the run without preloading.
    auto run = [&](bool ahead) {
        Run r;
        KitResetAssetProblems();
        testing::internal::CaptureStderr();
        if (ahead) {
            const char* const list[] = {corrupt.c_str(), ramp.c_str(), missing.c_str(), flat.c_str(), unused.c_str()};
            EXPECT_EQ(KitPreloadSounds(list, 5), 0);
        }
        r.toldAhead = testing::internal::GetCapturedStderr();
        testing::internal::CaptureStderr();
        // The effects' order: a file read twice, the failures between good ones.
        for (const std::string* path : {&ramp, &missing, &corrupt, &flat, &ramp}) r.handles.push_back(KitLoadSound(path->c_str(), 3, -1));
        if (ahead) KitEndSoundPreload();
        r.told = testing::internal::GetCapturedStderr();
        for (int h : r.handles) {
            KitPlaySound(h, SoundPlayTypeBackground, 1);
            r.played.push_back(Mix(120));
            KitStopSound(h);
            KitDeleteHandle(h);
        }
        return r;
    };
    const Run alone = run(false);
    // Two rounds with preloading check that a second read ahead behaves like the first. Every
    // round is compared against the single run without preloading.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const Run ahead = run(true);
        // The list holds the damaged file, the ramp, the missing file, the flat file and the
        // unused file. Three are read ahead: the ramp, the flat file and the damaged file. The
        // missing file and the second load of the ramp are read at the load. The unused file is
        // read ahead but never loaded.
        const KitSoundPreloadCounts counts = KitTestSoundPreloadCounts();
        EXPECT_EQ(counts.readAhead, 3) << "the two good files and the damaged one";
        EXPECT_EQ(counts.readHere, 2) << "the missing file, and the second load of the same file";
        EXPECT_EQ(counts.unused, 1);
        EXPECT_EQ(ahead.toldAhead, "");
        EXPECT_EQ(ahead.told, alone.told);
        ASSERT_EQ(ahead.handles.size(), alone.handles.size());
        for (size_t i = 0; i < alone.handles.size(); ++i) {
            SCOPED_TRACE("load " + std::to_string(i));
            EXPECT_EQ(ahead.handles[i] > 0, alone.handles[i] > 0);
            EXPECT_EQ(ahead.played[i], alone.played[i]);
        }
    }
    EXPECT_GT(alone.handles[0], 0);
    EXPECT_EQ(alone.handles[1], -1);
    EXPECT_EQ(alone.handles[2], -1);
    EXPECT_EQ(alone.played[0][2 * 7], 7) << "the ramp's eighth frame";
    EXPECT_NE(alone.told.find("ahead_missing.wav: the file cannot be found or read"), std::string::npos) << alone.told;
    EXPECT_NE(alone.told.find("ahead_corrupt.wav: not a WAV, Ogg or MP3 sound"), std::string::npos) << alone.told;
}

// With a real device (SDL's dummy driver here) the callback does the mixing and play type 0 waits.
TEST(SoundDevice, PlayTypeZeroWaitsForTheEndOnADevice)
{
    // The headless kit never opens a device, so the sound group is started on its own.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // This test uses no HeadlessTest fixture, so the sound group is started and stopped here.
    // Shutdown is called before the skip, so the group is closed on every path.
    ASSERT_EQ(kit::SoundStart(true), 0);
    if (!HasAudioDevice()) {
        kit::SoundShutdown();
        GTEST_SKIP() << "no dummy audio driver in this SDL";
    }
    const int h = [] {
        // 2205 frames at 44100 Hz last 50 ms.
        auto wav = MakeWav16(44100, 2, FlatFrames(2205, 1000)); // 50 ms
        return LoadSoundFromMemory(wav.data(), wav.size(), 3);
    }();
    ASSERT_GT(h, 0);
    ASSERT_EQ(KitPlaySound(h, SoundPlayTypeWait, 1), 0);
    EXPECT_EQ(KitIsSoundPlaying(h), 0) << "play type 0 returns only once the sound has ended";

    KitPlaySound(h, SoundPlayTypeLoop, 1);
    KitPlaySound(h, SoundPlayTypeLoop, 1);
    // The 60 ms sleep is longer than the 50 ms sound, so only looping can keep it playing.
    // KitStopSound then stops both loop plays at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(KitIsSoundPlaying(h), 1);
    EXPECT_EQ(KitStopSound(h), 0);
    EXPECT_EQ(KitIsSoundPlaying(h), 0);
    EXPECT_EQ(KitDeleteHandle(h), 0);
    kit::SoundShutdown();
}
