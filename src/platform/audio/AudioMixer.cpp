/*
 * Fades the two group gains towards a snapshot: TransitionTo records start and goal, and Advance
 * interpolates between them.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>

namespace Engine {

const MixerSnapshot* AudioMixer::FindSnapshot(const std::string& name) {
    static const MixerSnapshot kSnapshots[] = {{"Normal", 1, 1}, {"Muted", 0, 0}};
    for (const MixerSnapshot& s : kSnapshots)
        if (s.name == name) return &s;
    return nullptr;
}

void AudioMixer::TransitionTo(const MixerSnapshot& snapshot, float seconds) {
    // Starting from the current gains keeps a fade interrupted halfway from jumping.
    fromMusic_ = music_;
    fromSfx_ = sfx_;
    toMusic_ = snapshot.music;
    toSfx_ = snapshot.sfx;
    duration_ = std::max(0.0f, seconds);
    elapsed_ = 0;
    target_ = snapshot.name;
    // An instant change takes effect now, without waiting for the next Advance.
    if (duration_ == 0) Advance(0);
}

void AudioMixer::Advance(float unscaledSeconds) {
    elapsed_ += unscaledSeconds;
    // Half a second into a two-second fade from 1 to 0, t is 0.25 and the gain 0.75.
    float t = duration_ <= 0 ? 1.0f : std::min(1.0f, elapsed_ / duration_);
    music_ = fromMusic_ + (toMusic_ - fromMusic_) * t;
    sfx_ = fromSfx_ + (toSfx_ - fromSfx_) * t;
}

void AudioMixer::SetVolume(MixGroup group, float volume) {
    (group == MixGroup::Music ? musicVolume_ : sfxVolume_) = std::clamp(volume, 0.0f, 1.0f);
}

} // namespace Engine
