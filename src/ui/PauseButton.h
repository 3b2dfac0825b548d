#pragma once

#include "platform/core/Component.h"
#include "platform/core/Rgba.h"
#include "platform/core/Weak.h"

namespace Engine {
class Button;
class Image;
} // namespace Engine

namespace UI {

// Toggles the engine's time scale between 1 and 0 and shows the state in its image's colour (red
// while paused). It stops reacting once the level has ended. The tutorial writes the same time
// scale, and the two do not coordinate. Needs a button and an image on its object.
class PauseButton : public Engine::Component {
public:
    Engine::Weak<Engine::Button> _button;
    bool _isPaused = false;
    Engine::Weak<Engine::Image> _image;
    Rgba _offColor;
    Rgba _onColor{1, 0, 0, 1};

    void Start() override;

    void PauseGame();
    void ONLevelEnd(bool isSuccess);
};

} // namespace UI
