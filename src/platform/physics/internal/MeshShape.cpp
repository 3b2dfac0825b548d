/*
 * Turns a MeshCollider into a Bullet shape and keeps it up to date. Update takes one of three
 * paths: refresh the row ring, refit the triangle tree in place, or build anew when there is no
 * shape yet or the topology version or the scale has changed. The tree path reads the collider's
 * own arrays through raw pointers, so they must stay in place between an Update and the use of the
 * shape. At most one of ring_ and shape_ is set, and both are null for an invalid mesh.
 */
#include "platform/physics/internal/MeshShape.h"

#include "platform/physics/MeshCollider.h"
#include "platform/physics/internal/BulletMath.h"
#include "platform/physics/internal/RowRingShape.h"
#include "platform/physics/internal/TriangleCull.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btOptimizedBvh.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>
#include <cmath>

namespace Engine::internal {

static_assert(sizeof(Vec3) == 3 * sizeof(float), "Bullet reads vertices as packed floats");

// Bullet's own refitTree walks the whole mesh six times to find its new bounds, and its node
// update reads each triangle through the generic mesh interface; for a road rebuilt every step this
// tree refits its quantized nodes straight from the collider's packed arrays, bounds given.
class RoadBvh : public btOptimizedBvh {
public:
    void Refit(const MeshCollider& mesh, Vec3 scale, const btVector3& lo, const btVector3& hi) {
        // Must come first, since quantize below uses the range set here.
        setQuantizationValues(lo, hi); // with Bullet's own margin, as its refit does
        const Vec3* vertices = mesh.vertices().data();
        const uint32_t* triangles = mesh.triangles().data();
        auto at = [&](uint32_t index) {
            Vec3 v = vertices[index];
            return btVector3(v.x * scale.x, v.y * scale.y, v.z * scale.z);
        };
        // Children follow their parent in the array, so a backwards pass sees them first.
        for (int i = m_curNodeIndex - 1; i >= 0; --i) {
            btQuantizedBvhNode& node = m_quantizedContiguousNodes[i];
            if (node.isLeafNode()) {
                const uint32_t* t = triangles + 3 * node.getTriangleIndex();
                btVector3 a = at(t[0]), b = at(t[1]), c = at(t[2]);
                btVector3 min = a, max = a;
                min.setMin(b);
                min.setMin(c);
                max.setMax(b);
                max.setMax(c);
                // The last argument picks the rounding: 0 rounds down for the lower corner and 1
                // rounds up for the upper, so the quantized box still covers the triangle.
                quantize(node.m_quantizedAabbMin, min, 0);
                quantize(node.m_quantizedAabbMax, max, 1);
                continue;
            }
            // The left child is the next node; the right one follows the left's whole subtree,
            // whose node count is the escape index. With i = 0 and a left subtree of 3 nodes, the
            // right child is node 4; after a left leaf it is node 2.
            const btQuantizedBvhNode& left = m_quantizedContiguousNodes[i + 1];
            const btQuantizedBvhNode& right =
                m_quantizedContiguousNodes[left.isLeafNode() ? i + 2 : i + 1 + left.getEscapeIndex()];
            for (int k = 0; k < 3; ++k) {
                node.m_quantizedAabbMin[k] =
                    std::min(left.m_quantizedAabbMin[k], right.m_quantizedAabbMin[k]);
                node.m_quantizedAabbMax[k] =
                    std::max(left.m_quantizedAabbMax[k], right.m_quantizedAabbMax[k]);
            }
        }
        // The subtree headers hold copies of their root nodes' bounds and would keep the old ones
        // without this.
        for (int i = 0; i < m_SubtreeHeaders.size(); ++i)
            m_SubtreeHeaders[i].setAabbFromQuantizeNode(
                m_quantizedContiguousNodes[m_SubtreeHeaders[i].m_rootNodeIndex]);
    }
};

class RefittableMeshShape : public btBvhTriangleMeshShape {
public:
    // The mesh interface carries the bounds, so neither the shape nor the tree walks the mesh for them.
    RefittableMeshShape(btStridingMeshInterface* mesh, const btVector3& lo, const btVector3& hi)
        : btBvhTriangleMeshShape(mesh, true, false) {
        bvh_.build(mesh, true, lo, hi);
        setOptimizedBvh(&bvh_, mesh->getScaling());
    }

    void processAllTriangles(btTriangleCallback* callback, const btVector3& lo,
                             const btVector3& hi) const override {
        TriangleCull cull(callback, *this);
        btBvhTriangleMeshShape::processAllTriangles(cull.callback(), lo, hi);
    }

