#pragma once

#include "platform/render/internal/GlDrawTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace Engine::internal {

// What a batch shares: look, texture, surface, facing; the pieces differ in place and colour only.
using BatchKey = std::tuple<int, const GlTexture*, std::array<float, 11>, bool, bool>;
BatchKey BatchKeyOf(const DrawItem& item, bool& front);
// Whether a colour fits a vertex colour as it is: no overbright or see-through ones.
bool FitsVertexColour(const Rgba& c);

// Scenery that has stood still for a while, merged by look, texture and surface and by the region
// of space it stands in, so a region takes one draw instead of one per object. Its pieces are
// placed and coloured once, when the batch is built; a piece that moves, changes or goes leaves
// its batch, which is then built again. Lives only while its context does.
class StaticBatches {
public:
    // Takes the opaque mesh of `r`, drawn as `item` with `model`, into a batch of this pass when it
    // has been still long enough; false to draw it alone.
    bool Offer(const Renderer& r, const MeshData& mesh, const DrawItem& item, int64_t frame, int64_t pass);
    // Builds the batches of this pass whose pieces changed and appends one draw for each in view.
    void Finish(const std::array<Plane, 6>& frustum, glm::vec3 cameraPos, std::vector<DrawItem>& out,
                RenderStats& stats);
    // Lets go of batches unused for a while and of what it knew about renderers that are gone.
    void Forget(int64_t frame);
    [[nodiscard]] size_t batchCount() const { return batches_.size(); }

    static constexpr int64_t kStillFrames = 30; // drawn frames without a change before it joins
    static constexpr float kRegion = 32;        // world units along each axis of a region

private:
    struct Batch;
    struct Still {
        std::weak_ptr<Life> life;
        uint64_t look = 0;      // what it was drawn as last: placement, mesh, colour and surface
        int64_t since = 0;      // the frame that look was first seen
        bool checked = false;   // whether its mesh was checked since the look changed
        bool fits = false;      // its mesh can join a batch
        Batch* batch = nullptr; // the batch it joins, once looked up
    };
    struct Piece {
        const MeshData* mesh;
        glm::mat4 model;
        Rgba color;
    };
    struct Batch {
        std::vector<Piece> pieces;
        DrawItem item;
        uint64_t signature = 0, builtSignature = 1;
        int64_t pass = -1, lastUsed = 0;
        GlMesh mesh;
        glm::vec3 centre{0};
        float radius = 0;
    };
    using Key = std::pair<BatchKey, std::array<int, 3>>;

    void Build(Batch& batch);

    std::unordered_map<const Renderer*, Still> still_;
    std::map<Key, std::unique_ptr<Batch>> batches_;
    std::vector<Batch*> touched_;
    std::vector<GlVertex> vertices_, piece_;
    std::vector<uint32_t> indices_;
};

// Small meshes that move (spinning coins), gathered each pass into one streamed draw per kind:
// their vertices are placed and coloured on the CPU, which costs less than a draw each. Triangles
// turned away from the eye (a thin coin's far face, the back of its rim) are left out there, with
// the vertices only they use, as GL would cull them only after shading and setting them up.
class DynamicBatches {
public:
    // Takes in a full sphere (425 vertices) and torus (325), which racers are built from.
    static constexpr size_t kMostVertices = 448;

    // Takes the piece drawn as `item` (with its model and colour), whose vertices are `vertices`,
    // triangles `indices` and their planes `facing`; false to draw it alone. All must live until
    // Finish.
    bool Offer(const std::vector<GlVertex>& vertices, const std::vector<uint32_t>& indices,
               const Facing& facing, const DrawItem& item, int64_t pass);
    // Appends the pass's pieces as seen from `eye` to the streamed arrays and one draw for each
    // batch to `out`.
    void Finish(glm::vec3 eye, std::vector<GlVertex>& vertices, std::vector<uint32_t>& indices,
                std::vector<DrawItem>& out);

private:
    struct Piece {
        const std::vector<GlVertex>* vertices;
        const std::vector<uint32_t>* indices;
        const Facing* facing;
        glm::mat4 model;
        Rgba color;
    };
    void PlaceFacing(const Piece& p, glm::vec3 eye, std::vector<GlVertex>& vertices,
                     std::vector<uint32_t>& indices);
    struct Batch {
        DrawItem item;
        std::vector<Piece> pieces;
        int64_t pass = -1;
    };
    std::map<BatchKey, std::unique_ptr<Batch>> batches_;
    std::vector<Batch*> touched_;
    std::vector<uint32_t> placedAt_; // by a piece's vertex, its index in the stream once placed
};

// One piece's vertices placed by `model` and tinted by `color`, appended to `out`.
void PlaceVertices(const std::vector<GlVertex>& piece, const glm::mat4& model, const Rgba& color,
                   std::vector<GlVertex>& out);

} // namespace Engine::internal
