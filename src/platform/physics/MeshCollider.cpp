/*
 * Stores a copy of the mesh and counts its changes, so that a shape built from it can compare
 * versions to tell moved vertices from a new topology. Both SetMesh calls go through Assign and
 * then announce the change; the longer one also records how the rows moved.
 */
#include "platform/physics/MeshCollider.h"

#include <algorithm>

namespace Engine {

void MeshCollider::Assign(std::span<const Vec3> vertices, std::span<const uint32_t> triangles,
                          uint32_t rowWidth) {
    // Both comparisons need the old arrays, so they come before the copy.
    bool sameVertexCount = vertices.size() == vertices_.size();
    bool sameTriangles = std::equal(triangles.begin(), triangles.end(), triangles_.begin(), triangles_.end());
    vertices_.assign(vertices.begin(), vertices.end());
    if (!sameTriangles) triangles_.assign(triangles.begin(), triangles.end());
    ++vertexVersion_;
    if (!sameTriangles || !sameVertexCount || rowWidth != rowWidth_) ++topologyVersion_;
    rowWidth_ = rowWidth;
}

void MeshCollider::SetMesh(std::span<const Vec3> vertices, std::span<const uint32_t> triangles,
                           uint32_t rowWidth) {
    Assign(vertices, triangles, rowWidth);
    told_ = false;
    ShapeChanged();
}

void MeshCollider::SetMesh(std::span<const Vec3> vertices, std::span<const uint32_t> triangles,
                           uint32_t rowWidth, uint32_t shift, std::span<const RowRun> fresh) {
    // As many runs as a strip can hold, so a later step's runs never grow the list.
    size_t most = std::max(rowWidth == 0 ? 0 : vertices.size() / rowWidth / 2 + 1, fresh.size());
    if (move_.fresh.capacity() < most) move_.fresh.reserve(most);
    move_.fresh.assign(fresh.begin(), fresh.end());
    // Taken before Assign bumps the version, so it names the vertices the rows came from: 7 here,
    // 8 afterwards.
    move_.fromVersion = vertexVersion_;
    move_.shift = shift;
    Assign(vertices, triangles, rowWidth);
    told_ = true;
    ShapeChanged();
}

} // namespace Engine
