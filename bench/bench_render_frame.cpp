// One drawn frame of a level-sized scene at 540 x 960: a 150-unit ice road and its opponent's, a
// snow field, 40 obstacles, 60 coins, 8 glowing boosts, the glass multiplier wall, two racers
// with particles, trails and labels, under a clouded sky with fog. Timed with glFinish, as a
// buffer swap does not wait for the drawing on the offscreen driver.
//
// BM_RenderFrame/0 draws as play does on a software rasteriser (no multisampling); /4 as a
// screenshot does (4 samples). BM_RenderFrameSpinningCoins turns the coins a little every frame, as
// a race does, so they are placed anew each frame instead of standing in a still batch. Counters:
// draws and tris per frame.

#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/GlRenderTarget.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ProceduralMesh.h"
#include "platform/render/SceneEnvironment.h"
#include "platform/render/TextMesh3D.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/Window.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Engine;

// Makes a new material at each call, so objects share one only when the caller passes the same
// pointer on, as the obstacles and coins do.
std::shared_ptr<Material> MaterialOf(Rgba colour, const char* shader = "Standard") {
    auto m = std::make_shared<Material>();
    m->shader = shader;
    m->color = colour;
    return m;
}

// The shape's name serves twice, as the object's name and as the mesh to draw. The returned
// reference lets the coin loop keep the transform.
Object& Shape(World& world, const char* shape, Vec3 position, const std::shared_ptr<Material>& material,
              Vec3 scale, Vec3 euler = {}) {
    Object& o = world.CreateObject(shape);
    o.transform().SetPosition(position);
    o.transform().SetEulerAngles(euler);
    o.transform().SetLocalScale(scale);
    o.AddComponent<MeshFilter>().mesh.name = shape;
    o.AddComponent<MeshRenderer>().sharedMaterial = material;
    return o;
}

// Lays 151 centre points one unit apart along z, their height a sine of amplitude 1.5 that repeats
// about every 78.5 units (2 pi / 0.08).
void Road(World& world, float x, const std::shared_ptr<Material>& ice) {
    std::vector<Vec3> centre;
    for (int i = 0; i <= 150; ++i)
        centre.push_back({x, 1.5f * std::sin(static_cast<float>(i) * 0.08f), static_cast<float>(i)});
    Object& o = world.CreateObject("Road");
    ProceduralMesh::Ribbon(o.AddComponent<MeshFilter>().customMesh(), centre, Vec3::Up(), 2.5f, 4);
    auto& r = o.AddComponent<MeshRenderer>();
    r.sharedMaterial = ice;
    r.material().SetFloat("_ScrollSpeed", 0.5f);
}

// Spray, blades and label are children of the racer, so moving the racer's root in the warm-up
// carries them along, which is what draws the trails out.
void Racer(World& world, float x, Rgba colour, const char* name) {
    Object& racer = world.CreateObject(name);
    racer.transform().SetPosition({x, 1.6f, 6});
    racer.AddComponent<MeshFilter>().mesh.name = "Capsule";
    racer.AddComponent<MeshRenderer>().sharedMaterial = MaterialOf(colour);
    racer.transform().SetLocalScale({0.5f, 0.5f, 0.5f});

    Object& spray = world.CreateObject("Spray", &racer.transform());
    spray.transform().SetLocalEulerAngles({-120, 0, 0});
    auto& particles = spray.AddComponent<ParticleSystem>();
    particles.emissionRate = 60;
    particles.startLifetime = 1.2f;
    particles.startSize = 0.3f;
    particles.endSize = 0.05f;
    // At 60 particles a second, each living 1.2 seconds, about 72 are alive at once, so this cap
    // is not reached.
    particles.maxParticles = 100;
    particles.sharedMaterial = MaterialOf({0.8f, 0.95f, 1, 0.8f}, "ParticleAdditive");
    particles.Play();

    for (float side : {-0.2f, 0.2f}) {
        Object& blade = world.CreateObject("Blade", &racer.transform());
        blade.transform().SetLocalPosition({side, -1.0f, 0});
        auto& trail = blade.AddComponent<TrailRenderer>();
        trail.time = 1.0f;
        // The warm-up moves a racer 0.1 units a frame, more than this distance, so every step is
        // long enough for a new trail point.
        trail.minVertexDistance = 0.05f;
        trail.startColor = {0.7f, 0.9f, 1, 0.9f};
    }

    Object& label = world.CreateObject("Label", &racer.transform());
    label.transform().SetLocalPosition({0, 3, 0});
    auto& text = label.AddComponent<TextMesh3D>();
    text.text = name;
    text.faceCamera = true;
}

