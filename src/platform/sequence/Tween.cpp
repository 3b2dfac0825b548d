/*
 * Turns the public tween calls into work on the world's Tweener. The static creators fill one slot
 * with a kind and packed values and hand back a handle to it. Setters and controls look that
 * handle up again with Find on each call, so a default or stale handle falls through and changes
 * nothing. Settings are written straight into the slot and count from its next step, while
 * rewinding and ending go through the Tweener, which also runs callbacks.
 */
#include "platform/sequence/Tween.h"

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/sequence/Tweener.h"

#include <algorithm>

namespace Engine {

Tween Tween::Scale(Object& target, Vec3 to, float seconds) {
    return target.world().System<Tweener>().Add(target, Tweener::Kind::Scale, {}, to, 0, seconds);
}

Tween Tween::MoveLocal(Object& target, Vec3 to, float seconds) {
    return target.world().System<Tweener>().Add(target, Tweener::Kind::Move, {}, to, 0, seconds);
}

// The coordinate travels in to.x whichever axis is meant, and the axis number picks the component:
// MoveLocalZ(door, 5, 1) stores to = {5, 0, 0} with axis 2.
Tween Tween::MoveLocalX(Object& target, float to, float seconds) {
    return target.world().System<Tweener>().Add(target, Tweener::Kind::MoveAxis, {}, {to, 0, 0}, 0, seconds);
}

Tween Tween::MoveLocalY(Object& target, float to, float seconds) {
    return target.world().System<Tweener>().Add(target, Tweener::Kind::MoveAxis, {}, {to, 0, 0}, 1, seconds);
}

Tween Tween::MoveLocalZ(Object& target, float to, float seconds) {
    return target.world().System<Tweener>().Add(target, Tweener::Kind::MoveAxis, {}, {to, 0, 0}, 2, seconds);
}

Tween Tween::RotateZ(Object& target, float degrees, float seconds) {
    return target.world().System<Tweener>().Add(target, Tweener::Kind::RotateZ, {}, {0, 0, degrees}, 0,
                                                seconds);
}

Tween Tween::Value(Object& owner, float from, float to, float seconds) {
    return owner.world().System<Tweener>().Add(owner, Tweener::Kind::Value, {from, 0, 0}, {to, 0, 0}, 0,
                                               seconds);
}

Tween Tween::DelayedCall(Object& owner, float seconds, std::function<void()> call) {
    return owner.world()
        .System<Tweener>()
        .Add(owner, Tweener::Kind::Call, {}, {}, 0, seconds)
        .OnComplete(std::move(call));
}

// With no Tweener in the world there are no tweens to end.
void Tween::CancelAll(Object& object, bool callComplete) {
    if (Tweener* tweener = object.world().FindSystem<Tweener>()) tweener->CancelAll(object, callComplete);
}

bool Tween::IsTweening(const Object& object) {
    Tweener* tweener = object.world().FindSystem<Tweener>();
    return tweener && tweener->IsTweening(object);
}

Tween& Tween::SetEase(Ease ease) {
    if (auto* s = tweener_ ? tweener_->Find(*this) : nullptr) s->ease = ease;
    return *this;
}

// Before the tween begins this restarts the whole wait: SetDelay(2) after 1.5 seconds of waiting
// waits 2 more. Afterwards it only changes what Reset rewinds to.
Tween& Tween::SetDelay(float seconds) {
    if (auto* s = tweener_ ? tweener_->Find(*this) : nullptr) {
        s->delay = std::max(seconds, 0.0f);
        if (!s->begun) s->delayLeft = s->delay;
    }
    return *this;
}

// Legs already played still count, so lowering the count below them ends the tween when its
// current leg does.
Tween& Tween::SetLoops(int count, LoopType type) {
    if (auto* s = tweener_ ? tweener_->Find(*this) : nullptr) {
        s->loops = std::max(count, 0);
        s->loopType = type;
    }
    return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
    if (auto* s = tweener_ ? tweener_->Find(*this) : nullptr) s->unscaled = unscaled;
    return *this;
}

Tween& Tween::OnUpdate(std::function<void(float)> onUpdate) {
    if (auto* s = tweener_ ? tweener_->Find(*this) : nullptr) {
        // Replacing the callback that is running would free it under itself.
        if (!s->inCallback) s->onUpdate = std::move(onUpdate);
    }
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> onComplete) {
    if (auto* s = tweener_ ? tweener_->Find(*this) : nullptr) s->onComplete = std::move(onComplete);
    return *this;
}

void Tween::Pause() {
    if (auto* s = tweener_ ? tweener_->Find(*this) : nullptr) s->paused = true;
}

void Tween::Resume() {
    if (auto* s = tweener_ ? tweener_->Find(*this) : nullptr) s->paused = false;
}

// Reset and Finish take a bare slot index, so the handle is checked first; a stale one could
// otherwise act on a newer tween in the same slot.
void Tween::Reset() {
    if (tweener_ && tweener_->Find(*this)) tweener_->Reset(index_);
}

// Even with callComplete the target value is not written: the object stays where the last step
// left it.
void Tween::Cancel(bool callComplete) {
    if (tweener_ && tweener_->Find(*this)) tweener_->Finish(index_, callComplete);
}

bool Tween::active() const {
    return tweener_ && tweener_->Find(*this);
}

bool Tween::paused() const {
    const Tweener::Slot* s = tweener_ ? tweener_->Find(*this) : nullptr;
    return s && s->paused;
}

} // namespace Engine
