#include "player/SkateTrails.h"

#include "core/EventManager.h"
#include "platform/core/Object.h"
#include "platform/render/TrailRenderer.h"
#include "platform/storage/PreferenceStore.h"

void SkateTrails::Awake() {
    currentSkateIndex = Engine::PreferenceStore::Shared().GetInt("Skate", 0);
}

void SkateTrails::Start() {
    if (transform().GetSiblingIndex() != currentSkateIndex + 1) {
        transform().SetLocalScale(Vec3::Zero());
        return;
    }
    trail = Engine::WeakRef(transform().GetChild(1)->object().GetComponent<Engine::TrailRenderer>());
    Managers::EventManager& bus = Managers::EventManager::Instance();
    bus.OnPlayerJump.Subscribe(this, &SkateTrails::TurnOff);
    bus.OnPlayerLand.Subscribe(this, &SkateTrails::TurnOn);
    bus.ONLevelStart.Subscribe(this, &SkateTrails::TurnOn);
}

void SkateTrails::TurnOn() {
    trail->SetEnabled(true);
}

void SkateTrails::TurnOff() {
    trail->Clear();
    trail->SetEnabled(false);
}
