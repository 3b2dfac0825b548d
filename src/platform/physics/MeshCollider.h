#pragma once

#include "platform/core/FieldCodec.h"
#include "platform/core/Vec3.h"
#include "platform/physics/Collider.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Engine {

// A triangle mesh in the object's local space, three indices a triangle. It never gives a body
// mass: under a Rigidbody it moves with it like a kinematic shape. Code that rebuilds its mesh
// every step (the roads) calls SetMesh with the same triangles and new vertices, which refits the
// shape in place instead of rebuilding it, and keeps the arrays' memory. A mesh laid in rows of
// `rowWidth` vertices whose triangles repeat row by row (a strip) may say so: when its rows then
// move along by whole rows, only the rows that changed are refitted.
class MeshCollider : public Collider {
public:
    MeshCollider() : Collider(ColliderShape::Mesh) {}

    static void Describe(FieldList<MeshCollider>& f) {
        f.Add("isTrigger", &MeshCollider::isTrigger_)
            .Add("vertices", &MeshCollider::vertices_)
            .Add("triangles", &MeshCollider::triangles_);
    }

    void SetMesh(std::span<const Vec3> vertices, std::span<const uint32_t> triangles, uint32_t rowWidth = 0);

    // Rows [first, first + count) of a strip.
    struct RowRun {
        uint32_t first = 0;
        uint32_t count = 0;
    };
    // How a strip's rows came from those of the SetMesh before: each row is the one `shift` rows
    // further on, except the rows of the fresh runs, laid anew. A strip's shape then looks only at
    // the fresh rows instead of comparing them all.
    struct RowMove {
        uint32_t fromVersion = 0; // the vertices it moved from
        uint32_t shift = 0;
        std::vector<RowRun> fresh;
    };
    // SetMesh, telling how the rows moved; the tell holds until the next SetMesh.
    void SetMesh(std::span<const Vec3> vertices, std::span<const uint32_t> triangles, uint32_t rowWidth,
                 uint32_t shift, std::span<const RowRun> fresh);
    // How the current vertices came from the ones before, when the last SetMesh told it.
    [[nodiscard]] const RowMove* rowMove() const { return told_ ? &move_ : nullptr; }
    [[nodiscard]] const std::vector<Vec3>& vertices() const { return vertices_; }
    [[nodiscard]] const std::vector<uint32_t>& triangles() const { return triangles_; }
    [[nodiscard]] uint32_t rowWidth() const { return rowWidth_; }
    // Bumped when the triangles or the row width change, and when the vertices change.
    [[nodiscard]] uint32_t topologyVersion() const { return topologyVersion_; }
    [[nodiscard]] uint32_t vertexVersion() const { return vertexVersion_; }

private:
    void Assign(std::span<const Vec3> vertices, std::span<const uint32_t> triangles, uint32_t rowWidth);

    std::vector<Vec3> vertices_;
    std::vector<uint32_t> triangles_;
    uint32_t rowWidth_ = 0;
    uint32_t topologyVersion_ = 0;
    uint32_t vertexVersion_ = 0;
    RowMove move_;
    bool told_ = false;
};

} // namespace Engine
