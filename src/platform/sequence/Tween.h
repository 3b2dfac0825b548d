#pragma once

#include "platform/core/Vec3.h"
#include "platform/sequence/Ease.h"

#include <cstdint>
#include <functional>

namespace Engine {

class Object;
class Tweener;

// Restart plays every loop from the start value to the target. PingPong alternates direction:
// one loop is one leg, so SetLoops(2, PingPong) goes there and back once and ends where it began,
// and an odd count ends on the target.
enum class LoopType : uint8_t { Restart, PingPong };

// The tween package: an animation of one object's local scale, local position (all axes or one),
// local z angle, or a plain float, towards a target. Created through the static functions and
// shaped by the chained setters right away, in the frame it was created:
//
//     _scaleTween = Tween::Scale(button, Vec3{1.1f, 1.1f, 1.1f}, 1)
//                       .SetEase(Ease::InOutQuad).SetLoops(200, LoopType::PingPong);
//
// The start value is read from the object when the tween begins, after its delay, so a tween
// can take over from another that ends as its delay does. Time starts counting in the next
// frame's AfterUpdate (game seconds, frozen at time scale 0, unless SetUnscaled). The object's
// activation does not matter; once it is destroyed its tweens end quietly, with no callbacks.
// Callbacks must not outlive what they capture: a tween that updates another object's state
// should be cancelled with it.
//
// A Tween value is a handle: copies name the same tween, and once it has ended every operation on
// it does nothing. Valid within the world that created it.
class Tween {
public:
    Tween() = default;

    static Tween Scale(Object& target, Vec3 to, float seconds);
    static Tween MoveLocal(Object& target, Vec3 to, float seconds);
    // One local axis; the other two stay free for anything else to move.
    static Tween MoveLocalX(Object& target, float to, float seconds);
    static Tween MoveLocalY(Object& target, float to, float seconds);
    static Tween MoveLocalZ(Object& target, float to, float seconds);
    // Local euler z in degrees, from the current angle taken in (-180, 180] straight to `degrees`
    // (no shortest-way wrap: 170 to -170 turns 340 degrees); x and y stay as they began.
    static Tween RotateZ(Object& target, float degrees, float seconds);
    // A plain float reported through OnUpdate; `owner` scopes its life and CancelAll.
    static Tween Value(Object& owner, float from, float to, float seconds);
    // Runs `call` once after `seconds`; a tween without a value, so it pauses and cancels like one.
    static Tween DelayedCall(Object& owner, float seconds, std::function<void()> call);

    // Ends every tween of `object` (and its delayed calls); completions run only if asked.
    static void CancelAll(Object& object, bool callComplete = false);
    [[nodiscard]] static bool IsTweening(const Object& object);

    Tween& SetEase(Ease ease);
    // Seconds before the tween begins, on the tween's own clock.
    Tween& SetDelay(float seconds);
    // `count` legs or loops, 0 for endless; negative counts are endless too.
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    Tween& SetUnscaled(bool unscaled = true);
    // Each frame the tween moves: value, angle or axis position for the float tweens; eased
    // progress from start to target (unclamped) for the vector ones.
    Tween& OnUpdate(std::function<void(float)> onUpdate);
    // Once, after the last loop has written its final value; never for an endless tween.
    Tween& OnComplete(std::function<void()> onComplete);

    void Pause();
    void Resume();
    // Back to the beginning: delay, loop count and clock rewound; once begun, the start value is
    // written again. Keeps the paused state.
    void Reset();
    void Cancel(bool callComplete = false);

    [[nodiscard]] bool active() const;
    [[nodiscard]] bool paused() const;
    explicit operator bool() const { return active(); }

private:
    friend class Tweener;
    Tween(Tweener* tweener, uint32_t index, uint32_t generation)
        : tweener_(tweener), index_(index), generation_(generation) {}

    Tweener* tweener_ = nullptr;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

} // namespace Engine
