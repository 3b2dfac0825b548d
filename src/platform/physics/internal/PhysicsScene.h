#pragma once

#include "platform/core/Quat.h"
#include "platform/core/Vec3.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/internal/BulletHeap.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

class btBroadphaseInterface;
class btCollisionDispatcher;
class btCollisionObject;
class btCollisionShape;
class btCompoundShape;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btEmptyShape;
class btMotionState;
class btRigidBody;
class btSequentialImpulseConstraintSolver;
class btTypedConstraint;
struct btOverlapFilterCallback;

namespace Engine {
class Joint;
class Object;
class Transform;
class World;
} // namespace Engine

// The Bullet side of PhysicsWorld, private to the physics module. Records mirror the components
// that joined; the components keep a pointer to theirs. Records, ids and lists are kept in the
// order things joined, and contacts are sorted by ids, so nothing depends on addresses and a run
// repeats exactly.
namespace Engine::internal {

class MeshShape;
struct BodyRecord;
struct ColliderRecord;

// What a Bullet collision object stands for: its user pointer.
struct ProxyOwner {
    ColliderRecord* collider = nullptr; // a collider with an object of its own
    BodyRecord* body = nullptr;         // the body this object is, or the one it moves with
    uint32_t layerBits = 0;             // a body's: the layers of its solid colliders
    bool trigger = false;
    bool isBody = false;
    // A component on its object, or on its body's, overrides OnTriggerEnter: a trigger pair that
    // neither side listens to has nothing to report and is not made.
    bool listens = false;
};

struct ColliderRecord {
    ColliderRecord(Collider& collider, uint32_t id);
    ~ColliderRecord();
    // Colliders switch on and off in play (pickups, a wall breaking up): records reuse freed blocks.
    static void* operator new(size_t size) { return BulletAllocate(size); }
    static void operator delete(void* memory) { BulletFree(memory); }

    [[nodiscard]] btCollisionShape* Shape() const;
    [[nodiscard]] bool inBody() const { return childIndex >= 0; }

    Collider* collider;
    const Transform* transform; // the collider's, read on every sync
    uint32_t id;
    ProxyOwner owner;
    std::unique_ptr<btCollisionShape> shape; // box, sphere and capsule
    // What `shape` was built as (kind, then its dimensions), to keep it when a rebuild would make
    // the same again.
    int shapeKind = -1;
    Vec3 shapeSize;
    std::unique_ptr<MeshShape> mesh;
    std::unique_ptr<btCollisionObject> object; // while it stands alone
    BodyRecord* body = nullptr;                // the body it moves with
    int childIndex = -1;                       // its place among the body's solid colliders
    bool inWorld = false;                      // its own object is in the simulation
    bool dirty = false;                        // queued to rebuild and place again
    bool refit = false;                        // a mesh whose vertices moved
    bool boxless = false;                      // out of the broadphase while it can sense nothing
    // Transform changes already pushed; in a body, the ones below the body's object.
    unsigned syncedChanges = 0;
    int layer = 0;
    Vec3 scale = Vec3::One();
};

struct BodyRecord {
    BodyRecord(Rigidbody& rigidbody, uint32_t id);
    ~BodyRecord();
    static void* operator new(size_t size) { return BulletAllocate(size); }
    static void operator delete(void* memory) { BulletFree(memory); }

    Rigidbody* rigidbody;
    const Transform* transform;
    uint32_t id;
    ProxyOwner owner;
    std::unique_ptr<btMotionState> motion;
    std::unique_ptr<btRigidBody> body;
    // A body of several solid colliders; one collider is the body's shape itself, the body's frame
    // sitting on it at `offset` from the object (which also puts the centre of mass there).
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderRecord*> children; // its solid colliders, by id
    Vec3 offsetPosition;
    Quat offsetRotation;
    bool inWorld = false;
    bool parked = false; // built, and kept out of the world while it can touch nothing
    bool dirty = true;
    bool kinematic = false; // as built
    bool driven = false;    // the game wrote its velocity or pushed it: it stays awake
    unsigned syncedChanges = 0;
    int depth = 0;
    // The outermost body up the tree from this one, itself when none: a rig of bodies (a skater
    // and its ragdoll's bones) shares it.
    uint32_t rig = 0;
    Vec3 scale = Vec3::One();
    Vec3 stepVelocity; // before the last step, for collision reports
    bool stepActive = false;
};

struct JointRecord {
    JointRecord(Joint& joint, uint32_t id);
    ~JointRecord();

