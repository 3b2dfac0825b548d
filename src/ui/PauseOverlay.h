#pragma once

#include "platform/core/Component.h"
#include "platform/core/Weak.h"

namespace Engine {
class Button;
class Object;
} // namespace Engine

namespace UI {

// The screen over a paused race: "PAUSED" and a prompt to tap. It sits on a canvas of its own,
// drawn over the rest of the level's interface, so it takes every press while it is open. Child 0
// is the panel, which carries the button that resumes; it starts hidden.
class PauseOverlay : public Engine::Component {
public:
    void Awake() override;

    void Show(bool open);
    [[nodiscard]] bool isOpen() const;
    [[nodiscard]] Engine::Button& button() { return *button_; }

private:
    Engine::Weak<Engine::Object> panel_;
    Engine::Weak<Engine::Button> button_;
};

} // namespace UI
