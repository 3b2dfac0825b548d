#pragma once

#include "customization/CharacterCustomizationOption.h"
#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Rgba.h"
#include "platform/core/Weak.h"

namespace Engine {
class Button;
class Image;
} // namespace Engine

// One option of the options panel: shows the option's icon, and its click puts the option on.
class UI_OptionButton : public Engine::Component {
public:
    const Character::CharacterCustomizationOption* option = nullptr; // the manager's record
    Engine::Weak<Engine::Image> icon;
    Engine::Weak<Engine::Button> selectButton;
    Engine::Weak<Engine::Image> background; // tinted while its option is the one worn
    Rgba _selectedColor{1, 0.78f, 0.2f, 1};
    Rgba _normalColor{1, 1, 1, 1};

    static void Describe(Engine::FieldList<UI_OptionButton>& f);

    void Initialize(const Character::CharacterCustomizationOption& option);
    void SelectOption();
    void ShowSelected(bool selected);
};
