#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Quat.h"

namespace Engine {

class VirtualCamera;

// Sits on the main camera and gives it the view of the winning virtual camera (see
// VirtualCamera), once a frame after every LateUpdate. When the winner changes the view eases from
// the old camera, which keeps moving, to the new one over `blendTime` seconds of game time; a
// change during a blend starts a new blend from the view as it stands. When the new camera looks
// at a target, the blend swings round that target and keeps facing it, so a subject framed at
// both ends stays in frame all the way. With no virtual camera
// enabled the view stays where it was. The object's transform carries the view, and the Camera
// on the same object, if any, takes the field of view.
class CameraBrain : public Component {
public:
    float blendTime = 0.5f; // seconds; 0 cuts

    static void Describe(FieldList<CameraBrain>& f) { f.Add("blendTime", &CameraBrain::blendTime); }

    void OnEnable() override;
    void OnDisable() override;

    // The camera that drives the view, or the one being blended to.
    [[nodiscard]] VirtualCamera* activeCamera() const { return live_.Get(); }
    [[nodiscard]] bool isBlending() const { return blending_; }
    // Called by the camera system with the winner of this frame.
    void Show(VirtualCamera* best, float dt);

private:
    struct View {
        Vec3 position;
        Quat rotation;
        float fieldOfView = 60;
    };
    [[nodiscard]] static View ViewOf(const VirtualCamera& camera);
    [[nodiscard]] static View AroundFocus(const View& from, const View& to, Vec3 focus, float eased,
                                          float fieldOfView);
    [[nodiscard]] View Current() const;
    void Apply(const View& view);

    Weak<VirtualCamera> live_;
    Weak<VirtualCamera> from_; // the camera blended from, while it lives
    View fromView_;            // its last view, or the view where an interrupted blend stood
    float blendElapsed_ = 0;
    bool blending_ = false;
};

} // namespace Engine
