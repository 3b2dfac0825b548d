/*
 * Sends racers and falling bodies into track objects in a small physics world and checks which
 * events and sounds come out, and in what order. ContactTest owns the world and its trace log and
 * builds racers, walls and pickups; a test places them, steps frames with Run, then reads the
 * trace and the state of colliders and renderers. A player body carries PlayerCollisionController,
 * while an opponent body carries OpponentContacts, which counts what it hits. Start positions and
 * run times depend on each other, since racers cover 10 units a second: moving an object means
 * checking that the run still reaches it.
 */
#include "TrackTesting.h"
#include "core/EventManager.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "player/PlayerController.h"
#include "track/Collectible.h"
#include "track/EndPlatform.h"
#include "track/EndPoint.h"
#include "track/FinishLine.h"
#include "track/Obstacle.h"
#include "track/ObstacleParent.h"
#include "track/PlayerCollisionController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using Engine::Object;
using Managers::EventManager;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr float kStep = 0.02f; // one physics step a frame
constexpr float kPlayerLane = 0;
constexpr float kOpponentLane = -7;

// The opponent's side of the contact protocol, as its collision component keeps it.
struct OpponentContacts : Engine::Component {
    int deaths = 0;
    int roadBoosts = 0;
    // Sorts a contact by the type of Interactable on the other object. A collider whose own object
    // has none is ignored, so a component on a parent does not count.
    void OnTriggerEnter(Engine::Collider& other) override {
        Interactable* touched = other.object().GetComponent<Interactable>();
        if (!touched) return;
        // Obstacles are handled first and return early, so an obstacle is never sent
        // OnOpponentContact. It only adds to the opponent's deaths.
        if (dynamic_cast<Obstacle*>(touched)) {
            ++deaths;
            return;
        }
        touched->OnOpponentContact();
        // The boost is counted after the pickup has been told, and only for the boost type. A coin
        // gets the same call but leaves roadBoosts at 0.
        if (auto* pickup = dynamic_cast<Collectible*>(touched);
            pickup && pickup->type == CollectibleType::boost)
            ++roadBoosts;
    }
};

class ContactTest : public ::testing::Test {
protected:
    // Derived fixtures inherit this, and GoogleTest runs it once for each suite, so the
    // registration must bear being repeated within one program.
    static void SetUpTestSuite() { TrackTesting::RegisterEverything(); }
    void SetUp() override { TrackTesting::AddAudioManager(world); }

    // A racer's body riding along z at 10 units a second from `z`, in its lane.
    Object& Racer(bool player, float z) {
        // The new racer starts moving with the next frame, so a test can still reposition it
        // through the returned reference. For an opponent the fixture also keeps its contact
        // counter in `opponent`, which points to the latest one made and is null before that.
        Object& racer = world.CreateObject(player ? "Player" : "Opponent");
        racer.transform().SetPosition({player ? kPlayerLane : kOpponentLane, 1, z});
        racer.AddComponent<Engine::BoxCollider>().SetSize({0.8f, 1.6f, 0.8f});
        auto& body = racer.AddComponent<Engine::Rigidbody>();
        // Without gravity the body stays at height 1 and its path is plain arithmetic: z plus 10
        // times the elapsed seconds.
        body.SetUseGravity(false);
        body.SetVelocity({0, 0, 10});
        if (player)
            racer.AddComponent<PlayerCollisionController>();
        else
            opponent = &racer.AddComponent<OpponentContacts>();
        return racer;
    }
    static Engine::BoxCollider& Trigger(Object& o, Vec3 size) {
        auto& box = o.AddComponent<Engine::BoxCollider>();
        box.SetSize(size);
        box.SetTrigger(true);
        return box;
    }
    // A wall across both lanes, as an obstacle template builds it.
    Object& Wall(float z) {
        // The collider and the Obstacle sit on the child block while ObstacleParent sits on the
        // root. The block is returned because that is where tests look for the collider.
        Object& root = world.CreateObject("Wall");
        root.AddComponent<ObstacleParent>();
        Object& block = world.CreateObject("Block", &root.transform());
        // Centred at x -3.5 and 12 wide, the block spans -9.5 to 2.5, which covers a 0.8 wide
        // racer in either lane.
        block.transform().SetPosition({-3.5f, 1, z});
        Trigger(block, {12, 2, 1});
        block.AddComponent<Obstacle>();
        return block;
    }
    Collectible& Pickup(CollectibleType type, float x, float z) {
        Object& pickup = world.CreateObject(type == CollectibleType::boost ? "Boost" : "Coin");
        pickup.transform().SetPosition({x, 1, z});
        pickup.AddComponent<Engine::SphereCollider>().SetTrigger(true);
        auto& collectible = pickup.AddComponent<Collectible>();
        collectible.type = type;
        // The order of the children matters: Face and Rim are children 0 and 1, which Hidden
        // reads, and Burst is child 2, which the player pickup test reads.
        world.CreateObject("Face", &pickup.transform()).AddComponent<Engine::MeshRenderer>();
        world.CreateObject("Rim", &pickup.transform()).AddComponent<Engine::MeshRenderer>();
        auto& burst = world.CreateObject("Burst", &pickup.transform()).AddComponent<Engine::ParticleSystem>();
        burst.looping = false;
        burst.burstCount = 8;
        return collectible;
    }
    void Run(float seconds) {
        // The added half rounds to the nearest whole frame. A quotient that comes out just under
        // 75 for 1.5 seconds would otherwise be cut to 74.
        for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i)
            world.Frame(kStep);
    }
    // True only when both renderers, at children 0 and 1, are off. The object itself is still
    // there, and the particle child is left out because it may outlive the visible parts.
    static bool Hidden(const Collectible& pickup) {
        for (int i = 0; i < 2; ++i)
            if (pickup.transform().GetChild(i)->object().GetComponent<Engine::Renderer>()->enabled())
                return false;
        return true;
    }
    // Needs a collider on the object itself, as the result of the lookup is used unchecked.
    static bool Live(const Object& o) { return o.GetComponent<Engine::Collider>()->enabled(); }

    Engine::World world;
    // Declared after the world because it is built from it. Members are destroyed in reverse
    // order, so the log also goes before the world it refers to.
    TrackTesting::TraceLog trace{world};
    OpponentContacts* opponent = nullptr;
};

