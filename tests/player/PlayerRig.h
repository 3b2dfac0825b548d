/*
 * Builds a complete player inside a world and gives tests short ways to run time and to see which
 * events were raised. The constructor makes the objects from the holder down, wires the components
 * together, adds the optional road and lastly subscribes the log to the shared bus. A test then
 * calls Frames or Seconds, raises events and reads the public pointers. The world must outlive the
 * rig, as it owns everything the pointers reach.
 */
#pragma once

// The smallest player the controllers accept: a holder whose last child is the anchor, the player
// object (body, collider, controller) with its skater, boost and shine children, a two-limb
// ragdoll on the skater, the ending camera as the skater's last child, and, if asked, a slab of
// road on layer 8 under the start.

#include "core/EventManager.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/VirtualCamera.h"
#include "player/PlayerAnimation.h"
#include "player/PlayerController.h"
#include "player/PlayerRagdollController.h"

#include <memory>
#include <string>
#include <vector>

namespace PlayerTesting {

// Used both for the slab's layer and for the controller's road mask, which must agree or the
// skater finds no ground.
constexpr int kRoadLayer = 8;
constexpr float kFrame = 1.0f / 60;

// Records the bus events the player raises.
struct BusLog {
    // Racer index and progress; the tests use 0 for the player and 1 for the opponent.
    std::vector<std::pair<int, float>> progress;
    // True when the player is ahead.
    std::vector<bool> leads;
    std::vector<bool> boosts;
    std::vector<bool> levelEnds;
    std::vector<Engine::Object*> playerTransforms;
    std::vector<Engine::VirtualCamera*> playerCameras;
    int jumps = 0;
    int lands = 0;

    // The bus calls back through this object's address, so the log must not be copied or moved
    // once it listens.
    void Listen() {
        Managers::EventManager& bus = Managers::EventManager::Instance();
        bus.OnSetProgress.Subscribe(this, &BusLog::OnProgress);
        bus.OnPlayerLead.Subscribe(this, &BusLog::OnLead);
        bus.OnSpeedBoost.Subscribe(this, &BusLog::OnBoost);
        // The event is ONLevelEnd, while the call that raises it is OnONLevelEnd.
        bus.ONLevelEnd.Subscribe(this, &BusLog::OnLevelEnd);
        bus.OnSetPlayerTransform.Subscribe(this, &BusLog::OnPlayerTransform);
        bus.OnSetPlayerCamera.Subscribe(this, &BusLog::OnPlayerCamera);
        bus.OnPlayerJump.Subscribe(this, &BusLog::OnJump);
        bus.OnPlayerLand.Subscribe(this, &BusLog::OnLand);
    }
    void OnProgress(int index, float f) { progress.emplace_back(index, f); }
    void OnLead(bool b) { leads.push_back(b); }
    void OnBoost(bool b) { boosts.push_back(b); }
    void OnLevelEnd(bool b) { levelEnds.push_back(b); }
    void OnPlayerTransform(Engine::Object& o) { playerTransforms.push_back(&o); }
    void OnPlayerCamera(Engine::VirtualCamera& c) { playerCameras.push_back(&c); }
    void OnJump() { ++jumps; }
    void OnLand() { ++lands; }
};

// An animator controller with the two flags the player sets.
inline std::shared_ptr<const Engine::AnimatorController> SkaterAnimator() {
    auto controller = std::make_shared<Engine::AnimatorController>();
    // These names must match the ones the player's animation code sets.
    controller->bools = {"isJumping", "isMoving"};
    Engine::AnimatorState idle;
    idle.name = "Idle";
    controller->states.push_back(idle);
    return controller;
}

class PlayerRig {
public:
    struct Options {
        // When false, no slab is made and the skater is in the air from the start.
        bool road = true;
        Vec3 start{0, 1.5f, 0};
        float speed = 12.5f;
        // Seconds that one pickup adds to the boost timer.
        float boostIncrement = 3;
    };

