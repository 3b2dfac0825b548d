#pragma once

#include "platform/core/Component.h"
#include "platform/core/Quat.h"
#include "platform/core/Vec3.h"
#include "platform/core/Weak.h"

namespace Engine {
class SkinnedMeshRenderer;
}

// One pooled icicle hanging by a road. Its length is blend shape 0 of the skinned mesh renderer
// on this object; a spawn shoots it out to a random length within 0.3 s.
class Icicle : public Engine::Component {
public:
    void OnEnable() override;

    // Hangs the icicle 1.7 to the right of and 1.6 below `pos`, turned to `rot`, and grows it.
    void Spawn(Vec3 pos, Quat rot);

private:
    Engine::Weak<Engine::SkinnedMeshRenderer> rend;
};
