#pragma once

#include "platform/core/Component.h"
#include "platform/core/Weak.h"

namespace Engine {
class TrailRenderer;
}

// One blade trail of the opponent, switched by its controller: off with its points cleared on a
// take-off, so no streak joins a take-off to its landing, and on again on landing. Content: the
// TrailRenderer on child 1 of this object.
class OpponentSkateTrails : public Engine::Component {
public:
    void Start() override;

    void TurnOn();
    void TurnOff();

private:
    Engine::Weak<Engine::TrailRenderer> trail;
};
