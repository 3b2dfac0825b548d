/*
 * Turns one obstacle sweep per frame into a slope and spends that slope in the physics steps.
 * Update gets `axis` from CheckObstacles and adds it to verticalOffset; FixedUpdate passes
 * verticalOffset to GenerateRoad, which moves the path on. CheckObstacles steers by a small table
 * of heights or, with lookAhead set, by the heights the obstacle will fill as the racer passes;
 * both fall back to Drift when the sweep is empty. Start must run first, since the steps use the
 * path, racer and controller it finds without checking them.
 */
#include "opponent/OpponentRoadHandler.h"

#include "core/EventManager.h"
#include "opponent/OpponentController.h"
#include "opponent/OpponentRoadVisualizer.h"
#include "opponent/SteeringBands.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/sequence/Invoker.h"
#include "road/IceRoad.h"
#include "road/IcicleHandler.h"
#include "road/RoadParticleHandler.h"
#include "track/ContentValidator.h"
#include "track/Obstacle.h"
#include "track/WreckingBallMovement.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

void OpponentRoadHandler::Describe(Engine::FieldList<OpponentRoadHandler>& f) {
    f.Add("obstacleLayer", &OpponentRoadHandler::obstacleLayer)
        .Add("sensitivity", &OpponentRoadHandler::sensitivity)
        .Add("lookAhead", &OpponentRoadHandler::lookAhead)
        .Add("roadVisualizer", &OpponentRoadHandler::roadVisualizer);
}

void OpponentRoadHandler::Validate(const OpponentRoadHandler& road, ContentReport& report) {
    const Engine::Object& owner = road.object();
    if (road.sensitivity < kMinSensitivity || road.sensitivity > kMaxSensitivity)
        report.Breach(owner, "sensitivity is " + std::to_string(road.sensitivity) + "; it must lie within " +
                                 std::to_string(kMinSensitivity) + " to " + std::to_string(kMaxSensitivity));
    if (!road.roadVisualizer.Get()) report.Breach(owner, "roadVisualizer is not set");
    const Engine::Transform& t = road.transform();
    const Engine::Transform* racer = t.childCount() > 2 ? t.GetChild(2) : nullptr;
    // The checks below read the racer, so a missing one ends the validation here; the path check
    // further down returns early for the same reason.
    if (!racer || !racer->object().GetComponent<OpponentController>()) {
        report.Breach(owner, "child 2 must be the racer with its OpponentController");
        return;
    }
    const OpponentController& controller = *racer->object().GetComponent<OpponentController>();
    // Written as a negated comparison so that a NaN speed is reported too; the lead check below
    // does the same.
    if (!(controller.speed > 0) || controller.boostIncrement < 0)
        report.Breach(racer->object(), "the racer needs a speed above 0 and a boostIncrement of 0 or more");
    const Engine::SplinePath* path = road.object().GetComponent<Engine::SplinePath>();
    if (!path || path->pointCount() < 2) {
        report.Breach(owner, "the road needs a path of two control points or more");
        return;
    }
    float lead = path->GetPointWorld(path->pointCount() - 1).z - racer->position().z;
    if (!(lead > 0 && lead <= kMaxLead))
        report.Breach(racer->object(),
                      "the racer rides " + std::to_string(lead) +
                          " units behind its road's front; it must be more than 0 and at most " +
                          std::to_string(kMaxLead));
}

