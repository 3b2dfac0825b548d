/*
 * Drives the racer in three stages: FixedUpdate eases the speed and switches between ground and
 * air, Update reports progress and runs down the boost, and LateUpdate corrects the position.
 * Events and Death set the flags that gate these stages. Start caches the components before
 * subscribing, because the event handlers use them unchecked.
 */
#include "opponent/OpponentController.h"

#include "core/EventManager.h"
#include "opponent/OpponentAnimation.h"
#include "opponent/OpponentRoadHandler.h"
#include "opponent/OpponentSkateTrails.h"
#include "platform/core/DampTowards.h"
#include "platform/core/Object.h"
#include "platform/core/Quat.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "player/PlayerRagdollController.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

using Managers::EventManager;

void OpponentController::Describe(Engine::FieldList<OpponentController>& f) {
    f.Add("leftTrail", &OpponentController::leftTrail)
        .Add("rightTrail", &OpponentController::rightTrail)
        .Add("roadHandler", &OpponentController::roadHandler)
        .Add("speed", &OpponentController::speed)
        .Add("roadLayer", &OpponentController::roadLayer)
        .Add("beamParticle", &OpponentController::beamParticle)
        .Add("boostIncrement", &OpponentController::boostIncrement);
}

void OpponentController::Start() {
    CacheComponents();
    RegisterEvents();
    isAlive = true;
    // OpponentPace may have replaced the speed on waking. Copying it keeps the racer at that pace;
    // a target left at 0 would slow it down.
    targetSpeed = speed;
}

void OpponentController::CacheComponents() {
    Engine::Object& self = object();
    rb = Engine::WeakRef(self.GetComponent<Engine::Rigidbody>());
    col = Engine::WeakRef(self.GetComponent<Engine::Collider>());
    Engine::Object& skaterObject = transform().GetChild(0)->object();
    skater = skaterObject.weak();
    Engine::Transform& road = *transform().parent();
    // The last child is looked up once, so children the road gains later do not change the anchor.
    parent = road.GetChild(road.childCount() - 1)->object().weak();
    ragdollController = Engine::WeakRef(skaterObject.GetComponent<PlayerRagdollController>());
    boostParticle = Engine::WeakRef(transform().GetChild(1)->object().GetComponent<Engine::ParticleSystem>());
    shineParticle = Engine::WeakRef(transform().GetChild(2)->object().GetComponent<Engine::ParticleSystem>());
    opponentAnim = Engine::WeakRef(skaterObject.GetComponent<OpponentAnimation>());
}

void OpponentController::RegisterEvents() {
    EventManager& bus = EventManager::Instance();
    bus.ONLevelStart.Subscribe(this, &OpponentController::OnLevelStart);
    bus.OnWinCondition.Subscribe(this, &OpponentController::OnLevelEnd);
    bus.OnSetEndPoint.Subscribe(this, &OpponentController::SetEndPoint);
    bus.OnGameOver.Subscribe(this, &OpponentController::OnLevelEnd);
}

void OpponentController::FixedUpdate() {
    if (!isAlive || !isGameStarted) return;
    float dt = world().time().fixedDeltaTime;
    // refSpeed is a field because the damping carries its state from one step to the next.
    // Infinity leaves the rate of change uncapped.
    speed = DampTowards(speed, targetSpeed, refSpeed, 1.0f, std::numeric_limits<float>::infinity(), dt);
    Vec3 v = rb->velocity();
    // Only z is replaced; keeping y lets a fall or a jump run on.
    rb->SetVelocity({v.x, v.y, speed});

    Engine::RaycastHit hit;
    // At its lowest, 0.8 above the anchor, the racer still finds road down to 1.3 below the
    // anchor, as the ray is 2.1 long.
    bool onRoad = world().System<Engine::PhysicsWorld>().Raycast(transform().position(), Vec3::Down(),
                                                                 kGroundRayLength, roadLayer, hit);
    if (onRoad) {
        LeanTowards(hit.normal, 2 * dt);
        if (isOnAir) {
            isOnAir = false;
            leftTrail->TurnOn();
            rightTrail->TurnOn();
            opponentAnim->Jump(false);
            // This step still runs after the level has ended, so a late landing must not start the
            // beam again.
            if (!isOnEndingSequence) beamParticle->Play();
        }
        return;
    }
    if (!isOnAir) {
        isOnAir = true;
        leftTrail->TurnOff();
        rightTrail->TurnOff();
        opponentAnim->Jump(true);
        beamParticle->Stop();
    }
    // In the air the skater pitches forward, nose 25 degrees down.
    Engine::Transform& t = skater->transform();
    // dt serves as the fraction of the remaining turn: a step of 0.02 s covers 2% of it, so the
    // pitch slows as it nears its goal.
    t.SetRotation(Quat::Slerp(t.rotation(), Quat::Euler(25, 0, 0), dt));
}

