#include "track/ScaleUp.h"

#include "platform/sequence/Invoker.h"

namespace Utilities {

void ScaleUp::OnEnable() {
    Engine::Invoke(*this, "StartTween", &ScaleUp::StartTween, 2.3f);
}

void ScaleUp::OnDisable() {
    // A pending start would otherwise pulse a hidden element, and pile up on the next enable.
    Engine::CancelInvoke(*this, "StartTween");
    _scaleTween.Pause();
    _scaleTween.Reset();
}

void ScaleUp::StartTween() {
    _scaleTween.Cancel();
    _scaleTween = Engine::Tween::Scale(object(), ScaleUpScale, 1)
                      .SetEase(Engine::Ease::OutElastic)
                      .SetLoops(200, Engine::LoopType::PingPong);
}

} // namespace Utilities
