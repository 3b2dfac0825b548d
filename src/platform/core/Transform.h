#pragma once

#include "platform/core/Quat.h"
#include "platform/core/Vec3.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace Engine {

class Object;

// Position, rotation and scale of one object relative to its parent, and the object's place in
// the tree. World values are derived from the parent chain and kept until this transform or an
// ancestor changes: the physics sync and the frame's readers ask for them far more often.
class Transform {
public:
    explicit Transform(Object& owner) : object_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    [[nodiscard]] Object& object() const { return object_; }

    [[nodiscard]] Vec3 localPosition() const { return localPosition_; }
    [[nodiscard]] Quat localRotation() const { return localRotation_; }
    [[nodiscard]] Vec3 localScale() const { return localScale_; }
    [[nodiscard]] Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalPosition(Vec3 p) {
        localPosition_ = p;
        Touch();
    }
    void SetLocalRotation(Quat q) {
        localRotation_ = q.Normalized();
        NotePlain();
        Touch();
    }
    void SetLocalScale(Vec3 s) {
        localScale_ = s;
        NotePlain();
        Touch();
    }
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Quat::Euler(degrees)); }

    [[nodiscard]] Vec3 position() const {
        return !parent_ ? localPosition_ : (fresh_ & kFreshPosition) ? worldPosition_ : KeepPosition();
    }
    [[nodiscard]] Quat rotation() const {
        return !parent_ ? localRotation_ : (fresh_ & kFreshRotation) ? worldRotation_ : KeepRotation();
    }
    [[nodiscard]] Vec3 eulerAngles() const { return rotation().EulerAngles(); }
    [[nodiscard]] Vec3 lossyScale() const {
        return !parent_ ? localScale_ : (fresh_ & kFreshScale) ? worldScale_ : KeepScale();
    }
    void SetPosition(Vec3 p);
    void SetRotation(Quat q);
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }

    [[nodiscard]] Vec3 forward() const { return rotation() * Vec3::Forward(); }
    [[nodiscard]] Vec3 up() const { return rotation() * Vec3::Up(); }
    [[nodiscard]] Vec3 right() const { return rotation() * Vec3::Right(); }

    [[nodiscard]] Vec3 TransformPoint(Vec3 local) const;
    [[nodiscard]] Vec3 InverseTransformPoint(Vec3 world) const;
    [[nodiscard]] Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
    [[nodiscard]] Vec3 InverseTransformDirection(Vec3 world) const { return rotation().Inverse() * world; }

    void Translate(Vec3 worldDelta) { SetPosition(position() + worldDelta); }
    void Rotate(Vec3 localEulerDegrees) { SetLocalRotation(localRotation_ * Quat::Euler(localEulerDegrees)); }
    void LookAt(Vec3 target, Vec3 up = Vec3::Up());

    [[nodiscard]] Transform* parent() const { return parent_; }
    // Keeps the world pose when `worldPositionStays`, else keeps the local values.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    [[nodiscard]] int childCount() const { return static_cast<int>(children_.size()); }
    [[nodiscard]] Transform* GetChild(int index) const;
    [[nodiscard]] int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    // Finds a descendant by a path of child names separated by '/'.
    [[nodiscard]] Transform* Find(std::string_view path) const;
    [[nodiscard]] bool IsChildOf(const Transform& ancestor) const;
    [[nodiscard]] const std::vector<Transform*>& children() const { return children_; }

    // Bumped on every change of this transform or an ancestor's; lets followers skip idle work.
    [[nodiscard]] unsigned changeCount() const {
        return (fresh_ & kFreshCount) ? chainChanges_ : KeepCount();
    }
    // A reader that mirrors some transforms (physics) watches each while it does; a change of a
    // watched transform or of one of its ancestors bumps one process-wide count, which lets the
    // reader skip its pass when none of its transforms moved.
    void Watch() { AddWatchers(1); }
    void Unwatch() { AddWatchers(-1); }
    [[nodiscard]] static uint64_t watchedChangeCount() { return watchedChanges_; }

private:
    friend class Object;
    friend class World;
    void Touch() {
        ++changes_;
        if (watchers_ > 0) ++watchedChanges_;
        if (fresh_) Invalidate();
    }
    // Clears the kept world values of this transform and of those below it. A transform without
    // any has none below it either, which is where the walk stops.
    void Invalidate();
    Vec3 KeepPosition() const;
    Quat KeepRotation() const;
    Vec3 KeepScale() const;
    unsigned KeepCount() const;
    enum Fresh : uint8_t { kFreshCount = 1, kFreshRotation = 2, kFreshScale = 4, kFreshPosition = 8 };
    void AddWatchers(int count);
    // Without a turn or a scale a point only moves by the local position: most links of a chain
    // (a skater under its racer, a mesh under its part) are like that.
    void NotePlain() {
        plain_ = SameBits(localRotation_, Quat::Identity()) && SameBits(localScale_, Vec3::One());
    }
    void DetachFromParent();

    Object& object_;
    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_ = Vec3::One();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    unsigned changes_ = 0;
    // Derived from the chain, each valid while its bit in fresh_ is set. Every kept value keeps the
    // count too, and the count is kept from the root down, so a kept value always has kept parents.
    mutable unsigned chainChanges_ = 0;
    mutable Quat worldRotation_;
    mutable Vec3 worldScale_;
    mutable Vec3 worldPosition_;
    mutable uint8_t fresh_ = 0;
    bool plain_ = true;
    int watchers_ = 0; // watches of this transform and of those below it
    inline static uint64_t watchedChanges_ = 0;
};

} // namespace Engine
