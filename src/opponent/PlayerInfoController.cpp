/*
 * Keeps the player's label facing the camera and its place up to date. Start caches the text parts
 * and the camera, then subscribes to the race events that rewrite the place or hide the label;
 * Update turns and scales it each frame through RacerLabel.
 */
#include "opponent/PlayerInfoController.h"

#include "core/EventManager.h"
#include "opponent/NameGenerator.h"
#include "opponent/RacerLabel.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/TextMesh3D.h"
#include "platform/sequence/Sequencer.h"

void PlayerInfoController::Start() {
    NameGenerator::FillTablesOf(world());
    // Comes before the subscriptions because OnPlayerLead writes through `placement` without a
    // check.
    CacheComponents();
    Managers::EventManager::Instance().OnPlayerLead.Subscribe(this, &PlayerInfoController::OnPlayerLead);
    Managers::EventManager::Instance().OnWinCondition.Subscribe(this, &PlayerInfoController::HideLabel);
    Managers::EventManager::Instance().OnOpponentWin.Subscribe(this, &PlayerInfoController::HideLabel);
    Managers::EventManager::Instance().OnSetProgress.Subscribe(this, &PlayerInfoController::OnSetProgress);
}

void PlayerInfoController::Update() {
    // Both helpers do nothing without a camera, so a scene that has none leaves the label as it
    // is.
    RacerLabel::FaceCamera(transform(), cam.Get());
    RacerLabel::KeepClearOfTheHud(transform(), cam.Get());
}

void PlayerInfoController::CacheComponents() {
    _nameLabel = Engine::WeakRef(transform().GetChild(0)->object().GetComponent<Engine::TextMesh3D>());
    placement = Engine::WeakRef(transform().GetChild(1)->object().GetComponent<Engine::TextMesh3D>());
    cam = Engine::WeakRef(Engine::Camera::Main(world()));
}

void PlayerInfoController::HideLabel() {
    object().SetActive(false);
}

void PlayerInfoController::OnSetProgress(int racer, float progress) {
    // Racer 0 is the player; the opponent's progress never hides this label.
    if (racer == 0 && progress >= RacerLabel::kHideAtPlayerProgress) HideLabel();
}

void PlayerInfoController::OnPlayerLead(bool b) {
    placement->text = b ? "1st" : "2nd";
}

void PlayerInfoController::ScaleUp() {
    Engine::StartSequence(*this, ScaleUpRoutine(RacerLabel::kScaleUpTime));
}

Engine::Sequence PlayerInfoController::ScaleUpRoutine(float duration) {
    // The wait comes before the loop's step, so `elapsed` grows by the length of the frame it
    // resumes in, and the first pass draws the scale for 0.
    for (float elapsed = 0; !(elapsed > duration); elapsed += world().time().deltaTime) {
        float s = RacerLabel::ScaleAt(elapsed, duration);
        transform().SetLocalScale({s, s, s});
        co_await Engine::NextFrame();
    }
}