// Records what the bus delivers, and the obstacle's collider as OnGameOver finds it.
struct GameOverProbe {
    Object* obstacle = nullptr;
    // One entry for each delivery, so comparing with a single false checks both that the event
    // came once and that the collider was already off.
    std::vector<bool> colliderOnAtGameOver;
    void OnGameOver() {
        colliderOnAtGameOver.push_back(obstacle->GetComponent<Engine::Collider>()->enabled());
    }
};

TEST_F(ContactTest, AnObstacleTurnsItsColliderOffBeforeTheGameOverGoesOut) {
    Object& wall = Wall(5);
    Racer(true, 0);
    GameOverProbe probe{&wall, {}};
    world.Frame(kStep); // the starts
    EventManager::Instance().OnGameOver.Subscribe(&probe, &GameOverProbe::OnGameOver);
    // The racer covers 15 units. Its front, 0.4 ahead of its centre, meets the wall's face at 4.5
    // after about 0.4 seconds, and the rest of the run would show a second report.
    Run(1.5f); // through the wall and out the other side
    EXPECT_THAT(probe.colliderOnAtGameOver, ElementsAre(false));
    EXPECT_THAT(trace.Lines(), ElementsAre("audio PlayObstacleHit", "event OnGameOver"));
}

TEST_F(ContactTest, AnObstacleTheOpponentRunsIntoStaysLiveForThePlayer) {
    Object& wall = Wall(5);
    Racer(false, 0);
    // Starting 8 behind the opponent keeps the two contacts in separate runs. After one second the
    // opponent is near z 10, past the wall, while the player is near 2 and still short of it; the
    // next second takes the player through.
    Racer(true, -8);
    Run(1.0f);
    ASSERT_EQ(opponent->deaths, 1);
    EXPECT_TRUE(Live(wall));
    EXPECT_THAT(trace.Lines(), IsEmpty());
    Run(1.0f);
    EXPECT_FALSE(Live(wall));
    EXPECT_THAT(trace.Lines(), ElementsAre("audio PlayObstacleHit", "event OnGameOver"));
}

struct PickupCase {
    const char* name;
    CollectibleType type;
    // The complete trace in order, so an extra event or sound fails the test as well as a missing
    // one.
    std::vector<std::string> reported;
};

class PlayerPickupTest : public ContactTest, public ::testing::WithParamInterface<PickupCase> {};

