/*
 * Checks that physics set up as JSON content works once loaded, and that layer masks are parsed or
 * refused as expected. One test registers component types, builds a scene from JSON, reads the
 * fields back, then steps the world and casts rays at it; the other feeds small JSON values
 * straight to the mask codec. Layer names and component types have to be registered before content
 * that mentions them is read.
 */
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

// A small content component with a mask field: Describe ties the JSON key to the member, which is
// how the loader can fill roadLayer.
struct Prober : Component {
    LayerMask roadLayer;
    static void Describe(FieldList<Prober>& f) { f.Add("roadLayer", &Prober::roadLayer); }
};

TEST(PhysicsContent, AScenesBodiesCollidersAndJointsTakeHoldWhenItLoads) {
    LayerMask::SetLayerName(8, "Road");
    RegisterPhysicsComponents(ComponentRegistry::Instance());
    ComponentRegistry::Instance().Register<Prober>("TestProber");
    World world;
    Json scene = Json::parse(R"({"objects": [
        {"name": "Road", "layer": 8, "components": [{"type": "MeshCollider",
            "vertices": [[-2, 0, 0], [2, 0, 0], [-2, 0, 10], [2, 0, 10]], "triangles": [0, 2, 1, 1, 2, 3]}]},
        {"name": "Hips", "position": [0, 3, 5], "components": [
            {"type": "Rigidbody", "mass": 2, "isKinematic": true, "drag": 0.5},
            {"type": "CapsuleCollider", "isTrigger": true, "radius": 0.2, "height": 1, "direction": 1}],
         "children": [{"name": "Chest", "position": [0, 0.6, 0], "components": [
            {"type": "Rigidbody", "isKinematic": true}, {"type": "SphereCollider", "radius": 0.25},
            {"type": "CharacterJoint", "connectedBody": {"ref": "Hips"}, "swing1Limit": 30}]}]},
        {"name": "Probe", "components": [{"type": "TestProber", "roadLayer": ["Road", 9]}]}
    ]})");
    std::string error;
    ASSERT_TRUE(SceneLoader::BuildSceneJson(world, scene, "scene.json", error)) << error;

    Object* hips = world.Find("Hips");
    auto* hipsBody = hips->GetComponent<Rigidbody>();
    EXPECT_EQ(hipsBody->mass(), 2.0f);
    EXPECT_TRUE(hipsBody->isKinematic());
    EXPECT_EQ(hipsBody->drag(), 0.5f);
    EXPECT_TRUE(hips->GetComponent<CapsuleCollider>()->isTrigger());
    EXPECT_EQ(hips->GetComponent<CapsuleCollider>()->height(), 1.0f);
    auto* joint = world.Find("Hips/Chest")->GetComponent<CharacterJoint>();
    EXPECT_EQ(joint->connectedBody(), hipsBody);
    EXPECT_EQ(joint->swing1Limit(), 30.0f);
    LayerMask mask = world.Find("Probe")->GetComponent<Prober>()->roadLayer;
    EXPECT_EQ(mask.value, (1u << 8) | (1u << 9));

    auto& physics = world.System<PhysicsWorld>();
    for (int i = 0; i < 20; ++i)
        world.Frame(0.02f);
    // The chest's 0.6 is relative to the hips at y = 3, giving 3.6; an exact match after 20 frames
    // shows that the kinematic bodies did not fall.
    EXPECT_EQ(world.Find("Hips/Chest")->transform().position(), (Vec3{0, 3.6f, 5}));
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast({1, 5, 5}, Vec3::Down(), 10, mask, hit));
    EXPECT_EQ(&hit.collider->object(), world.Find("Road"));
    // The same ray with layer 9 alone finds nothing, so the hit above came through the mask's bit
    // 8.
    EXPECT_FALSE(physics.Raycast({1, 5, 5}, Vec3::Down(), 10, LayerMask::Of(9), hit));
}

TEST(PhysicsContent, LayerMasksReadAsBitsOrLayerNames) {
    LayerMask::SetLayerName(8, "Road");
    struct Case {
        const char* json;
        bool ok;
        uint32_t bits;
        const char* error;
    };
    // The mixed array gives 256 + 512 + 1 = 769, and -1 sets all 32 bits. Two of the failing rows
    // sit just past a limit: layer 32 is one above 31, and 4294967296 is 2 to the power 32.
    const Case cases[] = {
        {"768", true, 768, ""},
        {"-1", true, ~0u, ""},
        {R"(["Road", 9, "Default"])", true, (1u << 8) | (1u << 9) | 1u, ""},
        {R"(["Nowhere"])", false, 0, "no layer is named 'Nowhere'"},
        {"[32]", false, 0, "a layer is 0 to 31"},
        {"4294967296", false, 0, "a layer mask is 32 bits"},
        {"true", false, 0, "expected a layer mask"},
    };
    for (const Case& c : cases) {
        LoadContext ctx;
        ctx.file = "level.json";
        LayerMask mask;
        EXPECT_EQ(FieldCodec<LayerMask>::Read(Json::parse(c.json), mask, ctx), c.ok) << c.json;
        if (c.ok)
            EXPECT_EQ(mask.value, c.bits) << c.json;
        else
            EXPECT_NE(ctx.error.find(c.error), std::string::npos) << c.json << ": " << ctx.error;
    }
    EXPECT_EQ(LayerMask::NameToLayer("Road"), 8);
    // Unlike the codec, GetMask passes over a name it does not know; the result is 256 + 4 = 260.
    EXPECT_EQ(LayerMask::GetMask({"Road", "Ignore Raycast", "unknown"}).value, (1u << 8) | (1u << 2));
}

} // namespace
