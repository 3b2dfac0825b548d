#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Vec3.h"
#include "platform/core/Weak.h"
#include "platform/physics/LayerMask.h"

namespace Engine {
class Collider;
class Object;
class ParticleSystem;
class PathFollower;
class Rigidbody;
} // namespace Engine

class OpponentAnimation;
class OpponentRoadHandler;
class OpponentSkateTrails;
class PlayerRagdollController;

// The computer's racer, the player controller's counterpart. Its road steers it and hands it the
// speed signal by a direct call; it eases towards 50 times the spacing on every physics step,
// probes the road with a ray straight down (trails and beam off in the air, on again on landing),
// and after every frame is pinned to its anchor's x and z, at least 0.8 above it. It reports its
// progress as racer 1 every frame.
//
// Every speed change arms the boost timer and adds `boostIncrement` to it, so while the road
// signals each step the timer stays full; a boost stops the signals, the timer drains, and at 0
// the controller ends the boost through its road (whose reply arms the timer again).
//
// States: waiting until ONLevelStart; racing; halted (stopped dead, kinematic) from the player's
// win or game over; dead after an obstacle (ragdoll push, road stopped and hidden 2 s later). Its
// own win changes nothing: it races on.
//
// Content: the racer object, child 2 of its road, carries a Rigidbody, a collider and this
// component. Child 0 is the skater (OpponentAnimation and its Animator, PlayerRagdollController),
// children 1 and 2 carry particle systems; the anchor is the road's last child.
class OpponentController : public Engine::Component {
public:
    static constexpr float kSpeedPerSpacing = 50; // units per second per unit of spacing per step
    static constexpr float kMinHeightAboveAnchor = 0.8f;
    static constexpr float kMaxHeight = 100;
    static constexpr float kGroundRayLength = 2.1f;
    static constexpr float kMaxBoostTimer = 5; // seconds

    Engine::Weak<OpponentAnimation> opponentAnim;
    Engine::Weak<PlayerRagdollController> ragdollController;
    Engine::Weak<OpponentSkateTrails> leftTrail;
    Engine::Weak<OpponentSkateTrails> rightTrail;
    Engine::Weak<OpponentRoadHandler> roadHandler;
    Engine::Weak<Engine::PathFollower> follower; // not used
    Engine::Weak<Engine::Rigidbody> rb;
    Engine::Weak<Engine::Collider> col;
    float speed = 0; // units per second; the scene value holds until the first speed change
    float targetSpeed = 0;
    float refSpeed = 0;
    Engine::Weak<Engine::Object> parent; // the anchor
    Engine::Weak<Engine::Object> skater;
    Engine::LayerMask roadLayer;
    Vec3 direction; // not used
    bool isOnAir = false;
    bool isGameStarted = false;
    Engine::Weak<Engine::ParticleSystem> beamParticle;
    float boostTimer = 0;                               // seconds of boost left
    float boostIncrement = 0;                           // seconds added per speed change
    Engine::Weak<Engine::ParticleSystem> boostParticle; // looked up, never played
    Engine::Weak<Engine::ParticleSystem> shineParticle; // looked up, never played
    bool hasBoost = false;
    bool isAlive = false;
    bool isOnEndingSequence = false;
    Engine::Weak<Engine::Object> endPoint;
    float distanceToFinish = 0; // z distance when the end point was announced
    float currentDistance = 0;

    static void Describe(Engine::FieldList<OpponentController>& f);

    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void LateUpdate() override;

    void CacheComponents();
    void RegisterEvents();
    void SetProgress();

    void OnLevelStart();
    void OnLevelEnd();
    void SetEndPoint(Engine::Object& point);
    // The road's speed signal: a spacing in units per physics step.
    void OnSpeedChange(float target);
    // Knocked down by an obstacle. Not guarded: a second contact runs it again.
    void Death();

private:
    void LeanTowards(Vec3 normal, float maxRadians);
};
