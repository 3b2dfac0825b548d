#pragma once

#include "platform/core/FrameSystem.h"
#include "platform/core/Vec2.h"
#include "platform/core/Weak.h"

#include <limits>
#include <vector>

namespace Engine {

class Canvas;
class Component;
class Graphic;
class World;

// Delivers the pointer to the interface: right after input, on a press it finds the top-most
// graphic under the pointer (highest sorting order first, then the last drawn) on canvases whose
// raycaster is on, skipping groups that do not block, and calls the nearest pointer-down handler
// at or above it, once that handler has started and unless a scene load is pending. The release
// goes to the element that took the press; a release and a press in one frame go in the order
// they happened.
class UiSystem : public FrameSystem {
public:
    explicit UiSystem(World& world);
    [[nodiscard]] int Order() const override { return std::numeric_limits<int>::min() + 1; }
    void BeginFrame() override;

    // The graphic a press at `screen` would hit, or null.
    [[nodiscard]] Graphic* Raycast(Vec2 screen);

private:
    void Press(Vec2 screen);
    void Release(Vec2 screen);

    World& world_;
    Weak<Component> pressed_;
    std::vector<Canvas*> canvases_;
    std::vector<Graphic*> graphics_;
};

} // namespace Engine
