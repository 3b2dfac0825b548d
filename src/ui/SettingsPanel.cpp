/*
 * Holds a working copy of the game settings and ties it to the sliders and buttons. Open loads the
 * copy and pushes it into the controls; each control's handler edits one field and calls Changed,
 * which stores, applies, displays and announces the result. Closing therefore has nothing left to
 * save.
 */
#include "ui/SettingsPanel.h"

#include "core/AudioManager.h"
#include "platform/core/Object.h"
#include "platform/ui/Graphic.h"

#include <cmath>
#include <string>

namespace UI {

namespace {
// A label that is missing or already gone is skipped, so the setting still works without its text.
void ShowPercent(Engine::Text* label, int percent) {
    if (label) label->text = std::to_string(percent) + "%";
}
} // namespace

void SettingsPanel::Describe(Engine::FieldList<SettingsPanel>& f) {
    f.Add("sensitivitySlider", &SettingsPanel::sensitivitySlider)
        .Add("sensitivityValue", &SettingsPanel::sensitivityValue)
        .Add("musicSlider", &SettingsPanel::musicSlider)
        .Add("musicValue", &SettingsPanel::musicValue)
        .Add("effectsSlider", &SettingsPanel::effectsSlider)
        .Add("effectsValue", &SettingsPanel::effectsValue)
        .Add("vibrationButton", &SettingsPanel::vibrationButton)
        .Add("vibrationValue", &SettingsPanel::vibrationValue)
        .Add("closeButton", &SettingsPanel::closeButton);
}

void SettingsPanel::Start() {
    // Open calls this directly and the engine may call it as well. Without the guard the listeners
    // would be added twice, and one click would toggle the vibration on and back off.
    if (_listening) return;
    _listening = true;
    sensitivitySlider->onValueChanged.AddListener(this, &SettingsPanel::SensitivityChanged);
    musicSlider->onValueChanged.AddListener(this, &SettingsPanel::MusicChanged);
    effectsSlider->onValueChanged.AddListener(this, &SettingsPanel::EffectsChanged);
    vibrationButton->onClick.AddListener(this, &SettingsPanel::ToggleVibration);
    closeButton->onClick.AddListener(this, &SettingsPanel::Close);
}

void SettingsPanel::Open() {
    // Loaded afresh on each opening, before the sliders are set from it.
    _settings = GameSettings::Load();
    object().SetActive(true);
    // The sliders' own starts may not have run yet; set them after ours so the values show.
    Start();
    sensitivitySlider->SetValue(static_cast<float>(_settings.dragSensitivity));
    musicSlider->SetValue(static_cast<float>(_settings.musicVolume));
    effectsSlider->SetValue(static_cast<float>(_settings.effectsVolume));
    // The vibration has no slider, so its label needs this explicit update.
    ShowValues();
}

void SettingsPanel::Close() {
    Managers::AudioManager::Instance().PlayButtonClick();
    object().SetActive(false);
}

void SettingsPanel::SensitivityChanged(float value) {
    // Rounds to the nearest whole number where a plain cast would cut: 49.6 becomes 50, not 49.
    _settings.dragSensitivity = static_cast<int>(std::lround(value));
    Changed();
}

void SettingsPanel::MusicChanged(float value) {
    _settings.musicVolume = static_cast<int>(std::lround(value));
    Changed();
}

void SettingsPanel::EffectsChanged(float value) {
    _settings.effectsVolume = static_cast<int>(std::lround(value));
    Changed();
}

void SettingsPanel::ToggleVibration() {
    _settings.vibration = !_settings.vibration;
    Managers::AudioManager::Instance().PlayButtonClick();
    Changed();
}

void SettingsPanel::Changed() {
    // Saving must come before onChanged: the start menu's listener loads the stored settings again
    // to set the road and would otherwise read the old values.
    _settings.Save();
    _settings.ApplyToRun(world());
    ShowValues();
    onChanged.Invoke();
}

void SettingsPanel::ShowValues() {
    ShowPercent(sensitivityValue.Get(), _settings.dragSensitivity);
    ShowPercent(musicValue.Get(), _settings.musicVolume);
    ShowPercent(effectsValue.Get(), _settings.effectsVolume);
    if (Engine::Text* label = vibrationValue.Get()) label->text = _settings.vibration ? "ON" : "OFF";
}

} // namespace UI
