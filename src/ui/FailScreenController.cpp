/*
 * Runs the fail screen as a chain: a lost level activates the parts and starts the fade, the fade
 * starts the pop-ins, and the button they end with reloads the level. Start must have run first,
 * since it finds the parts by child index and subscribes to the level's end. The animations
 * advance by the world's frame time, one step per frame.
 */
#include "ui/FailScreenController.h"

#include "core/AudioManager.h"
#include "core/EventManager.h"
#include "core/GameManager.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/sequence/Sequencer.h"
#include "platform/services/Haptics.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "ui/Easings.h"
#include "ui/LeaderboardPopup.h"

using Engine::RectTransform;

namespace UI {

namespace {
// The child must exist, as its object is used unchecked.
Engine::Weak<RectTransform> RectOfChild(Engine::Component& owner, int index) {
    return Engine::WeakRef(owner.transform().GetChild(index)->object().GetComponent<RectTransform>());
}
} // namespace

// The indices fix the order of the screen's children; reordering them in the template would
// animate the wrong parts.
void FailScreenController::Start() {
    _canvasGroup = Engine::WeakRef(object().GetComponent<Engine::CanvasGroup>());
    _background = RectOfChild(*this, 0);
    _ribbonFrame = RectOfChild(*this, 1);
    _tryAgainButton = RectOfChild(*this, 2);
    _shine = RectOfChild(*this, 3);
    _cryingEmoji = RectOfChild(*this, 4);
    _tryAgainButton->object().GetComponent<Engine::Button>()->onClick.AddListener(
        this, &FailScreenController::ReloadLevel);
    _rectList = {_background, _ribbonFrame, _tryAgainButton, _cryingEmoji, _shine};
    Managers::EventManager::Instance().ONLevelEnd.Subscribe(this, &FailScreenController::ONLevelEnd);
}

void FailScreenController::ONLevelEnd(bool isSuccess) {
    if (!isSuccess) ShowFailScreen();
}

void FailScreenController::ShowFailScreen() {
    Managers::AudioManager::Instance().PlayFailMusic();
    // Activated before the fade, so the parts are already there while the group's alpha rises.
    for (const auto& rect : _rectList)
        rect->object().SetActive(true);
    Engine::StartSequence(*this, FadeRoutine());
}

Engine::Sequence FailScreenController::FadeRoutine() {
    for (float counter = 0; counter <= 0.5f;) {
        _canvasGroup->alpha = Easings::QuadEaseOut(counter, 0, 1, 0.5f);
        counter += world().time().deltaTime;
        co_await Engine::NextFrame();
    }
    // Input opens only after the fade, so a half-visible screen does not take presses.
    _canvasGroup->interactable = true;
    _canvasGroup->blocksRaycasts = true;
    // Started from here rather than beside the fade, so the ribbon waits until the fade is over.
    Engine::StartSequence(*this, ResumeRoutine());
}

Engine::Sequence FailScreenController::ResumeRoutine() {
    for (float counter = 0; counter <= 0.5f;) {
        float s = PopInScale(counter);
        _ribbonFrame->transform().SetLocalScale({s, s, s});
        counter += world().time().deltaTime;
        co_await Engine::NextFrame();
    }
    ShowLeaderboardPopup(world(), false);
    // Gives the popup two seconds before the retry button starts to grow.
    co_await Engine::WaitSeconds(2.0f);
    for (float counter = 0; counter <= 0.5f;) {
        float s = PopInScale(counter);
        _tryAgainButton->transform().SetLocalScale({s, s, s});
        counter += world().time().deltaTime;
        co_await Engine::NextFrame();
    }
}

void FailScreenController::ReloadLevel() {
    Managers::AudioManager::Instance().PlayButtonClick();
    // Removed on the first press, so pressing again while the reload is under way does not request
    // another.
    _tryAgainButton->object().GetComponent<Engine::Button>()->onClick.RemoveListener(
        this, &FailScreenController::ReloadLevel);
    Managers::GameManager::Instance().ReloadLevel();
    Engine::Haptics::Pop();
}

} // namespace UI
