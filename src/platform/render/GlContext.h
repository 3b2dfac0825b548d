#pragma once

namespace Engine {

// Whether a GL context is alive for the GL wrappers to free their objects in. A wrapper that
// outlives the window (a world torn down after it) must not call GL: the objects went with the
// context, and a GL call without one may abort.
class GlContext {
public:
    [[nodiscard]] static bool alive();
    static void SetAlive(bool alive);
};

} // namespace Engine
