/*
 * Makes the GL objects the drawing code asks for and keeps them between frames: shader programs,
 * mesh copies, pictures, rendered text and scroll offsets. Build must succeed before drawing; the
 * other programs are compiled on demand or one at a time by BuildOneAhead. The lookups share a
 * pattern: find the entry by key, fill it on a miss, stamp it with the current frame where it can
 * age, and return a pointer the cache still owns. Forget then drops what has gone unused for too
 * long or whose source or owner has died.
 */
#include "platform/render/internal/GlRendererImpl.h"

#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Font.h"
#include "platform/render/GlContext.h"
#include "platform/render/GlSceneShader.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PictureLibrary.h"
#include "platform/render/ProceduralMesh.h"

#include "platform/render/GlApi.h"

namespace Engine {

using namespace internal;

// Compiles on the first request and returns at once when the program already exists. A failure is
// remembered, so a broken shader is compiled once, and later calls return false without writing to
// `error`.
bool GlRenderer::Impl::BuildProgram(Look look, bool textured, std::string& error) {
    // Both tables are indexed by the value of Look, so their order has to follow that enum.
    static const char* const names[] = {"Standard", "Ice", "Glass", "Glow", "Unlit"};
    static const char* const defines[] = {"#define LIT\n", "#define ICE\n", "#define GLASS\n",
                                          "#define GLOW\n", "#define UNLIT\n"};
    auto i = static_cast<size_t>(look);
    // Two slots a look: look 3 is at 6 untextured and at 7 textured.
    Program& p = programs[2 * i + (textured ? 1 : 0)];
    if (p.shader.valid()) return true;
    std::string define = std::string(defines[i]) + (textured ? "#define TEXTURED\n" : "");
    if (!p.failed &&
        p.shader.Build(names[i], define, GlSceneShader::kVertex, GlSceneShader::kFragment, gles, error)) {
        // Uniform locations belong to a linked program, so they are looked up after the build and
        // not before.
        p.Locate();
        return true;
    }
    p.failed = true;
    return false;
}

// `features` is the index into `skies` and also picks the defines, so it must lie below
// SkyLook::kFeatureCombinations. Failures are remembered as in BuildProgram.
bool GlRenderer::Impl::BuildSky(int features, std::string& error) {
    SkyProgram& sky = skies[static_cast<size_t>(features)];
    if (sky.shader.valid()) return true;
    if (sky.failed || !sky.shader.Build("Sky", SkyShader::Defines(features), SkyShader::kVertex,
                                        SkyShader::kFragment, gles, error)) {
        sky.failed = true;
        return false;
    }
    auto at = [&sky](const char* name) { return sky.shader.Location(name); };
    sky.inverseViewProj = at("uInverseViewProj"), sky.zenith = at("uZenith"), sky.horizon = at("uHorizon");
    sky.ground = at("uGround"), sky.sunDir = at("uSunDir"), sky.sunColor = at("uSunColor");
    sky.cloudColor = at("uCloudColor"), sky.auroraColor = at("uAuroraColor"), sky.shape = at("uShape");
    sky.motion = at("uMotion"), sky.noise = at("uNoise");
    return true;
}

// Walks the slots in order and stops after one attempt, so a call costs at most one compile. A
// failed slot is marked and passed over next time, which lets the walk reach the ones behind it.
void GlRenderer::Impl::BuildOneAhead() {
    std::string error;
    for (size_t i = 0; i < programs.size(); ++i) {
        auto look = static_cast<Look>(i / 2);
        bool textured = i % 2 == 1;
        // Textured lit surfaces are rare: they build when first drawn; unlit is always textured.
        if (textured ? look != Look::Unlit && look != Look::Glow : look == Look::Unlit) continue;
        if (!programs[i].shader.valid() && !programs[i].failed) {
            if (!BuildProgram(look, textured, error)) Log("render: " + error);
            return;
        }
    }
    // A sky's program is built with the first frame it shows in: which of them later scenes
    // draw is not known here.
}

bool GlRenderer::Impl::Build(std::string& error) {
    // The interface's program now: it draws every first frame, and it proves the shared source.
    if (!BuildProgram(Look::Unlit, true, error)) return false;
    // `noise` is filled by CloudNoise and has to hold the whole 128 by 128 picture before the
    // texture is made from it.
    std::vector<uint8_t> noise;
    SkyShader::CloudNoise(128, noise);
    cloudNoise.Create(128, 128, noise.data(), true);
    glGenVertexArrays(1, &emptyVao);

    const uint8_t opaqueWhite[4] = {255, 255, 255, 255};
    white.Create(1, 1, opaqueWhite, true, false);
    // A round soft dot: the default look of a particle.
    constexpr int kDisc = 64;
    std::vector<uint8_t> disc(kDisc * kDisc * 4);
    for (int y = 0; y < kDisc; ++y)
        for (int x = 0; x < kDisc; ++x) {
            // Samples at pixel centres, scaled to -1..1: x = 0 gives -0.984 and x = 63 gives
            // 0.984, so the dot is symmetrical.
            float dx = (static_cast<float>(x) + 0.5f) / kDisc * 2 - 1,
                  dy = (static_cast<float>(y) + 0.5f) / kDisc * 2 - 1;
            // One at the centre and zero at the rim; the clamp keeps the corners, which lie
            // further out than 1, fully clear.
            float falloff = std::clamp(1 - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            uint8_t* p = &disc[static_cast<size_t>(y * kDisc + x) * 4];
            p[0] = p[1] = p[2] = 255;
            // A smooth step instead of a straight ramp, so neither centre nor rim shows a crease:
            // a falloff of 0.25 gives 0.16, and 0.5 gives 0.5.
            p[3] = Byte(falloff * falloff * (3 - 2 * falloff));
        }
    softDisc.Create(kDisc, kDisc, disc.data(), false);
    quad.Update(ProceduralMesh::Quad());
    // Set last, so it stays false when the first program does not build.
    ready = true;
    return true;
}

GlRenderer::Impl::~Impl() {
    // A GL call needs a live context, and at shutdown the context may be gone before the renderer
    // is.
    if (emptyVao && GlContext::alive()) glDeleteVertexArrays(1, &emptyVao);
}

// Finds or makes the entry and recomputes its bounds, chunks and winding when the mesh's version
// has changed. It does not upload; the caller does that through the entry's mesh. `data` must not
// be null. The map owns the entry through a unique_ptr, so the pointer survives a rehash but not
// Forget.
MeshEntry* GlRenderer::Impl::MeshFor(const std::shared_ptr<const MeshData>& data, const MeshRenderer& r) {
    // A mesh with blend shapes is deformed by each renderer's own weights (a pool of icicles
    // shares one mesh), so each renderer gets its own GL copy; other meshes share one.
    bool morphing = !data->blendShapes.empty();
    const void* key = morphing ? static_cast<const void*>(&r) : static_cast<const void*>(data.get());
    auto& slot = meshes[key];
    // A new mesh or renderer at the address of a freed one must not inherit its GL copy.
    if (slot && (slot->source.lock() != data || (morphing && slot->owner.lock() != r.life()))) slot.reset();
    if (!slot) {
        slot = std::make_unique<MeshEntry>();
        slot->source = data;
        slot->morphing = morphing;
        if (morphing) slot->owner = r.life();
    }
    MeshEntry& e = *slot;
    e.lastUsed = frame;
    // The flag is needed because a new entry's version could happen to equal the mesh's.
    if (!e.hasVersion || e.version != data->version) {
        e.hasVersion = true;
        e.version = data->version;
        glm::vec3 lo(1e30f), hi(-1e30f);
        for (Vec3 p : data->positions) {
            lo = glm::min(lo, ToGlm(p));
            hi = glm::max(hi, ToGlm(p));
        }
        // An empty mesh would leave the huge starting bounds in place, so it gets a zero sphere at
        // the origin.
        e.centre = data->positions.empty() ? glm::vec3(0) : (lo + hi) * 0.5f;
        // Half the box's diagonal, so the sphere holds every corner: a box of 2 by 2 by 2 gives
        // 1.73.
        e.radius = data->positions.empty() ? 0 : glm::length(hi - lo) * 0.5f;
        e.chunks.clear();
        const size_t chunkIndices = 3 * kChunkTriangles;
        // A mesh of fewer than two full chunks gains nothing from being split. Morphing meshes are
        // left out because these spheres come from the base positions, which the shapes move.
        if (!morphing && data->IsValid() && data->indices.size() >= 2 * chunkIndices)
            for (size_t first = 0; first < data->indices.size(); first += chunkIndices) {
                glm::vec3 low(1e30f), high(-1e30f);
                for (size_t i = first; i < std::min(first + chunkIndices, data->indices.size()); ++i) {
                    glm::vec3 p = ToGlm(data->positions[data->indices[i]]);
                    low = glm::min(low, p);
                    high = glm::max(high, p);
                }
                e.chunks.push_back({(low + high) * 0.5f, glm::length(high - low) * 0.5f});
            }
        // The longest move of each shape, in the order of blendShapes, so culling can widen the
        // sphere by the weights in use.
        e.shapeReach.clear();
        for (const BlendShape& shape : data->blendShapes) {
            float longest = 0;
            for (Vec3 d : shape.positionDeltas)
                longest = std::max(longest, d.Length());
            e.shapeReach.push_back(longest);
        }
        // The normals say where the front is; a mesh wound the other way round is drawn so.
        float vote = 0;
        // Without a normal for each position there is nothing to compare with; the vote stays at
        // zero and the mesh counts as wound the usual way.
        if (data->normals.size() == data->positions.size() && data->IsValid())
            for (size_t t = 0; t + 2 < data->indices.size(); t += 3) {
                uint32_t a = data->indices[t], b = data->indices[t + 1], c = data->indices[t + 2];
                Vec3 front = Vec3::Cross(data->positions[c] - data->positions[a],
                                         data->positions[b] - data->positions[a]);
                // Each triangle has one vote whatever its size, so a few odd ones do not turn the
                // mesh. With a = (0,0,0), b = (0,1,0), c = (1,0,0), the cross product is (0,0,1),
                // and normals along +z vote +1.
                vote += Vec3::Dot(front, data->normals[a] + data->normals[b] + data->normals[c]) >= 0 ? 1.0f
                                                                                                      : -1.0f;
            }
        e.reversed = vote < 0;
    }
    return &e;
}

// Returns null for an empty path or a picture that did not load. The null is cached too, so a
// missing file is looked for and logged once for each cache.
const GlTexture* GlRenderer::Impl::Picture(const std::string& path, bool tiled) {
    if (path.empty()) return nullptr;
    // Tiling is fixed when the texture is created, so a path used both ways needs two textures.
    auto& cache = tiled ? pictures : edgedPictures;
    auto it = cache.find(path);
    if (it == cache.end()) {
        auto texture = std::make_unique<GlTexture>();
        std::string error;
        // A picture in the library takes precedence over a content file of the same path.
        if (const Bitmap* painted = PictureLibrary::Find(path)) {
            texture->Create(*painted, tiled);
        } else if (std::string file;
                   !Content::Resolve(path, file, error) || !texture->Load(file, tiled, error)) {
            Log("render: " + error);
            texture.reset();
        }
        it = cache.emplace(path, std::move(texture)).first;
    }
    return it->second.get();
}

// Scene text is rasterized at one fixed size and scaled by its quad, so the string alone is the
// key. A failure is not cached: null is returned and the next call tries again.
TextEntry* GlRenderer::Impl::Text(const std::string& text) {
    auto it = texts.find(text);
    if (it == texts.end()) {
        Bitmap picture;
        std::string error;
        auto entry = std::make_unique<TextEntry>();
        if (!Font::Rasterize(text, kTextPixels, true, kTextPixels / 16, picture, error)) {
            Log("render: " + error);
            return nullptr;
        }
        entry->texture.Create(picture, false);
        // Line breaks plus one, so "a\nb" counts two; the caller multiplies this by the character
        // size to get the height.
        entry->lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        entry->aspect = static_cast<float>(picture.width) / static_cast<float>(std::max(picture.height, 1));
        it = texts.emplace(text, std::move(entry)).first;
    }
    it->second->lastUsed = frame;
    return it->second.get();
}

// Adds speed times the time since the last call, so a second call with the same `now` leaves the
// offset as it was.
float GlRenderer::Impl::Scroll(const Renderer& r, float speed, double now) {
    auto [it, added] = scrolls.try_emplace(&r);
    ScrollEntry& e = it->second;
    // The address alone does not identify a renderer: a new one may sit where a freed one was and
    // must start from zero.
    if (added || e.life.lock() != r.life()) {
        e = ScrollEntry{r.life(), 0, 0};
    }
    // Integrated, so a change of speed moves the texture on smoothly from where it is.
    e.offset = std::fmod(e.offset + speed * static_cast<float>(now - e.lastTime), 1024.0f);
    // The remainder by 1024 above keeps the float small enough for short steps to register. The
    // time is stored even at zero speed, so a later restart does not jump over the pause.
    e.lastTime = now;
    return e.offset;
}

// Gathered draw items point into these entries, so this must not run while items still wait to be
// drawn. Pictures are not aged here.
void GlRenderer::Impl::Forget() {
    // The owner is checked for morphing entries alone, since a shared entry never has one set.
    std::erase_if(meshes, [this](const auto& kv) {
        const MeshEntry& e = *kv.second;
        return e.source.expired() || (e.morphing && e.owner.expired()) ||
               frame - e.lastUsed > kForgetAfterFrames;
    });
    std::erase_if(texts, [this](const auto& kv) { return frame - kv.second->lastUsed > kForgetAfterFrames; });
    std::erase_if(scrolls, [](const auto& kv) { return kv.second.life.expired(); });
    staticBatches.Forget(frame);
    for (auto& [size, texts] : interfaceTexts)
        std::erase_if(texts,
                      [this](const auto& kv) { return frame - kv.second->lastUsed > kForgetAfterFrames; });
}

// Unlike Text, this rasterizes at the requested size, so the same string at another size or weight
// is a separate entry. Null means it could not be rasterized.
InterfaceText* GlRenderer::Impl::TextFor(const std::string& text, int pixels, bool bold) {
    auto& texts = interfaceTexts[{pixels, bold}];
    auto it = texts.find(text);
    if (it == texts.end()) {
        Bitmap picture;
        std::string error;
        if (!Font::Rasterize(text, pixels, bold, 0, picture, error)) {
            Log("render: " + error);
            return nullptr;
        }
        auto entry = std::make_unique<InterfaceText>();
        entry->texture.Create(picture, false);
        // Kept because the bitmap goes away here and the interface needs the size in pixels to
        // place the text.
        entry->width = picture.width;
        entry->height = picture.height;
        it = texts.emplace(text, std::move(entry)).first;
    }
    it->second->lastUsed = frame;
    return it->second.get();
}

// Corners bottom-left, top-left, top-right, bottom-right, as RectTransform gives them.

} // namespace Engine
