/*
 * Builds the category buttons when the manager starts and later passes option clicks on to it.
 * Awake publishes the instance, Initialize stores the manager, and a category click sets
 * selectedCategory. An option click needs all three, as it carries only the option's id.
 */
#include "customization/UI_CusomizationManager.h"

#include "customization/CharacterCustomizationManager.h"
#include "customization/UI_CategoryButton.h"
#include "platform/core/SceneLoader.h"

void UI_CusomizationManager::Describe(Engine::FieldList<UI_CusomizationManager>& f) {
    f.Add("categoryButtonTemplate", &UI_CusomizationManager::categoryButtonTemplate)
        .Add("categoryButtonContainer", &UI_CusomizationManager::categoryButtonContainer);
}

void UI_CusomizationManager::Awake() {
    Instance = Engine::WeakRef(this);
}

void UI_CusomizationManager::Initialize(CharacterCustomizationManager& manager) {
    customizationManager = Engine::WeakRef(&manager);
    // Iterates by reference because each button keeps the address it is given; a copy would be
    // gone after its turn of the loop.
    for (const auto& category : manager.categories) {
        Engine::Object* button =
            Engine::Instantiate(categoryButtonTemplate, &categoryButtonContainer->transform());
        button->GetComponent<UI_CategoryButton>()->Initialize(category);
    }
}

void UI_CusomizationManager::SelectCategory(const Character::CharacterCustomizationCategory& category) {
    selectedCategory = &category;
}

void UI_CusomizationManager::SelectOption(const std::string& optionID) {
    customizationManager->SelectOption(selectedCategory->id, optionID);
}
