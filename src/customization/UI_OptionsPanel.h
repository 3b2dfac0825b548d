#pragma once

#include "customization/CharacterCustomization.h"
#include "customization/CharacterCustomizationCategory.h"
#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Prefab.h"
#include "platform/core/Weak.h"

// The dresser's list of options of one category: one icon button per option, made from a
// template under the container, which it empties first. `Instance` is the last one created.
class UI_OptionsPanel : public Engine::Component {
public:
    static inline Engine::Weak<UI_OptionsPanel> Instance;

    Engine::Prefab optionButtonTemplate; // carries a UI_OptionButton on its root or below
    Engine::Weak<Engine::Object> optionButtonContainer;

    static void Describe(Engine::FieldList<UI_OptionsPanel>& f);

    void Awake() override;

    void Initialize(const Character::CharacterCustomizationCategory& category);
    // Marks the button of the option worn in the shown category.
    void ShowSelected(const Character::CharacterCustomization& customization);

private:
    const Character::CharacterCustomizationCategory* shown_ = nullptr; // the manager's record
};
