/*
 * Keeps an object's flags, path and components consistent and reports changes to its world.
 * SetActive, SetEnabled and AddComponent update the local state first and call the World last, so
 * the World finds the new state in place.
 */
#include "platform/core/Object.h"

#include "platform/core/World.h"

namespace Engine {

Object::Object(World& world, std::string name_) : name(std::move(name_)), world_(world) {}

Object::~Object() = default;

void Object::RefreshActiveInHierarchy() {
    const Transform* parent = transform_.parent();
    bool now = activeSelf_ && (!parent || parent->object().activeInHierarchy_);
    if (now == activeInHierarchy_) return; // the subtree below still agrees with this object
    // Stored before going down, because each child works out its own flag from this one.
    activeInHierarchy_ = now;
    for (Transform* child : transform_.children())
        child->object().RefreshActiveInHierarchy();
}

void Object::SetActive(bool active) {
    if (active == activeSelf_) return;
    // Taken before the change, so the world can compare the old effective state with the new one.
    bool wasActive = activeInHierarchy_;
    activeSelf_ = active;
    world_.ActiveSelfChanged(*this, wasActive);
}

// Only the root's flag counts; one set on a lower object has no effect here.
bool Object::persistent() const {
    const Transform* t = &transform_;
    while (t->parent())
        t = t->parent();
    return t->object().persistent_;
}

std::string Object::Path() const {
    // Written from the end into a string of its final size: one allocation however deep.
    size_t size = name.size();
    for (const Transform* t = transform_.parent(); t; t = t->parent())
        size += t->object().name.size() + 1;
    // Filled with slashes, so only names need writing. For Bc under A the size is 4: Bc goes to 2,
    // A to 0, and the slash at 1 is already there.
    std::string path(size, '/');
    size_t end = size - name.size();
    path.replace(end, name.size(), name);
    for (const Transform* t = transform_.parent(); t; t = t->parent()) {
        const std::string& above = t->object().name;
        end -= above.size() + 1;
        path.replace(end, above.size(), above);
    }
    return path;
}

void Object::AddComponent(std::unique_ptr<Component> component, uint32_t hooks) {
    component->object_ = this;
    component->transform_ = &transform_;
    component->world_ = &world_;
    component->hooks_ = hooks;
    hooks_ |= hooks;
    if (hooks & kHookTrigger) ++triggerListenersAdded_;
    // Taken before the move empties the pointer; the component itself stays where it is.
    Component& ref = *component;
    components_.push_back(std::move(component));
    world_.Attached(ref);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    world().EnabledChanged(*this);
}

} // namespace Engine
