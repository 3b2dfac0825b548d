/*
 * Registers the dresser's manager, its menus and buttons, and the racing figure's outfit component
 * with the registry it is given. Each type goes in under a text name, and the registry is the only
 * thing touched.
 */
#include "customization/CustomizationComponents.h"

#include "customization/ButtonGrid.h"
#include "customization/CharacterCustomizationManager.h"
#include "customization/OutfitWearer.h"
#include "customization/UI_BackToRaceButton.h"
#include "customization/UI_CategoryButton.h"
#include "customization/UI_CusomizationManager.h"
#include "customization/UI_OptionButton.h"
#include "customization/UI_OptionsPanel.h"
#include "customization/UI_PlayAnimationButton.h"
#include "platform/core/ComponentRegistry.h"

void RegisterCustomizationComponents(Engine::ComponentRegistry& registry) {
    // The names are plain strings that repeat each class name letter for letter,
    // UI_CusomizationManager included, so renaming a class does not change its string.
    registry.Register<CharacterCustomizationManager>("CharacterCustomizationManager");
    registry.Register<UI_CusomizationManager>("UI_CusomizationManager");
    registry.Register<UI_CategoryButton>("UI_CategoryButton");
    registry.Register<UI_OptionsPanel>("UI_OptionsPanel");
    registry.Register<UI_OptionButton>("UI_OptionButton");
    registry.Register<UI_PlayAnimationButton>("UI_PlayAnimationButton");
    registry.Register<ButtonGrid>("ButtonGrid");
    registry.Register<OutfitWearer>("OutfitWearer");
    registry.Register<UI_BackToRaceButton>("UI_BackToRaceButton");
}
