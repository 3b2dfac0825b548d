#pragma once

#include "platform/core/Component.h"
#include "platform/core/Weak.h"

namespace Engine {
class Object;
class PathFollower;
class VirtualCamera;
} // namespace Engine

// Chooses the view by virtual-camera priorities: the intro view until the level starts (its
// scene priorities), then racing 25 against 5, the boost view in the racing view's place while a
// boost runs, and from the win the camera mounted on the skater at 50, which nothing outranks.
// Children 0, 1 and 2 carry the racing, boost and intro cameras; the rig's PathFollower, on this
// object, stops when the player is out.
//
// The racing and boost cameras are placed from the skater itself, which the player controller
// announces: each keeps its own offset behind and above the skater and looks ahead of it, so the
// skater holds its place on screen at every speed and height. When the player is out they stop
// where they stand and the view stays there.
class CameraController : public Engine::Component {
public:
    static constexpr int kLead = 25;
    static constexpr int kBehind = 5;
    static constexpr int kEnding = 50;

    Engine::Weak<Engine::PathFollower> follower;
    Engine::Weak<Engine::VirtualCamera> playingCam;
    Engine::Weak<Engine::VirtualCamera> boostCam;
    Engine::Weak<Engine::VirtualCamera> introCam;
    Engine::Weak<Engine::VirtualCamera> endingCam;

    void Start() override;

    void StopMovement();
    void SetPlayerTransform(Engine::Object& player);
    void SwitchToPlayingCam();
    void SetPlayerCamera(Engine::VirtualCamera& cam);
    void SwitchToEndingCam();
    void SwitchToBoostCam(bool b);
};
