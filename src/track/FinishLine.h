#pragma once

#include "platform/core/Component.h"
#include "platform/core/Weak.h"

namespace Engine {
class ParticleSystem;
}
class ContentReport;

// Celebrates the player's crossing: the music stops, the finish sound plays and the confetti on
// child 1 bursts. The opponent's crossing, and any other contact, is ignored: the player is the
// collider whose object carries the player's controller.
class FinishLine : public Engine::Component {
public:
    static void Validate(const FinishLine& line, ContentReport& report);

    void Start() override;
    void OnTriggerEnter(Engine::Collider& other) override;

private:
    Engine::Weak<Engine::ParticleSystem> _confetti;
};
