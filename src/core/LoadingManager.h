#pragma once

#include "platform/core/Component.h"
#include "platform/sequence/Sequence.h"

namespace Engine {
class World;
}

namespace Managers {

// Boot, in the loading scene: the frame rate, the social platform, then after two seconds of game
// time the level played last (level 1 on the first launch).
class LoadingManager : public Engine::Component {
public:
    void Awake() override;
    void InitCallback();
    // The build index of the level played last, level 1 when none or one the build lacks.
    [[nodiscard]] static int StoredLevel(const Engine::World& world);

private:
    Engine::Sequence LoadingRoutine();
};

} // namespace Managers