// The visible parts and the collider go off on contact, yet the burst must still be alive about a
// second later. Switching off the whole pickup object would take the effect with it.
TEST_P(PlayerPickupTest, RaisesItsOwnEventAndSoundAndLeavesItsEffectBehind) {
    Collectible& pickup = Pickup(GetParam().type, kPlayerLane, 5);
    Racer(true, 0);
    Run(1.5f);
    EXPECT_EQ(trace.Lines(), GetParam().reported);
    EXPECT_TRUE(Hidden(pickup));
    EXPECT_FALSE(Live(pickup.object()));
    EXPECT_TRUE(pickup.transform().GetChild(2)->object().GetComponent<Engine::ParticleSystem>()->IsAlive());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PlayerPickupTest,
    ::testing::Values(PickupCase{"Coin", CollectibleType::coin, {"event OnCoinPickUp", "audio PlayCollect"}},
                      PickupCase{"Boost",
                                 CollectibleType::boost,
                                 {"event OnSpeedBoost [true]", "audio PlaySpeedUpCollect"}}),
    [](const auto& info) { return info.param.name; });

class OpponentPickupTest : public ContactTest, public ::testing::WithParamInterface<CollectibleType> {};

TEST_P(OpponentPickupTest, VanishesSilentlyAndIsGoneForThePlayer) {
    Collectible& pickup = Pickup(GetParam(), kOpponentLane, 5);
    Racer(false, 0);
    Run(1.0f);
    EXPECT_TRUE(Hidden(pickup));
    EXPECT_FALSE(Live(pickup.object()));
    // Shows that the contact reached the opponent by the ordinary route, with the type still
    // readable after the pickup vanished.
    EXPECT_EQ(opponent->roadBoosts, GetParam() == CollectibleType::boost ? 1 : 0);
    // The player riding through the same spot afterwards gets nothing either.
    Object& player = Racer(true, 0);
    // Racer puts the player in its own lane, so it is moved over before the next frame. The
    // opponent is about 10 units ahead at the same speed, so the two never meet.
    player.transform().SetPosition({kOpponentLane, 1, 0});
    Run(1.0f);
    EXPECT_THAT(trace.Lines(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, OpponentPickupTest,
                         ::testing::Values(CollectibleType::coin, CollectibleType::boost),
                         [](const auto& info) { return ToString(info.param); });

// The gate has a trigger collider but no Interactable, so the contact does take place and the
// player's controller has to cope with finding nothing.
TEST_F(ContactTest, APlayerTouchOfSomethingThatIsNoInteractableDoesNothing) {
    Object& gate = world.CreateObject("Gate");
    gate.transform().SetPosition({0, 1, 5});
    Trigger(gate, {4, 4, 1});
    Racer(true, 0);
    Run(1.0f);
    EXPECT_TRUE(Live(gate));
    EXPECT_THAT(trace.Lines(), IsEmpty());
}

struct RaceCase {
    const char* name;
    bool playerFirst;
    const char* winEvent;
};

class EndPointTest : public ContactTest, public ::testing::WithParamInterface<RaceCase> {};

// The line spans both lanes at z 20. The racer starting at 5 touches it after about 1.4 seconds
// and the one starting at 0 about half a second later, so a run of 3 seconds sees both through.
TEST_P(EndPointTest, TheFirstArrivalWinsAndTheSecondDoesNothing) {
    Object& line = world.CreateObject("EndPoint");
    line.transform().SetPosition({-3.5f, 5, 20});
    Trigger(line, {12, 12, 1});
    line.AddComponent<EndPoint>();
    Racer(true, GetParam().playerFirst ? 5 : 0);
    Racer(false, GetParam().playerFirst ? 0 : 5);
    Run(3.0f); // both pass the line
    std::vector<TrackTesting::TraceLog::Entry> entries = trace.Entries();
    // One entry is the end point announcing itself and the other is the single win. A win for the
    // second arrival would make three, and the assert also guards the indexing below.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, "event OnSetEndPoint [\"EndPoint\"]");
    EXPECT_NEAR(entries[0].time, kStep + 0.1, 1e-4); // 0.1 s after its start, in the first frame
    EXPECT_EQ(entries[1].text, GetParam().winEvent);
    EXPECT_FALSE(Live(line));
}

INSTANTIATE_TEST_SUITE_P(Arrivals, EndPointTest,
                         ::testing::Values(RaceCase{"PlayerFirst", true, "event OnWinCondition"},
                                           RaceCase{"OpponentFirst", false, "event OnOpponentWin"}),
                         [](const auto& info) { return info.param.name; });

class FinishLineTest : public ContactTest, public ::testing::WithParamInterface<bool> {};

// The player's contact must stop the music before the finish sound plays, and ElementsAre checks
// that order. An opponent crossing the same trigger must leave both the trace and the confetti
// untouched.
TEST_P(FinishLineTest, CelebratesThePlayerAloneWithTheMusicStoppedFirst) {
    bool player = GetParam();
    Object& finish = world.CreateObject("FinishLine");
    finish.transform().SetPosition({-3.5f, 5, 5});
    Trigger(finish, {12, 12, 1});
    finish.AddComponent<FinishLine>();
    world.CreateObject("Banner", &finish.transform());
    auto& confetti =
        world.CreateObject("Confetti", &finish.transform()).AddComponent<Engine::ParticleSystem>();
    Object& racer = Racer(player, 0);
    if (player) racer.AddComponent<PlayerController>().SetEnabled(false); // known by its type alone
    Run(1.0f);
    if (player) {
        EXPECT_THAT(trace.Lines(), ElementsAre("audio PlayMusic [false]", "audio PlayFinishLine"));
        EXPECT_TRUE(confetti.isPlaying());
    } else {
        EXPECT_THAT(trace.Lines(), IsEmpty());
        EXPECT_FALSE(confetti.isPlaying());
    }
}

INSTANTIATE_TEST_SUITE_P(Racers, FinishLineTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Player" : "Opponent"; });

// The floor beyond the finish, and bodies dropped on it from `height`.
class EndPlatformTest : public ContactTest {
protected:
    void SetUp() override {
        // The base set-up has to be called by hand, since this override replaces it and the audio
        // manager would otherwise be absent.
        ContactTest::SetUp();
        Object& floor = world.CreateObject("Floor");
        // A solid collider rather than a trigger, so bodies come to rest on it. It is 1 thick
        // around the origin, which puts the surface at y 0.5.
        floor.AddComponent<Engine::BoxCollider>().SetSize({20, 1, 20});
        floor.AddComponent<EndPlatform>();
    }
    Engine::Rigidbody& Drop(const char* name, Vec3 at, Engine::Transform* parent = nullptr) {
        Object& part = world.CreateObject(name, parent);
        part.transform().SetPosition(at);
        auto& capsule = part.AddComponent<Engine::CapsuleCollider>();
        capsule.SetRadius(0.15f);
        capsule.SetHeight(0.6f);
        return part.AddComponent<Engine::Rigidbody>();
    }
    // Hips with two legs hanging from them, one a little lower, so they land in different steps.
    void Ragdoll(float height) {
        Engine::Rigidbody& hips = Drop("Hips", {0, height + 0.8f, 0});
        for (float x : {-0.3f, 0.3f}) {
            // For a height of 2 the legs start at 2.0 and 2.2. With capsules 0.6 tall their lower
            // ends have 1.2 and 1.4 to fall, so the left leg lands first.
            Engine::Rigidbody& leg = Drop("Leg", {x, height + (x > 0 ? 0.2f : 0.0f), 0}, &hips.transform());
            auto& joint = leg.object().AddComponent<Engine::CharacterJoint>();
            joint.SetConnectedBody(&hips);
            // Half the capsule's height above its centre, so the leg hangs from its upper tip.
            joint.SetAnchor({0, 0.3f, 0});
        }
    }
};

// Both legs carry a joint and both reach the floor, so a platform that answered every landing
// would give two sounds.
TEST_F(EndPlatformTest, TwoLimbsLandingGiveOneThud) {
    Ragdoll(2);
    Run(2.0f);
    EXPECT_THAT(trace.Lines(), ElementsAre("audio PlayBodyFallSound"));
}

TEST_F(EndPlatformTest, ABodyWithoutAJointLandsSilentlyAndLeavesTheThudForTheRagdoll) {
    // Dropped at x 3, well clear of the ragdoll that later falls around x 0, so the second part
    // tests landings on the floor alone.
    Drop("Crate", {3, 2, 0});
    Run(1.5f);
    EXPECT_THAT(trace.Lines(), IsEmpty());
    Ragdoll(2);
    Run(2.0f);
    EXPECT_THAT(trace.Lines(), ElementsAre("audio PlayBodyFallSound"));
}

} // namespace
