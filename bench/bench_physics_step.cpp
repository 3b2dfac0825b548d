// One physics step of a level-sized scene: two racers riding their own roads with a ground ray
// each, the opponent's box sweep, 40 obstacles (a quarter of them moving), 200 pickups as triggers,
// and two road meshes of 400 triangles rebuilt every step. Also each part on its own, and the heap
// allocations of a step.

#include "app/AllocationCounter.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/internal/PhysicsScene.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

// The shared counter sees every heap allocation, Bullet's included (physics sends them through it).

using namespace Engine;

namespace {

// Builds one fixed scene for a benchmark run, then times either a whole step of it or a single
// operation taken out of it. The constructor of Level fills the world and runs 100 steps, so the
// timed loops begin with the racers under way. A step sets speeds, rebuilds the roads, casts its
// queries, moves the swinging obstacles and only then runs the frame. The layer numbers tie the
// objects to the queries: the ground ray asks for the road layer alone and the sweep for the
// obstacle layer alone. The single-operation benchmarks run no frame in their loops, so their
// racers stand still.
constexpr int kRoad = 8;
constexpr int kObstacle = 9;
constexpr int kRacer = 10;
constexpr int kPickup = 11;
constexpr int kRoadSegments = 200; // 400 triangles
constexpr float kRoadLength = 60;
// Beyond this z a racer goes back to 0. It lies past the last obstacle, at 20 + 39 * 22 = 878, and
// the last pickup, at about 866, so each lap passes them all.
constexpr float kCourse = 900;

// Counts every trigger entry without asking for the other collider's layer, so an obstacle the
// racer enters counts too.
struct PickupCounter : Component {
    int pickups = 0;
    void OnTriggerEnter(Collider&) override { ++pickups; }
};

class Level {
public:
    Level() : physics_(world_.System<PhysicsWorld>()) {
        for (int i = 0; i < 2; ++i) {
            float x = i == 0 ? -4.0f : 4.0f;
            Object& road = world_.CreateObject("road");
            road.layer = kRoad;
            roads_[i] = &road.AddComponent<MeshCollider>();
            Object& racer = world_.CreateObject("racer");
            racer.layer = kRacer;
            racer.transform().SetPosition({x, 1, 0});
            racer.AddComponent<BoxCollider>().SetSize({0.8f, 1.6f, 0.8f});
            bodies_[i] = &racer.AddComponent<Rigidbody>();
            bodies_[i]->SetConstraints(kFreezeRotation);
            racer.AddComponent<PickupCounter>();
            racers_[i] = &racer;
            // Must come after racers_[i] and roads_[i] are set: the road is laid out from the
            // racer's position and handed to that collider.
            RebuildRoad(i);
        }
        for (int i = 0; i < 40; ++i) {
            Object& o = world_.CreateObject("obstacle");
            o.layer = kObstacle;
            o.transform().SetPosition({i % 2 ? -4.0f : 4.0f, 3, 20 + static_cast<float>(i) * 22});
            o.AddComponent<BoxCollider>().SetSize({3, 2, 1});
            // Obstacles are triggers the racers run into; a quarter of them swing up and down.
            o.GetComponent<BoxCollider>()->SetTrigger(true);
            // Ten obstacles swing. Their indexes are even, so they all stand at x = 4, the lane of
            // racer 1, from which the sweep is cast.
            if (i % 4 == 0) moving_.push_back(&o);
            obstacles_.push_back(&o);
        }
        for (int i = 0; i < 200; ++i) {
            Object& o = world_.CreateObject("pickup");
            o.layer = kPickup;
            o.transform().SetPosition({i % 2 ? -4.0f : 4.0f, 1.2f, 10 + static_cast<float>(i) * 4.3f});
            auto& ball = o.AddComponent<SphereCollider>();
            ball.SetRadius(0.6f);
            ball.SetTrigger(true);
        }
        for (int i = 0; i < 100; ++i)
            Step(); // past the first builds, into the steady state a level runs in
    }

