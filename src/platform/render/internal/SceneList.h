#pragma once

#include "platform/core/Object.h"
#include "platform/core/Weak.h"
#include "platform/core/World.h"

#include <cstdint>
#include <vector>

namespace Engine::internal {

// The components of one type in a world, walked for again only when the world's hierarchy
// changed; between walks, destroyed ones read as gone and inactive ones are skipped. Each frame
// then costs a pass over the list instead of a walk of the scene with a cast per component.
template <class T> class SceneList {
public:
    // The live ones on active objects, in the order of the tree, into `out`.
    void Collect(const World& world, std::vector<T*>& out) {
        Refresh(world);
        out.clear();
        for (const Weak<T>& entry : all_)
            if (T* c = entry.Get(); c && c->object().activeInHierarchy()) out.push_back(c);
    }
    // The first live one, active or not, as World::FindObjectOfType(true) finds it.
    [[nodiscard]] T* First(const World& world) {
        Refresh(world);
        for (const Weak<T>& entry : all_)
            if (T* c = entry.Get()) return c;
        return nullptr;
    }

private:
    void Refresh(const World& world) {
        if (world_ == &world && version_ == world.hierarchyVersion()) return;
        world_ = &world;
        version_ = world.hierarchyVersion();
        found_.clear();
        world.FindObjectsOfType(found_, true);
        all_.clear();
        for (T* c : found_)
            all_.emplace_back(c, c->life());
    }

    const World* world_ = nullptr;
    uint64_t version_ = 0;
    std::vector<Weak<T>> all_;
    std::vector<T*> found_;
};

} // namespace Engine::internal
