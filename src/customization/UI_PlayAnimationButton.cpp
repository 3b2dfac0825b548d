/*
 * Binds to its button at start and reaches the dresser's manager through the category menu, so the
 * menu must be initialized before a click arrives.
 */
#include "customization/UI_PlayAnimationButton.h"

#include "customization/CharacterCustomizationManager.h"
#include "customization/UI_CusomizationManager.h"
#include "platform/core/Object.h"
#include "platform/ui/Graphic.h"

void UI_PlayAnimationButton::Start() {
    if (auto* button = object().GetComponent<Engine::Button>())
        button->onClick.AddListener(this, &UI_PlayAnimationButton::PlayAnimation);
}

void UI_PlayAnimationButton::PlayAnimation() {
    UI_CusomizationManager::Instance->customizationManager->PlayAnimation();
}
