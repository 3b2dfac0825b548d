#pragma once

#include "platform/core/Component.h"
#include "platform/core/Weak.h"

#include <vector>

namespace Engine {
class ParticleSystem;
}

// Blinks the flame effects on its object and its active children: on from 1 s after its start
// step to 3 s, off to 5 s, and so on, 2 s each, for as long as the object lives.
class FlameControl : public Engine::Component {
public:
    std::vector<Engine::Weak<Engine::ParticleSystem>> flameSpawners;
    bool isPlaying = false;

    void Start() override;

    void TurnOnOffFire();
};