// Turns the skater's up vector towards the road normal by at most maxRadians, so a change of slope
// is not a snap. With steps of 0.02 s the limit is 0.04, and a tilt of 0.1 radians takes three
// steps: 0.04, 0.04 and 0.02.
void OpponentController::LeanTowards(Vec3 normal, float maxRadians) {
    Engine::Transform& t = skater->transform();
    Vec3 up = t.up();
    // Rounding can push the dot product just past 1, where acos would return NaN.
    float angle = std::acos(std::clamp(Vec3::Dot(up, normal.Normalized()), -1.0f, 1.0f));
    Vec3 axis = Vec3::Cross(up, normal).Normalized();
    // Parallel or exactly opposite vectors give no axis to turn about, so the rotation stays as it
    // is.
    if (angle <= 0 || axis == Vec3::Zero()) return;
    float turn = std::min(angle, maxRadians) * 180 / std::numbers::pi_v<float>;
    t.SetRotation(Quat::AngleAxis(turn, axis) * t.rotation());
}

void OpponentController::Update() {
    if (!isAlive || isOnEndingSequence) return;
    SetProgress();
    boostTimer -= world().time().deltaTime;
    if (boostTimer <= 0 && hasBoost) {
        // Cleared before the call because the road's reply comes back through OnSpeedChange, which
        // sets the flag again; clearing it afterwards would lose that.
        hasBoost = false;
        roadHandler->OnSpeedBoost(false);
    }
    // The cap keeps increments added on every step from piling up: 5.1 becomes 5, so a boost lasts
    // about 5 seconds at most after the last signal.
    boostTimer = std::clamp(boostTimer, 0.0f, kMaxBoostTimer);
}

void OpponentController::LateUpdate() {
    if (!isAlive || isOnEndingSequence) return;
    Vec3 anchor = parent->transform().position();
    float a = transform().position().y;
    float b = anchor.y + kMinHeightAboveAnchor;
    // The floor wins over the ceiling. With the anchor at height 2, a racer at 2.5 is lifted to
    // 2.8, one at 5 stays, and one at 120 comes down to 100.
    float y = a < b ? b : std::min(a, kMaxHeight);
    transform().SetPosition({anchor.x, y, anchor.z});
}

void OpponentController::SetProgress() {
    Engine::Object* point = endPoint.Get();
    if (!point) return;
    currentDistance = std::abs(point->transform().position().z - transform().position().z);
    // Progress is the share of the announced z distance already covered: with 200 at the start and
    // 50 left it is 0.75.
    EventManager::Instance().ONOnSetProgress(1, 1 - currentDistance / distanceToFinish);
}

void OpponentController::OnLevelStart() {
    isGameStarted = true;
    opponentAnim->Move(true);
    beamParticle->Play();
}

void OpponentController::OnLevelEnd() {
    // This flag stops the progress reports, the boost timer and the pinning to the anchor.
    isOnEndingSequence = true;
    opponentAnim->Move(false);
    rb->SetVelocity(Vec3::Zero());
    rb->SetKinematic(true);
    speed = 0;
}

void OpponentController::SetEndPoint(Engine::Object& point) {
    endPoint = point.weak();
    distanceToFinish = std::abs(point.transform().position().z - transform().position().z);
    currentDistance = distanceToFinish;
}

void OpponentController::OnSpeedChange(float target) {
    hasBoost = true;
    boostTimer += boostIncrement;
    // A spacing of 0.24 per step gives a target of 12 units per second, which FixedUpdate then
    // eases towards.
    targetSpeed = target * kSpeedPerSpacing;
    opponentAnim->OnSpeedChange(target);
}

void OpponentController::Death() {
    // Cleared first, so none of the three update stages moves the racer again. The animator goes
    // off before the push, since it would otherwise keep posing the skater against the ragdoll.
    isAlive = false;
    beamParticle->Stop();
    rb->SetKinematic(true);
    col->SetEnabled(false);
    opponentAnim->DisableAnimator();
    ragdollController->Push();
    roadHandler->OnDeath();
    EventManager::Instance().ONOnOpponentDeath();
}
