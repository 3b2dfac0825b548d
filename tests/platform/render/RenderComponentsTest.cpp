/*
 * Loads one scene that uses the render components, then checks what arrived in them, what a save
 * and reload preserve, and what an error says. The fixture registers the component types and
 * builds the scene afresh for each test; registration comes first, since the scene names its
 * components as text. The last test does without content and checks how a scene environment is
 * found or added.
 */
#include "platform/render/RenderComponents.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraBrain.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SceneEnvironment.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh3D.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/VirtualCamera.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

// The rig is listed before the Skater it refers to, so a reference must also work when its target
// comes later in the text.
const char* kScene = R"({"objects": [
    {"name": "Main Camera", "tag": "MainCamera", "components": [
        {"type": "Camera", "fieldOfView": 50, "farClipPlane": 500},
        {"type": "CameraBrain", "blendTime": 0.25}]},
    {"name": "Rig", "children": [
        {"name": "Playing", "components": [{"type": "VirtualCamera", "priority": 5,
            "follow": {"ref": "Skater"}, "followOffset": [0, 4, -8], "followDamping": [0.2, 0.2, 0.2], "lookAt": {"ref": "Skater"}}]}]},
    {"name": "Skater", "components": [
        {"type": "MeshFilter", "mesh": "Capsule", "size": [1, 1, 1]},
        {"type": "MeshRenderer", "material": {"color": [0, 0, 1]}, "castShadows": false},
        {"type": "TrailRenderer", "time": 0.3, "startWidth": 0.05, "emitting": false}],
     "children": [{"name": "Boost", "components": [{"type": "ParticleSystem", "burstCount": 12, "looping": false,
                   "startColor": [1, 0.8, 0, 1], "maxParticles": 40, "enabled": true}]}]},
    {"name": "Beam", "components": [{"type": "LineRenderer", "positions": [[0, 0, 0], [0, 5, 20]], "startWidth": 0.3}]},
    {"name": "Flag", "components": [{"type": "SpriteRenderer", "sprite": "flags/se.png", "size": [0.6, 0.4]}]},
    {"name": "Label", "components": [{"type": "TextMesh3D", "text": "1st", "faceCamera": true, "anchor": 1}]},
    {"name": "Environment", "components": [{"type": "SceneEnvironment", "fog": true, "fogEnd": 120,
        "skybox": {"shader": "Sky", "color": [0.2, 0.4, 0.9]}}]}
]})";

class RenderComponentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRenderComponents(ComponentRegistry::Instance());
        std::string error;
        // A fatal failure here makes gtest skip the test body, so the tests can use the results of
        // Find without checking them.
        ASSERT_TRUE(SceneLoader::BuildSceneJson(world, Json::parse(kScene), "scenes/test.json", error))
            << error;
    }
    World world;
};

TEST_F(RenderComponentsTest, EverySettingReadsFromContent) {
    EXPECT_FLOAT_EQ(Camera::Main(world)->fieldOfView, 50);
    EXPECT_FLOAT_EQ(world.Find("Main Camera")->GetComponent<CameraBrain>()->blendTime, 0.25f);
    auto* cam = world.Find("Rig/Playing")->GetComponent<VirtualCamera>();
    EXPECT_EQ(cam->priority, 5);
    EXPECT_EQ(cam->follow.Get(), world.Find("Skater"));
    EXPECT_EQ(world.Find("Skater")->GetComponent<MeshFilter>()->mesh.name, "Capsule");
    EXPECT_FALSE(world.Find("Skater")->GetComponent<Renderer>()->castShadows);
    EXPECT_FALSE(world.Find("Skater")->GetComponent<TrailRenderer>()->emitting);
    auto* boost = world.Find("Skater/Boost")->GetComponent<ParticleSystem>();
    EXPECT_EQ(boost->burstCount, 12);
    EXPECT_FALSE(boost->looping);
    EXPECT_EQ(world.Find("Beam")->GetComponent<LineRenderer>()->GetPosition(1), Vec3(0, 5, 20));
    EXPECT_EQ(world.Find("Flag")->GetComponent<SpriteRenderer>()->sprite, "flags/se.png");
    // The scene gives the anchor as the number 1, which reads as Left.
    EXPECT_EQ(world.Find("Label")->GetComponent<TextMesh3D>()->anchor, TextAnchor::Left);
    SceneEnvironment* env = SceneEnvironment::Find(world);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(&SceneEnvironment::Of(world), env);
    EXPECT_TRUE(env->fog);
    EXPECT_EQ(env->skybox->shader, "Sky");

    // After the first frame the camera sits where the rig puts it.
    world.Frame(1.0f / 60);
    // The Skater has no position in the scene and stands at the origin, so the offset (0, 4, -8)
    // is the whole answer. The equality is exact: neither the damping of 0.2 nor the blend time of
    // 0.25 may hold the camera back on its first frame.
    EXPECT_EQ(Camera::Main(world)->transform().position(), Vec3(0, 4, -8));
}

TEST_F(RenderComponentsTest, SavedSceneReadsBackTheSame) {
    Json saved = SceneLoader::SaveScene(world, "test");
    World again;
    std::string error;
    ASSERT_TRUE(SceneLoader::BuildSceneJson(again, saved, "scenes/test.json", error)) << error;
    // Compares the first save with one made from the reloaded world, so a value that is written
    // but not read back shows as a difference.
    EXPECT_EQ(SceneLoader::SaveScene(again, "test"), saved);
}

TEST_F(RenderComponentsTest, AnUnknownShapeNamesTheField) {
    World other;
    std::string error;
    Json scene = Json::parse(
        R"({"objects": [{"name": "Coin", "components": [{"type": "MeshFilter", "mesh": "Coin"}]}]})");
    EXPECT_FALSE(SceneLoader::BuildSceneJson(other, scene, "scenes/test.json", error));
    // The message leads from the object through the component to the field and ends with the value
    // that was refused.
    EXPECT_NE(error.find("object 'Coin': component 'MeshFilter': field 'mesh': unknown shape 'Coin'"),
              std::string::npos)
        << error;
}

TEST(SceneEnvironment, OfAddsOneWhenTheSceneHasNone) {
    World world;
    // Find only looks and gives null, while Of adds a SceneEnvironment when there is none. The
    // second Of must return the one already added, or settings made through the first would be
    // lost.
    EXPECT_EQ(SceneEnvironment::Find(world), nullptr);
    SceneEnvironment& env = SceneEnvironment::Of(world);
    EXPECT_EQ(SceneEnvironment::Find(world), &env);
    EXPECT_EQ(&SceneEnvironment::Of(world), &env);
}

} // namespace
