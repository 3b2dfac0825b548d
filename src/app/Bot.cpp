#include "app/Bot.h"

#include "core/InputHandler.h"
#include "opponent/OpponentController.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/spline/SplinePath.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "player/PlayerController.h"
#include "road/RoadHandler.h"
#include "track/EndPoint.h"
#include "track/EndingMultiplier.h"
#include "track/Obstacle.h"

#include <algorithm>
#include <cmath>
#include <limits>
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
constexpr float kRunUp = 10;        // units before the line where the run-up's climb begins
constexpr float kShortRunUp = 5;    // the same for the panel below the top
constexpr float kSpareLead = 20;    // units ahead of the opponent that leave time for a run-up
// Pixels of drag per unit per second of climb missing: about half of what would close the gap in
// one frame with the level's drag settings, so the correction settles over a few frames instead
// of overshooting.
constexpr float kPixelsPerClimb = 8;
constexpr float kMaxPixelsPerFrame = 24;
constexpr float kEdgeMargin = 0.15f;  // of the screen height, kept free at the top and bottom
constexpr float kSmallestButton = 40; // pixels across; smaller is still popping in
constexpr int kSettleFrames = 45;     // a button must stay up this long before it is pressed

// The skater as the road carries it: its feet on the road, this tall, this long and this wide.
constexpr float kBodyHeight = 1.6f;
constexpr float kBodyHalfLength = 0.35f;
constexpr float kBodyHalfWidth = 0.35f;
constexpr float kLowestRoad = 0.3f; // inside the road's 0 to 6 band, with room to spare
constexpr float kHighestRoad = 5.7f;
constexpr float kRoomy = 0.7f;       // room above or below the skater that is enough
constexpr float kFrontLead = 4;      // the front holds its height from this far before a shape
constexpr float kFrontTail = 3;      // to this far beyond it
constexpr float kTimingSlack = 0.3f; // seconds either side of a crossing of something that moves
constexpr int kMaxSpans = 48;
// Heights of the skater's middle above its feet, at the wall.
constexpr float kBodyMiddle = 0.8f;
constexpr size_t kGatherRoom = 256; // components of one kind a scene holds, and more

// Every T under the scene's own roots, active or not, in scene order; the list is reused.
template <class T> const std::vector<T*>& Gather(const Engine::World& world) {
    thread_local std::vector<T*> found;
    found.clear();
    found.reserve(kGatherRoom);
    for (Engine::Object* root : world.SceneRoots())
        root->GetComponentsInChildren(found, true);
    return found;
}

template <class T> void Gather(const Engine::World& world, std::vector<Engine::Weak<T>>& out) {
    out.clear();
    for (T* t : Gather<T>(world))
        out.push_back(Engine::WeakRef(t));
}

// What a walk of the active scene would find now.
bool Present(const Engine::Component* c) {
    return c && !c->destroyed() && c->object().activeInHierarchy();
}

bool Contains(const std::vector<Engine::Weak<Engine::Button>>& list, const Engine::Button* button) {
    return std::any_of(list.begin(), list.end(), [button](const auto& w) { return w.Get() == button; });
}

} // namespace

// The bot's generator starts where the run's seed put the game's, without drawing from it.
Bot::Bot(Engine::World& world)
    : world_(world), input_(world.System<Engine::Input>()), random_(world.random()) {
    // Room enough that a scene's worth of lists never grows once the race is on.
    watched_.reserve(64);
    fresh_.reserve(kGatherRoom);
    sceneObstacles_.reserve(kGatherRoom);
    sceneButtons_.reserve(kGatherRoom);
    raceButtons_.reserve(kGatherRoom);
    playAreas_.reserve(8);
    players_.reserve(8);
    roads_.reserve(8);
    walls_.reserve(8);
    opponents_.reserve(8);
    endPoints_.reserve(8);
}

