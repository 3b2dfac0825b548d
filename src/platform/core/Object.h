#pragma once

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/core/Weak.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {

class World;

// A node of the scene tree: a transform, a name, a tag, a layer, an active flag and components.
// Objects are owned by their world; reach one that may be destroyed through Weak<Object>.
class Object {
public:
    Object(World& world, std::string name);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object();

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    [[nodiscard]] Transform& transform() { return transform_; }
    [[nodiscard]] const Transform& transform() const { return transform_; }
    [[nodiscard]] World& world() const { return world_; }
    [[nodiscard]] Weak<Object> weak() { return Weak<Object>(this, life_); }
    [[nodiscard]] const std::shared_ptr<Life>& life() const { return life_; }

    [[nodiscard]] bool activeSelf() const { return activeSelf_; }
    // Kept up to date by SetActive and reparenting, so reading it costs no walk up the parents.
    [[nodiscard]] bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    [[nodiscard]] bool CompareTag(std::string_view t) const { return tag == t; }
    // Destruction was asked for; the object goes at the end of the frame.
    [[nodiscard]] bool destroyPending() const { return destroyPending_; }
    [[nodiscard]] bool persistent() const;
    // Names from the root down, '/'-separated; used in error messages and saved references.
    [[nodiscard]] std::string Path() const;

    template <class T, class... Args> T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        AddComponent(std::move(component), HooksOf<T>());
        return ref;
    }
    void AddComponent(std::unique_ptr<Component> component, uint32_t hooks);

    template <class T> [[nodiscard]] T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
        return nullptr;
    }
    template <class T> void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
    }
    // This object first, then its descendants depth-first.
    template <class T> [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform_.children())
            if (T* t = child->object().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        GetComponents(out);
        for (Transform* child : transform_.children())
            child->object().GetComponentsInChildren(out, includeInactive);
    }
    template <class T> [[nodiscard]] T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (T* c = t->object().GetComponent<T>()) return c;
        return nullptr;
    }
    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // The hooks of every component it was given, removed ones included.
    [[nodiscard]] uint32_t hooks() const { return hooks_; }
    // Bumped when any object gains a component that overrides OnTriggerEnter.
    [[nodiscard]] static uint64_t triggerListenersAdded() { return triggerListenersAdded_; }

private:
    friend class World;
    friend class Transform;

    // Recomputes the cached flag from the parent's, and below while it changes.
    void RefreshActiveInHierarchy();

    World& world_;
    Transform transform_{*this};
    std::vector<std::unique_ptr<Component>> components_;
    std::shared_ptr<Life> life_ = std::make_shared<Life>();
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    bool persistent_ = false;
    uint32_t hooks_ = 0;
    static inline uint64_t triggerListenersAdded_ = 0;
};

} // namespace Engine
