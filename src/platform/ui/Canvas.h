#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Vec2.h"

namespace Engine {

// The root of an interface: it fills the screen and scales its reference resolution to it,
// blending the width and height ratios logarithmically by `matchWidthOrHeight` (0 width, 1 height).
// An expanding canvas takes the smaller ratio instead, so the whole reference area is always on
// screen and a screen of another shape only adds room along one side.
// Canvases with a higher sortingOrder draw on top and get the pointer first.
class Canvas : public Component {
public:
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0.5f;
    bool expand = false;
    int sortingOrder = 0;

    static void Describe(FieldList<Canvas>& f);
    // Starts pointer delivery for the world.
    void Awake() override;

    // Screen pixels per canvas unit.
    [[nodiscard]] float scaleFactor() const;
    // The screen in canvas units.
    [[nodiscard]] Vec2 size() const;
    [[nodiscard]] Vec2 screenSize() const;
};

// Delivers pointer events to the canvas it sits on; switched off, the canvas gets none.
class GraphicRaycaster : public Component {};

// Fades and gates a subtree of the interface. Nested groups multiply their alpha and combine their
// flags, unless a group ignores its parents.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    static void Describe(FieldList<CanvasGroup>& f);
};

// The combined effect of the groups above an object.
struct GroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};
[[nodiscard]] GroupState GroupStateOf(const Object& object);

} // namespace Engine
