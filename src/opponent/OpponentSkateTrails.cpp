/*
 * Switches a trail that Start looks up, so Start must run before TurnOn or TurnOff.
 */
#include "opponent/OpponentSkateTrails.h"

#include "platform/core/Object.h"
#include "platform/render/TrailRenderer.h"

void OpponentSkateTrails::Start() {
    trail = Engine::WeakRef(transform().GetChild(1)->object().GetComponent<Engine::TrailRenderer>());
}

void OpponentSkateTrails::TurnOn() {
    trail->SetEnabled(true);
}

void OpponentSkateTrails::TurnOff() {
    // Disabling alone isn't relied on to drop the old points.
    trail->Clear();
    trail->SetEnabled(false);
}
