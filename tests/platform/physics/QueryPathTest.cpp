/*
 * Holds two ways of answering physics queries to the same result, bit for bit. Two identical
 * Scenes are built, one per query path; ExpectSameAnswers applies a change to both, turns each
 * query's hits into text with Answer and compares the texts. Changes add up within a test, since
 * the scenes are not rebuilt, and queries follow a change with no step between, so both paths have
 * to pick it up at once. A second test settles ties: of equally near hits the collider made first
 * wins.
 */
#include "PhysicsFixture.h"

#include "platform/physics/LayerMask.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/internal/PhysicsScene.h"

#include <array>
#include <bit>
#include <functional>
#include <memory>
#include <sstream>

using namespace Engine;
using namespace PhysicsTesting;

namespace {

constexpr int kRoad = 8;
constexpr int kObstacle = 9;
constexpr int kRacer = 10;
// Nothing is ever put on this layer, so a query for it must come back empty on both paths.
constexpr int kEmpty = 14;

// One scene, built the same in a world whose queries walk the broadphase and in one whose queries
// test their layers' objects directly; every change is made to both, every query asked of both.
struct Scene {
    explicit Scene(internal::QueryPath path) {
        physics.scene().SetQueryPath(path);
        Object& road = Make("road", {0, 0, 0}, kRoad);
        Strip(vertices, triangles, -10, 60, 30, [](float z) { return 0.05f * z; });
        road.AddComponent<MeshCollider>().SetMesh(vertices, triangles);
        // Only the first entry spells out std::tuple, which fixes the type for the bare braces
        // after it. The order counts: twin a is made before twin b at the very same spot, and the
        // tie test relies on that.
        for (auto [name, at, trigger] : {std::tuple{"crate", Vec3{0, 0.5f, 8}, false},
                                         {"coin", Vec3{1, 0.5f, 12}, true},
                                         {"twin a", Vec3{-1, 0.5f, 16}, false},
                                         {"twin b", Vec3{-1, 0.5f, 16}, false},
                                         {"spare", Vec3{3, 0.5f, 20}, false}}) {
            auto& box = Make(name, at, kObstacle).AddComponent<BoxCollider>();
            box.SetSize({1, 1, 1});
            box.SetTrigger(trigger);
        }
        // A body holding colliders of two layers, and a ragdoll's riding triggers.
        Object& racer = Make("racer", {0, 1, 4}, kRacer);
        racer.AddComponent<Rigidbody>().SetKinematic(true);
        racer.AddComponent<BoxCollider>().SetSize({1, 1, 1});
        Object& shield = Make("shield", {0, 1, 5}, kObstacle, &racer);
        shield.AddComponent<SphereCollider>().SetRadius(0.5f);
        // Only the hips move to the obstacle layer; the chest and head keep the layer they were
        // created with.
        Ragdoll::Build(world, {0, 0.5f, -4}).hips->layer = kObstacle;
    }

    Object& Make(const char* name, Vec3 at, int layer, Object* parent = nullptr) {
        Object& o = world.CreateObject(name, parent ? &parent->transform() : nullptr);
        o.layer = layer;
        o.transform().SetPosition(at);
        return o;
    }
    Object& Find(const std::string& name) { return *world.Find(name); }

