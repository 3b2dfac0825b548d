#pragma once

#include "platform/core/FieldCodec.h"
#include "track/CollectibleType.h"
#include "track/Interactable.h"

#include <vector>

namespace Engine {
class ParticleSystem;
class Renderer;
} // namespace Engine

// A coin or a boost on the course. Children 0 and 1 carry its visuals (every child but the last
// counts), child 2 the effect that plays where it was picked up. A collected pickup stays in the
// scene with its visuals and collider off. Only the player's touch counts: the opponent's makes
// it vanish without a sound, an event or a haptic pulse.
class Collectible : public Interactable {
public:
    std::vector<Engine::Weak<Engine::Renderer>> renderers;
    Engine::Weak<Engine::ParticleSystem> particle;
    CollectibleType type = CollectibleType::coin;

    static void Describe(Engine::FieldList<Collectible>& f) { f.Add("type", &Collectible::type); }
    static void Validate(const Collectible& collectible, ContentReport& report);

    void Start() override;

    void OnPlayerContact() override;
    void OnOpponentContact() override;

    void TurnOffVisuals();
    // A boost raises OnSpeedBoost(true), a coin OnCoinPickUp; each then plays its sound.
    void CheckCollectible();
};
