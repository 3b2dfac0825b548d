/*
 * Polls the slider instead of listening for changes: Update overwrites the road's sensitivity on
 * every frame, so a value set elsewhere lasts only until the next one.
 */
#include "ui/InputSlider.h"

#include "platform/core/FloatChars.h"
#include "platform/core/Object.h"
#include "platform/ui/Graphic.h"
#include "road/RoadHandler.h"

void InputSlider::Describe(Engine::FieldList<InputSlider>& f) {
    f.Add("roadHandler", &InputSlider::roadHandler);
}

void InputSlider::Start() {
    slider = Engine::WeakRef(object().GetComponent<Engine::Slider>());
    text = Engine::WeakRef(transform().GetChild(3)->object().GetComponent<Engine::Text>());
}

void InputSlider::Update() {
    float value = slider->value();
    // The shortest digits that read back as the same float: 12.7 shows as 12.7.
    char digits[32];
    auto [end, ec] = Engine::FloatToChars(digits, digits + sizeof digits, value);
    text->text.assign(digits, ec == std::errc() ? end : digits);
    // The cast drops the fraction: at 12.7 the road gets 12 while the label still reads 12.7.
    roadHandler->sensitivity = static_cast<int>(value);
}
