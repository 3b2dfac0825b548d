/*
 * Changes levels by scene index, clearing the bus before each load.
 */
#include "core/GameManager.h"

#include "core/EventManager.h"
#include "platform/services/Haptics.h"

namespace Managers {

void GameManager::Start() {
    _sceneCount = world().sceneCount();
    Engine::Haptics::Initialize();
}

void GameManager::OpenNextLevel() {
    EventManager::Instance().NextLevelReset();
    int current = world().activeSceneIndex();
    // With 4 scenes, index 3 gives 4 % 4 = 0, which becomes 1. A zero count skips the modulo,
    // which would divide by zero.
    int next = _sceneCount == 0 ? current + 1 : (current + 1) % _sceneCount;
    if (next == 0) next = 1;
    world().LoadScene(next);
}

void GameManager::ReloadLevel() {
    EventManager::Instance().NextLevelReset();
    world().LoadScene(world().activeSceneIndex());
}

} // namespace Managers
