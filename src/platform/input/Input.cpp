/*
 * Turns time-stamped pointer events into state that holds for one frame. Queue keeps the waiting
 * events sorted by time, BeginFrame clears the one-frame results and feeds the due events to
 * Apply, and the getters report the outcome until the next BeginFrame. next_ divides the applied
 * events from the waiting ones.
 */
#include "platform/input/Input.h"

#include "platform/core/World.h"

#include <algorithm>

namespace Engine {

Input::Input(World& world) : world_(world) {
    queue_.reserve(64);
}

void Input::Queue(const PointerEvent& event) {
    auto earlier = [](const PointerEvent& a, const PointerEvent& b) { return a.time < b.time; };
    // The search starts at next_, so an event stamped earlier than those already applied still
    // joins the waiting part and is delivered by the next BeginFrame.
    queue_.insert(
        std::upper_bound(queue_.begin() + static_cast<std::ptrdiff_t>(next_), queue_.end(), event, earlier),
        event);
}

void Input::SetScreenSize(int width, int height) {
    // At least 1, because VerticalAxis divides by the height.
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
}

void Input::BeginFrame() {
    wentDown_ = false;
    wentUp_ = false;
    focusLost_ = false;
    verticalMovement_ = 0;
    double now = world_.time().unscaledTime;
    while (next_ < queue_.size() && queue_[next_].time <= now)
        Apply(queue_[next_++]);
    if (next_ == queue_.size()) {
        // Everything delivered: start over so the buffer never grows with the run's length.
        queue_.clear();
        next_ = 0;
    }
}

void Input::Apply(const PointerEvent& event) {
    switch (event.kind) {
    case PointerEvent::Kind::Down:
        held_ = true;
        wentDown_ = true;
        break;
    case PointerEvent::Kind::Move:
        if (held_) verticalMovement_ += event.position.y - position_.y;
        break;
    case PointerEvent::Kind::Up:
        if (!held_) return; // a release the window saw without its press
        verticalMovement_ += event.position.y - position_.y;
        held_ = false;
        wentUp_ = true;
        releasePosition_ = event.position;
        break;
    case PointerEvent::Kind::FocusLost:
        focusLost_ = true;
        // Returns instead of breaking, so the event's unset position never reaches position_.
        return;
    }
    position_ = event.position;
}

float Input::VerticalAxis() const {
    // On a 1920-pixel-high screen, 192 pixels up give 192 * 0.5 * 0.1 = 9.6.
    return verticalMovement_ * (kReferenceHeight / static_cast<float>(height_)) * kAxisScale;
}

} // namespace Engine
