// Sound handles, play buffers and the audio device. The mixer runs in SDL's audio callback; every change
// a voice sees is made under the device lock. Without a device the mixer is stepped by the clock instead.
#include "kit/kit_internal.h"
#include "kit/kit_test.h"
#include "kit/sound/decode.h"
#include "kit/sound/mixer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace kit {
namespace {

using namespace sound;

// The decoded data of a file, shared by a sound and its duplicates. When the last of them goes, a
// background decoder still filling it is told to stop.
struct Source {
    std::shared_ptr<SampleData> data;
    std::string path; // as the game named it (tests ask which file a handle plays)
    ~Source()
    {
        if (data) data->cancel.store(true);
    }
};

struct Sound {
    std::shared_ptr<Source> source;
    int playBuffers = 3;
    int volume = 255;
    int nextPlayVolume = 0;
    bool hasNextPlayVolume = false;
    int frequency = 0; // 0: the file's own rate
    int loopBackMs = 0;
    int loopEndMs = 0; // 0: the end of the data
    uint64_t resumePosition = 0;
    bool hasResume = false; // set by a stop, used by the next play that does not restart
    Voice voices[kMaxPlayBuffers];
};

// A music file decoding into its sample data on a thread of its own.
struct DecodeJob {
    std::vector<uint8_t> bytes; // the decoder reads these
    std::unique_ptr<StreamDecoder> decoder;
    std::shared_ptr<SampleData> data;
};

struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
};

constexpr int64_t kDefaultBackgroundFrames = int64_t(10) * kMixerRate;
constexpr int kScratchFrames = 1024;

struct SoundSystem {
    HandleTable<Sound> sounds{HandleKind::Sound};
    SDL_AudioDeviceID device = 0;
    bool audioSubsystem = false;
    int rate = kMixerRate;
    Voice* active[kMaxActiveVoices] = {};
    int activeCount = 0;
    uint64_t serial = 0;
    int musicVolume = 255;
    int64_t backgroundFrames = kDefaultBackgroundFrames;
    std::vector<Worker> workers;

    // Stepping without a device: by the manual clock, or by real time when the device would not open.
    int64_t clockMillis = 0;
    int64_t clockFrames = 0;
    bool realTime = false;
    std::chrono::steady_clock::time_point lastStep{};
    int16_t scratch[kScratchFrames * 2] = {};

    // A game that exits without KitShutdown still stops its decoders first.
    ~SoundSystem()
    {
        if (device) SDL_CloseAudioDevice(device);
        activeCount = 0;
        sounds.Clear();
        for (auto& w : workers)
            if (w.thread.joinable()) w.thread.join();
    }
};

SoundSystem& S()
{
    static SoundSystem system;
    return system;
}

// Holds the device lock, so the callback sees a change whole.
class AudioLock {
public:
    AudioLock() : device_(S().device)
    {
        if (device_) SDL_LockAudioDevice(device_);
    }
    ~AudioLock()
    {
        if (device_) SDL_UnlockAudioDevice(device_);
    }
    AudioLock(const AudioLock&) = delete;
    AudioLock& operator=(const AudioLock&) = delete;

private:
    SDL_AudioDeviceID device_;
};

void AudioCallback(void*, Uint8* stream, int bytes)
{
    MixOutput(reinterpret_cast<int16_t*>(stream), bytes / 4);
}

// ---- the active list (under the lock) --------------------------------------------------------------------

void Unlist(Voice& v)
{
    SoundSystem& s = S();
    for (int i = 0; i < s.activeCount; ++i)
        if (s.active[i] == &v) {
            s.active[i] = s.active[--s.activeCount];
            break;
        }
    v.active = false;
}

void StopVoice(Voice& v)
{
    if (v.active) Unlist(v);
}

int SourceRate(const Sound& sound)
{
    return sound.source->data->rate;
}

void ApplySettings(const Sound& sound, Voice& v)
{
    const int rate = SourceRate(sound);
    v.step = FrequencyToStep(sound.frequency > 0 ? sound.frequency : rate, S().rate);
    v.loopBack = MillisecondsToFrames(sound.loopBackMs, rate);
    v.loopEnd = MillisecondsToFrames(sound.loopEndMs, rate);
}

void StartVoice(Sound& sound, Voice& v, uint64_t position, bool loop, int volume)
{
    SoundSystem& s = S();
    v.data = sound.source->data.get();
    v.position = position;
    v.loop = loop;
    v.gain = VolumeToGain(volume);
    v.serial = ++s.serial;
    ApplySettings(sound, v);
    if (!v.active) {
        if (s.activeCount >= kMaxActiveVoices) return; // every voice busy: this play is dropped
        s.active[s.activeCount++] = &v;
        v.active = true;
    }
}

