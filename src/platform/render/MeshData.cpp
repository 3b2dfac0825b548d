/*
 * Derives a mesh's normals from its triangles and checks that its arrays agree. The two work
 * independently: normals can be rebuilt on an unchecked mesh, because triangles that point outside
 * the positions are skipped.
 */
#include "platform/render/MeshData.h"

namespace Engine {

void MeshData::RecalculateNormals() {
    normals.assign(positions.size(), Vec3::Zero());
    // Leftover indices that do not complete a triangle are ignored: with 7 indices the loop runs
    // at 0 and 3 only.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        // The unnormalised cross product is twice the face area, which is the weight we want.
        Vec3 n = Vec3::Cross(positions[c] - positions[a], positions[b] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vec3& n : normals)
        n = n.Normalized();
    ++version;
}

bool MeshData::IsValid() const {
    size_t n = positions.size();
    auto fits = [n](size_t size) { return size == 0 || size == n; };
    if (!fits(normals.size()) || !fits(uvs.size()) || !fits(colours.size())) return false;
    if (indices.size() % 3 != 0) return false;
    for (uint32_t i : indices)
        if (i >= n) return false;
    // Position deltas must cover the whole mesh, whereas normal deltas may be absent.
    for (const BlendShape& s : blendShapes)
        if (s.positionDeltas.size() != n || !fits(s.normalDeltas.size())) return false;
    return true;
}

} // namespace Engine
