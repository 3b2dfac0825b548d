#pragma once

#include "platform/core/Component.h"
#include "platform/core/Weak.h"

#include <string>

namespace Engine {
class Text;
}

// "Level n" on screen, n being the scene's build index.
class LevelText : public Engine::Component {
public:
    Engine::Weak<Engine::Text> levelText;
    std::string currentLevel;

    void Start() override;
};
