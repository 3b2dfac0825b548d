#pragma once

#include "customization/CharacterCustomizationCategory.h"
#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Weak.h"

namespace Engine {
class Button;
class Text;
} // namespace Engine

// One category of the dresser's menu: its click fills the options panel with the category's
// options and makes it the selected category.
class UI_CategoryButton : public Engine::Component {
public:
    const Character::CharacterCustomizationCategory* category = nullptr; // the manager's record
    Engine::Weak<Engine::Text> categoryName;
    Engine::Weak<Engine::Button> selectButton;

    static void Describe(Engine::FieldList<UI_CategoryButton>& f);

    void Initialize(const Character::CharacterCustomizationCategory& category);
    void SelectCategory();
};
