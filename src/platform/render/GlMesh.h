#pragma once

#include "platform/render/MeshData.h"

#include <cstdint>
#include <vector>

namespace Engine {

// Vertex layout shared by every GL program: attribute 0 position, 1 normal, 2 uv, 3 colour.
struct GlVertex {
    float position[3];
    float normal[3];
    float uv[2];
    uint8_t colour[4];
};

// A mesh in GL buffers, drawn as indexed triangles. Blend shapes are applied on the CPU when the
// weights change, which suits the few small morphing meshes of the game (icicles) and keeps the
// shaders the same for every mesh. Lives only while its context does.
class GlMesh {
public:
    GlMesh() = default;
    GlMesh(const GlMesh&) = delete;
    GlMesh& operator=(const GlMesh&) = delete;
    ~GlMesh();

    // Re-uploads when the mesh's version or the weights differ from the last upload. `weights`
    // are percent (0..100) per blend shape, as content writes them; missing ones read as 0.
    void Update(const MeshData& mesh, const std::vector<float>& weights = {});
    // Streams ready-made vertices (particles, trails, text quads); grows and never shrinks.
    void Stream(const std::vector<GlVertex>& vertices, const std::vector<uint32_t>& indices);
    void Draw() const;
    // Draws `count` indices from `first` on; for streamed batches holding many things.
    void DrawRange(int first, int count) const;
    [[nodiscard]] int indexCount() const { return indexCount_; }
    [[nodiscard]] bool uploaded() const { return vao_ != 0; }
    // What its vertices take on the CPU between uploads.
    [[nodiscard]] size_t cpuBytes() const { return scratch_.capacity() * sizeof(GlVertex); }

    // The vertices of `mesh` with `weights` applied; exposed for tests.
    static void Build(const MeshData& mesh, const std::vector<float>& weights, std::vector<GlVertex>& out);

private:
    void Upload(const std::vector<GlVertex>& vertices, const uint32_t* indices, size_t indexCount);

    unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
    size_t vertexCapacity_ = 0, indexCapacity_ = 0;
    int indexCount_ = 0;
    bool hasVersion_ = false;
    uint32_t version_ = 0;
    int uploads_ = 0;
    std::vector<float> weights_;
    std::vector<GlVertex> scratch_;
};

} // namespace Engine
