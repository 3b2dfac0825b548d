/*
 * Shared label maths: turning to the camera, hiding under the top band of the screen, and the
 * pop-in scale.
 */
#include "opponent/RacerLabel.h"

#include "platform/core/Object.h"
#include "platform/render/Camera.h"
#include "ui/Easings.h"

#include <algorithm>
#include <cmath>

void RacerLabel::FaceCamera(Engine::Transform& label, const Engine::Camera* cam) {
    if (cam) label.LookAt(cam->transform().position(), Vec3::Up());
}

bool RacerLabel::UnderTheHud(const Engine::Transform& label, const Engine::Camera* cam) {
    if (!cam) return false;
    Vec3 local = cam->transform().InverseTransformPoint(label.position());
    // A label beside or behind the camera counts as hidden, which also keeps the division below
    // from a zero depth.
    if (local.z <= 0) return true;
    float halfHeight = std::tan(cam->fieldOfView * 0.5f * 3.14159265f / 180.0f);
    // Screen height from 0 at the bottom to 1 at the top: with a 90 degree view, 3 up at depth 10
    // gives 0.65.
    float fromBottom = 0.5f + 0.5f * (local.y / local.z) / halfHeight;
    return fromBottom > 1 - kHudBand;
}

void RacerLabel::KeepClearOfTheHud(Engine::Transform& label, const Engine::Camera* cam) {
    if (!cam) return;
    float s = UnderTheHud(label, cam) ? 0.0f : kFullScale;
    // Scaling to 0 hides the label but leaves its object active, so a later call can bring it
    // back.
    label.SetLocalScale({s, s, s});
}

float RacerLabel::ScaleAt(float elapsed, float duration) {
    return kFullScale * std::clamp(Easings::QuadEaseOut(elapsed, 0, 1, duration), 0.0f, 1.0f);
}
