#pragma once

#include "customization/Data.h"
#include "platform/core/Object.h"
#include "platform/core/Weak.h"

#include <string>

namespace Character {

// One variant of a category: its icon in the options menu and the object on the character that
// shows it.
struct CharacterCustomizationOption : Data {
    std::string icon; // a picture under the content folder
    Engine::Weak<Engine::Object> model;

    static void Describe(Engine::FieldList<CharacterCustomizationOption>& f) {
        DescribeData(f);
        f.Add("icon", &CharacterCustomizationOption::icon).Add("model", &CharacterCustomizationOption::model);
    }
};

} // namespace Character
