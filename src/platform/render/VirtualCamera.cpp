#include "platform/render/VirtualCamera.h"

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/render/CameraSystem.h"

#include <algorithm>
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

// One axis of the follow: eased towards `wanted`, then held within `maxLag` of it.
float FollowAxis(float current, float wanted, float damping, float maxLag, float dt) {
    float r = current + (wanted - current) * Approach(damping, dt);
    return maxLag > 0 ? std::clamp(r, wanted - maxLag, wanted + maxLag) : r;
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
        if (placed_) {
            Vec3 p = t.position();
            wanted = {FollowAxis(p.x, wanted.x, followDamping.x, followMaxLag.x, dt),
                      FollowAxis(p.y, wanted.y, followDamping.y, followMaxLag.y, dt),
                      FollowAxis(p.z, wanted.z, followDamping.z, followMaxLag.z, dt)};
        }
        t.SetPosition(wanted);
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
