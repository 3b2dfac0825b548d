/*
 * Keeps weak lists of the scene's components of interest and answers which of each kind is first
 * in scene order, and whether a point lies in the camera's view. Index refreshes the lists and
 * must run before the accessors, which only read what it last gathered. Inactive objects are
 * gathered too, and Present sorts them out at each query, so a change of active state is seen
 * without depending on a new gathering.
 */
#include "app/BotScene.h"

#include "core/InputHandler.h"
#include "opponent/OpponentController.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/Graphic.h"
#include "player/PlayerController.h"
#include "road/RoadHandler.h"
#include "track/EndPoint.h"
#include "track/EndingMultiplier.h"
#include "track/Obstacle.h"

#include <cmath>
#include <numbers>

namespace {

// Every T under the scene's own roots, active or not, in scene order; the list is reused.
template <class T> const std::vector<T*>& Gather(const Engine::World& world) {
    // Each T has one list per thread, and the next call for the same T overwrites it; the caller
    // must be done with the returned reference by then.
    thread_local std::vector<T*> found;
    found.clear();
    found.reserve(BotScene::kGatherRoom);
    for (Engine::Object* root : world.SceneRoots())
        root->GetComponentsInChildren(found, true);
    return found;
}

// Copies the shared list into weak references, which can be kept between frames while objects are
// destroyed.
template <class T> void Gather(const Engine::World& world, std::vector<Engine::Weak<T>>& out) {
    out.clear();
    for (T* t : Gather<T>(world))
        out.push_back(Engine::WeakRef(t));
}

} // namespace

BotScene::BotScene(Engine::World& world, Engine::Input& input) : world_(world), input_(input) {
    // Room enough that a scene's worth of lists never grows once the race is on.
    sceneButtons_.reserve(kGatherRoom);
    obstacles_.reserve(kGatherRoom);
    playAreas_.reserve(8);
    players_.reserve(8);
    roads_.reserve(8);
    walls_.reserve(8);
    opponents_.reserve(8);
    endPoints_.reserve(8);
}

// Gathering the scene anew only when its hierarchy has changed keeps the bot's frames from
// costing more than the game's.
void BotScene::Index() {
    // Returning on an unchanged version makes repeated calls within a frame cheap, so callers may
    // call this freely before reading.
    if (indexVersion_ == world_.hierarchyVersion()) return;
    indexVersion_ = world_.hierarchyVersion();
    Gather(world_, playAreas_);
    Gather(world_, players_);
    Gather(world_, roads_);
    Gather(world_, walls_);
    Gather(world_, opponents_);
    Gather(world_, endPoints_);
    Gather(world_, sceneButtons_);
    Gather(world_, obstacles_);
}

bool BotScene::Present(const Engine::Component* c) {
    return c && !c->destroyed() && c->object().activeInHierarchy();
}

// Compares two objects by their place in a depth-first walk: both are raised to the same depth,
// then climbed together until they are siblings, whose indices decide. A child of root 0 thus
// comes before root 1, however deep the child lies.
bool BotScene::SceneOrderBefore(const Engine::Object& a, const Engine::Object& b) {
    auto depth = [](const Engine::Transform* t) {
        int d = 0;
        for (; t->parent(); t = t->parent())
            ++d;
        return d;
    };
    const Engine::Transform* x = &a.transform();
    const Engine::Transform* y = &b.transform();
    int dx = depth(x), dy = depth(y);
    for (int d = dx; d > dy; --d)
        x = x->parent();
    for (int d = dy; d > dx; --d)
        y = y->parent();
    // Meeting here means one object is the other's ancestor, or both are the same; equal depths
    // then give false, as a strict ordering needs.
    if (x == y) return dx < dy; // an object comes before its descendants
    // Two different roots both have a null parent, so the loop also ends there and the root
    // indices are compared.
    while (x->parent() != y->parent()) {
        x = x->parent();
        y = y->parent();
    }
    return x->GetSiblingIndex() < y->GetSiblingIndex();
}

// The one a depth-first walk of the active scene would find first.
template <class T> T* BotScene::First(const std::vector<Engine::Weak<T>>& found) {
    T* best = nullptr;
    for (const auto& w : found) {
        T* t = w.Get();
        if (!Present(t)) continue;
        // Several components on one object tie, and the first one gathered stays; the pointer test
        // also spares the climb through the parents.
        if (!best || (&t->object() != &best->object() && SceneOrderBefore(t->object(), best->object())))
            best = t;
    }
    return best;
}

InputHandler* BotScene::playArea() const {
    return First(playAreas_);
}
PlayerController* BotScene::player() const {
    return First(players_);
}
RoadHandler* BotScene::road() const {
    return First(roads_);
}
EndingMultiplier* BotScene::wall() const {
    return First(walls_);
}
OpponentController* BotScene::opponent() const {
    return First(opponents_);
}
EndPoint* BotScene::endPoint() const {
    return First(endPoints_);
}

bool BotScene::InView(Vec3 point) const {
    const Engine::Camera* camera = Engine::Camera::Main(world_);
    // Without a main camera there is nothing to judge by, so every point counts as visible.
    if (!camera) return true;
    const Engine::Transform& t = camera->transform();
    // Brings the point into the camera's own axes, where z is the distance ahead and x and y are
    // the offsets from the line of sight.
    Vec3 local = t.rotation().Inverse() * (point - t.position());
    if (local.z < camera->nearClipPlane || local.z > camera->farClipPlane) return false;
    // The field of view is vertical and in degrees. At 60 degrees the tangent of its half is about
    // 0.577, so a point 10 units ahead is in view up to 5.77 units above or below the centre; on a
    // screen twice as wide as high, up to 11.5 to either side.
    float tanHalf = std::tan(camera->fieldOfView * 0.5f * std::numbers::pi_v<float> / 180);
    float aspect = static_cast<float>(input_.screenWidth()) / static_cast<float>(input_.screenHeight());
    return std::abs(local.y) <= local.z * tanHalf && std::abs(local.x) <= local.z * tanHalf * aspect;
}
