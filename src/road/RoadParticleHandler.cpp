/*
 * Start looks up both particle systems and ties them to the bus, so the effects run from the
 * level's start until a game over. Placement is separate: whoever moves the road calls
 * SetPosition. Play and stop rely on the references that Start fills in.
 */
#include "road/RoadParticleHandler.h"

#include "core/EventManager.h"
#include "platform/core/Object.h"
#include "platform/render/ParticleSystem.h"

void RoadParticleHandler::Start() {
    sparklingParticle =
        Engine::WeakRef(transform().GetChild(0)->object().GetComponent<Engine::ParticleSystem>());
    iceParticle = Engine::WeakRef(transform().GetChild(1)->object().GetComponent<Engine::ParticleSystem>());
    Managers::EventManager& bus = Managers::EventManager::Instance();
    bus.ONLevelStart.Subscribe(this, &RoadParticleHandler::PlayParticles);
    bus.OnGameOver.Subscribe(this, &RoadParticleHandler::StopParticles);
}

void RoadParticleHandler::SetPosition(Vec3 pos) {
    transform().SetPosition(pos + Vec3{0, -1.5f, 0});
}

void RoadParticleHandler::PlayParticles() {
    sparklingParticle->Play();
    iceParticle->Play();
}

void RoadParticleHandler::StopParticles() {
    sparklingParticle->Stop();
    iceParticle->Stop();
}
