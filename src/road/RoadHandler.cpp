/*
 * Grows the player's road from the vertical drag. Update turns a held pointer into axis and
 * verticalOffset and lets them relax; FixedUpdate takes the latest values to advance the path one
 * step, announce the spacing, move the particles and place icicles. Bus events open and close both
 * input and growth.
 */
#include "road/RoadHandler.h"

#include "core/EventManager.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "road/IceRoad.h"
#include "road/IcicleHandler.h"
#include "road/RoadParticleHandler.h"
#include "road/RoadVisualizer.h"

void RoadHandler::Start() {
    Engine::Transform& t = transform();
    computer = Engine::WeakRef(object().GetComponent<Engine::SplinePath>());
    // These lookups go by child order: particles under child 0, the visualizer on child 1, and the
    // icicle tracker second to last, just before the road's anchor.
    particleHandler =
        Engine::WeakRef(t.GetChild(0)->GetChild(0)->object().GetComponent<RoadParticleHandler>());
    roadVisualizer = Engine::WeakRef(t.GetChild(1)->object().GetComponent<RoadVisualizer>());
    icicleTracker = t.GetChild(t.childCount() - 2)->object().weak();

    nextSpawnInterval = IceRoad::kFirstIcicleInterval;
    pathplacementDistance = kRestSpacing;

    Managers::EventManager& bus = Managers::EventManager::Instance();
    bus.OnPointerDown.Subscribe(this, &RoadHandler::OnPointerDown);
    bus.OnPointerUp.Subscribe(this, &RoadHandler::OnPointerUp);
    bus.ONLevelStart.Subscribe(this, &RoadHandler::OnLevelStart);
    bus.OnWinCondition.Subscribe(this, &RoadHandler::OnStopGenerating);
    bus.OnGameOver.Subscribe(this, &RoadHandler::OnStopGenerating);
    bus.OnOpponentWin.Subscribe(this, &RoadHandler::OnStopGenerating);
    bus.OnSpeedBoost.Subscribe(this, &RoadHandler::OnSpeedBoost);
}

void RoadHandler::Update() {
    Engine::Input& input = world().System<Engine::Input>();
    if (isInputEnabled && input.held()) {
        axis = input.VerticalAxis();
        // A larger sensitivity bends the road less: an axis of 2 at 100 adds 0.02.
        verticalOffset += axis / static_cast<float>(sensitivity);
    } else {
        // A lifted finger drags nothing: the spacing goes back to rest instead of being held
        // at the last move until the next touch.
        axis = 0;
    }
    IceRoad::Relax(verticalOffset, refY, pathplacementDistance, refDistance, onSpeedBoost, kRestSpacing,
                   world().time().deltaTime);
}

void RoadHandler::FixedUpdate() {
    if (isActive) GenerateRoad(verticalOffset);
}

void RoadHandler::GenerateRoad(float offset) {
    ++spawnCounter;
    // During a boost neither the drag nor Relax touches the spacing, and the speed sent by
    // OnSpeedBoost stands.
    if (!onSpeedBoost) {
        pathplacementDistance = IceRoad::DraggedSpacing(pathplacementDistance, axis);
        Managers::EventManager::Instance().ONOnSpeedChange(pathplacementDistance);
    }
    pos = IceRoad::MoveWindowOn(*computer, offset, pathplacementDistance);
    particleHandler->SetPosition(pos);
    if (IceRoad::IcicleDue(spawnCounter, nextSpawnInterval))
        IcicleHandler::instance->SpawnIcicle(pos, icicleTracker->transform().rotation());
    // Comes after the points have moved; RoadAnchor compares the path's rebuild count to tell that
    // its stored surface is out of date.
    computer->Rebuild();
}

void RoadHandler::OnPointerDown(Vec2) {
    // A touch before the level starts or after growth stops does not open the input.
    if (isActive) isInputEnabled = true;
}

void RoadHandler::OnPointerUp(Vec2) {
    if (isActive) isInputEnabled = false;
}

void RoadHandler::OnLevelStart() {
    // Opened here without waiting for a pointer-down, so a finger already held at the start drags
    // at once.
    isInputEnabled = true;
    isActive = true;
    particleHandler->PlayParticles();
}

void RoadHandler::OnStopGenerating() {
    isInputEnabled = false;
    isActive = false;
    // No growing step will announce a speed from here on, so the rest spacing is sent once as
    // growth stops.
    Managers::EventManager::Instance().ONOnSpeedChange(kRestSpacing);
}

void RoadHandler::OnSpeedBoost(bool b) {
    float v = b ? kBoostSpacing : kRestSpacing;
    Managers::EventManager::Instance().ONOnSpeedChange(v);
    onSpeedBoost = b;
    // Set directly, so the spacing jumps at both ends of a boost instead of easing.
    pathplacementDistance = v;
}
