#pragma once

#include "platform/core/Component.h"
#include "platform/core/Weak.h"
#include "platform/sequence/Sequence.h"

#include <vector>

namespace Engine {
class CanvasGroup;
class RectTransform;
} // namespace Engine

namespace UI {

// The panel that closes a won level: 1 s after ONLevelEnd(true) it plays the win music, fades in,
// pops in its ribbon, shows the leaderboard popup, and 2 s later pops in the continue button,
// whose click opens the next level. Child order: 0 background, 1 shine, 2 ribbon frame,
// 3 continue button (carries the button), 4 emoji; 6 is the optional total-amount panel. The
// canvas group is on the screen's own object, which stays active; the content starts the group
// transparent and closed to pointers, the listed children inactive, and the ribbon and the
// button at scale 0.
class SuccessScreenController : public Engine::Component {
public:
    Engine::Weak<Engine::RectTransform> _background;
    Engine::Weak<Engine::RectTransform> _ribbonFrame;
    Engine::Weak<Engine::RectTransform> _shine;
    Engine::Weak<Engine::RectTransform> _emoji;
    Engine::Weak<Engine::RectTransform> _continueButton;
    Engine::Weak<Engine::CanvasGroup> _canvasGroup;
    std::vector<Engine::Weak<Engine::RectTransform>> _rectList; // activated on opening; not the shine

    void Start() override;

    void OnLevelEnd(bool isSuccess);
    void ShowSuccessScreen();
    void OpenNextLevel();
    void ShowTotalAmount();

private:
    Engine::Sequence FadeRoutine();
    Engine::Sequence ResumeRoutine();
};

} // namespace UI
