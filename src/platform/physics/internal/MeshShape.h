#pragma once

#include "platform/core/Vec3.h"

#include <cstdint>
#include <memory>

class btCollisionShape;
class btTriangleIndexVertexArray;

namespace Engine {
class MeshCollider;
}

namespace Engine::internal {

class RefittableMeshShape;
class RowRingShape;

// A mesh collider's Bullet shape, reading the collider's own arrays. New vertices for the same
// triangles refit the shape's tree in place (about a tenth of a rebuild), or only the rows that
// changed for a strip of rows; anything else rebuilds it.
class MeshShape {
public:
    MeshShape();
    ~MeshShape();
    MeshShape(const MeshShape&) = delete;
    MeshShape& operator=(const MeshShape&) = delete;

    // The shape for the collider's current mesh, or null while it has no valid triangle.
    btCollisionShape* Update(const MeshCollider& mesh, Vec3 scale);
    [[nodiscard]] bool CanRefit(const MeshCollider& mesh, Vec3 scale) const;
    [[nodiscard]] btCollisionShape* shape() const;
    // The collider's triangle a triangle of the shape stands for.
    [[nodiscard]] int MeshTriangle(int shapeTriangle) const;

private:
    std::unique_ptr<btTriangleIndexVertexArray> arrays_;
    std::unique_ptr<RefittableMeshShape> shape_;
    std::unique_ptr<RowRingShape> ring_;
    uint32_t topology_ = 0;
    Vec3 scale_;
};

} // namespace Engine::internal
