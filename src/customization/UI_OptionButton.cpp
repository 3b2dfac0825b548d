/*
 * Shows one option as an icon button and sends its id to the category menu when clicked.
 * Initialize has to run first; the panel then switches the background colour through ShowSelected.
 */
#include "customization/UI_OptionButton.h"

#include "customization/UI_CusomizationManager.h"
#include "platform/ui/Graphic.h"

void UI_OptionButton::Describe(Engine::FieldList<UI_OptionButton>& f) {
    f.Add("icon", &UI_OptionButton::icon)
        .Add("selectButton", &UI_OptionButton::selectButton)
        .Add("background", &UI_OptionButton::background);
}

void UI_OptionButton::Initialize(const Character::CharacterCustomizationOption& shown) {
    option = &shown;
    // Read before any tint, so that deselecting brings back the background's own colour.
    if (Engine::Image* image = background.Get()) _normalColor = image->color;
    icon->sprite = shown.icon;
    selectButton->onClick.AddListener(this, &UI_OptionButton::SelectOption);
}

void UI_OptionButton::SelectOption() {
    UI_CusomizationManager::Instance->SelectOption(option->id);
}

void UI_OptionButton::ShowSelected(bool selected) {
    if (Engine::Image* image = background.Get()) image->color = selected ? _selectedColor : _normalColor;
}
