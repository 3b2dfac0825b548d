#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Rgba.h"
#include "platform/core/Vec2.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UnityEvent.h"

#include <string>

namespace Engine {

// Something the interface draws in its RectTransform; it can be hit by the pointer.
class Graphic : public Component {
public:
    Rgba color;
    bool raycastTarget = true;

    template <class T> static void DescribeGraphic(FieldList<T>& f) {
        f.Add("color", &Graphic::color).Add("raycastTarget", &Graphic::raycastTarget);
    }
};

// A picture, or a plain coloured rectangle without a sprite. A filled image shows the left
// `fillAmount` of itself.
class Image : public Graphic {
public:
    enum class Type { Simple = 0, Filled = 1 };
    std::string sprite;
    Type type = Type::Simple;
    float fillAmount = 1;
    bool preserveAspect = false;

    static void Describe(FieldList<Image>& f);
};

class Text : public Graphic {
public:
    enum class Alignment { Left = 0, Center = 1, Right = 2 };
    std::string text;
    float fontSize = 48; // canvas units
    Alignment alignment = Alignment::Center;
    bool bold = false;

    static void Describe(FieldList<Text>& f);
};

// A clickable element: a press and a release over it while interactable. Listeners are added and
// removed at run time.
class Button : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    bool interactable = true;
    Listeners<> onClick;

    static void Describe(FieldList<Button>& f);
    [[nodiscard]] bool IsInteractable() const;
    void OnPointerDown(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;
    // A click as the pointer would make it, for the bot and tests.
    void Click();

private:
    bool pressed_ = false;
};

// A horizontal value control; dragging across its rectangle sets the value.
class Slider : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;
    // Shown at the value: the fill grows from the left, the handle sits at its right edge.
    Weak<RectTransform> fillRect;
    Weak<RectTransform> handleRect;
    Listeners<float> onValueChanged;

    static void Describe(FieldList<Slider>& f);
    void Start() override { UpdateVisuals(); }
    [[nodiscard]] float value() const { return value_; }
    void SetValue(float v);
    [[nodiscard]] float normalizedValue() const;
    void OnPointerDown(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;
    // Follows the pointer while pressed.
    void Drag(Vec2 screen);
    [[nodiscard]] bool dragging() const { return dragging_; }

private:
    void UpdateVisuals();
    float value_ = 0;
    bool dragging_ = false;
};

} // namespace Engine
