#include "customization/UI_OptionsPanel.h"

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
}
