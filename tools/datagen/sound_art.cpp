// Stand-in sounds: short synthesised effects, each with its own base pitch, and quiet music whose loop
// points carry an audible tick so looping can be checked by ear and by sample position.
#include "tools/datagen/datagen.h"

#include <algorithm>
#include <cmath>

namespace datagen {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Sample rate of every effect, WAV and Ogg alike; SynthEffect turns milliseconds into samples with
// it, so a 160 ms recipe gives 3528 samples.
constexpr int kEffectRate = 22050;
// Music is quiet background: a low rate keeps half an hour of it small and quick to encode.
constexpr int kMusicRate = 11025;

// Each voice picks one branch of the switch in SynthEffect, which sets both that sample's value
// and the frequency the phase then advances by. Gun, Blast, Swing, Hit and Rumble filter noise
// through one shared one-pole low-pass.
enum class Voice { Gun, Blast, Rising, Falling, Blip, Alarm, Buzzer, Swing, Ping, Hit, Ricochet, Rumble, Sweep, Chord };

// The path is both the job's output name and, through HashName, the noise seed; ms is the length
// before it is turned into samples.
struct EffectRecipe {
    const char* path;
    Voice voice;
    int ms;
};

// Load order of the game's effect table; the base pitch follows the position.
constexpr EffectRecipe kEffects[] = {
    {"RES\\se\\flak.wav", Voice::Gun, 160},
    {"RES\\se\\MG.wav", Voice::Gun, 90},
    {"RES\\se\\sentak.wav", Voice::Blip, 70},
    {"RES\\se\\splashone.wav", Voice::Hit, 200},
    {"RES\\se\\chuin.wav", Voice::Ricochet, 220},
    {"RES\\se\\chuin2.wav", Voice::Ricochet, 260},
    {"RES\\se\\forceGuard.wav", Voice::Hit, 180},
    {"RES\\se\\forceGuard_heavy.wav", Voice::Hit, 300},
    {"RES\\se\\STANDon.wav", Voice::Rising, 250},
    {"RES\\se\\tuckle.wav", Voice::Hit, 160},
    {"RES\\se\\drain.wav", Voice::Sweep, 350},
    {"RES\\se\\exp_mid.wav", Voice::Blast, 380},
    {"RES\\se\\missile_exp.wav", Voice::Blast, 320},
    {"RES\\se\\shield_alarm.wav", Voice::Alarm, 300},
    {"RES\\se\\swing_heavy.wav", Voice::Swing, 260},
    {"RES\\se\\swing2.wav", Voice::Swing, 180},
    {"RES\\se\\BRD_hit.wav", Voice::Hit, 150},
    {"RES\\se\\guarded.wav", Voice::Hit, 140},
    {"RES\\se\\bell01.wav", Voice::Ping, 400},
    {"RES\\se\\Dispel.wav", Voice::Falling, 300},
    {"RES\\se\\goro05_f.wav", Voice::Rumble, 400},
    {"RES\\se\\ブブー.wav", Voice::Buzzer, 350},
    {"RES\\se\\JET.wav", Voice::Rumble, 400},
    {"RES\\se\\laser.wav", Voice::Falling, 250},
    {"RES\\se\\maingun.wav", Voice::Gun, 220},
    {"RES\\se\\clear.wav", Voice::Chord, 400},
    {"RES\\se\\OK.wav", Voice::Rising, 120},
    {"RES\\se\\select.wav", Voice::Blip, 60},
    {"RES\\se\\cansel.wav", Voice::Falling, 120},
    {"RES\\se\\pause.wav", Voice::Chord, 200},
    {"RES\\se\\enemy_tama.wav", Voice::Gun, 80},
    {"RES\\se\\damagedHP.wav", Voice::Hit, 220},
    {"RES\\se\\M_alart.wav", Voice::Alarm, 240},
    {"RES\\se\\STONEhengeEXP.wav", Voice::Blast, 400},
    {"RES\\se\\grongron.wav", Voice::Rumble, 350},
    {"RES\\se\\grass_parin.wav", Voice::Ping, 250},
    {"RES\\se\\freeze10.wav", Voice::Sweep, 300},
    {"RES\\se\\get_item.wav", Voice::Rising, 100},
    {"RES\\se\\emptyammo.wav", Voice::Blip, 50},
    {"RES\\se\\ammo_ok.wav", Voice::Chord, 150},
    {"RES\\se\\hmg.wav", Voice::Gun, 110},
    {"RES\\se\\gaon.wav", Voice::Blast, 300},
    {"RES\\se\\pistle.wav", Voice::Gun, 100},
    {"RES\\se\\BTLrifle.wav", Voice::Gun, 110},
    {"RES\\se\\rifle.wav", Voice::Gun, 120},
    {"RES\\se\\shotgun.wav", Voice::Gun, 180},
    {"RES\\se\\smg.wav", Voice::Gun, 70},
    {"RES\\se\\StG.wav", Voice::Gun, 90},
    {"RES\\se\\frame.wav", Voice::Blip, 80},
    {"RES\\se\\BlackShot.wav", Voice::Gun, 140},
    {"RES\\se\\暗転.wav", Voice::Falling, 400},
    {"RES\\se\\lock.wav", Voice::Ping, 120},
    {"RES\\se\\OB.wav", Voice::Rising, 300},
    {"RES\\se\\OBoff.wav", Voice::Falling, 300},
    {"RES\\se\\圧縮go.wav", Voice::Sweep, 300},
    {"RES\\se\\圧縮suc.wav", Voice::Chord, 300},
    {"RES\\se\\radius.wav", Voice::Sweep, 250},
    {"RES\\se\\FireBall.wav", Voice::Blast, 300},
    {"RES\\se\\swing30_c.wav", Voice::Swing, 150},
    {"RES\\se\\ping.wav", Voice::Ping, 200},
    {"RES\\se\\吸収.wav", Voice::Sweep, 350},
    {"RES\\se\\BIG_bom.wav", Voice::Blast, 400},
    {"RES\\se\\BN起動.wav", Voice::Rising, 400},
    {"RES\\se\\crash26.wav", Voice::Blast, 280},
    {"RES\\se\\ワープ.wav", Voice::Sweep, 400},
    {"RES\\se\\sha05.wav", Voice::Gun, 130},
    {"UDT\\cliff-failure1.ogg", Voice::Falling, 500},
    {"PA090\\crash17.wav", Voice::Blast, 350},
};

// With loopBackMs at -1 the track is freeLengthMs long and gets no ticks; otherwise freeLengthMs
// is not read and the length is loopEndMs plus 2000 ms.
struct MusicTrack {
    const char* path;
    int loopBackMs; // -1: no loop points
    int loopEndMs;
    int freeLengthMs;
};

// Loop points as the stage table sets them (KitSetLoopBackTime / KitSetLoopEndTime, in ms).
constexpr MusicTrack kMusic[] = {
    {"RES\\BGM\\i73003_criminal-search.ogg", 20573, 70053, 0},
    {"RES\\BGM\\bacteria.ogg", 12820, 96262, 0},
    {"RES\\BGM\\DS-022m.ogg", 13238, 127288, 0},
    {"RES\\BGM\\rinsen.ogg", 4000, 132946, 0},
    {"RES\\BGM\\DS-060m.ogg", 2000, 157800, 0},
    {"RES\\BGM\\DS-066m.ogg", 16160, 134405, 0},
    {"RES\\BGM\\fire.ogg", 1460, 77860, 0},
    {"RES\\BGM\\Galaxy_loop.ogg", 112, 108912, 0},
    {"RES\\BGM\\taiji.ogg", 104874, 213044, 0},
    {"RES\\BGM\\ryunomai.ogg", -1, -1, 40000},
    {"RES\\BGM\\shakunetsu_waltz.ogg", 815, 201134, 0},
    {"RES\\BGM\\tw039.ogg", -1, -1, 40000},
    {"RES\\BGM\\yamiuzu.ogg", 12260, 146200, 0},
    {"RES\\BGM\\ultimata.ogg", 8800, 124000, 0},
    {"RES\\BGM\\Engagement.ogg", 5867, 188157, 0},
    {"PA090\\n_room.ogg", -1, -1, 60000},
    {"PA090\\01_miagerusora.mp3", -1, -1, 60000},
};

// A small deterministic noise source.
struct NoiseSource {
    uint32_t state;
    double Next()
    {
        // A linear congruential step; unsigned arithmetic wraps modulo 2^32, so a given seed
        // always yields the same sequence.
        state = state * 1664525u + 1013904223u;
        // Takes the 16 bits above the low byte, 0..65535, and maps them to -1.0 up to about
        // 0.99997 (65535/32768 - 1).
        return ((state >> 8) & 0xFFFF) / 32768.0 - 1.0;
    }
};

// A square wave from a phase counted in cycles: +1 for the first half of each cycle, -1 for the
// second. Every voice's frequency is positive, so phase only grows and fmod stays non-negative.
double Square(double phase)
{
    return std::fmod(phase, 1.0) < 0.5 ? 1.0 : -1.0;
}

// Builds the effect one sample at a time. The phase accumulates the current frequency, so pitch
// glides stay continuous, and u, the position 0..1 through the sound, drives every envelope and
// glide. The result is unscaled and can pass 1.0; the gain and clamp come later in ToPcm16 or
// ToFloat.
std::vector<double> SynthEffect(const EffectRecipe& recipe, double base, int rate, uint32_t seed)
{
    // The length is truncated: 90 ms at 22050 Hz is 1984500/1000, which gives 1984 samples.
    const int n = recipe.ms * rate / 1000;
    std::vector<double> out(size_t(n), 0.0);
    NoiseSource noise{seed};
    double phase = 0.0, lowpass = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        const double u = double(i) / n; // 0..1 across the sound
        // A 4 ms linear fade-in, about 88 samples at 22050 Hz, so no sound starts with a click.
        const double attack = std::min(1.0, t / 0.004);
        double f = base, v = 0.0;
        switch (recipe.voice) {
        case Voice::Gun: {
            const double nz = noise.Next();
            // One-pole low-pass: each sample moves the filter a fraction of the way toward the new
            // noise value. A smaller fraction gives darker noise, as with Rumble's 0.03 and
            // Blast's 0.08 against Gun's 0.35.
            lowpass += (nz - lowpass) * 0.35;
            v = (0.7 * lowpass + 0.5 * std::sin(2 * kPi * phase)) * std::exp(-u * 7.0);
            // Frequency set after the value takes effect from the next sample, since phase
            // advances only after the switch.
            f = base * (1.0 - 0.5 * u);
            break;
        }
        case Voice::Blast: {
            const double nz = noise.Next();
            lowpass += (nz - lowpass) * 0.08;
            v = (1.6 * lowpass + 0.35 * std::sin(2 * kPi * phase)) * std::exp(-u * 3.5);
            f = base * 0.5 * (1.0 - 0.6 * u);
            break;
        }
        case Voice::Rising:
            f = base * (1.0 + u);
            v = std::sin(2 * kPi * phase) * (1.0 - u * 0.6);
            break;
        case Voice::Falling:
            f = base * (2.0 - u);
            v = std::sin(2 * kPi * phase) * (1.0 - u * 0.6);
            break;
        case Voice::Blip: v = Square(phase) * 0.5 * (1.0 - u); break;
        // Sound for the first 60% of each quarter of the sound and silence for the rest, giving
        // four beeps; a 300 ms alarm beeps 45 ms on, 30 ms off.
        case Voice::Alarm: v = Square(phase) * 0.45 * (std::fmod(u * 4.0, 1.0) < 0.6 ? 1.0 : 0.0); break;
        case Voice::Buzzer:
            f = base * 0.5;
            v = Square(phase) * 0.5 * (1.0 - 0.3 * u);
            break;
        case Voice::Swing: {
            const double nz = noise.Next();
            // Both the filter fraction and the loudness follow sin(pi*u), which peaks at u = 0.5.
            // The noise therefore brightens and swells through the middle and fades at both ends.
            const double k = 0.05 + 0.5 * std::sin(kPi * u);
            lowpass += (nz - lowpass) * k;
            v = lowpass * std::sin(kPi * u) * 1.3 + 0.2 * std::sin(2 * kPi * phase) * (1.0 - u);
            break;
        }
        case Voice::Ping:
            f = base * 2.0;
            v = std::sin(2 * kPi * phase) * std::exp(-u * 5.0);
            break;
        case Voice::Hit: {
            const double nz = noise.Next();
            lowpass += (nz - lowpass) * 0.2;
            v = (0.6 * std::sin(2 * kPi * phase) + 0.6 * lowpass) * std::exp(-u * 6.0);
            break;
        }
        case Voice::Ricochet:
            f = base * (2.5 - 1.8 * u);
            v = std::sin(2 * kPi * phase) * std::exp(-u * 3.0);
            break;
        case Voice::Rumble: {
            const double nz = noise.Next();
            lowpass += (nz - lowpass) * 0.03;
            v = (2.0 * lowpass + 0.3 * std::sin(2 * kPi * phase)) * std::sin(kPi * u);
            f = base * 0.5;
            break;
        }
        case Voice::Sweep:
            f = base * (1.0 + 0.8 * std::sin(2 * kPi * u));
            v = std::sin(2 * kPi * phase) * std::sin(kPi * u);
            break;
        case Voice::Chord: {
            // The sound is split into three equal thirds, each at its own pitch ratio; min clamps
            // the step to 0..2.
            const int step = std::min(2, int(u * 3.0));
            f = base * (step == 0 ? 1.0 : step == 1 ? 1.26 : 1.5);
            v = std::sin(2 * kPi * phase) * (1.0 - 0.5 * u);
            break;
        }
        }
        // Phase is in cycles, so adding f/rate per sample sounds at f. For example, 180 Hz at
        // 22050 Hz adds about 0.00816 per sample.
        phase += f / rate;
        // A short release so no sound ends with a click.
        const double release = std::min(1.0, (n - i) / (rate * 0.005));
        out[size_t(i)] = v * attack * release;
    }
    return out;
}