    // Must stay above physics, whose initialiser uses it.
    World world;
    PhysicsWorld& physics = world.System<PhysicsWorld>();
    std::vector<Vec3> vertices;
    std::vector<uint32_t> triangles;
};

struct Query {
    bool sweep;
    Vec3 origin;
    Vec3 direction;
    float distance;
    uint32_t mask;
    bool triggers;
    int buffer; // a sweep's room for hits
};

// Every field of every hit, as bits: equal floats of another sign or payload would differ here.
std::string Answer(Scene& scene, const Query& q) {
    std::ostringstream out;
    auto put = [&](const RaycastHit& h) {
        // The name stands for the collider, because the two scenes hold different objects and
        // their pointers could never match.
        out << (h.collider ? h.collider->object().name : "none") << ' ' << h.triangleIndex;
        for (float f : {h.point.x, h.point.y, h.point.z, h.normal.x, h.normal.y, h.normal.z, h.distance})
            out << ' ' << std::bit_cast<uint32_t>(f);
        out << '\n';
    };
    if (!q.sweep) {
        RaycastHit hit;
        if (scene.physics.Raycast(q.origin, q.direction, q.distance, q.mask, hit, q.triggers)) put(hit);
        return out.str();
    }
    // A query's buffer may be at most 4, the size of this array; first() must not be asked for
    // more.
    std::array<RaycastHit, 4> hits{};
    int count =
        scene.physics.BoxCast(q.origin, {0.4f, 0.3f, 0.4f}, Quat::Euler(0, 20, 0), q.direction, q.distance,
                              q.mask, std::span(hits).first(static_cast<size_t>(q.buffer)), q.triggers);
    for (int i = 0; i < count; ++i)
        put(hits[static_cast<size_t>(i)]);
    return out.str();
}

class QueryPathTest : public ::testing::Test {
protected:
    // Makes the change in both scenes, then asks every query of both, straight after.
    void ExpectSameAnswers(const std::string& when, const std::function<void(Scene&)>& change) {
        change(broadphase);
        change(direct);
        for (size_t i = 0; i < queries.size(); ++i) {
            std::string walked = Answer(broadphase, queries[i]);
            std::string tested = Answer(direct, queries[i]);
            EXPECT_EQ(tested, walked) << when << ", query " << i;
            if (!walked.empty()) ++answered;
        }
    }