// The bot keeps what it has found between looks, as a player's eyes do: gathering the scene anew
// only when its hierarchy has changed keeps the bot's frames from costing more than the game's.
void Bot::Index() {
    if (indexVersion_ == world_.hierarchyVersion()) return;
    indexVersion_ = world_.hierarchyVersion();
    Gather(world_, playAreas_);
    Gather(world_, players_);
    Gather(world_, roads_);
    Gather(world_, walls_);
    Gather(world_, opponents_);
    Gather(world_, endPoints_);
    Gather(world_, sceneButtons_);
    sceneObstacles_.clear();
    for (Obstacle* o : Gather<Obstacle>(world_))
        sceneObstacles_.push_back({Engine::WeakRef(o), {}, -1});
}

bool Bot::SceneOrderBefore(const Engine::Object& a, const Engine::Object& b) {
    auto depth = [](const Engine::Transform* t) {
        int d = 0;
        for (; t->parent(); t = t->parent())
            ++d;
        return d;
    };
    const Engine::Transform* x = &a.transform();
    const Engine::Transform* y = &b.transform();
    int dx = depth(x), dy = depth(y);
    for (int d = dx; d > dy; --d)
        x = x->parent();
    for (int d = dy; d > dx; --d)
        y = y->parent();
    if (x == y) return dx < dy; // an object comes before its descendants
    while (x->parent() != y->parent()) {
        x = x->parent();
        y = y->parent();
    }
    return x->GetSiblingIndex() < y->GetSiblingIndex();
}

// The one a depth-first walk of the active scene would find first.
template <class T> T* Bot::First(const std::vector<Engine::Weak<T>>& found) const {
    T* best = nullptr;
    for (const auto& w : found) {
        T* t = w.Get();
        if (!Present(t)) continue;
        if (!best || (&t->object() != &best->object() && SceneOrderBefore(t->object(), best->object())))
            best = t;
    }
    return best;
}

float Bot::WantedFrontHeight(double seconds) {
    double phase = 2 * std::numbers::pi * seconds / kWaveSeconds;
    return kRestHeight + kWaveHeight * static_cast<float>(std::sin(phase));
}

float Bot::ClearHeight(const Span* spans, int count, float current, float bodyHeight) {
    constexpr float kStep = 0.05f;
    auto room = [&](float h) {
        float least = std::numeric_limits<float>::infinity();
        for (int i = 0; i < count; ++i)
            least = std::min(least, std::max(spans[i].low - (h + bodyHeight), h - spans[i].high));
        return least;
    };
    float best = -std::numeric_limits<float>::infinity();
    for (float h = kLowestRoad; h <= kHighestRoad + 1e-4f; h += kStep)
        best = std::max(best, room(h));
    float enough = std::min(best, kRoomy);
    float chosen = current, nearest = std::numeric_limits<float>::infinity();
    for (float h = kLowestRoad; h <= kHighestRoad + 1e-4f; h += kStep) {
        if (room(h) < enough - 1e-4f) continue;
        if (std::abs(h - current) < nearest) {
            nearest = std::abs(h - current);
            chosen = h;
        }
    }
    return chosen;
}

bool Bot::InView(Vec3 point) const {
    const Engine::Camera* camera = Engine::Camera::Main(world_);
    if (!camera) return true;
    const Engine::Transform& t = camera->transform();
    Vec3 local = t.rotation().Inverse() * (point - t.position());
    if (local.z < camera->nearClipPlane || local.z > camera->farClipPlane) return false;
    float tanHalf = std::tan(camera->fieldOfView * 0.5f * std::numbers::pi_v<float> / 180);
    float aspect = static_cast<float>(input_.screenWidth()) / static_cast<float>(input_.screenHeight());
    return std::abs(local.y) <= local.z * tanHalf && std::abs(local.x) <= local.z * tanHalf * aspect;
}

