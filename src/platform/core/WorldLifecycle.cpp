/*
 * Turns changes of activity, enablement and lifetime into hook calls, with flags on each component
 * keeping hooks from repeating. Coming alive runs through Awaken, EnableComponent and the start
 * queue. Going away is queued by Destroy and carried out by FlushDestroyed, which runs the last
 * hooks, unlinks the tree, cleans the lists and only then frees memory. While quiet_ is above
 * zero, attaching and activation run no hooks, and Wake makes up for them over the finished tree.
 */
#include "platform/core/World.h"

#include <algorithm>

// The life of components and objects in a world: waking, enabling, activation through the
// hierarchy, and destruction at the end of the frame.
namespace Engine {

// ---- lifecycle ----

void World::Awaken(Component& component) {
    if (component.awoken_) return;
    // Set before the hook runs, so an Awake that causes its own component to be enabled does not
    // awaken it again.
    component.awoken_ = true;
    if (component.hooks_ & kHookQuit) quitters_.push_back(&component);
    component.Awake();
}

void World::EnableComponent(Component& component) {
    if (component.enableCalled_ || component.destroyed_) return;
    // Pairs the hooks: OnDisable runs only after an OnEnable, and neither runs twice in a row.
    component.enableCalled_ = true;
    component.OnEnable();
    // A component disabled and enabled again before its first Start is still in the queue, and
    // startQueued_ keeps it from being added twice.
    if (!component.started_ && !component.startQueued_) {
        component.startQueued_ = true;
        startQueue_.push_back(&component);
    }
}

void World::DisableComponent(Component& component) {
    if (!component.enableCalled_) return;
    component.enableCalled_ = false;
    component.OnDisable();
}

void World::Attached(Component& component) {
    ++hierarchyVersion_;
    if (quiet_ > 0 || !component.object().activeInHierarchy()) return;
    Awaken(component);
    // Activity is tested again because Awake may have disabled the component or deactivated its
    // object.
    if (component.enabled_ && component.object().activeInHierarchy()) EnableComponent(component);
}

void World::Wake(Object& root) {
    // Everything below an inactive object is inactive too, so the walk stops; those components
    // awaken when the object is activated.
    if (!root.activeInHierarchy()) return;
    // Index loops: a hook may add components or children while we walk.
    for (size_t i = 0; i < root.components_.size(); ++i) {
        Component& c = *root.components_[i];
        if (c.destroyed_) continue;
        Awaken(c);
        if (c.enabled_ && root.activeInHierarchy()) EnableComponent(c);
    }
    for (size_t i = 0; i < root.transform_.children_.size(); ++i)
        Wake(root.transform_.children_[i]->object());
}

void World::SetActiveRecursive(Object& object, bool active) {
    for (size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (c.destroyed_) continue;
        if (active) {
            Awaken(c);
            if (c.enabled_) EnableComponent(c);
        } else {
            DisableComponent(c);
        }
    }
    for (size_t i = 0; i < object.transform_.children_.size(); ++i) {
        Object& child = object.transform_.children_[i]->object();
        // A child switched off by itself is inactive before and after the change, so its subtree
        // gets no hooks.
        if (child.activeSelf_) SetActiveRecursive(child, active);
    }
}

void World::Reparented(Object& object, bool wasActive) {
    ++hierarchyVersion_;
    RunActivation(object, wasActive);
}

void World::ActiveSelfChanged(Object& object, bool wasActive) {
    RunActivation(object, wasActive);
}

void World::RunActivation(Object& object, bool wasActive) {
    // The flags first: the hooks below may read any object of the subtree.
    object.RefreshActiveInHierarchy();
    bool now = object.activeInHierarchy();
    // Only a real change runs hooks: moving an object from one active parent to another leaves its
    // components undisturbed.
    if (now == wasActive || quiet_ > 0) return;
    SetActiveRecursive(object, now);
}

void World::EnabledChanged(Component& component) {
    // Under an inactive object only the flag counts; SetActiveRecursive reads it when the object
    // becomes active.
    if (quiet_ > 0 || !component.object().activeInHierarchy()) return;
    if (component.enabled_) {
        Awaken(component);
        EnableComponent(component);
    } else {
        DisableComponent(component);
    }
}

// ---- destruction ----

void World::Destroy(Object& object) {
    if (object.destroyPending_) return;
    object.destroyPending_ = true;
    destroyQueue_.push_back(&object);
}

void World::Destroy(Component& component) {
    if (component.destroyed_) return;
    // May queue the same component twice; FlushDestroyed drops the repeat by its destroyed_ flag.
    componentDestroyQueue_.push_back(&component);
}

void World::CollectDestroyed(Object& object, std::vector<Object*>& out) {
    out.push_back(&object);
    for (Transform* child : object.transform_.children_)
        CollectDestroyed(child->object(), out);
}

// Works in passes over the whole subtree, parents first: all the disabling, then all the OnDestroy
// calls, then the unlinking. Both kinds of hook thus run before this method takes the tree apart.
// Memory is not freed here; the objects only move to the graveyard.
void World::DestroyNow(Object& object) {
    std::vector<Object*> doomed;
    CollectDestroyed(object, doomed);
    for (Object* o : doomed) {
        o->destroyPending_ = true;
        if (o->activeInHierarchy())
            for (auto& c : o->components_)
                DisableComponent(*c);
    }
    for (Object* o : doomed)
        for (auto& c : o->components_) {
            if (c->destroyed_) continue;
            // A component that never awoke gets no OnDestroy.
            if (c->awoken_) c->OnDestroy();
            c->destroyed_ = true;
        }
    if (object.transform_.parent_)
        object.transform_.DetachFromParent();
    else
        RemoveRoot(object);
    listsDirty_ = true;
    for (Object* o : doomed) {
        o->transform_.children_.clear();
        o->transform_.parent_ = nullptr;
        o->transform_.Invalidate();
        o->activeInHierarchy_ = o->activeSelf_;
        // Objects queued for destruction inside this subtree must not be visited again.
        std::replace(destroyQueue_.begin(), destroyQueue_.end(), o, static_cast<Object*>(nullptr));
    }
    graveyard_.insert(graveyard_.end(), doomed.begin(), doomed.end());
}

void World::FlushDestroyed() {
    // Repeats until both queues are empty, because the hooks may ask for more destruction.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        while (!componentDestroyQueue_.empty()) {
            Component* c = componentDestroyQueue_.back();
            componentDestroyQueue_.pop_back();
            if (c->destroyed_) continue;
            DisableComponent(*c);
            if (c->awoken_) c->OnDestroy();
            c->destroyed_ = true;
            listsDirty_ = true;
        }
        while (!destroyQueue_.empty()) {
            Object* o = destroyQueue_.back();
            destroyQueue_.pop_back();
            if (o) DestroyNow(*o);
        }
    }
    if (!listsDirty_) return;
    listsDirty_ = false;
    // Lists first, while every pointer in them still points at a live component.
    auto dead = [](Component* c) { return !c || c->destroyed_; };
    for (auto* list : {&startQueue_, &fixedUpdates_, &updates_, &lateUpdates_, &quitters_})
        std::erase_if(*list, dead);
    // Sorted by address so that each object can be looked up by binary search.
    std::sort(graveyard_.begin(), graveyard_.end());
    std::erase_if(objects_, [&](const std::unique_ptr<Object>& p) {
        return std::binary_search(graveyard_.begin(), graveyard_.end(), p.get());
    });
    graveyard_.clear();
    // Frees components destroyed on their own, whose objects live on; the lists above have already
    // dropped them.
    for (auto& object : objects_)
        std::erase_if(object->components_, [](const std::unique_ptr<Component>& c) { return c->destroyed_; });
}

} // namespace Engine
