#pragma once

#include "platform/core/FrameSystem.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Trace.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace Engine {

// Builds the objects of one scene into a world; the scene loader provides it.
using SceneBuilder = std::function<bool(World&, int buildIndex, std::string& error)>;

// One running game: the objects of the loaded scene and of the persistent ones, the clock, the
// generator, the trace and the frame loop. Objects, components and systems belong to it. Exactly
// one world is current at a time (the last one constructed that still lives).
//
// One frame: due physics steps (FixedUpdate, then the physics system's step and its callbacks),
// Update, the systems' AfterUpdate (sequences, calls, tweens), LateUpdate, the systems'
// AfterLateUpdate (cameras), Draw, then the destructions and the scene load asked for during the frame.
class World {
public:
    World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    [[nodiscard]] static World& Current();
    [[nodiscard]] static World* TryCurrent();

    [[nodiscard]] Time& time() { return time_; }
    [[nodiscard]] Random& random() { return random_; }
    [[nodiscard]] Trace& trace() { return trace_; }

    // A new active root object of the loaded scene, or a child of `parent`.
    Object& CreateObject(std::string name, Transform* parent = nullptr);
    // Destroyed at the end of the frame, with its children.
    void Destroy(Object& object);
    void Destroy(Component& component);
    void DontDestroyOnLoad(Object& object);

    // Roots of the loaded scene, then the persistent roots, in creation order. A copy: walk
    // SceneRoots() and PersistentRoots() where a frame must not allocate.
    [[nodiscard]] std::vector<Object*> Roots() const;
    [[nodiscard]] const std::vector<Object*>& SceneRoots() const { return sceneRoots_; }
    [[nodiscard]] const std::vector<Object*>& PersistentRoots() const { return persistentRoots_; }
    // Both lists, scene first, for walks that must not copy them.
    [[nodiscard]] std::array<const std::vector<Object*>*, 2> RootLists() const {
        return {&sceneRoots_, &persistentRoots_};
    }
    [[nodiscard]] Object* FindWithTag(std::string_view tag) const;
    [[nodiscard]] Object* Find(std::string_view path) const;
    template <class T> [[nodiscard]] T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto* list : RootLists())
            for (Object* root : *list)
                if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        for (const auto* list : RootLists())
            for (Object* root : *list)
                root->GetComponentsInChildren(out, includeInactive);
    }
    // Bumped when a component is added, an object is created, or an object changes parent, root
    // order or moves between the scene and the persistent roots. While it stands still, a list of
    // the components under the roots (weak references, which go null on destruction) is whole;
    // sibling order among children is not tracked.
    [[nodiscard]] uint64_t hierarchyVersion() const { return hierarchyVersion_; }

    // Scenes by build index. The scene is swapped at the end of the frame. `names` may go on past
    // `sceneCount` with scenes outside the level order (menus), which the builder also builds.
    void SetSceneSource(int sceneCount, SceneBuilder builder, std::vector<std::string> names = {});
    void LoadScene(int buildIndex);
    // Any scene of the source by its name; false when there is none.
    bool LoadScene(std::string_view name);
    // Swaps the scene now; used at boot and by tests. Returns false with `error` set.
    bool LoadSceneNow(int buildIndex, std::string& error);
    [[nodiscard]] int activeSceneIndex() const { return activeScene_; }
    [[nodiscard]] const std::string& activeSceneName() const { return activeSceneName_; }
    [[nodiscard]] int sceneCount() const { return sceneCount_; }
    [[nodiscard]] bool sceneLoadPending() const { return pendingScene_ >= 0; }

    // Runs one frame that took `unscaledDeltaTime` seconds of the run's clock.
    void Frame(float unscaledDeltaTime);
    // Application quit: OnApplicationQuit on every component, then the run ends.
    void Quit();
    [[nodiscard]] bool quitRequested() const { return quit_; }
    // A failure that ends the run (a scene that does not load); the driver reports it.
    void Fail(std::string message);
    [[nodiscard]] const std::string& failure() const { return failure_; }
    [[nodiscard]] bool hasWindow() const { return hasWindow_; }
    void SetHasWindow(bool hasWindow) { hasWindow_ = hasWindow; }
    // Whether a renderer reads the scene's meshes: with a window, or for a picture taken at the
    // end. Meshes that only a renderer reads (a road's faces) may be left unmade otherwise.
    [[nodiscard]] bool meshesRead() const { return hasWindow_ || meshesPictured_; }
    void SetMeshesPictured(bool pictured) { meshesPictured_ = pictured; }

    template <class S> S& System() {
        for (auto& entry : systems_)
            if (entry.type == typeid(S)) return static_cast<S&>(*entry.system);
        auto system = std::make_unique<S>(*this);
        S& ref = *system;
        AddSystem(typeid(S), std::move(system));
        return ref;
    }
    template <class S> [[nodiscard]] S* FindSystem() const {
        for (auto& entry : systems_)
            if (entry.type == typeid(S)) return static_cast<S*>(entry.system.get());
        return nullptr;
    }

    // While one lives, new components get no callbacks; Wake() then runs Awake and OnEnable over a
    // finished tree, so a scene or a template is whole before any of its code runs.
    class QuietConstruction {
    public:
        explicit QuietConstruction(World& world) : world_(world) { ++world_.quiet_; }
        ~QuietConstruction() { --world_.quiet_; }
        QuietConstruction(const QuietConstruction&) = delete;
        QuietConstruction& operator=(const QuietConstruction&) = delete;

    private:
        World& world_;
    };
    void Wake(Object& root);

    // Called by Object, Component and Transform; not for game code.
    void Attached(Component& component);
    // After a reparent (from Transform) or a SetActive (from Object), with the flag from before.
    void Reparented(Object& object, bool wasActive);
    void ActiveSelfChanged(Object& object, bool wasActive);
    void EnabledChanged(Component& component);
    void AddRoot(Object& object);
    void RemoveRoot(Object& object);
    [[nodiscard]] int RootIndex(const Object& object) const;
    void SetRootIndex(Object& object, int index);

