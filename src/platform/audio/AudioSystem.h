#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/FrameSystem.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class AudioSource;
class World;

// Plays the world's audio sources through OpenAL Soft. Headless runs open no device and only keep
// each source's playing state; `Loopback` renders the mix through OpenAL's loopback device into a
// WAV file, identical run after run. With no sound card, `Device` plays silently.
class AudioSystem : public FrameSystem {
public:
    enum class Output { None, Device, Loopback };
    // Chosen by the program before the world starts.
    static void Configure(Output output, std::string wavPath = {});

    explicit AudioSystem(World& world);
    ~AudioSystem() override;

    [[nodiscard]] int Order() const override { return 900; }
    void BeginFrame() override;

    [[nodiscard]] AudioMixer& mixer() { return mixer_; }
    [[nodiscard]] bool hasDevice() const;
    // Writes the loopback mix so far; also done when the world ends.
    bool WriteWav(std::string& error);

    void Register(AudioSource& source);
    void Unregister(AudioSource& source);
    void Play(AudioSource& source);
    void Stop(AudioSource& source);
    void PlayOneShot(AudioSource& source, const ClipRef& clip, float volumeScale);

    struct OneShot {
        ClipRef clip;
        AudioSource* owner = nullptr;
        double position = 0;
        float volume = 1;
        unsigned voice = 0;
        bool active = false;
    };
    [[nodiscard]] int activeOneShots() const;

private:
    struct Device;
    void Advance(float seconds);
    void ApplyVoice(unsigned voice, const AudioSource& source, float volume);

    World& world_;
    AudioMixer mixer_;
    std::vector<AudioSource*> sources_;
    std::array<OneShot, 32> oneShots_{};
    std::unique_ptr<Device> device_;
};

} // namespace Engine
