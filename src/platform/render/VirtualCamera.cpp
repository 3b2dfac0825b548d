#include "platform/render/VirtualCamera.h"

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/render/CameraSystem.h"

#include <cmath>

namespace Engine {

namespace {

// The share of the remaining way covered in `dt`, so that `damping` seconds cover 99 percent of
// it at any frame rate.
float Approach(float damping, float dt) {
    if (damping <= 0) return 1;
    if (dt <= 0) return 0;
    return 1 - std::exp(-dt * 4.6f / damping);
}

} // namespace

void VirtualCamera::OnEnable() {
    placed_ = false;
    world().System<CameraSystem>().Add(*this);
}

void VirtualCamera::OnDisable() {
    if (CameraSystem* system = world().FindSystem<CameraSystem>()) system->Remove(*this);
}

void VirtualCamera::Place(float dt) {
    Transform& t = transform();
    if (Object* target = follow.Get()) {
        const Transform& tt = target->transform();
        Vec3 wanted = tt.position() + (offsetInTargetSpace ? tt.rotation() * followOffset : followOffset);
        t.SetPosition(placed_ ? Vec3::Lerp(t.position(), wanted, Approach(followDamping, dt)) : wanted);
    }
    if (Object* target = lookAt.Get()) {
        Vec3 towards = target->transform().position() + lookAtOffset - t.position();
        if (towards.SqrLength() > 1e-8f) {
            Quat wanted = Quat::LookRotation(towards);
            t.SetRotation(placed_ ? Quat::Slerp(t.rotation(), wanted, Approach(lookAtDamping, dt)) : wanted);
        }
    }
    placed_ = true;
}

} // namespace Engine
