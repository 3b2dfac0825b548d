/*
 * Steps the tweens of a world once a frame and owns the slots they live in. Add takes a free slot
 * and appends a Ref to order_, and AfterUpdate walks those refs and passes the due ones to Step,
 * which spends the delay, reads the start value, counts legs and writes through Apply. Ending a
 * tween bumps its slot's generation, which makes handles and refs to it stale at once; the slot
 * itself returns to free_ only when its update callback is not running. Callbacks may create,
 * reset or cancel tweens at any point of this.
 */
#include "platform/sequence/Tweener.h"

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/sequence/Sequence.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

// Brings an angle into (-180, 180]. fmod keeps the sign, so one correction is enough: 270 becomes
// -90, -190 becomes 170, and -180 becomes 180.
float SignedAngle(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    if (a > 180) a -= 360;
    if (a <= -180) a += 360;
    return a;
}

// Exact at both ends, unlike a + (b - a) * p, so a finished leg lands on its value.
float Mix(float a, float b, float p) {
    return a * (1 - p) + b * p;
}

Vec3 Mix(Vec3 a, Vec3 b, float p) {
    return {Mix(a.x, b.x, p), Mix(a.y, b.y, p), Mix(a.z, b.z, p)};
}

float& Axis(Vec3& v, int axis) {
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

} // namespace

Tweener::Tweener(World& world) : world_(world) {
    slots_.resize(kPoolSize);
    free_.reserve(kPoolSize);
    order_.reserve(kPoolSize);
    // Handed out lowest index first.
    for (uint32_t i = kPoolSize; i-- > 0;)
        free_.push_back(i);
}

Tween Tweener::Add(Object& target, Kind kind, Vec3 from, Vec3 to, int axis, float seconds) {
    uint32_t index;
    if (free_.empty()) {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    } else {
        index = free_.back();
        free_.pop_back();
    }
    Slot& s = slots_[index];
    // The generation must survive the wipe, or handles to the slot's earlier tweens would match
    // again.
    uint32_t generation = s.generation;
    s = Slot{};
    s.generation = generation;
    s.active = true;
    s.kind = kind;
    s.target = target.weak();
    s.from = from;
    s.to = to;
    s.axis = axis;
    s.duration = std::max(seconds, 0.0f);
    s.createdFrame = world_.time().frameCount;
    order_.push_back(Ref{index, generation});
    ++activeCount_;
    return Tween(this, index, generation);
}

Tweener::Slot* Tweener::Find(const Tween& tween) {
    if (tween.tweener_ != this || tween.index_ >= slots_.size()) return nullptr;
    Slot& s = slots_[tween.index_];
    return s.active && s.generation == tween.generation_ ? &s : nullptr;
}

const Tweener::Slot* Tweener::Find(const Tween& tween) const {
    return const_cast<Tweener*>(this)->Find(tween);
}

void Tweener::AfterUpdate() {
    const Time& t = world_.time();
    inPass_ = true;
    // Tweens created during the pass begin counting next frame.
    size_t count = order_.size();
    for (size_t i = 0; i < count; ++i) {
        Ref ref = order_[i];
        Slot& s = slots_[ref.index];
        // Tweens ended earlier in this pass keep their refs until Compact, and their slot may
        // already hold a newer tween with a ref of its own.
        if (!s.active || s.generation != ref.generation) continue;
        Object* target = s.target.Get();
        if (!target || target->destroyPending()) {
            Free(ref.index);
            continue;
        }
        if (s.paused || s.createdFrame == t.frameCount) continue;
        Step(ref.index, s.unscaled ? t.unscaledDeltaTime : t.deltaTime);
    }
    inPass_ = false;
    Compact();
}

// Advances one tween by dt seconds. With a duration of 1, elapsed at 0.9 and dt 0.25, leg 0 ends,
// 0.15 carries over and leg 1 is written at 0.15. When several legs end in one frame only the
// final position is written and reported.
void Tweener::Step(uint32_t index, double dt) {
    Slot& s = slots_[index];
    if (s.delayLeft > 0) {
        s.delayLeft -= static_cast<float>(dt);
        if (s.delayLeft > kWaitSlack) return;
        // What is left of this frame after the delay runs the tween on, so a chained tween
        // starts exactly where its predecessor's time ended.
        dt = std::max(0.0f, -s.delayLeft);
        s.delayLeft = 0;
    }
    if (!s.begun) {
        Begin(s, *s.target.Get());
        s.begun = true;
    }
    s.elapsed += dt;
    while (s.elapsed + kWaitSlack >= s.duration) {
        // Keeps the number of the leg that just ended, since its parity sets the direction: with
        // two PingPong legs the last is leg 1, which ends on the start value.
        int leg = s.legsDone++;
        if (s.loops > 0 && s.legsDone >= s.loops) {
            // False means the callback already ended this tween, so finishing it again would free
            // the slot twice.
            if (Apply(index, leg, 1)) Finish(index, true);
            return;
        }
        // The slack can end a leg slightly early, and the clock must not go negative then.
        s.elapsed = std::max(0.0, s.elapsed - s.duration);
        // A tween without length moves one leg a frame rather than spin here.
        if (s.duration <= 0) break;
    }
    Apply(index, s.legsDone, s.duration > 0 ? s.elapsed / s.duration : 0);
}

