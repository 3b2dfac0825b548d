/*
 * Waits for the first press, then hides the prompt, raises the level start and starts the music; a
 * win later ends pointer input. Start needs child 0 and the parent in place.
 */
#include "core/InputHandler.h"

#include "core/AudioManager.h"
#include "core/EventManager.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/sequence/Tween.h"
#include "platform/ui/Canvas.h"

void InputHandler::Start() {
    tapToStart = transform().GetChild(0)->object().weak();
    raycaster = Engine::WeakRef(transform().parent()->object().GetComponent<Engine::GraphicRaycaster>());
    Engine::Tween::Scale(*tapToStart, Vec3{1.2f, 1.2f, 1.2f}, 0.3f)
        .SetEase(Engine::Ease::Linear)
        .SetLoops(0, Engine::LoopType::PingPong);
    Managers::EventManager::Instance().OnWinCondition.Subscribe(this, &InputHandler::DisableRaycaster);
}

void InputHandler::OnPointerDown(const Engine::PointerEventData&) {
    // Later presses stop here, so the level start is raised once per component.
    if (isLevelStarted) return;
    isLevelStarted = true;
    tapToStart->SetActive(false);
    Engine::Tween::CancelAll(*tapToStart);
    Managers::EventManager::Instance().OnONLevelStart();
    Managers::AudioManager::Instance().PlayMusic(true);
}

void InputHandler::DisableRaycaster() {
    raycaster->SetEnabled(false);
    // Raises a pointer-up by hand at the current position, so bus subscribers see a release
    // although the raycaster has just been turned off.
    Vec2 pointer = world().System<Engine::Input>().position();
    Managers::EventManager::Instance().ONOnPointerUp(pointer);
}
