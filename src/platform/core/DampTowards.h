#pragma once

#include "platform/core/Vec3.h"

#include <limits>

// Critically damped smoothing towards a target. `velocity` is kept by the caller between calls;
// `smoothTime` and `deltaTime` are seconds, `maxSpeed` bounds the change per second.
float DampTowards(float current, float target, float& velocity, float smoothTime,
                  float maxSpeed = std::numeric_limits<float>::infinity(), float deltaTime = 0.0f);
Vec3 DampTowards(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime,
                 float maxSpeed = std::numeric_limits<float>::infinity(), float deltaTime = 0.0f);