    Scene broadphase{internal::QueryPath::Broadphase};
    Scene direct{internal::QueryPath::Direct};
    const uint32_t obstacles = LayerMask::Of(kObstacle);
    const uint32_t road = LayerMask::Of(kRoad);
    const uint32_t all = LayerMask::All();
    // Several entries differ in one setting only: the two rays at the coin differ in seeing
    // triggers, and the sweeps from z = -10 differ first in room for hits, then in triggers.
    const std::vector<Query> queries{
        {false, {0, 5, 2}, Vec3::Down(), 10, road, false, 1},
        {false, {0.3f, 5, 8}, Vec3::Down(), 10, road | obstacles, false, 1},
        {false, {1, 5, 12}, Vec3::Down(), 10, obstacles, false, 1},
        {false, {1, 5, 12}, Vec3::Down(), 10, obstacles, true, 1},
        {false, {-1, 5, 16}, Vec3::Down(), 10, all, false, 1},
        {false, {0, 1, -10}, Vec3::Forward(), 40, obstacles, true, 1},
        {false, {0, 1, -10}, Vec3::Forward(), 40, all, false, 1},
        {false, {0, 1, 4}, Vec3::Up(), 5, LayerMask::Of(kRacer), false, 1},
        {false, {0, 5, 2}, Vec3::Down(), 10, LayerMask::Of(kEmpty), true, 1},
        {true, {0, 0.5f, -10}, Vec3::Forward(), 40, obstacles, true, 1},
        {true, {0, 0.5f, -10}, Vec3::Forward(), 40, obstacles, true, 4},
        {true, {0, 0.5f, -10}, Vec3::Forward(), 40, obstacles, false, 4},
        {true, {-1, 0.5f, 0}, Vec3::Forward(), 30, obstacles, false, 1},
        {true, {0, 3, 0}, {0, -0.2f, 1}, 30, road | obstacles, true, 4},
        {true, {0, 3, 0}, {0, -0.2f, 1}, 30, all, false, 2},
    };
    int answered = 0;
};

// Eight rounds of 15 queries make 120 comparisons, so more than half must have found something to
// pass the last check.
TEST_F(QueryPathTest, TestingALayersObjectsDirectlyGivesTheBroadphasesHitsToTheBit) {
    ExpectSameAnswers("as built", [](Scene&) {});
    ExpectSameAnswers("a crate moved onto the racer's line", [](Scene& s) {
        s.Find("crate").transform().SetPosition({0, 0.5f, 6});
    });
    // The shield keeps its offset of (0, 0, 1) from its parent and lands at (-1, 1.2, 11), though
    // no step has run since.
    ExpectSameAnswers("the racer moved, its shield with it", [](Scene& s) {
        s.Find("racer").transform().SetPosition({-1, 1.2f, 10});
    });
    ExpectSameAnswers("a step taken", [](Scene& s) { s.world.Frame(s.world.time().fixedDeltaTime); });
    ExpectSameAnswers("the coin solid, the crate a trigger", [](Scene& s) {
        s.Find("coin").GetComponent<BoxCollider>()->SetTrigger(false);
        s.Find("crate").GetComponent<BoxCollider>()->SetTrigger(true);
    });
    ExpectSameAnswers("a twin disabled",
                      [](Scene& s) { s.Find("twin a").GetComponent<Collider>()->SetEnabled(false); });
    // The spare now stands at z = 2 with its top at y = 1.1, where the road is at 0.05 * 2 = 0.1.
    // The first query's ray starts at y = 5 and asks for the road's layer, so it should now meet
    // the box after 3.9 instead of the road after 4.9.
    ExpectSameAnswers("the twin back, the spare on the road's layer", [](Scene& s) {
        s.Find("twin a").GetComponent<Collider>()->SetEnabled(true);
        s.Find("spare").layer = kRoad;
        s.Find("spare").transform().SetPosition({0, 0.6f, 2});
    });
    ExpectSameAnswers("the crate's object switched off", [](Scene& s) { s.Find("crate").SetActive(false); });
    // Most queries meet something, so the comparison is not of empty answers.
    EXPECT_GT(answered, 60);
}

TEST_F(QueryPathTest, OfEquallyNearHitsTheColliderMadeFirstIsKeptOnEitherPath) {
    for (Scene* scene : {&broadphase, &direct}) {
        RaycastHit hit;
        ASSERT_TRUE(scene->physics.Raycast({-1, 5, 16}, Vec3::Down(), 10, obstacles, hit));
        EXPECT_EQ(hit.collider->object().name, "twin a");
        // With room for one hit, the tie decides which twin is kept at all; both lie about 5.2
        // away, from the box's front at 10.3 to the twins' face at 15.5.
        std::array<RaycastHit, 1> one;
        ASSERT_EQ(scene->physics.BoxCast({-1, 0.5f, 10}, {0.3f, 0.3f, 0.3f}, Quat(), Vec3::Forward(), 20,
                                         obstacles, one),
                  1);
        EXPECT_EQ(one[0].collider->object().name, "twin a");
        // With room to spare, both twins come back in the order they were made, and the count
        // stays at 2.
        std::array<RaycastHit, 3> three;
        ASSERT_EQ(scene->physics.BoxCast({-1, 0.5f, 10}, {0.3f, 0.3f, 0.3f}, Quat(), Vec3::Forward(), 20,
                                         obstacles, three),
                  2);
        EXPECT_EQ(three[0].collider->object().name, "twin a");
        EXPECT_EQ(three[1].collider->object().name, "twin b");
        EXPECT_EQ(three[0].distance, three[1].distance);
    }
    // The twin made second is the one left when the first goes.
    direct.Find("twin a").SetActive(false);
    // Asked with no step after the switch-off, so the direct path must leave out the inactive twin
    // at once.
    RaycastHit hit;
    ASSERT_TRUE(direct.physics.Raycast({-1, 5, 16}, Vec3::Down(), 10, obstacles, hit));
    EXPECT_EQ(hit.collider->object().name, "twin b");
}

} // namespace
