#include "app/Bot.h"

#include "core/InputHandler.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/spline/SplinePath.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "player/PlayerController.h"
#include "road/RoadHandler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kReactionSeconds = 0.5;
// A player starts a replayed level a little sooner or later each time. Without it the bot would
// meet a swinging obstacle in the same phase on every try of a level that takes a whole number
// of its swings, and replay that level for ever.
constexpr double kRetryStaggerSeconds = 0.07;
constexpr int kRetryStaggerSteps = 5;
constexpr float kRestHeight = 3;    // the middle of the road's 0 to 6 band
constexpr float kWaveHeight = 1.5f; // up and down from it
constexpr float kWaveSeconds = 8;   // one climb and one dive
constexpr float kClimbPerGap = 3;   // wanted climb, units per second per unit of height missing
constexpr float kMaxClimb = 4;      // units per second
constexpr float kLaunchClimb = 9;   // units per second, the run-up's climb into the upper panels
// Pixels of drag per unit per second of climb missing: about half of what would close the gap in
// one frame with the level's drag settings, so the correction settles over a few frames instead
// of overshooting.
constexpr float kPixelsPerClimb = 8;
constexpr float kMaxPixelsPerFrame = 24;
constexpr float kEdgeMargin = 0.15f;  // of the screen height, kept free at the top and bottom
constexpr float kSmallestButton = 40; // pixels across; smaller is still popping in
constexpr int kSettleFrames = 45;     // a button must stay up this long before it is pressed

bool Contains(const std::vector<Engine::Weak<Engine::Button>>& list, const Engine::Button* button) {
    return std::any_of(list.begin(), list.end(), [button](const auto& w) { return w.Get() == button; });
}

} // namespace

Bot::Bot(Engine::World& world)
    : world_(world), input_(world.System<Engine::Input>()), scene_(world, input_), watch_(world, scene_),
      wall_(world, scene_) {
    // Room enough that a scene's worth of buttons never grows the list once the race is on.
    raceButtons_.reserve(BotScene::kGatherRoom);
}

float Bot::WantedFrontHeight(double seconds) {
    double phase = 2 * std::numbers::pi * seconds / kWaveSeconds;
    return kRestHeight + kWaveHeight * static_cast<float>(std::sin(phase));
}

float Bot::WantedHeight(const PlayerController& player, float frontZ, float frontHeight) {
    if (auto h = watch_.WantedHeight(player, frontZ, frontHeight)) return *h;
    if (auto h = wall_.WantedHeight(player, frontZ)) return *h;
    return WantedFrontHeight(world_.time().unscaledTime - driveStartedAt_);
}

void Bot::SceneUnloaded() {
    sceneShownAt_ = -1;
    started_ = false;
    seenFront_ = false;
    frozenSince_ = -1;
    raceButtons_.clear();
    candidate_.Reset();
    candidateFrames_ = 0;
    scene_.Forget();
    watch_.Forget();
    wall_.Forget();
    // The finger stays where it is; a held finger is lifted at the next look.
}

void Bot::Press(Vec2 position) {
    position_ = position;
    input_.Queue({world_.time().unscaledTime, Engine::PointerEvent::Kind::Down, position});
    finger_ = Finger::Down;
}

void Bot::Move(Vec2 position) {
    position_ = position;
    input_.Queue({world_.time().unscaledTime, Engine::PointerEvent::Kind::Move, position});
}

void Bot::Release() {
    input_.Queue({world_.time().unscaledTime, Engine::PointerEvent::Kind::Up, position_});
    finger_ = Finger::Up;
}

