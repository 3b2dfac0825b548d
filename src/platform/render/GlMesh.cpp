/*
 * Keeps a mesh in one vertex array with a vertex and an index buffer. Update turns MeshData into
 * GlVertex records through Build and skips the work when nothing changed, while Stream takes ready
 * vertices and uploads on each call. Both end in Upload, which creates the GL objects the first
 * time and grows the buffers when needed. Draw and DrawRange then use what was last uploaded.
 */
#include "platform/render/GlMesh.h"

#include "platform/render/GlContext.h"

#include "platform/render/GlApi.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Engine {

namespace {

// Clamps first, so out-of-range colours saturate instead of wrapping; 0.5 becomes 127.5 and rounds
// to 128.
uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

} // namespace

GlMesh::~GlMesh() {
    if (!GlContext::alive()) return;
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

// Positions set the vertex count. Shorter normal, uv, colour and delta arrays are allowed: each is
// checked by index and falls back to a default or adds nothing.
void GlMesh::Build(const MeshData& mesh, const std::vector<float>& weights, std::vector<GlVertex>& out) {
    size_t n = mesh.positions.size();
    out.resize(n);
    for (size_t i = 0; i < n; ++i) {
        GlVertex& v = out[i];
        Vec3 p = mesh.positions[i];
        Vec3 nrm = i < mesh.normals.size() ? mesh.normals[i] : Vec3::Up();
        for (size_t s = 0; s < mesh.blendShapes.size() && s < weights.size(); ++s) {
            if (weights[s] == 0) continue;
            const BlendShape& shape = mesh.blendShapes[s];
            // A weight of 50 adds half of each delta. Weights are not clamped, so 150 overshoots
            // the shape.
            float w = weights[s] / 100.0f;
            if (i < shape.positionDeltas.size()) p += shape.positionDeltas[i] * w;
            if (i < shape.normalDeltas.size()) nrm += shape.normalDeltas[i] * w;
        }
        // Summed deltas change the normal's length, so it is normalised after the last shape.
        nrm = nrm.Normalized();
        v.position[0] = p.x, v.position[1] = p.y, v.position[2] = p.z;
        v.normal[0] = nrm.x, v.normal[1] = nrm.y, v.normal[2] = nrm.z;
        Vec2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vec2{};
        v.uv[0] = uv.x, v.uv[1] = uv.y;
        Rgba c = i < mesh.colours.size() ? mesh.colours[i] : Rgba{};
        v.colour[0] = ToByte(c.r), v.colour[1] = ToByte(c.g), v.colour[2] = ToByte(c.b),
        v.colour[3] = ToByte(c.a);
    }
}

void GlMesh::Update(const MeshData& mesh, const std::vector<float>& weights) {
    // Weights count only for meshes with blend shapes; for others a different list causes no
    // upload.
    bool weightsChanged = !mesh.blendShapes.empty() && weights != weights_;
    if (hasVersion_ && version_ == mesh.version && !weightsChanged) return;
    // A mesh whose indices run past its vertices would read outside the buffer: draw nothing.
    if (mesh.IsValid()) {
        Build(mesh, weights, scratch_);
        Upload(scratch_, mesh.indices.data(), mesh.indices.size());
    } else {
        scratch_.clear();
        Upload(scratch_, nullptr, 0);
    }
    // Set for an invalid mesh too, so it is not tried again until its version changes. The flag
    // tells "never uploaded" from a mesh whose version is 0.
    hasVersion_ = true;
    version_ = mesh.version;
    weights_ = weights;
    // Most meshes are uploaded once and their vertices need not stay on the CPU; one that morphs
    // or changes again keeps them, so refilling it allocates nothing.
    if (uploads_++ == 0 && mesh.blendShapes.empty()) std::vector<GlVertex>().swap(scratch_);
}

void GlMesh::Stream(const std::vector<GlVertex>& vertices, const std::vector<uint32_t>& indices) {
    Upload(vertices, indices.data(), indices.size());
}

void GlMesh::Upload(const std::vector<GlVertex>& vertices, const uint32_t* indices, size_t indexCount) {
    if (!vao_) {
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
        glGenBuffers(1, &ibo_);
        // The vertex array records the attribute layout and the index buffer binding, so this
        // setup runs once. The GL_ARRAY_BUFFER binding is not part of it, which is why the other
        // branch binds vbo_ again.
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        auto stride = static_cast<GLsizei>(sizeof(GlVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(GlVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(GlVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(GlVertex, uv)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(offsetof(GlVertex, colour)));
    } else {
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    }
    // Growing reallocates; otherwise the old storage is refilled in place.
    size_t vertexBytes = vertices.size() * sizeof(GlVertex);
    if (vertices.size() > vertexCapacity_) {
        // Grows by at least half: from 1000, a need of 1100 allocates 1500, and a need of 2000
        // allocates 2000. The buffer name stays the same, so the attribute pointers remain valid.
        vertexCapacity_ = std::max(vertices.size(), vertexCapacity_ * 3 / 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCapacity_ * sizeof(GlVertex)), nullptr,
                     GL_DYNAMIC_DRAW);
    }
    if (vertexBytes)
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertexBytes), vertices.data());
    if (indexCount > indexCapacity_) {
        indexCapacity_ = std::max(indexCount, indexCapacity_ * 3 / 2);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCapacity_ * sizeof(uint32_t)),
                     nullptr, GL_DYNAMIC_DRAW);
    }
    if (indexCount)
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indexCount * sizeof(uint32_t)),
                        indices);
    indexCount_ = static_cast<int>(indexCount);
    // Unbound so that a later index buffer binding elsewhere does not change this vertex array.
    glBindVertexArray(0);
}

void GlMesh::Draw() const {
    if (!vao_ || indexCount_ == 0) return;
    glBindVertexArray(vao_);
    glDrawElements(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr);
}

// The range is not checked against indexCount_, so the caller must stay within the uploaded
// indices. GL takes the start as a byte offset: first 6 becomes 24.
void GlMesh::DrawRange(int first, int count) const {
    if (!vao_ || count <= 0) return;
    glBindVertexArray(vao_);
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(first) * sizeof(uint32_t)));
}

} // namespace Engine
