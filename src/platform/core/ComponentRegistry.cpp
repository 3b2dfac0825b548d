/*
 * Finds component types by name or runtime type through maps of indices into one vector; a
 * returned pointer holds only until a later Register grows that vector.
 */
#include "platform/core/ComponentRegistry.h"

namespace Engine {

ComponentRegistry& ComponentRegistry::Instance() {
    static ComponentRegistry registry;
    return registry;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &types_[it->second];
}

// typeid sees the object's dynamic type, so a base reference finds the derived entry.
const ComponentType* ComponentRegistry::Find(const Component& component) const {
    auto it = byType_.find(std::type_index(typeid(component)));
    return it == byType_.end() ? nullptr : &types_[it->second];
}

} // namespace Engine
