/*
 * Moves the player's settings between the preference store, a plain struct and the running engine.
 * Load clamps what it reads, so ApplyToRun and RoadSensitivity can work from values already in
 * range.
 */
#include "core/GameSettings.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/World.h"
#include "platform/services/Haptics.h"
#include "platform/storage/PreferenceStore.h"

#include <algorithm>
#include <cmath>

namespace {

// An absent key returns the fallback as it is, without clamping. A stored drag sensitivity of 500
// reads as 200.
int ReadClamped(const Engine::PreferenceStore& prefs, const char* key, int fallback, int low, int high) {
    if (!prefs.HasKey(key)) return fallback;
    return std::clamp(prefs.GetInt(key, fallback), low, high);
}

// An absent key is written even when the value is the default, so the first save stores all four
// settings.
void WriteIfChanged(Engine::PreferenceStore& prefs, const char* key, int value) {
    if (!prefs.HasKey(key) || prefs.GetInt(key) != value) prefs.SetInt(key, value);
}

} // namespace

GameSettings GameSettings::Load() {
    const Engine::PreferenceStore& prefs = Engine::PreferenceStore::Shared();
    GameSettings s;
    s.dragSensitivity =
        ReadClamped(prefs, kDragSensitivityKey, 100, kMinDragSensitivity, kMaxDragSensitivity);
    s.musicVolume = ReadClamped(prefs, kMusicVolumeKey, 100, 0, 100);
    s.effectsVolume = ReadClamped(prefs, kEffectsVolumeKey, 100, 0, 100);
    // Clamping comes before the comparison, so a stored 7 reads as on and a stored -3 as off.
    s.vibration = ReadClamped(prefs, kVibrationKey, 1, 0, 1) == 1;
    return s;
}

void GameSettings::Save() const {
    Engine::PreferenceStore& prefs = Engine::PreferenceStore::Shared();
    WriteIfChanged(prefs, kDragSensitivityKey, dragSensitivity);
    WriteIfChanged(prefs, kMusicVolumeKey, musicVolume);
    WriteIfChanged(prefs, kEffectsVolumeKey, effectsVolume);
    WriteIfChanged(prefs, kVibrationKey, vibration ? 1 : 0);
}

void GameSettings::ApplyToRun(Engine::World& world) const {
    Engine::AudioMixer& mixer = world.System<Engine::AudioSystem>().mixer();
    mixer.SetVolume(Engine::MixGroup::Music, static_cast<float>(musicVolume) / 100);
    mixer.SetVolume(Engine::MixGroup::Sfx, static_cast<float>(effectsVolume) / 100);
    Engine::Haptics::SetEnabled(vibration);
}

// Needs a non-zero dragSensitivity, which Load ensures. A content value of 300 becomes 150 at 200
// percent and 600 at 50 percent; the lower bound of 1 keeps the scaled divisor from reaching zero.
int GameSettings::RoadSensitivity(int contentSensitivity) const {
    if (dragSensitivity == 100) return contentSensitivity;
    long scaled = std::lround(static_cast<double>(contentSensitivity) * 100 / dragSensitivity);
    return static_cast<int>(std::max(1L, scaled));
}
