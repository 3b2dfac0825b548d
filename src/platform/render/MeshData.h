#pragma once

#include "platform/core/Rgba.h"
#include "platform/core/Vec2.h"
#include "platform/core/Vec3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

// A morph target: per-vertex offsets added to the base mesh, scaled by the renderer's weight.
// Empty normal deltas mean the normals do not move.
struct BlendShape {
    std::string name;
    std::vector<Vec3> positionDeltas;
    std::vector<Vec3> normalDeltas;
};

// A triangle mesh in the object's local space, as the renderer uploads it. Every per-vertex
// array is either empty or as long as `positions`; indices are three per triangle (a, b, c),
// counter-clockwise seen from the front. The world is left-handed (x right, y up, z forward), so
// the front faces along Cross(c - a, b - a). Code that rebuilds a mesh every frame (road ribbons)
// keeps one MeshData and refills it, so its arrays keep their capacity; `version` tells the
// renderer to re-upload.
struct MeshData {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<Rgba> colours;
    std::vector<uint32_t> indices;
    std::vector<BlendShape> blendShapes;
    uint32_t version = 0;
    // The same shape with fewer vertices, drawn instead when it covers few pixels; null for none.
    std::shared_ptr<const MeshData> coarse;
    // The same shape for a surface that shows no picture on it, with flat ends fanned over their
    // rim and so no vertices at their centres; null for none.
    std::shared_ptr<const MeshData> untextured;

    [[nodiscard]] size_t VertexCount() const { return positions.size(); }
    [[nodiscard]] size_t TriangleCount() const { return indices.size() / 3; }

    // Empties every array but keeps the memory, and counts as a change.
    void Clear() {
        positions.clear();
        normals.clear();
        uvs.clear();
        colours.clear();
        indices.clear();
        blendShapes.clear();
        ++version;
    }
    void MarkChanged() { ++version; }

    // Smooth normals from the triangles, weighted by face area.
    void RecalculateNormals();
    // False when an array's length or an index does not fit the positions.
    [[nodiscard]] bool IsValid() const;
};

} // namespace Engine
