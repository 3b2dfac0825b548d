#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"

namespace Engine {

// Where a world point lands on a camera's screen: x and y from 0 to 1 across the screen from its
// bottom left corner, and the distance in front of the camera along its view axis (negative
// behind it). A point is on screen when x and y are within 0 to 1 and the depth lies between the
// clip planes.
struct ViewportPoint {
    float x = 0;
    float y = 0;
    float depth = 0;
    [[nodiscard]] bool OnScreen(float nearPlane, float farPlane) const {
        return depth >= nearPlane && depth <= farPlane && x >= 0 && x <= 1 && y >= 0 && y <= 1;
    }
};

// What the screen shows: a perspective view from the object's position along its forward (+z),
// y up. On the main camera a CameraBrain moves the object and sets the field of view from the
// live virtual camera.
class Camera : public Component {
public:
    Camera();
    ~Camera() override;

    float fieldOfView = 60; // vertical, degrees
    float nearClipPlane = 0.3f;
    // Meshes whose bounds lie wholly within this distance of the camera are not drawn: small
    // things passing close by (a coin overhead) would fill the view, while large ones (a wall, a
    // roof) reach out of it and stay. 0 culls nothing.
    float nearCullDistance = 0;
    float farClipPlane = 1000;
    Rgba backgroundColor{0.2f, 0.3f, 0.45f}; // behind everything when the scene has no sky
    int depth = 0;                           // cameras draw in ascending depth

    static void Describe(FieldList<Camera>& f) {
        f.Add("fieldOfView", &Camera::fieldOfView)
            .Add("nearClipPlane", &Camera::nearClipPlane)
            .Add("nearCullDistance", &Camera::nearCullDistance)
            .Add("farClipPlane", &Camera::farClipPlane)
            .Add("backgroundColor", &Camera::backgroundColor)
            .Add("depth", &Camera::depth);
    }

    // `point` through the very projection the renderer draws this camera's view with, on a
    // screen `aspect` (width over height) wide.
    [[nodiscard]] ViewportPoint WorldToViewportPoint(Vec3 point, float aspect) const;

    // Whether a mesh whose bounds fit in a sphere of `radius` around `centre` is too near to draw.
    [[nodiscard]] bool CullsNear(Vec3 centre, float radius) const;

    // The enabled camera on the first active object tagged "MainCamera", else the first enabled
    // camera of the world; null when there is none.
    [[nodiscard]] static Camera* Main(const World& world);
};

} // namespace Engine
