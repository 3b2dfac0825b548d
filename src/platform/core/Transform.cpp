/*
 * Keeps the tree of transforms and converts between local and world space. World values are
 * derived from the local ones up the parent chain, then kept, each with a fresh bit, until
 * Invalidate clears the bits down the tree. The world setters turn their argument into the
 * parent's space and pass it to the local setters. SetParent relies on all of this: it relinks the
 * transform, moves its watcher count and can restore the world pose.
 */
#include "platform/core/Transform.h"

#include "platform/core/Object.h"
#include "platform/core/World.h"

#include <algorithm>

namespace Engine {

namespace {
// An axis with zero scale gives 0 instead of an infinity or NaN: (6, 4, 5) by (2, 0, 1) is (3, 0,
// 5).
Vec3 SafeDivide(Vec3 v, Vec3 s) {
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    return {div(v.x, s.x), div(v.y, s.y), div(v.z, s.z)};
}

// A turn by the identity and a scale by one leave a point's bits as they are, unless a component
// is a NaN, an infinity or a negative zero: the quaternion's products with zeros then reach them.
bool Untouched(Vec3 p) {
    auto plain = [](float f) {
        uint32_t bits = FloatBits(f);
        return (bits & 0x7f800000u) != 0x7f800000u && bits != 0x80000000u;
    };
    return plain(p.x) && plain(p.y) && plain(p.z);
}
} // namespace

// Scales, rotates, then moves the point at each level up to the root. Local zero of a child at (1,
// 0, 0), under an unrotated parent at (10, 0, 0) with scale 2, becomes (1, 0, 0) and then (12, 0,
// 0).
Vec3 Transform::TransformPoint(Vec3 local) const {
    Vec3 p = local;
    for (const Transform* t = this; t; t = t->parent_)
        p = t->localPosition_ +
            (t->plain_ && Untouched(p) ? p : t->localRotation_ * Vec3::Scale(t->localScale_, p));
    return p;
}

// Recurses to the root first, then undoes position, rotation and scale at each level on the way
// down, the reverse of TransformPoint.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
    Vec3 offset = inParent - localPosition_;
    if (plain_ && Untouched(offset)) return offset;
    return SafeDivide(localRotation_.Inverse() * offset, localScale_);
}

// The Keep* reads run with a parent and an out-of-date value. Each keeps the count as well, so
// that a change above reaches this transform's kept values.

Vec3 Transform::KeepPosition() const {
    // The walk, not the parent's kept values: the same arithmetic as an uncached read.
    worldPosition_ = parent_->TransformPoint(localPosition_);
    (void)changeCount();
    fresh_ |= kFreshPosition;
    return worldPosition_;
}

Quat Transform::KeepRotation() const {
    worldRotation_ = parent_->rotation() * localRotation_;
    (void)changeCount();
    fresh_ |= kFreshRotation;
    return worldRotation_;
}

Vec3 Transform::KeepScale() const {
    worldScale_ = Vec3::Scale(parent_->lossyScale(), localScale_);
    (void)changeCount();
    fresh_ |= kFreshScale;
    return worldScale_;
}

void Transform::Invalidate() {
    fresh_ = 0;
    for (Transform* child : children_)
        if (child->fresh_) child->Invalidate();
}

void Transform::SetPosition(Vec3 p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quat q) {
    SetLocalRotation(parent_ ? parent_->rotation().Inverse() * q : q);
}

void Transform::LookAt(Vec3 target, Vec3 up) {
    Vec3 direction = target - position();
    // Closer than a millionth of a unit there is no usable direction, so the rotation stays.
    if (direction.SqrLength() < 1e-12f) return;
    SetRotation(Quat::LookRotation(direction, up));
}

// Leaves the transform in neither a child list nor the root list; the caller must link it again
// and invalidate its kept values.
void Transform::DetachFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // The walk starts at the new parent itself, so a transform cannot become its own parent
    // either.
    for (Transform* p = parent; p; p = p->parent_)
        if (p == this) return; // would make a cycle
    World& world = object_.world();
    bool wasActive = object_.activeInHierarchy();
    // The world pose must be read before the links change, while it still follows the old parent.
    Vec3 position = this->position();
    Quat rotation = this->rotation();
    Vec3 scale = lossyScale();

    // The old ancestors lose this subtree's watchers and the new ones gain them: with 3 here, each
    // old ancestor drops by 3 and each new one rises by 3.
    int watchers = watchers_;
    AddWatchers(-watchers);
    if (parent_)
        DetachFromParent();
    else
        world.RemoveRoot(object_);
    parent_ = parent;
    Invalidate();
    if (parent_)
        parent_->children_.push_back(this);
    else
        world.AddRoot(object_);
    AddWatchers(watchers);

    if (worldPositionStays) {
        SetPosition(position);
        SetRotation(rotation);
        // A world scale of 6 under a parent scaled by 2 gives a local scale of 3.
        SetLocalScale(parent_ ? SafeDivide(scale, parent_->lossyScale()) : scale);
    }
    Touch();
    world.Reparented(object_, wasActive);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return object_.world().RootIndex(object_);
    auto& siblings = parent_->children_;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) {
        object_.world().SetRootIndex(object_, index);
        return;
    }
    auto& siblings = parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    // Clamped after the removal, so the size itself means last: of three children, moving the
    // first to index 5 gives 2, the end.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

// Goes down one name per level, as in "arm/hand". The first sibling with the name is taken, with
// no return to a later one if the rest fails. An empty path gives this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* child : current->children_)
            if (child->object_.name == name) {
                next = child;
                break;
            }
        if (!next) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

void Transform::AddWatchers(int count) {
    for (Transform* t = this; t; t = t->parent_)
        t->watchers_ += count;
}

// Sums the changes from here to the root: 2 on the parent and 3 here give 5, so a change at any
// level shows in the count.
unsigned Transform::KeepCount() const {
    chainChanges_ = parent_ ? parent_->changeCount() + changes_ : changes_;
    fresh_ |= kFreshCount;
    return chainChanges_;
}

} // namespace Engine
