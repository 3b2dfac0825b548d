/*
 * Answers particle requests from the bus with one cached particle system, which child 0 must carry
 * before Start.
 */
#include "core/VfxManager.h"

#include "core/EventManager.h"
#include "platform/render/ParticleSystem.h"

namespace Managers {

void VfxManager::Start() {
    CacheParticles();
    RegisterEvents();
}

void VfxManager::CacheParticles() {
    _particle = Engine::WeakRef(transform().GetChild(0)->object().GetComponent<Engine::ParticleSystem>());
}

void VfxManager::RegisterEvents() {
    EventManager::Instance().ONPlayParticleHere.Subscribe(this, &VfxManager::ONPlayParticleHere);
}

// Requests share the one system, so each moves it to the new position before playing.
void VfxManager::ONPlayParticleHere(Vec3 position) {
    _particle->transform().SetPosition(position);
    _particle->Play(true);
}

} // namespace Managers
