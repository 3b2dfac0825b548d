#pragma once

#include "customization/CharacterCustomizationCategory.h"
#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Prefab.h"
#include "platform/core/Weak.h"

#include <string>

class CharacterCustomizationManager;

// The dresser's category menu: one button per category, made from a template under the
// container. It is the way back from the option buttons to the manager. `Instance` is the last
// one created, process-wide, and reads empty once that one is gone.
class UI_CusomizationManager : public Engine::Component {
public:
    static inline Engine::Weak<UI_CusomizationManager> Instance;

    Engine::Prefab categoryButtonTemplate; // carries a UI_CategoryButton on its root
    Engine::Weak<Engine::Object> categoryButtonContainer;
    Engine::Weak<CharacterCustomizationManager> customizationManager;
    // The category whose options are listed; null until a category button is clicked.
    const Character::CharacterCustomizationCategory* selectedCategory = nullptr;

    static void Describe(Engine::FieldList<UI_CusomizationManager>& f);

    void Awake() override;

    void Initialize(CharacterCustomizationManager& manager);
    void SelectCategory(const Character::CharacterCustomizationCategory& category);
    void SelectOption(const std::string& optionID);
};
