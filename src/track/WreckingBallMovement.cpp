/*
 * Start looks up the ball and its two poses, then SwingBall launches one endless routine that
 * moves the ball frame by frame. SwingRotationAt computes the same motion from the clock instead,
 * so a caller can ask about another moment without moving anything. The two share the poses and
 * `_swingsFrom`, and must keep the same easing and swing length to agree.
 */
#include "track/WreckingBallMovement.h"

#include "core/EventManager.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "track/ContentValidator.h"
#include "ui/Easings.h"

#include <algorithm>
#include <cmath>

void WreckingBallMovement::Validate(const WreckingBallMovement& ball, ContentReport& report) {
    if (ball.transform().childCount() < 4)
        report.Breach(ball.object(),
                      "a wrecking ball needs the swinging part as child 1 and its start and end "
                      "pose markers as children 2 and 3, but has " +
                          std::to_string(ball.transform().childCount()) + " children");
    // Negated so that NaN is reported as well as zero and negative durations.
    if (!(ball.swingDuration > 0))
        report.Breach(ball.object(), "swingDuration is " + std::to_string(ball.swingDuration) +
                                         "; a swing must last more than 0 seconds");
}

void WreckingBallMovement::Start() {
    Engine::Transform* ball = transform().GetChild(1);
    Engine::Transform* start = transform().GetChild(2);
    Engine::Transform* end = transform().GetChild(3);
    // Leaves before subscribing, so a ball with missing children never swings and keeps
    // `_swingsFrom` at -1.
    if (!ball || !start || !end) return;
    _wreckingBallTransform = ball->object().weak();
    _startRotation = start->localRotation();
    _endRotation = end->localRotation();
    Managers::EventManager::Instance().ONLevelEnd.Subscribe(this, &WreckingBallMovement::ONLevelEnd);
    // Comes last because it reads the ball and the poses stored above.
    SwingBall();
}

void WreckingBallMovement::ONLevelEnd(bool) {
    _swingRoutine.Stop();
    // Makes SwingRotationAt report the frozen rotation instead of computing further swings.
    _swingsFrom = -1;
}

Quat WreckingBallMovement::SwingRotationAt(double time) const {
    const Engine::Object* ball = _wreckingBallTransform.Get();
    if (!ball) return Quat::Identity();
    if (_swingsFrom < 0) return ball->transform().localRotation();
    // Each swing holds its end pose for one frame more than its length.
    double swing = swingDuration + world().time().deltaTime;
    // With 1.5 s swings and 0.02 s frames a swing takes 1.52 s. A time 2.28 s after the start is
    // 1.5 swings: one whole swing, so the ball is on its way back, 0.76 s into it.
    double swings = std::max(0.0, time - _swingsFrom) / swing;
    double whole = std::floor(swings);
    bool back = std::fmod(whole, 2.0) > 0.5;
    // The clamp holds the end pose through the extra frame, where the easing would otherwise run
    // past its duration.
    float into = std::min(static_cast<float>((swings - whole) * swing), swingDuration);
    float eased = Easings::QuadEaseInOut(into, 0, 1, swingDuration);
    return back ? Quat::Nlerp(_endRotation, _startRotation, eased)
                : Quat::Nlerp(_startRotation, _endRotation, eased);
}

void WreckingBallMovement::SwingBall() {
    // Without a positive duration no swing would ever wait a frame.
    if (!(swingDuration > 0)) {
        if (Engine::Object* ball = _wreckingBallTransform.Get())
            ball->transform().SetLocalRotation(_startRotation);
        return;
    }
    _swingsFrom = world().time().time;
    _swingRoutine = Engine::StartSequence(*this, Swing(swingDuration));
}

Engine::Sequence WreckingBallMovement::Swing(float d) {
    // Each swing ends exactly on its pose and the next one starts back from there at once, in the
    // same frame; one routine runs them all, so swinging allocates nothing.
    for (;;) {
        Quat from = _reverse ? _endRotation : _startRotation;
        Quat to = _reverse ? _startRotation : _endRotation;
        float elapsed = 0;
        // With a positive `d` the first test passes, so each swing waits at least one frame and
        // the outer loop cannot spin without yielding.
        while (elapsed <= d) {
            // Looked up again after each wait, since the ball may have been destroyed in between.
            Engine::Object* ball = _wreckingBallTransform.Get();
            if (!ball) co_return;
            ball->transform().SetLocalRotation(
                Quat::Nlerp(from, to, Easings::QuadEaseInOut(elapsed, 0, 1, d)));
            elapsed += world().time().deltaTime;
            co_await Engine::NextFrame();
        }
        Engine::Object* ball = _wreckingBallTransform.Get();
        if (!ball) co_return;
        ball->transform().SetLocalRotation(to);
        _reverse = !_reverse;
    }
}