void Bot::Observe(Watched& w, const Engine::Bounds& b, double now) {
    Vec3 step = b.center - w.last.center;
    w.last = b;
    if (std::abs(step.x) + std::abs(step.y) < 1e-5f) return;
    if (!w.moves) {
        // The axis it moves along most, judged by its first move: the other axis of a swinging
        // ball turns twice in one swing.
        w.moves = true;
        w.axis = std::abs(step.x) > std::abs(step.y) ? 0 : 1;
        w.previous = w.axis == 0 ? b.center.x : b.center.y;
        return;
    }
    float v = w.axis == 0 ? b.center.x : b.center.y;
    float delta = v - w.previous;
    w.previous = v;
    if (std::abs(delta) < 1e-5f) return;
    int direction = delta > 0 ? 1 : -1;
    if (w.direction != 0 && direction != w.direction && w.turns[1] < 0) {
        if (w.turns[0] < 0) {
            w.turns[0] = now;
        } else {
            w.turns[1] = now;
        }
    }
    w.direction = direction;
    if (w.turns[0] >= 0 && w.turns[1] < 0 && w.sampleCount < kSamples) {
        w.samples[static_cast<size_t>(w.sampleCount)] = b;
        w.sampleTimes[static_cast<size_t>(w.sampleCount)] = now;
        ++w.sampleCount;
    }
}

bool Bot::Predict(const Watched& w, double t, Engine::Bounds& out) const {
    if (!w.moves) {
        out = w.last;
        return true;
    }
    if (w.turns[1] < 0 || w.sampleCount == 0) return false;
    // It swings to and fro: the way back retraces the way out.
    double half = w.turns[1] - w.turns[0];
    double u = std::fmod(t - w.turns[0], 2 * half);
    if (u < 0) u += 2 * half;
    if (u > half) u = 2 * half - u;
    double at = w.turns[0] + u;
    int i = 0;
    while (i + 1 < w.sampleCount && w.sampleTimes[static_cast<size_t>(i + 1)] <= at)
        ++i;
    out = w.samples[static_cast<size_t>(i)];
    return true;
}

float Bot::PlanHeight(Watched& w, const PlayerController& player, float current) {
    Vec3 p = player.transform().position();
    double now = world_.time().time;
    float speed = std::max(speed_, 5.0f);
    double enter = now + (w.last.min().z - kBodyHalfLength - p.z) / speed;
    double exit = now + (w.last.max().z + kBodyHalfLength - p.z) / speed;
    if (w.moves) {
        enter -= kTimingSlack;
        exit += kTimingSlack;
    }
    std::array<Span, kMaxSpans> spans;
    int count = 0;
    double step = std::max((exit - enter) / (kMaxSpans - 1), 1.0 / 120);
    for (double t = enter; t <= exit + 1e-6 && count < kMaxSpans; t += step) {
        Engine::Bounds b;
        if (!Predict(w, t, b)) {
            // Its rhythm is not known yet: wherever it has been so far it may be again.
            b = w.last;
            if (w.moves) spans[static_cast<size_t>(count++)] = {-100, 100};
            break;
        }
        if (b.max().x < p.x - kBodyHalfWidth || b.min().x > p.x + kBodyHalfWidth) continue;
        spans[static_cast<size_t>(count++)] = {b.min().y, b.max().y};
        if (!w.moves) break;
    }
    return ClearHeight(spans.data(), count, current, kBodyHeight);
}

void Bot::Record(const Watched& w, bool passed) {
    Engine::Trace& trace = world_.trace();
    if (trace.Enabled())
        trace.Begin("bot").Str("obstacle", ToString(w.kind)).Bool("passed", passed).Num("z", w.last.center.z);
}

