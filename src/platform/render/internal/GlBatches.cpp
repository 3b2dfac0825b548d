/*
 * Merges draws that share a BatchKey by placing and tinting their vertices on the CPU. In both
 * batchers Offer gathers pieces and lists a batch in touched_ at its first piece of the pass, then
 * Finish appends the draws and empties that list. Static batches keep their own GL mesh and
 * compare a hash of their pieces to see whether it is out of date; dynamic ones are written into
 * the caller's stream each pass. The pass number must change after a Finish, or a batch offered
 * again is not listed and not drawn.
 */
#include "platform/render/internal/GlBatches.h"

#include "platform/render/Renderer.h"

#include <glm/gtc/matrix_inverse.hpp>

#include <cstring>

namespace Engine::internal {

namespace {

// The order of calls matters: the same pieces offered in another order give a batch another
// signature, and so a new build.
uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

// Hashes raw bytes in words of 8, the rest padded with zeros: a 12-byte glm::vec3 gives one whole
// word and one holding its last 4 bytes. Equality is by bits, so 0.0f and -0.0f differ.
template <class T> uint64_t MixBits(uint64_t h, const T& value) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    for (size_t i = 0; i + 8 <= sizeof(T); i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        h = Mix(h, word);
    }
    if constexpr (sizeof(T) % 8 != 0) {
        uint64_t word = 0;
        std::memcpy(&word, bytes + sizeof(T) / 8 * 8, sizeof(T) % 8);
        h = Mix(h, word);
    }
    return h;
}

// Rounds down, not towards zero, so the regions beside the origin are as wide as the others: 40
// falls in 1, and -5 in -1 rather than 0.
int RegionOf(float v) {
    return static_cast<int>(std::floor(v / StaticBatches::kRegion));
}

// A batch's pieces are placed and coloured already: the batch itself is drawn unmoved, in white.
DrawItem BatchItem(const DrawItem& item, bool front, const GlMesh* mesh) {
    DrawItem batched = item;
    batched.model = glm::mat4(1);
    batched.color = {1, 1, 1, 1};
    batched.reversed = front;
    batched.mesh = mesh;
    return batched;
}

// Places vertices by a model and tints them. Colours fit a vertex colour here (FitsVertexColour), so
// the product needs no clamp.
class Placer {
public:
    // The inverse transpose keeps normals perpendicular to their surface under uneven scale: a
    // scale of (2, 1, 1) turns (1, 1, 0) into (0.5, 1, 0), which operator() then brings to length
    // 1.
    Placer(const glm::mat4& model, const Rgba& color)
        : model_(model),
          normal_(glm::inverseTranspose(glm::mat3(model))), tint_{color.r, color.g, color.b, color.a},
          tinted_(color.r != 1 || color.g != 1 || color.b != 1 || color.a != 1) {}

    GlVertex operator()(GlVertex v) const {
        glm::vec3 at = glm::vec3(model_ * glm::vec4(v.position[0], v.position[1], v.position[2], 1));
        glm::vec3 n = normal_ * glm::vec3(v.normal[0], v.normal[1], v.normal[2]);
        float length = glm::length(n);
        if (length > 0) n /= length;
        v.position[0] = at.x, v.position[1] = at.y, v.position[2] = at.z;
        v.normal[0] = n.x, v.normal[1] = n.y, v.normal[2] = n.z;
        // Adding 0.5 rounds to the nearest step, as the cast alone would cut off: 255 tinted by
        // 0.5 gives 128.
        if (tinted_)
            for (int k = 0; k < 4; ++k)
                v.colour[k] = static_cast<uint8_t>(static_cast<float>(v.colour[k]) * tint_[k] + 0.5f);
        return v;
    }

private:
    glm::mat4 model_;
    glm::mat3 normal_;
    float tint_[4];
    bool tinted_;
};

} // namespace

// A mirroring model turns the winding around, which undoes `reversed`: a reversed mesh under a
// mirrored model gets `front` false, like a plain mesh under a plain model, so the two can share a
// batch.
BatchKey BatchKeyOf(const DrawItem& item, bool& front) {
    bool mirrored = glm::determinant(glm::mat3(item.model)) < 0;
    front = item.reversed != mirrored;
    return {static_cast<int>(item.look),
            item.texture,
            {item.emission.x, item.emission.y, item.emission.z, item.surface.x, item.surface.y,
             item.surface.z, item.surface.w, item.uvTransform.x, item.uvTransform.y, item.uvTransform.z,
             item.uvTransform.w},
            front,
            item.twoSided};
}

