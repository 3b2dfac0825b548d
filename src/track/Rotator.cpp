#include "track/Rotator.h"

#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace Utilities {

void Rotator::OnEnable() {
    _canRotate = true;
}

void Rotator::OnDisable() {
    _canRotate = false;
}

void Rotator::Update() {
    if (_canRotate) transform().Rotate(rotationVector * (rotationSpeed * world().time().deltaTime));
}

} // namespace Utilities
