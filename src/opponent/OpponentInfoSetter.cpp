/*
 * Fills the opponent's label once, then turns it to the camera every frame while race events
 * change its place text or switch it off. Start has the tables filled before SetInfo draws from
 * them, and caches the text and sprite components before subscribing, as the handlers use them
 * unchecked. The placing and scaling rules come from RacerLabel.
 */
#include "opponent/OpponentInfoSetter.h"

#include "core/EventManager.h"
#include "opponent/FlagDatabase.h"
#include "opponent/NameDatabase.h"
#include "opponent/NameGenerator.h"
#include "opponent/RacerLabel.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh3D.h"
#include "platform/sequence/Sequencer.h"

void OpponentInfoSetter::Start() {
    NameGenerator::FillTablesOf(world());
    CacheComponents();
    Managers::EventManager::Instance().OnPlayerLead.Subscribe(this, &OpponentInfoSetter::OnPlayerLead);
    Managers::EventManager::Instance().OnWinCondition.Subscribe(this, &OpponentInfoSetter::HideLabel);
    Managers::EventManager::Instance().OnOpponentWin.Subscribe(this, &OpponentInfoSetter::HideLabel);
    Managers::EventManager::Instance().OnSetProgress.Subscribe(this, &OpponentInfoSetter::OnSetProgress);
}

void OpponentInfoSetter::Update() {
    RacerLabel::FaceCamera(transform(), cam.Get());
    RacerLabel::KeepClearOfTheHud(transform(), cam.Get());
}

void OpponentInfoSetter::CacheComponents() {
    _flagSprite = Engine::WeakRef(object().GetComponent<Engine::SpriteRenderer>());
    _nameLabel = Engine::WeakRef(transform().GetChild(0)->object().GetComponent<Engine::TextMesh3D>());
    placement = Engine::WeakRef(transform().GetChild(1)->object().GetComponent<Engine::TextMesh3D>());
    cam = Engine::WeakRef(Engine::Camera::Main(world()));
    SetInfo();
}

void OpponentInfoSetter::SetInfo() {
    _flagSprite->sprite = FlagDatabase::GetRandomFlag();
    _nameLabel->text = NameDatabase::GetRandomName();
}

void OpponentInfoSetter::HideLabel() {
    // Deactivating the object takes the name and place texts on its children away too; nothing in
    // this class turns it on again.
    object().SetActive(false);
}

void OpponentInfoSetter::OnSetProgress(int racer, float progress) {
    // The opponent's controller reports as racer 1, so its own progress never hides the label
    // here.
    if (racer == 0 && progress >= RacerLabel::kHideAtPlayerProgress) HideLabel();
}

void OpponentInfoSetter::OnPlayerLead(bool b) {
    placement->text = b ? "2nd" : "1st";
}

void OpponentInfoSetter::ScaleUp() {
    Engine::StartSequence(*this, ScaleUpRoutine(RacerLabel::kScaleUpTime));
}

Engine::Sequence OpponentInfoSetter::ScaleUpRoutine(float duration) {
    // Each pass sets one scale and waits a frame. With a duration of 1 s and frames of 0.3 s it
    // scales at 0, 0.3, 0.6 and 0.9, then ends.
    for (float elapsed = 0; !(elapsed > duration); elapsed += world().time().deltaTime) {
        float s = RacerLabel::ScaleAt(elapsed, duration);
        transform().SetLocalScale({s, s, s});
        co_await Engine::NextFrame();
    }
}
