#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Quat.h"
#include "platform/sequence/Sequence.h"
#include "platform/sequence/Sequencer.h"

class ContentReport;

// Swings a wrecking ball between two poses for ever, `swingDuration` seconds each way with a
// quadratic ease in and out, from the level's first frame; the level's end freezes it in the
// pose it has then. Child 1 is the swinging part; children 2 and 3 mark the start and end poses
// by their local rotations alone.
class WreckingBallMovement : public Engine::Component {
public:
    float swingDuration = 1.5f; // seconds per swing, one way; a ball with none holds its start pose

    static void Describe(Engine::FieldList<WreckingBallMovement>& f) {
        f.Add("swingDuration", &WreckingBallMovement::swingDuration);
    }
    static void Validate(const WreckingBallMovement& ball, ContentReport& report);

    void Start() override;

    void ONLevelEnd(bool obj);
    void SwingBall();

    // The swinging part's local rotation at game time `time`, as its swings will have it; its
    // rotation now once the swing has stopped or never ran.
    [[nodiscard]] Quat SwingRotationAt(double time) const;
    // The swinging part, or null.
    [[nodiscard]] const Engine::Object* swinging() const { return _wreckingBallTransform.Get(); }

private:
    // Swings from one pose to the other and back, d seconds each way, until stopped.
    Engine::Sequence Swing(float d);

    Engine::Weak<Engine::Object> _wreckingBallTransform;
    Quat _startRotation;
    Quat _endRotation;
    Engine::SequenceHandle _swingRoutine;
    bool _reverse = false;
    double _swingsFrom = -1; // game seconds when the first swing began; -1 while none runs
};
