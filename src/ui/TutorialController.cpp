#include "ui/TutorialController.h"

#include "core/EventManager.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraBrain.h"
#include "platform/sequence/Tween.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

namespace {
constexpr float kTapDelay = 0.4f; // unscaled seconds before a tap may close a tip
constexpr float kHandX = 200;
constexpr float kHandLow = -600;
} // namespace

void TutorialController::Describe(Engine::FieldList<TutorialController>& f) {
    f.Add("tutorialDistances", &TutorialController::tutorialDistances)
        .Add("tutorialTexts", &TutorialController::tutorialTexts);
}

void TutorialController::Start() {
    tutorialCompleted = Engine::PreferenceStore::Shared().GetInt("Tutorial", 0) == 1;
    currentTutorialDistance = tutorialDistances[0];
    canvasGroup = Engine::WeakRef(object().GetComponent<Engine::CanvasGroup>());
    Engine::Object& card = transform().GetChild(0)->object();
    tutorialText =
        Engine::WeakRef(card.transform().GetChild(0)->GetChild(0)->object().GetComponent<Engine::Text>());
    // Room for the longest tip now, so showing one in play copies into the text's own storage.
    size_t longest = 0;
    for (const std::string& tip : tutorialTexts)
        longest = std::max(longest, tip.size());
    if (Engine::Text* text = tutorialText.Get()) text->text.reserve(longest);
    hand = card.transform().GetChild(1)->object().weak();
    handRect = Engine::WeakRef(hand->GetComponent<Engine::RectTransform>());
    tapToContinue = transform().GetChild(1)->object().weak();
    canShow = true;
    Managers::EventManager::Instance().OnSetPlayerTransform.Subscribe(
        this, &TutorialController::SetPlayerTransform);
}

void TutorialController::Update() {
    if (tutorialCompleted) return;
    ShowTutorial();
    if (isTutorialActive && !canContinue) {
        continueTimer += world().time().unscaledDeltaTime;
        if (continueTimer > kTapDelay) {
            continueTimer = 0;
            canContinue = true;
        }
    }
}

void TutorialController::SetPlayerTransform(Engine::Object& player) {
    playerTransform = player.weak();
}

void TutorialController::ShowTutorial() {
    Engine::Object* player = playerTransform.Get();
    if (player && tutorialIndex <= static_cast<int>(tutorialDistances.size()) - 1 &&
        player->transform().position().z >= currentTutorialDistance && canShow && ViewShowsSkater(*player))
        ShowCurrentTutorial(tutorialIndex);
}

// A tip freezes the frame it opens on, so it waits for one that shows the skater: the view done
// blending from one camera to the next, and the skater's feet on screen.
bool TutorialController::ViewShowsSkater(const Engine::Object& player) const {
    const Engine::Camera* camera = Engine::Camera::Main(world());
    if (!camera) return true;
    if (const auto* brain = camera->object().GetComponent<Engine::CameraBrain>();
        brain && brain->isBlending())
        return false;
    const Engine::Transform& t = player.transform();
    Vec3 feet = t.childCount() > 0 ? t.GetChild(0)->position() : t.position();
    const Engine::Input& input = world().System<Engine::Input>();
    float aspect =
        static_cast<float>(input.screenWidth()) / static_cast<float>(std::max(input.screenHeight(), 1));
    return camera->WorldToViewportPoint(feet, aspect).OnScreen(camera->nearClipPlane, camera->farClipPlane);
}

void TutorialController::ShowCurrentTutorial(int index) {
    if (index > static_cast<int>(tutorialDistances.size()) - 1) return;
    isTutorialActive = true;
    world().time().timeScale = 0;
    canShow = false;
    canvasGroup->alpha = 1;
    canvasGroup->blocksRaycasts = true;
    if (index == 2) {
        hand->transform().SetLocalScale(Vec3::Zero());
    } else {
        hand->transform().SetLocalScale(Vec3::One());
        if (index == 3)
            AnimateHand(kHandLow, 0, true);
        else if (index == 0)
            AnimateHand(kHandLow, 0, false); // an upward swipe
        else
            AnimateHand(0, kHandLow, false); // a downward swipe
    }
    tutorialText->text = tutorialTexts[static_cast<size_t>(index)];
}

// The swipes restart from their start after every pass; the smooth one goes back and forth.
// Both run on unscaled time, so they play while the game is frozen.
void TutorialController::AnimateHand(float fromY, float toY, bool smooth) {
    handRect->anchoredPosition = {kHandX, fromY};
    // The tween lives with the hand, whose own rect this is; a bare pointer keeps the callback small
    // enough to be stored without the heap.
    Engine::RectTransform* rect = handRect.Get();
    Engine::Tween::Value(*hand, fromY, toY, 1)
        .SetEase(smooth ? Engine::Ease::InOutSine : Engine::Ease::Linear)
        .SetLoops(0, smooth ? Engine::LoopType::PingPong : Engine::LoopType::Restart)
        .SetUnscaled()
        .OnUpdate([rect](float y) { rect->anchoredPosition.y = y; });
}

void TutorialController::OnPointerDown(const Engine::PointerEventData&) {
    CloseTutorial();
}

void TutorialController::CloseTutorial() {
    // After the last tip the flag stays up, so a tip must also be open.
    if (!canContinue || !isTutorialActive) return;
    isTutorialActive = false;
    canvasGroup->alpha = 0;
    canvasGroup->blocksRaycasts = false;
    world().time().timeScale = 1;
    Engine::Tween::CancelAll(*hand);
    ++tutorialIndex;
    if (tutorialIndex >= static_cast<int>(tutorialDistances.size())) {
        Engine::PreferenceStore::Shared().SetInt("Tutorial", 1);
        return;
    }
    canShow = true;
    canContinue = false;
    currentTutorialDistance = tutorialDistances[static_cast<size_t>(tutorialIndex)];
}

void TutorialController::ShowTapToContinue() {
    continueTimer = 0;
    canContinue = true;
}
