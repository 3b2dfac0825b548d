/*
 * Draws a line with two points, both rewritten on each event: the start from this object's
 * position at that moment, the end from the event.
 */
#include "road/IceBeamLineRenderer.h"

#include "core/EventManager.h"
#include "platform/core/Object.h"
#include "platform/render/LineRenderer.h"

void IceBeamLineRenderer::Start() {
    line = Engine::WeakRef(object().GetComponent<Engine::LineRenderer>());
    // SetDirection writes indices 0 and 1, so both are made before subscribing.
    line->SetPositionCount(2);
    Managers::EventManager::Instance().OnPointPositionChange.Subscribe(this,
                                                                       &IceBeamLineRenderer::SetDirection);
}

void IceBeamLineRenderer::SetDirection(Vec3 pos) {
    line->SetPosition(0, transform().position());
    line->SetPosition(1, pos);
}
