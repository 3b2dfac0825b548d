#include "app/GameComponents.h"
#include "core/EventManager.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/DampTowards.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/ParticleSystem.h"
#include "platform/spline/RoadRibbon.h"
#include "platform/spline/SplinePath.h"
#include "road/IcicleHandler.h"
#include "road/RoadAnchor.h"
#include "road/RoadHandler.h"
#include "road/RoadParticleHandler.h"
#include "road/RoadVisualizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

namespace {

// The player's road rig and the icicle pool as a level places them, in a world of its own.
class PlayerRoad : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAllComponents(Engine::ComponentRegistry::Instance());
        Engine::Json scene = Engine::Json::parse(R"({"name": "road", "objects": [
            {"name": "EventManager", "components": [{"type": "EventManager"}]},
            {"prefab": "prefabs/AudioManager.json"},
            {"prefab": "prefabs/road/IcicleHandler.json"},
            {"prefab": "prefabs/road/PlayerRoad.json"}]})");
        std::string error;
        ASSERT_TRUE(Engine::SceneLoader::BuildSceneJson(world, scene, "road.json", error)) << error;
        rig = world.Find("PlayerRoad");
        ASSERT_NE(rig, nullptr);
        road = rig->GetComponent<RoadHandler>();
        path = rig->GetComponent<Engine::SplinePath>();
        ASSERT_NE(road, nullptr);
        ASSERT_NE(path, nullptr);
        Frame();
    }

    [[nodiscard]] Engine::Object& Child(int index) const {
        return rig->transform().GetChild(index)->object();
    }
    [[nodiscard]] Vec3 Front() const { return path->GetPointWorld(path->pointCount() - 1); }
    [[nodiscard]] Vec3 Tail() const { return path->GetPointWorld(0); }

    void Frame(float seconds = 1.0f / 60) { world.Frame(seconds); }
    void Frames(int count, float seconds = 1.0f / 60) {
        for (int i = 0; i < count; ++i)
            Frame(seconds);
    }
    void Pointer(Engine::PointerEvent::Kind kind) {
        world.System<Engine::Input>().Queue({world.time().unscaledTime + 0.001, kind, {270, pointerY}});
    }
    // A press, `pixels` of drag spread over `frames` frames, and a release.
    void Swipe(float pixels, int frames, float seconds = 1.0f / 60) {
        Pointer(Engine::PointerEvent::Kind::Down);
        Frame(seconds);
        for (int i = 0; i < frames; ++i) {
            pointerY += pixels / static_cast<float>(frames);
            Pointer(Engine::PointerEvent::Kind::Move);
            Frame(seconds);
        }
        Pointer(Engine::PointerEvent::Kind::Up);
        Frame(seconds);
    }

    Engine::World world;
    Engine::Object* rig = nullptr;
    RoadHandler* road = nullptr;
    Engine::SplinePath* path = nullptr;
    float pointerY = 480;
};

TEST_F(PlayerRoad, MeetsTheRoadsContentContract) {
    EXPECT_NE(Child(0).transform().GetChild(0)->object().GetComponent<RoadParticleHandler>(), nullptr);
    for (int i = 0; i < 2; ++i)
        EXPECT_NE(
            Child(0).transform().GetChild(0)->GetChild(i)->object().GetComponent<Engine::ParticleSystem>(),
            nullptr);
    Engine::Object& surface = Child(1);
    EXPECT_NE(surface.GetComponent<RoadVisualizer>(), nullptr);
    auto* ribbon = surface.GetComponent<Engine::RoadRibbon>();
    ASSERT_NE(ribbon, nullptr);
    auto* collider = surface.GetComponent<Engine::MeshCollider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(collider->triangles().size(), ribbon->surfaceIndexCount());
    EXPECT_EQ(surface.layer, 12); // its own layer, apart from the obstacles; the ground ray looks for it

    int count = rig->transform().childCount();
    EXPECT_EQ(count, 5);
    auto* anchor = Child(count - 1).GetComponent<RoadAnchor>();
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->racer.Get(), &Child(2)); // the racer's anchor is its parent's last child
    EXPECT_EQ(Child(count - 2).name, "IcicleTracker");
    EXPECT_NE(IcicleHandler::instance.Get(), nullptr);
    EXPECT_EQ(Front().z - Child(2).transform().position().z, 25);
}