void OpponentRoadHandler::Start() {
    Engine::Transform& t = transform();
    computer = Engine::WeakRef(object().GetComponent<Engine::SplinePath>());
    Engine::Object& racer = t.GetChild(2)->object();
    opponent = racer.weak();
    opponentController = Engine::WeakRef(racer.GetComponent<OpponentController>());
    particleHandler =
        Engine::WeakRef(t.GetChild(0)->GetChild(0)->object().GetComponent<RoadParticleHandler>());
    icicleTracker = t.GetChild(t.childCount() - 2)->object().weak();

    nextSpawnInterval = IceRoad::kFirstIcicleInterval;
    // Copied here so that a restSpacing set before Start already holds for the first growing step.
    pathplacementDistance = restSpacing;

    Managers::EventManager& bus = Managers::EventManager::Instance();
    bus.ONLevelStart.Subscribe(this, &OpponentRoadHandler::OnLevelStart);
    bus.OnGameOver.Subscribe(this, &OpponentRoadHandler::OnStopGenerating);
    bus.OnWinCondition.Subscribe(this, &OpponentRoadHandler::OnStopGenerating);
}

void OpponentRoadHandler::Update() {
    // Steering comes first so that the slope grows by this frame's `axis`: at 0.4 with a
    // sensitivity of 40, the slope gains 0.01 in the frame.
    CheckObstacles();
    verticalOffset += axis / static_cast<float>(sensitivity);
    IceRoad::Relax(verticalOffset, refY, pathplacementDistance, refDistance, onSpeedBoost, restSpacing,
                   world().time().deltaTime);
}

void OpponentRoadHandler::FixedUpdate() {
    // Only the growth waits for isActive; Update goes on steering whether or not the road grows.
    if (isActive) GenerateRoad(verticalOffset);
}

void OpponentRoadHandler::CheckObstacles() {
    if (lookAhead) {
        LookAhead();
        return;
    }
    Vec3 center = opponent->transform().position() + Vec3{0, -kSweepDrop, 0};
    Vec3 half{kSweepHalfExtent, kSweepHalfExtent, kSweepHalfExtent};
    // Obstacles are triggers, so the sweep must see triggers.
    int found = world().System<Engine::PhysicsWorld>().BoxCast(
        center, half, Quat::Identity(), Vec3::Forward(), kSweepDistance, obstacleLayer, hits, true);
    if (found > 0) {
        // Both timers restart on each sighting, so Drift's level second counts from the moment the
        // box was last occupied.
        randomDirectionFrequency = 0;
        randomDirectionCooldown = 0;
        float o = hits[0].collider->transform().position().y;
        float p = opponent->transform().position().y;
        float climb = onSpeedBoost ? 0.8f : 0.4f;
        // Outside a boost, an obstacle at or above the racer sends it down, unless it rides below
        // 2 and has to climb; a lower one sends it up, unless it rides above 6 and has to dive.
        // With the obstacle at 4, a racer at 3 gets -0.4 and one at 1 gets 0.4.
        if (o >= p)
            axis = p < 2 ? climb : (onSpeedBoost ? 0.8f : -0.4f);
        else
            axis = p > 6 ? (onSpeedBoost ? -0.8f : -0.4f) : climb;
        return;
    }
    Drift();
}

void OpponentRoadHandler::Drift() {
    float dt = world().time().deltaTime;
    randomDirectionCooldown += dt;
    if (randomDirectionCooldown < kLevelRunTime) {
        axis = 0;
        return;
    }
    // This timer starts only after the level second, so the first draw comes about 1.5 seconds
    // after the last sighting, and `axis` stays 0 until then. Between draws `axis` keeps its
    // value.
    randomDirectionFrequency += dt;
    if (randomDirectionFrequency > kDriftInterval) {
        randomDirectionFrequency = 0;
        axis = RandomFloat(-kDriftRange, kDriftRange);
    }
}

