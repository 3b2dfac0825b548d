#include "app/ObstacleWatch.h"

#include "app/BotScene.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "player/PlayerController.h"
#include "track/Obstacle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>

namespace {

// The skater as the road carries it: this long and this wide.
constexpr float kBodyHalfLength = 0.35f;
constexpr float kBodyHalfWidth = 0.35f;
constexpr float kRoomy = 0.7f;       // room above or below the skater that is enough
constexpr float kHeldRoom = 0.2f;    // room that keeps the height the front was already heading to
constexpr float kFrontLead = 4;      // the front holds its height from this far before a shape
constexpr float kTimingSlack = 0.3f; // seconds either side of a crossing of something that moves
// and this share of the time to it more: the skater's speed changes with the road it is laid
constexpr float kTimingDrift = 0.12f;
constexpr int kMaxSpans = ObstacleWatch::kMaxSpans;

} // namespace

ObstacleWatch::ObstacleWatch(Engine::World& world, BotScene& scene) : world_(world), scene_(scene) {
    watched_.reserve(64);
    fresh_.reserve(BotScene::kGatherRoom);
    seen_.reserve(BotScene::kGatherRoom);
}

void ObstacleWatch::Forget() {
    watched_.clear();
    seen_.clear();
    seenVersion_ = ~uint64_t{0};
    lastPlayerTime_ = -1;
    wasAlive_ = false;
}

float ObstacleWatch::Room(const Span* spans, int count, float height, float bodyHeight) {
    float least = std::numeric_limits<float>::infinity();
    for (int i = 0; i < count; ++i)
        least = std::min(least, std::max(spans[i].low - (height + bodyHeight), height - spans[i].high));
    return least;
}

namespace {

// The spans that decide the room at any height, sorted by their low ends, which leaves their high
// ends rising too: a span that lies inside another never leaves less room than the one around it.
// Returns how many there are, or -1 when there are more spans than `out` holds.
int OuterSpans(const ObstacleWatch::Span* spans, int count, std::array<ObstacleWatch::Span, kMaxSpans>& out) {
    if (count > kMaxSpans) return -1;
    std::array<ObstacleWatch::Span, kMaxSpans> sorted;
    for (int i = 0; i < count; ++i) {
        ObstacleWatch::Span s = spans[i];
        int j = i;
        for (; j > 0 &&
               (sorted[j - 1].low > s.low || (sorted[j - 1].low == s.low && sorted[j - 1].high < s.high));
             --j)
            sorted[j] = sorted[j - 1];
        sorted[j] = s;
    }
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (kept == 0 || sorted[i].high > out[kept - 1].high) out[kept++] = sorted[i];
    return kept;
}

} // namespace

void ObstacleWatch::MeasureRooms(const Span* spans, int count, float bodyHeight, Rooms& out) {
    constexpr float kStep = 0.05f;
    std::array<Span, kMaxSpans> outer;
    int n = OuterSpans(spans, count, outer);
    // Climbing the band, the room to the outer spans falls towards the first one not below the
    // skater and rises past it: that one and the one before decide it, and the first one moves
    // only up as the height does. Each height's room is the least of the same terms as Room's.
    int next = 0;
    auto room = [&](float h) {
        if (n < 0) return Room(spans, count, h, bodyHeight);
        auto term = [&](int i) { return std::max(outer[i].low - (h + bodyHeight), h - outer[i].high); };
        while (next < n && outer[next].low - (h + bodyHeight) < h - outer[next].high)
            ++next;
        float least = std::numeric_limits<float>::infinity();
        if (next > 0) least = std::min(least, term(next - 1));
        if (next < n) least = std::min(least, term(next));
        return least;
    };
    std::array<float, std::tuple_size_v<decltype(out.roomy)>> heights, rooms;
    size_t measured = 0;
    float best = -std::numeric_limits<float>::infinity();
    for (float h = kLowestRoad; h <= kHighestRoad + 1e-4f && measured < heights.size(); h += kStep) {
        heights[measured] = h;
        rooms[measured] = room(h);
        best = std::max(best, rooms[measured++]);
    }
    float enough = std::min(best, kRoomy);
    out.count = 0;
    for (size_t i = 0; i < measured; ++i)
        if (rooms[i] >= enough - 1e-4f) out.roomy[out.count++] = heights[i];
}

float ObstacleWatch::NearestRoomy(const Rooms& rooms, float current) {
    // The roomy heights climb, so their distance from `current` falls up to the first one at or
    // above it and rises from there.
    const float* begin = rooms.roomy.data();
    const float* end = begin + rooms.count;
    if (begin == end) return current;
    auto distance = [current](const float* h) { return std::abs(*h - current); };
    const float* above = std::lower_bound(begin, end, current);
    const float* nearest = nullptr;
    if (above != begin) {
        nearest = above - 1;
        while (nearest != begin && distance(nearest - 1) == distance(nearest))
            --nearest;
    }
    if (above != end && (!nearest || distance(above) < distance(nearest))) nearest = above;
    return *nearest;
}

