#pragma once

#include "platform/core/Weak.h"

#include <cstdint>
#include <memory>
#include <type_traits>

namespace Engine {

class Object;
class Transform;
class World;
class Collider;
struct Collision;

// Which lifecycle hooks a component type overrides; the loop calls only those.
enum Hook : uint32_t {
    kHookFixedUpdate = 1u << 0,
    kHookUpdate = 1u << 1,
    kHookLateUpdate = 1u << 2,
    kHookTrigger = 1u << 3,
    kHookCollision = 1u << 4,
    kHookQuit = 1u << 5,
};

// Base of every behaviour attached to an object. The hooks are empty; a component overrides the
// ones it needs. Order of a life: Awake (when created active, or first activated), OnEnable,
// Start (before its first frame update), then FixedUpdate / Update / LateUpdate each step and
// frame, OnDisable, OnDestroy. A component lives until its object is destroyed.
class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    [[nodiscard]] Object& object() const { return *object_; }
    // False only between construction and AddComponent.
    [[nodiscard]] bool attached() const { return object_ != nullptr; }
    // Kept beside the object from AddComponent on: the frame asks for both everywhere.
    [[nodiscard]] Transform& transform() const { return *transform_; }
    [[nodiscard]] World& world() const { return *world_; }

    [[nodiscard]] bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    [[nodiscard]] bool isActiveAndEnabled() const;
    [[nodiscard]] bool started() const { return started_; }
    // OnDestroy has run; the component is freed at the end of the frame's destructions.
    [[nodiscard]] bool destroyed() const { return destroyed_; }
    [[nodiscard]] uint32_t hooks() const { return hooks_; }

    [[nodiscard]] const std::shared_ptr<Life>& life() const { return life_; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnApplicationQuit() {}

private:
    friend class Object;
    friend class World;

    Object* object_ = nullptr;
    Transform* transform_ = nullptr;
    World* world_ = nullptr;
    std::shared_ptr<Life> life_ = std::make_shared<Life>();
    uint32_t hooks_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool enableCalled_ = false;
    bool destroyed_ = false;
};

// Weak reference to a component; reads as missing once the component is gone.
template <class T>
requires std::is_base_of_v<Component, T>
[[nodiscard]] Weak<T> WeakRef(T* component) {
    return component ? Weak<T>(component, component->life()) : Weak<T>();
}

// The hooks T overrides, found at compile time: an override changes the member pointer's class.
template <class T> constexpr uint32_t HooksOf() {
    uint32_t mask = 0;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) mask |= kHookFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) mask |= kHookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) mask |= kHookLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), void (Component::*)(Collider&)>)
        mask |= kHookTrigger;
    if constexpr (!std::is_same_v<decltype(&T::OnCollisionEnter), void (Component::*)(const Collision&)>)
        mask |= kHookCollision;
    if constexpr (!std::is_same_v<decltype(&T::OnApplicationQuit), void (Component::*)()>) mask |= kHookQuit;
    return mask;
}

} // namespace Engine