// The gain is applied and the result clamped, so loud voices such as Blast clip rather than wrap.
// It is then scaled to ±32000, below the int16 limit of 32767.
std::vector<int16_t> ToPcm16(const std::vector<double>& v, double gain)
{
    std::vector<int16_t> out(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        const double s = std::clamp(v[i] * gain, -1.0, 1.0);
        out[i] = int16_t(std::lround(s * 32000.0));
    }
    return out;
}

// The same gain and clamp as ToPcm16, kept as floats in -1..1 for EncodeOgg.
std::vector<float> ToFloat(const std::vector<double>& v, double gain)
{
    std::vector<float> out(v.size());
    for (size_t i = 0; i < v.size(); ++i) out[i] = float(std::clamp(v[i] * gain, -1.0, 1.0));
    return out;
}

// A quiet slow arpeggio on the track's own root, with a bright tick right at the loop-back point and a
// lower one ending at the loop end, so both seams can be heard and found.
std::vector<double> SynthMusic(const MusicTrack& track, double root, int rate)
{
    // Looped tracks run 2 s past the loop end, so the end tick and some sound after it are
    // present. bacteria runs 98262 ms, which is 1083338 samples at 11025 Hz.
    const int lengthMs = track.loopBackMs >= 0 ? track.loopEndMs + 2000 : track.freeLengthMs;
    // int64_t keeps the product in range: taiji's 215044 ms times 11025 is about 2.37e9, past what
    // int holds.
    const int n = int(int64_t(lengthMs) * rate / 1000);
    std::vector<double> out(size_t(n), 0.0);
    // Four pitch ratios over the root, cycled one per note.
    static constexpr double kSteps[4] = {1.0, 1.189, 1.498, 1.782};
    double phase = 0.0, drone = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        // Notes change every 0.5 s and cycle through the four ratios. Every other group of eight
        // notes (4 s) is doubled, so note 9, at t = 4.5 s, uses kSteps[1] times 2.
        const int note = int(t / 0.5);
        const double inNote = t - note * 0.5;
        const double f = root * kSteps[note % 4] * ((note / 8) % 2 ? 2.0 : 1.0);
        phase += f / rate;
        // A steady drone at half the root, running under the notes and unaffected by them.
        drone += root * 0.5 / rate;
        // Each note rises over 20 ms, then decays as e^(-4t); by the note's end at 0.5 s it is
        // about 0.135.
        const double env = std::min(1.0, inNote / 0.02) * std::exp(-inNote * 4.0);
        out[size_t(i)] = 0.12 * std::sin(2 * kPi * phase) * env + 0.05 * std::sin(2 * kPi * drone);
    }
    // Adds a 40 ms sine from startMs that fades linearly to nothing. Samples before 0 or past the
    // end are skipped, so a tick at either edge is cut short instead of writing outside out.
    auto tick = [&](int startMs, double freq) {
        const int start = int(int64_t(startMs) * rate / 1000);
        const int len = rate * 40 / 1000;
        for (int k = 0; k < len && start + k < n; ++k) {
            if (start + k < 0) continue;
            const double u = double(k) / len;
            out[size_t(start + k)] += 0.6 * std::sin(2 * kPi * freq * k / rate) * (1.0 - u);
        }
    };
    if (track.loopBackMs >= 0) {
        // The bright tick starts exactly at the loop-back seam. The lower one starts 40 ms early
        // so it ends on the loop end; for bacteria it covers 96222..96262 ms.
        tick(track.loopBackMs, 2000.0);
        tick(track.loopEndMs - 40, 1200.0);
    }
    return out;
}

} // namespace

