#pragma once

#include "core/GameSettings.h"
#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Weak.h"
#include "platform/ui/UnityEvent.h"

namespace Engine {
class Button;
class Slider;
class Text;
} // namespace Engine

namespace UI {

// The settings the player can change: how keen the drag is, the music and effects volumes and
// the vibration. Every change is applied and stored at once; `onChanged` tells the start menu,
// which owns the level's road. Opened over the start screen, it takes every press while open.
class SettingsPanel : public Engine::Component {
public:
    Engine::Weak<Engine::Slider> sensitivitySlider;
    Engine::Weak<Engine::Text> sensitivityValue;
    Engine::Weak<Engine::Slider> musicSlider;
    Engine::Weak<Engine::Text> musicValue;
    Engine::Weak<Engine::Slider> effectsSlider;
    Engine::Weak<Engine::Text> effectsValue;
    Engine::Weak<Engine::Button> vibrationButton;
    Engine::Weak<Engine::Text> vibrationValue;
    Engine::Weak<Engine::Button> closeButton;
    Engine::Listeners<> onChanged;

    static void Describe(Engine::FieldList<SettingsPanel>& f);

    void Start() override;

    void Open();
    void Close();
    [[nodiscard]] const GameSettings& settings() const { return _settings; }

private:
    void SensitivityChanged(float value);
    void MusicChanged(float value);
    void EffectsChanged(float value);
    void ToggleVibration();
    void Changed();
    void ShowValues();

    GameSettings _settings;
    bool _listening = false;
};

} // namespace UI
