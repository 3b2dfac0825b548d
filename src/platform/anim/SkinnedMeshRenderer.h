#pragma once

#include "platform/render/MeshRenderer.h"

#include <vector>

namespace Engine {

// A morph target made from settings: every vertex moves by (scale - 1) times its offset from
// `pivot`, so a weight of 100 stretches the mesh by `scale` about the pivot (an icicle growing
// from its root).
struct StretchShape {
    std::string name;
    Vec3 scale = Vec3::One();
    Vec3 pivot;
    bool operator==(const StretchShape&) const = default;

    static void Describe(FieldList<StretchShape>& f) {
        f.Add("name", &StretchShape::name)
            .Add("scale", &StretchShape::scale)
            .Add("pivot", &StretchShape::pivot);
    }
};

// Draws the mesh of the MeshFilter on the same object, deformed by blend shapes: the mesh's own
// shapes first, then the `stretchShapes` of the settings. Weights are percent, 0 to 100 for the
// full shape; other values extrapolate.
class SkinnedMeshRenderer : public MeshRenderer {
public:
    std::vector<StretchShape> stretchShapes;
    std::vector<float> blendShapeWeights;

    static void Describe(FieldList<SkinnedMeshRenderer>& f) {
        DescribeRenderer(f);
        f.Add("stretchShapes", &SkinnedMeshRenderer::stretchShapes)
            .Add("blendShapeWeights", &SkinnedMeshRenderer::blendShapeWeights);
    }

    // Indices past the shapes the mesh has are kept too; the drawing side ignores them.
    void SetBlendShapeWeight(int index, float weight);
    [[nodiscard]] float GetBlendShapeWeight(int index) const;
    [[nodiscard]] int blendShapeCount() const;

    // The MeshFilter's mesh (or an empty one) with the stretch shapes added to its blend shapes,
    // so the drawing side applies every shape the same way.
    [[nodiscard]] std::shared_ptr<const MeshData> sharedMesh() const override;
    [[nodiscard]] const std::vector<float>& blendWeights() const override { return blendShapeWeights; }
    // The mesh with its blend shapes applied at the current weights.
    void BakeMesh(MeshData& out) const;

private:
    mutable std::shared_ptr<const MeshData> morph_;
    mutable std::shared_ptr<const MeshData> morphBase_;
    mutable uint32_t morphBaseVersion_ = 0;
    mutable std::vector<StretchShape> morphStretch_;
};

} // namespace Engine
