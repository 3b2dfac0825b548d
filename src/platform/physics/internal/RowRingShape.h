#pragma once

#include "platform/core/Vec3.h"

#include <cstdint>
#include <memory>
#include <vector>

class btCollisionShape;
class btTriangleIndexVertexArray;

namespace Engine {
class MeshCollider;
}

namespace Engine::internal {

class RingBvhShape;

// A mesh made of rows of vertices whose triangles repeat row by row, kept as a ring of rows: when
// the collider's rows move along (the first ones leave, new ones come at the end) the rows still
// there keep their slot, and only the rows that changed are written and their triangles' boxes
// refitted. The strip between the newest and the oldest slot is kept out of the tree.
class RowRingShape {
public:
    RowRingShape();
    ~RowRingShape();
    RowRingShape(const RowRingShape&) = delete;
    RowRingShape& operator=(const RowRingShape&) = delete;

    // Whether the collider's mesh is such a strip of rows of its row width.
    [[nodiscard]] static bool Fits(const MeshCollider& mesh);
    // Builds the ring from a mesh that fits.
    btCollisionShape* Build(const MeshCollider& mesh, Vec3 scale);
    // The same number of rows again: rows found one or more slots further on stay where they are.
    // When the mesh tells how its rows moved since the vertices this ring holds, only the rows it
    // laid anew are looked at.
    void Update(const MeshCollider& mesh);
    [[nodiscard]] btCollisionShape* shape() const;
    // The collider's triangle a triangle of the shape stands for.
    [[nodiscard]] int MeshTriangle(int shapeTriangle) const;

private:
    [[nodiscard]] size_t Slot(size_t row) const { return (head_ + row) % rows_; }
    [[nodiscard]] size_t FindShift(const Vec3* vertices) const;
    [[nodiscard]] bool SameRow(const Vec3* row, size_t slot) const;
    void Write(const Vec3* vertices, size_t first, size_t end);
    void RefitDirty();

    std::vector<Vec3> ring_;          // rows_ rows of width_ vertices, row r of the mesh in Slot(r)
    std::vector<uint32_t> triangles_; // rows_ strips, strip s between slots s and s + 1
    std::vector<uint8_t> dirty_;      // the strips to refit, by slot
    std::unique_ptr<btTriangleIndexVertexArray> arrays_;
    std::unique_ptr<RingBvhShape> shape_;
    Vec3 scale_;
    size_t width_ = 0;
    size_t rows_ = 0;
    size_t stripTriangles_ = 0;
    size_t head_ = 0;
    uint32_t version_ = 0; // the collider's vertices the ring holds
};

} // namespace Engine::internal
