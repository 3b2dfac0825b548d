/*
 * Moves the two markers of the race bar in response to progress events and swaps the second
 * marker's sprite when an opponent dies. Start caches the parts before subscribing, because the
 * handlers use them unchecked. Separate sequences ease the bar to a value and fade the whole
 * group.
 */
#include "ui/ProgressBarController.h"

#include "core/EventManager.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/World.h"
#include "platform/sequence/Sequencer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "ui/Easings.h"

#include <algorithm>

using Engine::Object;

void ProgressBarController::Describe(Engine::FieldList<ProgressBarController>& f) {
    f.Add("index", &ProgressBarController::index).Add("crossSprite", &ProgressBarController::crossSprite);
}

void ProgressBarController::Start() {
    CacheComponents();
    auto& bus = Managers::EventManager::Instance();
    bus.OnSetProgress.Subscribe(this, &ProgressBarController::ONProgressValueChange);
    bus.OnOpponentDeath.Subscribe(this, &ProgressBarController::ChangeOpponentHandle);
}

void ProgressBarController::CacheComponents() {
    Object& slider = transform().GetChild(0)->object();
    Object& handle = slider.transform().GetChild(2)->GetChild(1)->object();
    _secondHandle = Engine::WeakRef(handle.GetComponent<Engine::RectTransform>());
    _secondHandleImage =
        Engine::WeakRef(handle.transform().GetChild(0)->object().GetComponent<Engine::Image>());
    _canvasGroup = Engine::WeakRef(object().GetComponent<Engine::CanvasGroup>());
    _progressbar = Engine::WeakRef(slider.GetComponent<Engine::Slider>());
}

void ProgressBarController::ONProgressValueChange(int i, float newValue) {
    // The bar's own racer drives the slider; any other index falls through to the second handle,
    // so with several other racers the latest event sets its place.
    if (i == index) {
        _progressbar->SetValue(newValue);
        return;
    }
    _anchorMin.x = newValue;
    _anchorMax.x = newValue;
    // Equal x anchors pin the handle to one fraction of its parent's width: 0.4 puts it 40% along.
    // The y anchors stay at 0 and 1, spanning the height.
    _secondHandle->anchorMin = {newValue, _anchorMin.y};
    _secondHandle->anchorMax = {newValue, _anchorMax.y};
}

void ProgressBarController::ChangeOpponentHandle() {
    _secondHandleImage->sprite = crossSprite;
}

void ProgressBarController::ShowProgressBar(bool isActive) {
    Engine::StartSequence(*this, AlphaRoutine(isActive));
}

Engine::Sequence ProgressBarController::ProgressRoutine(float value) {
    float elapsed = 0;
    float current = _progressbar->value();
    while (elapsed <= 0.3f) {
        float e = std::clamp(Easings::QuadEaseOut(elapsed, 0, 1, 0.3f), 0.0f, 1.0f);
        // Eases from the value read at the start: going from 0.2 to 0.6, e = 0.75 gives 0.5.
        _progressbar->SetValue(current + e * (value - current));
        elapsed += world().time().deltaTime;
        co_await Engine::NextFrame();
    }
    // The last frame inside the loop can fall short of 0.3 s, so the exact target is set here.
    _progressbar->SetValue(value);
}

Engine::Sequence ProgressBarController::AlphaRoutine(bool isActive) {
    float elapsed = 0;
    do {
        float a = Easings::QuadEaseOut(elapsed, 0, 1, 0.4f);
        // Hiding runs the same curve downwards: where showing has reached 0.75, hiding is at 0.25.
        _canvasGroup->alpha = isActive ? a : 1 - a;
        elapsed += world().time().deltaTime;
        co_await Engine::NextFrame();
    } while (elapsed <= 0.4f);
}
