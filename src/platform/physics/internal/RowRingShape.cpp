#include "platform/physics/internal/RowRingShape.h"

#include "platform/physics/MeshCollider.h"
#include "platform/physics/internal/TriangleCull.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btOptimizedBvh.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace Engine::internal {

namespace {

// As Bullet's quantized tree does for flat triangles, so a ray along a face still meets its box.
constexpr float kLeafPad = 0.001f;

} // namespace

// A tree of float boxes: unlike the quantized one, a box does not depend on the bounds of the
// whole mesh, so a road that moves on changes only the boxes above the triangles that changed.
class RingBvh : public btOptimizedBvh {
public:
    void Build(btStridingMeshInterface* mesh, const btVector3& lo, const btVector3& hi, size_t triangles) {
        build(mesh, false, lo, hi);
        leafOf_.assign(triangles, -1);
        parent_.assign(static_cast<size_t>(m_curNodeIndex), -1);
        changed_.clear();
        changed_.reserve(triangles);
        above_.assign(static_cast<size_t>(m_curNodeIndex), 0);
        ways_.clear();
        ways_.reserve(static_cast<size_t>(m_curNodeIndex));
        for (int i = 0; i < m_curNodeIndex; ++i) {
            const btOptimizedBvhNode& node = m_contiguousNodes[i];
            if (node.m_escapeIndex == -1) {
                leafOf_[static_cast<size_t>(node.m_triangleIndex)] = i;
                continue;
            }
            parent_[static_cast<size_t>(i + 1)] = i;
            parent_[static_cast<size_t>(RightOf(i))] = i;
        }
    }

    // An empty box (lowest above highest) meets no query and drops out of its parents' boxes.
    void SetLeaf(size_t triangle, const btVector3& min, const btVector3& max) {
        int i = leafOf_[triangle];
        m_contiguousNodes[i].m_aabbMinOrg = min;
        m_contiguousNodes[i].m_aabbMaxOrg = max;
        changed_.push_back(i);
    }

    // The boxes on the way from each changed leaf to the root, from their children: each box
    // once, and a parent after its children, which the tree's layout puts at higher indices. A
    // road moves on by a few leaves a step out of a thousand nodes, which a pass over the whole
    // tree cost, and the leaves of one step share most of their way up.
    void Refit() {
        for (int leaf : changed_)
            for (int i = parent_[static_cast<size_t>(leaf)]; i >= 0 && !above_[static_cast<size_t>(i)];
                 i = parent_[static_cast<size_t>(i)]) {
                above_[static_cast<size_t>(i)] = 1;
                ways_.push_back(i);
            }
        std::sort(ways_.begin(), ways_.end(), std::greater<>());
        for (int i : ways_) {
            const btOptimizedBvhNode& left = m_contiguousNodes[i + 1];
            const btOptimizedBvhNode& right = m_contiguousNodes[RightOf(i)];
            btOptimizedBvhNode& node = m_contiguousNodes[i];
            node.m_aabbMinOrg = left.m_aabbMinOrg;
            node.m_aabbMinOrg.setMin(right.m_aabbMinOrg);
            node.m_aabbMaxOrg = left.m_aabbMaxOrg;
            node.m_aabbMaxOrg.setMax(right.m_aabbMaxOrg);
            above_[static_cast<size_t>(i)] = 0;
        }
        ways_.clear();
        changed_.clear();
    }

    [[nodiscard]] const btOptimizedBvhNode& root() const { return m_contiguousNodes[0]; }

private:
    [[nodiscard]] int RightOf(int i) const {
        const btOptimizedBvhNode& left = m_contiguousNodes[i + 1];
        return left.m_escapeIndex == -1 ? i + 2 : i + 1 + left.m_escapeIndex;
    }

    std::vector<int> leafOf_; // node of each triangle
    std::vector<int> parent_;
    std::vector<int> changed_;   // leaves set since the last refit
    std::vector<uint8_t> above_; // nodes already on the way up from a changed leaf
    std::vector<int> ways_;      // those nodes
};

class RingBvhShape : public btBvhTriangleMeshShape {
public:
    RingBvhShape(btStridingMeshInterface* mesh, const btVector3& lo, const btVector3& hi, size_t triangles)
        : btBvhTriangleMeshShape(mesh, false, false) {
        bvh_.Build(mesh, lo, hi, triangles);
        setOptimizedBvh(&bvh_, mesh->getScaling());
    }

    RingBvh& bvh() { return bvh_; }

    void processAllTriangles(btTriangleCallback* callback, const btVector3& lo,
                             const btVector3& hi) const override {
        TriangleCull cull(callback, *this);
        btBvhTriangleMeshShape::processAllTriangles(cull.callback(), lo, hi);
    }

    void TakeBoundsFromTree() {
        m_localAabbMin = bvh_.root().m_aabbMinOrg;
        m_localAabbMax = bvh_.root().m_aabbMaxOrg;
    }

private:
    RingBvh bvh_;
};

RowRingShape::RowRingShape() = default;
RowRingShape::~RowRingShape() = default;

btCollisionShape* RowRingShape::shape() const {
    return shape_.get();
}

int RowRingShape::MeshTriangle(int shapeTriangle) const {
    auto t = static_cast<size_t>(shapeTriangle);
    size_t strip = (t / stripTriangles_ + rows_ - head_) % rows_;
    return static_cast<int>(strip * stripTriangles_ + t % stripTriangles_);
}

