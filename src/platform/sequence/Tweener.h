#pragma once

#include "platform/core/FrameSystem.h"
#include "platform/core/Vec3.h"
#include "platform/core/Weak.h"
#include "platform/sequence/Tween.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace Engine {

class Object;
class World;

// Runs the world's tweens (see Tween.h) in AfterUpdate, after sequences and delayed calls, in
// creation order. Tweens live in a pool of slots filled at construction; a handle names a slot
// and its generation, so an ended tween's handle goes stale instead of reaching a reused slot.
// Stepping allocates nothing; only creating beyond the pool, or a callback's own capture, does.
class Tweener : public FrameSystem {
public:
    static constexpr int kOrder = 102;
    static constexpr uint32_t kPoolSize = 256;

    explicit Tweener(World& world);

    [[nodiscard]] int Order() const override { return kOrder; }
    void AfterUpdate() override;
    void SceneUnloaded() override;

    [[nodiscard]] int activeCount() const { return activeCount_; }

private:
    friend class Tween;

    enum class Kind : uint8_t { Scale, Move, MoveAxis, RotateZ, Value, Call };

    struct Slot {
        uint32_t generation = 1;
        bool active = false;
        bool inCallback = false; // released by the stepper once the callback returns
        bool begun = false;
        bool paused = false;
        bool unscaled = false;
        Kind kind = Kind::Value;
        Ease ease = Ease::Linear;
        LoopType loopType = LoopType::Restart;
        int axis = 0;  // for MoveAxis
        int loops = 1; // 0: endless
        int legsDone = 0;
        Weak<Object> target;
        Vec3 from; // read when the tween begins, except for Value
        Vec3 to;
        float duration = 0;
        float delay = 0;
        float delayLeft = 0;
        double elapsed = 0; // seconds into the current leg
        int64_t createdFrame = 0;
        std::function<void(float)> onUpdate;
        std::function<void()> onComplete;
    };
    struct Ref {
        uint32_t index;
        uint32_t generation;
    };

    Tween Add(Object& target, Kind kind, Vec3 from, Vec3 to, int axis, float seconds);
    [[nodiscard]] Slot* Find(const Tween& tween);
    [[nodiscard]] const Slot* Find(const Tween& tween) const;
    void Step(uint32_t index, double dt);
    void Begin(Slot& slot, Object& target);
    // Writes the value of `leg` at linear progress `r` and reports it; false if the tween ended
    // inside its update callback.
    bool Apply(uint32_t index, int leg, double r);
    void Finish(uint32_t index, bool callComplete);
    void Free(uint32_t index);
    void Release(uint32_t index);
    void Reset(uint32_t index);
    void CancelAll(const Object& object, bool callComplete);
    [[nodiscard]] bool IsTweening(const Object& object) const;
    void Compact();

    World& world_;
    std::deque<Slot> slots_; // a deque: slots stay put while a callback creates tweens
    std::vector<uint32_t> free_;
    std::vector<Ref> order_; // creation order; stale refs are dropped after each pass
    int activeCount_ = 0;
    bool inPass_ = false;
};

} // namespace Engine