void Bot::Look(const PlayerController& player) {
    double now = world_.time().time;
    Index();
    fresh_.clear();
    for (size_t i = 0; i < sceneObstacles_.size(); ++i) {
        SeenObstacle& seen = sceneObstacles_[i];
        Obstacle* obstacle = seen.obstacle.Get();
        if (!Present(obstacle)) continue;
        // Colliders are only ever appended after it, which regathers the scene: the first one
        // stays the first until it goes.
        Engine::Collider* collider = seen.collider.Get();
        if (!collider || collider->destroyed()) {
            collider = obstacle->object().GetComponent<Engine::Collider>();
            seen.collider = Engine::WeakRef(collider);
            seen.watched = -1;
        }
        if (!collider) continue;
        Watched* known = nullptr;
        if (seen.watched >= 0 && watched_[static_cast<size_t>(seen.watched)].collider.Get() == collider) {
            known = &watched_[static_cast<size_t>(seen.watched)];
        } else {
            auto it = std::find_if(watched_.begin(), watched_.end(),
                                   [collider](const Watched& w) { return w.collider.Get() == collider; });
            if (it != watched_.end()) {
                known = &*it;
                seen.watched = static_cast<int>(it - watched_.begin());
            }
        }
        Engine::Bounds b = collider->bounds();
        if (!known) {
            if (!collider->enabled() || !InView(b.center)) continue;
            // Two obstacles sharing a collider are one thing to watch.
            bool twice = std::any_of(fresh_.begin(), fresh_.end(),
                                     [collider](const Fresh& f) { return f.collider == collider; });
            if (!twice) fresh_.push_back({i, collider, b});
            continue;
        }
        if (collider->enabled()) Observe(*known, b, now);
    }
    // Those first seen together are watched in scene order, the order a walk of the scene sees.
    for (size_t i = 1; i < fresh_.size(); ++i)
        for (size_t j = i; j > 0; --j) {
            const Engine::Object& a = sceneObstacles_[fresh_[j].seen].obstacle.Get()->object();
            const Engine::Object& b = sceneObstacles_[fresh_[j - 1].seen].obstacle.Get()->object();
            if (&a == &b || !SceneOrderBefore(a, b)) break;
            std::swap(fresh_[j], fresh_[j - 1]);
        }
    for (const Fresh& f : fresh_) {
        SeenObstacle& seen = sceneObstacles_[f.seen];
        seen.watched = static_cast<int>(watched_.size());
        Watched& w = watched_.emplace_back();
        w.collider = Engine::WeakRef(f.collider);
        w.kind = seen.obstacle.Get()->type;
        w.last = f.bounds;
    }
    float back = player.transform().position().z - kBodyHalfLength;
    for (Watched& w : watched_) {
        if (w.done || back <= w.last.max().z + 0.5f) continue;
        w.done = true;
        Record(w, true);
    }
}

