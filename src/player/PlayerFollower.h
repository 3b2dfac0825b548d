#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Vec3.h"
#include "platform/core/Weak.h"

namespace Utilities {

// Keeps its object at the position of child 0 of its own parent: exactly, after every frame's
// updates, or smoothed each frame and never faster than 10 units per second, so a skater at
// racing speed draws ahead of it.
class PlayerFollower : public Engine::Component {
public:
    bool smoothFollow = false;
    Engine::Weak<Engine::Object> _playerTransform;
    float smoothTime = 0.3f; // seconds
    Vec3 _velocity;
    static constexpr float _maxSpeed = 10; // units per second

    static void Describe(Engine::FieldList<PlayerFollower>& f) {
        f.Add("smoothFollow", &PlayerFollower::smoothFollow).Add("smoothTime", &PlayerFollower::smoothTime);
    }

    void Start() override;
    void Update() override;
    void LateUpdate() override;
};

} // namespace Utilities
