/*
 * Runs the dressing scene. Start builds the selection from the defaults, then the stored choice,
 * then a check against the known ids, and only after that has the category menu built. From then
 * on an option click arrives at SelectOption, which writes the map and redraws both the figure and
 * the options panel. Nothing is stored until the component is disabled or the game quits.
 */
#include "customization/CharacterCustomizationManager.h"

#include "customization/Outfit.h"
#include "customization/UI_CusomizationManager.h"
#include "customization/UI_OptionsPanel.h"
#include "platform/anim/Animator.h"
#include "platform/core/Object.h"

#include <algorithm>

void CharacterCustomizationManager::Describe(Engine::FieldList<CharacterCustomizationManager>& f) {
    f.Add("categories", &CharacterCustomizationManager::categories)
        .Add("animator", &CharacterCustomizationManager::animator);
}

void CharacterCustomizationManager::Start() {
    customization = Character::CharacterCustomization();
    SetDefault();
    // The dresser reopens on the player's stored choice: a stored selection that is never read
    // back would be lost at the next save.
    customization.Load();
    // Loading replaces the whole map, so a category that the stored text lacks has lost its
    // default by now. This puts its first option back before the figure is shown.
    Character::KeepKnownOptions(categories, customization);
    ApplyCustomization();
    UI_CusomizationManager::Instance->Initialize(*this);
}

void CharacterCustomizationManager::OnDisable() {
    customization.Save();
}

void CharacterCustomizationManager::OnApplicationQuit() {
    customization.Save();
}

void CharacterCustomizationManager::SelectOption(const std::string& categoryID, const std::string& optionID) {
    customization.selectedOptions[categoryID] = optionID;
    ApplyCustomization();
}

void CharacterCustomizationManager::ApplyCustomization() {
    Character::ShowSelection(categories, customization);
    if (UI_OptionsPanel* panel = UI_OptionsPanel::Instance.Get()) panel->ShowSelected(customization);
}

// Goes through SelectOption, so the figure is redrawn once per category.
void CharacterCustomizationManager::SetDefault() {
    for (const auto& category : categories)
        SelectOption(category.id, category.options[0].id);
}

void CharacterCustomizationManager::PlayAnimation() {
    animator->SetTrigger("Play");
}

void CharacterCustomizationManager::SetNames() {
    for (auto& category : categories) {
        int k = 1;
        for (auto& option : category.options) {
            option.name = option.model->name;
            std::replace(option.name.begin(), option.name.end(), '_', ' ');
            // Ids follow position: after reordering the options and running this again, a stored
            // "Hat_2" means a different variant.
            option.id = category.name + "_" + std::to_string(k);
            option.description = option.name;
            ++k;
        }
    }
}

std::string CharacterCustomizationManager::IconPathOf(const std::string& modelName) {
    // "Top_Hat" gives "Sprites/Top_Hat.png"; the underscore stays, unlike in the display name.
    return kIconFolder + modelName + kIconExtension;
}

void CharacterCustomizationManager::SetIcons() {
    for (auto& category : categories)
        for (auto& option : category.options)
            option.icon = IconPathOf(option.model->name);
}
