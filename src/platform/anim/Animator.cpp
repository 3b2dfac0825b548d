/*
 * Runs a state machine over procedural clips and writes the resulting pose into the transforms of
 * a figure's parts. Resolve turns the controller's names into ids and state indices, and runs
 * again when Play or Advance finds a different controller. Advance then works in a fixed order:
 * take at most one transition, move the clip clocks, fire the events passed, apply the pose. Two
 * clocks describe the current state: `played_` keeps growing, while `time_` is wrapped or held
 * within the clip.
 */
#include "platform/anim/Animator.h"

#include "platform/core/Object.h"
#include "platform/core/World.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

// Depth first: a child's whole subtree is searched before its next sibling, so with duplicate
// names the first in that order wins. The root itself is not tested.
Object* FindDescendant(const Transform& root, std::string_view name) {
    for (Transform* child : root.children()) {
        if (child->object().name == name) return &child->object();
        if (Object* found = FindDescendant(*child, name)) return found;
    }
    return nullptr;
}

// The floor of a millisecond keeps a zero length from dividing by zero, and keeps the cycle loop
// in FireEvents moving forward.
float Length(const AnimatorState& state) {
    return std::max(state.length, 1e-3f);
}

// Where a clip stands after `played` seconds.
float ClipTime(const AnimatorState& state, float played) {
    // With length 2 and 5 seconds played, a looping clip stands at 1 and any other clip holds at
    // 2.
    float length = Length(state);
    return state.loop ? std::fmod(played, length) : std::min(played, length);
}

} // namespace

void Animator::Awake() {
    Resolve();
    Rebind();
}

void Animator::Update() {
    Advance(world().time().deltaTime * speed);
}

// Starts the controller afresh in its first state, but does not clear the parameters: one that is
// already there, such as a bool set before Awake, keeps its value.
void Animator::Resolve() {
    resolvedFor_ = controller.get();
    transitions_.clear();
    if (!controller) {
        state_ = -1;
        return;
    }
    // Parameters come before transitions, because each condition below looks its parameter up to
    // learn whether it is a trigger.
    for (const std::string& name : controller->bools)
        if (!Find(StringToHash(name))) parameters_.push_back({StringToHash(name), false, false});
    for (const std::string& name : controller->triggers)
        if (!Find(StringToHash(name))) parameters_.push_back({StringToHash(name), true, false});
    for (const AnimatorTransition& t : controller->transitions) {
        Transition resolved{t.from == "Any" ? -1 : controller->FindState(t.from),
                            controller->FindState(t.to),
                            {},
                            t.atEnd,
                            t.duration};
        if (resolved.to < 0 || (t.from != "Any" && resolved.from < 0)) continue; // rejected at load
        for (const AnimatorCondition& c : t.conditions) {
            const Parameter* p = Find(StringToHash(c.parameter));
            resolved.conditions.push_back({StringToHash(c.parameter), p && p->trigger, c.value});
        }
        transitions_.push_back(std::move(resolved));
    }
    state_ = controller->states.empty() ? -1 : 0;
    time_ = played_ = 0;
    previous_ = -1;
    fadeLeft_ = 0;
}

// Replacing the whole list also clears the `posed` flags, so the next ApplyPose writes each part
// it finds. A part that is missing keeps an empty reference and is skipped there.
void Animator::Rebind() {
    parts_.assign(kFigurePartCount, {});
    for (int i = 0; i < kFigurePartCount; ++i)
        if (Object* part = FindDescendant(transform(), FigurePartName(static_cast<FigurePart>(i)))) {
            Bound& b = parts_[static_cast<size_t>(i)];
            b.part = part->weak();
            b.restPosition = part->transform().localPosition();
            b.restRotation = part->transform().localRotation();
        }
}

Animator::Parameter* Animator::Find(int id) {
    for (Parameter& p : parameters_)
        if (p.id == id) return &p;
    return nullptr;
}

const Animator::Parameter* Animator::Find(int id) const {
    return const_cast<Animator*>(this)->Find(id);
}

// An id not yet known is added, so a value can be set before the controller that declares it is
// resolved.
void Animator::SetBool(int id, bool value) {
    if (Parameter* p = Find(id))
        p->value = value;
    else
        parameters_.push_back({id, false, value});
}

bool Animator::GetBool(int id) const {
    const Parameter* p = Find(id);
    return p && !p->trigger && p->value;
}

void Animator::SetTrigger(int id) {
    if (Parameter* p = Find(id))
        p->value = true;
    else
        parameters_.push_back({id, true, true});
}

void Animator::ResetTrigger(int id) {
    if (Parameter* p = Find(id); p && p->trigger) p->value = false;
}

bool Animator::IsTriggerSet(int id) const {
    const Parameter* p = Find(id);
    return p && p->trigger && p->value;
}

const AnimatorState* Animator::currentState() const {
    return controller && state_ >= 0 ? &controller->states[static_cast<size_t>(state_)] : nullptr;
}

bool Animator::IsInState(std::string_view state) const {
    const AnimatorState* s = currentState();
    return s && s->name == state;
}

bool Animator::Play(std::string_view state) {
    if (resolvedFor_ != controller.get()) Resolve();
    int index = controller ? controller->FindState(state) : -1;
    if (index < 0) return false;
    // Parameters stay as they are, and the clock restarts at 0, so an event at time 0 fires on the
    // next Advance.
    state_ = index;
    time_ = played_ = 0;
    previous_ = -1;
    fadeLeft_ = 0;
    return true;
}

