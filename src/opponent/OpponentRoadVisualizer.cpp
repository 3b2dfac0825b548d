/*
 * Writes the scroll speed into the road's material. Start finds that material, so it must run
 * before SetSpeed, while speed() gives 0 until then.
 */
#include "opponent/OpponentRoadVisualizer.h"

#include "core/EventManager.h"
#include "platform/core/Object.h"
#include "platform/render/MeshRenderer.h"

void OpponentRoadVisualizer::Start() {
    mat = &object().GetComponent<Engine::MeshRenderer>()->material();
    // Replaces whatever speed the material came with, so the road stands still until ONLevelStart.
    SetSpeed(0);
    Managers::EventManager::Instance().ONLevelStart.Subscribe(this, &OpponentRoadVisualizer::OnLevelStart);
}

void OpponentRoadVisualizer::OnLevelStart() {
    SetSpeed(3);
}

void OpponentRoadVisualizer::SetSpeed(float f) {
    mat->SetFloat(scrollSpeedHash, f);
}

void OpponentRoadVisualizer::OnSpeedChange(float target) {
    SetSpeed(target * 12);
}

void OpponentRoadVisualizer::OnDeath() {
    SetSpeed(0);
}

float OpponentRoadVisualizer::speed() const {
    return mat ? mat->GetFloat(scrollSpeedHash) : 0;
}
