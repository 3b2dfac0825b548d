/*
 * Turns the stretch settings into ordinary blend shapes and applies blend shapes to vertices.
 * sharedMesh() appends the settings' shapes to a copy of the base mesh; counting and baking both
 * go through it, so a weight index means the same shape in each. The copy is cached in mutable
 * members and rebuilt when the mesh or the settings change. The weight list is independent of the
 * shape list and may be shorter or longer.
 */
#include "platform/anim/SkinnedMeshRenderer.h"

#include "platform/core/Object.h"

namespace Engine {

// Fills any gap with zero weights: setting index 2 on an empty list gives {0, 0, weight}. A
// negative index is ignored.
void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    if (index < 0) return;
    if (static_cast<size_t>(index) >= blendShapeWeights.size())
        blendShapeWeights.resize(static_cast<size_t>(index) + 1, 0.0f);
    blendShapeWeights[static_cast<size_t>(index)] = weight;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= blendShapeWeights.size()) return 0;
    return blendShapeWeights[static_cast<size_t>(index)];
}

std::shared_ptr<const MeshData> SkinnedMeshRenderer::sharedMesh() const {
    std::shared_ptr<const MeshData> base = MeshRenderer::sharedMesh();
    if (stretchShapes.empty()) return base;
    // The pointer catches a swapped mesh, the version an edit in place, and the list comparison a
    // change to the public settings. Holding morphBase_ also keeps the old mesh alive, so a new
    // mesh cannot reuse its address and match by accident.
    if (morph_ && morphBase_ == base && morphBaseVersion_ == base->version && morphStretch_ == stretchShapes)
        return morph_;
    // Always a new object: the base is shared and const, and earlier callers may still hold the
    // previous morph.
    auto morph = std::make_shared<MeshData>(*base);
    for (const StretchShape& stretch : stretchShapes) {
        BlendShape shape{stretch.name, {}, {}};
        shape.positionDeltas.reserve(base->positions.size());
        // With pivot y 0 and scale y 3, a vertex at y 2 gets the delta 2 * (3 - 1) = 4, so full
        // weight puts it at 6.
        for (Vec3 p : base->positions)
            shape.positionDeltas.push_back(Vec3::Scale(p - stretch.pivot, stretch.scale - Vec3::One()));
        morph->blendShapes.push_back(std::move(shape));
    }
    morph_ = morph;
    morphBase_ = base;
    morphBaseVersion_ = base->version;
    morphStretch_ = stretchShapes;
    return morph_;
}

int SkinnedMeshRenderer::blendShapeCount() const {
    return static_cast<int>(sharedMesh()->blendShapes.size());
}

void SkinnedMeshRenderer::BakeMesh(MeshData& out) const {
    std::shared_ptr<const MeshData> mesh = sharedMesh();
    // Field by field, so `out` keeps its capacity and copies no shapes it would only drop.
    out.positions = mesh->positions;
    out.normals = mesh->normals;
    out.uvs = mesh->uvs;
    out.colours = mesh->colours;
    out.indices = mesh->indices;
    out.blendShapes.clear();
    bool normalsMoved = false;
    for (size_t s = 0; s < mesh->blendShapes.size(); ++s) {
        float w = GetBlendShapeWeight(static_cast<int>(s)) / 100;
        const BlendShape& shape = mesh->blendShapes[s];
        // Deltas pair with vertices by index, so a shape of another vertex count is skipped
        // instead of being read past its end.
        if (w == 0 || shape.positionDeltas.size() != out.positions.size()) continue;
        for (size_t i = 0; i < out.positions.size(); ++i)
            out.positions[i] += shape.positionDeltas[i] * w;
        // Stretch shapes carry no normal deltas, so on a mesh with normals they move positions
        // alone.
        if (shape.normalDeltas.size() != out.normals.size()) continue;
        for (size_t i = 0; i < out.normals.size(); ++i)
            out.normals[i] += shape.normalDeltas[i] * w;
        normalsMoved = true;
    }
    // Adding weighted deltas changes the length of the normals; one pass after the last shape
    // restores unit length.
    if (normalsMoved)
        for (Vec3& n : out.normals)
            n = n.Normalized();
    out.MarkChanged();
}

} // namespace Engine