Voice* NewestPlaying(Sound& sound)
{
    Voice* newest = nullptr;
    for (int i = 0; i < sound.playBuffers; ++i) {
        Voice& v = sound.voices[i];
        if (v.active && (!newest || v.serial > newest->serial)) newest = &v;
    }
    return newest;
}

// ---- stepping without a device --------------------------------------------------------------------------

void StepFrames(int64_t frames)
{
    SoundSystem& s = S();
    while (frames > 0 && s.activeCount > 0) {
        const int n = int(std::min<int64_t>(frames, kScratchFrames));
        MixOutput(s.scratch, n);
        frames -= n;
    }
}

void StepMillis(int64_t ms)
{
    SoundSystem& s = S();
    if (ms <= 0) return;
    // Whole frames of the running total, so no fraction is lost between steps.
    s.clockMillis += ms;
    const int64_t target = s.clockMillis * s.rate / 1000;
    const int64_t frames = target - s.clockFrames;
    s.clockFrames = target;
    StepFrames(frames);
}

// Without a device in a real-time run, voices still end on time.
void CatchUp()
{
    SoundSystem& s = S();
    if (!s.realTime) return;
    const auto now = std::chrono::steady_clock::now();
    int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - s.lastStep).count();
    if (ms <= 0) return;
    s.lastStep += std::chrono::milliseconds(ms);
    StepMillis(std::min<int64_t>(ms, 10000)); // nobody hears it: a long gap need not be mixed in full
}

// ---- loading ---------------------------------------------------------------------------------------------

