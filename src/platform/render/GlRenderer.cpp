#include "platform/render/GlRenderer.h"

#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Bitmap.h"
#include "platform/render/Camera.h"
#include "platform/render/Font.h"
#include "platform/render/GlContext.h"
#include "platform/render/GlMesh.h"
#include "platform/render/GlRenderTarget.h"
#include "platform/render/GlSceneShader.h"
#include "platform/render/GlShader.h"
#include "platform/render/GlTexture.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PictureLibrary.h"
#include "platform/render/ProceduralMesh.h"
#include "platform/render/SceneEnvironment.h"
#include "platform/render/Sky.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh3D.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/Window.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

#include "platform/render/GlApi.h"
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <unordered_map>

namespace Engine {

namespace {

enum class Look { Lit, Ice, Glass, Glow, Unlit, Count };
enum class Blend { Opaque, Alpha, Additive };

constexpr int kScrollSpeed = NameId("_ScrollSpeed");
constexpr int kSmoothness = NameId("_Smoothness");
constexpr int kMetallic = NameId("_Metallic");
constexpr int kRim = NameId("_Rim");
constexpr int kAdditive = NameId("_Additive");
constexpr int kEmission = NameId("_EmissionColor");
// GL copies unused for this many drawn frames are let go.
constexpr int64_t kForgetAfterFrames = 300;
constexpr int kTextPixels = 64; // rasterised height of one line of 3D text

glm::vec3 ToGlm(Vec3 v) {
    return {v.x, v.y, v.z};
}
glm::quat ToGlm(Quat q) {
    return {q.w, q.x, q.y, q.z};
}

glm::mat4 LocalMatrix(const Transform& t) {
    glm::mat4 m = glm::translate(glm::mat4(1), ToGlm(t.localPosition()));
    m *= glm::mat4_cast(ToGlm(t.localRotation()));
    return glm::scale(m, ToGlm(t.localScale()));
}

glm::mat4 WorldMatrix(const Transform& t) {
    return t.parent() ? WorldMatrix(*t.parent()) * LocalMatrix(t) : LocalMatrix(t);
}

// The world is left-handed with the camera looking along +z; GL's eye space looks along -z.
glm::mat4 ViewMatrix(Vec3 position, Quat rotation) {
    glm::mat4 camera = glm::translate(glm::mat4(1), ToGlm(position)) * glm::mat4_cast(ToGlm(rotation));
    return glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * glm::inverse(camera);
}

Look LookOf(const std::string& shader, Blend& blend) {
    if (shader == "Ice") return Look::Ice;
    if (shader == "Glass") {
        blend = Blend::Alpha;
        return Look::Glass;
    }
    if (shader == "Glow") return Look::Glow;
    if (shader == "Unlit" || shader == "Sky") return Look::Unlit;
    if (shader == "Particle" || shader == "Particles") {
        blend = Blend::Alpha;
        return Look::Unlit;
    }
    if (shader == "ParticleAdditive" || shader == "Additive") {
        blend = Blend::Additive;
        return Look::Unlit;
    }
    return Look::Lit;
}

float FloatOf(const Material* m, int id, float fallback) {
    float v = fallback;
    if (m) m->properties().TryGetFloat(id, v);
    return v;
}

Rgba Multiply(Rgba a, Rgba b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

struct Plane {
    glm::vec3 normal;
    float d;
};

// The view's six planes, normals inwards, from the combined matrix (Gribb and Hartmann).
std::array<Plane, 6> FrustumOf(const glm::mat4& m) {
    std::array<Plane, 6> planes;
    glm::vec4 rows[4];
    for (int r = 0; r < 4; ++r)
        rows[r] = glm::vec4(m[0][r], m[1][r], m[2][r], m[3][r]);
    const glm::vec4 sides[6] = {rows[3] + rows[0], rows[3] - rows[0], rows[3] + rows[1],
                                rows[3] - rows[1], rows[3] + rows[2], rows[3] - rows[2]};
    for (int i = 0; i < 6; ++i) {
        float len = glm::length(glm::vec3(sides[i]));
        planes[static_cast<size_t>(i)] = {glm::vec3(sides[i]) / len, sides[i].w / len};
    }
    return planes;
}

bool Outside(const std::array<Plane, 6>& frustum, glm::vec3 centre, float radius) {
    for (const Plane& p : frustum)
        if (glm::dot(p.normal, centre) + p.d < -radius) return true;
    return false;
}

struct Lighting {
    glm::vec3 sunDir{0.3f, 1, -0.5f};
    glm::vec3 sunColor{1, 0.96f, 0.9f};
    glm::vec3 ambient{0.45f, 0.5f, 0.6f};
    SkyLook sky;
    bool hasSky = false;
    bool fog = false;
    float fogStart = 50, fogEnd = 300;
    glm::vec3 fogColor{0.8f, 0.85f, 0.9f};
};

struct Program {
    GlShader shader;
    int viewProj = -1, model = -1, normalMatrix = -1, uvTransform = -1, texture = -1, color = -1,
        emission = -1, surface = -1, cameraPos = -1, sunDir = -1, sunColor = -1, ambient = -1, zenith = -1,
        horizon = -1, ground = -1, fog = -1, fogColor = -1, time = -1;
    int64_t stamp = -1; // the pass whose shared values it holds

    void Locate() {
        auto at = [this](const char* name) { return shader.Location(name); };
        viewProj = at("uViewProj"), model = at("uModel"), normalMatrix = at("uNormalMatrix");
        uvTransform = at("uUvTransform"), texture = at("uTexture"), color = at("uColor");
        emission = at("uEmission"), surface = at("uSurface"), cameraPos = at("uCameraPos");
        sunDir = at("uSunDir"), sunColor = at("uSunColor"), ambient = at("uAmbient");
        zenith = at("uSkyZenith"), horizon = at("uSkyHorizon"), ground = at("uSkyGround");
        fog = at("uFog"), fogColor = at("uFogColor"), time = at("uTime");
    }
};

struct SkyProgram {
    GlShader shader;
    int inverseViewProj = -1, zenith = -1, horizon = -1, ground = -1, sunDir = -1, sunColor = -1,
        cloudColor = -1, auroraColor = -1, shape = -1, motion = -1, noise = -1;
};

struct MeshEntry {
    std::weak_ptr<const MeshData> source;
    std::weak_ptr<Life> owner; // for a morphing mesh, the renderer whose weights it carries
    bool morphing = false;
    GlMesh mesh;
    bool hasVersion = false;
    uint32_t version = 0;
    glm::vec3 centre{0};
    float radius = 0;
    bool reversed = false; // wound clockwise seen from the front; drawn with the other front face
    int64_t lastUsed = 0;
};

struct TextEntry {
    GlTexture texture;
    float aspect = 1; // width over height
    int lines = 1;
    int64_t lastUsed = 0;
};

struct InterfaceText {
    GlTexture texture;
    int width = 0, height = 0; // pixels
    int64_t lastUsed = 0;
};

// A run of interface quads sharing one picture, drawn in the order the interface lists them.
struct InterfaceDraw {
    const GlTexture* texture = nullptr;
    int first = 0, count = 0;
};

struct ScrollEntry {
    std::weak_ptr<Life> life;
    float offset = 0;
    double lastTime = 0;
};

struct DrawItem {
    Look look = Look::Lit;
    Blend blend = Blend::Opaque;
    const GlMesh* mesh = nullptr; // null: a range of the frame's streamed batch
    int first = 0, count = 0;
    glm::mat4 model{1};
    Rgba color;
    glm::vec3 emission{0};
    glm::vec4 surface{0.3f, 0, 0.25f, 0};
    glm::vec4 uvTransform{1, 1, 0, 0};
    const GlTexture* texture = nullptr;
    bool reversed = false;
    bool twoSided = false;
    int sortingOrder = 0;
    float distance = 0;
};

} // namespace

struct GlRenderer::Impl {
    bool ready = false;
    Window* window = nullptr;
    std::array<Program, static_cast<size_t>(Look::Count)> programs;
    SkyProgram sky;
    unsigned emptyVao = 0;
    GlTexture white;
    GlTexture softDisc;
    GlTexture cloudNoise;
    GlMesh quad;
    GlMesh stream;
    GlRenderTarget target;
    RenderStats stats;
    int64_t frame = 0;
    int64_t pass = 0;

