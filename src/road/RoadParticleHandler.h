#pragma once

#include "platform/core/Component.h"
#include "platform/core/Vec3.h"
#include "platform/core/Weak.h"

namespace Engine {
class ParticleSystem;
}

// The sparkle and the ice spray that ride just under a road's front point. Both roads use it.
// Content: child 0 carries the sparkling particle system, child 1 the ice particle system.
class RoadParticleHandler : public Engine::Component {
public:
    void Start() override;

    // Puts the effects 1.5 units straight below `pos`.
    void SetPosition(Vec3 pos);
    void PlayParticles();
    void StopParticles();

private:
    Engine::Weak<Engine::ParticleSystem> sparklingParticle;
    Engine::Weak<Engine::ParticleSystem> iceParticle;
};
