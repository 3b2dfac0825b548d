#include "app/GameComponents.h"

#include "platform/core/ComponentRegistry.h"

void RegisterAllComponents(Engine::ComponentRegistry& registry) { (void)registry; }
