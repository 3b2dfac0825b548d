/*
 * Drives a world's frame and owns its roots, update lists, systems and scene switch. Frame sets
 * the pace: queued starts put components on the update lists, physics steps drain an accumulator,
 * then updates and system phases alternate, and destruction and the pending scene load come last,
 * when none of the frame's walks is in progress. LoadScene therefore only records an index for
 * Frame to act on. Roots live in two lists, picked by the object's persistent flag, and changes to
 * them bump the hierarchy version.
 */
#include "platform/core/World.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace Engine {

namespace {
World* gCurrent = nullptr;

void EraseValue(std::vector<Object*>& list, const Object* value) {
    auto it = std::find(list.begin(), list.end(), value);
    if (it != list.end()) list.erase(it);
}
} // namespace

// Publishes its index through systemCursor_ so that AddSystem can push it along when an insertion
// shifts the list. The pointer found on entry is put back at the end, which is null for an
// outermost walk.
template <class Fn> void World::ForEachSystem(Fn&& call) {
    size_t cursor = 0;
    size_t* outer = systemCursor_;
    systemCursor_ = &cursor;
    for (; cursor < systems_.size(); ++cursor)
        call(*systems_[cursor].system);
    systemCursor_ = outer;
}

World::World() : previous_(gCurrent) {
    gCurrent = this;
    trace_.SetClock(&time_);
}

World::~World() {
    // Tear down without callbacks: the run is over and no code of the game should observe it.
    for (const auto* list : RootLists())
        for (Object* root : *list)
            root->transform_.children_.clear();
    // The order is spelled out because members are destroyed in reverse order of declaration,
    // which would drop the systems before the objects.
    objects_.clear();
    systems_.clear();
    if (gCurrent == this) gCurrent = previous_;
}

World& World::Current() {
    if (!gCurrent) throw std::logic_error("no world is running");
    return *gCurrent;
}

World* World::TryCurrent() {
    return gCurrent;
}

// The child takes the parent's hierarchy flag directly, so one made under an inactive parent
// starts out inactive without a hook being run. Objects are held by pointer, so the returned
// reference survives growth of objects_.
Object& World::CreateObject(std::string name, Transform* parent) {
    objects_.push_back(std::make_unique<Object>(*this, std::move(name)));
    Object& object = *objects_.back();
    ++hierarchyVersion_;
    if (parent) {
        object.transform_.parent_ = parent;
        parent->children_.push_back(&object.transform_);
        object.activeInHierarchy_ = parent->object().activeInHierarchy_;
    } else {
        sceneRoots_.push_back(&object);
    }
    return object;
}

std::vector<Object*> World::Roots() const {
    std::vector<Object*> roots = sceneRoots_;
    roots.insert(roots.end(), persistentRoots_.begin(), persistentRoots_.end());
    return roots;
}

void World::AddRoot(Object& object) {
    ++hierarchyVersion_;
    if (object.persistent_)
        persistentRoots_.push_back(&object);
    else
        sceneRoots_.push_back(&object);
}

void World::RemoveRoot(Object& object) {
    ++hierarchyVersion_;
    EraseValue(sceneRoots_, &object);
    EraseValue(persistentRoots_, &object);
}

// An object missing from its list yields the list's size, as the search then ends at end().
int World::RootIndex(const Object& object) const {
    const auto& list = object.persistent_ ? persistentRoots_ : sceneRoots_;
    return static_cast<int>(std::find(list.begin(), list.end(), &object) - list.begin());
}

void World::SetRootIndex(Object& object, int index) {
    ++hierarchyVersion_;
    auto& list = object.persistent_ ? persistentRoots_ : sceneRoots_;
    EraseValue(list, &object);
    // Clamped after the removal, so the size is the last place. With four roots, three remain, and
    // a huge index becomes 3, which appends.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, &object);
}

// Walks depth first, parents before children, scene roots before persistent ones. An inactive
// object cuts off its whole subtree, and once something is found the remaining calls return at
// once.
Object* World::FindWithTag(std::string_view tag) const {
    Object* found = nullptr;
    auto visit = [&](auto&& self, Object& object) -> void {
        if (found || !object.activeInHierarchy()) return;
        if (object.tag == tag && !object.destroyPending_) {
            found = &object;
            return;
        }
        for (Transform* child : object.transform().children())
            self(self, child->object());
    };
    for (const auto* list : RootLists())
        for (Object* root : *list)
            visit(visit, *root);
    return found;
}

