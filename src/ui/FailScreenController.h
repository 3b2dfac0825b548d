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

// The panel that closes a lost level: at ONLevelEnd(false) it plays the fail music and fades in,
// takes input once the fade is done, pops in its ribbon, shows the leaderboard popup, and 2 s
// later pops in the try-again button, whose click reloads the level. Child order: 0 background,
// 1 ribbon frame, 2 try-again button (carries the button), 3 shine, 4 crying emoji. Starting
// state as for the success screen.
class FailScreenController : public Engine::Component {
public:
    Engine::Weak<Engine::CanvasGroup> _canvasGroup;
    Engine::Weak<Engine::RectTransform> _background;
    Engine::Weak<Engine::RectTransform> _shine;
    Engine::Weak<Engine::RectTransform> _ribbonFrame;
    Engine::Weak<Engine::RectTransform> _tryAgainButton;
    Engine::Weak<Engine::RectTransform> _cryingEmoji;
    std::vector<Engine::Weak<Engine::RectTransform>> _rectList; // activated on opening, shine included

    void Start() override;

    void ONLevelEnd(bool isSuccess);
    void ShowFailScreen();
    void ReloadLevel();

private:
    Engine::Sequence FadeRoutine();
    Engine::Sequence ResumeRoutine();
};

} // namespace UI
