/*
 * Fills the panel with the buttons of one category and keeps the worn option marked. A category
 * click leads to Initialize, which replaces the buttons and marks the worn one. The dresser's
 * manager calls ShowSelected again after each later selection.
 */
#include "customization/UI_OptionsPanel.h"

#include "customization/CharacterCustomizationManager.h"
#include "customization/UI_CusomizationManager.h"
#include "customization/UI_OptionButton.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"

void UI_OptionsPanel::Describe(Engine::FieldList<UI_OptionsPanel>& f) {
    f.Add("optionButtonTemplate", &UI_OptionsPanel::optionButtonTemplate)
        .Add("optionButtonContainer", &UI_OptionsPanel::optionButtonContainer);
}

void UI_OptionsPanel::Awake() {
    Instance = Engine::WeakRef(this);
}

void UI_OptionsPanel::Initialize(const Character::CharacterCustomizationCategory& category) {
    Engine::Transform& container = optionButtonContainer->transform();
    for (Engine::Transform* child : container.children())
        world().Destroy(child->object());
    for (const auto& option : category.options) {
        Engine::Object* button = Engine::Instantiate(optionButtonTemplate, &container);
        button->GetComponentInChildren<UI_OptionButton>(true)->Initialize(option);
    }
    // Set before the call to ShowSelected, which reads it to find the category's entry.
    shown_ = &category;
    if (UI_CusomizationManager* menu = UI_CusomizationManager::Instance.Get())
        if (CharacterCustomizationManager* manager = menu->customizationManager.Get())
            ShowSelected(manager->customization);
}

void UI_OptionsPanel::ShowSelected(const Character::CharacterCustomization& customization) {
    // The manager applies its selection while starting, before a category has been clicked, and
    // there is nothing to mark then.
    if (!shown_) return;
    auto selected = customization.selectedOptions.find(shown_->id);
    std::vector<UI_OptionButton*> buttons;
    optionButtonContainer->GetComponentsInChildren(buttons);
    // Visits the unselected buttons too, so the previous mark is cleared in the same pass. Without
    // an entry for the category none is marked.
    for (UI_OptionButton* button : buttons)
        if (button->option)
            button->ShowSelected(selected != customization.selectedOptions.end() &&
                                 button->option->id == selected->second);
}
