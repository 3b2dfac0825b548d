#pragma once

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Vec2.h"
#include "platform/core/Vec3.h"
#include "platform/core/Weak.h"
#include "platform/spline/SplinePath.h"

class RoadParticleHandler;
class RoadVisualizer;

// The player's ice road: a spline path whose control points form a sliding window. Each physics
// step, while the road grows, every point takes the place of the one in front of it and the front
// point moves ahead by the spacing and up or down by the slope. Each frame the finger's vertical
// drag adds to the slope; each growing step it also shortens (drag up) or lengthens (drag down)
// the spacing, which the road raises as OnSpeedChange: the player's speed signal. Between drags,
// and from the frame after the finger lifts, both relax towards level and a spacing of 0.25.
//
// It grows from ONLevelStart until the win, the game over or the opponent's win. The frame update
// and the physics step share the slope, the spacing and the axis; within a step the signal may
// reach the racer before or after the racer's own step.
//
// Content: this object carries the path (two control points or more, tail first, their count
// fixed); child 0's child 0 the RoadParticleHandler, child 1 the RoadVisualizer, child count - 2
// the icicle tracker. An IcicleHandler must exist before the fifth growing step.
class RoadHandler : public Engine::Component {
public:
    static constexpr float kRestSpacing = 0.25f;
    static constexpr float kBoostSpacing = 0.375f;

    static void Describe(Engine::FieldList<RoadHandler>& f) {
        f.Add("sensitivity", &RoadHandler::sensitivity);
    }

    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    void OnPointerDown(Vec2 position);
    void OnPointerUp(Vec2 position);
    void OnLevelStart();
    void OnStopGenerating();
    void OnSpeedBoost(bool b);

    // One growing step, the front rising by `offset`.
    void GenerateRoad(float offset);

    // Read-only views of the road's state.
    [[nodiscard]] float slope() const { return verticalOffset; }
    [[nodiscard]] float spacing() const { return pathplacementDistance; }
    [[nodiscard]] float lastAxis() const { return axis; }
    [[nodiscard]] bool growing() const { return isActive; }
    [[nodiscard]] bool inputEnabled() const { return isInputEnabled; }
    [[nodiscard]] Vec3 frontPosition() const { return pos; }

private:
    Engine::Weak<Engine::SplinePath> computer;
    float interval = 0;       // unused
    float verticalOffset = 0; // units the front rises per physics step
    float refY = 0;
    float refDistance = 0;
    float pathplacementDistance = kRestSpacing; // units the front advances per physics step
    bool isInputEnabled = false;
    bool isActive = false;

public:
    int sensitivity = 1; // divisor of the drag's axis; the debug slider may change it

private:
    Vec3 pos;
    float axis = 0; // this frame's vertical pointer axis while the finger is down, else 0
    Engine::Weak<RoadParticleHandler> particleHandler;
    Engine::Weak<RoadVisualizer> roadVisualizer;
    Engine::Weak<Engine::Object> icicleTracker;
    int nextSpawnInterval = 5; // growing steps from the last icicle to the next
    int spawnCounter = 0;
    bool onSpeedBoost = false;
};
