#pragma once

#include "customization/CharacterCustomization.h"
#include "customization/CharacterCustomizationCategory.h"
#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Weak.h"

#include <string>
#include <vector>

namespace Engine {
class Animator;
}

// The character dresser, on the character: the character holds every variant of every category
// as an object, and exactly the selected ones are switched on. Every start takes the stored
// selection over the defaults (the first option of each category); the selection is stored as
// JSON when the manager is disabled, leaving the scene included, or the game quits. The category menu
// (UI_CusomizationManager) and the options panel must exist before it starts. The records stay
// put for the scene's life: the menus keep pointers to them.
class CharacterCustomizationManager : public Engine::Component {
public:
    std::vector<Character::CharacterCustomizationCategory> categories; // in menu order
    Character::CharacterCustomization customization;
    Engine::Weak<Engine::Animator> animator; // plays the preview

    static void Describe(Engine::FieldList<CharacterCustomizationManager>& f);

    void Start() override;
    void OnDisable() override;
    // The end of the run tears the world down without disabling anything, so quitting saves too.
    void OnApplicationQuit() override;

    void SelectOption(const std::string& categoryID, const std::string& optionID);
    // Every variant off, then the selected ones on: every option whose id matches, not only the
    // first. A category without a selection shows none.
    void ApplyCustomization();
    void SetDefault();
    void PlayAnimation();

    // Authoring tools, never run in play. Names each option after its model ("Top_Hat" gives
    // "Top Hat") and ids it by its category's name and its place from 1 ("Hat_3").
    void SetNames();
    // Points each option's icon at the picture named after its model under kIconFolder.
    void SetIcons();

    static constexpr const char* kIconFolder = "Sprites/";
    static constexpr const char* kIconExtension = ".png";
    [[nodiscard]] static std::string IconPathOf(const std::string& modelName);
};
