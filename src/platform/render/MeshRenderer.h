#pragma once

#include "platform/render/MeshData.h"
#include "platform/render/Renderer.h"

#include <memory>
#include <vector>

namespace Engine {

// Draws the mesh of the MeshFilter on the same object with its material. A renderer that deforms
// its mesh (SkinnedMeshRenderer) says so through the two queries below, so the drawing side
// treats every mesh renderer alike.
class MeshRenderer : public Renderer {
public:
    [[nodiscard]] Kind kind() const override { return Kind::Mesh; }
    static void Describe(FieldList<MeshRenderer>& f) { DescribeRenderer(f); }

    // The mesh to draw, before blend shapes; an empty mesh without a MeshFilter.
    [[nodiscard]] virtual std::shared_ptr<const MeshData> sharedMesh() const;
    // Percent per blend shape of sharedMesh(), 0 to 100 for the full shape; missing ones are 0.
    [[nodiscard]] virtual const std::vector<float>& blendWeights() const;
};

} // namespace Engine
