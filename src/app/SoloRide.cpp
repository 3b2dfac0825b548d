#include "app/SoloRide.h"

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "track/PlayerCollisionController.h"

void SoloRide::BeginFrame() {
    // New players appear only with a change of the hierarchy.
    if (seenVersion_ == world_.hierarchyVersion()) return;
    seenVersion_ = world_.hierarchyVersion();
    found_.clear();
    for (Engine::Object* root : world_.SceneRoots())
        root->GetComponentsInChildren(found_, true);
    for (PlayerCollisionController* c : found_)
        c->SetEnabled(false);
}