// For "A/B/C" the root must be named A and "B/C" is looked up below it. Roots may share a name, so
// a miss under one goes on to the next. Inactive roots are not skipped here.
Object* World::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (const auto* list : RootLists())
        for (Object* root : *list) {
            if (root->name != rootName) continue;
            if (slash == std::string_view::npos) return root;
            if (Transform* t = root->transform().Find(path.substr(slash + 1))) return &t->object();
        }
    return nullptr;
}

// Persistence belongs to a whole tree: the call climbs to the topmost parent and moves that root
// between the lists, so asking for a child keeps its ancestors and siblings as well.
void World::DontDestroyOnLoad(Object& object) {
    Transform* root = &object.transform();
    while (root->parent())
        root = root->parent();
    Object& top = root->object();
    if (top.persistent_) return;
    ++hierarchyVersion_;
    EraseValue(sceneRoots_, &top);
    top.persistent_ = true;
    persistentRoots_.push_back(&top);
}

void World::RunStarts() {
    // Starts may create components that need starting too; they join the queue and run here.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        if (!c || c->destroyed_) continue;
        // Cleared before the checks below, so a component that is skipped as inactive can be
        // queued again by its next enable.
        c->startQueued_ = false;
        if (c->object_->destroyPending_) continue; // removed before it ever ran, as a duplicate service is
        if (!c->isActiveAndEnabled()) continue;    // queued again on its next enable
        c->started_ = true;
        // Components join the update lists only here, so they are ticked in start order, and
        // started_ keeps them from being queued and listed a second time.
        if (c->hooks_ & kHookFixedUpdate) fixedUpdates_.push_back(c);
        if (c->hooks_ & kHookUpdate) updates_.push_back(c);
        if (c->hooks_ & kHookLateUpdate) lateUpdates_.push_back(c);
        c->Start();
    }
    startQueue_.clear();
}

// Walks by index because a callback may grow the list and move its storage. The state is tested
// right before each call, so a component disabled earlier in the same pass is skipped.
template <class Fn> void World::Tick(std::vector<Component*>& list, Fn&& call) {
    // Components started during this pass wait for the next one.
    size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = list[i];
        if (c && c->enabled_ && !c->destroyed_ && c->object_->activeInHierarchy()) call(*c);
    }
}

void World::RunPhysicsStep() {
    // While the step runs, deltaTime holds the fixed step, so code reading it in FixedUpdate gets
    // the right value; the frame's own delta is put back at the end. fixedTime advances after the
    // callbacks, so they see the time at which the step begins.
    float frameDelta = time_.deltaTime;
    time_.inPhysicsStep = true;
    time_.deltaTime = time_.fixedDeltaTime;
    Tick(fixedUpdates_, [](Component& c) { c.FixedUpdate(); });
    ForEachSystem([&](FrameSystem& s) { s.PhysicsStep(time_.fixedDeltaTime); });
    time_.fixedTime += time_.fixedDeltaTime;
    ++time_.physicsStepCount;
    time_.inPhysicsStep = false;
    time_.deltaTime = frameDelta;
}

void World::Frame(float unscaledDeltaTime) {
    ++time_.frameCount;
    time_.unscaledDeltaTime = unscaledDeltaTime;
    time_.unscaledTime += unscaledDeltaTime;
    time_.deltaTime = unscaledDeltaTime * time_.timeScale;
    time_.time += time_.deltaTime;

    ForEachSystem([&](FrameSystem& s) { s.BeginFrame(); });
    // Starts what the previous frame or a scene load left queued, so it is ready before the first
    // FixedUpdate. The second call below serves components made during the physics steps, which
    // then start before Update.
    RunStarts();

    physicsAccumulator_ += time_.deltaTime;
    int steps = 0;
    constexpr double kSlack = 1e-7; // absorbs the rounding of 1/60 sums against 0.02
    // With a step of 0.02 and frames of 1/60, the first frame runs no step, the second holds
    // 0.0333 and runs one, leaving 0.0133, and the sixth arrives at 0.02 give or take rounding,
    // which the slack lets through: five steps in six frames. A step of zero or less runs no
    // physics.
    while (physicsAccumulator_ + kSlack >= time_.fixedDeltaTime && time_.fixedDeltaTime > 0) {
        // Reached only when yet another step is due. The backlog is dropped, so after a long frame
        // the game falls behind real time instead of carrying the debt into later frames.
        if (steps == time_.maxPhysicsStepsPerFrame) {
            physicsAccumulator_ = 0;
            break;
        }
        physicsAccumulator_ -= time_.fixedDeltaTime;
        RunPhysicsStep();
        ++steps;
    }

    RunStarts();
    Tick(updates_, [](Component& c) { c.Update(); });
    ForEachSystem([&](FrameSystem& s) { s.AfterUpdate(); });
    Tick(lateUpdates_, [](Component& c) { c.LateUpdate(); });
    ForEachSystem([&](FrameSystem& s) { s.AfterLateUpdate(); });
    if (hasWindow_) ForEachSystem([&](FrameSystem& s) { s.Draw(); });

    FlushDestroyed();
    if (pendingScene_ >= 0) {
        int index = pendingScene_;
        // Cleared before loading, so a LoadScene made while the new scene is being built stays
        // pending for the next frame.
        pendingScene_ = -1;
        std::string error;
        if (!LoadSceneNow(index, error)) Fail(error);
    }
}