    std::unordered_map<const void*, std::unique_ptr<MeshEntry>> meshes;   // by mesh, or by renderer
    std::unordered_map<std::string, std::unique_ptr<GlTexture>> pictures; // null: failed to load
    std::unordered_map<std::string, std::unique_ptr<GlTexture>> edgedPictures;
    std::unordered_map<std::string, std::unique_ptr<TextEntry>> texts;
    std::unordered_map<const Renderer*, ScrollEntry> scrolls;
    // Interface text by pixel size and weight, then by text, so a lookup copies no string.
    std::map<std::pair<int, bool>, std::unordered_map<std::string, std::unique_ptr<InterfaceText>>>
        interfaceTexts;

    // Reused every frame so drawing settles into no allocation.
    std::vector<Renderer*> renderers;
    std::vector<Camera*> cameras;
    std::vector<DrawItem> opaque;
    std::vector<DrawItem> blended;
    std::vector<GlVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<Vec3> points;
    std::vector<float> widths;
    std::vector<Canvas*> canvases;
    std::vector<InterfaceDraw> interfaceDraws;

    // Pass state.
    glm::mat4 viewProj{1};
    glm::vec3 cameraPos{0};
    glm::vec3 cameraRight{1, 0, 0}, cameraUp{0, 1, 0}, cameraForward{0, 0, 1};
    Quat cameraRotation;
    std::array<Plane, 6> frustum{};
    Lighting light;
    float time = 0;

    ~Impl();
    bool Build(bool gles, std::string& error);
    MeshEntry* MeshFor(const std::shared_ptr<const MeshData>& data, const MeshRenderer& r);
    // Material textures tile; sprites and interface images stop at their edges.
    const GlTexture* Picture(const std::string& path, bool tiled = true);
    TextEntry* Text(const std::string& text);
    float Scroll(const Renderer& r, float speed, double now);
    void Forget();

    void Gather(World& world);
    void GatherMesh(MeshRenderer& r, double now);
    void GatherParticles(ParticleSystem& p);
    void GatherTrail(TrailRenderer& t);
    void GatherLine(LineRenderer& l);
    void GatherSprite(SpriteRenderer& s);
    void GatherText(TextMesh3D& t);
    DrawItem ItemFor(const Renderer& r, const Material* m) const;
    void Strip(const std::vector<Vec3>& points, const std::vector<float>& widths, Rgba from, Rgba to,
               Rgba tint, DrawItem item, Vec3 sortPoint);
    void AddStreamed(DrawItem item, size_t firstIndex, Vec3 sortPoint);

