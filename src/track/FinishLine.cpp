/*
 * Checks and runs the celebration at the finish. Start caches the particle system from child 1,
 * and a trigger entry by an object with a PlayerController stops the music, then plays the finish
 * sound and the confetti.
 */
#include "track/FinishLine.h"

#include "core/AudioManager.h"
#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "platform/render/ParticleSystem.h"
#include "player/PlayerController.h"
#include "track/ContentValidator.h"

void FinishLine::Validate(const FinishLine& line, ContentReport& report) {
    const Engine::Collider* collider = line.object().GetComponent<Engine::Collider>();
    if (!collider || !collider->isTrigger())
        report.Breach(line.object(), "a finish line needs a trigger collider on its own object");
    const Engine::Transform* confetti = line.transform().GetChild(1);
    if (!confetti || !confetti->object().GetComponent<Engine::ParticleSystem>())
        report.Breach(line.object(), "a finish line's child 1 needs the confetti particle system");
}

void FinishLine::Start() {
    // A missing child or particle system leaves _confetti empty; the crossing then still plays its
    // sound.
    if (Engine::Transform* child = transform().GetChild(1))
        _confetti = Engine::WeakRef(child->object().GetComponent<Engine::ParticleSystem>());
}

void FinishLine::OnTriggerEnter(Engine::Collider& other) {
    // Contacts are told apart by component, so the controller must sit on the collider's own
    // object.
    if (!other.object().GetComponent<PlayerController>()) return;
    auto& audio = Managers::AudioManager::Instance();
    audio.PlayMusic(false);
    audio.PlayFinishLine();
    if (Engine::ParticleSystem* confetti = _confetti.Get()) confetti->Play();
}
