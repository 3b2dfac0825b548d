#pragma once

#include "platform/core/FrameSystem.h"
#include "platform/core/Random.h"
#include "platform/core/Vec2.h"
#include "platform/core/Weak.h"
#include "platform/physics/Collider.h"
#include "track/ObstacleType.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Engine {
class Button;
class Input;
class Object;
class World;
} // namespace Engine

class EndPoint;
class EndingMultiplier;
class OpponentController;
class InputHandler;
class Obstacle;
class PlayerController;
class RoadHandler;

// A player made of code, for `sim --bot` and `screenshot --bot`. It acts only through the pointer
// queue, as a finger would, and decides only from what is on screen: the tap-to-start prompt, the
// skater, the front of the skater's ice road, the game standing still under a tip, and the
// buttons that the end screens bring up. It reads nothing a player could not see, the opponent's
// AI least of all.
//
// It looks once a frame after the view has settled and queues its pointer events for the next
// frame: a reaction time of one frame. On a level it waits a moment, presses, and keeps the finger
// down to shape the road, each frame's drag closing the gap between the climb it wants and the
// climb it sees. With nothing in the way the road's front rides a slow wave between heights 1.5
// and 4.5. Obstacles in view are watched as a player watches them: where their shapes stand and,
// for those that swing or slide, the rhythm they keep; for each one ahead it picks the height,
// over or under, that leaves the skater the most room as it goes by, and lays the road's front
// there before the front reaches it. At the wall it aims for one of the panels it can reach, a
// pick of its own that varies with the seed. Near the edge of the screen it holds still for a
// frame, lifts and puts the finger down again in the middle. The same seed and content give the
// same run.
class Bot : public Engine::FrameSystem {
public:
    static constexpr int kOrder = 2000; // after the cameras have placed the view

    explicit Bot(Engine::World& world);

    [[nodiscard]] int Order() const override { return kOrder; }
    void AfterLateUpdate() override;
    void SceneUnloaded() override;

    // The height the bot wants the road's front at, `seconds` into its drive, with nothing ahead.
    [[nodiscard]] static float WantedFrontHeight(double seconds);

    // A span of heights that something fills as the skater goes by.
    struct Span {
        float low = 0, high = 0;
    };
    // The road height, within the band the road allows, whose skater (standing `bodyHeight` tall
    // on it) keeps the most room to every span, preferring among the roomy ones the height
    // closest to `current`.
    [[nodiscard]] static float ClearHeight(const Span* spans, int count, float current, float bodyHeight);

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
        // Its bounds over one half swing from the first turn on, one a frame.
        std::array<Engine::Bounds, kSamples> samples;
        std::array<double, kSamples> sampleTimes;
        int sampleCount = 0;
        bool committed = false; // the road's front has reached it; its height is laid
        float height = 0;
        bool done = false;
    };

    // What the scene holds, active or not, gathered again when the world's hierarchy changes; the
    // looks filter it by what is active now, as a walk of the scene would.
    struct SeenObstacle {
        Engine::Weak<Obstacle> obstacle;
        Engine::Weak<Engine::Collider> collider; // its first collider when last asked
        int watched = -1;                        // its entry in watched_, once known
    };
    // A newly seen obstacle waiting for this look's others, to be watched in scene order.
    struct Fresh {
        size_t seen = 0;
        Engine::Collider* collider = nullptr;
        Engine::Bounds bounds;
    };
    void Index();
    template <class T> [[nodiscard]] T* First(const std::vector<Engine::Weak<T>>& found) const;
    // Whether `a` comes before `b` in a depth-first walk of the scene.
    [[nodiscard]] static bool SceneOrderBefore(const Engine::Object& a, const Engine::Object& b);

    void Look(const PlayerController& player);
    void Observe(Watched& w, const Engine::Bounds& b, double now);
    // Where the obstacle will be at game time t, as far as its rhythm is known.
    [[nodiscard]] bool Predict(const Watched& w, double t, Engine::Bounds& out) const;
    [[nodiscard]] float PlanHeight(Watched& w, const PlayerController& player, float current);
    [[nodiscard]] float WantedHeight(const PlayerController& player, float frontZ, float frontHeight);
    void Record(const Watched& w, bool passed);
    // Far enough ahead of the opponent, as the screen shows it, for a run-up at the wall.
    [[nodiscard]] bool TimeToSpare(const PlayerController& player);
    [[nodiscard]] bool InView(Vec3 point) const;

    // Still and Lifted are the two frames of a regrip; Tapping is a press to be let go next frame.
    enum class Finger { Up, Down, Still, Lifted, Tapping };

    void Press(Vec2 position);
    void Move(Vec2 position);
    void Release();
    void Steer(float frontHeight, float wanted);
    // A button that has come up since the race, fully shown and under nothing else; or null.
    [[nodiscard]] Engine::Button* EndScreenButton();
    void NoteRaceButtons();

    Engine::World& world_;
    Engine::Input& input_;
    double sceneShownAt_ = -1; // unscaled seconds; -1 until the scene's first frame
    int shownScene_ = -1;      // build index of the scene shown last
    int retries_ = 0;          // how many times in a row that scene was shown again
    double driveStartedAt_ = 0;
    bool started_ = false; // this scene's level was started by the bot's press
    Finger finger_ = Finger::Up;
    Vec2 position_;
    float lastFrontHeight_ = 0;
    int64_t lastStep_ = 0;
    float climb_ = 0; // the front's climb seen over the last physics steps, units per second
    bool seenFront_ = false;
    double frozenSince_ = -1;
    // Buttons that were up while the race ran (pause, mute): never the way on.
    std::vector<Engine::Weak<Engine::Button>> raceButtons_;
    Engine::Weak<Engine::Button> candidate_;
    int candidateFrames_ = 0;
    uint64_t indexVersion_ = ~uint64_t{0};
    std::vector<Engine::Weak<InputHandler>> playAreas_;
    std::vector<Engine::Weak<PlayerController>> players_;
    std::vector<Engine::Weak<RoadHandler>> roads_;
    std::vector<Engine::Weak<EndingMultiplier>> walls_;
    std::vector<Engine::Weak<OpponentController>> opponents_;
    std::vector<Engine::Weak<EndPoint>> endPoints_;
    std::vector<Engine::Weak<Engine::Button>> sceneButtons_;
    std::vector<SeenObstacle> sceneObstacles_;
    std::vector<Fresh> fresh_;
    std::vector<Watched> watched_;
    Engine::Random random_; // the bot's own draws, so the game's draws stay as they are
    int wantedPanel_ = -1;  // the wall panel aimed at in this level
    bool launch_ = false;   // flying into an upper panel from a steep run-up
    float lastPlayerZ_ = 0;
    double lastPlayerTime_ = -1;
    float speed_ = 12.5f; // the skater's speed along the course as seen, units per second
    bool wasAlive_ = false;
};