bool RowRingShape::Fits(const MeshCollider& mesh) {
    size_t width = mesh.rowWidth();
    const auto& vertices = mesh.vertices();
    const auto& triangles = mesh.triangles();
    if (width == 0 || vertices.size() % width != 0) return false;
    size_t rows = vertices.size() / width;
    if (rows < 3 || triangles.empty() || triangles.size() % (3 * (rows - 1)) != 0) return false;
    size_t strip = triangles.size() / (rows - 1); // indices a strip
    for (size_t i = 0; i < strip; ++i)
        if (triangles[i] >= 2 * width) return false;
    for (size_t i = strip; i < triangles.size(); ++i)
        if (triangles[i] != triangles[i - strip] + width) return false;
    return true;
}

btCollisionShape* RowRingShape::Build(const MeshCollider& mesh, Vec3 scale) {
    width_ = mesh.rowWidth();
    rows_ = mesh.vertices().size() / width_;
    size_t strip = mesh.triangles().size() / (rows_ - 1);
    stripTriangles_ = strip / 3;
    head_ = 0;
    ring_ = mesh.vertices();
    triangles_.resize(rows_ * strip);
    for (size_t s = 0; s < rows_; ++s)
        for (size_t i = 0; i < strip; ++i) {
            uint32_t index = mesh.triangles()[i];
            size_t row = (s + index / width_) % rows_;
            triangles_[s * strip + i] = static_cast<uint32_t>(row * width_ + index % width_);
        }
    dirty_.assign(rows_, 1);
    version_ = mesh.vertexVersion();

    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(rows_ * stripTriangles_);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(triangles_.data());
    part.m_triangleIndexStride = 3 * sizeof(uint32_t);
    part.m_numVertices = static_cast<int>(ring_.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(ring_.data());
    part.m_vertexStride = sizeof(Vec3);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    shape_.reset();
    arrays_ = std::make_unique<btTriangleIndexVertexArray>();
    arrays_->addIndexedMesh(part, PHY_INTEGER);
    scale_ = scale;
    btVector3 scaling(scale.x, scale.y, scale.z);
    arrays_->setScaling(scaling);
    // The tree's first layout only groups the triangles; every box is set below.
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (Vec3 v : ring_) {
        btVector3 p = btVector3(v.x, v.y, v.z) * scaling;
        lo.setMin(p);
        hi.setMax(p);
    }
    arrays_->setPremadeAabb(lo, hi);
    shape_ = std::make_unique<RingBvhShape>(arrays_.get(), lo, hi, triangles_.size() / 3);
    RefitDirty();
    return shape_.get();
}

bool RowRingShape::SameRow(const Vec3* row, size_t slot) const {
    const Vec3* kept = ring_.data() + slot * width_;
    // A road's rows are two vertices: a comparison of a known size is made in line, without a
    // call for each row.
    if (width_ == 2) return std::memcmp(row, kept, 2 * sizeof(Vec3)) == 0;
    return std::memcmp(row, kept, width_ * sizeof(Vec3)) == 0;
}

// How many rows the mesh moved on: the middle row found that many slots further on, or none. A
// middle row laid anew asks the rows at a quarter and three quarters.
size_t RowRingShape::FindShift(const Vec3* vertices) const {
    for (size_t probe : {rows_ / 2, rows_ / 4, rows_ - 1 - rows_ / 4})
        for (size_t k = 0; probe + k < rows_; ++k)
            if (SameRow(vertices + probe * width_, Slot(probe + k))) return k;
    return 0;
}

void RowRingShape::Write(const Vec3* vertices, size_t first, size_t end) {
    for (size_t r = first; r < end; ++r) {
        size_t slot = Slot(r);
        const Vec3* row = vertices + r * width_;
        if (SameRow(row, slot)) continue;
        std::memcpy(ring_.data() + slot * width_, row, width_ * sizeof(Vec3));
        dirty_[slot] = 1;
        dirty_[(slot + rows_ - 1) % rows_] = 1;
    }
}

void RowRingShape::Update(const MeshCollider& mesh) {
    const Vec3* vertices = mesh.vertices().data();
    size_t oldGap = Slot(rows_ - 1);
    const MeshCollider::RowMove* move = mesh.rowMove();
    if (move && move->fromVersion == version_ && move->shift < rows_) {
        head_ = (head_ + move->shift) % rows_;
        for (const MeshCollider::RowRun& run : move->fresh)
            Write(vertices, std::min<size_t>(run.first, rows_),
                  std::min<size_t>(size_t{run.first} + run.count, rows_));
    } else {
        head_ = (head_ + FindShift(vertices)) % rows_;
        Write(vertices, 0, rows_);
    }
    version_ = mesh.vertexVersion();
    size_t gap = Slot(rows_ - 1);
    if (gap != oldGap) dirty_[oldGap] = dirty_[gap] = 1;
    RefitDirty();
}

void RowRingShape::RefitDirty() {
    RingBvh& bvh = shape_->bvh();
    size_t gap = Slot(rows_ - 1);
    btVector3 pad(kLeafPad, kLeafPad, kLeafPad), scale(scale_.x, scale_.y, scale_.z);
    for (size_t s = 0; s < rows_; ++s) {
        if (!dirty_[s]) continue;
        dirty_[s] = 0;
        for (size_t t = s * stripTriangles_; t < (s + 1) * stripTriangles_; ++t) {
            if (s == gap) {
                bvh.SetLeaf(t, btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT),
                            btVector3(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT));
                continue;
            }
            const uint32_t* corner = triangles_.data() + 3 * t;
            btVector3 min(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), max = -min;
            for (int c = 0; c < 3; ++c) {
                Vec3 v = ring_[corner[c]];
                btVector3 p = btVector3(v.x, v.y, v.z) * scale;
                min.setMin(p);
                max.setMax(p);
            }
            bvh.SetLeaf(t, min - pad, max + pad);
        }
    }
    bvh.Refit();
    shape_->TakeBoundsFromTree();
}

} // namespace Engine::internal