float Bot::WantedHeight(const PlayerController& player, float frontZ, float frontHeight) {
    Watched* next = nullptr;
    for (Watched& w : watched_) {
        if (w.done || frontZ > w.last.max().z + kFrontTail) continue;
        if (frontZ >= w.last.min().z - kFrontLead) {
            // The front is laying the road under it now.
            if (!w.committed) {
                w.committed = true;
                w.height = PlanHeight(w, player, frontHeight);
            }
            return w.height;
        }
        if (!next || w.last.min().z < next->last.min().z) next = &w;
    }
    if (next) return PlanHeight(*next, player, frontHeight);

    Index();
    auto* wall = First(walls_);
    if (wall && wall->transform().childCount() > 0 && wall->transform().position().z > frontZ - kFrontTail &&
        InView(wall->transform().position())) {
        const Engine::Transform& t = wall->transform();
        if (wantedPanel_ < 0 && TimeToSpare(player)) {
            // Well ahead, a skilled player has room for the run-up that flies over the road's top
            // into the upper panels, and takes it in some of its wins.
            launch_ = random_.Int(0, 2) == 0;
            if (launch_) {
                wantedPanel_ = t.childCount() - 1 - random_.Int(0, 2);
                Engine::Trace& trace = world_.trace();
                if (trace.Enabled()) trace.Begin("bot").Int("panel", wantedPanel_).Bool("launch", true);
            }
        }
        if (launch_) {
            // Low first, then the steepest climb from the run-up on through the line.
            auto* end = First(endPoints_);
            float line = end ? end->transform().position().z : t.position().z;
            float runUp = wantedPanel_ >= t.childCount() - 1 ? kRunUp : kShortRunUp;
            return frontZ < line - runUp ? kLowestRoad + 0.5f : kHighestRoad + 3;
        }
        if (wantedPanel_ < 0) {
            // The panels the skater can reach on the road; higher ones are picked more often.
            int reachable[8], weights = 0, count = 0;
            for (int i = 0; i < t.childCount() && count < 8; ++i) {
                float h = t.GetChild(i)->position().y - kBodyMiddle;
                if (h < kLowestRoad - 1.2f || h > kHighestRoad + 0.5f) continue;
                reachable[count++] = i;
                weights += i + 1;
            }
            int draw = random_.Int(0, std::max(weights, 1));
            wantedPanel_ = count > 0 ? reachable[count - 1] : 0;
            for (int k = 0; k < count; ++k) {
                draw -= reachable[k] + 1;
                if (draw < 0) {
                    wantedPanel_ = reachable[k];
                    break;
                }
            }
            Engine::Trace& trace = world_.trace();
            if (trace.Enabled()) trace.Begin("bot").Int("panel", wantedPanel_);
        }
        int panel = std::min(wantedPanel_, t.childCount() - 1);
        return std::clamp(t.GetChild(panel)->position().y - kBodyMiddle, kLowestRoad, kHighestRoad);
    }
    return WantedFrontHeight(world_.time().unscaledTime - driveStartedAt_);
}

bool Bot::TimeToSpare(const PlayerController& player) {
    auto* opponent = First(opponents_);
    return !opponent || !opponent->isAlive ||
           opponent->transform().position().z < player.transform().position().z - kSpareLead;
}

void Bot::SceneUnloaded() {
    sceneShownAt_ = -1;
    started_ = false;
    seenFront_ = false;
    frozenSince_ = -1;
    raceButtons_.clear();
    candidate_.Reset();
    candidateFrames_ = 0;
    watched_.clear();
    indexVersion_ = ~uint64_t{0};
    sceneObstacles_.clear();
    wantedPanel_ = -1;
    launch_ = false;
    lastPlayerTime_ = -1;
    wasAlive_ = false;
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

    Index();
    auto* playArea = First(playAreas_);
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

    auto* player = First(players_);
    auto* road = First(roads_);
    if (player) {
        Look(*player);
        float z = player->transform().position().z;
        double t = time.time;
        if (lastPlayerTime_ >= 0 && t > lastPlayerTime_)
            speed_ = static_cast<float>((z - lastPlayerZ_) / (t - lastPlayerTime_));
        lastPlayerZ_ = z;
        lastPlayerTime_ = t;
        if (wasAlive_ && !player->isAlive) {
            // Knocked down: whatever it ran into has switched off.
            for (Watched& w : watched_) {
                Engine::Collider* c = w.collider.Get();
                if (w.done || !c || c->enabled()) continue;
                w.done = true;
                Record(w, false);
            }
        }
        wasAlive_ = player->isAlive;
    }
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
    float most = launch_ ? kLaunchClimb : kMaxClimb;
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
    Index();
    for (const auto& w : sceneButtons_) {
        Engine::Button* button = w.Get();
        if (Present(button) && button->IsInteractable() && !Contains(raceButtons_, button))
            raceButtons_.push_back(Engine::WeakRef(button));
    }
}

Engine::Button* Bot::EndScreenButton() {
    Index();
    // The first in scene order that shows; those after the best so far need no look.
    Engine::Button* shown = nullptr;
    for (const auto& w : sceneButtons_) {
        Engine::Button* button = w.Get();
        if (!Present(button)) continue;
        if (shown && !SceneOrderBefore(button->object(), shown->object())) continue;
        if (!button->IsInteractable() || Contains(raceButtons_, button)) continue;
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
