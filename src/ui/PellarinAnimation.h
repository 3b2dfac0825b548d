#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Weak.h"
#include "platform/sequence/Tween.h"

namespace Engine {
class RectTransform;
}

// The studio splash: the logo picture drops in and rocks between 15 and -15 degrees, the title
// pops up, and the splash sound plays. It controls no scene change; the loading scene moves on
// after its own wait. Child 0 is the logo picture, child 1 the title.
class PellarinAnimation : public Engine::Component {
public:
    float horseYTarget = 0;      // the anchored y the logo drops to
    float horseRotationTime = 1; // seconds of one swing of the rocking loop
    Engine::Weak<Engine::RectTransform> _horse;
    Engine::Weak<Engine::RectTransform> _pellarinText;
    Engine::Tween _horseRotationTween;

    static void Describe(Engine::FieldList<PellarinAnimation>& f);

    void Start() override;
    void OnDisable() override;

    void HorseRotationLoop();
    void PlaySfx();
};
