/*
 * Tracks what each source is playing and, when a device exists, drives OpenAL voices alongside.
 * Sources register in Awake, forward their calls to the system and unregister in OnDestroy.
 * Positions and playing flags advance by frame time and are never read back from OpenAL, so they
 * behave the same with or without a device. Each frame moves the mixer, pushes pitch and gain to
 * the voices, renders any loopback audio and then advances positions. Configure must run before
 * the system is constructed, because the constructor picks the output.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string_view>
#include <vector>

namespace Engine {

namespace {
// OpenAL Soft's loopback extension (ALC_SOFT_loopback), looked up at run time: a sound library
// without it (or without its header) still builds, and headless sound is then refused.
using LoopbackOpen = ALCdevice* (*)(const ALCchar* deviceName);
using LoopbackRender = void (*)(ALCdevice* device, ALCvoid* buffer, ALCsizei samples);
constexpr ALCint kFormatChannels = 0x1990;
constexpr ALCint kFormatType = 0x1991;
constexpr ALCint kStereo = 0x1501;
constexpr ALCint kFloat = 0x1406;
// ALC_MAX_AUXILIARY_SENDS of the effects extension: the game uses no effects, and each send
// is a part of every one of the library's voices.
constexpr ALCint kAuxiliarySends = 0x20003;

AudioSystem::Output gOutput = AudioSystem::Output::None;
std::string gWavPath;
constexpr int kMixRate = 44100;

// Writes the low byte first whatever the host's byte order: 44100 (0xAC44) in four bytes becomes
// 44 AC 00 00.
void PutLe(std::vector<unsigned char>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xff));
}
} // namespace

// Owns the OpenAL device, its context and one buffer per clip. Buffers are keyed by clip address,
// which stays valid because the clip library's cache keeps its clips.
struct AudioSystem::Device {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LoopbackRender render = nullptr;
    std::map<const AudioClip*, ALuint> buffers;
    std::vector<float> mix; // interleaved stereo, loopback only
    double carry = 0;
    std::string wavPath;
    bool written = false;

    // The order matters: deleting buffers needs a current context, a context must not be current
    // when destroyed, and a device closes only after its contexts are gone.
    ~Device() {
        if (context) {
            alcMakeContextCurrent(context);
            for (auto& [clip, buffer] : buffers)
                alDeleteBuffers(1, &buffer);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }

    // Uploads a clip on first use and returns the same buffer afterwards, so any number of voices
    // can share it.
    ALuint Buffer(const AudioClip& clip) {
        if (auto it = buffers.find(&clip); it != buffers.end()) return it->second;
        const std::vector<float>& samples = clip.samples();
        std::vector<int16_t> pcm(samples.size());
        // Clamping comes first because a float beyond the int16_t range has no defined conversion.
        // A sample of 0.5 becomes 16383.
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<int16_t>(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f);
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(int16_t)),
                     clip.sampleRate);
        clip.ReleaseSamples(); // the library keeps its own copy
        buffers[&clip] = buffer;
        return buffer;
    }

    ALuint NewVoice() {
        ALuint voice = 0;
        alGenSources(1, &voice);
        // A position of zero relative to the listener keeps the sound centred and free of distance
        // falloff.
        alSourcei(voice, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(voice, AL_POSITION, 0, 0, 0);
        return voice;
    }
};

void AudioSystem::Configure(Output output, std::string wavPath) {
    gOutput = output;
    gWavPath = std::move(wavPath);
}

AudioSystem::AudioSystem(World& world) : world_(world) {
    if (gOutput == Output::None) return;
    auto device = std::make_unique<Device>();
    if (gOutput == Output::Loopback) {
        // If the extension is missing, the lookup gives null, no device opens, and the context
        // check below ends in silence.
        auto open = reinterpret_cast<LoopbackOpen>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        device->render = reinterpret_cast<LoopbackRender>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        device->device = open ? open(nullptr) : nullptr;
        // Key and value pairs, closed by a single 0.
        ALCint attrs[] = {kFormatChannels, kStereo,         kFormatType, kFloat, ALC_FREQUENCY,
                          kMixRate,        kAuxiliarySends, 0,           0};
        if (device->device) device->context = alcCreateContext(device->device, attrs);
        device->wavPath = gWavPath;
    } else {
        device->device = alcOpenDevice(nullptr);
#ifdef __EMSCRIPTEN__
        const ALCint* attrs = nullptr; // the browser's library refuses attributes it does not know
#else
        const ALCint attrs[] = {kAuxiliarySends, 0, 0};
#endif
        if (device->device) device->context = alcCreateContext(device->device, attrs);
    }
    // Returning here destroys the local Device, which closes a device that opened but got no
    // context. device_ stays null, and the other methods take that as silent running.
    if (!device->context) {
        Log(gOutput == Output::Loopback ? "cannot open the audio loopback device; no sound is rendered"
                                        : "no sound device could be opened; playing silently");
        return;
    }
    // The AL calls act on the current context, so this must precede the first voice or buffer.
    alcMakeContextCurrent(device->context);
    device_ = std::move(device);
}

// Saves the loopback mix unless WriteWav has already tried. This runs while device_ still exists,
// since members are destroyed after the body.
AudioSystem::~AudioSystem() {
    if (device_ && device_->render && !device_->written) {
        std::string error;
        if (!WriteWav(error)) Log(error);
    }
}

bool AudioSystem::hasDevice() const {
    return device_ != nullptr;
}

void AudioSystem::Register(AudioSource& source) {
    // A source listed twice would advance twice per frame, so a repeated registration is ignored.
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

// The system holds plain pointers, so a source must pass through here before it dies. The loop
// also visits inactive shots, because a finished one still names its owner. Shot voices stay with
// their slots for reuse, while the source's own voice is deleted.
void AudioSystem::Unregister(AudioSource& source) {
    std::erase(sources_, &source);
    for (OneShot& shot : oneShots_)
        if (shot.owner == &source) {
            if (device_ && shot.voice) alSourceStop(shot.voice);
            shot.active = false;
            shot.owner = nullptr;
        }
    if (device_ && source.voice_) {
        alDeleteSources(1, &source.voice_);
        source.voice_ = 0;
    }
}

// OpenAL rejects a pitch of zero or below and a negative gain, hence the lower limits.
void AudioSystem::ApplyVoice(unsigned voice, const AudioSource& source, float volume) {
    alSourcef(voice, AL_PITCH, std::max(0.01f, source.pitch));
    alSourcef(voice, AL_GAIN, std::max(0.0f, volume * mixer_.Gain(source.group)));
}

// Restarts the clip from the beginning even if it is already playing. A null or empty clip leaves
// the source not playing.
void AudioSystem::Play(AudioSource& source) {
    source.position_ = 0;
    source.playing_ = source.clip != nullptr && source.clip->frames() > 0;
    if (!device_ || !source.clip) return;
    if (!source.voice_) source.voice_ = device_->NewVoice();
    // OpenAL refuses to change the buffer of a playing voice, so the voice is stopped first.
    alSourceStop(source.voice_);
    alSourcei(source.voice_, AL_BUFFER, static_cast<ALint>(device_->Buffer(*source.clip)));
    alSourcei(source.voice_, AL_LOOPING, source.loop ? AL_TRUE : AL_FALSE);
    ApplyVoice(source.voice_, source, source.volume);
    alSourcePlay(source.voice_);
}

// Silences the source's one-shots as well as its clip, but keeps the voices for the next sound.
void AudioSystem::Stop(AudioSource& source) {
    source.playing_ = false;
    source.position_ = 0;
    if (device_ && source.voice_) alSourceStop(source.voice_);
    for (OneShot& shot : oneShots_)
        if (shot.active && shot.owner == &source) {
            shot.active = false;
            if (device_ && shot.voice) alSourceStop(shot.voice);
        }
}

void AudioSystem::PlayOneShot(AudioSource& source, const ClipRef& clip, float volumeScale) {
    if (!clip || clip->frames() == 0) return;
    // A full pool drops the oldest sound, as a busy mixer would.
    OneShot* slot = &oneShots_[0];
    // The first free slot wins. With none free, the shot with the largest position is replaced:
    // among positions 0.1, 0.4 and 0.2 that is the one at 0.4.
    for (OneShot& shot : oneShots_) {
        if (!shot.active) {
            slot = &shot;
            break;
        }
        if (shot.position > slot->position) slot = &shot;
    }
    slot->clip = clip;
    slot->owner = &source;
    slot->position = 0;
    // The volume is fixed at the start: a source at 0.8 with a scale of 0.5 plays at 0.4 even if
    // the source changes later. Pitch and group are still read from the owner each frame.
    slot->volume = source.volume * volumeScale;
    slot->active = true;
    if (!device_) return;
    if (!slot->voice) slot->voice = device_->NewVoice();
    alSourceStop(slot->voice);
    alSourcei(slot->voice, AL_BUFFER, static_cast<ALint>(device_->Buffer(*clip)));
    alSourcei(slot->voice, AL_LOOPING, AL_FALSE);
    ApplyVoice(slot->voice, source, slot->volume);
    alSourcePlay(slot->voice);
}

int AudioSystem::activeOneShots() const {
    return static_cast<int>(
        std::count_if(oneShots_.begin(), oneShots_.end(), [](const OneShot& s) { return s.active; }));
}

void AudioSystem::BeginFrame() {
    float dt = world_.time().unscaledDeltaTime;
    // Comes before the voices are updated, so they get this frame's gains and not the last one's.
    mixer_.Advance(dt);
    if (device_) {
        for (AudioSource* s : sources_)
            if (s->voice_) ApplyVoice(s->voice_, *s, s->volume);
        for (OneShot& shot : oneShots_)
            if (shot.active && shot.owner && shot.voice) ApplyVoice(shot.voice, *shot.owner, shot.volume);
        if (device_->render) {
            // Carrying the fraction keeps the audio from drifting behind the frame time. At 0.0167
            // s a frame wants about 736.47 samples per channel: 736 are rendered and 0.47 is added
            // to the next frame.
            double want = dt * kMixRate + device_->carry;
            auto frames = static_cast<size_t>(want);
            device_->carry = want - static_cast<double>(frames);
            // Counted in floats, two per stereo frame. New audio is appended, so the mix of the
            // whole run stays in memory until it is written.
            size_t at = device_->mix.size();
            device_->mix.resize(at + frames * 2);
            if (frames > 0)
                device_->render(device_->device, device_->mix.data() + at, static_cast<ALCsizei>(frames));
        }
    }
    Advance(dt);
}

void AudioSystem::Advance(float seconds) {
    for (AudioSource* s : sources_) {
        if (!s->playing_ || !s->clip) continue;
        s->position_ += seconds * s->pitch;
        double length = s->clip->length();
        // A loop keeps its overshoot: a 2 s clip that reaches 2.1 continues from 0.1. Without
        // looping the position stays where it ended and the flag drops.
        if (s->position_ >= length) {
            if (s->loop && length > 0)
                s->position_ = std::fmod(s->position_, length);
            else
                s->playing_ = false;
        }
    }
    for (OneShot& shot : oneShots_) {
        if (!shot.active) continue;
        shot.position += seconds * (shot.owner ? shot.owner->pitch : 1.0f);
        // Frees the slot for PlayOneShot; its voice stays for the next shot.
        if (shot.position >= shot.clip->length()) shot.active = false;
    }
}

bool AudioSystem::WriteWav(std::string& error) {
    if (!device_ || !device_->render || device_->wavPath.empty()) {
        error = "no loopback audio to write";
        return false;
    }
    const auto& mix = device_->mix;
    // The mix holds floats, but the file stores two bytes per sample.
    uint32_t dataBytes = static_cast<uint32_t>(mix.size() * sizeof(int16_t));
    std::vector<unsigned char> wav;
    wav.reserve(44 + dataBytes);
    auto put = [&](std::string_view text) { wav.insert(wav.end(), text.begin(), text.end()); };
    put("RIFF");
    // The RIFF size leaves out its own first 8 bytes: the 44-byte header less 8 gives 36, plus the
    // data.
    PutLe(wav, 36 + dataBytes, 4);
    put("WAVEfmt ");
    PutLe(wav, 16, 4);
    PutLe(wav, 1, 2); // PCM
    PutLe(wav, 2, 2);
    PutLe(wav, kMixRate, 4);
    // Bytes per second: two channels of two bytes make 4 per frame, so 44100 * 4 = 176400.
    PutLe(wav, kMixRate * 4, 4);
    PutLe(wav, 4, 2);
    PutLe(wav, 16, 2);
    put("data");
    PutLe(wav, dataBytes, 4);
    for (float s : mix)
        PutLe(wav,
              static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f))),
              2);
    device_->written = true; // once, whether or not the disk takes it
    if (!WriteFileChecked(device_->wavPath, wav.data(), wav.size(), error)) return false;
    return true;
}

// ---- AudioSource ----

void AudioSource::Describe(FieldList<AudioSource>& f) {
    f.Add("clip", &AudioSource::clip)
        .Add("loop", &AudioSource::loop)
        .Add("pitch", &AudioSource::pitch)
        .Add("volume", &AudioSource::volume)
        .Add("group", &AudioSource::group)
        .Add("playOnAwake", &AudioSource::playOnAwake);
}

// Until this runs system_ is null, and Play, Stop and PlayOneShot do nothing. Registration comes
// before playOnAwake so that the new sound is advanced from the next frame.
void AudioSource::Awake() {
    system_ = &world().System<AudioSystem>();
    system_->Register(*this);
    if (playOnAwake) Play();
}

void AudioSource::OnDestroy() {
    if (system_) system_->Unregister(*this);
    // Later calls on the destroyed component then do nothing, so it cannot start a sound the
    // system would no longer track.
    system_ = nullptr;
}

void AudioSource::Play() {
    if (system_) system_->Play(*this);
}

void AudioSource::Stop() {
    if (system_) system_->Stop(*this);
}

void AudioSource::PlayOneShot(const ClipRef& oneShot, float volumeScale) {
    if (system_) system_->PlayOneShot(*this, oneShot, volumeScale);
}

} // namespace Engine
