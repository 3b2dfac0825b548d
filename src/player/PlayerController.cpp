/*
 * Runs the player's racer: forward speed, contact with the road, boosts, progress and the ways a
 * race ends. FixedUpdate drives the body; while racing, LateUpdate overwrites its position from
 * the anchor held in parent, and after the win it lets the body move by itself. Bus events set the
 * flags these steps read: isGameStarted opens movement, isOnEndingSequence releases the hold, and
 * a false isAlive stops all three update steps. CacheComponents comes first in Start, because the
 * event handlers use the references it finds.
 */
#include "player/PlayerController.h"

#include "core/EventManager.h"
#include "platform/core/DampTowards.h"
#include "platform/core/Object.h"
#include "platform/core/Quat.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/VirtualCamera.h"
#include "platform/sequence/Invoker.h"
#include "player/PlayerAnimation.h"
#include "player/PlayerRagdollController.h"
#include "road/RoadAnchor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

using Managers::EventManager;

void PlayerController::Describe(Engine::FieldList<PlayerController>& f) {
    f.Add("speed", &PlayerController::speed)
        .Add("roadLayer", &PlayerController::roadLayer)
        .Add("beamParticle", &PlayerController::beamParticle)
        .Add("boostIncrement", &PlayerController::boostIncrement);
}

void PlayerController::Start() {
    CacheComponents();
    RegisterEvents();
    isAlive = true;
    maxBoostTimer = 5;
    targetSpeed = speed;
    // The delay lets components that start in the same frame, such as CameraController, subscribe
    // before the player is announced.
    Engine::Invoke(*this, "SetPlayerTransform", &PlayerController::SetPlayerTransform, 0.1f);
    Engine::Invoke(*this, "SetPlayerCamera", &PlayerController::SetPlayerCamera, 0.1f);
}

void PlayerController::CacheComponents() {
    Engine::Object& self = object();
    rb = Engine::WeakRef(self.GetComponent<Engine::Rigidbody>());
    col = Engine::WeakRef(self.GetComponent<Engine::Collider>());
    Engine::Object& skaterObject = transform().GetChild(0)->object();
    skater = skaterObject.weak();
    Engine::Transform& holder = *transform().parent();
    // The anchor is a sibling, not this object's parent: the last child of the common holder. This
    // and the child indices around it tie the code to the order of objects in the scene.
    parent = holder.GetChild(holder.childCount() - 1)->object().weak();
    ragdollController = Engine::WeakRef(skaterObject.GetComponent<PlayerRagdollController>());
    boostParticle = Engine::WeakRef(transform().GetChild(1)->object().GetComponent<Engine::ParticleSystem>());
    shineParticle = Engine::WeakRef(transform().GetChild(2)->object().GetComponent<Engine::ParticleSystem>());
    playerAnim = Engine::WeakRef(skaterObject.GetComponent<PlayerAnimation>());
}

void PlayerController::RegisterEvents() {
    EventManager& bus = EventManager::Instance();
    bus.ONLevelStart.Subscribe(this, &PlayerController::OnLevelStart);
    bus.OnGameOver.Subscribe(this, &PlayerController::OnGameOver);
    bus.OnWinCondition.Subscribe(this, &PlayerController::OnLevelEnd);
    bus.OnSpeedBoost.Subscribe(this, &PlayerController::OnSpeedBoost);
    bus.OnSetEndPoint.Subscribe(this, &PlayerController::SetEndPoint);
    bus.OnSpeedChange.Subscribe(this, &PlayerController::OnSpeedChange);
    bus.OnMultiplierHit.Subscribe(this, &PlayerController::OnMultiplierHit);
    bus.OnOpponentWin.Subscribe(this, &PlayerController::OnOpponentWin);
    bus.OnSetProgress.Subscribe(this, &PlayerController::CheckLead);
}

void PlayerController::SetPlayerTransform() {
    EventManager::Instance().ONOnSetPlayerTransform(object());
}

