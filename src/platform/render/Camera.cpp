#include "platform/render/Camera.h"

#include "platform/core/World.h"

namespace Engine {

Camera* Camera::Main(const World& world) {
    Camera* first = nullptr;
    auto visit = [&](auto&& self, Object& o) -> Camera* {
        if (!o.activeInHierarchy() || o.destroyPending()) return nullptr;
        if (Camera* c = o.GetComponent<Camera>(); c && c->enabled()) {
            if (o.CompareTag("MainCamera")) return c;
            if (!first) first = c;
        }
        for (Transform* child : o.transform().children())
            if (Camera* c = self(self, child->object())) return c;
        return nullptr;
    };
    for (Object* root : world.Roots())
        if (Camera* c = visit(visit, *root)) return c;
    return first;
}

} // namespace Engine