void Tweener::Begin(Slot& s, Object& target) {
    Transform& tr = target.transform();
    switch (s.kind) {
    case Kind::Scale:
        s.from = tr.localScale();
        break;
    case Kind::Move:
        s.from = tr.localPosition();
        break;
    case Kind::MoveAxis: {
        Vec3 p = tr.localPosition();
        s.from.x = Axis(p, s.axis);
        break;
    }
    case Kind::RotateZ: {
        Vec3 e = tr.localEulerAngles();
        s.from = Vec3{e.x, e.y, SignedAngle(e.z)};
        break;
    }
    case Kind::Value:
    case Kind::Call:
        break;
    }
}

bool Tweener::Apply(uint32_t index, int leg, double r) {
    Slot& s = slots_[index];
    if (s.kind == Kind::Call) return true;
    Object* target = s.target.Get();
    if (!target) return true;
    // Odd PingPong legs run the same curve in reverse: leg 1 at r = 0.25 evaluates the ease at
    // 0.75.
    bool backward = s.loopType == LoopType::PingPong && leg % 2 == 1;
    float p = Evaluate(s.ease, static_cast<float>(backward ? 1 - r : r));
    Transform& tr = target->transform();
    float reported = p;
    switch (s.kind) {
    case Kind::Scale:
        tr.SetLocalScale(Mix(s.from, s.to, p));
        break;
    case Kind::Move:
        tr.SetLocalPosition(Mix(s.from, s.to, p));
        break;
    case Kind::MoveAxis: {
        // Read afresh each time so that movement on the other two axes is kept.
        Vec3 position = tr.localPosition();
        reported = Axis(position, s.axis) = Mix(s.from.x, s.to.x, p);
        tr.SetLocalPosition(position);
        break;
    }
    case Kind::RotateZ:
        reported = Mix(s.from.z, s.to.z, p);
        tr.SetLocalRotation(Quat::Euler(s.from.x, s.from.y, reported));
        break;
    case Kind::Value:
        reported = Mix(s.from.x, s.to.x, p);
        break;
    case Kind::Call:
        break;
    }
    if (!s.onUpdate) return true;
    // Ending the tween inside the callback changes the generation. Free then leaves the slot
    // unreleased, so the running function is not destroyed and no new tween can take the slot
    // before the check below.
    uint32_t generation = s.generation;
    bool nested = s.inCallback; // a Reset from inside the callback itself
    s.inCallback = true;
    s.onUpdate(reported);
    s.inCallback = nested;
    if (s.generation == generation) return true;
    // A nested call leaves the release to the outermost one, whose callback is still on the stack.
    if (!nested) Release(index); // it was ended from inside its own callback
    return false;
}

void Tweener::Finish(uint32_t index, bool callComplete) {
    Slot& s = slots_[index];
    // Moved out before the slot is freed, because Free may clear it and the completion may create
    // a tween that reuses this very slot.
    std::function<void()> complete = std::move(s.onComplete);
    Free(index);
    if (callComplete && complete) complete();
}

void Tweener::Free(uint32_t index) {
    Slot& s = slots_[index];
    if (!s.active) return;
    s.active = false;
    ++s.generation;
    --activeCount_;
    if (!s.inCallback) Release(index);
}

void Tweener::Release(uint32_t index) {
    Slot& s = slots_[index];
    s.onUpdate = nullptr;
    s.onComplete = nullptr;
    s.target.Reset();
    free_.push_back(index);
}

// The start value read by Begin is kept, not read again. Before the tween has begun there is none,
// so nothing is written; afterwards the rewound value is also reported through onUpdate.
void Tweener::Reset(uint32_t index) {
    Slot& s = slots_[index];
    s.elapsed = 0;
    s.legsDone = 0;
    s.delayLeft = s.delay;
    if (s.begun) Apply(index, 0, 0);
}

void Tweener::CancelAll(const Object& object, bool callComplete) {
    // Tweens that completions start on the object meanwhile are not cancelled.
    size_t count = order_.size();
    for (size_t i = 0; i < count; ++i) {
        // A copy, because a completion that creates a tween can make order_ reallocate.
        Ref ref = order_[i];
        Slot& s = slots_[ref.index];
        if (s.active && s.generation == ref.generation && s.target.GetUnchecked() == &object && s.target)
            Finish(ref.index, callComplete);
    }
}

bool Tweener::IsTweening(const Object& object) const {
    return std::any_of(order_.begin(), order_.end(), [&](const Ref& ref) {
        const Slot& s = slots_[ref.index];
        return s.active && s.generation == ref.generation && s.target.GetUnchecked() == &object && s.target;
    });
}

void Tweener::SceneUnloaded() {
    // Let go of the outgoing scene's callbacks now, not on the next frame.
    for (const Ref& ref : order_) {
        Slot& s = slots_[ref.index];
        if (s.active && s.generation == ref.generation && !s.target) Free(ref.index);
    }
    Compact();
}

void Tweener::Compact() {
    // Erasing during a pass would shift the refs under AfterUpdate's index; it compacts when it is
    // done.
    if (inPass_) return;
    std::erase_if(order_, [&](const Ref& ref) {
        const Slot& s = slots_[ref.index];
        return !s.active || s.generation != ref.generation;
    });
}

} // namespace Engine
