#include "platform/render/internal/Facing.h"

namespace Engine::internal {

void Facing::Build(const std::vector<GlVertex>& vertices, const std::vector<uint32_t>& indices,
                   bool reversed) {
    planes_.clear();
    auto at = [&vertices](uint32_t i) {
        const float* p = vertices[i].position;
        return glm::vec3(p[0], p[1], p[2]);
    };
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (size_t v = 0; v < vertices.size(); ++v) {
        lo = glm::min(lo, at(static_cast<uint32_t>(v)));
        hi = glm::max(hi, at(static_cast<uint32_t>(v)));
    }
    centre_ = vertices.empty() ? glm::vec3(0) : (lo + hi) * 0.5f;
    radius_ = vertices.empty() ? 0 : glm::distance(lo, hi) * 0.5f;
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        glm::vec3 a = at(indices[t]), b = at(indices[t + 1]), c = at(indices[t + 2]);
        // Left-handed: wound counter-clockwise seen from the front means (c - a) x (b - a) points out.
        glm::vec3 n = glm::cross(c - a, b - a);
        float length = glm::length(n);
        // A triangle of no area gets no plane and is never left out.
        n = length > 0 ? n / length * (reversed ? -1.0f : 1.0f) : glm::vec3(0);
        planes_.emplace_back(n, -glm::dot(n, a));
    }
}

} // namespace Engine::internal
