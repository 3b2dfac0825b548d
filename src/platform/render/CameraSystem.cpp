/*
 * Ranks virtual cameras by priority, then by a stamp from one rising counter, and hands the winner
 * to the brains each frame.
 */
#include "platform/render/CameraSystem.h"

#include "platform/core/World.h"
#include "platform/render/CameraBrain.h"
#include "platform/render/VirtualCamera.h"

#include <algorithm>

namespace Engine {

void CameraSystem::Add(VirtualCamera& camera) {
    if (std::find(cameras_.begin(), cameras_.end(), &camera) == cameras_.end()) cameras_.push_back(&camera);
    // A camera already listed keeps its single entry but still gets a fresh stamp, so it wins
    // ties.
    camera.activation_ = ++activations_;
    camera.seenPriority_ = camera.priority;
}

void CameraSystem::Remove(VirtualCamera& camera) {
    std::erase(cameras_, &camera);
}

void CameraSystem::Add(CameraBrain& brain) {
    if (std::find(brains_.begin(), brains_.end(), &brain) == brains_.end()) brains_.push_back(&brain);
}

void CameraSystem::Remove(CameraBrain& brain) {
    std::erase(brains_, &brain);
}

void CameraSystem::NotePriorities() {
    for (VirtualCamera* c : cameras_) {
        // Only a raise restamps: going from 10 to 5 keeps the old stamp, and returning to 10 takes
        // a new one.
        if (c->priority > c->seenPriority_) c->activation_ = ++activations_;
        c->seenPriority_ = c->priority;
    }
}

VirtualCamera* CameraSystem::Best() const {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* c : cameras_)
        if (!best || c->priority > best->priority ||
            (c->priority == best->priority && c->activation_ > best->activation_))
            best = c;
    return best;
}

void CameraSystem::AfterLateUpdate() {
    float dt = world_.time().deltaTime;
    // Stamps must be current before Best compares them, and cameras placed before Show reads their
    // poses.
    NotePriorities();
    for (VirtualCamera* c : cameras_)
        c->Place(dt);
    VirtualCamera* best = Best();
    for (CameraBrain* brain : brains_)
        brain->Show(best, dt);
}

} // namespace Engine
