#pragma once

namespace Engine {
class Camera;
class Transform;
} // namespace Engine

// What the two floating racer labels share: turning to the view every frame, and the pop-in
// that ScaleUp plays.
class RacerLabel {
public:
    static constexpr float kFullScale = 0.12f;   // the label's local scale once grown
    static constexpr float kScaleUpTime = 0.35f; // seconds
    // The player's course fraction from which both labels are gone: on the last stretch the
    // ending wall fills the view, and a place label would sit on its numbers.
    static constexpr float kHideAtPlayerProgress = 0.93f;

    // Points the label's forward axis at the camera, world up kept up. Its texts sit on children
    // turned half round, so they read the right way from the camera. Without a camera it stays.
    static void FaceCamera(Engine::Transform& label, const Engine::Camera* cam);
    // The pop-in's scale `elapsed` seconds into it: an ease-out from 0, clamped to full size.
    [[nodiscard]] static float ScaleAt(float elapsed, float duration);
};