    explicit PlayerRig(Engine::World& w, Options o) : world(w) {
        Engine::Object& holder = world.CreateObject("PlayerRoad");
        player = &Make("Player", holder, o.start);
        skater = &Make("Skater", *player, {});
        chest = &Make("Body", *skater, {0, 0.5f, 0});
        // The limbs start as triggers on kinematic bodies, so the ragdoll neither collides nor
        // falls until a push or launch frees it.
        chest->AddComponent<Engine::SphereCollider>().SetTrigger(true);
        chestBody = &chest->AddComponent<Engine::Rigidbody>();
        chestBody->SetKinematic(true);
        chestBody->SetUseGravity(false);
        head = &Make("Head", *chest, {0, 0.5f, 0});
        head->AddComponent<Engine::SphereCollider>().SetTrigger(true);
        headBody = &head->AddComponent<Engine::Rigidbody>();
        headBody->SetKinematic(true);
        headBody->SetUseGravity(false);
        // The joint needs the chest's body, so the chest has to be built before the head.
        head->AddComponent<Engine::CharacterJoint>().SetConnectedBody(chestBody);
        // Any further child of the skater has to be made before this line, or the camera is no
        // longer the last.
        endingCam = &Make("EndingCam", *skater, {0, 1, 3}).AddComponent<Engine::VirtualCamera>();
        animator = &skater->AddComponent<Engine::Animator>();
        animator->controller = SkaterAnimator();
        animation = &skater->AddComponent<PlayerAnimation>();
        ragdoll = &skater->AddComponent<PlayerRagdollController>();
        ragdoll->chestRigidbody = Engine::WeakRef(chestBody);
        // Only the beam is handed to the controller by reference. The boost and the shine are left
        // for it to find, so keep these children as they are.
        boost = &Make("Boost", *player, {}).AddComponent<Engine::ParticleSystem>();
        shine = &Make("Shine", *player, {}).AddComponent<Engine::ParticleSystem>();
        beam = &Make("Beam", *player, {}).AddComponent<Engine::ParticleSystem>();

        body = &player->AddComponent<Engine::Rigidbody>();
        // With gravity off the player stays at its start height even without a road. A test that
        // needs a fall turns it on.
        body->SetUseGravity(false);
        // Contacts cannot tip the capsule over; the lean is applied to the skater child instead.
        body->SetConstraints(Engine::kFreezeRotation);
        collider = &player->AddComponent<Engine::CapsuleCollider>();
        collider->SetRadius(0.3f);
        // Half the height is 0.6 and the start is 0.8 above the road, so the capsule begins 0.2
        // clear of the surface.
        collider->SetHeight(1.2f);
        controller = &player->AddComponent<PlayerController>();
        // These fields are filled in after the component is added but before the first frame, when
        // the controller's start runs.
        controller->speed = o.speed;
        controller->boostIncrement = o.boostIncrement;
        controller->roadLayer = Engine::LayerMask::Of(kRoadLayer);
        controller->beamParticle = Engine::WeakRef(beam);

        // The anchor sits 0.8 below the start, matching the floor the controller keeps above it.
        // For the default start that is 0.7, and 0.7 + 0.8 gives back 1.5, so the hold does not
        // shift the player.
        anchor = &Make("Anchor", holder, {o.start.x, o.start.y - 0.8f, o.start.z});
        if (o.road) {
            road = &world.CreateObject("Road");
            road->layer = kRoadLayer;
            // The centre lies half the slab's thickness under the anchor: 1.5 - 0.8 - 0.25 = 0.45,
            // which puts the top at 0.7. Along z the slab runs from -50 to 150.
            road->transform().SetPosition({0, o.start.y - 0.8f - 0.25f, 50});
            road->AddComponent<Engine::BoxCollider>().SetSize({4, 0.5f, 200});
        }
        log.Listen();
    }

    // The position is relative to the parent, so the limbs' offsets add up: the head ends 1 unit
    // above the skater.
    Engine::Object& Make(const std::string& name, Engine::Object& parent, Vec3 local) {
        Engine::Object& o = world.CreateObject(name, &parent.transform());
        o.transform().SetLocalPosition(local);
        return o;
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            world.Frame(kFrame);
    }
    // Adding a half rounds to the nearest frame. Without it, a product such as 0.4 * 60 that came
    // out just under 24 would be cut to 23.
    void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60 + 0.5f)); }

    Engine::World& world;
    Engine::Object* player;
    Engine::Object* skater;
    Engine::Object* chest;
    Engine::Object* head;
    Engine::Object* anchor;
    // Stays null when the rig is built without a road; the constructor sets the other pointers.
    Engine::Object* road = nullptr;
    Engine::Rigidbody* body;
    Engine::Rigidbody* chestBody;
    Engine::Rigidbody* headBody;
    Engine::CapsuleCollider* collider;
    Engine::Animator* animator;
    PlayerAnimation* animation;
    PlayerRagdollController* ragdoll;
    Engine::VirtualCamera* endingCam;
    Engine::ParticleSystem* boost;
    Engine::ParticleSystem* shine;
    Engine::ParticleSystem* beam;
    PlayerController* controller;
    BusLog log;
};

} // namespace PlayerTesting
