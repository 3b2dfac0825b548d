#pragma once

// The renderer's state and its parts, shared by the files that draw: the scene pass
// (GlRenderer.cpp), what each kind of renderer adds to it (GlSceneGather.cpp), the interface
// (GlInterfacePass.cpp) and the GL copies kept between frames (GlResources.cpp).

#include "platform/render/internal/GlBatches.h"
#include "platform/render/internal/GlDrawTypes.h"
#include "platform/render/internal/SceneList.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine {

struct GlRenderer::Impl {
    using Blend = internal::Blend;
    using DrawItem = internal::DrawItem;
    using InterfaceDraw = internal::InterfaceDraw;
    using InterfaceText = internal::InterfaceText;
    using Lighting = internal::Lighting;
    using Look = internal::Look;
    using MeshEntry = internal::MeshEntry;
    using Plane = internal::Plane;
    using Program = internal::Program;
    using ScrollEntry = internal::ScrollEntry;
    using SkyProgram = internal::SkyProgram;
    using TextEntry = internal::TextEntry;
    bool ready = false;
    bool gles = false;
    Window* window = nullptr;
    // By look, untextured then textured.
    std::array<Program, 2 * static_cast<size_t>(Look::Count)> programs;
    std::array<SkyProgram, SkyLook::kFeatureCombinations> skies; // by the features drawn
    unsigned emptyVao = 0;
    GlTexture white;
    GlTexture softDisc;
    GlTexture cloudNoise;
    GlMesh quad;
    GlMesh stream;
    // Its own buffer, so refilling it does not wait for the scene drawn from the other.
    GlMesh interfaceStream;
    GlRenderTarget target;
    RenderStats stats;
    int64_t frame = 0;
    int64_t pass = 0;
    std::function<void()> show; // set: frames are shown late
    bool unshown = false;       // a frame is in the window's back buffer, not shown yet
    bool toWindow = false;      // this frame is drawn into the window

    std::unordered_map<const void*, std::unique_ptr<MeshEntry>> meshes;   // by mesh, or by renderer
    std::unordered_map<std::string, std::unique_ptr<GlTexture>> pictures; // null: failed to load
    std::unordered_map<std::string, std::unique_ptr<GlTexture>> edgedPictures;
    std::unordered_map<std::string, std::unique_ptr<TextEntry>> texts;
    std::unordered_map<const Renderer*, ScrollEntry> scrolls;
    // Interface text by pixel size and weight, then by text, so a lookup copies no string.
    std::map<std::pair<int, bool>, std::unordered_map<std::string, std::unique_ptr<InterfaceText>>>
        interfaceTexts;

    internal::StaticBatches staticBatches;
    internal::DynamicBatches dynamicBatches;
    internal::SceneList<Renderer> rendererList;
    internal::SceneList<Camera> cameraList;
    internal::SceneList<Canvas> canvasList;
    internal::SceneList<SceneEnvironment> environmentList;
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
    const Camera* drawing = nullptr; // the camera whose view is being gathered
    glm::vec3 cameraPos{0};
    float pixelsPerUnit = 1; // on screen, of a length one unit from the camera, square to the view
    glm::vec3 cameraRight{1, 0, 0}, cameraUp{0, 1, 0}, cameraForward{0, 0, 1};
    Quat cameraRotation;
    std::array<Plane, 6> frustum{};
    Lighting light;
    float time = 0;

    ~Impl();
    bool Build(std::string& error);
    // Programs are built when first drawn with, or one a frame while the drawn frames need no
    // more (a splash), so the first frame waits only for the programs it draws with.
    bool BuildProgram(Look look, bool textured, std::string& error);
    bool BuildSky(int features, std::string& error);
    void BuildOneAhead();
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
    // Draws of the runs of a large opaque mesh's chunks that are in view.
    void AddChunksInView(const DrawItem& item, const std::vector<internal::Sphere>& chunks, float scale);

    void RenderCamera(const Camera& camera, int width, int height, bool first);
    // Called before a frame's first drawing into the window.
    void ShowUnshown();
    void RenderInterface(World& world, int width, int height);
    void GatherGraphics(const Object& o, float alpha);
    void AddScreenQuad(const Vec2 corners[4], Vec2 uvMin, Vec2 uvMax, Rgba colour, const GlTexture* texture);
    InterfaceText* TextFor(const std::string& text, int pixels, bool bold);
    void DrawItems(std::vector<DrawItem>& items);
    void DrawSky();
    // Null when the look's program does not build; its draws are skipped.
    Program* Use(Look look, bool textured);
};

} // namespace Engine