void OpponentRoadHandler::LookAhead() {
    const Engine::Transform& racer = opponent->transform();
    Vec3 at = racer.position();
    // The box follows the racer in x and z but keeps a fixed height, so what it sees doesn't
    // depend on where in the band the racer rides.
    Vec3 center{at.x, kLookAheadMiddle, at.z};
    Vec3 half{kLookAheadHalfWidth, kLookAheadHalfHeight, kSweepHalfExtent};
    int found = world().System<Engine::PhysicsWorld>().BoxCast(
        center, half, Quat::Identity(), Vec3::Forward(), kSweepDistance, obstacleLayer, hits, true);
    if (found == 0) {
        Drift();
        return;
    }
    randomDirectionFrequency = 0;
    randomDirectionCooldown = 0;
    const Engine::Collider& hit = *hits[0].collider;
    Engine::Bounds b = hit.bounds();
    bool fresh = passing.Get() != &hit;
    if (fresh) { // a new obstacle: its side is picked at the first sight of it
        passing = Engine::WeakRef(&hit);
        passingSide = 0;
    }
    // What it is stays the same while it is ahead; it is looked up again only if the scene's
    // hierarchy or the obstacle's components change, or a part found goes.
    const Engine::Object& owner = hit.object();
    const Obstacle* obstacle = passingObstacle.Get();
    const WreckingBallMovement* swing = passingSwing.Get();
    // Tells a part that was found and has since gone from one that was never there. Without that
    // difference, an obstacle with no swing would be looked up again every frame.
    auto gone = [](const auto& part) {
        return part.GetUnchecked() && (!part.Get() || part.Get()->destroyed());
    };
    if (fresh || partsVersion != world().hierarchyVersion() || partsCount != owner.components().size() ||
        gone(passingObstacle) || gone(passingSwing)) {
        obstacle = owner.GetComponent<Obstacle>();
        swing = owner.GetComponentInParent<WreckingBallMovement>();
        passingObstacle = Engine::WeakRef(obstacle);
        passingSwing = Engine::WeakRef(swing);
        partsVersion = world().hierarchyVersion();
        partsCount = owner.components().size();
    }
    bool sweeps = obstacle && obstacle->type == ObstacleType::moving;
    // The arm's parent is required because the prediction below turns the swing by the parent's
    // rotation.
    bool swings = swing && swing->swinging() && swing->swinging()->transform().parent();
    if (sweeps || swings) {
        // Where it will be while the racer goes by.
        float speed = std::max(opponentController->speed, 1.0f);
        double now = world().time().time;
        // The window runs from the nose reaching the near face to the tail leaving the far one,
        // widened by the slack. At speed 8, with the faces 8.35 and 9.25 ahead, the crossing takes
        // from 1.0 to 1.2 seconds from now, so the window is 0.85 to 1.35. A face already passed
        // counts as distance 0.
        double enter = now + std::max(0.0f, b.min().z - kBodyHalfLength - at.z) / speed - kTimingSlack;
        double leave = now + std::max(0.0f, b.max().z + kBodyHalfLength - at.z) / speed + kTimingSlack;
        constexpr int kSamples = 12;
        std::array<std::pair<float, float>, kSamples + 1> spans;
        int count = 0;
        // Both ends are sampled, which makes 13 moments, the size of `spans`.
        for (int i = 0; i <= kSamples; ++i) {
            double t = enter + (leave - enter) * i / kSamples;
            Vec3 c = b.center;
            if (sweeps) {
                // Shifts the box by the change in local height, keeping the offset between its
                // centre and the obstacle's origin: a centre at 2.5 over an origin at 2 moves to
                // 3.5 when the origin will be at 3. This takes a local change as a world one, so
                // the parent must not scale or tilt it.
                c.y += obstacle->LocalHeightAt(t) - obstacle->transform().localPosition().y;
            } else {
                const Engine::Transform& arm = swing->swinging()->transform();
                // The centre's offset from the pivot, with the arm's present rotation taken out.
                // The next line turns it by the swing's rotation at `t` and then by the parent's,
                // which gives the centre in world space; the box's extents are kept as they are
                // now.
                Vec3 hang = arm.rotation().Inverse() * (b.center - arm.position());
                c = arm.position() + arm.parent()->rotation() * (swing->SwingRotationAt(t) * hang);
                // A box reaching 1 unit to each side counts only while its centre is within 1.35
                // of the racer's x.
                if (std::abs(c.x - at.x) > b.extents.x + kBodyHalfLength) continue; // out of the lane
            }
            spans[static_cast<size_t>(count++)] = {c.y - b.extents.y, c.y + b.extents.y};
        }
        float front = computer->GetPointWorld(computer->pointCount() - 1).y;
        float limit = onSpeedBoost ? 0.8f : 0.4f;
        if (count == 0) { // it stays out of the lane while the racer goes by: hold the line
            // With no height to aim for, only the damping term is left, and it flattens the slope:
            // a slope of 0.05 gives -0.3, and one of 0.1 gives -0.6, cut to -0.4 outside a boost.
            axis = std::clamp(-kSteerDamping * verticalOffset, -limit, limit);
            return;
        }
        // Joins all the sampled spans into one, so a side counts as free only if it stays free for
        // the whole crossing.
        float low = std::numeric_limits<float>::infinity(), high = -low;
        for (int i = 0; i < count; ++i) {
            low = std::min(low, spans[static_cast<size_t>(i)].first);
            high = std::max(high, spans[static_cast<size_t>(i)].second);
        }
        using namespace SteeringBands;
        // These are SidePast's own two tests, so a side picked inside is 1 or -1 and never 0.
        if (low - kClearance - kRacerHalfHeight >= kLowestRacer ||
            high + kClearance + kRacerHalfHeight <= kHighestRacer) {
            if (passingSide == 0) passingSide = SidePast(low, high, at.y);
            axis = SteerPast(low, high, at.y, front, verticalOffset, limit, passingSide);
            return;
        }
        // No side stays free all the while: the racer height with the most room to it, the
        // nearest of the roomy ones.
        float best = -std::numeric_limits<float>::infinity(), chosen = at.y, nearest = 0;
        // The small margin keeps rounding in the repeated 0.1 steps from dropping a height that
        // should land on kHighestRacer.
        for (float h = kLowestRacer; h <= kHighestRacer + 1e-4f; h += 0.1f) {
            float room = std::numeric_limits<float>::infinity();
            for (int i = 0; i < count; ++i) {
                auto [lo, hi] = spans[static_cast<size_t>(i)];
                // Room is the gap on the better side at that moment, negative where the body would
                // overlap; the least over all moments counts. A body with its lowest point at 5.3
                // over a span ending at 5 has 0.3. The better side may change between moments, so
                // a height can pass over early and under later.
                room = std::min(room, std::max(lo - (h + kRacerHalfHeight), (h - kRacerHalfHeight) - hi));
            }
            // Room beyond the clearance earns nothing, so heights that are clear enough tie and
            // the nearest wins.
            room = std::min(room, kClearance);
            if (room > best + 1e-4f || (room > best - 1e-4f && std::abs(h - at.y) < nearest)) {
                // A tie may have slightly less room than the best, so the maximum stops `best`
                // from creeping down through a run of ties.
                best = std::max(best, room);
                chosen = h;
                nearest = std::abs(h - at.y);
            }
        }
        // The racer's height is its middle, half a body above the road, so that half comes off to
        // get the road height to steer for.
        float wanted = std::clamp(chosen - kRacerHalfHeight, kLowestRoad, kHighestRoad);
        axis = std::clamp(kSteerGain * (wanted - front) - kSteerDamping * verticalOffset, -limit, limit);
        return;
    }
    float front = computer->GetPointWorld(computer->pointCount() - 1).y;
    float low = b.min().y, high = b.max().y;
    if (passingSide == 0) passingSide = SidePast(low, high, at.y);
    axis = SteerPast(low, high, at.y, front, verticalOffset, onSpeedBoost ? 0.8f : 0.4f, passingSide);
}

