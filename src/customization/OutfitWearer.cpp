/*
 * Builds a selection at start from defaults and store, shows it, and never saves it.
 */
#include "customization/OutfitWearer.h"

#include "customization/Outfit.h"

void OutfitWearer::Start() {
    Character::CharacterCustomization choice;
    Character::SelectDefaults(categories, choice);
    choice.Load();
    Character::KeepKnownOptions(categories, choice);
    Character::ShowSelection(categories, choice);
}
