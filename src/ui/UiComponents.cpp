#include "ui/UiComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "ui/CoinHandler.h"
#include "ui/LevelText.h"
#include "ui/ProgressBarController.h"

void RegisterGameUiComponents(Engine::ComponentRegistry& registry) {
    registry.Register<ProgressBarController>("ProgressBarController");
    registry.Register<CoinHandler>("CoinHandler");
    registry.Register<LevelText>("LevelText");
}
