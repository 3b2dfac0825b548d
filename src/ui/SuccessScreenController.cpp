/*
 * Runs the win screen as a chain: the level's end schedules ShowSuccessScreen, which starts the
 * fade, which in turn starts the pop-ins and the leaderboard popup. Counted from the win, the
 * screen opens at about 1 s, the fade ends at 1.5 s, the ribbon is in at 2 s, and the continue
 * button pops in from 4 s to 4.5 s. Start must have cached the children before any of this runs.
 */
#include "ui/SuccessScreenController.h"

#include "core/AudioManager.h"
#include "core/EventManager.h"
#include "core/GameManager.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/sequence/Invoker.h"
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
// Returns a weak handle to the rectangle of the owner's child at the given index; the child must
// exist, as the result of GetChild is used unchecked.
Engine::Weak<RectTransform> RectOfChild(Engine::Component& owner, int index) {
    return Engine::WeakRef(owner.transform().GetChild(index)->object().GetComponent<RectTransform>());
}
} // namespace

void SuccessScreenController::Start() {
    _canvasGroup = Engine::WeakRef(object().GetComponent<Engine::CanvasGroup>());
    _background = RectOfChild(*this, 0);
    _shine = RectOfChild(*this, 1);
    _ribbonFrame = RectOfChild(*this, 2);
    _continueButton = RectOfChild(*this, 3);
    _emoji = RectOfChild(*this, 4);
    _continueButton->object().GetComponent<Engine::Button>()->onClick.AddListener(
        this, &SuccessScreenController::OpenNextLevel);
    // The shine is cached but left out, so opening the screen does not activate it.
    _rectList = {_background, _ribbonFrame, _continueButton, _emoji};
    Managers::EventManager::Instance().ONLevelEnd.Subscribe(this, &SuccessScreenController::OnLevelEnd);
}

// A loss is ignored here; a win waits 1 s before the screen opens.
void SuccessScreenController::OnLevelEnd(bool isSuccess) {
    if (isSuccess)
        Engine::Invoke(*this, "ShowSuccessScreen", &SuccessScreenController::ShowSuccessScreen, 1.0f);
}

void SuccessScreenController::ShowSuccessScreen() {
    // Input is enabled before the fade starts, so the group already blocks the level beneath while
    // it is still transparent.
    _canvasGroup->interactable = true;
    _canvasGroup->blocksRaycasts = true;
    Managers::AudioManager::Instance().PlayWinMusic();
    for (const auto& rect : _rectList)
        rect->object().SetActive(true);
    Engine::StartSequence(*this, FadeRoutine());
}

Engine::Sequence SuccessScreenController::FadeRoutine() {
    for (float counter = 0; counter <= 0.5f;) {
        _canvasGroup->alpha = Easings::QuadEaseOut(counter, 0, 1, 0.5f);
        counter += world().time().deltaTime;
        co_await Engine::NextFrame();
    }
    // Chained here so that the ribbon starts to pop in only after the fade loop has ended.
    Engine::StartSequence(*this, ResumeRoutine());
}

Engine::Sequence SuccessScreenController::ResumeRoutine() {
    for (float counter = 0; counter <= 0.5f;) {
        float s = PopInScale(counter);
        _ribbonFrame->transform().SetLocalScale({s, s, s});
        counter += world().time().deltaTime;
        co_await Engine::NextFrame();
    }
    // Reports the win's score as well as opening the popup, so it must run once per win. The 2 s
    // wait then holds back the continue button.
    ShowLeaderboardPopup(world(), true);
    co_await Engine::WaitSeconds(2.0f);
    for (float counter = 0; counter <= 0.5f;) {
        float s = PopInScale(counter);
        _continueButton->transform().SetLocalScale({s, s, s});
        counter += world().time().deltaTime;
        co_await Engine::NextFrame();
    }
}

void SuccessScreenController::OpenNextLevel() {
    Managers::AudioManager::Instance().PlayButtonClick();
    // Removed before the next level is requested, so a second click cannot ask for another one.
    _continueButton->object().GetComponent<Engine::Button>()->onClick.RemoveListener(
        this, &SuccessScreenController::OpenNextLevel);
    Managers::GameManager::Instance().OpenNextLevel();
    Engine::Haptics::Pop();
}

void SuccessScreenController::ShowTotalAmount() {
    // Child 6 is not in _rectList, so opening the screen does not activate it; this call does.
    transform().GetChild(6)->object().SetActive(true);
}

} // namespace UI