int OpponentRoadHandler::SidePast(float low, float high, float racerHeight) {
    using namespace SteeringBands;
    bool canUnder = low - kClearance - kRacerHalfHeight >= kLowestRacer;
    bool canOver = high + kClearance + kRacerHalfHeight <= kHighestRacer;
    // With both sides open, the span's middle decides, and a tie goes over: for 3 to 5, a racer at
    // 4 or higher passes over and one at 3.8 under.
    if (canUnder && canOver) return racerHeight >= (low + high) * 0.5f ? 1 : -1;
    if (canUnder) return -1;
    if (canOver) return 1;
    return 0;
}

float OpponentRoadHandler::SteerPast(float low, float high, float racerHeight, float frontHeight, float slope,
                                     float limit, int side) {
    using namespace SteeringBands;
    float under = low - kClearance - kRacerHalfHeight; // racer heights that pass below it
    float over = high + kClearance + kRacerHalfHeight; // and above it
    bool canUnder = under >= kLowestRacer;
    bool canOver = over <= kHighestRacer;
    // A moving obstacle can close the side picked at first sight. The new pick lasts for this call
    // only, since `side` is a copy, so the caller's choice applies again once there is room.
    if ((side < 0 && !canUnder) || (side > 0 && !canOver) || side == 0)
        side = SidePast(low, high, racerHeight);
    float target;
    // A racer already clear on its side keeps its height: with `under` at 2.5, one at 2 stays
    // there and one at 4 aims for 2.5.
    if (side < 0)
        target = std::min(racerHeight, under);
    else if (side > 0)
        target = std::max(racerHeight, over);
    else // no way past within the band: the edge farther from it
        target = (low + high) * 0.5f > (kLowestRacer + kHighestRacer) * 0.5f ? kLowestRacer : kHighestRacer;
    float wanted = std::clamp(target - kRacerHalfHeight, kLowestRoad, kHighestRoad);
    // The pull towards the wanted height is eased by the present climb, so the road levels off
    // before it arrives. With the front 1 unit too low, a slope of 0.05 gives 0.5 - 0.3 = 0.2,
    // while a slope of 0.1 already gives -0.1.
    return std::clamp(kSteerGain * (wanted - frontHeight) - kSteerDamping * slope, -limit, limit);
}

