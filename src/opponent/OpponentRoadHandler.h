#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Vec3.h"
#include "platform/core/Weak.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/RaycastHit.h"
#include "platform/spline/SplinePath.h"

#include <array>
#include <cstddef>
#include <cstdint>

class ContentReport;
class OpponentController;
class Obstacle;
class OpponentRoadVisualizer;
class RoadParticleHandler;
class WreckingBallMovement;
namespace Engine {
class Collider;
}

// The opponent's ice road. It grows by the player's road's rules (IceRoad), but a small AI steers
// it in place of the finger: every frame CheckObstacles sweeps a box 18 units ahead of the
// opponent against the obstacle layer and sets `axis`, which climbs (and slows) when positive and
// dives (and speeds up) when negative. With nothing ahead it runs level for a second, then drifts
// on a new random slope every half second or so.
//
// It talks to its own racer directly, never on the bus: each growing step outside a boost hands
// the spacing to the OpponentController (the racer's speed signal), and boosts and the death pass
// between the two by direct calls. It grows from ONLevelStart until the player's win, a game
// over or the opponent's death; the opponent's own win leaves it growing. The frame update and
// the physics step share the slope, the spacing and `axis`.
//
// Content: this object carries the path (two control points or more, tail first); child 0's
// child 0 the RoadParticleHandler, child 2 the racer with its OpponentController, child count - 2
// the icicle tracker, the last child the racer's anchor. `roadVisualizer` and a non-zero
// `sensitivity` are required settings. An IcicleHandler must exist before the fifth growing step.
class OpponentRoadHandler : public Engine::Component {
public:
    static constexpr float kRestSpacing = 0.245f;
    static constexpr float kBoostSpacing = 0.37f;
    static constexpr float kScrollPerSpacing = 12; // road texture speed per unit of spacing
    static constexpr float kSweepDistance = 18;
    static constexpr float kSweepHalfExtent = 1.6f;
    static constexpr float kSweepDrop = 0.15f;          // the box's centre sits this far below the racer
    static constexpr float kLevelRunTime = 1;           // seconds of level running once the box empties
    static constexpr float kDriftInterval = 0.5f;       // seconds between drift draws
    static constexpr float kDriftRange = 0.3f;          // drift draws lie within +- this
    static constexpr float kTurnOffDelay = 2;           // seconds from the death to the road vanishing
    static constexpr float kLookAheadHalfHeight = 4.6f; // the look-ahead's box spans heights -1 to 8.2
    static constexpr float kLookAheadMiddle = 3.6f;
    static constexpr float kLookAheadHalfWidth = 6; // wide enough to see a swinging ball out of the lane
    static constexpr float kTimingSlack = 0.15f; // seconds either side of a crossing of a sweeping obstacle
    static constexpr float kBodyHalfLength = 0.35f;
    static constexpr float kSteerGain = 0.5f; // axis per unit of height the front is off
    static constexpr float kSteerDamping = 6; // axis per unit of climb per physics step

    static void Describe(Engine::FieldList<OpponentRoadHandler>& f);
    // The content contract: a sensitivity the steering can ride with, the scroller set, the racer
    // at child 2 with its controller, riding a little behind the road's front.
    static void Validate(const OpponentRoadHandler& road, ContentReport& report);
    static constexpr int kMinSensitivity = 20;  // below, the slope overshoots every correction
    static constexpr int kMaxSensitivity = 400; // above, the road cannot climb past an obstacle in time
    static constexpr float kMaxLead = 2;        // units from the racer to the road's front

    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    // The AI: sets or keeps `axis` from one sweep of the box.
    void CheckObstacles();
    // The side of an obstacle filling heights [low, high] that the racer passes: 1 over, -1
    // under (the nearer of the two that leave it room), 0 where neither does.
    [[nodiscard]] static int SidePast(float low, float high, float racerHeight);
    // The look-ahead's answer for such an obstacle while the racer goes by: steer the front to
    // `side` (0, or a side that leaves no room: the nearer roomy one) and hold it there.
    // `frontHeight` is the front's height and `slope` its climb per physics step.
    [[nodiscard]] static float SteerPast(float low, float high, float racerHeight, float frontHeight,
                                         float slope, float limit, int side = 0);
    void OnLevelStart();
    void OnStopGenerating();
    // From the collision handler (true, on a boost pickup) and the controller (false, when its
    // boost timer runs out).
    void OnSpeedBoost(bool b);
    // From the controller when the opponent falls: stops, and hides the road and the fallen body
    // two seconds later.
    void OnDeath();
    void TurnOff();

    // One growing step, the front rising by `offset`.
    void GenerateRoad(float offset);

    // Read-only views of the road's state.
    [[nodiscard]] float slope() const { return verticalOffset; }
    [[nodiscard]] float spacing() const { return pathplacementDistance; }
    [[nodiscard]] bool growing() const { return isActive; }
    [[nodiscard]] bool boosted() const { return onSpeedBoost; }
    [[nodiscard]] Vec3 frontPosition() const { return pos; }
    [[nodiscard]] float sinceSighting() const { return randomDirectionCooldown; }
    [[nodiscard]] float sinceDrift() const { return randomDirectionFrequency; }

private:
    void LookAhead();
    // Nothing ahead: level for a second, then a new random slope every half second or so.
    void Drift();

    Engine::Weak<Engine::SplinePath> computer;
    Engine::Weak<Engine::Object> opponent;
    Engine::Weak<OpponentController> opponentController;
    float interval = 0;       // unused
    float verticalOffset = 0; // units the front rises per physics step
    float refY = 0;
    float refDistance = 0;
    float pathplacementDistance = kRestSpacing; // units the front advances per physics step
    Engine::LayerMask obstacleLayer;
    std::array<Engine::RaycastHit, 1> hits; // the sweep keeps the nearest obstacle only
    bool isActive = false;

public:
    int sensitivity = 1; // divisor of `axis`: each frame adds axis / sensitivity to the slope
    // Units the front advances per physics step at rest, outside a boost; a level's OpponentPace
    // may set it.
    float restSpacing = kRestSpacing;
    // Steer by where the obstacle ahead will be when the racer reaches it and by the free gap
    // above or below it, in place of the height table; the sweep then spans the whole band the
    // racer rides in.
    bool lookAhead = false;

private:
    Vec3 pos;

public:
    float axis = 0; // the AI's steering value, in place of the player's drag

private:
    Engine::Weak<RoadParticleHandler> particleHandler;
    Engine::Weak<OpponentRoadVisualizer> roadVisualizer;
    Engine::Weak<Engine::Object> icicleTracker;
    int nextSpawnInterval = 5; // growing steps from the last icicle to the next
    int spawnCounter = 0;
    bool onSpeedBoost = false;
    float randomDirectionFrequency = 0; // seconds since the last drift draw
    float randomDirectionCooldown = 0;  // seconds since the sweep last saw an obstacle
    // The obstacle the look-ahead is steering past and the side it picked at the first sight of
    // it: picking again each frame dithers about the middle of a roof and meets it head on.
    Engine::Weak<const Engine::Collider> passing;
    int passingSide = 0;
    // Its Obstacle and the swing it hangs from, if any, as looked up at this hierarchy version
    // and component count of its object.
    Engine::Weak<const Obstacle> passingObstacle;
    Engine::Weak<const WreckingBallMovement> passingSwing;
    uint64_t partsVersion = 0;
    size_t partsCount = 0;
};
