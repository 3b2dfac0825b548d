/*
 * Asks Camera::Main for the camera to show after each change to a scene: switching cameras and
 * objects off, changing tags, destroying objects. The fixture holds a fresh world and adds cameras
 * to it, and the order of those calls is the scene order that decides between equals. Many answers
 * are checked with no Frame in between, so the lookup has to notice the change itself.
 */
#include "platform/core/World.h"
#include "platform/render/Camera.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

constexpr float kFrame = 1.0f / 60;

// The main camera is asked for every frame; each case changes the scene under one answer.
class CameraMainTest : public ::testing::Test {
protected:
    Camera& AddCamera(const char* name, const char* tag = "Untagged", Transform* parent = nullptr) {
        Object& o = world.CreateObject(name, parent);
        o.tag = tag;
        return o.AddComponent<Camera>();
    }
    World world;
};

TEST_F(CameraMainTest, OneCameraIsTheMainOneWhileItCanShowAnything) {
    EXPECT_EQ(Camera::Main(world), nullptr);
    Camera& only = AddCamera("Only");
    EXPECT_EQ(Camera::Main(world), &only) << "untagged, but the first enabled one";
    only.SetEnabled(false);
    EXPECT_EQ(Camera::Main(world), nullptr);
    only.SetEnabled(true);
    only.object().SetActive(false);
    EXPECT_EQ(Camera::Main(world), nullptr);
    only.object().SetActive(true);
    world.Destroy(only.object());
    EXPECT_EQ(Camera::Main(world), nullptr) << "waiting for the end of the frame is gone already";
    world.Frame(kFrame);
    EXPECT_EQ(Camera::Main(world), nullptr);
}

TEST_F(CameraMainTest, ATaggedCameraWinsOverEarlierOnesAndTheNextTakesOverWhenItGoes) {
    Camera& first = AddCamera("First");
    Camera& tagged = AddCamera("Tagged", "MainCamera");
    EXPECT_EQ(Camera::Main(world), &tagged);
    tagged.object().tag = "Untagged";
    EXPECT_EQ(Camera::Main(world), &first) << "a tag taken off counts at once";
    first.object().tag = "MainCamera";
    Camera& late = AddCamera("Late", "MainCamera");
    EXPECT_EQ(Camera::Main(world), &first) << "the first tagged one in scene order";
    world.Destroy(first.object());
    world.Frame(kFrame);
    EXPECT_EQ(Camera::Main(world), &late);
    late.SetEnabled(false);
    // This camera lost its tag above; it wins as the one enabled camera left, not by tag.
    EXPECT_EQ(Camera::Main(world), &tagged);
}

TEST_F(CameraMainTest, ACameraUnderAnObjectAboutToGoIsNotShown) {
    Object& rig = world.CreateObject("Rig");
    Camera& inRig = AddCamera("InRig", "MainCamera", &rig.transform());
    EXPECT_EQ(Camera::Main(world), &inRig);
    // Only the parent is destroyed and no frame runs, so the lookup must take the state of a
    // camera's parents into account.
    world.Destroy(rig);
    EXPECT_EQ(Camera::Main(world), nullptr);
}

TEST_F(CameraMainTest, OnlyTheFirstCameraOfAnObjectCounts) {
    Object& o = world.CreateObject("Two");
    Camera& first = o.AddComponent<Camera>();
    Camera& second = o.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(world), &first);
    first.SetEnabled(false);
    EXPECT_EQ(Camera::Main(world), nullptr) << "the object's camera is off, whatever follows it";
    // Destroys the first component, not the object. After the frame the second one, enabled all
    // along, is the object's first camera.
    world.Destroy(first);
    world.Frame(kFrame);
    EXPECT_EQ(Camera::Main(world), &second);
}

TEST_F(CameraMainTest, AnotherWorldsCamerasAreNotThisOnes) {
    Camera& here = AddCamera("Here");
    {
        World other;
        Object& o = other.CreateObject("There");
        Camera& there = o.AddComponent<Camera>();
        // Both worlds hold one untagged camera here, so a list shared between worlds would give
        // the same answer for both.
        EXPECT_EQ(Camera::Main(other), &there);
        EXPECT_EQ(Camera::Main(world), &here);
    }
    EXPECT_EQ(Camera::Main(world), &here);
}

} // namespace
