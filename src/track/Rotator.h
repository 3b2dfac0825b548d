#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Quat.h"
#include "platform/core/Vec3.h"

namespace Utilities {

class Spinners;

// Spins its object about its own axes while it is enabled: rotationVector times rotationSpeed
// degrees per second. Disabling stops it where it is; enabling resumes from there. The spin of
// every enabled spinner is turned in one pass after the frame's updates (`Spinners`), from the
// frame after its start on, instead of a tick each in the update pass: a course has hundreds.
class Rotator : public Engine::Component {
public:
    float rotationSpeed = 1;
    Vec3 rotationVector; // Euler degrees per second at speed 1

    static void Describe(Engine::FieldList<Rotator>& f) {
        f.Add("rotationSpeed", &Rotator::rotationSpeed).Add("rotationVector", &Rotator::rotationVector);
    }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // Applies the turns that wait for the world to be drawn; a reader of the spinner's rotation in
    // a world nothing draws calls it first.
    void Settle();

private:
    friend class Spinners;
    // This frame's turn, of `dt` seconds; applied now when the world is drawn.
    void Spin(float dt, bool drawn);

    Spinners* spinners_ = nullptr;
    // The last frame's turn and its quaternion: the turn repeats while speed and frame time hold,
    // and the Euler conversion is most of the cost of a spin.
    Vec3 lastTurn_;
    Quat turnRotation_;
    bool hasTurn_ = false;
    int waitingTurns_ = 0; // of turnRotation_, not yet applied to the transform
};

} // namespace Utilities
