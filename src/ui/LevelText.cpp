/*
 * Writes the active scene's index to the text on child 0 once, when the component starts.
 */
#include "ui/LevelText.h"

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/ui/Graphic.h"

void LevelText::Start() {
    levelText = Engine::WeakRef(transform().GetChild(0)->object().GetComponent<Engine::Text>());
    currentLevel = std::to_string(world().activeSceneIndex());
    levelText->text = "Level " + currentLevel;
}
