/*
 * Registers the player's control, animation, ragdoll, trail, camera and follower components by
 * name; PlayerFollower goes in without its Utilities namespace, so the registered name is not the
 * qualified one.
 */
#include "player/PlayerComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "player/CameraController.h"
#include "player/PlayerAnimation.h"
#include "player/PlayerController.h"
#include "player/PlayerFollower.h"
#include "player/PlayerRagdollController.h"
#include "player/SkateTrails.h"

void RegisterPlayerComponents(Engine::ComponentRegistry& registry) {
    registry.Register<PlayerController>("PlayerController");
    registry.Register<PlayerAnimation>("PlayerAnimation");
    registry.Register<PlayerRagdollController>("PlayerRagdollController");
    registry.Register<SkateTrails>("SkateTrails");
    registry.Register<CameraController>("CameraController");
    registry.Register<Utilities::PlayerFollower>("PlayerFollower");
}
