#pragma once

#include "platform/core/Quat.h"
#include "platform/core/Vec3.h"

#include <glm/mat4x4.hpp>

namespace Engine {

class Camera;

// The matrices the renderer draws a camera's view with, for the render sources only; the rest of
// the engine asks Camera::WorldToViewportPoint, which uses the same ones.

// The world is left-handed with the camera looking along +z; GL's eye space looks along -z.
[[nodiscard]] glm::mat4 ViewMatrix(Vec3 position, Quat rotation);
// Perspective of the camera's field of view and clip planes for a screen of `aspect` (width over
// height), times its view from where its object stands.
[[nodiscard]] glm::mat4 ViewProjection(const Camera& camera, float aspect);

} // namespace Engine
