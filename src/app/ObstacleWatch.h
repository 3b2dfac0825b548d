#pragma once

#include "platform/core/Weak.h"
#include "platform/physics/Collider.h"
#include "track/ObstacleType.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace Engine {
class World;
} // namespace Engine

class BotScene;
class PlayerController;

// The bot's watch over the obstacles in view, as a player watches them: where their shapes stand
// and, for those that swing or slide, the rhythm they keep. For the obstacle the road's front
// comes to next it picks the height, over or under, that leaves the skater the most room as it
// goes by. It also keeps the skater's speed as seen, which times each crossing.
class ObstacleWatch {
public:
    // The skater as the road carries it: its feet on the road, this tall.
    static constexpr float kBodyHeight = 1.6f;
    static constexpr float kLowestRoad = 0.3f; // inside the road's 0 to 6 band, with room to spare
    static constexpr float kHighestRoad = 5.7f;
    // The front holds an obstacle's height to this far beyond it.
    static constexpr float kFrontTail = 3;

    // A span of heights that something fills as the skater goes by.
    struct Span {
        float low = 0, high = 0;
    };
    // The road height, within the band the road allows, whose skater (standing `bodyHeight` tall
    // on it) keeps the most room to every span, preferring among the roomy ones the height
    // closest to `current`.
    [[nodiscard]] static float ClearHeight(const Span* spans, int count, float current, float bodyHeight);
    // The least room a skater standing `bodyHeight` tall at `height` keeps to the spans.
    [[nodiscard]] static float Room(const Span* spans, int count, float height, float bodyHeight);

    static constexpr int kMaxSpans = 48; // the most spans a plan holds

    // The heights of the band, climbing it, that have the most room there is, or room enough.
    struct Rooms {
        std::array<float, 128> roomy; // more than the band holds steps
        size_t count = 0;
    };
    static void MeasureRooms(const Span* spans, int count, float bodyHeight, Rooms& out);
    // The roomy height nearest `current`, the lowest of equally near ones.
    [[nodiscard]] static float NearestRoomy(const Rooms& rooms, float current);

    // ClearHeight that measures the rooms again only when the spans (at most kMaxSpans) or the
    // skater differ from the last call's: most looks plan past something that stands still.
    class KeptClearHeight {
    public:
        [[nodiscard]] float operator()(const Span* spans, int count, float current, float bodyHeight);

    private:
        std::array<Span, kMaxSpans> spans_;
        int count_ = -1;
        float bodyHeight_ = 0;
        Rooms rooms_;
    };

    ObstacleWatch(Engine::World& world, BotScene& scene);

    // One look a frame at what is in view and at the skater.
    void Look(const PlayerController& player);
    // The height the road's front should be laid at for the obstacles ahead of `frontZ`; none
    // when no obstacle is left ahead.
    [[nodiscard]] std::optional<float> WantedHeight(const PlayerController& player, float frontZ,
                                                    float frontHeight);
    // A new scene: nothing seen yet.
    void Forget();

private:
    static constexpr int kSamples = 400; // frames of a swing remembered: longer than any half swing

    // An obstacle the bot has seen, and what it has learnt of its motion.
    struct Watched {
        Engine::Weak<Engine::Collider> collider;
        ObstacleType kind = ObstacleType::stable;
        Engine::Bounds last;
        bool moves = false;
        // Turns of its swing along the axis on which it moves most, in game seconds.
        int axis = 1;
        float previous = 0;
        int direction = 0;
        double turns[2] = {-1, -1};
        double lastTurn = -1;
        int turnCount = 0;
        // Its bounds over one half swing from the first turn on, one a frame.
        std::array<Engine::Bounds, kSamples> samples;
        std::array<double, kSamples> sampleTimes;
        int sampleCount = 0;
        bool committed = false; // the road's front has reached it; its height is laid
        bool planned = false;   // the front has been steered to `height` for it
        float height = 0;
        bool done = false;
    };

    // An obstacle of the scene, active or not, with what the watch keeps of it.
    struct SeenObstacle {
        Engine::Weak<Engine::Collider> collider; // its first collider when last asked
        int watched = -1;                        // its entry in watched_, once known
        // Its bounds as last read, and its transform's change count and layer then; `held` while
        // they can stand for a read, which syncs nothing for a collider that has not moved.
        Engine::Bounds bounds;
        unsigned changes = 0;
        int layer = 0;
        bool held = false;
    };
    // A newly seen obstacle waiting for this look's others, to be watched in scene order.
    struct Fresh {
        size_t seen = 0;
        Engine::Collider* collider = nullptr;
        Engine::Bounds bounds;
    };

    void LookAtObstacles(const PlayerController& player);
    [[nodiscard]] static Engine::Bounds Bounds(SeenObstacle& seen, const Engine::Collider& collider,
                                               bool& firstRead);
    void Observe(Watched& w, const Engine::Bounds& b, double now);
    // Where the obstacle will be at game time t, as far as its rhythm is known.
    [[nodiscard]] bool Predict(const Watched& w, double t, Engine::Bounds& out) const;
    // The height for the skater to go by at; with `holdPlan` the one planned before, while it
    // still leaves room.
    [[nodiscard]] float PlanHeight(Watched& w, const PlayerController& player, float current, bool holdPlan);
    void Record(const Watched& w, bool passed);

    Engine::World& world_;
    BotScene& scene_;
    uint64_t seenVersion_ = ~uint64_t{0}; // the scene's version seen_ was built from
    std::vector<SeenObstacle> seen_;      // one for each of the scene's obstacles, in its order
    std::vector<Fresh> fresh_;
    std::vector<Watched> watched_;
    float lastPlayerZ_ = 0;
    double lastPlayerTime_ = -1;
    float speed_ = 12.5f; // the skater's speed along the course as seen, units per second
    bool wasAlive_ = false;
    KeptClearHeight clearHeight_;
};
