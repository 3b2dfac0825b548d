/*
 * Plays the splash as overlapping timed tweens set up together in Start. The logo's drop and first
 * tilt run one after the other, and the tilt's completion starts the rocking loop, while the title
 * and the sound run on their own delays.
 */
#include "ui/PellarinAnimation.h"

#include "core/AudioManager.h"
#include "platform/core/Object.h"
#include "platform/sequence/Invoker.h"
#include "platform/ui/RectTransform.h"

using Engine::Ease;
using Engine::Tween;

void PellarinAnimation::Describe(Engine::FieldList<PellarinAnimation>& f) {
    f.Add("horseYTarget", &PellarinAnimation::horseYTarget)
        .Add("horseRotationTime", &PellarinAnimation::horseRotationTime);
}

void PellarinAnimation::Start() {
    _horse = Engine::WeakRef(transform().GetChild(0)->object().GetComponent<Engine::RectTransform>());
    _pellarinText = Engine::WeakRef(transform().GetChild(1)->object().GetComponent<Engine::RectTransform>());
    // The title grows from 1 s to 1.75 s, starting 0.25 s after the logo has landed.
    Tween::Scale(_pellarinText->object(), Vec3::One(), 0.75f).SetEase(Ease::OutBack).SetDelay(1);
    // The interface places a rectangle by its anchored position, so the drop moves that.
    Engine::Weak<Engine::RectTransform> horse = _horse;
    Tween::Value(_horse->object(), _horse->anchoredPosition.y, horseYTarget, 0.75f)
        .SetEase(Ease::InQuad)
        .OnUpdate([horse](float y) {
            if (Engine::RectTransform* rect = horse.Get()) rect->anchoredPosition.y = y;
        });
    Engine::Weak<PellarinAnimation> self = Engine::WeakRef(this);
    // The delay equals the length of the drop, so the tilt starts on landing. From upright, 15
    // degrees is half of a 30 degree swing and gets half the time: with horseRotationTime at 1, it
    // ends at 1.25 s.
    Tween::RotateZ(_horse->object(), 15, horseRotationTime * 0.5f)
        .SetEase(Ease::OutQuad)
        .SetDelay(0.75f)
        .OnComplete([self] {
            if (PellarinAnimation* splash = self.Get()) splash->HorseRotationLoop();
        });
    Engine::Invoke(*this, "PlaySfx", &PellarinAnimation::PlaySfx, 0.3f);
}

void PellarinAnimation::OnDisable() {
    // The handle is set only once the loop has started, so there may be nothing to pause yet.
    if (_horseRotationTween) _horseRotationTween.Pause();
}

void PellarinAnimation::HorseRotationLoop() {
    // 60 passes of one swing each: back and forth 30 times.
    _horseRotationTween = Tween::RotateZ(_horse->object(), -15, horseRotationTime)
                              .SetEase(Ease::InOutQuad)
                              .SetLoops(60, Engine::LoopType::PingPong);
}

void PellarinAnimation::PlaySfx() {
    Managers::AudioManager::Instance().PlayPellarinSfx();
}