void ReapWorkers(bool all)
{
    auto& workers = S().workers;
    for (size_t i = 0; i < workers.size();) {
        if (all || workers[i].finished->load()) {
            if (workers[i].thread.joinable()) workers[i].thread.join();
            workers.erase(workers.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
}

void RunDecodeJob(std::unique_ptr<DecodeJob> job, std::shared_ptr<std::atomic<bool>> finished)
{
    SampleData& data = *job->data;
    constexpr int64_t kPiece = 16384;
    int64_t written = 0;
    while (written < data.capacity && !data.cancel.load()) {
        const int64_t got = job->decoder->Read(data.pcm.get() + written * 2, std::min(kPiece, data.capacity - written));
        if (got <= 0) break;
        written += got;
        data.Publish(written, false);
    }
    data.Publish(written, true);
    job.reset();
    finished->store(true);
}

std::shared_ptr<SampleData> DecodeToData(std::vector<uint8_t>&& bytes)
{
    const SoundFormat format = SniffSoundFormat(bytes.data(), bytes.size());
    if (format == SoundFormat::Wav) {
        Pcm pcm;
        if (!DecodeWav(bytes.data(), bytes.size(), pcm)) return nullptr;
        return MakeSampleData(pcm.samples.data(), pcm.Frames(), pcm.rate);
    }
    if (format != SoundFormat::Ogg && format != SoundFormat::Mp3) return nullptr;

    auto job = std::make_unique<DecodeJob>();
    job->bytes = std::move(bytes);
    job->decoder = format == SoundFormat::Ogg ? OpenOggDecoder(job->bytes.data(), job->bytes.size())
                                              : OpenMp3Decoder(job->bytes.data(), job->bytes.size());
    if (!job->decoder) return nullptr;

    const int64_t estimate = job->decoder->LengthEstimate();
    if (estimate <= S().backgroundFrames) {
        // Effects decode whole, at once.
        Pcm pcm;
        if (!DecodeStream(*job->decoder, pcm)) return nullptr;
        return MakeSampleData(pcm.samples.data(), pcm.Frames(), pcm.rate);
    }

    // Music: room for the stated length (and a little over, in case the file undercounts), filled by a
    // thread so the load returns at once.
    const int rate = job->decoder->Rate();
    const int64_t capacity = std::min(estimate + rate, MaxFramesAt(rate));
    job->data = MakePendingSampleData(capacity, rate);
    auto data = job->data;
    ReapWorkers(false);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    S().workers.push_back(Worker{std::thread(RunDecodeJob, std::move(job), finished), finished});
    return data;
}

int AddSound(std::shared_ptr<Source> source, int playBuffers)
{
    Sound sound;
    sound.source = std::move(source);
    sound.playBuffers = std::clamp(playBuffers, 1, kMaxPlayBuffers);
    return S().sounds.Add(std::move(sound));
}

// Sound files read (and WAV files decoded) ahead on a thread of their own while the game does other set-up
// work. Only the loads make handles, in their own order; a file that failed ahead is read again by its load,
// which reports it as it always would, and a file that did not decode ahead decodes at its load.
struct SoundPreload {
    std::thread worker;
    std::vector<std::string> paths;
    struct Ready {
        std::vector<uint8_t> bytes;
        std::shared_ptr<SampleData> data; // set for a WAV file that decoded
    };
    std::unordered_map<std::string, Ready> ready; // filled by the worker, read once it is joined
    bool active = false;
    KitSoundPreloadCounts counts;

    ~SoundPreload() { Join(); }
    void Join()
    {
        if (worker.joinable()) worker.join();
    }
};

SoundPreload& SoundsAhead()
{
    static SoundPreload preload;
    return preload;
}

void ReadSoundsAhead(SoundPreload* preload)
{
    QuietAssetProblemsOnThisThread();
    for (const std::string& path : preload->paths) {
        if (preload->ready.count(path)) continue;
        SoundPreload::Ready entry;
        if (!ReadWholeFile(path.c_str(), entry.bytes) || entry.bytes.empty()) continue;
        if (SniffSoundFormat(entry.bytes.data(), entry.bytes.size()) == SoundFormat::Wav) {
            Pcm pcm;
            if (DecodeWav(entry.bytes.data(), entry.bytes.size(), pcm)) {
                entry.data = MakeSampleData(pcm.samples.data(), pcm.Frames(), pcm.rate);
                entry.bytes = std::vector<uint8_t>();
            }
        }
        preload->ready.emplace(path, std::move(entry));
    }
    // SDL keeps an error text for each thread that met one (a WAV that did not decode); only its own threads
    // let go of it by themselves.
    SDL_TLSCleanup();
}

// The load's file as read ahead, taken once; false when the load must read it itself.
bool TakeSoundReadAhead(const char* path, std::vector<uint8_t>& bytes, std::shared_ptr<SampleData>& data)
{
    SoundPreload& preload = SoundsAhead();
    preload.Join();
    if (!preload.active) return false;
    auto it = preload.ready.find(path);
    if (it == preload.ready.end()) {
        ++preload.counts.readHere;
        return false;
    }
    bytes = std::move(it->second.bytes);
    data = std::move(it->second.data);
    preload.ready.erase(it);
    ++preload.counts.readAhead;
    return true;
}

} // namespace

// ---- hooks of the core -----------------------------------------------------------------------------------

int SoundStart(bool withDevice)
{
    SoundSystem& s = S();
    s.rate = kMixerRate;
    s.clockMillis = 0;
    s.clockFrames = 0;
    s.realTime = false;
    if (withDevice) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            s.audioSubsystem = true;
            SDL_AudioSpec want{}, have{};
            want.freq = kMixerRate;
            want.format = AUDIO_S16SYS;
            want.channels = 2;
            want.samples = 1024;
            want.callback = AudioCallback;
            // The mixer resamples every voice anyway, so it may as well run at the device's own rate.
            s.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
            if (s.device && FileRateAllowed(have.freq)) {
                s.rate = have.freq;
                SDL_PauseAudioDevice(s.device, 0);
            } else if (s.device) {
                SDL_CloseAudioDevice(s.device);
                s.device = 0;
            }
        }
        if (!s.device) {
            // No sound card: the game runs silently, and sounds still end in their own time.
            std::fprintf(stderr, "audio device: %s\n", SDL_GetError());
            s.realTime = !Options().manualClock;
            s.lastStep = std::chrono::steady_clock::now();
        }
    }
    return 0;
}