float ObstacleWatch::ClearHeight(const Span* spans, int count, float current, float bodyHeight) {
    Rooms rooms;
    MeasureRooms(spans, count, bodyHeight, rooms);
    return NearestRoomy(rooms, current);
}

float ObstacleWatch::KeptClearHeight::operator()(const Span* spans, int count, float current,
                                                 float bodyHeight) {
    bool same = count == count_ && FloatBits(bodyHeight) == FloatBits(bodyHeight_);
    for (int i = 0; same && i < count; ++i)
        same = FloatBits(spans[i].low) == FloatBits(spans_[static_cast<size_t>(i)].low) &&
               FloatBits(spans[i].high) == FloatBits(spans_[static_cast<size_t>(i)].high);
    if (!same) {
        std::copy(spans, spans + count, spans_.begin());
        count_ = count;
        bodyHeight_ = bodyHeight;
        MeasureRooms(spans, count, bodyHeight, rooms_);
    }
    return NearestRoomy(rooms_, current);
}

void ObstacleWatch::Observe(Watched& w, const Engine::Bounds& b, double now) {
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
    if (w.direction != 0 && direction != w.direction) {
        if (w.turns[0] < 0) {
            w.turns[0] = now;
        } else if (w.turns[1] < 0) {
            w.turns[1] = now;
        }
        w.lastTurn = now;
        ++w.turnCount;
    }
    w.direction = direction;
    if (w.turns[0] >= 0 && w.turns[1] < 0 && w.sampleCount < kSamples) {
        w.samples[static_cast<size_t>(w.sampleCount)] = b;
        w.sampleTimes[static_cast<size_t>(w.sampleCount)] = now;
        ++w.sampleCount;
    }
}

bool ObstacleWatch::Predict(const Watched& w, double t, Engine::Bounds& out) const {
    if (!w.moves) {
        out = w.last;
        return true;
    }
    if (w.turns[1] < 0 || w.sampleCount == 0) return false;
    // It swings to and fro: the way back retraces the way out. One half swing read off two turns
    // a frame apart drifts by a frame every few swings, so the rhythm is kept from every turn
    // seen and the phase from the latest.
    double sampled = w.turns[1] - w.turns[0];
    double half = (w.lastTurn - w.turns[0]) / (w.turnCount - 1);
    double u = std::fmod(t - w.lastTurn + ((w.turnCount - 1) % 2 ? half : 0), 2 * half);
    if (u < 0) u += 2 * half;
    if (u > half) u = 2 * half - u;
    double at = w.turns[0] + u * sampled / half;
    // The last sample taken by then, the first at the earliest; the times only grow.
    const double* times = w.sampleTimes.data();
    auto i = std::upper_bound(times + 1, times + w.sampleCount, at) - times - 1;
    out = w.samples[static_cast<size_t>(i)];
    return true;
}

float ObstacleWatch::PlanHeight(Watched& w, const PlayerController& player, float current, bool holdPlan) {
    Vec3 p = player.transform().position();
    double now = world_.time().time;
    float speed = std::max(speed_, 5.0f);
    double enter = now + (w.last.min().z - kBodyHalfLength - p.z) / speed;
    double exit = now + (w.last.max().z + kBodyHalfLength - p.z) / speed;
    if (w.moves) {
        double slack = kTimingSlack + kTimingDrift * std::max(0.0, enter - now);
        enter -= slack;
        exit += slack;
    }
    std::array<Span, kMaxSpans> spans;
    int count = 0, taken = 0; // spans kept, and the samples that reached them
    double step = std::max((exit - enter) / (kMaxSpans - 1), 1.0 / 120);
    for (double t = enter; t <= exit + 1e-6 && taken < kMaxSpans; t += step) {
        Engine::Bounds b;
        if (!Predict(w, t, b)) {
            // Its rhythm is not known yet: wherever it has been so far it may be again.
            b = w.last;
            if (w.moves) spans[static_cast<size_t>(count++)] = {-100, 100};
            break;
        }
        if (b.max().x < p.x - kBodyHalfWidth || b.min().x > p.x + kBodyHalfWidth) continue;
        ++taken;
        // A swing holds each sampled place for several steps; one span each is enough.
        Span span{b.min().y, b.max().y};
        if (count > 0 && spans[static_cast<size_t>(count - 1)].low == span.low &&
            spans[static_cast<size_t>(count - 1)].high == span.high)
            continue;
        spans[static_cast<size_t>(count++)] = span;
        if (!w.moves) break;
    }
    // At the last look before the front lays it, a swing's crossing seen a little later may
    // leave only the far side roomy; the height the front is already heading to is kept while
    // the skater still clears it there, as the front could not reach the other in time.
    if (holdPlan && w.planned && Room(spans.data(), count, w.height, kBodyHeight) >= kHeldRoom)
        return w.height;
    return clearHeight_(spans.data(), count, current, kBodyHeight);
}

