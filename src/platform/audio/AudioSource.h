#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Component.h"

namespace Engine {

class AudioSystem;

// A sound emitter: one clip that plays, loops and stops, plus one-shots started on top of it.
// The pitch is the source's and applies to everything it plays from the moment it is set.
class AudioSource : public Component {
public:
    ClipRef clip;
    bool loop = false;
    float pitch = 1;
    float volume = 1;
    MixGroup group = MixGroup::Sfx;
    bool playOnAwake = false;

    static void Describe(FieldList<AudioSource>& f);

    void Play();
    void Stop();
    void PlayOneShot(const ClipRef& oneShot, float volumeScale = 1);
    // True while the source's own clip plays; one-shots do not count.
    [[nodiscard]] bool isPlaying() const { return playing_; }
    // Seconds into the clip.
    [[nodiscard]] double time() const { return position_; }

    void Awake() override;
    void OnDestroy() override;

private:
    friend class AudioSystem;
    AudioSystem* system_ = nullptr;
    bool playing_ = false;
    double position_ = 0;
    unsigned voice_ = 0; // the device's source for the clip; 0 without a device
};

} // namespace Engine
