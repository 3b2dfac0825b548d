#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Vec2.h"
#include "platform/core/Weak.h"
#include "platform/sequence/Sequence.h"

#include <string>

namespace Engine {
class CanvasGroup;
class Image;
class RectTransform;
class Slider;
} // namespace Engine

// The heads-up race bar: the slider shows racer `index`'s progress, a second handle on the same
// bar shows every other racer's, and turns into a cross when the opponent falls. Child 0 is the
// slider; the second handle is child 1 of the slider's child 2; its child 0 carries its image.
class ProgressBarController : public Engine::Component {
public:
    Engine::Weak<Engine::CanvasGroup> _canvasGroup;
    Engine::Weak<Engine::Slider> _progressbar;
    int index = 0;
    Engine::Weak<Engine::RectTransform> _secondHandle;
    Engine::Weak<Engine::Image> _secondHandleImage;
    std::string crossSprite;
    Vec2 _anchorMin{0, 0};
    Vec2 _anchorMax{0, 1};

    static void Describe(Engine::FieldList<ProgressBarController>& f);

    void Start() override;

    void CacheComponents();
    void ONProgressValueChange(int i, float newValue);
    void ChangeOpponentHandle();
    void ShowProgressBar(bool isActive);
    Engine::Sequence ProgressRoutine(float value);

private:
    Engine::Sequence AlphaRoutine(bool isActive);
};
