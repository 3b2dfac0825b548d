/*
 * Runs a single obstacle: it ends the game on the player's contact and, if its kind is moving,
 * sweeps up and down without end. The kind comes from an ObstacleParent above it. Move starts the
 * tweens and records their period, start height and start time, from which LocalHeightAt computes
 * the same path for a given time.
 */
#include "track/Obstacle.h"

#include "core/AudioManager.h"
#include "core/EventManager.h"
#include "core/VibrateController.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/sequence/Ease.h"
#include "platform/sequence/Tween.h"
#include "track/ContentValidator.h"
#include "track/CourseContract.h"
#include "track/LevelGenerator.h"
#include "track/ObstacleParent.h"

#include <algorithm>
#include <cmath>

namespace {

// The search begins at the parent, so an ObstacleParent on the obstacle's own object is not
// considered.
const ObstacleParent* TemplateRoot(const Engine::Object& object) {
    const Engine::Transform* parent = object.transform().parent();
    return parent ? parent->object().GetComponentInParent<ObstacleParent>() : nullptr;
}

} // namespace

void Obstacle::Validate(const Obstacle& obstacle, ContentReport& report) {
    const ObstacleParent* root = TemplateRoot(obstacle.object());
    if (!root) {
        report.Breach(obstacle.object(),
                      "an obstacle must sit under an ObstacleParent, which gives its kind");
        return;
    }
    // Fixed obstacles laid in a course must leave the opponent's rides free.
    ObstacleType kind = root->Type();
    if (kind != ObstacleType::stable && kind != ObstacleType::tunnel) return;
    // Outside a generator's course there are no rides to keep free, so a lone template is not
    // measured.
    if (!obstacle.object().GetComponentInParent<LevelGenerator>()) return;
    const Engine::Collider* collider = obstacle.object().GetComponent<Engine::Collider>();
    if (!collider) return;
    Engine::Bounds b = collider->bounds();
    std::string what = RideHeightBreach(obstacle.transform().position().y, b.min().y, b.max().y);
    if (!what.empty()) report.Breach(obstacle.object(), what);
}

void Obstacle::Start() {
    // The order matters: the kind decides whether the next two calls act, and Move records the
    // height that SetRandomPosition has just set.
    Interactable::Start();
    if (const ObstacleParent* root = TemplateRoot(object())) type = root->Type();
    SetRandomPosition();
    Move();
}

void Obstacle::OnPlayerContact() {
    // Disables the collider first, so the same obstacle cannot end the game twice.
    Interactable::OnPlayerContact();
    Utilities::VibrateController::VibrateSinglePeek();
    Managers::AudioManager::Instance().PlayObstacleHit();
    Managers::EventManager::Instance().ONOnGameOver();
}

void Obstacle::SetRandomPosition() {
    if (type != ObstacleType::moving) return;
    Vec3 p = transform().localPosition();
    p.y = RandomFloat(2.5f, -5.0f);
    transform().SetLocalPosition(p);
}

void Obstacle::Move() {
    if (type != ObstacleType::moving) return;
    float period = RandomFloat(1.5f, 2.5f);
    period_ = period;
    startHeight_ = transform().localPosition().y;
    // Must match the moment the tweens start, because LocalHeightAt measures from it.
    startedAt_ = world().time().time;
    // The first leg climbs to the top; the endless sweep takes over just as it ends.
    Engine::Tween::MoveLocalY(object(), kSweepTop, period * 0.5f).SetEase(Engine::Ease::OutSine);
    Engine::Tween::MoveLocalY(object(), kSweepBottom, period)
        .SetEase(Engine::Ease::InOutQuad)
        .SetLoops(0, Engine::LoopType::PingPong)
        .SetDelay(period * 0.5f);
}

// Repeats the easing and timing of Move's tweens, so a change to either must be made in both.
// Before Move, or for a kind that does not move, it returns the current height.
float Obstacle::LocalHeightAt(double time) const {
    if (type != ObstacleType::moving || period_ <= 0) return transform().localPosition().y;
    // A time before the start counts as the start and gives startHeight_.
    double since = std::max(0.0, time - startedAt_);
    double rise = period_ * 0.5;
    if (since < rise) {
        float eased = Engine::Evaluate(Engine::Ease::OutSine, static_cast<float>(since / rise));
        return startHeight_ + (kSweepTop - startHeight_) * eased;
    }
    // With a period of 2, the climb takes 1 s. At 4 s, legs is 1.5: leg 1 is odd, so the obstacle
    // is rising, halfway between bottom and top.
    double legs = (since - rise) / period_;
    double leg = std::floor(legs);
    float eased = Engine::Evaluate(Engine::Ease::InOutQuad, static_cast<float>(legs - leg));
    bool down = std::fmod(leg, 2.0) < 0.5;
    return down ? kSweepTop + (kSweepBottom - kSweepTop) * eased
                : kSweepBottom + (kSweepTop - kSweepBottom) * eased;
}
