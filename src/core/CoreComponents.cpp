/*
 * Enters six component types in the registry, each under a hand-written string equal to its class
 * name without the namespace. Renaming a class leaves its string as it is until the string is
 * edited here too.
 */
#include "core/CoreComponents.h"

#include "core/AudioManager.h"
#include "core/EventManager.h"
#include "core/GameManager.h"
#include "core/InputHandler.h"
#include "core/LoadingManager.h"
#include "core/VfxManager.h"
#include "platform/core/ComponentRegistry.h"

void RegisterCoreComponents(Engine::ComponentRegistry& registry) {
    registry.Register<Managers::EventManager>("EventManager");
    registry.Register<Managers::GameManager>("GameManager");
    registry.Register<Managers::AudioManager>("AudioManager");
    registry.Register<Managers::LoadingManager>("LoadingManager");
    registry.Register<Managers::VfxManager>("VfxManager");
    registry.Register<InputHandler>("InputHandler");
}
