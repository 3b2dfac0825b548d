/*
 * Turns race events into changes on virtual cameras. Start looks the cameras up by child index and
 * subscribes; after that the event handlers do all the work, with nothing done per frame.
 * SetPlayerCamera has to arrive before the win, because SwitchToEndingCam writes through
 * endingCam.
 */
#include "player/CameraController.h"

#include "core/EventManager.h"
#include "platform/core/Object.h"
#include "platform/render/VirtualCamera.h"
#include "platform/spline/PathFollower.h"
#include "platform/spline/SplinePath.h"

namespace {
Engine::Weak<Engine::VirtualCamera> CameraOn(Engine::Transform& rig, int child) {
    return Engine::WeakRef(rig.GetChild(child)->object().GetComponent<Engine::VirtualCamera>());
}
} // namespace

void CameraController::Start() {
    follower = Engine::WeakRef(object().GetComponent<Engine::PathFollower>());
    playingCam = CameraOn(transform(), 0);
    boostCam = CameraOn(transform(), 1);
    introCam = CameraOn(transform(), 2);
    Managers::EventManager& bus = Managers::EventManager::Instance();
    bus.OnGameOver.Subscribe(this, &CameraController::StopMovement);
    bus.ONLevelStart.Subscribe(this, &CameraController::SwitchToPlayingCam);
    bus.OnSetPlayerCamera.Subscribe(this, &CameraController::SetPlayerCamera);
    bus.OnWinCondition.Subscribe(this, &CameraController::SwitchToEndingCam);
    bus.OnSpeedBoost.Subscribe(this, &CameraController::SwitchToBoostCam);
    bus.OnOpponentWin.Subscribe(this, &CameraController::StopMovement);
    bus.OnSetPlayerTransform.Subscribe(this, &CameraController::SetPlayerTransform);
}

void CameraController::StopMovement() {
    follower->follow = false;
    // Priorities are left alone, so the camera that led keeps the view while it loses its target.
    for (Engine::VirtualCamera* cam : {playingCam.Get(), boostCam.Get()}) {
        cam->follow.Reset();
        cam->lookAt.Reset();
    }
}

void CameraController::SetPlayerTransform(Engine::Object& player) {
    // The cameras aim at the player's first child, the skater that leans and pitches, and not at
    // the announced object itself.
    Engine::Object& skater = player.transform().GetChild(0)->object();
    for (Engine::VirtualCamera* cam : {playingCam.Get(), boostCam.Get()}) {
        cam->follow = skater.weak();
        cam->lookAt = skater.weak();
    }
}

void CameraController::SwitchToPlayingCam() {
    // Sets all three, so the result does not depend on the priorities they had before.
    playingCam->priority = kLead;
    boostCam->priority = kBehind;
    introCam->priority = kBehind;
}

void CameraController::SetPlayerCamera(Engine::VirtualCamera& cam) {
    endingCam = Engine::WeakRef(&cam);
}

void CameraController::SwitchToEndingCam() {
    // At 50 against 25, a boost that starts or ends later cannot take the view back.
    endingCam->priority = kEnding;
}

void CameraController::SwitchToBoostCam(bool b) {
    boostCam->priority = b ? kLead : kBehind;
    playingCam->priority = b ? kBehind : kLead;
}
