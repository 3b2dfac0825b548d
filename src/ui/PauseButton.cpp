/*
 * Routes clicks on the button, taps on the overlay and loss of focus into SetPaused, which changes
 * the time scale, the image and the overlay together. PauseGame toggles the state, whereas Update
 * can only pause. The level's end lifts a running pause and then detaches both listeners.
 */
#include "ui/PauseButton.h"

#include "core/AudioManager.h"
#include "core/EventManager.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/services/Haptics.h"
#include "platform/ui/Graphic.h"
#include "ui/PauseOverlay.h"

namespace UI {

void PauseButton::Start() {
    _button = Engine::WeakRef(object().GetComponent<Engine::Button>());
    _image = Engine::WeakRef(object().GetComponent<Engine::Image>());
    _offColor = _image->color;
    _button->onClick.AddListener(this, &PauseButton::PauseGame);
    if (PauseOverlay* overlay = world().FindObjectOfType<PauseOverlay>()) {
        overlay_ = Engine::WeakRef(overlay);
        overlay->button().onClick.AddListener(this, &PauseButton::PauseGame);
    }
    live_ = true;
    Managers::EventManager::Instance().ONLevelEnd.Subscribe(this, &PauseButton::ONLevelEnd);
}

void PauseButton::Update() {
    // Runs while paused too: the time scale does not stop frame updates.
    if (live_ && !_isPaused && world().System<Engine::Input>().focusLost()) SetPaused(true, "focus");
}

void PauseButton::PauseGame() {
    if (!live_) return;
    SetPaused(!_isPaused, "button");
    Managers::AudioManager::Instance().PlayButtonClick();
    Engine::Haptics::Pop();
}

void PauseButton::SetPaused(bool paused, const char* cause) {
    _isPaused = paused;
    Engine::Time& time = world().time();
    // Must be read before the scale is zeroed. Callers pause only from the running state; pausing
    // twice would store 0 and lose the real scale. A scale of 0.5 comes back as 0.5.
    if (paused) resumeScale_ = time.timeScale;
    time.timeScale = paused ? 0.0f : resumeScale_;
    _image->color = _isPaused ? _onColor : _offColor;
    if (PauseOverlay* overlay = overlay_.Get()) overlay->Show(paused);
    if (world().trace().Enabled()) world().trace().Begin("pause").Bool("paused", paused).Str("cause", cause);
}

void PauseButton::ONLevelEnd(bool) {
    // Resuming comes first: with the listeners gone, no click could lift the pause and the time
    // scale would stay at 0.
    if (_isPaused) SetPaused(false, "level end");
    live_ = false;
    _button->onClick.RemoveListener(this, &PauseButton::PauseGame);
    if (PauseOverlay* overlay = overlay_.Get())
        overlay->button().onClick.RemoveListener(this, &PauseButton::PauseGame);
}

} // namespace UI
