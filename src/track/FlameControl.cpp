#include "track/FlameControl.h"

#include "platform/core/Object.h"
#include "platform/render/ParticleSystem.h"
#include "platform/sequence/Invoker.h"

void FlameControl::Start() {
    std::vector<Engine::ParticleSystem*> found;
    object().GetComponentsInChildren(found);
    flameSpawners.clear();
    for (Engine::ParticleSystem* system : found)
        flameSpawners.push_back(Engine::WeakRef(system));
    Engine::InvokeRepeating(*this, "TurnOnOffFire", &FlameControl::TurnOnOffFire, 1.0f, 2.0f);
}

void FlameControl::TurnOnOffFire() {
    isPlaying = !isPlaying;
    // Each system in the list is one entry, so none is driven through its parent as well.
    for (const auto& spawner : flameSpawners) {
        Engine::ParticleSystem* system = spawner.Get();
        if (!system) continue;
        if (isPlaying)
            system->Play(false);
        else
            system->Stop(false);
    }
}
