#include "platform/spline/RoadRibbon.h"

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/MeshFilter.h"
#include "platform/spline/Affine.h"
#include "platform/spline/SplinePath.h"

#include <algorithm>
#include <cstring>

namespace Engine {

namespace {

// The world is left-handed and triangles are counter-clockwise seen from the front: triangle
// (a, b, c) faces along (c - a) x (b - a).

// Two vertices a row (a, then b); each slice's pair of triangles faces along
// (b[r] - a[r]) x (a[r+1] - a[r]), or the other way when `flip`.
void AddStrip(std::vector<uint32_t>& indices, uint32_t base, size_t rows, bool flip) {
    for (uint32_t r = 0; r + 1 < rows; ++r) {
        uint32_t a0 = base + 2 * r, b0 = a0 + 1, a1 = a0 + 2, b1 = a0 + 3;
        if (flip)
            indices.insert(indices.end(), {a0, a1, b0, b0, a1, b1});
        else
            indices.insert(indices.end(), {a0, b0, a1, b0, b1, a1});
    }
}

// Four corners: top left, top right, bottom left, bottom right.
void AddCap(std::vector<uint32_t>& indices, uint32_t base, bool front) {
    uint32_t tl = base, tr = base + 1, bl = base + 2, br = base + 3;
    if (front)
        indices.insert(indices.end(), {tl, tr, bl, tr, br, bl});
    else
        indices.insert(indices.end(), {tl, bl, tr, tr, bl, br});
}

} // namespace

SplinePath* RoadRibbon::ResolvePath() {
    if (!path)
        if (SplinePath* found = object().GetComponentInParent<SplinePath>()) path = WeakRef(found);
    return path.Get();
}

void RoadRibbon::OnEnable() {
    if (colliderLayer >= 0 && colliderLayer < 32) object().layer = colliderLayer;
    if (collider && !collider_) {
        MeshCollider* c = object().GetComponent<MeshCollider>();
        collider_ = WeakRef(c ? c : &object().AddComponent<MeshCollider>());
    }
    SplinePath* p = ResolvePath();
    if (!p) return;
    p->AddRebuildListener(*this,
                          [](Component& self, SplinePath&) { static_cast<RoadRibbon&>(self).Refresh(); });
    listeningTo_ = path;
    // A path that has not woken yet builds now, and its rebuild refreshes us.
    if (p->rebuildCount() == 0)
        p->Rebuild();
    else
        Refresh();
}

void RoadRibbon::OnDisable() {
    (void)mesh(); // laid from the path's rebuild it followed, not from one it will not hear of
    if (SplinePath* p = listeningTo_.Get()) p->RemoveRebuildListener(*this);
    listeningTo_.Reset();
}

void RoadRibbon::BuildIndices(size_t rows, bool slab) {
    mesh_->indices.clear();
    AddStrip(mesh_->indices, 0, rows, false);
    surfaceIndices_ = mesh_->indices.size();
    if (slab) {
        auto n = static_cast<uint32_t>(rows);
        AddStrip(mesh_->indices, 2 * n, rows, true);  // underside
        AddStrip(mesh_->indices, 4 * n, rows, true);  // left side
        AddStrip(mesh_->indices, 6 * n, rows, false); // right side
        AddCap(mesh_->indices, 8 * n, false);
        AddCap(mesh_->indices, 8 * n + 4, true);
    }
    builtRows_ = rows;
    builtSlab_ = slab;
}

bool RoadRibbon::Layout::operator==(const Layout& o) const {
    return path == o.path && rebuild == o.rebuild && toWorld.SameBits(o.toWorld) && SameBits(up, o.up) &&
           width == o.width && thickness == o.thickness && rowsPerPoint == o.rowsPerPoint;
}

void RoadRibbon::Refresh() {
    if (!filter_)
        if (MeshFilter* filter = object().GetComponent<MeshFilter>()) {
            filter->SetMesh(mesh_);
            filter_ = WeakRef(filter);
        }
    SplinePath* p = ResolvePath();
    int segments = p ? p->segmentCount() : 0;
    int perPoint = segmentsPerPoint < 1 ? 1 : segmentsPerPoint;
    int slices = segments * perPoint;
    if (slices == 0) {
        mesh_->Clear();
        surfaceVertices_ = surfaceIndices_ = builtRows_ = 0;
        rows_.clear();
        layout_ = {};
        drawnStale_ = false;
        UpdateCollider(false);
        return;
    }
    size_t rows = static_cast<size_t>(slices) + 1;
    bool slab = thickness > 0;
    size_t vertexCount = rows * (slab ? 8 : 2) + (slab ? 8 : 0);
    mesh_->positions.resize(vertexCount);
    mesh_->normals.resize(vertexCount);
    mesh_->uvs.resize(vertexCount);
    mesh_->colours.clear();
    if (rows != builtRows_ || slab != builtSlab_ || mesh_->indices.empty()) BuildIndices(rows, slab);
    surfaceVertices_ = 2 * rows;

    Affine toWorld = Affine::LocalToWorld(transform());
    // Rows carry over from the last refresh only when it laid out the rebuild just before this one
    // in the same way.
    Layout layout{toWorld, p->up(), p, p->rebuildCount() - 1, width, thickness, perPoint};
    bool carry = layout == layout_ && rows_.size() == rows;
    layout.rebuild = p->rebuildCount();
    layout_ = layout;
    if (!carry) {
        auto offset = static_cast<size_t>(perPoint); // rows per point: the shift of a carried row
        rows_.resize(rows);
        // Row r sits at r / perPoint along the segments, taken apart exactly: a row placed by a
        // parameter that rounds off lands a hair before its point, and it and its neighbours could
        // not carry over.
        for (size_t r = 0; r + 1 < rows; ++r)
            rows_[r].spot = {static_cast<int>(r / offset),
                             static_cast<float>(r % offset) / static_cast<float>(perPoint)};
        rows_.back().spot = {segments - 1, 1.0f};
        carryingRows_ = 0;
        for (size_t r = 0; r < rows; ++r) {
            const SplinePath::Spot here = rows_[r].spot;
            rows_[r].carries = r + offset < rows && rows_[r + offset].spot.segment == here.segment + 1 &&
                               rows_[r + offset].spot.u == here.u;
            if (rows_[r].carries && carryingRows_ == r) ++carryingRows_;
        }
        sides_.resize(rows);
        ownSides_.resize(rows);
    }
    // When no renderer reads the mesh only the top surface is laid, for the collider,
    // and the rest waits until someone reads the mesh.
    bool drawn = world().meshesRead();
    Lay(*p, carry && (!drawn || !drawnStale_), drawn);
    drawnStale_ = !drawn;
    mesh_->MarkChanged();
    UpdateCollider(carriedRows_ && !relaidSinceCollider_);
}

const MeshData& RoadRibbon::mesh() const {
    if (drawnStale_ && layout_.path) {
        auto& self = const_cast<RoadRibbon&>(*this);
        self.Lay(*layout_.path, false, true);
        self.drawnStale_ = false;
        self.relaidSinceCollider_ = true;
    }
    return *mesh_;
}

void RoadRibbon::Lay(const SplinePath& p, bool carry, bool full) {
    const Affine& toWorld = layout_.toWorld;
    Affine toLocal = toWorld.Inverse();
    Vec3 up = layout_.up;
    // Under a rotation and one scale a unit direction comes back to unit length by that scale,
    // which saves the square roots of the general inverse transpose.
    bool conformal = toWorld.Conformal();
    float scale = toWorld.x.Length();
    auto localDirection = [&](Vec3 d) {
        return conformal ? toLocal.Vector(d) * scale : toWorld.NormalThroughInverse(d);
    };
    Vec3 side = Vec3::Right();
    float half = width * 0.5f;
    float vScale = uvLength > 0 ? 1.0f / uvLength : 0.0f;
    bool slab = builtSlab_;
    auto offset = static_cast<size_t>(layout_.rowsPerPoint);
    // Every store below comes from a local: reading back a vertex just written (a = b = v) stalls
    // on store forwarding, which once cost half the refresh.
    Vec3* pos = mesh_->positions.data();
    Vec3* nrm = mesh_->normals.data();
    Vec2* uv = mesh_->uvs.data();
    size_t rows = rows_.size();
    size_t n = rows;
    if (freshRows_.capacity() < rows / 2 + 1) freshRows_.reserve(rows / 2 + 1);
    freshRows_.clear();
    carriedRows_ = false;
    // Forwards, so the old row r + offset is read before it is overwritten. A row whose side came
    // from the row before depends on more than its own place. The rows that carry are the leading
    // ones on the path's carried segments, so when none of the rows they read took its side from
    // the row before, they are one block and no row needs a look of its own.
    size_t blockFirst = 0, blockEnd = 0;
    if (carry) {
        SplinePath::Segments s = p.CarriedSegments();
        blockFirst = static_cast<size_t>(std::max(s.first, 0)) * offset;
        blockEnd = std::min(static_cast<size_t>(std::max(s.end, 0)) * offset, carryingRows_);
        if (blockFirst >= blockEnd ||
            std::memchr(ownSides_.data() + blockFirst + offset, 0, blockEnd - blockFirst))
            blockFirst = blockEnd = 0;
    }
    bool block = blockFirst < blockEnd;
    auto carries = [&](size_t r) {
        if (block) return r >= blockFirst && r < blockEnd;
        return carry && rows_[r].carries && p.Carried(rows_[r].spot.segment) && ownSides_[r + offset];
    };
    for (size_t r = 0; r < rows; ++r) {
        if (carries(r)) {
            // A run of carried rows reads only rows further on, none of which it writes before
            // reading: it moves down as one block.
            size_t first = r;
            if (block)
                r = blockEnd - 1;
            else
                while (r + 1 < rows && carries(r + 1))
                    ++r;
            size_t count = r + 1 - first;
            if (full)
                for (size_t k = first; k <= r; ++k)
                    CarryRow(k, k + offset, p.DistanceAt(rows_[k].spot) * vScale, n, slab);
            else
                std::memmove(pos + 2 * first, pos + 2 * (first + offset), 2 * count * sizeof(Vec3));
            std::memmove(sides_.data() + first, sides_.data() + first + offset, count * sizeof(Vec3));
            std::memset(ownSides_.data() + first, 1, count);
            side = sides_[r];
            carriedRows_ = true;
            continue;
        }
        if (!freshRows_.empty() && freshRows_.back().first + freshRows_.back().count == r)
            ++freshRows_.back().count;
        else
            freshRows_.push_back({static_cast<uint32_t>(r), 1});
        SplineSample s = p.SampleSegment(rows_[r].spot);
        // A vertical heading has no sideways direction of its own: keep the last one.
        Vec3 across = Unit(Vec3::Cross(up, s.tangent));
        bool ownSide = across.SqrLength() > 0;
        ownSides_[r] = ownSide;
        if (ownSide) side = across;
        sides_[r] = side;
        Vec3 centre = toLocal.Point(s.position), halfAcross = toLocal.Vector(side * half);
        Vec3 left = centre - halfAcross, right = centre + halfAcross;
        size_t i = 2 * r;
        pos[i] = left;
        pos[i + 1] = right;
        if (!full) continue;
        Vec3 normal = Vec3::Cross(s.tangent, side); // unit: the two are square to each other
        Vec3 localNormal = localDirection(normal);
        float v = s.distance * vScale;
        nrm[i] = localNormal;
        nrm[i + 1] = localNormal;
        uv[i] = {0, v};
        uv[i + 1] = {1, v};
        if (!slab) continue;
        Vec3 depth = toLocal.Vector(normal * thickness);
        Vec3 leftBottom = left - depth, rightBottom = right - depth;
        Vec3 localSide = localDirection(side);
        pos[2 * n + i] = leftBottom;
        pos[2 * n + i + 1] = rightBottom;
        nrm[2 * n + i] = -localNormal;
        nrm[2 * n + i + 1] = -localNormal;
        pos[4 * n + i] = left;
        pos[4 * n + i + 1] = leftBottom;
        nrm[4 * n + i] = -localSide;
        nrm[4 * n + i + 1] = -localSide;
        pos[6 * n + i] = right;
        pos[6 * n + i + 1] = rightBottom;
        nrm[6 * n + i] = localSide;
        nrm[6 * n + i + 1] = localSide;
        for (size_t face = 1; face < 4; ++face) {
            uv[2 * face * n + i] = {0, v};
            uv[2 * face * n + i + 1] = {1, v};
        }
        if (r == 0 || r + 1 == rows) {
            size_t cap = 8 * n + (r == 0 ? 0 : 4);
            Vec3 outward = localDirection(r == 0 ? -s.tangent : s.tangent);
            pos[cap] = left;
            pos[cap + 1] = right;
            pos[cap + 2] = leftBottom;
            pos[cap + 3] = rightBottom;
            for (size_t c = 0; c < 4; ++c)
                nrm[cap + c] = outward;
            uv[cap] = {0, 0};
            uv[cap + 1] = {1, 0};
            uv[cap + 2] = {0, 1};
            uv[cap + 3] = {1, 1};
        }
    }
}

// Every face's pair of vertices of the row, with the new distance along the road.
void RoadRibbon::CarryRow(size_t row, size_t from, float v, size_t n, bool slab) {
    Vec3* pos = mesh_->positions.data();
    Vec3* nrm = mesh_->normals.data();
    Vec2* uv = mesh_->uvs.data();
    for (size_t face = 0; face < (slab ? 4u : 1u); ++face) {
        size_t to = 2 * face * n + 2 * row, at = 2 * face * n + 2 * from;
        pos[to] = pos[at];
        pos[to + 1] = pos[at + 1];
        nrm[to] = nrm[at];
        nrm[to + 1] = nrm[at + 1];
        uv[to] = {0, v};
        uv[to + 1] = {1, v};
    }
}

void RoadRibbon::UpdateCollider(bool tellRows) {
    relaidSinceCollider_ = false;
    MeshCollider* c = collider_.Get();
    if (!c) return;
    std::span<const Vec3> vertices{mesh_->positions.data(), surfaceVertices_};
    std::span<const uint32_t> triangles{mesh_->indices.data(), surfaceIndices_};
    // Told only when the collider still holds what this ribbon gave it.
    if (tellRows && c->vertexVersion() == colliderVersion_)
        c->SetMesh(vertices, triangles, 2, static_cast<uint32_t>(layout_.rowsPerPoint), freshRows_);
    else
        c->SetMesh(vertices, triangles, 2);
    colliderVersion_ = c->vertexVersion();
}

} // namespace Engine
