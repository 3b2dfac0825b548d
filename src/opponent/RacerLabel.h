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
    // The top band of the screen that the heads-up display takes, as a fraction of its height.
    static constexpr float kHudBand = 0.24f;
    // True when the label's point would be drawn in the heads-up display's band, or is behind
    // the camera. Without a camera, false.
    [[nodiscard]] static bool UnderTheHud(const Engine::Transform& label, const Engine::Camera* cam);
    // Shows the label at full size, or hides it (scale 0) where the display would cover it.
    // Without a camera it stays as it is.
    static void KeepClearOfTheHud(Engine::Transform& label, const Engine::Camera* cam);
    // The pop-in's scale `elapsed` seconds into it: an ease-out from 0, clamped to full size.
    [[nodiscard]] static float ScaleAt(float elapsed, float duration);
};
