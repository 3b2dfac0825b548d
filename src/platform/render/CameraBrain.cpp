#include "platform/render/CameraBrain.h"

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraSystem.h"
#include "platform/render/VirtualCamera.h"

namespace Engine {

void CameraBrain::OnEnable() {
    world().System<CameraSystem>().Add(*this);
}

void CameraBrain::OnDisable() {
    if (CameraSystem* system = world().FindSystem<CameraSystem>()) system->Remove(*this);
}

CameraBrain::View CameraBrain::ViewOf(const VirtualCamera& camera) {
    const Transform& t = camera.transform();
    return {t.position(), t.rotation(), camera.fieldOfView};
}

CameraBrain::View CameraBrain::Current() const {
    const Camera* camera = object().GetComponent<Camera>();
    return {transform().position(), transform().rotation(), camera ? camera->fieldOfView : 60.0f};
}

void CameraBrain::Apply(const View& view) {
    transform().SetPosition(view.position);
    transform().SetRotation(view.rotation);
    if (Camera* camera = object().GetComponent<Camera>()) camera->fieldOfView = view.fieldOfView;
}

void CameraBrain::Show(VirtualCamera* best, float dt) {
    if (!best) {
        live_.Reset();
        blending_ = false;
        return;
    }
    VirtualCamera* previous = live_.Get();
    if (best != previous) {
        if (previous && blendTime > 0) {
            // Interrupting a blend starts from where the view stands, not from either camera.
            fromView_ = blending_ ? Current() : ViewOf(*previous);
            from_ = blending_ ? Weak<VirtualCamera>() : live_;
            blendElapsed_ = 0;
            blending_ = true;
        } else {
            blending_ = false;
        }
        live_ = WeakRef(best);
        Trace& trace = world().trace();
        if (trace.Enabled()) trace.Begin("camera").Str("name", best->object().name);
    }
    View to = ViewOf(*best);
    if (!blending_) {
        Apply(to);
        return;
    }
    // A camera blended from that is still enabled keeps moving; one that is gone is held still.
    VirtualCamera* from = from_.Get();
    if (from && from->isActiveAndEnabled()) fromView_ = ViewOf(*from);
    blendElapsed_ += dt;
    float t = blendElapsed_ / blendTime;
    if (t >= 1) {
        blending_ = false;
        from_.Reset();
        Apply(to);
        return;
    }
    float eased = t * t * (3 - 2 * t);
    Apply({Vec3::Lerp(fromView_.position, to.position, eased),
           Quat::Slerp(fromView_.rotation, to.rotation, eased),
           fromView_.fieldOfView + (to.fieldOfView - fromView_.fieldOfView) * eased});
}

} // namespace Engine
