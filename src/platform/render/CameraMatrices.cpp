/*
 * Turns a pose into a view matrix and multiplies it by a perspective built from clamped copies of
 * the camera's settings.
 */
#include "platform/render/CameraMatrices.h"

#include "platform/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>

namespace Engine {

glm::mat4 ViewMatrix(Vec3 position, Quat rotation) {
    glm::mat4 camera = glm::translate(glm::mat4(1), glm::vec3(position.x, position.y, position.z)) *
                       glm::mat4_cast(glm::quat(rotation.w, rotation.x, rotation.y, rotation.z));
    // The flip comes after the inverse: a point 5 ahead of the camera goes from z = 5 to z = -5.
    return glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * glm::inverse(camera);
}

glm::mat4 ViewProjection(const Camera& camera, float aspect) {
    float nearPlane = std::max(camera.nearClipPlane, 1e-3f);
    // Keeps the depth range from collapsing: near 0.3 with far 0.1 gives far 0.6.
    float farPlane = std::max(camera.farClipPlane, nearPlane * 2);
    glm::mat4 projection = glm::perspective(glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f)),
                                            aspect, nearPlane, farPlane);
    const Transform& t = camera.transform();
    return projection * ViewMatrix(t.position(), t.rotation());
}

} // namespace Engine
