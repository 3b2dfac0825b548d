#include "track/Rotator.h"

#include "platform/core/FrameSystem.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

#include <algorithm>
#include <vector>

namespace Utilities {

// The enabled spinners of a world, turned together after the update pass. A list of their own
// spares the update pass a call, and the loop a look at each spinner's object, per spinner and
// frame; turning after the other updates rather than among them changes nothing they read.
class Spinners : public Engine::FrameSystem {
public:
    explicit Spinners(Engine::World& world) : world_(world) { spinning_.reserve(kRoom); }

    void Add(Rotator& rotator) { spinning_.push_back(&rotator); }
    void Remove(Rotator& rotator) { std::erase(spinning_, &rotator); }

    void AfterUpdate() override {
        // The same for every spinner: read once, not through each one's object.
        float dt = world_.time().deltaTime;
        bool drawn = world_.meshesRead();
        // One enabled during this frame's updates waits for its start, as a ticked one would.
        for (Rotator* rotator : spinning_)
            if (rotator->started()) rotator->Spin(dt, drawn);
    }

private:
    static constexpr size_t kRoom = 512; // more than a course holds, so a race never grows it
    Engine::World& world_;
    std::vector<Rotator*> spinning_;
};

void Rotator::OnEnable() {
    if (!spinners_) spinners_ = &world().System<Spinners>();
    spinners_->Add(*this);
}

void Rotator::OnDisable() {
    spinners_->Remove(*this);
}

void Rotator::OnDestroy() {
    if (spinners_) spinners_->Remove(*this);
}

void Rotator::Spin(float dt, bool drawn) {
    Vec3 turn = rotationVector * (rotationSpeed * dt);
    if (!hasTurn_ || !SameBits(turn, lastTurn_)) {
        Settle();
        lastTurn_ = turn;
        turnRotation_ = Quat::Euler(turn);
        hasTurn_ = true;
    }
    // Only a renderer looks at a spinner: while nothing draws the world its turns are counted,
    // and applied in order once something does, as if they had been applied all along.
    ++waitingTurns_;
    if (drawn) Settle();
}

void Rotator::Settle() {
    if (waitingTurns_ == 0) return;
    // As Transform::Rotate does, with the conversion reused.
    Engine::Transform& t = transform();
    Quat rotation = t.localRotation();
    for (; waitingTurns_ > 1; --waitingTurns_)
        rotation = (rotation * turnRotation_).Normalized();
    waitingTurns_ = 0;
    t.SetLocalRotation(rotation * turnRotation_); // which normalises the last
}

} // namespace Utilities
