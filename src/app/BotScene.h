#pragma once

#include "platform/core/Vec3.h"
#include "platform/core/Weak.h"

#include <cstdint>
#include <vector>

namespace Engine {
class Button;
class Component;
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

// What the bot knows of the scene: the things it looks at, active or not, gathered again only
// when the world's hierarchy changes, as a player's eyes keep what they have found. The First
// queries filter by what is active now, as a walk of the scene would, and InView tells whether a
// point is on screen.
class BotScene {
public:
    static constexpr size_t kGatherRoom = 256; // components of one kind a scene holds, and more

    BotScene(Engine::World& world, Engine::Input& input);

    void Index();
    // The next Index gathers the scene again.
    void Forget() { indexVersion_ = ~uint64_t{0}; }
    // The hierarchy version the lists were gathered at.
    [[nodiscard]] uint64_t version() const { return indexVersion_; }

    [[nodiscard]] InputHandler* playArea() const;
    [[nodiscard]] PlayerController* player() const;
    [[nodiscard]] RoadHandler* road() const;
    [[nodiscard]] EndingMultiplier* wall() const;
    [[nodiscard]] OpponentController* opponent() const;
    [[nodiscard]] EndPoint* endPoint() const;
    [[nodiscard]] const std::vector<Engine::Weak<Engine::Button>>& buttons() const { return sceneButtons_; }
    [[nodiscard]] const std::vector<Engine::Weak<Obstacle>>& obstacles() const { return obstacles_; }

    [[nodiscard]] bool InView(Vec3 point) const;

    // What a walk of the active scene would find now.
    [[nodiscard]] static bool Present(const Engine::Component* c);
    // Whether `a` comes before `b` in a depth-first walk of the scene.
    [[nodiscard]] static bool SceneOrderBefore(const Engine::Object& a, const Engine::Object& b);

private:
    template <class T> [[nodiscard]] static T* First(const std::vector<Engine::Weak<T>>& found);

    Engine::World& world_;
    Engine::Input& input_;
    uint64_t indexVersion_ = ~uint64_t{0};
    std::vector<Engine::Weak<InputHandler>> playAreas_;
    std::vector<Engine::Weak<PlayerController>> players_;
    std::vector<Engine::Weak<RoadHandler>> roads_;
    std::vector<Engine::Weak<EndingMultiplier>> walls_;
    std::vector<Engine::Weak<OpponentController>> opponents_;
    std::vector<Engine::Weak<EndPoint>> endPoints_;
    std::vector<Engine::Weak<Engine::Button>> sceneButtons_;
    std::vector<Engine::Weak<Obstacle>> obstacles_;
};
