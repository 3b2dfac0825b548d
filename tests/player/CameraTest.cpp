/*
 * Checks which virtual camera is live as race events are raised, and how a follower trails a
 * moving skater. The camera tests raise events on the shared bus, then read the priorities the rig
 * has set and, after one more frame, the camera the system picks, which is the one with the
 * highest priority. The follower tests need no events: they run frames with a skater at constant
 * speed and compare positions. Frames have a fixed length, so the distances can be worked out
 * beforehand.
 */
#include "core/EventManager.h"
#include "platform/core/World.h"
#include "platform/render/CameraSystem.h"
#include "platform/render/VirtualCamera.h"
#include "platform/spline/PathFollower.h"
#include "platform/spline/SplinePath.h"
#include "player/CameraController.h"
#include "player/PlayerFollower.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using Engine::Object;
using Engine::VirtualCamera;
using Engine::World;
using Managers::EventManager;

namespace {

constexpr float kFrame = 1.0f / 60;

// A rig with three cameras and a path follower, plus an ending camera that belongs to the skater,
// outside the rig, and becomes known through an event.
class CameraRigTest : public ::testing::Test {
protected:
    void SetUp() override {
        Object& rig = world.CreateObject("CameraRig");
        follower = &rig.AddComponent<Engine::PathFollower>();
        playing = &Camera(rig, "PlayingCam", 10);
        boost = &Camera(rig, "BoostCam", 10);
        intro = &Camera(rig, "IntroCam", 20);
        rig.AddComponent<CameraController>();
        ending = &Camera(world.CreateObject("Skater"), "EndingCam", 10);
        // One frame runs first, so the rig's components have started when the ending camera is
        // announced.
        world.Frame(kFrame);
        EventManager::Instance().ONOnSetPlayerCamera(*ending);
    }
    VirtualCamera& Camera(Object& parent, const char* name, int priority) {
        auto& cam = world.CreateObject(name, &parent.transform()).AddComponent<VirtualCamera>();
        cam.priority = priority;
        return cam;
    }
    // Runs a frame before asking, so the answer reflects the priorities just set. Each call
    // therefore also moves the world on by 1/60 s.
    VirtualCamera* Live() {
        world.Frame(kFrame);
        return world.System<Engine::CameraSystem>().Best();
    }