// Appends one job per effect, then one per music track, to jobs. Each lambda captures its recipe,
// pitch and path by value and synthesises only when the job runs. The seed comes from HashName of
// the path, so each run gives the same samples.
void AddSoundJobs(std::vector<AssetJob>& jobs)
{
    int index = 0;
    for (const EffectRecipe& recipe : kEffects) {
        // Two octaves and a half over the table: every effect has a pitch of its own.
        const double base = 180.0 * std::pow(2.0, index / 27.0);
        ++index;
        const std::string path = recipe.path;
        // The suffix picks the encoder: .ogg paths go to EncodeOgg at quality 0.3, every other
        // path to a 16-bit WAV.
        const bool ogg = path.size() > 4 && path.compare(path.size() - 4, 4, ".ogg") == 0;
        jobs.push_back({path, "sound", [recipe, base, ogg, path](Bytes& out, std::string& error) {
                            const std::vector<double> v = SynthEffect(recipe, base, kEffectRate, HashName(path));
                            if (ogg) return EncodeOgg(ToFloat(v, 0.8), kEffectRate, 0.3f, HashName(path), out, error);
                            EncodeWav(ToPcm16(v, 0.8), kEffectRate, out);
                            return true;
                        }});
    }
    index = 0;
    for (const MusicTrack& track : kMusic) {
        // Roots rise by 2^(1/17) per track, so the 17 tracks run from 110 Hz to about 211 Hz, just
        // under a doubling.
        const double root = 110.0 * std::pow(2.0, index / 17.0);
        ++index;
        const std::string path = track.path;
        const bool mp3 = path.compare(path.size() - 4, 4, ".mp3") == 0;
        jobs.push_back({path, "music", [track, root, mp3, path](Bytes& out, std::string& error) {
                            // MP3 tracks are synthesised and encoded at 22050 Hz. The rest use
                            // kMusicRate and go to Ogg, seeded from the path hash like the
                            // effects.
                            const std::vector<double> v = SynthMusic(track, root, mp3 ? 22050 : kMusicRate);
                            if (mp3) return EncodeMp3(ToPcm16(v, 1.0), 22050, 32, out, error);
                            return EncodeOgg(ToFloat(v, 1.0), kMusicRate, -0.1f, HashName(path), out, error);
                        }});
    }
}

} // namespace datagen
