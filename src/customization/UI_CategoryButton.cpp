/*
 * Ties one category record to one menu button. Initialize supplies the record, the label and the
 * click handler, so it has to run before SelectCategory.
 */
#include "customization/UI_CategoryButton.h"

#include "customization/UI_CusomizationManager.h"
#include "customization/UI_OptionsPanel.h"
#include "platform/ui/Graphic.h"

void UI_CategoryButton::Describe(Engine::FieldList<UI_CategoryButton>& f) {
    f.Add("categoryName", &UI_CategoryButton::categoryName)
        .Add("selectButton", &UI_CategoryButton::selectButton);
}

void UI_CategoryButton::Initialize(const Character::CharacterCustomizationCategory& shown) {
    // Only the address is kept, so the record must outlive the button.
    category = &shown;
    categoryName->text = shown.name;
    selectButton->onClick.AddListener(this, &UI_CategoryButton::SelectCategory);
}

void UI_CategoryButton::SelectCategory() {
    UI_OptionsPanel::Instance->Initialize(*category);
    UI_CusomizationManager::Instance->selectedCategory = category;
}