void OpponentRoadHandler::GenerateRoad(float offset) {
    ++spawnCounter;
    // In a boost the controller keeps the speed that OnSpeedBoost gave it, and `axis` changes only
    // the slope, not the spacing.
    if (!onSpeedBoost) {
        pathplacementDistance = IceRoad::DraggedSpacing(pathplacementDistance, axis);
        opponentController->OnSpeedChange(pathplacementDistance);
    }
    pos = IceRoad::MoveWindowOn(*computer, offset, pathplacementDistance);
    particleHandler->SetPosition(pos);
    if (IceRoad::IcicleDue(spawnCounter, nextSpawnInterval))
        IcicleHandler::instance->SpawnIcicle(pos, icicleTracker->transform().rotation());
    // Comes after the window has moved, so that the path is rebuilt from this step's points.
    computer->Rebuild();
}

void OpponentRoadHandler::OnLevelStart() {
    isActive = true;
}

void OpponentRoadHandler::OnStopGenerating() {
    // The object stays active, so its frame update goes on after the growth has ended.
    isActive = false;
}

void OpponentRoadHandler::OnSpeedBoost(bool b) {
    onSpeedBoost = b;
    // The spacing jumps at once, and the racer's speed and the texture change with it: a boost
    // scrolls at 0.37 * 12 = 4.44, the default rest spacing at 2.94.
    float v = b ? kBoostSpacing : restSpacing;
    opponentController->OnSpeedChange(v);
    roadVisualizer->SetSpeed(v * kScrollPerSpacing);
    pathplacementDistance = v;
}

void OpponentRoadHandler::OnDeath() {
    isActive = false;
    roadVisualizer->SetSpeed(0);
    Engine::Invoke(*this, "TurnOff", &OpponentRoadHandler::TurnOff, kTurnOffDelay);
}

void OpponentRoadHandler::TurnOff() {
    object().SetActive(false);
}
