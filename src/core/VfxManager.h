#pragma once

#include "platform/core/Component.h"
#include "platform/core/Vec3.h"
#include "platform/core/Weak.h"

namespace Engine {
class ParticleSystem;
}

namespace Managers {

// Plays one particle burst (child 0's system) wherever the bus asks for it.
class VfxManager : public Engine::Component {
public:
    void Start() override;
    void CacheParticles();
    void RegisterEvents();
    void ONPlayParticleHere(Vec3 position);

private:
    Engine::Weak<Engine::ParticleSystem> _particle;
};

} // namespace Managers