void SoundShutdown()
{
    SoundSystem& s = S();
    if (s.device) SDL_CloseAudioDevice(s.device);
    s.device = 0;
    if (s.audioSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.audioSubsystem = false;
    s.activeCount = 0;
    s.sounds.Clear(); // tells background decoders to stop
    ReapWorkers(true);
    s.musicVolume = 255;
    s.realTime = false;
    s.backgroundFrames = kDefaultBackgroundFrames;
}

void SoundAdvanceClock(int ms)
{
    if (S().device || S().realTime) return;
    StepMillis(ms);
}

bool DeleteSoundHandle(int handle)
{
    SoundSystem& s = S();
    CatchUp();
    Sound* sound = s.sounds.Get(handle);
    if (!sound) return false;
    {
        AudioLock lock;
        for (Voice& v : sound->voices) StopVoice(v);
    }
    return s.sounds.Remove(handle);
}

// ---- what tests and benchmarks reach -------------------------------------------------------------------

namespace sound {

void MixOutput(int16_t* out, int frames)
{
    SoundSystem& s = S();
    // Only the manual clock waits for a decoder: a real-time step must never stall a frame.
    MixVoices(s.active, s.activeCount, out, frames, s.device == 0 && !s.realTime);
    // Voices that ran out leave the list.
    for (int i = 0; i < s.activeCount;) {
        if (!s.active[i]->active)
            s.active[i] = s.active[--s.activeCount];
        else
            ++i;
    }
}

int MixerRate()
{
    return S().rate;
}

bool HasAudioDevice()
{
    return S().device != 0;
}

int LoadSoundFromMemory(const uint8_t* data, size_t size, int playBuffers)
{
    if (!data || size == 0) return -1;
    std::vector<uint8_t> bytes(data, data + size);
    auto decoded = DecodeToData(std::move(bytes));
    if (!decoded) return -1;
    auto source = std::make_shared<Source>();
    source->data = std::move(decoded);
    return AddSound(std::move(source), playBuffers);
}

void SetBackgroundDecodeFrames(int64_t frames)
{
    S().backgroundFrames = frames;
}

int MusicVolume()
{
    return S().musicVolume;
}

} // namespace sound
} // namespace kit

// ---- the kit's sound calls -------------------------------------------------------------------------------

using kit::S;

int KitPreloadSounds(const char* const* paths, int count)
{
    kit::SoundPreload& preload = kit::SoundsAhead();
    KitEndSoundPreload();
    if (!paths || count <= 0) return -1;
    for (int i = 0; i < count; ++i)
        if (paths[i] && *paths[i]) preload.paths.emplace_back(paths[i]);
    preload.counts = KitSoundPreloadCounts{};
    preload.active = true;
    preload.worker = std::thread(kit::ReadSoundsAhead, &preload);
    return 0;
}

void KitEndSoundPreload()
{
    kit::SoundPreload& preload = kit::SoundsAhead();
    preload.Join();
    if (!preload.active) return;
    preload.counts.unused = int(preload.ready.size());
    preload.ready.clear();
    preload.paths.clear();
    preload.active = false;
}

KitSoundPreloadCounts KitTestSoundPreloadCounts()
{
    return kit::SoundsAhead().counts;
}

SoundHandle KitLoadSound(const char* path, int playBuffers, int)
{
    if (!path || !*path) return -1;
    std::vector<uint8_t> bytes;
    std::shared_ptr<kit::SampleData> decoded;
    if (!kit::TakeSoundReadAhead(path, bytes, decoded) && (!kit::ReadWholeFile(path, bytes) || bytes.empty())) {
        KitReportAssetProblem(path, "the file cannot be found or read");
        return -1;
    }
    if (!decoded) decoded = kit::DecodeToData(std::move(bytes));
    if (!decoded) {
        KitReportAssetProblem(path, "not a WAV, Ogg or MP3 sound that decodes (damaged or unsupported)");
        return -1;
    }
    auto source = std::make_shared<kit::Source>();
    source->data = std::move(decoded);
    source->path = path;
    return kit::AddSound(std::move(source), playBuffers);
}

SoundHandle KitDuplicateSound(SoundHandle source, int playBuffers)
{
    kit::Sound* original = S().sounds.Get(source);
    if (!original) return -1;
    auto shared = original->source;
    const int loopBack = original->loopBackMs;
    const int loopEnd = original->loopEndMs;
    const int handle = kit::AddSound(std::move(shared), playBuffers);
    if (kit::Sound* copy = S().sounds.Get(handle)) {
        copy->loopBackMs = loopBack;
        copy->loopEndMs = loopEnd;
    }
    return handle;
}

