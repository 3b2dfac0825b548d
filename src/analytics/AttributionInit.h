#pragma once

#include "platform/core/Component.h"

// Starts the attribution service with the game's app token, a build setting.
class AttributionInit : public Engine::Component {
public:
    void Start() override;
};
