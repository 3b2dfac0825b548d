/*
 * Takes line points to world space, counting an index outside the line as the zero point.
 */
#include "platform/render/LineRenderer.h"

#include "platform/core/Transform.h"

namespace Engine {

Vec3 LineRenderer::WorldPosition(int index) const {
    Vec3 p = GetPosition(index);
    return useWorldSpace ? p : transform().TransformPoint(p);
}

} // namespace Engine
