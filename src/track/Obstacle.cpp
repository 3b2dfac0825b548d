#include "track/Obstacle.h"

#include "core/AudioManager.h"
#include "core/EventManager.h"
#include "core/VibrateController.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/sequence/Tween.h"
#include "track/ContentValidator.h"
#include "track/ObstacleParent.h"

namespace {

const ObstacleParent* TemplateRoot(const Engine::Object& object) {
    const Engine::Transform* parent = object.transform().parent();
    return parent ? parent->object().GetComponentInParent<ObstacleParent>() : nullptr;
}

} // namespace

void Obstacle::Validate(const Obstacle& obstacle, ContentReport& report) {
    if (!TemplateRoot(obstacle.object()))
        report.Breach(obstacle.object(),
                      "an obstacle must sit under an ObstacleParent, which gives its kind");
}

void Obstacle::Start() {
    Interactable::Start();
    if (const ObstacleParent* root = TemplateRoot(object())) type = root->Type();
    SetRandomPosition();
    Move();
}

void Obstacle::OnPlayerContact() {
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
    // The first leg climbs to the top; the endless sweep takes over just as it ends.
    Engine::Tween::MoveLocalY(object(), 3.0f, period * 0.5f).SetEase(Engine::Ease::OutSine);
    Engine::Tween::MoveLocalY(object(), -5.0f, period)
        .SetEase(Engine::Ease::InOutQuad)
        .SetLoops(0, Engine::LoopType::PingPong)
        .SetDelay(period * 0.5f);
}