    // What one physics step of a level asks of physics.
    void Step() {
        ++step_;
        for (int i = 0; i < 2; ++i) {
            Rigidbody& body = *bodies_[i];
            Vec3 v = body.velocity();
            // Only the forward speed is forced, so contacts cannot slow the racer; x and y keep
            // what physics gave them, so falling and resting on the road still work.
            body.SetVelocity({v.x, v.y, 12});
            RebuildRoad(i);
            RaycastHit hit;
            grounded_ += physics_.Raycast(racers_[i]->transform().position(), Vec3::Down(), 2.1f,
                                          LayerMask::Of(kRoad), hit);
        }
        Vec3 opponent = racers_[1]->transform().position();
        sighted_ += physics_.BoxCast(opponent + Vec3{0, -0.15f, 0}, {1.6f, 1.6f, 1.6f}, Quat(),
                                     Vec3::Forward(), 18, LayerMask::Of(kObstacle), sweep_);
        for (Object* o : moving_) {
            Vec3 p = o->transform().position();
            // The height runs between 3 - 4 = -1 and 3 + 4 = 7. The obstacle's own z, which never
            // changes here, serves as its phase, so the obstacles don't swing in unison.
            o->transform().SetPosition({p.x, 3 + 4 * std::sin(0.05f * static_cast<float>(step_) + p.z), p.z});
        }
        // Passing the world's own fixed step as the frame time makes one call worth one physics
        // step.
        world_.Frame(world_.time().fixedDeltaTime);
        for (int i = 0; i < 2; ++i)
            if (racers_[i]->transform().position().z > kCourse) {
                Vec3 p = racers_[i]->transform().position();
                // The racer lands at z = 0 without a road there yet; the next Step rebuilds the
                // road around it before physics runs again, so it doesn't drop through.
                racers_[i]->transform().SetPosition({p.x, 1, 0});
            }
    }

    // The road a racer rides: a gently waving ribbon from just behind it to far ahead.
    void RebuildRoad(int i) {
        // The ribbon reaches from 5 behind the racer to 55 ahead in rows 60 / 200 = 0.3 apart. Its
        // height depends on world z and not on the row, so the wave stays in place while the
        // ribbon slides along it. Clearing the vector keeps its capacity, so later rebuilds refill
        // the same 402 vertices without growing it.
        float x = i == 0 ? -4.0f : 4.0f;
        float start = racers_[i]->transform().position().z - 5;
        auto& vertices = vertices_[i];
        auto& triangles = triangles_[i];
        vertices.clear();
        for (int s = 0; s <= kRoadSegments; ++s) {
            float z = start + kRoadLength * static_cast<float>(s) / kRoadSegments;
            float y = 0.2f * std::sin(0.1f * z);
            vertices.push_back({x - 2, y, z});
            vertices.push_back({x + 2, y, z});
        }
        // The indexes depend only on the number of rows, so they are built once. Row s owns
        // vertices 2s and 2s + 1; s = 0 gives triangles 0, 2, 1 and 1, 2, 3, both wound the same
        // way round.
        if (triangles.empty())
            for (uint32_t s = 0; s < kRoadSegments; ++s)
                triangles.insert(triangles.end(),
                                 {2 * s, 2 * s + 2, 2 * s + 1, 2 * s + 1, 2 * s + 2, 2 * s + 3});
        roads_[i]->SetMesh(vertices, triangles);
    }

