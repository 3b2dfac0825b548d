#pragma once

#include "customization/CharacterCustomizationOption.h"
#include "customization/Data.h"

#include <vector>

namespace Character {

// A group of variants of which the character shows one, such as hats.
struct CharacterCustomizationCategory : Data {
    std::vector<CharacterCustomizationOption> options;

    static void Describe(Engine::FieldList<CharacterCustomizationCategory>& f) {
        DescribeData(f);
        f.Add("options", &CharacterCustomizationCategory::options);
    }
};

} // namespace Character
