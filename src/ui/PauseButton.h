#pragma once

#include "platform/core/Component.h"
#include "platform/core/Rgba.h"
#include "platform/core/Weak.h"

namespace Engine {
class Button;
class Image;
} // namespace Engine

namespace UI {

class PauseOverlay;

// Pauses and resumes the race: the time scale goes to 0 and back to what it was, the image turns
// red, and the scene's pause overlay opens. The window going to the background pauses it too;
// only the player resumes it, with this button or a tap on the overlay. It stops reacting once
// the level has ended. Needs a button and an image on its object.
class PauseButton : public Engine::Component {
public:
    Engine::Weak<Engine::Button> _button;
    bool _isPaused = false;
    Engine::Weak<Engine::Image> _image;
    Rgba _offColor;
    Rgba _onColor{1, 0, 0, 1};

    void Start() override;
    void Update() override;

    // A click: flips the state.
    void PauseGame();
    void ONLevelEnd(bool isSuccess);

private:
    void SetPaused(bool paused, const char* cause);

    Engine::Weak<PauseOverlay> overlay_;
    float resumeScale_ = 1; // a tip of the tutorial may hold the game frozen under the pause
    bool live_ = false;     // until the level ends
};

} // namespace UI