    Joint* joint;
    uint32_t id;
    std::unique_ptr<btTypedConstraint> constraint;
    BodyRecord* a = nullptr;
    BodyRecord* b = nullptr;
    bool dirty = true;    // to build when both bodies are built
    bool inWorld = false; // its constraint is in the simulation
};

// A contact that lasted through a step, between two colliders in id order.
struct ContactPair {
    struct Sample {
        Vec3 point;
        Vec3 normal; // from b towards a
        float separation;
    };
    uint64_t key; // trigger flag, then the two ids
    Collider* a;
    Collider* b;
    Rigidbody* bodyA;
    Rigidbody* bodyB;
    Vec3 velocityA;
    Vec3 velocityB;
    bool trigger;
    int count;
    std::array<Sample, 4> samples;
};

// How a query finds the objects it tests: by walking the broadphase's tree, or, when its layers hold
// few objects, by testing those one by one against the boxes the walk would test. Both give the same
// hits; the choice is the scene's, and tests pin it to compare the two.
enum class QueryPath { Auto, Broadphase, Direct };

class PhysicsScene {
public:
    explicit PhysicsScene(World& world);
    ~PhysicsScene();
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Changed(Collider& collider);
    void Add(Rigidbody& rigidbody);
    void Remove(Rigidbody& rigidbody);
    void Changed(Rigidbody& rigidbody);
    void Add(Joint& joint);
    void Remove(Joint& joint);
    void Changed(Joint& joint);
    // Hands the joint's own number of solver passes to its constraint, if built.
    void SetSolverIterations(Joint& joint);

    [[nodiscard]] Vec3 Velocity(const Rigidbody& rigidbody, bool angular);
    void SetVelocity(Rigidbody& rigidbody, Vec3 velocity, bool angular);
    void AddForce(Rigidbody& rigidbody, Vec3 force, ForceMode mode);
    [[nodiscard]] Bounds ColliderBounds(const Collider& collider);

    [[nodiscard]] Vec3 gravity() const { return gravity_; }
    void SetGravity(Vec3 gravity);
    void SetLayersCollide(int a, int b, bool collide);
    [[nodiscard]] bool LayersCollide(int a, int b) const { return (layerMatrix_[a & 31] >> (b & 31)) & 1u; }
    [[nodiscard]] bool PairWanted(const ProxyOwner& a, const ProxyOwner& b) const;

    // Brings Bullet up to date with the game; costs next to nothing when nothing changed since.
    void Sync();
    // Brings up to date what a query on these layers can meet.
    void SyncLayers(uint32_t mask);
    void Step(float dt);

    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit& hit,
                 bool hitTriggers);
    int BoxCast(Vec3 center, Vec3 halfExtents, Quat orientation, Vec3 direction, float maxDistance,
                uint32_t layerMask, std::span<RaycastHit> results, bool hitTriggers);

    void SetQueryPath(QueryPath path) { queryPath_ = path; }

    // Whether the collider's own object is in Bullet's broadphase.
    [[nodiscard]] bool InBroadphase(const Collider& collider) const;
    // What Bullet simulates now: objects (bodies and colliders of their own) and constraints.
    [[nodiscard]] int simulatedObjects() const;
    [[nodiscard]] int simulatedJoints() const;

    // The collider a Bullet object and a compound child index stand for.
    [[nodiscard]] static ColliderRecord* Resolve(const ProxyOwner& owner, int childIndex);
    [[nodiscard]] static const ColliderRecord& RecordOf(const Collider& collider) {
        return *collider.record_;
    }

private:
    // A collider's object layer as the last sync saw it: the game sets layers without telling us.
    struct LayerWatch {
        const int* layer;
        int seen;
    };