    void Refit(const MeshCollider& mesh, Vec3 scale, const btVector3& lo, const btVector3& hi) {
        bvh_.Refit(mesh, scale, lo, hi);
        m_localAabbMin = lo;
        m_localAabbMax = hi;
    }

private:
    RoadBvh bvh_;
};

namespace {

// Points Bullet at the collider's memory without copying it. Indices beyond the last whole
// triangle are left out: 7 indices make 2 triangles.
btIndexedMesh Describe(const MeshCollider& mesh) {
    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(mesh.triangles().size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh.triangles().data());
    part.m_triangleIndexStride = 3 * sizeof(uint32_t);
    part.m_numVertices = static_cast<int>(mesh.vertices().size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh.vertices().data());
    part.m_vertexStride = sizeof(Vec3);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    return part;
}

// Checked only before a build: a refit has the same indices and vertex count, as a change of
// either bumps the topology version.
bool Valid(const MeshCollider& mesh) {
    const auto& triangles = mesh.triangles();
    if (mesh.vertices().empty() || triangles.size() < 3) return false;
    size_t count = mesh.vertices().size();
    for (uint32_t index : triangles)
        if (index >= count) return false;
    return true;
}

// Minimum and maximum are taken after scaling, so a negative scale still gives lo no greater than
// hi. An empty mesh would leave them inverted, but Valid turns it away first.
void ScaledBounds(const MeshCollider& mesh, Vec3 scale, btVector3& lo, btVector3& hi) {
    float min[3] = {BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT};
    float max[3] = {-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT};
    for (Vec3 v : mesh.vertices()) {
        float p[3] = {v.x * scale.x, v.y * scale.y, v.z * scale.z};
        for (int k = 0; k < 3; ++k) {
            min[k] = std::min(min[k], p[k]);
            max[k] = std::max(max[k], p[k]);
        }
    }
    lo.setValue(min[0], min[1], min[2]);
    hi.setValue(max[0], max[1], max[2]);
}

} // namespace

MeshShape::MeshShape() = default;
MeshShape::~MeshShape() = default;

btCollisionShape* MeshShape::shape() const {
    return ring_ ? ring_->shape() : shape_.get();
}

// In the tree, Bullet's triangle number is already the mesh's; the ring has to translate its own.
int MeshShape::MeshTriangle(int shapeTriangle) const {
    return ring_ ? ring_->MeshTriangle(shapeTriangle) : shapeTriangle;
}

bool MeshShape::CanRefit(const MeshCollider& mesh, Vec3 scale) const {
    // With no shape, be it the first call or after an invalid mesh, this is false and Update tries
    // a build again.
    return shape() && mesh.topologyVersion() == topology_ && scale == scale_;
}

// Returns the shape to use from now on, or null for an invalid mesh. A tree refit keeps the same
// object; a build destroys the old one first, so a pointer from an earlier call must not be used
// after it.
btCollisionShape* MeshShape::Update(const MeshCollider& mesh, Vec3 scale) {
    if (ring_ && CanRefit(mesh, scale)) {
        ring_->Update(mesh);
        return ring_->shape();
    }
    if (CanRefit(mesh, scale)) {
        // The collider's arrays may have moved in memory even though their sizes did not.
        btIndexedMesh& part = arrays_->getIndexedMeshArray()[0];
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh.vertices().data());
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh.triangles().data());
        btVector3 lo, hi;
        ScaledBounds(mesh, scale, lo, hi);
        shape_->Refit(mesh, scale, lo, hi);
        return shape_.get();
    }
    // The shape points into arrays_, so it goes first.
    shape_.reset();
    arrays_.reset();
    ring_.reset();
    topology_ = mesh.topologyVersion();
    scale_ = scale;
    if (!Valid(mesh)) return nullptr;
    if (RowRingShape::Fits(mesh)) {
        ring_ = std::make_unique<RowRingShape>();
        return ring_->Build(mesh, scale);
    }
    arrays_ = std::make_unique<btTriangleIndexVertexArray>();
    arrays_->addIndexedMesh(Describe(mesh), PHY_INTEGER);
    arrays_->setScaling(ToBullet(scale));
    btVector3 lo, hi;
    ScaledBounds(mesh, scale, lo, hi);
    // The shape's constructor takes its bounds from the mesh interface, so they are set before it
    // is made.
    arrays_->setPremadeAabb(lo, hi);
    shape_ = std::make_unique<RefittableMeshShape>(arrays_.get(), lo, hi);
    return shape_.get();
}

} // namespace Engine::internal
