#pragma once

#include "platform/core/FrameSystem.h"

#include <cstdint>
#include <vector>

namespace Engine {

class CameraBrain;
class VirtualCamera;

// Keeps the enabled virtual cameras and brains, and once a frame, after every LateUpdate (when
// the followed objects have reached their final poses), places each virtual camera and lets each
// brain pick and show the winner. Cameras and brains join on enable and leave on disable.
class CameraSystem : public FrameSystem {
public:
    explicit CameraSystem(World& world) : world_(world) {}
    [[nodiscard]] int Order() const override { return 1000; }
    void AfterLateUpdate() override;

    void Add(VirtualCamera& camera);
    void Remove(VirtualCamera& camera);
    void Add(CameraBrain& brain);
    void Remove(CameraBrain& brain);

    // The highest priority camera; among equals the one enabled or raised last. Null when none.
    [[nodiscard]] VirtualCamera* Best() const;
    [[nodiscard]] const std::vector<VirtualCamera*>& cameras() const { return cameras_; }
    // Notes priority raises since the last call and updates the tie order; runs every frame.
    void NotePriorities();

private:
    World& world_;
    std::vector<VirtualCamera*> cameras_;
    std::vector<CameraBrain*> brains_;
    uint64_t activations_ = 0;
};

} // namespace Engine
