#pragma once

#include "platform/render/GlMesh.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace Engine::internal {

// The plane of each triangle of a small mesh, to leave out on the CPU the ones GL would cull.
class Facing {
public:
    // Planes as (normal, offset), each normal towards the side GL draws: the side the triangle is
    // wound counter-clockwise from, or the other when `reversed`.
    void Build(const std::vector<GlVertex>& vertices, const std::vector<uint32_t>& indices, bool reversed);
    [[nodiscard]] size_t size() const { return planes_.size(); }
    // How far `eye` (in the mesh's space) is from the mesh's farthest vertex at most.
    [[nodiscard]] float Reach(glm::vec3 eye) const { return glm::distance(eye, centre_) + radius_; }
    // Whether `eye` is clearly on the side of triangle `t` that GL culls, `reach` from the mesh.
    // Near edge-on it says no and leaves the choice to GL, which decides from the projected corners.
    [[nodiscard]] bool Away(size_t t, glm::vec3 eye, float reach) const {
        const glm::vec4& p = planes_[t];
        return glm::dot(glm::vec3(p), eye) + p.w < -1e-4f * reach;
    }

private:
    std::vector<glm::vec4> planes_;
    glm::vec3 centre_{0};
    float radius_ = 0;
};

} // namespace Engine::internal
