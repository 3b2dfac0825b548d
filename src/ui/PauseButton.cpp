#include "ui/PauseButton.h"

#include "core/AudioManager.h"
#include "core/EventManager.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/services/Haptics.h"
#include "platform/ui/Graphic.h"

namespace UI {

void PauseButton::Start() {
    _button = Engine::WeakRef(object().GetComponent<Engine::Button>());
    _image = Engine::WeakRef(object().GetComponent<Engine::Image>());
    _offColor = _image->color;
    _button->onClick.AddListener(this, &PauseButton::PauseGame);
    Managers::EventManager::Instance().ONLevelEnd.Subscribe(this, &PauseButton::ONLevelEnd);
}

void PauseButton::PauseGame() {
    _isPaused = !_isPaused;
    world().time().timeScale = _isPaused ? 0.0f : 1.0f;
    _image->color = _isPaused ? _onColor : _offColor;
    Managers::AudioManager::Instance().PlayButtonClick();
    Engine::Haptics::Pop();
}

void PauseButton::ONLevelEnd(bool) {
    _button->onClick.RemoveListener(this, &PauseButton::PauseGame);
}

} // namespace UI
