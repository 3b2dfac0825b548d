/*
 * Builds a small world that holds the opponent's templates and gives tests handles to its parts.
 * The OpponentRig constructor registers the components, creates the bus, instantiates the prefabs,
 * looks up the parts and last subscribes the log. After that a test may change settings, then
 * calls StartLevel and moves time on with Frames or Seconds; events that the bus raises meanwhile
 * collect in BusLog. The raw pointers refer to objects that belong to the world and are of use
 * only while it lives.
 */
#pragma once

// The opponent as levels carry it: the game's own rig template (its road with the racer as
// child 2 and the anchor last), the icicle pool and the name generator beside it, and the bus. Each frame
// lasts 1/60 s, as in `rimeway sim`. Obstacles and pickups made here sit on the rig's obstacle layer.

#include "app/GameComponents.h"
#include "core/EventManager.h"
#include "opponent/OpponentAnimation.h"
#include "opponent/OpponentCollisionController.h"
#include "opponent/OpponentController.h"
#include "opponent/OpponentRoadHandler.h"
#include "opponent/OpponentRoadVisualizer.h"
#include "opponent/OpponentSkateTrails.h"
#include "platform/anim/Animator.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Prefab.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TrailRenderer.h"
#include "platform/sequence/Invoker.h"
#include "platform/spline/SplinePath.h"
#include "road/IcicleHandler.h"
#include "track/Collectible.h"
#include "track/EndPoint.h"
#include "track/Obstacle.h"
#include "track/ObstacleParent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OpponentTesting {

constexpr float kFrame = 1.0f / 60;
constexpr int kObstacleLayer = 8;

// What the opponent tells the bus.
struct BusLog {
    std::vector<std::pair<int, float>> progress;
    int deaths = 0;
    int opponentWins = 0;

    // Subscribes this very object by address, so a BusLog has to stay in place for as long as the
    // bus can raise events.
    void Listen() {
        Managers::EventManager& bus = Managers::EventManager::Instance();
        bus.OnSetProgress.Subscribe(this, &BusLog::OnProgress);
        bus.OnOpponentDeath.Subscribe(this, &BusLog::OnDeath);
        bus.OnOpponentWin.Subscribe(this, &BusLog::OnWin);
    }
    void OnProgress(int index, float f) { progress.emplace_back(index, f); }
    void OnDeath() { ++deaths; }
    void OnWin() { ++opponentWins; }
};

class OpponentRig {
public:
    // The rig is made and awake, but nothing has started: settings may still change.
    OpponentRig() {
        RegisterAllComponents(Engine::ComponentRegistry::Instance());
        // The bus is created ahead of the prefabs, so that Instance() has a bus to return from the
        // time their components wake.
        world.CreateObject("EventManager").AddComponent<Managers::EventManager>();
        Engine::Prefab pool, names, rig;
        std::string error;
        // gtest's ASSERT macros return from the function and cannot be used in a constructor, so a
        // failed load is recorded with its error text by EXPECT instead.
        EXPECT_TRUE(Engine::Prefab::Load("prefabs/road/IcicleHandler.json", pool, error)) << error;
        EXPECT_TRUE(Engine::SceneLoader::Instantiate(world, pool, nullptr, error)) << error;
        EXPECT_TRUE(Engine::Prefab::Load("prefabs/opponent/NameGenerator.json", names, error)) << error;
        EXPECT_TRUE(Engine::SceneLoader::Instantiate(world, names, nullptr, error)) << error;
        EXPECT_TRUE(Engine::Prefab::Load("prefabs/opponent/OpponentRoad.json", rig, error)) << error;
        root = Engine::SceneLoader::Instantiate(world, rig, nullptr, error);
        EXPECT_NE(root, nullptr) << error;

        Engine::Transform& t = root->transform();
        road = root->GetComponent<OpponentRoadHandler>();
        path = root->GetComponent<Engine::SplinePath>();
        // These lookups go by child position: 1 is the visualizer, 2 the racer and the last one
        // the anchor. Reordering the template's children breaks them.
        visualizer = t.GetChild(1)->object().GetComponent<OpponentRoadVisualizer>();
        racer = &t.GetChild(2)->object();
        anchor = &t.GetChild(t.childCount() - 1)->object();
        controller = racer->GetComponent<OpponentController>();
        body = racer->GetComponent<Engine::Rigidbody>();
        skater = &racer->transform().GetChild(0)->object();
        animator = skater->GetComponent<Engine::Animator>();
        // The controller refers to a trail's holder; the renderer that draws it sits on the
        // holder's child 1.
        leftTrail = controller->leftTrail->object()
                        .transform()
                        .GetChild(1)
                        ->object()
                        .GetComponent<Engine::TrailRenderer>();
        rightTrail = controller->rightTrail->object()
                         .transform()
                         .GetChild(1)
                         ->object()
                         .GetComponent<Engine::TrailRenderer>();
        beam = controller->beamParticle.Get();
        log.Listen();
    }

