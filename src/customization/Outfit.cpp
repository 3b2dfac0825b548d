/*
 * Works out a selection for a list of categories and shows it, keeping no state of its own. Two of
 * the functions only edit the map, and ShowSelection only switches models. KeepKnownOptions
 * belongs after loading and before ShowSelection, so that an unknown id is replaced before it
 * could leave a category bare.
 */
#include "customization/Outfit.h"

#include "platform/core/Object.h"

#include <algorithm>

namespace Character {

void SelectDefaults(const std::vector<CharacterCustomizationCategory>& categories,
                    CharacterCustomization& customization) {
    for (const auto& category : categories)
        if (!category.options.empty()) customization.selectedOptions[category.id] = category.options[0].id;
}

void KeepKnownOptions(const std::vector<CharacterCustomizationCategory>& categories,
                      CharacterCustomization& customization) {
    for (const auto& category : categories) {
        // With no first option there is nothing to fall back on, so such a category's entry stays
        // as it is.
        if (category.options.empty()) continue;
        auto selected = customization.selectedOptions.find(category.id);
        bool known = selected != customization.selectedOptions.end() &&
                     std::any_of(category.options.begin(), category.options.end(),
                                 [&](const auto& option) { return option.id == selected->second; });
        if (!known) customization.selectedOptions[category.id] = category.options[0].id;
    }
}

void ShowSelection(const std::vector<CharacterCustomizationCategory>& categories,
                   const CharacterCustomization& customization) {
    // Switching off covers all categories before anything is switched on, so a model listed in two
    // categories stays on if either one selects it.
    for (const auto& category : categories)
        for (const auto& option : category.options)
            if (Engine::Object* model = option.model.Get()) model->SetActive(false);
    for (const auto& category : categories) {
        auto selected = customization.selectedOptions.find(category.id);
        if (selected == customization.selectedOptions.end()) continue;
        for (const auto& option : category.options)
            if (Engine::Object* model = option.model.Get(); model && option.id == selected->second)
                model->SetActive(true);
    }
}

} // namespace Character
