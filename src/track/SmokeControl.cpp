/*
 * Replays the particle system beside this component on entering ground; an object without one is
 * left alone.
 */
#include "track/SmokeControl.h"

#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/render/ParticleSystem.h"

void SmokeControl::OnTriggerEnter(Engine::Collider& other) {
    if (!other.object().CompareTag("Ground")) return;
    if (auto* smoke = object().GetComponent<Engine::ParticleSystem>()) smoke->Play();
}
