/*
 * Pulses until clicked, then raises the level start and retires itself. StartGame removes its own
 * listener so that a later click cannot raise the event again, and pauses the pulse, which would
 * otherwise run for up to 200 s, before hiding the object.
 */
#include "ui/StartButton.h"

#include "core/AudioManager.h"
#include "core/EventManager.h"
#include "platform/core/Object.h"
#include "platform/ui/Graphic.h"

namespace Utilities {

void StartButton::Start() {
    // 200 one-way passes of 1 s: back and forth 100 times, ending where it began.
    _scaleTween = Engine::Tween::Scale(object(), _scaleFactor, 1)
                      .SetEase(Engine::Ease::InOutQuad)
                      .SetLoops(200, Engine::LoopType::PingPong);
    object().GetComponent<Engine::Button>()->onClick.AddListener(this, &StartButton::StartGame);
}

void StartButton::StartGame() {
    Managers::EventManager::Instance().OnONLevelStart();
    object().GetComponent<Engine::Button>()->onClick.RemoveListener(this, &StartButton::StartGame);
    _scaleTween.Pause();
    Managers::AudioManager::Instance().PlayButtonClick();
    object().SetActive(false);
}

} // namespace Utilities
