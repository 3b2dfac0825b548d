#pragma once

#include "platform/core/Component.h"

namespace Engine {

// A camera that wants the view; the highest priority drives it.
class VirtualCamera : public Component {
public:
    int priority = 10;
};

} // namespace Engine