    [[nodiscard]] bool UpToDate() const;
    // Whether something joined, left, changed shape, body or layer since the last full sync.
    [[nodiscard]] bool Rearranged() const;
    // The same, but for the layers of colliders already in place.
    [[nodiscard]] bool Restructured() const;
    void SyncOne(ColliderRecord& record);
    void IndexLayers();
    void FullSync();
    void IndexBodies();
    [[nodiscard]] BodyRecord* BodyOn(const Object& object) const;
    [[nodiscard]] BodyRecord* FindBody(const Transform& transform) const;
    void Queue(ColliderRecord& record);
    void SyncCollider(ColliderRecord& record, bool attachAll);
    void Detach(ColliderRecord& record);
    void Place(ColliderRecord& record);
    void BuildShape(ColliderRecord& record);
    void PushCollider(ColliderRecord& record);
    void RefitBox(ColliderRecord& record);
    void SyncBody(BodyRecord& body);
    void RebuildBody(BodyRecord& body);
    void EnterWorld(BodyRecord& body);
    void PushBody(BodyRecord& body);
    void Pull();
    void BuildJoint(JointRecord& joint);
    // Puts a joint's constraint in the simulation while it holds a body that can move, and takes it
    // out otherwise.
    void PlaceJoint(JointRecord& joint);
    [[nodiscard]] bool Held(const BodyRecord& body) const;
    void ReserveJointLinks();
    void ReleaseJoint(JointRecord& joint);
    void Refilter();
    // A trigger that moves with a body and listens to nothing senses only listeners: while none is
    // near, it waits outside the broadphase, where Bullet would box it and walk it at every step.
    void PlaceFollowers();
    void GatherFollowers();
    [[nodiscard]] bool NearListener(const ColliderRecord& follower) const;
    void Box(ColliderRecord& follower);
    void Unbox(ColliderRecord& follower);
    // Before a query that may meet triggers on these layers.
    void BoxFollowers(uint32_t mask);
    // Reads again who listens for triggers, after a listener joined.
    void Relisten();
    [[nodiscard]] static bool Listens(const ColliderRecord& record);
    // Gathers in `queryObjects_` the objects in the broadphase that a query on these layers may
    // meet, when the chosen path is the direct one.
    [[nodiscard]] bool GatherQueryObjects(uint32_t mask, bool hitTriggers);
    void GatherContacts();
    void DeliverContacts();
    void Deliver(const ContactPair& pair);
    [[nodiscard]] BodyRecord* Flushed(const Rigidbody& rigidbody);

    World& world_;
    std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
    std::unique_ptr<btOverlapFilterCallback> filter_;
    std::unique_ptr<btEmptyShape> emptyShape_;

    std::vector<std::unique_ptr<ColliderRecord>> colliders_;
    std::vector<LayerWatch> layers_; // beside colliders_, index for index
    // The places in colliders_ of each layer's colliders as the last sync saw them, in order: a
    // query walks only its layers' colliders, in the order a walk over all of them would.
    std::array<std::vector<uint32_t>, 32> layerIndex_;
    bool layerIndexStale_ = true;
    std::vector<std::unique_ptr<BodyRecord>> bodies_;
    std::vector<std::unique_ptr<JointRecord>> joints_;
    std::vector<std::pair<const Object*, BodyRecord*>> bodyObjects_; // by address, for lookups only
    std::vector<BodyRecord*> pullOrder_;                             // parents before children
    std::vector<ColliderRecord*> dirtyColliders_;
    std::vector<ContactPair> pairs_;
    std::vector<uint64_t> previousPairs_;
    std::vector<uint32_t> entered_;
    std::vector<ColliderRecord*> followers_;
    struct Listener {
        const btCollisionObject* object;
        std::array<float, 6> box; // this step's, where its shape is now
    };
    std::vector<Listener> listeners_;
    std::vector<btCollisionObject*> queryObjects_;
    QueryPath queryPath_ = QueryPath::Auto;

    std::array<uint32_t, 32> layerMatrix_;
    Vec3 gravity_{0, -9.81f, 0};
    uint32_t nextId_ = 1;
    uint64_t seenListeners_ = 0;
    bool bodiesChanged_ = true;
    bool refilter_ = false;
    bool pendingJoints_ = false;
    bool placeJoints_ = false; // a body was rebuilt: its joints may now hold, or no longer
    // Whether a record joined, left or changed since the last sync, and the world's transform
    // changes it had seen.
    bool stale_ = true;
    bool refitPending_ = false; // a mesh collider got new vertices
    bool followersStale_ = true;
    uint32_t boxlessLayers_ = 0;
    // The layers of any body since the bodies were last indexed: a query on none of them need not
    // look at the bodies.
    uint32_t bodyLayers_ = 0;
    // The world's hierarchy as the last full sync saw it: while it stands, no collider has moved
    // to another body without the bodies changing.
    uint64_t hierarchySeen_ = ~uint64_t{0};
    uint64_t syncedChanges_ = 0;
};

} // namespace Engine::internal