void World::Quit() {
    if (quit_) return;
    for (size_t i = 0; i < quitters_.size(); ++i)
        if (Component* c = quitters_[i]; c && !c->destroyed_) c->OnApplicationQuit();
    quit_ = true;
}

void World::Fail(std::string message) {
    // The first message is kept, since later failures may only follow from it.
    if (failure_.empty()) failure_ = std::move(message);
    quit_ = true;
}

// ---- scenes ----

void World::SetSceneSource(int sceneCount, SceneBuilder builder, std::vector<std::string> names) {
    sceneCount_ = sceneCount;
    sceneBuilder_ = std::move(builder);
    sceneNames_ = std::move(names);
}

void World::LoadScene(int buildIndex) {
    // Only recorded: the last request of a frame wins, and the index is checked when the load
    // happens.
    pendingScene_ = buildIndex;
}

void World::UnloadScene() {
    std::vector<Object*> roots = sceneRoots_;
    for (Object* root : roots)
        if (root->transform_.parent_ == nullptr && !root->persistent_) Destroy(*root);
    // Destroys the queued roots right away, so the old scene's objects are gone before the systems
    // are told and before a new scene is built.
    FlushDestroyed();
    ForEachSystem([&](FrameSystem& s) { s.SceneUnloaded(); });
}

bool World::LoadScene(std::string_view name) {
    auto found = std::find(sceneNames_.begin(), sceneNames_.end(), name);
    if (found == sceneNames_.end()) return false;
    pendingScene_ = static_cast<int>(found - sceneNames_.begin());
    return true;
}

bool World::LoadSceneNow(int buildIndex, std::string& error) {
    // Names may outnumber the counted scenes: with a count of 3 and 5 names, indices 0 to 4 are
    // accepted. A refused index returns before the unload and leaves the current scene alone,
    // while a builder that fails does so after the old scene has gone.
    int buildable = std::max(sceneCount_, static_cast<int>(sceneNames_.size()));
    if (!sceneBuilder_ || buildIndex < 0 || buildIndex >= buildable) {
        error = "no scene with build index " + std::to_string(buildIndex);
        return false;
    }
    UnloadScene();
    activeScene_ = buildIndex;
    activeSceneName_ = buildIndex < static_cast<int>(sceneNames_.size()) ? sceneNames_[buildIndex] : "";
    if (trace_.Enabled()) trace_.Begin("scene").Int("index", buildIndex).Str("name", activeSceneName_);
    return sceneBuilder_(*this, buildIndex, error);
}

// ---- systems ----

void World::AddSystem(std::type_index type, std::unique_ptr<FrameSystem> system) {
    int order = system->Order();
    // Finds the first system with a strictly greater order, so systems of equal order keep the
    // order in which they were added.
    auto at = std::find_if(systems_.begin(), systems_.end(),
                           [&](const SystemEntry& e) { return e.system->Order() > order; });
    // A system made while the systems are being walked must not shift the walk onto one twice.
    if (systemCursor_ && static_cast<size_t>(at - systems_.begin()) <= *systemCursor_) ++*systemCursor_;
    // If the walk is at index 2 and the new system goes in at 1, the running system moves to 3 and
    // so does the cursor; the walk goes on at 4. One inserted behind the cursor's position is
    // still reached by this walk.
    systems_.insert(at, SystemEntry{type, std::move(system)});
}

} // namespace Engine