void Bot::AfterLateUpdate() {
    const Engine::Time& time = world_.time();
    double now = time.unscaledTime;
    if (sceneShownAt_ < 0) {
        sceneShownAt_ = now;
        int scene = world_.activeSceneIndex();
        retries_ = scene == shownScene_ ? retries_ + 1 : 0;
        shownScene_ = scene;
    }
    Vec2 middle{input_.screenWidth() * 0.5f, input_.screenHeight() * 0.5f};

    if (finger_ == Finger::Tapping) {
        Release();
        return;
    }
    // The two halves of a regrip: a frame held still, then the lift, then down again.
    if (finger_ == Finger::Still) {
        Release();
        finger_ = Finger::Lifted;
        return;
    }
    if (finger_ == Finger::Lifted) {
        Press(middle);
        return;
    }

    // A tip stops the game until the screen is touched again.
    if (time.timeScale == 0) {
        if (frozenSince_ < 0) frozenSince_ = now;
        if (now - frozenSince_ < kReactionSeconds) return;
        frozenSince_ = now;
        if (finger_ == Finger::Down)
            Release();
        else
            Press(middle);
        return;
    }
    frozenSince_ = -1;

    scene_.Index();
    auto* playArea = scene_.playArea();
    bool prompt = playArea && playArea->transform().childCount() > 0 &&
                  playArea->transform().GetChild(0)->object().activeInHierarchy();
    if (prompt) {
        if (finger_ == Finger::Down) {
            Release(); // held from the last level, or a press that came too early
        } else if (now - sceneShownAt_ >=
                   kReactionSeconds + kRetryStaggerSeconds * (retries_ % kRetryStaggerSteps)) {
            Press(middle); // the finger stays down: the same touch shapes the road
            started_ = true;
            driveStartedAt_ = now;
            seenFront_ = false;
        }
        return;
    }

    auto* player = scene_.player();
    auto* road = scene_.road();
    if (player) watch_.Look(*player);
    bool racing = started_ && player && player->isAlive && !player->isOnEndingSequence;
    if (racing) {
        NoteRaceButtons();
        if (finger_ == Finger::Up) {
            Press(middle);
            seenFront_ = false;
            return;
        }
        if (auto* path = road ? road->object().GetComponent<Engine::SplinePath>() : nullptr) {
            Vec3 front = path->GetPointWorld(path->pointCount() - 1);
            Steer(front.y, WantedHeight(*player, front.z, front.y));
        }
        return;
    }

    if (finger_ == Finger::Down) {
        Release();
        return;
    }
    if (Engine::Button* button = EndScreenButton()) {
        auto r = button->object().GetComponent<Engine::RectTransform>()->ScreenRect();
        Press({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
        finger_ = Finger::Tapping;
        candidate_.Reset();
        candidateFrames_ = 0;
    }
}

void Bot::Steer(float frontHeight, float wanted) {
    const Engine::Time& time = world_.time();
    if (!seenFront_) {
        seenFront_ = true;
        lastFrontHeight_ = frontHeight;
        lastStep_ = time.physicsStepCount;
        climb_ = 0;
        return;
    }
    // The front moves once per physics step, and a frame holds none or several of them.
    if (time.physicsStepCount != lastStep_) {
        float seconds = static_cast<float>(time.physicsStepCount - lastStep_) * time.fixedDeltaTime;
        climb_ = (frontHeight - lastFrontHeight_) / seconds;
        lastFrontHeight_ = frontHeight;
        lastStep_ = time.physicsStepCount;
    }
    float most = wall_.launching() ? kLaunchClimb : kMaxClimb;
    float wantedClimb = std::clamp(kClimbPerGap * (wanted - frontHeight), -most, most);
    float pixels =
        std::clamp(kPixelsPerClimb * (wantedClimb - climb_), -kMaxPixelsPerFrame, kMaxPixelsPerFrame);
    if (std::abs(pixels) < 0.5f) return;
    float y = position_.y + pixels;
    float margin = kEdgeMargin * static_cast<float>(input_.screenHeight());
    if (y < margin || y > static_cast<float>(input_.screenHeight()) - margin) {
        // Out of room: this move is dropped, so the next frame reads a still finger and the
        // road keeps no drag through the lift.
        finger_ = Finger::Still;
        return;
    }
    Move({position_.x, y});
}

void Bot::NoteRaceButtons() {
    scene_.Index();
    for (const auto& w : scene_.buttons()) {
        Engine::Button* button = w.Get();
        if (BotScene::Present(button) && !Contains(raceButtons_, button) && button->IsInteractable())
            raceButtons_.push_back(Engine::WeakRef(button));
    }
}

Engine::Button* Bot::EndScreenButton() {
    scene_.Index();
    // The first in scene order that shows; those after the best so far need no look.
    Engine::Button* shown = nullptr;
    for (const auto& w : scene_.buttons()) {
        Engine::Button* button = w.Get();
        if (!BotScene::Present(button)) continue;
        if (shown && !BotScene::SceneOrderBefore(button->object(), shown->object())) continue;
        if (Contains(raceButtons_, button) || !button->IsInteractable()) continue; // the cheap look first
        auto* rect = button->object().GetComponent<Engine::RectTransform>();
        if (!rect) continue;
        auto r = rect->ScreenRect();
        if (r.width < kSmallestButton || r.height < kSmallestButton) continue;
        Engine::Graphic* top =
            world_.System<Engine::UiSystem>().Raycast({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
        if (!top || !top->transform().IsChildOf(button->transform())) continue;
        shown = button;
    }
    if (!shown || shown != candidate_.Get()) {
        candidate_ = Engine::WeakRef(shown);
        candidateFrames_ = 0;
        return nullptr;
    }
    return ++candidateFrames_ >= kSettleFrames ? shown : nullptr;
}
