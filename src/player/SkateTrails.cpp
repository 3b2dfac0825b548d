/*
 * Shows one skate model out of several and switches its trail on the jump, land and level start
 * events. Awake reads the stored index; Start bounds it, then either hides this model or hooks up
 * its trail. A hidden model returns before subscribing, so the bus never calls it with the trail
 * unset.
 */
#include "player/SkateTrails.h"

#include "core/EventManager.h"
#include "platform/core/Object.h"
#include "platform/render/TrailRenderer.h"
#include "platform/storage/PreferenceStore.h"

#include <algorithm>

void SkateTrails::Awake() {
    currentSkateIndex = Engine::PreferenceStore::Shared().GetInt("Skate", 0);
}

void SkateTrails::Start() {
    // Skate k is sibling k + 1, so the models under the parent bound the stored index; by the
    // start step every sibling is there.
    const Engine::Transform* parent = transform().parent();
    // With 5 children the last skate is 5 - 2 = 3, at sibling 4. The floor of 0 keeps the clamp's
    // range valid.
    int lastSkate = std::max(parent ? parent->childCount() - 2 : 0, 0);
    currentSkateIndex = std::clamp(currentSkateIndex, 0, lastSkate);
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
