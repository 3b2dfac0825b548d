#include "opponent/RacerLabel.h"

#include "platform/core/Object.h"
#include "platform/render/Camera.h"
#include "ui/Easings.h"

#include <algorithm>

void RacerLabel::FaceCamera(Engine::Transform& label, const Engine::Camera* cam) {
    if (cam) label.LookAt(cam->transform().position(), Vec3::Up());
}

float RacerLabel::ScaleAt(float elapsed, float duration) {
    return kFullScale * std::clamp(Easings::QuadEaseOut(elapsed, 0, 1, duration), 0.0f, 1.0f);
}