bool FitsVertexColour(const Rgba& c) {
    return c.r <= 1 && c.g <= 1 && c.b <= 1 && c.a >= 1 && c.r >= 0 && c.g >= 0 && c.b >= 0;
}

void PlaceVertices(const std::vector<GlVertex>& piece, const glm::mat4& model, const Rgba& color,
                   std::vector<GlVertex>& out) {
    const Placer place(model, color);
    out.reserve(out.size() + piece.size());
    for (const GlVertex& v : piece)
        out.push_back(place(v));
}

bool StaticBatches::Offer(const Renderer& r, const MeshData& mesh, const DrawItem& item, int64_t frame,
                          int64_t pass) {
    const Rgba& c = item.color;
    if (!FitsVertexColour(c)) return false;

    // Everything the piece's batch and its vertices depend on, so an unchanged look can keep both.
    uint64_t look =
        MixBits(MixBits(MixBits(Mix(0, reinterpret_cast<uintptr_t>(&mesh)), mesh.version), item.model), c);
    look = MixBits(MixBits(MixBits(MixBits(look, item.emission), item.surface), item.uvTransform),
                   reinterpret_cast<uintptr_t>(item.texture));
    // The two lowest bits hold the flags, with the look above them: Ice (1), two-sided and not
    // reversed, adds 6.
    look =
        Mix(look, static_cast<uint64_t>(item.look) * 4 + (item.twoSided ? 2 : 0) + (item.reversed ? 1 : 0));
    auto [it, added] = still_.try_emplace(&r);
    Still& s = it->second;
    // The life token tells a new renderer at a reused address from the one known before. A new
    // renderer or look starts the wait over and drops the batch pointer, as its key may differ.
    if (added || s.look != look || s.life.lock() != r.life()) {
        s = Still{r.life(), look, frame, false, false, nullptr};
        return false;
    }
    // A look first seen at frame 100 can join from frame 130 on.
    if (frame - s.since < kStillFrames) return false;
    if (!s.checked) {
        // Checked once for each look, which takes in the mesh's version, and only once still:
        // what moves every frame (a spinning coin) is never checked.
        s.fits = mesh.IsValid() && mesh.blendShapes.empty() && !mesh.indices.empty();
        s.checked = true;
    }
    if (!s.fits) return false;

    // The pointer stays good while the map changes, because the map owns each Batch through a
    // unique_ptr; Forget clears it when batches are erased.
    if (!s.batch) {
        bool front = false;
        glm::vec3 at = glm::vec3(item.model[3]);
        Key key{BatchKeyOf(item, front), {RegionOf(at.x), RegionOf(at.y), RegionOf(at.z)}};
        std::unique_ptr<Batch>& slot = batches_[key];
        if (!slot) {
            slot = std::make_unique<Batch>();
            slot->item = BatchItem(item, front, &slot->mesh);
        }
        s.batch = slot.get();
    }
    Batch& batch = *s.batch;
    if (batch.pass != pass) {
        batch.pass = pass;
        batch.pieces.clear();
        batch.signature = 0;
        touched_.push_back(&batch);
    }
    batch.lastUsed = frame;
    batch.pieces.push_back({&mesh, item.model, c});
    batch.signature = Mix(batch.signature, look);
    return true;
}

// Offer turns away meshes with blend shapes, so the pieces are built without weights. Each piece's
// indices are shifted past the vertices before it: after 24 vertices, index 3 becomes 27. The
// sphere encloses the bounding box, so a box of 2 by 2 by 1 has radius 1.5.
void StaticBatches::Build(Batch& batch) {
    vertices_.clear();
    indices_.clear();
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (const Piece& p : batch.pieces) {
        GlMesh::Build(*p.mesh, {}, piece_);
        auto base = static_cast<uint32_t>(vertices_.size());
        PlaceVertices(piece_, p.model, p.color, vertices_);
        for (size_t v = base; v < vertices_.size(); ++v) {
            glm::vec3 at(vertices_[v].position[0], vertices_[v].position[1], vertices_[v].position[2]);
            lo = glm::min(lo, at);
            hi = glm::max(hi, at);
        }
        for (uint32_t index : p.mesh->indices)
            indices_.push_back(base + index);
    }
    batch.mesh.Stream(vertices_, indices_);
    batch.centre = (lo + hi) * 0.5f;
    batch.radius = glm::length(hi - lo) * 0.5f;
    batch.item.count = static_cast<int>(indices_.size());
    batch.builtSignature = batch.signature;
}

