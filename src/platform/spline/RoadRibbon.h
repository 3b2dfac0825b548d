#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Weak.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/MeshData.h"
#include "platform/spline/Affine.h"
#include "platform/spline/SplinePath.h"

#include <memory>
#include <vector>

namespace Engine {

class MeshFilter;

// A road surface laid along a path: a slab `width` across and `thickness` deep under the curve,
// in this object's local space for the renderer, remade at the end of every rebuild of the path.
// The top surface comes first in the mesh (its vertices and its triangles), so a collider can
// take it as a prefix; the underside, the sides and the two end caps follow. A MeshFilter on the
// same object is handed the mesh to draw, and a MeshCollider on it (added when missing) gets the
// top surface at every refresh, so ray casts in the same physics step see the new road. Rebuilding
// the same number of points again allocates nothing and only refits the collider; after a path
// rebuild that carried segments over, the rows laid on them are carried over too. When no renderer
// reads the mesh (World::meshesRead) a refresh lays only the top surface, and the rest of the mesh
// when it is read.
class RoadRibbon : public Component {
public:
    Weak<SplinePath> path;    // unset: the first path on this object or one of its parents
    float width = 4;          // across the road, world units
    float thickness = 0.5f;   // below the surface, world units; 0 leaves only the top surface
    int segmentsPerPoint = 2; // slices between neighbouring control points
    float uvLength = 4;       // world units along the road per repeat of the texture
    bool collider = true;     // keeps a MeshCollider of the top surface on this object
    int colliderLayer = -1;   // puts this object, and so its collider, on that layer; -1 keeps its own

    static void Describe(FieldList<RoadRibbon>& f) {
        f.Add("path", &RoadRibbon::path)
            .Add("width", &RoadRibbon::width)
            .Add("thickness", &RoadRibbon::thickness)
            .Add("segmentsPerPoint", &RoadRibbon::segmentsPerPoint)
            .Add("uvLength", &RoadRibbon::uvLength)
            .Add("collider", &RoadRibbon::collider)
            .Add("colliderLayer", &RoadRibbon::colliderLayer);
    }

    void OnEnable() override;
    void OnDisable() override;

    // Laid in full when first read after a refresh without a window.
    [[nodiscard]] const MeshData& mesh() const;
    [[nodiscard]] MeshCollider* meshCollider() const { return collider_.Get(); }
    // The top surface: the first vertices and the first indices of mesh().
    [[nodiscard]] size_t surfaceVertexCount() const { return surfaceVertices_; }
    [[nodiscard]] size_t surfaceIndexCount() const { return surfaceIndices_; }

    // Remakes the mesh from the path's last rebuild; the path calls it after each one.
    void Refresh();

private:
    [[nodiscard]] SplinePath* ResolvePath();
    void BuildIndices(size_t rows, bool slab);
    void UpdateCollider(bool tellRows);
    // What the rows of the last refresh were laid from, beyond the path itself.
    struct Layout {
        Affine toWorld;
        Vec3 up;
        const SplinePath* path = nullptr;
        unsigned rebuild = 0; // the path's rebuild it was laid out for
        float width = 0;
        float thickness = 0;
        int rowsPerPoint = 0;
        [[nodiscard]] bool operator==(const Layout&) const;
    };
    struct Row {
        SplinePath::Spot spot; // where on the path it is sampled
        bool carries = false;  // the row one point further samples the same place of the next segment
    };
    // Lays every row from the path, or carries it over from the row one point further; `full` lays
    // every face with normals and texture, otherwise only the top surface's positions.
    void Lay(const SplinePath& p, bool carry, bool full);
    void CarryRow(size_t row, size_t from, float v, size_t n, bool slab);

    std::shared_ptr<MeshData> mesh_ = std::make_shared<MeshData>();
    Weak<MeshFilter> filter_;
    Weak<MeshCollider> collider_;
    size_t surfaceVertices_ = 0;
    size_t surfaceIndices_ = 0;
    size_t builtRows_ = 0; // the indices depend only on the row count and the slab flag
    bool builtSlab_ = false;
    Layout layout_;
    bool drawnStale_ = false; // only the top surface was laid at the last refresh
    std::vector<Row> rows_;
    size_t carryingRows_ = 0; // the leading rows that carry; none after them do
    // Apart from the rows, so a carried run moves them as one block.
    std::vector<Vec3> sides_;       // across the road, rightwards
    std::vector<uint8_t> ownSides_; // from the row's own heading, not the row before's
    // The rows the last lay did not carry over, and whether it carried any: the collider then
    // refits only those.
    std::vector<MeshCollider::RowRun> freshRows_;
    bool carriedRows_ = false;
    bool relaidSinceCollider_ = false; // the top surface changed without the collider hearing of it
    uint32_t colliderVersion_ = 0;     // the collider's vertices this ribbon gave it last
    Weak<SplinePath> listeningTo_;
};

} // namespace Engine
