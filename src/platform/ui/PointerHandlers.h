#pragma once

#include "platform/core/Vec2.h"

namespace Engine {

struct PointerEventData {
    Vec2 position; // screen pixels, origin bottom left
};

// Components that take the pointer implement these; the interface delivers to the top-most
// element under the pointer, or the nearest parent of it that implements the handler.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& event) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& event) = 0;
};

} // namespace Engine
