#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"

namespace Engine {

// What the screen shows: a perspective view from the object's position along its forward (+z),
// y up. On the main camera a CameraBrain moves the object and sets the field of view from the
// live virtual camera.
class Camera : public Component {
public:
    Camera();
    ~Camera() override;

    float fieldOfView = 60; // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Rgba backgroundColor{0.2f, 0.3f, 0.45f}; // behind everything when the scene has no sky
    int depth = 0;                           // cameras draw in ascending depth

    static void Describe(FieldList<Camera>& f) {
        f.Add("fieldOfView", &Camera::fieldOfView)
            .Add("nearClipPlane", &Camera::nearClipPlane)
            .Add("farClipPlane", &Camera::farClipPlane)
            .Add("backgroundColor", &Camera::backgroundColor)
            .Add("depth", &Camera::depth);
    }

    // The enabled camera on the first active object tagged "MainCamera", else the first enabled
    // camera of the world; null when there is none.
    [[nodiscard]] static Camera* Main(const World& world);
};

} // namespace Engine