void Animator::TakeTransition() {
    for (const Transition& t : transitions_) {
        // A transition from any state is skipped when its target is already playing; otherwise it
        // would restart that state each frame while its conditions hold.
        if (t.from >= 0 ? t.from != state_ : t.to == state_) continue;
        // Tests the unwrapped clock, as `time_` of a looping clip never stays at its end. It runs
        // before this frame's time is added: a clip of length 1 that goes from 0.98 to 1.02 leaves
        // on the next Advance.
        if (t.atEnd && played_ < Length(controller->states[static_cast<size_t>(state_)])) continue;
        // With no conditions this is true, so such a transition is taken at once, or at the clip's
        // end with `atEnd`.
        bool holds = std::all_of(t.conditions.begin(), t.conditions.end(), [this](const Condition& c) {
            const Parameter* p = Find(c.parameter);
            return p && (c.trigger ? p->value : p->value == c.value);
        });
        if (!holds) continue;
        // Only the triggers of the transition taken are used up; others stay set for a later
        // frame.
        for (const Condition& c : t.conditions)
            if (c.trigger) ResetTrigger(c.parameter);
        // The outgoing state and its time must be saved before they are overwritten below. Only
        // one outgoing state is kept, so a transition taken in mid-blend fades from the current
        // clip alone.
        previous_ = t.duration > 0 ? state_ : -1;
        previousTime_ = time_;
        fadeLength_ = fadeLeft_ = std::max(t.duration, 0.0f);
        state_ = t.to;
        time_ = played_ = 0;
        return;
    }
}

void Animator::Fire(const std::string& function) {
    int id = NameId(function);
    // Goes by index and reads the size anew, since adding to a deque invalidates its iterators. A
    // receiver added for the same function during a call is called in this pass too.
    for (size_t i = 0; i < receivers_.size(); ++i)
        if (receivers_[i].function == id) receivers_[i].call();
}

// Every event whose time lies in [from, to) of the unwrapped playback, cycle by cycle.
void Animator::FireEvents(const AnimatorState& state, float from, float to) {
    if (state.events.empty() || to <= from) return;
    float length = Length(state);
    if (!state.loop) {
        for (const AnimationEvent& e : state.events) {
            float at = std::clamp(e.time, 0.0f, length);
            // The end needs its own case, as the range excludes `to`. With length 1 and an event
            // at 1, a step from 0.9 to 1 fires it, and the next step starts at 1 and is stopped by
            // `from < length`.
            bool passed = at >= from && (at < to || (at == length && to >= length));
            if (passed && from < length) Fire(e.function);
        }
        return;
    }
    // Starts at the cycle that holds `from`. With length 2 and an event at 0.25, a step from 3.5
    // to 4.5 tries 2.25, which is too early, then 4.25, which fires.
    for (float cycle = std::floor(from / length) * length; cycle < to; cycle += length)
        for (const AnimationEvent& e : state.events) {
            float at = cycle + std::clamp(e.time, 0.0f, length);
            if (at >= from && at < to) Fire(e.function);
        }
}

void Animator::Advance(float dt) {
    if (resolvedFor_ != controller.get()) Resolve();
    if (state_ < 0) return;
    auto hold = controller; // an event handler may swap the controller under us
    // A negative speed therefore holds the clip instead of playing it backwards, though
    // transitions are still tried.
    dt = std::max(dt, 0.0f);
    TakeTransition();
    const AnimatorState& state = controller->states[static_cast<size_t>(state_)];
    float from = played_;
    played_ += dt;
    time_ = ClipTime(state, played_);
    if (previous_ >= 0) {
        const AnimatorState& before = controller->states[static_cast<size_t>(previous_)];
        // The outgoing clip keeps playing while it fades, so the figure does not freeze during a
        // blend.
        previousTime_ = ClipTime(before, previousTime_ + dt);
        fadeLeft_ -= dt;
        if (fadeLeft_ <= 0) {
            fadeLeft_ = 0;
            previous_ = -1;
        }
    }
    FireEvents(state, from, played_);
    ApplyPose();
}

void Animator::ApplyPose() {
    const AnimatorState* state = currentState();
    if (!state) return;
    EvaluatePose(state->pose, time_ / Length(*state), state->amplitude, scratchB_);
    if (previous_ >= 0 && fadeLength_ > 0) {
        const AnimatorState& before = controller->states[static_cast<size_t>(previous_)];
        EvaluatePose(before.pose, previousTime_ / Length(before), before.amplitude, scratchA_);
        // The weight grows from 0 to 1 as the fade runs out: with 0.12 of 0.15 seconds left, the
        // new pose counts for 0.2.
        BlendPoses(scratchA_, scratchB_, 1 - fadeLeft_ / fadeLength_, scratchB_);
    }
    for (size_t i = 0; i < parts_.size(); ++i) {
        Bound& b = parts_[i];
        Object* part = b.part.Get();
        if (!part) continue;
        // A part left where it stands bumps no change count, so nothing below it recomputes; one
        // that something else moved since is posed again.
        Transform& t = part->transform();
        const PartOffset& o = scratchB_[i];
        if (!b.posed || !SameBits(o.euler, b.euler) || !SameBits(t.localRotation(), b.rotation)) {
            t.SetLocalRotation(b.restRotation * b.turn(o.euler));
            b.euler = o.euler;
            // Read back from the transform, so the next bitwise comparison is with what it really
            // holds.
            b.rotation = t.localRotation();
            b.posed = true;
        }
        Vec3 position = b.restPosition + o.shift;
        if (!SameBits(t.localPosition(), position)) t.SetLocalPosition(position);
    }
}

} // namespace Engine
