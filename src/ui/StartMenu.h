#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Weak.h"

class RoadHandler;

namespace Engine {
class Button;
}

namespace UI {

class SettingsPanel;

// The start screen's way to the settings and to the dresser, beside the tap to start. It leaves
// when the level starts. The level's road takes the stored drag setting here, at every start and
// at every change, scaled from the road's own content value.
class StartMenu : public Engine::Component {
public:
    Engine::Weak<Engine::Button> settingsButton;
    Engine::Weak<Engine::Button> dressUpButton;
    Engine::Weak<SettingsPanel> settingsPanel;
    Engine::Weak<RoadHandler> roadHandler;
    int _contentSensitivity = 0;

    static void Describe(Engine::FieldList<StartMenu>& f);

    void Start() override;

    void OpenSettings();
    void OpenDresser();
    void ONLevelStart();

private:
    void ApplyToRoad();
};

} // namespace UI
