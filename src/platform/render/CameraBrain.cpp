#include "platform/render/CameraBrain.h"

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraSystem.h"
#include "platform/render/VirtualCamera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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
    float fieldOfView = fromView_.fieldOfView + (to.fieldOfView - fromView_.fieldOfView) * eased;
    if (const Object* target = best->lookAt.Get()) {
        Apply(AroundFocus(fromView_, to, target->transform().position() + best->lookAtOffset, eased,
                          fieldOfView));
        return;
    }
    Apply({Vec3::Lerp(fromView_.position, to.position, eased),
           Quat::Slerp(fromView_.rotation, to.rotation, eased), fieldOfView});
}

// A straight blend between two views that face each other across their subject swings the view
// away from it halfway. Around a focus the position turns on an arc about it instead, and the
// view keeps facing it, with each end's own aim off the focus eased from one to the other.
CameraBrain::View CameraBrain::AroundFocus(const View& from, const View& to, Vec3 focus, float eased,
                                           float fieldOfView) {
    Vec3 a = from.position - focus, b = to.position - focus;
    float la = a.Length(), lb = b.Length();
    if (la < 1e-3f || lb < 1e-3f)
        return {Vec3::Lerp(from.position, to.position, eased), Quat::Slerp(from.rotation, to.rotation, eased),
                fieldOfView};
    Vec3 ua = a / la, ub = b / lb;
    float cosine = std::clamp(Vec3::Dot(ua, ub), -1.0f, 1.0f);
    Vec3 axis = Vec3::Cross(ua, ub);
    if (axis.SqrLength() < 1e-10f) axis = Vec3::Up(); // straight across: round the vertical
    float degrees = std::acos(cosine) * 180 / std::numbers::pi_v<float>;
    Vec3 direction = Quat::AngleAxis(degrees * eased, axis.Normalized()) * ua;
    Vec3 position = focus + direction * (la + (lb - la) * eased);
    Quat aimFrom = Quat::LookRotation(-a).Inverse() * from.rotation;
    Quat aimTo = Quat::LookRotation(-b).Inverse() * to.rotation;
    return {position, Quat::LookRotation(focus - position) * Quat::Slerp(aimFrom, aimTo, eased), fieldOfView};
}

} // namespace Engine