void ObstacleWatch::Record(const Watched& w, bool passed) {
    Engine::Trace& trace = world_.trace();
    if (trace.Enabled())
        trace.Begin("bot").Str("obstacle", ToString(w.kind)).Bool("passed", passed).Num("z", w.last.center.z);
}

void ObstacleWatch::Look(const PlayerController& player) {
    LookAtObstacles(player);
    float z = player.transform().position().z;
    double t = world_.time().time;
    if (lastPlayerTime_ >= 0 && t > lastPlayerTime_)
        speed_ = static_cast<float>((z - lastPlayerZ_) / (t - lastPlayerTime_));
    lastPlayerZ_ = z;
    lastPlayerTime_ = t;
    if (wasAlive_ && !player.isAlive) {
        // Knocked down: whatever it ran into has switched off.
        for (Watched& w : watched_) {
            Engine::Collider* c = w.collider.Get();
            if (w.done || !c || c->enabled()) continue;
            w.done = true;
            Record(w, false);
        }
    }
    wasAlive_ = player.isAlive;
}

// A read of a collider's bounds first brings physics up to date with whatever changed in the
// scene, then that collider with what moved it. The look's first read does the first for the
// scene; after it, a collider that has not moved, changed layer or left the world since its last
// read would be read for nothing, so its last bounds stand in. A mesh may change shape in place.
Engine::Bounds ObstacleWatch::Bounds(SeenObstacle& seen, const Engine::Collider& collider, bool& firstRead) {
    unsigned changes = collider.transform().changeCount();
    int layer = collider.object().layer;
    bool enabled = collider.enabled();
    if (!firstRead && seen.held && enabled && changes == seen.changes && layer == seen.layer)
        return seen.bounds;
    firstRead = false;
    seen.bounds = collider.bounds();
    seen.changes = changes;
    seen.layer = layer;
    seen.held = enabled && collider.shape() != Engine::ColliderShape::Mesh;
    return seen.bounds;
}

void ObstacleWatch::LookAtObstacles(const PlayerController& player) {
    double now = world_.time().time;
    scene_.Index();
    const std::vector<Engine::Weak<Obstacle>>& obstacles = scene_.obstacles();
    if (seenVersion_ != scene_.version()) {
        seenVersion_ = scene_.version();
        seen_.assign(obstacles.size(), {});
    }
    fresh_.clear();
    bool firstRead = true;
    for (size_t i = 0; i < seen_.size(); ++i) {
        SeenObstacle& seen = seen_[i];
        Obstacle* obstacle = obstacles[i].Get();
        if (!BotScene::Present(obstacle)) continue;
        // Colliders are only ever appended after it, which regathers the scene: the first one
        // stays the first until it goes.
        Engine::Collider* collider = seen.collider.Get();
        if (!collider || collider->destroyed()) {
            collider = obstacle->object().GetComponent<Engine::Collider>();
            seen.collider = Engine::WeakRef(collider);
            seen.watched = -1;
            seen.held = false;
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
        Engine::Bounds b = Bounds(seen, *collider, firstRead);
        if (!known) {
            if (!collider->enabled() || !scene_.InView(b.center)) continue;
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
            const Engine::Object& a = obstacles[fresh_[j].seen].Get()->object();
            const Engine::Object& b = obstacles[fresh_[j - 1].seen].Get()->object();
            if (&a == &b || !BotScene::SceneOrderBefore(a, b)) break;
            std::swap(fresh_[j], fresh_[j - 1]);
        }
    for (const Fresh& f : fresh_) {
        SeenObstacle& seen = seen_[f.seen];
        seen.watched = static_cast<int>(watched_.size());
        Watched& w = watched_.emplace_back();
        w.collider = Engine::WeakRef(f.collider);
        w.kind = obstacles[f.seen].Get()->type;
        w.last = f.bounds;
    }
    float back = player.transform().position().z - kBodyHalfLength;
    for (Watched& w : watched_) {
        if (w.done || back <= w.last.max().z + 0.5f) continue;
        w.done = true;
        Record(w, true);
    }
}

std::optional<float> ObstacleWatch::WantedHeight(const PlayerController& player, float frontZ,
                                                 float frontHeight) {
    Watched* next = nullptr;
    for (Watched& w : watched_) {
        if (w.done || frontZ > w.last.max().z + kFrontTail) continue;
        if (frontZ >= w.last.min().z - kFrontLead) {
            // The front is laying the road under it now.
            if (!w.committed) {
                w.committed = true;
                w.height = PlanHeight(w, player, frontHeight, true);
            }
            return w.height;
        }
        if (!next || w.last.min().z < next->last.min().z) next = &w;
    }
    if (next) {
        next->height = PlanHeight(*next, player, frontHeight, false);
        next->planned = true;
        return next->height;
    }
    return std::nullopt;
}
