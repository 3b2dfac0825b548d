#include "platform/core/ComponentRegistry.h"

namespace Engine {

ComponentRegistry& ComponentRegistry::Instance() {
    static ComponentRegistry registry;
    return registry;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    for (const ComponentType& t : types_)
        if (t.name == name) return &t;
    return nullptr;
}

const ComponentType* ComponentRegistry::Find(const Component& component) const {
    std::type_index type = typeid(component);
    for (const ComponentType& t : types_)
        if (t.type == type) return &t;
    return nullptr;
}

} // namespace Engine
