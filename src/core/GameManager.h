#pragma once

#include "core/Singleton.h"

namespace Managers {

// The level flow: opens the next level or reloads this one, always emptying the bus first so no
// handler outlives its scene. Levels are build indices 1..N-1; after the last comes level 1 again.
class GameManager : public Singleton<GameManager> {
public:
    void Start() override;

    void OpenNextLevel();
    void ReloadLevel();

    [[nodiscard]] int sceneCount() const { return _sceneCount; }

private:
    int _sceneCount = 0; // 0 until Start has run
};

} // namespace Managers