int KitPlaySound(SoundHandle handle, int playType, int restart)
{
    using namespace kit::sound;
    kit::CatchUp();
    kit::Sound* sound = S().sounds.Get(handle);
    if (!sound) return -1;
    if (playType != SoundPlayTypeWait && playType != SoundPlayTypeBackground && playType != SoundPlayTypeLoop)
        return -1;
    const bool loop = playType == SoundPlayTypeLoop;
    const int volume = sound->hasNextPlayVolume ? sound->nextPlayVolume : sound->volume;
    sound->hasNextPlayVolume = false;

    Voice* voice = nullptr;
    {
        kit::AudioLock lock;
        if (!restart) {
            if (Voice* playing = kit::NewestPlaying(*sound)) {
                // Already sounding: it carries on, only the play type changes.
                for (int i = 0; i < sound->playBuffers; ++i)
                    if (sound->voices[i].active) sound->voices[i].loop = loop;
                voice = playing;
            } else {
                voice = &sound->voices[0];
                kit::StartVoice(*sound, *voice, sound->hasResume ? sound->resumePosition : 0, loop, volume);
            }
        } else {
            // A free play buffer, else the one playing longest starts over.
            for (int i = 0; i < sound->playBuffers && !voice; ++i)
                if (!sound->voices[i].active) voice = &sound->voices[i];
            if (!voice) {
                voice = &sound->voices[0];
                for (int i = 1; i < sound->playBuffers; ++i)
                    if (sound->voices[i].serial < voice->serial) voice = &sound->voices[i];
            }
            kit::StartVoice(*sound, *voice, 0, loop, volume);
        }
        sound->hasResume = false;
    }

    // Play to the end before returning. Without a device nothing would move the voice: return at once.
    if (playType == SoundPlayTypeWait && S().device) {
        const uint64_t serial = voice->serial;
        for (;;) {
            {
                kit::AudioLock lock;
                if (!voice->active || voice->serial != serial) break;
            }
            SDL_Delay(1);
        }
    }
    return 0;
}

int KitStopSound(SoundHandle handle)
{
    kit::CatchUp();
    kit::Sound* sound = S().sounds.Get(handle);
    if (!sound) return -1;
    kit::AudioLock lock;
    if (kit::sound::Voice* newest = kit::NewestPlaying(*sound)) {
        sound->resumePosition = newest->position;
        sound->hasResume = true;
    }
    for (auto& v : sound->voices) kit::StopVoice(v);
    return 0;
}

int KitIsSoundPlaying(SoundHandle handle)
{
    kit::CatchUp();
    kit::Sound* sound = S().sounds.Get(handle);
    if (!sound) return -1;
    kit::AudioLock lock;
    return kit::NewestPlaying(*sound) ? 1 : 0;
}

int KitSetSoundVolume(int volume, SoundHandle handle)
{
    kit::Sound* sound = S().sounds.Get(handle);
    if (!sound) return -1;
    sound->volume = volume;
    const int32_t gain = kit::sound::VolumeToGain(volume);
    kit::AudioLock lock;
    for (auto& v : sound->voices)
        if (v.active) v.gain = gain;
    return 0;
}

int KitSetNextPlayVolume(int volume, SoundHandle handle)
{
    kit::Sound* sound = S().sounds.Get(handle);
    if (!sound) return -1;
    sound->nextPlayVolume = volume;
    sound->hasNextPlayVolume = true;
    return 0;
}

int KitSetMusicVolume(int volume)
{
    // Kept only: the game sets every music handle's own volume, so applying it too would attenuate twice.
    S().musicVolume = volume;
    return 0;
}

int KitSetSoundFrequency(int frequency, SoundHandle handle)
{
    kit::Sound* sound = S().sounds.Get(handle);
    if (!sound) return -1;
    if (frequency == -1) {
        frequency = 0; // back to the file's own rate
    } else if (frequency < kit::sound::kMinFrequency || frequency > kit::sound::kMaxFrequency) {
        return -1;
    }
    sound->frequency = frequency;
    kit::AudioLock lock;
    for (auto& v : sound->voices)
        if (v.active) kit::ApplySettings(*sound, v);
    return 0;
}

int KitSetLoopBackTime(int ms, SoundHandle handle)
{
    kit::Sound* sound = S().sounds.Get(handle);
    if (!sound || ms < 0) return -1;
    sound->loopBackMs = ms;
    kit::AudioLock lock;
    for (auto& v : sound->voices)
        if (v.active) kit::ApplySettings(*sound, v);
    return 0;
}

int KitSetLoopEndTime(int ms, SoundHandle handle)
{
    kit::Sound* sound = S().sounds.Get(handle);
    if (!sound || ms < 0) return -1;
    sound->loopEndMs = ms;
    kit::AudioLock lock;
    for (auto& v : sound->voices)
        if (v.active) kit::ApplySettings(*sound, v);
    return 0;
}

int KitTestGetSoundLoop(SoundHandle handle, int* loopBackMs, int* loopEndMs)
{
    kit::Sound* sound = S().sounds.Get(handle);
    if (!sound) return -1;
    if (loopBackMs) *loopBackMs = sound->loopBackMs;
    if (loopEndMs) *loopEndMs = sound->loopEndMs;
    return 0;
}

const char* KitTestSoundPath(SoundHandle handle)
{
    kit::Sound* sound = S().sounds.Get(handle);
    return sound && sound->source ? sound->source->path.c_str() : "";
}