void PlayerController::SetPlayerCamera() {
    Engine::Transform& skaterTransform = *transform().GetChild(0);
    Engine::Object& mount = skaterTransform.GetChild(skaterTransform.childCount() - 1)->object();
    EventManager::Instance().ONOnSetPlayerCamera(*mount.GetComponent<Engine::VirtualCamera>());
}

void PlayerController::FixedUpdate() {
    if (!isAlive || !isGameStarted) return;
    float dt = world().time().fixedDeltaTime;
    speed = DampTowards(speed, targetSpeed, refSpeed, 1.0f, std::numeric_limits<float>::infinity(), dt);
    Vec3 v = rb->velocity();
    // Only z is driven; x and y keep what the physics gave them, so gravity still acts.
    rb->SetVelocity({v.x, v.y, speed});

    Engine::RaycastHit hit;
    bool onRoad = world().System<Engine::PhysicsWorld>().Raycast(transform().position(), Vec3::Down(),
                                                                 kGroundRayLength, roadLayer, hit);
    if (onRoad) {
        // At most 2 radians a second: with a step of 0.02 that is 0.04, about 2.3 degrees.
        LeanTowards(hit.normal, 2 * dt);
        // Acts only on the change, so a landing is announced once and not at every step on the
        // road.
        if (isOnAir) {
            isOnAir = false;
            EventManager::Instance().ONOnPlayerLand();
            playerAnim->Jump(false);
            if (!isOnEndingSequence) beamParticle->Play();
        }
        return;
    }
    if (!isOnAir) {
        isOnAir = true;
        EventManager::Instance().ONOnPlayerJump();
        playerAnim->Jump(true);
        beamParticle->Stop();
    }
    // In the air the skater pitches forward, nose 25 degrees down.
    Engine::Transform& t = skater->transform();
    t.SetRotation(Quat::Slerp(t.rotation(), Quat::Euler(25, 0, 0), dt));
}

void PlayerController::LeanTowards(Vec3 normal, float maxRadians) {
    Engine::Transform& t = skater->transform();
    Vec3 up = t.up();
    // Rounding can push the product just past 1, where acos gives no number.
    float cosine = std::clamp(Vec3::Dot(up, normal.Normalized()), -1.0f, 1.0f);
    float angle = std::acos(cosine);
    Vec3 axis = Vec3::Cross(up, normal).Normalized();
    if (angle <= 0 || axis == Vec3::Zero()) return;
    float turn = std::min(angle, maxRadians) * 180 / std::numbers::pi_v<float>;
    t.SetRotation(Quat::AngleAxis(turn, axis) * t.rotation());
}

void PlayerController::Update() {
    if (!isAlive) return;
    SetProgress();
    boostTimer -= world().time().deltaTime;
    // The signal comes back through OnSpeedBoost, which clears hasBoost, so the end is sent once.
    if (boostTimer <= 0 && hasBoost) EventManager::Instance().ONOnSpeedBoost(false);
    // The floor keeps idle time from eating into the next boost; the cap limits stacking: two
    // boosts of 3 seconds in quick succession make nearly 6, cut to 5.
    boostTimer = std::clamp(boostTimer, 0.0f, maxBoostTimer);
}

void PlayerController::LateUpdate() {
    if (!isAlive) return;
    if (isOnEndingSequence) {
        KeepAboveRoad();
        return;
    }
    // x and z come from the anchor, so during the race the body's own travel along them is
    // discarded each frame.
    Vec3 anchor = parent->transform().position();
    float a = transform().position().y;
    float b = anchor.y + kMinHeightAboveAnchor;
    // The lower bound is tested first, so it wins where it lies above kMaxHeight.
    float y = a < b ? b : std::min(a, kMaxHeight);
    transform().SetPosition({anchor.x, y, anchor.z});
}