    [[nodiscard]] Managers::EventManager& bus() const { return Managers::EventManager::Instance(); }

    // A frame is 1/60 s and a physics step 1/50 s, so six frames hold five steps and some frames
    // run none.
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            world.Frame(kFrame);
    }
    // Adding 0.5 before the cast rounds to the nearest frame: 1.9 s may come out just under 114
    // frames in float and still gives 114, not 113.
    void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60 + 0.5f)); }
    void StartLevel() { bus().OnONLevelStart(); }

    [[nodiscard]] Vec3 Front() const { return path->GetPointWorld(path->pointCount() - 1); }
    [[nodiscard]] Vec3 RacerPosition() const { return racer->transform().position(); }

    // A trigger box of an obstacle template, `ahead` units in front of the racer at height `y`,
    // spanning the opponent's lane.
    Engine::Object& AddObstacle(float ahead, float y, Vec3 size = {6, 1, 1}) {
        // The bar is a child of the object with ObstacleParent, and the bar is what is returned.
        // To remove the whole obstacle, destroy the bar's parent.
        Engine::Object& parentObject = world.CreateObject("Obstacle");
        parentObject.AddComponent<ObstacleParent>();
        Engine::Object& bar = world.CreateObject("Bar", &parentObject.transform());
        bar.layer = kObstacleLayer;
        // Here y is an absolute height, while ahead counts from the racer: y 4 with the default
        // size fills 3.5 to 4.5.
        bar.transform().SetPosition({RacerPosition().x, y, RacerPosition().z + ahead});
        auto& box = bar.AddComponent<Engine::BoxCollider>();
        box.SetTrigger(true);
        box.SetSize(size);
        bar.AddComponent<Obstacle>();
        return bar;
    }

    // A pickup from the game's own templates, placed on the racer.
    Engine::Object& AddPickup(const std::string& templatePath) {
        Engine::Prefab prefab;
        std::string error;
        EXPECT_TRUE(Engine::Prefab::Load(templatePath, prefab, error)) << error;
        Engine::Object* pickup = Engine::SceneLoader::Instantiate(world, prefab, nullptr, error);
        EXPECT_NE(pickup, nullptr) << error;
        pickup->transform().SetPosition(RacerPosition());
        return *pickup;
    }

    // Declared before the log and so destroyed after it, as members go in reverse order.
    Engine::World world;
    Engine::Object* root = nullptr;
    OpponentRoadHandler* road = nullptr;
    Engine::SplinePath* path = nullptr;
    OpponentRoadVisualizer* visualizer = nullptr;
    Engine::Object* racer = nullptr;
    Engine::Object* anchor = nullptr;
    Engine::Object* skater = nullptr;
    OpponentController* controller = nullptr;
    Engine::Rigidbody* body = nullptr;
    Engine::Animator* animator = nullptr;
    Engine::TrailRenderer* leftTrail = nullptr;
    Engine::TrailRenderer* rightTrail = nullptr;
    Engine::ParticleSystem* beam = nullptr;
    BusLog log;
};

} // namespace OpponentTesting
