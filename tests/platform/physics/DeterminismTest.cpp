/*
 * Builds one busy physics scene twice from scratch, runs each for 150 steps, and requires the two
 * end states to match to the last bit. RunScene makes its own World, reshapes the road and moves
 * the plough before every frame, then feeds poses and contact counts into an Outcome. The hash
 * depends on the order of feeding, so objects are kept in the order they were made.
 */
#include "PhysicsFixture.h"

#include "platform/physics/MeshCollider.h"

#include <cstring>

using namespace Engine;
using namespace PhysicsTesting;

namespace {

struct Outcome {
    uint64_t hash = 1469598103934665603ull; // FNV-1a over every pose's bits and every contact report
    float spread = 0;                       // how far the pile moved, so the run is not trivially still

    void Add(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
    }
};

// A pile of boxes and balls on a rebuilt road, a kinematic plough through it, a pickup and a ragdoll
// thrown in half way: everything that can make a run diverge.
Outcome RunScene() {
    World world;
    std::vector<Object*> objects;
    auto make = [&](const char* name, Vec3 at) -> Object& {
        Object& o = world.CreateObject(name);
        o.transform().SetPosition(at);
        objects.push_back(&o);
        return o;
    };
    Object& road = make("road", {});
    auto& mesh = road.AddComponent<MeshCollider>();
    std::vector<Vec3> vertices;
    std::vector<uint32_t> triangles;
    // Strip clears both lists and writes 101 rows from z = -10 to 30; the rows' x of -2 and 2 is
    // then widened to -6 and 6. The phase grows by 0.02 a step, so each step hands the collider
    // new heights with the same triangles.
    auto wave = [&](int step) {
        float t = static_cast<float>(step) * 0.02f;
        Strip(vertices, triangles, -10, 40, 100, [t](float z) { return 0.3f * std::sin(0.4f * z + t); });
        for (Vec3& v : vertices)
            v.x *= 3;
        mesh.SetMesh(vertices, triangles);
    };
    wave(0);
    auto& pickupLog = make("pickup", {0, 1, 6}).AddComponent<ContactLog>();
    pickupLog.object().AddComponent<SphereCollider>().SetTrigger(true);
    for (int i = 0; i < 16; ++i) {
        // i / 4 is a whole-number division that picks the layer: i = 5 lands at x = -0.5, y = 2.3,
        // z = 0.6.
        Object& o =
            make("piece", {static_cast<float>(i % 4) * 0.9f - 1.4f, 1.5f + 0.8f * static_cast<float>(i / 4),
                           static_cast<float>(i % 3) * 0.3f});
        o.transform().SetEulerAngles({11.0f * static_cast<float>(i), 7.0f * static_cast<float>(i), 0});
        if (i % 2)
            o.AddComponent<BoxCollider>().SetSize({0.6f, 0.5f, 0.7f});
        else
            o.AddComponent<SphereCollider>().SetRadius(0.35f);
        o.AddComponent<Rigidbody>();
        o.AddComponent<ContactLog>();
    }
    Object& plough = make("plough", {-6, 0.5f, 0});
    plough.AddComponent<BoxCollider>().SetSize({0.5f, 1, 3});
    plough.AddComponent<Rigidbody>().SetKinematic(true);
    Ragdoll doll = Ragdoll::Build(world, {0, 6, 3});
    for (Object* part : doll.parts())
        objects.push_back(part);

    for (int step = 1; step <= 150; ++step) {
        wave(step);
        // Runs from x = -5.92 at step 1 to x = 6 at step 150, the road's far edge.
        plough.transform().SetPosition({-6 + 0.08f * static_cast<float>(step), 0.5f, 0});
        if (step == 40) doll.MakeLive();
        world.Frame(0.02f);
    }

    Outcome out;
    for (Object* o : objects) {
        Vec3 p = o->transform().position();
        Quat q = o->transform().rotation();
        out.Add(&p, sizeof p);
        out.Add(&q, sizeof q);
        // Only the pickup and the pieces carry a log; the road, the plough and the ragdoll parts
        // add their pose alone.
        if (auto* log = o->GetComponent<ContactLog>()) {
            size_t counts[2] = {log->triggers.size(), log->collisions.size()};
            out.Add(counts, sizeof counts);
        }
        if (o->name == "piece") out.spread += std::fabs(p.x) + std::fabs(p.z);
    }
    return out;
}

TEST(PhysicsDeterminism, TwoRunsOfTheSameSceneEndBitIdentical) {
    Outcome first = RunScene();
    Outcome second = RunScene();
    EXPECT_EQ(first.hash, second.hash);
    EXPECT_EQ(first.spread, second.spread);
    EXPECT_GT(first.spread, 10.0f);
}

} // namespace