// While the anchor holds the racer, gravity keeps building a downward velocity that the hold hides
// whenever the road's surface fails to stop the body. Let go at the finish, that velocity can carry
// the body through the road's one-sided surface in a single step, and the racer ends wedged under
// its road, short of the wall for ever. A racer whose middle is below the surface it is over has
// gone through: it lands back on top, its fall spent. Off the road's ends it falls freely.
void PlayerController::KeepAboveRoad() {
    const RoadAnchor* roadAnchor = parent->GetComponent<RoadAnchor>();
    // OnMultiplierHit makes the body kinematic when the ragdoll takes over, and it is then left
    // where it is.
    if (!roadAnchor || !roadAnchor->isOverRoad() || rb->isKinematic()) return;
    float surface = parent->transform().position().y;
    Vec3 p = transform().position();
    if (p.y >= surface) return;
    transform().SetPosition({p.x, surface + kMinHeightAboveAnchor, p.z});
    Vec3 v = rb->velocity();
    rb->SetVelocity({v.x, 0, v.z});
}

void PlayerController::SetProgress() {
    Engine::Object* point = endPoint.Get();
    if (!point) return;
    currentDistance = std::abs(point->transform().position().z - transform().position().z);
    // Index 0 is the player. With 200 to cover and 50 left the progress is 0.75.
    EventManager::Instance().ONOnSetProgress(0, 1 - currentDistance / distanceToFinish);
}

void PlayerController::GameOver() {
    EventManager::Instance().OnONLevelEnd(false);
}

void PlayerController::OnLevelStart() {
    isGameStarted = true;
    playerAnim->Move(true);
    beamParticle->Play();
}

void PlayerController::OnGameOver() {
    // The first end counts: a later crash or opponent win finds isAlive false, so GameOver is
    // queued once.
    if (!isAlive) return;
    LeaveRace();
    ragdollController->Push();
    Engine::Invoke(*this, "GameOver", &PlayerController::GameOver, 0.5f);
}

void PlayerController::OnOpponentWin() {
    if (!isAlive) return;
    LeaveRace();
    Engine::Invoke(*this, "GameOver", &PlayerController::GameOver, 0.5f);
}

void PlayerController::LeaveRace() {
    isAlive = false;
    beamParticle->Stop();
    rb->SetKinematic(true);
    col->SetEnabled(false);
    playerAnim->DisableAnimator();
}

void PlayerController::OnLevelEnd() {
    isOnEndingSequence = true;
}

void PlayerController::OnSpeedBoost(bool b) {
    if (b) {
        boostParticle->Play();
        shineParticle->Play();
        hasBoost = true;
        // Added, not set: a second boost prolongs the running one, up to the cap in Update.
        boostTimer += boostIncrement;
    } else {
        hasBoost = false;
        boostParticle->Stop();
    }
}

void PlayerController::SetEndPoint(Engine::Object& point) {
    endPoint = point.weak();
    // The distance from where the racer stands now is taken as the whole course, so progress
    // starts at 0.
    distanceToFinish = std::abs(point.transform().position().z - transform().position().z);
    currentDistance = distanceToFinish;
}

void PlayerController::OnSpeedChange(float target) {
    // A change signalled in the air is not kept; the target holds until the next signal on the
    // road.
    if (!isOnAir) targetSpeed = target * kSpeedPerSpacing;
}

void PlayerController::OnMultiplierHit() {
    // Read before the body turns kinematic; the ragdoll gets three times this velocity, so 10
    // forward becomes 30. isAlive is not cleared, unlike in LeaveRace, so Update goes on reporting
    // progress.
    Vec3 v = rb->velocity();
    rb->SetKinematic(true);
    col->SetEnabled(false);
    playerAnim->DisableAnimator();
    ragdollController->EnableRagdollOnEnding(v * 3);
}

void PlayerController::CheckLead(int posIndex, float f) {
    // Only the racer with index 1 is compared, which also skips the player's own signal, sent with
    // 0.
    if (posIndex != 1 || isOnEndingSequence) return;
    // A tie counts as a lead. At 50 left of 200 the player is at 0.75: a rival at 0.7 gives true,
    // at 0.8 false.
    EventManager::Instance().ONOnPlayerLead(f <= 1 - currentDistance / distanceToFinish);
}
