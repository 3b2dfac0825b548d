#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"

#include <cstdint>

namespace Engine {

// A camera that wants the view; the highest priority drives it. A CameraBrain on the main camera
// shows the winner, and among equal priorities the camera most recently enabled or raised.
//
// Every enabled virtual camera places itself once a frame, after all LateUpdates: at its follow
// target plus `followOffset` (turned with the target when `offsetInTargetSpace`), facing its
// look-at target plus `lookAtOffset`. Each world axis of the position eases on its own damping
// and, where `followMaxLag` gives a limit, never trails the wanted place by more than it, so a
// damped camera still keeps a fast target where its framing needs it. Without a follow target it
// stays where its parent and code put it; without a look-at target it keeps its own rotation.
// Cameras off the view keep placing themselves, so a switch never starts from a stale pose.
class VirtualCamera : public Component {
public:
    int priority = 10;
    Weak<Object> follow;
    Vec3 followOffset{0, 3, -6};
    bool offsetInTargetSpace = false;
    Vec3 followDamping; // per world axis, seconds to cover most of the way there; 0 snaps
    Vec3 followMaxLag;  // per world axis, the most the camera trails its wanted place; 0 for no limit
    Weak<Object> lookAt;
    Vec3 lookAtOffset;
    float lookAtDamping = 0; // seconds, as followDamping, for the turn
    float fieldOfView = 60;  // vertical, degrees

    static void Describe(FieldList<VirtualCamera>& f) {
        f.Add("priority", &VirtualCamera::priority)
            .Add("follow", &VirtualCamera::follow)
            .Add("followOffset", &VirtualCamera::followOffset)
            .Add("offsetInTargetSpace", &VirtualCamera::offsetInTargetSpace)
            .Add("followDamping", &VirtualCamera::followDamping)
            .Add("followMaxLag", &VirtualCamera::followMaxLag)
            .Add("lookAt", &VirtualCamera::lookAt)
            .Add("lookAtOffset", &VirtualCamera::lookAtOffset)
            .Add("lookAtDamping", &VirtualCamera::lookAtDamping)
            .Add("fieldOfView", &VirtualCamera::fieldOfView);
    }

    void OnEnable() override;
    void OnDisable() override;

    // Moves the camera towards its wanted pose for a frame of `dt` seconds; the camera system
    // calls it each frame, tests may too.
    void Place(float dt);
    // Larger for the camera enabled or raised later; breaks priority ties.
    [[nodiscard]] uint64_t activationOrder() const { return activation_; }

private:
    friend class CameraSystem;

    bool placed_ = false; // the first placement snaps, whatever the damping
    int seenPriority_ = 0;
    uint64_t activation_ = 0;
};

} // namespace Engine