void StaticBatches::Finish(const std::array<Plane, 6>& frustum, glm::vec3 cameraPos,
                           std::vector<DrawItem>& out, RenderStats& stats) {
    for (Batch* batch : touched_) {
        // Building comes before the view test, which reads the centre and radius that Build sets.
        if (batch->signature != batch->builtSignature) Build(*batch);
        if (Outside(frustum, batch->centre, batch->radius)) {
            ++stats.culled;
            continue;
        }
        DrawItem item = batch->item;
        item.distance = glm::distance(batch->centre, cameraPos);
        out.push_back(item);
    }
    touched_.clear();
}

// A batch last used at frame 100 stays through frame 400 and can go from 401. After an erase every
// batch pointer is cleared, since it may name a batch that is gone; the still count is kept, so
// the next Offer just looks the batch up again.
void StaticBatches::Forget(int64_t frame) {
    size_t before = batches_.size();
    std::erase_if(batches_,
                  [frame](const auto& kv) { return frame - kv.second->lastUsed > kForgetAfterFrames; });
    std::erase_if(still_, [](const auto& kv) { return kv.second.life.expired(); });
    if (batches_.size() != before)
        for (auto& [renderer, still] : still_)
            still.batch = nullptr;
}

// Planes and triangles must match in number, as PlaceFacing walks the planes and reads three
// indices for each: 36 indices need 12 planes.
bool DynamicBatches::Offer(const std::vector<GlVertex>& vertices, const std::vector<uint32_t>& indices,
                           const Facing& facing, const DrawItem& item, int64_t pass) {
    if (vertices.size() > kMostVertices || indices.empty() || facing.size() != indices.size() / 3 ||
        !FitsVertexColour(item.color))
        return false;
    bool front = false;
    std::unique_ptr<Batch>& slot = batches_[BatchKeyOf(item, front)];
    if (!slot) {
        slot = std::make_unique<Batch>();
        slot->item = BatchItem(item, front, nullptr);
    }
    Batch& batch = *slot;
    if (batch.pass != pass) {
        batch.pass = pass;
        batch.pieces.clear();
        batch.item.distance = item.distance;
        touched_.push_back(&batch);
    }
    batch.item.distance = std::min(batch.item.distance, item.distance);
    batch.pieces.push_back({&vertices, &indices, &facing, item.model, item.color});
    return true;
}

// Places a vertex when the first kept triangle uses it, then reuses its index: kept corners 0, 1,
// 2 and 0, 2, 3 give four vertices and six indices. placedAt_ is reset for each piece because it
// goes by that piece's own vertex numbers.
void DynamicBatches::PlaceFacing(const Piece& p, glm::vec3 eye, std::vector<GlVertex>& vertices,
                                 std::vector<uint32_t>& indices) {
    // In the piece's own space a plane's side is the same as in the world's, mirrored or not: the
    // planes face the way GL is told the mesh's front is.
    glm::vec3 local = glm::vec3(glm::inverse(p.model) * glm::vec4(eye, 1));
    const Placer place(p.model, p.color);
    constexpr uint32_t kUnplaced = ~0u;
    placedAt_.assign(p.vertices->size(), kUnplaced);
    const std::vector<uint32_t>& corners = *p.indices;
    float reach = p.facing->Reach(local);
    for (size_t t = 0; t < p.facing->size(); ++t) {
        if (p.facing->Away(t, local, reach)) continue;
        for (size_t k = 3 * t; k < 3 * t + 3; ++k) {
            uint32_t& at = placedAt_[corners[k]];
            if (at == kUnplaced) {
                at = static_cast<uint32_t>(vertices.size());
                vertices.push_back(place((*p.vertices)[corners[k]]));
            }
            indices.push_back(at);
        }
    }
}

void DynamicBatches::Finish(glm::vec3 eye, std::vector<GlVertex>& vertices, std::vector<uint32_t>& indices,
                            std::vector<DrawItem>& out) {
    for (Batch* batch : touched_) {
        DrawItem item = batch->item;
        // The arrays may already hold other draws, so the range starts at their present end: 300
        // indices before and 360 after give first 300 and count 60.
        item.first = static_cast<int>(indices.size());
        for (const Piece& p : batch->pieces) {
            if (!item.twoSided) {
                PlaceFacing(p, eye, vertices, indices);
                continue;
            }
            auto base = static_cast<uint32_t>(vertices.size());
            PlaceVertices(*p.vertices, p.model, p.color, vertices);
            for (uint32_t index : *p.indices)
                indices.push_back(base + index);
        }
        item.count = static_cast<int>(indices.size()) - item.first;
        out.push_back(item);
    }
    touched_.clear();
}

} // namespace Engine::internal
