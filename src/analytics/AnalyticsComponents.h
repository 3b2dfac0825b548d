/*
 * Declares the registration call against a forward-declared registry, so includers don't pull in
 * its header.
 */
#pragma once

namespace Engine {
class ComponentRegistry;
}

void RegisterAnalyticsComponents(Engine::ComponentRegistry& registry);