    World world;
    Engine::PathFollower* follower;
    VirtualCamera *playing, *boost, *intro, *ending;
};

TEST_F(CameraRigTest, TheViewFollowsStartBoostsAndTheWinEvenWhenABoostEndsAfterIt) {
    EventManager& bus = EventManager::Instance();
    // What to raise, then the four priorities and the live camera expected after it. The steps
    // build on each other: each starts from the state the last one left.
    struct Step {
        std::string what;
        std::function<void()> raise;
        int playing, boost, intro, ending;
        VirtualCamera* live;
    };
    EXPECT_EQ(Live(), intro); // the scene's own priorities before the start
    // Boosts are not counted: after two starts a single end returns to the playing camera. The win
    // lifts the ending camera to 50, so the late boost end, which still gives the playing camera
    // 25, cannot take the view back.
    const Step steps[] = {
        {"level start", [&] { bus.OnONLevelStart(); }, 25, 5, 5, 10, playing},
        {"boost", [&] { bus.ONOnSpeedBoost(true); }, 5, 25, 5, 10, boost},
        {"second boost", [&] { bus.ONOnSpeedBoost(true); }, 5, 25, 5, 10, boost},
        {"boost ends", [&] { bus.ONOnSpeedBoost(false); }, 25, 5, 5, 10, playing},
        {"boost", [&] { bus.ONOnSpeedBoost(true); }, 5, 25, 5, 10, boost},
        {"win", [&] { bus.ONOnWinCondition(); }, 5, 25, 5, 50, ending},
        {"boost ends after the win", [&] { bus.ONOnSpeedBoost(false); }, 25, 5, 5, 50, ending},
    };
    for (const Step& s : steps) {
        s.raise();
        EXPECT_EQ(playing->priority, s.playing) << s.what;
        EXPECT_EQ(boost->priority, s.boost) << s.what;
        EXPECT_EQ(intro->priority, s.intro) << s.what;
        EXPECT_EQ(ending->priority, s.ending) << s.what;
        EXPECT_EQ(Live(), s.live) << s.what;
    }
    // Neither the boosts nor the win stop the rig's follower.
    EXPECT_TRUE(follower->follow);
}

TEST_F(CameraRigTest, AFallOrTheOpponentsWinStopsTheRigWhereTheViewStands) {
    for (auto raise : {&EventManager::ONOnGameOver, &EventManager::ONOnOpponentWin}) {
        // The first pass leaves the follower stopped, so it is switched on again; otherwise the
        // second event would pass the check without doing anything.
        follower->follow = true;
        EventManager::Instance().OnONLevelStart();
        (EventManager::Instance().*raise)();
        EXPECT_FALSE(follower->follow);
        EXPECT_EQ(playing->priority, 25);
        EXPECT_EQ(Live(), playing);
    }
}

// The racing and boost views are placed from the skater the player controller announces, and
// when the player is out they stop where they stand while the skater is thrown on.
TEST_F(CameraRigTest, TheRacingViewsFollowTheAnnouncedSkaterUntilThePlayerIsOut) {
    for (auto raise : {&EventManager::ONOnGameOver, &EventManager::ONOnOpponentWin}) {
        // Each pass needs a new player and a new announcement, because the event at the end of the
        // last one cleared the cameras' targets.
        Object& player = world.CreateObject("Player");
        Object& skater = world.CreateObject("Skater", &player.transform());
        EventManager::Instance().ONOnSetPlayerTransform(player);
        for (VirtualCamera* cam : {playing, boost}) {
            // The player is announced but its child is followed, so moving the player below moves
            // the target with it.
            EXPECT_EQ(cam->follow.Get(), &skater);
            EXPECT_EQ(cam->lookAt.Get(), &skater);
        }
        EXPECT_EQ(intro->follow.Get(), nullptr);
        EventManager::Instance().OnONLevelStart();
        player.transform().SetPosition({0, 2, 40});
        Live();
        Vec3 racing = playing->transform().position();
        // The camera sits at the skater's position plus its offset after a single frame, with no
        // lag.
        EXPECT_EQ(racing, skater.transform().position() + playing->followOffset);

        (EventManager::Instance().*raise)();
        player.transform().SetPosition({0, 6, 55});
        Live();
        // The player has moved 15 units on and 4 up since, yet the camera has not stirred.
        EXPECT_EQ(playing->transform().position(), racing);
        EXPECT_EQ(playing->follow.Get(), nullptr);
        EXPECT_EQ(boost->follow.Get(), nullptr);
        world.Destroy(player);
    }
}

// Moves its object along z at a fixed speed, as a racing skater does.
struct Skate : Engine::Component {
    // Faster than the 10 units a second that smooth following allows, so a smoothed follower must
    // fall behind; one frame covers 12.5 / 60, about 0.21 units.
    float speed = 12.5f;
    void Update() override { transform().Translate({0, 0, speed * world().time().deltaTime}); }
};

// Puts the skater and the follower's object side by side under one rig. The settings are made
// before the first frame, so they hold from the start.
struct FollowerScene {
    explicit FollowerScene(World& world, bool smooth) {
        Object& rig = world.CreateObject("Rig");
        skater = &world.CreateObject("Skater", &rig.transform());
        skater->AddComponent<Skate>();
        Object& target = world.CreateObject("Target", &rig.transform());
        follower = &target.AddComponent<Utilities::PlayerFollower>();
        follower->smoothFollow = smooth;
        follower->smoothTime = 0.1f;
    }
    Object* skater;
    Utilities::PlayerFollower* follower;
};

TEST(PlayerFollower, ExactFollowingSitsOnTheSkaterAfterEveryFrame) {
    World world;
    FollowerScene scene(world, false);
    for (int i = 0; i < 120; ++i) {
        world.Frame(kFrame);
        // The follower has to move after the skater within the same frame; a frame's delay would
        // show as a gap of about 0.21 units.
        ASSERT_EQ(scene.follower->transform().position(), scene.skater->transform().position()) << i;
    }
}

TEST(PlayerFollower, SmoothFollowingIsHeldToTenUnitsASecondSoARacingSkaterDrawsAhead) {
    World world;
    FollowerScene scene(world, true);
    float lastGap = 0;
    for (int second = 0; second < 4; ++second) {
        for (int i = 0; i < 60; ++i) {
            Vec3 before = scene.follower->transform().position();
            world.Frame(kFrame);
            float step = Vec3::Distance(scene.follower->transform().position(), before);
            // At most 10 / 60, about 0.167 units a frame, with a little room for rounding.
            ASSERT_LE(step, 10 * kFrame + 1e-4f);
        }
        float gap = scene.skater->transform().position().z - scene.follower->transform().position().z;
        // The gap grows by at least 12.5 - 10 = 2.5 units each second; asking for more than 2
        // leaves half a unit of slack.
        EXPECT_GT(gap, lastGap + 2) << second; // 2.5 units a second further ahead
        lastGap = gap;
    }
}

} // namespace
