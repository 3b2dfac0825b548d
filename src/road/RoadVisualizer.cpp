/*
 * Turns race events into a single material value, the scroll speed. Start has to fetch the
 * material before anything else, because each speed change is written through that pointer.
 */
#include "road/RoadVisualizer.h"

#include "core/EventManager.h"
#include "platform/core/Object.h"
#include "platform/render/MeshRenderer.h"

void RoadVisualizer::Start() {
    mat = &object().GetComponent<Engine::MeshRenderer>()->material();
    SetSpeed(0);
    Managers::EventManager& bus = Managers::EventManager::Instance();
    bus.ONLevelStart.Subscribe(this, &RoadVisualizer::OnLevelStart);
    bus.OnSpeedBoost.Subscribe(this, &RoadVisualizer::ChangeSpeed);
    bus.OnGameOver.Subscribe(this, &RoadVisualizer::OnGameOver);
}

void RoadVisualizer::OnLevelStart() {
    SetSpeed(3);
}

void RoadVisualizer::ChangeSpeed(bool b) {
    // False marks the end of a boost and brings back racing speed, not a standstill.
    SetSpeed(b ? 4.5f : 3);
}

void RoadVisualizer::OnGameOver() {
    SetSpeed(0);
}

void RoadVisualizer::SetSpeed(float f) {
    mat->SetFloat(scrollSpeedHash, f);
}
