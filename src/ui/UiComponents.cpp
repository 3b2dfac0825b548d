/*
 * Enters the game's UI components in the engine's registry, each under a text name, with one call
 * that takes the registry from its caller. The component headers are included because each type is
 * passed as a template argument; a new component needs its header here and a line in the function.
 */
#include "ui/UiComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "ui/CoinHandler.h"
#include "ui/FPSDisplay.h"
#include "ui/FailScreenController.h"
#include "ui/InputSlider.h"
#include "ui/LevelText.h"
#include "ui/MuteButton.h"
#include "ui/PauseButton.h"
#include "ui/PauseOverlay.h"
#include "ui/PellarinAnimation.h"
#include "ui/ProgressBarController.h"
#include "ui/SettingsPanel.h"
#include "ui/StartButton.h"
#include "ui/StartMenu.h"
#include "ui/SuccessScreenController.h"
#include "ui/Summary.h"
#include "ui/TutorialController.h"

void RegisterGameUiComponents(Engine::ComponentRegistry& registry) {
    registry.Register<ProgressBarController>("ProgressBarController");
    registry.Register<CoinHandler>("CoinHandler");
    registry.Register<LevelText>("LevelText");
    registry.Register<Summary>("Summary");
    // The names leave out the namespace: UI::SuccessScreenController and Utilities::StartButton go
    // by their bare class names, just like the types that have none.
    registry.Register<UI::SuccessScreenController>("SuccessScreenController");
    registry.Register<UI::FailScreenController>("FailScreenController");
    registry.Register<TutorialController>("TutorialController");
    registry.Register<Utilities::StartButton>("StartButton");
    registry.Register<UI::MuteButton>("MuteButton");
    registry.Register<UI::PauseButton>("PauseButton");
    registry.Register<UI::PauseOverlay>("PauseOverlay");
    registry.Register<PellarinAnimation>("PellarinAnimation");
    registry.Register<InputSlider>("InputSlider");
    registry.Register<UI::FPSDisplay>("FPSDisplay");
    registry.Register<UI::StartMenu>("StartMenu");
    registry.Register<UI::SettingsPanel>("SettingsPanel");
}
