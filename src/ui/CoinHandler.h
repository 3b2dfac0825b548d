#pragma once

#include "platform/core/Component.h"
#include "platform/core/Weak.h"

namespace Engine {
class Object;
class Text;
} // namespace Engine

// The coin balance on screen ("x{0}") and the coins of this level. The stored balance changes only
// when the summary pays the level's reward, and then as a change added in the store, so another
// game on the same data adds its own coins instead of overwriting them. Every sum stops at the
// ends of int.
class CoinHandler : public Engine::Component {
public:
    Engine::Weak<Engine::Text> coinText;
    Engine::Weak<Engine::Object> coinObject;
    int currentCoin = 0;
    int pickedCoin = 0;
    // Pickups and rewards not yet added to the stored balance.
    int unstoredCoin = 0;

    void Start() override;

    void OnCoinPickUp();
    void AddCoin(int amount);
    void SetText();
    void SendCoinInfo();
};