// A third of the 960-pixel screen carries the front from the bottom of its band to near the top;
// half of that leaves it well short.
TEST_F(PlayerRoad, ADragOfAThirdOfTheScreenCrossesTheHeightBand) {
    Managers::EventManager::Instance().OnONLevelStart();
    Swipe(-400, 20);
    Frames(60);
    ASSERT_EQ(Front().y, 0);
    Swipe(320, 30);
    Frames(90);
    EXPECT_GT(Front().y, 5.5f);

    Swipe(-400, 20);
    Frames(60);
    ASSERT_EQ(Front().y, 0);
    Swipe(160, 30);
    Frames(90);
    EXPECT_LT(Front().y, 3.5f);
}

// Moves as its controller's design says of the speed signal: 50 times the spacing, eased over
// 1 s, from the level start on.
struct StandInRacer : Engine::Component {
    float spacing = RoadHandler::kRestSpacing;
    float speed = 50 * RoadHandler::kRestSpacing;
    float velocity = 0;
    bool racing = false;

    void Start() override {
        Managers::EventManager& bus = Managers::EventManager::Instance();
        bus.OnSpeedChange.Subscribe(this, &StandInRacer::OnSpeedChange);
        bus.ONLevelStart.Subscribe(this, &StandInRacer::OnLevelStart);
    }
    void FixedUpdate() override {
        if (!racing) return;
        float dt = world().time().deltaTime;
        speed = DampTowards(speed, 50 * spacing, velocity, 1, std::numeric_limits<float>::infinity(), dt);
        transform().Translate({0, 0, speed * dt});
    }
    void OnSpeedChange(float s) { spacing = s; }
    void OnLevelStart() { racing = true; }
};

// The least room a racer had ahead of it to the front and behind it to the tail.
struct Room {
    float ahead = std::numeric_limits<float>::max();
    float behind = std::numeric_limits<float>::max();
    void See(float z, float tail, float front) {
        ahead = std::min(ahead, front - z);
        behind = std::min(behind, z - tail);
    }
};

// At every speed the road can ask for, the racer stays well inside it: a stand-in that follows
// the signal exactly as designed, and the rig's own racer with its airborne moments.
TEST_F(PlayerRoad, HoldsTheRacerBetweenTailAndFrontAcrossTheWholeSpeedRange) {
    Engine::Object& player = Child(2);
    Engine::Object& anchor = Child(rig->transform().childCount() - 1);
    Engine::Object& standInObject = world.CreateObject("StandIn");
    standInObject.transform().SetPosition(player.transform().position());
    auto& standIn = standInObject.AddComponent<StandInRacer>();
    Frame(0.02f);
    Managers::EventManager::Instance().OnONLevelStart();

    Room standInRoom, playerRoom;
    float fastest = 0, slowest = std::numeric_limits<float>::max();
    auto race = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            Frame(0.02f);
            standInRoom.See(standInObject.transform().position().z, Tail().z, Front().z);
            playerRoom.See(player.transform().position().z, Tail().z, Front().z);
            EXPECT_EQ(anchor.transform().position().z, player.transform().position().z);
            fastest = std::max(fastest, standIn.speed);
            slowest = std::min(slowest, standIn.speed);
        }
    };
    // A finger that keeps moving holds the spacing at an end of its band; lifted, it lets go. The
    // climbs are gentle, as a racer on a steep ramp is held back by it.
    auto drag = [&](float pixelsPerFrame, int frames) {
        Pointer(Engine::PointerEvent::Kind::Down);
        race(1);
        for (int i = 0; i < frames; ++i) {
            pointerY += pixelsPerFrame;
            Pointer(Engine::PointerEvent::Kind::Move);
            race(1);
        }
        Pointer(Engine::PointerEvent::Kind::Up);
        race(1);
    };
    drag(-30, 200);
    drag(5, 200);
    drag(-30, 150);
    Managers::EventManager::Instance().ONOnSpeedBoost(true);
    race(150);
    Managers::EventManager::Instance().ONOnSpeedBoost(false);
    drag(5, 250);
    race(200);

    EXPECT_GT(fastest, 29.5f);
    EXPECT_LT(slowest, 10.5f);
    for (const Room& room : {standInRoom, playerRoom}) {
        EXPECT_GT(room.ahead, 15);
        EXPECT_GT(room.behind, 15);
    }
}

} // namespace
