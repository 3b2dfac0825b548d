#include "platform/physics/internal/TriangleCull.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btConvexShape.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

#include <algorithm>
#include <typeinfo>

namespace Engine::internal {

namespace {

// Kept beyond the contact distance, so rounding in the search could not have brought the triangle
// inside it: a culled triangle is one the search would have dropped.
constexpr btScalar kSlack = btScalar(0.01);

btScalar Clamp01(btScalar t) {
    return std::clamp(t, btScalar(0), btScalar(1));
}

// The squared distance from p to the triangle abc, by the region of the triangle's plane p falls in.
btScalar PointTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
    btVector3 ab = b - a, ac = c - a, ap = p - a;
    btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0) return ap.length2();
    btVector3 bp = p - b;
    btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) return bp.length2();
    btScalar vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return (ap - ab * (d1 / (d1 - d3))).length2();
    btVector3 cp = p - c;
    btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) return cp.length2();
    btScalar vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return (ap - ac * (d2 / (d2 - d6))).length2();
    btScalar va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
        return (bp - (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)))).length2();
    btScalar denominator = 1 / (va + vb + vc);
    btVector3 closest = a + ab * (vb * denominator) + ac * (vc * denominator);
    return (p - closest).length2();
}

// The squared distance between the segments pq and ab.
btScalar SegmentSegment(const btVector3& p, const btVector3& q, const btVector3& a, const btVector3& b) {
    btVector3 d1 = q - p, d2 = b - a, r = p - a;
    btScalar e = d1.length2(), f = d2.length2(), g = d2.dot(r);
    btScalar s = 0, t = 0;
    if (e <= SIMD_EPSILON && f <= SIMD_EPSILON) return r.length2();
    if (e <= SIMD_EPSILON) {
        t = Clamp01(g / f);
    } else {
        btScalar c = d1.dot(r);
        if (f <= SIMD_EPSILON) {
            s = Clamp01(-c / e);
        } else {
            btScalar h = d1.dot(d2), denominator = e * f - h * h;
            s = denominator > 0 ? Clamp01((h * g - c * f) / denominator) : 0;
            t = (h * s + g) / f;
            if (t < 0) {
                t = 0;
                s = Clamp01(-c / e);
            } else if (t > 1) {
                t = 1;
                s = Clamp01((h - c) / e);
            }
        }
    }
    return ((p + d1 * s) - (a + d2 * t)).length2();
}

// Whether the segment pq lies further than `reach` from the triangle. Beyond reach of the plane
// it does; else it is nearest at an end of the segment, along an edge, or crosses the face, and
// the cheaper tests come first: a skater stands on the face.
bool SegmentClear(const btVector3& p, const btVector3& q, const btVector3* triangle, const btVector3& normal,
                  btScalar reach) {
    const btVector3 &a = triangle[0], &b = triangle[1], &c = triangle[2];
    btScalar sideP = normal.dot(p - a), sideQ = normal.dot(q - a);
    if ((sideP > reach && sideQ > reach) || (sideP < -reach && sideQ < -reach)) return true;
    btScalar reach2 = reach * reach;
    if (PointTriangle(p, a, b, c) <= reach2 || PointTriangle(q, a, b, c) <= reach2) return false;
    if ((sideP <= 0) != (sideQ <= 0)) {
        btVector3 x = p + (q - p) * (sideP / (sideP - sideQ));
        if (normal.dot((b - a).cross(x - a)) >= 0 && normal.dot((c - b).cross(x - b)) >= 0 &&
            normal.dot((a - c).cross(x - c)) >= 0)
            return false;
    }
    return SegmentSegment(p, q, a, b) > reach2 && SegmentSegment(p, q, b, c) > reach2 &&
           SegmentSegment(p, q, c, a) > reach2;
}

} // namespace

TriangleCull::TriangleCull(btTriangleCallback* next, const btCollisionShape& mesh) : next_(next) {
    // A convex's contact against a mesh walks with a callback whose manifold holds the convex
    // first and the mesh second. A compound's child is not its object's shape: it passes through.
    if (!next || typeid(*next) != typeid(btConvexTriangleCallback)) return;
    const btPersistentManifold* manifold = static_cast<const btConvexTriangleCallback*>(next)->m_manifoldPtr;
    if (!manifold) return;
    const btCollisionObject* convexObject = manifold->getBody0();
    const btCollisionObject* meshObject = manifold->getBody1();
    if (!convexObject || !meshObject || meshObject->getCollisionShape() != &mesh) return;
    const btCollisionShape* shape = convexObject->getCollisionShape();
    if (!shape || !shape->isConvex()) return;
    convex_ = static_cast<const btConvexShape*>(shape);
    convexInMesh_ = meshObject->getWorldTransform().inverse() * convexObject->getWorldTransform();
    // The triangles are as thick as the mesh's margin.
    reach_ = manifold->getContactBreakingThreshold() + mesh.getMargin() + kSlack;
}

void TriangleCull::processTriangle(btVector3* triangle, int partId, int triangleIndex) {
    if (Clear(triangle, *convex_, convexInMesh_, reach_)) return;
    next_->processTriangle(triangle, partId, triangleIndex);
}

bool TriangleCull::Clear(const btVector3* triangle, const btConvexShape& convex,
                         const btTransform& convexInMesh, btScalar reach) {
    btVector3 normal = (triangle[1] - triangle[0]).cross(triangle[2] - triangle[0]);
    btScalar length = normal.length();
    if (!(length > SIMD_EPSILON)) return false;
    normal /= length;
    if (convex.getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
        // A capsule is the points within its radius of its core segment: the distance is exact.
        const auto& capsule = static_cast<const btCapsuleShape&>(convex);
        btVector3 half(0, 0, 0);
        half[capsule.getUpAxis()] = capsule.getHalfHeight();
        return SegmentClear(convexInMesh(half), convexInMesh(-half), triangle, normal,
                            capsule.getRadius() + reach);
    }
    // Any other convex: its extent along the normal, its margin included, from its farthest points
    // both ways.
    btScalar plane = normal.dot(triangle[0]);
    btVector3 along = normal * convexInMesh.getBasis();
    btScalar high = normal.dot(convexInMesh(convex.localGetSupportingVertex(along)));
    btScalar low = normal.dot(convexInMesh(convex.localGetSupportingVertex(-along)));
    return low - plane > reach || plane - high > reach;
}

} // namespace Engine::internal
