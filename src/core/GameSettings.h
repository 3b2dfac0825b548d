#pragma once

namespace Engine {
class World;
}

// The player's settings, each kept in the preference store under a key of its own, as whole
// percents and a switch. A value out of range (a damaged or hand-edited store) is clamped when
// read, so no setting can silence the road or the mix for good.
struct GameSettings {
    static constexpr const char* kDragSensitivityKey = "SettingsDragSensitivity";
    static constexpr const char* kMusicVolumeKey = "SettingsMusicVolume";
    static constexpr const char* kEffectsVolumeKey = "SettingsEffectsVolume";
    static constexpr const char* kVibrationKey = "SettingsVibration";
    static constexpr int kMinDragSensitivity = 50;
    static constexpr int kMaxDragSensitivity = 200;

    int dragSensitivity = 100; // percent of the road's own response to the drag
    int musicVolume = 100;     // percent
    int effectsVolume = 100;   // percent
    bool vibration = true;

    [[nodiscard]] static GameSettings Load();
    // Writes the values that differ from the store's.
    void Save() const;
    // The mix and the haptics switch hold for the whole run, across scenes.
    void ApplyToRun(Engine::World& world) const;
    // The road divides the drag by its sensitivity: a keener drag is a smaller divisor.
    [[nodiscard]] int RoadSensitivity(int contentSensitivity) const;

    bool operator==(const GameSettings&) const = default;
};
