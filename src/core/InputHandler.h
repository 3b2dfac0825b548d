#pragma once

#include "platform/core/Component.h"
#include "platform/core/Weak.h"
#include "platform/ui/PointerHandlers.h"

namespace Engine {
class GraphicRaycaster;
class Object;
} // namespace Engine

// The play area of a level: a screen-covering interface element whose first press starts the
// level. Child 0 is the pulsing tap-to-start prompt; the parent carries the canvas's raycaster,
// which is switched off once the player wins.
class InputHandler : public Engine::Component, public Engine::IPointerDownHandler {
public:
    void Start() override;
    void OnPointerDown(const Engine::PointerEventData& event) override;
    void DisableRaycaster();

    [[nodiscard]] bool levelStarted() const { return isLevelStarted; }

private:
    bool isLevelStarted = false;
    Engine::Weak<Engine::Object> tapToStart;
    Engine::Weak<Engine::GraphicRaycaster> raycaster;
};
