/*
 * Counts live contexts, so each SetAlive(true) needs one matching SetAlive(false) later.
 */
#include "platform/render/GlContext.h"

namespace Engine {

namespace {
int liveContexts = 0;
} // namespace

bool GlContext::alive() {
    return liveContexts > 0;
}

void GlContext::SetAlive(bool alive) {
    liveContexts += alive ? 1 : -1;
}

} // namespace Engine
