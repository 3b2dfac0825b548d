#include "customization/CharacterCustomizationManager.h"

#include "customization/UI_CusomizationManager.h"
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
    SwitchOffAll();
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

void CharacterCustomizationManager::SwitchOffAll() {
    for (const auto& category : categories)
        for (const auto& option : category.options)
            option.model->SetActive(false);
}

void CharacterCustomizationManager::ApplyCustomization() {
    SwitchOffAll();
    for (const auto& category : categories) {
        auto selected = customization.selectedOptions.find(category.id);
        if (selected == customization.selectedOptions.end()) continue;
        for (const auto& option : category.options)
            if (option.id == selected->second) option.model->SetActive(true);
    }
}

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
            option.id = category.name + "_" + std::to_string(k);
            option.description = option.name;
            ++k;
        }
    }
}

std::string CharacterCustomizationManager::IconPathOf(const std::string& modelName) {
    return kIconFolder + modelName + kIconExtension;
}

void CharacterCustomizationManager::SetIcons() {
    for (auto& category : categories)
        for (auto& option : category.options)
            option.icon = IconPathOf(option.model->name);
}
