#pragma once

#include "app/BotScene.h"
#include "app/ObstacleWatch.h"
#include "app/WallRunUp.h"
#include "platform/core/FrameSystem.h"
#include "platform/core/Vec2.h"
#include "platform/core/Weak.h"

#include <cstdint>
#include <vector>

namespace Engine {
class Button;
class Input;
class World;
} // namespace Engine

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
// there before the front reaches it (ObstacleWatch). At the wall it aims for one of the panels it
// can reach, a pick of its own that varies with the seed (WallRunUp). Near the edge of the screen
// it holds still for a frame, lifts and puts the finger down again in the middle. The same seed
// and content give the same run; BotScene keeps what it has found of the scene.
class Bot : public Engine::FrameSystem {
public:
    static constexpr int kOrder = 2000; // after the cameras have placed the view

    explicit Bot(Engine::World& world);

    [[nodiscard]] int Order() const override { return kOrder; }
    void AfterLateUpdate() override;
    void SceneUnloaded() override;

    // The height the bot wants the road's front at, `seconds` into its drive, with nothing ahead.
    [[nodiscard]] static float WantedFrontHeight(double seconds);

private:
    [[nodiscard]] float WantedHeight(const PlayerController& player, float frontZ, float frontHeight);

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
    BotScene scene_;
    ObstacleWatch watch_;
    WallRunUp wall_;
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
};
