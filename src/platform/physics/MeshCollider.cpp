#include "platform/physics/MeshCollider.h"

#include <algorithm>

namespace Engine {

void MeshCollider::SetMesh(std::span<const Vec3> vertices, std::span<const uint32_t> triangles,
                           uint32_t rowWidth) {
    bool sameVertexCount = vertices.size() == vertices_.size();
    bool sameTriangles = std::equal(triangles.begin(), triangles.end(), triangles_.begin(), triangles_.end());
    vertices_.assign(vertices.begin(), vertices.end());
    if (!sameTriangles) triangles_.assign(triangles.begin(), triangles.end());
    ++vertexVersion_;
    if (!sameTriangles || !sameVertexCount || rowWidth != rowWidth_) ++topologyVersion_;
    rowWidth_ = rowWidth;
    ShapeChanged();
}

} // namespace Engine
