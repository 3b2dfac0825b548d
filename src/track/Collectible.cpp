/*
 * Checks a pickup's child layout, caches its renderers and effect at the start, and answers the
 * two racers' touches. Both touches hide the visuals and play the effect through TurnOffVisuals;
 * the player's goes on to CheckCollectible, which raises the event and plays the sound that fit
 * the type.
 */
#include "track/Collectible.h"

#include "core/AudioManager.h"
#include "core/EventManager.h"
#include "core/VibrateController.h"
#include "platform/core/Object.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "track/CoinStack.h"
#include "track/ContentValidator.h"

void Collectible::Validate(const Collectible& collectible, ContentReport& report) {
    const Engine::Transform* up = collectible.transform().parent();
    // The search starts at the parent. A boost with no coin stack above it passes, since the rule
    // concerns only the stack's own flag.
    const CoinStack* stack = up ? up->object().GetComponentInParent<CoinStack>() : nullptr;
    if (collectible.type == CollectibleType::boost && stack && !stack->hasBoost)
        report.Breach(collectible.object(),
                      "a boost in a coin stack whose hasBoost is false escapes the course's boost budget");
    const Engine::Transform& t = collectible.transform();
    if (t.childCount() < 3) {
        report.Breach(
            collectible.object(),
            "a collectible needs three children (visuals at 0 and 1, the pickup effect at 2), but has " +
                std::to_string(t.childCount()));
        // Stops here because the checks below read child 2, which a shorter list lacks.
        return;
    }
    for (int i = 0; i < t.childCount() - 1; ++i)
        if (!t.GetChild(i)->object().GetComponent<Engine::Renderer>())
            report.Breach(t.GetChild(i)->object(), "a collectible's visual child needs a renderer");
    if (!t.GetChild(2)->object().GetComponent<Engine::ParticleSystem>())
        report.Breach(t.GetChild(2)->object(), "a collectible's child 2 needs the pickup particle system");
}

void Collectible::Start() {
    Interactable::Start();
    int count = transform().childCount();
    // One slot for each child but the last: three children give slots 0 and 1. With no children
    // the count stays 0 instead of turning -1 into a huge unsigned size.
    renderers.assign(static_cast<size_t>(count > 0 ? count - 1 : 0), {});
    for (int i = 0; i + 1 < count; ++i)
        renderers[static_cast<size_t>(i)] =
            Engine::WeakRef(transform().GetChild(i)->object().GetComponent<Engine::Renderer>());
    if (count > 2)
        particle = Engine::WeakRef(transform().GetChild(2)->object().GetComponent<Engine::ParticleSystem>());
}

void Collectible::OnPlayerContact() {
    Interactable::OnPlayerContact();
    Utilities::VibrateController::VibrateSinglePop();
    TurnOffVisuals();
    CheckCollectible();
}

void Collectible::OnOpponentContact() {
    Interactable::OnOpponentContact();
    TurnOffVisuals();
}

void Collectible::TurnOffVisuals() {
    // References are resolved at the moment of use, so a visual or effect that is missing is
    // skipped.
    for (const auto& renderer : renderers)
        if (Engine::Renderer* r = renderer.Get()) r->SetEnabled(false);
    if (Engine::ParticleSystem* p = particle.Get()) p->Play();
}

void Collectible::CheckCollectible() {
    auto& bus = Managers::EventManager::Instance();
    if (type == CollectibleType::boost) {
        // Only the start of a boost is signalled here; its end is not this class's concern.
        bus.ONOnSpeedBoost(true);
        Managers::AudioManager::Instance().PlaySpeedUpCollect();
    } else {
        bus.ONOnCoinPickUp();
        Managers::AudioManager::Instance().PlayCollect();
    }
}
