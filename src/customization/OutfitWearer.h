#pragma once

#include "customization/CharacterCustomizationCategory.h"
#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"

#include <vector>

// Dresses a racing figure in the dresser's stored choice. Its categories and option ids are the
// dresser's; the models are the figure's own variants. Without a stored choice it wears the
// first option of each category, as the dresser shows it.
class OutfitWearer : public Engine::Component {
public:
    std::vector<Character::CharacterCustomizationCategory> categories;

    static void Describe(Engine::FieldList<OutfitWearer>& f) {
        f.Add("categories", &OutfitWearer::categories);
    }

    void Start() override;
};
