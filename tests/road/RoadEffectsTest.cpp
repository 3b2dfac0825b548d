/*
 * Checks the parts that follow the road or the bus: the particles under the front, the scroll
 * speed of the surface and the two ends of the beam's line. Events are raised directly on the bus
 * and the results read with no frame in between, so the handlers must act within the call.
 */
#include "RoadScene.h"

#include "platform/render/LineRenderer.h"
#include "road/IceBeamLineRenderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

TEST(RoadParticleHandler, RidesUnderTheFrontAndPlaysFromTheLevelStartToTheGameOver) {
    RoadScene scene;
    EXPECT_FALSE(scene.sparkling->isPlaying());
    EXPECT_FALSE(scene.ice->isPlaying());
    scene.StartLevel();
    EXPECT_TRUE(scene.sparkling->isEmitting());
    EXPECT_TRUE(scene.ice->isEmitting());
    scene.Press();
    for (int frame = 0; frame < 10; ++frame) {
        // The exact match below needs the handler to move after the road has grown in the same
        // frame; one step late, it would sit under the old front.
        scene.Drag(12, 1);
        Vec3 below = scene.Front() + Vec3{0, -1.5f, 0};
        EXPECT_EQ(scene.particleHandler->transform().position(), below);
    }
    scene.bus().ONOnGameOver();
    EXPECT_FALSE(scene.sparkling->isEmitting());
    EXPECT_FALSE(scene.ice->isEmitting());
}

TEST(RoadVisualizer, ScrollsWithTheRaceAndItsBoostsAndStopsOnGameOverOnly) {
    RoadScene scene;
    auto scroll = [&] {
        return scene.renderer->EffectiveFloat(Engine::Material::PropertyToID("_ScrollSpeed"));
    };
    EXPECT_EQ(scroll(), 0);
    // The order matters, as each value builds on the events before it: a boost lifts 3 to 4.5, its
    // end brings 3 back, and both wins leave that running.
    std::vector<std::pair<std::function<void(Managers::EventManager&)>, float>> steps = {
        {[](Managers::EventManager& bus) { bus.OnONLevelStart(); }, 3},
        {[](Managers::EventManager& bus) { bus.ONOnSpeedBoost(true); }, 4.5f},
        {[](Managers::EventManager& bus) { bus.ONOnSpeedBoost(false); }, 3},
        {[](Managers::EventManager& bus) { bus.ONOnWinCondition(); }, 3},
        {[](Managers::EventManager& bus) { bus.ONOnOpponentWin(); }, 3},
        {[](Managers::EventManager& bus) { bus.ONOnGameOver(); }, 0},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i].first(scene.bus());
        EXPECT_EQ(scroll(), steps[i].second) << "after event " << i;
    }
}

TEST(IceBeamLineRenderer, JoinsItsObjectToThePointTheBusNames) {
    Engine::World world;
    world.CreateObject("EventManager").AddComponent<Managers::EventManager>();
    Engine::Object& beam = world.CreateObject("Beam");
    beam.transform().SetPosition({1, 2, 3});
    auto& line = beam.AddComponent<Engine::LineRenderer>();
    // Three points, so that the cut to two shows after the first frame.
    line.positions = {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}};
    beam.AddComponent<IceBeamLineRenderer>();
    world.Frame(0.02f);
    ASSERT_EQ(line.positionCount(), 2);
    EXPECT_EQ(line.GetPosition(1), (Vec3{0, 1, 0})); // content's points stay until the bus names one
    Managers::EventManager::Instance().ONOnPointPositionChange({4, 5, 6});
    // The near end is the object's own world position, which the line takes up with the event.
    EXPECT_EQ(line.GetPosition(0), (Vec3{1, 2, 3}));
    EXPECT_EQ(line.GetPosition(1), (Vec3{4, 5, 6}));
}

} // namespace