    void RenderCamera(const Camera& camera, int width, int height, bool first);
    void RenderInterface(World& world, int width, int height);
    void GatherGraphics(const Object& o, float alpha);
    void AddScreenQuad(const Vec2 corners[4], Vec2 uvMin, Vec2 uvMax, Rgba colour, const GlTexture* texture);
    InterfaceText* TextFor(const std::string& text, int pixels, bool bold);
    void DrawItems(std::vector<DrawItem>& items);
    void DrawSky();
    Program& Use(Look look);
};

bool GlRenderer::Impl::Build(bool gles, std::string& error) {
    const char* names[] = {"Standard", "Ice", "Glass", "Glow", "Unlit"};
    const char* defines[] = {"#define LIT\n", "#define ICE\n", "#define GLASS\n", "#define GLOW\n",
                             "#define UNLIT\n"};
    for (size_t i = 0; i < programs.size(); ++i) {
        if (!programs[i].shader.Build(names[i], defines[i], GlSceneShader::kVertex, GlSceneShader::kFragment,
                                      gles, error))
            return false;
        programs[i].Locate();
    }
    if (!sky.shader.Build("Sky", "", SkyShader::kVertex, SkyShader::kFragment, gles, error)) return false;
    auto at = [this](const char* name) { return sky.shader.Location(name); };
    sky.inverseViewProj = at("uInverseViewProj"), sky.zenith = at("uZenith"), sky.horizon = at("uHorizon");
    sky.ground = at("uGround"), sky.sunDir = at("uSunDir"), sky.sunColor = at("uSunColor");
    sky.cloudColor = at("uCloudColor"), sky.auroraColor = at("uAuroraColor"), sky.shape = at("uShape");
    sky.motion = at("uMotion"), sky.noise = at("uNoise");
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
            float dx = (static_cast<float>(x) + 0.5f) / kDisc * 2 - 1,
                  dy = (static_cast<float>(y) + 0.5f) / kDisc * 2 - 1;
            float falloff = std::clamp(1 - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            uint8_t* p = &disc[static_cast<size_t>(y * kDisc + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = Byte(falloff * falloff * (3 - 2 * falloff));
        }
    softDisc.Create(kDisc, kDisc, disc.data(), false);
    quad.Update(ProceduralMesh::Quad());
    ready = true;
    return true;
}

GlRenderer::Impl::~Impl() {
    if (emptyVao && GlContext::alive()) glDeleteVertexArrays(1, &emptyVao);
}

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
    e.mesh.Update(*data, r.blendWeights());
    if (!e.hasVersion || e.version != data->version) {
        e.hasVersion = true;
        e.version = data->version;
        glm::vec3 lo(1e30f), hi(-1e30f);
        for (Vec3 p : data->positions) {
            lo = glm::min(lo, ToGlm(p));
            hi = glm::max(hi, ToGlm(p));
        }
        e.centre = data->positions.empty() ? glm::vec3(0) : (lo + hi) * 0.5f;
        e.radius = data->positions.empty() ? 0 : glm::length(hi - lo) * 0.5f;
        // The normals say where the front is; a mesh wound the other way round is drawn so.
        float vote = 0;
        if (data->normals.size() == data->positions.size() && data->IsValid())
            for (size_t t = 0; t + 2 < data->indices.size(); t += 3) {
                uint32_t a = data->indices[t], b = data->indices[t + 1], c = data->indices[t + 2];
                Vec3 front = Vec3::Cross(data->positions[c] - data->positions[a],
                                         data->positions[b] - data->positions[a]);
                vote += Vec3::Dot(front, data->normals[a] + data->normals[b] + data->normals[c]) >= 0 ? 1.0f
                                                                                                      : -1.0f;
            }
        e.reversed = vote < 0;
    }
    return &e;
}

const GlTexture* GlRenderer::Impl::Picture(const std::string& path, bool tiled) {
    if (path.empty()) return nullptr;
    auto& cache = tiled ? pictures : edgedPictures;
    auto it = cache.find(path);
    if (it == cache.end()) {
        auto texture = std::make_unique<GlTexture>();
        std::string error;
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
        entry->lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        entry->aspect = static_cast<float>(picture.width) / static_cast<float>(std::max(picture.height, 1));
        it = texts.emplace(text, std::move(entry)).first;
    }
    it->second->lastUsed = frame;
    return it->second.get();
}

float GlRenderer::Impl::Scroll(const Renderer& r, float speed, double now) {
    auto [it, added] = scrolls.try_emplace(&r);
    ScrollEntry& e = it->second;
    if (added || e.life.lock() != r.life()) {
        e = ScrollEntry{r.life(), 0, 0};
    }
    // Integrated, so a change of speed moves the texture on smoothly from where it is.
    e.offset = std::fmod(e.offset + speed * static_cast<float>(now - e.lastTime), 1024.0f);
    e.lastTime = now;
    return e.offset;
}

void GlRenderer::Impl::Forget() {
    std::erase_if(meshes, [this](const auto& kv) {
        const MeshEntry& e = *kv.second;
        return e.source.expired() || (e.morphing && e.owner.expired()) ||
               frame - e.lastUsed > kForgetAfterFrames;
    });
    std::erase_if(texts, [this](const auto& kv) { return frame - kv.second->lastUsed > kForgetAfterFrames; });
    std::erase_if(scrolls, [](const auto& kv) { return kv.second.life.expired(); });
    for (auto& [size, texts] : interfaceTexts)
        std::erase_if(texts,
                      [this](const auto& kv) { return frame - kv.second->lastUsed > kForgetAfterFrames; });
}

DrawItem GlRenderer::Impl::ItemFor(const Renderer& r, const Material* m) const {
    DrawItem item;
    item.blend = m && m->transparent ? Blend::Alpha : Blend::Opaque;
    item.look = m ? LookOf(m->shader, item.blend) : Look::Lit;
    if (FloatOf(m, kAdditive, 0) > 0.5f) item.blend = Blend::Additive;
    item.color = r.EffectiveColor(Material::kColor);
    Rgba emission{0, 0, 0};
    if (m) m->properties().TryGetColor(kEmission, emission);
    item.emission = {emission.r, emission.g, emission.b};
    item.surface = {FloatOf(m, kSmoothness, item.look == Look::Glass ? 0.9f : 0.3f), FloatOf(m, kMetallic, 0),
                    FloatOf(m, kRim, 0.25f), 0};
    if (m) item.uvTransform = {m->textureScale.x, m->textureScale.y, 0, 0};
    item.sortingOrder = r.sortingOrder;
    return item;
}

void GlRenderer::Impl::Gather(World& world) {
    opaque.clear();
    blended.clear();
    vertices.clear();
    indices.clear();
    renderers.clear();
    world.FindObjectsOfType(renderers);
    double now = world.time().time;
    for (Renderer* r : renderers) {
        if (!r->enabled() || r->object().destroyPending()) continue;
        if (auto* m = dynamic_cast<MeshRenderer*>(r))
            GatherMesh(*m, now);
        else if (auto* p = dynamic_cast<ParticleSystem*>(r))
            GatherParticles(*p);
        else if (auto* t = dynamic_cast<TrailRenderer*>(r))
            GatherTrail(*t);
        else if (auto* l = dynamic_cast<LineRenderer*>(r))
            GatherLine(*l);
        else if (auto* s = dynamic_cast<SpriteRenderer*>(r))
            GatherSprite(*s);
        else if (auto* x = dynamic_cast<TextMesh3D*>(r))
            GatherText(*x);
    }
}

void GlRenderer::Impl::GatherMesh(MeshRenderer& r, double now) {
    std::shared_ptr<const MeshData> data = r.sharedMesh();
    if (!data || data->indices.empty()) return;
    MeshEntry* entry = MeshFor(data, r);
    glm::mat4 model = WorldMatrix(r.transform());
    glm::vec3 centre = glm::vec3(model * glm::vec4(entry->centre, 1));
    float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                            glm::length(glm::vec3(model[2]))});
    // Morphing meshes reach past their base bounds; there are few of them, so they are not culled.
    if (data->blendShapes.empty() && Outside(frustum, centre, entry->radius * scale)) {
        ++stats.culled;
        return;
    }
    const Material* m = r.sharedMaterial.get();
    DrawItem item = ItemFor(r, m);
    item.mesh = &entry->mesh;
    item.count = entry->mesh.indexCount();
    item.model = model;
    item.reversed = entry->reversed;
    item.texture = m ? Picture(m->texture) : nullptr;
    if (float speed = r.EffectiveFloat(kScrollSpeed); speed != 0 || scrolls.contains(&r))
        item.uvTransform.w = Scroll(r, speed, now);
    item.distance = glm::distance(centre, cameraPos);
    (item.blend == Blend::Opaque ? opaque : blended).push_back(item);
}

void GlRenderer::Impl::AddStreamed(DrawItem item, size_t firstIndex, Vec3 sortPoint) {
    item.first = static_cast<int>(firstIndex);
    item.count = static_cast<int>(indices.size() - firstIndex);
    if (item.count == 0) return;
    item.twoSided = true;
    item.distance = glm::distance(ToGlm(sortPoint), cameraPos);
    if (item.blend == Blend::Opaque) item.blend = Blend::Alpha;
    blended.push_back(item);
}

void GlRenderer::Impl::GatherParticles(ParticleSystem& p) {
    if (p.particleCount() == 0) return;
    const Material* m = p.sharedMaterial.get();
    DrawItem item = ItemFor(p, m);
    if (!m) item.blend = Blend::Alpha;
    item.look = Look::Unlit;
    item.texture = m && !m->texture.empty() ? Picture(m->texture) : &softDisc;
    size_t firstIndex = indices.size();
    glm::vec3 normal = -cameraForward;
    for (const Particle& particle : p.particles()) {
        float half = particle.size * 0.5f;
        if (half <= 0) continue;
        Rgba c = particle.color;
        glm::vec3 centre = ToGlm(particle.position);
        auto base = static_cast<uint32_t>(vertices.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& k : corners) {
            glm::vec3 at = centre + (cameraRight * k[0] + cameraUp * k[1]) * half;
            vertices.push_back({{at.x, at.y, at.z},
                                {normal.x, normal.y, normal.z},
                                {(k[0] + 1) * 0.5f, (k[1] + 1) * 0.5f},
                                {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}});
        }
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    AddStreamed(item, firstIndex, p.transform().position());
}

// A camera-facing band through `pts`, colour running from `from` (first point) to `to` (last).
void GlRenderer::Impl::Strip(const std::vector<Vec3>& pts, const std::vector<float>& widths, Rgba from,
                             Rgba to, Rgba tint, DrawItem item, Vec3 sortPoint) {
    if (pts.size() < 2) return;
    size_t firstIndex = indices.size();
    auto base = static_cast<uint32_t>(vertices.size());
    size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
        glm::vec3 p = ToGlm(pts[i]);
        glm::vec3 tangent = ToGlm(pts[std::min(i + 1, n - 1)] - pts[i > 0 ? i - 1 : 0]);
        glm::vec3 toCamera = cameraPos - p;
        glm::vec3 side = glm::cross(tangent, toCamera);
        float len = glm::length(side);
        side = len > 1e-6f ? side / len : cameraRight;
        float t = static_cast<float>(i) / static_cast<float>(n - 1);
        Rgba c = Multiply(Rgba::Lerp(from, to, t), tint);
        glm::vec3 normal = glm::length(toCamera) > 1e-6f ? glm::normalize(toCamera) : -cameraForward;
        float half = widths[i] * 0.5f;
        for (float s : {-1.0f, 1.0f}) {
            glm::vec3 at = p + side * (half * s);
            vertices.push_back({{at.x, at.y, at.z},
                                {normal.x, normal.y, normal.z},
                                {t, s < 0 ? 0.0f : 1.0f},
                                {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}});
        }
    }
    for (uint32_t i = 0; i + 1 < static_cast<uint32_t>(n); ++i) {
        uint32_t a = base + 2 * i;
        indices.insert(indices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
    }
    item.color = {1, 1, 1, 1};
    AddStreamed(item, firstIndex, sortPoint);
}

void GlRenderer::Impl::GatherTrail(TrailRenderer& t) {
    int n = t.positionCount();
    if (n < 1) return;
    points.clear();
    for (int i = 0; i < n; ++i)
        points.push_back(t.GetPosition(i));
    // The band reaches the object itself, not only the last recorded point.
    Vec3 head = t.transform().position();
    if (Vec3::Distance(head, points.back()) > 1e-4f && t.emitting) points.push_back(head);
    if (points.size() < 2) return;
    widths.clear();
    for (size_t i = 0; i < points.size(); ++i) {
        float k = static_cast<float>(i) / static_cast<float>(points.size() - 1); // 0 oldest, 1 newest
        widths.push_back(t.endWidth + (t.startWidth - t.endWidth) * k);
    }
    const Material* m = t.sharedMaterial.get();
    DrawItem item = ItemFor(t, m);
    item.look = m && m->shader == "Glow" ? Look::Glow : Look::Unlit;
    item.texture = m ? Picture(m->texture) : nullptr;
    Strip(points, widths, t.endColor, t.startColor, t.EffectiveColor(Material::kColor), item, head);
}

void GlRenderer::Impl::GatherLine(LineRenderer& l) {
    int n = l.positionCount();
    if (n < 2) return;
    points.clear();
    for (int i = 0; i < n; ++i)
        points.push_back(l.WorldPosition(i));
    if (l.loop) points.push_back(points.front());
    widths.clear();
    Vec3 middle;
    for (size_t i = 0; i < points.size(); ++i) {
        float k = static_cast<float>(i) / static_cast<float>(points.size() - 1);
        widths.push_back(l.startWidth + (l.endWidth - l.startWidth) * k);
        middle += points[i] / static_cast<float>(points.size());
    }
    const Material* m = l.sharedMaterial.get();
    DrawItem item = ItemFor(l, m);
    item.look = m && m->shader == "Glow" ? Look::Glow : Look::Unlit;
    item.texture = m ? Picture(m->texture) : nullptr;
    Strip(points, widths, l.startColor, l.endColor, l.EffectiveColor(Material::kColor), item, middle);
}

void GlRenderer::Impl::GatherSprite(SpriteRenderer& s) {
    if (s.sprite.empty()) return;
    const GlTexture* picture = Picture(s.sprite, false);
    if (!picture) return;
    const Material* m = s.sharedMaterial.get();
    DrawItem item = ItemFor(s, m);
    item.look = Look::Unlit;
    if (item.blend == Blend::Opaque) item.blend = Blend::Alpha;
    item.texture = picture;
    item.color = Multiply(s.color, item.color);
    item.mesh = &quad;
    item.count = quad.indexCount();
    item.twoSided = true;
    item.model = WorldMatrix(s.transform()) *
                 glm::scale(glm::mat4(1), glm::vec3(s.size.x * (s.flipX ? -1.0f : 1.0f),
                                                    s.size.y * (s.flipY ? -1.0f : 1.0f), 1));
    item.distance = glm::distance(glm::vec3(item.model[3]), cameraPos);
    blended.push_back(item);
}

void GlRenderer::Impl::GatherText(TextMesh3D& t) {
    if (t.text.empty()) return;
    TextEntry* text = Text(t.text);
    if (!text) return;
    const Material* m = t.sharedMaterial.get();
    DrawItem item = ItemFor(t, m);
    item.look = Look::Unlit;
    if (item.blend == Blend::Opaque) item.blend = Blend::Alpha;
    item.texture = &text->texture;
    item.color = Multiply(t.color, item.color);
    item.mesh = &quad;
    item.count = quad.indexCount();
    item.twoSided = true;
    float height = t.characterSize * static_cast<float>(text->lines);
    float width = height * text->aspect;
    float shift = t.anchor == TextAnchor::Left    ? width * 0.5f
                  : t.anchor == TextAnchor::Right ? -width * 0.5f
                                                  : 0;
    glm::mat4 place = WorldMatrix(t.transform());
    if (t.faceCamera) {
        // Keep the object's position and size but turn it to look the way the camera does, so
        // its face (-z) is towards the view.
        glm::vec3 scale{glm::length(glm::vec3(place[0])), glm::length(glm::vec3(place[1])),
                        glm::length(glm::vec3(place[2]))};
        place = glm::translate(glm::mat4(1), glm::vec3(place[3])) * glm::mat4_cast(ToGlm(cameraRotation)) *
                glm::scale(glm::mat4(1), scale);
    }
    item.model = place * glm::translate(glm::mat4(1), glm::vec3(shift, 0, 0)) *
                 glm::scale(glm::mat4(1), glm::vec3(width, height, 1));
    item.distance = glm::distance(glm::vec3(item.model[3]), cameraPos);
    blended.push_back(item);
}

GlRenderer::GlRenderer(World& world) : world_(world), impl_(std::make_unique<Impl>()) {}

GlRenderer::~GlRenderer() = default;

bool GlRenderer::Attach(Window& window, std::string& error) {
    Detach();
    if (!impl_->Build(window.gles(), error)) {
        Detach();
        return false;
    }
    impl_->window = &window;
    return true;
}

void GlRenderer::Detach() {
    // The old state frees its GL objects as it goes.
    impl_ = std::make_unique<Impl>();
}

bool GlRenderer::attached() const {
    return impl_->ready;
}

void GlRenderer::Finish() const {
    if (impl_->ready) glFinish();
}

const RenderStats& GlRenderer::stats() const {
    return impl_->stats;
}

void GlRenderer::SceneUnloaded() {
    impl_->scrolls.clear();
}

void GlRenderer::Draw() {
    if (!impl_->ready || !impl_->window) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    int w = impl_->window->drawableWidth(), h = impl_->window->drawableHeight();
    glViewport(0, 0, w, h);
    Render(w, h);
}

bool GlRenderer::Capture(int width, int height, Bitmap& out, std::string& error) {
    if (!impl_->ready) {
        error = "the renderer has no GL context";
        return false;
    }
    GlRenderTarget& target = impl_->target;
    if ((target.width() != width || target.height() != height) && !target.Create(width, height, 4)) {
        error = "no offscreen framebuffer of " + std::to_string(width) + " x " + std::to_string(height);
        return false;
    }
    target.Bind();
    Render(width, height);
    target.Read(out);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

void GlRenderer::Render(int width, int height) {
    Impl& s = *impl_;
    if (!s.ready || width <= 0 || height <= 0) return;
    s.stats = {};
    ++s.frame;
    s.time = static_cast<float>(world_.time().time);

    s.light = Lighting{};
    if (const SceneEnvironment* env = SceneEnvironment::Find(world_)) {
        Vec3 towards = -env->sunDirection.Normalized();
        s.light.sunDir = ToGlm(towards.SqrLength() > 0 ? towards : Vec3::Up());
        s.light.sunColor = glm::vec3(env->sunColor.r, env->sunColor.g, env->sunColor.b) * env->sunIntensity;
        s.light.ambient = {env->ambientColor.r, env->ambientColor.g, env->ambientColor.b};
        s.light.fog = env->fog;
        s.light.fogStart = env->fogStart;
        s.light.fogEnd = env->fogEnd;
        s.light.fogColor = {env->fogColor.r, env->fogColor.g, env->fogColor.b};
        if (env->skybox && env->skybox->shader == "Sky") {
            s.light.sky = SkyLook::From(*env->skybox);
            s.light.hasSky = true;
        }
    }

    s.cameras.clear();
    world_.FindObjectsOfType(s.cameras);
    std::erase_if(s.cameras, [](Camera* c) { return !c->enabled() || c->object().destroyPending(); });
    std::stable_sort(s.cameras.begin(), s.cameras.end(),
                     [](Camera* a, Camera* b) { return a->depth < b->depth; });

    glViewport(0, 0, width, height);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (s.cameras.empty()) {
        glClearColor(0.05f, 0.05f, 0.07f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (size_t i = 0; i < s.cameras.size(); ++i)
        s.RenderCamera(*s.cameras[i], width, height, i == 0);
    s.RenderInterface(world_, width, height);
    glBindVertexArray(0);
    if (s.frame % 60 == 0) s.Forget();
}

void GlRenderer::Impl::RenderCamera(const Camera& camera, int width, int height, bool first) {
    const Transform& t = camera.transform();
    cameraRotation = t.rotation();
    cameraPos = ToGlm(t.position());
    cameraRight = ToGlm(cameraRotation * Vec3::Right());
    cameraUp = ToGlm(cameraRotation * Vec3::Up());
    cameraForward = ToGlm(cameraRotation * Vec3::Forward());
    float aspect = static_cast<float>(width) / static_cast<float>(height);
    float nearPlane = std::max(camera.nearClipPlane, 1e-3f);
    float farPlane = std::max(camera.farClipPlane, nearPlane * 2);
    glm::mat4 projection = glm::perspective(glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f)),
                                            aspect, nearPlane, farPlane);
    viewProj = projection * ViewMatrix(t.position(), cameraRotation);
    frustum = FrustumOf(viewProj);
    ++pass;

    // Reflections and fog take the sky's colours; without a sky, the camera's background.
    if (!light.hasSky) {
        Rgba b = camera.backgroundColor;
        light.sky.zenith = {b.r * 0.9f, b.g * 0.9f, b.b * 0.95f};
        light.sky.horizon = b;
        light.sky.ground = {light.ambient.r, light.ambient.g, light.ambient.b};
    }

    if (first) {
        Rgba b = light.hasSky ? light.sky.horizon : camera.backgroundColor;
        glClearColor(b.r, b.g, b.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    Gather(camera.world());
    if (!vertices.empty()) stream.Stream(vertices, indices);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // Front to back among opaque things, and few program changes.
    std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        return a.look != b.look ? a.look < b.look : a.distance < b.distance;
    });
    DrawItems(opaque);
    if (first && light.hasSky) DrawSky();

    std::stable_sort(blended.begin(), blended.end(), [](const DrawItem& a, const DrawItem& b) {
        return a.sortingOrder != b.sortingOrder ? a.sortingOrder < b.sortingOrder : a.distance > b.distance;
    });
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    DrawItems(blended);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glFrontFace(GL_CCW);
}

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
        entry->width = picture.width;
        entry->height = picture.height;
        it = texts.emplace(text, std::move(entry)).first;
    }
    it->second->lastUsed = frame;
    return it->second.get();
}

// Corners bottom-left, top-left, top-right, bottom-right, as RectTransform gives them.
void GlRenderer::Impl::AddScreenQuad(const Vec2 corners[4], Vec2 uvMin, Vec2 uvMax, Rgba c,
                                     const GlTexture* texture) {
    if (c.a <= 0) return;
    if (!texture) texture = &white;
    if (interfaceDraws.empty() || interfaceDraws.back().texture != texture)
        interfaceDraws.push_back({texture, static_cast<int>(indices.size()), 0});
    auto base = static_cast<uint32_t>(vertices.size());
    const Vec2 uvs[4] = {uvMin, {uvMin.x, uvMax.y}, uvMax, {uvMax.x, uvMin.y}};
    for (int i = 0; i < 4; ++i)
        vertices.push_back({{corners[i].x, corners[i].y, 0},
                            {0, 0, 1},
                            {uvs[i].x, uvs[i].y},
                            {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    interfaceDraws.back().count += 6;
}

void GlRenderer::Impl::GatherGraphics(const Object& o, float alpha) {
    if (!o.activeInHierarchy()) return;
    if (const CanvasGroup* group = o.GetComponent<CanvasGroup>(); group && group->enabled())
        alpha = group->ignoreParentGroups ? group->alpha : alpha * group->alpha;
    const RectTransform* rect = o.GetComponent<RectTransform>();
    const Canvas* canvas = rect ? rect->canvas() : nullptr;
    if (rect && canvas && alpha > 0) {
        Vec2 c[4];
        rect->GetScreenCorners(c);
        Vec2 across = c[3] - c[0], up = c[1] - c[0];
        if (const auto* image = o.GetComponent<Engine::Image>(); image && image->enabled()) {
            const GlTexture* picture = Picture(image->sprite, false);
            Rgba colour = image->color;
            colour.a *= alpha;
            Vec2 q[4] = {c[0], c[1], c[2], c[3]};
            Vec2 uvMax{1, 1};
            if (image->preserveAspect && picture && picture->height() > 0 && across.Length() > 0 &&
                up.Length() > 0) {
                float pictureAspect =
                    static_cast<float>(picture->width()) / static_cast<float>(picture->height());
                float rectAspect = across.Length() / up.Length();
                // Shrink the long side about the centre until the picture fits undistorted.
                Vec2 sx = across, sy = up;
                if (rectAspect > pictureAspect)
                    sx = across * (pictureAspect / rectAspect);
                else
                    sy = up * (rectAspect / pictureAspect);
                Vec2 origin = c[0] + (across - sx) * 0.5f + (up - sy) * 0.5f;
                across = sx, up = sy;
                q[0] = origin, q[1] = origin + up, q[2] = origin + up + across, q[3] = origin + across;
            }
            if (image->type == Engine::Image::Type::Filled) {
                float f = std::clamp(image->fillAmount, 0.0f, 1.0f);
                q[2] = q[1] + across * f;
                q[3] = q[0] + across * f;
                uvMax.x = f;
            }
            AddScreenQuad(q, {0, 0}, uvMax, colour, picture);
        }
        if (const auto* text = o.GetComponent<Engine::Text>();
            text && text->enabled() && !text->text.empty()) {
            // Rasterised at the canvas's pixel size; the rectangle's own scale stretches the quad.
            float canvasScale = canvas->scaleFactor();
            int pixels = std::clamp(static_cast<int>(std::lround(text->fontSize * canvasScale)), 4, 256);
            float width = rect->size().x * canvasScale;
            float stretch = width > 0 ? across.Length() / width : 1.0f;
            if (InterfaceText* picture = TextFor(text->text, pixels, text->bold); picture && stretch > 0) {
                Vec2 ux = across.Length() > 0 ? across / across.Length() : Vec2{1, 0};
                Vec2 uy = up.Length() > 0 ? up / up.Length() : Vec2{0, 1};
                float tw = static_cast<float>(picture->width) * stretch;
                float th = static_cast<float>(picture->height) * stretch;
                float x = text->alignment == Engine::Text::Alignment::Left    ? 0
                          : text->alignment == Engine::Text::Alignment::Right ? across.Length() - tw
                                                                              : (across.Length() - tw) * 0.5f;
                float y = (up.Length() - th) * 0.5f;
                Vec2 origin = c[0] + ux * x + uy * y;
                Vec2 q[4] = {origin, origin + uy * th, origin + uy * th + ux * tw, origin + ux * tw};
                Rgba colour = text->color;
                colour.a *= alpha;
                AddScreenQuad(q, {0, 0}, {1, 1}, colour, &picture->texture);
            }
        }
    }
    for (const Transform* child : o.transform().children())
        GatherGraphics(child->object(), alpha);
}

// The interface over everything: canvases in ascending sorting order, each in the order of its
// tree, in screen pixels with y up.
void GlRenderer::Impl::RenderInterface(World& world, int width, int height) {
    canvases.clear();
    world.FindObjectsOfType(canvases);
    // A canvas inside another is drawn with it.
    std::erase_if(canvases, [](Canvas* c) {
        return !c->enabled() ||
               (c->transform().parent() && c->transform().parent()->object().GetComponentInParent<Canvas>());
    });
    if (canvases.empty()) return;
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    vertices.clear();
    indices.clear();
    interfaceDraws.clear();
    for (Canvas* canvas : canvases) {
        const Object& root = canvas->object();
        float alpha = 1;
        for (const Transform* t = root.transform().parent(); t; t = t->parent())
            if (const CanvasGroup* g = t->object().GetComponent<CanvasGroup>(); g && g->enabled())
                alpha *= g->alpha;
        GatherGraphics(root, alpha);
    }
    if (interfaceDraws.empty()) return;
    stream.Stream(vertices, indices);

    Vec2 screen = canvases.front()->screenSize();
    viewProj = glm::ortho(0.0f, screen.x > 0 ? screen.x : static_cast<float>(width), 0.0f,
                          screen.y > 0 ? screen.y : static_cast<float>(height), -1.0f, 1.0f);
    cameraPos = {0, 0, 1};
    light.fog = false;
    ++pass;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    Program& p = Use(Look::Unlit);
    const glm::mat4 identity(1);
    const glm::mat3 normal(1);
    glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(identity));
    glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(normal));
    glUniform4f(p.uvTransform, 1, 1, 0, 0);
    glUniform4f(p.color, 1, 1, 1, 1);
    glUniform3f(p.emission, 0, 0, 0);
    for (const InterfaceDraw& d : interfaceDraws) {
        d.texture->Bind(0);
        stream.DrawRange(d.first, d.count);
        ++stats.drawCalls;
        stats.triangles += d.count / 3;
    }
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

Program& GlRenderer::Impl::Use(Look look) {
    Program& p = programs[static_cast<size_t>(look)];
    p.shader.Use();
    if (p.stamp != pass) {
        p.stamp = pass;
        glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform3fv(p.cameraPos, 1, glm::value_ptr(cameraPos));
        glUniform3fv(p.sunDir, 1, glm::value_ptr(glm::normalize(light.sunDir)));
        glUniform3fv(p.sunColor, 1, glm::value_ptr(light.sunColor));
        glUniform3fv(p.ambient, 1, glm::value_ptr(light.ambient));
        const SkyLook& sky = light.sky;
        glUniform3f(p.zenith, sky.zenith.r, sky.zenith.g, sky.zenith.b);
        glUniform3f(p.horizon, sky.horizon.r, sky.horizon.g, sky.horizon.b);
        glUniform3f(p.ground, sky.ground.r, sky.ground.g, sky.ground.b);
        glUniform4f(p.fog, light.fogStart, light.fogEnd, light.fog ? 1.0f : 0.0f, 0);
        glUniform3fv(p.fogColor, 1, glm::value_ptr(light.fogColor));
        glUniform1f(p.time, time);
        glUniform1i(p.texture, 0);
    }
    return p;
}

void GlRenderer::Impl::DrawItems(std::vector<DrawItem>& items) {
    Look current = Look::Count;
    Program* program = nullptr;
    Blend blend = Blend::Opaque;
    bool blendSet = false;
    const glm::mat4 identity(1);
    for (const DrawItem& item : items) {
        if (item.look != current) {
            current = item.look;
            program = &Use(item.look);
        }
        if (!blendSet || item.blend != blend) {
            blend = item.blend;
            blendSet = true;
            if (blend == Blend::Additive)
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            else
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
        const glm::mat4& model = item.mesh ? item.model : identity;
        glm::mat3 normal = glm::inverseTranspose(glm::mat3(model));
        glUniformMatrix4fv(program->model, 1, GL_FALSE, glm::value_ptr(model));
        glUniformMatrix3fv(program->normalMatrix, 1, GL_FALSE, glm::value_ptr(normal));
        glUniform4fv(program->uvTransform, 1, glm::value_ptr(item.uvTransform));
        glUniform4f(program->color, item.color.r, item.color.g, item.color.b, item.color.a);
        glUniform3fv(program->emission, 1, glm::value_ptr(item.emission));
        glUniform4fv(program->surface, 1, glm::value_ptr(item.surface));
        (item.texture ? item.texture : &white)->Bind(0);
        if (item.twoSided)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        // A mirroring scale turns the winding over as well.
        bool mirrored = glm::determinant(glm::mat3(model)) < 0;
        glFrontFace(item.reversed != mirrored ? GL_CW : GL_CCW);
        if (item.mesh)
            item.mesh->Draw();
        else
            stream.DrawRange(item.first, item.count);
        ++stats.drawCalls;
        stats.triangles += item.count / 3;
    }
}

void GlRenderer::Impl::DrawSky() {
    const SkyLook& look = light.sky;
    sky.shader.Use();
    glm::mat4 inverse = glm::inverse(viewProj);
    glUniformMatrix4fv(sky.inverseViewProj, 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3f(sky.zenith, look.zenith.r, look.zenith.g, look.zenith.b);
    glUniform3f(sky.horizon, look.horizon.r, look.horizon.g, look.horizon.b);
    glUniform3f(sky.ground, look.ground.r, look.ground.g, look.ground.b);
    glUniform3fv(sky.sunDir, 1, glm::value_ptr(glm::normalize(light.sunDir)));
    glm::vec3 sun = glm::min(light.sunColor, glm::vec3(1.2f));
    glUniform3fv(sky.sunColor, 1, glm::value_ptr(sun));
    glUniform3f(sky.cloudColor, look.cloudColor.r, look.cloudColor.g, look.cloudColor.b);
    glUniform3f(sky.auroraColor, look.auroraColor.r, look.auroraColor.g, look.auroraColor.b);
    glUniform4f(sky.shape, look.sunSize, look.exponent, look.clouds, look.stars);
    glUniform4f(sky.motion, look.aurora, time, 0, 0);
    glUniform1i(sky.noise, 0);
    cloudNoise.Bind(0);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    ++stats.drawCalls;
    ++stats.triangles;
}

} // namespace Engine
