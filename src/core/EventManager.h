#pragma once

#include "core/BusEvent.h"
#include "core/Singleton.h"
#include "platform/core/Vec2.h"
#include "platform/core/Vec3.h"

#include <string_view>
#include <type_traits>

namespace Engine {
class Object;
class VirtualCamera;
} // namespace Engine

namespace Managers {

// The one channel between the game's components: 26 named events, each with its subscriber list.
// Components subscribe in their Start and raise through the raise functions below; every
// handler subscribed at that moment runs at once, in subscription order, on the raiser's stack.
// Nobody unsubscribes in play: the level flow calls NextLevelReset before each scene load, so
// the lists only hold handlers of the running scene. Reach it as EventManager::Instance().
//
// Each raise writes an "event" trace line first ({"name": event, "args": payload}; a scene object
// or camera as its object's name, vectors as their components), then tells the raise listener.
class EventManager : public Singleton<EventManager> {
public:
    // Sees every raise before its handlers run; the command line's --until uses it.
    struct RaiseListener {
        virtual ~RaiseListener() = default;
        virtual void Raised(std::string_view eventName) = 0;
    };
    // Null by default; the listener must outlive its registration.
    static void SetRaiseListener(RaiseListener* listener);

    // The events, in declaration order.
    BusEvent<bool> ONLevelEnd{"ONLevelEnd"}; // isSuccess
    BusEvent<> ONLevelStart{"ONLevelStart"};
    BusEvent<> OnWinCondition{"OnWinCondition"};
    BusEvent<> OnGameOver{"OnGameOver"};
    BusEvent<Vec3> ONPlayParticleHere{"ONPlayParticleHere"};
    BusEvent<> OnPlayerJump{"OnPlayerJump"};
    BusEvent<> OnPlayerLand{"OnPlayerLand"};
    BusEvent<> OnBoostPickUp{"OnBoostPickUp"};
    BusEvent<Vec3> OnPointPositionChange{"OnPointPositionChange"};
    BusEvent<bool> OnSpeedBoost{"OnSpeedBoost"}; // true when a boost begins, false when it ends
    BusEvent<> OnCoinPickUp{"OnCoinPickUp"};
    BusEvent<Engine::Object&> OnSetEndPoint{"OnSetEndPoint"};
    BusEvent<int, float> OnSetProgress{"OnSetProgress"}; // racer index (0 player), course fraction
    BusEvent<float> OnSpeedChange{"OnSpeedChange"};      // road point spacing, units per physics step
    BusEvent<> OnMultiplierHit{"OnMultiplierHit"};
    BusEvent<Engine::Object&> OnSetPlayerTransform{"OnSetPlayerTransform"}; // child 0 is the skater
    BusEvent<Engine::VirtualCamera&> OnSetPlayerCamera{"OnSetPlayerCamera"};
    BusEvent<int> OnSendCoinInfo{"OnSendCoinInfo"};
    BusEvent<int> OnSendMultiplierInfo{"OnSendMultiplierInfo"};
    BusEvent<> OnShowSummary{"OnShowSummary"};
    BusEvent<> OnOpponentWin{"OnOpponentWin"};
    BusEvent<bool> OnPlayerLead{"OnPlayerLead"}; // true while the player is ahead or level
    BusEvent<> OnOpponentDeath{"OnOpponentDeath"};
    BusEvent<int> OnAddCoin{"OnAddCoin"};
    BusEvent<Vec2> OnPointerDown{"OnPointerDown"}; // screen pixels
    BusEvent<Vec2> OnPointerUp{"OnPointerUp"};     // screen pixels

    void OnONLevelEnd(bool isSuccess);
    void OnONLevelStart();
    void ONOnWinCondition();
    void ONOnGameOver();
    void OnONPlayParticleHere(Vec3 position);
    void ONOnPlayerJump();
    void ONOnPlayerLand();
    void ONOnBoostPickUp();
    void ONOnPointPositionChange(Vec3 pos);
    void ONOnSpeedBoost(bool b);
    void ONOnCoinPickUp();
    void ONOnSetEndPoint(Engine::Object& t);
    void ONOnSetProgress(int index, float f);
    void ONOnSpeedChange(float f);
    void ONOnMultiplierHit();
    void ONOnSetPlayerTransform(Engine::Object& t);
    void ONOnSetPlayerCamera(Engine::VirtualCamera& cam);
    void ONOnSendCoinInfo(int i);
    void ONOnSendMultiplierInfo(int i);
    void ONOnShowSummary();
    void ONOnOpponentWin();
    void ONOnPlayerLead(bool b);
    void ONOnOpponentDeath();
    void ONOnAddCoin(int i);
    void ONOnPointerDown(Vec2 pos);
    void ONOnPointerUp(Vec2 pos);

    // Empties all 26 lists. A raise in progress still runs the handlers it started with.
    void NextLevelReset();

    // Calls fn(event) for each event in declaration order.
    template <class Fn> void ForEachEvent(Fn&& fn) {
        fn(ONLevelEnd);
        fn(ONLevelStart);
        fn(OnWinCondition);
        fn(OnGameOver);
        fn(ONPlayParticleHere);
        fn(OnPlayerJump);
        fn(OnPlayerLand);
        fn(OnBoostPickUp);
        fn(OnPointPositionChange);
        fn(OnSpeedBoost);
        fn(OnCoinPickUp);
        fn(OnSetEndPoint);
        fn(OnSetProgress);
        fn(OnSpeedChange);
        fn(OnMultiplierHit);
        fn(OnSetPlayerTransform);
        fn(OnSetPlayerCamera);
        fn(OnSendCoinInfo);
        fn(OnSendMultiplierInfo);
        fn(OnShowSummary);
        fn(OnOpponentWin);
        fn(OnPlayerLead);
        fn(OnOpponentDeath);
        fn(OnAddCoin);
        fn(OnPointerDown);
        fn(OnPointerUp);
    }

    void OnApplicationQuit() override;

private:
    template <class... Args> void Raise(BusEvent<Args...>& event, std::type_identity_t<Args>... args);

    static inline RaiseListener* raiseListener_ = nullptr;
};

using RaiseListener = EventManager::RaiseListener;

} // namespace Managers
