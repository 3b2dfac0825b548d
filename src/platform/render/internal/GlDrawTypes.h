#pragma once

// What the renderer's passes share: the looks, the draw items, the programs and the GL copies kept
// between frames, and the small maths they use.

#include "platform/core/Quat.h"
#include "platform/core/Rgba.h"
#include "platform/core/Transform.h"
#include "platform/core/Vec3.h"
#include "platform/render/GlMesh.h"
#include "platform/render/GlRenderTarget.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/GlShader.h"
#include "platform/render/GlTexture.h"
#include "platform/render/Material.h"
#include "platform/render/Sky.h"
#include "platform/render/internal/Facing.h"

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine {

class Camera;
class Canvas;
class LineRenderer;
class MeshRenderer;
class Object;
class ParticleSystem;
class Renderer;
class SceneEnvironment;
class SpriteRenderer;
class TextMesh3D;
class TrailRenderer;
struct MeshData;

namespace internal {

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
// A mesh whose bounding sphere spans fewer pixels across than the first is drawn with its coarse
// version, and fewer than the second with that one's coarse version, where there is one.
constexpr std::array<float, 2> kCoarseBelowPixels{48, 12};

inline glm::vec3 ToGlm(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline glm::quat ToGlm(Quat q) {
    return {q.w, q.x, q.y, q.z};
}

inline glm::mat4 LocalMatrix(const Transform& t) {
    glm::mat4 m = glm::translate(glm::mat4(1), ToGlm(t.localPosition()));
    m *= glm::mat4_cast(ToGlm(t.localRotation()));
    return glm::scale(m, ToGlm(t.localScale()));
}

inline glm::mat4 WorldMatrix(const Transform& t) {
    return t.parent() ? WorldMatrix(*t.parent()) * LocalMatrix(t) : LocalMatrix(t);
}

inline Look LookOf(const std::string& shader, Blend& blend) {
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

inline float FloatOf(const Material* m, int id, float fallback) {
    float v = fallback;
    if (m) m->properties().TryGetFloat(id, v);
    return v;
}

inline Rgba Multiply(Rgba a, Rgba b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

inline uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

struct Plane {
    glm::vec3 normal;
    float d;
};

// The view's six planes, normals inwards, from the combined matrix (Gribb and Hartmann).
inline std::array<Plane, 6> FrustumOf(const glm::mat4& m) {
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

inline bool Outside(const std::array<Plane, 6>& frustum, glm::vec3 centre, float radius) {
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
    int64_t stamp = -1;  // the pass whose shared values it holds
    bool failed = false; // its build failed once and is not tried again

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
    bool failed = false;
    int inverseViewProj = -1, zenith = -1, horizon = -1, ground = -1, sunDir = -1, sunColor = -1,
        cloudColor = -1, auroraColor = -1, shape = -1, motion = -1, noise = -1;
};

// A large mesh is culled in runs of this many triangles, in the order of its indices, which
// for a built road or strip follows it through space.
constexpr int kChunkTriangles = 96;

struct Sphere {
    glm::vec3 centre{0};
    float radius = 0;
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
    // Its vertices in GL's layout on the CPU, for batches that place them there.
    std::vector<GlVertex> cpu;
    bool hasCpu = false;
    bool cpuValid = false; // the mesh's indices all name its vertices
    uint32_t cpuVersion = 0;
    std::vector<float> cpuWeights; // the blend weights `cpu` was built with
    Facing cpuFacing;              // the planes of `cpu`'s triangles
    std::vector<float> shapeReach; // by blend shape, the longest move of a vertex at full weight
    std::vector<Sphere> chunks;    // bounds of each run of kChunkTriangles; none for a small mesh
    int64_t lastUsed = 0;

    // How far past its base bounds the mesh reaches with `weights` (percent) applied.
    [[nodiscard]] float Reach(const std::vector<float>& weights) const {
        float reach = 0;
        for (size_t s = 0; s < shapeReach.size() && s < weights.size(); ++s)
            reach += shapeReach[s] * std::abs(weights[s]) / 100;
        return reach;
    }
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
    int order = 0; // gathering order, the last tie-break of a sort
};

// Whether an item is drawn with its look's textured program. The unlit one always reads its
// texture (white when it has none): the interface needs it from the first frame, and a second
// unlit program would only add to that frame's building.
inline bool Textured(const DrawItem& item) {
    return item.texture != nullptr || item.look == Look::Unlit;
}

// Whether an item's uvs show: through its picture, or the ice's streaks and frost.
inline bool ShowsUv(const DrawItem& item) {
    return item.texture != nullptr || item.look == Look::Ice;
}

} // namespace internal

} // namespace Engine
