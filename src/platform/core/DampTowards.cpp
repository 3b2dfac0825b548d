/*
 * Moves a value towards a target as a critically damped spring would, one time step per call. Both
 * overloads limit the gap, advance position and velocity together under an approximate decay, and
 * stop dead on the target if the step overshoots. The caller must hand the same `velocity` back
 * each step, since no other state is kept.
 */
#include "platform/core/DampTowards.h"

#include <algorithm>

float DampTowards(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                  float deltaTime) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // Approximates exp(-x) without calling it: x = 1 gives 1 / 2.715, about 0.368.
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float maxChange = maxSpeed * smoothTime;
    float change = std::clamp(current - target, -maxChange, maxChange);
    float movedTarget = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float result = movedTarget + (change + temp) * e;
    // Compared against the target as given, not the clamped one.
    if ((target - current > 0.0f) == (result > target)) {
        result = target;
        velocity = 0.0f;
    }
    return result;
}

Vec3 DampTowards(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec3 change = current - target;
    float maxChange = maxSpeed * smoothTime;
    float sqrLength = change.SqrLength();
    // Cut by length, not per axis, so the direction holds: with a limit of 3, (6, 8, 0) becomes
    // (1.8, 2.4, 0).
    if (sqrLength > maxChange * maxChange) change = change / std::sqrt(sqrLength) * maxChange;
    Vec3 movedTarget = current - change;
    Vec3 temp = (velocity + change * omega) * deltaTime;
    velocity = (velocity - temp * omega) * e;
    Vec3 result = movedTarget + (change + temp) * e;
    if (Vec3::Dot(target - current, result - target) > 0.0f) {
        result = target;
        velocity = Vec3::Zero();
    }
    return result;
}