// Owns the window and the world; the renderer and the coins are plain pointers into that world and
// are valid only while it lives. A null renderer means the set-up failed, with the reason in
// error.
struct Level {
    std::unique_ptr<Window> window;
    std::unique_ptr<World> world;
    GlRenderer* renderer = nullptr;
    std::vector<Transform*> coins;
    std::string error;

    Level() {
        WindowSettings settings;
        settings.hidden = true;
        window = Window::Open(settings, error);
        // Leaves the renderer null, which RenderFrames takes as the sign to skip.
        if (!window) return;
        world = std::make_unique<World>();
        World& w = *world;

        Object& camera = w.CreateObject("Main Camera");
        camera.transform().SetPosition({0, 6, -4});
        camera.transform().SetEulerAngles({20, 0, 0});
        camera.AddComponent<Camera>();

        auto& env = w.CreateObject("Environment").AddComponent<SceneEnvironment>();
        env.skybox = MaterialOf({0.25f, 0.55f, 0.95f}, "Sky");
        env.skybox->SetColor("_HorizonColor", {0.78f, 0.9f, 1.0f});
        env.skybox->SetFloat("_Clouds", 0.4f);
        env.fog = true;
        env.fogColor = {0.78f, 0.9f, 1.0f};

        auto ice = MaterialOf({0.75f, 0.9f, 1.0f}, "Ice");
        Road(w, -1.5f, ice);
        Road(w, 1.5f, ice);
        Shape(w, "Plane", {0, -1, 70}, MaterialOf({0.95f, 0.97f, 1}), {30, 1, 30});

        auto hazard = MaterialOf({1, 0.25f, 0.2f});
        auto gold = MaterialOf({1, 0.78f, 0.2f});
        gold->SetFloat("_Metallic", 1);
        gold->SetFloat("_Smoothness", 0.8f);
        auto boost = MaterialOf({0.2f, 1, 0.5f}, "Glow");
        // Obstacles stand 3.4 units apart, from z 10 to 142.6, on alternate roads. Every third
        // one, starting with the first, is a cylinder: 14 cylinders and 26 boxes.
        for (int i = 0; i < 40; ++i) {
            float z = 10 + static_cast<float>(i) * 3.4f, x = (i % 2 ? 1.5f : -1.5f);
            Shape(w, i % 3 ? "Box" : "Cylinder", {x, 2, z}, hazard, {1.2f, 1, 0.6f});
        }
        // Coins run from z 8 to 137.8. A cylinder flattened along y and turned 90 degrees about x
        // stands on its edge, with its face along the road.
        for (int i = 0; i < 60; ++i)
            coins.push_back(&Shape(w, "Cylinder",
                                   {(i % 2 ? 1.5f : -1.5f), 2.5f, 8 + static_cast<float>(i) * 2.2f}, gold,
                                   {0.4f, 0.04f, 0.4f}, {90, 0, 0})
                                 .transform());
        for (int i = 0; i < 8; ++i)
            Shape(w, "Box", {(i % 2 ? -1.5f : 1.5f), 1.6f, 15 + static_cast<float>(i) * 16}, boost,
                  {1.5f, 0.1f, 2});
        const Rgba panels[5] = {{1, 0.2f, 0.2f, 0.45f},
                                {1, 0.6f, 0.1f, 0.45f},
                                {1, 1, 0.2f, 0.45f},
                                {0.2f, 1, 0.3f, 0.45f},
                                {0.2f, 0.5f, 1, 0.45f}};
        // The panels are 2 high and their centres 2 apart (y 1, 3, 5, 7, 9), so they stack into
        // one wall at the roads' far end. Each has a material of its own.
        for (int i = 0; i < 5; ++i)
            Shape(w, "Box", {0, 1 + static_cast<float>(i) * 2, 150}, MaterialOf(panels[i], "Glass"),
                  {8, 2, 0.3f});
        // The warm-up loop finds the racers by these names; a racer renamed here alone would stand
        // still and leave no trail.
        Racer(w, -1.5f, {0.2f, 0.4f, 1}, "You");
        Racer(w, 1.5f, {1, 0.4f, 0.2f}, "Opponent");

        renderer = &w.System<GlRenderer>();
        if (!renderer->Attach(*window, error)) {
            // Keeps a non-null renderer meaning an attached one, so the destructor does not detach
            // what was never attached.
            renderer = nullptr;
            return;
        }
        w.SetHasWindow(true); // particles are laid only in a world that is drawn
        // Let the particles and trails fill in.
        for (int i = 0; i < 90; ++i) {
            for (Object* root : w.Roots())
                if (root->name == "You" || root->name == "Opponent")
                    root->transform().Translate({0, 0, 0.1f});
            // 90 frames make 1.5 seconds, longer than a particle's 1.2 second life and the trails'
            // 1 second, so both reach their steady length. The racers go 9 units, from z 6 to 15.
            w.Frame(1.0f / 60);
        }
    }
    // The renderer belongs to the world, so it is detached first; the world then goes while the
    // window is still open.
    ~Level() {
        if (renderer) renderer->Detach();
        world.reset();
    }
};

