#include "platform/render/Camera.h"

#include "platform/core/World.h"
#include "platform/render/CameraMatrices.h"

#include <glm/vec4.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Engine {

namespace {

// Every camera alive, in any world. A scene has one or two, so finding the main one among them
// beats walking the scene, and there is nothing to invalidate: the list follows construction.
std::vector<Camera*>& LiveCameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}

// What the walk below would look at: the object's first camera, enabled, on an active object
// with no ancestor waiting to be destroyed.
bool Candidate(const World& world, Camera& camera) {
    if (!camera.attached() || camera.destroyed() || !camera.enabled()) return false;
    const Object& o = camera.object();
    if (&o.world() != &world || !o.activeInHierarchy()) return false;
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (t->object().destroyPending()) return false;
    // As GetComponent<Camera>() == &camera, without a cast of the components after it.
    for (const auto& c : o.components()) {
        if (c.get() == &camera) return true;
        if (!c->destroyed() && dynamic_cast<const Camera*>(c.get())) return false;
    }
    return false;
}

} // namespace

Camera::Camera() {
    LiveCameras().push_back(this);
}

Camera::~Camera() {
    auto& cameras = LiveCameras();
    cameras.erase(std::find(cameras.begin(), cameras.end(), this));
}

ViewportPoint Camera::WorldToViewportPoint(Vec3 point, float aspect) const {
    glm::vec4 clip = ViewProjection(*this, aspect) * glm::vec4(point.x, point.y, point.z, 1);
    // The projection's w is the depth along the view axis; dividing by its size keeps a point
    // behind the camera on its own side of the screen's middle.
    float w = std::abs(clip.w) > 1e-6f ? std::abs(clip.w) : 1e-6f;
    return {0.5f + 0.5f * clip.x / w, 0.5f + 0.5f * clip.y / w, clip.w};
}

bool Camera::CullsNear(Vec3 centre, float radius) const {
    return nearCullDistance > 0 && (centre - transform().position()).Length() + radius < nearCullDistance;
}

Camera* Camera::Main(const World& world) {
    Camera* only = nullptr;
    int count = 0;
    for (Camera* camera : LiveCameras()) {
        if (!Candidate(world, *camera)) continue;
        only = camera;
        if (++count > 1) break;
    }
    // One candidate is the answer tagged or not; with several, the tag and the order decide.
    if (count <= 1) return only;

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
    for (const auto* list : world.RootLists())
        for (Object* root : *list)
            if (Camera* c = visit(visit, *root)) return c;
    return first;
}

} // namespace Engine
