#include "ui/UiComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "ui/CoinHandler.h"
#include "ui/LevelText.h"
#include "ui/ProgressBarController.h"
#include "ui/Summary.h"

void RegisterGameUiComponents(Engine::ComponentRegistry& registry) {
    registry.Register<ProgressBarController>("ProgressBarController");
    registry.Register<CoinHandler>("CoinHandler");
    registry.Register<LevelText>("LevelText");
    registry.Register<Summary>("Summary");
}