// Built on the first call and kept until exit, so all the benchmarks draw one scene and the set-up
// is paid once. Coins turned by one run stay turned for the next.
Level& TheLevel() {
    static Level level;
    return level;
}

// Draws the shared level into an offscreen target and times each frame. The world is not stepped
// here, so particles, trails and racers stand as the warm-up left them and only the coins may
// change.
void RenderFrames(benchmark::State& state, int samples, bool spin) {
    Level& level = TheLevel();
    if (!level.renderer) {
        state.SkipWithError(("no GL context: " + level.error).c_str());
        return;
    }
    // Local to the run, so it is released on return, while the level's window still exists.
    GlRenderTarget target;
    if (!target.Create(540, 960, samples)) {
        state.SkipWithError("no offscreen framebuffer");
        return;
    }
    target.Bind();
    float turn = 0;
    // Coin i gets a yaw of turn + 17i degrees: on the first call coins 0, 1 and 2 stand at 3, 20
    // and 37.
    auto spinCoins = [&] {
        turn += 3;
        for (size_t i = 0; i < level.coins.size(); ++i)
            level.coins[i]->SetEulerAngles({90, turn + static_cast<float>(i) * 17, 0});
    };
    // The first frames compile the shaders' machine code in the rasteriser; not what is measured.
    for (int i = 0; i < 3; ++i) {
        // Spins in the warm-up too, so these frames take the same path as the timed ones.
        if (spin) spinCoins();
        level.renderer->Render(540, 960);
    }
    // Waits out the warm-up's drawing, which would otherwise be billed to the first timed frame.
    level.renderer->Finish();
    for (auto _ : state) {
        if (spin) spinCoins();
        level.renderer->Render(540, 960);
        level.renderer->Finish();
    }
    state.counters["draws"] = level.renderer->stats().drawCalls;
    state.counters["tris"] = level.renderer->stats().triangles;
}

void BM_RenderFrame(benchmark::State& state) {
    RenderFrames(state, static_cast<int>(state.range(0)), false);
}
// Wall time also counts rasterising done on other threads, which the main thread's CPU time would
// miss.
BENCHMARK(BM_RenderFrame)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// Takes 0 samples, so its difference from BM_RenderFrame/0 is the cost of moving the coins.
void BM_RenderFrameSpinningCoins(benchmark::State& state) {
    RenderFrames(state, 0, true);
}
BENCHMARK(BM_RenderFrameSpinningCoins)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
