/*
 * Binds the click at start; a click plays its sound if the audio manager is up, then quits the run
 * or loads the stored level.
 */
#include "customization/UI_BackToRaceButton.h"

#include "core/AudioManager.h"
#include "core/LoadingManager.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/ui/Graphic.h"

void UI_BackToRaceButton::Start() {
    if (auto* button = object().GetComponent<Engine::Button>())
        button->onClick.AddListener(this, &UI_BackToRaceButton::BackToRace);
}

void UI_BackToRaceButton::BackToRace() {
    if (Managers::AudioManager::IsInitialized()) Managers::AudioManager::Instance().PlayButtonClick();
    if (world().sceneCount() <= 1) {
        world().Quit();
        // Leaves here so that no level load follows the quit.
        return;
    }
    world().LoadScene(Managers::LoadingManager::StoredLevel(world()));
}