private:
    struct SystemEntry {
        std::type_index type;
        std::unique_ptr<FrameSystem> system;
    };

    void AddSystem(std::type_index type, std::unique_ptr<FrameSystem> system);
    template <class Fn> void ForEachSystem(Fn&& call);
    void RunStarts();
    void RunPhysicsStep();
    template <class Fn> void Tick(std::vector<Component*>& list, Fn&& call);
    void EnableComponent(Component& component);
    void DisableComponent(Component& component);
    void Awaken(Component& component);
    void SetActiveRecursive(Object& object, bool active);
    void RunActivation(Object& object, bool wasActive);
    void CollectDestroyed(Object& object, std::vector<Object*>& out);
    void FlushDestroyed();
    void DestroyNow(Object& object);
    void UnloadScene();

    Time time_;
    Random random_;
    Trace trace_;
    World* previous_ = nullptr;

    std::vector<std::unique_ptr<Object>> objects_;
    std::vector<Object*> sceneRoots_;
    std::vector<Object*> persistentRoots_;
    std::vector<Object*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    std::vector<Object*> graveyard_; // destroyed this frame, freed once the lists are clean

    // Components in start order; destroyed entries become null and are compacted per frame.
    std::vector<Component*> startQueue_;
    std::vector<Component*> fixedUpdates_;
    std::vector<Component*> updates_;
    std::vector<Component*> lateUpdates_;
    std::vector<Component*> quitters_;
    bool listsDirty_ = false;
    uint64_t hierarchyVersion_ = 0;
    int quiet_ = 0;

    std::vector<SystemEntry> systems_;
    size_t* systemCursor_ = nullptr; // the walk in progress, if any

    SceneBuilder sceneBuilder_;
    std::vector<std::string> sceneNames_;
    int sceneCount_ = 0;
    int activeScene_ = -1;
    std::string activeSceneName_;
    int pendingScene_ = -1;

    double physicsAccumulator_ = 0;
    bool quit_ = false;
    bool hasWindow_ = false;
    bool meshesPictured_ = false;
    std::string failure_;
};

} // namespace Engine
