#pragma once

#include "platform/core/Component.h"
#include "platform/core/Weak.h"

namespace Engine {
class TrailRenderer;
}

// One per skate model. The models are siblings, skate k at sibling index k + 1; only the one the
// player has chosen ("Skate" in the preferences, past either end the nearest skate) shows, and its
// trail (on its child 1) draws while the skater is on the ice. A take-off clears the trail, so no
// streak joins a take-off to its landing.
class SkateTrails : public Engine::Component {
public:
    int currentSkateIndex = 0;
    Engine::Weak<Engine::TrailRenderer> trail;

    void Awake() override;
    void Start() override;

    void TurnOn();
    void TurnOff();
};
