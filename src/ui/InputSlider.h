#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Weak.h"

namespace Engine {
class Slider;
class Text;
} // namespace Engine

class RoadHandler;

// A debug slider for the player road's drag sensitivity: each frame its value is shown on the
// label and, cut to a whole number, becomes the road's divisor of the drag. The slider's range
// must start at 1 or above. The slider is on the same object, the label on its child 3.
class InputSlider : public Engine::Component {
public:
    Engine::Weak<Engine::Slider> slider;
    Engine::Weak<Engine::Text> text;
    Engine::Weak<RoadHandler> roadHandler;

    static void Describe(Engine::FieldList<InputSlider>& f);

    void Start() override;
    void Update() override;
};