    PhysicsWorld& physics() { return physics_; }
    Object& obstacle(int i) { return *obstacles_[static_cast<size_t>(i)]; }
    Object& racer(int i) { return *racers_[i]; }
    [[nodiscard]] long long grounded() const { return grounded_; }
    [[nodiscard]] long long sighted() const { return sighted_; }
    [[nodiscard]] int pickups() const {
        return racers_[0]->GetComponent<PickupCounter>()->pickups +
               racers_[1]->GetComponent<PickupCounter>()->pickups;
    }

private:
    // Must stay declared before physics_: members are initialised in declaration order, and
    // physics_ refers to a system obtained from this world.
    World world_;
    PhysicsWorld& physics_;
    std::array<Object*, 2> racers_{};
    std::array<Rigidbody*, 2> bodies_{};
    std::array<MeshCollider*, 2> roads_{};
    std::array<std::vector<Vec3>, 2> vertices_;
    std::array<std::vector<uint32_t>, 2> triangles_;
    std::vector<Object*> moving_;
    std::vector<Object*> obstacles_;
    // Room for a single hit, since the sweep only has to tell whether something is ahead.
    std::array<RaycastHit, 1> sweep_;
    long long step_ = 0;
    long long grounded_ = 0;
    long long sighted_ = 0;
};

void BM_PhysicsStep(benchmark::State& state) {
    Level level;
    long long steps = 0;
    long long allocations = 0;
    // The warm-up steps have already added to these totals, so their values are taken here and
    // subtracted at the end.
    long long grounded = level.grounded(), sighted = level.sighted();
    int pickups = level.pickups();
    for (auto _ : state) {
        // Reading the counter right around Step leaves out anything the benchmark loop itself may
        // allocate.
        long long before = static_cast<long long>(HeapAllocationCount());
        level.Step();
        allocations += static_cast<long long>(HeapAllocationCount()) - before;
        ++steps;
    }
    state.counters["allocs/step"] = static_cast<double>(allocations) / static_cast<double>(steps);
    // Two rays are cast per step, one for each racer, hence the division by twice the steps; the
    // sweep is cast once.
    state.counters["grounded/step"] = static_cast<double>(level.grounded() - grounded) / (2.0 * steps);
    state.counters["sighted/step"] =
        static_cast<double>(level.sighted() - sighted) / static_cast<double>(steps);
    state.counters["pickups"] = level.pickups() - pickups;
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

void BM_RoadRefit(benchmark::State& state) {
    Level level;
    for (auto _ : state) {
        level.RebuildRoad(0);
        // Brings physics up to date inside the timed part, so the cost covers more than filling
        // the vertices. The racer doesn't move, so every pass lays the same ribbon.
        level.physics().SyncTransforms();
    }
}
BENCHMARK(BM_RoadRefit)->Unit(benchmark::kMicrosecond);

// Argument 0: the query walks the broadphase's tree; 1: it tests its layers' objects directly.
internal::QueryPath PathOf(const benchmark::State& state) {
    return state.range(0) ? internal::QueryPath::Direct : internal::QueryPath::Broadphase;
}

void BM_GroundRay(benchmark::State& state) {
    Level level;
    // Set after the constructor, so the warm-up ran on the default path. Each run has its own
    // Level, so the choice doesn't carry over to another benchmark.
    level.physics().scene().SetQueryPath(PathOf(state));
    RaycastHit hit;
    for (auto _ : state)
        benchmark::DoNotOptimize(level.physics().Raycast(level.racer(0).transform().position(), Vec3::Down(),
                                                         2.1f, LayerMask::Of(kRoad), hit));
}
BENCHMARK(BM_GroundRay)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_BoxSweep(benchmark::State& state) {
    Level level;
    level.physics().scene().SetQueryPath(PathOf(state));
    std::array<RaycastHit, 1> hits;
    long long before = 0, allocations = 0, casts = 0;
    for (auto _ : state) {
        before = static_cast<long long>(HeapAllocationCount());
        benchmark::DoNotOptimize(level.physics().BoxCast(level.racer(1).transform().position(),
                                                         {1.6f, 1.6f, 1.6f}, Quat(), Vec3::Forward(), 18,
                                                         LayerMask::Of(kObstacle), hits));
        allocations += static_cast<long long>(HeapAllocationCount()) - before;
        ++casts;
    }
    state.counters["allocs/cast"] = static_cast<double>(allocations) / static_cast<double>(casts);
}
BENCHMARK(BM_BoxSweep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The bot reads an obstacle's bounds many times a frame with nothing moved in between.
void BM_ColliderBounds(benchmark::State& state) {
    Level level;
    // Looked up before the loop so that only bounds() is timed. Index 7 is not a multiple of 4, so
    // this is one of the obstacles that stand still.
    Collider& obstacle = *level.obstacle(7).GetComponent<Collider>();
    for (auto _ : state)
        benchmark::DoNotOptimize(obstacle.bounds());
}
BENCHMARK(BM_ColliderBounds)->Unit(benchmark::kMicrosecond);

// The same ray after one obstacle moved: the full pass over the level's colliders.
void BM_GroundRayAfterAMove(benchmark::State& state) {
    Level level;
    RaycastHit hit;
    Transform& moving = level.obstacle(0).transform();
    float y = 0;
    for (auto _ : state) {
        // Climbs by 0.01 to just over 4 and then falls back to 0, so the obstacle has a new
        // position before every ray. It is not on the road layer and so cannot be what the ray
        // hits.
        y = y > 4 ? 0 : y + 0.01f;
        moving.SetPosition({-4, 3 + y, 20});
        benchmark::DoNotOptimize(level.physics().Raycast(level.racer(0).transform().position(), Vec3::Down(),
                                                         2.1f, LayerMask::Of(kRoad), hit));
    }
}
BENCHMARK(BM_GroundRayAfterAMove)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
