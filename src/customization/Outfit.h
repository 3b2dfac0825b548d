#pragma once

#include "customization/CharacterCustomization.h"
#include "customization/CharacterCustomizationCategory.h"

#include <vector>

namespace Character {

// The first option of every category: what a figure wears before any choice.
void SelectDefaults(const std::vector<CharacterCustomizationCategory>& categories,
                    CharacterCustomization& customization);
// A stored choice that names no option of its category (an older build, a damaged store) falls
// back to that category's first option, so the figure never loses a garment to it.
void KeepKnownOptions(const std::vector<CharacterCustomizationCategory>& categories,
                      CharacterCustomization& customization);
// Every variant off, then every option whose id is its category's selection on. A category
// without a selection shows none.
void ShowSelection(const std::vector<CharacterCustomizationCategory>& categories,
                   const CharacterCustomization& customization);

} // namespace Character
