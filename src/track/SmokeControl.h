#pragma once

#include "platform/core/Component.h"

// Puffs the smoke effect on its own object when it touches something tagged "Ground".
class SmokeControl : public Engine::Component {
public:
    void OnTriggerEnter(Engine::Collider& other) override;
};
