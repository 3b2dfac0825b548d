/*
 * Moves an object along a spline: each update advances a stored distance by speed and frame time,
 * wraps or clamps it to the path's length, then samples the path there to place and turn the
 * object.
 */
#include "platform/spline/PathFollower.h"

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/spline/SplinePath.h"

#include <algorithm>
#include <cmath>

namespace Engine {

SplinePath* PathFollower::ResolvePath() {
    if (!path)
        if (SplinePath* found = object().GetComponentInParent<SplinePath>()) path = WeakRef(found);
    return path.Get();
}

void PathFollower::Start() {
    if (follow) Place();
}

void PathFollower::Update() {
    if (!follow) return;
    SplinePath* p = ResolvePath();
    if (!p) return;
    distance += speed * world().time().deltaTime;
    float length = p->Length();
    if (loop && length > 0) {
        distance = std::fmod(distance, length);
        // fmod keeps the sign, so on a length of 10 a distance of -3 becomes 7 here.
        if (distance < 0) distance += length;
    } else {
        distance = std::clamp(distance, 0.0f, length);
    }
    Place();
}

void PathFollower::Place() {
    SplinePath* p = ResolvePath();
    if (!p) return;
    SplineSample s = p->SampleAtDistance(distance);
    transform().SetPosition(s.position);
    if (applyRotation) transform().SetRotation(Quat::LookRotation(s.tangent, p->up()));
}

} // namespace Engine
