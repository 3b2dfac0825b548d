/*
 * Supplies the defaults of a plain mesh renderer: the mesh is fetched from the object's MeshFilter
 * on each call, and no blend shape has weight.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/Object.h"
#include "platform/render/MeshFilter.h"

namespace Engine {

std::shared_ptr<const MeshData> MeshRenderer::sharedMesh() const {
    if (const MeshFilter* filter = object().GetComponent<MeshFilter>()) return filter->sharedMesh();
    static const auto empty = std::make_shared<const MeshData>();
    return empty;
}

const std::vector<float>& MeshRenderer::blendWeights() const {
    static const std::vector<float> none;
    return none;
}

} // namespace Engine
