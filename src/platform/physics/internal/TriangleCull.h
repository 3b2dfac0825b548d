#pragma once

#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <LinearMath/btTransform.h>

class btCollisionShape;
class btConvexShape;

namespace Engine::internal {

// Stands between a mesh's tree walk and a convex's contact search against it. The tree hands on
// every triangle whose box meets the convex's box, and Bullet runs a full closest-point search on
// each, although most lie further from the convex than any contact it keeps (a skater's capsule
// over a slope's next rows, a shard's box beside the road): a triangle whose plane the convex is
// clear of by more than that goes no further. Other walks pass through untouched.
class TriangleCull : public btTriangleCallback {
public:
    TriangleCull(btTriangleCallback* next, const btCollisionShape& mesh);

    // The callback to hand the tree walk: this one, or `next` itself when it cannot cull.
    [[nodiscard]] btTriangleCallback* callback() { return convex_ ? this : next_; }

    void processTriangle(btVector3* triangle, int partId, int triangleIndex) override;

    // Whether the triangle, in the mesh's space, lies beyond `reach` of the convex placed at
    // `convexInMesh`, by its plane alone.
    [[nodiscard]] static bool Clear(const btVector3* triangle, const btConvexShape& convex,
                                    const btTransform& convexInMesh, btScalar reach);

private:
    btTriangleCallback* next_;
    const btConvexShape* convex_ = nullptr;
    btTransform convexInMesh_;
    btScalar reach_ = 0;
};

} // namespace Engine::internal
