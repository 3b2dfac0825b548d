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
class VirtualCamera;
} // namespace Engine

class PlayerAnimation;
class PlayerRagdollController;

// The player's racer. It never steers: the road does, and its point spacing arrives on the bus as
// the speed signal, which the controller turns into a target speed of 50 times the spacing and
// eases towards on every physics step. A ray straight down tells road from air; after every
// frame the racer is pinned to its anchor's x and z and kept at least 0.8 above it, until the
// ending run hands it to its own physics. It also runs the boost timer, reports progress and
// lead, and takes the racer out of the race on a fall, on the opponent's win and at the
// multiplier wall.
//
// Content: the player object carries a Rigidbody, a collider and this component. Child 0 is the
// skater (PlayerAnimation, PlayerRagdollController; its last child holds the ending camera),
// child 1 the boost particles, child 2 the shine particles. The anchor is the last child of the
// player object's parent.
class PlayerController : public Engine::Component {
public:
    static constexpr float kSpeedPerSpacing = 50; // units per second per unit of spacing per step
    static constexpr float kMinHeightAboveAnchor = 0.8f;
    static constexpr float kMaxHeight = 100;
    static constexpr float kGroundRayLength = 2.1f;

    Engine::Weak<PlayerAnimation> playerAnim;
    Engine::Weak<PlayerRagdollController> ragdollController;
    Engine::Weak<Engine::PathFollower> follower; // not used
    Engine::Weak<Engine::Rigidbody> rb;
    Engine::Weak<Engine::Collider> col;
    float speed = 0; // units per second; the scene value holds until the first speed change
    float targetSpeed = 0;
    float refSpeed = 0;
    Engine::Weak<Engine::Object> parent;
    Engine::Weak<Engine::Object> skater;
    Engine::LayerMask roadLayer;
    Vec3 direction; // not used
    bool isOnAir = false;
    bool isGameStarted = false;
    Engine::Weak<Engine::ParticleSystem> beamParticle;
    float boostTimer = 0;     // seconds of boost left
    float boostIncrement = 0; // seconds per pickup
    float maxBoostTimer = 5;
    Engine::Weak<Engine::ParticleSystem> boostParticle;
    Engine::Weak<Engine::ParticleSystem> shineParticle;
    bool hasBoost = false;
    bool isAlive = false;
    bool isOnEndingSequence = false;
    Engine::Weak<Engine::Object> endPoint;
    float distanceToFinish = 0; // z distance when the end point was announced
    float currentDistance = 0;
    Engine::Weak<Engine::Object> opponent; // not used

    static void Describe(Engine::FieldList<PlayerController>& f);

    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void LateUpdate() override;

    void CacheComponents();
    void RegisterEvents();
    void SetPlayerTransform();
    void SetPlayerCamera();
    void SetProgress();
    void GameOver();

    void OnLevelStart();
    void OnGameOver();
    void OnLevelEnd();
    void OnSpeedBoost(bool b);
    void SetEndPoint(Engine::Object& point);
    void OnSpeedChange(float target);
    void OnMultiplierHit();
    void OnOpponentWin();
    void CheckLead(int posIndex, float f);

private:
    // The common part of a fall and of the opponent's win: out of the race, body frozen.
    void LeaveRace();
    void LeanTowards(Vec3 normal, float maxRadians);
    // In the ending run: puts the racer back on top of its road if it has dropped through it.
    void KeepAboveRoad();
};
