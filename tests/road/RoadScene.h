#pragma once

#include "app/GameComponents.h"
#include "core/EventManager.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Prefab.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/spline/SplinePath.h"
#include "road/IcicleHandler.h"
#include "road/RoadHandler.h"
#include "road/RoadParticleHandler.h"
#include "road/RoadVisualizer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Every OnSpeedChange of the run, with the physics step it came in.
struct SpeedLog : Engine::Component {
    struct Entry {
        float spacing;
        int64_t step;
    };
    std::vector<Entry> entries;

    void Start() override {
        Managers::EventManager::Instance().OnSpeedChange.Subscribe(this, &SpeedLog::Record);
    }
    void Record(float spacing) { entries.push_back({spacing, world().time().physicsStepCount}); }
    [[nodiscard]] size_t size() const { return entries.size(); }
    [[nodiscard]] float last() const { return entries.back().spacing; }
};

// The smallest player road that its content contract allows: eight points at mid height, tail
// at z 0 and 0.25 apart; child 0's child 0 the particle handler, child 1 the visualizer, then
// the icicle tracker (turned, so its rotation shows on the icicles) and a last child. Beside it
// an icicle pool of the game's icicle template. Each frame lasts one physics step, and the
// first one has run: the road waits for the level start.
class RoadScene {
public:
    static constexpr int kPoints = 8;
    static constexpr float kHeight = 3;

    explicit RoadScene(int poolSize = 4, int sensitivity = 80) {
        RegisterAllComponents(Engine::ComponentRegistry::Instance());
        world.CreateObject("EventManager").AddComponent<Managers::EventManager>();

        Engine::Object& poolObject = world.CreateObject("IcicleHandler");
        pool = &poolObject.AddComponent<IcicleHandler>();
        std::string error;
        EXPECT_TRUE(Engine::Prefab::Load("prefabs/road/Icicle.json", pool->icicleTemplate, error)) << error;
        pool->poolSize = poolSize;

        Engine::Object& roadObject = world.CreateObject("Road");
        path = &roadObject.AddComponent<Engine::SplinePath>();
        path->SetPointCount(kPoints);
        for (int i = 0; i < kPoints; ++i)
            path->SetPoint(i, {{0, kHeight, 0.25f * static_cast<float>(i)}, {}, {}});
        path->Rebuild();

        Engine::Object& particles = world.CreateObject("Particles", &roadObject.transform());
        Engine::Object& handler = world.CreateObject("RoadParticles", &particles.transform());
        sparkling =
            &world.CreateObject("Sparkling", &handler.transform()).AddComponent<Engine::ParticleSystem>();
        ice = &world.CreateObject("Ice", &handler.transform()).AddComponent<Engine::ParticleSystem>();
        particleHandler = &handler.AddComponent<RoadParticleHandler>();

        Engine::Object& surface = world.CreateObject("Surface", &roadObject.transform());
        renderer = &surface.AddComponent<Engine::MeshRenderer>();
        visualizer = &surface.AddComponent<RoadVisualizer>();

        tracker = &world.CreateObject("IcicleTracker", &roadObject.transform());
        tracker->transform().SetEulerAngles({180, 0, 0});
        world.CreateObject("Anchor", &roadObject.transform());

        road = &roadObject.AddComponent<RoadHandler>();
        road->sensitivity = sensitivity;
        log = &world.CreateObject("SpeedLog").AddComponent<SpeedLog>();
        Step();
    }

    [[nodiscard]] Managers::EventManager& bus() const { return Managers::EventManager::Instance(); }
    [[nodiscard]] Engine::Input& input() { return world.System<Engine::Input>(); }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            world.Frame(0.02f);
    }
    void StartLevel() { bus().OnONLevelStart(); }

    // Pointer changes land in the next frame.
    void Pointer(Engine::PointerEvent::Kind kind) {
        input().Queue({world.time().unscaledTime + 0.001, kind, {270, pointerY}});
    }
    void Press() { Pointer(Engine::PointerEvent::Kind::Down); }
    void Release() { Pointer(Engine::PointerEvent::Kind::Up); }
    // Moves the held pointer `pixels` up (down when negative) in each of `frames` frames.
    void Drag(float pixels, int frames) {
        for (int i = 0; i < frames; ++i) {
            pointerY += pixels;
            Pointer(Engine::PointerEvent::Kind::Move);
            Step();
        }
    }

    [[nodiscard]] Vec3 Front() const { return path->GetPointWorld(kPoints - 1); }

    Engine::World world;
    RoadHandler* road = nullptr;
    Engine::SplinePath* path = nullptr;
    IcicleHandler* pool = nullptr;
    RoadParticleHandler* particleHandler = nullptr;
    Engine::ParticleSystem* sparkling = nullptr;
    Engine::ParticleSystem* ice = nullptr;
    Engine::MeshRenderer* renderer = nullptr;
    RoadVisualizer* visualizer = nullptr;
    Engine::Object* tracker = nullptr;
    SpeedLog* log = nullptr;
    float pointerY = 480;
};
